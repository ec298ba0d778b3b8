/*
 * CursorRowsModel shows an open table cursor in a grid. It reads kChunk rows at a time as the view
 * asks for more and keeps the fields it needs as text. TFHaku is the search window; its event
 * filter handles Escape, Enter and the arrow keys. SearchOptions holds the settings that lookups
 * share and turns them into the window's captions, order choices and size. TLookUpDlg::Execute
 * runs run under guarded, which opens a cursor on TableName and hands it to the model. run then
 * calls applySearch and applyOrder again whenever the search text or the order changes; both
 * narrow the cursor and call restart.
 */
#include "lookup.h"

#include "shell/radiogroup.h"

#include "core/money.h"
#include "core/numbers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QVBoxLayout>

namespace vadov::dialogs {

// CursorRowsModel ------------------------------------------------------------------------

CursorRowsModel::CursorRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

void CursorRowsModel::clear()
{
    beginResetModel();
    m_cursor = nullptr;
    m_columns.clear();
    m_kept.clear();
    m_rows.clear();
    m_atEnd = true;
    endResetModel();
}

// Field names are turned into positions once. Names the table lacks are dropped, so there can be
// fewer columns than fields given, and headers are still paired with columns by position.
void CursorRowsModel::reset(store::TableCursor *cursor, const QStringList &fields, const QStringList &headers,
                            const QStringList &kept)
{
    beginResetModel();
    m_cursor = cursor;
    m_columns.clear();
    m_kept.clear();
    m_headers = headers;
    for (const QString &field : fields) {
        const int at = cursor->table().fieldIndex(field.trimmed());
        if (at >= 0)
            m_columns.append(at);
    }
    // The kept positions start with the shown columns, and the extra kept fields are added without
    // repeats.
    m_kept = m_columns;
    for (const QString &field : kept) {
        const int at = cursor->table().fieldIndex(field.trimmed());
        if (at >= 0 && !m_kept.contains(at))
            m_kept.append(at);
    }
    m_rows.clear();
    // At end when the cursor has no current row or is past its end; otherwise the first chunk is
    // read at once, so the grid is filled when first shown.
    m_atEnd = !cursor->hasRow() || cursor->eof();
    endResetModel();
    if (canFetchMore({}))
        fetchMore({});
}

// Reads the rows again from wherever the cursor now stands, after its range or order has changed;
// columns and headers stay as they were.
void CursorRowsModel::restart()
{
    beginResetModel();
    m_rows.clear();
    // If asking the cursor throws, the reset is still ended before the exception goes on, so the
    // view is never left inside a reset and shows no rows.
    try {
        m_atEnd = !m_cursor || !m_cursor->hasRow() || m_cursor->eof();
    } catch (const Error &) {
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
    if (canFetchMore({}))
        fetchMore({});
}

int CursorRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CursorRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CursorRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Rows are stored by field position, not by column, so the column is first mapped to its
    // field.
    const int field = m_columns.at(index.column());
    const store::FieldType type = m_cursor->table().fields.at(field).type;
    // Every type except text, date, time, date-time and boolean counts as a number and is
    // right-aligned.
    const bool number = type != store::FieldType::Text && type != store::FieldType::Date && type != store::FieldType::Time
        && type != store::FieldType::DateTime && type != store::FieldType::Boolean;
    if (role == Qt::TextAlignmentRole)
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const QString &text = m_rows.at(index.row()).at(field);
    if (type == store::FieldType::Double && !text.isEmpty()) {
        // Amounts with the decimal comma and at least two decimals; factors keep theirs.
        const double value = text.toDouble();
        const QString twoDecimals = FormatDecimal(value, 2);
        // A value with no digits beyond cents, for example 12.5, is shown through FormatDecimal
        // with two decimals. One with more, for example 0.125, keeps its stored digits with the
        // point turned into a comma: "0,125".
        return RoundCents(value) == value ? twoDecimals : QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return text;
}

QVariant CursorRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    return {};
}

bool CursorRowsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_cursor;
}

void CursorRowsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QStringList> chunk;
    try {
        // Each call reads at most kChunk rows. Each row is a list as wide as the cursor's field
        // count, filled only at the kept positions, and the rest stay empty.
        for (int i = 0; i < kChunk && !m_cursor->eof(); ++i) {
            QStringList texts(m_cursor->fieldCount());
            for (const int f : std::as_const(m_kept))
                texts[f] = m_cursor->text(f);
            chunk.append(texts);
            m_cursor->next();
        }
        m_atEnd = m_cursor->eof();
    } catch (const Error &e) {
        // Called by the view while it scrolls: no exception may leave here.
        m_atEnd = true;
        // The handler is queued, so it runs from the event loop after the view's fetch returns. It
        // is checked again when it runs, because it may have been cleared by then.
        if (onError)
            QMetaObject::invokeMethod(this, [this, text = e.message()] { if (onError) onError(text); }, Qt::QueuedConnection);
    }
    // An empty chunk inserts nothing, since beginInsertRows needs a last row no lower than the
    // first. Rows read before an error are still inserted.
    if (chunk.isEmpty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(chunk.size()) - 1);
    m_rows.append(chunk);
    endInsertRows();
}

QString CursorRowsModel::fieldText(int row, const QString &field) const
{
    // Empty for no cursor, or for a row outside the loaded ones, which includes -1 when the grid
    // has no current row.
    if (!m_cursor || row < 0 || row >= m_rows.size())
        return QString();
    const int at = m_cursor->table().fieldIndex(field);
    // A field that exists but was not kept reads as the empty text left in its slot.
    return at < 0 ? QString() : m_rows.at(row).at(at);
}

// TFHaku ---------------------------------------------------------------------------------

TFHaku::TFHaku(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FHaku"));
    setWindowTitle(QStringLiteral("Tietokantahaku"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("Haku"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdtHaku = new QLineEdit(Panel1);
    EdtHaku->setObjectName(QStringLiteral("EdtHaku"));
    Label1->setBuddy(EdtHaku);
    RGJarjestys = new shell::RadioGroup(QStringLiteral("RGJarjestys"), QStringLiteral("Järjestys"), Panel1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the grid instead of moving between its cells.
    DBGrid1->setTabKeyNavigation(false);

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
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    // Both the search field and the grid go through eventFilter below, so Escape and Enter work
    // from either one.
    EdtHaku->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { Q_EMIT picked(); });
}

bool TFHaku::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Enter only signals; the handler in run accepts the dialog only when the grid has a
        // current row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT picked();
            return true;
        }
        // Arrow keys in the search field move in the grid, so a cashier need not switch.
        if (watched == EdtHaku && (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
            // The same key event is forwarded to the grid and then swallowed here.
            QApplication::sendEvent(DBGrid1, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFHaku::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // onActivated runs on the first show only, not when the window is shown again.
    if (!m_activated) {
        m_activated = true;
        if (onActivated)
            onActivated();
    }
}

// SearchOptions --------------------------------------------------------------------------

int SearchOptions::prepareDialog(QDialog &dialog, shell::RadioGroup &choices, QWidget &searchPanel) const
{
    if (!FormCaption.isEmpty())
        dialog.setWindowTitle(FormCaption);
    if (!RGCaption.isEmpty())
        choices.setTitle(RGCaption);
    // Without names there are two default order choices.
    const QStringList items = RGNameList.isEmpty() ? QStringList{QStringLiteral("N&umero"), QStringLiteral("&Nimi")} : RGNameList;
    choices.setItems(items);
    // A single choice hides the group, since there is nothing to choose.
    choices.setVisible(items.size() != 1);
    // KeyIndex is clamped into the items: KeyIndex 5 with two items selects 1, and a negative one
    // selects 0.
    const int choice = std::clamp(KeyIndex, 0, static_cast<int>(items.size()) - 1);
    choices.setItemIndex(choice);
    dialog.resize(FormWidth, FormHeight);
    choices.setMinimumWidth(RGWidth);
    // With more than three orders the search panel gets 25 pixels per order plus 5; four orders
    // give 105.
    if (IndexList.size() > 3)
        searchPanel.setFixedHeight(25 * static_cast<int>(IndexList.size()) + 5);
    if (!EnableHaku)
        searchPanel.hide();
    return choice;
}

void SearchOptions::keepChoice(const shell::RadioGroup &choices)
{
    // No selection (-1) keeps the previous KeyIndex.
    if (choices.itemIndex() >= 0)
        KeyIndex = choices.itemIndex();
}

QVariantList SearchOptions::fixedRange(const QStringList &orderFields) const
{
    QVariantList fixed;
    // Range fields and values pair by position, so lists of different lengths give no fixed range.
    if (KeyRangeFldList.isEmpty() || KeyRangeFldList.size() != KeyRangeValList.size())
        return fixed;
    // Takes the order's fields from the first and stops at the first field that is not a range
    // field. Order (A, B) with range field A gives A's value alone; order (B, A) gives nothing.
    for (const QString &field : orderFields) {
        const qsizetype at = KeyRangeFldList.indexOf(field);
        if (at < 0)
            break;
        fixed.append(KeyRangeValList[at]);
    }
    return fixed;
}

void SearchOptions::translateOptions(shell::TLyxLocalize &localize, const QString &prefix)
{
    // Each text is looked up under the prefix plus its property name, and list items under
    // RGNameList_0, RGNameList_1 and so on. The current text is passed as the second argument.
    FormCaption = localize.TranslateText(prefix + QStringLiteral("FormCaption"), FormCaption);
    RGCaption = localize.TranslateText(prefix + QStringLiteral("RGCaption"), RGCaption);
    for (int i = 0; i < RGNameList.size(); ++i)
        RGNameList[i] = localize.TranslateText(prefix + QStringLiteral("RGNameList_%1").arg(i), RGNameList[i]);
}

void SearchOptions::report(QWidget *parent, const QString &text) const
{
    if (onError)
        onError(text);
    else
        QMessageBox::critical(parent, QStringLiteral("Vadov"), text, QMessageBox::Abort);
}

void SearchOptions::guarded(QWidget *parent, const std::function<void()> &step) const
{
    // Only Error is caught; any other exception leaves the step as it is.
    try {
        step();
    } catch (const Error &e) {
        report(parent, e.message());
    }
}

// TLookUpDlg -----------------------------------------------------------------------------

TLookUpDlg::TLookUpDlg(const QString &objectName, QObject *parent) : QObject(parent)
{
    setObjectName(objectName);
}

QString TLookUpDlg::NormalizeSearch(const QString &text)
{
    // applySearch builds the cursor's key range from this result, so typed text is matched in its
    // upper-cased form.
    QString upper = text.toUpper();
    upper.replace(QChar(0xE4), QChar(0xC4)).replace(QChar(0xE5), QChar(0xC5)).replace(QChar(0xF6), QChar(0xD6));
    return upper;
}

bool TLookUpDlg::searchable(const store::TableCursor &cursor) const
{
    // Typed search is allowed only when the order has fields and every one of them is text.
    const QStringList fields = cursor.orderFields();
    if (fields.isEmpty())
        return false;
    for (const QString &field : fields) {
        if (cursor.table().fields[cursor.table().fieldIndex(field)].type != store::FieldType::Text)
            return false;
    }
    return true;
}

void TLookUpDlg::applySearch(TFHaku &dialog, store::TableCursor &cursor, CursorRowsModel &model, const QString &text)
{
    QString normalized = NormalizeSearch(text);
    // Fixed range fields lead the key; the search applies to the first field after them.
    const QVariantList fixed = fixedRange(cursor.orderFields());
    // A number kept right-aligned is searched as the key it makes ("7" is "  7").
    const QStringList order = cursor.orderFields();
    // Justified only when a field follows the fixed ones and text was typed. With width 5, "7"
    // becomes "    7"; "12345678" is cut to "12345".
    if (fixed.size() < order.size() && !normalized.isEmpty()) {
        const store::FieldDef &searched = cursor.table().fields.at(cursor.table().fieldIndex(order.at(fixed.size())));
        if (searched.rightAligned)
            normalized = normalized.trimmed().rightJustified(searched.width, QLatin1Char(' '), true);
    }
    // No text and no fixed values: the whole table. No text, or search turned off: only the fixed
    // values. Otherwise the fixed values followed by a prefix range on the searched field.
    if (normalized.isEmpty() && fixed.isEmpty()) {
        cursor.cancelRange();
    } else if (normalized.isEmpty() || !dialog.EdtHaku->isEnabled()) {
        cursor.setRange(fixed, fixed);
    } else {
        // Every text that begins with the search text lies between it and it followed by the
        // highest character there is.
        static const QString highest = QString::fromUcs4(U"\U0010FFFF");
        // For "AB" the range runs from "AB" to "AB" followed by U+10FFFF, so "ABC" and "ABZ" fall
        // inside and "AC" does not.
        cursor.setRange(fixed + QVariantList{QVariant(normalized)}, fixed + QVariantList{QVariant(QString(normalized + highest))});
    }
    model.restart();
    // The first match is made current, so Enter right after typing picks it.
    if (model.rowCount() > 0)
        dialog.DBGrid1->setCurrentIndex(model.index(0, 0));
}

void TLookUpDlg::applyOrder(TFHaku &dialog, store::TableCursor &cursor, CursorRowsModel &model, int choice)
{
    // An order number out of range, or an empty entry, keeps the cursor's current order; either
    // way search is switched on or off to suit the order that results.
    if (choice >= 0 && choice < IndexList.size() && !IndexList[choice].isEmpty())
        cursor.setIndexFieldNames(IndexList[choice]);
    dialog.EdtHaku->setEnabled(searchable(cursor));
    model.restart();
}

bool TLookUpDlg::Execute()
{
    // A database that fails while the dialog opens or runs is said through the window's
    // error box, and nothing is picked; no error leaves the button's handler.
    bool picked = false;
    // run's result is taken only when it returns; after a reported error Execute returns false.
    guarded(dialogParent, [&] { picked = run(); });
    return picked;
}

bool TLookUpDlg::run()
{
    // Value is set to the default first, so a missing database returns false with Value equal to
    // ValueDef.
    Value = ValueDef;
    if (!Database) {
        QApplication::beep();
        return false;
    }
    store::TableCursor cursor(*Database, TableName);
    // One read fills a chunk of the grid and tells whether more rows follow.
    cursor.setBatchSize(CursorRowsModel::kChunk + 1);
    TFHaku dialog(dialogParent);
    const int choice = prepareDialog(dialog, *dialog.RGJarjestys, *dialog.Panel1);

    if (choice < IndexList.size() && !IndexList[choice].isEmpty())
        cursor.setIndexFieldNames(IndexList[choice]);
    const QStringList display = LookupDisplay.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The display fields are used only when there are as many of them as Headers; otherwise the
    // grid shows no columns.
    const QStringList shown = display.size() == Headers.size() ? display : QStringList();
    // The grid reads what it shows and what the dialog returns, nothing more.
    const QStringList kept = QStringList{LookupField} + RetFldList;
    QStringList read = shown + kept;
    // Empty names and fields the table lacks are removed before the cursor is told what to read.
    read.removeAll(QString());
    read.erase(std::remove_if(read.begin(), read.end(), [&](const QString &f) { return cursor.table().fieldIndex(f.trimmed()) < 0; }),
               read.end());
    cursor.setReadFields(read);
    cursor.open();
    CursorRowsModel model;
    // Reading errors from the grid reach only this lookup's onError; when it is unset they are not
    // shown.
    model.onError = [this](const QString &text) {
        if (onError)
            onError(text);
    };
    model.reset(&cursor, shown, Headers, kept);
    dialog.DBGrid1->setModel(&model);
    dialog.DBGrid1->resizeColumnsToContents();
    dialog.EdtHaku->setEnabled(searchable(cursor));

    // Every change to the text narrows the cursor again and restarts the model.
    connect(dialog.EdtHaku, &QLineEdit::textChanged, &dialog,
            [&](const QString &text) { guarded(&dialog, [&] { applySearch(dialog, cursor, model, text); }); });
    connect(dialog.RGJarjestys, &shell::RadioGroup::itemIndexChanged, &dialog, [&](int index) {
        guarded(&dialog, [&] {
            applyOrder(dialog, cursor, model, index);
            if (dialog.EdtHaku->isEnabled()) {
                // Signals are blocked so clearing the field does not run applySearch a second
                // time, since it is called once below.
                const QSignalBlocker quiet(dialog.EdtHaku);
                dialog.EdtHaku->clear();
                applySearch(dialog, cursor, model, QString());
                dialog.EdtHaku->setFocus();
            } else {
                dialog.DBGrid1->setFocus();
            }
        });
    });
    // With no current row a pick does nothing, and the window stays open.
    connect(&dialog, &TFHaku::picked, &dialog, [&] {
        const int row = dialog.DBGrid1->currentIndex().row();
        if (row < 0)
            return;
        dialog.value = model.fieldText(row, LookupField);
        dialog.accept();
    });
    dialog.value = ValueDef;
    // The first search, with empty text, already limits the rows to the fixed range before the
    // window is shown.
    applySearch(dialog, cursor, model, QString());
    dialog.onActivated = [&] {
        // Setting ValueDef fires textChanged, so the grid opens already searched for the default.
        dialog.EdtHaku->setText(ValueDef);
        dialog.EdtHaku->setFocus();
        if (!dialog.EdtHaku->isEnabled() || !EnableHaku)
            dialog.DBGrid1->setFocus();
    };
    dialog.exec();

    // This runs whether the window was accepted or cancelled. After Escape, dialog.value is still
    // ValueDef, so Value becomes ValueDef and the result is true whenever ValueDef is not empty.
    keepChoice(*dialog.RGJarjestys);
    // With no current row (-1), fieldText gives an empty text for each returned field.
    const int row = dialog.DBGrid1->currentIndex().row();
    RetValList.clear();
    for (const QString &field : RetFldList)
        RetValList.append(model.fieldText(row, field));
    Value = dialog.value;
    return !Value.isEmpty();
}

void TLookUpDlg::translateTexts(shell::TLyxLocalize &localize, const QString &windowName)
{
    // Keys take the form "window.object.property", with the last part added by translateOptions
    // and below.
    const QString prefix = windowName + QLatin1Char('.') + objectName() + QLatin1Char('.');
    translateOptions(localize, prefix);
    for (int i = 0; i < Headers.size(); ++i)
        Headers[i] = localize.TranslateText(prefix + QStringLiteral("Headers_%1").arg(i), Headers[i]);
}

} // namespace vadov::dialogs
