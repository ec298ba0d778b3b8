#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vadov {
struct Settings;
}

namespace vadov::cards {

// How this installation numbers its cards.
struct CardNumberRules {
    bool rfid = false;              // cards are read by RFID: numbers are taken as they are
    QString uniPrefix = QStringLiteral("77"); // universal cards begin with it
    QString uniCompany;             // the company number universal short codes carry
    bool uniOnly = false;           // every card is a universal one
    QString company;                // this company's number (4 or 5 characters)
    int companyPosition = 9;        // where the company number stands in a long card number

    static CardNumberRules from(const Settings &settings);
};

// What a typed or read card number is looked up by.
struct CardSearch {
    enum class Field { Number, ShortCode } field = Field::Number; // KORTTI.KorttiNro or KorttiLyh
    QString value;
    QString defaultShortCode; // a new card's short code
    QString shownNumber;      // what the number field shows instead of the text typed; empty: as typed
};

// The search for a card number as typed (up to 16 characters, an "A" in front ignored);
// none when nothing is left to search.
std::optional<CardSearch> NormalizeCardNumber(const QString &typed, const CardNumberRules &rules);

// A USB RFID reader's text (hexadecimal; Mifare readers give the bytes in reverse order) as
// the card number: the decimal value, padded with "0" to 16 digits; empty for 0. Throws
// ConversionError("No Hex-Number") for any other character and for a number that is longer
// than 64 bits or than the 16 digits of a card number.
QString ReaderTextToCardNumber(const QString &text, bool mifare);

// The Mifare byte order turned round: pairs taken from the end; a single character left over
// at the front is dropped.
QString ReverseBytePairs(const QString &hex);

// The card swiped last at the gates, as the access-control programs leave it: short code,
// card number and place separated by "~".
struct LastCard {
    QStringList parts; // empty parts kept
    bool hasShortCode() const { return parts.size() > 2; }
    QString shortCode() const { return parts.value(0); }
    QString number() const { return parts.value(1); }
    QString place() const { return parts.value(2).left(5); }
};
LastCard ParseLastCard(const QString &text);

} // namespace vadov::cards
