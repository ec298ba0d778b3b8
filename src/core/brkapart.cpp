/*
 * Splits a text into the pieces between occurrences of a separator, either as a free function or
 * through TBrkApart's fields.
 */
#include "brkapart.h"

namespace vadov {

QStringList BreakApart(const QString &text, const QString &separator, bool allowEmpty)
{
    QStringList pieces;
    qsizetype from = 0;
    for (;;) {
        // An empty separator never matches, so the whole text is one piece. "a;;b" with ";" gives
        // "a", "", "b", or "a", "b" when empty pieces are dropped.
        const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, from);
        const QString piece = at < 0 ? text.mid(from) : text.mid(from, at - from);
        if (!piece.isEmpty() || allowEmpty)
            pieces.append(piece);
        if (at < 0)
            break;
        from = at + separator.size();
    }
    return pieces;
}

void TBrkApart::BreakApart()
{
    StringList = vadov::BreakApart(BaseString, BreakString, AllowEmptyString);
}

} // namespace vadov
