/*
 * Builds the print layouts of the cash report and of the product and group sales reports from the
 * work tables TMPKAS01 to TMPKAS04, filtered to one report number. The heading row of TMPKAS01 is
 * read once, up front, for the title, the period, the till and the summary totals. Every other
 * section gets a factory that opens its own cursor on a table only when the section asks for rows.
 * The VAT breakdown and the summary band are shared by both layouts; the sales layout adds bar
 * charts whose scale comes from a first pass over the same rows.
 */
#include "cashlayouts.h"

#include "cashbuild.h"
#include "sources.h"

#include "store/tablecursor.h"
#include "till/receiptchain.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace vadov::reports {

namespace {

// The one heading row of a report number.
struct Heading {
    QString title, limits, till;
    // Kept as raw values so that summaryOf formats them with the same pattern as the table
    // figures.
    QVariant tax, total;
};

// Takes the first TMPKAS01 row of the report number; with no such row every field stays empty, and
// the layouts then fall back to a translated default title.
Heading headingOf(store::Database &db, const QString &reportNumber)
{
    Heading heading;
    store::TableCursor c(db, QStringLiteral("TMPKAS01"));
    c.setIndexFieldNames(QStringLiteral("RapNo;Vakio"));
    c.open();
    // Equal start and end keys on the index's leading field limit the cursor to this report
    // number's rows.
    c.setRange({reportNumber}, {reportNumber});
    c.first();
    if (c.hasRow()) {
        heading.title = c.text(QStringLiteral("Otsikko"));
        heading.limits = c.text(QStringLiteral("Aikarajat"));
        heading.till = c.text(QStringLiteral("KassaNo"));
        heading.tax = c.value(QStringLiteral("Vero"));
        heading.total = c.value(QStringLiteral("Yhteensa"));
    }
    return heading;
}

// The rows of one report number in a work table, in the given order.
std::function<std::unique_ptr<RowSource>(const RowContext &)> reportRows(store::Database &db, const char *table, const char *order,
                                                                          const QString &reportNumber)
{
    // Table, order and number are copied into the closure but the database is held by reference,
    // so `db` must outlive every layout built here; each call opens a fresh cursor over the same
    // rows.
    return [&db, table = QString::fromLatin1(table), order = QString::fromLatin1(order), reportNumber](const RowContext &)
               -> std::unique_ptr<RowSource> {
        return std::make_unique<CursorSource>(db, table, order, QVariantList{reportNumber}, QVariantList{reportNumber});
    };
}

// `depth` goes unchanged to RowContext::valueAt; every call in this file leaves it at 0. Figures
// always carry two decimals.
TextOf amount(const char *field, int depth = 0)
{
    return [name = QString::fromLatin1(field), depth](const RowContext &r) { return FormatNumber(r.valueAt(depth, name), QStringLiteral("0.00")); };
}

// Starts from the common page header and replaces its third text with the report title, so
// CommonPageHeader must yield at least three texts. `tillPoints` is the till line's type size: 11
// in the cash report, 12 in the sales reports.
Band pageHeaderOf(const CompanyLines &company, const Heading &heading, double tillPoints, const Translator &translate)
{
    Band header = CommonPageHeader(company, QString(), 12, PageWord(translate));
    header.height = 32;
    header.texts[2] = Fixed(70, 0, Align::Left, ReportFont(12, true), heading.title);
    header.texts[2].width = 76;
    header.texts.append(Fixed(2, 16, Align::Left, ReportFont(tillPoints, true), QStringLiteral("Vadov")));
    header.texts.append(Fixed(37, 16, Align::Left, ReportFont(tillPoints, true), heading.till));
    header.texts.append(Fixed(2, 25, Align::Left, ReportFont(11), heading.limits));
    // Two thin rules 0.8 mm apart, inside the 32 mm band, draw a double line under the header.
    header.rules = {Rule(0, 190, 30.5, 0.3), Rule(0, 190, 31.3, 0.3)};
    return header;
}

// The VAT breakdown and its headings, shared by both layouts.
QList<Section> vatBreakdown(store::Database &db, const QString &reportNumber, const Translator &translate)
{
    const QFont bold = ReportFont(10, true), plain = ReportFont(10);
    Section headings;
    headings.band.height = 7;
    headings.band.rules = {Rule(0, 190, 0.5), Rule(0, 190, 6.5)};
    headings.band.texts = {
        Fixed(0.5, 1.3, Align::Left, bold, translate(QStringLiteral("MdiQRKuitti.C11"), QStringLiteral("Koodi"))),
        Fixed(13, 1.3, Align::Left, bold, translate(QStringLiteral("MdiQRKuitti.C12"), QStringLiteral("Selite"))),
        Fixed(60, 1.3, Align::Left, bold, translate(QStringLiteral("MdiQRKuitti.C13"), QStringLiteral("Myyntitapa"))),
        Fixed(143.7, 1.3, Align::Right, bold, translate(QStringLiteral("MdiQRKuitti.C14"), QStringLiteral("Veroton"))),
        Fixed(162.7, 1.3, Align::Right, bold, translate(QStringLiteral("MdiQRKuitti.C15"), QStringLiteral("Vero"))),
        Fixed(182.8, 1.3, Align::Right, bold, translate(QStringLiteral("MdiQRKuitti.C16"), QStringLiteral("Yhteensä"))),
    };
    Section rows;
    // VAT rows are sorted by code, then by description, so each code's payment types stand
    // together.
    rows.source = reportRows(db, "TMPKAS02", "RapNo;AlvKoodi;Selite", reportNumber);
    rows.band.height = 5;
    rows.band.texts = {
        Field(1, 0.5, Align::Left, plain, QStringLiteral("AlvKoodi")),
        Field(13, 0.5, Align::Left, plain, QStringLiteral("AlvKoodiSelite")),
        Field(59.5, 0.5, Align::Left, plain, QStringLiteral("Selite")),
        Text(143.7, 0.5, Align::Right, plain, amount("Veroton")),
        Text(162.7, 0.5, Align::Right, plain, amount("Vero")),
        Text(182.8, 0.5, Align::Right, plain, amount("Yhteensa")),
    };
    // Caps the code description at 45 mm, so it ends before the payment type column that starts at
    // 59.5 mm.
    rows.band.texts[1].width = 45;
    return {headings, rows};
}

// The report's tax and grand total from the heading row, set right-aligned under the Vero and
// Yhteensä columns of the VAT breakdown (x 162.7 and 182.8).
Band summaryOf(const Heading &heading)
{
    Band summary;
    summary.height = 8;
    summary.rules = {Rule(0, 190, 0.5), Rule(0, 190, 7)};
    summary.texts = {
        Fixed(162.7, 1.8, Align::Right, ReportFont(10, true), FormatNumber(heading.tax, QStringLiteral("0.00"))),
        Fixed(182.8, 1.8, Align::Right, ReportFont(10, true), FormatNumber(heading.total, QStringLiteral("0.00"))),
    };
    return summary;
}

// The till's receipt chain as it stood after the report's last receipt, printed under the
// totals: a copy of the head outside the database, which `vadov-admin verify --head` checks the
// chain still reaches. Nothing when that receipt is outside the chain.
QString chainHeadOf(store::Database &db, const QString &reportNumber, const QString &till)
{
    // With TMPKAS04 sorted by RapNo;Knro, the last row of the report number has the highest
    // receipt number; only Knro is read.
    store::TableCursor c(db, QStringLiteral("TMPKAS04"));
    c.setIndexFieldNames(QStringLiteral("RapNo;Knro"));
    c.setReadFields({QStringLiteral("Knro")});
    c.open();
    c.setRange({reportNumber}, {reportNumber});
    c.last();
    if (!c.hasRow())
        return {};
    bool numbered = false;
    // The till is kept as text in the heading; a missing heading gives an empty string, which does
    // not parse, so no chain line is printed.
    const int tillNumber = till.toInt(&numbered);
    if (!numbered)
        return {};
    // An empty optional means the receipt has no chain entry, and the summary then gets no chain
    // line.
    const std::optional<till::ChainEntry> entry = till::ChainEntryOf(db, tillNumber, c.value(QStringLiteral("Knro")).toInt());
    return entry ? till::ChainHeadText(entry->seq, entry->hash) : QString();
}

// An empty head leaves the summary untouched; otherwise the band grows by 6 mm and the line sits
// at 8.5 mm, below the summary's lower rule at 7 mm.
Band withChainHead(Band summary, const QString &head, const Translator &translate)
{
    if (head.isEmpty())
        return summary;
    summary.height += 6;
    summary.texts.append(Fixed(0.5, 8.5, Align::Left, ReportFont(9),
                               translate(QStringLiteral("MdiQRKuitti.C17"), QStringLiteral("Kuittiketju: %1")).arg(head)));
    return summary;
}

// --- The sales chart ------------------------------------------------------------------------

// Where a chart's bars stand on the page (mm from the left margin), and their figures.
constexpr double kBarsFrom = 60, kBarsTo = 160, kFigureRight = 182.8, kBarLine = 5;

// How many rows a chart has, and the least and greatest of their values.
struct ChartRange {
    // With no rows, low and high both stay 0.
    int rows = 0;
    double low = 0, high = 0;
};

// A single pass over the range: the first row sets both low and high, and each later row only
// widens them.
ChartRange rangeOf(store::Database &db, const QString &table, const QString &order, const QVariantList &start, const QVariantList &end,
                   const QString &field)
{
    ChartRange range;
    store::TableCursor c(db, table);
    c.setIndexFieldNames(order);
    c.setReadFields({field});
    c.open();
    c.setRange(start, end);
    for (c.first(); c.hasRow() && !c.eof(); c.next()) {
        const double value = c.value(field).toDouble();
        range.low = range.rows ? std::min(range.low, value) : value;
        range.high = range.rows ? std::max(range.high, value) : value;
        ++range.rows;
    }
    return range;
}

// A scale over the values and 0, in round steps of 1, 2, 2.5 or 5 times a power of ten.
struct Scale {
    double from = 0, to = 1, step = 1;
};

// Worked case: values 120 to 870 give low 0, high 870, rough 217.5 and magnitude 100; 1× and 2×
// fall short, so 2.5× gives step 250 and a scale of 0 to 1000. Values -50 to 30 give rough 20 and
// step 20, so the scale runs -60 to 40.
Scale scaleOf(const ChartRange &range)
{
    const double low = std::min(0.0, range.low), high = std::max(0.0, range.high);
    // The 0.01 floor keeps log10 finite when every value is 0: the step is then 0.0025, and the
    // zero-width case below widens the scale.
    const double rough = std::max(high - low, 0.01) / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // Used when even 5× falls short, e.g. rough 700 with magnitude 100 takes step 1000.
    double step = 10 * magnitude;
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        // The 1e-12 slack lets a rough value that should be exactly 200 still take 2× even if its
        // floating-point form lands slightly above.
        if (m * magnitude >= rough - 1e-12) {
            step = m * magnitude;
            break;
        }
    }
    // The 1e-9 nudges keep a value that lies on a step, such as 1000 with step 250, from being
    // rounded one step further out by floating-point error.
    Scale scale{std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step};
    if (scale.to - scale.from < step / 2)
        scale.to = scale.from + step; // nothing but zeros
    return scale;
}

// The steps of a scale as figures, and the upright lines at them.
QList<double> ticksOf(const Scale &scale)
{
    QList<double> ticks;
    // Rounding the step count, rather than truncating it, keeps a quotient such as 3.9999999 from
    // dropping the last tick; the loop yields steps + 1 ticks.
    const int steps = static_cast<int>(std::lround((scale.to - scale.from) / scale.step));
    for (int i = 0; i <= steps; ++i)
        ticks.append(scale.from + i * scale.step);
    return ticks;
}

double xOf(const Scale &scale, double value)
{
    // Maps the scale linearly onto 60–160 mm: on a 0–1000 scale, 500 lands at 60 + 100 × 0.5 =
    // 110. scaleOf always leaves `to` above `from`, so the divisor is never zero.
    return kBarsFrom + (kBarsTo - kBarsFrom) * (value - scale.from) / (scale.to - scale.from);
}

QList<BoxItem> gridOf(const Scale &scale, double top, double height)
{
    QList<BoxItem> grid;
    for (const double tick : ticksOf(scale)) {
        // The tick within a thousandth of a step of 0 is the zero line, drawn black and thicker
        // than the grey grid lines; the tolerance absorbs the residue of from + i × step.
        const bool zero = std::fabs(tick) < scale.step / 1000;
        // A box of zero width is an upright line, running the band's given height.
        grid.append(BoxItem{xOf(scale, tick), top, 0, height, zero ? 0.25 : 0.1, zero ? QColor(Qt::black) : QColor(0xb4, 0xb4, 0xb4)});
    }
    return grid;
}

// The figures of the scale under a chart's last bar, on its axis line.
Section axisOf(const Scale &scale)
{
    Section axis;
    axis.band.height = 7;
    axis.band.figure = true;
    axis.band.rules = {Rule(kBarsFrom, kBarsTo, 0, 0.25)};
    axis.band.boxes = gridOf(scale, 0, 1.2);
    // Steps below 1 take two decimals; larger steps print as grouped whole numbers.
    const QString pattern = scale.step < 1 ? QStringLiteral("0.00") : QStringLiteral("###,##0");
    for (const double tick : ticksOf(scale)) {
        // A tick that is only a residue around zero prints as plain 0 rather than as a tiny signed
        // figure.
        const QString figure = FormatNumber(std::fabs(tick) < scale.step / 1000 ? 0.0 : tick, pattern);
        axis.band.texts.append(Fixed(xOf(scale, tick), 1.6, Align::Center, ReportFont(7), figure));
    }
    return axis;
}

// A chart's heading: its title, and the text for no rows when it has none.
Section chartHeading(const QString &title, const QString &none, int rows)
{
    Section heading;
    heading.band.height = 12;
    heading.band.figure = true;
    // Up to three bar lines plus the 7 mm axis: 10 rows keep 3 × 5 + 7 = 22 mm with the title, and
    // no rows keep nothing.
    heading.band.keepWithNext = std::min(rows, 3) * kBarLine + (rows ? 7 : 0); // never the title alone at a page's foot
    heading.band.texts = {Fixed(0.8, 4, Align::Left, ReportFont(11, true), title)};
    if (rows == 0)
        heading.band.texts.append(Fixed(kBarsFrom, 4.6, Align::Left, ReportFont(10, false, true), none));
    return heading;
}

// One bar a row: the row's label (in a smaller type when long), the bar and its figure as
// the table prints it.
Section barsOf(std::function<std::unique_ptr<RowSource>(const RowContext &)> source, TextOf label, const char *field, const Scale &scale)
{
    Section bars;
    bars.source = std::move(source);
    bars.band.height = kBarLine;
    bars.band.figure = true;
    bars.band.texts = {Text(0.8, 0.7, Align::Left, ReportFont(9), std::move(label)), Text(kFigureRight, 0.7, Align::Right, ReportFont(9), amount(field))};
    // The label ends 3 mm before the bars start at 60 mm.
    bars.band.texts[0].width = kBarsFrom - 3;
    bars.band.boxes = gridOf(scale, 0, kBarLine);
    // Each bar starts 0.9 mm down and is 5 − 1.8 = 3.2 mm high, across 100 mm, with its length set
    // by the row's value between the scale's ends.
    bars.band.bars = {BarItem{kBarsFrom, 0.9, kBarsTo - kBarsFrom, kBarLine - 1.8, scale.from, scale.to,
                              [name = QString::fromLatin1(field)](const RowContext &r) { return r.value(name).toDouble(); }}};
    return bars;
}

// The sales per line of the report (per product or per group), and over several days per day.
QList<Section> salesCharts(store::Database &db, const QString &reportNumber, int mode, const Translator &translate)
{
    QList<Section> sections;
    const QString lineTable = QStringLiteral("TMPKAS03"), lineOrder = QStringLiteral("RapNo;KTNimi");
    const ChartRange lines = rangeOf(db, lineTable, lineOrder, {reportNumber}, {reportNumber}, QStringLiteral("KSumma"));
    const QString title = mode == 2 ? translate(QStringLiteral("MdiQRTuoteMyynti.C06"), QStringLiteral("Myynti tuoteryhmittäin"))
                                    : translate(QStringLiteral("MdiQRTuoteMyynti.C07"), QStringLiteral("Myynti tuotteittain"));
    sections.append(chartHeading(title, translate(QStringLiteral("MdiQRTuoteMyynti.C09"), QStringLiteral("Ei myyntiä valitulta ajalta.")),
                                 lines.rows));
    if (lines.rows == 0)
        return sections;
    const Scale lineScale = scaleOf(lines);
    sections.append(barsOf(reportRows(db, "TMPKAS03", "RapNo;KTNimi", reportNumber),
                           [](const RowContext &r) { return r.value(QStringLiteral("KTNimi")).toString(); }, "KSumma", lineScale));
    sections.append(axisOf(lineScale));

    // The days follow the total row (Knro 1) of a period of several days.
    const QVariantList firstDay{reportNumber, 2}, lastDay{reportNumber, std::numeric_limits<int>::max()};
    const ChartRange days = rangeOf(db, QStringLiteral("TMPKAS04"), QStringLiteral("RapNo;Knro"), firstDay, lastDay, QStringLiteral("Yhteensa"));
    if (days.rows == 0)
        return sections;
    const Scale dayScale = scaleOf(days);
    // The weekday words are used only when the translation splits into exactly seven; Qt's
    // dayOfWeek counts Monday as 1, so Monday takes the first word.
    const QStringList weekdays = translate(QStringLiteral("MdiQRTuoteMyynti.C08"), QStringLiteral("ma ti ke to pe la su")).split(QLatin1Char(' '));
    Section dayHeading = chartHeading(translate(QStringLiteral("MdiQRTuoteMyynti.C10"), QStringLiteral("Myynti päivittäin")), QString(), days.rows);
    dayHeading.band.height = 16; // clear of the figures of the chart above
    dayHeading.band.texts[0].y = 8;
    sections.append(dayHeading);
    sections.append(barsOf(
        [&db, firstDay, lastDay](const RowContext &) -> std::unique_ptr<RowSource> {
            return std::make_unique<CursorSource>(db, QStringLiteral("TMPKAS04"), QStringLiteral("RapNo;Knro"), firstDay, lastDay);
        },
        [weekdays](const RowContext &r) {
            const QString day = r.value(QStringLiteral("Selite")).toString();
            const QDate date = QDate::fromString(day, QStringLiteral("d.M.yyyy"));
            return date.isValid() && weekdays.size() == 7 ? weekdays[date.dayOfWeek() - 1] + QLatin1Char(' ') + day : day;
        },
        "Yhteensa", dayScale));
    sections.append(axisOf(dayScale));
    return sections;
}

} // namespace

// The body walks the heading row of TMPKAS01 as a carrier. Under it come the receipts of TMPKAS04,
// each with its lines from TMPKAS03 and a closing line; after them come the VAT breakdown, then
// the summary with the receipt chain head.
Layout CashReportLayout(store::Database &db, const CompanyLines &company, const QString &reportNumber, const Translator &translate)
{
    const Heading heading = headingOf(db, reportNumber);
    Layout layout;
    // A missing heading row, or an empty title, falls back to the translated default title.
    layout.title = heading.title.isEmpty() ? translate(QStringLiteral("MdiQRKuitti.Title"), QStringLiteral("Kassaraportti")) : heading.title;
    layout.pageHeader = pageHeaderOf(company, heading, 11, translate);

    const QFont plain = ReportFont(10);
    // Each heading text is a translation key with its Finnish default, all set on one baseline at
    // 0.5 mm.
    const auto column = [&](const char *key, const char *finnish, double x, Align align) {
        return Fixed(x, 0.5, align, plain, translate(QString::fromLatin1(key), QString::fromUtf8(finnish)));
    };
    layout.columnHeader.height = 7;
    layout.columnHeader.rules = {Rule(0, 190, 5.8), Rule(0, 190, 6.6)};
    layout.columnHeader.texts = {
        column("MdiQRKuitti.C01", "Kuitti", 1.3, Align::Left),     column("MdiQRKuitti.C02", "Päivä", 30.5, Align::Right),
        column("MdiQRKuitti.C03", "Kello", 40.5, Align::Right),      column("MdiQRKuitti.C04", "Selite", 44.5, Align::Left),
        column("MdiQRKuitti.C05", "Myyjä", 113, Align::Right),     column("MdiQRKuitti.C06", "Määrä", 129, Align::Right),
        column("MdiQRKuitti.C07", "A-hinta", 144, Align::Right),   column("MdiQRKuitti.C08", "Yhteensä", 163, Align::Right),
        column("MdiQRKuitti.C09", "Alv-määrä", 182.5, Align::Right), column("MdiQRKuitti.C10", "Alv", 184.5, Align::Left),
    };

    layout.body.source = reportRows(db, "TMPKAS01", "RapNo;Vakio", reportNumber);
    layout.body.band.height = 1.6;

    // The receipt list: each receipt's rows, then its closing line.
    Section receipts;
    receipts.source = reportRows(db, "TMPKAS04", "RapNo;Knro", reportNumber);
    receipts.band.height = 1.6;
    Section rows;
    // The receipts come in number order, and so do their rows: one walk serves them all.
    auto receiptRows = std::make_shared<FollowingRows>(db, QStringLiteral("TMPKAS03"), QStringLiteral("RapNo;Knro;KRivi"),
                                                       QVariantList{reportNumber}, QStringLiteral("Knro"));
    // The pointer is captured by value, so every copy of the section's source shares one forward
    // walk, and the walk lives as long as any copy does.
    rows.source = [receiptRows](const RowContext &r) { return receiptRows->rowsFor(r.value(QStringLiteral("Knro"))); };
    rows.band.height = 5.8;
    rows.band.texts = {
        Field(8.7, 0.8, Align::Right, plain, QStringLiteral("Knro")),
        // The date stands clear of a seven-digit receipt number.
        Text(30.5, 0.8, Align::Right, plain, [](const RowContext &r) { return FormatDate(r.value(QStringLiteral("KPvm"))); }),
        Text(32, 0.8, Align::Left, plain, [](const RowContext &r) { return FormatTime(r.value(QStringLiteral("KKlo"))); }),
        Field(44.5, 0.8, Align::Left, plain, QStringLiteral("KTNimi")),
        Field(106, 0.8, Align::Left, plain, QStringLiteral("KMy")),
        Text(129, 0.8, Align::Right, plain, amount("KMaara")),
        Text(144, 0.8, Align::Right, plain, amount("KHinta")),
        Text(163, 0.8, Align::Right, plain, amount("KSumma")),
        Text(182.5, 0.8, Align::Right, plain, amount("KLvv")),
        Field(184.5, 0.8, Align::Left, plain, QStringLiteral("KLvvKoodi")),
    };
    // The description gets 60 mm from 44.5 mm, ending before the seller column at 106 mm.
    rows.band.texts[3].width = 60;
    Section closing;
    closing.band.height = 6.5;
    closing.band.rules = {Rule(0, 190, 0.3), Rule(0, 190, 6.2)};
    closing.band.texts = {
        Field(17, 1, Align::Right, plain, QStringLiteral("AsNo")),
        Field(23, 1, Align::Left, plain, QStringLiteral("AsNimi")),
        Field(116.7, 1, Align::Left, plain, QStringLiteral("Selite")),
        Text(162.7, 1, Align::Right, plain, amount("Yhteensa")),
        Text(182.8, 1, Align::Right, plain, amount("AlvYhteensa")),
    };
    // The seller's name gets 90 mm from 23 mm, ending before the text column at 116.7 mm.
    closing.band.texts[1].width = 90;
    // The sum text ends before the widest total starts ("Summa/Liikuntaseteli" beside 99 999,99).
    closing.band.texts[2].width = 28;
    receipts.children = {rows, closing};

    // The VAT headings and rows follow the receipt list under the same carrier row, so they print
    // once, after the last receipt.
    layout.body.children = QList<Section>{receipts} + vatBreakdown(db, reportNumber, translate);
    // The chain head is looked up with the till from the heading, and from the last receipt number
    // of this report.
    layout.summary = withChainHead(summaryOf(heading), chainHeadOf(db, reportNumber, heading.till), translate);
    return layout;
}

// `mode` 2 is the group sales report, which also leaves the VAT code heading blank; any other
// value is the product sales report.
Layout SalesLayout(store::Database &db, const CompanyLines &company, const QString &reportNumber, int mode, const Translator &translate)
{
    const Heading heading = headingOf(db, reportNumber);
    Layout layout;
    layout.title = heading.title.isEmpty()
        ? translate(QStringLiteral("MdiQRTuoteMyynti.Title"), mode == 2 ? QStringLiteral("Tuoteryhmämyynti") : QStringLiteral("Tuotemyynti"))
        : heading.title;
    layout.pageHeader = pageHeaderOf(company, heading, 12, translate);

    const QFont plain = ReportFont(10);
    layout.columnHeader.height = 7;
    layout.columnHeader.rules = {Rule(0, 190, 5.8), Rule(0, 190, 6.6)};
    layout.columnHeader.texts = {
        Fixed(1.3, 0.5, Align::Left, plain, translate(QStringLiteral("MdiQRTuoteMyynti.C01"), QStringLiteral("Selite"))),
        Fixed(129, 0.5, Align::Right, plain, translate(QStringLiteral("MdiQRTuoteMyynti.C02"), QStringLiteral("Määrä"))),
        Fixed(162.5, 0.5, Align::Right, plain, translate(QStringLiteral("MdiQRTuoteMyynti.C03"), QStringLiteral("Alv-määrä"))),
        Fixed(182.6, 0.5, Align::Right, plain, translate(QStringLiteral("MdiQRTuoteMyynti.C04"), QStringLiteral("Yhteensä"))),
        // Product groups have no VAT code of their own.
        Fixed(184.7, 0.5, Align::Left, plain,
              mode == 2 ? QString() : translate(QStringLiteral("MdiQRTuoteMyynti.C05"), QStringLiteral("Alv"))),
    };

    layout.body.source = reportRows(db, "TMPKAS01", "RapNo;Vakio", reportNumber);
    layout.body.band.height = 1.6;
    // Both bounds at Knro 1 limit this section to the total row, so the product or group lines
    // under it print once and not once per day row.
    Section total;
    // The total row only: the days of a period of several days follow it, for the chart.
    total.source = [&db, reportNumber](const RowContext &) -> std::unique_ptr<RowSource> {
        return std::make_unique<CursorSource>(db, QStringLiteral("TMPKAS04"), QStringLiteral("RapNo;Knro"), QVariantList{reportNumber, 1},
                                              QVariantList{reportNumber, 1});
    };
    total.band.height = 1.6;
    total.band.rules = {Rule(0, 190, 1.4)};
    Section lines;
    lines.source = reportRows(db, "TMPKAS03", "RapNo;KTNimi", reportNumber);
    lines.band.height = 5;
    lines.band.texts = {
        Field(0.8, 0.5, Align::Left, plain, QStringLiteral("KTNimi")),
        Text(129, 0.5, Align::Right, plain, [](const RowContext &r) { return FormatNumber(r.value(QStringLiteral("KMaara")), QStringLiteral("0")); }),
        Text(162.7, 0.5, Align::Right, plain, amount("KLvv")),
        Text(182.8, 0.5, Align::Right, plain, amount("KSumma")),
        Field(184.4, 0.5, Align::Left, plain, QStringLiteral("KLvvKoodi")),
    };
    // The name gets 110 mm from 0.8 mm, up to where the right-aligned quantity column ends at 129
    // mm.
    lines.band.texts[0].width = 110;
    total.children = {lines};
    // The totals close the tables; the charts of the same rows follow them.
    Section totals;
    totals.band = summaryOf(heading);
    // The order on paper: the lines under the total row, the VAT breakdown, the report's totals,
    // then the charts.
    layout.body.children = QList<Section>{total} + vatBreakdown(db, reportNumber, translate) + QList<Section>{totals}
        + salesCharts(db, reportNumber, mode, translate);
    return layout;
}

} // namespace vadov::reports
