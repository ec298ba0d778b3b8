#include "workstation.h"

#include "core/cipher.h"
#include "store/tablecursor.h"

namespace vadov::test {

Workstation::Workstation(const QString &engine) : database(engine) {}

std::unique_ptr<shell::WorkstationContext> Workstation::makeContext(const std::function<void(Settings &)> &adjust, bool connect)
{
    Settings settings = database.workstationSettings();
    if (adjust)
        adjust(settings);
    auto context = std::make_unique<shell::WorkstationContext>(settings, iniPath(), folder.path());
    auto scripted = std::make_unique<ScriptedMessages>();
    messages = scripted.get();
    context->setMessages(std::move(scripted));
    context->sharedLoginRecordPath = sharedRecordPath();
    if (connect)
        context->setDatabase(database.connectAgain());
    return context;
}

void Workstation::addUser(const QString &id, const QString &name, const QString &password, bool admin, bool enciphered)
{
    store::TableCursor users(database.db(), QStringLiteral("KAYTTAJA"));
    users.open();
    users.append();
    users.setValue(QStringLiteral("Tunnus"), id);
    users.setValue(QStringLiteral("Nimi"), name);
    users.setValue(QStringLiteral("Salasana"),
                   enciphered ? EncipherStored(BuiltInPassPhrase(), password) : password);
    users.setValue(QStringLiteral("Admin"), admin);
    users.post();
}

} // namespace vadov::test
