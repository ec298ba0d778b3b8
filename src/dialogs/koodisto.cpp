/*
 * Execute reads every row of a code table, in the order set by IndexFieldNames, into the three
 * parallel lists. It uses the window's cursor when TblHaku is set and a cursor of its own
 * otherwise, and it closes that cursor on the way out, even when reading throws. TDBMouseGrid is a
 * table view that cannot be edited, selects whole rows and signals the release of the right mouse
 * button.
 */
#include "koodisto.h"

#include "store/tablecursor.h"

#include <QMouseEvent>

#include <memory>

namespace vadov::dialogs {

bool TDBKoodisto::Execute()
{
    RetVal0List.clear();
    RetVal1List.clear();
    RetVal2List.clear();
    std::unique_ptr<store::TableCursor> own;
    store::TableCursor *cursor = TblHaku;
    if (!cursor) {
        own = std::make_unique<store::TableCursor>(*Database, TableName);
        cursor = own.get();
    }
    // The cursor is closed when the scope ends, whether Execute returns normally or leaves by an
    // exception.
    struct Closer {
        store::TableCursor *c;
        ~Closer() { c->close(); }
    } closer{cursor};
    cursor->close();
    cursor->setIndexFieldNames(IndexFieldNames);
    cursor->open();
    // FldCount is lowered to the table's field count and stays lowered for later calls.
    if (cursor->fieldCount() < FldCount)
        FldCount = cursor->fieldCount();
    for (cursor->first(); !cursor->eof(); cursor->next()) {
        RetVal0List.append(cursor->text(cursor->fieldName(0)));
        // RetVal1List always grows along with RetVal0List, holding empty texts when FldCount is 1,
        // so that positions in the two lists match.
        RetVal1List.append(FldCount > 1 ? cursor->text(cursor->fieldName(1)) : QString());
        if (FldCount > 2)
            RetVal2List.append(cursor->text(cursor->fieldName(2)));
    }
    return true;
}

TDBMouseGrid::TDBMouseGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TDBMouseGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT OnRightMouseClick(this);
}

} // namespace vadov::dialogs
