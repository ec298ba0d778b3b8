#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace vadov {

// Window positions and states, kept in "PoWin.ini" beside the settings file under a section
// named after the window class (for example "TMdiCUpdKuitti").
struct WindowPlacement {
    QRect Geometry;        // the normal (not maximised) geometry
    bool Maximized = false;
    bool Minimized = false;
};

class WindowPlacementFile {
public:
    explicit WindowPlacementFile(QString path);

    // The executable's folder + "PoWin.ini".
    static QString DefaultPath();

    std::optional<WindowPlacement> load(const QString &windowName) const;
    bool save(const QString &windowName, const WindowPlacement &placement) const;

private:
    QString m_path;
};

} // namespace vadov
