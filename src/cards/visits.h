#pragma once

#include "placerights.h"

#include <QDate>

#include <optional>

namespace vadov::cards {

// A visit at the gates of the place: the counts after it, or none when the card does not
// let the holder in (a season card outside its dates, a count card without visits or
// outside its dates, a card not in use). Balance cards pay visits from the balance instead.
std::optional<RightValues> Visit(int type, bool priceMode, const RightValues &right, const QDate &today);

// A price split between the customer and the company: the company pays its share only for
// products it takes part in, and only when the customer's share is below 100 percent.
struct PriceSplit {
    double customerPart = 0, companyPart = 0;
};
PriceSplit SplitPrice(double price, bool companyPays, double customerShare);

// Whether a balance use may go ahead: a price, enough balance for the customer's part, and a
// card valid today (a card without dates is always valid).
bool BalanceUseAllowed(double price, double balance, double customerPart, const QDate &validFrom, const QDate &validUntil,
                       const QDate &today);

} // namespace vadov::cards
