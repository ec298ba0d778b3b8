/*
 * Checks each till's receipt chain in the database against itself and against the receipt rows and
 * customers stored beside it, and writes part of a chain out as JSON Lines. verifyTill walks one
 * till's entries in order through Batches, which on a server engine reads ahead on its own
 * connection, and stops at the first violation with the reason in the verdict. It checks each
 * entry's sequence, link, hash, signing key, signature, perpetual totals and receipt arithmetic,
 * and for receipts in the chosen days compares the stored rows. VerifyChains runs verifyTill for
 * one or every till, sharing one progress counter, and turns a stop from the progress callback
 * into "cannot verify". ExportChain reads a till's chain twice: once for its keys and range, then
 * for the entries it writes.
 */
#include "chainverify.h"

#include "core/keyforms.h"
#include "store/schema.h"
#include "store/sql.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace vadov::till {

namespace {

// Passed as the last argument of every ReadChainEntries call made here, through entriesAfter.
constexpr int kBatch = 2000;

// The SQL of a field's column, found through the schema; FindTable's result is dereferenced as it
// comes, so the table and field names must be ones the schema holds.
QString column(const char *table, const char *name)
{
    const store::TableDef &t = *store::FindTable(QString::fromLatin1(table));
    return store::ColumnSql(t.fields[t.fieldIndex(QString::fromLatin1(name))]);
}

// A field's key column: the one its indexes are built on, and so the one to seek and sort by.
QString key(const char *table, const char *name)
{
    const store::TableDef &t = *store::FindTable(QString::fromLatin1(table));
    return store::KeyColumnSql(t.fields[t.fieldIndex(QString::fromLatin1(name))]);
}

// The table's name as SQL, for the FROM clauses below.
QString tableSql(const char *table)
{
    return store::TableSql(*store::FindTable(QString::fromLatin1(table)));
}

// Formats cents with the sign taken from the input: -1205 gives whole 1205, so "-" then 12, a
// point and 5 padded to "05", which is "-12.05"; 7 gives "0.07".
QString money(qint64 cents)
{
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(whole / 100).arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// Stored amounts are read as doubles, so they are rounded to the nearest cent rather than
// truncated: 3.10 held as 309.999… in cents still gives 310.
qint64 centsOf(const QVariant &value)
{
    return std::llround(value.toDouble() * 100.0);
}

// Cash rounding in whole cents, as the till rounds a receipt's total: the last digit 0–2
// down to 0, 3–7 to 5, 8–9 up to the next ten, the sign kept.
qint64 cashRounded(qint64 cents)
{
    const qint64 magnitude = std::llabs(cents);
    const qint64 last = magnitude % 10;
    qint64 rounded = magnitude - last;
    if (last >= 3 && last <= 7)
        rounded += 5;
    else if (last >= 8)
        rounded += 10;
    // Works on the magnitude, so 1234 gives 1235, 1238 gives 1240, 1232 gives 1230, and -1238
    // gives -1240.
    return cents < 0 ? -rounded : rounded;
}

// The till numbers that hold chain entries, ascending, once each; used when no single till is
// asked for.
QList<int> tillsWithChains(store::Database &db)
{
    QList<int> tills;
    auto rows = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1").arg(key("KASKETJU", "KassaNo"), tableSql("KASKETJU")));
    while (rows.next())
        tills.append(rows.value(0).toInt());
    return tills;
}

// Entries with a sequence above `afterSeq`, with no limit below qint32's maximum. An empty list is
// what readBatch and ExportChain take as the chain's end.
QList<ChainEntry> entriesAfter(store::Database &db, int till, qint64 afterSeq)
{
    return ReadChainEntries(db, till, afterSeq, std::numeric_limits<qint32>::max(), kBatch);
}

// A receipt's rows as the database holds them.
struct StoredRow {
    // 1 marks the receipt's sum row; compareStored matches every other row, in order, against the
    // chain's rows.
    int type = 0;
    int payment = 0;
    QDate day;
    QTime time;
    QString code, seller, vatCode;
    qint64 quantity = 0, unitCents = 0, sumCents = 0, vatCents = 0;
};
struct StoredReceipt {
    QList<StoredRow> rows;
    // Empty when KASASI has no row for the receipt; compareStored then takes the customer as an
    // empty string.
    std::optional<QString> customer;
};

// Numbers in the half-open range (afterNumber, upToNumber] are read with two queries. Rows are
// grouped by receipt number in receipt and row-number order, and customers are added afterwards.
QHash<int, StoredReceipt> storedReceipts(store::Database &db, int till, int afterNumber, int upToNumber)
{
    QHash<int, StoredReceipt> receipts;
    const QString rowsSql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12 FROM %13 WHERE %14 = ? AND %16 > ? AND %16 <= ? "
                       "ORDER BY %16, %15")
            .arg(column("KASKUITT", "KNro"), column("KASKUITT", "KTyyppi"), column("KASKUITT", "KMaksuTapa"), column("KASKUITT", "KPvm"),
                 column("KASKUITT", "KKlo"), column("KASKUITT", "KTKoodi"), column("KASKUITT", "KMy"), column("KASKUITT", "KMaara"),
                 column("KASKUITT", "KHinta"))
            .arg(column("KASKUITT", "KSumma"), column("KASKUITT", "KLvv"), column("KASKUITT", "KLvvkdi"), tableSql("KASKUITT"),
                 key("KASKUITT", "KassaNo"), key("KASKUITT", "KRivi"), key("KASKUITT", "KNro"));
    auto rows = db.exec(rowsSql, {till, afterNumber, upToNumber});
    while (rows.next()) {
        StoredRow r;
        r.type = rows.value(1).toInt();
        r.payment = rows.value(2).toInt();
        r.day = rows.value(3).toDate();
        r.time = rows.value(4).toTime();
        r.code = rows.value(5).toString();
        // Trimmed so that it can be compared with the chain's seller, which compareStored pads and
        // trims.
        r.seller = rows.value(6).toString().trimmed();
        r.quantity = rows.value(7).toLongLong();
        r.unitCents = centsOf(rows.value(8));
        r.sumCents = centsOf(rows.value(9));
        r.vatCents = centsOf(rows.value(10));
        r.vatCode = rows.value(11).toString();
        // Appended in the query's row order, the order compareStored expects the item rows to
        // follow the chain's.
        receipts[rows.value(0).toInt()].rows.append(r);
    }
    auto customers = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 > ? AND %5 <= ?")
                                 .arg(column("KASASI", "KNro"), column("KASASI", "AsNo"), tableSql("KASASI"), key("KASASI", "KassaNo"),
                                      key("KASASI", "KNro")),
                             {till, afterNumber, upToNumber});
    // A customer row with no receipt rows still makes a hash entry, and compareStored reports it
    // as not in the database.
    while (customers.next())
        receipts[customers.value(0).toInt()].customer = customers.value(1).toString().trimmed();
    return receipts;
}

// A batch of a till's chain, with the stored rows of its receipts.
struct Batch {
    QList<ChainEntry> entries; // none at the chain's end
    QHash<int, StoredReceipt> stored;
};

// One read of entries, plus the stored receipts numbered from the lowest to the highest receipt
// among them. For receipts 501 to 2500 it queries storedReceipts(db, till, 500, 2500). A batch
// without receipt entries leaves `highest` at 0 and queries nothing.
Batch readBatch(store::Database &db, int till, qint64 afterSeq)
{
    Batch b;
    b.entries = entriesAfter(db, till, afterSeq);
    int lowest = std::numeric_limits<int>::max(), highest = 0;
    for (const ChainEntry &e : b.entries) {
        if (e.kind == ChainKind::Receipt) {
            lowest = std::min(lowest, e.number);
            highest = std::max(highest, e.number);
        }
    }
    if (highest > 0)
        b.stored = storedReceipts(db, till, lowest - 1, highest);
    return b;
}

// A till's chain batch by batch. From a server the batches are read one ahead, on a
// connection of their own, so that the server reads the next batch while this one is
// checked; the embedded file is read as they are asked for.
class Batches {
public:
    Batches(store::Database &db, int till) : m_db(db), m_till(till)
    {
        // On SQLite no thread is started and next() reads on the caller's connection. Otherwise
        // the reader gets its own copy of the connection settings through the init-capture.
        if (db.engine() != store::Engine::Sqlite)
            m_reader = std::thread([this, settings = db.settings()] { readAhead(settings); });
    }
    // The reader may be waiting for room in the queue, so it is told to stop under the lock and
    // woken before the join. A read already under way finishes first.
    ~Batches()
    {
        if (!m_reader.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
    Batches(const Batches &) = delete;
    Batches &operator=(const Batches &) = delete;

    // The batch after `afterSeq`, the last entry of the batch before.
    Batch next(qint64 afterSeq)
    {
        // No reader, either from the start or after a fallback joined it, so each call reads here
        // on the caller's connection.
        if (!m_reader.joinable())
            return readBatch(m_db, m_till, afterSeq);
        std::unique_lock lock(m_mutex);
        // Waits until a batch is queued or the reader has failed; a failure to open its connection
        // also sets m_failure.
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_failure; });
        // The reader failed before its connection opened. After the join m_reader is no longer
        // joinable, so this call and every later one read on m_db.
        if (m_ready.empty() && !m_opened) {
            // No second connection to be had: this one reads.
            lock.unlock();
            m_reader.join();
            return readBatch(m_db, m_till, afterSeq);
        }
        // The reader failed after opening; batches it queued before that are still handed out
        // first.
        if (m_ready.empty())
            std::rethrow_exception(m_failure);
        // `afterSeq` is not used on this path. The reader starts at 0 and goes on from each
        // batch's last entry, which is what verifyTill passes as long as it takes every batch
        // whole.
        Batch b = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        // Wakes the reader if it waits for room in the queue.
        m_changed.notify_all();
        return b;
    }

private:
    // At most this many batches wait in the queue ahead of the checker.
    static constexpr size_t kAhead = 2;

    // Runs on the reader thread. It queues batches in chain order, queues the final empty batch
    // too so that next() sees the end, and hands any exception to next() through m_failure.
    void readAhead(const store::ConnectionSettings &settings)
    {
        try {
            store::Database own(settings);
            own.open();
            {
                const std::lock_guard lock(m_mutex);
                m_opened = true;
            }
            qint64 seq = 0;
            for (;;) {
                Batch b = readBatch(own, m_till, seq);
                const bool end = b.entries.isEmpty();
                if (!end)
                    seq = b.entries.last().seq;
                {
                    std::unique_lock lock(m_mutex);
                    // Blocks while the queue is full; a stop request from the destructor also
                    // wakes it.
                    m_changed.wait(lock, [this] { return m_ready.size() < kAhead || m_stopping; });
                    if (m_stopping)
                        return;
                    m_ready.push_back(std::move(b));
                }
                m_changed.notify_all();
                if (end)
                    return;
            }
        } catch (...) {
            {
                const std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
            }
            m_changed.notify_all();
        }
    }

    store::Database &m_db;
    int m_till;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    std::exception_ptr m_failure;
    bool m_opened = false; // the reader's own connection
    bool m_stopping = false;
    std::thread m_reader; // last: it starts once the rest is made
};

// What a receipt's entry says against what its rows say; empty when they agree.
QString compareStored(const ChainContent &c, const std::optional<StoredReceipt> &stored)
{
    // An absent receipt and one with a customer row only both land here.
    if (!stored || stored->rows.isEmpty())
        return QStringLiteral("the receipt is not in the database");
    // The chain's moment shifted by its offset in minutes gives the local day and time the rows
    // hold: an offset of 120 adds 7200 seconds.
    const QDateTime local = c.moment.addSecs(qint64(c.offsetMinutes) * 60);
    qsizetype at = 0;
    bool sumSeen = false;
    qint64 vatCents = 0;
    for (const StoredRow &r : stored->rows) {
        if (r.payment != c.payment)
            return QStringLiteral("a row's payment type in the database is %1, the chain says %2").arg(r.payment).arg(c.payment);
        // The stored time is cut to whole seconds before comparing, so milliseconds in the
        // database never cause a mismatch.
        if (r.day != local.date() || !r.time.isValid() || QTime(r.time.hour(), r.time.minute(), r.time.second()) != local.time())
            return QStringLiteral("the receipt's moment in the database is %1 %2, the chain says %3")
                .arg(r.day.toString(Qt::ISODate), r.time.toString(QStringLiteral("HH:mm:ss")), local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The chain's seller goes through PadLeft(2, …) and trimming to match the form read from
        // the database.
        if (r.seller != PadLeft(2, c.seller).trimmed())
            return QStringLiteral("the seller in the database is \"%1\", the chain says \"%2\"").arg(r.seller, c.seller);
        // Exactly one sum row is allowed. Its sum must equal the chain's total, and its VAT is
        // kept for the comparison after the loop.
        if (r.type == 1) {
            if (sumSeen)
                return QStringLiteral("the database holds two sum rows");
            sumSeen = true;
            if (r.sumCents != c.total)
                return QStringLiteral("the receipt's total in the database is %1, the chain says %2").arg(money(r.sumCents), money(c.total));
            vatCents = r.vatCents;
            continue;
        }
        // Item rows are matched by position; a stored row beyond the chain's count fails here, and
        // fewer stored rows fail after the loop.
        if (at >= c.rows.size())
            return QStringLiteral("the database holds a row the chain does not (row %1)").arg(at + 1);
        const ChainRow &row = c.rows[at++];
        if (r.code != row.code || r.quantity != row.quantity || r.unitCents != row.unitCents || r.sumCents != row.sumCents
            || r.vatCode != row.vatCode)
            return QStringLiteral("row %1 in the database is %2 × %3 = %4 (%5), the chain says %6 × %7 = %8 (%9)")
                .arg(at)
                .arg(r.code + QLatin1Char(' ') + QString::number(r.quantity), money(r.unitCents), money(r.sumCents), r.vatCode,
                     row.code + QLatin1Char(' ') + QString::number(row.quantity), money(row.unitCents), money(row.sumCents), row.vatCode);
    }
    if (at != c.rows.size())
        return QStringLiteral("the chain holds %1 rows, the database %2").arg(c.rows.size()).arg(at);
    if (!sumSeen)
        return QStringLiteral("the receipt's sum row is not in the database");
    qint64 chainVat = 0;
    for (const ChainVat &v : c.vat)
        chainVat += v.vatCents;
    // VAT is compared only when the chain carries a breakdown.
    if (!c.vat.isEmpty() && chainVat != vatCents)
        return QStringLiteral("the receipt's VAT in the database is %1, the chain says %2").arg(money(vatCents), money(chainVat));
    // A missing customer row counts as "", so it agrees with a chain whose customer is empty.
    const QString customer = stored->customer.value_or(QString());
    if (customer != c.customer)
        return QStringLiteral("the customer in the database is \"%1\", the chain says \"%2\"").arg(customer, c.customer);
    return {};
}

// The receipt's own sums, and the till's totals after it.
QString checkArithmetic(const ChainContent &c, const ChainTotals &before)
{
    // The rows' sums are totalled overall and by VAT code, and the breakdown is checked against
    // them. The total must then be the cash-rounded row total, and the perpetual totals must
    // follow from those of the entry before.
    qint64 rowsTotal = 0;
    QHash<QString, qint64> byCode;
    for (const ChainRow &row : c.rows) {
        if (row.quantity * row.unitCents != row.sumCents)
            return QStringLiteral("a row's sum %1 is not %2 × %3").arg(money(row.sumCents)).arg(row.quantity).arg(money(row.unitCents));
        rowsTotal += row.sumCents;
        byCode[row.vatCode] += row.sumCents;
    }
    if (!c.vat.isEmpty()) {
        QSet<QString> seen;
        for (const ChainVat &v : c.vat) {
            if (seen.contains(v.code))
                return QStringLiteral("VAT code \"%1\" is broken down twice").arg(v.code);
            seen.insert(v.code);
            if (v.netCents + v.vatCents != v.grossCents)
                return QStringLiteral("VAT \"%1\": net and VAT do not add up to the gross").arg(v.code);
            if (byCode.value(v.code) != v.grossCents)
                return QStringLiteral("VAT \"%1\": the gross is not the sum of its rows").arg(v.code);
        }
        // Each breakdown code was already found in the rows above, unless its gross is zero. Equal
        // counts then mean no row code is left out of the breakdown.
        if (seen.size() != byCode.size())
            return QStringLiteral("the VAT breakdown leaves out a code of the rows");
    }
    // Rows summing to 1234 cents need a total of 1235; 1238 needs 1240.
    if (cashRounded(rowsTotal) != c.total)
        return QStringLiteral("the total %1 is not the rows' %2 rounded").arg(money(c.total), money(rowsTotal));
    // Before {10000, 10000, 4} with a total of -500 must give {9500, 10500, 5}: the gross takes
    // the sign, the absolute gross the magnitude, and the count one more.
    const ChainTotals after{before.gross + c.total, before.absoluteGross + std::llabs(c.total), before.count + 1};
    if (!(c.totals == after))
        return QStringLiteral("the perpetual totals do not follow from the entry before");
    return {};
}

bool dayWanted(const ChainContent &c, const ChainVerifyOptions &o)
{
    // Uses the receipt's local day; an invalid bound leaves that side open, and both bounds are
    // inclusive.
    const QDate day = c.moment.addSecs(qint64(c.offsetMinutes) * 60).date();
    return (!o.from.isValid() || day >= o.from) && (!o.to.isValid() || day <= o.to);
}

// The registered keys of the till, by the sequence of the entry that announced them; verifyTill
// compares them with non-receipt entries.
QHash<qint64, QByteArray> registeredKeys(store::Database &db, int till)
{
    QHash<qint64, QByteArray> keys;
    auto rows = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                            .arg(column("KASAVAIN", "Seq"), column("KASAVAIN", "Avain"), tableSql("KASAVAIN"), key("KASAVAIN", "KassaNo")),
                        {till});
    while (rows.next())
        keys.insert(rows.value(0).toLongLong(), rows.value(1).toString().toLatin1());
    return keys;
}

// Every receipt number of the till the database holds above `after`, up to `upTo`.
QList<int> storedNumbers(store::Database &db, int till, int after, int upTo)
{
    QList<int> numbers;
    auto rows = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ? AND %1 > ? AND %1 <= ? ORDER BY %1")
                            .arg(key("KASKUITT", "KNro"), tableSql("KASKUITT"), key("KASKUITT", "KassaNo")),
                        {till, after, upTo});
    while (rows.next())
        numbers.append(rows.value(0).toInt());
    return numbers;
}

// Thrown when the progress callback returns false; caught only in VerifyChains.
struct Stop {};

// Checks one till's chain from its first entry. At the first violation it sets `failure` and
// returns the verdict as it stands. `checked` runs on across tills so that the progress callback
// sees one count for the whole run.
TillChainVerdict verifyTill(store::Database &db, int till, const ChainVerifyOptions &o, qint64 &checked)
{
    TillChainVerdict v;
    v.till = till;
    const QHash<qint64, QByteArray> registered = registeredKeys(db, till);
    // The first entry must link to the zero hash; each accepted entry's hash becomes the link the
    // next must carry.
    QByteArray expectedPrev = ZeroHash();
    QByteArray currentKey;
    ChainTotals totals;
    qint64 seq = 0;
    // Stays -1 until the start entry sets it to the receipts kept outside the chain.
    int lastNumber = -1; // receipts up to this one are accounted for
    bool headFound = false;
    const auto fail = [&](const ChainEntry &e, const QString &why) {
        v.failure = e.number > 0 ? QStringLiteral("entry %1 (receipt %2): %3").arg(e.seq).arg(e.number).arg(why)
                                 : QStringLiteral("entry %1: %2").arg(e.seq).arg(why);
    };
    Batches batches(db, till);
    for (;;) {
        const Batch batch = batches.next(seq);
        if (batch.entries.isEmpty())
            break;
        const QHash<int, StoredReceipt> &stored = batch.stored;
        for (const ChainEntry &e : batch.entries) {
            // Entry 10 followed by 13 reports "entries 11–12 are missing"; 10 followed by 12
            // reports "entry 11 is missing".
            if (e.seq != seq + 1) {
                fail(e, seq + 1 == e.seq - 1 ? QStringLiteral("entry %1 is missing").arg(seq + 1)
                                             : QStringLiteral("entries %1–%2 are missing").arg(seq + 1).arg(e.seq - 1));
                return v;
            }
            QString why;
            const std::optional<ChainContent> c = ParseChainBytes(e.bytes, &why);
            if (!c) {
                fail(e, why);
                return v;
            }
            // The indexed columns must match the signed bytes, so seeking by column finds what the
            // bytes say.
            if (c->till != till || c->seq != e.seq || c->kind != e.kind || (e.kind == ChainKind::Receipt && c->number != e.number)) {
                fail(e, QStringLiteral("the entry's columns do not say what its bytes say"));
                return v;
            }
            if (c->prev != expectedPrev) {
                fail(e, QStringLiteral("its link to the entry before does not match (an entry changed, removed or put in)"));
                return v;
            }
            if (EntryHash(e.bytes, e.signature) != e.hash) {
                fail(e, QStringLiteral("its stored hash is not the hash of its bytes and signature"));
                return v;
            }
            if (e.seq == 1 && c->kind != ChainKind::Start) {
                fail(e, QStringLiteral("the chain does not begin with its start"));
                return v;
            }
            if (e.seq > 1 && c->kind == ChainKind::Start) {
                fail(e, QStringLiteral("a second start in the chain"));
                return v;
            }
            // Start and Restart set the key before the checks below, so they are checked against
            // their own key. A Key entry switches key only after its checks, so it must be signed
            // by the key before it.
            if (c->kind == ChainKind::Start)
                currentKey = c->key;
            if (c->kind == ChainKind::Restart) {
                v.warnings.append(QStringLiteral("entry %1: the chain goes on under a new key that signs itself (the old key was lost)").arg(e.seq));
                currentKey = c->key;
            }
            if (c->key != currentKey) {
                fail(e, QStringLiteral("signed by a key that is not the till's at this entry"));
                return v;
            }
            if (!SignatureValid(currentKey, e.bytes, e.signature)) {
                fail(e, QStringLiteral("its signature is not valid (its bytes were changed)"));
                return v;
            }
            // A Key entry must have its new key registered, other entries their own key. A missing
            // registration reads as an empty value and warns without failing.
            if (c->kind != ChainKind::Receipt && registered.value(e.seq) != (c->kind == ChainKind::Key ? c->newKey : c->key))
                v.warnings.append(QStringLiteral("entry %1: its key is not registered in the database").arg(e.seq));
            switch (c->kind) {
            case ChainKind::Start:
                v.before = c->before;
                // The start carries no receipt, so its totals must be zero.
                lastNumber = c->before;
                if (!(c->totals == ChainTotals{})) {
                    fail(e, QStringLiteral("the start's totals are not zero"));
                    return v;
                }
                break;
            case ChainKind::Key:
            case ChainKind::Restart:
                if (!(c->totals == totals)) {
                    fail(e, QStringLiteral("the perpetual totals changed without a receipt"));
                    return v;
                }
                if (c->kind == ChainKind::Key)
                    currentKey = c->newKey;
                break;
            case ChainKind::Receipt: {
                // Receipt numbers must rise strictly from the start's `before` or the receipt
                // before.
                if (c->number <= lastNumber) {
                    fail(e, QStringLiteral("its number does not follow the receipt before (%1)").arg(lastNumber));
                    return v;
                }
                const QString sums = checkArithmetic(*c, totals);
                if (!sums.isEmpty()) {
                    fail(e, sums);
                    return v;
                }
                // Receipts stored between the one before and this one without an entry.
                if (c->number > lastNumber + 1) {
                    // The first stored receipt in the gap is enough to fail.
                    for (const int number : storedNumbers(db, till, lastNumber, c->number - 1)) {
                        v.failure = QStringLiteral("receipt %1 is stored without an entry in the chain (before entry %2)").arg(number).arg(e.seq);
                        return v;
                    }
                }
                // Arithmetic is checked for every receipt; the rows are compared only for those of
                // the chosen days.
                if (dayWanted(*c, o)) {
                    const auto found = stored.constFind(c->number);
                    const QString differs = compareStored(*c, found == stored.constEnd() ? std::nullopt : std::optional<StoredReceipt>(*found));
                    if (!differs.isEmpty()) {
                        fail(e, differs);
                        return v;
                    }
                }
                lastNumber = c->number;
                ++v.receipts;
                break;
            }
            }
            // Reached only by an entry that passed every check, which then becomes the point the
            // next entry is checked from.
            totals = c->totals;
            expectedPrev = e.hash;
            seq = e.seq;
            ++v.entries;
            v.head = ChainHead{e.seq, e.hash, currentKey, totals};
            if (o.head && o.head->first == e.seq) {
                headFound = true;
                // A printed head may show a shortened hash, which is matched as a prefix after
                // lowercasing.
                if (!e.hash.startsWith(o.head->second.toLower())) {
                    fail(e, QStringLiteral("it is not the printed head %1").arg(ChainHeadText(o.head->first, o.head->second)));
                    return v;
                }
            }
            // The callback is asked every 1000 entries counted over all tills; refusing ends the
            // whole run.
            if ((++checked % 1000) == 0 && o.progress && !o.progress(checked))
                throw Stop{};
        }
    }
    // Receipts stored above the chain's last number are outside it. This is skipped when no start
    // entry was seen.
    if (lastNumber >= 0) {
        const QList<int> after = storedNumbers(db, till, lastNumber, std::numeric_limits<int>::max());
        if (!after.isEmpty()) {
            v.failure = QStringLiteral("receipt %1 is stored after the chain's last entry %2, outside it").arg(after.first()).arg(seq);
            return v;
        }
    }
    if (o.head && !headFound)
        v.failure = QStringLiteral("the chain ends at entry %1 and no longer reaches the printed head %2")
                        .arg(seq)
                        .arg(ChainHeadText(o.head->first, o.head->second));
    return v;
}

} // namespace

// Cannot-verify outranks a violation, and a violation outranks warnings: a run with warnings that
// also has a failing till returns 1.
int ChainVerifyReport::exitCode() const
{
    if (!cannotVerify.isEmpty())
        return 2;
    bool warned = !warnings.isEmpty();
    for (const TillChainVerdict &t : tills) {
        if (!t.failure.isEmpty())
            return 1;
        warned = warned || !t.warnings.isEmpty();
    }
    return warned ? 3 : 0;
}

ChainVerifyReport VerifyChains(store::Database &db, const ChainVerifyOptions &options)
{
    ChainVerifyReport report;
    // A till above 0 is checked alone, even if it has no chain; that case becomes cannot-verify
    // below.
    const QList<int> tills = options.till > 0 ? QList<int>{options.till} : tillsWithChains(db);
    if (tills.isEmpty()) {
        report.cannotVerify = QStringLiteral("the database holds no receipt chain");
        return report;
    }
    qint64 checked = 0;
    try {
        for (const int till : tills) {
            TillChainVerdict verdict = verifyTill(db, till, options, checked);
            // A till with no entries and no failure ends the run. The verdicts of tills already
            // checked stay in the report.
            if (verdict.entries == 0 && verdict.failure.isEmpty()) {
                report.cannotVerify = QStringLiteral("till %1 has no receipt chain in the database").arg(till);
                return report;
            }
            report.tills.append(verdict);
        }
    } catch (const Stop &) {
        report.cannotVerify = QStringLiteral("stopped before the end");
    }
    return report;
}

QStringList VerifySummary(const ChainVerifyReport &report)
{
    QStringList lines;
    for (const TillChainVerdict &t : report.tills) {
        QString line = QStringLiteral("till %1: %2 entries, %3 receipts").arg(t.till).arg(t.entries).arg(t.receipts);
        // Receipts numbered up to `before` are named as outside the chain rather than as a fault.
        if (t.before > 0)
            line += QStringLiteral(" (receipts up to %1 stored before the chain, outside it)").arg(t.before);
        if (t.entries > 0)
            line += QStringLiteral(", head %1").arg(ChainHeadText(t.head.seq, t.head.hash));
        line += t.failure.isEmpty() ? QStringLiteral(": verified") : QStringLiteral(": VIOLATION at ") + t.failure;
        lines.append(line);
        for (const QString &w : t.warnings)
            lines.append(QStringLiteral("  warning: ") + w);
    }
    for (const QString &w : report.warnings)
        lines.append(QStringLiteral("warning: ") + w);
    if (!report.cannotVerify.isEmpty())
        lines.append(QStringLiteral("cannot verify: ") + report.cannotVerify);
    return lines;
}

// The first pass reads the whole chain to gather every key and the sequence range of the days'
// receipts. The header is then written and the entries of that range are read again. QSaveFile
// replaces `path` only on commit, so a throw before it leaves the file as it was.
qint64 ExportChain(store::Database &db, int till, const QDate &from, const QDate &to, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    const auto write = [&](const QJsonObject &line) {
        const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        if (file.write(bytes) != bytes.size())
            throw Error(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    };
    // First the keys, so that the header names them; then the entries.
    ChainVerifyOptions wanted;
    wanted.from = from;
    wanted.to = to;
    QJsonArray keys;
    QList<ChainEntry> chosen;
    qint64 seq = 0, first = 0, last = 0;
    for (;;) {
        const QList<ChainEntry> batch = entriesAfter(db, till, seq);
        if (batch.isEmpty())
            break;
        for (const ChainEntry &e : batch) {
            seq = e.seq;
            const std::optional<ChainContent> c = ParseChainBytes(e.bytes);
            if (!c)
                throw Error(QStringLiteral("entry %1 of till %2 cannot be read: run verify").arg(e.seq).arg(till));
            // A Key entry's new key holds from the entry after it; a Start or Restart key holds
            // from that entry itself.
            if (c->kind != ChainKind::Receipt)
                keys.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(c->kind == ChainKind::Key ? c->newKey : c->key)},
                                        {QStringLiteral("from"), e.kind == ChainKind::Key ? e.seq + 1 : e.seq},
                                        {QStringLiteral("announced_by"), ChainKindName(c->kind)}});
            // The range: from the first receipt of the days to the last, every entry between.
            if (c->kind == ChainKind::Receipt && dayWanted(*c, wanted)) {
                if (first == 0)
                    first = e.seq;
                last = e.seq;
            }
        }
    }
    // Thrown before anything is written, so no file is made.
    if (first == 0)
        throw Error(QStringLiteral("till %1 has no chained receipt in those days").arg(till));
    write(QJsonObject{{QStringLiteral("format"), QStringLiteral("vadov-receipt-chain-export")},
                      {QStringLiteral("version"), 1},
                      {QStringLiteral("till"), till},
                      {QStringLiteral("hash"), QStringLiteral("SHA-256")},
                      {QStringLiteral("signature"), QStringLiteral("Ed25519")},
                      {QStringLiteral("keys"), keys},
                      {QStringLiteral("from"), from.isValid() ? from.toString(Qt::ISODate) : QString()},
                      {QStringLiteral("to"), to.isValid() ? to.toString(Qt::ISODate) : QString()},
                      {QStringLiteral("first_seq"), first},
                      {QStringLiteral("last_seq"), last}});
    qint64 count = 0;
    QByteArray lastHash;
    // Starting at first - 1 makes the first read begin at `first`.
    for (seq = first - 1; seq < last;) {
        const QList<ChainEntry> batch = entriesAfter(db, till, seq);
        if (batch.isEmpty())
            break;
        for (const ChainEntry &e : batch) {
            // Ends this batch; `seq` is now `last`, so the outer loop ends too.
            if (e.seq > last)
                break;
            seq = e.seq;
            write(QJsonObject{{QStringLiteral("seq"), e.seq},
                              {QStringLiteral("bytes"), QString::fromLatin1(e.bytes.toBase64())},
                              {QStringLiteral("signature"), QString::fromLatin1(e.signature.toBase64())},
                              {QStringLiteral("hash"), QString::fromLatin1(e.hash)}});
            lastHash = e.hash;
            ++count;
        }
    }
    // The closing line repeats the count and the last hash so that a truncated file can be told
    // apart from a whole one.
    write(QJsonObject{{QStringLiteral("end"), true}, {QStringLiteral("entries"), count}, {QStringLiteral("last_hash"), QString::fromLatin1(lastHash)}});
    if (!file.commit())
        throw Error(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    return count;
}

} // namespace vadov::till
