#pragma once

#include "banded.h"

#include "store/tablecursor.h"

#include <QVariantList>

#include <memory>

namespace vadov::reports {

// The rows of a table in one lookup order, limited to a key range, read through the table
// cursor as the report goes: one row in memory at a time, in batches from the store.
class CursorSource : public RowSource {
public:
    // With `fields`, only those are read (and the order's); the others read as NULL.
    CursorSource(store::Database &db, const QString &table, const QString &order, const QVariantList &rangeStart = {},
                 const QVariantList &rangeEnd = {}, const QStringList &fields = {});

    bool first() override;
    bool next() override;
    QVariant value(const QString &field) const override;
    // The rows of the range, counted by the store.
    qint64 size() override;

    store::TableCursor &cursor() { return m_cursor; }

private:
    store::TableCursor m_cursor;
};

// The rows of a table that belong to a parent row by one whole-number field (a receipt's rows by
// its number), for parents that come in that field's order: one cursor walks the rows once
// for all parents, so a report over many parents makes no query per parent. A parent asking
// for a number not above the last one seeks its rows instead.
class FollowingRows : public std::enable_shared_from_this<FollowingRows> {
public:
    FollowingRows(store::Database &db, const QString &table, const QString &order, const QVariantList &range,
                  QString keyField);

    std::unique_ptr<RowSource> rowsFor(const QVariant &parentKey);

private:
    class View;
    bool positionAt(qint64 key);
    bool nextWithin(qint64 key);
    qint64 currentKey() const;

    CursorSource m_rows;
    QVariantList m_range;
    QString m_keyField;
    bool m_started = false;
    bool m_atRow = false;
    qint64 m_asked = 0; // the last parent's number
};

} // namespace vadov::reports
