// The event loop's last guard: an error that no handler caught is shown and the program goes
// on working.
#include "core/error.h"
#include "shell/guardedapplication.h"

#include <QPushButton>
#include <QtTest>

using namespace vadov;

class TstLastGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uncaughtErrorIsShownAndTheLoopGoesOn();
};

void TstLastGuard::uncaughtErrorIsShownAndTheLoopGoesOn()
{
    auto *app = static_cast<shell::GuardedApplication *>(QCoreApplication::instance());
    QStringList shown;
    app->showError = [&shown](const QString &text) { shown.append(text); };
    QPushButton working(QStringLiteral("OK"));
    int worked = 0;
    connect(&working, &QPushButton::clicked, [&worked] { ++worked; });
    working.show();
    // A handler run by the event loop fails with the program's error, and with another.
    QMetaObject::invokeMethod(&working, [] { throw Error(QStringLiteral("Tietokantayhteys katkesi.")); }, Qt::QueuedConnection);
    QTRY_COMPARE(shown, QStringList{QStringLiteral("Tietokantayhteys katkesi.")});
    QMetaObject::invokeMethod(&working, [] { throw std::runtime_error("out of memory"); }, Qt::QueuedConnection);
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), QStringLiteral("out of memory"));
    // The program works on.
    QTest::mouseClick(&working, Qt::LeftButton);
    QCOMPARE(worked, 1);
}

int main(int argc, char **argv)
{
    vadov::shell::GuardedApplication app(argc, argv);
    TstLastGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lastguard.moc"
