/*
 * Builds workstation contexts over a test database, each with scripted messages and files in the
 * Workstation's folder, and adds users.
 */
#include "workstation.h"

#include "core/cipher.h"
#include "store/users.h"

namespace vadov::test {

Workstation::Workstation(const QString &engine) : database(engine) {}

std::unique_ptr<shell::WorkstationContext> Workstation::makeContext(const std::function<void(Settings &)> &adjust, bool connect)
{
    Settings settings = database.workstationSettings();
    if (adjust)
        adjust(settings);
    auto context = std::make_unique<shell::WorkstationContext>(settings, iniPath(), folder.path());
    auto scripted = std::make_unique<ScriptedMessages>();
    // Kept after the move because the context owns the object; valid only while that context
    // lives.
    messages = scripted.get();
    context->setMessages(std::move(scripted));
    context->sharedLoginRecordPath = sharedRecordPath();
    if (connect)
        context->setDatabase(database.connectAgain());
    return context;
}

void Workstation::addUser(const QString &id, const QString &name, const QString &password, bool admin, bool enciphered)
{
    // Enciphered with the built-in pass phrase that workstationSettings also gives.
    store::AddUser(database.db(), id, name, enciphered ? EncipherStored(BuiltInPassPhrase(), password) : password, admin);
}

} // namespace vadov::test
