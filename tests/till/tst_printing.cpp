/*
 * Checks the receipt-printer path. ReceiptPrintPayloads turns a company header and a SavedReceipt
 * into one payload per printed line, each ending with "^Print^" and the printer option, with START
 * and END payloads around them. Other tests run a workstation context against a local MessagePeer.
 * Selling through the till form with printing ticked sends those payloads as Lip messages to the
 * print node. A printer named WINDOWS in capitals instead leaves a report request, and the drawer
 * button sends one RLY message. QTEST_MAIN supplies the application and event loop that the QTRY
 * waits and network traffic need.
 */
#include "messagepeer.h"
#include "support/workstation.h"

#include "store/tablecursor.h"
#include "till/kuitti.h"
#include "till/printing.h"
#include "till/printlines.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vadov;
using namespace vadov::till;

namespace {

using test::AddRow;

// This header feeds the byte-exact test. The values marked too short have no line in its expected
// payloads, so every line of that list must match exactly.
shell::CompanyHeader company()
{
    shell::CompanyHeader c;
    c.YritysNimi = "Vadov Liikuntakeskus Oy";
    c.YritysNimi2 = "Uimahalli";
    c.KatuOsoite1 = "Liikuntapuistontie 1";
    c.KatuOsoite2 = "B";   // too short to print
    c.PostiNo = "33100";
    c.PostiToimiPaikka = "TAMPERE";
    c.PuhNo = "03 1234 5600";
    c.MatkaPuhNo = "040"; // too short to print
    c.AlvEhto = "Hinnat sis. ALV";
    c.LyTunnus = "1234567-8";
    return c;
}

// Row VAT is gross x p / (100 + p): 9.90 x 24 / 124 = 1.92 and 3.33 x 10 / 110 = 0.30. total and
// vat are set directly, and total is 13.25 while the rows add up to 13.23; the payloads show which
// figure goes where.
SavedReceipt sample()
{
    SavedReceipt r;
    r.till = 1;
    r.number = 17;
    r.rows = {MakeRow("5001", "Uimalasit", 2, 4.95, "24", 24), MakeRow("1002", "Uinti lapsi", 1, 3.33, "10", 10)};
    r.total = 13.25;
    r.vat = 2.22;
    r.vatSummary.AlvSumma("24", 1.92, 9.90, 24);
    r.vatSummary.AlvSumma("10", 0.30, 3.33, 10);
    r.payment = PaymentType::BankCard;
    r.sellerName = "Anna Kassanen";
    return r;
}

} // namespace

class TstPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void payloadsAreByteExact();
    void thirtyVatLinesAtMost();
    void savedReceiptComesOutAtPrintNode();
    void windowsPrinterLeavesReportRequest();
    void drawerMessage();
};

void TstPrinting::payloadsAreByteExact()
{
    // Every payload ends with this marker, built from the printer option passed below.
    const QString t = "^Print^COM2^";
    const QString lf("\n");
    const QString sep(40, '-');
    // The list holds 25 payloads. Item rows are split into a name line and a figures line, both
    // padded to 40 characters. The payment line carries the receipt's own total 13.25 and VAT
    // 2.22. The VAT table's net column is gross minus VAT, 9.90 - 1.92 = 7.98, and its totals line
    // adds the summary entries to 13.23.
    const QStringList expected = {
        "START" + t,
        QString("\x1b@\x1d!") + QChar(1) + "Vadov Liikuntakeskus Oy\x1d!" + QChar(0) + lf + lf + t,
        "Uimahalli" + lf + t,
        "Liikuntapuistontie 1" + lf + t,
        "33100 TAMPERE" + lf + t,
        "Puh. 03 1234 5600" + lf + t,
        "Hinnat sis. ALV Y-tunnus 1234567-8" + lf + t,
        "Myyjä: Anna Kassanen                           " + lf + t,
        "13.12.2026 10:05 Vadov: 1 Kuitti: 17" + lf + t,
        sep + lf + t,
        "Uimalasit                               " + lf + t,
        "  2 x     4,95       9,90     1,92 24   " + lf + t,
        "Uinti lapsi                             " + lf + t,
        "  1 x     3,33       3,33     0,30 10   " + lf + t,
        sep + lf + t,
        "Pankkikortti        13,25     2,22" + lf + t,
        sep + lf + lf + t,
        "ALV Pros.   Veroton    Vero    Yhteensä" + lf + t,
        sep + lf + t,
        "24  24,00      7,98    1,92        9,90" + lf + t,
        "10  10,00      3,03    0,30        3,33" + lf + t,
        sep + lf + t,
        "Yhteensä      11,01    2,22       13,23" + lf + t,
        "\x1dVBd" + t,
        "END" + t,
    };
    // Seconds are dropped from the printed time: 10:05:42 prints as 10:05.
    const QStringList payloads = ReceiptPrintPayloads(company(), "COM2", sample(), QDateTime(QDate(2026, 12, 13), QTime(10, 5, 42)));
    QCOMPARE(payloads.size(), expected.size());
    // Comparing each payload separately makes a failure show the first differing line rather than
    // the whole list.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(payloads[i], expected[i]);

    // Short company values and a short seller leave their lines out.
    shell::CompanyHeader bare;
    bare.YritysNimi = "X";
    bare.PuhNo = "123";
    bare.MatkaPuhNo = "040 123 4567";
    SavedReceipt r = sample();
    r.sellerName = "Ann";
    // Index 1 is the name line, so the date line at index 2 shows that no other company or seller
    // line printed, not even for the longer mobile number.
    const QStringList few = ReceiptPrintPayloads(bare, "-", r, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    QCOMPARE(few.at(2), "02.01.2026 03:04 Vadov: 1 Kuitti: 17\n^Print^-^");

    // A receipt kept in the till's journal says under its number that it waits.
    r.waiting = true;
    const QStringList waiting = ReceiptPrintPayloads(bare, "-", r, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    // The waiting note adds exactly one payload, placed right after the date line.
    QCOMPARE(waiting.size(), few.size() + 1);
    QCOMPARE(waiting.at(3), "Kuitti odottaa tallennusta tietokantaan.\n^Print^-^");
}

void TstPrinting::thirtyVatLinesAtMost()
{
    SavedReceipt r = sample();
    r.vatSummary.clear();
    // This gives 31 VAT codes, "0" to "30", each at 10 % with 1.00 VAT on 10.00 gross.
    for (int i = 0; i < 31; ++i)
        r.vatSummary.AlvSumma(QString::number(i), 1.0, 10.0, 10);
    const QStringList payloads = ReceiptPrintPayloads({}, "-", r, QDateTime::currentDateTime());
    int vatLines = 0;
    // The pattern matches only VAT table lines, whose percentage prints as 10,00; item rows show
    // their code as a plain 10.
    for (const QString &p : payloads)
        if (p.contains("  10,00 ")) // the percentage column
            ++vatLines;
    // Only 30 of the 31 entries print, and the totals line adds just those: 30 x 9.00 = 270.00
    // net, 30 x 1.00 = 30.00 VAT and 30 x 10.00 = 300.00 gross.
    QCOMPARE(vatLines, 30);
    // The totals line is third from last, before the closing control payload and END.
    QVERIFY(payloads.at(payloads.size() - 3).startsWith("Yhteensä     270,00   30,00      300,00"));
}

void TstPrinting::savedReceiptComesOutAtPrintNode()
{
    // The database gets two VAT codes, two products using them and seller " 1", enough for the
    // form to look up both rows.
    test::Workstation w("sqlite");
    AddRow(w.database.db(), "KASALV", {{"AlvKoodi", "24"}, {"AlvPros", 24.0}});
    AddRow(w.database.db(), "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    AddRow(w.database.db(), "KASTUOTE", {{"TKoodi", "5001"}, {"TNimi", "Uimalasit"}, {"THinta", 4.95}, {"TAlvKo", "24"}});
    AddRow(w.database.db(), "KASTUOTE", {{"TKoodi", "1002"}, {"TNimi", "Uinti lapsi"}, {"THinta", 3.33}, {"TAlvKo", "10"}});
    AddRow(w.database.db(), "MYYJA", {{"MyyjaNo", " 1"}, {"MyyjaNimi", "Anna Kassanen"}});

    MessagePeer peer(BuiltInPassPhrase());
    QVERIFY(peer.listen());
    QFile ini(w.iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // CashPrinter holds the print node and the printer option separated by '#', as the two
    // QCOMPAREs below confirm. MessageSrv points the client at the peer's port.
    ini.write("[Defaults]\nCashPrinter=KIRJ1#COM2\nCash Register=1\nSeller=1\n[MessageSrv]\nUse=yes\nServerPort=" + QByteArray::number(peer.port()) + "\n");
    ini.close();
    // Only these three parts of the settings read from the file are copied into the context.
    auto ctx = w.makeContext([&](Settings &s) {
        const Settings read = SettingsFile(w.iniPath()).LoadSettings();
        s.Defaults = read.Defaults;
        s.MessageSrv = read.MessageSrv;
        s.MsgSenderName = read.MsgSenderName;
    });
    QCOMPARE(ctx->settings.Defaults.CashPrinterName, QStringLiteral("KIRJ1"));
    QCOMPARE(ctx->settings.Defaults.CashPrinterOption, QStringLiteral("COM2"));
    // Assigned before the sale, so the printed lines carry the same header as the byte-exact test.
    ctx->companyHeader = company();
    ctx->messageClient().ConnectMsgSrv();
    QTRY_VERIFY(ctx->messageClient().isConnected());

    TMdiCUpdKuitti till(*ctx);
    ReceiptPrinting printing(*ctx);
    // The till form calls this step with each saved receipt, and here it hands the receipt
    // straight to ReceiptPrinting.
    till.setPrintStep([&](const SavedReceipt &r) { printing.print(r); });
    QVERIFY(till.BBtnAuki->isEnabled());
    // For each row: the product code, leaving the code field so the product is looked up, then the
    // quantity and the row-done button.
    for (const auto &[code, quantity] : QList<QPair<QString, QString>>{{"5001", "2"}, {"1002", "1"}}) {
        till.EdtTuote->setText(code);
        till.EdtTuoteExit();
        till.EdtMaara->setText(quantity);
        till.BBtnRValmis->click();
    }
    // Printing is ticked before the bank-card button, whose click completes the sale and runs the
    // print step.
    till.ChkTulosta->setChecked(true);
    till.BBtnPankki->click();
    QTRY_COMPARE(peer.printedReceipts().size(), 1);

    const QList<MessagePeer::Message> lines = peer.messagesOfType("Lip");
    // One message per payload: 25, the same count as in payloadsAreByteExact for the same header
    // and rows.
    QCOMPARE(lines.size(), 25);
    for (const MessagePeer::Message &m : lines) {
        QCOMPARE(m.recipient(), QStringLiteral("KIRJ1"));
        QCOMPARE(m.sender(), QStringLiteral("Vadov1"));
        QVERIFY(m.text.endsWith("^Print^COM2^^")); // the payload's own "^", then the field's
    }
    QCOMPARE(lines.first().payload(), QStringLiteral("START^Print^COM2^"));
    const QString printed = peer.printedReceipts().first();
    QVERIFY2(printed.startsWith("**Vadov Liikuntakeskus Oy**\n\nUimahalli\nLiikuntapuistontie 1\n33100 TAMPERE\n"), qPrintable(printed));
    QVERIFY(printed.contains("  2 x     4,95       9,90     1,92 24   \n"));
    QVERIFY(printed.contains("Pankkikortti        13,25     2,22\n"));
    // The first sale in this database prints as receipt 1.
    QVERIFY(printed.contains(" Vadov: 1 Kuitti: 1\n"));
    QVERIFY(printed.endsWith("-------------- cut --------------\n"));
}

void TstPrinting::windowsPrinterLeavesReportRequest()
{
    test::Workstation w("sqlite");
    MessagePeer peer(BuiltInPassPhrase());
    QVERIFY(peer.listen());
    // Both spellings use the same peer, so message counts add up across them. The capital spelling
    // runs first and must leave no Lip message at all.
    for (const QString &printer : {QStringLiteral("WINDOWS"), QStringLiteral("windows")}) {
        auto ctx = w.makeContext([&](Settings &s) {
            s.Defaults.CashPrinterName = printer;
            s.MessageSrv.Use = true;
            s.MessageSrv.ServerPort = QString::number(peer.port());
        });
        ctx->messageClient().ConnectMsgSrv();
        QTRY_VERIFY(ctx->messageClient().isConnected());
        ReceiptPrinting(*ctx).print(sample());
        if (printer == "WINDOWS") {
            // Request kind 3, with the till number and the receipt number as its arguments, and
            // the timer started.
            QCOMPARE(ctx->reportRequest.RunRepKind, 3);
            QVERIFY(ctx->TimerRunRep().isActive());
            QCOMPARE(ctx->reportRequest.RunRepArg1, QStringLiteral("1"));
            QCOMPARE(ctx->reportRequest.RunRepArg2, QStringLiteral("17"));
            // A ping sent after the print arrives after anything the print sent: no lines came.
            ctx->messageClient().SendPing();
            QTRY_VERIFY_WITH_TIMEOUT(!peer.messagesOfType("Ping").isEmpty(), 30000);
            QCOMPARE(peer.messagesOfType("Lip").size(), 0);
        } else {
            QCOMPARE(ctx->reportRequest.RunRepKind, 0);
            // The count is 20 rather than the 25 of the byte-exact test; this context's company
            // header is not assigned by the test.
            QTRY_COMPARE(peer.messagesOfType("Lip").size(), 20); // lower case is a print node's name
            QCOMPARE(peer.messagesOfType("Lip").first().recipient(), QStringLiteral("windows"));
        }
    }
}

void TstPrinting::drawerMessage()
{
    test::Workstation w("sqlite");
    MessagePeer peer(BuiltInPassPhrase());
    QVERIFY(peer.listen());
    auto ctx = w.makeContext([&](Settings &s) {
        s.MessageSrv.Use = true;
        s.MessageSrv.ServerPort = QString::number(peer.port());
        // This sender name appears as a field of the expected RLY text below.
        s.MsgSenderName = "Vadov0";
    });
    ctx->messageClient().ConnectMsgSrv();
    QTRY_VERIFY(ctx->messageClient().isConnected());
    TMdiCUpdKuitti till(*ctx);
    // Opening the drawer needs no receipt, and one click yields exactly one message.
    till.BBtnAuki->click();
    QTRY_COMPARE(peer.messagesOfType("RLY").size(), 1);
    QCOMPARE(peer.messagesOfType("RLY").first().text, QStringLiteral("RLY^KorttiSrv^Vadov0^-^0^G^2^1^OK^"));
}

QTEST_MAIN(TstPrinting)
#include "tst_printing.moc"
