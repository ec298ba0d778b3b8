#include "printing.h"

#include "printlines.h"

#include <QDateTime>

namespace vadov::till {

void ReceiptPrinting::print(const SavedReceipt &receipt)
{
    if (m_context.settings.Defaults.CashPrinterName == QLatin1String("WINDOWS")) {
        m_context.reportRequest.RunRepKind = QStringLiteral("Kuitti");
        m_context.reportRequest.RunRepArg1 = QString::number(receipt.till);
        m_context.reportRequest.RunRepArg2 = QString::number(receipt.number);
        m_context.reportRequest.RunRepArg3.clear();
        m_context.reportRequest.RunRepMode = QStringLiteral("Preview");
        return;
    }
    shell::MessageClient &client = m_context.messageClient();
    const Settings &s = m_context.settings;
    for (const QString &payload : ReceiptPrintPayloads(m_context.companyHeader, s.Defaults.CashPrinterOption, receipt,
                                                         QDateTime::currentDateTime()))
        client.SendMsg(shell::MessageClient::BuildMsg(QStringLiteral("Lip"), s.Defaults.CashPrinterName, s.MsgSenderName,
                                                      QStringLiteral("-"), QStringLiteral("0"), payload));
}

} // namespace vadov::till
