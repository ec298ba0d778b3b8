#pragma once

#include "database.h"

#include <QHash>
#include <QStringList>

#include <QDateTime>

#include <optional>

// The look-ups that windows make by a key a user typed, each one query, each one home. A key
// is given as typed: numbers kept right-aligned are padded here.
namespace vadov::store {

struct ProductRow {
    QString code, name, vatCode, group, barcode;
    std::optional<double> price; // none: the product has no price
};
// A product by its code, or else by its barcode.
std::optional<ProductRow> FindProduct(Database &db, const QString &codeOrBarcode);

struct CustomerRow {
    QString number; // as stored, right-aligned in 15
    QString name, address1, address2, postCode, postOffice;
};
std::optional<CustomerRow> FindCustomer(Database &db, const QString &number);

struct SellerRow {
    QString number; // as stored, right-aligned in 2
    QString name;
};
std::optional<SellerRow> FindSeller(Database &db, const QString &number);

// The town of a postal code.
std::optional<QString> FindPostOffice(Database &db, const QString &postCode);

// The VAT percentage of a code; the fallback when the code is empty, unknown or has none.
double FindVatPercent(Database &db, const QString &vatCode, double fallback);
// The VAT percentages of several codes in one statement, each as FindVatPercent gives it.
QHash<QString, double> FindVatPercents(Database &db, const QStringList &vatCodes, double fallback);
// The same look sent ahead (Database::send) and read when it is taken.
class PendingVatPercents {
public:
    PendingVatPercents(Database &db, const QStringList &vatCodes, double fallback);
    QHash<QString, double> take();

private:
    const FieldDef *m_percent = nullptr;
    QHash<QString, double> m_percents;
    QHash<QString, QStringList> m_codesOfKey; // the codes as given, under the key they look up
    std::optional<PendingResult> m_rows;
};

// The company row (YRITYS with Vakio "1").
struct CompanyRow {
    QString name, name2, contact, address1, address2, postCode, postOffice, phone, mobile, fax, email, billingContact,
        vatTerms, businessId, tradeRegister, domicile, vatPercent;
    QString currency1, currency2; // currency numbers
    double currencyFactor = 1.0;  // an empty factor is 1
    bool currencyMultiplied = true;
    bool secondCurrencyShown = false;
};
std::optional<CompanyRow> ReadCompany(Database &db);

// The short name of a currency by its number; none for an unknown one.
std::optional<QString> FindCurrencyName(Database &db, const QString &number);

// The card numbers of a customer, in the order the cards were added.
QStringList CardNumbersOf(Database &db, const QString &customerNumber);

// The next receipt number of a till, advanced in one statement, so two workstations are
// never given one number. A till without a counter gets one.
int AdvanceReceiptCounter(Database &db, int till);
// The same advance sent ahead (Database::send), its number read when it is taken.
class PendingReceiptNumber {
public:
    PendingReceiptNumber(Database &db, int till);
    int take();

private:
    Database &m_db;
    int m_till;
    PendingResult m_advanced;
};

// Where the numbering of a till stands: its counter, or its highest stored receipt when that
// is ahead. Inside a transaction the counter stays locked until the transaction ends.
int ReceiptCounter(Database &db, int till);
// Gives the till the number `number` when it is the next one (the numbering stands at
// number - 1): the counter moves to it and true is returned. Otherwise nothing changes and
// false is returned. Runs inside the caller's transaction.
bool ClaimReceiptNumber(Database &db, int till, int number);

// The database server's clock, in this machine's time zone: the one clock that rows of
// several workstations are compared by. The embedded database's server is this machine.
QDateTime ServerNow(Database &db);

} // namespace vadov::store
