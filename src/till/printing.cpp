/*
 * Prints a saved receipt in one of two ways, chosen by the cash printer name. One is a report
 * request with the till, the receipt number and, for a waiting receipt, "journal". The other is a
 * series of "Lip" messages, built by ReceiptPrintPayloads and sent to the message server in their
 * order.
 */
#include "printing.h"

#include "printlines.h"

#include <QDateTime>

namespace vadov::till {

void ReceiptPrinting::print(const SavedReceipt &receipt)
{
    if (m_context.settings.Defaults.CashPrinterName == QLatin1String("WINDOWS")) {
        // The page receipt in a preview, which the main window opens once the till has done.
        m_context.RequestReport(3, QString::number(receipt.till), QString::number(receipt.number),
                                receipt.waiting ? QStringLiteral("journal") : QString());
        return;
    }
    shell::MessageClient &client = m_context.messageClient();
    const Settings &s = m_context.settings;
    // The time printed is the current time, not the time of the sale.
    for (const QString &payload : ReceiptPrintPayloads(m_context.companyHeader, s.Defaults.CashPrinterOption, receipt,
                                                         QDateTime::currentDateTime()))
        client.SendMsg(shell::MessageClient::BuildMsg(QStringLiteral("Lip"), s.Defaults.CashPrinterName, s.MsgSenderName,
                                                      QStringLiteral("-"), QStringLiteral("0"), payload));
}

} // namespace vadov::till
