/*
 * Turns what a user types or a card reader delivers into card searches. NormalizeCardNumber picks
 * a full-number or a short-code search according to the rules CardNumberRules::from reads from
 * settings, and builds a default short code with it. ReaderTextToCardNumber converts reader hex
 * into a 16-digit decimal number, reversing byte pairs for Mifare readers, and ParseLastCard
 * splits a stored tilde-separated record.
 */
#include "cardnumber.h"

#include "core/error.h"
#include "core/numbers.h"
#include "core/settings.h"

namespace vadov::cards {

namespace {

QString pad(const QString &text, int width)
{
    // Text already as long as width or longer comes back unchanged.
    return text.rightJustified(width, QLatin1Char('0'));
}

} // namespace

CardNumberRules CardNumberRules::from(const Settings &settings)
{
    CardNumberRules rules;
    rules.rfid = settings.Defaults.UseRFIDCards;
    rules.uniPrefix = settings.Defaults.UniCards;
    rules.uniCompany = settings.Defaults.UniCardCompanyNumber;
    rules.uniOnly = settings.Defaults.UniCardOnly;
    rules.company = settings.Defaults.CompanyNumbers;
    rules.companyPosition = settings.Defaults.CompanyNumberPosition;
    return rules;
}

std::optional<CardSearch> NormalizeCardNumber(const QString &typed, const CardNumberRules &rules)
{
    // Input beyond 16 characters is dropped; a leading A in either case is removed, and if nothing
    // remains there is no search.
    const QString t = typed.left(16);
    QString s = t;
    if (s.startsWith(QLatin1Char('A'), Qt::CaseInsensitive))
        s.remove(0, 1);
    if (s.isEmpty())
        return std::nullopt;
    const qsizetype n = s.size();
    const auto shortCode = [](QString value) { return CardSearch{CardSearch::Field::ShortCode, value, value, {}}; };
    CardSearch search;
    // RFID numbers search as typed without the A, while the text before its removal, t, is carried
    // too.
    if (rules.rfid) {
        search = {CardSearch::Field::Number, s, t, {}};
    } else if (rules.uniOnly || s.left(2) == rules.uniPrefix) {
        const QString &p = rules.uniPrefix;
        if (n <= 5) {
            // With prefix UN, company 123 and typed 42 this gives UN123/00042.
            search = shortCode(QString(p + rules.uniCompany).left(10) + QLatin1Char('/') + pad(s, 5));
        } else if (n <= 12) {
            // The prefix is removed once if present; a rest beginning with a slash gets the
            // company number put before it.
            QString rest = s.startsWith(p) && !p.isEmpty() ? s.mid(p.size()) : s;
            if (rest.startsWith(QLatin1Char('/')))
                rest = QString(rules.uniCompany + rest).left(16);
            search = shortCode(p + pad(rest, 10));
        } else {
            // Thirteen or more characters search by the full number, e.g. 1234567890123 gives the
            // short code 123456/90123.
            search = {CardSearch::Field::Number, s, s.left(6) + QLatin1Char('/') + s.right(5), {}};
        }
    } else {
        const QString &c = rules.company;
        const int width = static_cast<int>(c.size());
        // Positions count from 1; beyond the ends the text is simply shorter.
        const auto companyPart = [&](int position) { return s.mid(position > 1 ? qsizetype(position) - 1 : 0, width); };
        if (n <= 4) {
            // With company 77 and typed 5 this gives 77/0005.
            search = shortCode(c + QLatin1Char('/') + pad(s, 4));
        } else if (n <= 9) {
            // With a two-character company number, 123456 is padded to seven characters, 0123456.
            search = shortCode(pad(s, width + 5));
        } else if (n == 10) {
            const QString number = pad(s, 16);
            // A ten-character entry becomes a full 16-digit number; a company position above 3
            // falls back to 1 only in this branch.
            const int position = rules.companyPosition > 3 ? 1 : rules.companyPosition;
            search = {CardSearch::Field::Number, number, companyPart(position) + QLatin1Char('/') + s.right(4), number};
        } else {
            search = {CardSearch::Field::Number, s, companyPart(rules.companyPosition) + QLatin1Char('/') + s.right(4), {}};
        }
    }
    // Whatever branch ran, the default short code is cut to 16 characters.
    search.defaultShortCode = search.defaultShortCode.left(16);
    return search;
}

QString ReverseBytePairs(const QString &hex)
{
    QString reversed;
    // Pairs are taken from the end, so A1B2C3 becomes C3B2A1; with an odd length the first
    // character is dropped.
    for (qsizetype end = hex.size(); end >= 2; end -= 2)
        reversed += hex.mid(end - 2, 2);
    return reversed;
}

QString ReaderTextToCardNumber(const QString &text, bool mifare)
{
    QString hex = text.trimmed();
    if (mifare)
        hex = ReverseBytePairs(hex);
    // HexToNumber refuses every character that is no hexadecimal digit; longer numbers than
    // 64 bits would wrap round, so they are refused here.
    QString significant = hex;
    // The stripped copy only counts significant digits; the conversion itself reads hex.
    while (significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    const std::uint64_t number = HexToNumber(hex);
    const QString decimal = QString::number(number);
    // Seventeen significant hex digits exceed 64 bits; a value whose decimal form needs more than
    // 16 digits is refused too.
    if (significant.size() > 16 || decimal.size() > 16)
        throw ConversionError(QStringLiteral("No Hex-Number"));
    // A zero value gives an empty string rather than sixteen zeros.
    return number > 0 ? pad(decimal, 16) : QString();
}

LastCard ParseLastCard(const QString &text)
{
    LastCard card;
    // Only the first 80 characters are split; empty text gives no parts, while empty fields
    // between tildes are kept.
    if (!text.isEmpty())
        card.parts = text.left(80).split(QLatin1Char('~'), Qt::KeepEmptyParts);
    return card;
}

} // namespace vadov::cards
