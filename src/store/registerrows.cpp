/*
 * Reads, steps through, saves and deletes single register rows through a TableCursor set to a
 * lookup order. Saving and deleting run inside a Transaction that first calls LockKey, so finding
 * the row and writing it are guarded against other workstations.
 */
#include "registerrows.h"

#include "rowwriter.h"
#include "tablecursor.h"

namespace vadov::store {

void LockKey(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    if (db.engine() != Engine::Postgres)
        return;
    // The lock name joins the upper-cased table name with each trimmed, upper-cased key value,
    // separated by the 0x1f unit separator. Workstations locking the same key hash the same text
    // and so wait on each other.
    QStringList parts{table.toUpper()};
    for (const QVariant &value : key)
        parts.append(value.toString().trimmed().toUpper());
    // A lock on the key's name rather than on a row: it also covers a row not stored yet.
    db.write(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {parts.join(QChar(0x1f))});
    // After the named lock, the rows already stored under the key are also locked with FOR UPDATE.
    LockRows(db, table, order, key);
}

namespace {

RegisterRow rowOf(const TableCursor &row)
{
    RegisterRow found;
    for (int i = 0; i < row.fieldCount(); ++i)
        found.values.append(row.value(i));
    found.texts = row.rowTexts();
    return found;
}

} // namespace

std::optional<RegisterRow> NeighbourRow(Database &db, const QString &table, const QString &order, const std::optional<QVariantList> &at,
                                        bool forward)
{
    TableCursor row(db, table);
    row.setIndexFieldNames(order);
    row.setBatchSize(2);
    row.open();
    if (!at) {
        forward ? row.first() : row.last();
        if (!row.hasRow())
            return std::nullopt;
        return rowOf(row);
    }
    if (!row.findKey(*at)) {
        // Gone meanwhile: its neighbours are the rows around its place in the order.
        row.findNearest(*at);
        if (!row.hasRow())
            return std::nullopt;
        if (row.eof()) // past the end: the last row comes before its place
            return forward ? std::nullopt : std::optional<RegisterRow>(rowOf(row));
        // Moving forward, the row findNearest lands on is itself the next one after the missing
        // row's place.
        if (forward)
            return rowOf(row);
    }
    // From the found row, or backward from the nearest one after a missing row's place, one step
    // gives the neighbour.
    forward ? row.next() : row.prior();
    if (forward ? row.eof() : row.bof())
        return std::nullopt;
    return rowOf(row);
}

std::optional<RegisterRow> FindRegisterRow(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    TableCursor row(db, table);
    row.setIndexFieldNames(order);
    row.setBatchSize(1);
    row.open();
    if (!row.findKey(key))
        return std::nullopt;
    return rowOf(row);
}

SaveOutcome SaveRegisterRow(Database &db, const RegisterRowSave &save)
{
    Transaction transaction(db);
    LockKey(db, save.table, save.order, save.key);
    TableCursor row(db, save.table);
    row.setIndexFieldNames(save.order);
    row.open();
    const bool stored = row.findKey(save.key);
    // A stored row counts as changed when no row was shown or its texts differ from those shown.
    // Returning before commit writes nothing.
    if (stored && (!save.shown || row.rowTexts() != *save.shown))
        return SaveOutcome::ChangedElsewhere;
    if (stored) {
        row.edit();
    } else {
        row.append();
        // newValues are set before values, so a field named in both ends with the value from
        // values.
        for (const auto &[field, value] : save.newValues)
            row.setValue(field, value);
    }
    for (const auto &[field, value] : save.values)
        row.setValue(field, value);
    row.post();
    transaction.commit();
    return SaveOutcome::Saved;
}

bool DeleteRegisterRow(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    Transaction transaction(db);
    LockKey(db, table, order, key);
    TableCursor row(db, table);
    row.setIndexFieldNames(order);
    row.open();
    if (!row.findKey(key))
        return false;
    row.remove();
    transaction.commit();
    return true;
}

} // namespace vadov::store
