/*
 * Runs the admin tool's journal commands and chain verification over a till workstation's local
 * journal and the shared database. Journal dispatches on its first argument: export and the key
 * commands work without the journal file, while show, sync, retry and renumber open the journal
 * and print a note and return 0 when it is absent. Each command that reaches the server opens its
 * own store::Database from the given settings. Commands that change receipts end in synchronise,
 * whose 0 or 5 becomes the exit code. Verify checks the stored chains and adds a warning for
 * receipts still waiting in the journal.
 */
#include "journal.h"

#include "till/chainverify.h"
#include "till/till.h"
#include "till/tilljournal.h"

#include "core/money.h"
#include "store/lookups.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <set>

namespace vadov::admin {

namespace {

// Text for each journal state; a value outside the four gives an empty string.
QString stateName(till::TillJournal::State state)
{
    switch (state) {
    case till::TillJournal::State::Waiting: return QStringLiteral("waiting");
    case till::TillJournal::State::Stored: return QStringLiteral("stored");
    case till::TillJournal::State::Refused: return QStringLiteral("refused");
    case till::TillJournal::State::Retry: return QStringLiteral("to retry");
    }
    return QString();
}

// Sums the row totals, rounds them to cents with RoundCents, then applies till::CashRound to that
// result.
double totalOf(const till::TillJournal::Entry &entry)
{
    double total = 0;
    for (const till::ReceiptRow &row : entry.rows)
        total += row.total;
    return till::CashRound(RoundCents(total));
}

// Counts all entries but prints details only for those not stored, each with its printed number
// when that is above zero and its reason when one is set; always returns 0.
int show(till::TillJournal &journal, QTextStream &out)
{
    const auto made = journal.copyMade();
    out << "Journal: " << journal.path() << Qt::endl
        << "Copy made: " << (made ? made->toString(QStringLiteral("d.M.yyyy H:mm:ss")) : QStringLiteral("never")) << Qt::endl;
    const QList<till::TillJournal::Entry> entries = journal.entries(false);
    std::set<int> tills;
    int open = 0, slipsDue = 0;
    for (const till::TillJournal::Entry &e : entries) {
        tills.insert(e.till);
        // Waiting, refused and to-retry entries all count as not stored.
        if (e.state != till::TillJournal::State::Stored)
            ++open;
        if (e.slipDue)
            ++slipsDue;
    }
    // The std::set gives one line per till, in ascending order.
    for (const int till : tills)
        out << "Till " << till << ": numbering last seen in the database at " << journal.lastServerNumber(till) << Qt::endl;
    out << "Receipts: " << entries.size() << ", not stored: " << open << Qt::endl;
    if (slipsDue > 0)
        out << "Slips never printed (offered when the till opens): " << slipsDue << Qt::endl;
    for (const till::TillJournal::Entry &e : entries) {
        if (e.state == till::TillJournal::State::Stored)
            continue;
        out << QStringLiteral("  till %1 number %2%3  %4  %5  %6")
                   .arg(e.till)
                   .arg(e.number)
                   .arg(e.printedNumber > 0 ? QStringLiteral(" (printed as %1)").arg(e.printedNumber) : QString())
                   .arg(e.soldAt.toString(QStringLiteral("d.M.yyyy H:mm:ss")))
                   .arg(totalOf(e), 0, 'f', 2)
                   .arg(stateName(e.state))
            << Qt::endl;
        if (!e.reason.isEmpty())
            out << "    " << e.reason << Qt::endl;
    }
    return 0;
}

int synchronise(till::TillJournal &journal, const store::ConnectionSettings &server, QTextStream &out)
{
    store::Database db(server);
    db.open();
    // Every till's receipts that wait: the journal of a workstation holds its own till's.
    const till::SyncOutcome outcome = till::Till(db, &journal, 0).synchronise();
    out << "Stored: " << outcome.stored << ", found stored before: " << outcome.storedBefore << ", refused: " << outcome.refused
        << ", still waiting: " << outcome.pending << Qt::endl;
    if (!outcome.stop.isEmpty())
        out << outcome.stop << Qt::endl;
    if (outcome.serverAway)
        out << store::Database::NoConnectionText() << Qt::endl;
    // Exit code 0 only when there is no stop message and the server was reached, 5 otherwise.
    return outcome.stop.isEmpty() && !outcome.serverAway ? 0 : 5;
}

// The key file sits beside the settings as the journal does: "<settings name>-till.key".
QString keyPathOf(const QString &journalPath)
{
    // Replaces only the last suffix: a journal at dir/kassa-till.db gives dir/kassa-till.key.
    const QFileInfo journalFile(journalPath);
    return journalFile.dir().filePath(journalFile.completeBaseName() + QStringLiteral(".key"));
}

int renumber(till::TillJournal &journal, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out)
{
    // The tills that have waiting receipts; used only to choose the till when none is named.
    std::set<int> tills;
    for (const till::TillJournal::Entry &e : journal.entries(true))
        if (e.state == till::TillJournal::State::Waiting)
            tills.insert(e.till);
    int till = 0;
    // A named till wins. Otherwise a single waiting till is taken, no waiting till ends with 0
    // before the database is opened, and several waiting tills are an error.
    if (!args.isEmpty()) {
        bool ok = false;
        till = args.first().toInt(&ok);
        if (!ok || till < 1)
            throw Error(QStringLiteral("Not a till number: %1").arg(args.first()));
    } else if (tills.size() == 1) {
        till = *tills.begin();
    } else if (tills.empty()) {
        out << "No receipt waits: nothing to renumber." << Qt::endl;
        return 0;
    } else {
        throw Error(QStringLiteral("Receipts of several tills wait: name the till."));
    }
    store::Database db(server);
    db.open();
    // journal.renumber receives the database's receipt counter and the stored chain head's
    // sequence, or 0 when the till has no head yet.
    const int counter = store::ReceiptCounter(db, till);
    const std::optional<till::ChainHead> stored = till::ReadChainHead(db, till);
    // The writer uses this workstation's key file, which sits beside the journal.
    till::ChainWriter chain(keyPathOf(journal.path()));
    const int renumbered = journal.renumber(till, counter, &chain, stored ? stored->seq : 0);
    out << "Till " << till << ": the database's numbering stands at " << counter << "; " << renumbered << " receipts renumbered:" << Qt::endl;
    // Prints, for each waiting receipt of the till, its printed number next to its new one.
    for (const till::TillJournal::Entry &e : journal.entries(true)) {
        if (e.till == till && e.state == till::TillJournal::State::Waiting)
            out << QStringLiteral("  printed %1 -> stored as %2").arg(e.printedNumber).arg(e.number) << Qt::endl;
    }
    // The renumbered receipts are stored at once, and the result of that decides the command's
    // exit code.
    return synchronise(journal, server, out);
}

QDate dayArgument(const QString &text)
{
    // Tries the ISO form first, then day.month.year; anything else throws.
    QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        day = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!day.isValid())
        throw Error(QStringLiteral("Not a day: %1").arg(text));
    return day;
}

// "--name value" options of a command; what is left over stays in `rest`.
QHash<QString, QString> options(const QStringList &args, const QStringList &names, QStringList *rest)
{
    // A listed name takes the next argument as its value whatever it looks like, and a repeated
    // option keeps its last value. Any other word starting with -- throws, and plain words go to
    // rest, or throw when rest is null.
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (names.contains(args[i])) {
            if (i + 1 >= args.size())
                throw Error(QStringLiteral("%1 needs a value").arg(args[i]));
            found.insert(args[i], args[i + 1]);
            ++i;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            throw Error(QStringLiteral("Unknown option %1").arg(args[i]));
        } else if (rest) {
            rest->append(args[i]);
        } else {
            throw Error(QStringLiteral("Unexpected argument %1").arg(args[i]));
        }
    }
    return found;
}

int tillArgument(const QString &text)
{
    bool ok = false;
    const int till = text.toInt(&ok);
    // Accepts 1 to 32767 only.
    if (!ok || till < 1 || till > 32767)
        throw Error(QStringLiteral("Not a till number: %1").arg(text));
    return till;
}

int exportChain(const store::ConnectionSettings &server, const QStringList &args, QTextStream &out)
{
    QStringList rest;
    const auto o = options(args, {QStringLiteral("--till"), QStringLiteral("--from"), QStringLiteral("--to")}, &rest);
    // Requires --till and exactly one file name.
    if (!o.contains(QStringLiteral("--till")) || rest.size() != 1)
        throw Error(QStringLiteral("Usage: journal export --till N [--from DAY --to DAY] FILE"));
    const QDate from = o.contains(QStringLiteral("--from")) ? dayArgument(o.value(QStringLiteral("--from"))) : QDate();
    // --to defaults to --from, so a lone --from names one day; with neither option, both dates are
    // null.
    const QDate to = o.contains(QStringLiteral("--to")) ? dayArgument(o.value(QStringLiteral("--to"))) : from;
    store::Database db(server);
    db.open();
    const qint64 written = till::ExportChain(db, tillArgument(o.value(QStringLiteral("--till"))), from, to, rest.first());
    out << "Entries written: " << written << " to " << rest.first() << Qt::endl;
    return 0;
}

int showKeys(const QString &journalPath, const store::ConnectionSettings &server, QTextStream &out)
{
    const QString keyPath = keyPathOf(journalPath);
    // A missing key file is reported, not treated as an error.
    if (const std::optional<till::TillKey> key = till::TillKey::Load(keyPath))
        out << "This workstation's till key: " << till::KeyFingerprint(key->publicKey()) << " (" << keyPath << ")" << Qt::endl;
    else
        out << "This workstation has no till key yet: it is made at its first chained receipt (" << keyPath << ")" << Qt::endl;
    store::Database db(server);
    db.open();
    // Column and table names come from the KASAVAIN definition through ColumnSql and TableSql;
    // rows are sorted by till, then by entry sequence.
    const store::TableDef &keys = *store::FindTable(QStringLiteral("KASAVAIN"));
    const auto col = [&](const char *name) { return store::ColumnSql(keys.fields[keys.fieldIndex(QString::fromLatin1(name))]); };
    auto rows = db.exec(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1, %2")
                            .arg(col("KassaNo"), col("Seq"), col("Avain"), col("Rekisteroity"), store::TableSql(keys)));
    while (rows.next())
        out << "Till " << rows.value(0).toInt() << " from entry " << rows.value(1).toLongLong() << ": "
            << till::KeyFingerprint(rows.value(2).toString().toLatin1()) << ", registered "
            << rows.value(3).toDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss")) << Qt::endl;
    return 0;
}

// A new key for this workstation's till: announced in its chain by the current one (`restart`
// false), or continuing a chain whose key this workstation lost (`restart`). The chain is
// continued where it is written first: the journal when it holds the till's chain (the entry
// then goes up with its next synchronisation, started here), the shared database otherwise.
int changeKey(const QString &journalPath, const store::ConnectionSettings &server, int tillNumber, bool restart, QTextStream &out)
{
    // The till number comes from the workstation defaults; 0 or less means none is set.
    if (tillNumber < 1)
        throw Error(QStringLiteral("This workstation has no till number (Defaults, Cash Register)."));
    till::ChainWriter chain(keyPathOf(journalPath));
    // Reports the fingerprint of the key the writer holds afterwards and the sequence of the entry
    // written into db.
    const auto change = [&](store::Database &db, const char *where) {
        const QDateTime now = QDateTime::currentDateTime();
        const till::ChainEntry e = restart ? chain.restart(db, tillNumber, now) : chain.newKey(db, tillNumber, now);
        out << "Till " << tillNumber << ": " << (restart ? "the chain continues under the key " : "new key ")
            << till::KeyFingerprint(chain.key().publicKey()) << (restart ? " from entry " : " announced in entry ") << e.seq << where
            << Qt::endl;
    };
    // The journal is used only when it exists and already holds a chain head for this till;
    // otherwise the change goes straight to the shared database.
    if (QFileInfo::exists(journalPath)) {
        till::TillJournal journal(journalPath);
        if (till::ReadChainHead(journal.db(), tillNumber)) {
            change(journal.db(), " of the journal");
            // A failed synchronisation is not fatal here: the entry stays in the journal and the
            // command returns 5.
            try {
                return synchronise(journal, server, out);
            } catch (const Error &e) {
                out << "The entry waits in the journal for the database: " << e.message() << Qt::endl;
                return 5;
            }
        }
    }
    store::Database db(server);
    db.open();
    change(db, "");
    return 0;
}

} // namespace

int Verify(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out,
           QTextStream &progress)
{
    // No rest list is passed, so any positional argument is an error.
    const auto o = options(args, {QStringLiteral("--till"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--head")}, nullptr);
    till::ChainVerifyOptions wanted;
    if (o.contains(QStringLiteral("--till")))
        wanted.till = tillArgument(o.value(QStringLiteral("--till")));
    if (o.contains(QStringLiteral("--from")))
        wanted.from = dayArgument(o.value(QStringLiteral("--from")));
    // --to defaults to --from.
    wanted.to = o.contains(QStringLiteral("--to")) ? dayArgument(o.value(QStringLiteral("--to"))) : wanted.from;
    if (o.contains(QStringLiteral("--head"))) {
        const QString head = o.value(QStringLiteral("--head"));
        bool ok = false;
        // --head is the sequence before the first colon and the hash after it, lowercased and
        // required to be 4 to 64 hex digits; 120:AB12 gives 120 and ab12.
        const qint64 seq = head.section(QLatin1Char(':'), 0, 0).toLongLong(&ok);
        const QByteArray hash = head.section(QLatin1Char(':'), 1).toLatin1().toLower();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{4,64}$"));
        if (!ok || seq < 1 || !hex.match(QString::fromLatin1(hash)).hasMatch())
            throw Error(QStringLiteral("Not a printed head (N:HASH): %1").arg(head));
        wanted.head = std::make_pair(seq, hash);
    }
    // Prints one line per call and always returns true.
    wanted.progress = [&progress](qint64 checked) {
        progress << "Checked " << checked << " entries" << Qt::endl;
        return true;
    };
    till::ChainVerifyReport report;
    // A database failure becomes cannotVerify instead of being thrown, so the journal check and
    // the summary below still run.
    try {
        store::Database db(server);
        db.open();
        report = till::VerifyChains(db, wanted);
    } catch (const Error &e) {
        report.cannotVerify = e.message();
    }
    if (QFileInfo::exists(journalPath)) {
        till::TillJournal journal(journalPath);
        // Receipts of the chosen till that wait in the journal are added as a warning.
        if (const int pending = journal.pendingCount(wanted.till))
            report.warnings.append(QStringLiteral("%1 receipts wait in this workstation's journal and are not in the chain stored yet").arg(pending));
    }
    for (const QString &line : till::VerifySummary(report))
        out << line << Qt::endl;
    return report.exitCode();
}

int Journal(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out,
            int tillNumber)
{
    // export and key are handled before the journal file is checked, since they need only the
    // server and the key file.
    const QString what = args.value(0);
    if (what == QLatin1String("export"))
        return exportChain(server, args.mid(1), out);
    // key alone lists the keys; key with exactly --new or --restart changes the key; any other
    // form of key throws a usage error.
    if (what == QLatin1String("key") && args.size() == 1)
        return showKeys(journalPath, server, out);
    if (what == QLatin1String("key") && args.size() == 2 && (args[1] == QLatin1String("--new") || args[1] == QLatin1String("--restart")))
        return changeKey(journalPath, server, tillNumber, args[1] == QLatin1String("--restart"), out);
    if (what == QLatin1String("key"))
        throw Error(QStringLiteral("Usage: journal key [--new | --restart]"));
    // All remaining commands need the journal; without it the command prints its path and returns
    // 0.
    if (!QFileInfo::exists(journalPath)) {
        out << "No journal: " << journalPath << Qt::endl;
        return 0;
    }
    till::TillJournal journal(journalPath);
    if (what.isEmpty())
        return show(journal, out);
    if (what == QLatin1String("sync"))
        return synchronise(journal, server, out);
    // Prints the count from retryRefused, then synchronises.
    if (what == QLatin1String("retry")) {
        out << "To store again: " << journal.retryRefused() << Qt::endl;
        return synchronise(journal, server, out);
    }
    if (what == QLatin1String("renumber"))
        return renumber(journal, server, args.mid(1), out);
    throw Error(QStringLiteral("Unknown journal command %1").arg(what));
}

} // namespace vadov::admin
