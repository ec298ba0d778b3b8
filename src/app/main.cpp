#include "mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

using namespace vadov;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application's name is what the task bar shows. No display name: the platform would
    // add it to every window title ("KASSA — Vadov"), and sibling programs find this one by
    // its title "KASSA".
    QApplication::setApplicationName(QStringLiteral("Vadov"));
    QApplication::setApplicationVersion(QStringLiteral(VADOV_VERSION));

    const QString iniPath = SettingsFile::DefaultPath();
    Settings settings = SettingsFile(iniPath).LoadSettings();
    auto context = std::make_unique<shell::WorkstationContext>(std::move(settings), iniPath, QApplication::applicationDirPath());
    app::TMdiMain window(std::move(context));
    if (!window.FormCreate())
        return 1;
    // Without a window manager (a kiosk, a virtual display) maximising is not enough by itself.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
