// The product listing's long writes: a PDF and a print tell how far they are, and stop when
// asked, leaving no half-written file and an earlier file of the name as it was. Stopping is
// asked for at a given share told, never after a time.
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "support/workstation.h"

#include "reports/listings.h"
#include "reports/preview.h"
#include "shell/context.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

using namespace vadov;
using namespace vadov::reports;

namespace {

const Translator kFinnish = [](const QString &, const QString &text) { return text; };
constexpr int kProducts = 3000; // 58 pages of 52 rows

void addProducts(store::Database &db)
{
    store::Transaction tx(db);
    for (int i = 0; i < kProducts; ++i)
        test::AddRow(db, "KASTUOTE", {{"TKoodi", QString::number(10000 + i)}, {"TNimi", QStringLiteral("Tuote %1").arg(i, 5, 10, QLatin1Char('0'))},
                                      {"THinta", 1.25 * (i % 40)}});
    tx.commit();
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pdfPages(const QString &path)
{
    QProcess info;
    info.start("pdfinfo", {path});
    if (!info.waitForFinished(30000))
        return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TstListingProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pdfTellsHowFarItIs_data() { test::AddEngineRows(); }
    void pdfTellsHowFarItIs();
    void stoppedPdfLeavesNoFile_data() { test::AddEngineRows(); }
    void stoppedPdfLeavesNoFile();
    void previewShowsProgressAndStops_data() { test::AddEngineRows(); }
    void previewShowsProgressAndStops();
    void printShowsProgressAndStops();
};

void TstListingProgress::pdfTellsHowFarItIs()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addProducts(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath("tuotteet.pdf");
    QList<int> told;
    QVERIFY(WritePdf(ProductListing(t.db(), {"Liikuntakeskus", ""}, kFinnish), path, [&](int percent) {
        told.append(percent);
        return true;
    }));
    // Once after each page, never going back, and all the way at the end.
    QCOMPARE(told.size(), pdfPages(path));
    QCOMPARE(told.size(), (kProducts + 51) / 52);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QCOMPARE(told.last(), 100);
    QVERIFY(told.first() < 5);
    // Half the pages: half the rows.
    QVERIFY2(std::abs(told[told.size() / 2] - 50) <= 3, qPrintable(QString::number(told[told.size() / 2])));
}

void TstListingProgress::stoppedPdfLeavesNoFile()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addProducts(t.db());
    const Layout layout = ProductListing(t.db(), {"Liikuntakeskus", ""}, kFinnish);
    QTemporaryDir dir;
    int pages = 0;
    const auto stopAtHalf = [&](int percent) {
        ++pages;
        return percent < 50;
    };

    // A new name: nothing at all is left.
    const QString fresh = dir.filePath("uusi.pdf");
    QVERIFY(!WritePdf(layout, fresh, stopAtHalf));
    QVERIFY(pages > 10 && pages < 50); // stopped on the way
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An earlier file of the name stays as it was.
    const QString earlier = dir.filePath("tuotteet.pdf");
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the earlier listing");
    }
    QVERIFY(!WritePdf(layout, earlier, stopAtHalf));
    QCOMPARE(contentsOf(earlier), QByteArray("the earlier listing"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tuotteet.pdf"});

    // Written whole, it takes the name.
    QVERIFY(WritePdf(layout, earlier, [](int) { return true; }));
    QCOMPARE(pdfPages(earlier), (kProducts + 51) / 52);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tuotteet.pdf"});
}

namespace {

const LayoutMaker kListing = [](store::Database &db, const Translator &translate) {
    return ProductListing(db, {"Liikuntakeskus", ""}, translate);
};

// Holds a preview's next write in its thread once it has gone `percent` far, until let go.
class HeldWrite {
public:
    HeldWrite(TReportPreview &preview, int percent)
    {
        preview.writeHook = [this, percent](int told) {
            if (told >= percent && !m_held.exchange(true)) {
                m_reached.release();
                m_goOn.acquire();
            }
        };
    }
    bool reached() const { return m_reached.available() > 0; }
    // "Keskeytä" of the write's dialog under `label` clicked, and the write let go: true when
    // the dialog and its button were there.
    bool stopFromDialog(TReportPreview &preview, const QString &label)
    {
        auto *dialog = preview.findChild<QProgressDialog *>("WriteProgress");
        QPushButton *stop = dialog ? dialog->findChild<QPushButton *>() : nullptr;
        const bool found = dialog && dialog->labelText() == label && stop && stop->text() == QStringLiteral("Keskeytä");
        if (stop)
            stop->click();
        letGo();
        return found;
    }
    void letGo() { m_goOn.release(); }

private:
    std::atomic_bool m_held{false};
    QSemaphore m_reached, m_goOn;
};

} // namespace

void TstListingProgress::previewShowsProgressAndStops()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    addProducts(w.database.db());
    auto context = w.makeContext();
    TReportPreview preview(*context, context->database(), kListing, true);
    QTemporaryDir dir;
    const QString path = dir.filePath("tuotteet.pdf");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the earlier listing");
    }
    QList<int> told;
    connect(&preview, &TReportPreview::progressed, &preview, [&](int percent) { told.append(percent); });
    QSignalSpy written(&preview, &TReportPreview::written);

    // Held at a third in its own thread, the write leaves the window working: a page turns
    // (read on the window's own connection) and "Keskeytä" stops the write.
    {
        HeldWrite held(preview, 33);
        QVERIFY(preview.savePdf(path));
        QVERIFY(!preview.savePdf(path)); // one write at a time
        QVERIFY(!preview.BtnPdf->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), 60000);
        preview.showPage(2);
        QCOMPARE(preview.pageShown(), 2);
        auto *dialog = preview.findChild<QProgressDialog *>("WriteProgress");
        QVERIFY(dialog && dialog->maximum() == 100 && dialog->windowModality() == Qt::NonModal);
        QVERIFY(held.stopFromDialog(preview, QStringLiteral("Tallennetaan PDF-tiedostoa...")));
        QVERIFY(written.wait(60000));
    }
    QCOMPARE(written.takeFirst().at(0).toBool(), false);
    QVERIFY(!told.isEmpty() && told.last() >= 33 && told.last() < 100);
    QCOMPARE(contentsOf(path), QByteArray("the earlier listing"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tuotteet.pdf"});
    QVERIFY(w.messages->errors.isEmpty()); // stopped, not failed: nothing to tell
    QVERIFY(!preview.findChild<QProgressDialog *>("WriteProgress"));
    QVERIFY(preview.BtnPdf->isEnabled());

    // Not stopped, the PDF is written whole over the earlier file; the CSV as well.
    told.clear();
    preview.writeHook = {};
    QVERIFY(preview.savePdf(path));
    QVERIFY(written.wait(60000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    QCOMPARE(told.last(), 100);
    QCOMPARE(pdfPages(path), (kProducts + 51) / 52);
    const QString csv = dir.filePath("tuotteet.csv");
    QVERIFY(preview.saveExport(csv, TReportPreview::Export::Csv));
    QVERIFY(written.wait(60000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    QCOMPARE(contentsOf(csv).count('\n'), kProducts + 1);
    QVERIFY(w.messages->errors.isEmpty());

    // A file that cannot be written is said.
    QVERIFY(preview.savePdf(dir.filePath("ei/ole/tuotteet.pdf")));
    QVERIFY(written.wait(60000));
    QCOMPARE(written.takeFirst().at(0).toBool(), false);
    QCOMPARE(w.messages->errors.size(), 1);
}

void TstListingProgress::printShowsProgressAndStops()
{
    test::Workstation w("sqlite");
    addProducts(w.database.db());
    auto context = w.makeContext();
    TReportPreview preview(*context, context->database(), kListing, true);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("tuloste.pdf"));
    printer.setFullPage(true);
    QList<int> told;
    connect(&preview, &TReportPreview::progressed, &preview, [&](int percent) { told.append(percent); });
    QSignalSpy written(&preview, &TReportPreview::written);

    {
        HeldWrite held(preview, 20);
        QVERIFY(preview.printTo(printer));
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), 60000);
        QVERIFY(held.stopFromDialog(preview, QStringLiteral("Tulostetaan...")));
        QVERIFY(written.wait(60000));
    }
    QCOMPARE(written.takeFirst().at(0).toBool(), false);
    QVERIFY(!told.isEmpty() && told.last() < 100);
    QVERIFY(!QFile::exists(dir.filePath("tuloste.pdf")));

    told.clear();
    preview.writeHook = {};
    QVERIFY(preview.printTo(printer));
    QVERIFY(written.wait(60000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    QCOMPARE(told.last(), 100);
    QCOMPARE(pdfPages(dir.filePath("tuloste.pdf")), (kProducts + 51) / 52);
}

QTEST_MAIN(TstListingProgress)
#include "tst_listingprogress.moc"
