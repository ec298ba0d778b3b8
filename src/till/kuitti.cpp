/*
 * A till window for building one receipt and paying it. The constructor builds the widgets and the
 * look-up dialogs, reads the company's currency settings and the default seller, then clears the
 * screen. Product, customer, post code and seller look-ups read db(), which is the shared database
 * or, while m_offline is set, the copy kept in the offline journal. tillGuarded switches to that
 * copy on a connection failure, and OfflineSelling's serverAnswered switches back. Rows go into
 * m_receipt and the grid together and feed the totals. A payment button hands the receipt to a
 * Till created on first use, which stores it, may journal it and may print a slip, after which the
 * screen is cleared.
 */
#include "kuitti.h"

#include "offlineselling.h"

#include "printlines.h"

#include "dialogs/calculator.h"
#include "dialogs/lookup.h"
#include "shell/defaultbutton.h"
#include "shell/hints.h"
#include "shell/numberfield.h"

#include "core/keyforms.h"
#include "core/numbers.h"
#include "store/lookups.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace vadov::till {

namespace {

// Every amount on the screen passes through here, so all of them show two decimals.
QString money(double value)
{
    return FormatDecimal(value, 2);
}

// Creates a named line edit with its length limit and hint. Callers place it in a layout
// afterwards.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength, const QString &hint)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    shell::SetHint(e, hint);
    return e;
}


// Creates the "…" button beside a field. Because it takes no focus, the keyboard reaches it only
// through the function keys handled in keyPressEvent.
QToolButton *lookupButton(QWidget *parent, const char *name, const QString &hint, const QString &spokenName)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setAccessibleName(spokenName); // "…" says nothing to a screen reader
    b->setFocusPolicy(Qt::NoFocus); // a lookup does not take the focus from the field
    shell::SetHint(b, hint);
    return b;
}

// With a buddy, the caption's & letter moves the focus to that field.
QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

// Order matters here. buildWindow creates the widgets, including the group buttons that
// Aseta_Hakupainikkeet fills. buildLookups creates the dialogs that setOffline repoints.
// readCompany fills the currency labels built earlier.
TMdiCUpdKuitti::TMdiCUpdKuitti(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCUpdKuitti"), parent), m_context(context), m_clearTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MdiCUpdKuitti"));
    setWindowTitle(QStringLiteral("Vadov"));
    // Set before anything can call till(), because the Till is created with this number.
    m_kassaNo = m_context.settings.Defaults.CashRegister;
    buildWindow();
    buildLookups();
    Aseta_Hakupainikkeet();
    FormCreate();
    if (OfflineSelling *offline = m_context.offlineSelling) {
        // The database back: the look-ups return to it (receipts still in the journal are
        // followed there until they are stored).
        connect(offline, &OfflineSelling::serverAnswered, this, [this](bool answers) {
            // Only a return of the database while this window is selling offline changes anything.
            // setOffline(false) then points the look-ups back at the shared database and hides the
            // warning.
            if (answers && m_offline)
                setOffline(false);
        });
    }
    // Guarded, so a database that is away at start makes this switch to the journal copy and read
    // the company row from there.
    tillGuarded([this] { readCompany(); });
    // keepRows true leaves the grid and the focus alone; the timer below does the full clear.
    ClearScreen(true);
    tillGuarded([this] { MyyjaHaku(m_context.settings.Defaults.Seller); });
    LabKassaNo->setText(QString::number(m_kassaNo));
    // The 50 ms single shot runs ClearScreen(false) once the event loop is running, so the product
    // field gets the focus in a window that is already shown.
    m_clearTimer->setObjectName(QStringLiteral("TimerClear"));
    m_clearTimer->setSingleShot(true);
    m_clearTimer->setInterval(50);
    connect(m_clearTimer, &QTimer::timeout, this, [this] { ClearScreen(false); });
    m_clearTimer->start();
    if (m_context.offlineSelling) {
        // A workstation that started while the database was away sells from its copy at once.
        if (!m_context.offlineSelling->serverAnswers())
            setOffline(true);
        // Once the window is up and its printing plugged in.
        QTimer::singleShot(0, this, &TMdiCUpdKuitti::offerSlipsDue);
    }
}

void TMdiCUpdKuitti::buildWindow()
{
    // Tool bar.
    LabKassaNo = label(this, "LabKassaNo", QString());
    // The till number is shown at twice the normal point size, in bold.
    QFont big = LabKassaNo->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    LabKassaNo->setFont(big);
    LabKassaNo->setMinimumWidth(48);
    LabKassaNo->setAlignment(Qt::AlignCenter);
    shell::SetHint(LabKassaNo, QStringLiteral("Kassa|Kassan numero."));
    BBtnAuki = shell::MakeButton(this, "BBtnAuki", QStringLiteral("&Auki"), QStringLiteral("|Aukaise kassa."));
    BBtnKateinen = shell::MakeButton(this, "BBtnKateinen", QStringLiteral("&Käteinen"), QStringLiteral("|Talleta kuitti, käteinen."));
    BBtnPankki = shell::MakeButton(this, "BBtnPankki", QStringLiteral("&Pankkikortti"),
                        QStringLiteral("|Talleta kuitti, pankkikortti, Visa Electron yms."));
    BBtnLuotto = shell::MakeButton(this, "BBtnLuotto", QStringLiteral("&Luotto"), QStringLiteral("|Talleta kuitti, luottokortti Visa, Mastercard yms.."));
    BBtnLSeteli = shell::MakeButton(this, "BBtnLSeteli", QStringLiteral("L&Seteli"), QStringLiteral("|Talleta kuitti, liikuntaseteli."));
    BBtnYrityslippu = shell::MakeButton(this, "BBtnYrityslippu", QStringLiteral("&Yrityslippu"), QStringLiteral("|Talleta kuitti, yrityslippu."));
    BBtnPoistaRivi = shell::MakeButton(this, "BBtnPoistaRivi", QStringLiteral("Poista &rivi"), QStringLiteral("|Poista rivi."));
    BBtnHylkaa = shell::MakeButton(this, "BBtnHylkaa", QStringLiteral("&Hylkää"), QStringLiteral("|Hylkää kuitti."));
    BBtnSulje = shell::MakeButton(this, "BBtnSulje", QStringLiteral("&Sulje"), QStringLiteral("|Sulje ikkuna."));
    auto *tools = new QHBoxLayout;
    tools->addWidget(LabKassaNo);
    // Stays hidden until setOffline(true) fills it with the offline warning.
    LabOffline = label(this, "LabOffline", QString());
    LabOffline->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    LabOffline->setWordWrap(true);
    LabOffline->hide();
    for (QPushButton *b : {BBtnAuki, BBtnKateinen, BBtnPankki, BBtnLuotto, BBtnLSeteli, BBtnYrityslippu, BBtnPoistaRivi, BBtnHylkaa})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(BBtnSulje);

    // Entry panel: seller, product, quantity, price.
    BBtnMyyjaHaku = lookupButton(this, "BBtnMyyjaHaku", QStringLiteral("|Hae myyjä"), QStringLiteral("Hae myyjä"));
    // The seller's number is kept in a hidden field and only the name is shown, read-only.
    // FormClose saves the number as the next default seller.
    EdtMyyja = edit(this, "EdtMyyja", 5, QStringLiteral("|Myyjän tunnus"));
    EdtMyyja->hide();
    EdtMyyjaNimi = edit(this, "EdtMyyjaNimi", 25, QStringLiteral("|Myyjän nimi"));
    EdtMyyjaNimi->setReadOnly(true);
    EdtMyyjaNimi->setFocusPolicy(Qt::ClickFocus);
    EdtTuote = edit(this, "EdtTuote", 25, QStringLiteral("|Tuotekoodi tai viivakoodi."));
    BBtnTuoteHaku = lookupButton(this, "BBtnTuoteHaku", QStringLiteral("|Käyttäjän etsintä."), QStringLiteral("Hae tuote"));
    EdtNimike = edit(this, "EdtNimike", 35, QStringLiteral("|Tuotteen nimike"));
    EdtMaara = edit(this, "EdtMaara", 12, QStringLiteral("|Tuotteen määrä."));
    EdtMaara->setAlignment(Qt::AlignRight);
    EdtHinta = edit(this, "EdtHinta", 12, QStringLiteral("|Tuotteen á-hinta."));
    EdtHinta->setAlignment(Qt::AlignRight);
    // A whole quantity and a price in cents, either sign (a return, a refund).
    shell::MakeNumberField(EdtMaara, shell::NumberForm::Count(5).within(-EnteredAmounts::kMaxQuantity, EnteredAmounts::kMaxQuantity));
    shell::MakeNumberField(EdtHinta, shell::NumberForm::Picture(QStringLiteral("######.##"), true));
    ChkTulosta = new QCheckBox(QStringLiteral("Tulosta kuitti"), this);
    ChkTulosta->setObjectName(QStringLiteral("ChkTulosta"));
    BBtnRValmis = shell::MakeButton(this, "BBtnRValmis", QStringLiteral("&Rivi valmis"), QStringLiteral("|Siirrä rivi kuitille."));
    // Alt+R finishes the row being typed and Alt+S closes the till, as a cashier means them;
    // "Poista rivi" and "LSeteli" share those letters, and a habitual Enter after a letter
    // that only moved the focus would delete a row or pay by voucher.
    giveLetter(QLatin1Char('R'), BBtnRValmis);
    giveLetter(QLatin1Char('S'), BBtnSulje);
    // Four grid columns: captions in column 0, fields in 1 and 3, and the price caption in 2.
    auto *entry = new QGridLayout;
    entry->addWidget(label(this, "LabMyyja", QStringLiteral("Myyjä"), EdtMyyjaNimi), 0, 0);
    auto *sellerRow = new QHBoxLayout;
    sellerRow->addWidget(EdtMyyjaNimi, 1);
    sellerRow->addWidget(BBtnMyyjaHaku);
    entry->addLayout(sellerRow, 0, 1, 1, 3);
    entry->addWidget(label(this, "LabTuote", QStringLiteral("&Tuote"), EdtTuote), 1, 0);
    auto *productRow = new QHBoxLayout;
    productRow->addWidget(EdtTuote, 1);
    productRow->addWidget(BBtnTuoteHaku);
    entry->addLayout(productRow, 1, 1, 1, 3);
    // The name field has no caption of its own, hence the accessible name below.
    entry->addWidget(EdtNimike, 2, 1, 1, 3);
    EdtNimike->setAccessibleName(QStringLiteral("Tuotteen nimike"));
    entry->addWidget(label(this, "LabMaara", QStringLiteral("&Määrä"), EdtMaara), 3, 0);
    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(EdtMaara, 1);
    // The calculator button is bound to the quantity field.
    quantityRow->addWidget(new dialogs::CalculatorButton(EdtMaara, this));
    entry->addLayout(quantityRow, 3, 1);
    entry->addWidget(label(this, "LabHinta", QStringLiteral("á-hi&nta"), EdtHinta), 3, 2);
    entry->addWidget(EdtHinta, 3, 3);
    entry->addWidget(ChkTulosta, 4, 1);
    entry->addWidget(BBtnRValmis, 4, 3);

    // Customer panel.
    auto *customerBox = new QGroupBox(QStringLiteral("Asiakastiedot"), this);
    customerBox->setObjectName(QStringLiteral("GBoxAsiakas"));
    EdtAsNo = edit(customerBox, "EdtAsNo", 15, QStringLiteral("|Asiakasnumero."));
    BBtnAsiHaku = lookupButton(customerBox, "BBtnAsiHaku", QStringLiteral("Hae asiakas|Hae asiakas"), QStringLiteral("Hae asiakas"));
    EdtAsNimi = edit(customerBox, "EdtAsNimi", 35, QStringLiteral("|Asiakkaan nimi."));
    EdtKatuOsoite1 = edit(customerBox, "EdtKatuOsoite1", 30, QStringLiteral("|Postiosoite."));
    EdtKatuOsoite2 = edit(customerBox, "EdtKatuOsoite2", 30, QStringLiteral("|Postiosoite."));
    EdtPostiNo = edit(customerBox, "EdtPostiNo", 5, QStringLiteral("|Postinumero."));
    BBtnPostiHaku = lookupButton(customerBox, "BBtnPostiHaku",
                                 QStringLiteral("Hae postinumero ja -toimipaikka|Hae postinumero ja -toimipaikka"),
                                 QStringLiteral("Hae postinumero"));
    EdtPostiToimiPaikka = edit(customerBox, "EdtPostiToimiPaikka", 25, QStringLiteral("|Postitoimipaikka."));
    auto *customerForm = new QFormLayout(customerBox);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(EdtAsNo, 1);
    numberRow->addWidget(BBtnAsiHaku);
    customerForm->addRow(label(customerBox, "LabAsNo", QStringLiteral("Asiakasn&umero"), EdtAsNo), numberRow);
    customerForm->addRow(label(customerBox, "LabAsNimi", QStringLiteral("N&imi"), EdtAsNimi), EdtAsNimi);
    customerForm->addRow(label(customerBox, "LabOsoite", QStringLiteral("&Osoite"), EdtKatuOsoite1), EdtKatuOsoite1);
    // The second address line has an empty caption, so it gets its own accessible name.
    customerForm->addRow(QString(), EdtKatuOsoite2);
    EdtKatuOsoite2->setAccessibleName(QStringLiteral("Osoitteen toinen rivi"));
    auto *postRow = new QHBoxLayout;
    postRow->addWidget(EdtPostiNo, 1);
    postRow->addWidget(BBtnPostiHaku);
    customerForm->addRow(label(customerBox, "LabPostiNo", QStringLiteral("Postinum&ero"), EdtPostiNo), postRow);
    customerForm->addRow(label(customerBox, "LabPostiToimiPaikka", QStringLiteral("Toimipaikka"), EdtPostiToimiPaikka),
                         EdtPostiToimiPaikka);
    auto *panel = new QHBoxLayout;
    panel->addLayout(entry, 1);
    panel->addWidget(customerBox, 1);

    // Group quick buttons.
    auto *groups = new QHBoxLayout;
    // Ten group slots. Their captions and visibility come from Aseta_Hakupainikkeet, which runs
    // after this.
    for (int i = 0; i < 10; ++i) {
        BBtnHaku[i] = shell::MakeButton(this, QStringLiteral("BBtnHaku%1").arg(i + 1).toLatin1().constData(),
                             QStringLiteral("Haku %1").arg(i + 1), QString());
        BBtnHaku[i]->setFocusPolicy(Qt::NoFocus);
        // The keyboard reaches them as Ctrl and their number (Ctrl+0 the tenth), like the
        // function keys of the look-ups.
        shell::SetHint(BBtnHaku[i], QStringLiteral("Ctrl+%1").arg((i + 1) % 10));
        // i is captured by value, so each button passes its own 1-based slot, 1 to 10.
        connect(BBtnHaku[i], &QPushButton::clicked, this, [this, i] { BBtnHakuClick(i + 1); });
        groups->addWidget(BBtnHaku[i]);
    }
    groups->addStretch();

    // Rows and the customer's cards.
    GridRivit = new QTableWidget(0, 6, this);
    GridRivit->setObjectName(QStringLiteral("GridRivit"));
    GridRivit->setAccessibleName(QStringLiteral("Kuitin rivit"));
    GridRivit->setHorizontalHeaderLabels({QStringLiteral("Rivi"), QStringLiteral("Tuote"), QStringLiteral("Määrä"),
                                          QStringLiteral("á-hinta"), QStringLiteral("Yhteensä"), QStringLiteral("Alv")});
    for (int c = 2; c < 6; ++c)
        GridRivit->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Cells are read-only and one whole row is selected at a time; the current row is what "Poista
    // rivi" removes.
    GridRivit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRivit->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRivit->setSelectionMode(QAbstractItemView::SingleSelection);
    GridRivit->verticalHeader()->hide();
    GridRivit->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    GridRivit->setColumnWidth(0, 40);
    GridRivit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridRivit, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *remove = menu.addAction(QStringLiteral("&Poista rivi"));
        remove->setObjectName(QStringLiteral("PopPoistaRivi"));
        shell::SetHint(remove, QStringLiteral("|Poista rivi kuitilta."));
        // The point is given in viewport coordinates, so it is mapped from the viewport to place
        // the menu. Choosing the one action removes the current row.
        if (menu.exec(GridRivit->viewport()->mapToGlobal(at)) == remove)
            BBtnPoistaRiviClick();
    });
    // Lists the customer's card numbers, filled by FindKortti. It is never focused.
    MemoKortit = new QPlainTextEdit(this);
    MemoKortit->setObjectName(QStringLiteral("MemoKortit"));
    MemoKortit->setAccessibleName(QStringLiteral("Asiakkaan kortit"));
    MemoKortit->setReadOnly(true);
    MemoKortit->setFocusPolicy(Qt::NoFocus);
    MemoKortit->setMaximumWidth(180);
    shell::SetHint(MemoKortit, QStringLiteral("|Asiakkaan kortit."));
    auto *rows = new QHBoxLayout;
    rows->addWidget(GridRivit, 1);
    rows->addWidget(MemoKortit);

    // Totals.
    LabValuutta1 = label(this, "LabValuutta1", QString());
    QFont bold = LabValuutta1->font();
    bold.setBold(true);
    LabValuutta1->setFont(bold);
    LabValuutta2 = label(this, "LabValuutta2", QString());
    // Total fields show values only: read-only, outside the tab order, right-aligned.
    const auto total = [this](const char *name) {
        auto *e = edit(this, name, 20, QString());
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    EdtSumma = total("EdtSumma");
    EdtAlv = total("EdtAlv");
    EdtSumma2 = total("EdtSumma2");
    EdtAlv2 = total("EdtAlv2");
    // The main total is drawn four points larger and bold.
    QFont totalFont = EdtSumma->font();
    totalFont.setPointSize(totalFont.pointSize() + 4);
    totalFont.setBold(true);
    EdtSumma->setFont(totalFont);
    auto *totals = new QHBoxLayout;
    totals->addWidget(label(this, "LabYhteensa", QStringLiteral("Yhteensä"), EdtSumma));
    totals->addWidget(LabValuutta1);
    totals->addWidget(EdtSumma);
    totals->addWidget(label(this, "LabAlv", QStringLiteral("Alv"), EdtAlv));
    EdtSumma2->setAccessibleName(QStringLiteral("Yhteensä toisena valuuttana"));
    EdtAlv2->setAccessibleName(QStringLiteral("Alv toisena valuuttana"));
    totals->addWidget(EdtAlv);
    totals->addSpacing(24);
    totals->addWidget(LabValuutta2);
    totals->addWidget(EdtSumma2);
    totals->addWidget(EdtAlv2);
    totals->addStretch();

    // Only the rows area takes the extra height when the window grows (stretch 1).
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(LabOffline);
    layout->addLayout(panel);
    layout->addLayout(groups);
    layout->addLayout(rows, 1);
    layout->addLayout(totals);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);
    shell::AttachStatusLine(this, StatusBar);
    resize(900, 620);

    // The order of a till: product, quantity, price, row done, then the customer.
    setTabOrder(EdtTuote, EdtNimike);
    setTabOrder(EdtNimike, EdtMaara);
    setTabOrder(EdtMaara, EdtHinta);
    setTabOrder(EdtHinta, ChkTulosta);
    setTabOrder(ChkTulosta, BBtnRValmis);
    setTabOrder(BBtnRValmis, EdtAsNo);
    setTabOrder(EdtAsNo, EdtAsNimi);
    setTabOrder(EdtAsNimi, EdtKatuOsoite1);
    setTabOrder(EdtKatuOsoite1, EdtKatuOsoite2);
    setTabOrder(EdtKatuOsoite2, EdtPostiNo);
    setTabOrder(EdtPostiNo, EdtPostiToimiPaikka);

    // eventFilter watches these fields for entering and leaving and for the Enter key.
    for (QLineEdit *e : {EdtTuote, EdtNimike, EdtMaara, EdtHinta, EdtAsNo, EdtAsNimi, EdtKatuOsoite1, EdtKatuOsoite2,
                         EdtPostiNo, EdtPostiToimiPaikka, EdtMyyja})
        e->installEventFilter(this);
    // Enter in the quantity and price fields finishes the row through this default button.
    setDefaultButton(BBtnRValmis);

    connect(BBtnRValmis, &QPushButton::clicked, this, &TMdiCUpdKuitti::BBtnRValmisClick);
    connect(BBtnPoistaRivi, &QPushButton::clicked, this, &TMdiCUpdKuitti::BBtnPoistaRiviClick);
    connect(BBtnHylkaa, &QPushButton::clicked, this, &TMdiCUpdKuitti::BBtnHylkaaClick);
    connect(BBtnAuki, &QPushButton::clicked, this, &TMdiCUpdKuitti::BBtnAukiClick);
    connect(BBtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Each payment button stores the same receipt through LisaaKuitti and differs only in the
    // payment type passed.
    connect(BBtnKateinen, &QPushButton::clicked, this, [this] { LisaaKuitti(PaymentType::Cash); });
    connect(BBtnLuotto, &QPushButton::clicked, this, [this] { LisaaKuitti(PaymentType::Credit); });
    connect(BBtnPankki, &QPushButton::clicked, this, [this] { LisaaKuitti(PaymentType::BankCard); });
    connect(BBtnLSeteli, &QPushButton::clicked, this, [this] { LisaaKuitti(PaymentType::Voucher); });
    connect(BBtnYrityslippu, &QPushButton::clicked, this, [this] { LisaaKuitti(PaymentType::CompanyTicket); });
    connect(BBtnTuoteHaku, &QToolButton::clicked, this, &TMdiCUpdKuitti::BBtnTuoteHakuClick);
    connect(BBtnAsiHaku, &QToolButton::clicked, this, &TMdiCUpdKuitti::BBtnAsiHakuClick);
    connect(BBtnPostiHaku, &QToolButton::clicked, this, &TMdiCUpdKuitti::BBtnPostiHakuClick);
    connect(BBtnMyyjaHaku, &QToolButton::clicked, this, &TMdiCUpdKuitti::BBtnMyyjaHakuClick);
}

// All five dialogs start on the shared database; setOffline later swaps their Database pointer.
void TMdiCUpdKuitti::buildLookups()
{
    const auto make = [this](const char *name) {
        auto *l = new dialogs::TLookUpDlg(QString::fromLatin1(name), this);
        l->Database = &m_context.database();
        l->dialogParent = this;
        // Look-up errors reach the cashier through the workstation's message boxes.
        l->onError = [this](const QString &text) { m_context.messages().error(this, text); };
        return l;
    };
    // The product look-up and the group look-up show the same columns.
    const QStringList productColumns{QStringLiteral("Tuotekoodi"), QStringLiteral("Tuotenimike"), QStringLiteral("A-hinta"),
                                     QStringLiteral("Tuoteryhmä")};
    LookUpTuote = make("LookUpTuote");
    LookUpTuote->TableName = QStringLiteral("KASTUOTE");
    LookUpTuote->FormCaption = QStringLiteral("Tuotteen valinta");
    LookUpTuote->LookupDisplay = QStringLiteral("TKoodi;TNimi;THinta;TRyhma");
    LookUpTuote->Headers = productColumns;
    LookUpTuote->FormWidth = 560;
    LookUpTuote->RGNameList = {QStringLiteral("Tuote&koodi"), QStringLiteral("Tuote&nimike"), QStringLiteral("Tuote&ryhmä")};
    LookUpTuote->IndexList = {QStringLiteral("TKoodi"), QStringLiteral("TNimi;TKoodi"), QStringLiteral("TRyhma;TNimi;TKoodi"),
                              QStringLiteral("TViivakoodi")};
    LookUpTuote->LookupField = QStringLiteral("TKoodi");

    LookUpAsiakas = make("LookUpAsiakas");
    LookUpAsiakas->TableName = QStringLiteral("ASIAKAS");
    LookUpAsiakas->FormCaption = QStringLiteral("Asiakkaan haku");
    LookUpAsiakas->LookupDisplay = QStringLiteral("AsNo;AsNimi;KatuOsoite1");
    LookUpAsiakas->Headers = {QStringLiteral("Numero"), QStringLiteral("Nimi"), QStringLiteral("Osoite")};
    LookUpAsiakas->FormWidth = 650;
    LookUpAsiakas->RGNameList = {QStringLiteral("N&umero"), QStringLiteral("&Nimi")};
    LookUpAsiakas->IndexList = {QStringLiteral("AsNo"), QStringLiteral("AsNimi")};
    LookUpAsiakas->KeyIndex = 1;
    LookUpAsiakas->LookupField = QStringLiteral("AsNo");
    LookUpAsiakas->RetFldList = {QStringLiteral("AsNimi")};

    LookUpPosti = make("LookUpPosti");
    LookUpPosti->TableName = QStringLiteral("POSTINRO");
    LookUpPosti->FormCaption = QStringLiteral("Postinumeron valinta");
    LookUpPosti->LookupDisplay = QStringLiteral("PostiNo;PostiToimiPaikka");
    LookUpPosti->Headers = {QStringLiteral("Numero"), QStringLiteral("Nimi")};
    LookUpPosti->RGNameList = {QStringLiteral("N&umero"), QStringLiteral("&Toimipaikka")};
    LookUpPosti->IndexList = {QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka")};
    LookUpPosti->KeyIndex = 1;
    LookUpPosti->LookupField = QStringLiteral("PostiNo");
    // BBtnPostiHakuClick takes the town from the first returned value.
    LookUpPosti->RetFldList = {QStringLiteral("PostiToimiPaikka")};

    LookUpMyyja = make("LookUpMyyja");
    LookUpMyyja->TableName = QStringLiteral("MYYJA");
    LookUpMyyja->FormCaption = QStringLiteral("Myyjän haku");
    LookUpMyyja->LookupDisplay = QStringLiteral("MyyjaNo;MyyjaNimi;PostiNo;PostiToimiPaikka");
    LookUpMyyja->Headers = {QStringLiteral("Myyjän numero"), QStringLiteral("Myyjän nimi"), QStringLiteral("Postinumero"),
                            QStringLiteral("Postitoimipaikka")};
    LookUpMyyja->FormWidth = 600;
    LookUpMyyja->RGNameList = {QStringLiteral("Myyjän &numero"), QStringLiteral("Myyjän n&imi")};
    LookUpMyyja->IndexList = {QStringLiteral("MyyjaNo"), QStringLiteral("MyyjaNimi")};
    LookUpMyyja->LookupField = QStringLiteral("MyyjaNo");

    // Same table and display as the product look-up, but with one ordering and no search. The
    // empty key range is replaced by BBtnHakuClick with TRyhma and the slot's group before each
    // use.
    LookUpRyhma = make("LookUpRyhma");
    LookUpRyhma->TableName = QStringLiteral("KASTUOTE");
    LookUpRyhma->FormCaption = QStringLiteral("Tuotteen valinta");
    LookUpRyhma->LookupDisplay = LookUpTuote->LookupDisplay;
    LookUpRyhma->Headers = productColumns;
    LookUpRyhma->FormWidth = 560;
    LookUpRyhma->RGNameList = {QStringLiteral("Tuote&ryhmä")};
    LookUpRyhma->IndexList = {QStringLiteral("TRyhma;TNimi;TKoodi")};
    LookUpRyhma->EnableHaku = false;
    LookUpRyhma->KeyRangeFldList = {QString()};
    LookUpRyhma->KeyRangeValList = {QString()};
    LookUpRyhma->LookupField = QStringLiteral("TKoodi");
}

// Without a company row, m_currency and m_showSecondCurrency keep their earlier values and both
// currency labels are emptied.
void TMdiCUpdKuitti::readCompany()
{
    store::Database &database = db();
    const std::optional<store::CompanyRow> company = store::ReadCompany(database);
    if (company) {
        m_currency.factor = company->currencyFactor;
        m_currency.multiply = company->currencyMultiplied;
        m_showSecondCurrency = company->secondCurrencyShown;
    }
    const auto currencyLabel = [&](const QString &number) {
        // An empty currency number gives an empty label. Otherwise the name is found in the
        // database, falling back to the number passed through PadLeft(3, …).
        if (number.isEmpty())
            return QString();
        return store::FindCurrencyName(database, number).value_or(PadLeft(3, number));
    };
    LabValuutta1->setText(company ? currencyLabel(company->currency1) : QString());
    LabValuutta2->setText(company ? currencyLabel(company->currency2) : QString());
    // The second-currency label and totals are shown only when the company asks for it.
    for (QWidget *w : std::initializer_list<QWidget *>{LabValuutta2, EdtSumma2, EdtAlv2})
        w->setVisible(m_showSecondCurrency);
}

// Looks up the text for key, with the Finnish text passed as its default.
QString TMdiCUpdKuitti::translate(const QString &key, const QString &finnish) const
{
    return m_context.Translate(key, finnish);
}

// m_default remembers the button so the window knows its current default.
void TMdiCUpdKuitti::setDefaultButton(QPushButton *b)
{
    m_default = b;
    shell::SetDefaultButton(this, b);
}

// An empty caption hides its button. keyPressEvent then lets Ctrl and that number pass on, because
// it only clicks visible, enabled buttons.
void TMdiCUpdKuitti::Aseta_Hakupainikkeet()
{
    for (int i = 0; i < 10; ++i) {
        const CashGroupButton &slot = m_context.settings.Defaults.CashGroups[i];
        BBtnHaku[i]->setText(slot.Caption);
        shell::SetHint(BBtnHaku[i], QStringLiteral("|Tuoteryhmä ") + slot.Group);
        BBtnHaku[i]->setVisible(!slot.Caption.isEmpty());
    }
}

// m_receipt is emptied in both cases. keepRows only spares the grid rows and the move of focus to
// the product field.
void TMdiCUpdKuitti::ClearScreen(bool keepRows)
{
    EdtTuote->clear();
    EdtNimike->clear();
    EdtMaara->setText(QStringLiteral("1"));
    EdtHinta->setText(money(0));
    m_receipt.clear();
    if (!keepRows)
        GridRivit->setRowCount(0);
    for (QLineEdit *e : {EdtSumma, EdtAlv, EdtSumma2, EdtAlv2})
        e->setText(money(0));
    for (QLineEdit *e : {EdtAsNo, EdtAsNimi, EdtKatuOsoite1, EdtKatuOsoite2, EdtPostiNo, EdtPostiToimiPaikka})
        e->clear();
    m_lastPostCode.clear();
    MemoKortit->clear();
    // The drawer button works only when the message server is in use.
    BBtnAuki->setEnabled(m_context.settings.MessageSrv.Use);
    if (!keepRows)
        EdtTuote->setFocus();
}

// Both totals come from m_receipt. The second-currency fields pass them through m_currency, set
// from the company row.
void TMdiCUpdKuitti::LaskeSumma()
{
    const double total = m_receipt.total();
    const double vat = m_receipt.vat();
    EdtSumma->setText(money(total));
    EdtAlv->setText(money(vat));
    EdtSumma2->setText(money(m_currency.apply(total)));
    EdtAlv2->setText(money(m_currency.apply(vat)));
}

// Finds the product by code or barcode. A hit writes the product's own code back, so a scanned
// barcode becomes the code. The price is written only when the product has one; otherwise the
// typed price stays. The quantity is selected so typing replaces the 1. A miss changes nothing and
// returns false.
bool TMdiCUpdKuitti::TuoteHaku(const QString &codeOrBarcode)
{
    const std::optional<store::ProductRow> product = store::FindProduct(db(), codeOrBarcode);
    if (!product)
        return false;
    EdtTuote->setText(product->code);
    EdtNimike->setText(product->name);
    if (product->price)
        EdtHinta->setText(money(*product->price));
    EdtMaara->setFocus();
    EdtMaara->selectAll();
    return true;
}

// Clears the default button while the product field has the focus; eventFilter turns Enter there
// into a move to the quantity field.
void TMdiCUpdKuitti::EdtTuoteEnter()
{
    setDefaultButton(nullptr);
}

// Leaving the field looks up the product, guarded so a lost connection retries against the copy,
// and then gives Enter back to "Rivi valmis".
void TMdiCUpdKuitti::EdtTuoteExit()
{
    tillGuarded([&] { TuoteHaku(EdtTuote->text()); });
    setDefaultButton(BBtnRValmis);
}

// The number in column 0 is r + 1, matching the 1-based row number that BBtnPoistaRiviClick passes
// to m_receipt. The new row becomes current.
void TMdiCUpdKuitti::appendGridRow(const ReceiptRow &row)
{
    const int r = GridRivit->rowCount();
    GridRivit->insertRow(r);
    const auto cell = [&](int column, const QString &text, bool right) {
        auto *item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridRivit->setItem(r, column, item);
    };
    cell(0, QString::number(r + 1), false);
    cell(1, row.name, false);
    cell(2, QString::number(row.quantity), true);
    cell(3, money(row.unitPrice), true);
    cell(4, money(row.total), true);
    cell(5, money(row.vat), true);
    GridRivit->setCurrentCell(r, 1);
}

void TMdiCUpdKuitti::BBtnRValmisClick()
{
    // The row limit is checked before anything is read or looked up.
    if (m_receipt.isFull()) {
        m_context.messages().information(
            this, translate(QStringLiteral("MdiCUpdKuitti.C01"), QStringLiteral("Kuitille mahtuu enintään 200 riviä.")));
        return;
    }
    tillGuarded([&] {
        // The button may be pressed with a code still in the field, not yet looked up.
        std::optional<store::ProductRow> product = store::FindProduct(db(), EdtTuote->text());
        // Filling from the register must come before ReadEnteredAmounts, because it may write the
        // price field. A name already in the field is kept, so an edited name goes onto the row.
        if (product && EdtNimike->text().isEmpty())
            TuoteHaku(EdtTuote->text());
        const EnteredAmounts entered = ReadEnteredAmounts(EdtMaara->text(), EdtHinta->text());
        if (entered.refusal != EnteredAmounts::Refusal::None) {
            m_context.messages().information(this, translate(EnteredAmounts::RefusalKey(entered.refusal),
                                                             EnteredAmounts::RefusalText(entered.refusal)));
            // Quantity refusals send the focus to the quantity field and all others to the price
            // field. For example, "abc" as the quantity gives QuantityNotNumber and selects
            // EdtMaara.
            QLineEdit *field = entered.refusal == EnteredAmounts::Refusal::QuantityNotNumber
                    || entered.refusal == EnteredAmounts::Refusal::QuantityTooLarge
                ? EdtMaara
                : EdtHinta;
            field->setFocus();
            field->selectAll();
            return;
        }
        // A row is a product of the register, or a free row with a name (at any price, 0,00
        // too: a free entry is sold as such).
        if (!product && EdtNimike->text().trimmed().isEmpty()) {
            m_context.messages().information(
                this, translate(QStringLiteral("MdiCUpdKuitti.C03"), QStringLiteral("Rivillä ei ole tuotetta: anna tuotekoodi tai nimike.")));
            EdtTuote->setFocus();
            return;
        }
        // A free row has no VAT code, so FindVatPercent answers with kDefaultVatPercent for it.
        const QString vatCode = product ? product->vatCode : QString();
        const ReceiptRow row = MakeRow(product ? product->code : EdtTuote->text(), EdtNimike->text(), entered.quantity,
                                       entered.unitPrice, vatCode,
                                       store::FindVatPercent(db(), vatCode, kDefaultVatPercent));
        // The receipt, the grid and the totals are updated together, then the entry fields are
        // reset for the next row.
        m_receipt.addRow(row);
        appendGridRow(row);
        LaskeSumma();
        EdtTuote->clear();
        EdtNimike->clear();
        EdtMaara->setText(QStringLiteral("1"));
        EdtHinta->setText(money(0));
        EdtTuote->setFocus();
    });
}

// The grid row index plus one gives the receipt's row number. The grid is touched only when
// m_receipt accepts the removal. Removing row 2 of 4 renumbers the two rows below it from 3 and 4
// to 2 and 3.
void TMdiCUpdKuitti::BBtnPoistaRiviClick()
{
    const int number = GridRivit->currentRow() + 1;
    if (!m_receipt.removeRow(number))
        return;
    GridRivit->removeRow(number - 1);
    for (int r = number - 1; r < GridRivit->rowCount(); ++r)
        GridRivit->item(r, 0)->setText(QString::number(r + 1));
    LaskeSumma();
}

// Sends an RLY message through the message client, addressed to KorttiSrvName from MsgSenderName,
// with DrawerPayload built from the settings.
void TMdiCUpdKuitti::BBtnAukiClick()
{
    const Settings &s = m_context.settings;
    m_context.messageClient().SendMsg(shell::MessageClient::BuildMsg(QStringLiteral("RLY"), s.KorttiSrvName, s.MsgSenderName,
                                                                     QStringLiteral("-"), QStringLiteral("0"), DrawerPayload(s)));
}

void TMdiCUpdKuitti::BBtnHylkaaClick()
{
    ClearScreen(false);
}

// Field order matches ReceiptCustomer: number, name, two address lines, post code, town.
ReceiptCustomer TMdiCUpdKuitti::customer() const
{
    return {EdtAsNo->text(), EdtAsNimi->text(), EdtKatuOsoite1->text(), EdtKatuOsoite2->text(), EdtPostiNo->text(),
            EdtPostiToimiPaikka->text()};
}

// Returns true only when the receipt was accepted and the screen cleared. An empty receipt stores
// nothing, and printing is asked only when the box is ticked and a print step is plugged in.
bool TMdiCUpdKuitti::LisaaKuitti(PaymentType payment)
{
    if (m_receipt.isEmpty()) {
        m_context.messages().information(
            this, translate(QStringLiteral("MdiCUpdKuitti.C02"), QStringLiteral("Kuitilla ei ole rivejä: mitään ei tallennettu.")));
        return false;
    }
    const bool print = ChkTulosta->isChecked() && m_printStep;
    Till::Result sold;
    const bool done = m_context.guarded(this, [&] {
        try {
            sold = till().sell({m_kassaNo, m_receipt, payment, EdtMyyja->text(), EdtMyyjaNimi->text(), customer(),
                                QDateTime::currentDateTime(), print});
        } catch (const ReceiptStoredOtherwise &e) {
            // The number carried by ReceiptStoredOtherwise is put into the translated text, and
            // the Error is shown by guarded.
            throw Error(translate(QStringLiteral("MdiCUpdKuitti.C20"), ReceiptStoredOtherwise::Text()).arg(e.number()));
        }
    });
    // The sale may have moved the till to or from its journal, so the window's offline state and
    // warning follow the till. m_till is null when till() itself threw.
    if (m_till && m_till->away() != m_offline)
        setOffline(m_till->away());
    if (!done || sold.outcome == Till::Outcome::Declined)
        return false; // the receipt stays on the screen for another try
    // The token is read before ClearScreen empties m_receipt.
    if (print)
        printSlip(sold.saved, m_receipt.token());
    ClearScreen(false);
    return true;
}

// The slip is marked printed only when the print step finished without error; a failed print
// leaves it unmarked.
void TMdiCUpdKuitti::printSlip(const SavedReceipt &saved, const QString &token)
{
    if (m_context.guarded(this, [&] { m_printStep(saved); }))
        m_context.guarded(this, [&] { till().printed(token); });
}

// Runs once after construction. For each slip the journal lists as due, the cashier chooses to
// print it now or drop it, and either way it is marked printed. A failure to read the list or a
// saved receipt ends the whole pass.
void TMdiCUpdKuitti::offerSlipsDue()
{
    if (!m_printStep)
        return; // a till that prints nothing leaves them to one that does
    QList<TillJournal::Entry> due;
    if (!m_context.guarded(this, [&] { due = till().slipsDue(); }))
        return;
    for (const TillJournal::Entry &entry : std::as_const(due)) {
        SavedReceipt saved;
        if (!m_context.guarded(this, [&] { saved = till().journal()->savedReceipt(entry); }))
            return;
        // %1 is the receipt's number and %2 its sale time in Finnish form, such as 3.4.2024 9.05.
        const bool wanted = m_context.messages().question(this, translate(QStringLiteral("MdiCUpdKuitti.C32"), SlipDueText())
                                                                                    .arg(entry.number)
                                                                                    .arg(QLocale(QLocale::Finnish).toString(entry.soldAt, QStringLiteral("d.M.yyyy H.mm"))));
        if (wanted)
            printSlip(saved, entry.token);
        else
            m_context.guarded(this, [&] { till().printed(entry.token); });
    }
}

// Placeholders: %1 the receipt number, %2 the time it was sold.
QString TMdiCUpdKuitti::SlipDueText()
{
    return QStringLiteral("Kuitti %1 (%2) on talletettu, mutta sen tulostus jäi kesken, kun ohjelma päättyi. Tulostetaanko kuitti nyt?");
}

// The Till is created on first use and then kept. It uses the journal only when the workstation
// sells offline. An exception from opening the journal reaches the caller's guard, and m_till
// stays null, so the next call tries again.
Till &TMdiCUpdKuitti::till()
{
    if (!m_till) {
        TillJournal *journal = nullptr;
        if (m_context.offlineSelling)
            journal = &m_context.offlineSelling->journal(); // throws when the file cannot be opened
        m_till = std::make_unique<Till>(m_context.database(), journal, m_kassaNo);
        // The till signs its receipts with the key kept beside its settings.
        m_till->setChain(std::make_shared<ChainWriter>(TillKey::PathBeside(m_context.settingsFile().path())));
        // With SaveAtOnce set, a receipt goes to the journal without a question.
        m_till->askJournal = [this] {
            if (m_context.settings.Offline.SaveAtOnce)
                return true;
            return m_context.messages().question(
                this, translate(QStringLiteral("MdiCUpdKuitti.C30"),
                                QStringLiteral("Tietokantaan ei saada yhteyttä. Talletetaanko kuitti kassan omaan jonoon? Se "
                                               "talletetaan tietokantaan omalla numerollaan heti, kun yhteys palaa.")));
        };
        // The pointer is captured by value; when there is no offline selling, a waiting receipt
        // triggers nothing.
        m_till->receiptWaits = [offline = m_context.offlineSelling] {
            if (offline)
                offline->syncNow();
        };
        // A Till created while the window is already offline starts away too.
        m_till->setAway(m_offline);
    }
    return *m_till;
}

// Every look-up in this window reads from here, so switching m_offline switches all of them.
store::Database &TMdiCUpdKuitti::db()
{
    if (m_offline && m_context.offlineSelling)
        return m_context.offlineSelling->journal().db();
    return m_context.database();
}

// On a connection failure while online, with offline selling available, the window switches to the
// copy and runs the whole operation once more. Any dialog inside it opens again, and work done
// before the failure repeats. When already offline, or when the rerun fails, the error reaches
// guarded, and the return value tells whether it finished.
bool TMdiCUpdKuitti::tillGuarded(const std::function<void()> &operation)
{
    return m_context.guarded(this, [&] {
        try {
            operation();
        } catch (const store::ConnectionError &) {
            if (m_offline || !m_context.offlineSelling)
                throw;
            setOffline(true);
            operation();
        }
    });
}

void TMdiCUpdKuitti::setOffline(bool offline)
{
    // Without offline selling there is no copy to switch to, so the request is ignored.
    if (offline && !m_context.offlineSelling)
        return;
    m_offline = offline;
    if (m_till)
        m_till->setAway(offline);
    store::Database *database = &m_context.database();
    if (offline) {
        // When the copy cannot be opened, the window stays online and shows the error. The
        // look-ups are then left as they were.
        try {
            database = &m_context.offlineSelling->journal().db();
        } catch (const Error &e) {
            m_offline = false;
            m_context.messages().error(this, e.message());
            return;
        }
    }
    for (dialogs::TLookUpDlg *lookup : {LookUpTuote, LookUpAsiakas, LookUpPosti, LookUpMyyja, LookUpRyhma})
        lookup->Database = database;
    if (!m_offline) {
        LabOffline->hide();
        return;
    }
    // The warning shows when the copy was made, or "ei kopiota" when there is none or its time
    // cannot be read.
    QString age = QStringLiteral("ei kopiota");
    try {
        if (const auto made = m_context.offlineSelling->journal().copyMade())
            age = QStringLiteral("kopio %1").arg(QLocale(QLocale::Finnish).toString(*made, QStringLiteral("d.M.yyyy H.mm")));
    } catch (const Error &) {
    }
    LabOffline->setText(translate(QStringLiteral("MdiCUpdKuitti.C31"), QStringLiteral("Ei yhteyttä tietokantaan: myydään kassan omaan jonoon (%1)."))
                            .arg(age));
    LabOffline->show();
}

// An unknown number leaves every field as it was. m_lastPostCode is set here so leaving the post
// code field does not look the town up again.
void TMdiCUpdKuitti::AsiHaku(const QString &number)
{
    const std::optional<store::CustomerRow> customer = store::FindCustomer(db(), number);
    if (!customer)
        return;
    MemoKortit->clear();
    EdtAsNo->setText(StripBlanks(customer->number));
    EdtAsNimi->setText(customer->name);
    EdtPostiNo->setText(customer->postCode);
    m_lastPostCode = EdtPostiNo->text();
    EdtPostiToimiPaikka->setText(customer->postOffice);
    EdtKatuOsoite1->setText(customer->address1);
    EdtKatuOsoite2->setText(customer->address2);
    // The cards are found with the customer number as stored, not the blank-stripped one shown.
    FindKortti(customer->number);
    EdtAsNimi->setFocus();
}

// Each card number is listed and also passed to the open card windows.
void TMdiCUpdKuitti::FindKortti(const QString &customerNumber)
{
    MemoKortit->clear();
    for (const QString &number : store::CardNumbersOf(db(), customerNumber)) {
        MemoKortit->appendPlainText(number);
        SyncKortti(number);
    }
}

void TMdiCUpdKuitti::SyncKortti(const QString &cardNumber)
{
    // Windows already closed have turned null and are skipped. KorttiNroHaku is called by name,
    // with the first 16 characters of the number and true.
    for (const QPointer<QWidget> &window : std::as_const(m_context.cardWindows)) {
        if (window)
            QMetaObject::invokeMethod(window, "KorttiNroHaku", Q_ARG(QString, cardNumber.left(16)), Q_ARG(bool, true));
    }
}

void TMdiCUpdKuitti::MyyjaHaku(const QString &number)
{
    // A blank number changes nothing. An unknown one clears both the number and the name.
    if (number.trimmed().isEmpty())
        return;
    if (const std::optional<store::SellerRow> seller = store::FindSeller(db(), number)) {
        EdtMyyja->setText(StripBlanks(seller->number));
        EdtMyyjaNimi->setText(seller->name);
    } else {
        EdtMyyja->clear();
        EdtMyyjaNimi->clear();
    }
}

// A blank customer number is not looked up, and the fields already filled stay.
void TMdiCUpdKuitti::EdtAsNoExit()
{
    if (EdtAsNo->text().trimmed().isEmpty())
        return;
    tillGuarded([&] { AsiHaku(EdtAsNo->text()); });
}

void TMdiCUpdKuitti::EdtPostiNoExit()
{
    const QString code = EdtPostiNo->text();
    // An unchanged code is looked up again when its town was cleared by hand.
    if (code == m_lastPostCode && !EdtPostiToimiPaikka->text().isEmpty())
        return;
    m_lastPostCode = code;
    // An unknown code empties the town.
    tillGuarded([&] { EdtPostiToimiPaikka->setText(store::FindPostOffice(db(), code).value_or(QString())); });
}

void TMdiCUpdKuitti::EdtMyyjaExit()
{
    // Clearing the number also clears the shown name.
    if (EdtMyyja->text().trimmed().isEmpty()) {
        EdtMyyjaNimi->clear();
        return;
    }
    tillGuarded([&] { MyyjaHaku(EdtMyyja->text()); });
}

// The height and starting order come from the settings on each opening, and ValueDef is cleared so
// no earlier value is preset.
void TMdiCUpdKuitti::BBtnTuoteHakuClick()
{
    LookUpTuote->FormHeight = m_context.settings.Defaults.CashProductWinHight;
    LookUpTuote->KeyIndex = m_context.settings.Defaults.CashProductOrder;
    LookUpTuote->ValueDef.clear();
    tillGuarded([&] {
        if (LookUpTuote->Execute())
            TuoteHaku(LookUpTuote->Value);
    });
}

void TMdiCUpdKuitti::BBtnAsiHakuClick()
{
    tillGuarded([&] {
        if (LookUpAsiakas->Execute())
            AsiHaku(LookUpAsiakas->Value);
    });
}

void TMdiCUpdKuitti::BBtnPostiHakuClick()
{
    tillGuarded([&] {
        if (!LookUpPosti->Execute())
            return;
        EdtPostiNo->setText(LookUpPosti->Value);
        m_lastPostCode = LookUpPosti->Value;
        // The town is replaced only when the dialog returned a non-empty one.
        if (!LookUpPosti->RetValList.isEmpty() && !LookUpPosti->RetValList.first().isEmpty())
            EdtPostiToimiPaikka->setText(LookUpPosti->RetValList.first());
    });
}

void TMdiCUpdKuitti::BBtnMyyjaHakuClick()
{
    tillGuarded([&] {
        if (!LookUpMyyja->Execute())
            return;
        // The Restore destructor takes the wait cursor away even when MyyjaHaku throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        MyyjaHaku(LookUpMyyja->Value);
    });
}

// Only slots 1 to 10 exist; BBtnHaku and CashGroups are indexed slot - 1.
void TMdiCUpdKuitti::BBtnHakuClick(int slot)
{
    if (slot < 1 || slot > 10)
        return;
    // The button's own group and no other (a group KUNTO does not list KUNTOSALI); Escape
    // returns nothing.
    LookUpRyhma->KeyRangeFldList = {QStringLiteral("TRyhma")};
    LookUpRyhma->KeyRangeValList = {m_context.settings.Defaults.CashGroups[slot - 1].Group};
    LookUpRyhma->ValueDef.clear();
    LookUpRyhma->FormHeight = m_context.settings.Defaults.CashProductWinHight;
    // Group look-ups always use the dialog's single ordering, by group, name and code.
    LookUpRyhma->KeyIndex = 0;
    tillGuarded([&] {
        if (LookUpRyhma->Execute())
            TuoteHaku(LookUpRyhma->Value);
    });
}

bool TMdiCUpdKuitti::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::FocusIn && watched == EdtTuote) {
        EdtTuoteEnter();
    } else if (type == QEvent::FocusOut) {
        // Leaving a field for another control of the window; a dialog or pop-up coming up
        // on top is not leaving it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a real move within the window runs the exit look-ups. A programmatic setFocus, as
        // when Enter in the product field moves on, counts as leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == EdtTuote)
                EdtTuoteExit();
            else if (watched == EdtAsNo)
                EdtAsNoExit();
            else if (watched == EdtPostiNo)
                EdtPostiNoExit();
            else if (watched == EdtMyyja)
                EdtMyyjaExit();
        }
    } else if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtTuote) {
                EdtMaara->setFocus(); // leaving the field looks the product up
                EdtMaara->selectAll();
                return true;
            }
            if (watched != EdtNimike && watched != EdtMaara && watched != EdtHinta) {
                focusNextChild(); // the customer's fields are filled one after another
                return true;
            }
            // The entry fields leave Enter to the window's default button ("&Rivi valmis").
        }
    }
    // Nothing handled above is swallowed except Enter in the product and customer fields; all
    // other events go on to the base filter.
    return QWidget::eventFilter(watched, event);
}

void TMdiCUpdKuitti::keyPressEvent(QKeyEvent *event)
{
    // The lookups do not take the focus; the keyboard reaches them through function keys,
    // which the fields leave to the window.
    QToolButton *lookup = nullptr;
    // Modifier keys must be off: F2 product, F3 customer, F4 seller, F5 post code.
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F2: lookup = BBtnTuoteHaku; break;
        case Qt::Key_F3: lookup = BBtnAsiHaku; break;
        case Qt::Key_F4: lookup = BBtnMyyjaHaku; break;
        case Qt::Key_F5: lookup = BBtnPostiHaku; break;
        default: break;
        }
    }
    if (!lookup && event->modifiers() == Qt::ControlModifier && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        // Ctrl+1 to Ctrl+9 pick slots 1 to 9 and Ctrl+0 slot 10. Ctrl+3, for example, clicks
        // BBtnHaku[2].
        const int slot = event->key() == Qt::Key_0 ? 10 : event->key() - Qt::Key_0;
        QPushButton *group = BBtnHaku[slot - 1];
        if (group->isVisible() && group->isEnabled()) {
            event->accept();
            group->click();
            return;
        }
    }
    if (!lookup) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    lookup->click();
}

// The seller is compared and stored in its PadLeft(2, …) form, but the ini gets the trimmed text
// as typed. The till number is written every time.
void TMdiCUpdKuitti::FormClose()
{
    auto &defaults = m_context.settings.Defaults;
    const QString seller = EdtMyyja->text().trimmed();
    if (PadLeft(2, seller) != defaults.Seller) {
        defaults.Seller = PadLeft(2, seller);
        m_context.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Seller"), seller);
    }
    m_context.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Cash Register"), QString::number(m_kassaNo));
}

} // namespace vadov::till
