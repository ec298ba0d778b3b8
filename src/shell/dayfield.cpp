#include "dayfield.h"

#include "childwindow.h"
#include "hints.h"

#include "core/error.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <optional>

namespace vadov::shell {

namespace {

const char *const kUnreadable = "unreadableDay";

// A day as the desk types it: "5.3.2026", "5.3.26" (two-digit years fall in the hundred
// years from 1920), "5.3." (this year).
std::optional<QDate> readDay(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).isEmpty() ? QDate::currentDate().year() : m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 20 ? 2000 : 1900;
    const QDate day(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!day.isValid() || day.year() < 1900)
        return std::nullopt;
    return day;
}

// The text is typed freely and read when the field is left or Enter is pressed; "." alone
// is today. The calendar and the arrow keys work as in any date field.
class DayEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

    // What is typed is taken as leaving the field would take it: a button clicked with the
    // mouse (which leaves the focus where it is) reads the day the desk sees.
    void settle()
    {
        const QString shown = date() == minimumDate() ? specialValueText() : textFromDateTime(dateTime());
        if (lineEdit()->text() == shown && UnreadableDay(this).isEmpty())
            return;
        takeTyped();
        keepUnreadable();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable) {
            QLineEdit *text = lineEdit();
            if (text->text().trimmed().isEmpty() || text->selectedText() == text->text())
                text->setText(QString());
            text->insert(typed);
            if (text->text() == QLatin1String("."))
                setDate(QDate::currentDate());
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            takeTyped();
            hideUnreadable();
            QDateEdit::keyPressEvent(event);
            keepUnreadable();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }

    // Tab brings the desk to the whole day, not to its first part: what is typed replaces it.
    void focusInEvent(QFocusEvent *event) override
    {
        QDateEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason || event->reason() == Qt::ShortcutFocusReason)
            lineEdit()->selectAll();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        takeTyped();
        hideUnreadable();
        QDateEdit::focusOutEvent(event);
        keepUnreadable();
    }

    // Only a whole day with its four-digit year counts while typing: "5.3." or "5.3.19" are
    // read when the field is left, so that typing on does not find a day too early.
    QValidator::State validate(QString &input, int &) const override
    {
        static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*$"));
        if (input.trimmed().isEmpty() || (whole.match(input).hasMatch() && readDay(input)))
            return QValidator::Acceptable;
        static const QRegularExpression partial(QStringLiteral("^\\s*\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?\\s*$"));
        return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }

    QDateTime dateTimeFromText(const QString &text) const override
    {
        const auto day = readDay(text);
        return QDateTime(day ? *day : minimumDate(), QTime(0, 0));
    }

private:
    void takeTyped()
    {
        const QString text = lineEdit()->text();
        if (text.trimmed().isEmpty()) {
            ClearDay(this);
            return;
        }
        if (text == UnreadableDay(this))
            return; // left again without a correction
        const auto day = readDay(text);
        if (day) {
            SetDay(this, *day);
            return;
        }
        // Not a day: neither the day it had nor an empty field would be what the desk meant,
        // so the text stays for correcting and nothing reads it as a day. Underneath the
        // field holds no day, so that nothing takes a day the spin box would make of it.
        QDateEdit::setDate(minimumDate());
        setProperty(kUnreadable, text);
        setStyleSheet(QStringLiteral("QDateEdit { background: #ffd8d8; }"));
        setAccessibleDescription(QStringLiteral("Virheellinen päivämäärä"));
    }

    // The spin box reads its text when it is left: it sees no day instead of the unreadable
    // text (which it would correct to some day), and the text is put back after.
    void hideUnreadable()
    {
        if (!UnreadableDay(this).isEmpty())
            lineEdit()->setText(specialValueText());
    }

    // The spin box shows its value again after an edit; an unreadable text is put back.
    void keepUnreadable()
    {
        const QString text = UnreadableDay(this);
        if (!text.isEmpty() && lineEdit()->text() != text)
            lineEdit()->setText(text);
    }
};

} // namespace

QDateEdit *MakeDayField(QWidget *parent, const char *name, const QString &hint)
{
    auto *field = new DayEdit(parent);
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
    SetDay(field, QDate());
}

void SetDay(QDateEdit *field, const QDate &day)
{
    if (!UnreadableDay(field).isEmpty()) {
        field->setProperty(kUnreadable, QVariant());
        field->setStyleSheet(QString());
        field->setAccessibleDescription(QString());
    }
    // A day outside what the field shows counts as none.
    const bool shown = day.isValid() && day >= field->minimumDate() && day <= field->maximumDate();
    field->setDate(shown ? day : field->minimumDate());
}

QString UnreadableDay(const QDateEdit *field)
{
    return field->property(kUnreadable).toString();
}

std::optional<QDate> DayOf(const QDateEdit *field)
{
    // Settling changes what the field holds only to what it already shows.
    if (auto *typed = dynamic_cast<const DayEdit *>(field))
        const_cast<DayEdit *>(typed)->settle();
    const QString unreadable = UnreadableDay(field);
    if (!unreadable.isEmpty())
        throw ConversionError(TextFor(field, QStringLiteral("Gen.C15"), QStringLiteral("'%1' ei ole kelvollinen päivämäärä.")).arg(unreadable));
    if (IsEmptyDay(field))
        return std::nullopt;
    return field->date();
}

} // namespace vadov::shell
