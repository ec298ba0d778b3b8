// A till on a PostgreSQL server far away: every piece of traffic held 10 ms each way by a
// relay (a city's facilities on one central server). What a cashier waits for, as round trips
// of that link (the time of each operation over the 20 ms of one) and as the connection's own
// count of its waits for the server:
//
// - BM_DistantSave: a 20-row receipt with a customer and a seller, sold by a till that keeps
//   it in its journal first and signs its chain (goal: at most 2 round trips).
// - BM_DistantKeystroke: one keystroke of the customer lookup ("MÄ", the range and the first
//   page of 50 rows as the grid reads them): once.
// - BM_DistantCardSave: the card page's save of a card and its place right, the change-log row
//   and the net copies.
// - BM_DistantCardLoad: what the card page reads back after a save to check the next one.
// - BM_DistantRegisterSave: a register window's save of a row (a product group) over the row
//   as it was shown.
#include "benchdb.h"
#include "delayrelay.h"
#include "receiptfloor.h"

#include "cards/cardsave.h"
#include "core/keyforms.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"
#include "till/till.h"
#include "till/tilljournal.h"

#include <QDir>

#include <chrono>

using namespace vadov;
using namespace vadov::bench;

namespace {

constexpr std::chrono::milliseconds kOneWay{10};

// A fresh database on the private server, and a connection to it through the relay.
struct Distant {
    std::unique_ptr<BenchDatabase> near;
    std::unique_ptr<DelayRelay> relay;
    std::unique_ptr<store::Database> db;
};

std::unique_ptr<Distant> makeDistant(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    auto d = std::make_unique<Distant>();
    d->near = MakeBenchDatabase("postgres");
    d->relay = std::make_unique<DelayRelay>(d->near->settings.port, kOneWay);
    store::ConnectionSettings far = d->near->settings;
    far.transport = Transport::TcpIp;
    far.serverAddress = QStringLiteral("127.0.0.1");
    far.port = d->relay->port();
    d->db = std::make_unique<store::Database>(far);
    d->db->open();
    return d;
}

// Times each iteration by hand and reports it as round trips of the link, with the waits the
// connection counted.
class Trips {
public:
    Trips(benchmark::State &state, store::Database &db) : m_state(state), m_db(db) {}
    template <typename Operation>
    bool measure(Operation operation)
    {
        const qint64 before = m_db.waits();
        const qint64 statementsBefore = m_db.statementsSent();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = operation();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_state.SetIterationTime(elapsed);
        m_seconds += elapsed;
        m_waits += m_db.waits() - before;
        m_statements += m_db.statementsSent() - statementsBefore;
        ++m_count;
        return ok;
    }
    ~Trips()
    {
        if (m_count == 0)
            return;
        const double roundTrip = 2 * std::chrono::duration<double>(kOneWay).count();
        m_state.counters["round_trips"] = m_seconds / m_count / roundTrip;
        m_state.counters["waits"] = static_cast<double>(m_waits) / m_count;
        // Each of them one wait of its own when statements went one at a time.
        m_state.counters["statements"] = static_cast<double>(m_statements) / m_count;
    }

private:
    benchmark::State &m_state;
    store::Database &m_db;
    double m_seconds = 0;
    qint64 m_waits = 0;
    qint64 m_statements = 0;
    int m_count = 0;
};

void BM_DistantSave(benchmark::State &state)
{
    const auto d = makeDistant(state);
    if (!d)
        return;
    AddVatCodes(*d->near->db);
    QTemporaryDir dir;
    till::TillJournal journal(QDir(dir.path()).filePath(QStringLiteral("till.db")));
    till::Till till(*d->db, &journal, 1);
    till.setChain(std::make_shared<till::ChainWriter>(QDir(dir.path()).filePath(QStringLiteral("till.key"))));
    const till::ReceiptCustomer customer = ExampleCustomer();
    const auto sell = [&] {
        return till.sell({1, ExampleReceipt(), till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer,
                          QDateTime::currentDateTime()})
                   .outcome
            == till::Till::Outcome::Stored;
    };
    sell(); // the till's key, its chain's start and the statements prepared
    state.SetLabel("goal: at most 2 round trips");
    Trips trips(state, *d->db);
    for (auto _ : state) {
        if (!trips.measure(sell)) {
            state.SkipWithError("a receipt was not stored");
            return;
        }
    }
}

void BM_DistantKeystroke(benchmark::State &state)
{
    const auto d = makeDistant(state);
    if (!d)
        return;
    const QStringList names{QStringLiteral("Mäkinen"), QStringLiteral("Mäkelä"), QStringLiteral("Virtanen"), QStringLiteral("Männistö")};
    InsertRows(*d->near->db, QStringLiteral("ASIAKAS"), {QStringLiteral("\"asno\""), QStringLiteral("\"asnimi\"")}, 10'000, [&](int i) {
        return QVariantList{PadKey15(QString::number(i + 1)), QStringLiteral("%1 %2").arg(names[i % names.size()]).arg(i)};
    });
    store::TableCursor c(*d->db, QStringLiteral("ASIAKAS"));
    c.setIndexFieldNames(QStringLiteral("AsNimi"));
    c.setBatchSize(51);
    const QStringList shown{QStringLiteral("AsNo"), QStringLiteral("AsNimi"), QStringLiteral("KatuOsoite1")};
    c.setReadFields(shown);
    c.open();
    static const QString highest = QString::fromUcs4(U"\U0010FFFF");
    const auto keystroke = [&] {
        c.setRange({QStringLiteral("MÄ")}, {QString(QStringLiteral("MÄ") + highest)});
        int rows = 0;
        for (; rows < 50 && !c.eof(); ++rows) {
            for (const QString &field : shown)
                benchmark::DoNotOptimize(c.text(field));
            c.next();
        }
        return rows == 50;
    };
    keystroke();
    state.SetLabel("goal: 1 round trip");
    Trips trips(state, *d->db);
    for (auto _ : state) {
        if (!trips.measure(keystroke)) {
            state.SkipWithError("prefix search went wrong");
            return;
        }
    }
}

cards::CardSave cardSave(int i)
{
    cards::CardSave save;
    save.card = {QStringLiteral("00000000123400%1").arg(i % 100, 2, 10, QLatin1Char('0')), QStringLiteral("1234/00%1").arg(i % 100, 2, 10, QLatin1Char('0')),
                 QStringLiteral("1005"), QString(), QString(), true};
    save.cardChanged = true;
    save.right = cards::PlaceRightValues{};
    save.right->place = QStringLiteral("01");
    save.right->type = 2;
    save.right->validFrom = QDate(2026, 1, 1);
    save.right->validUntil = QDate(2026, 12, 31);
    save.right->bought = 10;
    save.right->used = 4;
    save.right->remaining = 6;
    save.right->timeGroup = QStringLiteral("A");
    save.rightChanged = true;
    save.netCopies = true;
    save.user = QStringLiteral("ANNA");
    save.note = QStringLiteral("Vuosikortti");
    return save;
}

void BM_DistantCardSave(benchmark::State &state)
{
    const auto d = makeDistant(state);
    if (!d)
        return;
    // Each card saved once new and then again from what was stored, as the card page does.
    std::map<int, cards::CardSaveResult> stored;
    int i = 0;
    const auto save = [&] {
        cards::CardSave s = cardSave(i);
        if (const auto before = stored.find(i % 100); before != stored.end()) {
            s.cardShown = before->second.cardStored;
            s.rightShown = before->second.rightStored;
            s.right->bought += i;
        }
        s.now = QDateTime::currentDateTime();
        cards::CardSaveResult result = cards::SaveCard(*d->db, s);
        const bool ok = result.outcome == cards::CardSaveResult::Outcome::Saved;
        stored[i % 100] = std::move(result);
        ++i;
        return ok;
    };
    for (; i < 100;)
        save();
    Trips trips(state, *d->db);
    for (auto _ : state) {
        if (!trips.measure(save)) {
            state.SkipWithError("a card was not saved");
            return;
        }
    }
}

void BM_DistantCardLoad(benchmark::State &state)
{
    const auto d = makeDistant(state);
    if (!d)
        return;
    cards::CardSave s = cardSave(1);
    s.now = QDateTime::currentDateTime();
    cards::SaveCard(*d->db, s);
    const auto load = [&] {
        return cards::StoredCardTexts(*d->db, s.card.number).has_value()
            && cards::StoredRightTexts(*d->db, s.card.shortCode, s.right->place).has_value();
    };
    load();
    Trips trips(state, *d->db);
    for (auto _ : state) {
        if (!trips.measure(load)) {
            state.SkipWithError("the card was not found");
            return;
        }
    }
}

void BM_DistantRegisterSave(benchmark::State &state)
{
    const auto d = makeDistant(state);
    if (!d)
        return;
    int i = 0;
    const auto save = [&] {
        const auto shown = store::FindRegisterRow(*d->near->db, QStringLiteral("KASRYHMA"), QStringLiteral("RKoodi"), {QStringLiteral("K1")});
        const store::RegisterRowSave row{QStringLiteral("KASRYHMA"),
                                         QStringLiteral("RKoodi"),
                                         {QStringLiteral("K1")},
                                         shown ? std::optional<QStringList>(shown->texts) : std::nullopt,
                                         {{QStringLiteral("RKoodi"), QStringLiteral("K1")}, {QStringLiteral("RNimi"), QStringLiteral("Ryhmä %1").arg(++i)}},
                                         {}};
        return store::SaveRegisterRow(*d->db, row) == store::SaveOutcome::Saved;
    };
    save();
    // The row as shown is read beside the save on the near connection, as the window read it
    // when it opened.
    Trips trips(state, *d->db);
    for (auto _ : state) {
        if (!trips.measure(save)) {
            state.SkipWithError("the row was not saved");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_DistantSave)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DistantKeystroke)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DistantCardSave)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DistantCardLoad)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DistantRegisterSave)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [] {});
}
