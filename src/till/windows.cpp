/*
 * Registers the till's three window kinds with the shell registry, each as a factory called with
 * the workstation context; only the till window also gets a print step attached.
 */
#include "windows.h"

#include "kuitti.h"
#include "printing.h"
#include "prkassakuitti.h"
#include "ryhmapainikkeet.h"

#include <memory>

namespace vadov::till {

void RegisterWindows(shell::WindowRegistry &registry)
{
    registry.add(shell::ChildKind::Kuitti, [](shell::WorkstationContext &c) {
        auto *till = new TMdiCUpdKuitti(c);
        // The lambda holds the shared pointer, so the printer lives as long as the print step that
        // holds it.
        auto printing = std::make_shared<ReceiptPrinting>(c);
        till->setPrintStep([printing](const SavedReceipt &receipt) { printing->print(receipt); });
        return till;
    });
    registry.add(shell::ChildKind::RapKasKuit, [](shell::WorkstationContext &c) { return new TMdiCPrKassaKuitti(c); });
    registry.add(shell::ChildKind::RyhmaPainikkeet, [](shell::WorkstationContext &c) { return new TMdiCUpdRyhmaPainikkeet(c); });
}

} // namespace vadov::till
