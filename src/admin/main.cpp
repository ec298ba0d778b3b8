// vadov-admin: prepares and checks the database of a workstation from the command line.
#include "backup.h"
#include "demodata.h"
#include "journal.h"
#include "report.h"

#include "core/cipher.h"
#include "core/settings.h"
#include "core/workstationpaths.h"
#include "store/tablecursor.h"
#include "store/users.h"
#include "till/tilljournal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace vadov;

namespace {

// The usage text goes to standard error with exit 2 when no command is given, to standard output
// with exit 0 for --help or -h, and to standard error before an unknown command is refused.
const char *kUsage = R"(Usage: vadov-admin [--ini FILE] COMMAND [ARGUMENTS]

Reads the workstation's settings file and connects the way the workstation does: FILE,
else Portela.ini beside this program, else the user's own (~/.config/vadov/Portela.ini,
first copied from /etc/vadov/Portela.ini).

Commands:
  init-db                    create the missing tables and indexes (and, on a database
                             server, the database itself when the role may do so)
  seed-demo                  fill an empty database with the demo facility
  add-user ID NAME [--admin] add a user; the password is read from standard input
  encipher                   encipher one line of standard input for Portela.ini
                             (DataBase.Key) or a stored password
  decipher                   the reverse
  check                      connect and report the engine, the server or file and
                             the tables found
  db-status                  the server the workstation connects to and whether it
                             takes writes; with standbys, each server named
  backup FILE                a consistent copy of the database while workstations
                             keep working (SQLite's online backup, or pg_dump's
                             custom format on a server); FILE is replaced only whole
  restore FILE [--force]     restore a backup into the database, made when missing;
                             a database that holds data only with --force
  journal                    the till's journal beside the settings file: the copy's
                             age, the numbering, every receipt not yet stored, the
                             slips never printed
  journal sync               store the waiting receipts now
  journal retry              refused receipts stored again under their kept numbers
  journal renumber [TILL]    resolve a numbering conflict on purpose: the waiting
                             receipts take the numbers after the database's (each
                             keeps the number its slip shows, listed), then stored
  journal export --till N [--from DAY --to DAY] FILE
                             the till's signed receipt chain as JSON Lines for an
                             auditor (docs/receipt-chain.md), written whole or not
  journal key                this workstation's till key and the keys the database
                             registered for each till, as fingerprints
  journal key --new          a new key for this workstation's till, announced in its
                             chain by an entry the current key signs
  journal key --restart      this workstation's till key was lost: its chain goes on
                             under a new key after an entry that says so
  verify [--till N] [--from DAY --to DAY] [--head N:HASH]
                             check every till's receipt chain: bytes, links,
                             signatures, sums and the stored receipts; --head is the
                             chain head a cash report printed. Exit 0 verified, 1 a
                             violation found, 2 cannot verify, 3 verified with
                             warnings
  report cash|products|groups [--till N] --from DAY [--to DAY]
         (--pdf FILE | --csv FILE)
                             the cash report window's report of a till over days
                             (DAY: d.M.yyyy, yyyy-MM-dd, today or yesterday; --to
                             defaults to --from, --till to this workstation's till),
                             written whole or not at all; exit 3 when the period has
                             no receipts, 4 when the database cannot be reached
  --help                     this text
)";

// A single stream over standard output, created on first use, shared by every command so that
// their lines come out in order; Qt::endl flushes it after each line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Writes the message to standard error with the program's prefix and returns 1, so that a command
// can end with `return fail(...)`; callers that ignore the result use it only to warn and go on.
int fail(const QString &message)
{
    QTextStream err(stderr);
    err << "vadov-admin: " << message << Qt::endl;
    return 1;
}

// One line of standard input without its line break; typed input is not echoed.
QString readSecretLine()
{
    // Echo is turned off and the prompt shown only when standard input is a terminal; piped input
    // is read as it is, and the prompt goes to standard error so standard output stays clean.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::fputs("Password: ", stderr);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        // The saved terminal settings are put back before returning, otherwise the shell would go
        // on without echo; the newline stands in for the Enter that was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

// A plain line for encipher and decipher: echoed, no prompt, not trimmed here.
QString readLine()
{
    QTextStream in(stdin);
    return in.readLine();
}

// What every command needs, filled in by main before any command runs: the settings file path, the
// folder for the embedded database, and the settings loaded from that file.
struct Context {
    QString iniPath;
    QString dataDir; // the embedded database's folder when the settings name none
    Settings settings;

    // Built anew on each call from the loaded settings, so commands that call it twice get two
    // equal copies.
    store::ConnectionSettings connection() const { return store::ConnectionSettings::fromSettings(settings, dataDir); }
};

// Ctrl+C or a polite kill stops long work between its steps, leaving nothing half-written.
volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStopSignal(int) { g_stop = 1; }

// A progress bar on standard error: drawn in place on a terminal, a line per tenth otherwise.
admin::Feedback feedbackFor(const QString &what)
{
    // The handlers are installed on every call; report calls this twice, which installs the same
    // handler again.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // The callback may be copied into several places; the shared counter makes all copies remember
    // the same last percent drawn.
    auto last = std::make_shared<int>(-1);
    const bool terminal = isatty(STDERR_FILENO);
    const QByteArray label = what.toUtf8();
    admin::Feedback f;
    f.progress = [last, terminal, label](int percent) {
        // Starting at -1, the first value is always drawn. On a terminal only a repeated percent
        // is skipped; otherwise, after 23 has been drawn, 27 is skipped as the same tenth, 31 is
        // drawn, and 100 is always drawn.
        if (percent == *last || (!terminal && *last >= 0 && percent / 10 == *last / 10 && percent != 100))
            return;
        *last = percent;
        // Thirty cells wide: at 45 percent, 45 * 30 / 100 = 13 cells of '#' and 17 of '.'.
        const int filled = percent * 30 / 100;
        // On a terminal the carriage return redraws the same line and the newline comes only at
        // 100; elsewhere every bar drawn ends its own line.
        std::fprintf(stderr, "%s%s [%s%s] %3d%%%s", terminal ? "\r" : "", label.constData(),
                     QByteArray(filled, '#').constData(), QByteArray(30 - filled, '.').constData(), percent,
                     terminal && percent < 100 ? "" : "\n");
        std::fflush(stderr);
    };
    f.cancelled = [] { return g_stop != 0; };
    return f;
}

int backup(const Context &c, const QStringList &args)
{
    // Exactly one non-empty argument; extra arguments are refused, not ignored.
    if (args.size() != 1 || args[0].isEmpty())
        return fail(QStringLiteral("backup needs one FILE"));
    // Made absolute before the work starts, so both the success and the interruption messages name
    // the full path.
    const QString target = QFileInfo(args[0]).absoluteFilePath();
    const auto settings = c.connection();
    const auto feedback = feedbackFor(QStringLiteral("Backup"));
    try {
        // Transport::Com means the embedded SQLite file; every other transport is backed up from
        // the database server.
        if (settings.transport == Transport::Com)
            admin::BackupSqlite(admin::SqliteFile(settings), target, feedback);
        else
            admin::BackupPostgres(settings, target, feedback);
    } catch (const admin::Interrupted &) {
        fail(QStringLiteral("interrupted; %1 was not written").arg(target));
        // 130 is the shell's code for a stop by Ctrl+C (128 + SIGINT's 2).
        return 130;
    }
    out() << "Backup written to " << target << Qt::endl;
    return 0;
}

// The database opened, created on the server first when it is missing there.
void openCreating(store::Database &db, const store::ConnectionSettings &settings)
{
    try {
        db.open();
    } catch (const store::DbError &e) {
        // Only a PostgreSQL error saying the database does not exist leads to creating it; every
        // other failure is passed on unchanged.
        if (db.engine() != store::Engine::Postgres || !e.message().contains(QLatin1String("does not exist")))
            throw;
        // A missing database cannot be connected to, so the same server and credentials are used
        // to reach the "postgres" maintenance database, which issues the CREATE.
        store::ConnectionSettings maintenance = settings;
        maintenance.alias = QStringLiteral("postgres");
        store::Database server(maintenance);
        server.open();
        QString name = settings.alias;
        // Doubling each quote keeps the name whole inside the quoted identifier: a"b becomes
        // "a""b".
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // template0 lets the new database take UTF8 whatever encoding template1 has.
        server.exec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
        out() << "Created the database " << settings.alias << Qt::endl;
        // Opened again after creation; if this also fails, the error goes to the caller.
        db.open();
    }
}

// Unlike seed-demo, creates a missing server database first, then the tables; errors reach main
// and end with exit 1.
int initDb(const Context &c)
{
    store::Database db(c.connection());
    openCreating(db, c.connection());
    db.ensureSchema();
    out() << "Tables ready: " << db.countExistingTables() << " in " << db.describe() << Qt::endl;
    return 0;
}

// Opens without creating, so a missing server database fails here; the schema is ensured first so
// the demo rows have tables to go into.
int seedDemo(const Context &c)
{
    store::Database db(c.connection());
    db.open();
    db.ensureSchema();
    admin::SeedDemo(db);
    out() << "Demo data stored in " << db.describe() << Qt::endl;
    return 0;
}

// The ID is checked before the password is asked for, so a bad ID never prompts; arguments after
// NAME are searched only for --admin, and anything else there is ignored.
int addUser(const Context &c, const QStringList &args)
{
    if (args.size() < 2)
        return fail(QStringLiteral("add-user needs ID and NAME"));
    const QString id = args[0];
    const QString name = args[1];
    const bool admin = args.mid(2).contains(QLatin1String("--admin"));
    if (const QString problem = store::UserIdProblem(id); !problem.isEmpty())
        return fail(problem);
    const QString password = readSecretLine();
    if (const QString problem = store::PasswordProblem(password); !problem.isEmpty())
        return fail(problem);
    // Stored enciphered under the settings' pass phrase, the same one that decipher uses.
    const QString stored = EncipherStored(c.settings.Security.PassPhrase, password);
    store::Database db(c.connection());
    db.open();
    // A lookup by Tunnus in KAYTTAJA refuses a duplicate ID before anything is written.
    store::TableCursor users(db, QStringLiteral("KAYTTAJA"));
    users.setIndexFieldNames(QStringLiteral("Tunnus"));
    users.open();
    if (users.findKey({id}))
        return fail(QStringLiteral("the user %1 exists already").arg(id));
    store::AddUser(db, id, name, stored, admin);
    out() << "User " << id << " added" << (admin ? " as an administrator" : "") << Qt::endl;
    return 0;
}

int restore(const Context &c, const QStringList &args)
{
    QStringList rest = args;
    // Every --force is removed wherever it stands; what remains must be exactly one file.
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (rest.size() != 1 || rest[0].isEmpty())
        return fail(QStringLiteral("restore needs one FILE (and --force to replace data)"));
    const QString source = QFileInfo(rest[0]).absoluteFilePath();
    const auto settings = c.connection();
    const auto feedback = feedbackFor(QStringLiteral("Restore"));
    try {
        if (settings.transport == Transport::Com) {
            admin::RestoreSqlite(source, admin::SqliteFile(settings), force, feedback);
        } else {
            {
                store::Database db(settings);
                openCreating(db, settings);
            }
            admin::RestorePostgres(settings, source, force, feedback);
        }
    } catch (const admin::Interrupted &) {
        fail(QStringLiteral("interrupted; the database was left as it was"));
        return 130;
    }
    // A copy made by an earlier version is brought up to date here, not at a till.
    store::Database db(settings);
    db.open();
    db.ensureSchema();
    out() << "Restored " << source << " into " << db.describe() << Qt::endl;
    return 0;
}

// Exit 0 when every expected table exists, 3 otherwise: 20 of 22 tables found gives 3; a failed
// connection ends in main with exit 1.
int check(const Context &c)
{
    store::Database db(c.connection());
    db.open();
    const int found = db.countExistingTables();
    const int expected = static_cast<int>(store::AllTables().size());
    out() << "Engine: " << (db.engine() == store::Engine::Sqlite ? "SQLite (COM)" : "PostgreSQL") << Qt::endl
          << "Database: " << db.describe() << Qt::endl
          << "Tables: " << found << " of " << expected << Qt::endl;
    return found == expected ? 0 : 3;
}

int dbStatus(const Context &c)
{
    const store::ConnectionSettings settings = c.connection();
    // Formats a server as "host:port, takes writes", leaving out the port when it is 0 or less.
    const auto line = [](store::Database &db) {
        const store::Database::ServerStatus status = db.serverStatus();
        return QStringLiteral("%1%2, %3")
            .arg(status.host, status.port > 0 ? QStringLiteral(":%1").arg(status.port) : QString(),
                 status.acceptsWrites ? QStringLiteral("takes writes") : QStringLiteral("read only (a standby)"));
    };
    bool connected = false;
    // A failed connection is reported on standard output and does not stop the per-server list; it
    // only turns the exit code into 4.
    try {
        store::Database db(settings);
        db.open();
        out() << "Connected to: " << line(db) << Qt::endl;
        connected = true;
    } catch (const Error &e) {
        out() << "Connected to: none (" << e.message() << ")" << Qt::endl;
    }
    // Each server of a replicated database on its own: which is up, which is the primary.
    if (!settings.standbys.isEmpty()) {
        // The primary comes first, with port 5432 when the settings give none; the standbys follow
        // as they are written.
        QStringList servers{QStringLiteral("%1:%2").arg(settings.serverAddress).arg(settings.port > 0 ? settings.port : 5432)};
        servers += settings.standbys;
        for (const QString &server : std::as_const(servers)) {
            store::ConnectionSettings one = settings;
            one.standbys.clear();
            // Split at the last colon; a standby written without a colon gets the whole text as
            // its host and port 0.
            one.serverAddress = server.left(server.lastIndexOf(QLatin1Char(':')));
            one.port = server.mid(server.lastIndexOf(QLatin1Char(':')) + 1).toInt();
            try {
                store::Database db(one);
                db.open();
                out() << "Server " << server << ": " << line(db) << Qt::endl;
            } catch (const Error &e) {
                // Only the first line of the error, so each server stays on one line.
                out() << "Server " << server << ": not reached (" << e.message().section(QLatin1Char('\n'), 0, 0) << ")" << Qt::endl;
            }
        }
    }
    // Depends only on the workstation's own connection, not on how many listed servers answered.
    return connected ? 0 : 4;
}

int report(const Context &c, const QStringList &args)
{
    // Two separate progress bars, one while the report is built and one while it is written, plus
    // the journal beside the settings file.
    admin::ReportRun run{c.connection(), c.settings, till::TillJournal::PathBeside(c.iniPath), feedbackFor(QStringLiteral("Building")),
                         feedbackFor(QStringLiteral("Writing"))};
    QTextStream err(stderr);
    return admin::Report(run, args, out(), err);
}

// Whether the command draws pages (a report): it needs fonts, so a GUI application, which
// draws off screen when no display is asked for.
bool drawsPages(int argc, char *argv[])
{
    // Read from the raw argv because the kind of application must be chosen before one exists: for
    // "vadov-admin --ini x.ini report" the command is argv[3]; --ini with nothing after it leaves
    // argv[1] as the command, which is not report.
    const int first = argc > 2 && std::strcmp(argv[1], "--ini") == 0 ? 3 : 1;
    return argc > first && std::strcmp(argv[first], "report") == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> application;
    if (drawsPages(argc, argv)) {
        // Offscreen only when the caller has set no platform, so an explicit choice is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    Context c;
    // With --ini the embedded database lives in the folder of that file.
    if (args.size() >= 2 && args[0] == QLatin1String("--ini")) {
        c.iniPath = QFileInfo(args[1]).absoluteFilePath();
        c.dataDir = QFileInfo(c.iniPath).absolutePath();
        args = args.mid(2);
    } else if (!args.isEmpty() && args[0] != QLatin1String("--help") && args[0] != QLatin1String("-h")) {
        // The workstation's own choice, so that both find the same files.
        QString problem;
        // A problem is only reported; the run goes on with whatever paths came back.
        const WorkstationPaths paths = WorkstationPaths::ForThisProgram(&problem);
        if (!problem.isEmpty())
            fail(problem);
        c.iniPath = paths.settingsFile;
        c.dataDir = paths.dataDir;
    }
    // This is also reached by "--ini FILE" with no command after it, which prints the usage and
    // exits 2.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    // Settings are loaded only after help is handled; each problem found is printed as a warning
    // and the command still runs.
    c.settings = SettingsFile(c.iniPath).LoadSettings();
    for (const QString &problem : c.settings.Problems)
        fail(problem);
    const QString command = args.takeFirst();
    // An Error thrown by any command becomes its message on standard error and exit 1;
    // interruptions are handled inside backup and restore.
    try {
        if (command == QLatin1String("init-db"))
            return initDb(c);
        if (command == QLatin1String("seed-demo"))
            return seedDemo(c);
        if (command == QLatin1String("add-user"))
            return addUser(c, args);
        if (command == QLatin1String("encipher")) {
            // The form that goes into the settings file as it is ("Key=z#…").
            out() << EncipherStored(c.settings.Security.PassPhrase, readLine()) << Qt::endl;
            return 0;
        }
        if (command == QLatin1String("decipher")) {
            // A stored form ("z#…") or a bare cipher text, such as a message-server line.
            const QString line = readLine().trimmed();
            // The prefix tells a stored form from a bare cipher text, and the two are deciphered
            // in different ways under the same pass phrase.
            out() << (line.startsWith(kEncipheredPrefix) ? DecipherStored(c.settings.Security.PassPhrase, line)
                                                         : TextCipher(c.settings.Security.PassPhrase).DecryptPwd(line))
                  << Qt::endl;
            return 0;
        }
        if (command == QLatin1String("check"))
            return check(c);
        if (command == QLatin1String("db-status"))
            return dbStatus(c);
        if (command == QLatin1String("backup"))
            return backup(c, args);
        if (command == QLatin1String("restore"))
            return restore(c, args);
        if (command == QLatin1String("report"))
            return report(c, args);
        if (command == QLatin1String("verify")) {
            QTextStream err(stderr);
            return admin::Verify(till::TillJournal::PathBeside(c.iniPath), c.connection(), args, out(), err);
        }
        if (command == QLatin1String("journal"))
            return admin::Journal(till::TillJournal::PathBeside(c.iniPath), c.connection(), args, out(), c.settings.Defaults.CashRegister);
    } catch (const Error &e) {
        return fail(e.message());
    }
    // fail returns 1, so an unknown command exits with 2, the same code as a missing command.
    std::fputs(kUsage, stderr);
    return fail(QStringLiteral("unknown command %1").arg(command)) + 1;
}
