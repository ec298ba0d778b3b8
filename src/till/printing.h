#pragma once

#include "receiptsaver.h"

#include "shell/context.h"

namespace vadov::till {

// Hands a saved receipt to printing. With the printer "WINDOWS" (any case) the receipt is
// left as a report request for the main window, which shows the page receipt; any other
// printer is a print node on the message server, reached through `sendToPrintNode` when
// the message client supplies one.
class ReceiptPrinting {
public:
    explicit ReceiptPrinting(shell::WorkstationContext &context) : m_context(context) {}

    std::function<void(const SavedReceipt &)> sendToPrintNode;

    void print(const SavedReceipt &receipt);

private:
    shell::WorkstationContext &m_context;
};

} // namespace vadov::till
