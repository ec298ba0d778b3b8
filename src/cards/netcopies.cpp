/*
 * Mirrors one stored ASIAKAS row into ZNetAsi under the same AsNo key, copying only the fields
 * whose names both tables share.
 */
#include "netcopies.h"

#include "store/registerrows.h"
#include "store/tablecursor.h"

namespace vadov::cards {

void CopyCustomerToNet(store::Database &db, const QString &customerKey, const QDateTime &now)
{
    const auto row = store::FindRegisterRow(db, QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {customerKey});
    if (!row)
        return;
    const store::TableDef &customers = *store::FindTable(QStringLiteral("ASIAKAS"));
    store::TableCursor copy(db, QStringLiteral("ZNetAsi"));
    copy.setIndexFieldNames(QStringLiteral("AsNo"));
    copy.open();
    if (copy.findKey({customerKey}))
        copy.edit();
    else
        copy.append();
    for (int i = 0; i < customers.fields.size(); ++i) {
        // The value is taken by position i, so the row's values must follow the order of the
        // ASIAKAS field definitions.
        if (copy.table().fieldIndex(customers.fields[i].name) >= 0)
            copy.setValue(customers.fields[i].name, row->values.value(i));
    }
    // This is set after the copied fields, so the time wins even when ASIAKAS also has an
    // Aikaleima field.
    copy.setValue(QStringLiteral("Aikaleima"), now);
    copy.post();
}

} // namespace vadov::cards
