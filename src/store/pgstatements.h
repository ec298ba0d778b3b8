#pragma once

#include "database.h"

#include <QSqlError>

#include <memory>
#include <unordered_map>

typedef struct pg_conn PGconn;

namespace vadov::store {

// One statement of a batch sent to a PostgreSQL server: what runs, and once the server has
// answered, its rows or its failure.
struct PgStatement {
    PgStatement(QString text, QVariantList bound) : sql(std::move(text)), values(std::move(bound)) {}
    QString sql;
    QVariantList values;
    bool done = false;
    std::shared_ptr<const StoredRows> rows;
    QSqlError error;
};
using PgBatch = QList<std::shared_ptr<PgStatement>>;

// The statements of one PostgreSQL connection, spoken in libpq's own terms: a statement that
// reads or writes rows is prepared once on the connection and run with its values bound by the
// protocol, not written into its text. A batch of statements goes to the server at once, in
// libpq's pipeline, with the preparations it needs; the program then waits for the replies
// once. A statement that fails leaves the later ones of its batch unrun.
class PgStatements {
public:
    explicit PgStatements(PGconn *connection);
    PgStatements(const PgStatements &) = delete;
    PgStatements &operator=(const PgStatements &) = delete;

    // Runs every statement of the batch in its order and returns the first failure (an
    // invalid error when all of them ran). Each statement's rows or failure are set on it.
    QSqlError run(const PgBatch &batch);
    // Whether the connection is broken (the server went away).
    bool broken() const;
    // How many times the program has waited for the server.
    qint64 waits() const { return m_waits; }

private:
    PGconn *m_connection;
    // Prepared on this connection, by statement text. A name is never used twice, so a
    // preparation whose outcome is unknown (its batch failed) is simply made again.
    std::unordered_map<QString, QByteArray> m_names;
    qint64 m_serial = 0;
    qint64 m_waits = 0;
};

// Whether a bound value goes as NULL: an empty variant, or a null text, byte array, date, time
// or moment.
bool SentAsNull(const QVariant &value);

} // namespace vadov::store
