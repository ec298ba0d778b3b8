#pragma once

#include <QList>
#include <QString>

// The receipt being built at the till, and the rules of its amounts.
namespace vadov::till {

enum class PaymentType { Cash = 0, Credit = 1, BankCard = 2, Voucher = 3, CompanyTicket = 4 };

// "Summa/Käteinen" and the like: the text of the stored sum row.
QString SumRowText(PaymentType type);
// The payment name a printed receipt shows.
QString PaymentName(PaymentType type);

// The VAT percentage used when a row's VAT code is unknown.
inline constexpr double kDefaultVatPercent = 22.0;

struct ReceiptRow {
    QString code;     // at most 15
    QString name;     // at most 35
    int quantity = 0;
    double unitPrice = 0;
    double total = 0; // quantity × unit price, not rounded
    double vat = 0;   // VAT contained in the total, to cents
    QString vatCode;  // at most 5
};

// A row from what the cashier entered: the code cut to 15, the quantity rounded to whole
// (halves to even), the VAT taken from the total at the given percentage.
ReceiptRow MakeRow(const QString &code, const QString &name, double quantity, double unitPrice, const QString &vatCode,
                   double vatPercent);

// What a cashier typed as a row's quantity and unit price, read and checked. The limits keep
// every amount of a full receipt exact in cents and within the stored fields.
struct EnteredAmounts {
    static constexpr double kMaxQuantity = 99'999;
    static constexpr double kMaxUnitPrice = 999'999.99;

    enum class Refusal { None, QuantityNotNumber, PriceNotNumber, QuantityTooLarge, PriceTooLarge, PriceDecimals };

    double quantity = 0;
    double unitPrice = 0;
    Refusal refusal = Refusal::None;

    // What the till says of a refusal (in Finnish), and the key of its translation.
    static QString RefusalText(Refusal refusal);
    static QString RefusalKey(Refusal refusal);
};
// An empty text is 0; letters, more than two decimals in the price, or an amount past the
// limits give a refusal.
EnteredAmounts ReadEnteredAmounts(const QString &quantityText, const QString &priceText);

// VAT contained in a price that includes it, to cents.
double RowVat(double total, double percent);

// Cash rounding of a total in whole cents to five cents: 12.31 → 12.30, 12.33 → 12.35,
// 12.38 → 12.40, −1.28 → −1.30.
double CashRound(double total);

// The conversion into the second currency: multiply or divide by the factor, to cents. A
// factor of 0.01 or less in magnitude counts as 1.
struct CurrencyRule {
    double factor = 1.0;
    bool multiply = true;
    double apply(double amount) const;
};

// One entry per distinct VAT code, in order of first appearance.
struct VatSummaryEntry {
    QString code;
    double percent = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
};

class VatSummary {
public:
    static constexpr int kMaxEntries = 200;
    void AlvSumma(const QString &code, double rowVat, double rowTotal, double percent);
    void clear() { m_entries.clear(); }
    const QList<VatSummaryEntry> &entries() const { return m_entries; }

private:
    QList<VatSummaryEntry> m_entries;
};

// The rows of one receipt, at most 200.
class Receipt {
public:
    static constexpr int kMaxRows = 200;

    // False (and nothing added) when the receipt is full.
    bool addRow(const ReceiptRow &row);
    // Rows are numbered from 1; anything else is ignored.
    bool removeRow(int number);
    // Empties the receipt; the next one gets a token of its own.
    void clear();
    // A receipt kept elsewhere (the till's journal) made again with its own token and rows.
    static Receipt Restored(const QString &token, const QList<ReceiptRow> &rows);

    const QList<ReceiptRow> &rows() const { return m_rows; }
    // Made when the receipt is started and made anew whenever a row is added or removed or
    // the receipt is cleared: the same sale saved twice (a retry after a lost connection) is
    // recognised by it, a changed one is not.
    const QString &token() const { return m_token; }
    int count() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool isFull() const { return m_rows.size() >= kMaxRows; }

    // Sums of the row totals and VATs, not rounded further.
    double total() const;
    double vat() const;

private:
    QList<ReceiptRow> m_rows;
    QString m_token = NewToken();
    static QString NewToken();
};

} // namespace vadov::till
