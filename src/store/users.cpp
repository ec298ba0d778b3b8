#include "users.h"

#include "tablecursor.h"

namespace vadov::store {

void AddUser(Database &db, const QString &id, const QString &name, const QString &storedPassword, bool admin)
{
    AppendRow(db, QStringLiteral("KAYTTAJA"),
              {{QStringLiteral("Tunnus"), id},
               {QStringLiteral("Nimi"), name},
               {QStringLiteral("Salasana"), storedPassword},
               {QStringLiteral("Admin"), admin},
               {QStringLiteral("Oikeus"), 0}});
}

} // namespace vadov::store
