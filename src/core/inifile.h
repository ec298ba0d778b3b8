#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vadov {

// An ini file of Windows-1252 text, read and written the way the sibling programs expect:
// section and key names match without regard to case, values lose surrounding blanks and
// enclosing quotes, an empty value counts as missing, and the first occurrence wins.
// Writing replaces the value of one key and leaves every other byte of the file alone:
// comments, foreign sections and keys, their order and the line endings.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // Reads the file as it is on disk now. A missing file reads as empty.
    void reload();

    // The value (at most 255 characters), or nothing when the key is missing or empty.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Writes one key to the file on disk (re-reading it first, so that keys written by
    // another program in the meantime survive). Returns false when the file cannot be written.
    bool write(const QString &section, const QString &key, const QString &value);

    static constexpr int kMaxValueLength = 255;

private:
    struct Line {
        QByteArray text;   // without the line break
        QByteArray ending; // "\r\n", "\n" or empty for a last line without one
    };

    qsizetype findSection(const QString &section) const;
    qsizetype findKey(qsizetype sectionLine, const QString &key) const;
    QByteArray lineBreak() const;

    QString m_path;
    QList<Line> m_lines;
};

} // namespace vadov
