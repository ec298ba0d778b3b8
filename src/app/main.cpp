#include "mainwindow.h"

#include "till/kuitti.h"
#include "till/printing.h"
#include "till/ryhmapainikkeet.h"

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
    window.registerChild(shell::ChildKind::Kuitti, [](shell::WorkstationContext &c) {
        auto *till = new till::TMdiCUpdKuitti(c);
        auto printing = std::make_shared<till::ReceiptPrinting>(c);
        till->setPrintStep([printing](const till::SavedReceipt &receipt) { printing->print(receipt); });
        return till;
    });
    window.registerChild(shell::ChildKind::RyhmaPainikkeet,
                         [](shell::WorkstationContext &c) { return new till::TMdiCUpdRyhmaPainikkeet(c); });
    if (!window.FormCreate())
        return 1;
    // Without a window manager (a kiosk, a virtual display) maximising is not enough by itself.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
