// Each till's receipts as a signed chain: tampering is found and named, a misconfigured second
// workstation is refused instead of forking the chain, and the export is checked by a reader
// written from the format document alone.
#include "reports/cashbuild.h"
#include "reports/cashlayouts.h"
#include "support/testdatabase.h"
#include "till/chainverify.h"
#include "till/till.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <botan/ed25519.h>
#include <botan/pubkey.h>

using namespace vadov;
using namespace vadov::till;

namespace {

constexpr int kTill = 7;

Receipt receiptOf(int i)
{
    Receipt r;
    r.addRow(MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1 + i % 3, 4.95, QStringLiteral("24"), 24));
    r.addRow(MakeRow(QStringLiteral("1002"), QStringLiteral("Uinti; lapsi"), 1, 3.33, QStringLiteral("10"), 10));
    return r;
}

// Sells `count` receipts, four a day from `firstDay`.
void sell(Till &till, int count, const QDate &firstDay, int first = 0)
{
    ReceiptCustomer customer;
    customer.number = QStringLiteral("1005");
    customer.name = QStringLiteral("Korhonen");
    for (int i = first; i < first + count; ++i) {
        const Receipt r = receiptOf(i);
        const QDateTime at(firstDay.addDays(i / 4), QTime(9 + i % 4, 15, 30));
        const Till::Result result = till.sell({kTill, r, PaymentType::Cash, QStringLiteral("3"), QStringLiteral("Anna"),
                                               customer, at});
        QVERIFY(result.outcome != Till::Outcome::Declined);
    }
}

ChainVerifyReport verify(store::Database &db, std::optional<std::pair<qint64, QByteArray>> head = {})
{
    ChainVerifyOptions o;
    o.head = std::move(head);
    return VerifyChains(db, o);
}

QString failureOf(const ChainVerifyReport &report)
{
    return report.tills.isEmpty() ? report.cannotVerify : report.tills.first().failure;
}

// The chain head the day's cash report prints under its totals, as "<seq>:<16 hex>".
std::pair<qint64, QByteArray> printedHeadOf(store::Database &db, const QDate &day)
{
    const reports::Translator finnish = [](const QString &, const QString &text) { return text; };
    const auto built = reports::BuildCashReport(db, {reports::CashReportType::Receipts, kTill, day, day, day.toString("d.M.yyyy"), {}}, finnish);
    if (!built.found)
        return {};
    const reports::ReportTable table = reports::TableOf(reports::CashReportLayout(db, {QStringLiteral("Uimahalli"), QString()}, built.reportNumber, finnish));
    for (const QStringList &row : table.rows)
        for (const QString &text : row)
            if (text.startsWith(QLatin1String("Kuittiketju: "))) {
                const QStringList head = text.mid(13).split(QLatin1Char(':'));
                return {head.value(0).toLongLong(), head.value(1).toLatin1()};
            }
    return {};
}

void sql(store::Database &db, const QString &statement, const QVariantList &values = {})
{
    db.exec(statement, values);
}

// A till on the database, signing with a key in `folder`.
std::unique_ptr<Till> chainedTill(store::Database &db, const QTemporaryDir &folder)
{
    auto till = std::make_unique<Till>(db, nullptr, kTill);
    till->setChain(std::make_shared<ChainWriter>(folder.filePath(QStringLiteral("Portela-till.key"))));
    return till;
}

// Removes a receipt and its entry, as someone with the database would.
void removeReceipt(store::Database &db, int number)
{
    for (const char *table : {"kaskuitt", "kastalle", "kasasi", "kasketju"})
        sql(db, QStringLiteral("DELETE FROM \"%1\" WHERE \"kassano\" = ? AND \"knro\" = ?").arg(QLatin1String(table)), {kTill, number});
}

} // namespace

class TstReceiptChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canonicalBytesReadBack();
    void tamperingIsFound_data();
    void tamperingIsFound();
    void secondWorkstationOnTheSameTill_data() { test::AddEngineRows(); }
    void secondWorkstationOnTheSameTill();
    void yearOnlineAndOffline_data() { test::AddEngineRows(); }
    void yearOnlineAndOffline();
    void newKeyContinuesTheChain_data();
    void newKeyContinuesTheChain();
    void exportReadAlone_data() { test::AddEngineRows(); }
    void exportReadAlone();
};

void TstReceiptChain::canonicalBytesReadBack()
{
    SavedReceipt saved;
    saved.till = kTill;
    saved.number = 12;
    saved.date = QDate(2026, 3, 1);
    saved.time = QTime(10, 5, 7, 450);
    saved.rows = receiptOf(1).rows();
    saved.total = 13.25;
    saved.sellerNumber = QStringLiteral(" 3");
    saved.customer.number = QStringLiteral("10 05");
    for (const ReceiptRow &row : saved.rows)
        saved.vatSummary.AlvSumma(row.vatCode, row.vat, row.total, row.vatCode == QLatin1String("24") ? 24 : 10);
    ChainContent c = ReceiptContent(saved, QByteArray(64, 'a'));
    c.seq = 2;
    c.prev = ZeroHash();
    const QByteArray bytes = CanonicalBytes(c);
    QVERIFY(bytes.contains("\nrow=1002;1;333;10;1000;333\n"));
    QVERIFY(bytes.contains("\ncustomer=10%2005\n"));
    const QByteArray moment = "\nmoment=" + QDateTime(saved.date, QTime(10, 5, 7)).toUTC().toString(Qt::ISODate).toLatin1() + "\n";
    QVERIFY(bytes.contains(moment));
    const std::optional<ChainContent> back = ParseChainBytes(bytes);
    QVERIFY(back);
    QCOMPARE(CanonicalBytes(*back), bytes);
    QCOMPARE(back->rows, c.rows);
    // One way to write each entry: the same content written otherwise is refused.
    QString why;
    QVERIFY(!ParseChainBytes(QByteArray(bytes).replace("\nnumber=12\n", "\nnumber=012\n"), &why));
    QVERIFY(!ParseChainBytes(QByteArray(bytes).replace("10%2005", "10%2f05"), &why));
    QVERIFY(!ParseChainBytes(bytes + "extra=1\n", &why));
    QVERIFY(!ParseChainBytes(bytes.left(bytes.size() - 1), &why));
}

void TstReceiptChain::tamperingIsFound_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<QString>("named");
    for (const QString &engine : test::Engines()) {
        const auto row = [&](const char *tamper, const char *named) {
            QTest::addRow("%s %s", qPrintable(engine), tamper) << engine << QString::fromLatin1(tamper) << QString::fromLatin1(named);
        };
        row("row sum", "entry 4 (receipt 3)");
        row("deleted", "entry 4 is missing");
        row("swapped", "entry 4 (receipt 3)");
        row("bytes", "entry 11 (receipt 10): its signature");
        row("last day", "no longer reaches the printed head 11:");
    }
}

void TstReceiptChain::tamperingIsFound()
{
    QFETCH(QString, engine);
    QFETCH(QString, tamper);
    QFETCH(QString, named);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    store::Database &db = database.db();
    QTemporaryDir folder;
    const auto till = chainedTill(db, folder);
    sell(*till, 10, QDate(2026, 3, 1));
    const ChainVerifyReport clean = verify(db);
    QCOMPARE(clean.exitCode(), 0);
    const TillChainVerdict &t = clean.tills.first();
    QCOMPARE(t.entries, 11); // the start, then ten receipts
    QCOMPARE(t.receipts, 10);
    QCOMPARE(t.head.totals.count, 10);
    // The last day's cash report prints the head the chain reached after it.
    const auto printedHead = printedHeadOf(db, QDate(2026, 3, 3));
    QCOMPARE(printedHead, std::make_pair(t.head.seq, t.head.hash.left(16)));

    if (tamper == QLatin1String("row sum")) {
        sql(db, QStringLiteral("UPDATE \"kaskuitt\" SET \"ksumma\" = 1.00 WHERE \"kassano\" = ? AND \"knro\" = 3 AND \"krivi\" = 1"), {kTill});
    } else if (tamper == QLatin1String("deleted")) {
        removeReceipt(db, 3);
    } else if (tamper == QLatin1String("swapped")) {
        sql(db, QStringLiteral("UPDATE \"kaskuitt\" SET \"knro\" = -3 WHERE \"kassano\" = ? AND \"knro\" = 3"), {kTill});
        sql(db, QStringLiteral("UPDATE \"kaskuitt\" SET \"knro\" = 3 WHERE \"kassano\" = ? AND \"knro\" = 4"), {kTill});
        sql(db, QStringLiteral("UPDATE \"kaskuitt\" SET \"knro\" = 4 WHERE \"kassano\" = ? AND \"knro\" = -3"), {kTill});
    } else if (tamper == QLatin1String("bytes")) {
        // The last entry's total raised, its hash made again to match: only the key could sign it.
        const std::optional<ChainEntry> last = ChainEntryOf(db, kTill, 10);
        QVERIFY(last);
        const ChainContent c = *ParseChainBytes(last->bytes);
        ChainContent changed = c;
        changed.total += 100;
        changed.totals.gross += 100;
        changed.totals.absoluteGross += 100;
        changed.rows[0].unitCents += 100;
        changed.rows[0].sumCents += 100;
        changed.vat[0].grossCents += 100;
        changed.vat[0].netCents += 100;
        const QByteArray bytes = CanonicalBytes(changed);
        sql(db, QStringLiteral("UPDATE \"kasketju\" SET \"tavut\" = ?, \"tiiviste\" = ? WHERE \"kassano\" = ? AND \"knro\" = 10"),
            {bytes, QString::fromLatin1(EntryHash(bytes, last->signature)), kTill});
    } else if (tamper == QLatin1String("last day")) {
        // The last day's receipts gone, entries and all: the chain alone still holds together.
        removeReceipt(db, 10);
        removeReceipt(db, 9);
        QCOMPARE(verify(db).exitCode(), 0);
    }
    const ChainVerifyReport found = verify(db, printedHead);
    QCOMPARE(found.exitCode(), 1);
    QVERIFY2(failureOf(found).contains(named), qPrintable(failureOf(found)));
}

void TstReceiptChain::secondWorkstationOnTheSameTill()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    store::Database &db = database.db();
    QTemporaryDir folder;
    // The first workstation sells online, through its journal.
    TillJournal firstJournal(folder.filePath(QStringLiteral("first-till.db")));
    Till first(db, &firstJournal, kTill);
    first.setChain(std::make_shared<ChainWriter>(folder.filePath(QStringLiteral("first-till.key"))));
    sell(first, 3, QDate(2026, 3, 1));
    // A second one set up with the same till number: refused online, naming the till, with
    // nothing stored.
    auto secondDb = database.connectAgain();
    TillJournal secondJournal(folder.filePath(QStringLiteral("second-till.db")));
    Till second(*secondDb, &secondJournal, kTill);
    second.setChain(std::make_shared<ChainWriter>(folder.filePath(QStringLiteral("second-till.key"))));
    const Receipt r = receiptOf(5);
    try {
        second.sell({kTill, r, PaymentType::Cash, QStringLiteral("3"), QStringLiteral("Anna"), {}, QDateTime(QDate(2026, 3, 2), QTime(9, 0))});
        QFAIL("the second workstation sold on the first one's chain");
    } catch (const ChainRefused &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Kassan 7")), qPrintable(e.message()));
    }
    QCOMPARE(secondJournal.pendingCount(), 0);
    // Offline it keeps its receipts; synchronising them meets the refusal and stops.
    second.setAway(true);
    second.askJournal = [] { return true; };
    sell(second, 2, QDate(2026, 3, 2), 10);
    const SyncOutcome outcome = second.synchronise();
    QVERIFY2(outcome.stop.contains(QStringLiteral("Kassan 7 kuittiketju")), qPrintable(outcome.stop));
    QCOMPARE(outcome.stored, 0);
    QCOMPARE(secondJournal.pendingCount(), 2);
    // The first workstation's chain is whole and goes on.
    sell(first, 1, QDate(2026, 3, 3), 20);
    const ChainVerifyReport report = verify(db);
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(report.tills.first().receipts, 4);
}

// A year of selling through the journal: weeks online, days offline with the receipts
// synchronised when the database is back, and a workstation started again in between. The
// chain verifies whole, and so does any month of it.
void TstReceiptChain::yearOnlineAndOffline()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    store::Database &db = database.db();
    QTemporaryDir folder;
    const QString journalPath = folder.filePath(QStringLiteral("Portela-till.db"));
    const QString keyPath = folder.filePath(QStringLiteral("Portela-till.key"));
    auto journal = std::make_unique<TillJournal>(journalPath);
    auto till = std::make_unique<Till>(db, journal.get(), kTill);
    till->setChain(std::make_shared<ChainWriter>(keyPath));
    till->askJournal = [] { return true; };
    const QDate first(2026, 1, 1);
    int sold = 0;
    for (int week = 0; week < 52; ++week) {
        // Every fourth week the database is away for its last three days.
        const bool outage = week % 4 == 3;
        till->setAway(false);
        const qint64 waitsBefore = db.waits();
        sell(*till, outage ? 16 : 28, first, week * 28); // four a day from the week's first day
        sold += outage ? 16 : 28;
        // Online, a receipt waits for the server twice: its number, then its rows and commit.
        if (week == 1)
            QCOMPARE(db.waits() - waitsBefore, engine == QLatin1String("postgres") ? 2 * 28 : 0);
        if (outage) {
            till->setAway(true);
            sell(*till, 12, first, week * 28 + 16);
            sold += 12;
            const SyncOutcome synced = till->synchronise();
            QVERIFY2(synced.stop.isEmpty() && synced.pending == 0, qPrintable(synced.stop));
        }
        if (week == 26) {
            // The workstation started again: a new till on the same journal and key file.
            till.reset();
            journal = std::make_unique<TillJournal>(journalPath);
            till = std::make_unique<Till>(db, journal.get(), kTill);
            till->setChain(std::make_shared<ChainWriter>(keyPath));
            till->askJournal = [] { return true; };
        }
    }
    const ChainVerifyReport year = verify(db);
    QVERIFY2(year.exitCode() == 0, qPrintable(VerifySummary(year).join(QLatin1Char('\n'))));
    QCOMPARE(year.tills.first().receipts, sold);
    QCOMPARE(year.tills.first().head.totals.count, sold);
    ChainVerifyOptions march;
    march.from = QDate(2026, 3, 1);
    march.to = QDate(2026, 3, 31);
    QCOMPARE(VerifyChains(db, march).exitCode(), 0);
}

void TstReceiptChain::newKeyContinuesTheChain_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("journaled");
    for (const QString &engine : test::Engines()) {
        QTest::addRow("%s", qPrintable(engine)) << engine << false;
        QTest::addRow("%s journal", qPrintable(engine)) << engine << true;
    }
}

// A new key is announced by the old one and signs from then on; a stop on either side of
// storing the announcement leaves one key that continues the chain.
void TstReceiptChain::newKeyContinuesTheChain()
{
    QFETCH(QString, engine);
    QFETCH(bool, journaled);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    store::Database &db = database.db();
    QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("Portela-till.key"));
    TillJournal journal(folder.filePath(QStringLiteral("Portela-till.db")));
    Till till(db, journaled ? &journal : nullptr, kTill);
    const auto writer = std::make_shared<ChainWriter>(keyPath);
    till.setChain(writer);
    store::Database &chainHome = journaled ? journal.db() : db;
    sell(till, 2, QDate(2026, 3, 1));
    const QByteArray first = writer->key().publicKey();

    // A new key made, but the program stopped before its announcement was stored: it goes.
    TillKey::Make(keyPath + QStringLiteral(".new"));
    sell(till, 1, QDate(2026, 3, 2), 2);
    QVERIFY(!QFile::exists(keyPath + QStringLiteral(".new")));
    QCOMPARE(writer->key().publicKey(), first);

    const ChainEntry announced = writer->newKey(chainHome, kTill, QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
    QCOMPARE(announced.kind, ChainKind::Key);
    const QByteArray second = writer->key().publicKey();
    QVERIFY(second != first);
    sell(till, 2, QDate(2026, 3, 3), 4);

    // Announced by another program of the workstation (vadov-admin journal key --new) while
    // the till stays open: its next receipt is signed with the key now in the file.
    ChainWriter admin(keyPath);
    admin.newKey(chainHome, kTill, QDateTime(QDate(2026, 3, 3), QTime(12, 0)));
    QVERIFY(admin.key().publicKey() != second);
    sell(till, 1, QDate(2026, 3, 3), 6);
    QCOMPARE(writer->key().publicKey(), admin.key().publicKey());

    // The next announcement stored, but the program stopped before the new key replaced the
    // file: a writer started afresh takes the new key up.
    QFile::copy(keyPath, keyPath + QStringLiteral(".kept"));
    writer->newKey(chainHome, kTill, QDateTime(QDate(2026, 3, 3), QTime(18, 0)));
    const QByteArray third = writer->key().publicKey();
    QVERIFY(QFile::rename(keyPath, keyPath + QStringLiteral(".new")));
    QVERIFY(QFile::rename(keyPath + QStringLiteral(".kept"), keyPath));
    const auto restarted = std::make_shared<ChainWriter>(keyPath);
    till.setChain(restarted);
    sell(till, 2, QDate(2026, 3, 4), 8);
    QCOMPARE(restarted->key().publicKey(), third);

    const ChainVerifyReport report = verify(db);
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(report.tills.first().receipts, 8);
    QCOMPARE(report.tills.first().entries, 12); // the start, eight receipts, three announcements
    QCOMPARE(report.tills.first().head.key, third);
    auto keys = db.exec(QStringLiteral("SELECT COUNT(*) FROM \"kasavain\" WHERE \"kassano\" = ?"), {kTill});
    QVERIFY(keys.next());
    QCOMPARE(keys.value(0).toInt(), 4);

    // The key file lost. The journal tells the till's own chain from another workstation's and
    // goes on after a restart entry; without one, the till refuses until told on purpose.
    QVERIFY(QFile::remove(keyPath));
    const auto lost = std::make_shared<ChainWriter>(keyPath);
    till.setChain(lost);
    if (!journaled) {
        try {
            sell(till, 1, QDate(2026, 3, 5), 10);
            QFAIL("a chain under a lost key went on unasked");
        } catch (const ChainRefused &e) {
            QVERIFY2(e.message().contains(QStringLiteral("vadov-admin journal key --restart")), qPrintable(e.message()));
        }
        QCOMPARE(lost->restart(db, kTill, QDateTime(QDate(2026, 3, 5), QTime(8, 0))).kind, ChainKind::Restart);
    }
    sell(till, 1, QDate(2026, 3, 5), 10);
    const ChainVerifyReport afterLoss = verify(db);
    QCOMPARE(afterLoss.exitCode(), 3);
    QCOMPARE(afterLoss.tills.first().receipts, 9);
    QCOMPARE(afterLoss.tills.first().head.key, lost->key().publicKey());
}

void TstReceiptChain::exportReadAlone()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    store::Database &db = database.db();
    QTemporaryDir folder;
    const auto till = chainedTill(db, folder);
    sell(*till, 12, QDate(2026, 3, 1));
    const QString path = folder.filePath(QStringLiteral("till7.jsonl"));
    QCOMPARE(ExportChain(db, kTill, QDate(2026, 3, 2), QDate(2026, 3, 2), path), 4);

    // The reader: JSON Lines; a header naming the keys; each entry's hash is SHA-256 of its
    // bytes and signature, its "prev=" line the hash before it, its signature Ed25519 over
    // its bytes under the key of its "key=" line, which the header lists.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.last(), QByteArray()); // every line ends with a line feed
    const QJsonObject header = QJsonDocument::fromJson(lines.first()).object();
    QCOMPARE(header.value("format").toString(), QStringLiteral("vadov-receipt-chain-export"));
    QCOMPARE(header.value("till").toInt(), kTill);
    QStringList keys;
    for (const QJsonValue &k : header.value("keys").toArray())
        keys.append(k.toObject().value("key").toString());
    QByteArray previous;
    qint64 gross = -1;
    int entries = 0;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QJsonObject entry = QJsonDocument::fromJson(lines[i]).object();
        const QByteArray bytes = QByteArray::fromBase64(entry.value("bytes").toString().toLatin1());
        const QByteArray signature = QByteArray::fromBase64(entry.value("signature").toString().toLatin1());
        QCOMPARE(QCryptographicHash::hash(QByteArray(bytes + signature), QCryptographicHash::Sha256).toHex(), entry.value("hash").toString().toLatin1());
        QMap<QByteArray, QByteArray> fields;
        for (const QByteArray &line : bytes.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && !line.startsWith("row=") && !line.startsWith("vat="))
                fields.insert(line.left(eq), line.mid(eq + 1));
        }
        if (!previous.isEmpty())
            QCOMPARE(fields.value("prev"), previous);
        QVERIFY(keys.contains(QString::fromLatin1(fields.value("key"))));
        const QByteArray rawKey = QByteArray::fromHex(fields.value("key"));
        Botan::Ed25519_PublicKey key(std::vector<uint8_t>(rawKey.begin(), rawKey.end()));
        Botan::PK_Verifier verifier(key, "Pure");
        QVERIFY(verifier.verify_message(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size(),
                                        reinterpret_cast<const uint8_t *>(signature.constData()), signature.size()));
        const qint64 total = fields.value("total").toLongLong();
        if (gross >= 0)
            QCOMPARE(fields.value("gross").toLongLong(), gross + total);
        gross = fields.value("gross").toLongLong();
        previous = entry.value("hash").toString().toLatin1();
        ++entries;
    }
    QCOMPARE(entries, 4);
    const QJsonObject end = QJsonDocument::fromJson(lines[lines.size() - 2]).object();
    QVERIFY(end.value("end").toBool());
    QCOMPARE(end.value("entries").toInt(), 4);
    QCOMPARE(end.value("last_hash").toString().toLatin1(), previous);
}

QTEST_MAIN(TstReceiptChain)
#include "tst_receiptchain.moc"
