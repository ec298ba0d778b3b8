/*
 * Looks up single rows of the till's tables (products, customers, sellers, post offices,
 * currencies, cards and the company row) and hands out receipt numbers from each till's counter
 * row. Keyed lookups go through a TableCursor opened in the key's order and give nothing for empty
 * input or a missing row. VAT percentages and counter advances are sent ahead with Database::send,
 * so on a server they can travel with other statements; their pending objects wait for the reply
 * only in take(). The counter functions insert a till's counter row when it is missing and then
 * try once more.
 */
#include "lookups.h"

#include "sql.h"
#include "tablecursor.h"

#include "core/keyforms.h"

#include <algorithm>

namespace vadov::store {

namespace {

// A cursor positioned on the row of the key, or none.
std::optional<TableCursor> rowOf(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    // The index order is set before opening, and findKey then searches by that order; the optional
    // is returned only when the key matched.
    std::optional<TableCursor> cursor(std::in_place, db, table);
    cursor->setIndexFieldNames(order);
    cursor->open();
    if (!cursor->findKey(key))
        return std::nullopt;
    return cursor;
}

ProductRow productOf(const TableCursor &c)
{
    ProductRow p;
    p.code = c.text(QStringLiteral("TKoodi"));
    p.name = c.text(QStringLiteral("TNimi"));
    p.vatCode = c.text(QStringLiteral("TAlvKo"));
    p.group = c.text(QStringLiteral("TRyhma"));
    p.barcode = c.text(QStringLiteral("TViivakoodi"));
    // A null price leaves ProductRow's own default in place rather than reading as zero.
    if (!c.isNull(QStringLiteral("THinta")))
        p.price = c.value(QStringLiteral("THinta")).toDouble();
    return p;
}

} // namespace

std::optional<ProductRow> FindProduct(Database &db, const QString &codeOrBarcode)
{
    if (codeOrBarcode.isEmpty())
        return std::nullopt;
    // The code is tried before the barcode, so input that is one product's code and another's
    // barcode finds the first; each lookup cuts the input to its own field length (15, then 25
    // characters).
    if (const auto byCode = rowOf(db, QStringLiteral("KASTUOTE"), QStringLiteral("TKoodi"), {codeOrBarcode.left(15)}))
        return productOf(*byCode);
    if (const auto byBarcode = rowOf(db, QStringLiteral("KASTUOTE"), QStringLiteral("TViivakoodi"), {codeOrBarcode.left(25)}))
        return productOf(*byBarcode);
    return std::nullopt;
}

std::optional<CustomerRow> FindCustomer(Database &db, const QString &number)
{
    if (number.trimmed().isEmpty())
        return std::nullopt;
    // The trimmed number goes through PadKey15 before the lookup, so input of spaces only returns
    // nothing at the check above.
    const auto c = rowOf(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {PadKey15(number.trimmed())});
    if (!c)
        return std::nullopt;
    return CustomerRow{c->text(QStringLiteral("AsNo")),        c->text(QStringLiteral("AsNimi")),
                       c->text(QStringLiteral("KatuOsoite1")), c->text(QStringLiteral("KatuOsoite2")),
                       c->text(QStringLiteral("PostiNo")),     c->text(QStringLiteral("PostiToimiPaikka"))};
}

std::optional<SellerRow> FindSeller(Database &db, const QString &number)
{
    if (number.trimmed().isEmpty())
        return std::nullopt;
    const auto c = rowOf(db, QStringLiteral("MYYJA"), QStringLiteral("MyyjaNo"), {PadLeft(2, number.trimmed())});
    if (!c)
        return std::nullopt;
    return SellerRow{c->text(QStringLiteral("MyyjaNo")), c->text(QStringLiteral("MyyjaNimi"))};
}

std::optional<QString> FindPostOffice(Database &db, const QString &postCode)
{
    if (postCode.isEmpty())
        return std::nullopt;
    const auto c = rowOf(db, QStringLiteral("POSTINRO"), QStringLiteral("PostiNo"), {postCode.left(5)});
    if (!c)
        return std::nullopt;
    return c->text(QStringLiteral("PostiToimiPaikka"));
}

double FindVatPercent(Database &db, const QString &vatCode, double fallback)
{
    // The map from FindVatPercents holds every requested code, so the second fallback here is only
    // a default that is never reached.
    return FindVatPercents(db, {vatCode}, fallback).value(vatCode, fallback);
}

QHash<QString, double> FindVatPercents(Database &db, const QStringList &vatCodes, double fallback)
{
    return PendingVatPercents(db, vatCodes, fallback).take();
}

PendingVatPercents::PendingVatPercents(Database &db, const QStringList &vatCodes, double fallback)
{
    const TableDef &table = *FindTable(QStringLiteral("KASALV"));
    const FieldDef &code = table.fields[table.fieldIndex(QStringLiteral("AlvKoodi"))];
    const FieldDef &percent = table.fields[table.fieldIndex(QStringLiteral("AlvPros"))];
    m_percent = &percent;
    QVariantList keys;
    for (const QString &vatCode : vatCodes) {
        // A code asked for twice is looked up once.
        if (m_percents.contains(vatCode))
            continue;
        // Every code starts at the fallback and keeps it when no row, or no percentage, is found;
        // an empty code is never queried.
        m_percents.insert(vatCode, fallback);
        if (vatCode.isEmpty())
            continue;
        // Codes whose first five characters give the same key share one placeholder; m_codesOfKey
        // lists them under the key's text, which take() matches against each returned row.
        const QVariant key = KeyValue(code, vatCode.left(5), db.engine());
        QStringList &codes = m_codesOfKey[key.toString()];
        if (codes.isEmpty())
            keys.append(key);
        codes.append(vatCode);
    }
    // Nothing to query: no statement is sent and take() returns the fallbacks at once.
    if (keys.isEmpty())
        return;
    // One placeholder per distinct key, e.g. three keys give "?, ?, ?".
    const QString placeholders = QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    m_rows = db.send(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                         .arg(KeyColumnSql(code), SelectExpression(percent, db.engine()), TableSql(table), placeholders),
                     keys);
}

QHash<QString, double> PendingVatPercents::take()
{
    if (!m_rows)
        return m_percents;
    // m_rows is let go after its take, so a second call returns the finished map without waiting
    // again.
    auto rows = m_rows->take();
    m_rows.reset();
    while (rows.next()) {
        // FromStorage turns the stored column into a number; an invalid result means the row has
        // no percentage.
        const QVariant stored = FromStorage(*m_percent, rows.value(1));
        if (!stored.isValid())
            continue; // a code without a percentage gives the fallback
        for (const QString &vatCode : m_codesOfKey.value(rows.value(0).toString()))
            m_percents.insert(vatCode, stored.toDouble());
    }
    return m_percents;
}

std::optional<CompanyRow> ReadCompany(Database &db)
{
    // The company is the single row whose Vakio is "1".
    const auto c = rowOf(db, QStringLiteral("YRITYS"), QStringLiteral("Vakio"), {QStringLiteral("1")});
    if (!c)
        return std::nullopt;
    const auto text = [&](const char *field) { return c->text(QString::fromLatin1(field)); };
    CompanyRow row;
    row.name = text("YritysNimi");
    row.name2 = text("YritysNimi2");
    row.contact = text("YhteysHenkilo");
    row.address1 = text("KatuOsoite1");
    row.address2 = text("KatuOsoite2");
    row.postCode = text("PostiNo");
    row.postOffice = text("PostiToimiPaikka");
    row.phone = text("PuhNo");
    row.fax = text("FaxNo");
    row.email = text("Email1");
    row.tradeRegister = text("Krnro");
    row.vatPercent = text("AlvProsentti");
    row.mobile = text("MatkaPuhNo");
    row.billingContact = text("LaskutusYhteysHenkilo");
    row.vatTerms = text("AlvEhto");
    row.businessId = text("LyTunnus");
    row.domicile = text("Kotipaikka");
    row.currency1 = text("ValuuttaNo1").trimmed();
    row.currency2 = text("ValuuttaNo2").trimmed();
    if (!c->isNull(QStringLiteral("ValuuttaKerroin")))
        row.currencyFactor = c->value(QStringLiteral("ValuuttaKerroin")).toDouble();
    // A null Kerrotaan counts as multiplied; a null Valuutta2Tulostetaan below reads as false.
    row.currencyMultiplied = c->isNull(QStringLiteral("Kerrotaan")) || c->value(QStringLiteral("Kerrotaan")).toBool();
    row.secondCurrencyShown = c->value(QStringLiteral("Valuutta2Tulostetaan")).toBool();
    return row;
}

std::optional<QString> FindCurrencyName(Database &db, const QString &number)
{
    if (number.trimmed().isEmpty())
        return std::nullopt;
    const auto c = rowOf(db, QStringLiteral("VALUUTTA"), QStringLiteral("ValuuttaNo"), {PadLeft(3, number.trimmed())});
    if (!c)
        return std::nullopt;
    return c->text(QStringLiteral("ValuuttaNimi"));
}

QStringList CardNumbersOf(Database &db, const QString &customerNumber)
{
    TableCursor cards(db, QStringLiteral("KORTTI"));
    cards.setIndexFieldNames(QStringLiteral("AsNo"));
    cards.setReadFields({QStringLiteral("KorttiNro")});
    cards.open();
    // A range from the number to itself reads every card of that customer; unlike FindCustomer the
    // number is used untrimmed, and no card gives an empty list.
    cards.setRange({customerNumber}, {customerNumber});
    QStringList numbers;
    for (cards.first(); !cards.eof(); cards.next())
        numbers.append(cards.text(QStringLiteral("KorttiNro")));
    return numbers;
}

namespace {
// A new till gets its counter row; when another workstation makes the same row at the same
// moment, the unique till key lets only one of them in and the other goes on.
void addCounterRow(Database &db, int till)
{
    // The new row's counter starts at 0; ON CONFLICT DO NOTHING is accepted by both SQLite and
    // PostgreSQL.
    db.exec(QStringLiteral("INSERT INTO %1 (\"kassano\", \"knro\") VALUES (?, 0) ON CONFLICT DO NOTHING")
                .arg(TableSql(*FindTable(QStringLiteral("KASKUINO")))),
            {till});
}
} // namespace

int AdvanceReceiptCounter(Database &db, int till)
{
    // Sends and takes at once, so the advance waits for the server here.
    return PendingReceiptNumber(db, till).take();
}

namespace {
QString makeCounterAdvanceSql()
{
    const TableDef &counters = *FindTable(QStringLiteral("KASKUINO"));
    const FieldDef &tillField = counters.fields[counters.fieldIndex(QStringLiteral("KassaNo"))];
    // One statement reads and advances the counter, so no other workstation can come between.
    // A counter behind the till's stored receipts (the counter table emptied or restored from
    // an older copy) would hand out taken numbers for ever: it jumps past the highest stored one.
    const TableDef &receipts = *FindTable(QStringLiteral("KASKUITT"));
    const FieldDef &receiptTill = receipts.fields[receipts.fieldIndex(QStringLiteral("KassaNo"))];
    // The highest by the key columns, which the till's receipt index answers at once (a
    // number missing from a row keys below every number).
    const FieldDef &receiptNumber = receipts.fields[receipts.fieldIndex(QStringLiteral("KNro"))];
    // This subquery holds one placeholder and is placed twice in the UPDATE, which with the till
    // key in WHERE gives three placeholders: hence {till, till, till} at each call.
    const QString highest = QStringLiteral("COALESCE((SELECT MAX(%3) FROM %1 WHERE %2 = ?), 0)")
                                .arg(TableSql(receipts), KeyColumnSql(receiptTill), KeyColumnSql(receiptNumber));
    // Example: counter 7 with receipts stored up to 10 becomes 11; counter 12 with stored receipts
    // up to 10 becomes 13. RETURNING gives no row when the till has no counter row.
    return QStringLiteral("UPDATE %1 SET \"knro\" = 1 + CASE WHEN COALESCE(\"knro\", 0) >= %3 THEN COALESCE(\"knro\", 0) "
                          "ELSE %3 END WHERE %2 = ? RETURNING \"knro\"")
        .arg(TableSql(counters), KeyColumnSql(tillField), highest);
}

// Made once: the schema does not change while the program runs.
const QString &counterAdvanceSql()
{
    // A function-local static is made once, on first use, even when several threads reach it.
    static const QString sql = makeCounterAdvanceSql();
    return sql;
}

} // namespace

// The statement is sent at construction; its row is read only in take().
PendingReceiptNumber::PendingReceiptNumber(Database &db, int till)
    : m_db(db), m_till(till), m_advanced(db.send(counterAdvanceSql(), {till, till, till}))
{
}

int PendingReceiptNumber::take()
{
    {
        // The scope lets the first result go before the next statements run, since a held result
        // keeps its statement's snapshot open.
        auto advanced = m_advanced.take();
        if (advanced.next())
            return advanced.value(0).toInt();
    }
    // A till without a counter row gets one, and the counter advances there.
    addCounterRow(m_db, m_till);
    // The inserted row starts at 0, so this advance returns max(0, highest stored) + 1.
    auto advanced = m_db.exec(counterAdvanceSql(), {m_till, m_till, m_till});
    if (advanced.next())
        return advanced.value(0).toInt();
    // Reached only when the till still has no counter row after the insert.
    throw DbError(QStringLiteral("The receipt counter of till %1 could not be advanced.").arg(m_till));
}

int ReceiptCounter(Database &db, int till)
{
    const TableDef &counters = *FindTable(QStringLiteral("KASKUINO"));
    const FieldDef &tillField = counters.fields[counters.fieldIndex(QStringLiteral("KassaNo"))];
    const TableDef &receipts = *FindTable(QStringLiteral("KASKUITT"));
    const FieldDef &receiptTill = receipts.fields[receipts.fieldIndex(QStringLiteral("KassaNo"))];
    const FieldDef &receiptNumber = receipts.fields[receipts.fieldIndex(QStringLiteral("KNro"))];
    // The counter and the highest stored receipt in one look; the highest by the key columns,
    // which the till's receipt index answers at once. Locking the counter row keeps another
    // workstation from taking a number until this transaction ends (the embedded database's
    // write transaction holds the whole file).
    const QString look = QStringLiteral("SELECT COALESCE(\"knro\", 0), (SELECT COALESCE(MAX(%4), 0) FROM %3 WHERE %5 = ?) "
                                        "FROM %1 WHERE %2 = ?%6")
                             .arg(TableSql(counters), KeyColumnSql(tillField), TableSql(receipts), KeyColumnSql(receiptNumber),
                                  KeyColumnSql(receiptTill),
                                  db.engine() == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString());
    // The first attempt finds no row when the till has no counter; the row is added and the second
    // attempt reads it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            auto counter = db.exec(look, {till, till});
            if (counter.next())
                return std::max(counter.value(0).toInt(), counter.value(1).toInt());
        }
        addCounterRow(db, till);
    }
    throw DbError(QStringLiteral("The receipt counter of till %1 could not be read.").arg(till));
}

bool ClaimReceiptNumber(Database &db, int till, int number)
{
    // Claims only the number right after the current one: with counter 41, 42 is claimed and
    // stored, 43 is refused; a number below 1 is refused before any statement runs. On PostgreSQL
    // the read locks the counter row, so a claim inside a transaction is not overtaken before it
    // ends.
    if (number < 1 || ReceiptCounter(db, till) != number - 1)
        return false;
    const TableDef &counters = *FindTable(QStringLiteral("KASKUINO"));
    const FieldDef &tillField = counters.fields[counters.fieldIndex(QStringLiteral("KassaNo"))];
    db.exec(QStringLiteral("UPDATE %1 SET \"knro\" = ? WHERE %2 = ?").arg(TableSql(counters), KeyColumnSql(tillField)), {number, till});
    return true;
}

QDateTime ServerNow(Database &db)
{
    // The embedded database has no server clock, so this machine's clock is used.
    if (db.engine() != Engine::Postgres)
        return QDateTime::currentDateTime();
    // Milliseconds since the epoch do not depend on the session's time zone; clock_timestamp
    // is the moment itself, not the start of the transaction.
    auto now = db.exec(QStringLiteral("SELECT CAST(FLOOR(EXTRACT(EPOCH FROM clock_timestamp()) * 1000) AS bigint)"));
    if (!now.next())
        throw DbError(QStringLiteral("The database server did not tell its time."));
    // The milliseconds come back as local date and time on this machine.
    return QDateTime::fromMSecsSinceEpoch(now.value(0).toLongLong());
}

} // namespace vadov::store
