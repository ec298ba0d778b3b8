#pragma once

#include "database.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace vadov::store {

// What an insert does when a row with the same unique key is already there.
enum class OnConflict {
    Fail,    // the statement fails with the database's error
    Ignore,  // the stored row stays and nothing is written
    Replace, // the stored row takes the given values
};

// Writes rows of one table through one prepared statement: the path for saves that write
// many rows at once, without the positioning and reading of a cursor. The fields are given
// once; each row gives their values in that order, in the field's own type or as a text read
// as it, and is checked like a cursor's values (widths, types, required fields).
class RowInserter {
public:
    // Throws DbError for an unknown table or field, and for Ignore or Replace on a table
    // without a unique lookup order (the key a conflict is decided on).
    RowInserter(Database &db, const QString &table, const QStringList &fields, OnConflict conflict = OnConflict::Fail);

    // Returns whether the row was stored (with Ignore, false when its key was taken).
    bool insert(const QVariantList &values);

    // Rows written many to a statement: each row is checked at once, and up to 256 go in one
    // statement, so a receipt's rows cost a few round trips and hundreds of thousands of rows
    // in one transaction few statements. flush() writes what is left; rows still queued when
    // the inserter goes are not written. Inside a transaction the statements go with the
    // transaction's next wait for its server (Database::write).
    void queue(const QVariantList &values);
    void flush();

private:
    QVariantList storedValues(const QVariantList &values) const;

    Database &m_db;
    const TableDef &m_table;
    QList<int> m_fields;
    QString m_sql;
    QString m_columns, m_conflict;
    QVariantList m_queued;
    int m_queuedRows = 0;
};

// Rows of one table copied into another by the server, without passing through the program:
// the rows whose leading fields of the lookup order lie between the range's ends (both
// inclusive, as a cursor's range) and whose `equal` fields hold the given values (a NULL
// counts as 0 or an empty text, as the program reads it).
struct RowCopy {
    QString from, order;
    QVariantList rangeStart, rangeEnd;
    QList<QPair<QString, QVariant>> equal;
    QString to;
    QList<QPair<QString, QString>> fields;     // field of `to`, the field of `from` it takes
    QList<QPair<QString, QVariant>> constants; // field of `to`, its value in every row
};
// Returns how many rows were copied.
qint64 CopyRows(Database &db, const RowCopy &copy);

// The conditions that keep a table's rows to a cursor's range (the leading fields of the lookup
// order between two keys, both inclusive), each column qualified by `alias` when one is given,
// with the values they bind.
void AddRangeConditions(const TableDef &table, const QString &order, const QVariantList &start, const QVariantList &end, Engine engine,
                        QStringList &conditions, QVariantList &binds, const QString &alias = QString());

// The sums of number fields over the rows of a cursor's range (the leading fields of the lookup
// order between two keys), and with `rows` how many rows there are.
QList<double> SumOver(Database &db, const QString &table, const QString &order, const QVariantList &rangeStart, const QVariantList &rangeEnd,
                      const QStringList &fields, qint64 *rows = nullptr);

// Locks the rows whose leading fields of the lookup order equal the key until the transaction
// ends, against every other writer (a no-op on SQLite, whose write transaction holds the file).
void LockRows(Database &db, const QString &table, const QString &order, const QVariantList &key);

// Adds an amount to a number field of the rows with the key, in the database itself (no value
// read earlier is written back, so workstations adding at once all count); with `atLeast`,
// only where the result is not below it. Returns whether a row was changed.
bool AddToNumber(Database &db, const QString &table, const QString &order, const QVariantList &key, const QString &field, double amount,
                 std::optional<double> atLeast = std::nullopt);

// Deletes the rows whose leading fields of the lookup order equal the key; returns how many.
int DeleteByKey(Database &db, const QString &table, const QString &order, const QVariantList &key);

} // namespace vadov::store
