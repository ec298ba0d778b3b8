/*
 * PocketCalculator keeps a running total, one pending operation and the number being typed. Each
 * operator key first applies the pending operation to the typed number, so operations run left to
 * right with no precedence: "2+3*4=" gives 20. CalculatorButton shows a key grid and a display
 * label in a popup menu, over one shared calculator. Both clicks and typed keys go through press,
 * and the label is refreshed after each key. "=" or Enter writes the result into the field with
 * two decimals, unless the display shows the error text, and then closes the menu.
 */
#include "calculator.h"

#include "core/numbers.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <cmath>

namespace vadov::dialogs {

PocketCalculator::PocketCalculator(double start) : m_accumulator(start) {}

// An empty entry changes nothing, so two operators pressed in a row only swap the pending
// operation.
void PocketCalculator::apply()
{
    if (m_entry.isEmpty())
        return;
    const double entry = ReadAmount(m_entry);
    // With no pending operation, as at the start or after "=", the typed number replaces the
    // total, including the start value.
    if (m_operation.isNull()) {
        m_accumulator = entry;
    } else if (m_operation == QLatin1Char('+')) {
        m_accumulator += entry;
    } else if (m_operation == QLatin1Char('-')) {
        m_accumulator -= entry;
    } else if (m_operation == QLatin1Char('*')) {
        m_accumulator *= entry;
    } else if (m_operation == QLatin1Char('/')) {
        // Division by zero leaves the total as it was and sets the error flag; after that press
        // ignores every key except C.
        if (entry == 0.0)
            m_error = true;
        else
            m_accumulator /= entry;
    }
    // Once the entry is cleared, value() shows the total instead of the entry.
    m_entry.clear();
}

void PocketCalculator::press(QChar key)
{
    // The calculator starts over from zero, not from the start value the button gave, and the
    // error is cleared.
    if (key == QLatin1Char('C')) {
        *this = PocketCalculator();
        return;
    }
    if (m_error)
        return;
    if (key.isDigit()) {
        // The entry holds at most 12 characters, the comma included; a further digit is dropped.
        if (m_entry.size() < 12)
            m_entry += key;
    } else if (key == QLatin1Char(',') || key == QLatin1Char('.')) {
        // "," and "." both add a decimal comma, only once per entry; on an empty entry they give
        // "0,".
        if (!m_entry.contains(QLatin1Char(',')))
            m_entry += m_entry.isEmpty() ? QStringLiteral("0,") : QStringLiteral(",");
    } else if (key == QLatin1Char('<')) {
        // Backspace on an empty entry does nothing.
        m_entry.chop(1);
    } else if (QStringLiteral("+-*/").contains(key)) {
        apply();
        m_operation = key;
    } else if (key == QLatin1Char('=')) {
        apply();
        // With the operation cleared, a number typed after "=" starts a new total instead of
        // joining the result.
        m_operation = QChar();
    }
}

double PocketCalculator::value() const
{
    // While a number is being typed it is shown; otherwise the total is shown.
    return m_entry.isEmpty() ? m_accumulator : ReadAmount(m_entry);
}

QString PocketCalculator::display() const
{
    // popUp compares against this exact text to tell an error from a result.
    if (m_error)
        return QStringLiteral("Virhe");
    return FormatDecimal(value(), 2);
}

CalculatorButton::CalculatorButton(QLineEdit *field, QWidget *parent) : QToolButton(parent), m_field(field)
{
    setText(QStringLiteral("="));
    setFocusPolicy(Qt::StrongFocus); // the keyboard reaches it by Tab like any button
    setToolTip(QStringLiteral("Laskin"));
    setAccessibleName(QStringLiteral("Laskin"));
    connect(this, &QToolButton::clicked, this, &CalculatorButton::popUp);
}

void CalculatorButton::popUp()
{
    double start = 0.0;
    // If the field holds text that ReadAmount cannot read, the calculator starts from zero instead
    // of failing.
    try {
        start = ReadAmount(m_field->text());
    } catch (const ConversionError &) {
    }
    // The calculator is held by a shared pointer so that each key's handler can keep it by value.
    // The handlers are tied to the panel, so they go away with the menu.
    auto calculator = std::make_shared<PocketCalculator>(start);
    QMenu menu(this);
    auto *panel = new QWidget(&menu);
    auto *grid = new QGridLayout(panel);
    auto *display = new QLabel(calculator->display(), panel);
    display->setObjectName(QStringLiteral("LabNaytto"));
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    grid->addWidget(display, 0, 0, 1, 4);
    const char *keys[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1", "2", "3", "-", "0", ",", "C", "+"};
    // finish presses "=" and writes the result into the field. After an error it leaves the
    // field's text as it was, and in both cases it closes the menu.
    const auto finish = [&] {
        calculator->press(QLatin1Char('='));
        m_field->setText(calculator->display() == QLatin1String("Virhe") ? m_field->text() : FormatDecimal(calculator->value(), 2));
        menu.close();
    };
    // Key i goes to row 1 + i/4, column i%4, so "0" (i = 12) lands at row 4, column 0, and "+" (i
    // = 15) at row 4, column 3.
    for (int i = 0; i < 16; ++i) {
        auto *key = new QPushButton(QString::fromLatin1(keys[i]), panel);
        // Keys take no focus, so a click on one does not move keyboard focus.
        key->setFocusPolicy(Qt::NoFocus);
        key->setFixedSize(36, 28);
        grid->addWidget(key, 1 + i / 4, i % 4);
        connect(key, &QPushButton::clicked, panel, [calculator, display, k = QString::fromLatin1(keys[i])] {
            calculator->press(k.at(0));
            display->setText(calculator->display());
        });
    }
    auto *equals = new QPushButton(QStringLiteral("="), panel);
    equals->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(equals, 5, 0, 1, 4);
    connect(equals, &QPushButton::clicked, panel, finish);
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    // Typing works too: digits, operators, Backspace, Enter for "=", Escape to leave.
    struct Keys : QObject {
        std::function<void(QKeyEvent *)> handler;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() != QEvent::KeyPress)
                return false;
            handler(static_cast<QKeyEvent *>(e));
            return true;
        }
    } keysFilter;
    keysFilter.handler = [&](QKeyEvent *e) {
        if (e->key() == Qt::Key_Escape) {
            menu.close();
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            finish();
        } else if (e->key() == Qt::Key_Backspace) {
            calculator->press(QLatin1Char('<'));
        } else if (!e->text().isEmpty()) {
            // Any other key is passed in by its first character, upper-cased so that "c" clears
            // just like "C". Characters that press does not know are ignored.
            calculator->press(e->text().at(0).toUpper());
        }
        display->setText(calculator->display());
    };
    menu.installEventFilter(&keysFilter);
    // exec blocks until the menu closes. That is what keeps the references to locals in the
    // handlers above valid.
    menu.exec(mapToGlobal(QPoint(0, height())));
}

} // namespace vadov::dialogs
