/*
 * Builds the example receipt, customer and VAT rows, and the floor save. SaveFloorReceipt writes
 * one receipt through a FloorConnection in a single explicit transaction. It increments the till's
 * counter, writes a token row, then the receipt rows, the customer and seller tracking rows and
 * the customer's address. It then calls `alsoInside` and commits. Rows are split into statements
 * by StatementSizes, so each distinct row count gets its own SQL text, is prepared once and is
 * reused from the connection's cache.
 */
#include "receiptfloor.h"

#include "store/tablecursor.h"

#include <QDate>
#include <QUuid>

namespace vadov::bench {

using store::Engine;

till::Receipt ExampleReceipt(int rows)
{
    till::Receipt receipt;
    // For example, row i=4 gets code "1005", name "Tuote 5", quantity 2, price 6.5 and the second
    // VAT code; the codes cycle through all three.
    for (int i = 0; i < rows; ++i)
        receipt.addRow(till::MakeRow(QString::number(1001 + i), QStringLiteral("Tuote %1").arg(i + 1), 1 + i % 3,
                                     2.5 + i, QString::fromLatin1(kVatCodes[i % 3]), kVatPercents[i % 3]));
    return receipt;
}

till::ReceiptCustomer ExampleCustomer()
{
    till::ReceiptCustomer customer;
    customer.number = kCustomer;
    customer.name = QStringLiteral("Korhonen Juha");
    customer.address1 = QStringLiteral("Kotikatu 1");
    customer.postCode = QStringLiteral("33100");
    customer.postOffice = QStringLiteral("TAMPERE");
    return customer;
}

void AddVatCodes(store::Database &db)
{
    for (int i = 0; i < 3; ++i)
        AppendRow(db, QStringLiteral("KASALV"),
                  {{QStringLiteral("AlvKoodi"), QString::fromLatin1(kVatCodes[i])}, {QStringLiteral("AlvPros"), kVatPercents[i]}});
}

// Greedy halving from 256. For example, 21 rows give 16, 4, 1 and 300 rows give 256, 32, 8, 4;
// zero or negative rows give an empty list. The inner loop at size 1 uses up whatever remains.
QList<int> StatementSizes(int rows)
{
    QList<int> sizes;
    for (int size = 256; rows > 0; size /= 2) {
        while (rows >= size) {
            sizes.append(size);
            rows -= size;
        }
    }
    return sizes;
}

namespace {

// Rows of one table in statements of the sizes the save uses, each shape prepared once.
void insertRows(FloorConnection &c, const QString &head, int width, const QList<QVariantList> &rows)
{
    // One placeholder group per row, such as "(?, ?, ?)" for a width of 3.
    const QString row = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    qsizetype done = 0;
    // The values of each statement are the next `size` rows, concatenated in order.
    for (const int size : StatementSizes(static_cast<int>(rows.size()))) {
        QVariantList values;
        for (int i = 0; i < size; ++i)
            values += rows[done + i];
        c.exec(c.statement(head + QStringList(size, row).join(QStringLiteral(", "))), values);
        done += size;
    }
}

} // namespace

void SaveFloorReceipt(FloorConnection &c, int till, const till::Receipt &receipt, const std::function<void(int)> &alsoInside)
{
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    // On SQLite, BEGIN IMMEDIATE takes the write lock at the start rather than at the first write.
    c.run(c.engine() == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    // COALESCE counts a NULL knro as 0, and RETURNING gives the new value.
    QSqlQuery &counter = c.statement(QStringLiteral("UPDATE \"kaskuino\" SET \"knro\" = COALESCE(\"knro\", 0) + 1 WHERE \"kassano_k\" = ? RETURNING \"knro\""));
    c.exec(counter, {till});
    // When the till has no counter row yet, one is inserted with 0 (a row that already exists is
    // left alone) and the update is repeated, so the first receipt gets number 1. finish()
    // releases the result before the query is reused.
    if (!counter.next()) {
        counter.finish();
        c.exec(c.statement(QStringLiteral("INSERT INTO \"kaskuino\" (\"kassano\", \"knro\") VALUES (?, 0) ON CONFLICT DO NOTHING")), {till});
        c.exec(counter, {till});
        counter.next();
    }
    const int number = counter.value(0).toInt();
    counter.finish();
    c.exec(c.statement(QStringLiteral("INSERT INTO \"kastalle\" (\"token\", \"kassano\", \"knro\") VALUES (?, ?, ?)")),
           {QUuid::createUuid().toString(), till, number});
    // The number is right-justified to 11 characters, so 42 becomes nine spaces followed by "42".
    const QString receiptKey = QString::number(number).rightJustified(11);
    QList<QVariantList> rows, customers, sellers;
    int rowNumber = 0;
    double total = 0;
    for (const till::ReceiptRow &row : receipt.rows()) {
        ++rowNumber;
        total += row.total;
        // Sixteen values in the order of kReceiptColumns, with type 0 for a sale row.
        rows.append({till, number, rowNumber, 0, 0, date, time, row.code, row.name, QStringLiteral(" 1"), row.quantity, row.unitPrice,
                     row.total, row.vat, row.vatCode, 0});
        // Twenty values in the order of kTrackingColumns. The typed null QVariants become SQL
        // NULLs of integer or double type.
        const QVariantList tracked{row.code, kCustomer.rightJustified(15), QString(), QStringLiteral("KAS"), receiptKey,
                                   QString::number(till), rowNumber, QVariant(QMetaType(QMetaType::Int)), row.name, QString(),
                                   QString(), date, QString(), double(row.quantity), row.unitPrice, QVariant(QMetaType(QMetaType::Double)),
                                   row.total, QVariant(QMetaType(QMetaType::Double)), row.total, 100.0};
        customers.append(tracked);
        // The seller copy blanks the customer number and sets the seller to " 1".
        QVariantList bySeller = tracked;
        bySeller[1] = QString();
        bySeller[2] = QStringLiteral(" 1");
        sellers.append(bySeller);
    }
    // A closing row after the sales, numbered one higher with type 1, carrying the sum of the row
    // totals and code "88".
    rows.append({till, number, rowNumber + 1, 1, 0, date, time, QString(), QStringLiteral("Summa/Käteinen"), QStringLiteral(" 1"), 0, 0.0,
                 total, 0.0, QStringLiteral("88"), 0});
    // The widths 16 and 20 must match the number of names in the column lists.
    insertRows(c, QStringLiteral("INSERT INTO \"kaskuitt\" (") + kReceiptColumns + QStringLiteral(") VALUES "), 16, rows);
    insertRows(c, QStringLiteral("INSERT INTO \"asimys\" (") + kTrackingColumns + QStringLiteral(") VALUES "), 20, customers);
    insertRows(c, QStringLiteral("INSERT INTO \"myyjamys\" (") + kTrackingColumns + QStringLiteral(") VALUES "), 20, sellers);
    c.exec(c.statement(QStringLiteral("INSERT INTO \"kasasi\" (\"kassano\", \"knro\", \"asno\", \"asnimi\", \"postino\", "
                                      "\"postitoimipaikka\", \"katuosoite1\", \"katuosoite2\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
           {till, number, kCustomer.rightJustified(15), QStringLiteral("Korhonen Juha"), QStringLiteral("33100"),
            QStringLiteral("TAMPERE"), QStringLiteral("Kotikatu 1"), QString()});
    // Runs inside the transaction with the new receipt number, before the commit.
    if (alsoInside)
        alsoInside(number);
    c.run(QStringLiteral("COMMIT"));
}

} // namespace vadov::bench
