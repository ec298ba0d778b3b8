#pragma once

#include "worktracking.h"

#include <QWidget>

#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vadov::shell {
class WorkstationContext;
}
namespace vadov::dialogs {
class TLookUpDlg;
}

namespace vadov::cards {

// The work-tracking page of the card window: the card's entries (a day, a time and a work
// type) and, for the entry picked, every change made to it, with who made it and why.
class TWorkPage : public QWidget {
    Q_OBJECT

public:
    TWorkPage(shell::WorkstationContext &context, QWidget *parent);

    QDateEdit *EdtTMPvm, *EdtTMAPvm, *EdtTMLPvm;
    QLineEdit *MEdtTMAika, *EdtTMTyoMaare, *EdtTMTyoMaareSelite, *EdtTMSelite;
    QPushButton *BtnTyoMaare, *BtnTMUusi, *BtnTMTalleta, *BtnTMPoista;
    QTableWidget *DBGridTyoSeurat, *DBGridTyoSeuraMuutokset;
    dialogs::TLookUpDlg *WorkTypeSearch;

    // The card shown (its short code and customer); an empty code empties the page.
    void GetTyoSeura(const QString &shortCode, const QString &customer);
    void Uusi();
    void Talleta();
    void Poista();
    void pick(int row);
    bool editing() const { return m_picked.has_value(); }

private:
    void fillWork();
    void fillChanges();
    void GetTyomaare();
    std::optional<QTime> typedTime() const;
    // The date and time typed; none when either is empty or (said) cannot be read.
    std::optional<WorkKey> typedKey();

    shell::WorkstationContext &m_context;
    QString m_shortCode, m_customer;
    QList<WorkRow> m_rows;
    std::optional<WorkKey> m_picked;
    QString m_pickedCode;
};

} // namespace vadov::cards
