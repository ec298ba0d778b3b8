/*
 * Test helpers that check a report layout through its PDF. `wordsOf` writes the layout to a
 * temporary PDF, runs `pdftotext -bbox` on it and parses each word's page and box, turning points
 * into millimetres. `textsOf`, `linesOf` and `collisionsOf` work on that word list alone. Lines
 * and collisions both treat words whose tops lie within 1 mm of each other as one line. A failure
 * to write or convert gives an empty word list.
 */
#include "pdfwords.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace vadov::test {


QList<Word> wordsOf(const reports::Layout &layout)
{
    // The temporary folder and both files in it are removed when `wordsOf` returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    if (!reports::WritePdf(layout, pdf))
        return {};
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, dir.filePath("words.html")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QFile html(dir.filePath("words.html"));
    html.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(html.readAll());
    QList<Word> words;
    int page = 0;
    // One pattern matches both page starts and words, so walking the matches in order counts
    // pages: the first page tag makes the words that follow page 1. `yMax` is matched but not
    // captured, since `Word` has no bottom.
    const QRegularExpression tag(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    // `pdftotext` reports positions in points, 1/72 inch; 25.4/72 turns them into millimetres, so
    // 72 pt becomes 25.4 mm.
    constexpr double mm = 25.4 / 72.0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, m.captured(3).toDouble() * mm,
                      m.captured(4)});
    }
    return words;
}

QStringList textsOf(const QList<Word> &words, int page)
{
    QStringList texts;
    for (const Word &w : words)
        if (page == 0 || w.page == page)
            texts.append(w.text);
    return texts;
}

// The words put back into lines: those of one page and height, left to right.
QStringList linesOf(QList<Word> words)
{
    // Tops within 1 mm count as one height and are then ordered left to right.
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.top - b.top) > 1.0)
            return a.top < b.top;
        return a.left < b.left;
    });
    QStringList lines;
    const Word *previous = nullptr;
    for (const Word &w : words) {
        if (previous && previous->page == w.page && std::abs(previous->top - w.top) <= 1.0)
            lines.last() += ' ' + w.text;
        else
            lines.append(w.text);
        previous = &w;
    }
    return lines;
}


QStringList collisionsOf(const QList<Word> &words, double pageWidth, double margin)
{
    QStringList found;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word &a = words[i];
        // There is half a millimetre of slack on each side. With the defaults (210 mm page, 10 mm
        // margin), a word from 9.6 to 200.4 mm passes, while one ending at 200.6 mm is reported.
        if (a.left < margin - 0.5 || a.right > pageWidth - margin + 0.5)
            found.append(QStringLiteral("\"%1\" outside the page (%2-%3 mm)").arg(a.text).arg(a.left, 0, 'f', 1).arg(a.right, 0, 'f', 1));
        // Each pair is compared once, since `j` starts after `i`.
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const Word &b = words[j];
            // The overlap is the width the two boxes share. For words at 10–20 mm and 19.9–25 mm
            // it is 20 − 19.9 = 0.1 mm, under the 0.2 mm limit, so they pass.
            if (a.page != b.page || std::abs(a.top - b.top) > 1.0)
                continue;
            // Words of one line meet at most where a blank would be.
            if (std::min(a.right, b.right) - std::max(a.left, b.left) > 0.2)
                found.append(QStringLiteral("\"%1\" runs into \"%2\" on page %3").arg(a.text, b.text).arg(a.page));
        }
    }
    return found;
}

} // namespace vadov::test
