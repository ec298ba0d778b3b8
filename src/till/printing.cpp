#include "printing.h"

namespace vadov::till {

void ReceiptPrinting::print(const SavedReceipt &receipt)
{
    if (m_context.settings.Defaults.CashPrinterName.toUpper() == QLatin1String("WINDOWS")) {
        m_context.reportRequest.RunRepKind = QStringLiteral("Kuitti");
        m_context.reportRequest.RunRepArg1 = QString::number(receipt.till);
        m_context.reportRequest.RunRepArg2 = QString::number(receipt.number);
        m_context.reportRequest.RunRepArg3.clear();
        m_context.reportRequest.RunRepMode = QStringLiteral("Preview");
        return;
    }
    if (sendToPrintNode)
        sendToPrintNode(receipt);
}

} // namespace vadov::till
