/*
 * Shows a report one page at a time and writes it to a printer, to a PDF or, when exports are on,
 * to text, CSV or RTF files. The window's Renderer paints pages on demand into a growing list of
 * recorded pictures, and PageView turns the chosen one into an image at the chosen zoom. Every
 * write runs as a single ReportWriteJob that builds its own layout from the stored maker and
 * database settings. startWrite refuses a second write while one runs, a progress dialog offers a
 * stop, and writeEnded removes both, shows any error and runs the write's own follow-up.
 */
#include "preview.h"

#include "shell/hints.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vadov::reports {

// One page of the report on white paper, at the zoom asked for. The page is played into an
// image of the page's size first, which keeps every item of the recorded page where it was
// recorded, and the image is kept until the page or the zoom changes.
class PageView : public QWidget {
public:
    // The layout is held by reference; the preview passes its own member, which lives as long as
    // the view.
    PageView(const Layout &layout, QWidget *parent) : QWidget(parent), m_layout(layout) { setAccessibleName(QStringLiteral("Sivu")); }

    void show(const QPicture *page, int zoomPercent)
    {
        m_page = page;
        m_zoom = zoomPercent / 100.0;
        // Dots per millimetre at this zoom. At 96 logical dpi and 150 %, 96 / 25.4 × 1.5 ≈ 5.67,
        // so a page 210 wide becomes 1190 pixels.
        const double dots = QPicture().logicalDpiX() / 25.4 * m_zoom;
        setFixedSize(static_cast<int>(m_layout.pageWidth * dots), static_cast<int>(m_layout.pageHeight * dots));
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
        // With no page, the view stays a blank white sheet of the page's size.
        if (m_page) {
            QPainter painter(&m_image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // The picture keeps its own coordinates, so scaling the painter by the zoom is all the
            // resizing needed.
            painter.scale(m_zoom, m_zoom);
            painter.drawPicture(0, 0, *m_page);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    const Layout &m_layout;
    const QPicture *m_page = nullptr;
    double m_zoom = 1.0;
    QImage m_image;
};

// Members are set up in declaration order. The layout calls the maker and the renderer reads the
// layout, so the maker must be declared before the layout and the layout before the renderer. Only
// the database's settings are kept for later writes.
TReportPreview::TReportPreview(shell::WorkstationContext &context, store::Database &db, LayoutMaker make, bool exports, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TReportPreview"), parent), m_database(db.settings()), m_make(std::move(make)),
      m_layout(m_make(db, [&context](const QString &key, const QString &finnish) {
          return context.Translate(key, finnish, shell::WorkstationContext::kReportTexts);
      })),
      m_renderer(std::make_unique<Renderer>(m_layout))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_layout.title);
    BtnEdellinen = shell::MakeButton(this, "BtnEdellinen", QStringLiteral("&Edellinen"), QStringLiteral("|Edellinen sivu."));
    BtnSeuraava = shell::MakeButton(this, "BtnSeuraava", QStringLiteral("&Seuraava"), QStringLiteral("|Seuraava sivu."));
    LabSivu = new QLabel(this);
    LabSivu->setObjectName(QStringLiteral("LabSivu"));
    SpinZoom = new QSpinBox(this);
    SpinZoom->setObjectName(QStringLiteral("SpinZoom"));
    SpinZoom->setRange(25, 400);
    SpinZoom->setSingleStep(25);
    SpinZoom->setValue(100);
    SpinZoom->setSuffix(QStringLiteral(" %"));
    SpinZoom->setAccessibleName(QStringLiteral("Suurennos"));
    BtnTulosta = shell::MakeButton(this, "BtnTulosta", QStringLiteral("&Tulosta"), QStringLiteral("|Tulosta raportti."));
    BtnPdf = shell::MakeButton(this, "BtnPdf", QStringLiteral("&PDF"), QStringLiteral("|Tallenna raportti PDF-tiedostoksi."));
    auto *tools = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{BtnEdellinen, BtnSeuraava, LabSivu, SpinZoom, BtnTulosta, BtnPdf})
        tools->addWidget(w);
    // Without exports these buttons are never made; setWritesEnabled skips any of them that is
    // null.
    if (exports) {
        BtnTeksti = shell::MakeButton(this, "BtnTeksti", QStringLiteral("Te&ksti"), QStringLiteral("|Tallenna raportti tekstitiedostoksi."));
        BtnCsv = shell::MakeButton(this, "BtnCsv", QStringLiteral("&CSV"), QStringLiteral("|Tallenna raportti taulukkolaskentaan."));
        BtnRtf = shell::MakeButton(this, "BtnRtf", QStringLiteral("&RTF"), QStringLiteral("|Tallenna raportti RTF-tiedostoksi."));
        for (QPushButton *b : {BtnTeksti, BtnCsv, BtnRtf})
            tools->addWidget(b);
    }
    tools->addStretch();

    m_view = new PageView(m_layout, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollSivu"));
    m_scroll->setAccessibleName(QStringLiteral("Raportin sivu"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(m_view);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(tools);
    layoutBox->addWidget(m_scroll, 1);
    resize(900, 700);

    // There is no bounds check here: showPage clamps the number, and the buttons are disabled at
    // either end.
    connect(BtnEdellinen, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(BtnSeuraava, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(SpinZoom, &QSpinBox::valueChanged, this, [this] { showPage(m_page); });
    connect(BtnTulosta, &QPushButton::clicked, this, &TReportPreview::print);
    connect(BtnPdf, &QPushButton::clicked, this,
            [this] { saveAs(QStringLiteral("PDF (*.pdf)"), [this](const QString &path) { return savePdf(path); }); });
    if (exports) {
        const std::pair<QPushButton *, std::pair<Export, const char *>> kinds[] = {
            {BtnTeksti, {Export::Text, "Teksti (*.txt)"}}, {BtnCsv, {Export::Csv, "CSV (*.csv)"}}, {BtnRtf, {Export::Rtf, "RTF (*.rtf)"}}};
        for (const auto &[button, kind] : kinds) {
            connect(button, &QPushButton::clicked, this, [this, kind] {
                saveAs(QString::fromLatin1(kind.second), [this, kind](const QString &path) { return saveExport(path, kind.first); });
            });
        }
    }
    FormCreate();
    showPage(1);
}

TReportPreview::~TReportPreview()
{
    // A write under way stops at its next page; the printer it paints on goes after it.
    m_job.reset();
}

// Pages are painted only when first asked for, then kept. Asking for page 3 with one page painted
// paints two more, or fewer if the renderer runs out. Page 0 or less paints nothing and returns
// false.
bool TReportPreview::makePagesUpTo(int page)
{
    while (m_pages.size() < page && !m_renderer->finished()) {
        QPicture picture;
        QPainter painter(&picture);
        if (!m_renderer->paintNextPage(painter))
            break;
        painter.end();
        m_pages.append(picture);
    }
    return page >= 1 && page <= m_pages.size();
}

void TReportPreview::showPage(int page)
{
    // When guarded reports a failure while painting, the window shows it like an empty report.
    const bool ok = context().guarded(this, [&] { makePagesUpTo(std::max(page, 1)); });
    if (!ok || m_pages.isEmpty()) {
        m_page = 0;
        m_view->show(nullptr, SpinZoom->value());
        LabSivu->setText(QStringLiteral("Ei sivuja"));
        BtnEdellinen->setEnabled(false);
        BtnSeuraava->setEnabled(false);
        return;
    }
    // Clamped to the pages that exist: asking for page 5 of a report that ended at 3 shows page 3.
    m_page = std::clamp(page, 1, static_cast<int>(m_pages.size()));
    m_view->show(&m_pages[m_page - 1], SpinZoom->value());
    LabSivu->setText(QStringLiteral("Sivu %1").arg(m_page));
    BtnEdellinen->setEnabled(m_page > 1);
    // Next stays enabled while the renderer still has pages, since the last page is not known
    // until it is painted.
    BtnSeuraava->setEnabled(m_page < m_pages.size() || !m_renderer->finished());
}

void TReportPreview::saveAs(const QString &filter, const std::function<bool(const QString &)> &save)
{
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), QString(), filter);
    // A cancelled dialog gives an empty path, and nothing is written.
    if (!path.isEmpty())
        save(path);
}

bool TReportPreview::startWrite(const QString &label, ReportWriteJob::Write write, std::function<void(bool written, bool stopped)> after)
{
    // One write at a time: a request made while a job runs returns false and starts nothing.
    if (m_job)
        return false;
    const QString language = context().settings.Defaults.Language;
    // The job gets the settings, the language and the maker, not this window's layout, so it
    // builds its own report apart from the preview's renderer.
    m_job = std::make_unique<ReportWriteJob>(m_database, language, m_make, std::move(write));
    m_job->setProgressHook(writeHook);
    // Not modal: the workstation's windows go on working while it writes.
    m_progress = new QProgressDialog(label, QStringLiteral("Keskeytä"), 0, 100, this);
    m_progress->setObjectName(QStringLiteral("WriteProgress"));
    m_progress->setWindowTitle(windowTitle());
    m_progress->setWindowModality(Qt::NonModal);
    // A write that finishes within 400 ms shows no dialog. With auto reset and auto close off, the
    // dialog stays until writeEnded deletes it.
    m_progress->setMinimumDuration(400);
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, m_job.get(), &BackgroundJob::stop);
    connect(m_job.get(), &BackgroundJob::progressed, this, [this](int percent) {
        m_progress->setValue(percent);
        Q_EMIT progressed(percent);
    });
    connect(m_job.get(), &ReportWriteJob::finished, this,
            [this, after = std::move(after)](bool written, bool stopped, const QString &error) { writeEnded(written, stopped, error, after); });
    setWritesEnabled(false);
    m_job->start();
    return true;
}

void TReportPreview::writeEnded(bool ok, bool stopped, const QString &error, std::function<void(bool, bool)> after)
{
    // The job is telling this from its own signal: it goes when that is done.
    m_job->disconnect(this);
    // The job is released and left to the event loop, because this runs inside the job's own
    // signal and deleting it here would destroy the sender mid-emit.
    m_job.release()->deleteLater();
    delete m_progress;
    m_progress = nullptr;
    setWritesEnabled(true);
    if (!error.isEmpty())
        context().messages().error(this, error);
    after(ok, stopped);
    Q_EMIT written(ok);
}

void TReportPreview::setWritesEnabled(bool enabled)
{
    for (QPushButton *b : {BtnTulosta, BtnPdf, BtnTeksti, BtnCsv, BtnRtf}) {
        if (b)
            b->setEnabled(enabled);
    }
}

// A write stopped by the user says nothing; a write that failed names the file.
std::function<void(bool, bool)> TReportPreview::fileNotWrittenSaid(const QString &path)
{
    return [this, path](bool written, bool stopped) {
        if (!written && !stopped)
            context().messages().error(this, context().Translate(QStringLiteral("ReportPreview.C01"), QStringLiteral("Tiedostoon %1 kirjoittaminen ei onnistu.")).arg(path));
    };
}

bool TReportPreview::savePdf(const QString &path)
{
    return startWrite(
        QStringLiteral("Tallennetaan PDF-tiedostoa..."),
        [path](const Layout &layout, const Progress &progress) { return WritePdf(layout, path, progress); },
        fileNotWrittenSaid(path));
}

bool TReportPreview::saveExport(const QString &path, Export kind)
{
    return startWrite(
        QStringLiteral("Tallennetaan..."),
        [path, kind](const Layout &layout, const Progress &progress) {
            const ReportTable table = TableOf(layout);
            // The halfway report doubles as the stop check: false ends the write before any file
            // is touched.
            if (!progress(50))
                return false;
            const QByteArray contents = kind == Export::Text ? PlainText(table) : kind == Export::Csv ? Csv(table) : Rtf(table, layout.title);
            QSaveFile file(path);
            // QSaveFile replaces the file only on commit, so a failed open or a short write leaves
            // any earlier file as it was.
            const bool written = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
            return written && progress(100);
        },
        fileNotWrittenSaid(path));
}

bool TReportPreview::print()
{
    if (m_job)
        return false;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The paper takes the layout's size in millimetres, and full page drops the printer's margins
    // so that positions match the preview.
    printer->setPageSize(QPageSize(QSizeF(m_layout.pageWidth, m_layout.pageHeight), QPageSize::Millimeter));
    printer->setFullPage(true);
    printer->setDocName(m_layout.title);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Kept as a member because the job paints on it by reference until the job ends. A cancelled
    // dialog discards the printer instead.
    m_printer = std::move(printer);
    return printTo(*m_printer);
}

bool TReportPreview::printTo(QPrinter &printer)
{
    return startWrite(
        QStringLiteral("Tulostetaan..."),
        [&printer](const Layout &layout, const Progress &progress) {
            QPainter painter;
            if (!painter.begin(&printer))
                return false;
            Renderer renderer(layout);
            const bool printed = PaintPages(renderer, painter, [&printer] { return printer.newPage(); }, progress);
            if (!printed)
                printer.abort(); // the spooler gets no part of a stopped print
            painter.end();
            return printed;
        },
        [this, &printer](bool printed, bool) {
            // m_printer is reset only when it is this printer, so a call with a caller's own
            // printer leaves m_printer alone.
            if (!printed && !printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName()); // printed to a file: none half-written
            if (m_printer.get() == &printer)
                m_printer.reset();
        });
}

} // namespace vadov::reports
