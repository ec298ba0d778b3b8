#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::cards {

// What a balance use starts from: the card on the card page, the customer whose balance pays,
// the share the customer pays, the product the place suggests and the card's validity.
struct BalanceUseStart {
    QString cardNumber, shortCode;
    QString customerKey;   // in key form
    double customerShare = 100.0;
    QString placeProduct;  // the place's product code; empty: none suggested
    QDate validFrom, validUntil; // invalid: not set
    bool unreadableDays = false;  // a validity day could not be read: the card is not valid
};

// The balance-use page of the card window: a product is chosen, its price split between the
// customer and the customer's company, and the use is allowed while the customer's balance
// covers the customer's part on a valid card. The save itself is the card window's.
class TBalancePage : public QWidget {
    Q_OBJECT

public:
    TBalancePage(shell::WorkstationContext &context, QWidget *parent);

    QLineEdit *EdtSaKorttiNro, *EdtSaKorttiLyh, *EdtSaSaldo, *EdtSaAsOsuus, *EdtSaHinta, *EdtSaAsOsSum, *EdtSaYrOsSum;
    QComboBox *OvcCBoxTuote;
    QLabel *LbKorttiVoimassa;
    QPushButton *BBtnSaTalleta;

    // Opens for a use: the products as they are now, the balance as stored now.
    void open(const BalanceUseStart &start);
    void clear();
    // The price and its parts for the product chosen, and whether the use may be saved.
    void TuoteValittu();

    bool productChosen() const;
    bool allowed() const;
    double customerPart() const { return m_customerPart; }
    double companyPart() const { return m_companyPart; }

Q_SIGNALS:
    void saveRequested();

private:
    void loadProducts();

    shell::WorkstationContext &m_context;
    BalanceUseStart m_start;
    QStringList m_productCodes;
    double m_balance = 0, m_price = 0, m_customerPart = 0, m_companyPart = 0;
};

} // namespace vadov::cards
