#pragma once

#include "store/database.h"

#include <QStringList>
#include <QTableView>

namespace vadov::store {
class TableCursor;
}

namespace vadov::dialogs {

// Reads a small code table into parallel lists by field position: the code (first field),
// the name (second) and, with FldCount 3, a third field. A window shows RetVal1List in a
// drop-down list and maps the chosen position back through RetVal0List.
class TDBKoodisto {
public:
    store::Database *Database = nullptr;
    QString TableName;
    QString IndexFieldNames;
    store::TableCursor *TblHaku = nullptr; // a cursor of the window's; one of its own when none
    bool Transliterate = false;
    int FldCount = 2;
    QStringList RetVal0List;
    QStringList RetVal1List;
    QStringList RetVal2List;

    // Loads the lists; always true. Database errors propagate after the cursor is closed,
    // with the rows read so far in the lists.
    bool Execute();
};

// A read-only data grid that also reports a right-button click.
class TDBMouseGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBMouseGrid(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnRightMouseClick(QObject *sender);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace vadov::dialogs
