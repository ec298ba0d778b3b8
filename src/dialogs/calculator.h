#pragma once

#include <QString>
#include <QToolButton>

class QLineEdit;

namespace vadov::dialogs {

// A pocket calculator: keys in, the display out, operations applied left to right.
class PocketCalculator {
public:
    explicit PocketCalculator(double start = 0.0);

    // One key: a digit, ",", ".", "+", "-", "*", "/", "=", "C" (clear) or "<" (back).
    void press(QChar key);
    // The number shown, with two decimals and the decimal comma.
    QString display() const;
    double value() const;

private:
    void apply();

    double m_accumulator = 0.0;
    QChar m_operation;   // pending operation, or null
    QString m_entry;     // the number being typed
    bool m_error = false;
};

// A button beside a number field that opens a pocket calculator; "=" or Enter puts the
// result into the field.
class CalculatorButton : public QToolButton {
    Q_OBJECT

public:
    CalculatorButton(QLineEdit *field, QWidget *parent);

private:
    void popUp();
    QLineEdit *m_field;
};

} // namespace vadov::dialogs
