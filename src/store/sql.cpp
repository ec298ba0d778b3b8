/*
 * Turns the table definitions into SQL for SQLite and PostgreSQL, and converts field values
 * between the program's types, the bound storage form and the key form. CreateStatements builds
 * each table from columnType and columnChecks, then adds the row id and, through keyColumns, the
 * generated key columns that every index is built on. Values pass through coerce, which also reads
 * user-typed text, before ToStorage binds them; FromStorage reads back what SelectExpression
 * selects. KeyValue must give the same value a key column computes, so its NULL substitutes follow
 * nullKeySql and its text fold follows the one built into the key columns. KeyRangeConditions and
 * KeyRangeBinds work out the same shared prefix, so the placeholders and the bound values line up.
 */
#include "sql.h"

#include "dberror.h"

#include "core/finnishorder.h"
#include "core/numbers.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdio>
#include <optional>

namespace vadov::store {

namespace {

// Names go in lower case inside double quotes, so a field named in any case maps to one
// identifier: "Nimi" becomes "\"nimi\"".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

bool isTemporal(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// SQLite has no width or 16-bit types, so texts and small integers get CHECKs from columnChecks
// there. UInt16 is INTEGER on both engines because SMALLINT cannot hold 65535. SQLite keeps dates
// and times as the ISO text that ToStorage writes, which sorts in time order.
QString columnType(const FieldDef &f, Engine engine)
{
    const bool pg = engine == Engine::Postgres;
    switch (f.type) {
    case FieldType::Text:
        return pg ? QStringLiteral("VARCHAR(%1)").arg(f.width) : QStringLiteral("TEXT");
    case FieldType::Int16:
        return pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
    case FieldType::Int32:
    case FieldType::UInt16:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FieldType::Boolean:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case FieldType::Date:
        return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    case FieldType::Time:
        return pg ? QStringLiteral("TIME(3)") : QStringLiteral("TEXT");
    case FieldType::DateTime:
        return pg ? QStringLiteral("TIMESTAMP(3)") : QStringLiteral("TEXT");
    case FieldType::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

// The checks that keep a value within its type: text widths in characters, and the range
// of the unsigned 16-bit fields. SQLite would store anything without them.
QString columnChecks(const FieldDef &f, Engine engine)
{
    // Postgres enforces text width through VARCHAR and the Int16 range through SMALLINT, so only
    // the UInt16 range is checked on both engines.
    const QString c = ColumnSql(f);
    if (f.type == FieldType::Text && engine == Engine::Sqlite)
        return QStringLiteral(" CHECK (length(%1) <= %2)").arg(c).arg(f.width);
    if (f.type == FieldType::UInt16)
        return QStringLiteral(" CHECK (%1 BETWEEN 0 AND 65535)").arg(c);
    if (f.type == FieldType::Int16 && engine == Engine::Sqlite)
        return QStringLiteral(" CHECK (%1 BETWEEN -32768 AND 32767)").arg(c);
    return QString();
}

// Any single quote is doubled, so it's becomes 'it''s' as an SQL literal.
QString sqlString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The value below every stored value of a type, which a NULL key becomes.
QString nullKeySql(FieldType type, Engine engine)
{
    const bool pg = engine == Engine::Postgres;
    switch (type) {
    case FieldType::Text:
        // An empty text sorts before any other text.
        return QStringLiteral("''");
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
        // One below the Int32 range, so below every stored integer of each integer type.
        return QStringLiteral("-2147483648");
    case FieldType::Double:
        return pg ? QStringLiteral("'-Infinity'::float8") : QStringLiteral("-1e308");
    case FieldType::Boolean:
        return pg ? QStringLiteral("false") : QStringLiteral("-1");
    case FieldType::Date:
        return pg ? QStringLiteral("'-infinity'::date") : QStringLiteral("''");
    case FieldType::Time:
        // The earliest time of day.
        return pg ? QStringLiteral("'00:00:00'::time") : QStringLiteral("''");
    case FieldType::DateTime:
        return pg ? QStringLiteral("'-infinity'::timestamp") : QStringLiteral("''");
    case FieldType::Blob:
        // Blob keys have no substitute and stay NULL.
        break;
    }
    return QStringLiteral("NULL");
}

// The Finnish fold in SQLite's own functions, so that the file stays usable with any SQLite
// tool: one replace() per folded character (not upper(), which some builds extend beyond
// ASCII and others do not). Nested replaces map one character after the other, so a
// character that is both a key and folded itself (Å and Ä trade places) goes through a
// placeholder first, which no text holds (a Unicode noncharacter).
QList<QPair<QChar, QChar>> sqliteFoldSteps()
{
    const QString &from = FoldFrom();
    const QString &to = FoldTo();
    QString placeheld;
    // Marks each target character that is also a source folded to something else. With from "xy"
    // and to "yx", both y and x are marked, y first.
    for (qsizetype i = 0; i < from.size(); ++i) {
        const qsizetype asSource = from.indexOf(to.at(i));
        if (asSource >= 0 && to.at(asSource) != to.at(i) && !placeheld.contains(to.at(i)))
            placeheld.append(to.at(i));
    }
    // The n-th marked character gets the n-th noncharacter from U+FDD0 up.
    const auto placeholder = [&placeheld](QChar key) { return QChar(char16_t(0xFDD0 + placeheld.indexOf(key))); };
    QList<QPair<QChar, QChar>> steps;
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (from.at(i) != to.at(i))
            steps.append({from.at(i), placeheld.contains(to.at(i)) ? placeholder(to.at(i)) : to.at(i)});
    }
    // The placeholders return to their characters only after every source has been replaced.
    for (const QChar key : placeheld)
        steps.append({placeholder(key), key});
    return steps;
}

// SQLite's parser takes about twenty nested calls, so the replaces are spread over a chain
// of hidden generated columns "<field>_f1", "<field>_f2", ..., the last being the key column.
// Most key texts are plain printable ASCII (codes, numbers), whose fold is upper() in every
// build: for them the first column folds at once and the others pass the text on.
constexpr int kReplacesPerColumn = 16;

// One generated column of a key chain: its quoted name and the SQL that computes it.
struct GeneratedColumn {
    QString name; // quoted
    QString expression;
};

// Gives the column or columns that compute a field's key, the last one always named by
// KeyColumnSql. NULL becomes the nullKeySql value first.
QList<GeneratedColumn> keyColumns(const FieldDef &f, Engine engine)
{
    const QString coalesced = QStringLiteral("COALESCE(%1, %2)").arg(ColumnSql(f), nullKeySql(f.type, engine));
    if (f.type != FieldType::Text)
        return {{KeyColumnSql(f), coalesced}};
    if (engine == Engine::Postgres)
        return {{KeyColumnSql(f), QStringLiteral("translate(%1, %2, %3)").arg(coalesced, sqlString(FoldFrom()), sqlString(FoldTo()))}};
    // Built once per process from FoldFrom and FoldTo.
    static const QList<QPair<QChar, QChar>> steps = sqliteFoldSteps();
    // True when the text holds any character outside space to tilde. The test always reads the
    // original value, never a chain column.
    const QString beyondAscii = coalesced + QStringLiteral(" GLOB '*[^ -~]*'");
    QList<GeneratedColumn> chain;
    QString input = coalesced;
    // With 40 steps: the "_f1" column holds steps 0 to 15, "_f2" holds steps 16 to 31, and the key
    // column holds steps 32 to 39. Each column replaces into the previous one.
    for (qsizetype first = 0; first < steps.size(); first += kReplacesPerColumn) {
        QString replaced = input;
        for (qsizetype i = first; i < std::min(steps.size(), first + kReplacesPerColumn); ++i)
            replaced = QStringLiteral("replace(%1, %2, %3)").arg(replaced, sqlString(steps[i].first), sqlString(steps[i].second));
        // For ASCII text the first column upper-cases the value, and later columns copy the
        // previous column unchanged.
        const QString ascii = chain.isEmpty() ? QStringLiteral("upper(%1)").arg(coalesced) : input;
        const bool last = first + kReplacesPerColumn >= steps.size();
        const QString name = last ? KeyColumnSql(f) : quoted(f.name + QStringLiteral("_f%1").arg(chain.size() + 1));
        chain.append({name, QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(beyondAscii, replaced, ascii)});
        input = name;
    }
    return chain;
}

// Postgres key columns are INTEGER even for Int16, so that they can hold the -2147483648 NULL
// substitute. Text keys use the "C" collation, so they compare by code rather than by locale.
QString keyColumnType(const FieldDef &f, Engine engine)
{
    if (engine == Engine::Sqlite)
        return QString(); // SQLite takes the type of the expression
    switch (f.type) {
    case FieldType::Text:
        return QStringLiteral(" TEXT COLLATE \"C\"");
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
        return QStringLiteral(" INTEGER");
    default:
        return QLatin1Char(' ') + columnType(f, engine);
    }
}

QString dateText(const QDate &d) { return IsoDateText(d); }
QString timeText(const QTime &t) { return IsoTimeText(t); }
// Date and time are joined by 'T'; an invalid value gives an empty text.
QString dateTimeText(const QDateTime &dt) { return dt.isValid() ? IsoDateText(dt.date()) + u'T' + IsoTimeText(dt.time()) : QString(); }

// Digits at [from, from + count) as a number; -1 when any is not a digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    // The range must lie inside the text, since at() is not bounds-checked here. For example,
    // "0730" at (0, 4) gives 730.
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The forms both engines give back ("HH:mm:ss" with up to six decimals, "yyyy-MM-dd"), read
// without trying formats; anything else goes the long way.
std::optional<QTime> storedTime(const QString &text)
{
    // Needs at least "HH:mm:ss" with colons at 2 and 5; single-digit hours go to the formats in
    // parseTime.
    if (text.size() < 8 || text.at(2) != QLatin1Char(':') || text.at(5) != QLatin1Char(':'))
        return std::nullopt;
    const int h = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2), sec = digitsAt(text, 6, 2);
    int ms = 0;
    // Only a '.' may follow the seconds, with at most six decimals: 15 characters in all.
    if (text.size() > 8) {
        if (text.at(8) != QLatin1Char('.') || text.size() > 15)
            return std::nullopt;
        // Only the first three decimals are read, then scaled up to milliseconds. "12:34:56.7"
        // gives 7, then 70 and 700. A dot with no digits gives -1, and the text is rejected.
        const qsizetype decimals = std::min<qsizetype>(text.size() - 9, 3);
        ms = decimals > 0 ? digitsAt(text, 9, decimals) : -1;
        for (qsizetype i = decimals; i < 3 && ms >= 0; ++i)
            ms *= 10;
    }
    if (h < 0 || m < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, m, sec, ms))
        return std::nullopt;
    return QTime(h, m, sec, ms);
}

std::optional<QDate> storedDate(const QString &text)
{
    // Exactly "yyyy-MM-dd". QDate::isValid rejects a month of 13 or a day past the month's end.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

QTime parseTime(const QString &text)
{
    if (const auto stored = storedTime(text))
        return *stored;
    // Fractions of a second come with one to six decimals (the server drops trailing zeros).
    const qsizetype dot = text.indexOf(QLatin1Char('.'), 4);
    if (dot > 0 && text.indexOf(QLatin1Char(':')) > 0) {
        const QTime whole = parseTime(text.left(dot));
        bool ok = false;
        // One to six decimals become milliseconds: "5" pads to "500", and "123456" is cut to
        // "123". A whole part such as "9:05:07" goes back through the formats.
        const int ms = text.mid(dot + 1).left(3).leftJustified(3, QLatin1Char('0')).toInt(&ok);
        return whole.isValid() && ok ? whole.addMSecs(ms) : QTime();
    }
    for (const char *format : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm", "H.mm.ss", "H.mm"}) {
        const QTime t = QTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return {};
}

QDate parseDate(const QString &text)
{
    if (const auto stored = storedDate(text))
        return *stored;
    // Qt reads a two-digit year into the 1900s, so years before 1950 move a century on: a year of
    // 30 becomes 2030, while 75 stays 1975.
    for (const char *format : {"yyyy-MM-dd", "d.M.yyyy", "d.M.yy"}) {
        QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) {
            if (d.year() < 1950 && QByteArray(format).endsWith(".yy"))
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

QDateTime parseDateTime(const QString &text)
{
    QString t = text;
    // Every space becomes 'T', so the server's "date time" form splits the same way as ISO text.
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    const qsizetype sep = t.indexOf(QLatin1Char('T'));
    if (sep < 0) {
        const QDate d = parseDate(t);
        // A date alone is taken at midnight.
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    const QDate d = parseDate(t.left(sep));
    const QTime time = parseTime(t.mid(sep + 1));
    return d.isValid() && time.isValid() ? QDateTime(d, time) : QDateTime();
}

// Never returns, so the switch cases in coerce that call it need no return after it.
[[noreturn]] void badValue(const FieldDef &f, const QVariant &value)
{
    throw DbError(QStringLiteral("'%1' is not a valid value for the field %2").arg(value.toString(), f.name));
}

// A value as the field's own type; texts are read the way a user would type them.
QVariant coerce(const FieldDef &f, const QVariant &value)
{
    // An invalid QVariant is the result whenever the value is NULL, and the callers store it as
    // NULL.
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText) {
        const QString &given = *static_cast<const QString *>(value.constData());
        // A null text is no value (the drivers bind it as NULL), though its variant is not null.
        if (given.isNull())
            return {};
        // A text for a text field is kept as it is (most values a save writes).
        if (f.type == FieldType::Text) {
            if (given.size() > f.width)
                throw DbError(QStringLiteral("The value of the field %1 is longer than %2 characters").arg(f.name).arg(f.width));
            return value;
        }
    }
    const QString text = isText ? value.toString().trimmed() : QString();
    // Blank text for any field other than text or blob means no value.
    if (isText && f.type != FieldType::Text && f.type != FieldType::Blob && text.isEmpty())
        return {};
    switch (f.type) {
    case FieldType::Text: {
        // Reached for non-text values, such as the number 7 given for a text field, which becomes
        // "7".
        const QString s = value.toString();
        if (s.size() > f.width)
            throw DbError(QStringLiteral("The value of the field %1 is longer than %2 characters").arg(f.name).arg(f.width));
        return s;
    }
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16: {
        bool ok = true;
        qlonglong n = 0;
        if (isText) {
            try {
                // ReadAmount gives a double, which must be whole: "12.5" is rejected. A result of
                // zero is taken only if the text contains a '0' character.
                const double d = ReadAmount(text);
                n = static_cast<qlonglong>(d);
                ok = d == static_cast<double>(n) && (d != 0 || text.contains(QLatin1Char('0')));
            } catch (const ConversionError &) {
                ok = false;
            }
        } else if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            n = static_cast<qlonglong>(d);
            ok = d == static_cast<double>(n);
        } else {
            n = value.toLongLong(&ok);
        }
        // The ranges are -32768 to 32767 for Int16, 0 to 65535 for UInt16, and the int32 range for
        // Int32, so 70000 for a UInt16 field throws.
        const qlonglong lo = f.type == FieldType::Int16 ? -32768 : f.type == FieldType::UInt16 ? 0 : INT32_MIN;
        const qlonglong hi = f.type == FieldType::Int16 ? 32767 : f.type == FieldType::UInt16 ? 65535 : INT32_MAX;
        if (!ok || n < lo || n > hi)
            badValue(f, value);
        return static_cast<int>(n);
    }
    case FieldType::Double: {
        if (isText) {
            try {
                QString copy = text;
                // TextToReal takes the copy by reference; if it leaves the copy empty, the text is
                // rejected.
                const double d = TextToReal(copy);
                if (copy.isEmpty())
                    badValue(f, value);
                return d;
            } catch (const ConversionError &) {
                badValue(f, value);
            }
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            badValue(f, value);
        return d;
    }
    case FieldType::Boolean:
        if (isText) {
            // TRUE, YES and 1, or FALSE, NO and 0, are accepted in any case after trimming; any
            // other text throws.
            const QString u = text.toUpper();
            if (u == QLatin1String("TRUE") || u == QLatin1String("1") || u == QLatin1String("YES"))
                return true;
            if (u == QLatin1String("FALSE") || u == QLatin1String("0") || u == QLatin1String("NO"))
                return false;
            badValue(f, value);
        }
        return value.toBool();
    case FieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate()
            : value.typeId() == QMetaType::QDateTime     ? value.toDateTime().date()
                                                         : parseDate(text);
        if (!d.isValid())
            badValue(f, value);
        return d;
    }
    case FieldType::Time: {
        const QTime t = value.typeId() == QMetaType::QTime ? value.toTime()
            : value.typeId() == QMetaType::QDateTime     ? value.toDateTime().time()
                                                         : parseTime(text);
        if (!t.isValid())
            badValue(f, value);
        return t;
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
            : value.typeId() == QMetaType::QDate                  ? QDateTime(value.toDate(), QTime(0, 0))
                                                                  : parseDateTime(text);
        if (!dt.isValid())
            badValue(f, value);
        return dt;
    }
    case FieldType::Blob:
        // Blob text is not trimmed, and blank text gives an empty byte array rather than NULL.
        return value.toByteArray();
    }
    return {};
}

} // namespace

QString IsoDateText(const QDate &d)
{
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // Written directly: a save writes many of them. Other years in Qt's own form.
    if (year < 1 || year > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // Ten characters plus the terminator that snprintf writes.
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return QString::fromLatin1(text, 10);
}

QString IsoTimeText(const QTime &t)
{
    if (!t.isValid())
        return QString();
    char text[13];
    // Always twelve characters, such as "09:05:07.500".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text, 12);
}

namespace {
// Whether a statement starts with one of the verbs (each followed by a space).
bool startsWithVerb(const QString &sql, std::initializer_list<const char *> verbs)
{
    // Every verb is seven characters with its space, so the first seven characters of the trimmed
    // text must equal one of them. A verb followed by a newline or a tab does not match.
    const QStringView head = QStringView(sql).trimmed().left(7);
    for (const char *verb : verbs) {
        if (head.compare(QLatin1String(verb), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

bool IsRowStatement(const QString &sql)
{
    return startsWithVerb(sql, {"SELECT ", "INSERT ", "UPDATE ", "DELETE "});
}

bool IsReadStatement(const QString &sql)
{
    return startsWithVerb(sql, {"SELECT "});
}

bool IsWriteWithoutRows(const QString &sql)
{
    // A statement with RETURNING anywhere in its text does not count.
    return startsWithVerb(sql, {"INSERT ", "UPDATE ", "DELETE "}) && !sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive);
}

QString TableSql(const TableDef &table) { return quoted(table.name); }
QString ColumnSql(const FieldDef &field) { return quoted(field.name); }
QString KeyColumnSql(const FieldDef &field) { return quoted(field.name + QStringLiteral("_k")); }

QString IndexSqlName(const TableDef &table, const IndexDef &index)
{
    // With no name, the fields are joined: index fields "A" and "B" on table "T" give "\"t_a_b\"".
    // A '$' becomes '_'.
    QString name = index.name.isEmpty() ? index.fields.join(QLatin1Char('_')) : index.name;
    name.replace(QLatin1Char('$'), QLatin1Char('_'));
    return quoted(table.name + QLatin1Char('_') + name);
}

QStringList CreateStatements(const TableDef &table, Engine engine)
{
    QStringList columns;
    for (const FieldDef &f : table.fields) {
        columns.append(ColumnSql(f) + QLatin1Char(' ') + columnType(f, engine)
                       + (f.required ? QStringLiteral(" NOT NULL") : QString()) + columnChecks(f, engine));
    }
    // The row id comes after the declared fields, so declared fields keep their positions.
    // Postgres lets an insert supply its own id; in SQLite an INTEGER PRIMARY KEY is the table's
    // rowid.
    columns.append(engine == Engine::Postgres ? RowIdSql() + QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                              : RowIdSql() + QStringLiteral(" INTEGER PRIMARY KEY"));
    for (const QString &name : table.keyFields()) {
        // Each index field must name a field of the table; fieldIndex gives -1 otherwise.
        const FieldDef &f = table.fields[table.fieldIndex(name)];
        for (const GeneratedColumn &column : keyColumns(f, engine))
            columns.append(column.name + keyColumnType(f, engine) + QStringLiteral(" GENERATED ALWAYS AS (") + column.expression
                           + (engine == Engine::Postgres ? QStringLiteral(") STORED") : QStringLiteral(") VIRTUAL")));
    }
    QStringList statements;
    statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(TableSql(table), columns.join(QStringLiteral(",\n  "))));
    for (const IndexDef &index : table.indexes) {
        QStringList keys;
        for (const QString &name : index.fields)
            keys.append(KeyColumnSql(table.fields[table.fieldIndex(name)]));
        // A non-unique index ends with the row id, which breaks ties between equal keys.
        if (!index.unique)
            keys.append(RowIdSql());
        statements.append(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                              .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), IndexSqlName(table, index),
                                   TableSql(table), keys.join(QStringLiteral(", "))));
    }
    return statements;
}

QString SelectExpression(const FieldDef &field, Engine engine)
{
    // Dates and times travel as text: the server's own form, read back without time zones.
    if (engine == Engine::Postgres && isTemporal(field.type))
        return ColumnSql(field) + QStringLiteral("::text");
    return ColumnSql(field);
}

QVariant ToStorage(const FieldDef &field, const QVariant &value, Engine engine)
{
    const QVariant v = coerce(field, value);
    if (!v.isValid())
        return QVariant(field.type == FieldType::Blob ? QMetaType(QMetaType::QByteArray) : QMetaType(QMetaType::QString));
    switch (field.type) {
    case FieldType::Boolean:
        // SQLite keeps booleans as 1 and 0, matching the -1 that nullKeySql puts below them.
        return engine == Engine::Postgres ? QVariant(v.toBool()) : QVariant(v.toBool() ? 1 : 0);
    case FieldType::Date:
        // Both engines are given ISO text: SQLite stores it, and Postgres reads it as the column's
        // type.
        return dateText(v.toDate());
    case FieldType::Time:
        return timeText(v.toTime());
    case FieldType::DateTime:
        return dateTimeText(v.toDateTime());
    default:
        return v;
    }
}

QVariant FromStorage(const FieldDef &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    // A value the driver already gives as the field's type is kept as it is.
    switch (field.type) {
    case FieldType::Text:
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
        return stored.typeId() == QMetaType::Int ? stored : QVariant(stored.toInt());
    case FieldType::Double:
        return stored.typeId() == QMetaType::Double ? stored : QVariant(stored.toDouble());
    case FieldType::Boolean:
        // Postgres may send booleans as "t" or "true".
        if (stored.typeId() == QMetaType::QString)
            return stored.toString() == QLatin1String("t") || stored.toString() == QLatin1String("true")
                || stored.toString() == QLatin1String("1");
        return stored.toBool();
    case FieldType::Date:
        return parseDate(stored.toString());
    case FieldType::Time:
        return parseTime(stored.toString());
    case FieldType::DateTime:
        return parseDateTime(stored.toString());
    case FieldType::Blob:
        return stored.toByteArray();
    }
    return {};
}

QVariant KeyValue(const FieldDef &field, const QVariant &value, Engine engine)
{
    // A key compared with stored keys may be longer than the field (a range end such as
    // "text" + the highest character); only stored values are held to the width.
    if (field.type == FieldType::Text && value.isValid() && !value.isNull())
        return FinnishFold(value.toString());
    const QVariant v = coerce(field, value);
    if (!v.isValid()) {
        // These values must match nullKeySql, so that a NULL field's key binds equal to its stored
        // key. -2147483647 - 1 is written this way because 2147483648 does not fit in an int
        // literal.
        switch (field.type) {
        case FieldType::Text:
            return QString(QLatin1String(""));
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::UInt16:
            return -2147483647 - 1;
        case FieldType::Double:
            return engine == Engine::Postgres ? QVariant(QStringLiteral("-Infinity")) : QVariant(-1e308);
        case FieldType::Boolean:
            return engine == Engine::Postgres ? QVariant(false) : QVariant(-1);
        case FieldType::Date:
        case FieldType::DateTime:
            return engine == Engine::Postgres ? QStringLiteral("-infinity") : QString(QLatin1String(""));
        case FieldType::Time:
            return engine == Engine::Postgres ? QStringLiteral("00:00:00") : QString(QLatin1String(""));
        case FieldType::Blob:
            return {};
        }
    }
    if (field.type == FieldType::Text)
        return FinnishFold(v.toString());
    // Non-text keys take their stored form, such as ISO text for dates or 1 and 0 for booleans on
    // SQLite.
    return ToStorage(field, v, engine);
}

int SharedKeyPrefix(const QVariantList &start, const QVariantList &end)
{
    int shared = 0;
    // Values of different types never count as shared. Start ["A", 5] with end ["A", 9] shares 1.
    while (shared < start.size() && shared < end.size() && start[shared].typeId() == end[shared].typeId() && start[shared] == end[shared])
        ++shared;
    return shared;
}

namespace {

QString keyComparison(const QStringList &columns, qsizetype from, qsizetype to, const QString &comparison)
{
    const QStringList compared = columns.mid(from, to - from);
    // One column gives "c >= ?"; several give a row comparison "(a, b) >= (?, ?)".
    if (compared.size() == 1)
        return compared.first() + comparison + QLatin1Char('?');
    return QLatin1Char('(') + compared.join(QStringLiteral(", ")) + QLatin1Char(')') + comparison + QLatin1Char('(')
        + QStringList(compared.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QStringList KeyRangeConditions(const QStringList &keyColumns, const QVariantList &start, const QVariantList &end, bool withStart, bool withEnd)
{
    if (start.size() > keyColumns.size() || end.size() > keyColumns.size())
        throw DbError(QStringLiteral("A range key has more values than its order has fields."));
    // A prefix is shared only when both bounds are used. With key columns k1, k2, k3, start ["A",
    // 5] and end ["A", 9], the result is "k1 = ?", "k2 >= ?" and "k2 <= ?". With withEnd false,
    // the result is "(k1, k2) >= (?, ?)" alone.
    const int shared = withStart && withEnd ? SharedKeyPrefix(start, end) : 0;
    QStringList conditions;
    for (int i = 0; i < shared; ++i)
        conditions.append(keyColumns[i] + QStringLiteral(" = ?"));
    // When the bounds are equal in full, only the equalities remain.
    if (withStart && start.size() > shared)
        conditions.append(keyComparison(keyColumns, shared, start.size(), QStringLiteral(" >= ")));
    if (withEnd && end.size() > shared)
        conditions.append(keyComparison(keyColumns, shared, end.size(), QStringLiteral(" <= ")));
    return conditions;
}

QVariantList KeyRangeBinds(const QVariantList &start, const QVariantList &end, bool withStart, bool withEnd)
{
    // This must compute the same prefix as KeyRangeConditions. For the example there, the binds
    // are "A", 5 and 9.
    const int shared = withStart && withEnd ? SharedKeyPrefix(start, end) : 0;
    QVariantList binds = start.mid(0, shared);
    if (withStart)
        binds.append(start.mid(shared));
    if (withEnd)
        binds.append(end.mid(shared));
    return binds;
}

QString StableText(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (field.type) {
    case FieldType::Double:
        // Seventeen significant digits are enough to tell any two doubles apart.
        return QString::number(value.toDouble(), 'g', 17);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return dateText(value.toDate());
    case FieldType::Time:
        return timeText(value.toTime());
    case FieldType::DateTime:
        return dateTimeText(value.toDateTime());
    case FieldType::Blob:
        // A blob is stood for by its SHA-1 in hex: 40 characters.
        return QString::fromLatin1(QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha1).toHex());
    default:
        return value.toString();
    }
}

} // namespace vadov::store
