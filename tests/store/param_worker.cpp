// Increments one PARAM counter a number of times and prints each value it was given, as one
// workstation among several would. Used by the PARAM concurrency test.
//   param_worker sqlite FOLDER ALIAS KEY COUNT
//   param_worker postgres - DATABASE KEY COUNT   (server from the VADOV_PG_* variables)
#include "support/testdatabase.h"

#include "store/param.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    vadov::store::ConnectionSettings settings;
    if (args[1] == QLatin1String("sqlite")) {
        settings.transport = vadov::Transport::Com;
        settings.serverName = args[2];
        settings.alias = args[3];
    } else {
        settings = vadov::test::TestDatabase::serverSettings(args[3]);
    }
    try {
        vadov::store::Database db(settings);
        db.open();
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i)
            std::printf("%s\n", qPrintable(vadov::store::ParamNext(db, args[4], true)));
    } catch (const vadov::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
