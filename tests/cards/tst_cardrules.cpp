/*
 * Unit tests for the card rules: typed and reader-read card numbers, the stored last-card text,
 * extending a right by months, days or visits, recording a visit, which fields each card type
 * shows, and splitting a price against a balance. Most checks are data driven: each *_data slot
 * declares columns and rows, and QtTest runs the matching slot once per row, where QFETCH reads
 * that row's values. Every test builds its own rules or values, so no state passes between them
 * and they may run in any order.
 */
#include "cards/cardnumber.h"
#include "cards/placerights.h"
#include "cards/visits.h"
#include "core/error.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::cards;

// Slots named X_data must keep the exact name of slot X, or QtTest does not pair them and the
// fetches in X fail.
class TstCardRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalization_data();
    void normalization();
    void readerText_data();
    void readerText();
    void lastCard();
    void extensions_data();
    void extensions();
    void extensionsBeyondTheFields_data();
    void extensionsBeyondTheFields();
    void countsAtTheirLimits();
    void typeRules();
    void extensionButtons();
    void visits_data();
    void visits();
    void balanceSplit();
};

void TstCardRules::normalization_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rfid");
    QTest::addColumn<bool>("uniOnly");
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shortCode");
    QTest::addColumn<QString>("shown");
    // Company 1234 at position 9; universal prefix 77 with company 5555.
    QTest::newRow("own short") << "42" << false << false << false << "1234/0042" << "1234/0042" << "";
    QTest::newRow("own short code typed") << "1234/0042" << false << false << false << "1234/0042" << "1234/0042" << "";
    QTest::newRow("A in front") << "A42" << false << false << false << "1234/0042" << "1234/0042" << "";
    QTest::newRow("a in front") << "a42" << false << false << false << "1234/0042" << "1234/0042" << "";
    // The expected values treat 10 to 16 digits as a card number: it is padded on the left to 16
    // digits. A shown number is expected only for the 10-digit row, where the padded number
    // differs from what was typed.
    QTest::newRow("own 16 digits") << "0000000012340042" << false << false << true << "0000000012340042" << "1234/0042" << "";
    QTest::newRow("own 10 digits") << "1234560042" << false << false << true << "0000001234560042" << "1234/0042"
                                   << "0000001234560042";
    QTest::newRow("universal 8") << "77/00042" << false << false << false << "775555/00042" << "775555/00042" << "";
    // A typed value starting with the universal prefix is padded to five digits behind prefix and
    // universal company: "7742" gives "775555/07742", with the prefix kept in the padded part.
    QTest::newRow("universal 4") << "7742" << false << false << false << "775555/07742" << "775555/07742" << "";
    QTest::newRow("universal only") << "42" << false << true << false << "775555/00042" << "775555/00042" << "";
    // A leading slash does not make the value universal: it gets "000" as its company part instead
    // of the universal one.
    QTest::newRow("slash is own") << "/00042" << false << false << false << "000/00042" << "000/00042" << "";
    QTest::newRow("universal long") << "7712345678901234" << false << false << true << "7712345678901234" << "771234/01234" << "";
    // With rfid set the leading letter is dropped from the searched value but kept in the short
    // code.
    QTest::newRow("rfid as typed") << "A0012345" << true << false << true << "0012345" << "A0012345" << "";
    // A 20-digit value is expected to keep its first 16 digits; its short code is then built from
    // "9012" and "3456", both found in those kept digits.
    QTest::newRow("cut to 16") << "12345678901234567890" << false << false << true << "1234567890123456" << "9012/3456" << "";
}

void TstCardRules::normalization()
{
    QFETCH(QString, typed);
    QFETCH(bool, rfid);
    QFETCH(bool, uniOnly);
    QFETCH(bool, byNumber);
    QFETCH(QString, value);
    QFETCH(QString, shortCode);
    QFETCH(QString, shown);
    // The rules are set in full for every row, so each row depends only on its own columns and on
    // these fixed company values.
    CardNumberRules rules;
    rules.rfid = rfid;
    rules.uniOnly = uniOnly;
    rules.uniPrefix = "77";
    rules.uniCompany = "5555";
    rules.company = "1234";
    rules.companyPosition = 9;
    const auto search = NormalizeCardNumber(typed, rules);
    QVERIFY(search);
    QCOMPARE(search->field == CardSearch::Field::Number, byNumber);
    QCOMPARE(search->value, value);
    QCOMPARE(search->defaultShortCode, shortCode);
    QCOMPARE(search->shownNumber, shown);

    // A lone letter, which leaves no digits, and an empty text are both expected to give no search
    // at all.
    QVERIFY(!NormalizeCardNumber("A", rules));
    QVERIFY(!NormalizeCardNumber("", rules));
}

void TstCardRules::readerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mifare");
    QTest::addColumn<QString>("number"); // "!" for refused
    // A plain reader text is read as hexadecimal and written as a zero-padded 16-digit decimal
    // number.
    QTest::newRow("hex") << "04A1B2C3" << false << QString::number(0x04A1B2C3ULL).rightJustified(16, '0');
    // With mifare the byte order is reversed: 04 A1 B2 C3 is read as 0xC3B2A104.
    QTest::newRow("mifare") << "04A1B2C3" << true << QString::number(0xC3B2A104ULL).rightJustified(16, '0');
    // With an odd count of hex digits the expected value 0xC3B2A1 holds only the three full byte
    // pairs, reversed, without the single leading digit.
    QTest::newRow("mifare odd") << "4A1B2C3" << true << QString::number(0xC3B2A1ULL).rightJustified(16, '0');
    QTest::newRow("lower case, blanks") << " 04a1b2c3 " << false << QString::number(0x04A1B2C3ULL).rightJustified(16, '0');
    // A value of zero gives an empty number rather than sixteen zeros.
    QTest::newRow("zero") << "0000" << false << "";
    QTest::newRow("bad character") << "04G1" << false << "!";
    QTest::newRow("longer than 64 bits") << "1FFFFFFFFFFFFFFFF" << false << "!";
    // Sixteen F digits fit in 64 bits, but 2^64-1 has twenty decimal digits, more than the
    // 16-digit field holds, so the text is refused.
    QTest::newRow("more than 16 digits") << "FFFFFFFFFFFFFFFF" << false << "!";
    // Twenty hex digits are accepted here because the value is 1; the limit is on the value, not
    // on the length of the text.
    QTest::newRow("leading zeros") << "00000000000000000001" << false << "0000000000000001";
}

void TstCardRules::readerText()
{
    QFETCH(QString, text);
    QFETCH(bool, mifare);
    QFETCH(QString, number);
    // "!" marks a refused row: the conversion must throw a ConversionError with this exact
    // message, and returning normally fails the row.
    if (number == "!") {
        try {
            ReaderTextToCardNumber(text, mifare);
            QFAIL("accepted");
        } catch (const ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("No Hex-Number"));
        }
        return;
    }
    QCOMPARE(ReaderTextToCardNumber(text, mifare), number);
}

void TstCardRules::lastCard()
{
    // The text holds short code, card number and place, separated by "~".
    const LastCard card = ParseLastCard("1234/0042~0000000012340042~02");
    QVERIFY(card.hasShortCode());
    QCOMPARE(card.shortCode(), QStringLiteral("1234/0042"));
    QCOMPARE(card.number(), QStringLiteral("0000000012340042"));
    QCOMPARE(card.place(), QStringLiteral("02"));
    const LastCard gaps = ParseLastCard("~0000000012340042~");
    QCOMPARE(gaps.parts.size(), 3); // empty parts kept
    QCOMPARE(gaps.shortCode(), QString());
    QCOMPARE(gaps.number(), QStringLiteral("0000000012340042"));
    QVERIFY(ParseLastCard("").parts.isEmpty());
    // With only two parts the text is not taken as carrying a short code, even though its first
    // part looks like one.
    QVERIFY(!ParseLastCard("1234/0042~1").hasShortCode());
}

void TstCardRules::extensions_data()
{
    // Kind 1 extends by months, 2 by days and 3 by visits, matching the codes that
    // CardExtButton::read maps to its Months and Visits kinds.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("priceMode");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QStringList>("counts");   // bought, used, remaining before
    QTest::addColumn<QDate>("newFrom");
    QTest::addColumn<QDate>("newUntil");
    QTest::addColumn<QStringList>("newCounts");
    const QDate jan1(2026, 1, 1);
    const QStringList none{"", "0", "0"};
    // An end date on the last day of its month stays on the last day: 30 April plus a month is 31
    // May, not 30 May.
    QTest::newRow("month from the end of April") << 1 << 1 << false << false << QDate(2026, 4, 10) << jan1 << QDate(2026, 4, 30) << none
                                                 << jan1 << QDate(2026, 5, 31) << none;
    QTest::newRow("month from the 15th") << 1 << 1 << false << false << QDate(2026, 4, 10) << jan1 << QDate(2026, 4, 15) << none << jan1
                                         << QDate(2026, 5, 15) << none;
    // A day that the next month lacks is moved to that month's last day: 31 January plus a month
    // is 28 February 2026.
    QTest::newRow("month from 31.1.") << 1 << 1 << false << false << QDate(2026, 1, 10) << jan1 << QDate(2026, 1, 31) << none << jan1
                                      << QDate(2026, 2, 28) << none;
    // An end date already passed counts from today instead: 15 March plus a month gives 14 April,
    // so today is the first of the added days. The 30-day row ends on the same date.
    QTest::newRow("expired, a month") << 1 << 1 << false << false << QDate(2026, 3, 15) << jan1 << QDate(2026, 2, 20) << none << jan1
                                      << QDate(2026, 4, 14) << none;
    QTest::newRow("expired, 30 days") << 2 << 30 << false << false << QDate(2026, 3, 15) << jan1 << QDate(2026, 2, 20) << none << jan1
                                      << QDate(2026, 4, 14) << none;
    // With no dates the right starts today and the end is counted as for an expired right.
    QTest::newRow("no dates: from today") << 1 << 1 << false << false << QDate(2026, 3, 15) << QDate() << QDate() << none
                                          << QDate(2026, 3, 15) << QDate(2026, 4, 14) << none;
    // With reset, the remaining 6 plus the 10 added become the new bought count and used is set
    // back to 0, giving 16, 0, 16.
    QTest::newRow("visits with reset") << 3 << 10 << true << false << jan1 << QDate() << QDate() << QStringList{"10", "4", "6"} << QDate()
                                       << QDate() << QStringList{"16", "0", "16"};
    // Without reset the amount is added to both bought and remaining and used is kept: 10+10, 4,
    // 6+10.
    QTest::newRow("visits") << 3 << 10 << false << false << jan1 << QDate() << QDate() << QStringList{"10", "4", "6"} << QDate() << QDate()
                            << QStringList{"20", "4", "16"};
    // A facility's correction buttons ("-1 kk", "-5 kertaa") move back.
    QTest::newRow("a month back") << 1 << -1 << false << false << QDate(2026, 4, 10) << jan1 << QDate(2026, 6, 15) << none << jan1
                                  << QDate(2026, 5, 15) << none;
    QTest::newRow("a week back") << 2 << -7 << false << false << QDate(2026, 4, 10) << jan1 << QDate(2026, 6, 15) << none << jan1
                                 << QDate(2026, 6, 8) << none;
    QTest::newRow("visits back") << 3 << -5 << false << false << jan1 << QDate() << QDate() << QStringList{"10", "4", "6"} << QDate() << QDate()
                                 << QStringList{"5", "4", "1"};
    // In price mode the bought field holds a price, so it is kept and only the remaining count
    // grows.
    QTest::newRow("visits, price mode") << 3 << 10 << false << true << jan1 << QDate() << QDate() << QStringList{"25,00", "0", "6"}
                                        << QDate() << QDate() << QStringList{"25,00", "0", "16"};
}

void TstCardRules::extensions()
{
    QFETCH(int, kind);
    QFETCH(int, amount);
    QFETCH(bool, reset);
    QFETCH(bool, priceMode);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, until);
    QFETCH(QStringList, counts);
    QFETCH(QDate, newFrom);
    QFETCH(QDate, newUntil);
    QFETCH(QStringList, newCounts);
    CardExtButton button;
    button.kind = kind;
    button.amount = amount;
    button.reset = reset;
    RightValues right{from, until, counts[0], counts[1], counts[2]};
    // The returned message is not checked here; every row in this table is one that is expected to
    // be accepted.
    Extend(right, button, CountCard, priceMode, today);
    QCOMPARE(right.validFrom, newFrom);
    QCOMPARE(right.validUntil, newUntil);
    QCOMPARE((QStringList{right.bought, right.used, right.remaining}), newCounts);
}

void TstCardRules::extensionsBeyondTheFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("priceMode");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QStringList>("counts"); // bought, used, remaining
    const QDate today(2026, 12, 13);
    const QStringList none{"", "0", "0"};
    // 9999-12-15 plus a month passes the last year a stored date may have.
    QTest::newRow("a month past 9999") << 1 << qint64(1) << false << QDate(9999, 12, 15) << none;
    QTest::newRow("more months than a date holds") << 1 << qint64(2147483647) << false << today << none;
    QTest::newRow("months back") << 1 << qint64(-2147483647 - 1) << false << today << none;
    QTest::newRow("a day past 9999") << 2 << qint64(1) << false << QDate(9999, 12, 31) << none;
    QTest::newRow("more days than a date holds") << 2 << qint64(2147483647) << false << today << none;
    // Three million days back from 13 December 2026 lands thousands of years before 1900.
    QTest::newRow("days back before 1900") << 2 << qint64(-3000000) << false << today << none;
    // 99990 plus 20 visits needs six digits, more than MaxVisits allows outside price mode.
    QTest::newRow("visits past five digits") << 3 << qint64(20) << false << QDate() << QStringList{"99990", "0", "99990"};
    // In price mode the remaining 5 plus the largest int no longer fits in an int.
    QTest::newRow("visits past the column") << 3 << qint64(2147483647) << true << QDate() << QStringList{"", "0", "5"};
    // Ten remaining less 15 would leave a negative count.
    QTest::newRow("visits back below none") << 3 << qint64(-15) << false << QDate() << QStringList{"10", "0", "10"};
}

// An extension that the fields or the dates cannot hold is refused and changes nothing.
void TstCardRules::extensionsBeyondTheFields()
{
    QFETCH(int, kind);
    QFETCH(qint64, amount);
    QFETCH(bool, priceMode);
    QFETCH(QDate, until);
    QFETCH(QStringList, counts);
    CardExtButton button;
    button.kind = kind;
    button.amount = amount;
    RightValues right{QDate(2026, 1, 1), until, counts[0], counts[1], counts[2]};
    // A non-empty returned text means the extension was refused; the fields are then compared with
    // the stored values to show that a refusal writes nothing.
    QVERIFY(!Extend(right, button, CountCard, priceMode, QDate(2026, 12, 13)).isEmpty());
    QCOMPARE(right.validFrom, QDate(2026, 1, 1));
    QCOMPARE(right.validUntil, until);
    QCOMPARE((QStringList{right.bought, right.used, right.remaining}), counts);
}

void TstCardRules::countsAtTheirLimits()
{
    // Not a number counts as nothing; a number the column cannot hold is refused, not cut.
    QCOMPARE(ReadCount("", "Ostettu"), 0);
    // A value with a non-digit at either end throws rather than being read in part.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadCount("x2", "Ostettu"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadCount("1O", "Ostettu")); // a letter O for a zero stores nothing
    QCOMPARE(ReadCount("-2147483648", "Ostettu"), -2147483647 - 1);
    QCOMPARE(ReadCount("2147483647", "Jäljellä"), 2147483647);
    // 2147483657 is ten more than the largest int, so it throws instead of being wrapped or cut.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadCount("2147483657", "Ostettu"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadCount("99999999999999999999999", "Ostettu"));
    // MaxVisits(false) sets a limit below 100000, so a value that fits in an int can still be
    // refused.
    QVERIFY_THROWS_EXCEPTION(ConversionError, ReadCount("100000", "Ostettu", MaxVisits(false)));
    // A stored count at the top takes no visit that would pass it.
    QVERIFY(!Visit(CountCard, false, RightValues{{}, {}, "2147483647", "2147483646", ""}, QDate(2026, 1, 1)));
    // A company number position at the far end of the integers reads the number from its start.
    CardNumberRules rules;
    rules.company = "1234";
    // The position is tried at the lowest int, at zero and at the largest int, to cover both ends
    // and the start. Only the largest one gives an empty company part.
    for (int position : {-2147483647 - 1, 0, 2147483647}) {
        rules.companyPosition = position;
        const auto search = NormalizeCardNumber("12345678901", rules);
        QVERIFY(search);
        QCOMPARE(search->defaultShortCode, position == 2147483647 ? QStringLiteral("/8901") : QStringLiteral("1234/8901"));
    }
}

void TstCardRules::typeRules()
{
    // The result is tested for presence first; the later calls use it directly because their types
    // are expected to exist.
    const auto season = FieldsForType(SeasonCard, false);
    QVERIFY(season && season->dates && !season->bought && !season->used && !season->remaining && !season->visitButtons);
    QVERIFY(season->visitedButton);
    const auto seasonPrice = FieldsForType(SeasonCard, true);
    // In price mode a season card shows the bought field, which holds the price, but still no
    // remaining count.
    QVERIFY(seasonPrice->bought && seasonPrice->remaining == false);
    const auto count = FieldsForType(CountCard, false);
    QVERIFY(count->dates && count->bought && count->used && count->remaining == true && count->visitButtons);
    const auto off = FieldsForType(NotInUse, false);
    QVERIFY(!off->dates && !off->bought && !off->used && !off->remaining && off->visitedButton);
    QVERIFY(!FieldsForType(BalanceCard, false)->visitedButton); // "Käyty" is off for balance cards
    // Type codes run from 0 to 3, NotInUse to BalanceCard as used in the visit rows; codes outside
    // that range have no fields.
    QVERIFY(!FieldsForType(-1, false) && !FieldsForType(4, false));

    // Outside price mode the remaining count is bought minus used, 10 - 4 = 6, and the stored
    // remaining is ignored.
    QCOMPARE(RemainingVisits(CountCard, false, "10", "4", ""), QStringLiteral("6"));
    // A bought count that is not a number counts as 0 here, so 0 - 4 gives -4.
    QCOMPARE(RemainingVisits(CountCard, false, "x", "4", ""), QStringLiteral("-4"));
    QCOMPARE(RemainingVisits(SeasonCard, false, "10", "4", "6"), QString());
    // In price mode bought is a price, so the stored remaining count is returned unchanged.
    QCOMPARE(RemainingVisits(CountCard, true, "10", "4", "7"), QStringLiteral("7"));
}

void TstCardRules::extensionButtons()
{
    // The text holds caption, hint, amount, start-today flag and reset flag, separated by "~"; "Y"
    // turns a flag on and "N" leaves it off.
    const CardExtButton month = CardExtButton::read(1, std::nullopt, "Kuukausi~Jatka kuukaudella~1~Y~N");
    QCOMPARE(month.kind, int(CardExtButton::Months));
    QVERIFY(month.enabled && month.visible && month.startToday && !month.reset);
    QCOMPARE(month.caption, QStringLiteral("Kuukausi"));
    // The hint is stored with a leading "|" added to the text part.
    QCOMPARE(month.hint, QStringLiteral("|Jatka kuukaudella"));
    QCOMPARE(month.amount, 1);
    // Empty hint and flag parts are allowed; the fifth part alone turns reset on.
    QCOMPARE(CardExtButton::read(3, std::nullopt, "10 krt~~10~~Y").kind, int(CardExtButton::Visits));
    QVERIFY(CardExtButton::read(3, std::nullopt, "10 krt~~10~~Y").reset);
    // An amount that is not a number reads as 0.
    QCOMPARE(CardExtButton::read(2, std::nullopt, "a~b~x").amount, 0);
    // A second argument of 0 disables the button but leaves it visible, and the caption comes out
    // as "2" instead of "a".
    const CardExtButton off = CardExtButton::read(2, 0, "a~b~1");
    QVERIFY(!off.enabled && off.visible);
    QCOMPARE(off.caption, QStringLiteral("2"));
    // With only caption and hint the button stays enabled but is hidden.
    const CardExtButton short_ = CardExtButton::read(1, 1, "a~b");
    QVERIFY(short_.enabled && !short_.visible);
}

void TstCardRules::visits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("priceMode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QStringList>("counts"); // bought, used, remaining
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("after"); // empty: refused
    const QDate jan1(2026, 1, 1), dec31(2026, 12, 31);
    // A season card is valid on its last day and stays unchanged by a visit, since it keeps no
    // counts.
    QTest::newRow("season, last day") << 1 << false << jan1 << dec31 << QStringList{"", "0", ""} << dec31 << QStringList{"", "0", ""};
    QTest::newRow("season, day after") << 1 << false << jan1 << dec31 << QStringList{"", "0", ""} << QDate(2027, 1, 1) << QStringList{};
    QTest::newRow("season without dates") << 1 << false << QDate() << QDate() << QStringList{"", "0", ""} << jan1 << QStringList{};
    // A season card without a first day is still accepted, but one without a last day is refused.
    QTest::newRow("season without its first day") << 1 << false << QDate() << dec31 << QStringList{"", "0", ""} << jan1
                                                  << QStringList{"", "0", ""};
    QTest::newRow("season without its last day") << 1 << false << jan1 << QDate() << QStringList{"", "0", ""} << jan1 << QStringList{};
    QTest::newRow("count used up") << 2 << false << jan1 << dec31 << QStringList{"10", "10", "0"} << jan1 << QStringList{};
    // Without dates a count card is limited only by its remaining count: 9 used of 10 becomes 10
    // of 10 and remaining 0.
    QTest::newRow("count without dates") << 2 << false << QDate() << QDate() << QStringList{"10", "9", "1"} << jan1
                                         << QStringList{"10", "10", "0"};
    QTest::newRow("count outside dates") << 2 << false << jan1 << dec31 << QStringList{"10", "1", "9"} << QDate(2027, 2, 1)
                                         << QStringList{};
    // In price mode a visit takes one from remaining and leaves used at 0; with none remaining the
    // visit is refused.
    QTest::newRow("price mode, last one") << 2 << true << QDate() << QDate() << QStringList{"25,00", "0", "1"} << jan1
                                          << QStringList{"25,00", "0", "0"};
    QTest::newRow("price mode, none left") << 2 << true << QDate() << QDate() << QStringList{"25,00", "0", "0"} << jan1 << QStringList{};
    QTest::newRow("not in use") << 0 << false << jan1 << dec31 << QStringList{"10", "0", "10"} << jan1 << QStringList{};
    // Balance cards and cards not in use refuse visits whatever their dates and counts.
    QTest::newRow("balance card") << 3 << false << jan1 << dec31 << QStringList{"", "0", ""} << jan1 << QStringList{};
}

void TstCardRules::visits()
{
    QFETCH(int, type);
    QFETCH(bool, priceMode);
    QFETCH(QDate, from);
    QFETCH(QDate, until);
    QFETCH(QStringList, counts);
    QFETCH(QDate, today);
    QFETCH(QStringList, after);
    // Visit returns the new values and the test checks them, not the values it passed in; an empty
    // after list means the visit must be refused.
    const auto visited = Visit(type, priceMode, {from, until, counts[0], counts[1], counts[2]}, today);
    QCOMPARE(visited.has_value(), !after.isEmpty());
    if (visited)
        QCOMPARE((QStringList{visited->bought, visited->used, visited->remaining}), after);
}

void TstCardRules::balanceSplit()
{
    // With shared set the customer pays the given percentage: 30% of 20.0 is 6.0, and the company
    // pays the other 14.0.
    const PriceSplit shared = SplitPrice(20.0, true, 30.0);
    QCOMPARE(shared.customerPart, 6.0);
    QCOMPARE(shared.companyPart, 14.0);
    // When not shared the customer pays the whole price and the percentage is ignored.
    QCOMPARE(SplitPrice(20.0, false, 30.0).customerPart, 20.0);
    QCOMPARE(SplitPrice(20.0, true, 100.0).companyPart, 0.0);
    QCOMPARE(SplitPrice(20.0, true, 0.0).companyPart, 20.0);
    const QDate today(2026, 6, 1);
    QVERIFY(!BalanceUseAllowed(6.0, 5.0, 6.0, QDate(), QDate(), today)); // not enough balance
    // A balance equal to the amount due is enough; only a smaller balance is refused.
    QVERIFY(BalanceUseAllowed(6.0, 6.0, 6.0, QDate(), QDate(), today));
    QVERIFY(!BalanceUseAllowed(0.0, 5.0, 0.0, QDate(), QDate(), today)); // nothing to pay
    // A balance whose validity ended on 31 May cannot be used on 1 June, although it would cover
    // the amount.
    QVERIFY(!BalanceUseAllowed(6.0, 50.0, 6.0, QDate(2026, 1, 1), QDate(2026, 5, 31), today));
}

// Runs the tests without a GUI application. The moc include below is needed because the class with
// Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TstCardRules)
#include "tst_cardrules.moc"
