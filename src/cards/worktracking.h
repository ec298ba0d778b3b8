#pragma once

#include "store/database.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <optional>

namespace vadov::cards {

// One work-tracking entry of a card (TYOSEURA) with the change rows behind it (TYOSEUMU).
struct WorkKey {
    QDate date;
    QTime time;
    bool operator==(const WorkKey &other) const { return date == other.date && time == other.time; }
};

struct WorkSave {
    QString shortCode;
    WorkKey key;
    QString customer;           // stored right-aligned to 15
    QString code;               // the work type, stored right-aligned to 3
    std::optional<WorkKey> picked; // the entry being edited, as it was
    QString pickedCode;         // its work type before the edit
    QString user, text;         // who changed it, and why
};

// Writes the entry and its change rows in one transaction: an edited entry's change rows move
// to its new key with it (one update, so rows another workstation adds meanwhile are not
// lost), the entry replaces one with the same key, and the change of this save is recorded.
void SaveWork(store::Database &db, const WorkSave &save);

// The card's entries between two days (both included), in time order: date, time, work type
// (blanks removed) and its description; and the change rows of one entry: the date, time and
// work type they record, its description, the user and the reason.
struct WorkRow {
    WorkKey key;
    QString code, description;
};
QList<WorkRow> ReadWork(store::Database &db, const QString &shortCode, const QDate &from, const QDate &to);
QList<QStringList> ReadWorkChanges(store::Database &db, const QString &shortCode, const WorkKey &key);
// A work type's description; none when there is no such type.
std::optional<QString> WorkTypeText(store::Database &db, const QString &code);

// Deletes an entry with its change rows, in one transaction.
void DeleteWork(store::Database &db, const QString &shortCode, const WorkKey &key);

} // namespace vadov::cards
