#pragma once

#include "receiptsaver.h"

#include "core/error.h"
#include "store/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <future>
#include <limits>
#include <memory>
#include <optional>

// Each till's receipts as a chain of signed entries: every entry holds its canonical bytes
// (what the receipt was, and the till's perpetual totals after it), the hash of the entry
// before it, and the till key's Ed25519 signature. The format is described for auditors in
// docs/receipt-chain.md; this file is its one implementation in the program.
namespace vadov::till {

inline constexpr int kChainFormat = 1;

enum class ChainKind {
    Start = 0,   // where a till's chain starts: the receipts numbered up to `before` stay outside it
    Receipt = 1, // one receipt
    Key = 2,     // a new key announced, signed with the old one
    Restart = 3, // the key was lost: a new one continues the chain, signed by itself
};
QString ChainKindName(ChainKind kind);

// A till's perpetual totals after an entry, in cents.
struct ChainTotals {
    qint64 gross = 0;
    qint64 absoluteGross = 0;
    qint64 count = 0;
    bool operator==(const ChainTotals &) const = default;
};

struct ChainRow {
    QString code;
    qint64 quantity = 0;
    qint64 unitCents = 0;
    QString vatCode;
    qint64 rateBasisPoints = 0;
    qint64 sumCents = 0;
    bool operator==(const ChainRow &) const = default;
};

struct ChainVat {
    QString code;
    qint64 rateBasisPoints = 0;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    qint64 grossCents = 0;
    bool operator==(const ChainVat &) const = default;
};

// What an entry says. Its canonical bytes are made from it and read back into it.
struct ChainContent {
    ChainKind kind = ChainKind::Receipt;
    int till = 0;
    qint64 seq = 0;
    QByteArray prev; // 64 hex digits, zeros for a chain's first entry
    QByteArray key;  // the signer's public key, 64 hex digits
    QDateTime moment; // UTC, whole seconds
    int offsetMinutes = 0; // the till's local time is `moment` plus this
    // Start
    int before = 0;
    // Receipt
    int number = 0;
    QString seller, customer;
    QList<ChainRow> rows;
    QList<ChainVat> vat;
    int payment = 0;
    qint64 total = 0;
    // Key
    QByteArray newKey;
    ChainTotals totals;
};

QByteArray CanonicalBytes(const ChainContent &content);
// The content of canonical bytes; nothing (and `why`) when they are not bytes this program
// would write for it.
std::optional<ChainContent> ParseChainBytes(const QByteArray &bytes, QString *why = nullptr);

// What a receipt's entry says of it; its place in the chain (seq, prev, totals) is left to the writer.
ChainContent ReceiptContent(const SavedReceipt &saved, const QByteArray &key);

// One entry as stored.
struct ChainEntry {
    int till = 0;
    qint64 seq = 0;
    ChainKind kind = ChainKind::Receipt;
    int number = 0; // the receipt's, 0 for other entries
    QByteArray bytes, signature;
    QByteArray hash; // hex SHA-256 of the bytes followed by the signature
};
QByteArray EntryHash(const QByteArray &bytes, const QByteArray &signature);
QByteArray ZeroHash();

// A till's Ed25519 key, kept in a file that only its owner may read. Copies share the key;
// any of them signs on any thread.
class TillKey {
public:
    // "<settings folder>/<settings name>-till.key".
    static QString PathBeside(const QString &settingsFile);
    // The key in the file, or nothing when there is no file. Throws Error for a file that
    // cannot be read or holds no key.
    static std::optional<TillKey> Load(const QString &path);
    // A new key, written to the file (replacing none: an existing file is an error).
    static TillKey Make(const QString &path);

    const QByteArray &publicKey() const { return m_public; } // 64 hex digits
    QByteArray sign(const QByteArray &message) const;

private:
    struct Private;
    explicit TillKey(std::shared_ptr<const Private> key);
    std::shared_ptr<const Private> d;
    QByteArray m_public;
};

// Checks an Ed25519 signature; false for a malformed key or signature.
bool SignatureValid(const QByteArray &publicKeyHex, const QByteArray &message, const QByteArray &signature);
// How a key is shown to a person: the first 16 hex digits of its SHA-256, in groups of four.
QString KeyFingerprint(const QByteArray &publicKeyHex);

// The last entry of a till's chain in a database.
struct ChainHead {
    qint64 seq = 0;
    QByteArray hash;
    QByteArray key;
    ChainTotals totals;
    bool operator==(const ChainHead &) const = default;
};
std::optional<ChainHead> ReadChainHead(store::Database &db, int till);
// The same look sent ahead (Database::send), read when it is taken.
class PendingChainHead {
public:
    PendingChainHead(store::Database &db, int till);
    std::optional<ChainHead> take();

private:
    store::PendingResult m_row;
};
// Entries after `afterSeq` up to `upToSeq` in their order; with `limit`, at most that many.
QList<ChainEntry> ReadChainEntries(store::Database &db, int till, qint64 afterSeq, qint64 upToSeq, int limit = 0);
// The entry of a receipt, if the chain holds one.
std::optional<ChainEntry> ChainEntryOf(store::Database &db, int till, int number);

using ChainEntries = QList<std::pair<ChainEntry, ChainContent>>;

// An entry that does not continue the stored chain of its till: another signer's chain, or a
// fork of this one.
class ChainRefused : public Error {
public:
    ChainRefused(int till, qint64 seq, const QString &why);
    int till() const { return m_till; }

private:
    int m_till;
};

// Stores an entry after the chain's head in `db`, inside the caller's transaction: its
// number must be the head's next, its previous hash the head's, its signer the head's key (or
// the one a key entry announced); a chain's first entry must be a start. ChainRefused
// otherwise. A start entry registers its key.
void AppendChainEntry(store::Database &db, const ChainEntry &entry, const ChainContent &content);
// Entries of `from` (the till's journal) not yet in `to` (the shared database), up to
// `upToSeq`, checked to continue the chain `to` holds (ChainRefused otherwise; nothing is
// written), and stored there in order by PushChain. `storedHead` is the head of `to` when it
// was sent for ahead; `written`, the entries just written to `from` (ChainWriter::appended),
// are taken as they are when they begin right after that head.
ChainEntries ChainToPush(store::Database &from, store::Database &to, int till, qint64 upToSeq = std::numeric_limits<qint32>::max(),
                         PendingChainHead *storedHead = nullptr, const ChainEntries *written = nullptr);
// Entries ChainToPush checked, stored in the caller's transaction; the unique place of each
// entry refuses one another workstation stored meanwhile.
void StoreChainEntries(store::Database &to, const ChainEntries &entries);
void PushChain(store::Database &from, store::Database &to, int till, qint64 upToSeq = std::numeric_limits<qint32>::max(),
               PendingChainHead *storedHead = nullptr, const ChainEntries *written = nullptr);

// A receipt's entry made and signed on a thread of its own while the receipt's rows are
// written, after the head its writer stored last (ChainWriter::signAhead). The writer's
// append takes it when that is still the head it finds, and signs anew otherwise.
class EntryAhead {
private:
    friend class ChainWriter;
    EntryAhead(ChainHead after, std::future<std::pair<ChainEntry, ChainContent>> made)
        : m_after(std::move(after)), m_made(std::move(made))
    {
    }
    ChainHead m_after;
    std::future<std::pair<ChainEntry, ChainContent>> m_made;
};

// The one signer of a till's chain. It makes the key at the first chained receipt.
class ChainWriter {
public:
    explicit ChainWriter(QString keyPath);
    ~ChainWriter();

    const QString &keyPath() const { return m_keyPath; }

    // Makes and stores, inside the transaction open on `db`, the entry of a receipt stored
    // there (and a start before a chain's first receipt). `shared` is the shared database: `db`
    // itself on the embedded file, where a chain of the till under another key refuses the
    // receipt (ChainRefused); when `db` is the till's journal, the shared database if it
    // answers, whose chain of the till is continued when this key signs it and refuses the
    // receipt otherwise. A journal's own chain signed by a key this workstation no longer has
    // (the key file lost) goes on after a restart entry under the new key.
    // `ahead`, begun by signAhead for this very receipt, spares the signing when the head
    // it was made after is the head found. Returns the receipt's entry.
    ChainEntry append(store::Database &db, const SavedReceipt &saved, store::Database *shared = nullptr,
                      EntryAhead *ahead = nullptr);
    // Begins the entry of `saved` (numbered) after the head this writer stored last for its
    // till; nothing when it knows none, or that head is not under its key.
    std::optional<EntryAhead> signAhead(const SavedReceipt &saved);
    // The entries the last append stored, in their order.
    const ChainEntries &appended() const { return m_appended; }
    // A new key announced by an entry signed with the current one, stored in a transaction of
    // its own on `db` (the till's journal, or the embedded file); the new key then replaces the
    // file's. Returns the announcement.
    ChainEntry newKey(store::Database &db, int till, const QDateTime &now);
    // The till's chain in `db`, signed by a key this workstation no longer has (its file
    // lost), continued under this one by a restart entry, in a transaction of its own. Said on
    // purpose by whoever knows the key was this workstation's: where no journal tells, the
    // till refuses such a chain as another workstation's.
    ChainEntry restart(store::Database &db, int till, const QDateTime &now);
    // Signs again, inside the caller's transaction, the entries of `db` after `afterSeq` (none
    // of them stored elsewhere yet) for receipts that took new numbers (old to new), each
    // linked to the one before it. Error when one was signed by another key. Returns how many.
    int renumber(store::Database &db, int till, qint64 afterSeq, const QHash<int, int> &numbers);

    TillKey &key();

private:
    ChainEntry store(store::Database &db, ChainContent content);
    // An entry made, stored in `db` and remembered as its till's head.
    ChainEntry keep(store::Database &db, const ChainEntry &entry, const ChainContent &content);
    // An entry of its own (a key announced, a restart), in a transaction of its own.
    ChainEntry storeAlone(store::Database &db, const ChainContent &content);
    QString announcedPath() const;
    void adoptAnnouncedKey(store::Database &db, int till);
    // The head of a till's chain in `db`.
    std::optional<ChainHead> headIn(store::Database &db, int till);
    // True when the key signing from now on is `signer`: this writer's, or the one another
    // program put in the key file since it was read (then taken up).
    bool followKeyFile(const QByteArray &signer);

    QString m_keyPath;
    QByteArray m_announcedFile; // announcedPath() as the system names it
    std::optional<TillKey> m_key;
    QHash<int, ChainHead> m_lastHeads; // by till: the head after the entry this writer stored last
    ChainEntries m_appended;
    class SigningThread;
    std::unique_ptr<SigningThread> m_signing; // made at the first entry signed ahead
};

// The text of a till's chain head, as the cash report prints it: "<seq>:<first 16 hex>".
QString ChainHeadText(qint64 seq, const QByteArray &hash);

} // namespace vadov::till
