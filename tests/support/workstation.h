#pragma once

#include "scriptedmessages.h"
#include "testdatabase.h"

#include "shell/context.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vadov::test {

// A workstation over a fresh test database: its own folder for the settings file and the
// shared log-in record, and messages that tests read and answer.
class Workstation {
public:
    explicit Workstation(const QString &engine);

    TestDatabase database;
    QTemporaryDir folder;

    QString iniPath() const { return folder.filePath(QStringLiteral("Portela.ini")); }
    QString sharedRecordPath() const { return folder.filePath(QStringLiteral("STMMFILE1")); }

    // A context with the database's settings, adjusted by `adjust`. With `connect`, it also
    // gets its own open connection (windows made without the main window need one).
    std::unique_ptr<shell::WorkstationContext> makeContext(const std::function<void(Settings &)> &adjust = {}, bool connect = true);
    // The messages of the last context made.
    ScriptedMessages *messages = nullptr;

    void addUser(const QString &id, const QString &name, const QString &password, bool admin, bool enciphered = true);
};

} // namespace vadov::test
