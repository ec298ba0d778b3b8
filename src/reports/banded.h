#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;

// Banded reports: a layout is data (bands of text items and rules, placed in millimetres) over
// row sources; one renderer paints its pages on any painter (a preview page, a printer, a
// PDF). Pages are made one after another as they are asked for, so a report over a million
// rows shows its first page at once.
namespace vadov::reports {

enum class Align { Left, Right, Center };

// The rows a band repeats over. Sources stream: they hold one row at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    // To the first row; false when there is none.
    virtual bool first() = 0;
    // To the next row; false past the last.
    virtual bool next() = 0;
    // A field of the current row; an invalid QVariant for NULL or an unknown field.
    virtual QVariant value(const QString &field) const = 0;
    // How many rows there are, where the source can tell (-1 otherwise): asked only for the
    // progress of a long write.
    virtual qint64 size() { return -1; }
};

// The current rows of the sources a band is printed inside, innermost first.
class RowContext {
public:
    QVariant value(const QString &field) const;
    // The value of the source `depth` levels out (0: the band's own source).
    QVariant valueAt(int depth, const QString &field) const;
    QList<const RowSource *> sources;
};

using TextOf = std::function<QString(const RowContext &)>;

struct TextItem {
    double x = 0; // mm from the left margin: the left edge, the right edge when right-aligned, or the middle
    double y = 0; // mm from the top of the band
    Align align = Align::Left;
    QFont font;
    TextOf text;
    double width = 0; // mm; a longer text is set in a smaller type to fit it (0: no limit)
};

struct RuleItem {
    double x1 = 0, x2 = 0, y = 0; // mm
    double width = 0.3;           // mm
};

// A rectangle, in millimetres from the band's top left corner (of no width: an upright line).
struct BoxItem {
    double x = 0, y = 0, width = 0, height = 0;
    double line = 0.3; // mm
    QColor color = Qt::black;
};

// A bar of a chart: a filled rectangle on a scale whose values `from` and `to` stand at x and
// x + width (mm), drawn from the value 0 to the row's value (either way), `height` mm high.
struct BarItem {
    double x = 0, y = 0, width = 0, height = 0;
    double from = 0, to = 1;
    std::function<double(const RowContext &)> value;
    QColor fill = QColor(0x3d, 0x6f, 0xa8);
};

struct Band {
    double height = 0; // mm
    QList<TextItem> texts;
    QList<RuleItem> rules;
    QList<BoxItem> boxes;
    QList<BarItem> bars;
    // Printed only when this says so (always when empty).
    std::function<bool(const RowContext &)> printWhen;
    // A picture, not a row of a table (a chart's bar): the exports leave it out, and a page
    // that starts with one has no column header.
    bool figure = false;
    // Room (mm) that must be left on the page below the band, or it starts the next page: a
    // heading keeps its first lines with it.
    double keepWithNext = 0;
};

// A band printed once for each row of its source (once when it has none), each time followed
// by its child sections: detail and sub-detail bands.
struct Section {
    Band band;
    std::function<std::unique_ptr<RowSource>(const RowContext &)> source;
    QList<Section> children;
};

struct Layout {
    QString title;
    double pageWidth = 210, pageHeight = 297; // A4 portrait, mm
    double margin = 10;
    int columns = 1;
    double columnWidth = 190; // mm, when columns > 1
    Band pageHeader;          // every page, the full width
    Band columnHeader;        // every page, at the top of every column
    Section body;             // the master source and its bands
    Band summary;             // after the last master row
    Band pageFooter;          // every page, at the bottom
    // No master row: no pages at all.
};

// The text items of a layout: fonts and the printing moment come from here.
QFont ReportFont(double points, bool bold = false, bool italic = false);
TextItem Text(double x, double y, Align align, const QFont &font, TextOf text);
TextItem Fixed(double x, double y, Align align, const QFont &font, const QString &text);
TextItem Field(double x, double y, Align align, const QFont &font, const QString &field, int depth = 0);
RuleItem Rule(double x1, double x2, double y, double width = 0.3);

// Number patterns: "0.00" (two decimals), "###,##0.00" (groups of thousands), "##0.00" and
// "0", all with the decimal comma; an empty value prints nothing.
QString FormatNumber(const QVariant &value, const QString &pattern);
// Dates and times in the short Finnish forms ("13.12.2026", "9:05").
QString FormatDate(const QVariant &value);
QString FormatTime(const QVariant &value);

// Lays a layout out page by page. The painter of each page is given to paintPage; the page
// number and the printing moment appear in the page header's items through PageNumber() and
// PrintedAt().
class Renderer {
public:
    explicit Renderer(const Layout &layout);
    ~Renderer();

    // Paints the next page; false when there is none (no more rows, or no rows at all).
    // The painter's device is taken as the whole page; items are placed in millimetres.
    bool paintNextPage(QPainter &painter);
    int pagesPainted() const;
    bool finished() const;
    // How far the pages painted have gone through the report, 0-100: by the rows walked of
    // the master source and of the sections right inside it, as far as their sources tell
    // their sizes (100 when finished). Never less than it said before.
    int percentDone();

    // What the page header shows.
    static TextOf PageNumber();
    static TextOf PrintedAt();

    struct State; // the walk through the layout's bands; also read by TableOf

private:
    std::unique_ptr<State> m_state;
};

// What a long write tells as it goes: how far it is (0-100) after each page; answering false
// stops it.
using Progress = std::function<bool(int percent)>;

// Paints every page of a layout on a PDF file; false when it could not be written or was
// stopped. The file is written under another name and takes its own only when whole: a stopped
// or failed write leaves no part of it, and a file that had the name before stays as it was.
bool WritePdf(const Layout &layout, const QString &path, const Progress &progress = {});

// Paints the pages of a renderer one after another on a paged device (a printer, a PDF
// writer) through its painter, `newPage` between them; false when a new page could not be
// started or `progress` stopped it.
bool PaintPages(Renderer &renderer, QPainter &painter, const std::function<bool()> &newPage, const Progress &progress = {});

// The report as a table, for the exports: the column header's texts, then every band that
// prints a text (body, sub-detail and summary) in printing order, one row each, each text in
// the column whose heading it stands under on the page and without its leading blanks. Figures
// (a chart's bands) are left out.
// Every band as printed, in printing order, with its texts and bar values read while its rows
// were current: the whole report in memory, for tests and small reports.
struct PrintedBand {
    const Band *band = nullptr;
    QStringList texts;
    QList<double> values;
};
QList<PrintedBand> BandsOf(const Layout &layout);

struct ReportTable {
    QStringList headers;
    QList<QStringList> rows;
};
ReportTable TableOf(const Layout &layout);

// The table as plain text (tab-separated lines), as CSV for a Finnish spreadsheet (UTF-8 with
// a byte-order mark, ";" between fields, the decimal comma as printed) and as rich text (an RTF
// table under the report's title).
QByteArray PlainText(const ReportTable &table);
QByteArray Csv(const ReportTable &table);
QByteArray Rtf(const ReportTable &table, const QString &title);

} // namespace vadov::reports
