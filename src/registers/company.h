#pragma once

#include "fieldbinder.h"

#include "shell/childwindow.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vadov::dialogs {
class PostCodeField;
class TLookUpDlg;
}
namespace vadov::shell {
class RadioGroup;
}

namespace vadov::registers {

// The company's one row, its three bank accounts and, for this run, the workstation's till
// number. "Talleta" saves and closes, also when the save is refused because another
// workstation changed the row.
class TMDICUpdYritys : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMDICUpdYritys(shell::WorkstationContext &context, QWidget *parent = nullptr);

    QLineEdit *EdtYritysNimi, *EdtYritysNimi2, *EdtYhteyshenkilo, *EdtKatuOsoite1, *EdtKatuOsoite2, *EdtPostiNo, *EdtPostiToimiPaikka,
        *EdtPuhNo, *EdtFaxNo, *EdtMatkaPuhNo, *EdtEmail1, *EdtLaskutusYhteysHenkilo, *EdtAlvEhto, *EdtKassaEhto, *EdtKassaAle,
        *EdtNettoEhto, *EdtLyTunnus, *EdtKrnro, *EdtKotipaikka, *EdtKassaNo, *EdtAlvProsentti, *EdtValuuttaNo1, *EdtValuuttaNimi1,
        *EdtValuuttaNo2, *EdtValuuttaNimi2, *EdtValuuttaKerroin;
    QLineEdit *EdtPankki[3], *EdtTili[3];
    QCheckBox *cbOnkoVerollinen, *CBValuutta2Tulostetaan, *CBLihavointi;
    shell::RadioGroup *RGValuuttaKerrotaan;
    QPushButton *BtnTalleta, *BtnSulje, *BtnPostiNo, *BtnValuutta1, *BtnValuutta2;
    QTabWidget *PageControl;
    dialogs::TLookUpDlg *LookupPostiNo, *LookupValuutta;

    void Haku();
    // False when nothing was stored: the row was changed elsewhere (said, and "Talleta" then
    // closes the window), the till number is out of range (said), or the save failed.
    bool DBSave();
    // What the window says of a till number it cannot take.
    static QString TillNumberRefusal();
    void PostiNoHaku(const QString &postCode);
    void ValuuttaNoHaku(int which, const QString &number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPair<QString, QVariant>> companyValues() const;
    // Shows a currency number with its name, or empties both when it does not exist; false
    // when the look-up failed (the fields stay as they are).
    bool lookUpCurrency(int which, const QString &number);

    FieldBinder m_company, m_accounts;
    std::optional<QStringList> m_shown;
    dialogs::PostCodeField *m_postCode = nullptr;
    bool m_changedElsewhere = false;
    // The typed till number: -1 for none (the number stays), nothing when out of range.
    std::optional<int> typedTill() const;
};

} // namespace vadov::registers
