/*
 * Reads report rows through table cursors. CursorSource wraps one cursor over an order and key
 * range. FollowingRows shares a single CursorSource among many child views: each View asks it to
 * position at its parent's key, then steps forward while the key still matches. Views keep their
 * FollowingRows alive through shared_from_this, so it must be owned by a shared_ptr.
 */
#include "sources.h"

namespace vadov::reports {

CursorSource::CursorSource(store::Database &db, const QString &table, const QString &order, const QVariantList &rangeStart,
                           const QVariantList &rangeEnd, const QStringList &fields)
    : m_cursor(db, table)
{
    m_cursor.setIndexFieldNames(order);
    if (!fields.isEmpty())
        m_cursor.setReadFields(fields);
    m_cursor.open();
    // The range is set after opening; with both start and end empty the cursor stays unlimited.
    if (!rangeStart.isEmpty() || !rangeEnd.isEmpty())
        m_cursor.setRange(rangeStart, rangeEnd);
}

bool CursorSource::first()
{
    m_cursor.first();
    return m_cursor.hasRow();
}

bool CursorSource::next()
{
    m_cursor.next();
    return !m_cursor.eof();
}

qint64 CursorSource::size()
{
    return m_cursor.recordCount();
}

QVariant CursorSource::value(const QString &field) const
{
    const int at = m_cursor.table().fieldIndex(field);
    // An unknown field, or no current row, reads as a null QVariant.
    return at < 0 || !m_cursor.hasRow() ? QVariant() : m_cursor.value(at);
}

class FollowingRows::View : public RowSource {
public:
    View(std::shared_ptr<FollowingRows> rows, qint64 key) : m_rows(std::move(rows)), m_key(key) {}
    bool first() override { return m_rows->positionAt(m_key); }
    bool next() override { return m_rows->nextWithin(m_key); }
    QVariant value(const QString &field) const override { return m_rows->m_rows.value(field); }

private:
    std::shared_ptr<FollowingRows> m_rows;
    qint64 m_key;
};

FollowingRows::FollowingRows(store::Database &db, const QString &table, const QString &order, const QVariantList &range,
                             QString keyField)
    : m_rows(db, table, order, range, range), m_range(range), m_keyField(std::move(keyField))
{
}

std::unique_ptr<RowSource> FollowingRows::rowsFor(const QVariant &parentKey)
{
    return std::make_unique<View>(shared_from_this(), parentKey.toLongLong());
}

qint64 FollowingRows::currentKey() const
{
    return m_rows.value(m_keyField).toLongLong();
}

bool FollowingRows::positionAt(qint64 key)
{
    // A parent met again or out of order (the report painted again, or another walk over the
    // same layout, such as an export between two pages of the preview): seek its rows, since
    // the walk may have passed them or even reached the end.
    if (!m_started || key <= m_asked) {
        m_started = true;
        store::TableCursor &c = m_rows.cursor();
        // Seeks with the range's values followed by the key, e.g. range {5} and key 12 give {5,
        // 12}.
        c.findNearest(m_range + QVariantList{key});
        m_atRow = c.hasRow() && !c.eof();
    }
    m_asked = key;
    // Rows below the key belong to parents that were skipped, so they are passed. A row above the
    // key means this parent has no rows.
    while (m_atRow && currentKey() < key)
        m_atRow = m_rows.next();
    return m_atRow && currentKey() == key;
}

bool FollowingRows::nextWithin(qint64 key)
{
    if (!m_atRow)
        return false;
    m_atRow = m_rows.next();
    return m_atRow && currentKey() == key;
}

} // namespace vadov::reports
