#pragma once

#include "core/error.h"

namespace vadov::store {

// A failed database operation; the text is the database's own where there is one.
class DbError : public Error {
public:
    using Error::Error;
};

} // namespace vadov::store
