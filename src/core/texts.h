#pragma once

#include <QString>

#include <functional>

namespace vadov {

// A program text by its translation key: the Finnish text as given, or its translation in the
// workstation's language. Rules that say something to a person take one from their window.
using TextOf = std::function<QString(const QString &key, const QString &finnish)>;

inline QString FinnishText(const QString &, const QString &finnish)
{
    return finnish;
}

} // namespace vadov
