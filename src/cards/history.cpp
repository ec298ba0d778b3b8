/*
 * Turns the KOSEU change log of one card into text for a grid. ReadCardHistory opens a cursor
 * ordered by card, day and time, limits it to the card's key and walks it from the newest row
 * backwards. It formats each row into cells and sums the changes and prices as it goes, and those
 * sums become a final totals row. Column titles come through the caller's translate callback and
 * place names through placeName, so the function keeps no state of its own. TypeLetter gives the
 * one-letter type column.
 */
#include "history.h"

#include "core/keyforms.h"
#include "store/tablecursor.h"

namespace vadov::cards {

QString TypeLetter(int type)
{
    // Only the stored types 1 to 3 get a letter; 0 and any other number show a single space, so
    // the column keeps its width.
    switch (type) {
    case 1: return QStringLiteral("K");
    case 2: return QStringLiteral("M");
    case 3: return QStringLiteral("S");
    default: return QStringLiteral(" ");
    }
}

CardHistory ReadCardHistory(store::Database &db, const QString &shortCode, int maxRows, bool priceMode,
                            const std::function<QString(const QString &, const QString &)> &translate,
                            const std::function<QString(const QString &)> &placeName)
{
    CardHistory history;
    // Each key gets the prefix MdiCUpdKortti., so "C17" is looked up as MdiCUpdKortti.C17, with
    // the literal as its fallback text.
    const auto title = [&](const char *key, const char *text) {
        return translate(QStringLiteral("MdiCUpdKortti.") + QString::fromLatin1(key), QString::fromUtf8(text));
    };
    history.headers = {title("C17", "Aika"), title("C18", "Ty"), title("C19", "Voimassa"), title("C20", "Määrä")};
    // The price column exists only in price mode and sits at index 4, which is why the totals row
    // below writes the price sum there.
    if (priceMode)
        history.headers.append(title("C21", "Hinta"));
    history.headers += {title("C22", "Paikka"), title("C23", "Jäljellä"), title("C24", "Tunnus"), title("C25", "Huom"), title("C26", "AsNo")};

    store::TableCursor log(db, QStringLiteral("KOSEU"));
    log.setIndexFieldNames(QStringLiteral("KorttiLyh;Pvm;Aika"));
    log.setBatchSize(std::max(2, maxRows));
    log.open();
    // Start and end of the range are both the short code, so only this card's rows are walked,
    // still in day and time order within it.
    log.setRange({shortCode}, {shortCode});
    qint64 count = 0;
    double price = 0;
    const QString day = QStringLiteral("dd.MM.yyyy");
    // Stops one short of maxRows to leave room for the totals row. With maxRows 50, at most 49 log
    // rows are read; with maxRows 1 or less, none are read and the grid holds only the totals row.
    for (log.last(); log.hasRow() && !log.bof() && history.rows.size() + 1 < maxRows; log.prior()) {
        const QVariant left = log.value(QStringLiteral("Jaljella"));
        const QVariant earlier = log.value(QStringLiteral("EdelJaljella"));
        const QVariant cost = log.value(QStringLiteral("Hinta"));
        const QDate from = log.value(QStringLiteral("VoimAlkaen")).toDate();
        // The change cell is Jaljella minus EdelJaljella, padded to six places: 8 after 10 shows "
        // -2". A null EdelJaljella counts as 0, while a null Jaljella leaves the cell empty and
        // adds nothing to the total.
        QStringList row{log.value(QStringLiteral("Pvm")).toDate().toString(day) + QLatin1Char(' ')
                            + log.value(QStringLiteral("Aika")).toTime().toString(QStringLiteral("hh:mm")),
                        TypeLetter(log.value(QStringLiteral("Tyyppi")).toInt()),
                        from.isValid() ? from.toString(day) + QLatin1Char('-') + log.value(QStringLiteral("VoimAsti")).toDate().toString(day)
                                       : QString(),
                        left.isNull() ? QString() : QString::asprintf("%6lld", left.toLongLong() - earlier.toLongLong())};
        if (!left.isNull())
            count += left.toLongLong() - earlier.toLongLong();
        if (priceMode) {
            row.append(cost.isNull() ? QString() : QString::asprintf("%8.2f", cost.toDouble()));
            if (!cost.isNull())
                price += cost.toDouble();
        }
        row += {placeName(log.text(QStringLiteral("Paikka"))), left.isNull() ? QString() : QString::asprintf("%4lld", left.toLongLong()),
                log.text(QStringLiteral("Tunnus")), log.text(QStringLiteral("Huom")), StripKey15(log.text(QStringLiteral("AsNo")))};
        history.rows.append(row);
    }
    // The totals row starts as one empty string per header, so it is as wide as the header row;
    // its label goes in the third column and the change sum in the fourth.
    QStringList totals(history.headers.size());
    totals[2] = title("C16", "Yhteensä");
    totals[3] = QString::asprintf("%6lld", count);
    if (priceMode)
        totals[4] = QString::asprintf("%8.2f", price);
    history.rows.append(totals);
    return history;
}

} // namespace vadov::cards
