/*
 * Reads and writes customer rows in the store, together with their classification ticks. Saving
 * and deleting each run their writes inside one transaction that is committed only at the end. The
 * classification lives in its own table, keyed by the customer key and two class codes cut to five
 * characters. New customer numbers come from a counter that is drawn from again while its number
 * is already stored.
 */
#include "customers.h"

#include "netcopies.h"

#include "core/keyforms.h"
#include "store/param.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

namespace vadov::cards {

namespace {
const QString kClasses = QStringLiteral("ASLUOKKA");
const QString kClassOrder = QStringLiteral("Asno;Luokka01;Luokka02");
}

ClassTicks ReadClassTicks(store::Database &db, const QString &customerKey)
{
    ClassTicks ticks;
    store::TableCursor c(db, kClasses);
    c.setIndexFieldNames(kClassOrder);
    c.open();
    // The key as both ends of the range limits the cursor to this customer's rows, in level-1 then
    // level-2 order.
    c.setRange({customerKey}, {customerKey});
    for (c.first(); c.hasRow() && !c.eof(); c.next())
        ticks.append({c.text(QStringLiteral("Luokka01")), c.text(QStringLiteral("Luokka02"))});
    return ticks;
}

store::SaveOutcome SaveCustomer(store::Database &db, const QString &customerKey, const std::optional<QStringList> &shown,
                                const QList<QPair<QString, QVariant>> &values, const std::optional<ClassChoice> &classes,
                                bool netCopies, const QDateTime &now)
{
    store::Transaction transaction(db);
    const store::SaveOutcome outcome =
        store::SaveRegisterRow(db, {QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {customerKey}, shown, values, {}});
    // Returns before the commit, so neither the class ticks nor the net copy are written for a
    // refused or failed row.
    if (outcome != store::SaveOutcome::Saved)
        return outcome;
    if (classes) {
        for (const auto &[first, second] : classes->offered) {
            // Only offered classes left unticked are removed; a stored class the page did not
            // offer is never deleted.
            if (!classes->ticked.contains({first, second}))
                store::DeleteByKey(db, kClasses, kClassOrder, {customerKey, first.left(5), second.left(5)});
        }
        // Ignoring conflicts lets ticks that are already stored be inserted again without failing
        // the save.
        store::RowInserter rows(db, kClasses, {QStringLiteral("Asno"), QStringLiteral("Luokka01"), QStringLiteral("Luokka02")},
                                store::OnConflict::Ignore);
        for (const auto &[first, second] : classes->ticked)
            rows.insert({customerKey, first.left(5), second.left(5)});
    }
    if (netCopies)
        CopyCustomerToNet(db, customerKey, now);
    transaction.commit();
    return outcome;
}

QString NextFreeCustomerNumber(store::Database &db)
{
    // Bounded, so that a counter far behind its customers is not walked forever: its save
    // is then refused as any row stored meanwhile.
    constexpr int kTries = 1000;
    QString number;
    for (int i = 0; i < kTries; ++i) {
        number = store::ParamNext(db, QStringLiteral("AsiNo"), true);
        // The counter's number is checked in its 15-wide key form; an empty number stops the loop
        // at once.
        if (number.isEmpty() || !store::FindRegisterRow(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {PadKey15(number)}))
            break;
    }
    return number;
}

bool DeleteCustomer(store::Database &db, const QString &customerKey)
{
    store::Transaction transaction(db);
    store::DeleteByKey(db, QStringLiteral("ASKUVA"), QStringLiteral("AsNo"), {customerKey});
    // The photo rows go first in the same transaction; only the customer row decides the result.
    const bool deleted = store::DeleteByKey(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {customerKey}) > 0;
    transaction.commit();
    return deleted;
}

} // namespace vadov::cards
