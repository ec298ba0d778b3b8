#include "finnishorder.h"

#include <QHash>

namespace vadov {

namespace {

// Å, Ä and Ö get keys beyond Z in their Finnish order; the key characters themselves are
// Ä (for Å), Å (for Ä) and Ö, which sort in that order by code point.
struct FoldTable {
    QString from;
    QString to;
    QHash<char16_t, char16_t> map;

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
        for (qsizetype i = 0; i < from.size(); ++i)
            map.insert(from.at(i).unicode(), to.at(i).unicode());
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
    const auto &map = table().map;
    QString result = text;
    for (QChar &c : result) {
        const auto it = map.constFind(c.unicode());
        if (it != map.cend())
            c = QChar(*it);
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
