#pragma once

#include "core/error.h"
#include "store/database.h"

#include <functional>

namespace vadov::admin {

// Long work reports how far it is (0..100) and asks between steps whether to stop.
struct Feedback {
    std::function<void(int percent)> progress = [](int) {};
    std::function<bool()> cancelled = [] { return false; };
};

// The work was stopped on request; nothing was left half-written.
class Interrupted : public Error {
public:
    using Error::Error;
};

// The embedded database's file under these settings.
QString SqliteFile(const store::ConnectionSettings &settings);

// A consistent copy of a live embedded database into target, taken through SQLite's online
// backup from one read snapshot, so tills go on saving meanwhile. The copy is written aside
// and renamed over target only when whole.
void BackupSqlite(const QString &databaseFile, const QString &target, const Feedback &feedback);

// Copies a backup into the embedded database file (made when missing) in one write
// transaction: an interruption leaves the database as it was. Refuses a database that holds
// data unless force.
void RestoreSqlite(const QString &source, const QString &databaseFile, bool force, const Feedback &feedback);

// pg_dump in its custom format with the workstation's connection, written aside and renamed.
void BackupPostgres(const store::ConnectionSettings &settings, const QString &target, const Feedback &feedback);

// pg_restore into the database (made by the caller when missing) in one transaction.
// Refuses a database that holds data unless force.
void RestorePostgres(const store::ConnectionSettings &settings, const QString &source, bool force,
                     const Feedback &feedback);

// Whether any of the system's tables holds a row.
bool HoldsData(store::Database &db);

} // namespace vadov::admin
