// Selling through a database outage on a real server that is stopped and started again: the
// till keeps its receipts in its journal and sells from its copy, and synchronisation stores
// each once, in order, under its own number.
#include "journalrun.h"
#include "support/lossyproxy.h"
#include "support/replicatedpair.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "tillrows.h"

#include "admin/journal.h"
#include "reports/kassaraportti.h"
#include "shell/context.h"
#include "store/lookups.h"
#include "till/chainverify.h"
#include "till/kuitti.h"
#include "till/offlineselling.h"
#include "till/receiptchain.h"
#include "till/till.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace vadov;
using namespace vadov::till;

namespace {

using test::AddRow;
using test::addRow;

void seed(store::Database &db)
{
    AddRow(db, "KASALV", {{"AlvKoodi", "24"}, {"AlvPros", 24.0}});
    AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti aikuinen"}, {"THinta", 6.5}, {"TAlvKo", "10"}, {"TRyhma", "UINTI"}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "5001"}, {"TNimi", "Uimalasit"}, {"THinta", 9.90}, {"TAlvKo", "24"}, {"TRyhma", "MYYMALA"}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "8001"}, {"TNimi", "Kuntosali kerta"}, {"THinta", 8.0}, {"TAlvKo", "10"}, {"TRyhma", "KUNTOSALI"}});
    AddRow(db, "MYYJA", {{"MyyjaNo", " 1"}, {"MyyjaNimi", "Anna Kassanen"}});
}

// The stored rows of a till as text, one receipt a line: what a report reads of them.
QStringList storedReceipts(store::Database &db, int till)
{
    QStringList receipts;
    auto rows = db.exec(QStringLiteral("SELECT \"knro\", \"ktyyppi\", \"kmaksutapa\", \"ktkoodi\", \"ktnimi\", \"kmy\", \"kmaara\", "
                                       "\"khinta\", \"ksumma\", \"klvv\", \"klvvkdi\" FROM \"kaskuitt\" WHERE \"kassano\" = ? "
                                       "ORDER BY \"knro\", \"krivi\""),
                        {till});
    int number = 0;
    while (rows.next()) {
        QStringList fields;
        for (int i = 1; i <= 10; ++i)
            fields.append(rows.value(i).toString().trimmed());
        if (rows.value(0).toInt() != number) {
            number = rows.value(0).toInt();
            receipts.append(QString::number(number) + QLatin1Char(':'));
        }
        receipts.last() += QLatin1Char(' ') + fields.join(QLatin1Char('|'));
    }
    return receipts;
}

QList<int> numbersOf(const QStringList &receipts)
{
    QList<int> numbers;
    for (const QString &receipt : receipts)
        numbers.append(receipt.section(QLatin1Char(':'), 0, 0).toInt());
    return numbers;
}

qint64 count(store::Database &db, const QString &sql, const QVariantList &values = {})
{
    auto row = db.exec(sql, values);
    return row.next() ? row.value(0).toLongLong() : -1;
}

// The till's way to a server through a relay that can lose a commit's reply. The relay reads
// the plain protocol: the connections made meanwhile are not encrypted.
struct Relayed {
    explicit Relayed(const store::ConnectionSettings &server) : relay(server.port), settings(server) { settings.port = relay.port(); }
    struct PlainProtocol {
        PlainProtocol() { qputenv("PGSSLMODE", "disable"); }
        ~PlainProtocol() { qunsetenv("PGSSLMODE"); }
    } plain; // first: made before, and gone after, the relay's connections
    test::LossyProxy relay;
    store::ConnectionSettings settings;
};

// Sale `i` of a test's day: two rows, a minute apart from the next.
Till::Result sellOne(Till &till, int i, const QDate &day)
{
    Receipt r;
    r.addRow(MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 1 + i, 6.5, QStringLiteral("10"), 10));
    r.addRow(MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1, 9.9, QStringLiteral("24"), 24));
    return till.sell({1, r, PaymentType::Cash, QStringLiteral(" 1"), QStringLiteral("Anna Kassanen"), {}, QDateTime(day, QTime(10, i))});
}

// One workstation over a database of the private server: its till window and its journal.
struct Desk {
    QTemporaryDir folder;
    std::unique_ptr<shell::WorkstationContext> context;
    test::ScriptedMessages *messages = nullptr;
    std::unique_ptr<OfflineSelling> offline;
    std::unique_ptr<TMdiCUpdKuitti> till;

    // `tillDb` is how the till reaches the server (through a relay, in one test); the
    // background work reaches it by `server`.
    Desk(const store::ConnectionSettings &server, const store::ConnectionSettings &tillDb, bool saveAtOnce)
    {
        Settings s;
        s.TransportCode = Transport::TcpIp;
        s.Defaults.CashRegister = 1;
        s.Defaults.Seller = QStringLiteral(" 1");
        s.Offline.SaveAtOnce = saveAtOnce;
        context = std::make_unique<shell::WorkstationContext>(s, folder.filePath(QStringLiteral("Portela.ini")), folder.path());
        auto scripted = std::make_unique<test::ScriptedMessages>();
        messages = scripted.get();
        context->setMessages(std::move(scripted));
        auto db = std::make_unique<store::Database>(tillDb);
        db->open();
        context->setDatabase(std::move(db));
        // Long intervals: the test says when to synchronise.
        offline = std::make_unique<OfflineSelling>(server, TillJournal::PathBeside(context->settingsFile().path()), 1,
                                                   OfflineSelling::Options{3600, 600, 0});
        context->offlineSelling = offline.get();
        QSignalSpy firstRound(offline.get(), &OfflineSelling::roundDone);
        offline->start();
        firstRound.wait(60000); // the copy is made
        till = std::make_unique<TMdiCUpdKuitti>(*context);
        till->show();
    }
    ~Desk()
    {
        till.reset();
        context->offlineSelling = nullptr;
        offline.reset();
    }

    void sell(const QList<QPair<QString, QString>> &rows)
    {
        for (const auto &[product, quantity] : rows)
            addRow(*till, product, quantity);
        till->BBtnKateinen->click();
    }

    // A round asked for now, and waited for (rounds asked for earlier may end first).
    int roundNow()
    {
        QSignalSpy done(offline.get(), &OfflineSelling::roundDone);
        const int ticket = offline->syncNow();
        for (;;) {
            for (const QList<QVariant> &round : std::as_const(done))
                if (round.at(1).toInt() >= ticket)
                    return round.at(0).toInt();
            done.clear();
            if (!done.wait(60000))
                return -1;
        }
    }
    // Rounds of synchronisation until the journal is empty, or false.
    bool synchronise()
    {
        for (int round = 0; round < 20; ++round) {
            const int pending = roundNow();
            if (pending < 0)
                return false;
            if (pending == 0)
                return true;
        }
        return false;
    }
    void oneRound() { QVERIFY(roundNow() >= 0); }
};

} // namespace

class TstOffline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Sales while the server is stopped, then started: all stored once, in order, numbers
    // gapless, rows equal to an online sale of the same receipt; the till sold from its copy.
    void sellsThroughAnOutage();
    // Another workstation took the till's next number meanwhile: synchronisation stops and
    // stores nothing, until the conflict is resolved on purpose.
    void numberTakenMeanwhile();
    // The commit done, its reply lost as the server goes away: kept in the journal and then
    // found stored, never stored twice.
    void lostReplyAtTheOutage();
    // A receipt the database refuses keeps its number and reason; the rest go on; stored
    // later under the number kept for it.
    void refusedReceiptKeepsItsNumber();
    // The save committed and the workstation killed before anything else, the server gone
    // before it starts again: it sells on under the next numbers, and every slip's number is
    // stored with its receipt.
    void killedAsTheServerGoes();
    // A receipt kept whose slip was never printed is offered for printing when the till opens.
    void slipNeverPrintedIsOffered();
    // Two workstations on one till number, online: distinct numbers, nothing left waiting.
    void twoWorkstationsOnOneTillNumber();
    // Refused at its commit, after it was kept: the receipt leaves the journal again.
    void refusedOnlineLeavesNothing();
    // The server stopped at each step of a chained save, and started again: every receipt
    // stored once, and the till's chain verifies.
    void serverStopsAtEveryStepOfAChainedSave_data();
    void serverStopsAtEveryStepOfAChainedSave();
    // A chained save's commit done and its reply lost as the server goes: the receipt waits,
    // is found stored with its entry, and the chain goes on from it.
    void commitReplyLostInAChainedSave();

private:
    store::ConnectionSettings freshDatabase(const QString &name);

    test::PrivateServer m_server;
    bool m_ready = false;
};

void TstOffline::initTestCase()
{
    if (!test::ReplicatedPair::Available())
        QSKIP("no PostgreSQL server binaries: scripts/deps installs them");
    QString problem;
    QVERIFY2(m_server.start(&problem), qPrintable(problem));
    m_ready = true;
}

store::ConnectionSettings TstOffline::freshDatabase(const QString &name)
{
    store::Database maintenance(m_server.server(QStringLiteral("postgres")));
    maintenance.open();
    maintenance.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    store::ConnectionSettings settings = m_server.server(name);
    store::Database db(settings);
    db.open();
    db.ensureSchema();
    seed(db);
    return settings;
}

void TstOffline::sellsThroughAnOutage()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("outage"));
    Desk desk(server, server, true);
    desk.sell({{"1001", "1"}});
    QCOMPARE(desk.messages->all(), QStringList());
    QVERIFY(!desk.till->isOffline());

    QVERIFY(m_server.pause());
    // Looked up from the copy, kept in the journal.
    desk.sell({{"1001", "2"}, {"5001", "1"}});
    QVERIFY(desk.till->isOffline());
    QVERIFY(desk.till->LabOffline->isVisible());
    QVERIFY(desk.till->LabOffline->text().startsWith(QStringLiteral("Ei yhteyttä tietokantaan")));
    desk.sell({{"8001", "3"}});
    QVERIFY2(desk.messages->errors.isEmpty(), qPrintable(desk.messages->errors.join(QLatin1Char('\n'))));
    // What needs the database says so plainly (a customer looked up, as the registers and
    // the card desk do).
    QVERIFY(!desk.context->guarded(nullptr, [&] { store::FindCustomer(desk.context->database(), QStringLiteral("1005")); }));
    QVERIFY(desk.messages->errors.value(0).startsWith(store::Database::NoConnectionText()));
    QVERIFY(desk.messages->errors.value(0).endsWith(shell::WorkstationContext::OutageText()));
    desk.messages->errors.clear();
    QCOMPARE(desk.offline->journal().pendingCount(), 2);
    QCOMPARE(desk.till->receipt().count(), 0);

    QVERIFY(m_server.resume());
    QVERIFY(desk.synchronise());
    QTRY_VERIFY_WITH_TIMEOUT(!desk.till->isOffline(), 60000);
    QVERIFY(desk.offline->status().isEmpty());

    // The next sale goes to the database again and follows the journal's numbers.
    desk.sell({{"5001", "1"}});
    QCOMPARE(desk.offline->journal().pendingCount(), 0);

    store::Database db(server);
    db.open();
    const QStringList receipts = storedReceipts(db, 1);
    QCOMPARE(numbersOf(receipts), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"kastalle\" WHERE \"kassano\" = 1")), 4);

    // The same receipt sold online on another till stores the same rows.
    Receipt same;
    same.addRow(MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 2, 6.5, QStringLiteral("10"), 10.0));
    same.addRow(MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1, 9.90, QStringLiteral("24"), 24.0));
    ReceiptSaver(db, 9).LisaaKuitti(same, PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna Kassanen"), {},
                                    QDateTime::currentDateTime());
    QCOMPARE(receipts.at(1).section(QLatin1Char(':'), 1), storedReceipts(db, 9).at(0).section(QLatin1Char(':'), 1));
}

void TstOffline::numberTakenMeanwhile()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("taken"));
    Desk desk(server, server, true);
    desk.sell({{"1001", "1"}});
    QVERIFY(m_server.pause());
    desk.sell({{"5001", "1"}});
    desk.oneRound(); // the round the sale asked for, with the server away
    QVERIFY(m_server.resume());

    // Another workstation sells as till 1 meanwhile and takes number 2.
    store::Database other(server);
    other.open();
    Receipt theirs;
    theirs.addRow(MakeRow(QStringLiteral("8001"), QStringLiteral("Kuntosali kerta"), 1, 8.0, QStringLiteral("10"), 10.0));
    QCOMPARE(ReceiptSaver(other, 1).LisaaKuitti(theirs, PaymentType::Cash, {}, {}, {}, QDateTime::currentDateTime()).number, 2);

    desk.oneRound();
    QCOMPARE(desk.offline->journal().pendingCount(), 1);
    QVERIFY(desk.offline->statusDetail().contains(QStringLiteral("vadov-admin journal renumber")));
    QVERIFY(desk.offline->status().contains(QStringLiteral("jono pysähtyi")));
    // While the journal holds receipts, the till's sales follow them there.
    desk.sell({{"1001", "1"}});
    QCOMPARE(desk.offline->journal().pendingCount(), 2);
    QCOMPARE(numbersOf(storedReceipts(other, 1)), (QList<int>{1, 2}));

    // A cash report built meanwhile names the till and what waits.
    desk.context->waitingReceipts = [&desk](int till) { return desk.offline->journal().pendingCount(till); };
    {
        reports::TMdiCPrKassaRaportti report(*desk.context);
        report.BBtnMuodosta->click();
        QTRY_VERIFY2_WITH_TIMEOUT(desk.messages->informations.contains(reports::TMdiCPrKassaRaportti::WaitingReceiptsText().arg(1).arg(2)),
                                  qPrintable(desk.messages->informations.join(QLatin1Char('\n'))), 60000);
    }

    // The administrator sees the stop, and resolves it on purpose: the waiting receipts take
    // the numbers after the database's and are stored.
    const QString journalPath = desk.offline->journalPath();
    QString shown;
    QTextStream showOut(&shown);
    QCOMPARE(admin::Journal(journalPath, server, {}, showOut), 0);
    QVERIFY2(shown.contains(QStringLiteral("till 1 number 2")) && shown.contains(QStringLiteral("vadov-admin journal renumber")),
             qPrintable(shown));
    QString resolved;
    QTextStream resolveOut(&resolved);
    QCOMPARE(admin::Journal(journalPath, server, {QStringLiteral("renumber")}, resolveOut), 0);
    QVERIFY2(resolved.contains(QStringLiteral("printed 2 -> stored as 3")) && resolved.contains(QStringLiteral("printed 3 -> stored as 4")),
             qPrintable(resolved));
    QCOMPARE(numbersOf(storedReceipts(other, 1)), (QList<int>{1, 2, 3, 4}));
    // The first receipt, sold online, passed through the journal too.
    const QList<TillJournal::Entry> entries = desk.offline->journal().entries(false);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).number, 1);
    QCOMPARE(entries.at(0).printedNumber, 0);
    QCOMPARE(entries.at(1).number, 3);
    QCOMPARE(entries.at(1).printedNumber, 2);
    QCOMPARE(entries.at(2).number, 4);
    QCOMPARE(entries.at(2).printedNumber, 3);
    // The renumbered receipts' entries were signed again under their new numbers: the chain
    // holds together, and its one fault is the other workstation's receipt 2, which it never
    // signed.
    const ChainVerifyReport verified = VerifyChains(other, {});
    QCOMPARE(verified.exitCode(), 1);
    QVERIFY2(verified.tills.first().failure.startsWith(QStringLiteral("receipt 2 is stored without an entry in the chain")),
             qPrintable(verified.tills.first().failure));
    const std::optional<ChainHead> head = ReadChainHead(other, 1);
    QVERIFY(head);
    QCOMPARE(head->totals.count, 3);
}

void TstOffline::lostReplyAtTheOutage()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("lostreply"));
    Relayed relayed(server);
    test::LossyProxy &relay = relayed.relay;
    Desk desk(server, relayed.settings, false);
    desk.messages->answer = true;

    relay.loseNextCommitReplyAndGoAway();
    desk.sell({{"1001", "1"}, {"8001", "1"}});
    QVERIFY(relay.replyLost());
    QVERIFY(relay.gone());
    QVERIFY2(desk.messages->errors.isEmpty(), qPrintable(desk.messages->errors.join(QLatin1Char('\n'))));
    // Kept in the journal before the commit: nothing to ask, it waits there under its number.
    QCOMPARE(desk.messages->questions.size(), 0);
    QVERIFY(desk.till->isOffline());
    QCOMPARE(desk.till->receipt().count(), 0);
    QCOMPARE(desk.offline->journal().pendingCount(), 1);
    QCOMPARE(desk.offline->journal().entries(true).at(0).number, 1);

    QVERIFY(desk.synchronise());
    store::Database db(server);
    db.open();
    QCOMPARE(numbersOf(storedReceipts(db, 1)), QList<int>{1});
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM \"kaskuitt\" WHERE \"kassano\" = 1")), 3);
    QCOMPARE(desk.offline->journal().entries(false).at(0).state, TillJournal::State::Stored);
}

void TstOffline::refusedReceiptKeepsItsNumber()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("refused"));
    Desk desk(server, server, false);
    QVERIFY(m_server.pause());
    // The outage is found by the product's look-up: the first receipt asks before it goes to
    // the journal, the next ones follow it there.
    desk.messages->answer = false;
    desk.sell({{"5001", "1"}});
    QCOMPARE(desk.messages->questions.size(), 1);
    QCOMPARE(desk.till->receipt().count(), 1); // declined: the receipt stays on the screen
    desk.messages->answer = true;
    desk.till->BBtnKateinen->click();
    desk.sell({{"1001", "1"}});
    QCOMPARE(desk.messages->questions.size(), 2);
    QCOMPARE(desk.offline->journal().pendingCount(), 2);
    desk.oneRound();
    QVERIFY(m_server.resume());

    store::Database db(server);
    db.open();
    // The database refuses the goggles' row (a product withdrawn, say).
    db.exec(QStringLiteral("CREATE FUNCTION refuse_goggles() RETURNS trigger AS $$ BEGIN "
                           "IF NEW.\"ktkoodi\" = '5001' THEN RAISE EXCEPTION 'tuote 5001 on poistettu'; END IF; "
                           "RETURN NEW; END $$ LANGUAGE plpgsql"));
    db.exec(QStringLiteral("CREATE TRIGGER refuse_goggles BEFORE INSERT ON \"kaskuitt\" FOR EACH ROW EXECUTE FUNCTION refuse_goggles()"));
    QVERIFY(desk.synchronise());
    QCOMPARE(numbersOf(storedReceipts(db, 1)), QList<int>{2});
    QCOMPARE(desk.offline->journal().refusedCount(), 1);
    const TillJournal::Entry refused = desk.offline->journal().entries(false).at(0);
    QCOMPARE(refused.state, TillJournal::State::Refused);
    QVERIFY2(refused.reason.contains(QStringLiteral("poistettu")), qPrintable(refused.reason));
    QVERIFY(desk.offline->status().contains(QStringLiteral("1 hylätty")));

    // Put right, and stored under the number kept for it.
    db.exec(QStringLiteral("DROP TRIGGER refuse_goggles ON \"kaskuitt\""));
    QCOMPARE(desk.offline->journal().retryRefused(), 1);
    QVERIFY(desk.synchronise());
    QCOMPARE(numbersOf(storedReceipts(db, 1)), (QList<int>{1, 2}));
    QCOMPARE(desk.offline->journal().refusedCount(), 0);
}

void TstOffline::killedAsTheServerGoes()
{
    const QString name = QStringLiteral("killedcommit");
    const store::ConnectionSettings server = freshDatabase(name);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Portela-till.db"));
    const QProcessEnvironment environment = m_server.environment();

    const test::Run killed = test::run({QStringLiteral("sell"), path, QStringLiteral("postgres"), name, QStringLiteral("3"),
                                        QStringLiteral("committed"), QStringLiteral("3")},
                                       environment);
    QVERIFY(killed.killed);
    QCOMPARE(killed.lines.size(), 2);
    QVERIFY(m_server.pause());
    const test::Run away = test::run({QStringLiteral("sell"), path, QStringLiteral("postgres"), name, QStringLiteral("4")}, environment);
    QCOMPARE(away.exitCode, 0);
    QCOMPARE(away.lines.size(), 5);
    QVERIFY2(away.lines.first().startsWith("due ") && away.lines.first().endsWith(" 3"), away.lines.first().constData());
    QVERIFY2(away.lines.last().endsWith(" 7"), away.lines.last().constData());
    QVERIFY(m_server.resume());
    QCOMPARE(test::run({QStringLiteral("sync"), path, QStringLiteral("postgres"), name}, environment).exitCode, 0);

    store::Database db(server);
    db.open();
    QCOMPARE(test::checkStored(db, killed.lines + away.lines), 7);
    QCOMPARE(TillJournal(path).pendingCount(), 0);
}

void TstOffline::slipNeverPrintedIsOffered()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("slipdue"));
    Desk desk(server, server, true);
    Receipt sold;
    sold.addRow(MakeRow(QStringLiteral("8001"), QStringLiteral("Kuntosali kerta"), 1, 8.0, QStringLiteral("10"), 10.0));
    {
        store::Database db(server);
        db.open();
        Till till(db, &desk.offline->journal(), 1);
        QCOMPARE(till.sell({1, sold, PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), {}, QDateTime::currentDateTime(), true})
                     .outcome,
                 Till::Outcome::Stored);
    } // and the workstation ended before the slip came out

    desk.messages->answer = true;
    QList<SavedReceipt> printed;
    TMdiCUpdKuitti opened(*desk.context);
    opened.setPrintStep([&](const SavedReceipt &receipt) { printed.append(receipt); });
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 30000);
    QCOMPARE(printed.at(0).number, 1);
    QCOMPARE(printed.at(0).total, 8.0);
    QCOMPARE(desk.messages->questions.size(), 1);
    QVERIFY2(desk.messages->questions.at(0).startsWith(QStringLiteral("Kuitti 1 (")), qPrintable(desk.messages->questions.at(0)));
    QCOMPARE(desk.offline->journal().slipsDue(1).size(), 0); // offered once
}

void TstOffline::twoWorkstationsOnOneTillNumber()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("onetill"));
    QTemporaryDir folder;
    store::Database first(server), second(server);
    first.open();
    second.open();
    TillJournal firstJournal(folder.filePath(QStringLiteral("first-till.db"))), secondJournal(folder.filePath(QStringLiteral("second-till.db")));
    Till one(first, &firstJournal, 1), other(second, &secondJournal, 1);
    QList<int> numbers;
    for (int i = 0; i < 3; ++i) {
        for (Till *till : {&one, &other}) {
            Receipt receipt;
            receipt.addRow(MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 1, 6.5, QStringLiteral("10"), 10.0));
            const Till::Result result = till->sell({1, receipt, PaymentType::Cash, {}, {}, {}, QDateTime::currentDateTime()});
            QCOMPARE(result.outcome, Till::Outcome::Stored);
            numbers.append(result.saved.number);
        }
    }
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(firstJournal.pendingCount() + secondJournal.pendingCount(), 0);
}

void TstOffline::refusedOnlineLeavesNothing()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("refusedonline"));
    store::Database db(server);
    db.open();
    // Checked when the transaction commits, after the till has kept the receipt.
    db.exec(QStringLiteral("CREATE FUNCTION refuse_goggles() RETURNS trigger AS $$ BEGIN "
                           "IF NEW.\"ktkoodi\" = '5001' THEN RAISE EXCEPTION 'tuote 5001 on poistettu'; END IF; "
                           "RETURN NEW; END $$ LANGUAGE plpgsql"));
    db.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse_goggles AFTER INSERT ON \"kaskuitt\" DEFERRABLE INITIALLY DEFERRED "
                           "FOR EACH ROW EXECUTE FUNCTION refuse_goggles()"));
    QTemporaryDir folder;
    TillJournal journal(folder.filePath(QStringLiteral("Portela-till.db")));
    Till till(db, &journal, 1);
    bool kept = false;
    till.setStepHook([&](Till::Step step) { kept = kept || step == Till::Step::Journalled; });
    Receipt refused;
    refused.addRow(MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1, 9.90, QStringLiteral("24"), 24.0));
    bool thrown = false;
    try {
        till.sell({1, refused, PaymentType::Cash, {}, {}, {}, QDateTime::currentDateTime(), true});
    } catch (const Error &e) {
        thrown = e.message().contains(QStringLiteral("poistettu"));
    }
    QVERIFY(thrown);
    QVERIFY(kept);
    QVERIFY(!till.away());
    QCOMPARE(journal.entries(false).size(), 0);
    QCOMPARE(test::RowCount(journal.db(), "KASKUITT"), 0);
    QCOMPARE(journal.slipsDue(1).size(), 0);

    Receipt next;
    next.addRow(MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 1, 6.5, QStringLiteral("10"), 10.0));
    const Till::Result sold = till.sell({1, next, PaymentType::Cash, {}, {}, {}, QDateTime::currentDateTime()});
    QCOMPARE(sold.outcome, Till::Outcome::Stored);
    QCOMPARE(sold.saved.number, 1);
}

void TstOffline::serverStopsAtEveryStepOfAChainedSave_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("storedAtOnce"); // the sale the stop met, or kept to wait
    QTest::addRow("rows written") << static_cast<int>(Till::Step::RowsWritten) << false;
    QTest::addRow("journalled") << static_cast<int>(Till::Step::Journalled) << false;
    QTest::addRow("committed") << static_cast<int>(Till::Step::Committed) << true;
}

void TstOffline::serverStopsAtEveryStepOfAChainedSave()
{
    QFETCH(int, step);
    QFETCH(bool, storedAtOnce);
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("chainstop%1").arg(step));
    QTemporaryDir folder;
    store::Database db(server);
    db.open();
    TillJournal journal(folder.filePath(QStringLiteral("Portela-till.db")));
    Till till(db, &journal, 1);
    till.setChain(std::make_shared<ChainWriter>(folder.filePath(QStringLiteral("Portela-till.key"))));
    till.askJournal = [] { return true; };
    const auto sell = [&](int i) { return sellOne(till, i, QDate(2026, 12, 1)); };
    QCOMPARE(sell(1).outcome, Till::Outcome::Stored);
    QCOMPARE(sell(2).outcome, Till::Outcome::Stored);

    bool stopped = false;
    till.setStepHook([&](Till::Step at) {
        if (at == static_cast<Till::Step>(step) && !stopped)
            stopped = m_server.pause();
    });
    const Till::Result met = sell(3);
    QVERIFY(stopped);
    QCOMPARE(met.saved.number, 3);
    QCOMPARE(met.outcome, storedAtOnce ? Till::Outcome::Stored : Till::Outcome::Waiting);
    const Till::Result away = sell(4);
    QCOMPARE(away.outcome, Till::Outcome::Waiting);
    QCOMPARE(away.saved.number, 4);

    QVERIFY(m_server.resume());
    QCOMPARE(till.synchronise().stored, storedAtOnce ? 1 : 2);
    QCOMPARE(journal.pendingCount(), 0);
    store::Database check(server);
    check.open();
    QCOMPARE(numbersOf(storedReceipts(check, 1)), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM \"kaskuitt\" WHERE \"kassano\" = 1")), 12);
    const ChainVerifyReport report = VerifyChains(check, {});
    QVERIFY2(report.exitCode() == 0, qPrintable(VerifySummary(report).join(QLatin1Char('\n'))));
    QCOMPARE(report.tills.first().receipts, 4);
}

void TstOffline::commitReplyLostInAChainedSave()
{
    const store::ConnectionSettings server = freshDatabase(QStringLiteral("chainlostreply"));
    QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("Portela-till.key"));
    TillJournal journal(folder.filePath(QStringLiteral("Portela-till.db")));
    const auto sell = [](Till &till, int i) { return sellOne(till, i, QDate(2026, 12, 2)); };
    {
        Relayed relayed(server);
        test::LossyProxy &relay = relayed.relay;
        store::Database db(relayed.settings);
        db.open();
        Till till(db, &journal, 1);
        till.setChain(std::make_shared<ChainWriter>(keyPath));
        QCOMPARE(sell(till, 1).outcome, Till::Outcome::Stored);
        relay.loseNextCommitReplyAndGoAway();
        const Till::Result lost = sell(till, 2);
        QVERIFY(relay.replyLost());
        QCOMPARE(lost.outcome, Till::Outcome::Waiting);
        QCOMPARE(lost.saved.number, 2);
    }

    // The workstation started again, the server reached directly.
    store::Database db(server);
    db.open();
    Till till(db, &journal, 1);
    till.setChain(std::make_shared<ChainWriter>(keyPath));
    QCOMPARE(till.synchronise().storedBefore, 1);
    QCOMPARE(journal.pendingCount(), 0);
    QCOMPARE(sell(till, 3).outcome, Till::Outcome::Stored);
    QCOMPARE(numbersOf(storedReceipts(db, 1)), (QList<int>{1, 2, 3}));
    const ChainVerifyReport report = VerifyChains(db, {});
    QVERIFY2(report.exitCode() == 0, qPrintable(VerifySummary(report).join(QLatin1Char('\n'))));
    QCOMPARE(report.tills.first().receipts, 3);
    QCOMPARE(report.tills.first().entries, 4); // the start and three receipts
}

QTEST_MAIN(TstOffline)
#include "tst_offline.moc"
