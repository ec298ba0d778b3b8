/*
 * Saves and restores each window's geometry and state in an ini file, one section per window name
 * with the keys Left, Top, Width, Height and State. load accepts a section only when all four
 * numbers parse and the size is positive, so a partial or damaged entry gives no placement at all
 * rather than a wrong one. save writes the keys in the same order and stops at the first failed
 * write.
 */
#include "windowplacement.h"

#include "inifile.h"

#include <QCoreApplication>
#include <QDir>

namespace vadov {

WindowPlacementFile::WindowPlacementFile(QString path) : m_path(std::move(path)) {}

QString WindowPlacementFile::DefaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PoWin.ini"));
}

std::optional<WindowPlacement> WindowPlacementFile::load(const QString &windowName) const
{
    const IniFile file(m_path);
    int values[4];
    const char *keys[4] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // A missing key gives an empty text, which toInt rejects, so any missing coordinate ends
        // the load.
        values[i] = file.value(windowName, QString::fromLatin1(keys[i])).value_or(QString()).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A width or height of zero or less is rejected, while negative Left and Top are kept.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.Geometry = QRect(values[0], values[1], values[2], values[3]);
    const QString state = file.value(windowName, QStringLiteral("State")).value_or(QString());
    // Any other State text, including "Normal" or none at all, leaves both flags false.
    placement.Maximized = state == QLatin1String("Maximized");
    placement.Minimized = state == QLatin1String("Minimized");
    return placement;
}

bool WindowPlacementFile::save(const QString &windowName, const WindowPlacement &placement) const
{
    IniFile file(m_path);
    const QRect &g = placement.Geometry;
    // When both flags are set, Maximized is the one saved.
    const QString state = placement.Maximized ? QStringLiteral("Maximized")
        : placement.Minimized                 ? QStringLiteral("Minimized")
                                              : QStringLiteral("Normal");
    // The && stops at the first failed write, leaving the later keys unwritten, and the result is
    // false.
    return file.write(windowName, QStringLiteral("Left"), QString::number(g.x()))
        && file.write(windowName, QStringLiteral("Top"), QString::number(g.y()))
        && file.write(windowName, QStringLiteral("Width"), QString::number(g.width()))
        && file.write(windowName, QStringLiteral("Height"), QString::number(g.height()))
        && file.write(windowName, QStringLiteral("State"), state);
}

} // namespace vadov
