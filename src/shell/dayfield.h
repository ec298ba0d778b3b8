#pragma once

class QDateEdit;
class QString;
class QWidget;

namespace vadov::shell {

// A day field that may be empty (its lowest date stands for "no day"), with a drop-down
// calendar whose weeks start on Monday, showing days as "d.M.yyyy".
QDateEdit *MakeDayField(QWidget *parent, const char *name, const QString &hint);
bool IsEmptyDay(const QDateEdit *field);
void ClearDay(QDateEdit *field);

} // namespace vadov::shell
