/*
 * Tests the card-save layer against each database engine. SaveCard writes a card header, a place
 * right, change-log rows and, on request, net copies. It refuses a save when the stored rows no
 * longer match the texts the caller last saw. Each test saves a card built by newCard, then feeds
 * result.cardStored and rightStored back as cardShown and rightShown, which a later save of the
 * same rows needs. The concurrency tests give each thread its own connection, hold every thread at
 * an atomic flag so the saves overlap, and count the outcomes. Price mode, deletion, history
 * reading and work tracking are covered as well.
 */
#include "support/testdatabase.h"

#include "cards/cardsave.h"
#include "cards/history.h"
#include "cards/worktracking.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace vadov;
using namespace vadov::cards;

namespace {

// A brand-new card whose header and right are both marked changed and have no shown texts, so the
// first SaveCard stores them as new. It is a count right of 10 bought and 4 used, leaving 6. The
// note is longer than 25 characters so the log's cut to 25 can be checked.
CardSave newCard()
{
    CardSave save;
    save.card = {"0000000012340042", "1234/0042", "1005", "", "", true};
    save.cardChanged = true;
    save.right = PlaceRightValues{};
    save.right->place = "01";
    save.right->type = 2;
    save.right->validFrom = QDate(2026, 1, 1);
    save.right->validUntil = QDate(2026, 12, 31);
    save.right->bought = 10;
    save.right->used = 4;
    save.right->remaining = 6;
    save.right->timeGroup = "A";
    save.rightChanged = true;
    save.user = "ANNA";
    save.note = "Allergia: pähkinä, joka on hyvin pitkä huomautus";
    save.now = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    return save;
}

QVariant stored(store::Database &db, const char *table, const char *order, const QVariantList &key, const char *field)
{
    const auto row = store::FindRegisterRow(db, table, order, key);
    return row ? row->values.value(store::FindTable(table)->fieldIndex(field)) : QVariant(QStringLiteral("<none>"));
}

} // namespace

class TstCardSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // AddEngineRows supplies the engine column that each such test fetches; engines not available
    // are skipped by VADOV_SKIP_UNLESS_ENGINE.
    void newCardWithRightAndCopies_data() { test::AddEngineRows(); }
    void newCardWithRightAndCopies();
    void refusedSavesStoreNothing_data() { test::AddEngineRows(); }
    void refusedSavesStoreNothing();
    void twoWorkstationsAtOnce_data() { test::AddEngineRows(); }
    void twoWorkstationsAtOnce();
    void priceModeAndDelete();
    void visitOnARightNotStoredYet_data() { test::AddEngineRows(); }
    void visitOnARightNotStoredYet();
    void balanceUsesAllCount_data() { test::AddEngineRows(); }
    void balanceUsesAllCount();
    void historyNewestFirstWithTotals();
    void workTracking_data() { test::AddEngineRows(); }
    void workTracking();
};

void TstCardSave::newCardWithRightAndCopies()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    CardSave save = newCard();
    save.netCopies = true;
    const CardSaveResult result = SaveCard(db, save);
    QVERIFY(result.outcome == CardSaveResult::Outcome::Saved);
    // Customer numbers are stored right-justified to 15 characters, and an empty company is stored
    // as 15 spaces.
    QCOMPARE(stored(db, "KORTTI", "KorttiNro", {save.card.number}, "AsNo").toString(), QString("1005").rightJustified(15));
    QCOMPARE(stored(db, "KORTTI", "KorttiNro", {save.card.number}, "YrNo").toString(), QString(15, ' '));
    // The bought count 10 goes to KayntiLkm; a right just made has no visit date.
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayntiLkm").toInt(), 10);
    QVERIFY(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayPvm").isNull());
    // netCopies asks for one copy of the card and one of the right.
    QCOMPARE(test::RowCount(db, "ZNetKo"), 1);
    QCOMPARE(test::RowCount(db, "ZNetKoPa"), 1);
    // One change row, of the place: nothing before it.
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
    store::TableCursor log(db, "KOSEU");
    log.open();
    log.first();
    QCOMPARE(log.text("Paikka"), QStringLiteral("01"));
    QVERIFY(log.value("EdelAlkaen").isNull() && log.value("EdelAsti").isNull());
    QCOMPARE(log.value("EdelJaljella").toInt(), 0);
    QCOMPARE(log.value("Jaljella").toInt(), 6);
    QCOMPARE(log.text("Huom"), save.note.left(25));
    QCOMPARE(log.text("Tunnus"), QStringLiteral("ANNA"));

    // Saved again from the rows as stored: the header unchanged, the right extended; only
    // the right is written, its change row knows what it was before.
    save.cardShown = result.cardStored;
    save.rightShown = result.rightStored;
    save.cardChanged = false;
    save.right->validUntil = QDate(2027, 6, 30);
    save.right->bought = 20;
    // One minute later, so the second change row sorts after the first under KorttiLyh;Pvm;Aika.
    save.now = save.now.addSecs(60);
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::Saved);
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "VoimAsti").toDate(), QDate(2027, 6, 30));
    QCOMPARE(test::RowCount(db, "KOSEU"), 2);
    log.setIndexFieldNames("KorttiLyh;Pvm;Aika");
    log.last();
    QCOMPARE(log.value("EdelAsti").toDate(), QDate(2026, 12, 31));
    QCOMPARE(log.value("EdelJaljella").toInt(), 6);
    // 20 bought minus 4 used gives 16, and the row keeps the earlier 6 as EdelJaljella.
    QCOMPARE(log.value("Jaljella").toInt(), 16);
    QCOMPARE(test::RowCount(db, "ZNetKoPa"), 1); // the copy is edited, not added
}

void TstCardSave::refusedSavesStoreNothing()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    CardSave save = newCard();
    const CardSaveResult first = SaveCard(db, save);
    // Without netCopies no copy rows are written.
    QCOMPARE(test::RowCount(db, "ZNetKo") + test::RowCount(db, "ZNetKoPa"), 0); // no net copies unless asked for
    save.cardShown = first.cardStored;
    save.rightShown = first.rightStored;
    save.card.pin = "1234";
    save.right->used = 5;

    // The access-control program counts a visit meanwhile: the right is refused, with the
    // field that differs, and the changed header is not written either.
    auto other = t.connectAgain();
    // A second connection plays the gate, writing between the desk's read and its save.
    store::TableCursor gate(*other, "KORTTIPA");
    gate.setIndexFieldNames("KorttiLyh;Paikka");
    gate.open();
    QVERIFY(gate.findKey({"1234/0042", "01"}));
    gate.edit();
    gate.setValue("KaytyLkm", 5);
    gate.post();
    CardSaveResult refused = SaveCard(db, save);
    QVERIFY(refused.outcome == CardSaveResult::Outcome::RightChangedElsewhere);
    QCOMPARE(refused.differences.size(), 1);
    // The one difference is at position 6 of the right texts: the desk showed 4 and the store now
    // holds the gate's 5.
    QCOMPARE(refused.differences[0].index, 6);
    QCOMPARE(refused.differences[0].shown, QStringLiteral("4"));
    QCOMPARE(refused.differences[0].stored, QStringLiteral("5"));
    // The refused save writes nothing of its header either, so the new PIN is not stored.
    QCOMPARE(stored(db, "KORTTI", "KorttiNro", {save.card.number}, "PinKoodi").toString(), QString());
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);

    // A card changed elsewhere: refused as a card.
    save.rightShown = StoredRightTexts(db, "1234/0042", "01");
    store::TableCursor cards(*other, "KORTTI");
    cards.setIndexFieldNames("KorttiNro");
    cards.open();
    QVERIFY(cards.findKey({save.card.number}));
    cards.edit();
    cards.setValue("PinKoodi", "9999");
    cards.post();
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::CardChangedElsewhere);
    // The gate's count of 5 survives, and no change row is added by the refused save.
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KaytyLkm").toInt(), 5);
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
}

void TstCardSave::twoWorkstationsAtOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    // The rows every thread compares against; all threads share the same shown texts.
    const CardSaveResult first = SaveCard(t.db(), newCard());
    std::atomic<int> saved = 0, refused = 0, failed = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            try {
                auto db = t.connectAgain();
                CardSave save = newCard();
                save.cardShown = first.cardStored;
                save.rightShown = first.rightStored;
                // Each thread changes both the PIN and the used count, so each has a real change
                // to write.
                save.card.pin = QString::number(i);
                save.right->used = i;
                // Spin until the main thread releases all eight at once.
                while (!go)
                    std::this_thread::yield();
                (SaveCard(*db, save).outcome == CardSaveResult::Outcome::Saved ? saved : refused)++;
            } catch (const store::DbError &) {
                failed++;
            }
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    // A losing workstation must get a refusal, not a DbError: exactly one save wins and the seven
    // others find the rows changed.
    QCOMPARE(failed.load(), 0);
    QCOMPARE(saved.load(), 1);
    QCOMPARE(refused.load(), 7);
}

void TstCardSave::priceModeAndDelete()
{
    // Runs on SQLite only.
    test::TestDatabase t("sqlite");
    store::Database &db = t.db();
    CardSave save = newCard();
    save.priceMode = true;
    save.right->price = 25.5;
    save.right->remaining = 12;
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::Saved);
    // In price mode the remaining count 12 is stored as KayntiLkm and the used count as 0.
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayntiLkm").toInt(), 12);
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KaytyLkm").toInt(), 0);
    store::TableCursor log(db, "KOSEU");
    log.open();
    log.first();
    QCOMPARE(log.value("Jaljella").toInt(), 12);
    QCOMPARE(log.value("Hinta").toDouble(), 25.5);

    // A second place, then the card goes with both rights; the change rows stay.
    save.right->place = "02";
    // The header is unchanged but its shown texts are still needed, so they are read from the
    // store.
    save.cardShown = StoredCardTexts(db, save.card.number);
    save.cardChanged = false;
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::Saved);
    QCOMPARE(test::RowCount(db, "KORTTIPA"), 2);
    // The card and both rights go; the two change rows stay.
    DeleteCard(db, save.card.number, save.card.shortCode);
    QCOMPARE(test::RowCount(db, "KORTTI"), 0);
    QCOMPARE(test::RowCount(db, "KORTTIPA"), 0);
    QCOMPARE(test::RowCount(db, "KOSEU"), 2);
}

void TstCardSave::balanceUsesAllCount()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    constexpr int kWorkstations = 16;
    // One company with 1000 to pay from, and sixteen customers with 100 each.
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("2001").rightJustified(15)}, {"AsNimi", "Yritys Oy"}, {"Laskutettu", 1000.0}});
    for (int i = 0; i < kWorkstations; ++i)
        test::AddRow(db, "ASIAKAS", {{"AsNo", QString::number(3000 + i).rightJustified(15)}, {"AsNimi", "Asiakas"}, {"Laskutettu", 100.0}});
    const auto balanceUse = [](int i) {
        CardSave save;
        // Each workstation gets its own card and short code, e.g. i = 3 gives 9000000000000003 and
        // 1234/0003, with customer 3003 and company 2001.
        save.card = {QString::number(9000000000000000LL + i), QStringLiteral("1234/%1").arg(i, 4, 10, QLatin1Char('0')),
                     QString::number(3000 + i), "2001", "", true};
        save.event = CardEvent{QDateTime(QDate(2026, 12, 13), QTime(10, 0)), "01", 3, true, 6.0, 14.0};
        // Each use takes 6.0 from the customer and 14.0 from the company.
        save.debit = BalanceDebit{6.0, 14.0};
        save.netCopies = true;
        return save;
    };
    // Sixteen workstations take from one company's balance at the same moment: none is lost.
    std::atomic<int> saved = 0, failed = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i) {
        threads.emplace_back([&, i] {
            try {
                auto connection = t.connectAgain();
                while (!go)
                    std::this_thread::yield();
                if (SaveCard(*connection, balanceUse(i)).outcome == CardSaveResult::Outcome::Saved)
                    saved++;
            } catch (const store::DbError &) {
                failed++;
            }
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(saved.load(), kWorkstations);
    // All sixteen debits land: 1000 - 16 × 14 = 776.
    QCOMPARE(stored(db, "ASIAKAS", "AsNo", {QString("2001").rightJustified(15)}, "Laskutettu").toDouble(), 1000.0 - kWorkstations * 14.0);
    // Customer 3000 had 100 and paid 6, leaving 94.
    QCOMPARE(stored(db, "ASIAKAS", "AsNo", {QString("3000").rightJustified(15)}, "Laskutettu").toDouble(), 94.0);
    QCOMPARE(test::RowCount(db, "TILASTO"), kWorkstations);
    // With netCopies each use also writes a net copy of its event, and the company row is copied
    // too.
    QCOMPARE(test::RowCount(db, "ZNetTila"), kWorkstations);
    QCOMPARE(stored(db, "ZNetAsi", "AsNo", {QString("2001").rightJustified(15)}, "AsNimi").toString(), QStringLiteral("Yritys Oy"));

    // A customer whose balance no longer covers the part: nothing is taken or written.
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("4000").rightJustified(15)}, {"AsNimi", "Vähävarainen"}, {"Laskutettu", 5.0}});
    // Customer 4000 has 5, less than the 6 the customer part needs, so the save is refused and no
    // balance or event changes.
    CardSave poor = balanceUse(0);
    poor.card.customer = "4000";
    QVERIFY(SaveCard(db, poor).outcome == CardSaveResult::Outcome::BalanceTooLow);
    QCOMPARE(stored(db, "ASIAKAS", "AsNo", {QString("4000").rightJustified(15)}, "Laskutettu").toDouble(), 5.0);
    QCOMPARE(stored(db, "ASIAKAS", "AsNo", {QString("2001").rightJustified(15)}, "Laskutettu").toDouble(), 1000.0 - kWorkstations * 14.0);
    QCOMPARE(test::RowCount(db, "TILASTO"), kWorkstations);
}

// A visit counted on a right made by the same save: the right has had no visit at the gates
// yet, while its net copy carries the visit as every copy of a visit does.
void TstCardSave::visitOnARightNotStoredYet()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    CardSave save = newCard();
    save.netCopies = true;
    // No change-log rows are asked for in this save.
    save.log = false;
    // The visit is counted in the same save that creates the right.
    save.pendingVisit = save.now;
    save.event = CardEvent{save.now, "01", 2, false, 0, 0};
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::Saved);
    QVERIFY(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayPvm").isNull());
    QVERIFY(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayAika").isNull());
    QCOMPARE(stored(db, "ZNetKoPa", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayPvm").toDate(), save.now.date());
    // The visit's event row is written all the same.
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);

    // The next visit lands on the stored right.
    save.cardShown = StoredCardTexts(db, save.card.number);
    save.rightShown = StoredRightTexts(db, "1234/0042", "01");
    save.cardChanged = false;
    save.right->used = 5;
    // One hour later, so the stored visit time becomes 11:00.
    save.now = save.now.addSecs(3600);
    save.pendingVisit = save.now;
    QVERIFY(SaveCard(db, save).outcome == CardSaveResult::Outcome::Saved);
    QCOMPARE(stored(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"}, "KayAika").toTime(), QTime(11, 0));
}

void TstCardSave::historyNewestFirstWithTotals()
{
    test::TestDatabase t("sqlite");
    store::Database &db = t.db();
    // 25 place-level rows of one visit more each (1 ... 25 minutes past ten), one card-level row.
    for (int i = 1; i <= 25; ++i)
        test::AddRow(db, "KOSEU", {{"KorttiLyh", "1234/0042"}, {"Paikka", i % 2 ? "01" : "99"}, {"AsNo", QString("1005").rightJustified(15)},
                                   {"Pvm", QDate(2026, 12, 1)}, {"Aika", QTime(10, i)}, {"VoimAlkaen", QDate(2026, 1, 1)},
                                   {"VoimAsti", QDate(2026, 12, 31)}, {"Jaljella", 10 + i}, {"EdelJaljella", 10 + i - 1},
                                   {"Tunnus", "ANNA"}, {"Tyyppi", 2}});
    test::AddRow(db, "KOSEU", {{"KorttiLyh", "1234/0042"}, {"AsNo", QString("1005").rightJustified(15)}, {"Pvm", QDate(2026, 12, 2)},
                               {"Aika", QTime(9, 0)}, {"Tunnus", "ANNA"}, {"Tyyppi", 0}});
    // Another card's row, which must not show in this card's history.
    test::AddRow(db, "KOSEU", {{"KorttiLyh", "9999/0001"}, {"AsNo", "x"}, {"Pvm", QDate(2026, 12, 3)}, {"Aika", QTime(9, 0)}});
    // The first function returns each text unchanged; the second names place 01 and passes other
    // codes through.
    const auto same = [](const QString &, const QString &text) { return text; };
    const auto place = [](const QString &code) { return code == "01" ? QStringLiteral("Uimahalli") : code; };
    const CardHistory history = ReadCardHistory(db, "1234/0042", 20, false, same, place);
    QCOMPARE(history.headers.size(), 9);
    // With a limit of 20, the newest 19 rows are the card-level row of 2 December and the place
    // rows i = 25 down to 8, and the totals row follows.
    QCOMPARE(history.rows.size(), 20); // 19 rows and the totals
    QCOMPARE(history.rows[0][0], QStringLiteral("02.12.2026 09:00")); // newest first: the card-level row
    QCOMPARE(history.rows[0][1], QStringLiteral(" "));
    QCOMPARE(history.rows[0][2], QString());
    QCOMPARE(history.rows[0][3], QString());
    QCOMPARE(history.rows[1][0], QStringLiteral("01.12.2026 10:25"));
    QCOMPARE(history.rows[1][1], QStringLiteral("M"));
    QCOMPARE(history.rows[1][2], QStringLiteral("01.01.2026-31.12.2026"));
    QCOMPARE(history.rows[1][3], QStringLiteral("     1"));
    QCOMPARE(history.rows[1][4], QStringLiteral("Uimahalli"));
    QCOMPARE(history.rows[1][5], QStringLiteral("  35"));
    QCOMPARE(history.rows[1][8], QStringLiteral("1005"));
    QCOMPARE(history.rows[2][4], QStringLiteral("99")); // a place no longer in the list: its code
    QCOMPARE(history.rows[19][2], QStringLiteral("Yhteensä"));
    // The 18 place rows each add one visit, giving 18.
    QCOMPARE(history.rows[19][3], QStringLiteral("    18")); // the 18 place rows shown
    // With the flag set, column 4 is headed by the price.
    QCOMPARE(ReadCardHistory(db, "1234/0042", 20, true, same, place).headers.value(4), QStringLiteral("Hinta"));
}

void TstCardSave::workTracking()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 13);
    // Counts the rows of a table whose key is exactly this card, day and time.
    const auto rowsAt = [&](const char *table, const QTime &time) {
        store::TableCursor c(db, QString::fromLatin1(table));
        c.setIndexFieldNames("KorttiLyh;Pvm;Aika");
        c.open();
        c.setRange({"1234/0042", day, time}, {"1234/0042", day, time});
        return c.recordCount();
    };
    // A new entry: one work row and one change row under its key.
    WorkSave save{"1234/0042", {day, QTime(10, 0)}, "1005", "7", std::nullopt, QString(), "ANNA", "Uusi"};
    SaveWork(db, save);
    QCOMPARE(rowsAt("TYOSEURA", QTime(10, 0)), 1);
    QCOMPARE(rowsAt("TYOSEUMU", QTime(10, 0)), 1);
    // The work code "7" is stored right-justified to three characters.
    QCOMPARE(store::FindRegisterRow(db, "TYOSEURA", "KorttiLyh;Pvm;Aika", {"1234/0042", day, QTime(10, 0)})->values.value(4).toString(),
             QStringLiteral("  7"));
    // Edited from 10:00 to 11:00: the history moves with it and gets one more row.
    SaveWork(db, {"1234/0042", {day, QTime(11, 0)}, "1005", "8", WorkKey{day, QTime(10, 0)}, "7", "ANNA", "Siirretty"});
    QCOMPARE(rowsAt("TYOSEURA", QTime(10, 0)), 0);
    QCOMPARE(rowsAt("TYOSEUMU", QTime(10, 0)), 0);
    QCOMPARE(rowsAt("TYOSEURA", QTime(11, 0)), 1);
    QCOMPARE(rowsAt("TYOSEUMU", QTime(11, 0)), 2);
    // A new entry with the key of another replaces it.
    SaveWork(db, {"1234/0042", {day, QTime(11, 0)}, "1005", "9", std::nullopt, QString(), "PEKKA", "Korvattu"});
    QCOMPARE(rowsAt("TYOSEURA", QTime(11, 0)), 1);
    QCOMPARE(rowsAt("TYOSEUMU", QTime(11, 0)), 3);
    // Deleting removes the work row and all its history.
    DeleteWork(db, "1234/0042", {day, QTime(11, 0)});
    QCOMPARE(test::RowCount(db, "TYOSEURA") + test::RowCount(db, "TYOSEUMU"), 0);
}

// Runs without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TstCardSave)
#include "tst_cardsave.moc"
