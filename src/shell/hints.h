#pragma once

#include <QString>

class QObject;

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

} // namespace vadov::shell
