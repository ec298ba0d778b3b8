/*
 * Drives PocketCalculator one key at a time from a starting value and checks the display text:
 * operators apply left to right without precedence, results show two decimals with a comma, a
 * division by zero shows an error text until C clears it, and '<' deletes the last typed digit.
 */
#include "dialogs/calculator.h"

#include <QtTest>

using namespace vadov::dialogs;

class TstCalculator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
};

void TstCalculator::keys_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::newRow("sum") << 0.0 << "12+3=" << "15,00";
    QTest::newRow("left to right") << 0.0 << "2+3*4=" << "20,00";
    QTest::newRow("subtractions") << 0.0 << "10-4-3=" << "3,00";
    QTest::newRow("decimal comma") << 0.0 << "2*3,5=" << "7,00";
    QTest::newRow("one separator only") << 0.0 << "1,2,5" << "1,25";
    QTest::newRow("from the field's value") << 5.0 << "*2=" << "10,00";
    // A digit typed first replaces the starting value instead of extending it.
    QTest::newRow("typing replaces the start") << 5.0 << "7=" << "7,00";
    QTest::newRow("division by zero") << 0.0 << "1/0=" << "Virhe";
    QTest::newRow("clear after an error") << 0.0 << "1/0=C4" << "4,00";
    QTest::newRow("back") << 0.0 << "12<" << "1,00";
    QTest::newRow("thirds") << 0.0 << "10/3=" << "3,33";
}

void TstCalculator::keys()
{
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    PocketCalculator calculator(start);
    for (const QChar key : keys)
        calculator.press(key);
    QCOMPARE(calculator.display(), display);
}

QTEST_APPLESS_MAIN(TstCalculator)
#include "tst_calculator.moc"
