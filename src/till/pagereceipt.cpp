/*
 * Builds the printable layout of one till receipt, found by till and receipt number. The page
 * header holds the company lines and the numbers. The body runs on a single head row of customer
 * and seller values read up front. Under it, the customer box, the seller line and the column
 * headings come before the KASKUITT rows of the receipt. Ordinary rows print as lines. The sum row
 * (KTyyppi 1) instead drives child sections: the total, the second currency, a closing rule and
 * the list of VAT codes. The footer is built from the company register.
 */
#include "pagereceipt.h"

#include "receiptsaver.h"

#include "core/money.h"
#include "reports/sources.h"
#include "store/lookups.h"

#include <cmath>

namespace vadov::till {

using namespace reports;

double SecondCurrency(double amount, double factor, bool multiply)
{
    // A factor of 0.01 or less in absolute size counts as 1. For amount 100 and factor 2.5,
    // multiplying gives 250.00 and dividing gives 40.00.
    const double k = std::fabs(factor) <= 0.01 ? 1.0 : factor;
    return RoundCents(multiply ? amount * k : amount / k);
}

namespace {

// The receipt itself, one row: its customer, its seller and the company's currencies.
class ReceiptHead : public RowSource {
public:
    QHash<QString, QVariant> values;
    // Exactly one row: first succeeds and next never does. A missing field gives an invalid
    // QVariant.
    bool first() override { return true; }
    bool next() override { return false; }
    QVariant value(const QString &field) const override { return values.value(field); }
};

// Nothing: the sources of sections that print for sum rows only.
class NoRows : public RowSource {
public:
    // No row at all, so a section fed by this prints nothing.
    bool first() override { return false; }
    bool next() override { return false; }
    QVariant value(const QString &) const override { return {}; }
};

// Each part is trimmed and blank ones are dropped, e.g. {"A ", " ", "B"} gives "A  B" with two
// spaces.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    return kept.join(QStringLiteral("  "));
}

bool isSumRow(const RowContext &row)
{
    // A missing or non-numeric KTyyppi converts to 0, so that row counts as an ordinary row.
    return row.value(QStringLiteral("KTyyppi")).toInt() == 1;
}

} // namespace

Layout PageReceipt(store::Database &db, const CompanyLines &company, int till, int receiptNumber, const Translator &translate,
                   bool waiting)
{
    Layout layout;
    layout.title = translate(QStringLiteral("MdiQRKassaKuitti.Title"), QStringLiteral("Kassakuitti"));

    // What the receipt needs besides its rows, read once.
    auto head = std::make_shared<ReceiptHead>();
    // Without a company row, firm holds defaults; `row` is tested again below before any currency
    // value is used.
    const std::optional<store::CompanyRow> row = store::ReadCompany(db);
    const store::CompanyRow firm = row.value_or(store::CompanyRow{});
    {
        store::TableCursor customers(db, QStringLiteral("KASASI"));
        customers.setIndexName(QStringLiteral("FF$PRIMARY"));
        customers.open();
        // When the receipt has no customer record, the customer fields stay absent and the
        // customer box's printWhen is false.
        if (customers.findKey({till, receiptNumber})) {
            for (const char *field : {"AsNo", "AsNimi", "KatuOsoite1", "KatuOsoite2", "PostiNo", "PostiToimiPaikka"})
                head->values.insert(QString::fromLatin1(field), customers.text(QString::fromLatin1(field)).trimmed());
        }
        store::TableCursor rows(db, QStringLiteral("KASKUITT"));
        rows.setIndexFieldNames(QStringLiteral("KassaNo;KNro;KRivi"));
        rows.open();
        // The seller comes from the first row the index finds for this receipt. The lookup uses
        // the untrimmed value, while the stored KMy is trimmed.
        if (rows.findKey({till, receiptNumber})) {
            const QString seller = rows.text(QStringLiteral("KMy"));
            head->values.insert(QStringLiteral("KMy"), seller.trimmed());
            // The seller's number and name as the seller register holds them: none when no
            // seller has the row's number.
            if (const auto found = store::FindSeller(db, seller)) {
                head->values.insert(QStringLiteral("MyyjaNo"), found->number.trimmed());
                head->values.insert(QStringLiteral("MyyjaNimi"), found->name);
            }
        }
    }
    const bool secondShown = row && firm.secondCurrencyShown;
    const auto currencyName = [&db](const QString &number) {
        // An empty number gives an empty name. An unknown number is shown as itself padded to
        // three characters, e.g. "5" as "  5".
        return number.isEmpty() ? QString() : store::FindCurrencyName(db, number).value_or(number.rightJustified(3));
    };
    const QString currency1 = row ? currencyName(firm.currency1) : QString();
    const QString currency2 = row ? currencyName(firm.currency2) : QString();
    // Without a company row the factor is 1 and the second currency is not shown.
    const double factor = row ? firm.currencyFactor : 1.0;
    const bool multiply = row ? firm.currencyMultiplied : false;

    // Page heading.
    const QFont plain = ReportFont(10), bold = ReportFont(10, true);
    // Every text of the page in the desk's language.
    const auto text = [&translate](int number, const char *finnish) {
        // The key ends in a two-digit number, so 2 gives "MdiQRKassaKuitti.C02"; the Finnish text
        // is the fallback.
        return translate(QStringLiteral("MdiQRKassaKuitti.C%1").arg(number, 2, 10, QLatin1Char('0')), QString::fromUtf8(finnish));
    };
    Band &header = layout.pageHeader;
    header.height = 24;
    header.texts = {
        Fixed(2, 0, Align::Left, ReportFont(14, true), company.line1),
        Fixed(2, 6.5, Align::Left, plain, company.line2),
        Fixed(120, 0, Align::Left, plain, text(2, "Vadov / Cash")),
        Fixed(172, 0, Align::Left, bold, QString::number(till)),
        Fixed(120, 5, Align::Left, plain, text(3, "Sivu")),
        Text(172, 5, Align::Left, plain, Renderer::PageNumber()),
        Fixed(120, 10, Align::Left, plain, text(4, "Kassakuitti / Cash receipt")),
        Fixed(172, 10, Align::Left, bold, QString::number(receiptNumber)),
        Text(120, 15, Align::Left, plain, Renderer::PrintedAt()),
    };
    // A waiting receipt carries an extra bold line under the company lines.
    if (waiting)
        header.texts.append(Fixed(2, 13, Align::Left, bold, translate(QStringLiteral("MdiQRKassaKuitti.C40"), WaitingReceiptText())));
    header.rules = {Rule(0, 190, 22, 0.3)};

    // Each call hands out a fresh one-row copy of head's values. The shared head keeps those
    // values alive after this function has returned.
    layout.body.source = [head](const RowContext &) -> std::unique_ptr<RowSource> {
        auto copy = std::make_unique<ReceiptHead>();
        copy->values = head->values;
        return copy;
    };
    // A height of 0 keeps the head row from printing itself; only its child sections show.
    layout.body.band.height = 0;

    Section customerBox;
    customerBox.band.height = 30;
    // The box prints only when the customer has a number or a name.
    customerBox.band.printWhen = [](const RowContext &r) {
        return !r.value(QStringLiteral("AsNo")).toString().isEmpty() || !r.value(QStringLiteral("AsNimi")).toString().isEmpty();
    };
    customerBox.band.boxes = {{0, 2, 95, 26, 0.3}};
    customerBox.band.texts = {
        Field(3, 4, Align::Left, ReportFont(12, true), QStringLiteral("AsNimi")),
        Field(3, 10, Align::Left, bold, QStringLiteral("KatuOsoite1")),
        Field(3, 15, Align::Left, bold, QStringLiteral("KatuOsoite2")),
        Text(3, 20, Align::Left, bold, [](const RowContext &r) -> QString {
            return r.value(QStringLiteral("PostiNo")).toString() + QLatin1Char(' ') + r.value(QStringLiteral("PostiToimiPaikka")).toString();
        }),
    };

    Section sellerLine;
    sellerLine.band.height = 7;
    sellerLine.band.printWhen = [](const RowContext &r) { return !r.value(QStringLiteral("KMy")).toString().isEmpty(); };
    sellerLine.band.texts = {
        Fixed(2, 1, Align::Left, plain, translate(QStringLiteral("MdiQRKassaKuitti.C01"), QStringLiteral("Myyjä:"))),
        Field(20, 1, Align::Left, bold, QStringLiteral("MyyjaNo")),
        Field(28, 1, Align::Left, bold, QStringLiteral("MyyjaNimi")),
    };

    Section headings;
    headings.band.height = 12;
    headings.band.rules = {Rule(0, 190, 0.5, 0.6), Rule(0, 190, 11.5, 0.6)};
    headings.band.texts = {
        Fixed(2, 1.5, Align::Left, bold, text(5, "Tuote / Product")),
        Fixed(2, 6, Align::Left, bold, text(6, "Nimike / Description")),
        Fixed(105, 1.5, Align::Right, bold, text(7, "Määrä")), Fixed(105, 6, Align::Right, plain, text(8, "Quantity")),
        Fixed(125, 1.5, Align::Right, bold, text(9, "á-hinta")), Fixed(125, 6, Align::Right, plain, text(10, "á-price")),
        Fixed(147, 1.5, Align::Right, bold, text(11, "Yhteensä")), Fixed(147, 6, Align::Right, plain, text(12, "Total")),
        Fixed(169, 1.5, Align::Right, bold, text(13, "Alv-määrä")), Fixed(169, 6, Align::Right, plain, text(14, "VAT")),
        Fixed(173, 1.5, Align::Left, bold, text(15, "Alv")), Fixed(173, 6, Align::Left, plain, text(16, "Code")),
    };

    const auto amount = [](const char *field) {
        // Each field value is formatted with two decimals.
        return [name = QString::fromLatin1(field)](const RowContext &r) { return FormatNumber(r.value(name), QStringLiteral("0.00")); };
    };
    Section rows;
    // The Database is captured by reference and must outlive every rendering of the layout. The
    // equal lower and upper bounds limit the rows to this one receipt.
    rows.source = [&db, till, receiptNumber](const RowContext &) -> std::unique_ptr<RowSource> {
        return std::make_unique<CursorSource>(db, QStringLiteral("KASKUITT"), QStringLiteral("KassaNo;KNro;KRivi"),
                                              QVariantList{till, receiptNumber}, QVariantList{till, receiptNumber});
    };
    rows.band.height = 5.5;
    // The sum row is not printed as a line of its own; it only feeds the child sections.
    rows.band.printWhen = [](const RowContext &r) { return !isSumRow(r); };
    rows.band.texts = {
        Field(2, 0.5, Align::Left, plain, QStringLiteral("KTKoodi")),
        Field(36, 0.5, Align::Left, plain, QStringLiteral("KTNimi")),
        Text(105, 0.5, Align::Right, plain, amount("KMaara")),
        Text(125, 0.5, Align::Right, plain, amount("KHinta")),
        Text(147, 0.5, Align::Right, plain, amount("KSumma")),
        Text(169, 0.5, Align::Right, plain, amount("KLvv")),
        Field(173, 0.5, Align::Left, plain, QStringLiteral("KLvvkdi")),
    };

    // At the sum row: the total block, the second currency, every VAT code.
    const auto atSumRow = [](const RowContext &r) -> std::unique_ptr<RowSource> {
        // For any row other than the sum row, the total, second-currency and closing sections get
        // no rows. On the sum row they get one row carrying its name, sum and VAT.
        if (!isSumRow(r))
            return std::make_unique<NoRows>();
        auto once = std::make_unique<ReceiptHead>();
        for (const char *field : {"KTNimi", "KSumma", "KLvv"})
            once->values.insert(QString::fromLatin1(field), r.value(QString::fromLatin1(field)));
        return once;
    };
    Section total;
    total.source = atSumRow;
    total.band.height = 10;
    total.band.rules = {Rule(0, 190, 0.5, 0.6)};
    total.band.boxes = {{126, 2.5, 22.5, 6.5, 0.3}, {150, 2.5, 20.5, 6.5, 0.3}};
    total.band.texts = {
        Field(2, 3, Align::Left, bold, QStringLiteral("KTNimi")),
        Fixed(60, 3, Align::Left, plain, text(17, "Yhteensä / Total")),
        Fixed(110, 3, Align::Left, bold, currency1),
        Text(147, 3, Align::Right, bold, amount("KSumma")),
        Text(169, 3, Align::Right, bold, amount("KLvv")),
    };
    Section second;
    second.source = atSumRow;
    // With no second currency shown, the band takes no height.
    second.band.height = secondShown ? 8.5 : 0;
    second.band.boxes = {{126, 1, 22.5, 6.5, 0.3}, {150, 1, 20.5, 6.5, 0.3}};
    const QFont italic = ReportFont(10, false, true);
    second.band.texts = {
        Fixed(105, 1.5, Align::Left, italic, currency2),
        Text(147, 1.5, Align::Right, italic, [factor, multiply](const RowContext &r) {
            // The sum is rounded to cents before it is converted; the VAT amount is converted as
            // read.
            return FormatNumber(SecondCurrency(RoundCents(r.value(QStringLiteral("KSumma")).toDouble()), factor, multiply), QStringLiteral("0.00"));
        }),
        Text(169, 1.5, Align::Right, italic, [factor, multiply](const RowContext &r) {
            return FormatNumber(SecondCurrency(r.value(QStringLiteral("KLvv")).toDouble(), factor, multiply), QStringLiteral("0.00"));
        }),
    };
    Section vatCodes;
    vatCodes.source = [&db](const RowContext &r) -> std::unique_ptr<RowSource> {
        if (!isSumRow(r))
            return std::make_unique<NoRows>();
        // Every KASALV row, ordered by VAT code, is listed once under the sum row.
        return std::make_unique<CursorSource>(db, QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"));
    };
    vatCodes.band.height = 5;
    vatCodes.band.texts = {
        Field(2, 0.5, Align::Left, plain, QStringLiteral("AlvKoodi")),
        Field(20, 0.5, Align::Left, plain, QStringLiteral("AlvSelite")),
        Text(100, 0.5, Align::Right, plain,
             [](const RowContext &r) { return FormatNumber(r.value(QStringLiteral("AlvPros")), QStringLiteral("0.00")); }),
        Fixed(102, 0.5, Align::Left, plain, QStringLiteral("%")),
    };
    Section closing;
    closing.source = atSumRow;
    closing.band.height = 2;
    closing.band.rules = {Rule(0, 190, 1, 0.6)};
    // The closing rule prints before the list of VAT codes.
    rows.children = {total, second, closing, vatCodes};
    layout.body.children = {customerBox, sellerLine, headings, rows};

    // The company's footer: each caption only with its value.
    const auto captioned = [](const QString &caption, const QString &value) {
        // An empty value drops its caption too, and joined then leaves the part out.
        return value.trimmed().isEmpty() ? QString() : caption + QLatin1Char(' ') + value.trimmed();
    };
    // The company's two name lines with one blank between them.
    const QString fullName = firm.name.trimmed().isEmpty() ? firm.name2.trimmed()
                                                           : QString(firm.name.trimmed() + QLatin1Char(' ') + firm.name2.trimmed()).trimmed();
    // Spaces are removed from the percent, so terms "ALV" and percent " 24 " give "ALV 24 %". When
    // both are blank there is no clause.
    const QString vatClause = firm.vatTerms.trimmed().isEmpty() && firm.vatPercent.trimmed().isEmpty()
        ? QString()
        : firm.vatTerms.trimmed() + QLatin1Char(' ') + QString(firm.vatPercent).remove(QLatin1Char(' ')) + QStringLiteral(" %");
    const QFont small = ReportFont(8);
    Band &footer = layout.pageFooter;
    footer.height = 14;
    footer.rules = {Rule(0, 190, 0.5, 0.3)};
    footer.texts = {
        Fixed(2, 1.5, Align::Left, small, joined({fullName, firm.address1, firm.address2, firm.postCode + QLatin1Char(' ') + firm.postOffice})),
        Fixed(2, 5, Align::Left, small, joined({captioned(text(18, "Puh."), firm.phone), captioned(text(19, "Fax"), firm.fax),
                                                captioned(text(20, "Matkap."), firm.mobile), captioned(text(21, "eMail"), firm.email)})),
        Fixed(2, 8.5, Align::Left, small, joined({captioned(text(22, "Krnro"), firm.tradeRegister), captioned(text(23, "Kotipaikka"), firm.domicile),
                                                  captioned(text(24, "Ly-tunnus"), firm.businessId), vatClause})),
    };
    return layout;
}

} // namespace vadov::till
