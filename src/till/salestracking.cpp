/*
 * Writes the per-customer and per-seller sales records of one receipt: each sold row becomes a
 * record in ASIMYS or MYYJAMYS through a bulk RowInserter made on first use per party, and flush()
 * sends what is queued. Both keys are padded once in the constructor. A row with quantity zero
 * deletes the record of its key instead, after flushing the queue.
 */
#include "salestracking.h"

#include "core/keyforms.h"
#include "core/money.h"

namespace vadov::till {

namespace {

// Column order of every record; the values queued in Talleta_Myyntiseuranta follow it position by
// position.
const QStringList kRecordFields = {
    QStringLiteral("Tyyppi1"),     QStringLiteral("AsNo"),          QStringLiteral("Myyja"),
    QStringLiteral("Laji"),        QStringLiteral("No"),            QStringLiteral("OsaNo"),
    QStringLiteral("RiviNo"),      QStringLiteral("RiviNo2"),       QStringLiteral("Selite"),
    QStringLiteral("Huomio1"),     QStringLiteral("Huomio2"),       QStringLiteral("MyyntiPvm"),
    QStringLiteral("VarastoNumero"), QStringLiteral("MyyntiMaara"), QStringLiteral("MyyntiHinta"),
    QStringLiteral("MyyntiNettoHinta"), QStringLiteral("MyyntiHintaYhteensa"),
    QStringLiteral("MyyntiNettoHintaYhteensa"), QStringLiteral("KateMaaraYhteensa"), QStringLiteral("KateProsentti"),
};

QString tableOf(TrackedParty party)
{
    return party == TrackedParty::Customer ? QStringLiteral("ASIMYS") : QStringLiteral("MYYJAMYS");
}

QString keyOrderOf(TrackedParty party)
{
    // Key columns for DeleteByKey in the order of the values it is given; RiviNo2 is given a null.
    return party == TrackedParty::Customer ? QStringLiteral("AsNo;Laji;No;OsaNo;RiviNo;RiviNo2")
                                           : QStringLiteral("Myyja;Laji;No;OsaNo;RiviNo;RiviNo2");
}

// Amounts to cents; a zero is left empty.
QVariant amountOrEmpty(double value)
{
    // A value that rounds to zero cents, such as 0.004, is stored as null.
    const double cents = RoundCents(value);
    return cents == 0.0 ? QVariant() : QVariant(cents);
}

} // namespace

// A blank or whitespace-only number gives an empty key, which makes Talleta_Myyntiseuranta skip
// that party.
SalesTracking::SalesTracking(store::Database &db, int till, int receiptNumber, const QString &customerNumber,
                             const QString &sellerNumber)
    : m_db(db), m_till(till), m_receiptNumber(receiptNumber),
      m_customerKey(customerNumber.trimmed().isEmpty() ? QString() : PadKey15(customerNumber.trimmed())),
      m_sellerKey(sellerNumber.trimmed().isEmpty() ? QString() : PadLeft(2, sellerNumber.trimmed()))
{
}

store::RowInserter &SalesTracking::writerFor(TrackedParty party)
{
    auto &writer = party == TrackedParty::Customer ? m_customers : m_sellers;
    // OnConflict::Fail makes a repeated key fail rather than overwrite an existing record.
    if (!writer)
        writer.emplace(m_db, tableOf(party), kRecordFields, store::OnConflict::Fail);
    return *writer;
}

void SalesTracking::Talleta_Myyntiseuranta(TrackedParty party, const TrackedSale &sale)
{
    const QString &key = party == TrackedParty::Customer ? m_customerKey : m_sellerKey;
    if (key.isEmpty())
        return;
    // E.g. till 3, receipt 42: No is "42" left-padded to 11, OsaNo is "3".
    const QString number = PadLeft(11, QString::number(m_receiptNumber));
    const QString part = QString::number(m_till);
    const double q = sale.quantity;
    if (q == 0.0) {
        flush(); // the records queued so far are written before any of them is removed
        store::DeleteByKey(m_db, tableOf(party), keyOrderOf(party), {key, QStringLiteral("KAS"), number, part, sale.rowNumber, QVariant()});
        return;
    }
    const double price = RoundCents(sale.unitPrice);
    // E.g. 3 at 2.50: total 7.50, margin 7.50, margin percentage 100.
    const double total = q * price;
    const double margin = q * price - q * 0.0;
    // The code goes into Tyyppi1, and both party keys are filled whichever party the record is
    // for.
    writerFor(party).queue({
        sale.code,
        m_customerKey,
        m_sellerKey,
        QStringLiteral("KAS"),
        number,
        part,
        sale.rowNumber,
        QVariant(),
        sale.name,
        QString(),
        QString(),
        sale.date,
        QString(),
        RoundCents(q),
        amountOrEmpty(price),
        QVariant(),
        amountOrEmpty(total),
        QVariant(),
        amountOrEmpty(margin),
        margin == 0.0 || total == 0.0 ? QVariant() : amountOrEmpty(margin / total * 100.0),
    });
}

void SalesTracking::flush()
{
    // Only writers already made are flushed; a receipt with no records sends nothing.
    for (auto *writer : {&m_customers, &m_sellers})
        if (*writer)
            (*writer)->flush();
}

} // namespace vadov::till
