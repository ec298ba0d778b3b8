/*
 * Implements a cursor that keeps a small batch of rows around the current one and reads the next
 * batch by key. Each move either steps within m_rows or runs a keyset query, cached in m_fetchSql,
 * for the rows after the edge row's key in the lookup order. resolveOrder fixes that order and
 * whether the row id must break ties. selectList fixes which fields each row carries and where, a
 * map that setBatch copies into m_columnOf. open() runs no query: loaded() calls first() the first
 * time state is asked for. Edits fill m_editValues, and post writes the changed fields and makes
 * the written row the whole batch.
 */
#include "tablecursor.h"

#include "rowwriter.h"

#include <QSqlQuery>

#include <algorithm>

namespace vadov::store {

// m_db is a reference, so the Database must outlive the cursor.
TableCursor::TableCursor(Database &db, const QString &tableName) : m_db(db), m_table(FindTable(tableName))
{
    // Every other member dereferences m_table, so a missing table is refused here rather than
    // later.
    if (!m_table)
        throw DbError(QStringLiteral("Table %1 does not exist.").arg(tableName));
}

// An index name is tried first and a semicolon list second, so a list that happens to equal an
// index name takes that index's fields. Every field must be among keyFields(), or the whole order
// is refused. Example: "KassaNo;KNro", when no index has that name, becomes two positions with
// m_orderUnique false, so orderBy and afterKey add the row id as a tiebreaker.
void TableCursor::resolveOrder(const QString &nameOrFields)
{
    m_order.clear();
    m_orderUnique = true;
    const QString wanted = nameOrFields.trimmed();
    // A blank name leaves no order. Reads then sort by row id alone, because orderBy and afterKey
    // add it whenever m_order is empty.
    if (wanted.isEmpty())
        return;
    const IndexDef *index = m_table->findIndex(wanted);
    // SkipEmptyParts turns "A;;B" into two names; each is trimmed before lookup.
    const QStringList fields = index ? index->fields : wanted.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList keyed = m_table->keyFields();
    for (const QString &name : fields) {
        const int at = requireField(name.trimmed());
        if (!keyed.contains(m_table->fields[at].name))
            throw DbError(QStringLiteral("Table %1 has no lookup order %2.").arg(m_table->name, wanted));
        m_order.append(at);
    }
    // Only a unique index spares the row id tiebreaker; a plain field list never counts as unique.
    m_orderUnique = index && index->unique;
}

// Both statement caches name the order's columns, so both are dropped. The range is dropped too,
// because keyValues converted its values for the old order's fields.
void TableCursor::setIndexFieldNames(const QString &fields)
{
    resolveOrder(fields);
    m_selectSql.clear(); // a projection reads the order's fields too
    m_fetchSql.clear();
    m_ranged = false;
    // An open cursor rereads from the first row of the new order, lazily, through loaded().
    if (isOpen())
        m_firstPending = true;
}

void TableCursor::setIndexName(const QString &name)
{
    // resolveOrder accepts either an index name or a field list, so this is the same path.
    setIndexFieldNames(name);
}

QStringList TableCursor::orderFields() const
{
    QStringList names;
    for (const int at : m_order)
        names.append(m_table->fields[at].name);
    return names;
}

void TableCursor::setBatchSize(int rows)
{
    // Clamped to 1..kMaxBatch: 0 becomes 1 and 5000 becomes 1024. The walk size restarts from it.
    m_batch = std::clamp(rows, 1, kMaxBatch);
    m_walkBatch = m_batch;
}

void TableCursor::open()
{
    // Reopening an open cursor keeps its position. Otherwise no query runs here; m_firstPending
    // makes the next loaded() call run first().
    if (isOpen())
        return;
    m_state = State::Browse;
    m_rows.clear();
    m_position = -1;
    m_firstPending = true;
}

// It is const so that eof(), bof() and value() can call it, and it casts away const to run
// first(). first() clears m_firstPending, so the read happens once, and it can throw just as a
// direct call would.
const TableCursor &TableCursor::loaded() const
{
    if (m_firstPending) {
        auto *self = const_cast<TableCursor *>(this);
        self->first();
    }
    return *this;
}

void TableCursor::close()
{
    // The order, range, read fields and statement caches stay, so reopening reuses them.
    m_state = State::Inactive;
    m_firstPending = false;
    m_rows.clear();
    m_position = -1;
    m_eof = m_bof = true;
    m_editValues.clear();
    m_changed.clear();
}

int TableCursor::requireField(const QString &field) const
{
    const int at = m_table->fieldIndex(field);
    // fieldIndex returns a negative position for a name the table lacks.
    if (at < 0)
        throw DbError(QStringLiteral("Table %1 has no field %2.").arg(m_table->name, field));
    return at;
}

void TableCursor::requireRow() const
{
    // A newly opened cursor reads its first batch here, before the checks. A cursor that was never
    // opened, or was closed, has m_firstPending false and reads nothing.
    loaded();
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Table %1 is not open.").arg(m_table->name));
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("Table %1 has no current row.").arg(m_table->name));
}

void TableCursor::requireBrowse() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Table %1 is not open.").arg(m_table->name));
    if (m_state != State::Browse)
        throw DbError(QStringLiteral("Table %1 is being edited: post or cancel first.").arg(m_table->name));
}

// The sort columns: the key columns of the order, then the row id where the order alone
// does not tell rows apart.
QString TableCursor::keyTuple(int count) const
{
    // Columns follow the order; a count beyond the order's length adds the row id. Example: order
    // (A, B) with count 3 gives "(A, B, rowid)", and count 1 gives "A" without parentheses, which
    // matches placeholders(1). With an empty order, afterKey's single row id gives "rowid".
    QStringList columns;
    for (int i = 0; i < count && i < m_order.size(); ++i)
        columns.append(KeyColumnSql(m_table->fields[m_order[i]]));
    if (count > m_order.size())
        columns.append(RowIdSql());
    return columns.size() == 1 ? columns.first() : QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void TableCursor::setReadFields(const QStringList &fields)
{
    // Positions are checked by name. The current batch keeps its own m_columnOf until the next
    // read replaces it.
    m_readFields.clear();
    for (const QString &field : fields)
        m_readFields.append(requireField(field.trimmed()));
    m_selectSql.clear();
    m_fetchSql.clear();
}

void TableCursor::requireWritable() const
{
    // Any restriction, even one naming every field, makes append and edit refuse.
    if (!m_readFields.isEmpty())
        throw DbError(QStringLiteral("Table %1 is open for reading only.").arg(m_table->name));
}

QString TableCursor::selectList() const
{
    // The keys are not read: they follow from the values (see rowKeys), which spares the
    // server sending them and SQLite computing its folded texts for every row.
    m_selected.clear();
    // It rebuilds m_selected and m_selectedColumnOf as a side effect, so they always describe the
    // text it returns. Example: with five fields, read fields {3} and order {1}, m_selected is [1,
    // 3] and m_selectedColumnOf is [-1, 0, -1, 1, -1]. The order's fields are always read, because
    // afterKey needs them.
    m_selectedColumnOf = QList<int>(m_table->fields.size(), -1);
    for (int i = 0; i < m_table->fields.size(); ++i) {
        if (m_readFields.isEmpty() || m_readFields.contains(i) || m_order.contains(i)) {
            m_selectedColumnOf[i] = static_cast<int>(m_selected.size());
            m_selected.append(i);
        }
    }
    // The row id comes first: readRow takes it from column 0 and the fields from column 1 on.
    QStringList columns{RowIdSql()};
    for (const int at : m_selected)
        columns.append(SelectExpression(m_table->fields[at], m_db.engine()));
    return columns.join(QStringLiteral(", "));
}

const QString &TableCursor::selectSql() const
{
    // The statement is built once per cache reset, so the column map stays the one behind the
    // cached text.
    if (m_selectSql.isEmpty())
        m_selectSql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), TableSql(*m_table));
    return m_selectSql;
}

QString TableCursor::orderBy(Direction direction) const
{
    // One direction covers every column. Backward reverses the whole order, so a backward read
    // gets the nearest earlier rows first. The row id makes the order total, so a read after a key
    // never skips or repeats rows that tie.
    const QString dir = direction == Direction::Forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList columns;
    for (const int at : m_order)
        columns.append(KeyColumnSql(m_table->fields[at]) + dir);
    if (!m_orderUnique || m_order.isEmpty())
        columns.append(RowIdSql() + dir);
    return columns.join(QStringLiteral(", "));
}

QList<QVariant> TableCursor::keyValues(const QVariantList &key) const
{
    // Fewer values than the order's fields give a leading prefix; more values are refused. Each
    // value is converted by the field at the same place in the order.
    if (key.size() > m_order.size())
        throw DbError(QStringLiteral("The key has more values than the lookup order of %1 has fields.").arg(m_table->name));
    QList<QVariant> values;
    for (int i = 0; i < key.size(); ++i)
        values.append(KeyValue(m_table->fields[m_order[i]], key[i], m_db.engine()));
    return values;
}

static QString placeholders(qsizetype count)
{
    // One mark is "?", and three are "(?, ?, ?)": the same shape as keyTuple, so the row-value
    // comparison lines up.
    QStringList marks(count, QStringLiteral("?"));
    return count == 1 ? marks.first() : QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void TableCursor::addRangeConditions(QStringList &conditions, QVariantList &binds, bool withStart, bool withEnd) const
{
    if (!m_ranged)
        return;
    QStringList columns;
    for (const int at : m_order)
        columns.append(KeyColumnSql(m_table->fields[at]));
    // The text and the binds are built from the same flags, so their counts match.
    conditions.append(KeyRangeConditions(columns, m_rangeStart, m_rangeEnd, withStart, withEnd));
    binds.append(KeyRangeBinds(m_rangeStart, m_rangeEnd, withStart, withEnd));
}

const QVariant &TableCursor::batchValue(const Row &row, int field) const
{
    // The static null keeps the returned reference valid. The column comes from the batch's own
    // m_columnOf, which after a post is allColumns() and not the select list.
    static const QVariant null;
    const int column = m_columnOf.value(field, -1);
    return column < 0 ? null : row.values.at(column);
}

// Only the fields the select list reads: a grid's row of three fields out of twenty costs
// three values, not twenty.
void TableCursor::readRow(const SqlResult &query, Row &row) const
{
    // Values are appended in m_selected order, so m_selected must belong to the statement being
    // read and the row must start empty.
    row.rowId = query.value(0).toLongLong();
    row.values.reserve(m_selected.size());
    int column = 1;
    for (const int at : m_selected)
        row.values.append(FromStorage(m_table->fields[at], query.value(column++)));
}

// The statement of one kind of read, built once per order, range shape and field list: a
// walk or a keystroke then costs only binding and reading.
const QString &TableCursor::fetchSql(Direction direction, Condition condition, int count, bool keyInRange) const
{
    // Only an After read from a row that came through the range drops the bound on its starting
    // side, because that row's key already lies beyond it.
    const bool trimmed = m_ranged && keyInRange && condition == Condition::After;
    // The range's key lengths and how many leading values its two keys share (compared for equality).
    const int rangeShape = m_ranged ? 1 + static_cast<int>(m_rangeStart.size()) * 64 + static_cast<int>(m_rangeEnd.size())
            + (trimmed ? 0 : SharedKeyPrefix(m_rangeStart, m_rangeEnd)) * 2048
                                    : 0;
    // The cache key packs the read's kind: the direction in bit 0, the condition in bits 1 to 3,
    // the bind count in bits 4 to 11, and rangeShape times two plus the trimmed flag from bit 12.
    // Example: a forward After read with 3 binds and no range gives (3 << 4) | (3 << 1) = 54.
    const quint32 key = (static_cast<quint32>(rangeShape * 2 + (trimmed ? 1 : 0)) << 12) | (static_cast<quint32>(count) << 4)
        | (static_cast<quint32>(condition) << 1) | (direction == Direction::Backward ? 1u : 0u);
    auto found = m_fetchSql.constFind(key);
    if (found != m_fetchSql.cend())
        return *found;
    QStringList conditions;
    // The statement is cached without its binds; fetch rebuilds them on each call from the same
    // flags.
    QVariantList unused;
    addRangeConditions(conditions, unused, !(trimmed && direction == Direction::Forward), !(trimmed && direction == Direction::Backward));
    switch (condition) {
    case Condition::None:
        break;
    case Condition::Equal:
        conditions.append(keyTuple(count) + QStringLiteral(" = ") + placeholders(count));
        break;
    case Condition::AtLeast:
        conditions.append(keyTuple(count) + QStringLiteral(" >= ") + placeholders(count));
        break;
    case Condition::After:
        // A backward read sorts in descending order, so the rows after the key have smaller keys.
        conditions.append(keyTuple(count) + (direction == Direction::Forward ? QStringLiteral(" > ") : QStringLiteral(" < "))
                          + placeholders(count));
        break;
    }
    QString sql = selectSql();
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The limit is bound last, after the range and condition values.
    sql += QStringLiteral(" ORDER BY ") + orderBy(direction) + QStringLiteral(" LIMIT ?");
    return *m_fetchSql.insert(key, sql);
}

QList<TableCursor::Row> TableCursor::fetch(Direction direction, Condition condition, const QVariantList &conditionBinds, int limit,
                                           bool keyInRange)
{
    // Binds go in placeholder order: the range's values, then the condition's, then the limit.
    // This matches fetchSql, which adds the range conditions before the key condition.
    const QString &sql = fetchSql(direction, condition, static_cast<int>(conditionBinds.size()), keyInRange);
    const bool trimmed = m_ranged && keyInRange && condition == Condition::After;
    QVariantList binds;
    if (m_ranged)
        binds = KeyRangeBinds(m_rangeStart, m_rangeEnd, !(trimmed && direction == Direction::Forward), !(trimmed && direction == Direction::Backward));
    binds << conditionBinds << limit;
    auto query = m_db.exec(sql, binds);
    QList<Row> rows;
    rows.reserve(limit);
    while (query.next())
        readRow(query, rows.emplace_back());
    // The descending query returns the nearest rows first; reversing keeps m_rows in ascending
    // order, and callers then stand on the last row.
    if (direction == Direction::Backward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QVariantList TableCursor::afterKey(const Row &row) const
{
    QVariantList binds;
    binds.reserve(m_order.size() + 1);
    // The order's fields are always in the batch, because selectList reads them.
    for (const int at : m_order)
        binds.append(KeyValue(m_table->fields[at], batchValue(row, at), m_db.engine()));
    // The value count matches keyTuple: n values for a unique order, and n + 1 with the row id
    // otherwise.
    if (!m_orderUnique || m_order.isEmpty())
        binds.append(row.rowId);
    return binds;
}

void TableCursor::setBatch(QList<Row> rows, int position)
{
    // This is only right for rows just read through selectSql(), whose build set
    // m_selectedColumnOf.
    setBatch(std::move(rows), position, m_selectedColumnOf);
}

void TableCursor::setBatch(QList<Row> rows, int position, QList<int> columnOf)
{
    m_rows = std::move(rows);
    m_columnOf = std::move(columnOf);
    // An empty batch sets the position to -1, whatever position was given.
    m_position = m_rows.isEmpty() ? -1 : position;
}

QList<int> TableCursor::allColumns() const
{
    // The identity map, for a row that carries every field in field order.
    QList<int> columns(m_table->fields.size());
    for (int i = 0; i < columns.size(); ++i)
        columns[i] = i;
    return columns;
}

void TableCursor::first()
{
    requireBrowse();
    m_walkBatch = m_batch; // a new position: the next walk starts small
    m_firstPending = false;
    // Position 0 of the first batch; bof is always set and eof only for an empty table or range.
    setBatch(fetch(Direction::Forward, Condition::None, {}, m_batch), 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void TableCursor::last()
{
    requireBrowse();
    m_walkBatch = m_batch; // a new position: the next walk starts small
    m_firstPending = false;
    // The last batch is read backwards and then reversed, so the final row sits at the end. eof is
    // always set, and bof only when nothing was read.
    QList<Row> rows = fetch(Direction::Backward, Condition::None, {}, m_batch);
    const int position = static_cast<int>(rows.size()) - 1;
    setBatch(std::move(rows), position);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void TableCursor::next()
{
    requireBrowse();
    // A newly opened cursor reads its first row here, so next() moves it from the first row to the
    // second.
    loaded();
    if (m_rows.isEmpty()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    if (m_position + 1 < m_rows.size()) {
        ++m_position;
        m_eof = false;
        return;
    }
    // Each batch read in a walk doubles the size, 64, 128, 256, 512 up to 1024, until a
    // positioning call resets it.
    m_walkBatch = std::min(m_walkBatch * 2, kMaxBatch);
    // The read continues after the last row's key. That row's inRange lets it drop the range's
    // start bound.
    QList<Row> rows = fetch(Direction::Forward, Condition::After, afterKey(m_rows[m_position]), m_walkBatch, m_rows[m_position].inRange);
    // At the end the batch and position stay, so the cursor remains on the last row.
    if (rows.isEmpty()) {
        m_eof = true;
        return;
    }
    setBatch(std::move(rows), 0);
    m_eof = false;
}

void TableCursor::prior()
{
    requireBrowse();
    loaded();
    if (m_rows.isEmpty()) {
        m_bof = true;
        return;
    }
    m_eof = false;
    if (m_position > 0) {
        --m_position;
        m_bof = false;
        return;
    }
    // This mirrors next(): the read runs backwards from the batch's first row.
    m_walkBatch = std::min(m_walkBatch * 2, kMaxBatch);
    QList<Row> rows = fetch(Direction::Backward, Condition::After, afterKey(m_rows[m_position]), m_walkBatch, m_rows[m_position].inRange);
    if (rows.isEmpty()) {
        m_bof = true;
        return;
    }
    // The reversed rows are ascending, so the row just before the old one is the last.
    const int position = static_cast<int>(rows.size()) - 1;
    setBatch(std::move(rows), position);
    m_bof = false;
}

bool TableCursor::findKey(const QVariantList &key)
{
    requireBrowse();
    m_walkBatch = m_batch; // a new position: the next walk starts small
    const QList<QVariant> values = keyValues(key);
    // An empty key neither moves the cursor nor reads.
    if (values.isEmpty())
        return false;
    // An Equal read on a prefix takes the first row in order: a one-value key with a three-field
    // order lands on the first row with that leading value.
    QList<Row> rows = fetch(Direction::Forward, Condition::Equal, values, 1);
    // On failure the batch stays, and so does any pending first read.
    if (rows.isEmpty())
        return false;
    m_firstPending = false;
    setBatch(std::move(rows), 0);
    m_eof = m_bof = false;
    return true;
}

void TableCursor::findNearest(const QVariantList &key)
{
    requireBrowse();
    m_walkBatch = m_batch; // a new position: the next walk starts small
    const QList<QVariant> values = keyValues(key);
    // An empty key goes to the first row, and a key beyond every row goes to the last row with
    // eof.
    if (values.isEmpty()) {
        first();
        return;
    }
    QList<Row> rows = fetch(Direction::Forward, Condition::AtLeast, values, m_batch);
    if (rows.isEmpty()) {
        last();
        return;
    }
    m_firstPending = false;
    setBatch(std::move(rows), 0);
    m_eof = m_bof = false;
}

void TableCursor::setRange(const QVariantList &start, const QVariantList &end)
{
    // Both keys are converted now, by the order's fields, so fetch binds them as they are.
    m_rangeStart = keyValues(start);
    m_rangeEnd = keyValues(end);
    m_ranged = true;
    if (isOpen())
        m_firstPending = true;
}

void TableCursor::cancelRange()
{
    m_ranged = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    if (isOpen())
        m_firstPending = true;
}

// The count query ignores the batch and the state; it applies only the range.
qint64 TableCursor::recordCount()
{
    QStringList conditions;
    QVariantList binds;
    addRangeConditions(conditions, binds);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(TableSql(*m_table));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    auto query = m_db.exec(sql, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}

const QVariant &TableCursor::currentValue(int index) const
{
    if (index < 0 || index >= m_table->fields.size())
        throw DbError(QStringLiteral("Table %1 has no field number %2.").arg(m_table->name).arg(index));
    // While editing, the buffer answers without touching the batch, which may be empty during an
    // insert.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_editValues.at(index);
    requireRow();
    return batchValue(m_rows.at(m_position), index);
}

QVariant TableCursor::value(int index) const
{
    return currentValue(index);
}

QVariant TableCursor::value(const QString &field) const
{
    return value(requireField(field));
}

QString TableCursor::text(const QString &field) const
{
    return text(requireField(field));
}

QString TableCursor::text(int at) const
{
    const QVariant &v = currentValue(at);
    // Doubles get 15 significant digits, and 'g' drops trailing zeros, so 0.1 shows as "0.1". NULL
    // doubles and other types go to StableText.
    if (m_table->fields[at].type == FieldType::Double && v.isValid())
        return QString::number(v.toDouble(), 'g', 15);
    return StableText(m_table->fields[at], v);
}

bool TableCursor::isNull(const QString &field) const
{
    const QVariant v = value(field);
    // Both an invalid QVariant and a null one count as NULL.
    return !v.isValid() || v.isNull();
}

QStringList TableCursor::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_table->fields.size(); ++i)
        texts.append(StableText(m_table->fields[i], value(i)));
    return texts;
}

void TableCursor::append()
{
    requireBrowse();
    requireWritable();
    // Every field starts as an invalid QVariant and unchanged. The batch stays in place for
    // cancel().
    m_editValues = QList<QVariant>(m_table->fields.size());
    m_changed = QList<bool>(m_table->fields.size(), false);
    m_state = State::Insert;
}

void TableCursor::edit()
{
    requireBrowse();
    requireWritable();
    requireRow();
    m_editValues = QList<QVariant>(m_table->fields.size());
    for (int i = 0; i < m_table->fields.size(); ++i)
        m_editValues[i] = batchValue(m_rows.at(m_position), i);
    m_changed = QList<bool>(m_table->fields.size(), false);
    m_state = State::Edit;
}

void TableCursor::setValue(const QString &field, const QVariant &value)
{
    setValue(requireField(field), value);
}

void TableCursor::setValue(int index, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Table %1 is not in edit or insert mode.").arg(m_table->name));
    const FieldDef &field = m_table->fields.at(index);
    // Converting now reports a bad value at the field that got it, and keeps the type.
    const QVariant stored = ToStorage(field, value, m_db.engine());
    // Converting there and back leaves in the buffer the value as it will read back after the
    // post.
    m_editValues[index] = FromStorage(field, stored);
    m_changed[index] = true;
}

void TableCursor::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Table %1 is not in edit or insert mode.").arg(m_table->name));
    // Every field is checked, including those never set, so an insert that leaves a required field
    // unset is refused before anything is written.
    for (int i = 0; i < m_table->fields.size(); ++i) {
        const FieldDef &field = m_table->fields[i];
        if (field.required && (!m_editValues[i].isValid() || m_editValues[i].isNull()))
            throw DbError(QStringLiteral("Field %1 of table %2 must have a value.").arg(field.name, m_table->name));
    }
    QStringList columns;
    QVariantList binds;
    for (int i = 0; i < m_table->fields.size(); ++i) {
        // Only set fields are written; an insert that sets nothing uses DEFAULT VALUES.
        if (!m_changed[i])
            continue;
        columns.append(ColumnSql(m_table->fields[i]));
        binds.append(ToStorage(m_table->fields[i], m_editValues[i], m_db.engine()));
    }
    qint64 rowId = 0;
    if (m_state == State::Insert) {
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(TableSql(*m_table), RowIdSql())
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(TableSql(*m_table), columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")), RowIdSql());
        auto query = m_db.exec(sql, binds);
        if (!query.next())
            throw DbError(QStringLiteral("The new row of %1 was not stored.").arg(m_table->name));
        rowId = query.value(0).toLongLong();
    } else {
        // The update finds the row by its row id.
        rowId = m_rows.at(m_position).rowId;
        for (QString &column : columns)
            column += QStringLiteral(" = ?");
        // The row id is bound after the SET values, to match the WHERE placeholder that follows
        // them.
        binds.append(rowId);
        // The row comes back as stored, with what other workstations changed in the fields
        // not written here; an edit without changes just reads it.
        const QString sql = columns.isEmpty()
            ? QStringLiteral("%1 WHERE %2 = ?").arg(selectSql(), RowIdSql())
            : QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %4")
                  .arg(TableSql(*m_table), columns.join(QStringLiteral(", ")), RowIdSql(), selectList());
        auto query = m_db.exec(sql, binds);
        if (!query.next())
            throw DbError(QStringLiteral("The row of %1 was deleted by another user.").arg(m_table->name));
        Row stored;
        // requireWritable ensured that no read fields are set, so selectList read every field in
        // field order, the layout that allColumns() in finishPost describes.
        readRow(query, stored);
        finishPost(std::move(stored));
        return;
    }
    // A new row is all this cursor's own: nothing needs reading back.
    Row written;
    // A new row is built from the buffer, so any field never set holds an invalid QVariant here
    // and not a server default.
    written.rowId = rowId;
    written.values.append(m_editValues.constData(), m_editValues.size());
    finishPost(std::move(written));
}

void TableCursor::finishPost(Row row)
{
    // In a range the next read keeps both bounds, because this row's keys may lie outside the
    // range.
    row.inRange = !m_ranged; // its keys may have left the range
    m_state = State::Browse;
    m_editValues.clear();
    m_changed.clear();
    m_walkBatch = m_batch;
    m_firstPending = false;
    // The batch becomes this one row; next() and prior() then read onward from its key.
    setBatch({std::move(row)}, 0, allColumns()); // a writable cursor reads every field
    m_eof = m_bof = false;
}

void TableCursor::cancel()
{
    // The batch and position are untouched, so the cursor returns to the row it was on.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_editValues.clear();
    m_changed.clear();
}

void TableCursor::remove()
{
    requireBrowse();
    requireRow();
    // The copy keeps the deleted row's key for the reads below.
    const Row current = m_rows.at(m_position);
    auto query = m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(TableSql(*m_table), RowIdSql()), {current.rowId});
    if (query.numRowsAffected() == 0)
        throw DbError(QStringLiteral("The row of %1 was deleted by another user.").arg(m_table->name));
    // The read goes forward from the deleted key first, and backward only if nothing lies after
    // it.
    QList<Row> rows = fetch(Direction::Forward, Condition::After, afterKey(current), m_batch, current.inRange);
    if (!rows.isEmpty()) {
        setBatch(std::move(rows), 0);
        m_eof = false;
        return;
    }
    rows = fetch(Direction::Backward, Condition::After, afterKey(current), m_batch, current.inRange);
    const int position = static_cast<int>(rows.size()) - 1;
    setBatch(std::move(rows), position);
    // eof is set because nothing followed; bof is set only when the table or range is now empty.
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void AppendRow(Database &db, const QString &table, const QList<QPair<QString, QVariant>> &values)
{
    QStringList fields;
    QVariantList row;
    // The pairs split into parallel name and value lists in the given order, then one row is
    // queued and flushed.
    for (const auto &[field, value] : values) {
        fields.append(field);
        row.append(value);
    }
    // Nothing is read back: inside a transaction the row goes with its next wait.
    RowInserter inserter(db, table, fields);
    inserter.queue(row);
    inserter.flush();
}

} // namespace vadov::store
