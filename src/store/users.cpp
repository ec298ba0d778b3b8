/*
 * Checks user ids and passwords and adds users to the KAYTTAJA table. Both checks return a message
 * for the user, which is empty when the input passes. AddUser refuses a bad id with Error before
 * it appends the row through AppendRow.
 */
#include "users.h"

#include "core/win1252.h"

#include "tablecursor.h"

namespace vadov::store {

// Refuses empty passwords, passwords longer than 15 UTF-16 units, control characters below 0x20,
// DEL, and any character outside Windows-1252. Example: a tab is refused, and the message shows it
// as "?" because it cannot be printed.
QString PasswordProblem(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("Anna salasana.");
    if (password.size() > 15)
        return QStringLiteral("Salasanassa voi olla enintään 15 merkkiä.");
    for (const QChar c : password) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || !FitsWin1252(QString(c)))
            return QStringLiteral("Salasanassa ei voi käyttää merkkiä %1.").arg(c.isPrint() ? QString(c) : QStringLiteral("?"));
    }
    return QString();
}

QString UserIdProblem(const QString &id)
{
    // A blank or all-space id is refused, but the length is checked on the untrimmed id.
    if (id.trimmed().isEmpty())
        return QStringLiteral("Käyttäjätunnus ei voi olla tyhjä.");
    const FieldDef &field = FindTable(QStringLiteral("KAYTTAJA"))->fields[FindTable(QStringLiteral("KAYTTAJA"))->fieldIndex(QStringLiteral("Tunnus"))];
    // The limit is the width of the Tunnus field: with a width of 8, a nine-character id is
    // refused.
    if (id.size() > field.width)
        return QStringLiteral("Käyttäjätunnuksessa voi olla enintään %1 merkkiä.").arg(field.width);
    return QString();
}

void AddUser(Database &db, const QString &id, const QString &name, const QString &storedPassword, bool admin)
{
    // Only the id is checked here; the password goes in as storedPassword, without
    // PasswordProblem, and Oikeus is written as 0.
    if (const QString problem = UserIdProblem(id); !problem.isEmpty())
        throw Error(problem);
    AppendRow(db, QStringLiteral("KAYTTAJA"),
              {{QStringLiteral("Tunnus"), id},
               {QStringLiteral("Nimi"), name},
               {QStringLiteral("Salasana"), storedPassword},
               {QStringLiteral("Admin"), admin},
               {QStringLiteral("Oikeus"), 0}});
}

} // namespace vadov::store
