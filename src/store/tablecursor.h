#pragma once

#include "database.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

namespace vadov::store {

// The one way windows reach tables: a cursor over one table in one lookup order, positioned
// on one row at a time. It reads rows in small batches, so walking a large table keeps
// memory flat, and it keeps its place by key, so it survives a reconnection to the server.
//
// A lookup order is a list of fields ("KassaNo;KNro;KRivi") or an index name ("IDXKoodi").
// Texts in a lookup order compare without regard to case and in Finnish order; key values
// for positioning and ranges are given for the leading fields of the order.
class TableCursor {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Throws DbError for a table the system does not have.
    TableCursor(Database &db, const QString &tableName);

    const TableDef &table() const { return *m_table; }
    Database &database() const { return m_db; }

    // Either one sets the lookup order; an open cursor moves to the first row of the new order.
    void setIndexFieldNames(const QString &fields);
    void setIndexName(const QString &name);
    QStringList orderFields() const;

    // Rows read at a time when the cursor is positioned: what the caller shows at once (a
    // grid's page). Walks read growing batches from there.
    void setBatchSize(int rows);

    // Reads only these fields (and those of the lookup order); the others read as NULL. A
    // cursor that shows rows in a list reads what it shows. It refuses to edit or append.
    void setReadFields(const QStringList &fields);
    bool readsAllFields() const { return m_readFields.isEmpty(); }

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Walking. Like the classic data sets: first() sets bof, last() sets eof, next() past the
    // last row sets eof and stays on the last row.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return loaded().m_eof; }
    bool bof() const { return loaded().m_bof; }
    bool isEmpty() const { return loaded().m_rows.isEmpty(); }
    bool hasRow() const { return !loaded().m_rows.isEmpty(); }

    // Exact positioning on the leading fields of the order; on failure the cursor stays put.
    bool findKey(const QVariantList &key);
    // The first row whose key is at least the given one; past the end, the last row with eof.
    void findNearest(const QVariantList &key);
    // Limits the cursor to the rows whose leading key fields lie between start and end, both
    // inclusive; the cursor moves to the first row of the range.
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    // Rows in the range (or the table).
    qint64 recordCount();

    int fieldCount() const { return static_cast<int>(m_table->fields.size()); }
    QString fieldName(int index) const { return m_table->fields.at(index).name; }
    // A field's position, for loops that read many rows; DbError for a field the table lacks.
    int fieldIndexOf(const QString &field) const { return requireField(field); }
    // Field values of the current row (or of the row being edited); an invalid QVariant for NULL.
    QVariant value(int index) const;
    QVariant value(const QString &field) const;
    // The value as text: "" for NULL, numbers in their plain form.
    QString text(const QString &field) const;
    QString text(int index) const;
    bool isNull(const QString &field) const;
    // The current row as texts in field order, in a stable form of every type.
    QStringList rowTexts() const;

    // Editing. setValue takes the field's own type or a text to be read as it; a text longer
    // than its field is refused. post() writes only the fields that were set.
    void append();
    void edit();
    void setValue(const QString &field, const QVariant &value);
    void setValue(int index, const QVariant &value);
    void setNull(const QString &field) { setValue(field, QVariant()); }
    void post();
    void cancel();
    // Deletes the current row and moves to the next one (or the previous at the end).
    void remove();

private:
    struct Row {
        qint64 rowId = 0;
        // The fields its batch read (m_columnOf), in field order; a grid's few fields need no
        // allocation of their own.
        QVarLengthArray<QVariant, 8> values;
        bool inRange = true;    // read through the range (a row this cursor wrote may lie outside it)
    };
    enum class Direction { Forward, Backward };
    // How a read limits the keys: to those equal to, at least, or after the given ones
    // (after: beyond them in the direction of the read).
    enum class Condition { None, Equal, AtLeast, After };

    int requireField(const QString &field) const;
    void requireWritable() const;
    void requireRow() const;
    void requireBrowse() const;
    void resolveOrder(const QString &nameOrFields);
    QString selectList() const;
    const QString &selectSql() const;
    void finishPost(Row row);
    QString orderBy(Direction direction) const;
    QString keyTuple(int count) const;
    QList<QVariant> keyValues(const QVariantList &key) const;
    void addRangeConditions(QStringList &conditions, QVariantList &binds, bool withStart = true, bool withEnd = true) const;
    // `keyInRange`: the condition's key is a row read through the range, so a read after it
    // needs no bound on the side it starts from. Engines seek by one lower (or upper) bound;
    // given both the range's start and the key, SQLite seeks by the start and walks every
    // row before the key again for each batch.
    const QString &fetchSql(Direction direction, Condition condition, int count, bool keyInRange = false) const;
    QList<Row> fetch(Direction direction, Condition condition, const QVariantList &conditionBinds, int limit, bool keyInRange = false);
    // The keys that a read after a row of the batch compares with: the order's, and the row
    // id where the order does not tell rows apart. Worked out only for the rows a read goes
    // on from, not for every row read.
    QVariantList afterKey(const Row &row) const;
    void readRow(const SqlResult &query, Row &row) const;
    // A field's value in a row of the batch; NULL for a field the batch did not read.
    const QVariant &batchValue(const Row &row, int field) const;
    // The current row's (or the edited row's) value, checked as value() checks it.
    const QVariant &currentValue(int index) const;
    // Rows just read, laid out as the select list reads them.
    void setBatch(QList<Row> rows, int position);
    // `columnOf`: where each field's value sits in the rows' values (-1: not read).
    void setBatch(QList<Row> rows, int position, QList<int> columnOf);
    QList<int> allColumns() const;
    // Opening does not read: the first row is read when something asks for it, so a cursor
    // opened only to find a key costs one query.
    const TableCursor &loaded() const;

    Database &m_db;
    const TableDef *m_table;
    mutable QString m_selectSql;
    mutable QHash<quint32, QString> m_fetchSql;
    QList<int> m_order;    // field positions of the lookup order
    QList<int> m_readFields; // empty: every field
    mutable QList<int> m_selected; // field positions the select list reads, in its order
    mutable QList<int> m_selectedColumnOf; // by field: its place among m_selected, or -1
    bool m_orderUnique = true;
    QList<QVariant> m_rangeStart;
    QList<QVariant> m_rangeEnd;
    bool m_ranged = false;

    State m_state = State::Inactive;
    QList<Row> m_rows; // the batch around the current row
    QList<int> m_columnOf; // by field: its place in the batch's row values, or -1
    int m_position = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_firstPending = false;

    QList<QVariant> m_editValues;
    QList<bool> m_changed;

    // Rows read at a time: small for positioning, growing while a walk goes on in one direction.
    static constexpr int kDefaultBatch = 64;
    static constexpr int kMaxBatch = 1024;
    int m_batch = kDefaultBatch;
    int m_walkBatch = kDefaultBatch;
};

// Appends one row with the given field values and posts it.
void AppendRow(Database &db, const QString &table, const QList<QPair<QString, QVariant>> &values);

} // namespace vadov::store
