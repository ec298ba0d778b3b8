#pragma once

#include <QDate>

#include <optional>

class QDateEdit;
class QString;
class QWidget;

namespace vadov::shell {

// A day field that may be empty (its lowest date stands for "no day"), with a drop-down
// calendar whose weeks start on Monday, showing days as "d.M.yyyy".
QDateEdit *MakeDayField(QWidget *parent, const char *name, const QString &hint);
bool IsEmptyDay(const QDateEdit *field);
void ClearDay(QDateEdit *field);
// Shows the day, or empties the field for an invalid one; either way the field holds no
// unreadable text any more.
void SetDay(QDateEdit *field, const QDate &day);
// A day typed that could not be read stays in the field as typed, marked, so that the desk can
// correct it; nothing takes it for a day. This is that text (empty when the field is fine).
QString UnreadableDay(const QDateEdit *field);
// The day the field holds (none when empty). A text that could not be read raises
// ConversionError with a message that names the text, so that nothing is written from it.
std::optional<QDate> DayOf(const QDateEdit *field);

} // namespace vadov::shell
