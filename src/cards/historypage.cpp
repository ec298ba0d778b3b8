/*
 * Shows a card's history in a read-only table. TaytaHistoria fetches headers and rows through
 * ReadCardHistory inside the context's guarded call. It then rebuilds the table from them and
 * gives each column at least a preset width; a failed read leaves the table as it was.
 */
#include "historypage.h"

#include "history.h"

#include "shell/context.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vadov::cards {

THistoryPage::THistoryPage(shell::WorkstationContext &context, bool priceMode, QWidget *parent)
    : QWidget(parent), m_context(context), m_priceMode(priceMode)
{
    SGridHistoria = new QTableWidget(this);
    SGridHistoria->setObjectName(QStringLiteral("SGridHistoria"));
    SGridHistoria->setAccessibleName(QStringLiteral("Kortin historia"));
    SGridHistoria->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGridHistoria->verticalHeader()->hide();
    // Rows 16 pixels high and an 8-point fixed-width font keep the padded numbers from
    // ReadCardHistory lined up under each other.
    SGridHistoria->verticalHeader()->setDefaultSectionSize(16);
    SGridHistoria->horizontalHeader()->setSectionsMovable(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(8);
    SGridHistoria->setFont(fixed);
    auto *box = new QVBoxLayout(this);
    box->addWidget(SGridHistoria);
}

void THistoryPage::TaytaHistoria(const QString &shortCode, const std::function<QString(const QString &)> &placeName)
{
    auto &c = m_context;
    CardHistory history;
    const auto translate = [&c](const QString &key, const QString &text) -> QString { return c.Translate(key, text); };
    // When guarded reports a failure, the function returns before clear, so the grid keeps the
    // rows of the previous card.
    if (!c.guarded(this, [&] {
            history = ReadCardHistory(c.database(), shortCode, c.settings.Defaults.GridMaxCount, m_priceMode, translate, placeName);
        }))
        return;
    SGridHistoria->clear();
    SGridHistoria->setColumnCount(static_cast<int>(history.headers.size()));
    SGridHistoria->setRowCount(static_cast<int>(history.rows.size()));
    SGridHistoria->setHorizontalHeaderLabels(history.headers);
    for (int r = 0; r < history.rows.size(); ++r) {
        for (int col = 0; col < history.rows[r].size(); ++col)
            SGridHistoria->setItem(r, col, new QTableWidgetItem(history.rows[r][col]));
    }
    // Price mode has ten widths and plain mode nine, one per header, because price mode adds the
    // price column at index 4.
    const QList<int> widths = m_priceMode ? QList<int>{120, 20, 155, 45, 60, 60, 40, 50, 180, 80} : QList<int>{120, 20, 155, 45, 60, 40, 50, 180, 80};
    // The widths the desk knows, widened where this screen's font needs it.
    for (int col = 0; col < widths.size(); ++col) {
        SGridHistoria->resizeColumnToContents(col);
        // The larger of content width and preset width wins. A column whose content needs 70
        // pixels where 45 is preset gets 70; one needing 30 keeps 45.
        SGridHistoria->setColumnWidth(col, std::max(SGridHistoria->columnWidth(col), widths[col]));
    }
}

} // namespace vadov::cards
