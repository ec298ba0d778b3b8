// Report benchmarks on the embedded engine and (through scripts/bench) on PostgreSQL:
//
// - the product listing over 100,000 products and the cash report over 50,000 receipt rows
//   (10,000 receipts of five rows), each: the first page of the preview, and the whole report
//   written as PDF;
// - the floor of each: one SQL query reading the same rows in the same order through a bare
//   prepared query; and for the product listing (over 20,000 and 100,000 products) the floor
//   of its pages: the same texts drawn at the same places with a bare QPainter after one query
//   (on a QPdfWriter for the whole PDF, on a page picture for the first page); each listing
//   benchmark's ratio to it is printed, and the whole PDF's peak memory;
// - the three builds of the cash report window (cash report, product sales, product-group
//   sales) over one till's year of 1,000,000 receipt rows with two other tills' rows mixed in,
//   for January and for the whole year, with the peak memory each build adds; and their floor:
//   set-based INSERT ... SELECT ... GROUP BY statements writing the same report rows.
#include "benchdb.h"

#include "reports/cashbuild.h"
#include "reports/cashlayouts.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"
#include "reports/listings.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

#include <map>

using namespace vadov;
using namespace vadov::store;
using namespace vadov::bench;
using namespace vadov::reports;

namespace {

// The size of the default product fixture. It is the only size whose database also gets the cash
// report's tables, because fill is called with cashReport true only when products equals this
// value.
constexpr int kProducts = 100'000;
// With five rows each, these receipts give 10,000 × 5 = 50,000 TMPKAS03 rows for the cash report
// to read.
constexpr int kReceipts = 10'000;
constexpr int kRowsPerReceipt = 5;
// One report number is shared by every cash-report row written in fill. CashReportLayout and
// BM_ReadFloor select by this same value.
const QString kReport = QStringLiteral("R2026");
// Returns every text unchanged, so the layouts keep their source texts.
const Translator kFinnish = [](const QString &, const QString &text) { return text; };

// Writes the VAT codes and the products, then the cash report's five tables only when cashReport
// is set. Both paths end with ANALYZE, so the planner has statistics here, unlike the year
// fixture.
void fill(Database &db, int products, bool cashReport)
{
    // Each code doubles as its percentage: for example "24" gives the description "Alv 24" and the
    // rate 24.0.
    InsertRows(db, QStringLiteral("KASALV"), {"\"alvkoodi\"", "\"alvselite\"", "\"alvpros\""}, 3, [](int i) {
        static const char *codes[] = {"10", "14", "24"};
        return QVariantList{QString::fromLatin1(codes[i]), QStringLiteral("Alv %1").arg(codes[i]), QString::fromLatin1(codes[i]).toDouble()};
    });
    InsertRows(db, QStringLiteral("KASTUOTE"), {"\"tkoodi\"", "\"tnimi\"", "\"thinta\"", "\"talvko\"", "\"tryhma\"", "\"tviivakoodi\"", "\"tyriosallistuu\""},
               products, [products](int i) {
                   // For example, i = 3 gives code 100003, price 3.75, VAT "10" and a barcode.
                   // Because 7919 shares no factor with 20,000 or 100,000, (i * 7919) % products
                   // visits each value once. Names are therefore distinct, and their sorted order
                   // differs from the order of insertion. Only odd i get a barcode, which
                   // exercises both forms of the listing's code column. Every fifth product has
                   // the flag set to 1.
                   return QVariantList{QString::number(100000 + i), QStringLiteral("Tuote %1").arg((i * 7919) % products, 6, 10, QLatin1Char('0')),
                                       1.25 * (i % 400), i % 3 == 0 ? "10" : "24", QStringLiteral("RYHMA%1").arg(i % 20),
                                       i % 2 ? QString::number(6420000000000LL + i) : QString(), i % 5 == 0 ? 1 : 0};
               });
    // The 20,000-product listing fixture stops here, after its statistics are gathered.
    if (!cashReport) {
        db.exec(QStringLiteral("ANALYZE"));
        return;
    }
    InsertRows(db, QStringLiteral("TMPKAS01"), {"\"rapno\"", "\"vakio\"", "\"otsikko\"", "\"aikarajat\"", "\"yhteensa\"", "\"vero\"", "\"kassano\""}, 1,
               [](int) { return QVariantList{kReport, "1", "Kassaraportti", "1.1.2026 - 31.12.2026", 123456.78, 12345.67, 1}; });
    InsertRows(db, QStringLiteral("TMPKAS03"), {"\"rapno\"", "\"knro\"", "\"krivi\"", "\"kpvm\"", "\"kklo\"", "\"ktnimi\"", "\"kmy\"", "\"kmaara\"",
                                                "\"khinta\"", "\"ksumma\"", "\"klvv\"", "\"klvvkoodi\""},
               kReceipts * kRowsPerReceipt, [](int i) {
                   return QVariantList{kReport, 1 + i / kRowsPerReceipt, 1 + i % kRowsPerReceipt, QStringLiteral("2026-06-01"),
                                       QStringLiteral("12:00:00.000"), QStringLiteral("Tuote %1").arg(i % 50), " 1", 1 + i % 3, 6.5,
                                       6.5 * (1 + i % 3), 0.59, "10"};
               });
    // One payment row per receipt, numbered 1 to 10,000, matching the receipt numbers of TMPKAS03.
    InsertRows(db, QStringLiteral("TMPKAS04"), {"\"rapno\"", "\"knro\"", "\"selite\"", "\"yhteensa\"", "\"alvyhteensa\"", "\"asno\"", "\"asnimi\""},
               kReceipts, [](int i) { return QVariantList{kReport, 1 + i, "Käteinen", 39.0, 3.54, QString(), QString()}; });
    // Two VAT summary rows: i = 0 gives code "10", i = 1 gives code "24".
    InsertRows(db, QStringLiteral("TMPKAS02"), {"\"rapno\"", "\"alvkoodi\"", "\"alvkoodiselite\"", "\"selite\"", "\"veroton\"", "\"vero\"", "\"yhteensa\""},
               2, [](int i) { return QVariantList{kReport, i ? "24" : "10", "Alv", "Käteinen", 100.0, 10.0, 110.0}; });
    db.exec(QStringLiteral("ANALYZE"));
}

// Databases are built once per key and kept across benchmarks and their repetitions. Filling
// 100,000 products is therefore paid once per engine and size. main's callback empties the cache.
std::map<std::string, std::unique_ptr<BenchDatabase>> &fixtures()
{
    static std::map<std::string, std::unique_ptr<BenchDatabase>> all;
    return all;
}

// Argument 2: the products of the listing (the cash report's fixture has 100,000).
int productsOf(const benchmark::State &state)
{
    // A missing or zero third argument falls back to kProducts.
    return state.range(2) > 0 ? static_cast<int>(state.range(2)) : kProducts;
}

// Returns null, with nothing filled, when the engine is unavailable. Otherwise the key is the
// engine name plus "/" plus the product count.
BenchDatabase *fixture(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    const int products = productsOf(state);
    std::string key = EngineOf(state);
    key.append(1, '/').append(std::to_string(products));
    // operator[] inserts an empty pointer on the first lookup of a key, which is why the null
    // check below triggers the fill.
    auto &f = fixtures()[key];
    if (!f) {
        f = MakeBenchDatabase(EngineOf(state));
        // A cash-report benchmark finds its tables only because reportArgs pairs argument 1 = 1
        // with kProducts.
        fill(*f->db, products, products == kProducts);
    }
    // The label names the engine, then either the product count or "cash report".
    state.SetLabel(QStringLiteral("%1 %2").arg(QString::fromStdString(EngineOf(state)),
                                               state.range(1) == 0 ? QStringLiteral("%1 products").arg(products) : QStringLiteral("cash report"))
                       .toStdString());
    return f.get();
}

Layout layoutOf(benchmark::State &state, Database &db)
{
    // Argument 1 = 0 selects the product listing; any other value selects the cash report over
    // kReport.
    return state.range(1) == 0 ? ProductListing(db, {"Liikuntakeskus", ""}, kFinnish)
                               : CashReportLayout(db, {"Liikuntakeskus", ""}, kReport, kFinnish);
}

void BM_FirstPage(benchmark::State &state)
{
    // The layout and renderer are rebuilt in every iteration. The timing therefore includes
    // building the layout and its query, not only painting.
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    for (auto _ : state) {
        const Layout layout = layoutOf(state, *f->db);
        Renderer renderer(layout);
        QPicture page;
        QPainter painter(&page);
        // Only the first page is painted, into an in-memory picture. A false return means the
        // layout produced no page at all.
        if (!renderer.paintNextPage(painter))
            state.SkipWithError("no page");
    }
}

void BM_WholePdf(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    // Every iteration overwrites the same file in this directory. The directory is removed when
    // the function returns.
    QTemporaryDir dir;
    qint64 peak = 0;
    for (auto _ : state) {
        // The peak is reset and the current usage taken before each write. The difference below is
        // therefore what this write added, and the largest over all iterations is kept.
        ResetPeakMemory();
        const qint64 before = CurrentMemory();
        if (!WritePdf(layoutOf(state, *f->db), dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("no PDF");
        peak = std::max(peak, PeakMemory() - before);
    }
    // Bytes to megabytes: for example, 52,428,800 bytes gives 50.0.
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

// The same rows, in the same order, through one bare query.
void BM_ReadFloor(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    FloorConnection c(*f);
    const bool products = state.range(1) == 0;
    // Prepared once, outside the timed loop. The listing is ordered by name, then row id; the cash
    // rows by report, receipt and row. These are the orders the reports print in, and they select
    // 7 and 10 columns, which the bound below must match.
    QSqlQuery &query = c.statement(
        products ? QStringLiteral("SELECT \"tkoodi\", \"tnimi\", \"tryhma\", \"thinta\", \"talvko\", \"tviivakoodi\", \"tyriosallistuu\" "
                                  "FROM \"kastuote\" ORDER BY \"tnimi_k\", \"vrowid\"")
                 : QStringLiteral("SELECT \"knro\", \"kpvm\", \"kklo\", \"ktnimi\", \"kmy\", \"kmaara\", \"khinta\", \"ksumma\", \"klvv\", "
                                  "\"klvvkoodi\" FROM \"tmpkas03\" WHERE \"rapno_k\" = ? ORDER BY \"rapno_k\", \"knro_k\", \"krivi_k\""));
    for (auto _ : state) {
        // Only the cash query has a placeholder, so only it is given the report number.
        c.exec(query, products ? QVariantList{} : QVariantList{kReport});
        int rows = 0;
        while (query.next()) {
            // Every column of every row is fetched, so the driver must convert each value.
            // DoNotOptimize stops the reads from being dropped.
            for (int i = 0; i < (products ? 7 : 10); ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        // A check on the read: 20,000 or 100,000 for the listing, 50,000 for the cash report.
        state.counters["rows"] = rows;
    }
}

// --- The product listing drawn bare ----------------------------------------------------------

// The listing's rows with their VAT code's description, in the listing's order.
QString listingQuery(bool firstPage)
{
    // The LEFT JOIN keeps a product whose VAT code has no row, with a null description. The
    // first-page form stops at 52 rows, the number BareListing draws on a page.
    return QStringLiteral("SELECT t.\"tkoodi\", t.\"tviivakoodi\", t.\"tnimi\", t.\"tryhma\", t.\"thinta\", a.\"alvselite\", t.\"tyriosallistuu\" "
                          "FROM \"kastuote\" t LEFT JOIN \"kasalv\" a ON a.\"alvkoodi\" = t.\"talvko\" ORDER BY t.\"tnimi_k\", t.\"vrowid\"")
        + (firstPage ? QStringLiteral(" LIMIT 52") : QString());
}

// The listing's pages as plain QPainter calls: the same texts, fonts and places as the
// listing's layout (A4, 10 mm margins, the page header, the column header, 52 rows of 4.8 mm a
// page), the fonts and their metrics made once.
class BareListing {
public:
    // Dots per millimetre: a 300 dpi device gives 300 / 25.4 ≈ 11.81, so px(10) ≈ 118.1. The print
    // time is formatted once, so every page shows the same time.
    explicit BareListing(QPaintDevice *device)
        : m_dots(device->logicalDpiX() / 25.4), m_printed(QDateTime::currentDateTime().toString(QStringLiteral("d.M.yyyy H:mm")))
    {
        // Metrics are made against the drawing device, so measured widths are in its dots. They
        // sit in an optional because the font array is built before any device is known.
        for (Font &f : m_fonts)
            f.metrics.emplace(f.font, device);
    }

    // Draws one page's frame and its rows from the query's current row on; false when the
    // last row has been drawn.
    bool page(QPainter &painter, QSqlQuery &rows, int number)
    {
        // The page header: company, title, "Sivu" with the page number, and the print time, at
        // fixed millimetre places.
        painter.setPen(Qt::black);
        text(painter, m_fonts[0], 12, 10, false, 66, QStringLiteral("Liikuntakeskus"));
        text(painter, m_fonts[1], 80, 10, false, 76, QStringLiteral("Tuoterekisteri"));
        text(painter, m_fonts[2], 158, 10, false, 0, QStringLiteral("Sivu"));
        text(painter, m_fonts[2], 170, 10, false, 0, QString::number(number));
        text(painter, m_fonts[2], 158, 15, false, 0, m_printed);
        QPen pen(Qt::black);
        // Two rules 0.3 mm thick, 0.8 mm apart, from 10 mm to 200 mm across the page.
        pen.setWidthF(px(0.3));
        painter.setPen(pen);
        painter.drawLine(QPointF(px(10), px(23)), QPointF(px(200), px(23)));
        painter.drawLine(QPointF(px(10), px(23.8)), QPointF(px(200), px(23.8)));
        painter.setPen(Qt::black);
        const double header = 26.5;
        text(painter, m_fonts[3], 12, header, false, 0, QStringLiteral("Koodi  /  Viiva"));
        text(painter, m_fonts[3], 44.5, header, false, 0, QStringLiteral("Tuote"));
        text(painter, m_fonts[3], 105, header, false, 0, QStringLiteral("Ryhmä"));
        // Right-aligned headers end at these x values, matching the right-aligned prices at about
        // the same edge.
        text(painter, m_fonts[3], 149, header, true, 0, QStringLiteral("Hinta"));
        text(painter, m_fonts[3], 151.3, header, false, 0, QStringLiteral("Alv"));
        text(painter, m_fonts[3], 200, header, true, 0, QStringLiteral("Osallistuuko yritys"));
        for (int line = 0; line < 52; ++line) {
            if (line > 0 && !rows.next())
                return false;
            const double y = 33 + line * 4.8 + 0.3;
            const QString code = rows.value(0).toString(), barcode = rows.value(1).toString();
            // The code alone when there is no barcode, otherwise "code / barcode", shrunk to fit
            // 32 mm.
            text(painter, m_fonts[4], 12, y, false, 32, barcode.isEmpty() ? code : code + QStringLiteral(" / ") + barcode);
            text(painter, m_fonts[4], 44.5, y, false, 60, rows.value(2).toString());
            text(painter, m_fonts[4], 105, y, false, 0, rows.value(3).toString());
            text(painter, m_fonts[4], 149.4, y, true, 0, price(rows.value(4)));
            text(painter, m_fonts[4], 151.3, y, false, 33, rows.value(5).toString());
            // Only the text "1" prints as "Kyllä"; anything else, including null, prints "Ei".
            text(painter, m_fonts[4], 185, y, false, 0, rows.value(6).toString() == QLatin1String("1") ? QStringLiteral("Kyllä") : QStringLiteral("Ei"));
        }
        // True leaves the query on the first row of the next page, ready for the next call.
        return rows.next();
    }

private:
    struct Font {
        QFont font;
        std::optional<QFontMetricsF> metrics;
    };

    // Converts millimetres from the page corner into device dots.
    double px(double mm) const { return mm * m_dots; }

    // A text at x, y (mm from the page's corner), right-aligned or not, set smaller to fit a width.
    void text(QPainter &painter, const Font &f, double x, double y, bool right, double width, const QString &text)
    {
        // An empty text draws nothing and does not even change the font.
        if (text.isEmpty())
            return;
        // Measured only where the place depends on the width: a right edge, a width to keep to.
        double advance = right || width > 0 ? f.metrics->horizontalAdvance(text) : 0;
        // The ascent is added to y below, so y is the top of the text rather than its baseline.
        double ascent = f.metrics->ascent();
        // The point size is scaled by the ratio of the allowed width to the measured width, but
        // never below 5 pt. For example, 9 pt text measuring 40 mm against a 32 mm limit becomes
        // 7.2 pt. The smaller font is measured again, so the right alignment and the top use its
        // real metrics.
        if (width > 0 && advance > px(width)) {
            QFont smaller = f.font;
            smaller.setPointSizeF(std::max(5.0, f.font.pointSizeF() * px(width) / advance));
            const QFontMetricsF metrics(smaller, painter.device());
            advance = metrics.horizontalAdvance(text);
            ascent = metrics.ascent();
            painter.setFont(smaller);
        } else {
            // The font is set on every call, because consecutive texts use different fonts.
            painter.setFont(f.font);
        }
        // drawText takes the baseline point. Right-aligned text starts one advance to the left of
        // x, so it ends at x.
        painter.drawText(QPointF(px(x) - (right ? advance : 0), px(y) + ascent), text);
    }

    // "###,##0.00": the decimal comma and thousands in groups.
    static QString price(const QVariant &value)
    {
        // A null price becomes an empty text, which text() skips.
        if (value.isNull())
            return QString();
        QString digits = QString::number(value.toDouble(), 'f', 2);
        // With two fixed decimals, the point is always third from the end.
        digits[digits.size() - 3] = QLatin1Char(',');
        // Non-breaking spaces are inserted every three digits, moving left and stopping before a
        // leading minus. For example, "1234567,50" becomes "1234 567,50" at index 4, then "1 234
        // 567,50" at index 1. "-1234,00" becomes "-1 234,00". "498,75" stays unchanged.
        for (qsizetype at = digits.size() - 6; at > (digits.startsWith(QLatin1Char('-')) ? 1 : 0); at -= 3)
            digits.insert(at, QChar(0x00A0));
        return digits;
    }

    double m_dots;
    QString m_printed;
    // Company 14 pt bold, title 16 pt bold, page and date 10 pt, column headers 10 pt bold, rows 9
    // pt, in the index order page() uses.
    Font m_fonts[5] = {{ReportFont(14, true), {}}, {ReportFont(16, true), {}}, {ReportFont(10), {}}, {ReportFont(10, true), {}}, {ReportFont(9), {}}};
};

void BM_ListingPdfFloor(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    FloorConnection c(*f);
    QSqlQuery &query = c.statement(listingQuery(false));
    QTemporaryDir dir;
    qint64 peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const qint64 before = CurrentMemory();
        // Executing the query is inside the timing and the memory window, just as the real report
        // runs its query.
        c.exec(query, {});
        QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
        // A4 with zero margins, so page() places its millimetres from the sheet's corner.
        // BareListing is built after setResolution, so its dots-per-millimetre reflects 300 dpi.
        writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Tuoterekisteri"));
        writer.setCreator(QStringLiteral("Vadov"));
        QPainter painter(&writer);
        BareListing listing(&writer);
        int pages = 1;
        // The first next() puts the query on row 1; an empty result draws no page. A new page is
        // opened only when page() reports rows left. For example, 53 rows give pages = 2.
        for (bool more = query.next(); more && listing.page(painter, query, pages); ++pages)
            writer.newPage();
        // The PDF is finished before the peak is read, so closing the file is counted.
        painter.end();
        peak = std::max(peak, PeakMemory() - before);
        state.counters["pages"] = pages;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void BM_ListingFirstPageFloor(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    FloorConnection c(*f);
    QSqlQuery &query = c.statement(listingQuery(true));
    for (auto _ : state) {
        c.exec(query, {});
        QPicture page;
        QPainter painter(&page);
        BareListing listing(&page);
        // next() is needed before page(), which reads the current row first.
        if (query.next())
            listing.page(painter, query, 1);
    }
}


// --- The cash report window's builds over a year of one till -----------------------------

constexpr int kYearReceipts = 300'000; // 200,000 of till 1 (1,000,000 rows), 50,000 each of tills 2 and 3
constexpr int kRowsPerYearReceipt = 5;  // four product rows and the sum row
constexpr int kCatalogue = 2'000;       // product codes up to 2,199 are sold: the last 200 are unknown
// Indexed together by code % 3 in fillYear.
const char *const kVatCodes[] = {"10", "14", "24"};
const double kVatPercents[] = {10.0, 14.0, 24.0};

// Receipts come in blocks of six: positions 0 to 3 belong to till 1, position 4 to till 2 and
// position 5 to till 3. For example, receipt 10 (10 % 6 = 4) belongs to till 2.
int tillOf(int receipt) { return receipt % 6 < 4 ? 1 : 2 + receipt % 6 - 4; }
// Each till's numbers run 1, 2, 3 and so on without gaps. For example, till 1's receipts 0 to 3
// and 6 get numbers 1 to 4 and 5, and till 2's receipts 4 and 10 get 1 and 2.
int numberOf(int receipt) { return receipt % 6 < 4 ? receipt / 6 * 4 + receipt % 6 + 1 : receipt / 6 + 1; }
// Spreads the receipts evenly over the year: receipt 299,999 gives day 364, 31 December 2026.
QDate dayOf(int receipt) { return QDate(2026, 1, 1).addDays(static_cast<qint64>(receipt) * 365 / kYearReceipts); }

void fillYear(Database &db)
{
    InsertRows(db, QStringLiteral("KASALV"), {"\"alvkoodi\"", "\"alvselite\"", "\"alvpros\""}, 3, [](int i) {
        return QVariantList{QString::fromLatin1(kVatCodes[i]), QStringLiteral("Alv %1").arg(kVatCodes[i]), kVatPercents[i]};
    });
    // Groups are R(i % 22), so products in groups R20 and R21 point to groups that do not exist.
    InsertRows(db, QStringLiteral("KASTUOTE"), {"\"tkoodi\"", "\"tnimi\"", "\"tryhma\""}, kCatalogue, [](int i) {
        return QVariantList{QString::number(i), QStringLiteral("Tuote %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("R%1").arg(i % 22)};
    });
    // Groups R0-R19 (R20 and R21 are unknown); R18 and R19 share a name.
    InsertRows(db, QStringLiteral("KASRYHMA"), {"\"rkoodi\"", "\"rnimi\""}, 20, [](int i) {
        // min(i, 18) names both R18 and R19 "Ryhmä 18", so grouping by name merges them.
        return QVariantList{QStringLiteral("R%1").arg(i), QStringLiteral("Ryhmä %1").arg(std::min(i, 18))};
    });
    InsertRows(db, QStringLiteral("KASKUITT"),
               {"\"kassano\"", "\"knro\"", "\"krivi\"", "\"ktyyppi\"", "\"kmaksutapa\"", "\"kpvm\"", "\"kklo\"", "\"ktkoodi\"", "\"ktnimi\"",
                "\"kmy\"", "\"kmaara\"", "\"khinta\"", "\"ksumma\"", "\"klvv\"", "\"klvvkdi\""},
               kYearReceipts * kRowsPerYearReceipt, [](int i) {
                   const int receipt = i / kRowsPerYearReceipt, line = i % kRowsPerYearReceipt;
                   // The payment type changes every seven receipts and cycles through the five
                   // types: for example, receipt 35 gives 5 % 5 = 0.
                   const int payment = receipt / 7 % 5;
                   const QString day = dayOf(receipt).toString(Qt::ISODate);
                   // The sum row has type 1, its payment's sum text, a sum of 40.0, VAT 4.0 and
                   // code "88".
                   if (line == kRowsPerYearReceipt - 1) {
                       static const char *const sums[] = {"Summa/Käteinen", "Summa/Luotto", "Summa/Pankkikortti", "Summa/Liikuntaseteli",
                                                          "Summa/Yrityslippu"};
                       return QVariantList{tillOf(receipt), numberOf(receipt), line + 1, 1, payment, day, QStringLiteral("12:00:00.000"),
                                           QString(), QString::fromUtf8(sums[payment]), QStringLiteral(" 1"), 0, 0.0, 40.0, 4.0, "88"};
                   }
                   // The 64-bit product is needed because i reaches 1,499,999, and times 7919 that
                   // exceeds int. Codes run 0 to 2,199, so codes 2,000 and above are missing from
                   // KASTUOTE.
                   const int code = static_cast<int>((static_cast<qint64>(i) * 7919) % (kCatalogue + 200));
                   const int quantity = 1 + line % 3;
                   const double price = 2.5 + (code % 40) * 0.25, total = quantity * price;
                   // The VAT included in the total, rounded to three decimals. For example, 24.8
                   // at 24 % gives 24.8 × 24 / 124 = 4.800.
                   const double vat = std::round(total * kVatPercents[code % 3] / (100 + kVatPercents[code % 3]) * 1000) / 1000;
                   return QVariantList{tillOf(receipt), numberOf(receipt), line + 1, 0, payment, day, QStringLiteral("12:00:00.000"),
                                       QString::number(code), QStringLiteral("Tuote %1").arg(code, 4, 10, QLatin1Char('0')),
                                       QStringLiteral(" 1"), quantity, price, total, vat, QString::fromLatin1(kVatCodes[code % 3])};
               });
    // Every tenth receipt of till 1 has a customer.
    InsertRows(db, QStringLiteral("KASASI"), {"\"kassano\"", "\"knro\"", "\"asno\"", "\"asnimi\""}, kYearReceipts * 4 / 6 / 10, [](int i) {
        // 300,000 × 4 / 6 / 10 = 20,000 customer rows for till 1's receipts 1, 11, 21 and so on.
        // Customer numbers are right-justified to 15 characters.
        return QVariantList{1, 1 + i * 10, QString::number(1000 + i % 5000).rightJustified(15), QStringLiteral("Asiakas %1").arg(i % 5000)};
    });
    // Not analysed: a facility's database never is, and its plans must hold without statistics.
}

std::map<std::string, std::unique_ptr<BenchDatabase>> &yearFixtures()
{
    static std::map<std::string, std::unique_ptr<BenchDatabase>> all;
    return all;
}

BenchDatabase *yearFixture(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    // One year database per engine, filled once and reused by every type and period.
    auto &f = yearFixtures()[EngineOf(state)];
    if (!f) {
        f = MakeBenchDatabase(EngineOf(state));
        fillYear(*f->db);
    }
    return f.get();
}

// Argument 1: the report type; argument 2: 0 January, 1 the whole year.
QDate periodEnd(const benchmark::State &state) { return state.range(2) == 0 ? QDate(2026, 1, 31) : QDate(2026, 12, 31); }

void labelOf(benchmark::State &state)
{
    // Indexed by argument 1, which must lie between 0 and 2.
    static const char *const types[] = {"cash", "products", "groups"};
    state.SetLabel(EngineOf(state) + " " + types[state.range(1)] + (state.range(2) == 0 ? " January" : " year"));
}

void BM_CashBuild(benchmark::State &state)
{
    BenchDatabase *f = yearFixture(state);
    if (!f)
        return;
    labelOf(state);
    // Till 1 from 1 January to the end of the period chosen by argument 2, for the report type
    // given by argument 1.
    const CashBuildRequest request{static_cast<CashReportType>(state.range(1)), 1, QDate(2026, 1, 1), periodEnd(state), QStringLiteral("1.1.2026 - "), {}};
    qint64 peak = 0, written = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const qint64 before = CurrentMemory();
        const CashBuildResult result = BuildCashReport(*f->db, request, kFinnish);
        peak = std::max(peak, PeakMemory() - before);
        // Counting and dropping are outside the timing, so they add nothing to the measured build.
        state.PauseTiming();
        if (!result.found)
            state.SkipWithError("no rows");
        // Counts the TMPKAS03 rows the build wrote under its report number, by limiting the cursor
        // to that number.
        TableCursor rows(*f->db, QStringLiteral("TMPKAS03"));
        rows.setIndexFieldNames(QStringLiteral("RapNo"));
        rows.open();
        rows.setRange({result.reportNumber}, {result.reportNumber});
        written = rows.recordCount();
        // Removes the report so the next run starts without it.
        DropCashReport(*f->db, result.reportNumber);
        state.ResumeTiming();
    }
    state.counters["rows_written"] = static_cast<double>(written);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

// The same report rows through set-based statements in one transaction.
void BM_CashBuildFloor(benchmark::State &state)
{
    BenchDatabase *f = yearFixture(state);
    if (!f)
        return;
    labelOf(state);
    FloorConnection c(*f);
    const int type = static_cast<int>(state.range(1));
    // Restricts rows to till 1 within the period. It begins and ends with a space so that each
    // statement can append "AND ..." after it.
    const QString period = QStringLiteral(" WHERE k.\"kassano_k\" = 1 AND k.\"kpvm_k\" BETWEEN '2026-01-01' AND '%1' ")
                               .arg(periodEnd(state).toString(Qt::ISODate));
    // Rounds a column to cents through NUMERIC. The {S} and {V} placeholders below become this for
    // ksumma and klvv.
    const QString cents = QStringLiteral("round(CAST(k.\"%1\" AS NUMERIC), 2)");
    // Every report type gets these two: the header with the period's totals, and VAT and payment
    // sums grouped by VAT code and payment type.
    QStringList statements{
        QStringLiteral("INSERT INTO \"tmpkas01\" (\"rapno\", \"vakio\", \"otsikko\", \"aikarajat\", \"yhteensa\", \"vero\", \"kassano\") "
                       "SELECT 'F', '1', 'Kassaraportti', '1.1.2026 - ', sum({S}), sum({V}), 1 FROM \"kaskuitt\" k")
                + period + QStringLiteral("AND k.\"ktyyppi\" = 0"),
        QStringLiteral("INSERT INTO \"tmpkas02\" (\"rapno\", \"alvkoodi\", \"alvkoodiselite\", \"selite\", \"veroton\", \"vero\", \"yhteensa\") "
                       "SELECT 'F', substr(k.\"klvvkdi\", 1, 3), max(a.\"alvselite\"), CASE k.\"kmaksutapa\" WHEN 0 THEN 'Käteismyynti' "
                       "WHEN 1 THEN 'Luottomyynti' WHEN 2 THEN 'Pankkikortti' WHEN 3 THEN 'Liikuntaseteli' WHEN 4 THEN 'Yrityslippu' "
                       "ELSE '' END, sum({S} - {V}), sum({V}), sum({S}) FROM \"kaskuitt\" k LEFT JOIN \"kasalv\" a ON a.\"alvkoodi\" = k.\"klvvkdi\"")
                + period + QStringLiteral("AND k.\"ktyyppi\" = 0 GROUP BY k.\"klvvkdi\", k.\"kmaksutapa\"")};
    // The cash report copies every product row and writes one payment row per sum row, with its
    // customer when there is one.
    if (type == 0) {
        statements << QStringLiteral("INSERT INTO \"tmpkas03\" (\"rapno\", \"knro\", \"krivi\", \"kpvm\", \"kklo\", \"ktnimi\", \"kmy\", \"kmaara\", "
                                     "\"khinta\", \"ksumma\", \"klvv\", \"klvvkoodi\") SELECT 'F', k.\"knro\", k.\"krivi\", k.\"kpvm\", k.\"kklo\", "
                                     "k.\"ktnimi\", k.\"kmy\", k.\"kmaara\", k.\"khinta\", k.\"ksumma\", k.\"klvv\", k.\"klvvkdi\" FROM \"kaskuitt\" k")
                          + period + QStringLiteral("AND k.\"ktyyppi\" = 0")
                   << QStringLiteral("INSERT INTO \"tmpkas04\" (\"rapno\", \"knro\", \"selite\", \"yhteensa\", \"alvyhteensa\", \"asno\", \"asnimi\") "
                                     "SELECT 'F', k.\"knro\", k.\"ktnimi\", {S}, {V}, s.\"asno\", s.\"asnimi\" FROM \"kaskuitt\" k "
                                     "LEFT JOIN \"kasasi\" s ON s.\"kassano_k\" = k.\"kassano_k\" AND s.\"knro_k\" = k.\"knro_k\"")
                          + period + QStringLiteral("AND k.\"ktyyppi\" = 1");
    } else {
        // Product sales group by product name. Group sales group by group name, with '-' where the
        // product or its group is not found: codes 2,000 and above, and groups R20 and R21.
        const QString key = type == 1 ? QStringLiteral("k.\"ktnimi\"") : QStringLiteral("coalesce(g.\"rnimi\", '-')");
        const QString joins = type == 1 ? QString()
                                        : QStringLiteral(" LEFT JOIN \"kastuote\" t ON t.\"tkoodi\" = k.\"ktkoodi\" "
                                                         "LEFT JOIN \"kasryhma\" g ON g.\"rkoodi\" = t.\"tryhma\"");
        // One row per key: summed quantity, sum and VAT, and the smallest value of each other
        // column.
        statements << QStringLiteral("INSERT INTO \"tmpkas03\" (\"rapno\", \"ktnimi\", \"knro\", \"krivi\", \"kpvm\", \"kklo\", \"kmy\", "
                                     "\"khinta\", \"kmaara\", \"ksumma\", \"klvv\", \"klvvkoodi\") SELECT 'F', ")
                          + key
                          + QStringLiteral(", min(k.\"knro\"), min(k.\"krivi\"), min(k.\"kpvm\"), min(k.\"kklo\"), min(k.\"kmy\"), "
                                           "min(k.\"khinta\"), sum(k.\"kmaara\"), sum({S}), sum({V}), min(k.\"klvvkdi\") FROM \"kaskuitt\" k")
                          + joins + period + QStringLiteral("AND k.\"ktyyppi\" = 0 GROUP BY ") + key
                   << QStringLiteral("INSERT INTO \"tmpkas04\" (\"rapno\", \"knro\", \"selite\", \"yhteensa\", \"alvyhteensa\") "
                                     "SELECT 'F', 1, 'Myynti Yhteensä', sum({S}), sum({V}) FROM \"kaskuitt\" k")
                          + period + QStringLiteral("AND k.\"ktyyppi\" = 0");
        // Both periods are of several days: the sums of each day, for the chart.
        statements << QStringLiteral("INSERT INTO \"tmpkas04\" (\"rapno\", \"knro\", \"selite\", \"yhteensa\", \"alvyhteensa\") "
                                     "SELECT 'F', CAST(replace(CAST(k.\"kpvm\" AS TEXT), '-', '') AS INTEGER), CAST(k.\"kpvm\" AS TEXT), "
                                     "sum({S}), sum({V}) FROM \"kaskuitt\" k")
                          + period + QStringLiteral("AND k.\"ktyyppi\" = 0 GROUP BY k.\"kpvm\"");
    }
    // Fills the placeholders in every statement before the loop, so text building is not timed.
    for (QString &sql : statements)
        sql.replace(QStringLiteral("{S}"), cents.arg(QStringLiteral("ksumma"))).replace(QStringLiteral("{V}"), cents.arg(QStringLiteral("klvv")));
    for (auto _ : state) {
        ResetPeakMemory();
        // All statements run in one transaction, committed inside the timing.
        c.run(QStringLiteral("BEGIN"));
        for (const QString &sql : std::as_const(statements))
            c.run(sql);
        c.run(QStringLiteral("COMMIT"));
        state.PauseTiming();
        // Clears report "F" outside the timing before the next run.
        DropCashReport(*f->db, QStringLiteral("F"));
        state.ResumeTiming();
    }
}
} // namespace

// Argument 0: engine; argument 1: 0 the product listing, 1 the cash report; argument 2: the
// listing's products.
void reportArgs(benchmark::internal::Benchmark *b)
{
    // For each engine: the listing at 20,000 and at 100,000 products, and the cash report over the
    // 100,000-product fixture.
    for (const int engine : {0, 1}) {
        b->Args({engine, 0, 20'000});
        b->Args({engine, 0, kProducts});
        b->Args({engine, 1, kProducts});
    }
}
void listingArgs(benchmark::internal::Benchmark *b)
{
    for (const int engine : {0, 1}) {
        b->Args({engine, 0, 20'000});
        b->Args({engine, 0, kProducts});
    }
}
// Three iterations for the benchmarks that read or write whole reports.
BENCHMARK(BM_ReadFloor)->Apply(reportArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListingFirstPageFloor)->Apply(listingArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPage)->Apply(reportArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingPdfFloor)->Apply(listingArgs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholePdf)->Apply(reportArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 0: engine; argument 1: the report type; argument 2: January or the whole year.
BENCHMARK(BM_CashBuildFloor)->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
// Every engine, all three report types, and both January and the whole year; one iteration each.
BENCHMARK(BM_CashBuild)->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Pairs each measured benchmark with its floor.
    CompareToFloor("BM_CashBuild", "BM_CashBuildFloor");
    CompareToFloor("BM_FirstPage", "BM_ListingFirstPageFloor");
    CompareToFloor("BM_WholePdf", "BM_ListingPdfFloor");
    // The callback empties both fixture caches, releasing their databases.
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); yearFixtures().clear(); }, true);
}
