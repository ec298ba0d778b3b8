#pragma once

#include "fieldbinder.h"

#include "shell/childwindow.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace vadov::dialogs {
class TLookUpDlg;
}

namespace vadov::registers {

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

    void ClearScreen(bool focus);
    // Shows the row with the key; false (the window left as typed, ready for a new row)
    // when there is none.
    bool Haku(const QString &value);
    void DBSave();
    void DBDelete();
    bool Found() const { return m_found; }
    QLineEdit *keyField() const { return m_key; }

protected:
    TRegisterWindow(shell::WorkstationContext &context, const QString &className, const QString &table, const QString &keyField,
                    QWidget *parent = nullptr);

    // The description: the key's edit, then the data fields in the form.
    QLineEdit *addKey(const char *name, const QString &label, int maxLength = 0);
    QLineEdit *addText(const char *name, const QString &label, const QString &field, int maxLength = 0);
    QLineEdit *addNumber(const char *name, const QString &label, const QString &field, int decimals, const QVariant &empty = QVariant());
    QComboBox *addCodes(const char *name, const QString &label, const QString &field, const QString &codeTable, const QString &codeOrder,
                        int fallback = -1);
    QComboBox *addPositions(const char *name, const QString &label, const QString &field, const QStringList &items);
    QCheckBox *addCheck(const char *name, const QString &label, const QString &field);
    QLineEdit *addShown(const char *name, const QString &label, const QString &field);
    void setFirstDataField(QWidget *field) { m_firstData = field; }
    // Fields every save writes whatever the window shows, and those only a new row gets.
    void setConstants(QList<QPair<QString, QVariant>> always, QList<QPair<QString, QVariant>> onNew = {});
    // Ends the constructor: the window's texts translated, the window emptied.
    void finishCreate();

    FieldBinder &binder() { return m_binder; }
    QFormLayout *form() const { return m_form; }

    // The register's own rules.
    virtual QString deleteQuestion() const = 0;
    virtual void afterClear() {}
    virtual void afterShow(bool /*found*/) {}
    virtual QList<QPair<QString, QVariant>> extraValues() const { return {}; }
    // Whether this user may save or delete the row of the key now in the key field.
    virtual bool mayChange() const { return true; }

    void setChangeButtons(bool save, bool remove);

private:
    void keyExit();
    void search();
    void remove();
    QVariantList key() const;

    FieldBinder m_binder;
    QString m_table, m_keyField;
    QLineEdit *m_key = nullptr;
    QWidget *m_firstData = nullptr;
    QFormLayout *m_form;
    std::optional<QStringList> m_shown; // the stored row as shown
    bool m_found = false;
    QList<QPair<QString, QVariant>> m_always, m_onNew;
};

} // namespace vadov::registers
