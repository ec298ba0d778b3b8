/*
 * Prints banded report layouts. State walks the layout's nested sections and their row sources
 * depth first. It yields each band to print, with its texts and bar values read while its rows are
 * current. Renderer fills pages from that walk, and PaintPages and WritePdf drive it page by page
 * into a PDF. TableOf and BandsOf reuse the same walk without painting: TableOf places each text
 * under the column heading it overlaps, and PlainText, Csv and Rtf write the resulting table.
 */
#include "banded.h"

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace vadov::reports {

QVariant RowContext::value(const QString &field) const
{
    // The innermost source, since context() lists sources from the deepest frame outwards.
    return valueAt(0, field);
}

QVariant RowContext::valueAt(int depth, const QString &field) const
{
    // Out-of-range depths and missing sources give an invalid QVariant, which prints as empty
    // text.
    if (depth < 0 || depth >= sources.size() || !sources[depth])
        return {};
    return sources[depth]->value(field);
}

QFont ReportFont(double points, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TextItem Text(double x, double y, Align align, const QFont &font, TextOf text)
{
    return {x, y, align, font, std::move(text)};
}

TextItem Fixed(double x, double y, Align align, const QFont &font, const QString &text)
{
    return Text(x, y, align, font, [text](const RowContext &) { return text; });
}

TextItem Field(double x, double y, Align align, const QFont &font, const QString &field, int depth)
{
    // Depth 0 is the current section's source, 1 that of the section enclosing it, and so on
    // outwards.
    return Text(x, y, align, font, [field, depth](const RowContext &row) { return row.valueAt(depth, field).toString(); });
}

RuleItem Rule(double x1, double x2, double y, double width)
{
    return {x1, x2, y, width};
}

namespace {

// Digits in groups of three, separated as Finnish print does.
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    // A separator goes before each digit that starts a group of three counted from the right. For
    // 1234567 (n=7) it falls before i=1 and i=4, giving 1 234 567 with no-break spaces.
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QChar(0x00A0));
        out.append(digits.at(i));
    }
    return out;
}

} // namespace

QString FormatNumber(const QVariant &value, const QString &pattern)
{
    // Null, invalid and blank-string values print as nothing, as does anything that does not
    // convert to a finite number.
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return QString();
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the pattern's point: #,##0.00 gives 2, and a pattern
    // without a point gives 0.
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    // Only with two decimals is the value rounded by RoundCents; otherwise QString::number rounds
    // it.
    const double rounded = decimals == 2 ? RoundCents(number) : number;
    QString text = QString::number(std::fabs(rounded), 'f', decimals);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = decimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    if (pattern.contains(QLatin1Char(',')))
        whole = grouped(whole);
    // A value that rounds to zero at the shown decimals loses its minus sign. With 0 decimals,
    // -0.4 prints 0, while -0.6 prints -1.
    const bool negative = rounded < 0 && (std::fabs(rounded) >= std::pow(10.0, -decimals) / 2);
    // The decimal separator is always a comma: 1234.5 with #,##0.00 gives 1 234,50.
    return (negative ? QStringLiteral("-") : QString()) + whole + (decimals > 0 ? QLatin1Char(',') + fraction : QString());
}

QString FormatDate(const QVariant &value)
{
    // A QDateTime gives its date part; anything else goes through toDate, and an invalid date
    // prints as nothing.
    const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QString FormatTime(const QVariant &value)
{
    const QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
    return time.isValid() ? time.toString(QStringLiteral("H:mm")) : QString();
}

namespace {

// A band as it is printed: its texts and bars read while its rows were current.
using Printed = PrintedBand;

// One open section of the walk. Its source is made when the section starts, child indexes the next
// child section to enter, and row counts the source's advances for the progress estimate.
struct Frame {
    const Section *section = nullptr;
    std::unique_ptr<RowSource> source;
    bool started = false;
    qsizetype child = 0;
    qint64 row = 0;      // the source's current row, from 0
    qint64 rows = -2;    // how many the source has (-1: it cannot tell), asked when first needed
};

} // namespace

struct Renderer::State {
    const Layout &layout;
    std::vector<Frame> stack;
    // A band taken from next() that has not yet been placed on a page; paintNextPage starts the
    // following page with it.
    std::optional<Printed> pending;
    enum class Phase { Body, Summary, Done } phase = Phase::Body;
    // Set once the body's own frame starts with rows; the summary prints only then.
    bool anyMasterRow = false;
    int page = 0;
    int percent = 0; // the last share told
    QDateTime printedAt = QDateTime::currentDateTime();

    explicit State(const Layout &l) : layout(l)
    {
        // The body is the bottom frame; it has no source until it starts.
        stack.push_back(Frame{&layout.body, nullptr, false, 0});
    }

    RowContext context() const
    {
        RowContext c;
        // Collected from the top of the stack down, so index 0 is the innermost source. Frames
        // without a source are skipped, and valueAt's depth counts only those that have one.
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            if (it->source)
                c.sources.append(it->source.get());
        }
        return c;
    }

    static QStringList textsOf(const Band &band, const RowContext &c)
    {
        QStringList texts;
        texts.reserve(band.texts.size());
        for (const TextItem &item : band.texts)
            texts.append(item.text ? item.text(c) : QString());
        return texts;
    }

    static QList<double> valuesOf(const Band &band, const RowContext &c)
    {
        QList<double> values;
        values.reserve(band.bars.size());
        for (const BarItem &bar : band.bars)
            values.append(bar.value ? bar.value(c) : 0.0);
        return values;
    }

    std::optional<Printed> instanceOf(const Band &band, const RowContext &c) const
    {
        // A band of no height, or one whose printWhen rejects the current rows, yields nothing,
        // and the walk goes on.
        if (band.height <= 0 || (band.printWhen && !band.printWhen(c)))
            return std::nullopt;
        return Printed{&band, textsOf(band, c), valuesOf(band, c)};
    }

    // The next band to print, in the order of the layout.
    std::optional<Printed> next()
    {
        while (phase != Phase::Done) {
            // An empty stack ends the body. The summary follows once, with an empty context, and
            // only if the body had rows.
            if (stack.empty()) {
                if (phase == Phase::Body) {
                    phase = Phase::Summary;
                    if (anyMasterRow)
                        if (auto summary = instanceOf(layout.summary, {}))
                            return summary;
                }
                phase = Phase::Done;
                break;
            }
            Frame &f = stack.back();
            // Starting a frame makes its source from the enclosing rows. A section with no source
            // prints its band once; one whose source is null or has no first row is dropped with
            // all its children.
            if (!f.started) {
                f.started = true;
                if (f.section->source) {
                    f.source = f.section->source(context());
                    if (!f.source || !f.source->first()) {
                        stack.pop_back();
                        continue;
                    }
                }
                // One frame here means the body itself started, with rows or with no source of its
                // own.
                if (stack.size() == 1)
                    anyMasterRow = true;
                if (auto printed = instanceOf(f.section->band, context()))
                    return printed;
                continue;
            }
            // After a row's band, each child section is walked in turn for that row before the
            // source moves on.
            if (f.child < f.section->children.size()) {
                const Section *child = &f.section->children[f.child++];
                stack.push_back(Frame{child, nullptr, false, 0});
                continue;
            }
            // A next row resets the children, so they are walked again from the first, with
            // sources made anew from the new row.
            if (f.source && f.source->next()) {
                f.child = 0;
                ++f.row;
                if (auto printed = instanceOf(f.section->band, context()))
                    return printed;
                continue;
            }
            // With its rows and children done, the frame closes, and the parent goes on to its
            // next child.
            stack.pop_back();
        }
        return std::nullopt;
    }
};

Renderer::Renderer(const Layout &layout) : m_state(std::make_unique<State>(layout)) {}

Renderer::~Renderer() = default;

int Renderer::pagesPainted() const
{
    return m_state->page;
}

bool Renderer::finished() const
{
    // The walk can be done while a fetched band still waits for a page, so both are checked.
    return m_state->phase == State::Phase::Done && !m_state->pending;
}

int Renderer::percentDone()
{
    State &s = *m_state;
    if (finished())
        return s.percent = 100;
    // From the inside out: the share of the inner source's rows walked is a share of the
    // outer source's current row. Deeper sections are many and small: their sizes are not asked.
    double share = 0;
    // Only the bottom two frames count.
    const std::size_t depth = std::min<std::size_t>(s.stack.size(), 2);
    for (std::size_t i = depth; i-- > 0;) {
        Frame &f = s.stack[i];
        if (!f.source)
            continue;
        if (f.rows == -2)
            f.rows = f.source->size();
        // For example, with the outer source at row 3 of 10 and the inner one at row 5 of 20: the
        // inner share is 0.25, the outer (3+0.25)/10 = 0.325, so 32 percent. A source that cannot
        // tell its size, or is empty, gives 0 and drops the inner share.
        share = f.rows > 0 ? std::min(1.0, (static_cast<double>(f.row) + share) / static_cast<double>(f.rows)) : 0.0;
    }
    // The value never goes back, and stays at most 99 until finished() holds.
    s.percent = std::max(s.percent, std::min(99, static_cast<int>(share * 100)));
    return s.percent;
}

TextOf Renderer::PageNumber()
{
    // The page number travels as the value of a pseudo field of the page context.
    return [](const RowContext &c) { return c.value(QStringLiteral("#page")).toString(); };
}

TextOf Renderer::PrintedAt()
{
    return [](const RowContext &c) -> QString {
        const QDateTime at = c.value(QStringLiteral("#printed")).toDateTime();
        return at.date().toString(QStringLiteral("d.M.yyyy")) + QLatin1Char(' ') + at.time().toString(QStringLiteral("H:mm"));
    };
}

namespace {

// The page itself as a source: its number and the printing moment.
class PageSource : public RowSource {
public:
    PageSource(int page, QDateTime at) : m_page(page), m_at(std::move(at)) {}
    // A single row: first succeeds and next ends it, so the page context always has a current row.
    bool first() override { return true; }
    bool next() override { return false; }
    QVariant value(const QString &field) const override
    {
        if (field == QLatin1String("#page"))
            return m_page;
        if (field == QLatin1String("#printed"))
            return m_at;
        return {};
    }

private:
    int m_page;
    QDateTime m_at;
};

class PagePainter {
public:
    explicit PagePainter(QPainter &painter) : m_painter(painter)
    {
        // Dots per millimetre of the device; px scales every layout measure by it.
        m_dots = painter.device()->logicalDpiX() / 25.4;
    }

    double px(double mm) const { return mm * m_dots; }

    void band(const Band &band, const QStringList &texts, double left, double top, const QList<double> &values = {})
    {
        // Painted in order: boxes, then bars, then texts, then rules, each over what came before.
        for (const BoxItem &box : band.boxes) {
            QPen pen(box.color);
            pen.setWidthF(px(box.line));
            m_painter.setPen(pen);
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(QRectF(px(left + box.x), px(top + box.y), px(box.width), px(box.height)));
        }
        for (qsizetype i = 0; i < band.bars.size(); ++i) {
            const BarItem &bar = band.bars[i];
            const double span = bar.to - bar.from;
            if (span <= 0 || bar.width <= 0)
                continue;
            // Values are clamped to the bar's range and mapped linearly onto its width, and the
            // bar runs from zero's position to the value's. With from -10, to 10 and width 40,
            // zero sits at 20 mm and 5 ends at 30 mm, so a 10 mm bar is drawn; a negative value
            // draws leftward.
            const auto at = [&](double value) { return bar.x + bar.width * (std::clamp(value, bar.from, bar.to) - bar.from) / span; };
            const double zero = at(0), end = at(values.value(i));
            // A value that maps onto zero's position draws nothing.
            if (std::fabs(end - zero) < 1e-9)
                continue;
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(bar.fill);
            m_painter.drawRect(QRectF(px(left + std::min(zero, end)), px(top + bar.y), px(std::fabs(end - zero)), px(bar.height)));
            m_painter.setBrush(Qt::NoBrush);
        }
        m_painter.setPen(Qt::black);
        for (qsizetype i = 0; i < band.texts.size(); ++i) {
            const TextItem &item = band.texts[i];
            const QString &text = texts.value(i);
            if (text.isEmpty())
                continue;
            const Metrics &metrics = metricsOf(item.font);
            // Measured only where the place depends on the width: an edge other than the
            // left one, or a column to keep to.
            double advance = item.align != Align::Left || item.width > 0 ? metrics.metrics.horizontalAdvance(text) : 0;
            double ascent = metrics.ascent;
            if (item.width > 0 && advance > px(item.width)) {
                // A text wider than its column keeps all of it in a smaller type.
                QFont font = item.font;
                // The size shrinks by the ratio of column width to text width, but not below 5
                // points; at 5 points a text can still be wider than its column.
                font.setPointSizeF(std::max(5.0, font.pointSizeF() * px(item.width) / advance));
                // Measured again in the smaller font for the placing below.
                const QFontMetricsF smaller(font, m_painter.device());
                advance = smaller.horizontalAdvance(text);
                ascent = smaller.ascent();
                m_painter.setFont(font);
            } else {
                m_painter.setFont(item.font);
            }
            double x = px(left + item.x);
            // item.x is the anchor: the text's left edge, right edge or centre, by its alignment.
            if (item.align == Align::Right)
                x -= advance;
            else if (item.align == Align::Center)
                x -= advance / 2;
            // drawText takes the baseline, so the ascent is added to put the text's top at item.y.
            m_painter.drawText(QPointF(x, px(top + item.y) + ascent), text);
        }
        for (const RuleItem &rule : band.rules) {
            QPen pen(Qt::black);
            pen.setWidthF(px(rule.width));
            m_painter.setPen(pen);
            m_painter.drawLine(QPointF(px(left + rule.x1), px(top + rule.y)), QPointF(px(left + rule.x2), px(top + rule.y)));
        }
    }

private:
    // A font's metrics on the page's device, made once for each font of the page.
    struct Metrics {
        QFont font;
        QFontMetricsF metrics;
        double ascent;
    };
    const Metrics &metricsOf(const QFont &font)
    {
        for (const Metrics &known : m_metrics) {
            if (known.font == font)
                return known;
        }
        const QFontMetricsF metrics(font, m_painter.device());
        // A deque keeps earlier entries in place when one is added, so references returned before
        // stay valid.
        m_metrics.push_back({font, metrics, metrics.ascent()});
        return m_metrics.back();
    }

    QPainter &m_painter;
    double m_dots;
    std::deque<Metrics> m_metrics; // a handful of fonts: found by comparing
};

} // namespace

namespace {

// Where a text stands on the page, in millimetres from the left margin: what puts it under a
// column heading in the exports, as the eye does on the page.
struct Span {
    double left = 0, right = 0;
};

Span spanOf(const TextItem &item, const QString &text)
{
    // Measured at the printer's resolution, not the screen's.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        return image;
    }();
    // The advance in device dots is turned into millimetres through the device's dots per inch.
    double width = QFontMetricsF(item.font, &device).horizontalAdvance(text) * 25.4 / device.logicalDpiX();
    if (item.width > 0)
        width = std::min(width, item.width); // set smaller to fit, as printed
    switch (item.align) {
    case Align::Right: return Span{item.x - width, item.x};
    case Align::Center: return Span{item.x - width / 2, item.x + width / 2};
    case Align::Left: break;
    }
    return Span{item.x, item.x + width};
}

// The column a text falls under: the heading it overlaps most, else the nearest one.
qsizetype columnOf(const QList<Span> &columns, const Span &span)
{
    qsizetype best = 0;
    double bestOverlap = 0, bestGap = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Negative for a heading apart from the text; its size is then the gap between them.
        const double overlap = std::min(span.right, columns[i].right) - std::max(span.left, columns[i].left);
        // Any positive overlap beats every gap, and once one is found, gaps no longer count. A
        // text spanning 50 to 70 mm, against headings at 40 to 55 and 60 to 80, overlaps them by 5
        // and 10 and goes under the second. On a tie the earlier heading stays.
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        } else if (bestOverlap <= 0 && -overlap < bestGap) {
            best = i;
            bestGap = -overlap;
        }
    }
    return best;
}

} // namespace

ReportTable TableOf(const Layout &layout)
{
    ReportTable table;
    // The headings are read with an empty context, so any heading made from a field comes out
    // empty.
    const QStringList headerTexts = Renderer::State::textsOf(layout.columnHeader, {});
    QList<Span> columns;
    for (qsizetype i = 0; i < headerTexts.size(); ++i) {
        table.headers.append(headerTexts[i].trimmed());
        // The heading's index matches its text item in the header band, and so its column in the
        // table.
        columns.append(spanOf(layout.columnHeader.texts[i], headerTexts[i].trimmed()));
    }
    Renderer::State walk(layout);
    while (const auto printed = walk.next()) {
        // Bands marked as figures are left out of the table.
        if (printed->band->figure)
            continue;
        if (columns.isEmpty()) { // no headings to put the texts under
            // Without headings, a band's texts become a row as they stand, untrimmed and in item
            // order.
            table.rows.append(printed->texts);
            continue;
        }
        // Every text under the heading it stands under on the page, without the blanks that
        // only right-align keys; a band that prints no text is no row.
        QStringList row(columns.size());
        bool any = false;
        for (qsizetype i = 0; i < printed->band->texts.size(); ++i) {
            const QString text = printed->texts.value(i).trimmed();
            if (text.isEmpty())
                continue;
            QString &cell = row[columnOf(columns, spanOf(printed->band->texts[i], text))];
            // Texts landing under the same heading are joined with a space, in item order.
            cell = cell.isEmpty() ? text : cell + QLatin1Char(' ') + text;
            any = true;
        }
        if (any)
            table.rows.append(row);
    }
    return table;
}

QList<PrintedBand> BandsOf(const Layout &layout)
{
    QList<PrintedBand> bands;
    Renderer::State walk(layout);
    // The same walk as printing, without pages: every band that would print, in order, figures and
    // summary included, but no page or column headers.
    while (auto printed = walk.next())
        bands.append(std::move(*printed));
    return bands;
}

QByteArray PlainText(const ReportTable &table)
{
    // Tab-separated, each line ending in a newline, with no quoting.
    QByteArray out = table.headers.join(QLatin1Char('\t')).toUtf8() + '\n';
    for (const QStringList &row : table.rows)
        out += row.join(QLatin1Char('\t')).toUtf8() + '\n';
    return out;
}

QByteArray Csv(const ReportTable &table)
{
    const auto field = [](QString text) {
        // No-break spaces from grouped numbers become plain spaces in the file.
        text.replace(QChar(0x00A0), QLatin1Char(' '));
        // A field holding a semicolon, a quote or a newline is quoted, with its quotes doubled:
        // a"b becomes "a""b".
        if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))) {
            text.replace(QLatin1String("\""), QLatin1String("\"\""));
            text = QLatin1Char('"') + text + QLatin1Char('"');
        }
        return text;
    };
    const auto line = [&](const QStringList &texts) -> QByteArray {
        QStringList fields;
        for (const QString &text : texts)
            fields.append(field(text));
        return fields.join(QLatin1Char(';')).toUtf8() + "\r\n";
    };
    QByteArray out("\xEF\xBB\xBF");
    out += line(table.headers);
    for (const QStringList &row : table.rows)
        out += line(row);
    return out;
}

QByteArray Rtf(const ReportTable &table, const QString &title)
{
    // Plain 7-bit RTF: braces and backslashes escaped, every other letter as its Unicode number.
    const auto escaped = [](const QString &text) {
        QByteArray out;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, static_cast<char>(u));
            else if (u >= 0x20 && u < 0x80)
                out += static_cast<char>(u);
            else if (u >= 0x20)
                out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
        return out;
    };
    const qsizetype columns = std::max<qsizetype>(1, table.headers.size());
    const int cellWidth = 9000 / static_cast<int>(columns); // twips over a portrait A4 text width
    QByteArray rowStart("\\trowd\\trgaph60");
    // The cell edges add up: with 3 columns each cell is 3000 twips wide, with edges at 3000, 6000
    // and 9000.
    for (qsizetype i = 1; i <= columns; ++i)
        rowStart += "\\cellx" + QByteArray::number(static_cast<int>(i) * cellWidth);
    // A QByteArray, not the concatenation that would refer to this lambda's gone local.
    const auto row = [&](const QStringList &texts, bool bold) -> QByteArray {
        QByteArray out = rowStart + '\n';
        // Each row has exactly as many cells as there are headers; missing texts are empty and
        // extra ones are dropped.
        for (qsizetype i = 0; i < columns; ++i)
            out += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + escaped(texts.value(i)) + (bold ? "\\b0" : "") + "\\cell\n";
        return out + "\\row\n";
    };
    QByteArray out("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20\n");
    out += "\\pard\\b\\fs28 " + escaped(title) + "\\b0\\fs20\\par\n";
    out += row(table.headers, true);
    for (const QStringList &r : table.rows)
        out += row(r, false);
    out += "\\pard\\par\n}\n";
    return out;
}

bool Renderer::paintNextPage(QPainter &painter)
{
    State &s = *m_state;
    // A band left over from the last page starts this one; otherwise the walk gives the first
    // band.
    if (!s.pending)
        s.pending = s.next();
    if (!s.pending)
        return false; // no rows at all, or nothing left
    const Layout &l = s.layout;
    // Counted before painting, so the header and footer see this page's number.
    ++s.page;
    PagePainter page(painter);
    PageSource pageSource(s.page, s.printedAt);
    RowContext pageContext;
    pageContext.sources.append(&pageSource);

    double top = l.margin;
    page.band(l.pageHeader, State::textsOf(l.pageHeader, pageContext), l.margin, top);
    top += l.pageHeader.height;
    const double bottom = l.pageHeight - l.margin - l.pageFooter.height;
    const int columns = std::max(1, l.columns);
    // Columns fill left to right, each from the same top, until the bands run out; with one
    // column, columnWidth plays no part.
    for (int column = 0; column < columns && s.pending; ++column) {
        const double left = l.margin + column * (columns > 1 ? l.columnWidth : 0.0);
        double y = top;
        // The column header heads the table: a page of figures only (a chart going on) has none.
        if (!s.pending->band->figure) {
            page.band(l.columnHeader, State::textsOf(l.columnHeader, pageContext), left, y);
            y += l.columnHeader.height;
        }
        const double firstLine = y;
        while (s.pending) {
            const double height = s.pending->band->height;
            // A band never splits; one taller than the page goes on a page of its own.
            if (y + height + s.pending->band->keepWithNext > bottom + 1e-9 && y > firstLine)
                break;
            page.band(*s.pending->band, s.pending->texts, left, y, s.pending->values);
            y += height;
            s.pending = s.next();
        }
    }
    // The footer is anchored to the page bottom, not to where the bands ended.
    page.band(l.pageFooter, State::textsOf(l.pageFooter, pageContext), l.margin, l.pageHeight - l.margin - l.pageFooter.height);
    return true;
}

bool PaintPages(Renderer &renderer, QPainter &painter, const std::function<bool()> &newPage, const Progress &progress)
{
    // An empty report leaves the one page a PDF always has blank.
    if (!renderer.paintNextPage(painter))
        return !progress || progress(100);
    for (;;) {
        // Progress is told before each further page, and returning false cancels the painting.
        if (progress && !progress(renderer.percentDone()))
            return false;
        // Checked after painting, so the last page is never followed by an empty one.
        if (renderer.finished())
            return true;
        if (!newPage())
            return false;
        renderer.paintNextPage(painter);
    }
}

bool WritePdf(const Layout &layout, const QString &path, const Progress &progress)
{
    // Written under a name of its own beside the file, and renamed to it when whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The writer and painter live in this block, so painting has ended and the writer is gone
    // before the file is committed or cancelled.
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QSizeF(layout.pageWidth, layout.pageHeight), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(layout.title);
        writer.setCreator(QStringLiteral("Vadov"));
        QPainter painter;
        // Returning here leaves the file uncommitted, which QSaveFile discards when it is
        // destroyed.
        if (!painter.begin(&writer))
            return false;
        Renderer renderer(layout);
        painted = PaintPages(renderer, painter, [&writer] { return writer.newPage(); }, progress);
        // A failed end spoils the file even when all pages were painted.
        painted = painter.end() && painted;
    }
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace vadov::reports
