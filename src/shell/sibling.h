#pragma once

#include <QString>

namespace vadov::shell {

// The local socket a program of the family answers on: named after its window class and
// caption, and the user, so that users do not reach each other's programs.
QString SiblingSocketName(const QString &windowClass, const QString &caption);

// The request a picture-taking program answers: it writes a JPEG picture to the file named
// in the request and answers "1" when the file is written.
inline constexpr QLatin1StringView kTakePictureRequest{"0x8055"};

} // namespace vadov::shell
