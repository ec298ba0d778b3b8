#pragma once

#include "fieldbinder.h"

#include "shell/childwindow.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vadov::dialogs {
class TLookUpDlg;
}
namespace vadov::shell {
class RadioGroup;
}

namespace vadov::registers {

// The company's one row, its three bank accounts and, for this run, the workstation's till
// number. "Talleta" saves and closes; a save refused because another workstation changed
// the row keeps what the user typed on the screen.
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
    // False when the row was changed elsewhere (nothing stored, the window keeps its contents).
    bool DBSave();
    void PostiNoHaku(const QString &postCode);
    void ValuuttaNoHaku(int which, const QString &number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPair<QString, QVariant>> companyValues() const;

    FieldBinder m_company, m_accounts;
    std::optional<QStringList> m_shown;
    QString m_postCodeShown;
};

} // namespace vadov::registers
