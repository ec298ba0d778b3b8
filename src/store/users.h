#pragma once

#include "database.h"

namespace vadov::store {

// Adds a user row: the password in its stored form, the rights level written 0 as always.
void AddUser(Database &db, const QString &id, const QString &name, const QString &storedPassword, bool admin);

} // namespace vadov::store
