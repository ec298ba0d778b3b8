#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vadov"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KASSA"));
    window.setCentralWidget(new QLabel(QStringLiteral("Vadov")));
    window.showMaximized();
    return app.exec();
}
