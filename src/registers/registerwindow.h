#pragma once

#include <memory>

#include "fieldbinder.h"
#include "shell/numberfield.h"

#include "shell/childwindow.h"
#include "shell/messages.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace vadov::dialogs {
class TLookUpDlg;
}

namespace vadov::store {
struct RegisterRow;
}

namespace vadov::registers {

// Why a save cannot go ahead, in the user's words (a new user without a password).
class SaveRefused : public Error {
public:
    using Error::Error;
};

// A window that keeps one register table: search a row with the lookup dialog or by typing
// its key and leaving the field, show it, change and save it, create one, delete it after a
// confirmation. Three states: empty; a new key typed; a stored row shown (the key locked).
// A save writes only when nobody changed the row since it was shown ("Tietuetta päivitetty
// muualta!"), checked and written in one transaction. Each register describes its table,
// key, fields and search in its constructor and adds the few rules of its own.
class TRegisterWindow : public shell::ChildWindow {
    Q_OBJECT

public:
    QPushButton *BtnHaku;
    QPushButton *BtnTalleta;
    QPushButton *BtnUusi;
    QPushButton *BtnPoista;
    QPushButton *BtnSulje;
    QStatusBar *StatusBar;
    dialogs::TLookUpDlg *Lookup;
    QPushButton *BtnEdellinen = nullptr; // with browsing only
    QPushButton *BtnSeuraava = nullptr;

    void ClearScreen(bool focus);
    // Shows the row with the key; false (the window left as typed, ready for a new row)
    // when there is none.
    bool Haku(const QString &value);
    void DBSave();
    void DBDelete();
    // What the window says when it refuses to save because its choice lists did not load.
    static QString ListsFailedText();
    // One row back or on in the order of the search dialog's current choice; from the empty
    // window, the last or the first row.
    void browse(bool forward);
    bool Found() const { return m_found; }
    QLineEdit *keyField() const { return m_key; }
    ~TRegisterWindow() override;

protected:
    TRegisterWindow(shell::WorkstationContext &context, const QString &className, const QString &table, const QString &keyField,
                    QWidget *parent = nullptr);

    // The description: the key's edit, then the data fields in the form.
    QLineEdit *addKey(const char *name, const QString &label, int maxLength = 0);
    QLineEdit *addText(const char *name, const QString &label, const QString &field, int maxLength = 0);
    // A number field of the column's form, or of `form` where the window's picture is narrower.
    QLineEdit *addNumber(const char *name, const QString &label, const QString &field, int decimals, const QVariant &empty = QVariant(),
                         const std::optional<shell::NumberForm> &form = std::nullopt);
    QComboBox *addCodes(const char *name, const QString &label, const QString &field, const QString &codeTable, const QString &codeOrder,
                        int fallback = -1);
    QComboBox *addPositions(const char *name, const QString &label, const QString &field, const QStringList &items);
    QCheckBox *addCheck(const char *name, const QString &label, const QString &field);
    QLineEdit *addShown(const char *name, const QString &label, const QString &field);
    void setFirstDataField(QWidget *field) { m_firstData = field; }
    // A key typed that has no row stays locked until the window is emptied ("Uusi").
    void setNewKeyLocked(bool locked) { m_lockNewKey = locked; }
    // "Edellinen" and "Seuraava" after the tool bar's buttons.
    void addBrowsing(const QString &previousHint, const QString &nextHint);
    // Fields every save writes whatever the window shows, and those only a new row gets.
    void setConstants(QList<QPair<QString, QVariant>> always, QList<QPair<QString, QVariant>> onNew = {});
    // Ends the constructor: the window's texts translated, the window emptied.
    void finishCreate();

    // Where the next fields go (a page of a notebook); the window's own form by default.
    void setFieldTarget(QFormLayout *form) { m_target = form ? form : m_form; }
    // A control beside a field on its line (a look-up or calculator button).
    void addBeside(QWidget *field, QWidget *extra);
    // A widget below the fields, above the status line.
    void addBelowFields(QWidget *widget, int stretch = 0);

    FieldBinder &binder() { return m_binder; }
    const FieldBinder &binder() const { return m_binder; }
    QFormLayout *form() const { return m_form; }

    // The stored row shown (values by field position); empty when none is shown.
    const QVariantList &shownValues() const { return m_shownValues; }

    // The register's own rules.
    virtual QString deleteQuestion() const = 0;
    virtual bool confirmDelete();
    virtual QString changedElsewhereText() const;
    // The caption and icon of that box, where a register names its own.
    virtual QString changedElsewhereCaption() const { return {}; }
    virtual shell::MessageService::Icon changedElsewhereIcon() const { return shell::MessageService::Icon::Information; }
    // The key a typed text stands for when the key field is left (the same text by default).
    virtual QString typedKey(const QString &text) { return text; }
    virtual QString browseEndText(bool forward) const;
    // The caption of the browse-end box (a warning); the program's when empty.
    virtual QString browseEndCaption() const { return {}; }
    virtual void afterClear() {}
    virtual void afterShow(bool /*found*/) {}
    // Whether this user may save or delete the row of the key now in the key field.
    virtual bool mayChange() const { return true; }
    // What a save writes besides the bound fields; SaveRefused stops the save with its text.
    virtual QList<QPair<QString, QVariant>> extraValues() const { return {}; }

    void setChangeButtons(bool save, bool remove);

private:
    void showRow(const store::RegisterRow &row);
    // The message when another row holds a value of a field that must be unique.
    std::optional<QString> takenElsewhere(const QList<QPair<QString, QVariant>> &values);
    void keyExit();
    void search();
    void remove();
    QVariantList key() const;

    FieldBinder m_binder;
    QString m_table, m_keyField;
    QLineEdit *m_key = nullptr;
    // False once the window's destruction has begun: focus events then reach no rule.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QWidget *m_firstData = nullptr;
    QFormLayout *m_form;
    QFormLayout *m_target;
    std::optional<QStringList> m_shown; // the stored row as shown
    QVariantList m_shownValues;
    QHBoxLayout *m_tools;
    bool m_found = false;
    bool m_lockNewKey = false;
    bool m_listsFailed = false;
    QList<QPair<QString, QVariant>> m_always, m_onNew;
};

} // namespace vadov::registers
