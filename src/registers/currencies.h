#pragma once

#include "registerwindow.h"

class QTableView;

namespace vadov::dialogs {
class CursorRowsModel;
}
namespace vadov::store {
class TableCursor;
}

namespace vadov::registers {

// Currencies, with every currency in a grid below the fields and browsing in the order last
// chosen in the search. "U" typed as the number gives the number after the last one.
class TMDICUpdValuutat : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMDICUpdValuutat(shell::WorkstationContext &context, QWidget *parent = nullptr);
    ~TMDICUpdValuutat() override;
    QLineEdit *EdtValuuttaNo, *EdtValuuttaNimi, *EdtValuuttaSelite, *EdtValuuttakerroin;
    QTableView *DBGridValuutat;

protected:
    QString deleteQuestion() const override;
    bool confirmDelete() override;
    QString changedElsewhereText() const override;
    QString browseEndText(bool forward) const override;
    QString browseEndCaption() const override;
    QString changedElsewhereCaption() const override;
    shell::MessageService::Icon changedElsewhereIcon() const override;
    QString typedKey(const QString &text) override;
    void afterClear() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<store::TableCursor> m_gridRows;
    dialogs::CursorRowsModel *m_gridModel;
};

} // namespace vadov::registers
