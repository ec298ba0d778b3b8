#pragma once

#include "store/database.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace vadov::reports {

// Keeps the work rows of a cash report while a preview shows it. Builds remove the reports of
// other workstations a day after they were last marked as shown; while the preview is open
// the report is marked every `every`, so it still redraws, prints and saves what it showed
// however long it stays open. A mark that fails (the database away, or a save of this
// workstation under way on the connection) is made at the next turn.
class ShownReportKeeper : public QObject {
public:
    ShownReportKeeper(std::function<store::Database &()> database, QString reportNumber, QObject *preview,
                      std::chrono::milliseconds every = std::chrono::hours(1));

    // Marks the report as shown now; false when it could not be marked this time.
    bool renew();

private:
    std::function<store::Database &()> m_database;
    QString m_reportNumber;
    QTimer m_timer;
};

} // namespace vadov::reports
