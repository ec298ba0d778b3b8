/*
 * Implements the amount rules of a till receipt: reading and checking the cashier's entry,
 * building a row with its contained VAT, cash rounding, the second-currency conversion and the
 * per-code VAT summary. It also keeps the row list of a Receipt, whose token is replaced by clear,
 * addRow and a successful removeRow.
 */
#include "receipt.h"

#include "core/money.h"
#include "core/numbers.h"

#include <QUuid>

#include <cmath>

namespace vadov::till {

QString SumRowText(PaymentType type)
{
    switch (type) {
    case PaymentType::Cash: return QStringLiteral("Summa/Käteinen");
    case PaymentType::Credit: return QStringLiteral("Summa/Luotto");
    case PaymentType::BankCard: return QStringLiteral("Summa/Pankkikortti");
    case PaymentType::Voucher: return QStringLiteral("Summa/Liikuntaseteli");
    case PaymentType::CompanyTicket: return QStringLiteral("Summa/Yrityslippu");
    }
    // A value outside the five named ones falls through to an empty text.
    return QString();
}

QString PaymentName(PaymentType type)
{
    switch (type) {
    case PaymentType::Cash: return QStringLiteral("Käteinen");
    case PaymentType::Credit: return QStringLiteral("Luottokortti");
    case PaymentType::BankCard: return QStringLiteral("Pankkikortti");
    case PaymentType::Voucher: return QStringLiteral("Liikuntaseteli");
    case PaymentType::CompanyTicket: return QStringLiteral("Yrityslippu");
    }
    return QString();
}

double RowVat(double total, double percent)
{
    // At −100 percent the divisor would be 0, so the VAT is 0 instead.
    if (percent + 100.0 == 0.0)
        return 0.0;
    // 12.20 at 22 percent gives 12.20 × 22 / 122 = 2.20.
    return RoundCents(total * percent / (percent + 100.0));
}

EnteredAmounts ReadEnteredAmounts(const QString &quantityText, const QString &priceText)
{
    EnteredAmounts entered;
    const auto read = [](const QString &text, double &value) {
        // After NormalizeDecimal and the removal of blanks, only digits, commas and minus signs
        // may remain, so "12kg" is refused before ReadAmount sees it.
        const QString cleaned = NormalizeDecimal(text.trimmed()).remove(QLatin1Char(' '));
        for (const QChar c : cleaned) {
            if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('-'))
                return false;
        }
        try {
            value = ReadAmount(cleaned);
        } catch (const ConversionError &) {
            return false;
        }
        return std::isfinite(value);
    };
    using R = EnteredAmounts::Refusal;
    // The checks run in this order, and only the first failure is kept. The quantity is tested
    // after rounding, so 99 999.4 passes and 99 999.6 is refused.
    if (!read(quantityText, entered.quantity))
        entered.refusal = R::QuantityNotNumber;
    else if (!read(priceText, entered.unitPrice))
        entered.refusal = R::PriceNotNumber;
    else if (std::fabs(std::nearbyint(entered.quantity)) > EnteredAmounts::kMaxQuantity)
        entered.refusal = R::QuantityTooLarge;
    else if (std::fabs(entered.unitPrice) > EnteredAmounts::kMaxUnitPrice)
        entered.refusal = R::PriceTooLarge;
    else if (std::fabs(entered.unitPrice * 100.0 - std::nearbyint(entered.unitPrice * 100.0)) > 1e-6)
        entered.refusal = R::PriceDecimals;
    return entered;
}

QString EnteredAmounts::RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::QuantityNotNumber: return QStringLiteral("Määrä ei ole luku.");
    case Refusal::PriceNotNumber: return QStringLiteral("Hinta ei ole luku.");
    case Refusal::QuantityTooLarge: return QStringLiteral("Määrä voi olla enintään %1.").arg(FormatDecimal(kMaxQuantity, 0));
    case Refusal::PriceTooLarge: return QStringLiteral("Hinta voi olla enintään %1.").arg(FormatDecimal(kMaxUnitPrice, 2));
    case Refusal::PriceDecimals: return QStringLiteral("Hinnassa voi olla enintään kaksi desimaalia.");
    }
    return QString();
}

QString EnteredAmounts::RefusalKey(Refusal refusal)
{
    // Keys follow the enum order from C10: QuantityNotNumber is C11 and PriceDecimals is C15.
    return QStringLiteral("MdiCUpdKuitti.C%1").arg(10 + static_cast<int>(refusal));
}

QString Receipt::NewToken()
{
    return QUuid::createUuid().toString();
}

void Receipt::clear()
{
    m_rows.clear();
    m_token = NewToken();
}

Receipt Receipt::Restored(const QString &token, const QList<ReceiptRow> &rows)
{
    Receipt receipt;
    // Rows past 200 are dropped, and the given token is kept rather than renewed.
    receipt.m_rows = rows.mid(0, kMaxRows);
    receipt.m_token = token;
    return receipt;
}

ReceiptRow MakeRow(const QString &code, const QString &name, double quantity, double unitPrice, const QString &vatCode,
                   double vatPercent)
{
    ReceiptRow row;
    row.code = code.left(15);
    row.name = name.left(35);
    // The total uses the rounded quantity: 2.5 × 6.10 is stored as 2 × 6.10 = 12.20.
    row.quantity = static_cast<int>(std::nearbyint(quantity));
    row.unitPrice = unitPrice;
    row.total = row.quantity * unitPrice;
    row.vat = RowVat(row.total, vatPercent);
    row.vatCode = vatCode.left(5);
    return row;
}

double CashRound(double total)
{
    // Works on whole cents of the magnitude and puts the sign back at the end, so negatives round
    // like positives. For example, 7.97 is 797 cents; its last digit 7 adds 5 to 790, giving 7.95.
    // Last digits 1 and 2 go down to 0.
    const double cents = std::nearbyint(RoundCents(total) * 100.0);
    const double magnitude = std::fabs(cents);
    const double lastDigit = std::fmod(magnitude, 10.0);
    double rounded = magnitude - lastDigit;
    if (lastDigit >= 3 && lastDigit <= 7)
        rounded += 5;
    else if (lastDigit >= 8)
        rounded += 10;
    return std::copysign(rounded, cents) / 100.0;
}

double CurrencyRule::apply(double amount) const
{
    // Treating tiny factors as 1 keeps a factor of 0 from dividing. With factor 3, dividing 10.00
    // gives 3.33.
    const double k = std::fabs(factor) <= 0.01 ? 1.0 : factor;
    return RoundCents(multiply ? amount * k : amount / k);
}

void VatSummary::AlvSumma(const QString &code, double rowVat, double rowTotal, double percent)
{
    VatSummaryEntry *entry = nullptr;
    for (VatSummaryEntry &e : m_entries) {
        if (e.code == code) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        // Once 200 codes are held, a row with a new code adds nothing to the summary.
        if (m_entries.size() >= kMaxEntries)
            return;
        m_entries.append(VatSummaryEntry{code});
        entry = &m_entries.last();
    }
    // The percent is the last row's for the code. Two rows with code "A", totals 12.20 and 6.10
    // and VAT 2.20 and 1.10, make gross 18.30, VAT 3.30 and net 15.00.
    entry->percent = percent;
    entry->vat += rowVat;
    entry->gross += rowTotal;
    entry->net = entry->gross - entry->vat;
}

bool Receipt::addRow(const ReceiptRow &row)
{
    if (isFull())
        return false;
    m_rows.append(row);
    // A changed receipt is another sale: a save of the earlier content must not be taken
    // for this one.
    m_token = NewToken();
    return true;
}

bool Receipt::removeRow(int number)
{
    if (number < 1 || number > m_rows.size())
        return false;
    m_rows.removeAt(number - 1);
    m_token = NewToken();
    return true;
}

double Receipt::total() const
{
    double sum = 0;
    for (const ReceiptRow &row : m_rows)
        sum += row.total;
    return sum;
}

double Receipt::vat() const
{
    double sum = 0;
    for (const ReceiptRow &row : m_rows)
        sum += row.vat;
    return sum;
}

} // namespace vadov::till
