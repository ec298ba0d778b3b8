// A stand-in for the picture-taking program, for tests and for trying the card window's
// photo page: it answers the picture request on the family's local socket named after its
// caption by writing a generated JPEG picture to the file the request names.
//
//   vadov-picsrv [caption]      (default ZovizOrazezu)
#include "shell/sibling.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>

#include <cstdio>

using namespace vadov;

int main(int argc, char **argv)
{
    // Uses the offscreen platform so no display is needed, unless a platform is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("caption"), QStringLiteral("the caption the program answers to"));
    parser.addHelpOption();
    parser.process(app);
    const QString caption = parser.positionalArguments().value(0, QStringLiteral("ZovizOrazezu"));
    // The local socket name comes from the caption, with an empty first argument.
    const QString name = shell::SiblingSocketName(QString(), caption);
    QLocalServer server;
    // Limits connections to the same user.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a socket left by an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(name);
    if (!server.listen(name)) {
        std::fprintf(stderr, "vadov-picsrv: cannot listen on %s\n", qPrintable(name));
        return 1;
    }
    // One counter shared by all connections numbers the pictures in order.
    int taken = 0;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, [socket, &taken] {
                while (socket->canReadLine()) {
                    // readLine(4096) caps the line length, so a longer line arrives in parts.
                    const QString line = QString::fromUtf8(socket->readLine(4096)).trimmed();
                    const QString request = QString::fromLatin1(shell::kTakePictureRequest.data(), shell::kTakePictureRequest.size());
                    // Lines that aren't the request word followed by a space are skipped; e.g. the
                    // request word then " /tmp/a.jpg" names the file "/tmp/a.jpg".
                    if (!line.startsWith(request + QLatin1Char(' ')))
                        continue;
                    const QString file = line.mid(request.size() + 1);
                    // A 320x240 blue picture showing its number and the current time.
                    QImage picture(320, 240, QImage::Format_RGB32);
                    picture.fill(QColor(40, 90, 160));
                    QPainter painter(&picture);
                    painter.setPen(Qt::white);
                    painter.drawText(picture.rect(), Qt::AlignCenter,
                                     QStringLiteral("Kuva %1\n%2").arg(++taken).arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
                    painter.end();
                    // Replies "1" when the file was saved as JPEG and "0" when saving failed.
                    socket->write(picture.save(file, "JPG") ? "1\n" : "0\n");
                    socket->flush();
                }
                // More than 4096 bytes with no complete line closes the connection, which bounds
                // what a client can leave buffered.
                if (socket->bytesAvailable() > 4096)
                    socket->abort();
            });
        }
    });
    // Printed only after listening succeeded, and flushed so a reader on a pipe sees it at once.
    std::printf("vadov-picsrv: answering as %s\n", qPrintable(caption));
    std::fflush(stdout);
    return app.exec();
}
