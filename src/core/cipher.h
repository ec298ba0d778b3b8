#pragma once

#include "error.h"

#include <QByteArray>
#include <QString>

// The cipher shared by stored passwords, the database key in the settings file and the
// message-server lines of every program of the family:
//   key  = SHA-1 of the pass phrase, a 160-bit Twofish key padded with zero bytes to 192 bits;
//   IV   = Twofish encryption of a zero block under that key;
//   mode = CFB with 8-bit feedback, started afresh for every text;
//   text = standard Base64 of the cipher bytes.
// Texts are enciphered as their Windows-1252 bytes.
namespace vadov {

class CipherError : public Error {
public:
    using Error::Error;
};

class TextCipher {
public:
    // The pass phrase is taken as its Windows-1252 bytes.
    explicit TextCipher(const QString &passPhrase);

    QByteArray encryptBytes(const QByteArray &plain) const;
    QByteArray decryptBytes(const QByteArray &cipher) const;

    // Base64 of the enciphered Windows-1252 bytes of plain.
    QString EncryptPwd(const QString &plain) const;
    // The reverse; throws CipherError when the text is not Base64.
    QString DecryptPwd(const QString &text) const;

private:
    QByteArray m_key; // 24 bytes
    QByteArray m_iv;  // 16 bytes
};

// The stored form of a secret: "z#" followed by the cipher text.
inline constexpr QLatin1StringView kEncipheredPrefix{"z#"};

// A secret in its stored form, and back. A stored value without the prefix is taken as it
// stands (older tools wrote secrets in plain text); a broken cipher text throws CipherError.
QString EncipherStored(const QString &passPhrase, const QString &plain);
QString DecipherStored(const QString &passPhrase, const QString &stored);

} // namespace vadov
