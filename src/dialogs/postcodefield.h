#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::dialogs {

class TLookUpDlg;

// A post code with its town and look-up button: the town is looked up whenever the code field
// loses focus with a code other than the one last shown, whatever takes the focus (the "..."
// button beside it, a click elsewhere, Tab or Shift+Tab), so no row is stored with a code and a
// town that do not belong together. The window keeps making and binding its own controls; this
// holds the rule of the three.
class PostCodeField : public QObject {
    Q_OBJECT

public:
    struct Options {
        // An unknown code is emptied with its town (the registers); false keeps the typed code
        // and empties only the town (the customer page).
        bool emptyUnknownCode = true;
        // Where Tab from the code goes when the code was changed or is not empty (the
        // next control in the tab order when null); Shift+Tab and clicks are not steered.
        QWidget *focusAfterExit = nullptr;
        // Where the focus goes after a code picked with the button (nowhere when null).
        QWidget *focusAfterPick = nullptr;
    };

    // `code` and `town` are the window's edits (the town made read-only here), `pick` its "..."
    // button and `lookup` the window's post code search: its value, or its first two returned
    // fields when it returns them, are taken. The code is spoken by its label, as it is shown.
    PostCodeField(shell::WorkstationContext &context, QLineEdit *code, QLineEdit *town, QPushButton *pick, TLookUpDlg *lookup,
                  Options options, QObject *parent);

    // The code as loaded with its row (or emptied): not looked up again until it is changed.
    void setShown(const QString &code);
    // Looks a code up and shows it with its town (an empty code empties both); remembers it.
    void lookUp(const QString &code);

Q_SIGNALS:
    // The code or town was changed by a look-up or a pick (not by loading).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick();

    shell::WorkstationContext &m_context;
    QLineEdit *m_code;
    QLineEdit *m_town;
    QPushButton *m_pick;
    TLookUpDlg *m_lookup;
    Options m_options;
    bool m_typedAtExit = false; // the code was looked up as the field was left
    QString m_shown;
};

} // namespace vadov::dialogs
