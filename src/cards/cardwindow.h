#pragma once

#include "cardnumber.h"
#include "cardsave.h"
#include "placerights.h"

#include "shell/childwindow.h"
#include "shell/windowtable.h"

#include <QDateTime>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vadov::dialogs {
class TDBMDHaku;
class TLookUpDlg;
}

namespace vadov::cards {

class TBalancePage;
class TPlaceRightPanel;
class TCustomerPage;
class THistoryPage;
class TPhotoPage;
class TWorkPage;

// The card window: a card with its customer and company, and its right at each place of
// the facility. Cards are typed, scanned, read by a USB RFID reader, taken from the gates'
// last swipe or found through their customer; the till shows its customer's card here.
class TMdiCUpdKortti : public shell::ChildWindow {
    Q_OBJECT

public:
    enum Page { CardPage = 0, CustomerPage, PhotoPage, HistoryPage, WorkPage, BalancePage };

    explicit TMdiCUpdKortti(shell::WorkstationContext &context, QWidget *parent = nullptr);
    ~TMdiCUpdKortti() override;

    QPushButton *BtnHaku, *BtnVedetty, *BtnTalleta, *BtnUusi, *BtnPoista, *BtnSulje;
    QTabWidget *PageControl;
    // The card header.
    QLineEdit *EdtKorttiNro, *EdtKorttiLyh, *EdtAsNoKo, *EdtAsNimiKo, *EdtAsRyhmaKo, *EdtAsHuom, *EdtYriNo, *EdtYriNimiKo, *EdtYriRyhma,
        *EdtYriHuom, *EdtPinCode;
    QPushButton *BBtnAsi, *BBtnYritysKo, *BtnAsiakas, *BBtnKayty;
    QCheckBox *CBoxNaytoSaldoLCD;
    QLabel *StatusKo; // the change lamp of the card
    TPlaceRightPanel *Paikka; // the card's right at the place chosen
    TCustomerPage *Asiakas; // the customer page
    TPhotoPage *Kuva;       // the photo page
    TWorkPage *Tyoseuranta; // the work-tracking page (shown where work is tracked)
    THistoryPage *Historia; // the card's change history
    TBalancePage *Saldo;    // the balance use, between "Käyty" on a balance card and the save
    dialogs::TDBMDHaku *CardSearch;
    dialogs::TLookUpDlg *CustomerSearch;

    // The till shows its customer's card here (clearing the window first).
    Q_INVOKABLE void KorttiNroHaku(const QString &number, bool clearFirst);
    void HakuKo(const QString &value, CardSearch::Field field, const QString &preferredPlace);
    void ClearKoScreen(bool focus);
    // False when the save was refused (changed elsewhere) or failed.
    bool DBSaveKo(bool log, bool clearAfter, const std::optional<CardEvent> &event = std::nullopt,
                  const std::optional<BalanceDebit> &debit = std::nullopt);
    // "Käyty": a visit at the chosen place, saved with the card.
    void Kayty();
    // The balance use's save, with the card.
    bool SaldoTalleta();
    // The history page: the card's change rows, newest first, with their totals.
    void TaytaHistoria();
    void Vedetty();
    QString TarkistaAsiakas(const QString &customer);

    bool cardLoaded() const { return m_cardLoaded; }
    bool cardLit() const { return m_cardLit; }
    bool rightLit() const;
    QString selectedPlace() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormClose() override;

private:
    void buildCardPage(QWidget *page);
    void openBalancePage();
    void loadCodeLists();
    void GetAsi();
    // The card's company from its customer, where the card has none yet.
    void takeCompanyFromCustomer();
    // A stored value's text (ISO days and times, points) in the forms the desk reads.
    static QString deskText(const QString &stable);
    void GetYri();
    // Leaving rules: false keeps the focus in the field.
    bool numberExit();
    bool customerExit();
    void search();
    void pickCustomer(bool company);
    void saveClicked();
    void deleteCard();
    void deletePlace();
    void pageChanged(int page);
    // The tool bar's buttons for the page shown.
    void updateToolButtons();
    void setCardLit(bool lit);

    CardNumberRules m_rules;
    bool m_priceMode = false;
    QStringList m_groupCodes, m_groupNames;
    double m_customerShare = 100.0;
    bool m_cardLoaded = false;
    QString m_loadedCustomerNo;
    QString m_preferredPlace;
    bool m_rfidMark = false;
    std::optional<QStringList> m_cardShown;
    std::optional<QString> m_lookedUp;            // the number last looked up as typed
    QString m_customerCompany;                    // the company of the card's customer
    std::optional<QDateTime> m_pendingVisit;
    bool m_cardLit = false;
    int m_page = 0; // the page shown before the current one
    // The card page's tool-bar state while the customer page has the tool bar.
    struct {
        bool save = false, remove = false, saveIsDefault = false;
    } m_cardTools;
};

// The card window of the main window's menus and tool bar.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::cards
