#include "salestracking.h"

#include "core/keyforms.h"
#include "core/money.h"
#include "core/numbers.h"
#include "store/tablecursor.h"

#include <QDate>

namespace vadov::till {

namespace {

// Amounts are given as "0.00" texts; a zero is left empty.
QVariant amountOrEmpty(double value)
{
    return value == 0.0 ? QVariant() : QVariant(FormatDecimal(value, 2));
}

} // namespace

void Talleta_Myyntiseuranta(store::Database &db, TrackedParty party, const QString &partyKey, int till,
                            int receiptNumber, const QString &quantityText, int rowNumber, const QDate &saleDate)
{
    if (partyKey.trimmed().isEmpty())
        return;
    store::TableCursor rows(db, QStringLiteral("KASKUITT"));
    rows.setIndexFieldNames(QStringLiteral("KassaNo;KNro;KRivi"));
    rows.open();
    if (!rows.findKey({till, receiptNumber, rowNumber}))
        return;
    const QString code = rows.text(QStringLiteral("KTKoodi"));
    const QString name = rows.text(QStringLiteral("KTNimi"));
    const double price = RoundCents(rows.value(QStringLiteral("KHinta")).toDouble());
    QString quantity = quantityText;
    quantity.replace(QLatin1Char('.'), QLatin1Char(','));
    const double q = RoundCents(ReadAmount(quantity));
    const double total = q * price;
    const double margin = q * price - q * 0.0;

    const bool customer = party == TrackedParty::Customer;
    const QString partyField = customer ? QStringLiteral("AsNo") : QStringLiteral("Myyja");
    const QString key = customer ? PadKey15(partyKey) : PadLeft(2, partyKey);
    const QString number = PadLeft(11, QString::number(receiptNumber));
    const QString part = QString::number(till);

    store::TableCursor tracking(db, customer ? QStringLiteral("ASIMYS") : QStringLiteral("MYYJAMYS"));
    tracking.setIndexFieldNames(partyField + QStringLiteral(";Laji;No;OsaNo;RiviNo;RiviNo2"));
    tracking.open();
    const bool found = tracking.findKey({key, QStringLiteral("KAS"), number, part, rowNumber, QVariant()});
    if (q == 0.0) {
        if (found)
            tracking.remove();
        return;
    }
    if (found)
        tracking.edit();
    else
        tracking.append();
    tracking.setValue(QStringLiteral("Tyyppi1"), code);
    tracking.setValue(QStringLiteral("AsNo"), customer ? key : QString());
    tracking.setValue(QStringLiteral("Myyja"), customer ? QString() : key);
    tracking.setValue(partyField, key);
    tracking.setValue(QStringLiteral("Laji"), QStringLiteral("KAS"));
    tracking.setValue(QStringLiteral("No"), number);
    tracking.setValue(QStringLiteral("OsaNo"), part);
    tracking.setValue(QStringLiteral("RiviNo"), rowNumber);
    tracking.setValue(QStringLiteral("RiviNo2"), QVariant());
    tracking.setValue(QStringLiteral("Selite"), name);
    tracking.setValue(QStringLiteral("Huomio1"), QString());
    tracking.setValue(QStringLiteral("Huomio2"), QString());
    tracking.setValue(QStringLiteral("MyyntiPvm"), saleDate);
    tracking.setValue(QStringLiteral("VarastoNumero"), QString());
    tracking.setValue(QStringLiteral("MyyntiMaara"), FormatDecimal(q, 2));
    tracking.setValue(QStringLiteral("MyyntiHinta"), amountOrEmpty(price));
    tracking.setValue(QStringLiteral("MyyntiNettoHinta"), QVariant());
    tracking.setValue(QStringLiteral("MyyntiHintaYhteensa"), amountOrEmpty(total));
    tracking.setValue(QStringLiteral("MyyntiNettoHintaYhteensa"), QVariant());
    tracking.setValue(QStringLiteral("KateMaaraYhteensa"), amountOrEmpty(margin));
    tracking.setValue(QStringLiteral("KateProsentti"), margin == 0.0 || total == 0.0 ? QVariant() : amountOrEmpty(margin / total * 100.0));
    tracking.post();
}

} // namespace vadov::till
