/*
 * Unit tests for the text helpers: key padding and stripping, amount parsing, money and real
 * conversion that rewrites its input, hex parsing, cent rounding, string splitting and
 * Windows-1252 conversion. Most cases are data-driven: each *_data slot adds columns and rows, and
 * QtTest runs the matching slot once per row, which reads the columns with QFETCH. The parse tests
 * fix two outcomes for bad text: a letter gives zero, while a stray minus or a lone comma throws
 * ConversionError. QTEST_APPLESS_MAIN runs the slots without creating a QApplication, so none of
 * these helpers may depend on one.
 */
#include "core/brkapart.h"
#include "core/keyforms.h"
#include "core/money.h"
#include "core/numbers.h"
#include "core/win1252.h"

#include <QtTest>

using namespace vadov;

class TstText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyForms_data();
    void keyForms();
    void readAmount_data();
    void readAmount();
    void textToMoney_data();
    void textToMoney();
    void conversionErrors_data();
    void conversionErrors();
    void textToReal();
    void hexToNumber();
    void roundCents_data();
    void roundCents();
    void breakApart_data();
    void breakApart();
    void win1252();
};

void TstText::keyForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // PadKey15 right-aligns in a field of 15 characters, so "123" gets 12 leading spaces and an
    // empty key becomes 15 blanks.
    QTest::newRow("pad15 short") << "PadKey15" << "123" << QString(12, QLatin1Char(' ')) + "123";
    QTest::newRow("pad15 long keeps first 15") << "PadKey15" << "12345678901234567890" << "123456789012345";
    QTest::newRow("pad15 empty") << "PadKey15" << "" << QString(15, QLatin1Char(' '));
    QTest::newRow("strip15") << "StripKey15" << "  12 34" << "1234";
    // StripKey15 cuts to 15 characters before removing blanks: the 20-character input keeps 13
    // spaces and "12", which strips to "12".
    QTest::newRow("strip15 cuts first") << "StripKey15" << "             1234567" << "12";
    QTest::newRow("padleft 2") << "PadLeft2" << "5" << " 5";
    // PadLeft leaves an empty string empty instead of padding it, and it never shortens longer
    // text.
    QTest::newRow("padleft empty") << "PadLeft2" << "" << "";
    QTest::newRow("padleft longer not cut") << "PadLeft2" << "123" << "123";
    QTest::newRow("trim leading") << "TrimLeading" << "   a b " << "a b ";
    QTest::newRow("strip blanks") << "StripBlanks" << " a b c " << "abc";
}

void TstText::keyForms()
{
    QFETCH(QString, form);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    // Any form name not matched here falls through to StripBlanks.
    if (form == "PadKey15")
        actual = PadKey15(input);
    else if (form == "StripKey15")
        actual = StripKey15(input);
    else if (form == "PadLeft2")
        actual = PadLeft(2, input);
    else if (form == "TrimLeading")
        actual = TrimLeadingSpaces(input);
    else
        actual = StripBlanks(input);
    QCOMPARE(actual, expected);
}

void TstText::readAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // ReadAmount drops blanks, and a letter makes the whole value 0 rather than an error.
    QTest::newRow("blank and point") << "1 234.5" << 1234.5;
    QTest::newRow("letter") << "12a" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("comma") << "12,75" << 12.75;
    // The first separator, point or comma, becomes the decimal comma and later ones are dropped,
    // so "1.234,50" is read as 1,23450, that is 1.2345, as the NormalizeDecimal check below shows.
    QTest::newRow("thousands then decimals") << "1.234,50" << 1.2345;
    QTest::newRow("negative") << "-3,5" << -3.5;
    QTest::newRow("leading separator") << ",5" << 0.5;
}

void TstText::readAmount()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(ReadAmount(text), expected);
    QCOMPARE(NormalizeDecimal(QStringLiteral("1.234,50")), QStringLiteral("1,23450"));
}

void TstText::textToMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("rewritten");
    // TextToMoney rounds half to even at two decimals (0,125 to 0,12, 0,135 to 0,14) and rewrites
    // its argument as a comma decimal with two places; unreadable or blank text yields 0 and an
    // emptied string.
    QTest::newRow("half to even down") << "0,125" << 0.12 << "0,12";
    QTest::newRow("half to even up") << "0,135" << 0.14 << "0,14";
    QTest::newRow("invalid") << "abc" << 0.0 << "";
    QTest::newRow("empty") << "   " << 0.0 << "";
    QTest::newRow("whole") << "12" << 12.0 << "12,00";
    QTest::newRow("point") << "12.5" << 12.5 << "12,50";
    QTest::newRow("negative") << "-1,005" << -1.0 << "-1,00";
}

void TstText::textToMoney()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, rewritten);
    QCOMPARE(TextToMoney(text), value);
    // text is the row's local copy, which TextToMoney rewrote through its reference argument.
    QCOMPARE(text, rewritten);
}

void TstText::conversionErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("minus alone") << "-";
    QTest::newRow("inner minus") << "1-2";
    QTest::newRow("comma alone") << ",";
}

void TstText::conversionErrors()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadAmount(text));
    // TextToMoney and TextToReal rewrite their argument, so each gets a fresh copy of the original
    // text.
    QString copy = text;
    QVERIFY_THROWS_EXCEPTION(ConversionError, TextToMoney(copy));
    copy = text;
    QVERIFY_THROWS_EXCEPTION(ConversionError, TextToReal(copy));
}

void TstText::textToReal()
{
    // TextToReal turns the point into a comma but keeps every decimal, unlike the two places of
    // TextToMoney.
    QString text = QStringLiteral("3.14159");
    QCOMPARE(TextToReal(text), 3.14159);
    QCOMPARE(text, QStringLiteral("3,14159"));
    text = QStringLiteral("x1");
    QCOMPARE(TextToReal(text), 0.0);
    QCOMPARE(text, QString());
}

void TstText::hexToNumber()
{
    QCOMPARE(HexToNumber(QStringLiteral("1a")), 26u);
    QCOMPARE(HexToNumber(QString()), 0u);
    QCOMPARE(HexToNumber(QStringLiteral("FFFFFFFFFFFFFFFF")), ~std::uint64_t(0));
    // Sixteen hex digits fill 64 bits; a seventeenth shifts the leading 1 out, leaving 1.
    QCOMPARE(HexToNumber(QStringLiteral("10000000000000001")), 1u); // the seventeenth digit wraps
    try {
        HexToNumber(QStringLiteral("G"));
        QFAIL("no error");
    } catch (const ConversionError &e) {
        // The error carries a fixed message, checked word for word.
        QCOMPARE(e.message(), QStringLiteral("No Hex-Number"));
    }
}

void TstText::roundCents_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // RoundCents sends exact halves to the even cent, for negative values too.
    QTest::newRow("half even down") << 0.125 << 0.12;
    QTest::newRow("half even up") << 0.375 << 0.38;
    QTest::newRow("negative half") << -0.125 << -0.12;
    QTest::newRow("plain") << 1.234 << 1.23;
    // 12.5 * 24 / 124 is 300 / 124 = 2.4193..., which rounds to 2.42: the 24% VAT share inside a
    // gross amount of 12.50.
    QTest::newRow("vat of 12.50 at 24%") << 12.5 * 24 / 124 << 2.42;
}

void TstText::roundCents()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundCents(value), expected);
    // A tiny negative that rounds to zero prints without a minus sign, and no thousands separator
    // is added.
    QCOMPARE(FormatDecimal(-0.001, 2), QStringLiteral("0,00"));
    QCOMPARE(FormatDecimal(1234.5, 2), QStringLiteral("1234,50"));
}

void TstText::breakApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QStringList>("pieces");
    // When empty pieces are kept, a trailing separator yields a trailing empty piece; an empty
    // base string gives one empty piece or none.
    QTest::newRow("kept") << "a^^b^" << "^" << true << QStringList{"a", "", "b", ""};
    QTest::newRow("dropped") << "a^^b^" << "^" << false << QStringList{"a", "b"};
    QTest::newRow("empty kept") << "" << "^" << true << QStringList{""};
    QTest::newRow("empty dropped") << "" << "^" << false << QStringList{};
    // A separator of several characters is matched as a whole.
    QTest::newRow("long separator") << "x^-^y^-^" << "^-^" << true << QStringList{"x", "y", ""};
    QTest::newRow("no separator") << "abc" << "~" << true << QStringList{"abc"};
}

void TstText::breakApart()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, allowEmpty);
    QFETCH(QStringList, pieces);
    TBrkApart splitter;
    splitter.BaseString = text;
    splitter.BreakString = separator;
    splitter.AllowEmptyString = allowEmpty;
    // The stale entry shows that BreakApart replaces StringList rather than appending to it.
    splitter.StringList = QStringList{"stale"};
    splitter.BreakApart();
    QCOMPARE(splitter.StringList, pieces);
}

void TstText::win1252()
{
    QCOMPARE(ToWin1252(QStringLiteral("€")), QByteArray("\x80"));
    QCOMPARE(ToWin1252(QStringLiteral("Äö")), QByteArray("\xC4\xF6"));
    // Characters with no Windows-1252 byte become '?', and the character built from the UTF-8
    // bytes in the next check also yields a single '?'.
    QCOMPARE(ToWin1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    QCOMPARE(ToWin1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // Decoding every byte value 0 to 255 and encoding again must give back the same 256 bytes.
    QCOMPARE(ToWin1252(FromWin1252(all)), all);
    QCOMPARE(FromWin1252("\x80\x9F"), QStringLiteral("€Ÿ"));
}

QTEST_APPLESS_MAIN(TstText)
#include "tst_text.moc"
