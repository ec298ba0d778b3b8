#pragma once

#include "store/database.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace vadov::cards {

// The card header as the card page shows it.
struct CardHeader {
    QString number, shortCode;
    QString customer, company; // as typed; stored right-aligned to 15
    QString pin;
    bool showBalance = true;
};

// The place right of the chosen place as the card page shows it, read from its fields.
struct PlaceRightValues {
    QString place;
    int type = 0; // anything but 0-3 is written as 0
    QDate validFrom, validUntil; // invalid: empty
    // A stored date the window could not read is left as stored while its field stays empty.
    bool keepValidFrom = false, keepValidUntil = false;
    int bought = 0, used = 0; // visits bought and used
    int remaining = 0;        // price mode: the remaining visits, which are what is stored
    double price = 0;         // price mode: the price typed in the bought field
    QString timeGroup;
    bool fingerprint = false;
};

// A use of the card at a place, for the events table: a visit, or a balance use with the
// parts the customer and the company paid.
struct CardEvent {
    QDateTime at;
    QString place;
    int type = 0;
    bool balanceUse = false;
    double customerPart = 0, companyPart = 0;
};

// What a balance use takes from the customer's and the company's money.
struct BalanceDebit {
    double customerPart = 0, companyPart = 0;
};

// One save of the card page: what is written, and the rows as they were shown, against which
// the rows now stored are checked.
struct CardSave {
    CardHeader card;
    bool cardChanged = false;
    std::optional<QStringList> cardShown; // the stored card as shown; none for a new card
    std::optional<PlaceRightValues> right;
    bool rightChanged = false;
    std::optional<QStringList> rightShown;
    std::optional<QDateTime> pendingVisit;
    std::optional<CardEvent> event; // written with the card, or not at all
    std::optional<BalanceDebit> debit; // taken with the card, or not at all
    bool log = true;        // leave a row in the change log
    QString user, note;     // the change log's user id and note
    int type = 0;           // the card type chosen, for a change row of the card alone
    bool priceMode = false;
    int reDrawTime = -1;
    bool netCopies = false; // the net copy tables get the same rows
    QDateTime now = QDateTime::currentDateTime();
};

// A field of a place right that differs from what was shown: its position, both texts.
struct FieldDifference {
    int index;
    QString shown, stored;
};

struct CardSaveResult {
    // BalanceTooLow: the customer's balance no longer covers the customer's part.
    enum class Outcome { Saved, CardChangedElsewhere, RightChangedElsewhere, BalanceTooLow } outcome = Outcome::Saved;
    QList<FieldDifference> differences;
    // The rows as stored after the save, to check the next save against.
    std::optional<QStringList> cardStored, rightStored;
    // Saved, but reading the rows back afterwards failed: the reason. The save stands.
    QString readBackError;
};

// Writes the card header, the place right, the change-log row, the event and the net copies in
// one transaction, after both checks have passed, with both rows locked against every other
// writer: either all of it is stored or nothing.
CardSaveResult SaveCard(store::Database &db, const CardSave &save);

// Deletes a card, and its place rights when no other card has its short code; its change rows,
// events and net copies stay.
void DeleteCard(store::Database &db, const QString &number, const QString &shortCode);
// Deletes one place right; false when it was not there.
bool DeletePlaceRight(store::Database &db, const QString &shortCode, const QString &place);

// The stored card and place right as texts, for the checks of a later save.
std::optional<QStringList> StoredCardTexts(store::Database &db, const QString &number);
std::optional<QStringList> StoredRightTexts(store::Database &db, const QString &shortCode, const QString &place);

} // namespace vadov::cards
