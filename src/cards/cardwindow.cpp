/*
 * Card definition window: a card page of header fields and a place-right panel, plus customer,
 * photo, history, work-tracking and balance-use tabs. A number typed or read at the number field
 * is looked up when the field is left or when Enter is pressed; a found card fills the page and
 * keeps its stored texts in m_cardShown for the next save's conflict check. The lamp flags
 * (m_cardLit for the header, the panel's own lamp for the right) decide what DBSaveKo writes.
 * DBSaveKo builds a CardSave, calls SaveCard and acts on the outcome. Visits (Kayty) and balance
 * uses (SaldoTalleta) set m_pendingVisit and save through DBSaveKo with an event and, for a
 * balance use, a debit; both then empty the window. ClearKoScreen returns the window to its
 * no-card state and must run before another card can be loaded.
 */
#include "cardwindow.h"

#include "cardsave.h"
#include "balancepage.h"
#include "codelists.h"
#include "customerpage.h"
#include "historypage.h"
#include "placerightpanel.h"
#include "photopage.h"
#include "workpage.h"
#include "visits.h"

#include "core/error.h"
#include "core/keyforms.h"
#include "registers/fieldbinder.h"
#include "dialogs/koodisto.h"
#include "dialogs/lookup.h"
#include "dialogs/mdlookup.h"
#include "shell/context.h"
#include "shell/defaultbutton.h"
#include "shell/formrows.h"
#include "shell/leavingrule.h"
#include "shell/hints.h"
#include "shell/messages.h"
#include "store/param.h"
#include "store/registerrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vadov::cards {

namespace {

// Joins two note texts with a space: "a" and "b" give "a b"; an empty first gives the second
// alone; an empty second leaves "a " with its trailing space.
QString joinedNotes(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first + QLatin1Char(' ') + second;
}

} // namespace

// The number rules and the price mode are read from the settings once, when the window is made.
TMdiCUpdKortti::TMdiCUpdKortti(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCUpdKortti"), parent), m_rules(CardNumberRules::from(context.settings)),
      m_priceMode(context.settings.Defaults.CardPrice)
{
    setObjectName(QStringLiteral("MdiCUpdKortti"));
    setWindowTitle(QStringLiteral("Kortin määrittely"));
    BtnHaku = shell::MakeButton(this, "BtnHaku", QStringLiteral("&Haku"), QStringLiteral("Haku|Hae kortti asiakkaan kautta."));
    BtnVedetty = shell::MakeButton(this, "BtnVedetty", QStringLiteral("&Vedetty"), QStringLiteral("Vedetty|Viimeksi luettu kortti."));
    BtnTalleta = shell::MakeButton(this, "BtnTalleta", QStringLiteral("&Talleta"), QStringLiteral("Talleta|Talleta kortti."));
    BtnUusi = shell::MakeButton(this, "BtnUusi", QStringLiteral("&Uusi"), QStringLiteral("Uusi|Uusi kortti."));
    BtnPoista = shell::MakeButton(this, "BtnPoista", QStringLiteral("&Poista"), QStringLiteral("Poista|Poista kortti."));
    BtnSulje = shell::MakeButton(this, "BtnSulje", QStringLiteral("&Sulje"), QStringLiteral("Sulje|Sulje ikkuna."));
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {BtnHaku, BtnVedetty, BtnTalleta, BtnUusi, BtnPoista, BtnSulje})
        tools->addWidget(b);
    tools->addStretch();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages, in their order: those with a class of their own, and plain ones built here.
    Asiakas = new TCustomerPage(context, PageControl);
    Kuva = new TPhotoPage(context, PageControl);
    Tyoseuranta = new TWorkPage(context, PageControl);
    Historia = new THistoryPage(context, m_priceMode, PageControl);
    Saldo = new TBalancePage(context, PageControl);
    // The tabs are added in this order, so each page's tab index is its position in this list; the
    // page indices used in this file refer to these positions.
    const std::tuple<const char *, const char *, QWidget *> pages[] = {
        {"TabKortti", "&Kortti", nullptr},     {"TabAsiakas", "&Asiakas", Asiakas},           {"TabKuva", "&Kuva", Kuva},
        {"TabHistoria", "&Historia", Historia}, {"TabTyoseuranta", "&Työseuranta", Tyoseuranta}, {"TabSaldo", "&Saldon käyttö", Saldo}};
    for (const auto &[name, caption, widget] : pages) {
        // Entries without a widget get a plain page; the first one, the card page, is filled by
        // buildCardPage just below.
        QWidget *page = widget ? widget : new QWidget(PageControl);
        page->setObjectName(QString::fromLatin1(name));
        PageControl->addTab(page, QString::fromUtf8(caption));
    }
    // The card page must be built before anything touches its edits or the place panel;
    // ClearKoScreen and setFocusProxy below depend on them.
    buildCardPage(PageControl->widget(CardPage));
    // The customer page asks this window before the card's customer changes, so both pages apply
    // the same confirmation and keep one baseline.
    Asiakas->checkCustomer = [this](const QString &number) { return TarkistaAsiakas(number); };
    connect(Asiakas, &TCustomerPage::stateChanged, this, &TMdiCUpdKortti::updateToolButtons);
    connect(Asiakas, &TCustomerPage::customerShown, Kuva, &TPhotoPage::showCustomer);
    connect(Saldo, &TBalancePage::saveRequested, this, &TMdiCUpdKortti::SaldoTalleta);

    auto *box = new QVBoxLayout(this);
    box->addLayout(tools);
    box->addWidget(PageControl, 1);

    // A master-detail search of customers and their cards; its Value is the chosen card's
    // KorttiNro, which search() then loads.
    CardSearch = new dialogs::TDBMDHaku(QStringLiteral("CardSearch"), this);
    CardSearch->Database = &context.database();
    CardSearch->dialogParent = this;
    CardSearch->onError = [this](const QString &text) { this->context().messages().error(this, text); };
    CardSearch->MasterTableName = QStringLiteral("ASIAKAS");
    CardSearch->DetailTableName = QStringLiteral("KORTTI");
    CardSearch->IndexFieldNames = QStringLiteral("AsNo");
    CardSearch->MasterFields = QStringLiteral("AsNo");
    CardSearch->FormCaption = QStringLiteral("Kortihaku");
    CardSearch->RGCaption = QStringLiteral("Valinta");
    CardSearch->RGLeft = 322;
    CardSearch->MasterHeaders = {QStringLiteral("AsNo;Asiakas"), QStringLiteral("AsNimi;Nimi")};
    CardSearch->DetailHeaders = {QStringLiteral("KorttiNro;Kortti"), QStringLiteral("KorttiLyh;Lyhytnumero")};
    CardSearch->RGNameList = {QStringLiteral("N&umero"), QStringLiteral("&Nimi")};
    CardSearch->IndexList = {QStringLiteral("AsNo"), QStringLiteral("AsNimi")};
    CardSearch->KeyIndex = 1;
    CardSearch->ValueFld = QStringLiteral("KorttiNro");
    CardSearch->FormWidth = 482;
    // Customers and companies are picked on the card page with the customer page's search.
    CustomerSearch = Asiakas->CustomerSearch;

    connect(BtnHaku, &QPushButton::clicked, this, &TMdiCUpdKortti::search);
    connect(BtnVedetty, &QPushButton::clicked, this, &TMdiCUpdKortti::Vedetty);
    connect(BtnTalleta, &QPushButton::clicked, this, &TMdiCUpdKortti::saveClicked);
    // New card: both pages are emptied without asking and the number field takes the focus.
    connect(BtnUusi, &QPushButton::clicked, this, [this] {
        ClearKoScreen(true);
        Asiakas->ClearScreen(true);
        PageControl->setCurrentIndex(CardPage);
        EdtKorttiNro->setFocus();
    });
    // Delete acts on the current page only: the card on the card page, the customer on the
    // customer page, nothing elsewhere.
    connect(BtnPoista, &QPushButton::clicked, this, [this] {
        if (PageControl->currentIndex() == CardPage)
            deleteCard();
        else if (PageControl->currentIndex() == CustomerPage)
            Asiakas->Poista();
    });
    connect(BtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    connect(PageControl, &QTabWidget::currentChanged, this, &TMdiCUpdKortti::pageChanged);

    // The pages of the window: history for those who may see the change log, work tracking
    // and balance use only where they are in use.
    const auto &s = context.settings;
    // The history tab is hidden only when change tracking is on and the user is not an admin.
    PageControl->setTabVisible(HistoryPage, !s.Defaults.CardChanges || context.AdminUser);
    PageControl->setTabVisible(WorkPage, false);
    PageControl->setTabVisible(BalancePage, false);
    // The group code lists must be loaded before any customer is shown, since GetAsi and GetYri
    // map group codes to names through them.
    loadCodeLists();
    // The window registers itself in the workstation's list of card windows; FormClose removes it
    // again.
    context.cardWindows.append(this);
    setFocusProxy(EdtKorttiNro);
    FormCreate();
    // The initial clear sets the buttons, lamps and hidden balance tab without moving the focus.
    ClearKoScreen(false);
    Asiakas->ClearScreen(false);
}

TMdiCUpdKortti::~TMdiCUpdKortti() = default;

void TMdiCUpdKortti::FormClose()
{
    // Undoes the registration made in the constructor.
    context().cardWindows.removeAll(QPointer<QWidget>(this));
}

void TMdiCUpdKortti::buildCardPage(QWidget *page)
{
    // Field widths follow the stored column widths: 16 for numbers and short code, 15 for customer
    // and company keys, 8 for the PIN.
    EdtKorttiNro = shell::MakeEdit(page, "EdtKorttiNro", 16);
    EdtKorttiLyh = shell::MakeEdit(page, "EdtKorttiLyh", 16, true);
    EdtAsNoKo = shell::MakeEdit(page, "EdtAsNoKo", 15);
    EdtAsNimiKo = shell::MakeEdit(page, "EdtAsNimiKo", 35, true);
    EdtAsRyhmaKo = shell::MakeEdit(page, "EdtAsRyhmaKo", 35, true);
    EdtAsHuom = shell::MakeEdit(page, "EdtAsHuom", 81, true);
    EdtYriNo = shell::MakeEdit(page, "EdtYriNo", 15);
    EdtYriNimiKo = shell::MakeEdit(page, "EdtYriNimiKo", 35, true);
    EdtYriRyhma = shell::MakeEdit(page, "EdtYriRyhma", 35, true);
    EdtYriHuom = shell::MakeEdit(page, "EdtYriHuom", 81, true);
    EdtPinCode = shell::MakeEdit(page, "EdtPinCode", 8);
    EdtAsNimiKo->setAccessibleName(QStringLiteral("Asiakkaan nimi"));
    EdtAsRyhmaKo->setAccessibleName(QStringLiteral("Asiakasryhmä"));
    EdtAsHuom->setAccessibleName(QStringLiteral("Asiakkaan huomautukset"));
    EdtYriNimiKo->setAccessibleName(QStringLiteral("Yrityksen nimi"));
    EdtYriRyhma->setAccessibleName(QStringLiteral("Yrityksen ryhmä"));
    EdtYriHuom->setAccessibleName(QStringLiteral("Yrityksen huomautukset"));
    BBtnAsi = shell::MakePickButton(page, "BBtnAsi", QStringLiteral("Asiakas|Valitse kortin asiakas."), QStringLiteral("Valitse asiakas"));
    BBtnYritysKo = shell::MakePickButton(page, "BBtnYritysKo", QStringLiteral("Yritys|Valitse kortin yritys."), QStringLiteral("Valitse yritys"));
    BtnAsiakas = shell::MakeButton(page, "BtnAsiakas", QStringLiteral("Asiakasrekisteri"), QStringLiteral("|Asiakasrekisterin päivitys."));
    BtnAsiakas->hide(); // the customer page of this window keeps customers
    BBtnKayty = shell::MakeButton(page, "BBtnKayty", QStringLiteral("&Käyty"), QStringLiteral("Vähennä käynti, tee tilastomerkintä."));
    CBoxNaytoSaldoLCD = new QCheckBox(QStringLiteral("Saldon saa näyttää asiakasnäytöllä"), page);
    CBoxNaytoSaldoLCD->setObjectName(QStringLiteral("CBoxNaytoSaldoLCD"));
    StatusKo = shell::MakeLamp(page, "StatusKo");

    auto *header = new QFormLayout;
    header->addRow(shell::MakeLabelFor(page, EdtKorttiNro, QStringLiteral("Kortti")), shell::MakeLine(page, {EdtKorttiNro, EdtKorttiLyh, StatusKo}));
    header->addRow(shell::MakeLabelFor(page, EdtAsNoKo, QStringLiteral("Asiakas")), shell::MakeLine(page, {EdtAsNoKo, BBtnAsi, EdtAsNimiKo}));
    header->addRow(QString(), shell::MakeLine(page, {EdtAsRyhmaKo, EdtAsHuom}));
    header->addRow(shell::MakeLabelFor(page, EdtYriNo, QStringLiteral("Yritys")), shell::MakeLine(page, {EdtYriNo, BBtnYritysKo, EdtYriNimiKo}));
    header->addRow(QString(), shell::MakeLine(page, {EdtYriRyhma, EdtYriHuom}));
    auto *pinLabel = shell::MakeLabelFor(page, EdtPinCode, QStringLiteral("Pin-Koodi"));
    header->addRow(pinLabel, EdtPinCode);
    pinLabel->hide(); // PIN codes are kept as they are stored, not shown here
    EdtPinCode->hide();
    header->addRow(QString(), shell::MakeLine(page, {CBoxNaytoSaldoLCD, BtnAsiakas, BBtnKayty}));

    Paikka = new TPlaceRightPanel(context(), page);
    // The panel reads the short code live from the field, so rights follow whatever short code is
    // shown when it looks them up.
    Paikka->shortCode = [this] { return EdtKorttiLyh->text(); };
    // A visit is recorded on a stored card only.
    connect(Paikka, &TPlaceRightPanel::visitButtonAllowed, BBtnKayty, [this](bool allowed) { BBtnKayty->setEnabled(allowed && m_cardLoaded); });

    auto *box = new QVBoxLayout(page);
    box->addLayout(header);
    box->addWidget(Paikka, 1);

    // Edits light the lamps; loading a card or a place does not.
    for (QLineEdit *e : {EdtKorttiNro, EdtAsNoKo, EdtYriNo, EdtPinCode})
        connect(e, &QLineEdit::textEdited, this, [this] { setCardLit(true); });
    connect(CBoxNaytoSaldoLCD, &QCheckBox::clicked, this, [this] { setCardLit(true); });
    // The panel's save button saves with a change-log row and keeps the card shown.
    connect(Paikka->BBtnSavePaikka, &QPushButton::clicked, this, [this] { DBSaveKo(true, false); });
    connect(BBtnKayty, &QPushButton::clicked, this, &TMdiCUpdKortti::Kayty);
    connect(Paikka->BBtnPoistaPaikka, &QPushButton::clicked, this, &TMdiCUpdKortti::deletePlace);
    connect(BBtnAsi, &QPushButton::clicked, this, [this] { pickCustomer(false); });
    connect(BBtnYritysKo, &QPushButton::clicked, this, [this] { pickCustomer(true); });
    // Leaving a field by Tab, by the mouse or by Enter runs its rule before anything else.
    shell::AddLeavingRule(EdtKorttiNro, [this] { return EdtKorttiNro->isReadOnly() || numberExit(); });
    // Moving to the pick button skips the check; the pick dialog does its own confirmation.
    shell::AddLeavingRule(EdtAsNoKo, [this] { return BBtnAsi->hasFocus() || customerExit(); });
    // The company field is always left freely; the company is looked up unless the focus goes to
    // its pick button.
    shell::AddLeavingRule(EdtYriNo, [this] {
        if (!BBtnYritysKo->hasFocus())
            GetYri();
        return true;
    });
    // Seen before the number's rule: the reader's Enter.
    EdtKorttiNro->installEventFilter(this);
}

void TMdiCUpdKortti::loadCodeLists()
{
    // Codes and names are kept as parallel lists: a customer's group code is shown as the name at
    // the same index, or nothing when the code is not listed.
    const dialogs::TDBKoodisto groups = ReadCodeList(context(), this, QStringLiteral("ASIRYHMA"), QStringLiteral("Koodi"));
    m_groupCodes = groups.RetVal0List;
    m_groupNames = groups.RetVal1List;
}

QString TMdiCUpdKortti::selectedPlace() const
{
    return Paikka->selectedPlace();
}

bool TMdiCUpdKortti::rightLit() const
{
    return Paikka->lit();
}

void TMdiCUpdKortti::setCardLit(bool lit)
{
    // m_cardLit becomes CardSave::cardChanged, so the header is written only while the lamp is on.
    m_cardLit = lit;
    StatusKo->setVisible(lit);
}

void TMdiCUpdKortti::ClearKoScreen(bool focus)
{
    // Dropping the shown texts makes the next save treat the card as new; dropping
    // m_loadedCustomerNo means a customer set next is taken without the change question.
    m_cardShown.reset();
    m_loadedCustomerNo.clear();
    for (QLineEdit *e : {EdtKorttiNro, EdtKorttiLyh, EdtAsNoKo, EdtAsNimiKo, EdtAsRyhmaKo, EdtAsHuom, EdtYriNo, EdtYriNimiKo, EdtYriRyhma,
                         EdtYriHuom, EdtPinCode})
        e->clear();
    EdtKorttiNro->setReadOnly(false);
    shell::SetEditReadOnly(EdtKorttiNro, false);
    // Forgetting the last looked-up number lets the same number be searched again after the window
    // is emptied.
    m_lookedUp.reset();
    m_customerCompany.clear();
    CBoxNaytoSaldoLCD->setChecked(true);
    Paikka->clear();
    for (QPushButton *b : {BtnTalleta, BBtnKayty, BtnPoista})
        b->setEnabled(false);
    // Enter then runs the search, and a number can be read from the gates again.
    shell::SetDefaultButton(this, BtnHaku);
    BtnVedetty->setEnabled(true);
    BtnAsiakas->setEnabled(false);
    if (focus && PageControl->currentIndex() == CardPage)
        EdtKorttiNro->setFocus();
    m_cardLoaded = false;
    m_pendingVisit.reset();
    setCardLit(false);
    m_rfidMark = false;
    // The balance-use page goes until the next balance use.
    Saldo->clear();
    // The balance tab is hidden again; when it was the current tab the card page is shown first.
    if (PageControl->currentIndex() == BalancePage)
        PageControl->setCurrentIndex(CardPage);
    PageControl->setTabVisible(BalancePage, false);
    // The share falls back to 100 until a company is looked up again.
    m_customerShare = 100.0;
}

// Turns a typed or read number into a search and loads the card, or prepares a new card with its
// default short code. Once a card is loaded nothing happens unless clearFirst empties the window
// first.
void TMdiCUpdKortti::KorttiNroHaku(const QString &number, bool clearFirst)
{
    if (clearFirst) {
        ClearKoScreen(true);
        Asiakas->ClearScreen(true); // emptied first: the page turns without asking about it
        PageControl->setCurrentIndex(CardPage);
    }
    if (m_cardLoaded)
        return; // a shown card is replaced only after the window was emptied
    const auto search = NormalizeCardNumber(number, m_rules);
    // A number that leaves nothing to search disables saving and changes nothing else.
    if (!search) {
        BtnTalleta->setEnabled(false);
        return;
    }
    BtnTalleta->setEnabled(true);
    // The field shows at most 16 characters of the number; the rules' shown form, when there is
    // one, replaces the typed text.
    if (clearFirst || EdtKorttiNro->text() != number.left(16))
        EdtKorttiNro->setText(number.left(16));
    if (!search->shownNumber.isEmpty())
        EdtKorttiNro->setText(search->shownNumber);
    m_preferredPlace.clear();
    const QString shortCodeBefore = EdtKorttiLyh->text();
    // HakuKo sets m_cardLoaded when the number or short code matches a stored card, which then
    // decides the short-code handling below.
    HakuKo(search->value, search->field, m_preferredPlace);
    // A new card takes the short code of its number; a corrected number takes its own again,
    // with the rights stored under it. Rights already edited on the page stay as edited.
    if (!m_cardLoaded && (EdtKorttiLyh->text().isEmpty() || shortCodeBefore != search->defaultShortCode)) {
        EdtKorttiLyh->setText(search->defaultShortCode);
        // A new card may take a short code whose rights are stored already (a card replaced
        // by a new one): they are shown, so that saving checks against them.
        if (Paikka->shown() && shortCodeBefore != search->defaultShortCode && !shortCodeBefore.isEmpty())
            Paikka->clear(); // the first number's stored rights are not this card's
        // An edited panel keeps its values; otherwise the rights stored under the new short code
        // are fetched, preferring m_preferredPlace.
        if (!Paikka->lit())
            Paikka->GetKoPaikat(m_preferredPlace, true);
    }
}

// Loads a card by number or by short code, depending on field. An empty value, or a lookup that
// fails inside guarded, leaves the page unchanged. A card that is not found leaves the page ready
// to create one. The work-tracking page is refreshed for whatever short code and customer remain
// shown.
void TMdiCUpdKortti::HakuKo(const QString &value, CardSearch::Field field, const QString &preferredPlace)
{
    if (value.isEmpty())
        return;
    auto &c = context();
    std::optional<store::RegisterRow> card;
    const QString order = field == CardSearch::Field::Number ? QStringLiteral("KorttiNro") : QStringLiteral("KorttiLyh");
    if (!c.guarded(this, [&] { card = store::FindRegisterRow(c.database(), QStringLiteral("KORTTI"), order, {value}); }))
        return;
    if (card) {
        const auto &v = card->values; // KorttiNro, KorttiLyh, AsNo, YrNo, AikaLeima, PinKoodi, NaytaSaldoLCD
        EdtKorttiNro->setText(v.value(0).toString());
        EdtKorttiLyh->setText(v.value(1).toString());
        // Keys are shown without the 15-character padding they are stored with.
        EdtAsNoKo->setText(StripKey15(v.value(2).toString()));
        // The loaded customer is the baseline TarkistaAsiakas compares a later change against.
        m_loadedCustomerNo = EdtAsNoKo->text();
        EdtYriNo->setText(StripKey15(v.value(3).toString()));
        EdtPinCode->setText(v.value(5).toString());
        CBoxNaytoSaldoLCD->setChecked(v.value(6).toBool());
        // These are the stored texts SaveCard compares against; a mismatch at save time gives
        // CardChangedElsewhere.
        m_cardShown = card->texts;
        GetAsi();
        GetYri();
        Paikka->GetKoPaikat(preferredPlace);
        for (QPushButton *b : {BtnTalleta, BBtnKayty, Paikka->BBtnSavePaikka, Paikka->BBtnPoistaPaikka, BtnPoista, BtnAsiakas})
            b->setEnabled(true);
        // A loaded card's number is read-only: leaving it and pressing Enter in it no longer start
        // a lookup.
        shell::SetEditReadOnly(EdtKorttiNro, true);
        shell::SetDefaultButton(this, BtnTalleta);
        BtnVedetty->setEnabled(false);
        if (PageControl->currentIndex() == CardPage)
            BBtnAsi->setFocus();
        m_cardLoaded = true;
        // Loading is not an edit: the header is not rewritten unless something is changed
        // afterwards.
        setCardLit(false);
    } else {
        m_cardShown.reset();
        // A number that is not found stays editable, so it can be corrected and looked up again.
        shell::SetEditReadOnly(EdtKorttiNro, false);
        for (QPushButton *b : {BtnTalleta, Paikka->BBtnSavePaikka, Paikka->BBtnPoistaPaikka})
            b->setEnabled(true);
        BtnPoista->setEnabled(false);
        BBtnKayty->setEnabled(false); // a visit is recorded on a stored card
        BtnVedetty->setEnabled(false);
        shell::SetDefaultButton(this, BtnTalleta);
        m_cardLoaded = false;
        setCardLit(true); // saving creates the card
    }
    Tyoseuranta->GetTyoSeura(EdtKorttiLyh->text(), EdtAsNoKo->text());
}

void TMdiCUpdKortti::GetAsi()
{
    // The customer page always shows the card's own customer, also none: a customer shown
    // there before never becomes the card's by turning the pages.
    Asiakas->ShowCardCustomer(EdtAsNoKo->text());
    // An empty customer clears the name, group and notes, and clears the company that would be
    // proposed from the customer.
    if (EdtAsNoKo->text().trimmed().isEmpty()) {
        for (QLineEdit *e : {EdtAsNimiKo, EdtAsRyhmaKo, EdtAsHuom})
            e->clear();
        m_customerCompany.clear();
        return;
    }
    shell::FoundCustomer found;
    // If the lookup fails inside guarded, found keeps its defaults and the fields are shown from
    // those.
    context().guarded(this, [&] { found = context().FindAsi(EdtAsNoKo->text()); });
    EdtAsNimiKo->setText(found.AsNimi);
    const qsizetype group = m_groupCodes.indexOf(found.AsRyhma);
    EdtAsRyhmaKo->setText(group >= 0 ? m_groupNames.value(group) : QString());
    EdtAsHuom->setText(joinedNotes(found.Huomioitavaa1, found.Huomioitavaa2));
    // The customer's billing number, unpadded, is what takeCompanyFromCustomer proposes as the
    // card's company.
    m_customerCompany = StripKey15(found.AsLasNo);
}

void TMdiCUpdKortti::takeCompanyFromCustomer()
{
    // Only an empty company field is filled, and only when the customer has a billing number; the
    // lamp is lit because the card changes.
    if (!EdtYriNo->text().trimmed().isEmpty() || m_customerCompany.isEmpty())
        return;
    EdtYriNo->setText(m_customerCompany);
    GetYri();
    setCardLit(true);
}

void TMdiCUpdKortti::GetYri()
{
    // An empty company field returns at once, leaving the company's name, group, notes and share
    // as they were.
    if (EdtYriNo->text().trimmed().isEmpty())
        return;
    shell::FoundCustomer found;
    context().guarded(this, [&] { found = context().FindAsi(EdtYriNo->text()); });
    EdtYriNimiKo->setText(found.AsNimi);
    const qsizetype group = m_groupCodes.indexOf(found.AsRyhma);
    EdtYriRyhma->setText(group >= 0 ? m_groupNames.value(group) : QString());
    EdtYriHuom->setText(joinedNotes(found.Huomioitavaa1, found.Huomioitavaa2));
    // A company that is not found (empty name) gives a share of 100; otherwise the company
    // record's LaskutettuEdVuosi is taken as the share for balance use.
    m_customerShare = found.AsNimi.isEmpty() ? 100.0 : found.LaskutettuEdVuosi;
}

QString TMdiCUpdKortti::TarkistaAsiakas(const QString &customer)
{
    // Returns the customer to use, unpadded. With no baseline (a new card or an empty window) the
    // typed one is taken without asking. Example: loaded "100", typed "200", declined: "100" is
    // returned and stays the baseline.
    QString x = StripKey15(customer);
    if (!m_loadedCustomerNo.isEmpty() && m_loadedCustomerNo != x) {
        auto &c = context();
        const QString question = c.Translate(QStringLiteral("MdiCUpdKortti.C02"), QStringLiteral("Olet muuttamassa kortin asiakasta |"))
            + m_loadedCustomerNo + QStringLiteral(" --> ") + x + c.Translate(QStringLiteral("MdiCUpdKortti.C03"), QStringLiteral(".| Vaihdetaanko?"));
        if (!c.messages().confirm(this, question))
            x = m_loadedCustomerNo;
    }
    m_loadedCustomerNo = x;
    return x;
}

// Turns the stored texts of a difference into desk form for the conflict messages. Examples:
// "2026-01-05" gives "5.1.2026"; "2026-01-05T14:05:00" gives "5.1.2026 14.05.00"; "14:05:00.000"
// gives "14.05.00"; "1.5" goes through NumberText. An impossible date such as 2026-02-30 keeps the
// stored text for its date part.
QString TMdiCUpdKortti::deskText(const QString &stable)
{
    // Stored forms as the desk writes them: 31.12.2026, 14.05.00, 1,50.
    static const QRegularExpression isoDay(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2}).*)?$"));
    static const QRegularExpression isoTime(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d+)?$"));
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+(e[-+]?\\d+)?$"));
    if (const auto m = isoDay.match(stable); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QString text = day.isValid() ? day.toString(QStringLiteral("d.M.yyyy")) : stable;
        if (!m.captured(4).isEmpty())
            text += QLatin1Char(' ') + m.captured(4) + QLatin1Char('.') + m.captured(5) + QLatin1Char('.') + m.captured(6);
        return text;
    }
    if (const auto m = isoTime.match(stable); m.hasMatch())
        return m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(3);
    if (decimal.match(stable).hasMatch())
        return registers::NumberText(stable.toDouble(), -1);
    return stable;
}

bool TMdiCUpdKortti::DBSaveKo(bool log, bool clearAfter, const std::optional<CardEvent> &event, const std::optional<BalanceDebit> &debit)
{
    // Saves only from the card page and only with a number; SaldoTalleta switches to the card page
    // first for this reason.
    if (PageControl->currentIndex() != CardPage || EdtKorttiNro->text().isEmpty())
        return false;
    auto &c = context();
    CardSave save;
    save.card = {EdtKorttiNro->text(), EdtKorttiLyh->text(), EdtAsNoKo->text(), EdtYriNo->text(), EdtPinCode->text(),
                 CBoxNaytoSaldoLCD->isChecked()};
    // The lamps decide what SaveCard writes: the header only when lit here, the right only when
    // the panel is lit.
    save.cardChanged = m_cardLit;
    save.cardShown = m_cardShown;
    // What cannot be read is said, and nothing is written from it.
    try {
        // A right is sent only when a place is chosen in the panel; values() throws
        // ConversionError for fields it cannot read.
        if (Paikka->placeIndex() >= 0)
            save.right = Paikka->values();
    } catch (const ConversionError &e) {
        // A visit that cannot be saved is dropped, so no later save stores it by accident.
        m_pendingVisit.reset();
        c.messages().information(this, e.message());
        if (event) {
            // The counts were raised for the visit: they go, and the card is taken afresh.
            ClearKoScreen(true);
            Asiakas->ClearScreen(true);
        }
        return false;
    }
    save.rightChanged = Paikka->lit();
    // The panel's stored texts are what SaveCard checks the stored right against.
    save.rightShown = Paikka->shown();
    save.pendingVisit = m_pendingVisit;
    save.event = event;
    save.debit = debit;
    save.log = log;
    save.user = c.settings.DataBase.User;
    // The change-log note is the customer's notes field; SaveCard keeps its first 25 characters.
    save.note = EdtAsHuom->text();
    // The type used for a change row of the header alone, when no right is sent.
    save.type = Paikka->selectedType();
    save.priceMode = m_priceMode;
    save.reDrawTime = c.settings.Defaults.CardReDrawTime;
    save.netCopies = c.settings.Internet.SaveData;
    CardSaveResult result;
    // A call that fails inside guarded ends here: the visit is dropped and nothing on the page
    // changes.
    if (!c.guarded(this, [&] { result = SaveCard(c.database(), save); })) {
        m_pendingVisit.reset();
        return false;
    }
    if (result.outcome != CardSaveResult::Outcome::Saved) {
        m_pendingVisit.reset(); // the visit was not stored either
        if (result.outcome == CardSaveResult::Outcome::BalanceTooLow) {
            c.messages().information(this, QStringLiteral("Kortti ei ole voimassa!"));
        } else if (result.outcome == CardSaveResult::Outcome::CardChangedElsewhere) {
            c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C30"), QStringLiteral("Tietuetta päivitetty muualta (Ko)!")));
        } else {
            // One message for each differing field, with its index and both texts in desk form,
            // then a general one.
            for (const FieldDifference &d : std::as_const(result.differences))
                c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C10"), QStringLiteral("Indeksi: ")) + QString::number(d.index)
                                                   + c.Translate(QStringLiteral("MdiCUpdKortti.C11"), QStringLiteral(" Virhe:")) + deskText(d.shown)
                                                   + QStringLiteral("<>") + deskText(d.stored));
            c.messages().information(this, c.Translate(QStringLiteral("Gen.C01"), QStringLiteral("Tietuetta päivitetty muualta!")));
        }
        // A visit or a balance use counted on a card the gates changed meanwhile: the window
        // is emptied all the same, so that the desk takes the card afresh rather than the
        // counts raised here. Typed changes stay for the desk to see.
        if (event) {
            ClearKoScreen(true);
            Asiakas->ClearScreen(true);
        }
        return false;
    }
    // The stored texts become the baseline for the next save; they are empty when the read-back
    // found no card.
    m_cardShown = result.cardStored;
    m_pendingVisit.reset();
    setCardLit(false);
    // Both lamps are turned off since what they marked is stored now.
    Paikka->setLit(false);
    if (!result.readBackError.isEmpty()) {
        // Stored; only showing it again failed. The window is emptied so that the card is
        // taken afresh, never saved a second time.
        c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C32"), QStringLiteral("Kortti tallennettiin, mutta sitä ei voitu lukea uudelleen: ")) + result.readBackError);
        ClearKoScreen(true);
        Asiakas->ClearScreen(true);
        return true;
    }
    if (clearAfter) {
        ClearKoScreen(true);
        Asiakas->ClearScreen(true);
    } else {
        // A new card becomes loaded once its stored row was read back, which also makes the number
        // read-only and allows deleting it.
        m_cardLoaded = m_cardShown.has_value();
        // The panel takes the right's stored texts, so the next save is checked against them.
        if (save.right)
            Paikka->showStored(result.rightStored); // the place now has a right: the list says so
        shell::SetEditReadOnly(EdtKorttiNro, m_cardLoaded);
        BtnPoista->setEnabled(m_cardLoaded);
    }
    return true;
}

void TMdiCUpdKortti::Kayty()
{
    // A visit needs a chosen place with a positive type; a balance card opens the balance-use page
    // instead of counting a visit.
    const int type = Paikka->selectedType();
    if (selectedPlace().isEmpty() || type <= 0)
        return;
    if (type == BalanceCard) {
        openBalancePage();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    RightValues right;
    try {
        // Fields that cannot be read stop the visit with the conversion message; nothing is shown
        // or saved.
        right = Paikka->visitValues();
    } catch (const ConversionError &e) {
        context().messages().information(this, e.message());
        return;
    }
    // Visit works out the counts after the visit for this type and mode and today's date; none
    // means no entry is allowed.
    const auto after = Visit(type, m_priceMode, right, now.date());
    if (!after)
        return; // no entry: nothing happens
    Paikka->showVisit(*after);
    m_pendingVisit = now;
    // Saved without a change-log row, with a visit event, and the window emptied afterwards so the
    // next card can be taken.
    DBSaveKo(false, true, CardEvent{now, selectedPlace(), type, false, 0, 0});
}

void TMdiCUpdKortti::openBalancePage()
{
    // The balance tab is shown only from here; ClearKoScreen hides it again.
    PageControl->setTabVisible(BalancePage, true);
    PageControl->setCurrentIndex(BalancePage);
    setCardLit(true); // the balance use rewrites the card row
    BalanceUseStart start;
    start.cardNumber = EdtKorttiNro->text();
    start.shortCode = EdtKorttiLyh->text();
    // The customer key is padded to 15, the form the customer rows are stored under.
    start.customerKey = PadKey15(EdtAsNoKo->text());
    if (!EdtYriNo->text().trimmed().isEmpty())
        GetYri(); // the company's share as it is now
    start.customerShare = m_customerShare;
    start.placeProduct = Paikka->placeProduct();
    try {
        const RightValues right = Paikka->visitValues();
        start.validFrom = right.validFrom;
        start.validUntil = right.validUntil;
    } catch (const ConversionError &) {
        // Unreadable validity days do not stop the page; the flag tells it the dates are unknown.
        start.unreadableDays = true;
    }
    Saldo->open(start);
    // Without a company the page shows the customer's own share, as the customer page has it.
    if (EdtYriNo->text().trimmed().isEmpty())
        Saldo->EdtSaAsOsuus->setText(Asiakas->OvcNEdtAsOsuus->text());
}

bool TMdiCUpdKortti::SaldoTalleta()
{
    // Saves only with a chosen place, a positive type, a chosen product and the page's own
    // approval; otherwise false and nothing changes.
    const int type = Paikka->selectedType();
    if (selectedPlace().isEmpty() || type <= 0 || !Saldo->productChosen() || !Saldo->allowed())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    m_pendingVisit = now;
    // The panel lamp is lit so the right is written with the visit; the card page is made current
    // because DBSaveKo saves only from there.
    Paikka->setLit(true);
    PageControl->setCurrentIndex(CardPage);
    // The same parts go to the event row and to the debit, so the events table and the balances
    // agree.
    if (DBSaveKo(false, true, CardEvent{now, selectedPlace(), type, true, Saldo->customerPart(), Saldo->companyPart()},
                 BalanceDebit{Saldo->customerPart(), Saldo->companyPart()}))
        return true;
    return false;
}

void TMdiCUpdKortti::saveClicked()
{
    // Save follows the current page: the balance use, the customer, or the card; other pages save
    // nothing.
    if (PageControl->currentIndex() == BalancePage) {
        SaldoTalleta();
        return;
    }
    if (PageControl->currentIndex() == CustomerPage) {
        Asiakas->Talleta();
        return;
    }
    if (PageControl->currentIndex() != CardPage)
        return;
    auto &c = context();
    // A missing customer number or name only asks; confirming saves the card anyway.
    if (EdtAsNoKo->text().trimmed().isEmpty() || EdtAsNimiKo->text().trimmed().isEmpty()) {
        if (!c.messages().confirm(this, c.Translate(QStringLiteral("MdiCUpdKortti.C28"), QStringLiteral("Asiakkaan nimi puuttuu !"))))
            return;
    }
    // A save with a change-log row that empties the window afterwards.
    DBSaveKo(true, true);
}

void TMdiCUpdKortti::deleteCard()
{
    auto &c = context();
    if (EdtKorttiNro->text().isEmpty())
        return;
    // The question names the short code and customer name, not the card number that is deleted.
    const QString question = c.Translate(QStringLiteral("MdiCUpdKortti.C07"), QStringLiteral("Poistetaanko kortti |")) + EdtKorttiLyh->text()
        + QStringLiteral(", ") + EdtAsNimiKo->text() + QStringLiteral(" ?");
    if (!c.messages().confirm(this, question))
        return;
    // The window is emptied only when the delete went through without an error.
    if (c.guarded(this, [&] { DeleteCard(c.database(), EdtKorttiNro->text(), EdtKorttiLyh->text()); }))
        ClearKoScreen(true);
}

void TMdiCUpdKortti::deletePlace()
{
    const int at = Paikka->placeIndex();
    // A right can be deleted only with a chosen place and a short code.
    if (at < 0 || EdtKorttiLyh->text().isEmpty())
        return; // nothing chosen: nothing to delete
    auto &c = context();
    const QString question = c.Translate(QStringLiteral("MdiCUpdKortti.C13"), QStringLiteral("Poistetaanko korttin |")) + EdtKorttiLyh->text()
        + QLatin1Char('|') + EdtAsNimiKo->text() + c.Translate(QStringLiteral("MdiCUpdKortti.C14"), QStringLiteral("|paikka "))
        + Paikka->placeName(at) + QStringLiteral(" ?");
    if (!c.messages().confirm(this, question))
        return;
    // The delete's result is not checked: a right already gone still reloads the list.
    if (!c.guarded(this, [&] { DeletePlaceRight(c.database(), EdtKorttiLyh->text(), Paikka->selectedPlace()); }))
        return;
    m_preferredPlace.clear();
    // The list is read again with no preferred place.
    Paikka->GetKoPaikat(m_preferredPlace);
}

void TMdiCUpdKortti::Vedetty()
{
    auto &c = context();
    QString text;
    // The last swiped card is read from the database parameter named in the settings; a failed
    // read stops here.
    if (!c.guarded(this, [&] { text = store::ParamStr(c.database(), c.settings.LastCardKey); }))
        return;
    const LastCard card = ParseLastCard(text);
    // With at least three parts the card is looked up by its short code, preferring the place of
    // the swipe, which is cut to 5 characters. Example: "A~B~CDEFGH" looks up "A" at place
    // "CDEFG".
    if (card.hasShortCode()) {
        m_preferredPlace = card.place();
        HakuKo(card.shortCode(), CardSearch::Field::ShortCode, m_preferredPlace);
    }
    // A card that was loaded keeps its number; otherwise the swiped number is put in the field for
    // the leaving rule to look up.
    if (!EdtKorttiNro->text().isEmpty())
        return;
    if (card.parts.size() > 1)
        EdtKorttiNro->setText(card.number().left(16));
    EdtKorttiNro->setFocus(); // leaving it looks the number up as typed
}

void TMdiCUpdKortti::search()
{
    // On the customer page this searches customers; on pages other than the card page it does
    // nothing.
    if (PageControl->currentIndex() == CustomerPage) {
        Asiakas->Search();
        return;
    }
    if (PageControl->currentIndex() != CardPage)
        return;
    if (!CardSearch->Execute())
        return;
    // The window is emptied without moving the focus before the chosen card is loaded by its
    // number.
    ClearKoScreen(false);
    HakuKo(CardSearch->Value, CardSearch::Field::Number, QString());
}

void TMdiCUpdKortti::pickCustomer(bool company)
{
    if (!CustomerSearch->Execute())
        return;
    // The pick gives a padded key; its first 15 characters are unpadded for the field.
    const QString number = StripKey15(CustomerSearch->Value.left(15));
    if (company) {
        EdtYriNo->setText(number);
        GetYri();
        Paikka->CmbBoxPaikka->setFocus();
    } else {
        // A changed customer goes through the same question as typing it; the company is proposed
        // from the customer when the company field is empty.
        EdtAsNoKo->setText(TarkistaAsiakas(number));
        GetAsi();
        takeCompanyFromCustomer();
        BBtnYritysKo->setFocus();
    }
    // Picking lights the lamp even when the same customer or company is chosen again.
    setCardLit(true);
}

bool TMdiCUpdKortti::numberExit()
{
    const auto &d = context().settings.Defaults;
    // The reader mark counts for this one leave only and is reset whatever happens below.
    const bool fromReader = std::exchange(m_rfidMark, false);
    // A number looked up already (a second Enter, or a second swipe's Enter on the number the
    // first one made) is not the reader's text: it is neither converted again nor searched.
    if (m_lookedUp == EdtKorttiNro->text())
        return true;
    // Reader text is converted only when RFID cards are on and the Enter came from the reader; a
    // typed number is looked up as it is.
    if (d.UseRFIDCards && fromReader) {
        try {
            const QString number = ReaderTextToCardNumber(EdtKorttiNro->text(), d.UseRFIDUSBMifare);
            if (!number.isEmpty())
                EdtKorttiNro->setText(number);
        } catch (const ConversionError &e) {
            // The field keeps the text for correcting; nothing is searched, also not when
            // the message takes the focus away.
            m_lookedUp = EdtKorttiNro->text();
            context().messages().information(this, e.message());
            return false;
        }
    }
    // The converted number may be the one looked up already; it is not searched twice.
    if (m_lookedUp == EdtKorttiNro->text())
        return true;
    KorttiNroHaku(EdtKorttiNro->text(), false);
    // Remembered after the lookup, so a further Enter on the same text changes nothing.
    m_lookedUp = EdtKorttiNro->text();
    return true;
}

bool TMdiCUpdKortti::customerExit()
{
    // Compares the unpadded typed number with the answer, so a declined change returns false.
    const QString typed = StripKey15(EdtAsNoKo->text());
    const QString number = TarkistaAsiakas(EdtAsNoKo->text());
    if (number != EdtAsNoKo->text())
        EdtAsNoKo->setText(number);
    GetAsi();
    takeCompanyFromCustomer();
    // A change of customer the desk declined leaves the field for another look.
    return number == typed;
}

bool TMdiCUpdKortti::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter in an editable number field is taken; a loaded card's read-only field passes
    // Enter on as usual.
    if (watched == EdtKorttiNro && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !EdtKorttiNro->isReadOnly()) {
            // A reader ends its number with Enter: that finishes the number and presses no
            // button of the window, or the swipe would open the search over the card.
            if (context().settings.Defaults.UseRFIDUSBHexReader)
                m_rfidMark = true;
            // Runs the number field's leaving rule as if the field were left, and the key is
            // consumed.
            shell::LeaveField(EdtKorttiNro);
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TMdiCUpdKortti::TaytaHistoria()
{
    // The history is filled for the shown short code, with place codes turned into names through
    // the panel.
    Historia->TaytaHistoria(EdtKorttiLyh->text(), [this](const QString &code) { return Paikka->placeNameOf(code); });
}

void TMdiCUpdKortti::updateToolButtons()
{
    // Sets the tool buttons from the customer page's state; on the other pages the card page's own
    // settings stay.
    if (PageControl->currentIndex() != CustomerPage)
        return;
    // Save is allowed for a customer with changes or a loaded one; delete only for a loaded one.
    const bool save = Asiakas->lit() || Asiakas->loaded();
    BtnTalleta->setEnabled(save);
    BtnPoista->setEnabled(Asiakas->loaded());
    shell::SetDefaultButton(this, save ? BtnTalleta : BtnHaku);
}

void TMdiCUpdKortti::pageChanged(int page)
{
    // m_page keeps the page shown before this change, since currentChanged gives only the new one.
    const int left = m_page;
    m_page = page;
    // Leaving the customer page with unsaved changes asks for the save first.
    if (left == CustomerPage && page != CustomerPage && Asiakas->lit()) {
        auto &c = context();
        const bool save = c.messages().confirm(
            this, c.Translate(QStringLiteral("MdiCUpdKortti.C29"), QStringLiteral("Asiakkaan tiedot tallennettava ensin ! |Tellennetaanko ?")));
        // Declining, a failed save, or changes still left return to the customer page. The signal
        // blocker keeps that switch from running this method again.
        if (!save || !Asiakas->Talleta() || Asiakas->lit()) {
            m_page = CustomerPage;
            const QSignalBlocker quiet(PageControl);
            PageControl->setCurrentIndex(CustomerPage);
            return;
        }
    }
    BtnVedetty->setEnabled(page != CustomerPage && EdtKorttiNro->text().isEmpty());
    if (page == CustomerPage) {
        // The card page's buttons as they were, for coming back.
        m_cardTools = {BtnTalleta->isEnabled(), BtnPoista->isEnabled(), BtnTalleta->isDefault()};
        updateToolButtons();
    } else if (left == CustomerPage) {
        BtnTalleta->setEnabled(m_cardTools.save);
        BtnPoista->setEnabled(m_cardTools.remove);
        shell::SetDefaultButton(this, m_cardTools.saveIsDefault ? BtnTalleta : BtnHaku);
    }
    // Back from the customer page, a different customer chosen there becomes the card's and lights
    // the lamp; the baseline follows, so no change question is asked.
    if (page == CardPage && left == CustomerPage && !Asiakas->EdtAsNo->text().trimmed().isEmpty()) {
        // The customer as the customer page now has it (another one chosen, or saved there).
        if (Asiakas->EdtAsNo->text().trimmed() != EdtAsNoKo->text().trimmed()) {
            EdtAsNoKo->setText(Asiakas->EdtAsNo->text().trimmed());
            m_loadedCustomerNo = EdtAsNoKo->text();
            setCardLit(true);
        }
        GetAsi();
        takeCompanyFromCustomer();
    }
    // The customer's pages need a customer.
    if ((page == PhotoPage || page == WorkPage || page == HistoryPage) && Asiakas->EdtAsNo->text().trimmed().isEmpty()) {
        PageControl->setCurrentIndex(CardPage);
        return;
    }
    if (page == HistoryPage)
        TaytaHistoria();
}

void RegisterWindows(shell::WindowRegistry &registry)
{
    // Registers the factory that makes a new card window for the workstation.
    registry.add(shell::ChildKind::Kortti, [](shell::WorkstationContext &c) { return new TMdiCUpdKortti(c); });
}

} // namespace vadov::cards
