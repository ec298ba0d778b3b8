/*
 * Keeps the till's journal in a local database file beside the settings file. The file holds one
 * till_journal row per kept receipt, with its token, number, state and rows as JSON, plus the
 * highest server number seen per till and a copy of the tables the till reads while selling.
 * keep() numbers and writes a receipt through ReceiptSaver on this file, with the journal row and
 * chain entry in the same transaction. The other methods move entries between states (0 waiting, 1
 * stored, 2 refused, 3 retried) and remove old or rejected ones together with their local receipt
 * rows and chain entries.
 */
#include "tilljournal.h"

#include "receiptchain.h"

#include "store/lookups.h"
#include "store/rowwriter.h"
#include "store/schema.h"
#include "store/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vadov::till {

namespace {

// What the till reads while it sells: the look-ups, the group buttons, the receipt's VAT and
// the company rows a receipt prints; and the users, so that a workstation started while the
// database is away can log in.
const char *const kCopiedTables[] = {"KASTUOTE", "KASRYHMA", "KASALV", "MYYJA", "YRITYS", "VALUUTTA", "POSTINRO", "KAYTTAJA"};

// Moments are stored as text in this form; running from year to milliseconds, it compares as text
// in time order, which prune relies on.
const QString kMoment = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
// entryOf reads these columns by position, so every SELECT feeding it uses this list.
const QString kEntryColumns = QStringLiteral("id, till, number, token, sold_at, payment, seller_number, seller_name, customer, "
                                             "receipt_rows, state, reason, printed_number, slip_due");

QJsonObject customerJson(const ReceiptCustomer &c)
{
    return {{"number", c.number}, {"name", c.name}, {"address1", c.address1}, {"address2", c.address2},
            {"postCode", c.postCode}, {"postOffice", c.postOffice}};
}

ReceiptCustomer customerOf(const QJsonObject &o)
{
    return {o.value("number").toString(), o.value("name").toString(), o.value("address1").toString(),
            o.value("address2").toString(), o.value("postCode").toString(), o.value("postOffice").toString()};
}

// Amounts travel as JSON numbers, which keep every bit of a double.
QJsonArray rowsJson(const QList<ReceiptRow> &rows)
{
    QJsonArray all;
    for (const ReceiptRow &r : rows)
        all.append(QJsonObject{{"code", r.code}, {"name", r.name}, {"quantity", r.quantity}, {"unitPrice", r.unitPrice},
                               {"total", r.total}, {"vat", r.vat}, {"vatCode", r.vatCode}});
    return all;
}

// Missing keys read back as empty strings or zero, so a malformed entry yields empty fields rather
// than failing.
QList<ReceiptRow> rowsOf(const QJsonArray &all)
{
    QList<ReceiptRow> rows;
    for (const QJsonValue &value : all) {
        const QJsonObject o = value.toObject();
        ReceiptRow r;
        r.code = o.value("code").toString();
        r.name = o.value("name").toString();
        r.quantity = o.value("quantity").toInt();
        r.unitPrice = o.value("unitPrice").toDouble();
        r.total = o.value("total").toDouble();
        r.vat = o.value("vat").toDouble();
        r.vatCode = o.value("vatCode").toString();
        rows.append(r);
    }
    return rows;
}

QString compact(const QJsonValue &value)
{
    // Anything that is not an array is taken as an object; a non-object value gives "{}".
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Thrown out of a copy that was asked to stop: its transaction is rolled back.
struct CopyStopped {};

// Copies every row of a table of the shared database into the same table here, in bulk.
void copyTable(store::Database &from, store::Database &to, const store::TableDef &table, const std::function<bool()> &stopped)
{
    QStringList names, columns;
    for (const store::FieldDef &field : table.fields) {
        names.append(field.name);
        // Each column is read with the server engine's select expression and converted back by
        // FromStorage below.
        columns.append(store::SelectExpression(field, from.engine()));
    }
    // The target table is emptied inside the caller's transaction, so a stopped copy leaves the
    // previous contents.
    to.exec(QStringLiteral("DELETE FROM %1").arg(store::TableSql(table)));
    store::RowInserter writer(to, table.name, names);
    auto rows = from.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), store::TableSql(table)));
    for (qint64 row = 1; rows.next(); ++row) {
        // The stop request is checked every 1000 rows, at rows 1000, 2000 and so on.
        if (stopped && row % 1000 == 0 && stopped())
            throw CopyStopped{};
        QVariantList values;
        values.reserve(names.size());
        for (qsizetype i = 0; i < table.fields.size(); ++i)
            values.append(store::FromStorage(table.fields[i], rows.value(static_cast<int>(i))));
        writer.queue(values);
    }
    writer.flush();
}

} // namespace

QString TillJournal::PathBeside(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    // E.g. "C:/x/kassa.ini" gives "C:/x/kassa-till.db"; completeBaseName drops only the last
    // suffix.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-till.db"));
}

TillJournal::TillJournal(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    store::ConnectionSettings settings;
    settings.transport = Transport::Com;
    settings.serverName = info.absolutePath();
    settings.alias = info.completeBaseName();
    // Commits wait for the disk; markStored relaxes this for its single update.
    settings.durable = true;
    settings.lockTimeoutSeconds = 30; // a copy being refreshed holds the file for a moment
    m_db = std::make_unique<store::Database>(settings);
    m_db->open();
    // Runs on every open: existing tables are kept, and only a missing slip_due column is added.
    makeTables();
}

TillJournal::~TillJournal() = default;

void TillJournal::makeTables()
{
    // UNIQUE (till, number) allows one entry per number of a till, and the unique token makes a
    // second keep of one sale fail rather than duplicate it.
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS till_journal ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, till INTEGER NOT NULL, number INTEGER NOT NULL, "
                              "token TEXT NOT NULL UNIQUE, sold_at TEXT NOT NULL, payment INTEGER NOT NULL, "
                              "seller_number TEXT NOT NULL, seller_name TEXT NOT NULL, customer TEXT NOT NULL, "
                              "receipt_rows TEXT NOT NULL, state INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '', "
                              "printed_number INTEGER NOT NULL DEFAULT 0, slip_due INTEGER NOT NULL DEFAULT 0, "
                              "UNIQUE (till, number))"));
    // A journal of an earlier version: its receipts were printed as they were kept.
    bool slipColumn = false;
    for (auto columns = m_db->exec(QStringLiteral("PRAGMA table_info(till_journal)")); columns.next();)
        slipColumn = slipColumn || columns.value(1).toString() == QLatin1String("slip_due");
    if (!slipColumn)
        m_db->exec(QStringLiteral("ALTER TABLE till_journal ADD COLUMN slip_due INTEGER NOT NULL DEFAULT 0"));
    // till_numbering holds per till the highest server number known, which keep counts on from;
    // till_copy has a single row, id 1, with the copy's moment.
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS till_numbering (till INTEGER PRIMARY KEY, last_seen INTEGER NOT NULL)"));
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS till_copy (id INTEGER PRIMARY KEY CHECK (id = 1), made TEXT NOT NULL)"));
}

void TillJournal::refreshCopy(store::Database &server, int till, const std::function<bool()> &stopped)
{
    // Read where the numbering stands first: a receipt stored after this look only raises it.
    const int counter = till > 0 ? store::ReceiptCounter(server, till) : 0;
    // All copied tables, the password masking and the copy's moment commit together; an early
    // return leaves nothing committed.
    store::Transaction transaction(*m_db);
    try {
        for (const char *name : kCopiedTables) {
            // Also checked between tables, so a stop there discards the tables already copied.
            if (stopped && stopped())
                return;
            copyTable(server, *m_db, *store::FindTable(QString::fromLatin1(name)), stopped);
        }
    } catch (const CopyStopped &) {
        return;
    }
    // Only enciphered passwords are kept here: a password stored in the clear (written by an
    // old program of the family) does not leave the database, and its user logs in online
    // ("z#!" is no cipher text: nothing typed matches it).
    const store::TableDef &users = *store::FindTable(QStringLiteral("KAYTTAJA"));
    const QString password = store::ColumnSql(users.fields[users.fieldIndex(QStringLiteral("Salasana"))]);
    m_db->exec(QStringLiteral("UPDATE %1 SET %2 = 'z#!' WHERE COALESCE(substr(%2, 1, 2), '') <> 'z#'").arg(store::TableSql(users), password));
    // The upsert keeps the one till_copy row at id 1.
    m_db->exec(QStringLiteral("INSERT INTO till_copy (id, made) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET made = excluded.made"),
               {QDateTime::currentDateTime().toString(kMoment)});
    transaction.commit();
    // The counter read before the copy is noted only after the commit; a till of 0 or less skips
    // both the read and the note.
    if (till > 0)
        noteServerNumber(till, counter);
}

std::optional<QDateTime> TillJournal::copyMade()
{
    auto made = m_db->exec(QStringLiteral("SELECT made FROM till_copy WHERE id = 1"));
    if (!made.next())
        return std::nullopt;
    // A stored moment that does not parse gives an invalid QDateTime, not nullopt.
    return QDateTime::fromString(made.value(0).toString(), kMoment);
}

void TillJournal::noteServerNumber(int till, int number)
{
    // MAX keeps last_seen from going back: noting 40 after 45 leaves 45.
    m_db->exec(QStringLiteral("INSERT INTO till_numbering (till, last_seen) VALUES (?, ?) "
                              "ON CONFLICT (till) DO UPDATE SET last_seen = MAX(last_seen, excluded.last_seen)"),
               {till, number});
}

int TillJournal::lastServerNumber(int till)
{
    auto seen = m_db->exec(QStringLiteral("SELECT last_seen FROM till_numbering WHERE till = ?"), {till});
    // A till never noted counts as 0.
    return seen.next() ? seen.value(0).toInt() : 0;
}

SavedReceipt TillJournal::keep(const Sale &sale, int lastKnown, const SavedReceipt *numbered, ChainWriter *chain,
                               store::Database *shared, EntryAhead *ahead)
{
    const int till = sale.till;
    // The same sale pressed again: it was kept once and keeps its number.
    if (const std::optional<Entry> kept = entry(sale.receipt.token()))
        return savedReceipt(*kept);
    // The saver writes into this file itself, so the receipt's rows are here for printing and
    // look-ups while it waits.
    ReceiptSaver saver(*m_db, till);
    saver.setTracking(false);
    // Online the receipt arrives already numbered from the server's save; away, it is worked out
    // here.
    SavedReceipt saved = numbered ? *numbered
                                  : saver.Prepare(sale.receipt, sale.payment, sale.sellerNumber, sale.sellerName, sale.customer, sale.now);
    saved.waiting = true;
    // Away, the number is one past the highest of the noted server number, the caller's last
    // stored, the journal's own entries and this file's counter: noted 40, last stored 42, journal
    // 43, counter 41 give 44.
    const auto next = [&] {
        if (numbered)
            return numbered->number;
        auto journaled = m_db->exec(QStringLiteral("SELECT COALESCE(MAX(number), 0) FROM till_journal WHERE till = ?"), {till});
        const int highest = journaled.next() ? journaled.value(0).toInt() : 0;
        return 1 + std::max({lastServerNumber(till), lastKnown, highest, store::ReceiptCounter(*m_db, till)});
    };
    // Runs inside StoreNumbered's transaction once the rows are written, so journal row, local
    // rows and chain entry commit or fail together. Null seller strings become empty because those
    // columns are NOT NULL.
    const auto journal = [&](int kept) {
        m_db->exec(QStringLiteral("INSERT INTO till_journal (till, number, token, sold_at, payment, seller_number, seller_name, "
                                  "customer, receipt_rows, slip_due) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {till, kept, sale.receipt.token(), sale.now.toString(kMoment), static_cast<int>(sale.payment),
                    sale.sellerNumber.isNull() ? QStringLiteral("") : sale.sellerNumber,
                    sale.sellerName.isNull() ? QStringLiteral("") : sale.sellerName, compact(customerJson(sale.customer)),
                    compact(rowsJson(sale.receipt.rows())),
                    sale.slipDue ? 1 : 0});
        if (chain) {
            // The chain entry is signed with the number this keep gives.
            SavedReceipt signedAs = saved;
            signedAs.number = kept;
            chain->append(*m_db, signedAs, shared, ahead);
        }
    };
    saved.number = saver.StoreNumbered(sale.receipt, saved, next, journal);
    return saved;
}

std::optional<TillJournal::Entry> TillJournal::entry(const QString &token)
{
    auto row = m_db->exec(QStringLiteral("SELECT %1 FROM till_journal WHERE token = ?").arg(kEntryColumns), {token});
    if (!row.next())
        return std::nullopt;
    return entryOf(row);
}

SavedReceipt TillJournal::savedReceipt(const Entry &kept)
{
    ReceiptSaver saver(*m_db, kept.till);
    // Totals and VAT are worked out again from the kept rows; the number comes from the entry, and
    // any state other than stored counts as waiting.
    SavedReceipt saved = saver.Prepare(Receipt::Restored(kept.token, kept.rows), kept.payment, kept.sellerNumber, kept.sellerName,
                                       kept.customer, kept.soldAt);
    saved.number = kept.number;
    saved.waiting = kept.state != State::Stored;
    return saved;
}

namespace {
// The receipt's rows in this file, which printing and the look-ups read while it waits.
void removeLocalRows(store::Database &db, int till, int number)
{
    // Each of the three tables is matched on its KassaNo and KNro columns.
    for (const char *name : {"KASKUITT", "KASASI", "KASTALLE"}) {
        const store::TableDef &table = *store::FindTable(QString::fromLatin1(name));
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                    .arg(store::TableSql(table), store::ColumnSql(table.fields[table.fieldIndex(QStringLiteral("KassaNo"))]),
                         store::ColumnSql(table.fields[table.fieldIndex(QStringLiteral("KNro"))])),
                {till, number});
    }
}
// A receipt's chain entry: one never stored (`keepHead` false: it is the head, and goes), or
// one stored and no longer needed here, unless the chain goes on from it.
void removeChainEntry(store::Database &db, int till, int number, bool keepHead)
{
    // No entry for that number leaves the chain untouched.
    const std::optional<ChainEntry> entry = ChainEntryOf(db, till, number);
    if (!entry)
        return;
    if (keepHead) {
        const std::optional<ChainHead> head = ReadChainHead(db, till);
        if (head && head->seq == entry->seq)
            return;
    }
    const store::TableDef &table = *store::FindTable(QStringLiteral("KASKETJU"));
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                .arg(store::TableSql(table), store::KeyColumnSql(table.fields[table.fieldIndex(QStringLiteral("KassaNo"))]),
                     store::KeyColumnSql(table.fields[table.fieldIndex(QStringLiteral("Seq"))])),
            {till, entry->seq});
}
} // namespace

void TillJournal::forget(const QString &token)
{
    const std::optional<Entry> kept = entry(token);
    if (!kept)
        return;
    // Journal row, local rows and chain entry go in one transaction, so a failure removes none of
    // them.
    store::Transaction transaction(*m_db);
    m_db->exec(QStringLiteral("DELETE FROM till_journal WHERE id = ?"), {kept->id});
    removeLocalRows(*m_db, kept->till, kept->number);
    removeChainEntry(*m_db, kept->till, kept->number, false);
    transaction.commit();
}

void TillJournal::markPrinted(const QString &token)
{
    // The slip_due condition makes a repeated call, or an unknown token, change nothing.
    m_db->exec(QStringLiteral("UPDATE till_journal SET slip_due = 0 WHERE token = ? AND slip_due <> 0"), {token});
}

QList<TillJournal::Entry> TillJournal::slipsDue(int till)
{
    QList<Entry> due;
    // In number order, so slips come out in the order the receipts were numbered.
    auto rows = m_db->exec(QStringLiteral("SELECT %1 FROM till_journal WHERE till = ? AND slip_due <> 0 ORDER BY number").arg(kEntryColumns),
                           {till});
    while (rows.next())
        due.append(entryOf(rows));
    return due;
}

int TillJournal::prune(const QDateTime &before)
{
    QList<QPair<int, int>> gone;
    // Only stored entries whose slip is not due and that were sold before the cut-off go.
    auto old = m_db->exec(QStringLiteral("SELECT till, number FROM till_journal WHERE state = 1 AND slip_due = 0 AND sold_at < ?"),
                          {before.toString(kMoment)});
    while (old.next())
        gone.append({old.value(0).toInt(), old.value(1).toInt()});
    // Nothing to prune returns 0 without opening a transaction.
    if (gone.isEmpty())
        return 0;
    store::Transaction transaction(*m_db);
    for (const auto &[till, number] : std::as_const(gone)) {
        // Where the numbering stood is remembered without the receipt.
        noteServerNumber(till, number);
        // The unique key makes (till, number) one row.
        m_db->exec(QStringLiteral("DELETE FROM till_journal WHERE till = ? AND number = ?"), {till, number});
        removeLocalRows(*m_db, till, number);
        removeChainEntry(*m_db, till, number, true);
    }
    transaction.commit();
    return static_cast<int>(gone.size());
}

QList<TillJournal::Entry> TillJournal::entries(bool pendingOnly)
{
    QList<Entry> all;
    // pendingOnly takes states 0 and 3, the same set pendingCount counts; entries come in the
    // order kept.
    auto rows = m_db->exec(QStringLiteral("SELECT %1 FROM till_journal %2 ORDER BY id")
                               .arg(kEntryColumns, pendingOnly ? QStringLiteral("WHERE state IN (0, 3)") : QString()));
    while (rows.next())
        all.append(entryOf(rows));
    return all;
}

TillJournal::Entry TillJournal::entryOf(store::SqlResult &row)
{
    Entry e;
    e.id = row.value(0).toLongLong();
    e.till = row.value(1).toInt();
    e.number = row.value(2).toInt();
    e.token = row.value(3).toString();
    e.soldAt = QDateTime::fromString(row.value(4).toString(), kMoment);
    // Out-of-range stored values are clamped: a payment of 7 reads as 4, a state of -1 as 0.
    e.payment = static_cast<PaymentType>(std::clamp(row.value(5).toInt(), 0, 4));
    e.sellerNumber = row.value(6).toString();
    e.sellerName = row.value(7).toString();
    // Malformed JSON gives an empty object or array, so an empty customer or no rows.
    e.customer = customerOf(QJsonDocument::fromJson(row.value(8).toString().toUtf8()).object());
    e.rows = rowsOf(QJsonDocument::fromJson(row.value(9).toString().toUtf8()).array());
    e.state = static_cast<State>(std::clamp(row.value(10).toInt(), 0, 3));
    e.reason = row.value(11).toString();
    e.printedNumber = row.value(12).toInt();
    e.slipDue = row.value(13).toInt() != 0;
    return e;
}

int TillJournal::pendingCount(int till)
{
    // A till of 0 or less counts pending entries of every till.
    auto count = till > 0 ? m_db->exec(QStringLiteral("SELECT COUNT(*) FROM till_journal WHERE state IN (0, 3) AND till = ?"), {till})
                          : m_db->exec(QStringLiteral("SELECT COUNT(*) FROM till_journal WHERE state IN (0, 3)"));
    return count.next() ? count.value(0).toInt() : 0;
}

int TillJournal::refusedCount()
{
    auto count = m_db->exec(QStringLiteral("SELECT COUNT(*) FROM till_journal WHERE state = 2"));
    return count.next() ? count.value(0).toInt() : 0;
}

void TillJournal::markStored(const QString &token, int number)
{
    // The file's commits wait for the disk; this one need not. The entry keeps its number, so
    // the journal's numbering knows it without a note.
    m_db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    try {
        // Token and number must both match, so an entry renumbered since it was kept is not
        // marked.
        m_db->exec(QStringLiteral("UPDATE till_journal SET state = 1, reason = '' WHERE token = ? AND number = ?"), {token, number});
    } catch (const Error &) {
        // The disk setting is restored on failure too, so later commits wait for the disk again.
        m_db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
        throw;
    }
    m_db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void TillJournal::markStored(const QList<QPair<qint64, int>> &stored)
{
    if (stored.isEmpty())
        return;
    // All marks and numbering notes commit together.
    store::Transaction transaction(*m_db);
    for (const auto &[id, number] : stored) {
        int till = 0;
        {
            // The inner block closes the RETURNING result before noteServerNumber runs; an unknown
            // id gives till 0 and no note.
            auto entry = m_db->exec(QStringLiteral("UPDATE till_journal SET state = 1, reason = '' WHERE id = ? RETURNING till"), {id});
            till = entry.next() ? entry.value(0).toInt() : 0;
        }
        if (till > 0)
            noteServerNumber(till, number);
    }
    transaction.commit();
}

void TillJournal::markRefused(qint64 id, const QString &reason)
{
    m_db->exec(QStringLiteral("UPDATE till_journal SET state = 2, reason = ? WHERE id = ?"), {reason, id});
}

void TillJournal::markBlocked(qint64 id, const QString &reason)
{
    // Only the reason changes; the entry keeps its state.
    m_db->exec(QStringLiteral("UPDATE till_journal SET reason = ? WHERE id = ?"), {reason, id});
}

int TillJournal::retryRefused()
{
    // Returns how many refused entries became state 3, which pendingCount and entries(true) count
    // as pending.
    return m_db->exec(QStringLiteral("UPDATE till_journal SET state = 3 WHERE state = 2")).numRowsAffected();
}

// Gives the till's waiting entries the numbers after counter in their old order: counter 50 with
// waiting 41 and 43 gives 51 and 52.
int TillJournal::renumber(int till, int counter, ChainWriter *chain, qint64 storedHeadSeq)
{
    store::Transaction transaction(*m_db);
    QList<std::pair<qint64, int>> waiting; // id, number
    {
        auto rows = m_db->exec(QStringLiteral("SELECT id, number FROM till_journal WHERE till = ? AND state = 0 ORDER BY number"), {till});
        while (rows.next())
            waiting.append({rows.value(0).toLongLong(), rows.value(1).toInt()});
    }
    // Out of the way first, so that no new number meets an old one on the unique key.
    m_db->exec(QStringLiteral("UPDATE till_journal SET number = -number, "
                              "printed_number = CASE WHEN printed_number = 0 THEN number ELSE printed_number END "
                              "WHERE till = ? AND state = 0"),
               {till});
    // The negation above also copied each entry's number into printed_number once; an entry
    // renumbered before keeps its earlier printed_number.
    int number = counter;
    QHash<int, int> numbers;
    for (const auto &[id, old] : std::as_const(waiting)) {
        m_db->exec(QStringLiteral("UPDATE till_journal SET number = ?, reason = '' WHERE id = ?"), {++number, id});
        // Old-to-new numbers, for re-signing the chain entries.
        numbers.insert(old, number);
    }
    // Notes the last number given, or counter itself when nothing waited.
    noteServerNumber(till, number);
    // The receipts' entries say their new numbers, signed again.
    if (chain)
        chain->renumber(*m_db, till, storedHeadSeq, numbers);
    transaction.commit();
    return static_cast<int>(waiting.size());
}

} // namespace vadov::till
