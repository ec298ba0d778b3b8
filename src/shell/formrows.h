#pragma once

#include <QString>

#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the windows' forms are made of.
namespace vadov::shell {

// A named single-line edit taking at most `maxLength` characters; read-only ones look it.
QLineEdit *MakeEdit(QWidget *parent, const char *name, int maxLength, bool readOnly = false);
// A caption for a control: Alt and its letter take the focus there ("Lab" + the control's name).
QLabel *MakeLabelFor(QWidget *parent, QWidget *buddy, const QString &caption);
// The caption a window shows for a control: its label's text without the mnemonic, or its
// accessible name when no label names it.
QString LabelOf(const QWidget *control);
// Controls side by side on one row of a form.
QWidget *MakeLine(QWidget *parent, std::initializer_list<QWidget *> widgets);
// Gives every control whose caption stands in a label outside its own parent (a field put on a
// line with its buttons) that caption as its accessible name, where it has none: screen
// readers find a label only beside its control.
void NameControlsByLabels(QWidget *window);
// The small "..." button beside a field that opens its look-up.
QPushButton *MakePickButton(QWidget *parent, const char *name, const QString &hint, const QString &accessibleName);
// A change lamp ("Tietoja muutettu."), out until the data it watches is edited.
QLabel *MakeLamp(QWidget *parent, const char *name);

} // namespace vadov::shell
