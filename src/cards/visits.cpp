/*
 * Decides what a visit or a balance use does to a place right, and splits a price between customer
 * and company; the functions keep no state and never change their inputs.
 */
#include "visits.h"

namespace vadov::cards {

namespace {

qint64 wholeOrZero(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

bool within(const QDate &from, const QDate &until, const QDate &today)
{
    // Both days count as inside; a missing day on either side refuses.
    return from.isValid() && until.isValid() && from <= today && today <= until;
}

} // namespace

std::optional<RightValues> Visit(int type, bool priceMode, const RightValues &right, const QDate &today)
{
    RightValues after = right;
    switch (type) {
    case SeasonCard:
        // A season without its first day began long ago; one without its last day never runs.
        if (!within(right.validFrom.isValid() ? right.validFrom : QDate(1, 1, 1), right.validUntil, today))
            return std::nullopt;
        return after;
    case CountCard: {
        // Dates only limit a count card when both are set; with one missing, any day gets in.
        const bool dated = right.validFrom.isValid() && right.validUntil.isValid();
        if (dated && !within(right.validFrom, right.validUntil, today))
            return std::nullopt;
        const qint64 left = priceMode ? wholeOrZero(right.remaining) : wholeOrZero(right.bought) - wholeOrZero(right.used);
        // Bought 5 and used 5 leave 0 and refuse; outside price mode a used count already at 99999
        // refuses too, since one more would not fit the field.
        if (left <= 0 || (!priceMode && wholeOrZero(right.used) >= MaxVisits(false)))
            return std::nullopt;
        if (priceMode) {
            after.remaining = QString::number(wholeOrZero(right.remaining) - 1);
        } else {
            after.used = QString::number(wholeOrZero(right.used) + 1);
            after.remaining = RemainingVisits(type, priceMode, after.bought, after.used, after.remaining);
        }
        return after;
    }
    default:
        return std::nullopt;
    }
}

PriceSplit SplitPrice(double price, bool companyPays, double customerShare)
{
    if (customerShare >= 100.0 || !companyPays)
        return {price, 0.0};
    // Price 20 with a customer share of 30 gives customer 6 and company 14.
    const double customer = customerShare / 100.0 * price;
    return {customer, price - customer};
}

bool BalanceUseAllowed(double price, double balance, double customerPart, const QDate &validFrom, const QDate &validUntil,
                       const QDate &today)
{
    // A zero or negative price refuses, as does a balance below the customer's part; a balance
    // equal to it is enough.
    if (price <= 0 || balance < customerPart)
        return false;
    if (!validFrom.isValid() || !validUntil.isValid())
        return true;
    return validFrom <= today && today <= validUntil;
}

} // namespace vadov::cards
