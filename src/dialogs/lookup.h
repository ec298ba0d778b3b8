#pragma once

#include "shell/localize.h"
#include "store/tablecursor.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

namespace vadov::shell {
class RadioGroup;
}

namespace vadov::dialogs {

// The rows of a table cursor for a grid, read as the grid scrolls: a table of a million rows
// shows its first screen at once.
class CursorRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CursorRowsModel(QObject *parent = nullptr);

    // The cursor must be open; the model reads it from its current row onwards. It shows
    // the given fields and keeps the texts of those and of the kept ones (for fieldText).
    void reset(store::TableCursor *cursor, const QStringList &fields, const QStringList &headers,
               const QStringList &kept = {});
    void restart();
    // No cursor and no rows.
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Reading stops at a database error; the rows read so far stay.
    void fetchMore(const QModelIndex &parent) override;

    // A loaded row's field by name: empty for a field the table does not have.
    QString fieldText(int row, const QString &field) const;

    static constexpr int kChunk = 50;
    // Told when reading stops at a database error, so that a grid that looks complete
    // but is not does not go unnoticed. Called later, from the event loop, never while the
    // view is laying itself out.
    std::function<void(const QString &)> onError;

private:
    store::TableCursor *m_cursor = nullptr;
    QList<int> m_columns; // field positions shown
    QList<int> m_kept;    // field positions whose texts are kept: shown and asked for
    QStringList m_headers;
    QList<QStringList> m_rows; // every field of each loaded row, as text
    bool m_atEnd = true;
};

// The search window of a lookup: a search field, the order choices and the grid.
class TFHaku : public QDialog {
    Q_OBJECT

public:
    explicit TFHaku(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLabel *Label1;
    QLineEdit *EdtHaku;
    shell::RadioGroup *RGJarjestys;
    QTableView *DBGrid1;

    QString value; // the picked row's value
    std::function<void()> onActivated;

Q_SIGNALS:
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_activated = false;
};

// What the lookups over one table and over a master and its details share: the connection,
// the search window's captions, size and order choices, the fields returned besides the
// value, and the fixed range fields.
class SearchOptions {
public:
    store::Database *Database = nullptr;
    QString FormCaption;
    QString RGCaption;
    QString Value;
    bool EnableHaku = true;
    bool Transliterate = false;
    int FormHeight = 370;
    int FormWidth = 342;
    QStringList RGNameList;
    int RGLeft = 222;
    int RGWidth = 110;
    QStringList IndexList;
    int KeyIndex = 0;
    QStringList RetFldList;
    QStringList RetValList;
    QStringList KeyRangeFldList;
    QStringList KeyRangeValList;

    // The window the search opens over.
    QWidget *dialogParent = nullptr;
    // Shows a database error met while searching; the dialog stays open. An error box when unset.
    std::function<void(const QString &)> onError;

protected:
    // Sets the search window's captions, order choices and size; returns the choice selected.
    int prepareDialog(QDialog &dialog, shell::RadioGroup &choices, QWidget &searchPanel) const;
    // Remembers the choice the user left selected.
    void keepChoice(const shell::RadioGroup &choices);
    // The values of the fixed range fields that lead an order's fields.
    QVariantList fixedRange(const QStringList &orderFields) const;
    // Translates the captions and order choices under "window.component.".
    void translateOptions(shell::TLyxLocalize &localize, const QString &prefix);
    // Reports an error through onError, or in an error box.
    void report(QWidget *parent, const QString &text) const;
    // Runs a step of the search window; a database error is shown and the window goes on.
    void guarded(QWidget *parent, const std::function<void()> &step) const;
};

// A configurable lookup over one table: Execute opens the search window and hands back the
// value of one field of the row picked, and optionally further fields.
class TLookUpDlg : public QObject, public SearchOptions, public shell::TranslatableComponent {
    Q_OBJECT

public:
    TLookUpDlg(const QString &objectName, QObject *parent = nullptr);

    QString TableName;
    QString LookupDisplay;
    QString LookupField;
    QString ValueDef;
    QStringList Headers;

    bool Execute();

    // The text typed into the search field as the search uses it.
    static QString NormalizeSearch(const QString &text);

    void translateTexts(shell::TLyxLocalize &localize, const QString &windowName) override;

private:
    bool run();
    void applySearch(TFHaku &dialog, store::TableCursor &cursor, CursorRowsModel &model, const QString &text);
    void applyOrder(TFHaku &dialog, store::TableCursor &cursor, CursorRowsModel &model, int choice);
    bool searchable(const store::TableCursor &cursor) const;
};

} // namespace vadov::dialogs
