#pragma once

#include "registers/fieldbinder.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vadov::shell {
class WorkstationContext;
}
namespace vadov::dialogs {
class PostCodeField;
class TLookUpDlg;
}

namespace vadov::cards {

// The customer page of the card window: people and companies, the link of a person to a
// company and the share the person pays, the balance, the marketing permission, the birth
// date and the classification ticks.
class TCustomerPage : public QWidget {
    Q_OBJECT

public:
    TCustomerPage(shell::WorkstationContext &context, QWidget *parent);

    QLineEdit *EdtAsNo, *EdtAsNimi, *EdtKatuOsoite1, *EdtKatuOsoite2, *EdtPostiNo, *EdtPostiToimiPaikka, *EdtPuhNo, *EdtPuhNoGsm,
        *EdtYhteysHenkilo, *EdtAsLasNo, *EdtYriNimi, *EdtEMail, *EdtHuomioitavaa1, *EdtHuomioitavaa2, *OvcNEdtSaldo, *OvcNEdtAsOsuus;
    QComboBox *CmbBoxAsiRyhma;
    QDateEdit *DEditSyntymaAika;
    QCheckBox *ChkBoxSaakoMark;
    QTreeWidget *OvcOutlineLuokka;
    QLabel *StatusAsi;
    QPushButton *BtnSeuraava, *BtnPostiNo, *BtnYritys;
    dialogs::TLookUpDlg *CustomerSearch, *PostSearch;

    void ClearScreen(bool focus);
    // Shows the customer with the key (in key form); false when there is none (a new one).
    bool Haku(const QString &key);
    // Shows a card's customer. A customer no longer stored is shown by its number alone,
    // unlit: a name typed over it stores the customer again, and nothing asks before leaving.
    void ShowCardCustomer(const QString &number);
    // False when nothing was saved (no name, a bad share, changed elsewhere, a failure).
    bool Talleta();
    void Poista();
    void Search();

    bool loaded() const { return m_loaded; }
    bool lit() const { return m_lit; }
    double customerShare() const { return m_customerShare; }
    // The card window's check of a changed customer number.
    std::function<QString(const QString &)> checkCustomer;

Q_SIGNALS:
    // The page was emptied, loaded or changed: the window's buttons follow.
    void stateChanged();
    // A stored customer is shown (the key empty: none).
    void customerShown(const QString &key, const QString &number, const QString &name);

private:
    void buildTree();
    void setLit(bool lit);
    void numberExit();
    void FindAsiYri();
    QString nextNumber();
    QList<std::pair<QString, QString>> ticks() const;
    QList<std::pair<QString, QString>> offered() const;
    // The share typed, checked where it is left: outside -1 ... 101 it is said and kept.
    // The birth date field as text, to tell whether the desk changed it.
    QString bornText() const;

    shell::WorkstationContext &m_context;
    registers::FieldBinder m_binder;
    QStringList m_groupCodes;
    std::optional<QStringList> m_shown;
    bool m_loaded = false, m_lit = false, m_loading = false;
    QString m_lastCompany;
    dialogs::PostCodeField *m_postCode = nullptr;
    bool m_treeLoaded = false;    // the classification could be read
    bool m_keepBorn = false;      // a stored birth date that could not be shown stays as stored
    QString m_bornAtEntry;        // the birth date field as it was when the desk entered it
    double m_customerShare = 100.0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vadov::cards
