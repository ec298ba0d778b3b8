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
    PageView(const Layout &layout, QWidget *parent) : QWidget(parent), m_layout(layout) { setAccessibleName(QStringLiteral("Sivu")); }

    void show(const QPicture *page, int zoomPercent)
    {
        m_page = page;
        m_zoom = zoomPercent / 100.0;
        const double dots = QPicture().logicalDpiX() / 25.4 * m_zoom;
        setFixedSize(static_cast<int>(m_layout.pageWidth * dots), static_cast<int>(m_layout.pageHeight * dots));
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::white);
        if (m_page) {
            QPainter painter(&m_image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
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

namespace {

// The progress of a long write over the preview, with the button that stops it.
class WriteProgress {
public:
    WriteProgress(TReportPreview *preview, const QString &label)
        : m_preview(preview), m_dialog(label, QStringLiteral("Keskeytä"), 0, 100, preview)
    {
        m_dialog.setObjectName(QStringLiteral("WriteProgress"));
        m_dialog.setWindowTitle(preview->windowTitle());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(400);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
    }

    Progress progress()
    {
        return [this](int percent) {
            m_dialog.setValue(percent); // a modal dialog lets the events in, "Keskeytä" among them
            Q_EMIT m_preview->progressed(percent);
            return !m_dialog.wasCanceled();
        };
    }

private:
    TReportPreview *m_preview;
    QProgressDialog m_dialog;
};

} // namespace

TReportPreview::TReportPreview(shell::WorkstationContext &context, Layout layout, bool exports, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TReportPreview"), parent), m_layout(std::move(layout)),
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

    connect(BtnEdellinen, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(BtnSeuraava, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(SpinZoom, &QSpinBox::valueChanged, this, [this] { showPage(m_page); });
    connect(BtnTulosta, &QPushButton::clicked, this, &TReportPreview::print);
    connect(BtnPdf, &QPushButton::clicked, this,
            [this] { saveAs(QStringLiteral("PDF (*.pdf)"), [this](const QString &path) { return savePdf(path); }); });
    if (exports) {
        connect(BtnTeksti, &QPushButton::clicked, this, [this] {
            saveAs(QStringLiteral("Teksti (*.txt)"), [this](const QString &path) { return saveExport(path, PlainText(TableOf(m_layout))); });
        });
        connect(BtnCsv, &QPushButton::clicked, this, [this] {
            saveAs(QStringLiteral("CSV (*.csv)"), [this](const QString &path) { return saveExport(path, Csv(TableOf(m_layout))); });
        });
        connect(BtnRtf, &QPushButton::clicked, this, [this] {
            saveAs(QStringLiteral("RTF (*.rtf)"),
                   [this](const QString &path) { return saveExport(path, Rtf(TableOf(m_layout), m_layout.title)); });
        });
    }
    FormCreate();
    showPage(1);
}

TReportPreview::~TReportPreview() = default;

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
    const bool ok = context().guarded(this, [&] { makePagesUpTo(std::max(page, 1)); });
    if (!ok || m_pages.isEmpty()) {
        m_page = 0;
        m_view->show(nullptr, SpinZoom->value());
        LabSivu->setText(QStringLiteral("Ei sivuja"));
        BtnEdellinen->setEnabled(false);
        BtnSeuraava->setEnabled(false);
        return;
    }
    m_page = std::clamp(page, 1, static_cast<int>(m_pages.size()));
    m_view->show(&m_pages[m_page - 1], SpinZoom->value());
    LabSivu->setText(QStringLiteral("Sivu %1").arg(m_page));
    BtnEdellinen->setEnabled(m_page > 1);
    BtnSeuraava->setEnabled(m_page < m_pages.size() || !m_renderer->finished());
}

void TReportPreview::saveAs(const QString &filter, const std::function<bool(const QString &)> &save)
{
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), QString(), filter);
    if (!path.isEmpty())
        save(path);
}

bool TReportPreview::savePdf(const QString &path)
{
    bool written = false, stopped = false;
    {
        WriteProgress progress(this, QStringLiteral("Tallennetaan PDF-tiedostoa..."));
        const Progress told = progress.progress();
        context().guarded(this, [&] {
            written = WritePdf(m_layout, path, [&](int percent) { return !(stopped = !told(percent)); });
        });
    }
    if (!written && !stopped)
        context().messages().error(this, QStringLiteral("Tiedostoon %1 kirjoittaminen ei onnistu.").arg(path));
    return written;
}

bool TReportPreview::saveExport(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    if (!written)
        context().messages().error(this, QStringLiteral("Tiedostoon %1 kirjoittaminen ei onnistu.").arg(path));
    return written;
}

bool TReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(m_layout.pageWidth, m_layout.pageHeight), QPageSize::Millimeter));
    printer.setFullPage(true);
    printer.setDocName(m_layout.title);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printTo(printer);
}

bool TReportPreview::printTo(QPrinter &printer)
{
    WriteProgress progress(this, QStringLiteral("Tulostetaan..."));
    bool printed = false;
    const bool ok = context().guarded(this, [&] {
        QPainter painter;
        if (!painter.begin(&printer))
            return;
        Renderer renderer(m_layout);
        printed = PaintPages(renderer, painter, [&printer] { return printer.newPage(); }, progress.progress());
        if (!printed)
            printer.abort(); // the spooler gets no part of a stopped print
        painter.end();
    });
    if (!printed && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName()); // printed to a file: none half-written
    return ok && printed;
}

} // namespace vadov::reports
