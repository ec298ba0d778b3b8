/*
 * Runs a lookup over two linked tables in a two-grid dialog. TFDBHaku lays out a search edit and
 * order choices above a master grid and a detail grid. It turns Escape into a rejection and Enter
 * or a double click into its picked signal. TDBMDHaku::Execute opens a cursor on each table and
 * shows each through a CursorRowsModel. Typing narrows the master cursor's range, moving to
 * another master row narrows the detail cursor to that row's link key, and picked takes ValueFld
 * from the current detail row. After the dialog closes, Execute keeps the order choice and fills
 * RetValList and Value from the detail row current at that moment.
 */
#include "mdlookup.h"

#include "lookup.h"
#include "shell/radiogroup.h"
#include "store/tablecursor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace vadov::dialogs {

namespace {

// Builds a read-only grid that selects one whole row at a time, with a fixed-width font, 20-pixel
// rows, a bold header and a last column stretched to the edge.
QTableView *grid(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setAccessibleName(accessibleName);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid instead of moving from cell to cell, so it passes between the search
    // edit and the two grids.
    g->setTabKeyNavigation(false);
    g->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFont bold = g->horizontalHeader()->font();
    bold.setBold(true);
    g->horizontalHeader()->setFont(bold);
    return g;
}

// "field;title" entries: the fields and their titles, entries without both left out.
void columnsOf(const QStringList &headers, const store::TableDef &table, QStringList &fields, QStringList &titles)
{
    for (const QString &entry : headers) {
        // The field is the text before the first ';' and the title is everything after it, so a
        // title may itself hold ';'. For example, "Nimi;Koko nimi" gives the field "Nimi" and the
        // title "Koko nimi", while "Nimi" alone has an empty title and is skipped.
        const QString field = entry.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString title = entry.section(QLatin1Char(';'), 1);
        // A field that the table does not know (fieldIndex below 0) is dropped as well, so both
        // lists only ever name real columns.
        if (field.isEmpty() || title.isEmpty() || table.fieldIndex(field) < 0)
            continue;
        fields.append(field);
        titles.append(title);
    }
}

} // namespace

TFDBHaku::TFDBHaku(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FDBHaku"));
    setWindowTitle(QStringLiteral("Haku"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("Haku"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdtHaku = new QLineEdit(Panel1);
    EdtHaku->setObjectName(QStringLiteral("EdtHaku"));
    Label1->setBuddy(EdtHaku);
    RGJarjestys = new shell::RadioGroup(QStringLiteral("RGJarjestys"), QStringLiteral("Järjestys"), Panel1);
    DBGridMaster = grid(this, "DBGridMaster", QStringLiteral("Haettavat"));
    DBGridDetail = grid(this, "DBGridDetail", QStringLiteral("Valittavat"));
    auto *search = new QVBoxLayout;
    search->addWidget(Label1);
    search->addWidget(EdtHaku);
    search->addStretch();
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(search, 1);
    top->addWidget(RGJarjestys);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(DBGridMaster, 2);
    layout->addWidget(DBGridDetail, 1);
    // Filtering these three controls lets eventFilter see their keys before they do, so Escape and
    // Enter work whichever of them has the focus.
    for (QWidget *w : {static_cast<QWidget *>(EdtHaku), static_cast<QWidget *>(DBGridMaster), static_cast<QWidget *>(DBGridDetail)})
        w->installEventFilter(this);
    // A double click on either grid picks. The handler in Execute always reads the current detail
    // row, even when the master grid was clicked.
    connect(DBGridMaster, &QTableView::doubleClicked, this, [this] { Q_EMIT picked(); });
    connect(DBGridDetail, &QTableView::doubleClicked, this, [this] { Q_EMIT picked(); });
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

// Escape rejects the dialog, and Return or Enter emits picked, in any filtered control. In the
// search edit, Up, Down, PageUp and PageDown are passed on to the master grid, so the user can
// move through the results while typing. Each handled key returns true so the control never gets
// it; every other event goes on to QDialog.
bool TFDBHaku::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT picked();
            return true;
        }
        if (watched == EdtHaku && (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
            // The same key event is delivered to the master grid synchronously, and the edit never
            // sees it.
            QApplication::sendEvent(DBGridMaster, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TDBMDHaku::TDBMDHaku(const QString &objectName, QObject *parent) : QObject(parent)
{
    setObjectName(objectName);
    RGLeft = 290;
}

bool TDBMDHaku::Execute()
{
    // Value is emptied first, so an early return or a cancelled dialog leaves it empty and makes
    // Execute return false.
    Value.clear();
    if (!Database) {
        QApplication::beep();
        return false;
    }
    TFDBHaku dialog(dialogParent);
    store::TableCursor master(*Database, MasterTableName);
    store::TableCursor detail(*Database, DetailTableName);
    master.setBatchSize(CursorRowsModel::kChunk + 1);
    detail.setBatchSize(CursorRowsModel::kChunk + 1);
    CursorRowsModel masterRows, detailRows;
    // Both models report errors over the dialog. The lambda holds the dialog by reference, which
    // lives as long as the models, since all of them are locals of Execute.
    masterRows.onError = detailRows.onError = [&](const QString &text) { report(&dialog, text); };
    // These are the master fields whose values make up the detail key, in order. Empty parts are
    // dropped, so "A;;B" gives the same two fields as "A;B".
    const QStringList links = MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // This local guarded wraps the member of the same name with the dialog as parent. From here
    // on, the lambdas below use this local.
    const auto guarded = [&](const std::function<void()> &step) { this->guarded(&dialog, step); };

    const int choice = prepareDialog(dialog, *dialog.RGJarjestys, *dialog.Panel1);

    QStringList masterFields, masterTitles, detailFields, detailTitles;
    // The detail rows of the master row the user is on.
    const auto followMaster = [&] {
        // The row is -1 when the master grid has no current index.
        const int row = dialog.DBGridMaster->currentIndex().row();
        QVariantList key;
        for (const QString &field : links)
            key.append(masterRows.fieldText(row, field));
        // With no master row or no link fields there is nothing to follow, so the detail grid is
        // emptied instead of showing rows of another master.
        if (row < 0 || key.isEmpty()) {
            detailRows.clear();
            return;
        }
        // A range with equal ends keeps just the detail rows whose leading IndexFieldNames fields
        // equal the master row's link values.
        detail.setRange(key, key);
        detail.first();
        // ValueFld and RetFldList are handed to the model along with the shown columns. The picked
        // handler and the end of Execute read them with fieldText.
        detailRows.reset(&detail, detailFields, detailTitles, QStringList{ValueFld} + RetFldList);
        dialog.DBGridDetail->resizeColumnsToContents();
        if (detailRows.rowCount() > 0)
            dialog.DBGridDetail->setCurrentIndex(detailRows.index(0, 0));
    };
    const auto applySearch = [&](const QString &text) {
        QString normalized = TLookUpDlg::NormalizeSearch(text);
        // The leading order fields fixed by the search options keep their values. The typed text
        // applies to the first order field after them.
        const QVariantList fixed = fixedRange(master.orderFields());
        // Every key that begins with the text lies between it and it followed by the highest
        // character there is; a number kept right-aligned is searched as the key it makes.
        static const QString highest = QString::fromUcs4(U"\U0010FFFF");
        const QStringList order = master.orderFields();
        // A right-aligned search needs an order field after the fixed ones and non-empty text. For
        // example, with width 6, typing "42 " is trimmed to "42" and padded to "    42", which is
        // matched exactly. Text longer than the width is cut, so "1234567" becomes "123456".
        const bool rightAligned = fixed.size() < order.size() && !normalized.isEmpty()
            && master.table().fields.at(master.table().fieldIndex(order.at(fixed.size()))).rightAligned;
        if (rightAligned) {
            const int width = master.table().fields.at(master.table().fieldIndex(order.at(fixed.size()))).width;
            normalized = normalized.trimmed().rightJustified(width, QLatin1Char(' '), true);
            master.setRange(fixed + QVariantList{normalized}, fixed + QVariantList{normalized});
        } else if (normalized.isEmpty() && fixed.isEmpty()) {
            master.cancelRange();
        } else {
            // Otherwise the range is a prefix range: "Mä" runs from "Mä" to "Mä" followed by
            // U+10FFFF. Empty text with fixed values gives every row under those values.
            master.setRange(fixed + QVariantList{normalized}, fixed + QVariantList{QString(normalized + highest)});
        }
        master.first();
        // The link fields are passed so followMaster can read them from any master row.
        masterRows.reset(&master, masterFields, masterTitles, links);
        if (masterRows.rowCount() > 0)
            dialog.DBGridMaster->setCurrentIndex(masterRows.index(0, 0));
        // The detail is followed here as well. The first search runs before the currentRowChanged
        // connection exists, and an empty result selects no row at all.
        followMaster();
    };

    // Opening errors are reported through guarded over the dialog. The dialog is still shown
    // afterwards either way.
    guarded([&] {
        // When the initial choice is past IndexList or its entry is empty, the cursor keeps its
        // own order.
        if (choice < IndexList.size() && !IndexList[choice].isEmpty())
            master.setIndexFieldNames(IndexList[choice]);
        // The detail is ordered so that its leading fields are the ones the link key is matched
        // against.
        detail.setIndexFieldNames(IndexFieldNames);
        master.open();
        detail.open();
        // Columns are checked against the definitions of the tables just opened. Header entries
        // naming unknown fields never reach the grids.
        columnsOf(MasterHeaders, master.table(), masterFields, masterTitles);
        columnsOf(DetailHeaders, detail.table(), detailFields, detailTitles);
        dialog.DBGridMaster->setModel(&masterRows);
        dialog.DBGridDetail->setModel(&detailRows);
        applySearch(QString());
        dialog.DBGridMaster->resizeColumnsToContents();
    });
    // This is connected only after the initial fill. Each later change of master row refills the
    // detail grid.
    connect(dialog.DBGridMaster->selectionModel(), &QItemSelectionModel::currentRowChanged, &dialog, [&] { guarded(followMaster); });
    // Every change of the search text narrows the master again and refollows the detail.
    connect(dialog.EdtHaku, &QLineEdit::textChanged, &dialog, [&](const QString &text) { guarded([&] { applySearch(text); }); });
    // A new order switches the master's index and starts the search over. The edit is cleared with
    // its signals blocked, so the clearing does not run a second search through textChanged.
    connect(dialog.RGJarjestys, &shell::RadioGroup::itemIndexChanged, &dialog, [&](int index) {
        guarded([&] {
            // An index below 0 (no item chosen) or an empty entry leaves the current order in
            // place.
            if (index >= 0 && index < IndexList.size() && !IndexList[index].isEmpty())
                master.setIndexFieldNames(IndexList[index]);
            const QSignalBlocker quiet(dialog.EdtHaku);
            dialog.EdtHaku->clear();
            applySearch(QString());
            dialog.EdtHaku->setFocus();
        });
    });
    // The pick takes ValueFld from the current detail row and accepts. The same happens whether
    // the pick came from Enter or from a double click on either grid.
    connect(&dialog, &TFDBHaku::picked, &dialog, [&] {
        const int row = dialog.DBGridDetail->currentIndex().row();
        dialog.value = detailRows.fieldText(row, ValueFld);
        dialog.accept();
    });
    dialog.EdtHaku->setFocus();
    dialog.exec();

    // Whether accepted or cancelled, the order choice is kept. RetValList is filled from whatever
    // detail row is current when the dialog closes.
    keepChoice(*dialog.RGJarjestys);
    const int row = dialog.DBGridDetail->currentIndex().row();
    RetValList.clear();
    for (const QString &field : RetFldList)
        RetValList.append(detailRows.fieldText(row, field));
    Value = dialog.value;
    // A cancelled dialog never sets dialog.value, so Value stays empty and Execute returns false.
    return !Value.isEmpty();
}

// The option texts are translated under the prefix "window.object.". For example, window "W" and
// object "H" give "W.H.".
void TDBMDHaku::translateTexts(shell::TLyxLocalize &localize, const QString &windowName)
{
    translateOptions(localize, windowName + QLatin1Char('.') + objectName() + QLatin1Char('.'));
}

} // namespace vadov::dialogs
