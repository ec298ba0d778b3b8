#include "finnishorder.h"


namespace vadov {

namespace {

// Å, Ä and Ö get keys beyond Z in their Finnish order; the key characters themselves are
// Ä (for Å), Å (for Ä) and Ö, which sort in that order by code point.
struct FoldTable {
    QString from;
    QString to;
    // Every folded character lies below U+0180: a direct table, as a key is folded for
    // every row a cursor reads.
    static constexpr char16_t kLimit = 0x180;
    char16_t map[kLimit];

    FoldTable()
    {
        auto add = [this](const QString &letters, QChar key) {
            for (const QChar c : letters) {
                from.append(c);
                to.append(key);
            }
        };
        for (char c = 'a'; c <= 'z'; ++c)
            add(QString(QLatin1Char(c)), QLatin1Char(c - 'a' + 'A'));
        add(QStringLiteral("åÅ"), QChar(0x00C4));
        add(QStringLiteral("äÄæÆ"), QChar(0x00C5));
        add(QStringLiteral("öÖøØ"), QChar(0x00D6));
        add(QStringLiteral("üÜýÿÝŸ"), QLatin1Char('Y'));
        add(QStringLiteral("àáâãÀÁÂÃ"), QLatin1Char('A'));
        add(QStringLiteral("çÇ"), QLatin1Char('C'));
        add(QStringLiteral("èéêëÈÉÊË"), QLatin1Char('E'));
        add(QStringLiteral("ìíîïÌÍÎÏ"), QLatin1Char('I'));
        add(QStringLiteral("ñÑ"), QLatin1Char('N'));
        add(QStringLiteral("òóôõÒÓÔÕ"), QLatin1Char('O'));
        add(QStringLiteral("ùúûÙÚÛ"), QLatin1Char('U'));
        add(QStringLiteral("šŠ"), QLatin1Char('S'));
        add(QStringLiteral("žŽ"), QLatin1Char('Z'));
        for (char16_t c = 0; c < kLimit; ++c)
            map[c] = c;
        for (qsizetype i = 0; i < from.size(); ++i) {
            Q_ASSERT(from.at(i).unicode() < kLimit);
            map[from.at(i).unicode()] = to.at(i).unicode();
        }
    }
};

const FoldTable &table()
{
    static const FoldTable t;
    return t;
}

} // namespace

QString FinnishFold(const QString &text)
{
    const FoldTable &t = table();
    const qsizetype size = text.size();
    const QChar *in = text.constData();
    // Most keys are already folded (codes, numbers): those are shared, not copied.
    qsizetype first = 0;
    while (first < size && (in[first].unicode() >= FoldTable::kLimit || t.map[in[first].unicode()] == in[first].unicode()))
        ++first;
    if (first == size)
        return text;
    QString result = text;
    QChar *out = result.data();
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = out[i].unicode();
        if (c < FoldTable::kLimit)
            out[i] = QChar(t.map[c]);
    }
    return result;
}

const QString &FoldFrom()
{
    return table().from;
}

const QString &FoldTo()
{
    return table().to;
}

} // namespace vadov
