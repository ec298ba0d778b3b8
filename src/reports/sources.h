#pragma once

#include "banded.h"

#include "store/tablecursor.h"

#include <QVariantList>

namespace vadov::reports {

// The rows of a table in one lookup order, limited to a key range, read through the table
// cursor as the report goes: one row in memory at a time, in batches from the store.
class CursorSource : public RowSource {
public:
    CursorSource(store::Database &db, const QString &table, const QString &order, const QVariantList &rangeStart = {},
                 const QVariantList &rangeEnd = {});

    bool first() override;
    bool next() override;
    QVariant value(const QString &field) const override;

    store::TableCursor &cursor() { return m_cursor; }

private:
    store::TableCursor m_cursor;
};

} // namespace vadov::reports
