/*
 * Runs batches of statements on one PostgreSQL connection through libpq's pipeline mode and turns
 * each reply into rows that are read on demand. run() binds each statement's values with
 * BoundValues and rewrites its "?" marks as $n. It prepares row statements once per connection,
 * remembering each under a serial name in m_names, and queues everything before a single sync. The
 * replies are then matched in order against what was sent, and each statement gets either a PgRows
 * or a QSqlError carrying the server's SQLSTATE where there is one.
 */
#include "pgstatements.h"

#include "sql.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <libpq-fe.h>

#include <vector>

namespace vadov::store {

namespace {

// Type oids of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// Gives the Qt type for a NULL cell, so the null keeps its column's type. Any oid not listed reads
// as QString, matching the text case of PgRows::value.
QMetaType typeOf(Oid type)
{
    switch (type) {
    case kBool: return QMetaType::fromType<bool>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    case kInt8:
    case kOid: return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4: return QMetaType::fromType<int>();
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTime: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

// A value's text without a copy.
QByteArray valueText(const char *text)
{
    // fromRawData keeps pointing into the libpq result, so the array must not be kept beyond the
    // call that made it.
    return QByteArray::fromRawData(text, static_cast<qsizetype>(qstrlen(text)));
}

double doubleOf(const char *text)
{
    const QByteArray value = valueText(text);
    // PostgreSQL writes non-finite floats and numerics as these words. They are checked first and
    // mapped to the matching doubles, mirroring how BoundValues writes them.
    if (value == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (value == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    if (value == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    return value.toDouble();
}

// A moment as the session writes it (ISO, in UTC): "2026-01-02 03:04:05.678", with "+00" after
// it for a time-zoned one. Infinities read as an invalid moment.
QDateTime momentOf(const char *text)
{
    QByteArray value(text);
    // Only text longer than the 19 characters of "YYYY-MM-DD HH:MM:SS" can carry an offset. For
    // example, "2026-01-02 03:04:05+00" (22 characters) loses its last three.
    if (value.size() > 19 && (value.endsWith("+00") || value.endsWith("-00")))
        value.chop(3);
    value.replace(' ', 'T');
    const QDateTime utc = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    if (!utc.isValid())
        return QDateTime();
    QDateTime asUtc = utc;
    // fromString without an offset reads the clock as local time. setTimeSpec relabels that same
    // reading as UTC before it is converted. For example, 03:04:05 read on a machine at UTC+2
    // becomes 05:04:05 local.
    asUtc.setTimeSpec(Qt::UTC);
    return asUtc.toLocalTime();
}

// A reply's rows, read in the program's types as they are asked for.
class PgRows final : public StoredRows {
public:
    // PQcmdTuples gives an empty text for commands that report no count, and then affected is 0.
    explicit PgRows(PGresult *result) : m_result(result)
    {
        const char *tuples = PQcmdTuples(result);
        affected = tuples && *tuples ? QByteArray(tuples).toInt() : 0;
    }
    // The object owns the result and clears it exactly once here, which is why copying is deleted.
    ~PgRows() override { PQclear(m_result); }
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    int rowCount() const override { return PQntuples(m_result); }

    QVariant value(int row, int column) const override
    {
        if (column < 0 || column >= PQnfields(m_result))
            return QVariant();
        const Oid type = PQftype(m_result, column);
        // A NULL cell still carries its column's Qt type, so a caller can tell a null date from a
        // null text.
        if (PQgetisnull(m_result, row, column))
            return QVariant(typeOf(type));
        const char *text = PQgetvalue(m_result, row, column);
        switch (type) {
        // Results are asked for in text format, where a boolean is "t" or "f".
        case kBool: return QVariant(text[0] == 't');
        case kInt2:
        case kInt4: return QVariant(valueText(text).toInt());
        case kInt8:
        case kOid: return QVariant(valueText(text).toLongLong());
        case kFloat4:
        case kFloat8:
        case kNumeric: return QVariant(doubleOf(text));
        case kDate: return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
        case kTime: return QVariant(QTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs));
        case kTimestamp:
        case kTimestampTz: return QVariant(momentOf(text));
        // In text format a bytea arrives escaped. PQunescapeBytea returns a buffer that libpq
        // allocated, so it is copied into the QByteArray and then freed with PQfreemem.
        case kBytea: {
            size_t length = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            QByteArray value(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(length));
            PQfreemem(bytes);
            return QVariant(value);
        }
        // The length comes from libpq rather than from a terminator.
        default: return QVariant(QString::fromUtf8(text, PQgetlength(m_result, row, column)));
        }
    }

private:
    PGresult *m_result;
};

// The statement with its "?" marks numbered as PostgreSQL's $1, $2, ..., outside quoted
// texts and names.
QByteArray numberedPlaceholders(const QString &sql)
{
    // Example: SELECT 'a?', ? WHERE x = ? becomes SELECT 'a?', $1 WHERE x = $2. A quote opens on '
    // or " and closes on the same character, so a doubled quote inside a text closes and reopens
    // it, and marks inside stay untouched.
    QString numbered;
    numbered.reserve(sql.size() + sql.size() / 4);
    QChar quote;
    int count = 0;
    for (const QChar ch : sql) {
        if (quote.isNull() && ch == u'?') {
            numbered += u'$';
            numbered += QString::number(++count);
            continue;
        }
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        }
        numbered += ch;
    }
    return numbered.toUtf8();
}

// The values of a statement as the protocol carries them: texts in the server's input form,
// byte arrays as they are (binary). The server takes each one's type from its place.
class BoundValues {
public:
    // False, with the reason, for a value no column can hold.
    bool bind(const QVariantList &values, QString &why)
    {
        // Every vector is reset to one slot per value. A value sent as NULL keeps a null pointer,
        // length 0 and text format, which libpq sends as SQL NULL.
        const auto count = static_cast<size_t>(values.size());
        m_data.assign(count, QByteArray());
        m_pointers.assign(count, nullptr);
        m_lengths.assign(count, 0);
        m_formats.assign(count, 0);
        for (size_t i = 0; i < count; ++i) {
            const QVariant &value = values[static_cast<qsizetype>(i)];
            if (SentAsNull(value))
                continue;
            QByteArray &data = m_data[i];
            switch (value.typeId()) {
            case QMetaType::QByteArray:
                data = value.toByteArray();
                // Format 1 sends the bytes as binary, so zero bytes need no escaping; every other
                // value goes as text (format 0).
                m_formats[i] = 1;
                break;
            case QMetaType::Bool: data = value.toBool() ? "t" : "f"; break;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::UInt:
            case QMetaType::Long:
            // Signed types go through toLongLong and unsigned ones through toULongLong, so a value
            // above the signed range keeps its digits.
            case QMetaType::LongLong: data = QByteArray::number(value.toLongLong()); break;
            case QMetaType::ULong:
            case QMetaType::ULongLong: data = QByteArray::number(value.toULongLong()); break;
            case QMetaType::Float:
            case QMetaType::Double: {
                const double number = value.toDouble();
                // The shortest round-trip form loses no precision. NaN and the infinities use the
                // spellings doubleOf reads back.
                data = std::isnan(number) ? QByteArray("NaN")
                    : std::isinf(number)  ? QByteArray(number > 0 ? "Infinity" : "-Infinity")
                                          : QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
                break;
            }
            case QMetaType::QDate: data = IsoDateText(*static_cast<const QDate *>(value.constData())).toLatin1(); break;
            case QMetaType::QTime: data = IsoTimeText(*static_cast<const QTime *>(value.constData())).toLatin1(); break;
            case QMetaType::QDateTime: {
                // Stored as the time in UTC: the session's time zone is UTC.
                const QDateTime utc = static_cast<const QDateTime *>(value.constData())->toUTC();
                // Example: 05:04:05 local at UTC+2 is sent as 03:04:05 on the same date. momentOf
                // turns it back into local time on reading.
                data = (IsoDateText(utc.date()) + u' ' + IsoTimeText(utc.time())).toLatin1();
                break;
            }
            case QMetaType::QUuid: data = value.toUuid().toString(QUuid::WithoutBraces).toLatin1(); break;
            case QMetaType::QString: data = static_cast<const QString *>(value.constData())->toUtf8(); break;
            default: data = value.toString().toUtf8(); break;
            }
            // Text-format values travel as C strings, where a NUL would cut them short. Binary
            // byte arrays are exempt.
            if (m_formats[i] == 0 && data.contains('\0')) {
                why = QStringLiteral("A text holds a NUL character, which the database cannot store.");
                return false;
            }
            // These pointers point into m_data and stay valid until the next bind reassigns the
            // vectors.
            m_pointers[i] = data.constData();
            m_lengths[i] = static_cast<int>(data.size());
        }
        return true;
    }

    int count() const { return static_cast<int>(m_pointers.size()); }
    const char *const *values() const { return m_pointers.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_data;
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

QSqlError failure(const QString &text, const QByteArray &state = QByteArray())
{
    // The SQLSTATE goes into the native error code. Failures raised here use 22021 (character not
    // in repertoire) or 08006 (connection failure).
    return QSqlError(QStringLiteral("Unable to execute statement"), text.trimmed(), QSqlError::StatementError, QString::fromLatin1(state));
}

// A statement after a failed one of its batch, which the server skipped.
QSqlError notRun()
{
    return failure(QStringLiteral("The statement was not run: an earlier one of its unit failed."));
}

QSqlError failureOf(const PGresult *result, PGconn *connection)
{
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The result's message is preferred. Without a result, or with an empty message, the
    // connection's last message is used, and if that is empty too a fixed text replaces it.
    const QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(connection));
    return failure(text.isEmpty() ? QStringLiteral("The database server did not answer.") : text, state);
}

} // namespace

bool SentAsNull(const QVariant &value)
{
    // Null texts, byte arrays, dates, times, moments and uuids count as NULL even inside a valid
    // variant. An empty but non-null QString goes as ''.
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime *>(value.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime *>(value.constData())->isNull();
    case QMetaType::QUuid: return static_cast<const QUuid *>(value.constData())->isNull();
    default: return false;
    }
}

PgStatements::PgStatements(PGconn *connection) : m_connection(connection) {}

bool PgStatements::broken() const
{
    return !m_connection || PQstatus(m_connection) == CONNECTION_BAD;
}

QSqlError PgStatements::run(const PgBatch &batch)
{
    // An empty batch sends nothing and counts no wait.
    if (batch.isEmpty())
        return QSqlError();
    // On a broken connection nothing is sent. Every statement is marked done with one connection
    // error (08006), which is also returned.
    if (broken()) {
        const QSqlError lost = failure(QString::fromUtf8(PQerrorMessage(m_connection)), "08006");
        for (const auto &statement : batch) {
            statement->done = true;
            statement->error = lost;
        }
        return lost;
    }
    // What was sent, in its order: a preparation (no statement of the batch) or a statement.
    struct Sent {
        PgStatement *statement = nullptr;
        QString preparedSql; // a preparation: the statement text it prepares
    };
    std::vector<Sent> sent;
    sent.reserve(static_cast<size_t>(batch.size()) * 2);
    QSqlError first;
    // fail marks a statement as answered with its error and keeps only the first error as the
    // batch's result.
    const auto fail = [&](PgStatement &statement, const QSqlError &error) {
        statement.done = true;
        statement.error = error;
        if (!first.isValid())
            first = error;
    };

    // Pipeline mode lets every statement be queued before any reply is read.
    if (PQenterPipelineMode(m_connection) != 1)
        return failure(QString::fromUtf8(PQerrorMessage(m_connection)));
    std::unordered_map<QString, QByteArray> preparing;
    BoundValues bound;
    bool sending = true;
    for (const auto &shared : batch) {
        PgStatement &statement = *shared;
        // Each statement's earlier outcome is cleared, so a statement run again shows only this
        // run.
        statement.done = false;
        statement.rows.reset();
        statement.error = QSqlError();
        // Once sending has stopped, the remaining statements are marked as not run, just as the
        // server skips statements after an error in the unit.
        if (!sending) {
            fail(statement, notRun());
            continue;
        }
        QString why;
        // A value with a NUL stops sending at this statement. Statements already queued still run
        // up to the sync and are read below.
        if (!bound.bind(statement.values, why)) {
            fail(statement, failure(why, "22021"));
            sending = false;
            continue;
        }
        int ok = 0;
        if (IsRowStatement(statement.sql)) {
            auto name = m_names.find(statement.sql);
            const QByteArray *prepared = name != m_names.end() ? &name->second : nullptr;
            if (!prepared) {
                // A statement repeated within one batch shares one preparation. Its first
                // occurrence queues PQsendPrepare under a fresh serial name, and later ones use
                // that name before its reply is read, because the pipeline runs in order.
                auto &fresh = preparing[statement.sql];
                if (fresh.isEmpty()) {
                    fresh = QByteArrayLiteral("vadov_") + QByteArray::number(++m_serial);
                    if (PQsendPrepare(m_connection, fresh.constData(), numberedPlaceholders(statement.sql).constData(), 0, nullptr) != 1) {
                        fail(statement, failureOf(nullptr, m_connection));
                        sending = false;
                        continue;
                    }
                    // A preparation gets its own reply, so it takes a slot in sent to keep the
                    // replies aligned.
                    sent.push_back({nullptr, statement.sql});
                }
                prepared = &fresh;
            }
            ok = PQsendQueryPrepared(m_connection, prepared->constData(), bound.count(), bound.values(), bound.lengths(), bound.formats(), 0);
        } else {
            // A null type array lets the server infer each parameter's type; the final 0 asks for
            // text results, which PgRows parses.
            ok = PQsendQueryParams(m_connection, numberedPlaceholders(statement.sql).constData(), bound.count(), nullptr, bound.values(),
                                   bound.lengths(), bound.formats(), 0);
        }
        if (ok != 1) {
            fail(statement, failureOf(nullptr, m_connection));
            sending = false;
            continue;
        }
        sent.push_back({&statement, QString()});
    }
    // One wait is counted for each batch that reached this point, whatever its outcome.
    ++m_waits;
    // The sync ends the unit: an error aborts later statements only up to this point. The sync
    // also flushes what was queued.
    const bool synced = PQpipelineSync(m_connection) == 1;

    // The replies, one result and an end for each thing sent, then the synchronisation point.
    bool lost = !synced;
    for (const Sent &item : sent) {
        // Replies come in send order: one result per item, ended by a null.
        PGresult *result = lost ? nullptr : PQgetResult(m_connection);
        if (!result) {
            lost = true;
            if (item.statement)
                fail(*item.statement, failure(QString::fromUtf8(PQerrorMessage(m_connection)), "08006"));
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        // Drains this item's remaining results up to its ending null, so the next PQgetResult
        // starts the next item.
        while (PGresult *more = PQgetResult(m_connection))
            PQclear(more);
        if (!item.statement) {
            // A name is remembered only once its preparation is seen to succeed. An aborted
            // preparation stays unknown and is prepared again next time, and it never replaces an
            // earlier real error.
            if (status == PGRES_COMMAND_OK)
                m_names[item.preparedSql] = preparing[item.preparedSql];
            else if (status != PGRES_PIPELINE_ABORTED && !first.isValid())
                first = failureOf(result, m_connection);
            PQclear(result);
            continue;
        }
        PgStatement &statement = *item.statement;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            statement.done = true;
            // PgRows takes over the result, so the result is not cleared here.
            statement.rows = std::make_shared<PgRows>(result);
            continue;
        }
        // PGRES_PIPELINE_ABORTED marks a statement the server skipped after an earlier error in
        // the unit.
        fail(statement, status == PGRES_PIPELINE_ABORTED ? notRun()
                                                         : failureOf(result, m_connection));
        PQclear(result);
        // If the error broke the connection, the remaining items are not read but failed as lost.
        if (broken())
            lost = true;
    }
    if (!lost) {
        // Reads on up to the sync result so the connection is back in step before leaving pipeline
        // mode. On a lost connection neither step is taken.
        while (PGresult *result = PQgetResult(m_connection)) {
            const ExecStatusType status = PQresultStatus(result);
            PQclear(result);
            if (status == PGRES_PIPELINE_SYNC)
                break;
        }
        PQexitPipelineMode(m_connection);
    }
    // A lost connection without any statement failure still returns an error, so unanswered work
    // never reads as success.
    if (lost && !first.isValid())
        first = failure(QString::fromUtf8(PQerrorMessage(m_connection)), "08006");
    return first;
}

} // namespace vadov::store
