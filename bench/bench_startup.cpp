// Start-up on the embedded engine and (through scripts/bench) on PostgreSQL, measured in turns
// with its floor, over a database with the company row and a few thousand products:
//
// - BM_StartUp: the workstation's main window from nothing to shown, as the program starts
//   it: the workstation's context, the frame with its menus, tool bar and window kinds, and
//   the start-up sequence (connection, the window's translations, the company header), until
//   the window is on the screen.
// - BM_StartUpFloor: a bare QMainWindow with a menu bar, over a connection of its own to the
//   same database through the same Qt driver, which reads the company row before it shows.
#include "benchdb.h"

#include "app/mainwindow.h"
#include "support/workstation.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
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
    const bool sqlite = w->database.db().engine() == store::Engine::Sqlite;
    const QString file = QDir(s.serverName).filePath(s.alias + QStringLiteral(".db"));
    for (auto _ : state) {
        const QString name = QStringLiteral("startup-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
            if (sqlite) {
                db.setDatabaseName(file);
            } else {
                db.setDatabaseName(s.alias);
                db.setHostName(s.serverAddress);
                db.setPort(s.port);
                db.setUserName(s.user);
                db.setPassword(s.key);
            }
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int engine : {0, 1}) {
        benchmark::RegisterBenchmark("BM_StartUpFloor", BM_StartUpFloor)->Arg(engine)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Arg(engine)->Unit(benchmark::kMillisecond);
    }
    CompareToFloor("BM_StartUp", "BM_StartUpFloor");
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); });
}
