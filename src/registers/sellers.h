#pragma once

#include "registerwindow.h"

class QDateEdit;
class QTabWidget;

namespace vadov::dialogs {
class CursorRowsModel;
class PostCodeField;
class TDBMouseGrid;
}
namespace vadov::shell {
class RadioGroup;
}
namespace vadov::store {
class TableCursor;
}

namespace vadov::registers {

// Sellers: their contact data, and their tracked sales in three orders with the two totals
// for the chosen days; the seller report is asked for from here.
class TMdiCUpdMyyjat : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdMyyjat(shell::WorkstationContext &context, QWidget *parent = nullptr);
    ~TMdiCUpdMyyjat() override;

    QLineEdit *EdtMyyjaNo, *EdtNimi, *EdtKatuosoite1, *EdtKatuosoite2, *EdtPostiNo, *EdtPostiToimiPaikka, *EdtPuhNo, *EdtMatkaPuhNo,
        *EdtFaxNo, *EdtEmail, *EdtHuomioitavaa1, *EdtHuomioitavaa2, *EdtYhteensa, *EdtKateYhteensa;
    QPushButton *BtnPostiNo, *BtnTulosta;
    QTabWidget *PageControl;
    shell::RadioGroup *RGJarjestys;
    QDateEdit *DEdtEnsimmainen, *DEdtViimeinen;
    dialogs::TDBMouseGrid *DBGridMyynnit;
    dialogs::TLookUpDlg *LookupPostiNo;

    void PostiNoHaku(const QString &postCode);
    // Wide enough for the sales grid's columns; the frame makes it smaller on a small screen.
    QSize sizeHint() const override;
    void ShowSales();
    void TulostaMyynnit();

protected:
    QString deleteQuestion() const override;
    bool confirmDelete() override;
    QString changedElsewhereCaption() const override;
    shell::MessageService::Icon changedElsewhereIcon() const override;
    QString changedElsewhereText() const override;
    QString browseEndText(bool forward) const override;
    QString browseEndCaption() const override;
    void afterClear() override;
    void afterShow(bool found) override;

private:
    QString sellerKey() const;

    std::unique_ptr<store::TableCursor> m_sales;
    dialogs::CursorRowsModel *m_salesModel;
    dialogs::PostCodeField *m_postCode = nullptr;
};

} // namespace vadov::registers
