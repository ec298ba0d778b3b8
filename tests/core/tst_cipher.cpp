/*
 * Checks TextCipher against recorded answers read from a file, checks Botan's Twofish block cipher
 * against fixed hex triples, and checks that text passwords go through Windows-1252 bytes and come
 * back as Base64. Qt Test runs knownAnswers once per row filled in by knownAnswers_data, and runs
 * invalidBase64IsAnError the same way. Each test builds its own TextCipher, so no state carries
 * from one test to the next.
 */
#include "core/cipher.h"
#include "core/win1252.h"

#include <QtTest>
#include <botan/block_cipher.h>

using namespace vadov;

namespace {

const QString kTestPhrase = QStringLiteral("TestPassPhrase-0123456789.,;");

// When VADOV_TESTDATA is unset the path becomes "/cipher-vectors.txt", and the open in
// knownAnswers_data fails with this path as its message.
QString vectorsPath()
{
    return qEnvironmentVariable("VADOV_TESTDATA") + QStringLiteral("/cipher-vectors.txt");
}

// Most row names are themselves the plain text, but a few names stand for built bytes. For
// example, "len255" repeats A to Z and is cut at 255 bytes, so it ends at index 254, 254 % 26 =
// 20, which is 'U'.
QByteArray plainOf(const QByteArray &name)
{
    QByteArray bytes;
    if (name == "empty")
        return bytes;
    if (name == "len255") {
        for (int i = 0; i < 255; ++i)
            bytes.append(static_cast<char>('A' + i % 26));
        return bytes;
    }
    if (name == "bytes80toFF" || name == "bytes00toFF") {
        // Both names run up to and including 0xFF, so "bytes80toFF" gives 128 bytes and
        // "bytes00toFF" gives 256.
        for (int i = name == "bytes80toFF" ? 0x80 : 0; i <= 0xFF; ++i)
            bytes.append(static_cast<char>(i));
        return bytes;
    }
    return name;
}

} // namespace

class TstCipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownAnswers_data();
    void knownAnswers();
    void twofishKnownAnswers();
    void textsGoAsWindows1252();
    void invalidBase64IsAnError_data();
    void invalidBase64IsAnError();
};

void TstCipher::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("base64");
    QFile file(vectorsPath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(vectorsPath()));
    int rows = 0;
    while (!file.atEnd()) {
        // chopped(1) drops the newline, and each line holds a row name and its Base64 answer
        // separated by a tab.
        const QByteArray line = file.readLine().chopped(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split('\t');
        // If a line has no tab, parts.value(1) gives an empty array, so that row expects an empty
        // answer.
        QTest::newRow(parts[0].constData()) << plainOf(parts[0]) << parts.value(1);
        ++rows;
    }
    // A lost or added vector line fails here rather than quietly changing how many cases run.
    QCOMPARE(rows, 7);
}

void TstCipher::knownAnswers()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, base64);
    const TextCipher cipher(kTestPhrase);
    QCOMPARE(cipher.encryptBytes(plain).toBase64(), base64);
    QCOMPARE(cipher.decryptBytes(QByteArray::fromBase64(base64)), plain);
    // The cipher starts afresh for every text: the same text twice gives the same answer.
    QCOMPARE(cipher.encryptBytes(plain).toBase64(), base64);
    // DecryptPwd takes the Base64 as text and must return the plain bytes read as Windows-1252.
    QCOMPARE(cipher.DecryptPwd(QString::fromLatin1(base64)), FromWin1252(plain));
}

void TstCipher::twofishKnownAnswers()
{
    struct Kat {
        const char *key, *plain, *cipher;
    };
    // Each key is 48 hex digits (24 bytes) and each block is 32 hex digits, which is one 16-byte
    // block.
    const Kat kats[] = {
        {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
         "EFA71F788965BD4453F860178FC19101"},
        {"FB66522C332FCC4C042ABE32FA9E902FDEA4F3DA75EC7A8E", "F0AB73301125FA21EF70BE5385FB76B6",
         "E75449212BEEF9F4A390BD860A640941"},
        {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
         "CFD1D2E5A9BE9CDF501F13B892BD2248"},
    };
    for (const Kat &kat : kats) {
        const QByteArray key = QByteArray::fromHex(kat.key);
        QByteArray block = QByteArray::fromHex(kat.plain);
        auto cipher = Botan::BlockCipher::create_or_throw("Twofish");
        cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), key.size());
        // Encrypts exactly one block in place, overwriting block.
        cipher->encrypt(reinterpret_cast<uint8_t *>(block.data()));
        // toHex gives lower case, so the result is upper-cased to match the table.
        QCOMPARE(block.toHex().toUpper(), QByteArray(kat.cipher));
    }
}

void TstCipher::textsGoAsWindows1252()
{
    const TextCipher cipher(kTestPhrase);
    const QString text = QStringLiteral("Hyvää päivää €");
    // Ties the text API to the byte API: EncryptPwd must equal the Latin-1 reading of the Base64
    // of encryptBytes over the Windows-1252 bytes.
    QCOMPARE(cipher.EncryptPwd(text), QString::fromLatin1(cipher.encryptBytes(ToWin1252(text)).toBase64()));
    QCOMPARE(cipher.DecryptPwd(cipher.EncryptPwd(text)), text);
    // A different pass phrase must give a different ciphertext for the same text.
    QVERIFY(TextCipher(QStringLiteral("other")).EncryptPwd(text) != cipher.EncryptPwd(text));
}

void TstCipher::invalidBase64IsAnError_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bad character") << "Tn*7";
    QTest::newRow("non-latin") << "Tnm7ä";
    QTest::newRow("broken padding") << "T=g=";
}

void TstCipher::invalidBase64IsAnError()
{
    QFETCH(QString, text);
    // Each bad input must throw CipherError instead of returning some decoded text.
    QVERIFY_THROWS_EXCEPTION(CipherError, TextCipher(kTestPhrase).DecryptPwd(text));
}

QTEST_APPLESS_MAIN(TstCipher)
#include "tst_cipher.moc"
