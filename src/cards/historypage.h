#pragma once

#include <QWidget>

#include <functional>

class QTableWidget;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::cards {

// The history page of the card window: the card's change rows, newest first, with their totals.
class THistoryPage : public QWidget {
    Q_OBJECT

public:
    THistoryPage(shell::WorkstationContext &context, bool priceMode, QWidget *parent);

    QTableWidget *SGridHistoria;

    // Fills the grid for the card with the short code; `placeName` names a place by its code.
    void TaytaHistoria(const QString &shortCode, const std::function<QString(const QString &)> &placeName);

private:
    shell::WorkstationContext &m_context;
    bool m_priceMode;
};

} // namespace vadov::cards
