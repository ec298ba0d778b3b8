#pragma once

#include "core/error.h"

namespace vadov::store {

// A failed database operation; the text is the database's own where there is one.
class DbError : public Error {
public:
    using Error::Error;
};

// The database could not be reached at all: no server answered, or the connection went away
// before the statement's reply. What was being written may or may not have been done.
class ConnectionError : public DbError {
public:
    using DbError::DbError;
};

} // namespace vadov::store
