#include "workstationpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vadov {

namespace {

const QLatin1StringView kSettingsName{"Portela.ini"};
const QLatin1StringView kPlacementName{"PoWin.ini"};
const QLatin1StringView kFolderName{"vadov"};

} // namespace

WorkstationPaths WorkstationPaths::Choose(const QString &programDir, const QString &userConfigDir, const QString &userDataDir)
{
    WorkstationPaths p;
    const QDir program(programDir);
    if (QFileInfo(program.filePath(kSettingsName)).isFile()) {
        p.settingsFile = program.filePath(kSettingsName);
        p.placementFile = program.filePath(kPlacementName);
        p.dataDir = program.absolutePath();
        return p;
    }
    p.installed = true;
    const QDir config(QDir(userConfigDir).filePath(kFolderName));
    const QDir data(QDir(userDataDir).filePath(kFolderName));
    p.settingsFile = config.filePath(kSettingsName);
    // Placements and the database are the user's state, not configuration: they go together,
    // and the workstation context finds both in one folder.
    p.placementFile = data.filePath(kPlacementName);
    p.dataDir = data.absolutePath();
    return p;
}

QString WorkstationPaths::prepare(const QString &systemSettings) const
{
    if (!installed)
        return QString();
    const QString configDir = QFileInfo(settingsFile).absolutePath();
    for (const QString &dir : {configDir, dataDir}) {
        if (QFileInfo(dir).isDir())
            continue;
        // Customers' data and the database key: folders the user's alone.
        if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return QStringLiteral("The folder %1 cannot be made.").arg(dir);
    }
    if (QFileInfo::exists(settingsFile) || !QFileInfo(systemSettings).isFile())
        return QString();
    // The user's copy holds the enciphered database key like the system file does, so it is
    // the user's alone; written aside and put in place whole, so that two programs starting
    // at once never read half a file.
    QFile source(systemSettings);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("The settings file %1 cannot be read.").arg(systemSettings);
    QSaveFile copy(settingsFile);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) < 0
        || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !copy.commit())
        return QStringLiteral("The settings file %1 cannot be written.").arg(settingsFile);
    return QString();
}

WorkstationPaths WorkstationPaths::ForThisProgram(QString *problem)
{
    const WorkstationPaths p = Choose(QCoreApplication::applicationDirPath(),
                                      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString trouble = p.prepare(QString(kSystemSettings));
    if (problem)
        *problem = trouble;
    return p;
}

} // namespace vadov
