#pragma once

#include <QString>

class QObject;
class QPushButton;
class QStatusBar;
class QWidget;

namespace vadov::shell {

// A hint is "short|long": the short part is the tool tip, the long part the status-line
// help. Without "|" the whole text is both. The full hint is kept on the object (property
// "hint") so that translation can find and replace it.
void SetHint(QObject *object, const QString &hint);
QString Hint(const QObject *object);
QString ShortHint(const QString &hint);
QString LongHint(const QString &hint);

// A control's caption: the text of a label, button, check box, group box or action.
QString Caption(const QObject *object);
void SetCaption(QObject *object, const QString &caption);

// Makes `bar` the status line of `window`: it shows the long hint of the window's control that
// has the focus, and of the one under the mouse, so the keyboard's user reads the hints too.
void AttachStatusLine(QWidget *window, QStatusBar *bar);

// A push button of a window: named, with its hint, and leaving Enter to the window's default
// button (windows choose it themselves).
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint);

} // namespace vadov::shell
