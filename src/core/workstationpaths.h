#pragma once

#include <QString>

namespace vadov {

// Where a workstation keeps its settings file, its window placements and its embedded
// database. A workstation run from its own folder (a build, or a copy the facility keeps on
// a share) keeps everything beside the program, as it always has. An installed program cannot
// write beside itself in /usr/bin, so when its folder holds no settings file, each user gets
// their own settings under the XDG configuration folder, made from the system-wide file the
// first time, and their own window placements and embedded database under the XDG data folder.
struct WorkstationPaths {
    QString settingsFile;  // Portela.ini
    QString placementFile; // PoWin.ini
    QString dataDir;       // the embedded database's folder when DataBase.ServerName is empty
    bool installed = false; // false: everything beside the program

    // The system-wide settings file of an installed workstation.
    static constexpr QLatin1StringView kSystemSettings{"/etc/vadov/Portela.ini"};

    // The choice alone: the program's folder when it holds a settings file, else the user's
    // folders ("…/vadov" under the given configuration and data folders).
    static WorkstationPaths Choose(const QString &programDir, const QString &userConfigDir, const QString &userDataDir);

    // The choice for this program and user (QStandardPaths), with the user's folders made and,
    // when the user has no settings file yet, the system-wide one copied for them. A problem
    // on the way (a folder that cannot be made) is returned in *problem; the paths are still
    // the chosen ones, and the program goes on with its defaults as for a missing file.
    static WorkstationPaths ForThisProgram(QString *problem = nullptr);

    // Makes the user's folders of an installed workstation and gives the user a private copy
    // of systemSettings when they have no settings file. Returns an empty text or a problem.
    QString prepare(const QString &systemSettings) const;
};

} // namespace vadov
