/*
 * Builds, signs, checks and stores each till's hash chain of receipt entries. Each entry's content
 * becomes one canonical line-based byte form (CanonicalBytes), and ParseChainBytes takes back only
 * bytes that write out the same way. The bytes are signed with the till's Ed25519 key, and the
 * entry is named by the SHA-256 of bytes plus signature, a hash the next entry carries as its
 * prev. ChainWriter loads or makes the key file, finds the chain head in the database and stores
 * Start, Restart, Key and Receipt entries in order; it can also sign the next receipt early on one
 * worker thread. Pushing copies entries to another database only after checkContinues has matched
 * each one's seq, link and key against that database's head, and a process-wide cache keyed by
 * hash saves parsing recent entries again.
 */
#include "receiptchain.h"

#include "store/schema.h"
#include "store/sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <unistd.h>

#include <botan/auto_rng.h>
#include <botan/data_src.h>
#include <botan/ed25519.h>
#include <botan/hash.h>
#include <botan/pkcs8.h>
#include <botan/pubkey.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace vadov::till {

namespace {

// The first line of every entry's bytes: ParseChainBytes refuses bytes whose first line is
// anything else.
const QByteArray kMagic = QByteArrayLiteral("vadov-receipt-chain 1");
// Names looked up with store::FindTable: the entries table, and the table of keys that insertEntry
// fills for every non-receipt entry.
const QString kEntries = QStringLiteral("KASKETJU");
const QString kKeys = QStringLiteral("KASAVAIN");

// The refusal reason used wherever the stored chain starts or goes on under a key this writer
// cannot follow.
QString ownedElsewhere()
{
    return QStringLiteral("tietokannassa on jo kassan ketju toisen työaseman avaimella");
}

// Rounds to the nearest cent, so 19.9 gives 1990 even when the floating product lands just below
// it.
qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

// UTF-8, then percent-encoded, so ';', '=' and line feeds inside a text become escapes and can't
// break a line or the ';' split of a row.
QByteArray text(const QString &value)
{
    return value.toUtf8().toPercentEncoding();
}

// Plain decimal with no leading zeros or sign for positive values; any other spelling fails the
// canonical comparison at the end of parsing.
QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Exactly 64 lowercase hex digits, the form toHex gives for 32 bytes; uppercase digits are
// refused.
bool isHex64(const QByteArray &value)
{
    if (value.size() != 64)
        return false;
    for (const char c : value) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Reads the lines of canonical bytes in their one order.
class LineReader {
public:
    // Splitting bytes that end in '\n' leaves an empty last element: "a\nb\n" gives "a", "b" and
    // "", which is why atEnd stops one short of the list's size.
    explicit LineReader(const QByteArray &bytes) : m_lines(bytes.split('\n')) {}

    bool atEnd() const { return m_at + 1 >= m_lines.size(); } // the bytes end with a newline
    // The part of the next line before its first '='; empty at the end or when the line has no
    // '='.
    QByteArray peekName() const
    {
        if (atEnd())
            return {};
        const QByteArray &line = m_lines[m_at];
        const qsizetype eq = line.indexOf('=');
        return eq < 0 ? QByteArray() : line.left(eq);
    }
    // Consumes a line only when its name matches exactly, so a failed take leaves the position
    // unchanged and repeated fields such as row can be probed in a loop.
    std::optional<QByteArray> take(const char *name)
    {
        if (atEnd() || peekName() != name)
            return std::nullopt;
        const QByteArray &line = m_lines[m_at++];
        return line.mid(line.indexOf('=') + 1);
    }
    // The whole next line, with no name split off; used for the magic line.
    std::optional<QByteArray> takeLine()
    {
        if (atEnd())
            return std::nullopt;
        return m_lines[m_at++];
    }

private:
    QList<QByteArray> m_lines;
    // Index of the next unread line.
    qsizetype m_at = 0;
};

// Nothing when the field was missing or doesn't read as a 64-bit integer. Spellings that read but
// aren't canonical are left to the final byte comparison.
std::optional<qint64> integer(const std::optional<QByteArray> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The fields of a "row" or "vat" value: text first, then `count - 1` integers, except the text
// at `textAt` (nothing when the count is wrong or an integer cannot be read).
std::optional<QList<qint64>> fieldsOf(const QByteArray &value, int count, int textAt, QList<QByteArray> *texts)
{
    const QList<QByteArray> f = value.split(';');
    if (f.size() != count)
        return std::nullopt;
    QList<qint64> numbers;
    // A row "A1;2;150;V;2400;300" with count 6 and textAt 3: i=1..5 give 2, 150, the text V, 2400
    // and 300, so numbers is {2,150,2400,300} and texts ends as {A1,V}. For vat, textAt 0 never
    // matches, so only the first field is text.
    for (int i = 1; i < count; ++i) {
        if (i == textAt) {
            texts->append(f[i]);
            continue;
        }
        const auto n = integer(f[i]);
        if (!n)
            return std::nullopt;
        numbers.append(*n);
    }
    // Prepended after the loop, so texts[0] is always the leading code and texts[1] the field at
    // textAt.
    texts->prepend(f[0]);
    return numbers;
}

// Reverses text(): percent escapes back to bytes, then UTF-8 to a string.
QString decoded(const QByteArray &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

} // namespace

// The names written in the kind line; ParseChainBytes maps them back by comparing against this
// function, and a value outside the four gives an empty name.
QString ChainKindName(ChainKind kind)
{
    switch (kind) {
    case ChainKind::Start:
        return QStringLiteral("start");
    case ChainKind::Receipt:
        return QStringLiteral("receipt");
    case ChainKind::Key:
        return QStringLiteral("key");
    case ChainKind::Restart:
        return QStringLiteral("restart");
    }
    return {};
}

namespace {

// An entry's moment as its bytes write it: "yyyy-MM-ddTHH:mm:ssZ", UTC.
QByteArray momentText(const QDateTime &utc)
{
    // Seconds only: milliseconds are dropped, and each field is zero-padded to its width.
    const QDate d = utc.date();
    const QTime t = utc.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QByteArray(text);
}

// The moment of that text; invalid for any other text. (The canonical check that follows
// reading refuses the forms that read but are not written so, such as a year below 1000.)
QDateTime momentFrom(const QByteArray &text)
{
    // Template of the only form taken: each 'd' stands for one digit, and every other character
    // must match exactly.
    static constexpr char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
    // Twenty characters, the template's length without its terminating zero.
    if (text.size() != qsizetype(sizeof kForm - 1))
        return {};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == 'd' ? !digit : text[i] != kForm[i])
            return {};
    }
    const auto number = [&](int from, int digits) {
        int n = 0;
        for (int i = from; i < from + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    // Fixed offsets into the template: year at 0..3, month 5..6, day 8..9, hour 11..12, minute
    // 14..15, second 17..18.
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // Digits that form no calendar day or clock time, such as month 13 or hour 24, give an invalid
    // moment.
    if (!day.isValid() || !time.isValid())
        return {};
    // Read as UTC, as the trailing Z says; the local offset travels separately in the offset line.
    return QDateTime(day, time, Qt::UTC);
}

} // namespace

// Writes the fields in one fixed order: magic, the head (kind, till, seq, prev, key, moment,
// offset), the kind's own fields, then the running totals. prev, key and newKey go in as given,
// and the moment is converted to UTC first. The signature and hash cover exactly these bytes, so
// any change of order or spelling here changes every hash.
QByteArray CanonicalBytes(const ChainContent &c)
{
    QByteArray b;
    b.reserve(512 + 80 * c.rows.size());
    const auto line = [&b](const char *name, const QByteArray &value) {
        b += name;
        b += '=';
        b += value;
        b += '\n';
    };
    b += kMagic;
    b += '\n';
    line("kind", ChainKindName(c.kind).toLatin1());
    line("till", number(c.till));
    line("seq", number(c.seq));
    line("prev", c.prev);
    line("key", c.key);
    line("moment", momentText(c.moment.toUTC()));
    line("offset", number(c.offsetMinutes));
    switch (c.kind) {
    case ChainKind::Start:
        line("before", number(c.before));
        break;
    case ChainKind::Receipt:
        line("number", number(c.number));
        line("seller", text(c.seller));
        line("customer", text(c.customer));
        // Rows and VAT lines keep their list order; reordering them gives other bytes and so
        // another signature.
        for (const ChainRow &r : c.rows)
            line("row", text(r.code) + ';' + number(r.quantity) + ';' + number(r.unitCents) + ';' + text(r.vatCode) + ';'
                            + number(r.rateBasisPoints) + ';' + number(r.sumCents));
        for (const ChainVat &v : c.vat)
            line("vat", text(v.code) + ';' + number(v.rateBasisPoints) + ';' + number(v.netCents) + ';' + number(v.vatCents) + ';'
                            + number(v.grossCents));
        line("payment", number(c.payment));
        line("total", number(c.total));
        break;
    case ChainKind::Key:
        line("newkey", c.newKey);
        break;
    case ChainKind::Restart:
        break;
    }
    // Every kind, even Restart and Key, carries the running totals so that any entry can serve as
    // a head.
    line("gross", number(c.totals.gross));
    line("absgross", number(c.totals.absoluteGross));
    line("count", number(c.totals.count));
    return b;
}

// Returns the content only for bytes that are exactly what CanonicalBytes would write for it;
// otherwise nothing, with the reason put into why when why is non-null.
std::optional<ChainContent> ParseChainBytes(const QByteArray &bytes, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<ChainContent> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // LineReader relies on this final line feed to treat its empty last element as the end.
    if (!bytes.endsWith('\n'))
        return refuse(QStringLiteral("the bytes do not end with a line feed"));
    LineReader in(bytes);
    if (in.takeLine() != kMagic)
        return refuse(QStringLiteral("not an entry of format 1"));
    ChainContent c;
    const std::optional<QByteArray> kind = in.take("kind");
    if (!kind)
        return refuse(QStringLiteral("no kind"));
    bool known = false;
    // Compared against all four names; exactly one can match.
    for (const ChainKind k : {ChainKind::Start, ChainKind::Receipt, ChainKind::Key, ChainKind::Restart}) {
        if (*kind == ChainKindName(k).toLatin1()) {
            c.kind = k;
            known = true;
        }
    }
    if (!known)
        return refuse(QStringLiteral("unknown kind"));
    const auto till = integer(in.take("till"));
    const auto seq = integer(in.take("seq"));
    const auto prev = in.take("prev");
    const auto key = in.take("key");
    const auto moment = in.take("moment");
    const auto offset = integer(in.take("offset"));
    if (!till || !seq || !prev || !key || !moment || !offset)
        return refuse(QStringLiteral("a field of the head is missing"));
    // Till 1..32767, seq at least 1, prev and key as 64 lowercase hex digits, and an offset of at
    // most a day either side of UTC.
    if (*till < 1 || *till > 32767 || *seq < 1 || !isHex64(*prev) || !isHex64(*key) || std::abs(*offset) > 24 * 60)
        return refuse(QStringLiteral("a field of the head is out of its range"));
    c.till = static_cast<int>(*till);
    c.seq = *seq;
    c.prev = *prev;
    c.key = *key;
    c.offsetMinutes = static_cast<int>(*offset);
    c.moment = momentFrom(*moment);
    if (!c.moment.isValid())
        return refuse(QStringLiteral("the moment cannot be read"));
    switch (c.kind) {
    case ChainKind::Start: {
        const auto before = integer(in.take("before"));
        if (!before || *before < 0)
            return refuse(QStringLiteral("no receipt number before the chain"));
        c.before = static_cast<int>(*before);
        break;
    }
    case ChainKind::Receipt: {
        const auto receipt = integer(in.take("number"));
        const auto seller = in.take("seller");
        const auto customer = in.take("customer");
        if (!receipt || *receipt < 1 || !seller || !customer)
            return refuse(QStringLiteral("the receipt's number, seller or customer is missing"));
        c.number = static_cast<int>(*receipt);
        c.seller = decoded(*seller);
        c.customer = decoded(*customer);
        // Rows are read while the next line is named row; the first other line ends the loop, so a
        // row placed after the VAT lines leaves payment unreadable and the bytes are refused.
        while (const auto row = in.take("row")) {
            QList<QByteArray> texts;
            const auto n = fieldsOf(*row, 6, 3, &texts); // code;quantity;unit;vatcode;rate;sum
            if (!n)
                return refuse(QStringLiteral("a row cannot be read"));
            // texts[0] is the code and texts[1] the VAT code; the numbers are quantity, unit
            // cents, rate in basis points and sum cents.
            c.rows.append({decoded(texts[0]), n->at(0), n->at(1), decoded(texts[1]), n->at(2), n->at(3)});
        }
        while (const auto vat = in.take("vat")) {
            QList<QByteArray> texts;
            const auto n = fieldsOf(*vat, 5, 0, &texts); // vatcode;rate;net;vat;gross
            if (!n)
                return refuse(QStringLiteral("a VAT line cannot be read"));
            c.vat.append({decoded(texts[0]), n->at(0), n->at(1), n->at(2), n->at(3)});
        }
        const auto payment = integer(in.take("payment"));
        const auto total = integer(in.take("total"));
        // The payment must be 0..4; the total may be negative.
        if (!payment || *payment < 0 || *payment > 4 || !total)
            return refuse(QStringLiteral("the payment or the total is missing"));
        c.payment = static_cast<int>(*payment);
        c.total = *total;
        break;
    }
    case ChainKind::Key: {
        const auto newKey = in.take("newkey");
        if (!newKey || !isHex64(*newKey))
            return refuse(QStringLiteral("the new key is missing"));
        c.newKey = *newKey;
        break;
    }
    case ChainKind::Restart:
        break;
    }
    const auto gross = integer(in.take("gross"));
    const auto absoluteGross = integer(in.take("absgross"));
    const auto count = integer(in.take("count"));
    if (!gross || !absoluteGross || !count)
        return refuse(QStringLiteral("the perpetual totals are missing"));
    c.totals = {*gross, *absoluteGross, *count};
    // Anything but the final empty element left over means extra lines.
    if (!in.atEnd())
        return refuse(QStringLiteral("a line follows the totals"));
    // One way to write each entry: anything else (a leading zero, a lowercase escape, a
    // character left unescaped) is not what the till signed as canonical.
    if (CanonicalBytes(c) != bytes)
        return refuse(QStringLiteral("the bytes are not canonical"));
    return c;
}

namespace {

// An entry's moment: the till's local time in whole seconds, kept as UTC and its offset.
void setMoment(ChainContent &c, const QDateTime &local)
{
    const QDateTime whole(local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second()));
    c.offsetMinutes = whole.offsetFromUtc() / 60;
    c.moment = whole.toUTC();
}

} // namespace

// Fills everything but seq, prev and totals, which receiptAfter sets from the head. A receipt with
// no valid time is given midnight, and seller and customer numbers are trimmed.
ChainContent ReceiptContent(const SavedReceipt &saved, const QByteArray &key)
{
    ChainContent c;
    c.kind = ChainKind::Receipt;
    c.till = saved.till;
    c.key = key;
    setMoment(c, QDateTime(saved.date, saved.time.isValid() ? saved.time : QTime(0, 0)));
    c.number = saved.number;
    c.seller = saved.sellerNumber.trimmed();
    c.customer = saved.customer.number.trimmed();
    c.payment = static_cast<int>(saved.payment);
    c.total = cents(saved.total);
    // Percent to basis points: 24.0 gives 2400. A row whose VAT code isn't in the summary gets
    // rate 0 from value().
    QHash<QString, qint64> rates;
    for (const VatSummaryEntry &v : saved.vatSummary.entries())
        rates.insert(v.code, std::llround(v.percent * 100.0));
    for (const ReceiptRow &row : saved.rows)
        c.rows.append({row.code, row.quantity, cents(row.unitPrice), row.vatCode, rates.value(row.vatCode), cents(row.total)});
    // The breakdown by code in order of first appearance; the gross from the rows' cents, so
    // that it adds up exactly, and the net the rest of it.
    for (const VatSummaryEntry &v : saved.vatSummary.entries()) {
        // Example: rows of 300 and 200 cents with the entry's code and VAT of 97 cents give gross
        // 500 and net 403.
        ChainVat line{v.code, std::llround(v.percent * 100.0), 0, cents(v.vat), 0};
        for (const ChainRow &row : std::as_const(c.rows)) {
            if (row.vatCode == v.code)
                line.grossCents += row.sumCents;
        }
        line.netCents = line.grossCents - line.vatCents;
        c.vat.append(line);
    }
    return c;
}

// SHA-256 over the bytes and then the signature, as 64 lowercase hex digits, the form isHex64 and
// the prev field expect. final() resets the hasher, so each thread's one instance serves every
// call.
QByteArray EntryHash(const QByteArray &bytes, const QByteArray &signature)
{
    // Botan's SHA-256 uses the processor's own instructions where it has them: a year's
    // verification hashes a million entries.
    thread_local const std::unique_ptr<Botan::HashFunction> sha256 = Botan::HashFunction::create_or_throw("SHA-256");
    sha256->update(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    sha256->update(reinterpret_cast<const uint8_t *>(signature.constData()), static_cast<size_t>(signature.size()));
    QByteArray digest(static_cast<qsizetype>(sha256->output_length()), Qt::Uninitialized);
    sha256->final(reinterpret_cast<uint8_t *>(digest.data()));
    return digest.toHex();
}

// The prev of a chain's Start entry, and the only prev checkContinues accepts when the database
// has no head.
QByteArray ZeroHash()
{
    return QByteArray(64, '0');
}

// ---------------------------------------------------------------------------------------------

struct TillKey::Private {
    // Shared through a const shared_ptr, so copies of a TillKey, such as the one captured for
    // signing ahead, all use one key object.
    std::unique_ptr<Botan::Ed25519_PrivateKey> key;
};

// The 32-byte public key is read once and kept as 64 hex digits, the form chain entries name it
// by.
TillKey::TillKey(std::shared_ptr<const Private> key) : d(std::move(key))
{
    const std::vector<uint8_t> raw = d->key->get_public_key();
    m_public = QByteArray(reinterpret_cast<const char *>(raw.data()), static_cast<qsizetype>(raw.size())).toHex();
}

// The settings file's name without its last suffix plus "-till.key" in the same directory:
// "a/shop.ini" gives "a/shop-till.key".
QString TillKey::PathBeside(const QString &settingsFile)
{
    const QFileInfo settings(settingsFile);
    return settings.dir().filePath(settings.completeBaseName() + QStringLiteral("-till.key"));
}

// Nothing only when the file doesn't exist. An unreadable file, bytes Botan can't load or a key
// that isn't Ed25519 throws Error. At most 64 KiB are read.
std::optional<TillKey> TillKey::Load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Kassan avainta %1 ei voi lukea: %2").arg(path, file.errorString()));
    const QByteArray pem = file.read(64 * 1024);
    try {
        Botan::DataSource_Memory source(reinterpret_cast<const uint8_t *>(pem.constData()), static_cast<size_t>(pem.size()));
        std::unique_ptr<Botan::Private_Key> loaded = Botan::PKCS8::load_key(source);
        auto *ed = dynamic_cast<Botan::Ed25519_PrivateKey *>(loaded.get());
        if (!ed)
            throw Error(QStringLiteral("Tiedostossa %1 ei ole kassan Ed25519-avainta.").arg(path));
        auto d = std::make_shared<Private>();
        // The loaded pointer is released before Private takes the same object through the Ed25519
        // pointer, so exactly one owner deletes it; an exception before this point leaves it with
        // loaded.
        loaded.release();
        d->key.reset(ed);
        return TillKey(std::move(d));
    } catch (const Botan::Exception &e) {
        throw Error(QStringLiteral("Kassan avainta %1 ei voi lukea: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

// Refuses an existing file, so a key is never overwritten. QSaveFile writes elsewhere and puts the
// file in place only at commit.
TillKey TillKey::Make(const QString &path)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("Kassan avain %1 on jo olemassa.").arg(path));
    auto d = std::make_shared<Private>();
    Botan::AutoSeeded_RNG rng;
    d->key = std::make_unique<Botan::Ed25519_PrivateKey>(rng);
    const std::string pem = Botan::PKCS8::PEM_encode(*d->key);
    QSaveFile file(path);
    // Readable by its owner only, from the moment it exists.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(pem.data(), static_cast<qint64>(pem.size())) != static_cast<qint64>(pem.size()) || !file.commit())
        throw Error(QStringLiteral("Kassan avainta %1 ei voi tallentaa: %2").arg(path, file.errorString()));
    return TillKey(std::move(d));
}

// "Pure" signs the message itself rather than a digest of it; the result is the 64-byte Ed25519
// signature.
QByteArray TillKey::sign(const QByteArray &message) const
{
    // Ed25519 signs without chance; the interface asks for a generator all the same.
    thread_local Botan::AutoSeeded_RNG rng;
    Botan::PK_Signer signer(*d->key, rng, "Pure");
    const std::vector<uint8_t> signature =
        signer.sign_message(reinterpret_cast<const uint8_t *>(message.constData()), static_cast<size_t>(message.size()), rng);
    return QByteArray(reinterpret_cast<const char *>(signature.data()), static_cast<qsizetype>(signature.size()));
}

// False for a key that isn't 64 lowercase hex digits, for a signature that isn't 64 bytes, and for
// anything Botan throws on. A key that fails to load isn't cached, so it is tried again at its
// next use.
bool SignatureValid(const QByteArray &publicKeyHex, const QByteArray &message, const QByteArray &signature)
{
    if (!isHex64(publicKeyHex) || signature.size() != 64)
        return false;
    // One verifier per key: a year's chain has a handful of keys.
    thread_local QHash<QByteArray, std::shared_ptr<Botan::PK_Verifier>> verifiers;
    // Holds each key object for as long as its verifier stays cached.
    thread_local QHash<QByteArray, std::shared_ptr<Botan::Ed25519_PublicKey>> keys;
    std::shared_ptr<Botan::PK_Verifier> verifier = verifiers.value(publicKeyHex);
    if (!verifier) {
        try {
            const QByteArray raw = QByteArray::fromHex(publicKeyHex);
            auto key = std::make_shared<Botan::Ed25519_PublicKey>(std::vector<uint8_t>(raw.begin(), raw.end()));
            verifier = std::make_shared<Botan::PK_Verifier>(*key, "Pure");
            keys.insert(publicKeyHex, key);
            verifiers.insert(publicKeyHex, verifier);
        } catch (const Botan::Exception &) {
            return false;
        }
    }
    try {
        return verifier->verify_message(reinterpret_cast<const uint8_t *>(message.constData()), static_cast<size_t>(message.size()),
                                        reinterpret_cast<const uint8_t *>(signature.constData()), static_cast<size_t>(signature.size()));
    } catch (const Botan::Exception &) {
        return false;
    }
}

// SHA-256 of the raw public key; its first 16 hex digits shown as four groups of four, such as
// "0123 4567 89ab cdef".
QString KeyFingerprint(const QByteArray &publicKeyHex)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromHex(publicKeyHex), QCryptographicHash::Sha256).toHex().left(16);
    return QString::fromLatin1(digest.left(4) + ' ' + digest.mid(4, 4) + ' ' + digest.mid(8, 4) + ' ' + digest.mid(12, 4));
}

// ---------------------------------------------------------------------------------------------

namespace {

// Dereferenced without a check: the schema must define this table.
const store::TableDef &entriesTable()
{
    return *store::FindTable(kEntries);
}

QString column(const store::TableDef &t, const char *name)
{
    return store::ColumnSql(t.fields[t.fieldIndex(QString::fromLatin1(name))]);
}

// A field's key column: the one its indexes are built on, and so the one to seek by.
QString keyColumn(const store::TableDef &t, const char *name)
{
    return store::KeyColumnSql(t.fields[t.fieldIndex(QString::fromLatin1(name))]);
}

// Seven columns in this order: entryOf reads them by index 0..6 and insertEntry binds its seven
// values in the same order.
QString entryColumns()
{
    const store::TableDef &t = entriesTable();
    return QStringList{column(t, "KassaNo"), column(t, "Seq"), column(t, "Laji"), column(t, "KNro"), column(t, "Tavut"),
                       column(t, "Allekirjoitus"), column(t, "Tiiviste")}
        .join(QStringLiteral(", "));
}

// The kind is stored as the enum's integer and the hash as text.
ChainEntry entryOf(store::SqlResult &row)
{
    ChainEntry e;
    e.till = row.value(0).toInt();
    e.seq = row.value(1).toLongLong();
    e.kind = static_cast<ChainKind>(row.value(2).toInt());
    e.number = row.value(3).toInt();
    e.bytes = row.value(4).toByteArray();
    e.signature = row.value(5).toByteArray();
    e.hash = row.value(6).toString().toLatin1();
    return e;
}

// The key that signs the entries after one.
QByteArray keyAfter(const ChainContent &c)
{
    return c.kind == ChainKind::Key ? c.newKey : c.key;
}

// What the entries this process wrote or read last say, by their bytes: a till reads its
// chain's head at every receipt and pushes the entries it just wrote, and reading them again
// would cost more than signing. An entry is taken from here only when its bytes are the ones
// remembered.
class RecentContents {
public:
    static RecentContents &instance()
    {
        static RecentContents recent;
        return recent;
    }
    void remember(const ChainEntry &e, const ChainContent &c)
    {
        const std::lock_guard lock(m_mutex);
        if (m_contents.contains(e.hash))
            return;
        if (m_order.size() >= kKept)
            m_contents.remove(m_order.takeFirst());
        m_order.append(e.hash);
        m_contents.insert(e.hash, {e.bytes, c});
    }
    std::optional<ChainContent> find(const ChainEntry &e) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_contents.constFind(e.hash);
        // A hash match alone isn't enough: the stored bytes must equal the entry's too.
        if (found == m_contents.cend() || found->first != e.bytes)
            return std::nullopt;
        return found->second;
    }

private:
    static constexpr qsizetype kKept = 512;
    mutable std::mutex m_mutex;
    QHash<QByteArray, std::pair<QByteArray, ChainContent>> m_contents;
    QList<QByteArray> m_order;
};

// An entry's content: remembered, or read from its bytes (and remembered).
std::optional<ChainContent> contentOf(const ChainEntry &e, QString *why)
{
    if (std::optional<ChainContent> known = RecentContents::instance().find(e))
        return known;
    std::optional<ChainContent> c = ParseChainBytes(e.bytes, why);
    if (c)
        RecentContents::instance().remember(e, *c);
    return c;
}

// Never returns empty: an unreadable head entry throws Error with the parser's reason.
std::optional<ChainHead> headOf(const ChainEntry &e)
{
    QString why;
    const std::optional<ChainContent> c = contentOf(e, &why);
    if (!c)
        throw Error(QStringLiteral("Kassan %1 ketjun viimeistä merkintää %2 ei voi lukea: %3").arg(e.till).arg(e.seq).arg(why));
    return ChainHead{e.seq, e.hash, keyAfter(*c), c->totals};
}

// The entry, and the key a start, a new key or a restart brings, with the moment it came.
void insertEntry(store::Database &db, const ChainEntry &e, const ChainContent &content)
{
    // Built once on first use.
    static const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                      .arg(store::TableSql(entriesTable()), entryColumns());
    db.write(insert, {e.till, e.seq, static_cast<int>(e.kind), e.number, e.bytes, e.signature, QString::fromLatin1(e.hash)});
    if (content.kind == ChainKind::Receipt)
        return;
    const store::TableDef &k = *store::FindTable(kKeys);
    const QByteArray key = keyAfter(content);
    db.write(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                 .arg(store::TableSql(k), column(k, "KassaNo"), column(k, "Seq"), column(k, "Avain"), column(k, "Rekisteroity")),
             {e.till, e.seq, QString::fromLatin1(key), QDateTime::currentDateTime()});
}

} // namespace

// Issues the query and takes its result at once.
std::optional<ChainHead> ReadChainHead(store::Database &db, int till)
{
    return PendingChainHead(db, till).take();
}

namespace {

// The last entry of a till's chain: `columns` of it.
QString lastEntrySql(const QString &columns)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 DESC LIMIT 1")
        .arg(columns, store::TableSql(entriesTable()), keyColumn(entriesTable(), "KassaNo"), keyColumn(entriesTable(), "Seq"));
}

// Built once; used both by ReadChainHead and PendingChainHead.
const QString &lastEntrySql()
{
    static const QString sql = lastEntrySql(entryColumns());
    return sql;
}

} // namespace

// The query is issued here; its row is read only in take().
PendingChainHead::PendingChainHead(store::Database &db, int till) : m_row(db.send(lastEntrySql(), {till})) {}

// Empty when the till has no entries; otherwise the head of the last entry, or Error when its
// bytes can't be read.
std::optional<ChainHead> PendingChainHead::take()
{
    store::SqlResult row = m_row.take();
    if (!row.next())
        return std::nullopt;
    const ChainEntry e = entryOf(row);
    return headOf(e);
}

// The entries with afterSeq < seq <= upToSeq in ascending seq; a limit of 0 or less means all of
// them. afterSeq 4 and upToSeq 5 give seq 5 alone.
QList<ChainEntry> ReadChainEntries(store::Database &db, int till, qint64 afterSeq, qint64 upToSeq, int limit)
{
    const store::TableDef &t = entriesTable();
    auto rows = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 > ? AND %4 <= ? ORDER BY %4%5")
                            .arg(entryColumns(), store::TableSql(t), keyColumn(t, "KassaNo"), keyColumn(t, "Seq"),
                                 limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()),
                        {till, afterSeq, upToSeq});
    QList<ChainEntry> entries;
    while (rows.next())
        entries.append(entryOf(rows));
    return entries;
}

// The Receipt entry of receipt number `number`; entries of other kinds are never matched even when
// their KNro column happens to equal it.
std::optional<ChainEntry> ChainEntryOf(store::Database &db, int till, int number)
{
    const store::TableDef &t = entriesTable();
    auto row = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ?")
                           .arg(entryColumns(), store::TableSql(t), keyColumn(t, "KassaNo"), keyColumn(t, "KNro"), column(t, "Laji")),
                       {till, number, static_cast<int>(ChainKind::Receipt)});
    if (!row.next())
        return std::nullopt;
    return entryOf(row);
}

// m_till keeps the till so that callers can tell which chain refused.
ChainRefused::ChainRefused(int till, qint64 seq, const QString &why)
    : Error(QStringLiteral("Kassan %1 kuittiketju ei jatku merkinnällä %2: %3. Tarkista, ettei kahdella työasemalla ole samaa "
                           "kassanumeroa. Jos tämän työaseman avain on kadonnut, ketju jatkuu uudella avaimella komennolla "
                           "vadov-admin journal key --restart.")
                .arg(till)
                .arg(seq)
                .arg(why)),
      m_till(till)
{
}

namespace {

// Without a head, only a Start at seq 1 whose prev is the zero hash is accepted. With a head, the
// entry must not be a Start, must have seq head+1 (head 7 asks for 8), must link to the head's
// hash, and must be signed by the head's key unless it is a Restart.
void checkContinues(const std::optional<ChainHead> &head, const ChainEntry &entry, const ChainContent &content)
{
    if (!head) {
        if (content.kind != ChainKind::Start || entry.seq != 1 || content.prev != ZeroHash())
            throw ChainRefused(entry.till, entry.seq, QStringLiteral("tietokannassa ei ole kassan ketjun alkua"));
        return;
    }
    if (content.kind == ChainKind::Start)
        throw ChainRefused(entry.till, entry.seq, ownedElsewhere());
    if (entry.seq != head->seq + 1)
        throw ChainRefused(entry.till, entry.seq, QStringLiteral("tietokannan ketjun seuraava merkintä on %1").arg(head->seq + 1));
    if (content.prev != head->hash)
        throw ChainRefused(entry.till, entry.seq, QStringLiteral("edellinen merkintä ei ole tietokannan ketjun viimeinen"));
    if (content.kind != ChainKind::Restart && content.key != head->key)
        throw ChainRefused(entry.till, entry.seq, QStringLiteral("merkinnän on allekirjoittanut toinen avain"));
}

} // namespace

// Checked against the database's current head, then inserted.
void AppendChainEntry(store::Database &db, const ChainEntry &entry, const ChainContent &content)
{
    checkContinues(ReadChainHead(db, entry.till), entry, content);
    insertEntry(db, entry, content);
}

// Works out what to copy from `from` to `to` up to upToSeq, checking every entry in order before
// anything is written.
ChainEntries ChainToPush(store::Database &from, store::Database &to, int till, qint64 upToSeq, PendingChainHead *storedHead,
                         const ChainEntries *written)
{
    const std::optional<ChainHead> head = storedHead ? storedHead->take() : ReadChainHead(to, till);
    if (head && upToSeq <= head->seq) {
        // Stored already (by a save whose reply was lost), or another chain holds that place.
        const QList<ChainEntry> ours = ReadChainEntries(from, till, upToSeq - 1, upToSeq);
        const QList<ChainEntry> stored = ReadChainEntries(to, till, upToSeq - 1, upToSeq);
        if (!ours.isEmpty() && (stored.isEmpty() || stored.first().hash != ours.first().hash))
            throw ChainRefused(till, upToSeq, ownedElsewhere());
        return {};
    }
    ChainEntries entries;
    const qint64 after = head ? head->seq : 0;
    // The entries just written are taken only when they start exactly one after the destination's
    // head and are of this till; anything else reads `from` again.
    if (written && !written->isEmpty() && written->first().first.seq == after + 1 && written->first().first.till == till) {
        // What `from` holds after the head begins with the entries just written there.
        for (const auto &entry : *written)
            if (entry.first.seq <= upToSeq)
                entries.append(entry);
    } else {
        for (const ChainEntry &e : ReadChainEntries(from, till, after, upToSeq)) {
            QString why;
            const std::optional<ChainContent> content = contentOf(e, &why);
            if (!content)
                throw ChainRefused(till, e.seq, why);
            entries.append({e, *content});
        }
    }
    // The head is advanced locally after each check, so the whole run must chain from the stored
    // head; a break throws before StoreChainEntries writes anything.
    std::optional<ChainHead> at = head;
    for (const auto &[e, content] : entries) {
        checkContinues(at, e, content);
        at = ChainHead{e.seq, e.hash, keyAfter(content), content.totals};
    }
    return entries;
}

// Inserts without checking; entries are expected to come from ChainToPush.
void StoreChainEntries(store::Database &to, const ChainEntries &entries)
{
    for (const auto &[entry, content] : entries)
        insertEntry(to, entry, content);
}

void PushChain(store::Database &from, store::Database &to, int till, qint64 upToSeq, PendingChainHead *storedHead,
               const ChainEntries *written)
{
    // Checking and storing in one call.
    StoreChainEntries(to, ChainToPush(from, to, till, upToSeq, storedHead, written));
}

// The seq and the first 16 hex digits of the hash, such as "42:0123456789abcdef".
QString ChainHeadText(qint64 seq, const QByteArray &hash)
{
    return QStringLiteral("%1:%2").arg(seq).arg(QString::fromLatin1(hash.left(16)));
}

// ---------------------------------------------------------------------------------------------

// The thread that signs entries ahead, one after another. Starting a thread for each
// receipt would cost about what the signature does.
class ChainWriter::SigningThread {
public:
    using Task = std::packaged_task<std::pair<ChainEntry, ChainContent>()>;

    SigningThread() : m_thread([this] { run(); }) {}
    ~SigningThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // The future is taken before the task is moved into the queue, since the task can't be reached
    // once the worker owns it.
    std::future<std::pair<ChainEntry, ChainContent>> post(Task task)
    {
        std::future<std::pair<ChainEntry, ChainContent>> made = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return made;
    }

private:
    void run()
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                // The wait ends with an empty queue only when stopping, so the thread exits only
                // after draining the queue.
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Runs outside the lock, so posting doesn't wait for a signature in progress.
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is made
};

// The key is neither read nor made here; key() does that at first need.
ChainWriter::ChainWriter(QString keyPath) : m_keyPath(std::move(keyPath)) {}

ChainWriter::~ChainWriter() = default;

// Loads the key file at first use and makes it when missing; later calls return the same key until
// followKeyFile or adoptAnnouncedKey replaces it.
TillKey &ChainWriter::key()
{
    if (!m_key) {
        m_key = TillKey::Load(m_keyPath);
        if (!m_key)
            m_key = TillKey::Make(m_keyPath);
    }
    return *m_key;
}

namespace {

// Non-receipt entries store receipt number 0. The hash covers both bytes and signature, so the
// next entry's link also pins this signature.
ChainEntry signedEntry(const ChainContent &content, const TillKey &key)
{
    ChainEntry e;
    e.till = content.till;
    e.seq = content.seq;
    e.kind = content.kind;
    e.number = content.kind == ChainKind::Receipt ? content.number : 0;
    e.bytes = CanonicalBytes(content);
    e.signature = key.sign(e.bytes);
    e.hash = EntryHash(e.bytes, e.signature);
    return e;
}

// A receipt's content placed after `head`: its number in the chain, the link, the totals.
ChainContent receiptAfter(const ChainHead &head, ChainContent receipt)
{
    receipt.seq = head.seq + 1;
    receipt.prev = head.hash;
    receipt.totals = {head.totals.gross + receipt.total, head.totals.absoluteGross + std::llabs(receipt.total), head.totals.count + 1};
    return receipt;
}

} // namespace

// Signs with key(), which may load or make the key file.
ChainEntry ChainWriter::store(store::Database &db, ChainContent content)
{
    return keep(db, signedEntry(content, key()), content);
}

// After the insert the entry is remembered for parsing and as this till's last head, which headIn
// compares with the database. m_appended collects what the current append call stored and is
// cleared at its start.
ChainEntry ChainWriter::keep(store::Database &db, const ChainEntry &entry, const ChainContent &content)
{
    insertEntry(db, entry, content);
    m_appended.append({entry, content});
    RecentContents::instance().remember(entry, content);
    m_lastHeads.insert(entry.till, ChainHead{entry.seq, entry.hash, keyAfter(content), content.totals});
    return entry;
}

// Trusts the remembered head only when the database's last entry has the same seq and hash;
// otherwise reads and parses the last entry.
std::optional<ChainHead> ChainWriter::headIn(store::Database &db, int till)
{
    const auto last = m_lastHeads.constFind(till);
    if (last != m_lastHeads.cend()) {
        // Most often the head is the entry this writer stored last: its place and hash say
        // so, without its bytes read and taken apart.
        static const QString placeAndHash =
            lastEntrySql(QStringLiteral("%1, %2").arg(column(entriesTable(), "Seq"), column(entriesTable(), "Tiiviste")));
        store::SqlResult row = db.exec(placeAndHash, {till});
        if (row.next() && row.value(0).toLongLong() == last->seq && row.value(1).toString().toLatin1() == last->hash)
            return *last;
    }
    return ReadChainHead(db, till);
}

// Only when this writer knows the till's head and that head is signed by the loaded key; otherwise
// the receipt is signed in append. The task copies the head, the receipt and the key, so it
// doesn't touch the writer while it runs.
std::optional<EntryAhead> ChainWriter::signAhead(const SavedReceipt &saved)
{
    const auto last = m_lastHeads.constFind(saved.till);
    if (last == m_lastHeads.cend() || !m_key || last->key != m_key->publicKey())
        return std::nullopt;
    const ChainHead head = *last;
    if (!m_signing)
        m_signing = std::make_unique<SigningThread>();
    return EntryAhead(head, m_signing->post(SigningThread::Task([head, saved, key = *m_key] {
                          const ChainContent content = receiptAfter(head, ReceiptContent(saved, key.publicKey()));
                          return std::pair{signedEntry(content, key), content};
                      })));
}

namespace {

// The next entry after `head` (a chain's first when there is none), signed by `key`; its
// moment is the caller's to set.
ChainContent contentAfter(const std::optional<ChainHead> &head, ChainKind kind, int till, const QByteArray &key)
{
    ChainContent c;
    c.kind = kind;
    c.till = till;
    c.key = key;
    c.seq = head ? head->seq + 1 : 1;
    c.prev = head ? head->hash : ZeroHash();
    c.totals = head ? head->totals : ChainTotals{};
    return c;
}

} // namespace

// Takes the order: settle any announced key, find the head, refuse a chain under another key, use
// or discard a signature made ahead, add a Start or Restart when needed, then the receipt.
ChainEntry ChainWriter::append(store::Database &db, const SavedReceipt &saved, store::Database *shared, EntryAhead *ahead)
{
    m_appended.clear();
    adoptAnnouncedKey(db, saved.till);
    std::optional<ChainHead> head = headIn(db, saved.till);
    // In the shared database itself, a head neither the loaded key nor the key file signs belongs
    // to another workstation.
    if (head && !followKeyFile(head->key) && shared == &db)
        throw ChainRefused(saved.till, head->seq + 1, ownedElsewhere());
    if (!head && shared && shared != &db) {
        // Nothing of this till here: the shared database's chain of it, when there is one,
        // is this workstation's to continue only when this key signs it.
        if (const std::optional<ChainHead> stored = ReadChainHead(*shared, saved.till)) {
            if (!followKeyFile(stored->key))
                throw ChainRefused(saved.till, stored->seq + 1, ownedElsewhere());
            head = stored;
        }
    }
    const QByteArray ours = key().publicKey();
    // A signature made ahead is used only when the head is still the one it was made after and its
    // key is the current one; get() waits for the worker. Otherwise the receipt is signed again
    // here.
    if (ahead && ahead->m_made.valid() && head && *head == ahead->m_after) {
        const auto [entry, content] = ahead->m_made.get();
        if (content.key == ours)
            return keep(db, entry, content);
    }
    ChainContent receipt = ReceiptContent(saved, ours);
    const auto next = [&](ChainKind kind) {
        // Entries made for a receipt carry its moment.
        ChainContent c = contentAfter(head, kind, saved.till, ours);
        c.moment = receipt.moment;
        c.offsetMinutes = receipt.offsetMinutes;
        return c;
    };
    const auto advance = [&](const ChainEntry &e, const ChainContent &c) { head = ChainHead{e.seq, e.hash, keyAfter(c), c.totals}; };
    // No head: a Start whose before is the receipt number less one, at least 0, so first receipt
    // 101 gives before 100.
    if (!head) {
        ChainContent start = next(ChainKind::Start);
        start.before = std::max(saved.number - 1, 0);
        // Moves the head to the new entry so that the receipt links to it.
        advance(store(db, start), start);
    } else if (head->key != ours) {
        // This till's own chain, signed by a key this workstation no longer has.
        const ChainContent restart = next(ChainKind::Restart);
        advance(store(db, restart), restart);
    }
    // head holds a value here: it existed, or advance set it.
    return store(db, receiptAfter(*head, receipt));
}

// The entry is stored inside its own transaction, committed only after store returns.
ChainEntry ChainWriter::storeAlone(store::Database &db, const ChainContent &content)
{
    store::Transaction transaction(db);
    const ChainEntry e = store(db, content);
    transaction.commit();
    return e;
}

// The announced key's file: the key path with ".new" added.
QString ChainWriter::announcedPath() const
{
    return m_keyPath + QStringLiteral(".new");
}

// When a .new key file exists, it is adopted if the database's head already names it (its Key
// entry was stored), and deleted otherwise. Loading it can throw when it exists but can't be read.
void ChainWriter::adoptAnnouncedKey(store::Database &db, int till)
{
    // Looked for at every entry: asked of the system directly.
    if (m_announcedFile.isEmpty())
        m_announcedFile = QFile::encodeName(announcedPath());
    // A plain existence check, since this runs before every entry.
    if (::access(m_announcedFile.constData(), F_OK) != 0)
        return;
    const QString announced = announcedPath();
    // A new key waits beside the file: it signs from now on when its announcement was stored
    // (the program stopped before the file was replaced), and goes otherwise.
    std::optional<TillKey> next = TillKey::Load(announced);
    const std::optional<ChainHead> head = ReadChainHead(db, till);
    if (next && head && head->key == next->publicKey()) {
        // On a failed rename the key file may already hold the new key; it is followed then, and
        // Error is thrown otherwise.
        if (std::rename(QFile::encodeName(announced).constData(), QFile::encodeName(m_keyPath).constData()) != 0) {
            // The program that announced it may have put it in place meanwhile.
            if (!followKeyFile(next->publicKey()))
                throw Error(QStringLiteral("Kassan uutta avainta ei voi ottaa käyttöön: %1").arg(m_keyPath));
            return;
        }
        m_key = std::move(next);
    } else {
        QFile::remove(announced);
    }
}

// True when the loaded key is `signer`, or when the key file now holds `signer`, which then
// becomes the loaded key. On false the loaded key is left unchanged.
bool ChainWriter::followKeyFile(const QByteArray &signer)
{
    if (m_key && m_key->publicKey() == signer)
        return true;
    // Another program of this workstation (vadov-admin journal key --new) may have changed
    // the key in the file since this writer read it: the chain then names the file's key.
    std::optional<TillKey> inFile = TillKey::Load(m_keyPath);
    if (!inFile || inFile->publicKey() != signer)
        return false;
    m_key = std::move(inFile);
    return true;
}

// Needs a head signed by this writer's key. The Key entry carries the head's key as its signer and
// the new key as newKey, so after it keyAfter names the new key and the closing adoptAnnouncedKey
// moves the .new file into place.
ChainEntry ChainWriter::newKey(store::Database &db, int till, const QDateTime &now)
{
    adoptAnnouncedKey(db, till);
    const std::optional<ChainHead> head = ReadChainHead(db, till);
    if (head)
        followKeyFile(head->key);
    if (!head || head->key != key().publicKey())
        throw Error(QStringLiteral("Kassan %1 ketjua ei ole tällä avaimella: uutta avainta ei voi ilmoittaa.").arg(till));
    // The new key is written beside the current one first; the announcement is signed with
    // the current one and stored; only then does the new key replace the file. A stop between
    // the two is settled by adoptAnnouncedKey at the next entry.
    TillKey next = TillKey::Make(announcedPath());
    ChainContent c = contentAfter(head, ChainKind::Key, till, head->key);
    setMoment(c, now);
    c.newKey = next.publicKey();
    const ChainEntry e = storeAlone(db, c);
    adoptAnnouncedKey(db, till);
    return e;
}

// Needs a head signed by another key. The Restart entry is signed by this writer's key, which
// checkContinues accepts for a Restart alone.
ChainEntry ChainWriter::restart(store::Database &db, int till, const QDateTime &now)
{
    adoptAnnouncedKey(db, till);
    const std::optional<ChainHead> head = ReadChainHead(db, till);
    if (head)
        followKeyFile(head->key);
    if (!head)
        throw Error(QStringLiteral("Kassalla %1 ei ole vielä kuittiketjua: se alkaa kassan ensimmäisestä kuitista.").arg(till));
    const QByteArray ours = key().publicKey();
    if (head->key == ours)
        throw Error(QStringLiteral("Kassan %1 kuittiketju jatkuu jo tämän työaseman avaimella.").arg(till));
    ChainContent c = contentAfter(head, ChainKind::Restart, till, ours);
    setMoment(c, now);
    return storeAlone(db, c);
}

// Signs again every entry after afterSeq with receipt numbers mapped through `numbers` (numbers
// not in it stay) and returns how many entries were rewritten. Seq, kinds and totals are
// unchanged, but every hash after the first changed entry changes.
int ChainWriter::renumber(store::Database &db, int till, qint64 afterSeq, const QHash<int, int> &numbers)
{
    const QList<ChainEntry> entries = ReadChainEntries(db, till, afterSeq, std::numeric_limits<qint32>::max());
    if (entries.isEmpty())
        return 0; // nothing signed: no key is needed, nor made
    const QByteArray ours = key().publicKey();
    QList<ChainContent> contents;
    for (const ChainEntry &e : entries) {
        QString why;
        std::optional<ChainContent> c = ParseChainBytes(e.bytes, &why);
        if (!c)
            throw Error(QStringLiteral("Kassan %1 ketjun merkintää %2 ei voi lukea: %3").arg(till).arg(e.seq).arg(why));
        // Every entry in the range must be signed by this writer's key, since each is signed again
        // with it.
        if (c->key != ours)
            throw Error(QStringLiteral("Kassan %1 ketjun merkintä %2 on toisen avaimen allekirjoittama: kuitteja ei voi numeroida "
                                       "uudelleen.").arg(till).arg(e.seq));
        contents.append(*c);
    }
    // The first entry keeps its link to the entry before the range; each after it is linked
    // to the one made again before it.
    QByteArray prev = contents.first().prev;
    const store::TableDef &t = entriesTable();
    for (ChainContent &c : contents) {
        c.prev = prev;
        if (c.kind == ChainKind::Receipt)
            c.number = numbers.value(c.number, c.number);
        else if (c.kind == ChainKind::Start && numbers.contains(c.before + 1))
            c.before = numbers.value(c.before + 1) - 1;
        const QByteArray bytes = CanonicalBytes(c);
        const QByteArray signature = key().sign(bytes);
        prev = EntryHash(bytes, signature);
        // Updated in place by till and seq: receipt number, bytes, signature and new hash.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6 = ? AND %7 = ?")
                    .arg(store::TableSql(t), column(t, "KNro"), column(t, "Tavut"), column(t, "Allekirjoitus"), column(t, "Tiiviste"),
                         keyColumn(t, "KassaNo"), keyColumn(t, "Seq")),
                {c.kind == ChainKind::Receipt ? c.number : 0, bytes, signature, QString::fromLatin1(prev), till, c.seq});
    }
    return static_cast<int>(contents.size());
}

} // namespace vadov::till
