// Start-up on the embedded engine and (through scripts/bench) on PostgreSQL, measured in turns
// with its floor, over a database with the company row and a few thousand products:
//
// - BM_StartUp: the workstation's main window from nothing to shown, as the program starts
//   it: the workstation's context, the frame with its menus, tool bar and window kinds, and
//   the start-up sequence (connection, the window's translations, the company header), until
//   the window is on the screen.
// - BM_StartUpFloor: a bare QMainWindow with a menu bar, over a connection of its own to the
//   same database through the same Qt driver, which reads the company row before it shows.
// - BM_ProgramStartUp and BM_ProgramStartUpFloor: the same two as programs, from starting the
//   process to its end after the window was shown (the workstation program with its settings
//   file naming the database and VADOV_CLOSE_WHEN_SHOWN; the bare window is this program
//   started with --bare-window), so that the loading of the program and of Qt counts too.
#include "benchdb.h"

#include "app/mainwindow.h"
#include "core/cipher.h"
#include "support/workstation.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>

#include <map>

using namespace vadov;
using namespace vadov::bench;

namespace {

std::map<int, std::unique_ptr<test::Workstation>> &fixtures()
{
    static std::map<int, std::unique_ptr<test::Workstation>> all;
    return all;
}

test::Workstation *workstation(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    auto &w = fixtures()[static_cast<int>(state.range(0))];
    if (!w) {
        w = std::make_unique<test::Workstation>(QString::fromStdString(EngineOf(state)));
        store::Database &db = w->database.db();
        InsertRows(db, QStringLiteral("YRITYS"), {"\"vakio\"", "\"yritysnimi\"", "\"katuosoite1\"", "\"postino\"", "\"postitoimipaikka\""}, 1,
                   [](int) { return QVariantList{QStringLiteral("1"), QStringLiteral("Liikuntakeskus"), QStringLiteral("Urheilutie 1"),
                                                 QStringLiteral("33100"), QStringLiteral("TAMPERE")}; });
        InsertRows(db, QStringLiteral("KASTUOTE"), {"\"tkoodi\"", "\"tnimi\"", "\"thinta\""}, 5'000, [](int i) {
            return QVariantList{QString::number(1000 + i), QStringLiteral("Tuote %1").arg(i), 2.5 + i % 40};
        });
    }
    state.SetLabel(EngineOf(state));
    return w.get();
}

// Events until the window is on the screen.
void waitShown(QWidget &window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void BM_StartUp(benchmark::State &state)
{
    test::Workstation *w = workstation(state);
    if (!w)
        return;
    for (auto _ : state) {
        auto window = std::make_unique<app::TMdiMain>(w->makeContext({}, false));
        if (!window->FormCreate())
            state.SkipWithError("the start-up failed");
        waitShown(*window);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartUpFloor(benchmark::State &state)
{
    test::Workstation *w = workstation(state);
    if (!w)
        return;
    const store::ConnectionSettings &s = w->database.db().settings();
    for (auto _ : state) {
        const QString name = QStringLiteral("startup-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = AddBareConnection(s, w->database.db().engine(), name);
            if (!db.open())
                state.SkipWithError("no connection");
            QSqlQuery company(db);
            company.exec(QStringLiteral("SELECT \"yritysnimi\", \"katuosoite1\", \"postino\", \"postitoimipaikka\" FROM \"yritys\" "
                                        "WHERE \"vakio_k\" = '1'"));
            QString title;
            if (company.next())
                title = company.value(0).toString();
            QMainWindow window;
            window.setWindowTitle(title);
            for (const char *menu : {"Tiedosto", "Kassa", "Rekisterit", "Raportit", "Ikkuna", "Ohje"})
                window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Lopeta"));
            window.statusBar()->showMessage(title);
            waitShown(window);
            state.PauseTiming();
            company.finish();
        }
        QSqlDatabase::removeDatabase(name);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The bare window as a program: connects, reads the company row, shows the window and ends.
int bareWindow(const QStringList &arguments)
{
    // --bare-window DRIVER DATABASE [HOST PORT USER PASSWORD]
    QSqlDatabase db = QSqlDatabase::addDatabase(arguments.value(2), QStringLiteral("bare"));
    db.setDatabaseName(arguments.value(3));
    if (arguments.size() > 4) {
        db.setHostName(arguments.value(4));
        db.setPort(arguments.value(5).toInt());
        db.setUserName(arguments.value(6));
        db.setPassword(arguments.value(7));
    }
    if (!db.open())
        return 2;
    QSqlQuery company(db);
    company.exec(QStringLiteral("SELECT \"yritysnimi\" FROM \"yritys\" WHERE \"vakio_k\" = '1'"));
    const QString title = company.next() ? company.value(0).toString() : QString();
    company.finish();
    QMainWindow window;
    window.setWindowTitle(title);
    for (const char *menu : {"Tiedosto", "Kassa", "Rekisterit", "Raportit", "Ikkuna", "Ohje"})
        window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Lopeta"));
    window.statusBar()->showMessage(title);
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    return QApplication::exec();
}

// The settings file of the workstation program over the fixture's database, in a configuration
// folder of its own, and the environment that makes the program use it.
QProcessEnvironment programEnvironment(test::Workstation &w, const QString &folder)
{
    const store::ConnectionSettings &s = w.database.db().settings();
    QDir(folder).mkpath(QStringLiteral("config/vadov"));
    QDir(folder).mkpath(QStringLiteral("data"));
    QFile ini(folder + QStringLiteral("/config/vadov/Portela.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        QStringList lines{QStringLiteral("[DataBase]"), QStringLiteral("Alias=") + s.alias};
        if (w.database.db().engine() == store::Engine::Sqlite) {
            lines << QStringLiteral("Engine=COM") << QStringLiteral("ServerName=") + s.serverName;
        } else {
            lines << QStringLiteral("Engine=TCPIP") << QStringLiteral("ServerAddress=") + s.serverAddress
                  << QStringLiteral("Port=%1").arg(s.port) << QStringLiteral("ServerUser=") + s.user
                  << QStringLiteral("Key=") + EncipherStored(BuiltInPassPhrase(), s.key);
        }
        ini.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VADOV_CLOSE_WHEN_SHOWN"), QStringLiteral("1"));
    return env;
}

void runProgram(benchmark::State &state, const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        state.SkipWithError("the program did not start and end");
}

void BM_ProgramStartUp(benchmark::State &state)
{
    test::Workstation *w = workstation(state);
    if (!w)
        return;
    QTemporaryDir folder;
    const QProcessEnvironment env = programEnvironment(*w, folder.path());
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/vadov");
    for (auto _ : state)
        runProgram(state, program, {}, env);
}

void BM_ProgramStartUpFloor(benchmark::State &state)
{
    test::Workstation *w = workstation(state);
    if (!w)
        return;
    const store::ConnectionSettings &s = w->database.db().settings();
    QStringList arguments{QStringLiteral("--bare-window")};
    if (w->database.db().engine() == store::Engine::Sqlite)
        arguments << QStringLiteral("QSQLITE") << QDir(s.serverName).filePath(s.alias + QStringLiteral(".db"));
    else
        arguments << QStringLiteral("QPSQL") << s.alias << s.serverAddress << QString::number(s.port) << s.user << s.key;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state)
        runProgram(state, QCoreApplication::applicationFilePath(), arguments, env);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(QCoreApplication::arguments());
    for (const int engine : {0, 1}) {
        benchmark::RegisterBenchmark("BM_StartUpFloor", BM_StartUpFloor)->Arg(engine)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Arg(engine)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ProgramStartUpFloor", BM_ProgramStartUpFloor)->Arg(engine)->Unit(benchmark::kMillisecond)->Iterations(20);
        benchmark::RegisterBenchmark("BM_ProgramStartUp", BM_ProgramStartUp)->Arg(engine)->Unit(benchmark::kMillisecond)->Iterations(20);
    }
    CompareToFloor("BM_StartUp", "BM_StartUpFloor");
    CompareToFloor("BM_ProgramStartUp", "BM_ProgramStartUpFloor");
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); });
}
