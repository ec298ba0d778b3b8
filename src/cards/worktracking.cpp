/*
 * Reads, writes and deletes a card's work-tracking entries in TYOSEURA and the change rows kept
 * for them in TYOSEUMU. Both tables are reached through the same key, short code, date and time
 * (kOrder). SaveWork and DeleteWork change both tables inside one store::Transaction. ReadWork and
 * ReadWorkChanges walk a cursor over a key range and add each work type's description through a
 * WorkTypeTexts cache made for that call. Customer numbers and work-type codes are stored padded
 * on the left to 15 and 3 characters.
 */
#include "worktracking.h"

#include "store/registerrows.h"
#include "store/rowwriter.h"
#include "store/sql.h"
#include "store/tablecursor.h"

#include <QHash>

namespace vadov::cards {

namespace {

const QString kWork = QStringLiteral("TYOSEURA");
const QString kChanges = QStringLiteral("TYOSEUMU");
const QString kOrder = QStringLiteral("KorttiLyh;Pvm;Aika");

// Blank or empty text stays empty instead of turning into a run of spaces. Other text is trimmed
// and padded on the left, so "5" with width 3 becomes "  5". Longer text is not cut.
QString rightAligned(const QString &text, int width)
{
    return text.trimmed().isEmpty() ? QString() : text.trimmed().rightJustified(width);
}

// The row's key fields (Pvm, Aika) are always the entry's new key, while APvm, AAika and ATyomaare
// record the state passed in, which is either the state before the edit or the state just saved.
// The user is cut to 25 characters and the reason to 100.
void appendChange(store::Database &db, const WorkSave &save, const WorkKey &state, const QString &code)
{
    store::AppendRow(db, kChanges,
                     {{QStringLiteral("KorttiLyh"), save.shortCode}, {QStringLiteral("Pvm"), save.key.date}, {QStringLiteral("Aika"), save.key.time},
                      {QStringLiteral("APvm"), state.date}, {QStringLiteral("AAika"), state.time},
                      {QStringLiteral("AAsno"), rightAligned(save.customer, 15)}, {QStringLiteral("ATyomaare"), rightAligned(code, 3)},
                      {QStringLiteral("Kayttaja"), save.user.left(25)}, {QStringLiteral("Selite"), save.text.left(100)}});
}

} // namespace

void SaveWork(store::Database &db, const WorkSave &save)
{
    store::Transaction transaction(db);
    const QVariantList newKey{save.shortCode, save.key.date, save.key.time};
    // Applies only when an existing entry is edited and its date or time changed. With an
    // unchanged key the change rows already sit at the right key.
    if (save.picked && !(*save.picked == save.key)) {
        // The change rows go with the entry to its new key, all at once.
        const store::TableDef &t = *store::FindTable(kChanges);
        // Gives the key-column SQL of a TYOSEUMU field by name, for the WHERE clause. The values
        // below are converted with fields 0, 1 and 2, so those are taken to be the short code,
        // date and time.
        const auto column = [&](const char *field) { return store::KeyColumnSql(t.fields[t.fieldIndex(QString::fromLatin1(field))]); };
        // SET uses ColumnSql and ToStorage, while WHERE uses KeyColumnSql and KeyValue, so each
        // side is compared in its own form. The short code is never changed.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ? AND %5 = ? AND %6 = ?")
                    .arg(store::TableSql(t), store::ColumnSql(t.fields[t.fieldIndex(QStringLiteral("Pvm"))]),
                         store::ColumnSql(t.fields[t.fieldIndex(QStringLiteral("Aika"))]), column("KorttiLyh"), column("Pvm"), column("Aika")),
                {store::ToStorage(t.fields[1], save.key.date, db.engine()), store::ToStorage(t.fields[2], save.key.time, db.engine()),
                 store::KeyValue(t.fields[0], save.shortCode, db.engine()), store::KeyValue(t.fields[1], save.picked->date, db.engine()),
                 store::KeyValue(t.fields[2], save.picked->time, db.engine())});
    }
    if (save.picked)
        store::DeleteByKey(db, kWork, kOrder, {save.shortCode, save.picked->date, save.picked->time});
    // Whatever entry already holds the new key is removed, so the append below replaces it and
    // never doubles a key. When the key is unchanged, this delete finds nothing because the one
    // above already removed that row.
    store::DeleteByKey(db, kWork, kOrder, newKey);
    store::AppendRow(db, kWork,
                     {{QStringLiteral("KorttiLyh"), save.shortCode}, {QStringLiteral("Pvm"), save.key.date}, {QStringLiteral("Aika"), save.key.time},
                      {QStringLiteral("AsNo"), rightAligned(save.customer, 15)}, {QStringLiteral("TyoMaare"), rightAligned(save.code, 3)}});
    if (save.picked) {
        // An entry written before change rows were kept gets its earlier state recorded first.
        store::TableCursor changes(db, kChanges);
        changes.setIndexFieldNames(kOrder);
        changes.open();
        // The update has already moved the entry's old change rows to newKey, so finding none
        // means the entry had no history. Example: an entry at 10:00 with type 5 is edited to
        // 10:30 with type 7. The rows written are first (10:00, "  5") and then (10:30, "  7"),
        // both keyed at 10:30.
        if (!changes.findKey(newKey))
            appendChange(db, save, *save.picked, save.pickedCode);
    }
    // Every save, of a new entry or an edited one, records the state it wrote, with the user and
    // the reason.
    appendChange(db, save, save.key, save.code);
    transaction.commit();
}

// A blank code gives none without a query. Otherwise the code is padded to its stored form ("5"
// becomes "  5"), and the description is the second value of the register row.
std::optional<QString> WorkTypeText(store::Database &db, const QString &code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    const auto row = store::FindRegisterRow(db, QStringLiteral("TYOMAARE"), QStringLiteral("Koodi"), {code.trimmed().rightJustified(3)});
    return row ? std::optional<QString>(row->values.value(1).toString()) : std::nullopt;
}

namespace {

// Work types are few: each is read once per list.
class WorkTypeTexts {
public:
    explicit WorkTypeTexts(store::Database &db) : m_db(db) {}
    // The cache is keyed by the raw stored code. An unknown code is cached as an empty string, so
    // it is looked up once and then shown blank.
    QString of(const QString &code)
    {
        auto found = m_texts.constFind(code);
        if (found == m_texts.cend())
            found = m_texts.insert(code, WorkTypeText(m_db, code).value_or(QString()));
        return *found;
    }

private:
    store::Database &m_db;
    QHash<QString, QString> m_texts;
};

} // namespace

QList<WorkRow> ReadWork(store::Database &db, const QString &shortCode, const QDate &from, const QDate &to)
{
    QList<WorkRow> rows;
    WorkTypeTexts texts(db);
    store::TableCursor c(db, kWork);
    c.setIndexFieldNames(kOrder);
    c.open();
    // An invalid date leaves that end open, replaced by 1900-01-01 or 2999-12-31. Times of 00:00
    // and 23:59:59 make both end days count whole.
    c.setRange({shortCode, from.isValid() ? from : QDate(1900, 1, 1), QTime(0, 0)},
               {shortCode, to.isValid() ? to : QDate(2999, 12, 31), QTime(23, 59, 59)});
    // The hasRow check ends the loop on an empty range as well as at the end.
    for (c.first(); c.hasRow() && !c.eof(); c.next()) {
        const QString code = c.text(QStringLiteral("TyoMaare"));
        // The code is trimmed for display, but the description is looked up with the code as
        // stored.
        rows.append({{c.value(QStringLiteral("Pvm")).toDate(), c.value(QStringLiteral("Aika")).toTime()}, code.trimmed(), texts.of(code)});
    }
    return rows;
}

QList<QStringList> ReadWorkChanges(store::Database &db, const QString &shortCode, const WorkKey &key)
{
    QList<QStringList> rows;
    WorkTypeTexts texts(db);
    store::TableCursor c(db, kChanges);
    c.setIndexFieldNames(kOrder);
    c.open();
    // Start and end are the entry's full key, so only that entry's change rows are read. Each
    // becomes six display strings, for example a time of 9:05 becomes "09:05:00".
    c.setRange({shortCode, key.date, key.time}, {shortCode, key.date, key.time});
    for (c.first(); c.hasRow() && !c.eof(); c.next()) {
        const QString code = c.text(QStringLiteral("ATyomaare"));
        rows.append({c.value(QStringLiteral("APvm")).toDate().toString(QStringLiteral("d.M.yyyy")),
                     c.value(QStringLiteral("AAika")).toTime().toString(QStringLiteral("hh:mm:ss")), code.trimmed(),
                     texts.of(code), c.text(QStringLiteral("Kayttaja")), c.text(QStringLiteral("Selite"))});
    }
    return rows;
}

void DeleteWork(store::Database &db, const QString &shortCode, const WorkKey &key)
{
    store::Transaction transaction(db);
    // The change rows and the entry are removed by the same three-part key.
    store::DeleteByKey(db, kChanges, kOrder, {shortCode, key.date, key.time});
    store::DeleteByKey(db, kWork, kOrder, {shortCode, key.date, key.time});
    transaction.commit();
}

} // namespace vadov::cards
