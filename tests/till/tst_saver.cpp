/*
 * Tests of ReceiptSaver and SalesTracking, each run on every engine listed by test::AddEngineRows
 * and each on a fresh test::TestDatabase. Saving a receipt writes its product rows plus a sum row
 * to KASKUITT, numbers receipts per till, writes seller and customer tracking records, and answers
 * a repeated save of the same receipt with the number already stored. The helpers in the anonymous
 * namespace add VAT codes and read stored rows back through store::TableCursor. One test runs only
 * against PostgreSQL, through a LossyProxy, and another starts several till_worker processes at
 * once.
 */
#include "support/lossyproxy.h"
#include "support/testdatabase.h"

#include "store/rowwriter.h"
#include "store/tablecursor.h"
#include "till/receiptsaver.h"
#include "till/salestracking.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::till;

namespace {

// Adds one KASALV row pairing a VAT code with its percentage, so the saver can give the summary a
// percent per code.
void addVat(store::Database &db, const QString &code, double percent)
{
    store::TableCursor c(db, "KASALV");
    c.open();
    c.append();
    c.setValue("AlvKoodi", code);
    c.setValue("AlvPros", percent);
    c.post();
}

// One KASKUITT row as the tests compare it: KRivi, KTyyppi, KMaara, the code, name, seller and VAT
// code texts, and the price, row total and VAT amount.
struct StoredRow {
    int row, type, quantity;
    QString code, name, seller, vatCode;
    double price, total, vat;
};

// Reads the rows of one receipt of one till in row order, using the KassaNo;KNro;KRivi index.
// Returns an empty list when that receipt was never stored.
QList<StoredRow> storedRows(store::Database &db, int till, int number)
{
    store::TableCursor c(db, "KASKUITT");
    c.setIndexFieldNames("KassaNo;KNro;KRivi");
    c.open();
    // Equal lower and upper bounds limit the cursor to this one till and receipt number, over
    // every KRivi.
    c.setRange({till, number}, {till, number});
    QList<StoredRow> rows;
    for (c.first(); !c.eof(); c.next())
        rows.append({c.value("KRivi").toInt(), c.value("KTyyppi").toInt(), c.value("KMaara").toInt(), c.text("KTKoodi"),
                     c.text("KTNimi"), c.text("KMy"), c.text("KLvvkdi"), c.value("KHinta").toDouble(),
                     c.value("KSumma").toDouble(), c.value("KLvv").toDouble()});
    return rows;
}

// Counts every record of the table, across all tills and receipts.
int rowsOf(store::Database &db, const QString &table)
{
    store::TableCursor c(db, table);
    c.open();
    return static_cast<int>(c.recordCount());
}

// Two rows worth 2 × 4.95 = 9.90 at VAT 24 and 1 × 3.33 = 3.33 at VAT 10, 13.25 in all.
Receipt exampleReceipt()
{
    Receipt r;
    r.addRow(MakeRow("5001", "Uimalasit", 2, 4.95, "24", 24));
    r.addRow(MakeRow("1002", "Uinti lapsi", 1, 3.33, "10", 10));
    return r;
}

} // namespace

class TstSaver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each _data function adds one row per engine, so the matching test runs once for each engine.
    void storesRowsAndSumRow_data() { test::AddEngineRows(); }
    void storesRowsAndSumRow();
    void receiptCustomer_data() { test::AddEngineRows(); }
    void receiptCustomer();
    void trackingRecords_data() { test::AddEngineRows(); }
    void trackingRecords();
    void failedSaveStoresNothing_data() { test::AddEngineRows(); }
    void failedSaveStoresNothing();
    void retriedSaveStoresOnce_data() { test::AddEngineRows(); }
    void retriedSaveStoresOnce();
    void changedReceiptIsAnotherSale_data() { test::AddEngineRows(); }
    void changedReceiptIsAnotherSale();
    void counterBehindStoredReceiptsRecovers_data() { test::AddEngineRows(); }
    void counterBehindStoredReceiptsRecovers();
    void unknownProductStoresEmptyVatCode_data() { test::AddEngineRows(); }
    void unknownProductStoresEmptyVatCode();
    // No _data function: this test opens its own PostgreSQL database.
    void lostCommitReplyIsFoundNotRepeated();
    void workstationsSaveAtOnce_data() { test::AddEngineRows(); }
    void workstationsSaveAtOnce();
};

void TstSaver::storesRowsAndSumRow()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addVat(t.db(), "24", 24);
    addVat(t.db(), "10", 10);
    ReceiptSaver saver(t.db(), 3);
    const QDateTime moment(QDate(2026, 12, 13), QTime(10, 15, 30));
    const SavedReceipt saved = saver.LisaaKuitti(exampleReceipt(), PaymentType::BankCard, "2", "Pekka", {}, moment);
    // The first receipt of a till gets number 1.
    QCOMPARE(saved.number, 1);
    QCOMPARE(saved.total, 13.25);
    // The VAT summary holds one entry per VAT code, in the order the rows first use them.
    QCOMPARE(saved.vatSummary.entries().size(), 2);
    QCOMPARE(saved.vatSummary.entries().at(0).code, QStringLiteral("24"));
    QCOMPARE(saved.vatSummary.entries().at(1).percent, 10.0);

    const QList<StoredRow> rows = storedRows(t.db(), 3, 1);
    // Two product rows plus the sum row.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].total, 9.90);
    // Prices include VAT: 9.90 × 24 / 124 = 1.916, rounded to 1.92.
    QCOMPARE(rows[0].vat, 1.92);
    // The seller "2" is stored right-justified as " 2".
    QCOMPARE(rows[0].seller, QStringLiteral(" 2"));
    QCOMPARE(rows[1].total, 3.33);
    // 3.33 × 10 / 110 = 0.303, rounded to 0.30.
    QCOMPARE(rows[1].vat, 0.30);
    const StoredRow &sum = rows[2];
    // The sum row takes the next row number after the products, with type 1, VAT code "88", no
    // product code and quantity 0.
    QCOMPARE(sum.row, 3);
    QCOMPARE(sum.type, 1);
    QCOMPARE(sum.name, QStringLiteral("Summa/Pankkikortti"));
    QCOMPARE(sum.total, 13.25);
    // 1.92 + 0.30 = 2.22, the sum of the rows' VAT.
    QCOMPARE(sum.vat, 2.22);
    QCOMPARE(sum.vatCode, QStringLiteral("88"));
    QCOMPARE(sum.code, QString());
    QCOMPARE(sum.quantity, 0);
    {
        store::TableCursor c(t.db(), "KASKUITT");
        c.open();
        for (c.first(); !c.eof(); c.next()) {
            QCOMPARE(c.value("KPvm").toDate(), moment.date());
            QCOMPARE(c.value("KKlo").toTime(), moment.time());
            // Every row of the receipt, the sum row included, carries the save moment and the
            // payment type, which is 2 for a bank card.
            QCOMPARE(c.value("KMaksuTapa").toInt(), 2);
        }
    }
    // The next receipt of the till, and the first of another till.
    QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, moment).number, 2);
    // Numbering is per till: till 4 starts again at 1.
    QCOMPARE(ReceiptSaver(t.db(), 4).LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, moment).number, 1);
    // An empty seller is stored as no text, not as padding.
    QCOMPARE(storedRows(t.db(), 3, 2).first().seller, QString());
}

void TstSaver::receiptCustomer()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    ReceiptSaver saver(t.db(), 1);
    const QDateTime now = QDateTime::currentDateTime();
    saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, now);
    // A default, empty customer writes no KASASI row.
    QCOMPARE(rowsOf(t.db(), "KASASI"), 0);
    ReceiptCustomer nameOnly;
    nameOnly.name = "Ohikulkija";
    saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", nameOnly, now);
    store::TableCursor c(t.db(), "KASASI");
    c.setIndexName("FF$PRIMARY");
    c.open();
    // The primary key is till and receipt number. The customer of receipt 2 of till 1 is found
    // here.
    QVERIFY(c.findKey({1, 2}));
    // The customer number is empty, so it is stored as 15 spaces.
    QCOMPARE(c.text("AsNo"), QString(15, ' '));
    QCOMPARE(c.text("AsNimi"), QStringLiteral("Ohikulkija"));
}

void TstSaver::trackingRecords()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Receipt receipt;
    receipt.addRow(MakeRow("1001", "Uinti aikuinen", 2, 12.50, "10", 10));
    receipt.addRow(MakeRow("7003", "Lahjakortti", 1, 0.0, "0", 0));
    // Quantity 0: this row gets no tracking record.
    receipt.addRow(MakeRow("3001", "Kahvi", 0, 2.50, "14", 14));
    ReceiptSaver saver(t.db(), 2);
    ReceiptCustomer customer;
    customer.number = "1005";
    customer.name = "Korhonen Juha";
    const SavedReceipt saved = saver.LisaaKuitti(receipt, PaymentType::Cash, "1", "Anna", customer, QDateTime::currentDateTime());

    store::TableCursor seller(t.db(), "MYYJAMYS");
    seller.setIndexFieldNames("Myyja;Laji;No;OsaNo;RiviNo;RiviNo2");
    seller.open();
    QCOMPARE(seller.recordCount(), 2); // quantity 0 is not recorded
    // Key: seller " 1", kind "KAS", receipt number right-justified to 11 characters, till as text,
    // then the receipt row.
    QVERIFY(seller.findKey({" 1", "KAS", QString("1").rightJustified(11), "2", 1}));
    QCOMPARE(seller.text("Tyyppi1"), QStringLiteral("1001"));
    QCOMPARE(seller.text("Selite"), QStringLiteral("Uinti aikuinen"));
    QCOMPARE(seller.value("MyyntiMaara").toDouble(), 2.0);
    QCOMPARE(seller.value("MyyntiHinta").toDouble(), 12.5);
    QCOMPARE(seller.value("MyyntiHintaYhteensa").toDouble(), 25.0);
    // With no cost given, the whole 25.0 counts as margin, so the percentage is 100.
    QCOMPARE(seller.value("KateMaaraYhteensa").toDouble(), 25.0);
    QCOMPARE(seller.value("KateProsentti").toDouble(), 100.0);
    QVERIFY(seller.isNull("MyyntiNettoHinta"));
    QCOMPARE(seller.value("MyyntiPvm").toDate(), saved.date);
    QCOMPARE(seller.text("AsNo"), QString("1005").rightJustified(15)); // the other party of the sale too
    QVERIFY(seller.findKey({" 1", "KAS", QString("1").rightJustified(11), "2", 2}));
    // The gift card's price 0 leaves its price, total and margin fields null rather than zero.
    QVERIFY(seller.isNull("MyyntiHinta"));
    QVERIFY(seller.isNull("MyyntiHintaYhteensa"));
    QVERIFY(seller.isNull("KateProsentti"));

    store::TableCursor customers(t.db(), "ASIMYS");
    customers.setIndexFieldNames("AsNo;Laji;No;OsaNo;RiviNo;RiviNo2");
    customers.open();
    // The customer gets the same two records as the seller.
    QCOMPARE(customers.recordCount(), 2);
    // A partial key on AsNo alone finds the customer's first record.
    QVERIFY(customers.findKey({QString("1005").rightJustified(15)}));
    QCOMPARE(customers.text("Myyja"), QStringLiteral(" 1"));

    // The same receipt number of another till is a record of its own.
    Receipt sameRows;
    for (const ReceiptRow &row : receipt.rows())
        sameRows.addRow(row);
    ReceiptSaver(t.db(), 3).LisaaKuitti(sameRows, PaymentType::Cash, "1", "Anna", {}, QDateTime::currentDateTime());
    // Till 3 adds its own two seller records under the same receipt number 1.
    QCOMPARE(seller.recordCount(), 4);
    QCOMPARE(customers.recordCount(), 2); // no customer on that one

    // A tracked row saved again with quantity 0 removes its record.
    SalesTracking(t.db(), 2, 1, "1005", "1").Talleta_Myyntiseuranta(TrackedParty::Seller, {"1001", "Uinti aikuinen", 12.5, 0, 1, QDate::currentDate()});
    QCOMPARE(seller.recordCount(), 3);
}

void TstSaver::retriedSaveStoresOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    ReceiptSaver saver(t.db(), 1);
    const Receipt receipt = exampleReceipt();
    const SavedReceipt first = saver.LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());
    // The cashier presses again with the same receipt on the screen.
    const SavedReceipt again = saver.LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());
    // The same receipt saved again returns the number and total already stored and writes no rows.
    QCOMPARE(again.number, first.number);
    QCOMPARE(again.total, first.total);
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);
    // The next sale is a receipt of its own.
    Receipt next = receipt;
    // Copied and then cleared, so its new rows make a sale different from the saved one.
    next.clear();
    next.addRow(MakeRow("1", "Kahvi", 1, 2.5, "14", 14));
    QCOMPARE(saver.LisaaKuitti(next, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, first.number + 1);
}

void TstSaver::changedReceiptIsAnotherSale()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    ReceiptSaver saver(t.db(), 1);
    Receipt receipt = exampleReceipt();
    // Stored as cash, though the cashier was told the outcome is unknown.
    QCOMPARE(saver.LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 1);

    // Another payment button for the same screen: the stored receipt is not passed off as it.
    try {
        // The same rows with another payment type throw ReceiptStoredOtherwise, which carries the
        // stored number, instead of returning that receipt.
        saver.LisaaKuitti(receipt, PaymentType::Credit, "", "", {}, QDateTime::currentDateTime());
        QFAIL("a receipt stored with another payment was taken as stored");
    } catch (const ReceiptStoredOtherwise &e) {
        QCOMPARE(e.number(), 1);
        QVERIFY(e.message().contains(QLatin1String("numerolla 1")));
    }
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);
    // The stored receipt keeps its cash sum row.
    QCOMPARE(storedRows(t.db(), 1, 1).last().name, QStringLiteral("Summa/Käteinen"));

    // A row added or removed makes another sale, stored as what it is.
    const QString first = receipt.token();
    receipt.addRow(MakeRow("1", "Kahvi", 1, 2.5, "14", 14));
    QVERIFY(receipt.token() != first);
    const QString second = receipt.token();
    QVERIFY(receipt.removeRow(1));
    QVERIFY(receipt.token() != second);
    // An index past the rows is refused with false, and the receipt is unchanged.
    QVERIFY(!receipt.removeRow(9));
    const SavedReceipt changed = saver.LisaaKuitti(receipt, PaymentType::Credit, "", "", {}, QDateTime::currentDateTime());
    QCOMPARE(changed.number, 2);
    // One row added and one removed leave two product rows plus the sum row.
    QCOMPARE(storedRows(t.db(), 1, 2).size(), 3);
    QCOMPARE(storedRows(t.db(), 1, 2).last().total, changed.total);
    // Its own retry still finds it.
    QCOMPARE(saver.LisaaKuitti(receipt, PaymentType::Credit, "", "", {}, QDateTime::currentDateTime()).number, 2);
    // 3 + 3 rows: the retry stored nothing.
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 6);
}

void TstSaver::counterBehindStoredReceiptsRecovers()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    ReceiptSaver saver(t.db(), 1);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, n);
    // Till 2 has its own counter, so it starts at 1.
    QCOMPARE(ReceiptSaver(t.db(), 2).LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 1);

    // Restored from an older copy: the counter says 1 where 3 receipts are stored.
    t.db().exec("UPDATE \"kaskuino\" SET \"knro\" = 1 WHERE \"kassano\" = 1");
    // The next number is one past the larger of the counter and the highest stored receipt: max(1,
    // 3) + 1 = 4.
    QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 4);
    // Emptied: the till's row is made again and still goes past the stored receipts.
    t.db().exec("DELETE FROM \"kaskuino\"");
    // With the counter rows gone, the stored receipts alone decide: 4 + 1 = 5. Till 2 gets 1 + 1 =
    // 2.
    QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 5);
    QCOMPARE(ReceiptSaver(t.db(), 2).LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 2);
    // A counter ahead of the receipts (a failed print after the save) is kept: no number twice.
    t.db().exec("UPDATE \"kaskuino\" SET \"knro\" = 9 WHERE \"kassano\" = 1");
    // max(9, 5) + 1 = 10.
    QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 10);
}

void TstSaver::unknownProductStoresEmptyVatCode()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Receipt receipt;
    // No VAT code and the default percent: the row is stored with an empty KLvvkdi.
    receipt.addRow(MakeRow("999", QString(), 1, 5.0, QString(), kDefaultVatPercent));
    ReceiptSaver(t.db(), 1).LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());
    // Quoted lowercase identifiers name the tables and columns in plain SQL.
    auto stored = t.db().exec("SELECT COUNT(*) FROM \"kaskuitt\" WHERE \"klvvkdi\" = '' AND \"ktyyppi\" = 0");
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), 1);

    // A required field given a null text is refused by the program, not by the database.
    try {
        // A null QString for the Token column throws store::DbError naming the table and column.
        store::RowInserter(t.db(), "KASTALLE", {"Token", "KassaNo", "KNro"}).insert({QString(), 1, 1});
        QFAIL("a null text was stored in a required field");
    } catch (const store::DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("Token of table KASTALLE must have a value")), qPrintable(e.message()));
    }
}

void TstSaver::lostCommitReplyIsFoundNotRepeated()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    test::TestDatabase t("postgres");
    qputenv("PGSSLMODE", "disable"); // the relay reads the plain protocol
    // The proxy relays to the real server's port. The saver's connection goes through the proxy,
    // while t.db() stays direct for the checks.
    test::LossyProxy proxy(t.settings().port);
    store::ConnectionSettings relayed = t.settings();
    relayed.port = proxy.port();
    store::Database db(relayed);
    db.open();
    ReceiptSaver saver(db, 1);
    const Receipt receipt = exampleReceipt();

    // The server commits, the confirmation never arrives: the save finds its receipt.
    proxy.loseNextCommitReply();
    const SavedReceipt saved = saver.LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());
    // The commit reached the server even though its reply was dropped. The save still returns
    // number 1, and exactly three rows exist.
    QVERIFY(proxy.replyLost());
    QCOMPARE(saved.number, 1);
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);
    // A retry over the same connection finds receipt 1 and stores nothing more.
    QCOMPARE(saver.LisaaKuitti(receipt, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 1);
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);

    // A connection lost before the commit: nothing stored, the failure reported, no number burnt.
    Receipt other = exampleReceipt();
    // Just before commit, every other backend of this database is ended, including the relayed
    // connection. t.db()'s own backend is excluded.
    saver.setBeforeCommit([&] {
        t.db().exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                    "AND pid <> pg_backend_pid()");
    });
    // The failed commit throws store::DbError, and the row count stays at 3.
    QVERIFY_THROWS_EXCEPTION(store::DbError, saver.LisaaKuitti(other, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()));
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);
    saver.setBeforeCommit({});
    // With the hook cleared, the next save gets 2: the failed attempt used no number.
    QCOMPARE(saver.LisaaKuitti(other, PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 2);
    qunsetenv("PGSSLMODE");
}

void TstSaver::failedSaveStoresNothing()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    ReceiptSaver saver(t.db(), 1);
    saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());
    // The customer tracking table is gone: the save fails half-way.
    t.db().exec("DROP TABLE \"asimys\"");
    ReceiptCustomer customer;
    // A customer number is what makes the save write customer tracking.
    customer.number = "1005";
    QVERIFY_THROWS_EXCEPTION(store::DbError, saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", customer,
                                                                QDateTime::currentDateTime()));
    // The failure rolls back: no transaction is left open, only the first receipt's three rows
    // remain, and KASASI is empty.
    QVERIFY(!t.db().inTransaction());
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), 3);
    QCOMPARE(rowsOf(t.db(), "KASASI"), 0);
    // No number was burnt.
    QCOMPARE(saver.LisaaKuitti(exampleReceipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime()).number, 2);
}

void TstSaver::workstationsSaveAtOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    // Each worker process saves this many receipts.
    const int each = 12;
    // Ten tills, and two workstations wrongly sharing till 99.
    QList<int> tills{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99, 99};
    QList<QProcess *> workers;
    for (int till : tills) {
        auto *p = new QProcess(this);
        // Worker arguments: engine, server name or "-" when empty, database alias, till, and
        // receipt count.
        p->start(QCoreApplication::applicationDirPath() + "/till_worker",
                 {engine, t.settings().serverName.isEmpty() ? "-" : t.settings().serverName, t.settings().alias,
                  QString::number(till), QString::number(each)});
        workers.append(p);
    }
    // Receipt numbers per till. Each worker prints one number per line on standard output.
    QMap<int, QList<int>> numbers;
    for (int i = 0; i < workers.size(); ++i) {
        QVERIFY(workers[i]->waitForFinished(180000));
        // On a nonzero exit, the worker's standard error is shown as the failure message.
        QVERIFY2(workers[i]->exitCode() == 0, workers[i]->readAllStandardError().constData());
        for (const QByteArray &line : workers[i]->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                numbers[tills[i]].append(line.toInt());
    }
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        QList<int> got = it.value();
        std::sort(got.begin(), got.end());
        QList<int> expected;
        for (int n = 1; n <= got.size(); ++n)
            expected.append(n);
        // Sorted numbers must run 1..n. For till 99 that is 1..24, taken from both workers.
        QCOMPARE(got, expected); // 1..n, no gap, no number twice
        for (int n : got)
            QCOMPARE(storedRows(t.db(), it.key(), n).size(), 2);
    }
    QCOMPARE(numbers.value(99).size(), 2 * each);
    // 12 processes × 12 receipts × 2 rows = 288.
    QCOMPARE(rowsOf(t.db(), "KASKUITT"), static_cast<int>(tills.size()) * each * 2);
}

// Runs the tests without a GUI application. The moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TstSaver)
#include "tst_saver.moc"
