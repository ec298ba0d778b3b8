/*
 * Joins window class, caption and numeric user id into a socket name, such as "Cls-Cap-1000".
 */
#include "sibling.h"

#include <unistd.h>

namespace vadov::shell {

QString SiblingSocketName(const QString &windowClass, const QString &caption)
{
    return QStringLiteral("%1-%2-%3").arg(windowClass, caption).arg(getuid());
}

} // namespace vadov::shell
