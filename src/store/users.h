#pragma once

#include "database.h"

namespace vadov::store {

// Why a password cannot be set, in the program's words; empty when it can. The stored form
// holds 15 characters, and only characters of Windows-1252, which the siblings read.
QString PasswordProblem(const QString &password);

// Adds a user row: the password in its stored form, the rights level written 0 as always.
// What is wrong with a user id ("" when nothing): an empty or blank id, or one too long.
QString UserIdProblem(const QString &id);
// Throws Error with UserIdProblem's text for an id no user may have.
void AddUser(Database &db, const QString &id, const QString &name, const QString &storedPassword, bool admin);

} // namespace vadov::store
