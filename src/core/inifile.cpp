/*
 * Keeps an ini file as a list of lines, each holding its bytes and its own line ending, so writing
 * back reproduces every line that was not touched. reload fills the list from disk. value and
 * write find sections and keys by scanning in file order, so the first match wins. write re-reads
 * the file, changes or adds one line, and saves the joined lines through QSaveFile. Names are
 * decoded from Windows-1252 before they are compared without regard to case.
 */
#include "inifile.h"

#include "win1252.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace vadov {

namespace {

bool isSectionLine(const QByteArray &trimmed)
{
    // Any trimmed line starting with '[' counts as a section, even without a closing ']'. In that
    // case sectionName takes the rest of the line.
    return trimmed.startsWith('[');
}

QString sectionName(const QByteArray &trimmed)
{
    qsizetype end = trimmed.indexOf(']');
    if (end < 0)
        end = trimmed.size();
    // For example, "[ Main ]" gives "Main".
    return FromWin1252(trimmed.mid(1, end - 1).trimmed());
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Removes one pair of enclosing quotes, as the platform's ini reading does.
QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2) {
        const char first = value.front();
        // Only a matching pair counts: 'x' and "x" lose their quotes, while "x' is left as it is.
        if ((first == '"' || first == '\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    QFile file(m_path);
    // A missing or unreadable file leaves the list empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            // A last line without a newline gets an empty ending. A file ending in a newline
            // produces no empty last line, because the loop stops at the end of the bytes.
            line.text = bytes.mid(start);
            start = bytes.size();
        } else {
            qsizetype end = nl;
            // A CR just before the LF goes into the ending, so "\r\n" files keep their endings. A
            // CR anywhere else stays in the text.
            if (end > start && bytes[end - 1] == '\r')
                --end;
            line.text = bytes.mid(start, end - start);
            line.ending = bytes.mid(end, nl + 1 - end);
            start = nl + 1;
        }
        m_lines.append(line);
    }
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray trimmed = m_lines[i].text.trimmed();
        if (isSectionLine(trimmed) && sameName(sectionName(trimmed), section))
            return i;
    }
    return -1;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString &key) const
{
    // The scan stops at the next section, so a key is only found inside its own section. Lines
    // starting with ';' are skipped even when they contain '=', and lines without '=' are ignored.
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QByteArray trimmed = m_lines[i].text.trimmed();
        if (isSectionLine(trimmed))
            break;
        if (trimmed.startsWith(';'))
            continue;
        const qsizetype eq = trimmed.indexOf('=');
        if (eq < 0)
            continue;
        if (sameName(FromWin1252(trimmed.left(eq).trimmed()), key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    if (section.isEmpty() || key.isEmpty())
        return std::nullopt;
    const qsizetype s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const qsizetype k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    const QByteArray &text = m_lines[k].text;
    // The value is everything after the first '='. For example, "Name = 'a b' " gives a b.
    const QByteArray raw = unquoted(text.mid(text.indexOf('=') + 1).trimmed());
    if (raw.isEmpty())
        return std::nullopt;
    // The value is cut to 255 bytes before decoding. Each Windows-1252 byte is one character.
    return FromWin1252(raw.left(kMaxValueLength));
}

QByteArray IniFile::lineBreak() const
{
    // Returns the first ending found, so new lines follow the file's own style. An empty file or a
    // single line without an ending gets "\n".
    for (const Line &line : m_lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return QByteArrayLiteral("\n");
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    // A line break in a name or value would write lines of its own (another key, another
    // section): nothing with a control character is written.
    const auto control = [](const QString &text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    };
    if (control(section) || control(key) || control(value))
        return false;
    // Re-reads the file so the edit applies to the current file on disk, not to an earlier read.
    reload();
    const QByteArray eol = lineBreak();
    const QByteArray encodedValue = ToWin1252(value);

    const qsizetype s = findSection(section);
    if (s < 0) {
        // A last line without a break gets one, so the new lines start on a line of their own.
        if (!m_lines.isEmpty() && m_lines.last().ending.isEmpty())
            m_lines.last().ending = eol;
        // A blank line goes before the new section unless the file is empty or already ends with a
        // blank line.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append({QByteArray(), eol});
        m_lines.append({'[' + ToWin1252(section) + ']', eol});
        m_lines.append({ToWin1252(key) + '=' + encodedValue, eol});
    } else if (const qsizetype k = findKey(s, key); k >= 0) {
        // Keep the key as spelled and the blanks after "=", replace the value itself.
        QByteArray &text = m_lines[k].text;
        qsizetype valueStart = text.indexOf('=') + 1;
        while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t'))
            ++valueStart;
        // For example, "Key =  old" becomes "Key =  new".
        text = text.left(valueStart) + encodedValue;
    } else {
        // After the section's last non-blank line, so that a blank line between sections stays.
        qsizetype insertAt = s + 1;
        for (qsizetype i = s + 1; i < m_lines.size(); ++i) {
            const QByteArray trimmed = m_lines[i].text.trimmed();
            if (isSectionLine(trimmed))
                break;
            if (!trimmed.isEmpty())
                insertAt = i + 1;
        }
        if (m_lines[insertAt - 1].ending.isEmpty())
            m_lines[insertAt - 1].ending = eol;
        m_lines.insert(insertAt, {ToWin1252(key) + '=' + encodedValue, eol});
    }

    QByteArray bytes;
    for (const Line &line : m_lines)
        bytes += line.text + line.ending;
    QSaveFile file(m_path);
    // A folder the user may not write to, holding a file the user may: written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // The file on disk changes only when commit succeeds. The result of the write call is checked
    // only through this commit.
    return file.commit();
}

} // namespace vadov
