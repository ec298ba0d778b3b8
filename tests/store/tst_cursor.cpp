/*
 * Runs TableCursor against each engine named by the test data rows and skips engines that are not
 * available; every test builds a fresh TestDatabase, so no test sees rows from another. Rows go in
 * through append, setValue and post, or through a RowInserter, and the tests then check walks,
 * searches, ranges, edits and deletes. The helpers below write one row each or collect one field's
 * text over a whole walk, so orders can be compared as plain string lists. Each cursor gets its
 * order before open, and rows are appended only after open.
 */
#include "support/testdatabase.h"

#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::store;

namespace {

// Callers pad the number to 15 characters, so the text order of AsNo follows the numeric order,
// e.g. "              9" sorts before "             10".
void addCustomer(TableCursor &c, const QString &number, const QString &name)
{
    c.append();
    c.setValue("AsNo", number);
    c.setValue("AsNimi", name);
    c.post();
}

// eof turns true only when next() cannot move past the last row, so the last row is collected
// before the loop ends. On an empty cursor eof is already set and the list stays empty.
QStringList walk(TableCursor &c, const QString &field)
{
    QStringList seen;
    for (c.first(); !c.eof(); c.next())
        seen.append(c.text(field));
    return seen;
}

// The mirror of walk, so the list comes out in reverse order; callers reverse it before comparing
// with a forward walk.
QStringList walkBack(TableCursor &c, const QString &field)
{
    QStringList seen;
    for (c.last(); !c.bof(); c.prior())
        seen.append(c.text(field));
    return seen;
}

// KTNimi repeats the key as "till/receipt/row", e.g. till 1, receipt 2, row 1 gives "1/2/1", so a
// walk over KTNimi shows the key order directly. A null QVariant leaves KPvm empty.
void addReceiptRow(TableCursor &c, int till, int receipt, int row, const QVariant &date)
{
    c.append();
    c.setValue("KassaNo", till);
    c.setValue("KNro", receipt);
    c.setValue("KRivi", row);
    c.setValue("KPvm", date);
    c.setValue("KTNimi", QStringLiteral("%1/%2/%3").arg(till).arg(receipt).arg(row));
    c.post();
}

} // namespace

// Each slot's _data function adds one row per engine through AddEngineRows, so every test runs
// once for each engine.
class TstCursor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finnishCaseBlindOrder_data() { test::AddEngineRows(); }
    void finnishCaseBlindOrder();
    void walksBeyondOneBatchBothWays_data() { test::AddEngineRows(); }
    void walksBeyondOneBatchBothWays();
    void rangesOnPartialKeys_data() { test::AddEngineRows(); }
    void rangesOnPartialKeys();
    void editWritesOnlyChangedFields_data() { test::AddEngineRows(); }
    void editWritesOnlyChangedFields();
    void deleteMovesOn_data() { test::AddEngineRows(); }
    void deleteMovesOn();
    void valuesAndTexts_data() { test::AddEngineRows(); }
    void valuesAndTexts();
    void refusesBadValues_data() { test::AddEngineRows(); }
    void refusesBadValues();
    void bulkWritesAndServerCopies_data() { test::AddEngineRows(); }
    void bulkWritesAndServerCopies();
    void readFieldsWalkAndWriteBack_data() { test::AddEngineRows(); }
    void readFieldsWalkAndWriteBack();
};

void TstCursor::finnishCaseBlindOrder()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor c(t.db(), "asiakas");
    c.setIndexFieldNames("AsNimi");
    c.open();
    QVERIFY(c.eof() && c.bof() && c.isEmpty());
    // Each name gets the number of its place in this list, so "mäkinen" has number 1, which
    // matters when the order changes at the end of this test.
    const QStringList names = {"mäkinen", "Öhman", "zetor", "Åberg", "Aalto", "MAKINEN", "Ärräpää", "éclair", "Müller"};
    for (int i = 0; i < names.size(); ++i)
        addCustomer(c, QString::number(i + 1).rightJustified(15), names[i]);
    // Case is ignored and é and ü sort as e and u, but Å, Ä and Ö come after z in that order, so
    // MAKINEN (a) comes before Müller (u), which comes before mäkinen (ä).
    QCOMPARE(walk(c, "AsNimi"),
             (QStringList{"Aalto", "éclair", "MAKINEN", "Müller", "mäkinen", "zetor", "Åberg", "Ärräpää", "Öhman"}));

    // findNearest lands on the first row at or after the partial key, whatever its case.
    c.findNearest({"MÄ"});
    QCOMPARE(c.text("AsNimi"), QStringLiteral("mäkinen"));
    QVERIFY(c.findKey({"MÄKINEN"}));
    QCOMPARE(c.text("AsNimi"), QStringLiteral("mäkinen"));
    // "MÄKI" is only the start of a key, so findKey, which needs a whole match, fails here.
    QVERIFY(!c.findKey({"MÄKI"}));
    QCOMPARE(c.text("AsNimi"), QStringLiteral("mäkinen")); // a failed search leaves the cursor in place
    // A key beyond every row leaves the cursor on the last row with eof set.
    c.findNearest({"ÖÖ"});
    QVERIFY(c.eof());
    QCOMPARE(c.text("AsNimi"), QStringLiteral("Öhman"));
    // Changing the order puts the cursor on the first row of the new order, the row whose number
    // is 1.
    c.setIndexName("AsNo");
    QCOMPARE(c.text("AsNimi"), QStringLiteral("mäkinen")); // first of the new order
}

void TstCursor::walksBeyondOneBatchBothWays()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor c(t.db(), "ASIAKAS");
    c.setIndexFieldNames("AsNimi");
    c.open();
    // Many equal names: a non-unique order must still visit each row exactly once.
    {
        Transaction tx(t.db());
        // i % 3 == 0 gives 50 rows named "Virtanen", and the rest share seven "Nimi" names, so
        // most keys tie.
        for (int i = 0; i < 150; ++i)
            addCustomer(c, QString::number(i).rightJustified(15), i % 3 == 0 ? "Virtanen" : QStringLiteral("Nimi %1").arg(i % 7));
        tx.commit();
    }
    const QStringList forward = walk(c, "AsNo");
    QCOMPARE(forward.size(), 150);
    // A set of the 150 numbers has 150 members only if no row was visited twice.
    QCOMPARE(QSet<QString>(forward.begin(), forward.end()).size(), 150);
    QStringList backward = walkBack(c, "AsNo");
    std::reverse(backward.begin(), backward.end());
    // Equal backward and forward lists mean ties are broken in the same way in both directions.
    QCOMPARE(backward, forward);

    // eof and bof as a classic data set has them.
    c.first();
    QVERIFY(c.bof() && !c.eof());
    // prior() on the first row sets bof and does not move, so the text is still the first row's.
    c.prior();
    QVERIFY(c.bof());
    QCOMPARE(c.text("AsNo"), forward.first());
    c.last();
    QVERIFY(c.eof());
    c.next();
    QVERIFY(c.eof());
    QCOMPARE(c.text("AsNo"), forward.last());
}

void TstCursor::rangesOnPartialKeys()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor c(t.db(), "KASKUITT");
    c.setIndexFieldNames("KassaNo;KNro;KRivi");
    c.open();
    for (int till = 1; till <= 2; ++till)
        for (int receipt = 1; receipt <= 3; ++receipt)
            for (int row = 1; row <= 2; ++row)
                addReceiptRow(c, till, receipt, row, receipt == 2 ? QVariant() : QVariant(QDate(2026, 12, receipt)));

    // Two-field keys cover every row that starts with them: till 1, receipt 2 has rows 1 and 2.
    c.setRange({1, 2}, {1, 2});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/2/1", "1/2/2"}));
    QCOMPARE(c.recordCount(), 2);
    // Till 2 alone covers 3 receipts of 2 rows each, 6 rows.
    c.setRange({2}, {2});
    QCOMPARE(c.recordCount(), 6);
    QCOMPARE(walk(c, "KTNimi").first(), QStringLiteral("2/1/1"));
    QVERIFY(!c.findKey({1, 1, 1})); // outside the range
    // The range crosses from till 1 into till 2: from receipt 2 of till 1 through receipt 1 of
    // till 2.
    c.setRange({1, 2}, {2, 1});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/2/1", "1/2/2", "1/3/1", "1/3/2", "2/1/1", "2/1/2"}));
    // Keys of different lengths that share their leading value, walked both ways and counted.
    c.setRange({1, 2}, {1});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/2/1", "1/2/2", "1/3/1", "1/3/2"}));
    QCOMPARE(walkBack(c, "KTNimi"), (QStringList{"1/3/2", "1/3/1", "1/2/2", "1/2/1"}));
    QCOMPARE(c.recordCount(), 4);
    // A shorter start key covers from the beginning of till 1.
    c.setRange({1}, {1, 2});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/1/1", "1/1/2", "1/2/1", "1/2/2"}));
    QCOMPARE(walkBack(c, "KTNimi"), (QStringList{"1/2/2", "1/2/1", "1/1/2", "1/1/1"}));
    c.setRange({1, 1, 2}, {1, 3, 1});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/1/2", "1/2/1", "1/2/2", "1/3/1"}));
    QCOMPARE(c.recordCount(), 4);
    // Without a range all 2 * 3 * 2 = 12 rows count again.
    c.cancelRange();
    QCOMPARE(c.recordCount(), 12);

    // Dates in the order, some empty: the empty ones come first and none is lost.
    c.setIndexFieldNames("KassaNo;KPvm;KNro;KRivi");
    c.setRange({1}, {1});
    // Receipt 2 has no date, so its rows sort before the dated receipts 1 and 3 of the same till.
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/2/1", "1/2/2", "1/1/1", "1/1/2", "1/3/1", "1/3/2"}));
    // Rows with no date fall outside a range between two dates, which leaves receipts 1 and 3.
    c.setRange({1, QDate(2026, 12, 1)}, {1, QDate(2026, 12, 3)});
    QCOMPARE(walk(c, "KTNimi"), (QStringList{"1/1/1", "1/1/2", "1/3/1", "1/3/2"}));
    // A partial key finds the first row that matches it, row 1 of receipt 3.
    QVERIFY(c.findKey({1, QDate(2026, 12, 3)}));
    QCOMPARE(c.text("KTNimi"), QStringLiteral("1/3/1"));

    // A prefix range on a narrow text field: the range end is longer than the field.
    TableCursor sellers(t.db(), "MYYJA");
    sellers.setIndexFieldNames("MyyjaNo");
    sellers.open();
    for (const char *number : {" 1", " 2", "12"}) {
        sellers.append();
        sellers.setValue("MyyjaNo", number);
        sellers.post();
    }
    // The end appends the highest code point to "1", so every key that begins with "1" lies
    // inside; " 1" and " 2" begin with a space and sort before "1".
    sellers.setRange({"1"}, {QVariant(QString("1") + QString::fromUcs4(U"\U0010FFFF"))});
    QCOMPARE(walk(sellers, "MyyjaNo"), QStringList{"12"});

    // Walking on from a row written through a ranged cursor outside its range: the walk
    // returns into the range, both ways, and never shows rows before or after it.
    c.setIndexFieldNames("KassaNo;KNro;KRivi");
    c.setRange({1, 2}, {1, 3});
    // The range holds 1/2/1 to 1/3/2, and post leaves the cursor on the row it wrote.
    c.first();
    // 1/1/9 sorts before the range; next() from it must land on the first row inside.
    addReceiptRow(c, 1, 1, 9, QVariant()); // below the range
    c.next();
    QCOMPARE(c.text("KTNimi"), QStringLiteral("1/2/1"));
    // 2/7/1 sorts after the range; prior() from it must land on the last row inside.
    addReceiptRow(c, 2, 7, 1, QVariant()); // above it
    c.prior();
    QCOMPARE(c.text("KTNimi"), QStringLiteral("1/3/2"));
}

void TstCursor::bulkWritesAndServerCopies()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    // Queued rows: 300 go as statements of 256, 32, 8 and 4 rows, each row whole.
    RowInserter rows(t.db(), "KASKUITT", {"KassaNo", "KNro", "KRivi", "KTyyppi", "KPvm", "KTNimi", "KSumma"});
    // Till is 1 for even i and 2 for odd i. KTyyppi is NULL when i % 3 == 0 and i % 3 - 1
    // otherwise (0 or 1). KPvm moves i % 5 days from the start, and KSumma is i * 0.5.
    for (int i = 0; i < 300; ++i)
        rows.queue({1 + i % 2, i, 1, i % 3 == 0 ? QVariant() : QVariant(i % 3 - 1), QDate(2026, 12, 1).addDays(i % 5),
                    QStringLiteral("Rivi %1").arg(i), i * 0.5});
    QVERIFY_THROWS_EXCEPTION(DbError, rows.queue({1, 1, 1})); // a row short of values is refused at once
    // flush writes the rows still queued, so all 300 are there before the cursor counts them.
    rows.flush();
    TableCursor c(t.db(), "KASKUITT");
    c.setIndexFieldNames("KassaNo;KNro;KRivi");
    c.open();
    QCOMPARE(c.recordCount(), 300);
    // i = 299 is odd, so till 2; its sum is 299 * 0.5 = 149.5.
    QVERIFY(c.findKey({2, 299, 1}));
    QCOMPARE(c.text("KTNimi"), QStringLiteral("Rivi 299"));
    QCOMPARE(c.value("KSumma").toDouble(), 149.5);

    // The server copies till 1's rows of 2.-4.12. of type 0 (a NULL type counts as 0).
    const qint64 copied = CopyRows(t.db(), {"KASKUITT", "KassaNo;KPvm;KNro;KRivi", {1, QDate(2026, 12, 2)}, {1, QDate(2026, 12, 4)},
                                            {{"KTyyppi", 0}}, "TMPKAS03",
                                            {{"Knro", "KNro"}, {"KRivi", "KRivi"}, {"KPvm", "KPvm"}, {"KTNimi", "KTNimi"}, {"KSumma", "KSumma"}},
                                            {{"RapNo", "R1"}}});
    int expected = 0;
    // A row counts if i % 5 is 1 to 3, which puts its day inside the range, and i % 3 is not 2,
    // which leaves its type NULL or 0.
    for (int i = 0; i < 300; i += 2) // till 1 has the even numbers
        expected += (i % 5 >= 1 && i % 5 <= 3 && i % 3 != 2) ? 1 : 0;
    QCOMPARE(copied, expected);
    TableCursor report(t.db(), "TMPKAS03");
    report.setIndexFieldNames("RapNo;Knro;KRivi");
    report.open();
    report.setRange({"R1"}, {"R1"});
    QCOMPARE(report.recordCount(), expected);
    // In Knro order the first copied row is i = 6: it is even, 6 % 5 = 1 puts it one day after the
    // start, 6 % 3 = 0 leaves its type NULL, and its sum is 6 * 0.5 = 3.0; i = 0, 2 and 4 fail the
    // day or type test.
    report.first();
    QCOMPARE(report.text("KTNimi"), QStringLiteral("Rivi 6")); // 6: till 1, 4.12., type NULL
    QCOMPARE(report.value("KPvm").toDate(), QDate(2026, 12, 2));
    QCOMPARE(report.value("KSumma").toDouble(), 3.0);
}

void TstCursor::editWritesOnlyChangedFields()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor mine(t.db(), "KASTUOTE");
    mine.setIndexName("IDXKoodi");
    mine.open();
    mine.append();
    mine.setValue("TKoodi", "K1");
    mine.setValue("TNimi", "Kahvi");
    mine.setValue("THinta", 2.5);
    mine.post();
    QCOMPARE(mine.text("TKoodi"), QStringLiteral("K1")); // positioned on the new row
    // The texts as shown now, kept to spot a change made through another connection.
    const QStringList shown = mine.rowTexts();

    // Another workstation changes the price meanwhile.
    auto other = t.connectAgain();
    TableCursor theirs(*other, "KASTUOTE");
    theirs.setIndexName("IDXKoodi");
    theirs.open();
    // The lower-case key still finds K1, so this order ignores case.
    QVERIFY(theirs.findKey({"k1"}));
    theirs.edit();
    // The comma decimal text is read as 3.2, as the check after the next post shows.
    theirs.setValue("THinta", "3,20");
    theirs.post();

    // The changed-elsewhere check sees it.
    TableCursor check(t.db(), "KASTUOTE");
    check.setIndexName("IDXKoodi");
    check.open();
    QVERIFY(check.findKey({"K1"}));
    QVERIFY(check.rowTexts() != shown);

    // Our edit of the name leaves their price alone.
    mine.edit();
    mine.setValue("TNimi", "Kahvi iso");
    QCOMPARE(mine.text("TNimi"), QStringLiteral("Kahvi iso"));
    // post writes only TNimi and then reads the row back, so the price the other connection set
    // shows here.
    mine.post();
    QCOMPARE(mine.value("THinta").toDouble(), 3.2);
    QCOMPARE(mine.text("TNimi"), QStringLiteral("Kahvi iso"));

    mine.edit();
    mine.setValue("TNimi", "Tee");
    // cancel drops the pending name and brings back the row as it was posted.
    mine.cancel();
    QCOMPARE(mine.text("TNimi"), QStringLiteral("Kahvi iso"));

    // A row deleted elsewhere cannot be saved.
    QVERIFY(theirs.findKey({"K1"}));
    theirs.remove();
    mine.edit();
    mine.setValue("TNimi", "Tee");
    // The other connection removed the row, so posting an edit of it throws.
    QVERIFY_THROWS_EXCEPTION(DbError, mine.post());
}

void TstCursor::deleteMovesOn()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor c(t.db(), "KASRYHMA");
    c.setIndexName("IDXKoodi");
    c.open();
    for (const char *code : {"A", "B", "C"}) {
        c.append();
        c.setValue("RKoodi", code);
        c.post();
    }
    QVERIFY(c.findKey({"B"}));
    // Removing a row moves the cursor to the next row in the order.
    c.remove();
    QCOMPARE(c.text("RKoodi"), QStringLiteral("C"));
    // Removing the last row moves back to the row before it and sets eof.
    c.remove();
    QCOMPARE(c.text("RKoodi"), QStringLiteral("A"));
    QVERIFY(c.eof());
    // Removing the only row left leaves the cursor empty, with eof and bof both set.
    c.remove();
    QVERIFY(c.isEmpty() && c.eof() && c.bof());
}

void TstCursor::valuesAndTexts()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor k(t.db(), "KAYTTAJA");
    k.open();
    k.append();
    k.setValue("Tunnus", "MAIJA");
    k.setValue("Nimi", "Maija Meikäläinen");
    k.setValue("Salasana", "");
    k.setValue("LoginPvm", QDate(2026, 12, 13));
    k.setValue("LoginAika", QTime(8, 5, 9, 120));
    k.setValue("Admin", true);
    k.post();
    QVERIFY(!k.isNull("Salasana")); // empty is not NULL
    QVERIFY(k.isNull("Oikeus"));
    QCOMPARE(k.value("LoginPvm").toDate(), QDate(2026, 12, 13));
    QCOMPARE(k.value("LoginAika").toTime(), QTime(8, 5, 9, 120));
    QCOMPARE(k.value("Admin").toBool(), true);
    // rowTexts gives every field in table order: a date as year-month-day, a time with
    // milliseconds, a boolean as "True", and an empty string for NULL.
    QCOMPARE(k.rowTexts(), (QStringList{"MAIJA", "Maija Meikäläinen", "", "2026-12-13", "08:05:09.120", "True", ""}));
    // Index 0 is Tunnus, and the name matches in any case.
    QCOMPARE(k.value(0), k.value("tunnus"));

    // Texts are read as the field's type, the way they are typed.
    TableCursor a(t.db(), "ASIAKAS");
    a.open();
    a.append();
    a.setValue("AsNo", "1");
    a.setValue("AsNimi", "Testi");
    // Decimal text with a comma and a date as day.month.year are parsed by the field's type.
    a.setValue("Laskutettu", "12,50");
    a.setValue("SyntymaAika", "24.12.1990");
    a.setValue("AikaLeima", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    a.setValue("SaakoMarkkinoida", "2");
    a.post();
    QCOMPARE(a.value("Laskutettu").toDouble(), 12.5);
    QCOMPARE(a.value("SyntymaAika").toDate(), QDate(1990, 12, 24));
    QCOMPARE(a.value("AikaLeima").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(a.value("SaakoMarkkinoida").toInt(), 2);

    // Pictures round trip byte for byte.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    TableCursor kuva(t.db(), "ASKUVA");
    kuva.open();
    kuva.append();
    kuva.setValue("AsNo", QString("1").rightJustified(15));
    kuva.setValue("AsKuva", picture);
    kuva.post();
    TableCursor again(t.db(), "ASKUVA");
    again.setIndexFieldNames("AsNo");
    again.open();
    QVERIFY(again.findKey({QString("1").rightJustified(15)}));
    QCOMPARE(again.value("AsKuva").toByteArray(), picture);
}

void TstCursor::refusesBadValues()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    TableCursor c(t.db(), "KASTUOTE");
    c.open();
    c.append();
    // TNimi holds at most 35 characters: 36 is refused and 35 is accepted.
    QVERIFY_THROWS_EXCEPTION(DbError, c.setValue("TNimi", QString(36, 'x')));
    c.setValue("TNimi", QString(35, 'x'));
    QVERIFY_THROWS_EXCEPTION(DbError, c.setValue("THinta", "abc"));
    QVERIFY_THROWS_EXCEPTION(DbError, c.setValue("TTyyppi", -1));
    QVERIFY_THROWS_EXCEPTION(DbError, c.setValue("NoSuchField", 1));
    // Each refused setValue left the row unchanged, and TKoodi was never set.
    QVERIFY_THROWS_EXCEPTION(DbError, c.post()); // TKoodi is required
    c.cancel();
    // cancel drops the appended row, so nothing was written.
    QVERIFY(c.isEmpty());
    // The constructor itself throws for a table it cannot find.
    QVERIFY_THROWS_EXCEPTION(DbError, TableCursor(t.db(), "NOSUCH"));
    QVERIFY_THROWS_EXCEPTION(DbError, c.setIndexFieldNames("THinta"));
}


void TstCursor::readFieldsWalkAndWriteBack()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    {
        TableCursor w(t.db(), "ASIAKAS");
        w.open();
        Transaction tx(t.db());
        // Folded names (ä, å, ö) and equal names on both sides of every small batch.
        const QStringList names = {"Mäki", "Maki", "MÄKI", "Måki", "Mäkelä", "Möller", "Mäki", "Malm"};
        for (int i = 0; i < 40; ++i) {
            w.append();
            w.setValue("AsNo", QString::number(i + 1).rightJustified(15));
            w.setValue("AsNimi", names[i % names.size()]);
            w.setValue("KatuOsoite1", QStringLiteral("Katu %1").arg(i + 1));
            w.post();
        }
        tx.commit();
    }
    TableCursor all(t.db(), "ASIAKAS");
    all.setIndexFieldNames("AsNimi");
    all.open();
    all.setRange({"MÄ"}, {QString(QStringLiteral("MÄ") + QString::fromUcs4(U"\U0010FFFF"))});
    // A cursor that reads every field gives the reference order for the same range.
    const QStringList expected = walk(all, "AsNo");
    QVERIFY(expected.size() >= 15);

    // A grid's cursor: a few fields, read three rows at a time; walks go on from each
    // batch's last row by keys worked out from the fields read.
    TableCursor c(t.db(), "ASIAKAS");
    c.setIndexFieldNames("AsNimi");
    // With batches of three rows and only AsNo asked for, the walk must still match the reference
    // in both directions.
    c.setBatchSize(3);
    c.setReadFields({"AsNo"});
    c.open();
    c.setRange({"MÄ"}, {QString(QStringLiteral("MÄ") + QString::fromUcs4(U"\U0010FFFF"))});
    QCOMPARE(walk(c, "AsNo"), expected);
    QStringList backward = walkBack(c, "AsNo");
    std::reverse(backward.begin(), backward.end());
    QCOMPARE(backward, expected);
    c.first();
    // AsNimi is read even though only AsNo was asked for.
    QVERIFY(!c.text("AsNimi").isEmpty()); // the order's field is read too
    // A field that was not read shows as NULL with empty text.
    QVERIFY(c.isNull("KatuOsoite1"));
    QCOMPARE(c.text("KatuOsoite1"), QString());
    // A row read only in part cannot be edited.
    QVERIFY_THROWS_EXCEPTION(DbError, c.edit());

    // Reading every field again: the row is whole and can be edited and read back.
    c.setReadFields({});
    c.first();
    const QString number = c.text("AsNo");
    QCOMPARE(c.text("KatuOsoite1"), QStringLiteral("Katu %1").arg(number.trimmed()));
    c.edit();
    c.setValue("KatuOsoite2", "Piha");
    c.post();
    // After post the row keeps its key and its other fields.
    QCOMPARE(c.text("AsNo"), number);
    QCOMPARE(c.text("KatuOsoite1"), QStringLiteral("Katu %1").arg(number.trimmed()));
    QCOMPARE(c.text("KatuOsoite2"), QStringLiteral("Piha"));
    // The walk goes on from the edited row to the second row of the reference order.
    c.next();
    QCOMPARE(c.text("AsNo"), expected.at(1));
}

QTEST_GUILESS_MAIN(TstCursor)
#include "tst_cursor.moc"
