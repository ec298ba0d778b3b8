/*
 * Edits the single company row of YRITYS and the bank account row of LASPARA, both keyed by Vakio
 * = 1, in a tabbed child window. The constructor builds the controls and binds most edits to the
 * m_company and m_accounts field maps. It sets up the post code and currency lookups, then runs
 * FormCreate and Haku to load. DBSave checks the till number, gathers the values and saves both
 * rows in one transaction. The company row is saved against the texts it was loaded with, and a
 * conflict is reported. The till number goes to the workstation settings, not to either row. A
 * focus-out filter cleans the two number edits and resolves the currency numbers as they are left.
 */
#include "company.h"

#include "core/numbers.h"
#include "dialogs/lookup.h"
#include "dialogs/postcodefield.h"
#include "shell/defaultbutton.h"
#include "shell/formrows.h"
#include "shell/numberfield.h"
#include "shell/hints.h"
#include "shell/messages.h"
#include "shell/radiogroup.h"
#include "store/lookups.h"
#include "store/registerrows.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vadov::registers {

namespace {

// This is the key value of the one row in both YRITYS and LASPARA (field Vakio), used both for
// reads and for saves.
const QString kOne = QStringLiteral("1");

// A whole number field's number, 0 when empty; its form holds nothing else.
int wholeOrZero(const QLineEdit *field)
{
    // An empty field gives no number and so 0. The value is cut to int.
    return static_cast<int>(shell::NumberOf(field).value_or(0));
}

// A number field's text after leaving it: cleaned, or empty when it is no number.
QString cleanedNumber(QString text, bool cents)
{
    // Spaces are removed first, so "1 000" is tested as "1000".
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return text;
    try {
        // The conversion is only a test, and its result is thrown away. Text that converts is kept
        // as typed minus spaces; text that throws ConversionError is replaced by an empty string.
        cents ? TextToMoney(text) : TextToReal(text);
    } catch (const ConversionError &) {
        text.clear();
    }
    return text;
}

} // namespace

TMDICUpdYritys::TMDICUpdYritys(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMDICUpdYritys"), parent), m_company(QStringLiteral("YRITYS")), m_accounts(QStringLiteral("LASPARA"))
{
    setObjectName(QStringLiteral("MDICUpdYritys"));
    setWindowTitle(QStringLiteral("Yrityksen perustiedot"));
    BtnTalleta = shell::MakeButton(this, "BtnTalleta", QStringLiteral("Talleta"), QStringLiteral("Talleta yritystiedot|Talleta yritystiedot"));
    BtnSulje = shell::MakeButton(this, "BtnSulje", QStringLiteral("Sulje"), QStringLiteral("Sulje|Sulje ikkuna"));
    EdtYritysNimi = shell::MakeEdit(this, "EdtYritysNimi", 35);
    EdtYritysNimi2 = shell::MakeEdit(this, "EdtYritysNimi2", 35);
    EdtYritysNimi2->setAccessibleName(QStringLiteral("Yritys, toinen rivi"));
    auto *top = new QFormLayout;
    top->addRow(shell::MakeLabelFor(this, EdtYritysNimi, QStringLiteral("Yritys")), EdtYritysNimi);
    // The second name line shares the first line's label row. It therefore carries its own
    // accessible name instead of a label.
    top->addRow(QString(), EdtYritysNimi2);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *basics = new QWidget(PageControl);
    basics->setObjectName(QStringLiteral("TabPerustiedot"));
    PageControl->addTab(basics, QStringLiteral("&Yrityksen perustiedot"));
    auto *f = new QFormLayout(basics);
    EdtYhteyshenkilo = shell::MakeEdit(basics, "EdtYhteyshenkilo", 35);
    f->addRow(shell::MakeLabelFor(basics, EdtYhteyshenkilo, QStringLiteral("Yhteyshenkilö")), EdtYhteyshenkilo);
    EdtKatuOsoite1 = shell::MakeEdit(basics, "EdtKatuOsoite1", 25);
    EdtKatuOsoite2 = shell::MakeEdit(basics, "EdtKatuOsoite2", 25);
    EdtKatuOsoite2->setAccessibleName(QStringLiteral("Katuosoite, toinen rivi"));
    f->addRow(shell::MakeLabelFor(basics, EdtKatuOsoite1, QStringLiteral("Katuosoite")), EdtKatuOsoite1);
    f->addRow(QString(), EdtKatuOsoite2);
    EdtPostiNo = shell::MakeEdit(basics, "EdtPostiNo", 5);
    EdtPostiToimiPaikka = shell::MakeEdit(basics, "EdtPostiToimiPaikka", 25);
    EdtPostiToimiPaikka->setAccessibleName(QStringLiteral("Postitoimipaikka"));
    // The town is filled by the post code look-up rather than typed. PostCodeField switches it to
    // editable for codes the register does not know.
    shell::SetEditReadOnly(EdtPostiToimiPaikka, true);
    BtnPostiNo = shell::MakePickButton(basics, "BtnPostiNo", QStringLiteral("Hae postiosoite|Hae postiosoite"), QStringLiteral("Hae postiosoite"));
    f->addRow(shell::MakeLabelFor(basics, EdtPostiNo, QStringLiteral("Postiosoite")), shell::MakeLine(basics, {EdtPostiNo, BtnPostiNo, EdtPostiToimiPaikka}));
    // This helper makes an edit into the given member through the reference and adds it as a
    // labelled row on the basics page.
    const auto plain = [&](QLineEdit *&e, const char *name, int width, const QString &caption) {
        e = shell::MakeEdit(basics, name, width);
        f->addRow(shell::MakeLabelFor(basics, e, caption), e);
    };
    plain(EdtPuhNo, "EdtPuhNo", 20, QStringLiteral("Puhelinnumero"));
    plain(EdtFaxNo, "EdtFaxNo", 20, QStringLiteral("Faksinumero"));
    plain(EdtMatkaPuhNo, "EdtMatkaPuhNo", 20, QStringLiteral("Matkapuh."));
    plain(EdtEmail1, "EdtEmail1", 80, QStringLiteral("Sähköposti"));
    plain(EdtLaskutusYhteysHenkilo, "EdtLaskutusYhteysHenkilo", 35, QStringLiteral("Laskutus yhteyshenkilö"));
    plain(EdtAlvEhto, "EdtAlvEhto", 20, QStringLiteral("Alv-ehto"));
    EdtKassaEhto = shell::MakeEdit(basics, "EdtKassaEhto", 3);
    EdtKassaAle = shell::MakeEdit(basics, "EdtKassaAle", 3);
    EdtNettoEhto = shell::MakeEdit(basics, "EdtNettoEhto", 3);
    shell::MakeNumberField(EdtKassaEhto, shell::NumberForm::Count(3));
    shell::MakeNumberField(EdtKassaAle, shell::NumberForm::Picture(QStringLiteral("##"), true));
    shell::MakeNumberField(EdtNettoEhto, shell::NumberForm::Count(3));
    EdtKassaAle->setAccessibleName(QStringLiteral("Alennus"));
    EdtNettoEhto->setAccessibleName(QStringLiteral("Nettoehto"));
    auto *terms = shell::MakeLine(basics, {EdtKassaEhto, shell::MakeLabelFor(basics, EdtKassaAle, QStringLiteral("Alennus")), EdtKassaAle,
                                shell::MakeLabelFor(basics, EdtNettoEhto, QStringLiteral("Nettoehto")), EdtNettoEhto});
    // The row label speaks for the cash-term field. The discount and net-term fields get their own
    // labels inside the same line.
    f->addRow(shell::MakeLabelFor(basics, EdtKassaEhto, QStringLiteral("Maksuehto: Kassaehto")), terms);
    plain(EdtLyTunnus, "EdtLyTunnus", 10, QStringLiteral("Ly-tunnus"));
    plain(EdtKrnro, "EdtKrnro", 10, QStringLiteral("Kaupparekisterinro"));
    plain(EdtKotipaikka, "EdtKotipaikka", 25, QStringLiteral("Kotipaikka"));
    plain(EdtKassaNo, "EdtKassaNo", 10, QStringLiteral("Ajoaikainen kassanumero"));
    // The till number field is limited to 0 up to kMaxCashRegister. typedTill checks the same
    // range again when saving.
    shell::MakeNumberField(EdtKassaNo, shell::NumberForm::Count(10).within(0, Settings::kMaxCashRegister));

    auto *money = new QWidget(PageControl);
    money->setObjectName(QStringLiteral("TabTili"));
    PageControl->addTab(money, QStringLiteral("&Tili- ja maksuvaluuttatiedot"));
    auto *m = new QFormLayout(money);
    cbOnkoVerollinen = new QCheckBox(QStringLiteral("Verollinen"), money);
    cbOnkoVerollinen->setObjectName(QStringLiteral("cbOnkoVerollinen"));
    m->addRow(QString(), cbOnkoVerollinen);
    EdtAlvProsentti = shell::MakeEdit(money, "EdtAlvProsentti", 10);
    m->addRow(shell::MakeLabelFor(money, EdtAlvProsentti, QStringLiteral("Alv-prosentti")), EdtAlvProsentti);
    EdtValuuttaNo1 = shell::MakeEdit(money, "EdtValuuttaNo1", 3);
    EdtValuuttaNo2 = shell::MakeEdit(money, "EdtValuuttaNo2", 3);
    EdtValuuttaNimi1 = shell::MakeEdit(money, "EdtValuuttaNimi1", 3);
    EdtValuuttaNimi2 = shell::MakeEdit(money, "EdtValuuttaNimi2", 3);
    EdtValuuttaNimi1->setAccessibleName(QStringLiteral("1. valuutan nimi"));
    EdtValuuttaNimi2->setAccessibleName(QStringLiteral("2. valuutan nimi"));
    shell::SetEditReadOnly(EdtValuuttaNimi1, true);
    shell::SetEditReadOnly(EdtValuuttaNimi2, true);
    BtnValuutta1 = shell::MakePickButton(money, "BtnValuutta1", QStringLiteral("Hae 1. käyttövaluutta|Hae 1. käyttövaluutta"),
                                         QStringLiteral("Hae 1. käyttövaluutta"));
    BtnValuutta2 = shell::MakePickButton(money, "BtnValuutta2", QStringLiteral("Hae 2. käyttövaluutta|Hae 2. käyttövaluutta"),
                                         QStringLiteral("Hae 2. käyttövaluutta"));
    m->addRow(shell::MakeLabelFor(money, EdtValuuttaNo1, QStringLiteral("1. valuutta")), shell::MakeLine(money, {EdtValuuttaNo1, BtnValuutta1, EdtValuuttaNimi1}));
    m->addRow(shell::MakeLabelFor(money, EdtValuuttaNo2, QStringLiteral("2. valuutta")), shell::MakeLine(money, {EdtValuuttaNo2, BtnValuutta2, EdtValuuttaNimi2}));
    EdtValuuttaKerroin = shell::MakeEdit(money, "EdtValuuttaKerroin", 10);
    m->addRow(shell::MakeLabelFor(money, EdtValuuttaKerroin, QStringLiteral("Valuuttakerroin")), EdtValuuttaKerroin);
    RGValuuttaKerrotaan = new shell::RadioGroup(QStringLiteral("RGValuuttaKerrotaan"), QStringLiteral("Valuuttamuunnos"), money);
    RGValuuttaKerrotaan->setItems({QStringLiteral("Kerrotaan"), QStringLiteral("Jaetaan")});
    shell::SetHint(RGValuuttaKerrotaan,
                   QStringLiteral("|Valuuttamuunnos valuutasta 1. valuuttaan 2. suoritetaan kertomalla tai jakamalla"));
    m->addRow(RGValuuttaKerrotaan);
    CBValuutta2Tulostetaan = new QCheckBox(QStringLiteral("2. valuutta tulostetaan"), money);
    CBValuutta2Tulostetaan->setObjectName(QStringLiteral("CBValuutta2Tulostetaan"));
    CBLihavointi = new QCheckBox(QStringLiteral("Lihavoidaan selitetekstit tulosteissa"), money);
    CBLihavointi->setObjectName(QStringLiteral("CBLihavointi"));
    m->addRow(CBValuutta2Tulostetaan);
    m->addRow(CBLihavointi);
    // Makes three bank and account pairs named EdtPankki01 to 03 and EdtTili01 to 03. They are
    // bound as Pankki1 to 3 (width 25) and Tili1 to 3 (width 15) of the accounts row.
    for (int i = 0; i < 3; ++i) {
        EdtPankki[i] = shell::MakeEdit(money, qPrintable(QStringLiteral("EdtPankki0%1").arg(i + 1)), 25);
        EdtTili[i] = shell::MakeEdit(money, qPrintable(QStringLiteral("EdtTili0%1").arg(i + 1)), 15);
        EdtTili[i]->setAccessibleName(QStringLiteral("Tili %1").arg(i + 1));
        EdtPankki[i]->setAccessibleName(QStringLiteral("Pankki %1").arg(i + 1));
        m->addRow(shell::MakeLabelFor(money, EdtPankki[i], QStringLiteral("Pankki")),
                  shell::MakeLine(money, {EdtPankki[i], shell::MakeLabelFor(money, EdtTili[i], QStringLiteral("Tili")), EdtTili[i]}));
        m_accounts.text(QStringLiteral("Pankki%1").arg(i + 1), EdtPankki[i], 25);
        m_accounts.text(QStringLiteral("Tili%1").arg(i + 1), EdtTili[i], 15);
    }

    // The fields stored as typed; the numbers, currencies and the choice are read when saving.
    for (const auto &[field, e] : std::initializer_list<std::pair<const char *, QLineEdit *>>{
             {"YritysNimi", EdtYritysNimi}, {"YritysNimi2", EdtYritysNimi2}, {"YhteysHenkilo", EdtYhteyshenkilo},
             {"KatuOsoite1", EdtKatuOsoite1}, {"KatuOsoite2", EdtKatuOsoite2}, {"PostiNo", EdtPostiNo},
             {"PostiToimiPaikka", EdtPostiToimiPaikka}, {"PuhNo", EdtPuhNo}, {"FaxNo", EdtFaxNo}, {"MatkaPuhNo", EdtMatkaPuhNo},
             {"Email1", EdtEmail1}, {"LaskutusYhteysHenkilo", EdtLaskutusYhteysHenkilo}, {"AlvEhto", EdtAlvEhto},
             {"LyTunnus", EdtLyTunnus}, {"Krnro", EdtKrnro}, {"Kotipaikka", EdtKotipaikka}})
        m_company.text(QString::fromLatin1(field), e, e->maxLength());
    m_company.number(QStringLiteral("AlvProsentti"), EdtAlvProsentti, 2);
    m_company.number(QStringLiteral("ValuuttaKerroin"), EdtValuuttaKerroin, -1);
    m_company.check(QStringLiteral("OnkoVerollinen"), cbOnkoVerollinen);
    m_company.check(QStringLiteral("Valuutta2Tulostetaan"), CBValuutta2Tulostetaan);
    m_company.check(QStringLiteral("Lihavointi"), CBLihavointi);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnTalleta);
    buttons->addWidget(BtnSulje);
    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(PageControl, 1);
    box->addLayout(buttons);

    // Each look-up reads the window's database, opens over this window and reports its errors
    // through the window's messages.
    const auto makeLookup = [this](const char *name) {
        auto *l = new dialogs::TLookUpDlg(QString::fromLatin1(name), this);
        l->Database = &this->context().database();
        l->dialogParent = this;
        l->onError = [this](const QString &text) { this->context().messages().error(this, text); };
        l->FormWidth = 400;
        return l;
    };
    // Post codes can be searched by number or by town, and the look-up's value is the PostiNo of
    // the chosen row.
    LookupPostiNo = makeLookup("LookupPostiNo");
    LookupPostiNo->TableName = QStringLiteral("POSTINRO");
    LookupPostiNo->LookupDisplay = QStringLiteral("PostiNo;PostiToimiPaikka");
    LookupPostiNo->LookupField = QStringLiteral("PostiNo");
    LookupPostiNo->Headers = {QStringLiteral("Postinumero"), QStringLiteral("Postitoimipaikka")};
    LookupPostiNo->FormCaption = QStringLiteral("Postiosoitteen haku");
    LookupPostiNo->RGCaption = QStringLiteral("Postinumeron haku");
    LookupPostiNo->RGNameList = {QStringLiteral("Posti&Numero"), QStringLiteral("&Postitoimipaikka")};
    LookupPostiNo->IndexList = {QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka")};
    LookupValuutta = makeLookup("LookupValuutta");
    LookupValuutta->TableName = QStringLiteral("VALUUTTA");
    LookupValuutta->LookupDisplay = QStringLiteral("ValuuttaNo;ValuuttaNimi;ValuuttaSelite;MaksuValuuttaNo;KayttoValuutta");
    LookupValuutta->LookupField = QStringLiteral("ValuuttaNo");
    LookupValuutta->Headers = {QStringLiteral("Valuuttanumero"), QStringLiteral("Valuuttanimi"), QStringLiteral("Valuuttaselite"),
                               QStringLiteral("Maksuvaluuttanumero"), QStringLiteral("Käyttövaluutta")};
    LookupValuutta->FormCaption = QStringLiteral("Valuutan haku");
    LookupValuutta->RGCaption = QStringLiteral("Valuutan haku");
    LookupValuutta->RGNameList = {QStringLiteral("Valuutan &numero"), QStringLiteral("Valuutan n&imi")};
    // The name order has the number as a second field, so equal names come out sorted by number.
    LookupValuutta->IndexList = {QStringLiteral("ValuuttaNo"), QStringLiteral("ValuuttaNimi;ValuuttaNo")};

    // An unknown code is emptied together with its town. After a changed or non-empty code, Tab
    // goes to the phone number, and so does the focus after a pick with the button.
    m_postCode = new dialogs::PostCodeField(context, EdtPostiNo, EdtPostiToimiPaikka, BtnPostiNo, LookupPostiNo,
                                            {true, EdtPuhNo, EdtPuhNo}, this);
    // These four edits are filtered only for their focus-out handling in eventFilter.
    for (QLineEdit *e : {EdtValuuttaNo1, EdtValuuttaNo2, EdtAlvProsentti, EdtValuuttaKerroin})
        e->installEventFilter(this);
    // A currency chosen from the list is looked up again by ValuuttaNoHaku, which fills its name
    // and moves the focus on.
    connect(BtnValuutta1, &QPushButton::clicked, this, [this] {
        if (LookupValuutta->Execute())
            ValuuttaNoHaku(1, LookupValuutta->Value);
    });
    connect(BtnValuutta2, &QPushButton::clicked, this, [this] {
        if (LookupValuutta->Execute())
            ValuuttaNoHaku(2, LookupValuutta->Value);
    });
    connect(BtnTalleta, &QPushButton::clicked, this, [this] {
        // A save refused because the row changed elsewhere closes the window too: opened
        // again, it shows the other change and saves against it.
        if (DBSave() || m_changedElsewhere)
            closeWindow();
    });
    connect(BtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Focusing the window puts the cursor in the company name.
    setFocusProxy(EdtYritysNimi);
    // Controls and bindings must all exist before Haku loads values into them.
    FormCreate();
    Haku();
}

void TMDICUpdYritys::Haku()
{
    // The multiply choice is set before loading. It stays when no company row is found.
    RGValuuttaKerrotaan->setItemIndex(0);
    auto &c = context();
    std::optional<store::RegisterRow> company, accounts;
    // Both reads share one guarded call. A failure leaves both optionals empty, so nothing below
    // is loaded.
    c.guarded(this, [&] {
        company = store::FindRegisterRow(c.database(), QStringLiteral("YRITYS"), QStringLiteral("Vakio"), {kOne});
        accounts = store::FindRegisterRow(c.database(), QStringLiteral("LASPARA"), QStringLiteral("Vakio"), {kOne});
    });
    if (company) {
        const store::TableDef &t = m_company.table();
        const auto value = [&](const char *field) { return company->values.value(t.fieldIndex(QString::fromLatin1(field))); };
        m_company.load(company->values);
        // The texts as loaded are kept. DBSave saves the company row against them to detect a
        // change made elsewhere in the meantime.
        m_shown = company->texts;
        // A null term shows as empty, and anything else as a whole number. For example, a stored
        // 14 shows as "14".
        for (auto [e, field] : {std::pair{EdtKassaEhto, "KassaEhto"}, std::pair{EdtKassaAle, "KassaAle"}, std::pair{EdtNettoEhto, "NettoEhto"}})
            e->setText(value(field).isNull() ? QString() : QString::number(value(field).toInt()));
        // A true Kerrotaan selects "Kerrotaan" (index 0), and false selects "Jaetaan" (index 1).
        RGValuuttaKerrotaan->setItemIndex(value("Kerrotaan").toBool() ? 0 : 1);
        for (int which : {1, 2}) {
            QLineEdit *number = which == 1 ? EdtValuuttaNo1 : EdtValuuttaNo2;
            // Stored currency numbers are shown without spaces and padded back to 3 characters for
            // the look-up. For example, "  5" is shown as "5" and looked up as "  5". An unknown
            // number leaves the name empty.
            number->setText(value(which == 1 ? "ValuuttaNo1" : "ValuuttaNo2").toString().remove(QLatin1Char(' ')));
            std::optional<QString> name;
            if (!number->text().isEmpty())
                c.guarded(this, [&] { name = store::FindCurrencyName(c.database(), number->text().rightJustified(3)); });
            (which == 1 ? EdtValuuttaNimi1 : EdtValuuttaNimi2)->setText(name.value_or(QString()));
        }
        // The loaded post code is marked as shown, so leaving the field does not look it up again
        // unless it was changed.
        m_postCode->setShown(EdtPostiNo->text());
    }
    // The till field shows the workstation setting, not a stored column, and it is set even when
    // no company row was found.
    EdtKassaNo->setText(QString::number(c.settings.Defaults.CashRegister));
    if (accounts)
        m_accounts.load(accounts->values);
    shell::SetDefaultButton(this, BtnTalleta);
}

QList<QPair<QString, QVariant>> TMDICUpdYritys::companyValues() const
{
    // DBSave calls this inside a try block, so any ConversionError from reading the fields becomes
    // a message instead of a save.
    QList<QPair<QString, QVariant>> values = m_company.values();
    const auto currency = [](const QLineEdit *e) {
        const QString text = e->text().trimmed();
        // A currency number is padded to 3 characters to match its stored form. For example, "5"
        // becomes "  5"; an empty field stays empty.
        return text.isEmpty() ? QString() : text.rightJustified(3);
    };
    // Adds the fields that are not bound: the key Vakio = 1, the three terms as whole numbers (0
    // when empty), the padded currency numbers, and Kerrotaan, true when the first choice is
    // selected.
    values += {{QStringLiteral("Vakio"), kOne},
               {QStringLiteral("KassaEhto"), wholeOrZero(EdtKassaEhto)},
               {QStringLiteral("KassaAle"), wholeOrZero(EdtKassaAle)},
               {QStringLiteral("NettoEhto"), wholeOrZero(EdtNettoEhto)},
               {QStringLiteral("ValuuttaNo1"), currency(EdtValuuttaNo1)},
               {QStringLiteral("ValuuttaNo2"), currency(EdtValuuttaNo2)},
               {QStringLiteral("Kerrotaan"), RGValuuttaKerrotaan->itemIndex() == 0}};
    return values;
}

bool TMDICUpdYritys::DBSave()
{
    auto &c = context();
    // The flag is cleared on every save. Only a conflict in this save lets the Talleta handler
    // close the window.
    m_changedElsewhere = false;
    // The till is checked before anything is read or saved. On refusal the basics page is shown
    // with the focus on the till field.
    const std::optional<int> till = typedTill();
    if (!till) {
        c.messages().information(this, c.Translate(QStringLiteral("MDICUpdYritys.C01"), TillNumberRefusal()));
        PageControl->setCurrentIndex(0);
        EdtKassaNo->setFocus();
        return false;
    }
    QList<QPair<QString, QVariant>> company, accounts;
    try {
        company = companyValues();
        accounts = m_accounts.values();
    } catch (const ConversionError &e) {
        c.messages().information(this, e.message());
        return false;
    }
    // The accounts row carries the same single key as the company row.
    accounts.append({QStringLiteral("Vakio"), kOne});
    store::SaveOutcome outcome = store::SaveOutcome::Saved;
    const bool ok = c.guarded(this, [&] {
        // The company row and the accounts together, or neither.
        store::Database &db = c.database();
        store::Transaction transaction(db);
        // The company row is saved against the texts loaded by Haku. Any outcome other than Saved
        // returns before the accounts row is touched and before the commit.
        outcome = store::SaveRegisterRow(db, {QStringLiteral("YRITYS"), QStringLiteral("Vakio"), {kOne}, m_shown, company, {}});
        if (outcome != store::SaveOutcome::Saved)
            return;
        // The accounts row is locked and read again, and its current texts are what it is saved
        // against. When the row does not exist yet, nullopt is passed. Its outcome is not checked.
        store::LockKey(db, QStringLiteral("LASPARA"), QStringLiteral("Vakio"), {kOne});
        const auto stored = store::FindRegisterRow(db, QStringLiteral("LASPARA"), QStringLiteral("Vakio"), {kOne});
        store::SaveRegisterRow(db, {QStringLiteral("LASPARA"), QStringLiteral("Vakio"), {kOne},
                                    stored ? std::optional<QStringList>(stored->texts) : std::nullopt, accounts, {}});
        transaction.commit();
    });
    // A failed database step has already been reported by guarded, and the window stays open.
    if (!ok)
        return false;
    // A conflict is reported and returns false. The flag then makes the Talleta handler close the
    // window anyway.
    if (outcome == store::SaveOutcome::ChangedElsewhere) {
        m_changedElsewhere = true;
        c.messages().information(this, c.Translate(QStringLiteral("Gen.C01"), QStringLiteral("Tietuetta päivitetty muualta!")));
        return false;
    }
    // -1 stands for an empty till field and leaves the setting as it was. For example, "3" sets
    // CashRegister to 3.
    if (*till >= 0)
        c.settings.Defaults.CashRegister = *till;
    return true;
}

// Returns the till number to store, -1 for an empty field, or nullopt for a refusal. For example,
// "abc" gives 0, "12a" is refused because it holds a digit, and "-1" or any number above
// kMaxCashRegister is refused.
std::optional<int> TMDICUpdYritys::typedTill() const
{
    const QString text = EdtKassaNo->text().trimmed();
    if (text.isEmpty())
        return -1; // the till number stays
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok) {
        // Letters make till 0, as always; a number must be one a stored receipt can hold.
        for (const QChar ch : text) {
            if (ch.isDigit())
                return std::nullopt;
        }
        return 0;
    }
    // The range check is the same as that of the till field's number form, and it is done again
    // here on the parsed number.
    if (number < 0 || number > Settings::kMaxCashRegister)
        return std::nullopt;
    return static_cast<int>(number);
}

QString TMDICUpdYritys::TillNumberRefusal()
{
    // The refusal names the upper limit from kMaxCashRegister, so the message follows the limit.
    return QStringLiteral("Kassanumeron pitää olla kokonaisluku 0–%1.").arg(Settings::kMaxCashRegister);
}

void TMDICUpdYritys::PostiNoHaku(const QString &postCode)
{
    // Looks the code up and shows it with its town, then moves on to the phone number.
    m_postCode->lookUp(postCode);
    EdtPuhNo->setFocus();
}

void TMDICUpdYritys::ValuuttaNoHaku(int which, const QString &number)
{
    // lookUpCurrency returns false only when the database read fails. An unknown number still
    // moves the focus: from the first currency to the second, and from the second to the
    // multiplier.
    if (lookUpCurrency(which, number))
        (which == 1 ? EdtValuuttaNo2 : EdtValuuttaKerroin)->setFocus();
}

bool TMDICUpdYritys::lookUpCurrency(int which, const QString &number)
{
    QLineEdit *numberField = which == 1 ? EdtValuuttaNo1 : EdtValuuttaNo2;
    QLineEdit *nameField = which == 1 ? EdtValuuttaNimi1 : EdtValuuttaNimi2;
    std::optional<QString> name;
    auto &c = context();
    if (!c.guarded(this, [&] { name = store::FindCurrencyName(c.database(), number.trimmed().rightJustified(3)); }))
        return false;
    // An unknown number is cleared together with its name. A known one is shown without spaces, in
    // the same form Haku shows.
    numberField->setText(name ? QString(number).remove(QLatin1Char(' ')) : QString());
    nameField->setText(name.value_or(QString()));
    return true;
}

bool TMDICUpdYritys::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-outs are handled. Every other event goes straight to ChildWindow.
    if (event->type() != QEvent::FocusOut)
        return ChildWindow::eventFilter(watched, event);
    if (watched == EdtAlvProsentti) {
        // The VAT percent is tested as money and the multiplier as a plain real number. Either is
        // emptied when it does not convert.
        EdtAlvProsentti->setText(cleanedNumber(EdtAlvProsentti->text(), true));
    } else if (watched == EdtValuuttaKerroin) {
        EdtValuuttaKerroin->setText(cleanedNumber(EdtValuuttaKerroin->text(), false));
    } else if (watched == EdtValuuttaNo1 || watched == EdtValuuttaNo2) {
        // Left whatever takes the focus (its "..." button too): a number that does not exist
        // is never left standing. Only Tab onwards is steered past the button.
        const int which = watched == EdtValuuttaNo1 ? 1 : 2;
        auto *number = static_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // An emptied field counts as shown, so Tab is still steered past its button.
        bool shown = true;
        if (reason == Qt::PopupFocusReason) // a pop-up menu over the field is no leaving of it
            return ChildWindow::eventFilter(watched, event);
        if (number->text().trimmed().isEmpty()) {
            number->clear();
            (which == 1 ? EdtValuuttaNimi1 : EdtValuuttaNimi2)->clear();
        } else {
            // When the look-up's database read fails, shown becomes false and the focus is not
            // steered.
            shown = lookUpCurrency(which, number->text());
        }
        // Tab from the first currency goes to the second, and from the second to the multiplier,
        // skipping the "..." button and the read-only name between them.
        if (shown && reason == Qt::TabFocusReason)
            (which == 1 ? EdtValuuttaNo2 : EdtValuuttaKerroin)->setFocus(Qt::TabFocusReason);
    }
    // The focus-out is always passed on, so the edit still gets ChildWindow's handling after the
    // cleaning above.
    return ChildWindow::eventFilter(watched, event);
}

} // namespace vadov::registers
