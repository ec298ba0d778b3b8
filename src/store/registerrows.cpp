#include "registerrows.h"

#include "tablecursor.h"

namespace vadov::store {

void LockKey(Database &db, const QString &table, const QVariantList &key)
{
    if (db.engine() != Engine::Postgres)
        return;
    QStringList parts{table.toUpper()};
    for (const QVariant &value : key)
        parts.append(value.toString().trimmed().toUpper());
    // A lock on the key's name rather than on a row: it also covers a row not stored yet.
    db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {parts.join(QChar(0x1f))});
}

std::optional<RegisterRow> FindRegisterRow(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    TableCursor row(db, table);
    row.setIndexFieldNames(order);
    row.setBatchSize(1);
    row.open();
    if (!row.findKey(key))
        return std::nullopt;
    RegisterRow found;
    for (int i = 0; i < row.fieldCount(); ++i)
        found.values.append(row.value(i));
    found.texts = row.rowTexts();
    return found;
}

SaveOutcome SaveRegisterRow(Database &db, const RegisterRowSave &save)
{
    Transaction transaction(db);
    LockKey(db, save.table, save.key);
    TableCursor row(db, save.table);
    row.setIndexFieldNames(save.order);
    row.open();
    const bool stored = row.findKey(save.key);
    if (stored && (!save.shown || row.rowTexts() != *save.shown))
        return SaveOutcome::ChangedElsewhere;
    if (stored) {
        row.edit();
    } else {
        row.append();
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
    LockKey(db, table, key);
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
