#include "mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

using namespace vadov;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vadov"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vadov"));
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
