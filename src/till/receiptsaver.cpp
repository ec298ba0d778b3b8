#include "receiptsaver.h"

#include "salestracking.h"

#include "core/keyforms.h"
#include "core/money.h"
#include "core/numbers.h"
#include "store/lookups.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <QHash>

namespace vadov::till {

namespace {
// A row of a product that was not found has no VAT code: it is stored as an empty code, which
// the reports break down like any other, not as a missing one.
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

QString WaitingReceiptText()
{
    return QStringLiteral("Kuitti odottaa tallennusta tietokantaan.");
}

ReceiptStoredOtherwise::ReceiptStoredOtherwise(int number) : Error(Text().arg(number)), m_number(number) {}

QString ReceiptStoredOtherwise::Text()
{
    return QStringLiteral("Kuitti on jo talletettu numerolla %1 toisin rivein tai toisella maksutavalla. Näkyvää kuittia ei "
                          "talletettu eikä tulostettu: tarkista talletettu kuitti.");
}

ReceiptSaver::ReceiptSaver(store::Database &db, int till) : m_db(db), m_till(till) {}

int ReceiptSaver::Uusi_KuittiNo()
{
    return store::AdvanceReceiptCounter(m_db, m_till);
}

store::PendingResult ReceiptSaver::sendStoredNumber(const QString &token)
{
    const store::TableDef &saves = *store::FindTable(QStringLiteral("KASTALLE"));
    const store::FieldDef &tokenField = saves.fields[saves.fieldIndex(QStringLiteral("Token"))];
    const store::FieldDef &number = saves.fields[saves.fieldIndex(QStringLiteral("KNro"))];
    return m_db.send(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(store::ColumnSql(number), store::TableSql(saves), store::KeyColumnSql(tokenField)),
                     {store::KeyValue(tokenField, token, m_db.engine())});
}

std::optional<int> ReceiptSaver::storedNumberOf(store::PendingResult &look)
{
    store::SqlResult row = look.take();
    if (!row.next())
        return std::nullopt;
    return row.value(0).toInt();
}

std::optional<int> ReceiptSaver::storedNumber(const QString &token)
{
    store::PendingResult look = sendStoredNumber(token);
    return storedNumberOf(look);
}

bool ReceiptSaver::storedReceipt(int number)
{
    store::TableCursor stored(m_db, QStringLiteral("KASKUITT"));
    stored.setIndexFieldNames(QStringLiteral("KassaNo;KNro;KRivi"));
    stored.open();
    stored.setRange({m_till, number}, {m_till, number});
    stored.first();
    return stored.hasRow() && !stored.eof();
}

bool ReceiptSaver::storedAs(int number, const Receipt &receipt, PaymentType payment)
{
    store::TableCursor stored(m_db, QStringLiteral("KASKUITT"));
    stored.setIndexFieldNames(QStringLiteral("KassaNo;KNro;KRivi"));
    stored.open();
    stored.setRange({m_till, number}, {m_till, number});
    qsizetype at = 0;
    bool paymentSeen = false;
    for (stored.first(); stored.hasRow() && !stored.eof(); stored.next()) {
        if (stored.value(QStringLiteral("KMaksuTapa")).toInt() != static_cast<int>(payment))
            return false;
        paymentSeen = true;
        if (stored.value(QStringLiteral("KTyyppi")).toInt() != 0)
            continue;
        if (at >= receipt.rows().size())
            return false;
        const ReceiptRow &row = receipt.rows().at(at++);
        if (stored.text(QStringLiteral("KTKoodi")) != row.code || stored.value(QStringLiteral("KMaara")).toInt() != row.quantity
            || RoundCents(stored.value(QStringLiteral("KSumma")).toDouble()) != RoundCents(row.total))
            return false;
    }
    return paymentSeen && at == receipt.rows().size();
}

SavedReceipt ReceiptSaver::Prepare(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                                   const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now, bool vatSummary)
{
    SavedReceipt saved;
    saved.till = m_till;
    saved.date = now.date();
    saved.time = now.time();
    saved.rows = receipt.rows();
    saved.payment = payment;
    saved.sellerNumber = sellerNumber;
    saved.sellerName = sellerName;
    saved.customer = customer;
    double total = 0;
    for (const ReceiptRow &row : receipt.rows()) {
        total += row.total;
        saved.vat += row.vat;
    }
    saved.total = CashRound(RoundCents(total));
    if (vatSummary) {
        // The VAT percentages are read before the transaction, all in one statement: the
        // transaction only writes, so it holds its locks for as short a time as it can.
        addVatSummary(saved, store::FindVatPercents(m_db, vatCodesOf(receipt), kDefaultVatPercent));
    }
    return saved;
}

QStringList ReceiptSaver::vatCodesOf(const Receipt &receipt)
{
    QStringList codes;
    for (const ReceiptRow &row : receipt.rows())
        codes.append(row.vatCode);
    return codes;
}

void ReceiptSaver::addVatSummary(SavedReceipt &saved, const QHash<QString, double> &percents)
{
    for (const ReceiptRow &row : saved.rows)
        saved.vatSummary.AlvSumma(row.vatCode, row.vat, row.total, percents.value(row.vatCode));
}

std::optional<int> ReceiptSaver::storedAfterFailure(const QString &token)
{
    // A commit whose reply was lost may have been done all the same: look before saying it
    // failed. A look that fails too leaves the first failure standing.
    try {
        return storedNumber(token);
    } catch (const Error &) {
        return std::nullopt;
    }
}

SavedReceipt ReceiptSaver::LisaaKuitti(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                                       const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now,
                                       const std::function<void(const SavedReceipt &)> &beforeCommit)
{
    SavedReceipt saved = Prepare(receipt, payment, sellerNumber, sellerName, customer, now, false);
    // Thrown out of the transaction when the sale is found stored already: nothing is written.
    struct StoredBefore {
        int number;
    };
    try {
        std::function<void(int)> inside;
        if (beforeCommit)
            inside = [&](int number) {
                saved.number = number;
                beforeCommit(saved);
            };
        const auto number = [&] {
            // On a server the VAT percentages, the look for this sale's token, the counter's
            // advance and the caller's reads go together: the save waits for them once.
            store::PendingVatPercents percents(m_db, vatCodesOf(receipt), kDefaultVatPercent);
            store::PendingResult stored = sendStoredNumber(receipt.token());
            store::PendingReceiptNumber advanced(m_db, m_till);
            // After the advance, which waits for any other save of this till to end.
            if (m_ahead)
                m_ahead();
            const int next = advanced.take();
            addVatSummary(saved, percents.take());
            if (const std::optional<int> before = storedNumberOf(stored))
                throw StoredBefore{*before};
            if (m_numbered) {
                SavedReceipt numbered = saved;
                numbered.number = next;
                m_numbered(numbered);
            }
            return next;
        };
        saved.number = writeReceipt(receipt, saved, number, inside);
    } catch (const StoredBefore &before) {
        // The same sale stored before, whose confirmation was lost with the connection: it
        // keeps its number and is not stored again.
        if (!storedAs(before.number, receipt, payment))
            throw ReceiptStoredOtherwise(before.number);
        saved.number = before.number;
    } catch (const store::DbError &) {
        const std::optional<int> number = storedAfterFailure(receipt.token());
        if (!number)
            throw;
        saved.number = *number;
    }
    return saved;
}

int ReceiptSaver::StoreNumbered(const Receipt &receipt, const SavedReceipt &saved, const std::function<int()> &number,
                                const std::function<void(int)> &alsoInside)
{
    return writeReceipt(receipt, saved, number, alsoInside);
}

ReceiptSaver::JournaledResult ReceiptSaver::StoreJournaled(const Receipt &receipt, const SavedReceipt &saved, bool numberReserved,
                                                          const std::function<void()> &alsoInside)
{
    // Thrown out of the transaction when the number is not free: nothing was written.
    struct NumberTaken {};
    const auto claim = [&] {
        const bool free = numberReserved ? store::ReceiptCounter(m_db, m_till) >= saved.number && !storedReceipt(saved.number)
                                         : store::ClaimReceiptNumber(m_db, m_till, saved.number);
        if (!free)
            throw NumberTaken{};
        return saved.number;
    };
    try {
        std::function<void(int)> inside;
        if (alsoInside)
            inside = [&](int) { alsoInside(); };
        return {Journaled::Stored, writeReceipt(receipt, saved, claim, inside)};
    } catch (const NumberTaken &) {
        // The number gone is most often this very receipt's, stored by an earlier
        // synchronisation or by the save whose reply was lost: its token says so.
        if (const auto number = storedNumber(receipt.token())) {
            if (!storedAs(*number, receipt, saved.payment))
                throw ReceiptStoredOtherwise(*number);
            return {Journaled::StoredBefore, *number};
        }
        return {Journaled::NumberTaken, saved.number};
    } catch (const store::DbError &) {
        // A token stored under another number refuses the row; a lost reply may have stored it.
        if (const std::optional<int> number = storedAfterFailure(receipt.token())) {
            if (!storedAs(*number, receipt, saved.payment))
                throw ReceiptStoredOtherwise(*number);
            return {Journaled::StoredBefore, *number};
        }
        throw;
    }
}

int ReceiptSaver::writeReceipt(const Receipt &receipt, const SavedReceipt &saved, const std::function<int()> &numberStep,
                               const std::function<void(int)> &alsoInside)
{
    const QString seller = PadLeft(2, saved.sellerNumber.trimmed());
    store::Transaction transaction(m_db);
    const int number = numberStep();
    // The writes go with the commit: on a server the save waits for them once.
    store::RowInserter token(m_db, QStringLiteral("KASTALLE"), {QStringLiteral("Token"), QStringLiteral("KassaNo"), QStringLiteral("KNro")});
    token.queue({receipt.token(), m_till, number});
    token.flush();
    store::RowInserter rows(m_db, QStringLiteral("KASKUITT"),
                            {QStringLiteral("KassaNo"), QStringLiteral("KNro"), QStringLiteral("KRivi"), QStringLiteral("KTyyppi"),
                             QStringLiteral("KMaksuTapa"), QStringLiteral("KPvm"), QStringLiteral("KKlo"), QStringLiteral("KTKoodi"),
                             QStringLiteral("KTNimi"), QStringLiteral("KMy"), QStringLiteral("KMaara"), QStringLiteral("KHinta"),
                             QStringLiteral("KSumma"), QStringLiteral("KLvv"), QStringLiteral("KLvvkdi"), QStringLiteral("KRec")});
    const auto writeRow = [&](int rowNumber, int type, const QVariant &code, const QString &name, int quantity,
                              double price, double total, double vat, const QString &vatCode) {
        rows.queue({m_till, number, rowNumber, type, static_cast<int>(saved.payment), saved.date, saved.time, code, name,
                    seller, quantity, price, total, vat, NotNull(vatCode), 0});
    };

    SalesTracking tracking(m_db, m_till, number, saved.customer.number, saved.sellerNumber);
    int rowNumber = 0;
    for (const ReceiptRow &row : receipt.rows()) {
        ++rowNumber;
        writeRow(rowNumber, 0, row.code, row.name, row.quantity, row.unitPrice, row.total, row.vat, row.vatCode);
        if (!m_tracking)
            continue;
        const TrackedSale sale{row.code, row.name, row.unitPrice, row.quantity, rowNumber, saved.date};
        tracking.Talleta_Myyntiseuranta(TrackedParty::Customer, sale);
        tracking.Talleta_Myyntiseuranta(TrackedParty::Seller, sale);
    }
    writeRow(rowNumber + 1, 1, QVariant(), SumRowText(saved.payment), 0, 0.0, saved.total, saved.vat, QStringLiteral("88"));
    // The rows go to the database a few statements for the whole receipt, not one a row: a
    // save on a server is mostly round trips.
    rows.flush();
    tracking.flush();

    const ReceiptCustomer &customer = saved.customer;
    if (!customer.isEmpty()) {
        // A customer row already stored under this receipt's number is kept as it is.
        store::RowInserter customerRow(m_db, QStringLiteral("KASASI"),
                                       {QStringLiteral("KassaNo"), QStringLiteral("KNro"), QStringLiteral("AsNo"), QStringLiteral("AsNimi"),
                                        QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka"), QStringLiteral("KatuOsoite1"),
                                        QStringLiteral("KatuOsoite2")},
                                       store::OnConflict::Ignore);
        customerRow.queue({m_till, number, PadKey15(customer.number.trimmed()), customer.name.left(35), customer.postCode.left(5),
                           customer.postOffice.left(25), customer.address1.left(30), customer.address2.left(30)});
        customerRow.flush();
    }
    if (alsoInside)
        alsoInside(number);
    if (m_beforeCommit)
        m_beforeCommit();
    transaction.commit();
    return number;
}

} // namespace vadov::till
