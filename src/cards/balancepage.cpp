/*
 * Builds the balance-use form and keeps its figures in step. open reads the current product list
 * and the customer's stored balance, then calls TuoteValittu, which also runs on every product
 * change: it looks up the chosen product's price, splits it with SplitPrice and decides whether
 * saving is allowed. The member doubles hold the last computed balance, price and parts, and
 * customerPart and companyPart return those. clear resets them and disables saving until the next
 * open. The save button only emits saveRequested.
 */
#include "balancepage.h"
#include "codelists.h"

#include "visits.h"

#include "dialogs/koodisto.h"
#include "registers/fieldbinder.h"
#include "shell/context.h"
#include "shell/formrows.h"
#include "shell/hints.h"
#include "store/registerrows.h"
#include "store/schema.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vadov::cards {

namespace {

// Amounts as the desk reads them: two decimals with a comma.
QString amountText(double value)
{
    // Every amount field on the page goes through here, so the format is set in one place.
    return registers::NumberText(value, 2);
}

} // namespace

TBalancePage::TBalancePage(shell::WorkstationContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    EdtSaKorttiNro = shell::MakeEdit(this, "EdtSaKorttiNro", 16, true);
    EdtSaKorttiLyh = shell::MakeEdit(this, "EdtSaKorttiLyh", 16, true);
    EdtSaSaldo = shell::MakeEdit(this, "EdtSaSaldo", 20, true);
    EdtSaAsOsuus = shell::MakeEdit(this, "EdtSaAsOsuus", 20, true);
    EdtSaHinta = shell::MakeEdit(this, "EdtSaHinta", 20, true);
    EdtSaAsOsSum = shell::MakeEdit(this, "EdtSaAsOsSum", 20, true);
    EdtSaYrOsSum = shell::MakeEdit(this, "EdtSaYrOsSum", 20, true);
    EdtSaKorttiLyh->setAccessibleName(QStringLiteral("Lyhytnumero"));
    OvcCBoxTuote = new QComboBox(this);
    OvcCBoxTuote->setObjectName(QStringLiteral("OvcCBoxTuote"));
    shell::SetHint(OvcCBoxTuote, QStringLiteral("|Tuote, jolta haetaan hinta laskettaessa hintaa tapahtumalle."));
    // The refusal label starts hidden; TuoteValittu shows it only when a priced product is
    // refused.
    LbKorttiVoimassa = new QLabel(QStringLiteral("Kortti ei ole voimassa!"), this);
    LbKorttiVoimassa->setObjectName(QStringLiteral("LbKorttiVoimassa"));
    LbKorttiVoimassa->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    LbKorttiVoimassa->hide();
    BBtnSaTalleta = shell::MakeButton(this, "BBtnSaTalleta", QStringLiteral("&Talleta"), QStringLiteral("Talleta|Talleta saldon käyttö."));
    BBtnSaTalleta->setAccessibleName(QStringLiteral("Talleta saldon käyttö"));
    auto *form = new QFormLayout(this);
    form->addRow(shell::MakeLabelFor(this, EdtSaKorttiNro, QStringLiteral("Kortti")), shell::MakeLine(this, {EdtSaKorttiNro, EdtSaKorttiLyh}));
    form->addRow(shell::MakeLabelFor(this, EdtSaSaldo, QStringLiteral("Saldo (Eur)")), EdtSaSaldo);
    form->addRow(shell::MakeLabelFor(this, EdtSaAsOsuus, QStringLiteral("As.osuus %")), EdtSaAsOsuus);
    form->addRow(shell::MakeLabelFor(this, OvcCBoxTuote, QStringLiteral("Tuote")), OvcCBoxTuote);
    form->addRow(shell::MakeLabelFor(this, EdtSaHinta, QStringLiteral("Hinta")), EdtSaHinta);
    form->addRow(shell::MakeLabelFor(this, EdtSaAsOsSum, QStringLiteral("Asiakkaan osuus")), EdtSaAsOsSum);
    form->addRow(shell::MakeLabelFor(this, EdtSaYrOsSum, QStringLiteral("Yrityksen osuus")), EdtSaYrOsSum);
    form->addRow(QString(), LbKorttiVoimassa);
    form->addRow(QString(), BBtnSaTalleta);
    // Each user choice recomputes price and parts; open and loadProducts block this signal while
    // they change the list or index, then call TuoteValittu themselves once.
    connect(OvcCBoxTuote, &QComboBox::currentIndexChanged, this, &TBalancePage::TuoteValittu);
    connect(BBtnSaTalleta, &QPushButton::clicked, this, &TBalancePage::saveRequested);
}

void TBalancePage::loadProducts()
{
    // Codes and captions come as two parallel lists, so combo index i stands for
    // m_productCodes[i]; TuoteValittu relies on that pairing.
    const dialogs::TDBKoodisto products = ReadCodeList(m_context, this, QStringLiteral("KASTUOTE"), QStringLiteral("TKoodi"));
    m_productCodes = products.RetVal0List;
    // Blocking keeps clear and addItems from running TuoteValittu against a half-filled list.
    const QSignalBlocker quiet(OvcCBoxTuote);
    OvcCBoxTuote->clear();
    OvcCBoxTuote->addItems(products.RetVal1List);
}

void TBalancePage::open(const BalanceUseStart &start)
{
    // Stored first because TuoteValittu, called at the end, reads the share and validity days from
    // m_start.
    m_start = start;
    loadProducts(); // as they are now: prices change while the window stays open
    EdtSaKorttiNro->setText(start.cardNumber);
    EdtSaKorttiLyh->setText(start.shortCode);
    std::optional<store::RegisterRow> customer;
    m_context.guarded(this, [&] {
        customer = store::FindRegisterRow(m_context.database(), QStringLiteral("ASIAKAS"), QStringLiteral("AsNo"), {start.customerKey});
    });
    const store::TableDef &customers = *store::FindTable(QStringLiteral("ASIAKAS"));
    // Without a matching customer row the balance counts as 0.
    m_balance = customer ? customer->values.value(customers.fieldIndex(QStringLiteral("Laskutettu"))).toDouble() : 0.0;
    EdtSaSaldo->setText(amountText(m_balance));
    EdtSaAsOsuus->setText(amountText(start.customerShare));
    // A code is matched on its first 20 characters; an empty suggestion or a code not in the list
    // gives -1, which leaves the combo box with no selection.
    const qsizetype product = start.placeProduct.isEmpty() ? -1 : m_productCodes.indexOf(start.placeProduct.left(20));
    {
        const QSignalBlocker quiet(OvcCBoxTuote);
        OvcCBoxTuote->setCurrentIndex(static_cast<int>(product));
    }
    // The price field is emptied before TuoteValittu refills it from the product just selected.
    EdtSaHinta->clear();
    TuoteValittu();
}

void TBalancePage::clear()
{
    for (QLineEdit *e : {EdtSaKorttiNro, EdtSaKorttiLyh, EdtSaSaldo, EdtSaAsOsuus, EdtSaHinta, EdtSaAsOsSum, EdtSaYrOsSum})
        e->clear();
    // m_start is reset too, so a TuoteValittu before the next open uses a share of 100 and no
    // validity days.
    BBtnSaTalleta->setEnabled(false);
    LbKorttiVoimassa->hide();
    m_start = {};
    m_balance = m_price = m_customerPart = m_companyPart = 0;
}

void TBalancePage::TuoteValittu()
{
    const int at = OvcCBoxTuote->currentIndex();
    // With no selection the last code in the list is still priced, so the fields show a price, but
    // saving stays disabled because at is -1. An empty list gives an empty code.
    const QString code = at >= 0 ? m_productCodes.value(at) : (m_productCodes.isEmpty() ? QString() : m_productCodes.last());
    m_price = 0;
    bool companyPays = false;
    std::optional<store::RegisterRow> product;
    // An empty code skips the lookup, leaving the price 0 and companyPays false.
    if (!code.isEmpty())
        m_context.guarded(this, [&] {
            product = store::FindRegisterRow(m_context.database(), QStringLiteral("KASTUOTE"), QStringLiteral("TKoodi"), {code});
        });
    if (product) {
        const store::TableDef &t = *store::FindTable(QStringLiteral("KASTUOTE"));
        // Only a stored value of exactly 1 makes the company share in the price.
        companyPays = product->values.value(t.fieldIndex(QStringLiteral("TYriOsallistuu"))).toInt() == 1;
        m_price = product->values.value(t.fieldIndex(QStringLiteral("THinta"))).toDouble();
    }
    const PriceSplit split = SplitPrice(m_price, companyPays, m_start.customerShare);
    m_customerPart = split.customerPart;
    m_companyPart = split.companyPart;
    EdtSaHinta->setText(amountText(m_price));
    EdtSaAsOsSum->setText(amountText(m_customerPart));
    EdtSaYrOsSum->setText(amountText(m_companyPart));
    // A validity day that cannot be read fails the check.
    const bool valid = !m_start.unreadableDays
        && BalanceUseAllowed(m_price, m_balance, m_customerPart, m_start.validFrom, m_start.validUntil, QDate::currentDate());
    // A zero price is never refused, even on an invalid card, so with price 0 saving is enabled as
    // soon as a product is selected.
    const bool refused = m_price > 0 && !valid;
    LbKorttiVoimassa->setVisible(refused);
    // allowed() reads this state back, so the button's enabled state is the one record of whether
    // the use may be saved.
    BBtnSaTalleta->setEnabled(!refused && at >= 0);
}

bool TBalancePage::productChosen() const
{
    return OvcCBoxTuote->currentIndex() >= 0;
}

bool TBalancePage::allowed() const
{
    return BBtnSaTalleta->isEnabled();
}

} // namespace vadov::cards
