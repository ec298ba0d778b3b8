#pragma once

#include "core/settings.h"
#include "store/database.h"

#include <QTemporaryDir>

#include <memory>

namespace vadov::test {

// The engines every store and window test runs on. PostgreSQL takes its coordinates from
// the VADOV_PG_* variables that scripts/test sets after starting its private server.
QStringList Engines();
bool PostgresAvailable();

// A fresh, empty database with every table, for one test case; removed again afterwards.
class TestDatabase {
public:
    explicit TestDatabase(const QString &engine);
    ~TestDatabase();

    store::Database &db() { return *m_db; }
    const store::ConnectionSettings &settings() const { return m_settings; }
    // Settings of a workstation that uses this database.
    Settings workstationSettings() const;
    // Another connection to the same database, as a second workstation would have.
    std::unique_ptr<store::Database> connectAgain() const;

    // Settings of the server's maintenance database, for creating and dropping databases.
    static store::ConnectionSettings serverSettings(const QString &alias);

private:
    QString m_engine;
    QTemporaryDir m_dir;
    store::ConnectionSettings m_settings;
    std::unique_ptr<store::Database> m_db;
};

// Appends one row with the given field values.
void AddRow(store::Database &db, const char *table, const QList<QPair<QString, QVariant>> &values);
qint64 RowCount(store::Database &db, const char *table);

// For data-driven tests: one row per engine, with the column "engine". A PostgreSQL row
// skips itself when no server was started (QSKIP inside the test function).
void AddEngineRows();
#define VADOV_SKIP_UNLESS_ENGINE(engine)                                                                  \
    do {                                                                                                    \
        if ((engine) == QLatin1String("postgres") && !vadov::test::PostgresAvailable())                   \
            QSKIP("no PostgreSQL test server: run the tests through scripts/test");                        \
    } while (false)

} // namespace vadov::test
