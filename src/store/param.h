#pragma once

#include "database.h"

#include <utility>

// The shared counters and lists of the PARAM table, one row per key. The accessors never
// create rows. An increment is one atomic statement, so workstations incrementing the same
// key at once never get the same value; a lock that cannot be had within the lock time-out
// gives the database's error.
namespace vadov::store {

// The counter after the increment (or as it is), in decimal; empty when the key has no row.
QString ParamNext(Database &db, const QString &key, bool increment);
// The text value, or empty.
QString ParamStr(Database &db, const QString &key);
// (text value, integer value in decimal); both empty when the key has no row.
std::pair<QString, QString> ParamGet(Database &db, const QString &key);

} // namespace vadov::store
