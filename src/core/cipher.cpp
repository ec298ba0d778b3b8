/*
 * Implements the text cipher as Twofish in CFB-8 mode. Both the key and the IV are made in the
 * constructor, and every encryption or decryption starts again from that same IV. The byte methods
 * do the cipher work. EncryptPwd and DecryptPwd add Windows-1252 conversion and Base64, and
 * EncipherStored and DecipherStored add the "z#" stored form on top.
 */
#include "cipher.h"

#include "win1252.h"

#include <QCryptographicHash>
#include <botan/block_cipher.h>

#include <cstring>
#include <memory>

namespace vadov {

namespace {

std::unique_ptr<Botan::BlockCipher> twofish(const QByteArray &key)
{
    auto cipher = Botan::BlockCipher::create_or_throw("Twofish");
    cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
    return cipher;
}

// CFB-8: each byte encrypts the 16-byte register, takes its first byte as the key stream,
// and shifts the cipher byte into the register.
QByteArray cfb8(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt)
{
    const auto cipher = twofish(key);
    uint8_t shift[16];
    uint8_t stream[16];
    // m_iv is always the 16 bytes made in the constructor.
    std::memcpy(shift, iv.constData(), 16);
    QByteArray output(input.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < input.size(); ++i) {
        cipher->encrypt(shift, stream);
        const auto in = static_cast<uint8_t>(input[i]);
        // Only the first byte of each block encryption is used, so there is one Twofish call per
        // text byte.
        const uint8_t out = in ^ stream[0];
        output[i] = static_cast<char>(out);
        std::memmove(shift, shift + 1, 15);
        // The register always takes the cipher byte: when encrypting that is the output, and when
        // decrypting it is the input. This is why one function serves both directions.
        shift[15] = encrypt ? out : in;
    }
    return output;
}

} // namespace

TextCipher::TextCipher(const QString &passPhrase)
{
    m_key = QCryptographicHash::hash(ToWin1252(passPhrase), QCryptographicHash::Sha1);
    // The 20-byte SHA-1 digest plus 4 zero bytes gives the 24-byte key.
    m_key.append(4, '\0');
    const auto cipher = twofish(m_key);
    uint8_t zero[16] = {};
    uint8_t iv[16];
    cipher->encrypt(zero, iv);
    m_iv = QByteArray(reinterpret_cast<const char *>(iv), 16);
}

QByteArray TextCipher::encryptBytes(const QByteArray &plain) const
{
    return cfb8(m_key, m_iv, plain, true);
}

QByteArray TextCipher::decryptBytes(const QByteArray &cipher) const
{
    return cfb8(m_key, m_iv, cipher, false);
}

QString TextCipher::EncryptPwd(const QString &plain) const
{
    return QString::fromLatin1(encryptBytes(ToWin1252(plain)).toBase64());
}

QString TextCipher::DecryptPwd(const QString &text) const
{
    const QByteArray ascii = text.toLatin1();
    // AbortOnBase64DecodingErrors makes bad characters fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() != ascii.size())
        throw CipherError(QStringLiteral("The enciphered text is not valid Base64."));
    return FromWin1252(decryptBytes(*decoded));
}

} // namespace vadov

namespace vadov {

QString EncipherStored(const QString &passPhrase, const QString &plain)
{
    // Each call builds a new TextCipher, so the key and IV are derived again from the pass phrase
    // every time.
    return kEncipheredPrefix + TextCipher(passPhrase).EncryptPwd(plain);
}

QString DecipherStored(const QString &passPhrase, const QString &stored)
{
    if (!stored.startsWith(kEncipheredPrefix))
        return stored;
    // The prefix is cut off before the Base64 decoding.
    return TextCipher(passPhrase).DecryptPwd(stored.mid(kEncipheredPrefix.size()));
}

} // namespace vadov
