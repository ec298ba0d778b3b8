#include "sources.h"

namespace vadov::reports {

CursorSource::CursorSource(store::Database &db, const QString &table, const QString &order, const QVariantList &rangeStart,
                           const QVariantList &rangeEnd)
    : m_cursor(db, table)
{
    m_cursor.setIndexFieldNames(order);
    m_cursor.open();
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

QVariant CursorSource::value(const QString &field) const
{
    const int at = m_cursor.table().fieldIndex(field);
    return at < 0 || !m_cursor.hasRow() ? QVariant() : m_cursor.value(at);
}

} // namespace vadov::reports
