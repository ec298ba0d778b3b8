/*
 * Stores and deletes cards and their place rights, and reads them back as text lists for later
 * conflict checks. SaveCard does the work in one transaction. It locks the card row and, when
 * there is a place, the place right's row. It compares the stored rows with the texts the page
 * showed and takes a balance debit. Only after that does it write the header, the right, a
 * change-log row, an event row and the net copies, in that order. The texts it reads back after
 * the commit become the shown texts the next save is checked against. The small helpers cut, pad
 * and null values the same way for the main tables and their net copies.
 */
#include "cardsave.h"

#include "netcopies.h"

#include "core/error.h"
#include "store/registerrows.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <algorithm>
#include <limits>

namespace vadov::cards {

namespace {

// Table and index names shared by the lookups, locks and cursors below; kByRight is a two-field
// key of short code and place.
const QString kCards = QStringLiteral("KORTTI");
const QString kRights = QStringLiteral("KORTTIPA");
const QString kByNumber = QStringLiteral("KorttiNro");
const QString kByRight = QStringLiteral("KorttiLyh;Paikka");

// A difference of two counts as the 32-bit column holds it: only stored counts of other
// programs can lie so far apart that it would not fit.
int countDifference(qint64 a, qint64 b)
{
    // Example: stored counts of 3000000000 bought and 0 used give 2147483647 rather than a wrapped
    // negative number.
    return static_cast<int>(std::clamp<qint64>(a - b, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Customer and company keys are stored right-aligned in 15 characters: "  123 " gives twelve
// spaces and "123". Longer text is cut to its first 15 characters before trimming, and empty text
// gives 15 spaces.
QString key15(const QString &text)
{
    return text.left(15).trimmed().rightJustified(15);
}

// An invalid QDate, which is how the page passes an empty date field, is stored as NULL rather
// than as a date.
QVariant dayOrNull(const QDate &day)
{
    return day.isValid() ? QVariant(day) : QVariant();
}

// Types outside 0..3 are stored as 0: 2 stays 2, while 5 or -1 become 0.
int typeToStore(int type)
{
    return type >= 0 && type <= 3 ? type : 0;
}

// Looks up a row and edits it, or appends one: the net copies, whose orders are not unique.
void editOrAppend(store::TableCursor &c, const QVariantList &key)
{
    // Edits the row the key finds, or appends one otherwise; the caller sets every field and posts
    // in both cases.
    if (c.findKey(key))
        c.edit();
    else
        c.append();
}

// Writes the same header fields for KORTTI and its net copy; the stamp field is passed in because
// the two tables spell it differently ("AikaLeima" and "Aikaleima"). Numbers and PIN are cut to
// the column widths.
void writeCard(store::TableCursor &c, const CardHeader &card, const QDateTime &now, const QString &stampField)
{
    c.setValue(QStringLiteral("KorttiNro"), card.number.left(16));
    c.setValue(QStringLiteral("KorttiLyh"), card.shortCode.left(16));
    c.setValue(QStringLiteral("AsNo"), key15(card.customer));
    c.setValue(QStringLiteral("YrNo"), key15(card.company));
    c.setValue(QStringLiteral("PinKoodi"), card.pin.left(8));
    c.setValue(QStringLiteral("NaytaSaldoLCD"), card.showBalance);
    c.setValue(stampField, now);
}

// The fields every write of a place right sets.
void writeRight(store::TableCursor &c, const CardSave &save, const PlaceRightValues &r)
{
    // In price mode KayntiLkm holds the remaining visits and KaytyLkm is zeroed; otherwise they
    // hold bought and used. A date is written when the field is not marked to be kept, or when it
    // holds a valid date, so an unreadable stored date with an empty field is left untouched.
    c.setValue(QStringLiteral("Tyyppi"), typeToStore(r.type));
    if (!r.keepValidFrom || r.validFrom.isValid())
        c.setValue(QStringLiteral("VoimAlkaen"), dayOrNull(r.validFrom));
    if (!r.keepValidUntil || r.validUntil.isValid())
        c.setValue(QStringLiteral("VoimAsti"), dayOrNull(r.validUntil));
    c.setValue(QStringLiteral("KayntiLkm"), save.priceMode ? r.remaining : r.bought);
    c.setValue(QStringLiteral("KaytyLkm"), save.priceMode ? 0 : r.used);
    c.setValue(QStringLiteral("AikaRyhma"), r.timeGroup.left(5));
    c.setValue(QStringLiteral("UusintaAika"), save.reDrawTime);
    c.setValue(QStringLiteral("Muutettu"), save.now.date());
    c.setValue(QStringLiteral("MuutettuAika"), save.now.time());
    c.setValue(QStringLiteral("Sormi"), r.fingerprint ? 1 : 0);
}

// The last visit: a right made now has none yet (the gates set it), one stored takes the
// visit being saved; a net copy row made now takes the visit as well.
void writeVisit(store::TableCursor &c, const CardSave &save, bool inserting, bool copy)
{
    // pendingVisit is set only by a visit or a balance use; a stored right takes it, and so does a
    // net copy row whatever its state. A new main-table row gets NULL visit fields instead.
    if (save.pendingVisit && (!inserting || copy)) {
        c.setValue(QStringLiteral("KayPvm"), save.pendingVisit->date());
        c.setValue(QStringLiteral("KayAika"), save.pendingVisit->time());
    } else if (inserting) {
        c.setNull(QStringLiteral("KayPvm"));
        c.setNull(QStringLiteral("KayAika"));
    }
    // MsgNro and Laskutus are nulled only on rows made now; an edited row keeps what the gates or
    // billing set.
    if (inserting) {
        c.setNull(QStringLiteral("MsgNro"));
        c.setNull(QStringLiteral("Laskutus"));
    }
}

// The row's fields as texts, the same form StoredCardTexts and StoredRightTexts return, so the
// shown and stored lists compare field by field.
QStringList textsOf(const store::TableCursor &c)
{
    return c.rowTexts();
}

// A real date of a stored row (above the tenth day of the calendar's start), or none.
QVariant realDay(const QVariant &value)
{
    // Dates on or before 1900-01-09 (the tenth day after 1899-12-30) count as empty and give NULL
    // in the change log's earlier-validity fields.
    const QDate day = value.toDate();
    return day.isValid() && day > QDate(1899, 12, 30).addDays(10) ? QVariant(day) : QVariant();
}

} // namespace

// None when no card has this number; the texts are what the page keeps as cardShown.
std::optional<QStringList> StoredCardTexts(store::Database &db, const QString &number)
{
    const auto row = store::FindRegisterRow(db, kCards, kByNumber, {number});
    return row ? std::optional<QStringList>(row->texts) : std::nullopt;
}

// None when this short code has no right at this place.
std::optional<QStringList> StoredRightTexts(store::Database &db, const QString &shortCode, const QString &place)
{
    const auto row = store::FindRegisterRow(db, kRights, kByRight, {shortCode, place});
    return row ? std::optional<QStringList>(row->texts) : std::nullopt;
}

// Returns with an outcome other than Saved, and before commit, when a check fails or the balance
// does not cover the customer's part. Database errors are left to the caller.
CardSaveResult SaveCard(store::Database &db, const CardSave &save)
{
    CardSaveResult result;
    // Each write below happens inside this transaction; only transaction.commit() near the end
    // makes them stand.
    store::Transaction transaction(db);
    store::LockKey(db, kCards, kByNumber, {save.card.number});
    // A right is saved only with both a short code and a place: without them no key exists for
    // KORTTIPA.
    const bool withRight = save.right && !save.card.shortCode.isEmpty() && !save.right->place.isEmpty();
    if (withRight)
        store::LockKey(db, kRights, kByRight, {save.card.shortCode, save.right->place});

    // Both checks before anything is written.
    store::TableCursor card(db, kCards);
    card.setIndexFieldNames(kByNumber);
    card.open();
    // A stored card must match the texts shown exactly; a card stored meanwhile while the page
    // showed a new one (no cardShown) counts as changed elsewhere too.
    const bool cardStored = card.findKey({save.card.number});
    if (cardStored && (!save.cardShown || textsOf(card) != *save.cardShown)) {
        result.outcome = CardSaveResult::Outcome::CardChangedElsewhere;
        return result;
    }
    store::TableCursor right(db, kRights);
    right.setIndexFieldNames(kByRight);
    right.open();
    bool rightStored = false;
    QVariant earlierFrom, earlierUntil;
    int earlierRemaining = 0;
    if (withRight) {
        // A new right (not found) needs no check; a stored one with nothing shown is a conflict.
        rightStored = right.findKey({save.card.shortCode, save.right->place});
        if (rightStored) {
            const QStringList now = textsOf(right);
            if (!save.rightShown) {
                result.outcome = CardSaveResult::Outcome::RightChangedElsewhere;
                return result;
            }
            // Compares only as many fields as are stored; a shown list that is shorter yields
            // empty texts for the missing positions. Each mismatch is kept with its index so the
            // desk can see all of them.
            for (int i = 0; i < now.size(); ++i) {
                if (now[i] != save.rightShown->value(i))
                    result.differences.append({i, save.rightShown->value(i), now[i]});
            }
            if (!result.differences.isEmpty()) {
                result.outcome = CardSaveResult::Outcome::RightChangedElsewhere;
                return result;
            }
            // The earlier validity and, for type 2, the earlier remaining visits are read before
            // the right is overwritten, for the change log's Edel* fields.
            earlierFrom = realDay(right.value(QStringLiteral("VoimAlkaen")));
            earlierUntil = realDay(right.value(QStringLiteral("VoimAsti")));
            if (save.right->type == 2)
                earlierRemaining = countDifference(right.value(QStringLiteral("KayntiLkm")).toLongLong(),
                                                   right.value(QStringLiteral("KaytyLkm")).toLongLong());
        }
    }

    // A balance use takes the money in the database itself: workstations using one company's
    // balance at once all count, and the customer's part is taken only while it is covered.
    if (save.debit) {
        // The debit parts are passed as negative amounts to be added to Laskutettu; the customer
        // row is keyed the same way KORTTI stores it.
        const QString customer = key15(save.card.customer);
        // The customer's part is taken only while the balance covers it; a part of nothing
        // (a product the company pays in full, or free) is covered by any balance.
        const std::optional<double> covered = save.debit->customerPart > 0 ? std::optional<double>(0.0) : std::nullopt;
        // A false result ends the save as BalanceTooLow before anything of the card is written.
        if (!store::AddToNumber(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {customer}, QStringLiteral("Laskutettu"),
                                -save.debit->customerPart, covered)) {
            result.outcome = CardSaveResult::Outcome::BalanceTooLow;
            return result;
        }
        const QString company = key15(save.card.company);
        // A card with no company (15 spaces after key15) skips the company debit, and then no
        // company net copy is made either.
        const bool companyDebited = !company.trimmed().isEmpty()
            && store::AddToNumber(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {company}, QStringLiteral("Laskutettu"),
                                  -save.debit->companyPart);
        if (save.netCopies) {
            CopyCustomerToNet(db, customer, save.now);
            if (companyDebited)
                CopyCustomerToNet(db, company, save.now);
        }
    }

    // The lamps decide what is written: an unchanged header or right is left as stored even though
    // it was checked.
    const bool writeHeader = save.cardChanged;
    const bool writePlace = withRight && save.rightChanged;
    if (writeHeader) {
        // A card that was not stored is appended, so the first save of a new number creates it.
        cardStored ? card.edit() : card.append();
        writeCard(card, save.card, save.now, QStringLiteral("AikaLeima"));
        card.post();
    }
    if (writePlace) {
        const PlaceRightValues &r = *save.right;
        if (rightStored) {
            right.edit();
        } else {
            // A new right row takes its key fields here; writeRight sets every other field for
            // both cases.
            right.append();
            right.setValue(QStringLiteral("KorttiLyh"), save.card.shortCode.left(16));
            right.setValue(QStringLiteral("Paikka"), r.place.left(5));
        }
        writeRight(right, save, r);
        // Passes inserting for a right that was not found, so writeVisit nulls the visit and
        // message fields of a fresh row.
        writeVisit(right, save, !rightStored, false);
        right.post();
    }

    // One change row: of the place right when it was written, else of the header alone
    // (not when a changed right could not be written for want of a place).
    if (save.log && (writePlace || (writeHeader && !save.rightChanged))) {
        // The type is the right's when one was read from the page, otherwise the card type chosen
        // for a header-only row.
        const int type = typeToStore(save.right ? save.right->type : save.type);
        QList<QPair<QString, QVariant>> row{{QStringLiteral("KorttiLyh"), save.card.shortCode.left(16)},
                                            {QStringLiteral("AsNo"), key15(save.card.customer)},
                                            {QStringLiteral("Pvm"), save.now.date()},
                                            {QStringLiteral("Aika"), save.now.time()},
                                            {QStringLiteral("Tunnus"), save.user.left(25)},
                                            {QStringLiteral("Huom"), save.note.left(25)},
                                            {QStringLiteral("Tyyppi"), type}};
        if (writePlace) {
            const PlaceRightValues &r = *save.right;
            // Only type 2 logs remaining visits; outside price mode they are bought minus used,
            // e.g. 10 bought and 3 used give 7.
            const int remaining = type != 2 ? 0 : save.priceMode ? r.remaining : countDifference(r.bought, r.used);
            const double price = save.priceMode ? r.price : 0.0;
            row += {{QStringLiteral("Paikka"), r.place.left(5)},
                    {QStringLiteral("VoimAlkaen"), dayOrNull(r.validFrom)},
                    {QStringLiteral("VoimAsti"), dayOrNull(r.validUntil)},
                    {QStringLiteral("EdelAlkaen"), earlierFrom},
                    {QStringLiteral("EdelAsti"), earlierUntil},
                    {QStringLiteral("Jaljella"), remaining},
                    {QStringLiteral("EdelJaljella"), type == 2 && rightStored ? earlierRemaining : 0},
                    {QStringLiteral("Hinta"), price}};
        }
        store::AppendRow(db, QStringLiteral("KOSEU"), row);
    }

    // The event row goes with the save, whatever the lamps say; the balance parts and TapVara are
    // added only for a balance use.
    if (save.event) {
        const CardEvent &e = *save.event;
        QList<QPair<QString, QVariant>> row{{QStringLiteral("TapPvm"), e.at.date()},
                                            {QStringLiteral("TapAika"), e.at.time()},
                                            {QStringLiteral("TapPaikka"), e.place.left(5)},
                                            {QStringLiteral("TapKortti"), save.card.number.left(16)},
                                            {QStringLiteral("TapAsiNro"), key15(save.card.customer)},
                                            {QStringLiteral("TapYriNro"), key15(save.card.company)},
                                            {QStringLiteral("TapTyyppi"), typeToStore(e.type)},
                                            {QStringLiteral("TapNode"), QStringLiteral("0")}};
        if (e.balanceUse)
            row += {{QStringLiteral("TapVara"), 1}, {QStringLiteral("TapAsiSum"), e.customerPart}, {QStringLiteral("TapYriSum"), e.companyPart}};
        store::AppendRow(db, QStringLiteral("TILASTO"), row);
        // The net copy of events takes balance uses only.
        if (e.balanceUse && save.netCopies)
            store::AppendRow(db, QStringLiteral("ZNetTila"), row);
    }

    // With net copies on, the card's copy is written on every save, even when the header itself
    // was not.
    if (save.netCopies) {
        store::TableCursor copy(db, QStringLiteral("ZNetKo"));
        copy.setIndexFieldNames(kByNumber);
        copy.open();
        editOrAppend(copy, {save.card.number});
        writeCard(copy, save.card, save.now, QStringLiteral("Aikaleima"));
        copy.post();
        if (writePlace) {
            store::TableCursor rightCopy(db, QStringLiteral("ZNetKoPa"));
            rightCopy.setIndexFieldNames(kByRight);
            rightCopy.open();
            // Same lookup-or-append as the main right, but the copy's row always takes the pending
            // visit (copy is true) and its own time stamp.
            const bool found = rightCopy.findKey({save.card.shortCode, save.right->place});
            if (found) {
                rightCopy.edit();
            } else {
                rightCopy.append();
                rightCopy.setValue(QStringLiteral("KorttiLyh"), save.card.shortCode.left(16));
                rightCopy.setValue(QStringLiteral("Paikka"), save.right->place.left(5));
            }
            writeRight(rightCopy, save, *save.right);
            writeVisit(rightCopy, save, !found, true);
            rightCopy.setValue(QStringLiteral("AikaLeima"), save.now);
            rightCopy.post();
        }
    }
    // From here on every write is committed; the read-back below cannot undo it.
    transaction.commit();
    // Stored for good from here: a failure to read the rows back must not look like a
    // failed save, or the desk would save the same change again.
    try {
        result.cardStored = StoredCardTexts(db, save.card.number);
        if (withRight)
            result.rightStored = StoredRightTexts(db, save.card.shortCode, save.right->place);
    } catch (const Error &e) {
        result.readBackError = e.message();
        // On a read-back failure both stored lists are left empty, so the caller cannot check a
        // later save against stale texts.
        result.cardStored.reset();
        result.rightStored.reset();
    }
    return result;
}

void DeleteCard(store::Database &db, const QString &number, const QString &shortCode)
{
    // Locks the card row before counting the other cards, so the count and both deletes run in one
    // transaction.
    store::Transaction transaction(db);
    store::LockKey(db, kCards, kByNumber, {number});
    // The rights belong to the short code: they go with the last card that has it.
    if (!shortCode.isEmpty()) {
        // Counts cards other than this one that share its short code; only when there are none are
        // the short code's rights deleted with it.
        auto others = db.exec(QStringLiteral("SELECT COUNT(*) FROM kortti WHERE korttilyh = ? AND korttinro <> ?"), {shortCode, number});
        if (others.next() && others.value(0).toLongLong() == 0)
            store::DeleteByKey(db, kRights, kByRight, {shortCode});
    }
    // The card row is deleted whether or not its rights were.
    store::DeleteByKey(db, kCards, kByNumber, {number});
    transaction.commit();
}

bool DeletePlaceRight(store::Database &db, const QString &shortCode, const QString &place)
{
    // Returns what DeleteRegisterRow reports; no transaction or lock of its own is taken here.
    return store::DeleteRegisterRow(db, kRights, kByRight, {shortCode, place});
}

} // namespace vadov::cards
