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
    // The place right.
    QComboBox *CmbBoxPaikka, *CmbBoxTyyppi, *CmbBoxAikaRyhma;
    QDateEdit *DEdtVoimAlkaen, *DEdtVoimAsti;
    QLineEdit *EdtKayntiLkm, *EdtKaytyLkm, *EdtJaljella, *EdtKayPvm, *EdtKayAika, *EdtMuutettu;
    QCheckBox *ChkBoxFinger;
    std::array<QPushButton *, 3> BtnJatka;
    QPushButton *BBtnSavePaikka, *BBtnPoistaPaikka;
    QLabel *StatusKo, *StatusKoPa; // the change lamps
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
    // `keepChoiceWithoutRights`: a new card keeps the place chosen when no place has a right.
    void GetKoPaikat(const QString &preferredPlace, bool keepChoiceWithoutRights = false);
    void GetKoPa(const QString &shortCode, const QString &place);
    void EnableTyyppi();
    void LaskeJaljella();
    void Kasvata(int button);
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
    bool rightLit() const { return m_rightLit; }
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
    // The place right as the page shows it; ConversionError for what cannot be read.
    PlaceRightValues rightOnPage();
    // A stored value's text (ISO days and times, points) in the forms the desk reads.
    static QString deskText(const QString &stable);
    void GetYri();
    void numberExit();
    void customerExit();
    void search();
    void pickCustomer(bool company);
    void saveClicked();
    void deleteCard();
    void deletePlace();
    void pageChanged(int page);
    // The tool bar's buttons for the page shown.
    void updateToolButtons();
    void setCardLit(bool lit);
    void setRightLit(bool lit);
    void dateLeft();
    int selectedType() const;

    CardNumberRules m_rules;
    bool m_priceMode = false;
    QStringList m_placeCodes, m_placeNames, m_placeProducts, m_timeGroupCodes, m_groupCodes, m_groupNames;
    double m_customerShare = 100.0;
    std::array<CardExtButton, 3> m_extButtons;
    bool m_cardLoaded = false;
    QString m_loadedCustomerNo;
    QString m_preferredPlace;
    bool m_rfidMark = false;
    std::optional<QStringList> m_cardShown, m_rightShown;
    QDate m_loadedFrom, m_loadedUntil;
    bool m_keepFrom = false, m_keepUntil = false; // stored dates that could not be shown
    std::optional<QString> m_lookedUp;            // the number last looked up as typed
    QString m_customerCompany;                    // the company of the card's customer
    bool m_loadedFinger = false;
    std::optional<QDateTime> m_pendingVisit;
    bool m_cardLit = false, m_rightLit = false;
    int m_page = 0; // the page shown before the current one
    // The card page's tool-bar state while the customer page has the tool bar.
    struct {
        bool save = false, remove = false, saveIsDefault = false;
    } m_cardTools;
};

// The card window of the main window's menus and tool bar.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::cards
