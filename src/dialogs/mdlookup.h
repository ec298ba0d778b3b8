#pragma once

#include "lookup.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QTableView;

namespace vadov::shell {
class RadioGroup;
}
namespace vadov::store {
class Database;
}

namespace vadov::dialogs {

// The search window of a master-detail lookup: the search field and the order choices over
// the master grid, the master's detail rows in a second grid below.
class TFDBHaku : public QDialog {
    Q_OBJECT

public:
    explicit TFDBHaku(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLabel *Label1;
    QLineEdit *EdtHaku;
    shell::RadioGroup *RGJarjestys;
    QTableView *DBGridMaster;
    QTableView *DBGridDetail;
    QString value;

Q_SIGNALS:
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A lookup over two tables: the user searches the master (customers), sees its detail rows
// (their cards) and picks one; Execute hands back a field of the detail row.
class TDBMDHaku : public QObject, public SearchOptions, public shell::TranslatableComponent {
    Q_OBJECT

public:
    TDBMDHaku(const QString &objectName, QObject *parent = nullptr);

    QString MasterTableName;
    QString DetailTableName;
    QString IndexFieldNames; // the detail order whose leading fields link to the master
    QString MasterFields;    // the master fields they take their values from
    QString ValueFld;
    QStringList MasterHeaders; // "field;title" each
    QStringList DetailHeaders;

    bool Execute();

    void translateTexts(shell::TLyxLocalize &localize, const QString &windowName) override;
};

} // namespace vadov::dialogs
