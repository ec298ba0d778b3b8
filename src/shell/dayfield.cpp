#include "dayfield.h"

#include "hints.h"

#include <QCalendarWidget>
#include <QDateEdit>

namespace vadov::shell {

QDateEdit *MakeDayField(QWidget *parent, const char *name, const QString &hint)
{
    auto *field = new QDateEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    field->setCalendarPopup(true);
    field->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    field->setMinimumDate(QDate(1900, 1, 1));
    field->setSpecialValueText(QStringLiteral(" "));
    ClearDay(field);
    SetHint(field, hint);
    return field;
}

bool IsEmptyDay(const QDateEdit *field)
{
    return field->date() == field->minimumDate();
}

void ClearDay(QDateEdit *field)
{
    field->setDate(field->minimumDate());
}

} // namespace vadov::shell
