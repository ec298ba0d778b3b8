#pragma once

#include "store/database.h"

#include <QStringList>

#include <functional>

namespace vadov::cards {

// The history grid of a card: its change rows newest first, at most `maxRows` - 1 of them,
// and a totals row; the price column only in price mode.
struct CardHistory {
    QStringList headers;
    QList<QStringList> rows; // the data rows, then the totals row
};
CardHistory ReadCardHistory(store::Database &db, const QString &shortCode, int maxRows, bool priceMode,
                            const std::function<QString(const QString &key, const QString &text)> &translate,
                            const std::function<QString(const QString &placeCode)> &placeName);

// The letter of a card type in the history: blank, K, M or S.
QString TypeLetter(int type);

} // namespace vadov::cards
