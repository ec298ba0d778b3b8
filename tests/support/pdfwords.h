#pragma once

#include "reports/banded.h"

#include <QList>
#include <QStringList>

namespace vadov::test {

// A word of a PDF page and where it stands, in millimetres from the page's top left corner.
struct Word {
    int page;
    double left, top, right;
    QString text;
};

// The words of a layout written as PDF, read back with poppler's pdftotext.
QList<Word> wordsOf(const reports::Layout &layout);
// The texts of the words (of one page, or of all with page 0).
QStringList textsOf(const QList<Word> &words, int page = 0);
// The words put back into lines: those of one page and height, left to right.
QStringList linesOf(QList<Word> words);
// Words that run into each other on a line, or out of the page's printable width (margins of
// `margin` mm): a description of each, none when the page reads clean.
QStringList collisionsOf(const QList<Word> &words, double pageWidth = 210, double margin = 10);

} // namespace vadov::test
