#pragma once

#include "receiptsaver.h"

#include "shell/context.h"

namespace vadov::till {

// Hands a saved receipt to printing. With the printer "WINDOWS" (exactly) the receipt is
// left as a report request for the main window, which shows the page receipt; any other
// printer is a print node on the message server, which gets the receipt line by line.
class ReceiptPrinting {
public:
    explicit ReceiptPrinting(shell::WorkstationContext &context) : m_context(context) {}

    void print(const SavedReceipt &receipt);

private:
    shell::WorkstationContext &m_context;
};

} // namespace vadov::till
