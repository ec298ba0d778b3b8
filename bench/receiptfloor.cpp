#include "receiptfloor.h"

#include "store/tablecursor.h"

#include <QDate>
#include <QUuid>

namespace vadov::bench {

using store::Engine;

till::Receipt ExampleReceipt(int rows)
{
    till::Receipt receipt;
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

void SaveFloorReceipt(FloorConnection &c, int till, const till::Receipt &receipt, const std::function<void(int)> &alsoInside)
{
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    c.run(c.engine() == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    c.exec(c.statement(QStringLiteral("INSERT INTO \"kaskuino\" (\"kassano\", \"knro\") VALUES (?, 0) ON CONFLICT DO NOTHING")), {till});
    QSqlQuery &counter = c.statement(QStringLiteral("UPDATE \"kaskuino\" SET \"knro\" = COALESCE(\"knro\", 0) + 1 WHERE \"kassano_k\" = ? RETURNING \"knro\""));
    c.exec(counter, {till});
    counter.next();
    const int number = counter.value(0).toInt();
    counter.finish();
    c.exec(c.statement(QStringLiteral("INSERT INTO \"kastalle\" (\"token\", \"kassano\", \"knro\") VALUES (?, ?, ?)")),
           {QUuid::createUuid().toString(), till, number});
    QSqlQuery &rows = c.statement(QStringLiteral(
        "INSERT INTO \"kaskuitt\" (\"kassano\", \"knro\", \"krivi\", \"ktyyppi\", \"kmaksutapa\", \"kpvm\", \"kklo\", \"ktkoodi\", "
        "\"ktnimi\", \"kmy\", \"kmaara\", \"khinta\", \"ksumma\", \"klvv\", \"klvvkdi\", \"krec\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery &customers = c.statement(QStringLiteral("INSERT INTO \"asimys\" (") + kTrackingColumns
                                       + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery &sellers = c.statement(QStringLiteral("INSERT INTO \"myyjamys\" (") + kTrackingColumns
                                     + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString receiptKey = QString::number(number).rightJustified(11);
    int rowNumber = 0;
    double total = 0;
    for (const till::ReceiptRow &row : receipt.rows()) {
        ++rowNumber;
        total += row.total;
        c.exec(rows, {till, number, rowNumber, 0, 0, date, time, row.code, row.name, QStringLiteral(" 1"), row.quantity,
                      row.unitPrice, row.total, row.vat, row.vatCode, 0});
        const QVariantList tracked{row.code, kCustomer.rightJustified(15), QString(), QStringLiteral("KAS"), receiptKey,
                                   QString::number(till), rowNumber, QVariant(QMetaType(QMetaType::Int)), row.name, QString(),
                                   QString(), date, QString(), double(row.quantity), row.unitPrice, QVariant(QMetaType(QMetaType::Double)),
                                   row.total, QVariant(QMetaType(QMetaType::Double)), row.total, 100.0};
        c.exec(customers, tracked);
        QVariantList bySeller = tracked;
        bySeller[1] = QString();
        bySeller[2] = QStringLiteral(" 1");
        c.exec(sellers, bySeller);
    }
    c.exec(rows, {till, number, rowNumber + 1, 1, 0, date, time, QString(), QStringLiteral("Summa/Käteinen"), QStringLiteral(" 1"), 0,
                  0.0, total, 0.0, QStringLiteral("88"), 0});
    c.exec(c.statement(QStringLiteral("INSERT INTO \"kasasi\" (\"kassano\", \"knro\", \"asno\", \"asnimi\", \"postino\", "
                                      "\"postitoimipaikka\", \"katuosoite1\", \"katuosoite2\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
           {till, number, kCustomer.rightJustified(15), QStringLiteral("Korhonen Juha"), QStringLiteral("33100"),
            QStringLiteral("TAMPERE"), QStringLiteral("Kotikatu 1"), QString()});
    if (alsoInside)
        alsoInside(number);
    c.run(QStringLiteral("COMMIT"));
}

} // namespace vadov::bench
