#include "receiptsaver.h"

#include "salestracking.h"

#include "core/keyforms.h"
#include "core/money.h"
#include "core/numbers.h"
#include "store/tablecursor.h"

#include <QSqlQuery>

namespace vadov::till {

ReceiptSaver::ReceiptSaver(store::Database &db, int till) : m_db(db), m_till(till) {}

int ReceiptSaver::Uusi_KuittiNo()
{
    const store::TableDef &counters = *store::FindTable(QStringLiteral("KASKUINO"));
    const store::FieldDef &till = counters.fields[counters.fieldIndex(QStringLiteral("KassaNo"))];
    // A new till gets its counter row; when another workstation makes the same row at the
    // same moment, the unique till key lets only one of them in and the other goes on.
    m_db.exec(QStringLiteral("INSERT INTO %1 (\"kassano\", \"knro\") VALUES (?, 0) ON CONFLICT DO NOTHING").arg(store::TableSql(counters)),
              {m_till});
    // One statement reads and advances the counter, so no other workstation can come between.
    auto advanced = m_db.exec(QStringLiteral("UPDATE %1 SET \"knro\" = COALESCE(\"knro\", 0) + 1 WHERE %2 = ? RETURNING \"knro\"")
                                       .arg(store::TableSql(counters), store::KeyColumnSql(till)),
                                   {m_till});
    if (!advanced.next())
        throw store::DbError(QStringLiteral("The receipt counter of till %1 could not be advanced.").arg(m_till));
    return advanced.value(0).toInt();
}

double VatPercent(store::Database &db, const QString &vatCode)
{
    store::TableCursor vat(db, QStringLiteral("KASALV"));
    vat.setIndexFieldNames(QStringLiteral("AlvKoodi"));
    vat.open();
    if (vatCode.isEmpty() || !vat.findKey({vatCode}) || vat.isNull(QStringLiteral("AlvPros")))
        return kDefaultVatPercent;
    return vat.value(QStringLiteral("AlvPros")).toDouble();
}

SavedReceipt ReceiptSaver::LisaaKuitti(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                                       const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now)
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
    const QString seller = PadLeft(2, sellerNumber.trimmed());

    store::Transaction transaction(m_db);
    saved.number = Uusi_KuittiNo();
    store::TableCursor rows(m_db, QStringLiteral("KASKUITT"));
    rows.setIndexFieldNames(QStringLiteral("KassaNo;KNro;KRivi"));
    rows.open();
    const auto writeRow = [&](int rowNumber, int type, const QVariant &code, const QString &name, int quantity,
                              double price, double total, double vat, const QString &vatCode) {
        rows.append();
        rows.setValue(QStringLiteral("KassaNo"), m_till);
        rows.setValue(QStringLiteral("KNro"), saved.number);
        rows.setValue(QStringLiteral("KRivi"), rowNumber);
        rows.setValue(QStringLiteral("KTyyppi"), type);
        rows.setValue(QStringLiteral("KMaksuTapa"), static_cast<int>(payment));
        rows.setValue(QStringLiteral("KPvm"), saved.date);
        rows.setValue(QStringLiteral("KKlo"), saved.time);
        rows.setValue(QStringLiteral("KTKoodi"), code);
        rows.setValue(QStringLiteral("KTNimi"), name);
        rows.setValue(QStringLiteral("KMy"), seller);
        rows.setValue(QStringLiteral("KMaara"), quantity);
        rows.setValue(QStringLiteral("KHinta"), price);
        rows.setValue(QStringLiteral("KSumma"), total);
        rows.setValue(QStringLiteral("KLvv"), vat);
        rows.setValue(QStringLiteral("KLvvkdi"), vatCode);
        rows.setValue(QStringLiteral("KRec"), 0);
        rows.post();
    };

    double total = 0;
    double vatTotal = 0;
    int rowNumber = 0;
    for (const ReceiptRow &row : receipt.rows()) {
        ++rowNumber;
        writeRow(rowNumber, 0, row.code, row.name, row.quantity, row.unitPrice, row.total, row.vat, row.vatCode);
        total += row.total;
        vatTotal += row.vat;
        const QString quantity = FormatDecimal(row.quantity, 2);
        Talleta_Myyntiseuranta(m_db, TrackedParty::Customer, customer.number, m_till, saved.number, quantity, rowNumber, saved.date);
        Talleta_Myyntiseuranta(m_db, TrackedParty::Seller, sellerNumber, m_till, saved.number, quantity, rowNumber, saved.date);
        saved.vatSummary.AlvSumma(row.vatCode, row.vat, row.total, VatPercent(m_db, row.vatCode));
    }
    saved.total = CashRound(RoundCents(total));
    saved.vat = vatTotal;
    writeRow(rowNumber + 1, 1, QVariant(), SumRowText(payment), 0, 0.0, saved.total, vatTotal, QStringLiteral("88"));

    if (!customer.isEmpty()) {
        store::TableCursor customers(m_db, QStringLiteral("KASASI"));
        customers.setIndexName(QStringLiteral("FF$PRIMARY"));
        customers.open();
        if (!customers.findKey({m_till, saved.number})) {
            customers.append();
            customers.setValue(QStringLiteral("KassaNo"), m_till);
            customers.setValue(QStringLiteral("KNro"), saved.number);
            customers.setValue(QStringLiteral("AsNo"), PadKey15(customer.number.trimmed()));
            customers.setValue(QStringLiteral("AsNimi"), customer.name.left(35));
            customers.setValue(QStringLiteral("PostiNo"), customer.postCode.left(5));
            customers.setValue(QStringLiteral("PostiToimiPaikka"), customer.postOffice.left(25));
            customers.setValue(QStringLiteral("KatuOsoite1"), customer.address1.left(30));
            customers.setValue(QStringLiteral("KatuOsoite2"), customer.address2.left(30));
            customers.post();
        }
    }
    transaction.commit();
    return saved;
}

} // namespace vadov::till
