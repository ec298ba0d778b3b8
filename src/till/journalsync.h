#pragma once

#include "tilljournal.h"

#include "store/database.h"

#include <functional>

namespace vadov::till {

// What one synchronisation did.
struct SyncOutcome {
    int stored = 0;       // stored now
    int storedBefore = 0; // found stored already (their token), marked done
    int refused = 0;      // refused by the database, kept in the journal with the reason
    int pending = 0;      // still waiting when it ended
    bool serverAway = false;
    QString stop;         // why it stopped before the end (a till's numbering moved meanwhile)
};

// Stores the journal's pending receipts in the shared database in their order, each with its
// own number and token, one transaction each, and marks each done in the journal. A receipt
// whose token is stored already is marked done, not stored again. One the database refuses
// keeps the reason and its number (kept free for it), and the rest go on. When a till's
// numbering in the database is not where the journal expects it (another workstation used the
// till's number meanwhile), synchronisation stops there and stores nothing more: numbers are
// never changed silently. `progress` hears (done, total) after each receipt; returning false
// stops after the receipt at hand.
SyncOutcome SyncJournal(TillJournal &journal, store::Database &server, const std::function<bool(int, int)> &progress = {});

// The cashier's and administrator's text of a stop.
QString NumberTakenText(int till, int number, int counter);

} // namespace vadov::till
