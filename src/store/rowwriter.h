#pragma once

#include "database.h"

#include <QStringList>
#include <QVariantList>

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

private:
    Database &m_db;
    const TableDef &m_table;
    QList<int> m_fields;
    QString m_sql;
};

// Deletes the rows whose leading fields of the lookup order equal the key; returns how many.
int DeleteByKey(Database &db, const QString &table, const QString &order, const QVariantList &key);

} // namespace vadov::store
