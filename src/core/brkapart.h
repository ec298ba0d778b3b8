#pragma once

#include <QString>
#include <QStringList>

namespace vadov {

// Splits a text at a separator of one or more characters. A trailing separator always
// yields a final (empty) piece when empty pieces are kept; the empty text gives one empty
// piece. With empty pieces dropped those give nothing.
class TBrkApart {
public:
    QString BaseString;
    QString BreakString;
    bool AllowEmptyString = false;
    QStringList StringList;

    void BreakApart();
};

// The same as a function, for callers that need only the pieces.
QStringList BreakApart(const QString &text, const QString &separator, bool allowEmpty);

} // namespace vadov
