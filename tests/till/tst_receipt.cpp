/*
 * Unit tests for the receipt arithmetic, with no database or widgets. They cover row totals and
 * VAT from MakeRow, cash rounding to five cents, second-currency conversion, VAT summaries, the
 * row limit with removal counted from 1, and payment captions. QTEST_APPLESS_MAIN runs them
 * without creating an application object.
 */
#include "till/receipt.h"

#include <QtTest>

using namespace vadov::till;

class TstReceipt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowVat_data();
    void rowVat();
    void cashRounding_data();
    void cashRounding();
    void secondCurrency_data();
    void secondCurrency();
    void vatSummaryKeepsFirstAppearance();
    void receiptHoldsTwoHundredRows();
    void paymentTexts();
};

void TstReceipt::rowVat_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("storedQuantity");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("vat");
    // Row VAT is the VAT contained in the gross: 29.70 x 24 / 124 = 5.748, which rounds to 5.75.
    QTest::newRow("3 x 9.90 at 24") << 3.0 << 9.90 << 24.0 << 3 << 29.70 << 5.75;
    QTest::newRow("2 x 4.95 at 24") << 2.0 << 4.95 << 24.0 << 2 << 9.90 << 1.92;
    // The code passed is always "24", yet VAT follows the percent argument: 10.00 x 22 / 122 =
    // 1.80.
    QTest::newRow("unknown code at 22") << 1.0 << 10.0 << 22.0 << 1 << 10.0 << 1.80;
    // Quantity is stored as an integer, a half going to the even number: 2.5 becomes 2 and 3.5
    // becomes 4. The total uses the stored quantity, so 4 x 2.00 = 8.00 with VAT 8.00 x 10 / 110 =
    // 0.73.
    QTest::newRow("half quantity to even down") << 2.5 << 2.0 << 10.0 << 2 << 4.0 << 0.36;
    QTest::newRow("half quantity to even up") << 3.5 << 2.0 << 10.0 << 4 << 8.0 << 0.73;
    QTest::newRow("zero price") << 1.0 << 0.0 << 24.0 << 1 << 0.0 << 0.0;
    // A negative quantity gives a negative total and VAT: -6.50 x 10 / 110 = -0.59.
    QTest::newRow("refund") << -1.0 << 6.50 << 10.0 << -1 << -6.50 << -0.59;
}

void TstReceipt::rowVat()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, percent);
    QFETCH(int, storedQuantity);
    QFETCH(double, total);
    QFETCH(double, vat);
    // Longer code and name are cut, from 20 characters to 15 and from 40 to 35.
    const ReceiptRow row = MakeRow(QString(20, 'K'), QString(40, 'N'), quantity, price, "24", percent);
    QCOMPARE(row.quantity, storedQuantity);
    QCOMPARE(row.total, total);
    QCOMPARE(row.vat, vat);
    QCOMPARE(row.code.size(), 15);
    QCOMPARE(row.name.size(), 35);
}

void TstReceipt::cashRounding_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("rounded");
    // Totals go to the nearest five cents. Final cent digits 1 and 2 go down to 0, 3 to 7 go to 5,
    // and 8 and 9 go up to the next ten.
    QTest::newRow("1 down") << 12.31 << 12.30;
    QTest::newRow("2 down") << 12.32 << 12.30;
    QTest::newRow("3 to 5") << 12.33 << 12.35;
    QTest::newRow("7 to 5") << 12.37 << 12.35;
    QTest::newRow("8 up") << 12.38 << 12.40;
    QTest::newRow("9 up over a euro") << 12.99 << 13.00;
    // Negatives mirror positives: -1.28 goes to -1.30, away from zero, and -1.22 to -1.20.
    QTest::newRow("negative away from zero") << -1.28 << -1.30;
    QTest::newRow("negative toward zero") << -1.22 << -1.20;
    QTest::newRow("the receipt example") << 13.23 << 13.25;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("already five") << 4.95 << 4.95;
}

void TstReceipt::cashRounding()
{
    QFETCH(double, total);
    QFETCH(double, rounded);
    QCOMPARE(CashRound(total), rounded);
}

void TstReceipt::secondCurrency_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("multiply");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("second");
    QTest::newRow("divide") << 5.94573 << false << 10.0 << 1.68;
    QTest::newRow("multiply") << 11.45 << true << 10.0 << 114.50;
    // A zero factor, or a tiny one when dividing, leaves the amount unchanged. A negative factor
    // is applied as it is: 1.5 x -2 = -3.
    QTest::newRow("factor zero") << 0.0 << true << 10.0 << 10.0;
    QTest::newRow("tiny factor divide") << 0.005 << false << 10.0 << 10.0;
    QTest::newRow("negative factor") << -2.0 << true << 1.5 << -3.0;
}

void TstReceipt::secondCurrency()
{
    QFETCH(double, factor);
    QFETCH(bool, multiply);
    QFETCH(double, amount);
    QFETCH(double, second);
    QCOMPARE((CurrencyRule{factor, multiply}.apply(amount)), second);
}

void TstReceipt::vatSummaryKeepsFirstAppearance()
{
    VatSummary summary;
    // Entries add up per code, in the order each code first appears. Net is gross minus VAT, here
    // 14.90 - 2.89 for code 24.
    summary.AlvSumma("24", 1.92, 9.90, 24.0);
    summary.AlvSumma("10", 0.30, 3.33, 10.0);
    summary.AlvSumma("24", 0.97, 5.00, 24.0);
    summary.AlvSumma("", 0.18, 1.00, 22.0); // the empty code is a code of its own
    QCOMPARE(summary.entries().size(), 3);
    const VatSummaryEntry &first = summary.entries().at(0);
    QCOMPARE(first.code, QStringLiteral("24"));
    QCOMPARE(first.vat, 1.92 + 0.97);
    QCOMPARE(first.gross, 14.90);
    QCOMPARE(first.net, 14.90 - (1.92 + 0.97));
    QCOMPARE(summary.entries().at(1).code, QStringLiteral("10"));
    QCOMPARE(summary.entries().at(2).code, QString());
    QCOMPARE(summary.entries().at(2).percent, 22.0);
}

void TstReceipt::receiptHoldsTwoHundredRows()
{
    Receipt receipt;
    // addRow returns true while there is room, and the count check below pins Receipt::kMaxRows at
    // 200.
    for (int i = 0; i < Receipt::kMaxRows; ++i)
        QVERIFY(receipt.addRow(MakeRow(QString::number(i), "x", 1, 1.0, "", 22)));
    QVERIFY(receipt.isFull());
    QVERIFY(!receipt.addRow(MakeRow("extra", "x", 1, 1.0, "", 22)));
    QCOMPARE(receipt.count(), 200);
    QCOMPARE(receipt.total(), 200.0);
    // removeRow counts rows from 1, so 0 and 201 are out of range and return false. Removing row 1
    // makes the row coded "1" the first.
    QVERIFY(!receipt.removeRow(0));
    QVERIFY(!receipt.removeRow(201));
    QVERIFY(receipt.removeRow(1));
    QCOMPARE(receipt.rows().first().code, QStringLiteral("1"));
    receipt.clear();
    receipt.addRow(MakeRow("A", "x", 1, 2.0, "", 22));
    // Removing the only row brings both the total and the VAT back to zero.
    QVERIFY(receipt.removeRow(1));
    QCOMPARE(receipt.total(), 0.0);
    QCOMPARE(receipt.vat(), 0.0);
}

void TstReceipt::paymentTexts()
{
    // For each payment type, the sum-row caption and the payment's own name.
    const QList<QPair<PaymentType, QPair<QString, QString>>> expected = {
        {PaymentType::Cash, {"Summa/Käteinen", "Käteinen"}},
        {PaymentType::Credit, {"Summa/Luotto", "Luottokortti"}},
        {PaymentType::BankCard, {"Summa/Pankkikortti", "Pankkikortti"}},
        {PaymentType::Voucher, {"Summa/Liikuntaseteli", "Liikuntaseteli"}},
        {PaymentType::CompanyTicket, {"Summa/Yrityslippu", "Yrityslippu"}},
    };
    for (const auto &[type, texts] : expected) {
        QCOMPARE(SumRowText(type), texts.first);
        QCOMPARE(PaymentName(type), texts.second);
    }
}

QTEST_APPLESS_MAIN(TstReceipt)
#include "tst_receipt.moc"
