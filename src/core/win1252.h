#pragma once

#include <QByteArray>
#include <QString>

// The settings file and the message-server lines are Windows-1252 bytes; texts are Unicode
// everywhere else. A character that Windows-1252 cannot hold becomes "?".
namespace vadov {

QByteArray ToWin1252(const QString &text);
QString FromWin1252(const QByteArray &bytes);
// Whether every character of the text has a Windows-1252 byte.
bool FitsWin1252(const QString &text);

} // namespace vadov
