#include "mainwindow.h"

#include "core/workstationpaths.h"
#include "shell/guardedapplication.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

using namespace vadov;

int main(int argc, char *argv[])
{
    shell::GuardedApplication app(argc, argv);
    // The application's name is what the task bar shows. No display name: the platform would
    // add it to every window title ("KASSA — Vadov"), and sibling programs find this one by
    // its title "KASSA".
    QApplication::setApplicationName(QStringLiteral("Vadov"));
    QApplication::setApplicationVersion(QStringLiteral(VADOV_VERSION));

    // Beside the program when its folder holds a settings file; an installed one uses the user's.
    QString pathProblem;
    const WorkstationPaths paths = WorkstationPaths::ForThisProgram(&pathProblem);
    Settings settings = SettingsFile(paths.settingsFile).LoadSettings();
    if (!pathProblem.isEmpty())
        settings.Problems.append(pathProblem);
    auto context = std::make_unique<shell::WorkstationContext>(std::move(settings), paths.settingsFile, paths.dataDir);
    shell::WorkstationContext *workstation = context.get();
    app::TMdiMain window(std::move(context));
    // An error no window caught is shown in the workstation's own box.
    app.showError = [workstation](const QString &text) { workstation->messages().error(QApplication::activeWindow(), text); };
    if (!window.FormCreate())
        return 1;
    // Without a window manager (a kiosk, a virtual display) maximising is not enough by itself.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    // The installed-package test starts the workstation and needs it to end by itself once it
    // is up, the way a user closes it; nothing else sets this.
    if (qEnvironmentVariableIsSet("VADOV_CLOSE_WHEN_SHOWN"))
        QTimer::singleShot(0, &window, &QWidget::close);
    return app.exec();
}
