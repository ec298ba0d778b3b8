/*
 * Edits one customer row of the ASIAKAS table with its class ticks. Haku reads the row and its
 * ticks, loads them into the binder and the unbound fields, and keeps the row's texts in m_shown.
 * Talleta writes the binder's values plus the number, company, stamp, permission and birth day
 * through SaveCustomer, checked against m_shown, then calls Haku again to refresh it. m_loading is
 * held through every load and clear so the signal handlers do not light the lamp, and setLit
 * reports each change of state through stateChanged. The class tree is built once, in the
 * constructor, from two code tables.
 */
#include "customerpage.h"

#include "customers.h"
#include "codelists.h"

#include "core/keyforms.h"
#include "core/numbers.h"
#include "dialogs/koodisto.h"
#include "dialogs/lookup.h"
#include "dialogs/postcodefield.h"
#include "shell/context.h"
#include "shell/dayfield.h"
#include "shell/numberfield.h"
#include "shell/formrows.h"
#include "shell/hints.h"
#include "shell/leavingrule.h"
#include "shell/messages.h"
#include "store/lookups.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace vadov::cards {

namespace {

// The customer table: the binder's table, the row lookup's table and the customer search's table.
const QString kCustomers = QStringLiteral("ASIAKAS");
constexpr int kPairRole = Qt::UserRole;      // a level-2 node's (level-1, level-2) codes
constexpr int kMultipleRole = Qt::UserRole + 1; // whether its siblings may be ticked together

// The day older programs store for "no day".
const QDate kZeroDay(1899, 12, 30);

// Classes of one choice look like radio buttons: the tick is drawn as a round indicator.
class ClassDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Top-level nodes and leaves whose siblings may be ticked together draw as usual. A
    // single-choice leaf draws the item without its check box, then draws a radio indicator in the
    // rectangle the check box would have had.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.parent().isValid() || index.data(kMultipleRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        const Qt::CheckState state = opt.checkState;
        // Without the check feature the base drawing leaves out the square box, and moving the
        // left edge keeps the text clear of the radio drawn into that space.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.rect.setLeft(indicator.right() + 1);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionButton radio;
        radio.rect = indicator;
        // Only Checked shows as on; a partial state draws the same as unticked.
        radio.state = option.state | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);
    }
};

} // namespace

// Creates the fields, binds the plain text fields to their columns, reads the group codes, lays
// out the form beside the class tree, builds the tree and the two lookups, and connects the
// handlers that light the lamp. It also adds the leaving rules and the filter that records the
// birth date on entry.
TCustomerPage::TCustomerPage(shell::WorkstationContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_binder(kCustomers)
{
    EdtAsNo = shell::MakeEdit(this, "EdtAsNo", 15);
    EdtAsNimi = shell::MakeEdit(this, "EdtAsNimi", 35);
    CmbBoxAsiRyhma = new QComboBox(this);
    CmbBoxAsiRyhma->setObjectName(QStringLiteral("CmbBoxAsiRyhma"));
    EdtKatuOsoite1 = shell::MakeEdit(this, "EdtKatuOsoite1", 30);
    EdtKatuOsoite2 = shell::MakeEdit(this, "EdtKatuOsoite2", 30);
    EdtKatuOsoite2->setAccessibleName(QStringLiteral("Osoite, toinen rivi"));
    EdtPostiNo = shell::MakeEdit(this, "EdtPostiNo", 5);
    EdtPostiToimiPaikka = shell::MakeEdit(this, "EdtPostiToimiPaikka", 25);
    EdtPostiToimiPaikka->setAccessibleName(QStringLiteral("Postitoimipaikka"));
    EdtPuhNo = shell::MakeEdit(this, "EdtPuhNo", 15);
    EdtPuhNoGsm = shell::MakeEdit(this, "EdtPuhNoGsm", 15);
    EdtPuhNoGsm->setAccessibleName(QStringLiteral("Matkapuhelin"));
    EdtYhteysHenkilo = shell::MakeEdit(this, "EdtYhteysHenkilo", 35);
    EdtAsLasNo = shell::MakeEdit(this, "EdtAsLasNo", 15);
    EdtYriNimi = shell::MakeEdit(this, "EdtYriNimi", 35, true);
    EdtYriNimi->setAccessibleName(QStringLiteral("Yrityksen nimi"));
    DEditSyntymaAika = shell::MakeDayField(this, "DEditSyntymaAika", QStringLiteral("|Syntymäaika."));
    EdtEMail = shell::MakeEdit(this, "EdtEMail", 80);
    EdtHuomioitavaa1 = shell::MakeEdit(this, "EdtHuomioitavaa1", 40);
    EdtHuomioitavaa2 = shell::MakeEdit(this, "EdtHuomioitavaa2", 40);
    EdtHuomioitavaa2->setAccessibleName(QStringLiteral("Huomioitavaa, toinen rivi"));
    OvcNEdtSaldo = shell::MakeEdit(this, "OvcNEdtSaldo", 12);
    OvcNEdtAsOsuus = shell::MakeEdit(this, "OvcNEdtAsOsuus", 8);
    // Both number fields are right-aligned.
    for (QLineEdit *e : {OvcNEdtSaldo, OvcNEdtAsOsuus})
        e->setAlignment(Qt::AlignRight);
    ChkBoxSaakoMark = new QCheckBox(QStringLiteral("Saa markkinoida"), this);
    ChkBoxSaakoMark->setObjectName(QStringLiteral("ChkBoxSaakoMark"));
    OvcOutlineLuokka = new QTreeWidget(this);
    OvcOutlineLuokka->setObjectName(QStringLiteral("OvcOutlineLuokka"));
    OvcOutlineLuokka->setAccessibleName(QStringLiteral("Luokitus"));
    OvcOutlineLuokka->setHeaderHidden(true);
    OvcOutlineLuokka->setItemDelegate(new ClassDelegate(OvcOutlineLuokka));
    StatusAsi = shell::MakeLamp(this, "StatusAsi");
    BtnSeuraava = shell::MakeButton(this, "BtnSeuraava", QStringLiteral("U"), QStringLiteral("|Seuraava vapaa asiakasnumero."));
    BtnSeuraava->setAccessibleName(QStringLiteral("Seuraava vapaa asiakasnumero"));
    // Wide enough for the single letter and 24 pixels of padding.
    BtnSeuraava->setFixedWidth(BtnSeuraava->fontMetrics().horizontalAdvance(QStringLiteral("U")) + 24);
    BtnPostiNo = shell::MakePickButton(this, "BtnPostiNo", QStringLiteral("|Hae postinumero."), QStringLiteral("Hae postinumero"));
    BtnYritys = shell::MakePickButton(this, "BtnYritys", QStringLiteral("|Hae yritys."), QStringLiteral("Hae yritys"));

    // Stored as typed; the number, the company, the birth date and the permission are read
    // when saving.
    for (const auto &[field, e] : std::initializer_list<std::pair<const char *, QLineEdit *>>{
             {"AsNimi", EdtAsNimi}, {"KatuOsoite1", EdtKatuOsoite1}, {"KatuOsoite2", EdtKatuOsoite2}, {"PostiNo", EdtPostiNo},
             {"PostiToimiPaikka", EdtPostiToimiPaikka}, {"PuhNo", EdtPuhNo}, {"MatkaPuh", EdtPuhNoGsm}, {"YhteysHenkilo", EdtYhteysHenkilo},
             {"Email1", EdtEMail}, {"Huomioitavaa1", EdtHuomioitavaa1}, {"Huomioitavaa2", EdtHuomioitavaa2}})
        m_binder.text(QString::fromLatin1(field), e, e->maxLength());
    // The balance allows up to seven integer digits and two decimals.
    shell::MakeNumberField(OvcNEdtSaldo, shell::NumberForm::Picture(QStringLiteral("#######.##"), true));
    // A share outside its range is told as the share's own message, with the field's reason.
    shell::MakeNumberField(OvcNEdtAsOsuus, shell::NumberForm::Picture(QStringLiteral("###.##"), true).within(-1, 101),
                           [this](QLineEdit *, const QString &problem) {
                               m_context.messages().confirm(
                                   this, m_context.Translate(QStringLiteral("MdiCUpdAsi.C04"),
                                                             QStringLiteral("Syötetty arvo on virheellinen:|Arvon on oltava välillä: -1 - 101"))
                                             + QStringLiteral("|") + problem);
                           });
    // Balance and share are bound to these two columns with two decimals. Their last arguments,
    // 0.0 and 100.0, match what ClearScreen writes and what Haku writes for a null column.
    m_binder.number(QStringLiteral("Laskutettu"), OvcNEdtSaldo, 2, 0.0);
    m_binder.number(QStringLiteral("LaskutettuEdVuosi"), OvcNEdtAsOsuus, 2, 100.0);
    // The codes and the combo's names come from one read, so they share indexes; the binder maps
    // the chosen index to its code, and the settings supply the group used by default. A failed
    // read leaves both lists empty.
    const dialogs::TDBKoodisto groups = ReadCodeList(context, this, QStringLiteral("ASIRYHMA"), QStringLiteral("Koodi"));
    m_groupCodes = groups.RetVal0List;
    CmbBoxAsiRyhma->addItems(groups.RetVal1List);
    m_binder.codes(QStringLiteral("AsRyhma"), CmbBoxAsiRyhma, m_groupCodes, context.settings.Defaults.CustomerGroup);

    auto *form = new QFormLayout;
    form->addRow(shell::MakeLabelFor(this, EdtAsNo, QStringLiteral("Numero")), shell::MakeLine(this, {EdtAsNo, BtnSeuraava, StatusAsi}));
    form->addRow(shell::MakeLabelFor(this, EdtAsNimi, QStringLiteral("Nimi")), EdtAsNimi);
    form->addRow(shell::MakeLabelFor(this, CmbBoxAsiRyhma, QStringLiteral("Ryhmä")), CmbBoxAsiRyhma);
    form->addRow(shell::MakeLabelFor(this, EdtKatuOsoite1, QStringLiteral("Osoite")), EdtKatuOsoite1);
    form->addRow(QString(), EdtKatuOsoite2);
    form->addRow(shell::MakeLabelFor(this, EdtPostiNo, QStringLiteral("Postiosoite")), shell::MakeLine(this, {EdtPostiNo, BtnPostiNo, EdtPostiToimiPaikka}));
    form->addRow(shell::MakeLabelFor(this, EdtPuhNo, QStringLiteral("Puhelin")), shell::MakeLine(this, {EdtPuhNo, EdtPuhNoGsm}));
    form->addRow(shell::MakeLabelFor(this, EdtYhteysHenkilo, QStringLiteral("Yhteyshenkilö")), EdtYhteysHenkilo);
    form->addRow(shell::MakeLabelFor(this, EdtAsLasNo, QStringLiteral("Yritys")), shell::MakeLine(this, {EdtAsLasNo, BtnYritys, EdtYriNimi}));
    form->addRow(shell::MakeLabelFor(this, DEditSyntymaAika, QStringLiteral("Syntymäaika")), DEditSyntymaAika);
    form->addRow(shell::MakeLabelFor(this, EdtEMail, QStringLiteral("e-Mail")), EdtEMail);
    form->addRow(shell::MakeLabelFor(this, EdtHuomioitavaa1, QStringLiteral("Huomioitavaa")), EdtHuomioitavaa1);
    form->addRow(QString(), EdtHuomioitavaa2);
    form->addRow(shell::MakeLabelFor(this, OvcNEdtSaldo, QStringLiteral("Saldo (Eur)")),
                 shell::MakeLine(this, {OvcNEdtSaldo, shell::MakeLabelFor(this, OvcNEdtAsOsuus, QStringLiteral("As.osuus %")), OvcNEdtAsOsuus}));
    form->addRow(QString(), ChkBoxSaakoMark);
    auto *classes = new QVBoxLayout;
    auto *classesLabel = shell::MakeLabelFor(this, OvcOutlineLuokka, QStringLiteral("Luokitus"));
    classes->addWidget(classesLabel);
    classes->addWidget(OvcOutlineLuokka, 1);
    auto *box = new QHBoxLayout(this);
    // The form gets three parts of the width and the classification two.
    box->addLayout(form, 3);
    box->addLayout(classes, 2);
    buildTree();
    // The tree is hidden only when both tables were read and they hold no classes. After a failed
    // read the empty tree stays in view, and Talleta refuses to save.
    if (m_treeLoaded && OvcOutlineLuokka->topLevelItemCount() == 0) {
        OvcOutlineLuokka->hide();
        classesLabel->hide();
    }

    // Shared set-up for both lookups: each reads the page's database and reports its errors
    // through the workstation's messages over this page.
    const auto makeLookup = [this, &context](const char *name) {
        auto *l = new dialogs::TLookUpDlg(QString::fromLatin1(name), this);
        l->Database = &context.database();
        l->dialogParent = this;
        l->onError = [this](const QString &text) { m_context.messages().error(this, text); };
        return l;
    };
    CustomerSearch = makeLookup("CustomerSearch");
    CustomerSearch->TableName = kCustomers;
    CustomerSearch->LookupDisplay = QStringLiteral("AsNo;AsNimi;KatuOsoite1");
    CustomerSearch->Headers = {QStringLiteral("Numero"), QStringLiteral("Nimi"), QStringLiteral("Osoite")};
    CustomerSearch->LookupField = QStringLiteral("AsNo");
    CustomerSearch->RetFldList = {QStringLiteral("AsNo"), QStringLiteral("AsNimi")};
    CustomerSearch->RGNameList = {QStringLiteral("N&umero"), QStringLiteral("&Nimi")};
    CustomerSearch->IndexList = {QStringLiteral("AsNo"), QStringLiteral("AsNimi")};
    CustomerSearch->KeyIndex = 1;
    CustomerSearch->FormCaption = QStringLiteral("Asiakkaan haku");
    CustomerSearch->RGCaption = QStringLiteral("Valinta");
    CustomerSearch->FormWidth = 742;
    PostSearch = makeLookup("PostSearch");
    PostSearch->TableName = QStringLiteral("POSTINRO");
    PostSearch->LookupDisplay = QStringLiteral("PostiNo;PostiToimiPaikka");
    PostSearch->Headers = {QStringLiteral("Numero"), QStringLiteral("Nimi")};
    PostSearch->LookupField = QStringLiteral("PostiNo");
    PostSearch->RetFldList = {QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka")};
    PostSearch->RGNameList = {QStringLiteral("N&umero"), QStringLiteral("&Toimipaikka")};
    PostSearch->IndexList = {QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka")};
    PostSearch->KeyIndex = 1;
    PostSearch->FormCaption = QStringLiteral("Postinumeron valinta");

    // Every edit lights the lamp; loading does not.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            continue; // the birth date's own text: it lights the lamp only when the day changed
        // textEdited comes only from typing, not from setText, so loading and clearing the fields
        // leave the lamp dark.
        connect(e, &QLineEdit::textEdited, this, [this] { setLit(true); });
    }
    // activated and clicked come only from the desk, not from the code's own setCurrentIndex or
    // setChecked calls.
    connect(CmbBoxAsiRyhma, &QComboBox::activated, this, [this] { setLit(true); });
    connect(ChkBoxSaakoMark, &QCheckBox::clicked, this, [this] { setLit(true); });
    // The birth date lights the lamp only when the desk changed it.
    connect(DEditSyntymaAika, &QDateEdit::editingFinished, this, [this] {
        // m_bornAtEntry is taken on focus-in by eventFilter. Comparing the texts means that
        // entering the field and leaving it unchanged does not light the lamp.
        if (!m_loading && bornText() != m_bornAtEntry)
            setLit(true);
    });
    connect(OvcOutlineLuokka, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // While loading, the lamp keeps its state. An untick, or a tick in a multiple-choice
        // class, lights it.
        if (m_loading || item->checkState(0) != Qt::Checked || item->data(0, kMultipleRole).toBool())
            return setLit(m_lit || !m_loading);
        // A class of one choice: ticking one clears its siblings.
        const QSignalBlocker quiet(OvcOutlineLuokka);
        QTreeWidgetItem *parent = item->parent();
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (parent->child(i) != item)
                parent->child(i)->setCheckState(0, Qt::Unchecked);
        }
        setLit(true);
    });
    connect(BtnSeuraava, &QPushButton::clicked, this, [this] {
        // A next free number is offered only for a customer not yet loaded whose number field is
        // empty.
        if (m_loaded || !EdtAsNo->text().trimmed().isEmpty())
            return;
        EdtAsNo->setText(nextNumber());
        EdtAsNo->setFocus();
    });
    // An unknown code stays as typed with an empty town; a picked one moves on to the telephone.
    m_postCode = new dialogs::PostCodeField(context, EdtPostiNo, EdtPostiToimiPaikka, BtnPostiNo, PostSearch,
                                            {.emptyUnknownCode = false, .focusAfterExit = nullptr, .focusAfterPick = EdtPuhNo}, this);
    connect(m_postCode, &dialogs::PostCodeField::changed, this, [this] { setLit(true); });
    // A picked company is shown with StripKey15. The name is the search's second returned field,
    // and FindAsiYri then reads the company's share.
    connect(BtnYritys, &QPushButton::clicked, this, [this] {
        if (!CustomerSearch->Execute())
            return;
        EdtAsLasNo->setText(StripKey15(CustomerSearch->Value));
        EdtYriNimi->setText(CustomerSearch->RetValList.value(1));
        FindAsiYri();
        setLit(true);
        EdtHuomioitavaa1->setFocus();
    });
    // Leaving towards the next-number button skips the lookup so the button can fill the field.
    // The rule always returns true, so focus is never held here.
    shell::AddLeavingRule(EdtAsNo, [this] {
        if (!BtnSeuraava->hasFocus())
            numberExit();
        return true;
    });
    // Leaving towards the company button skips the lookup, which the pick then does itself.
    shell::AddLeavingRule(EdtAsLasNo, [this] {
        if (!BtnYritys->hasFocus())
            FindAsiYri();
        return true;
    });
    DEditSyntymaAika->installEventFilter(this);
}

QString TCustomerPage::bornText() const
{
    // Gives the field's raw text when it cannot be read as a day, an empty string for an empty
    // day, and otherwise the ISO date. The result is used only to compare the field on entry with
    // the field on leaving.
    const QString unreadable = shell::UnreadableDay(DEditSyntymaAika);
    return !unreadable.isEmpty() ? unreadable : shell::IsEmptyDay(DEditSyntymaAika) ? QString() : DEditSyntymaAika->date().toString(Qt::ISODate);
}

// LUOKAT01 gives code, name and the multiple-choice flag. LUOKAT02, ordered by Luokka01 then
// Koodi, gives level-1 code, own code and name. The second table is read only after the first was
// read. Each first-table row becomes a top node (name cut to 100 characters), and each
// second-table row whose level-1 code matches it becomes a checkable leaf under it.
void TCustomerPage::buildTree()
{
    bool firstRead = false, secondRead = false;
    const dialogs::TDBKoodisto first = ReadCodeList(m_context, this, QStringLiteral("LUOKAT01"), QStringLiteral("Koodi"), 3, &firstRead);
    const dialogs::TDBKoodisto second =
        firstRead ? ReadCodeList(m_context, this, QStringLiteral("LUOKAT02"), QStringLiteral("Luokka01;Koodi"), 3, &secondRead)
                  : dialogs::TDBKoodisto();
    if (!firstRead || !secondRead)
        return; // not loaded: the customer's classes are neither shown nor written
    m_treeLoaded = true;
    const QSignalBlocker quiet(OvcOutlineLuokka);
    for (int i = 0; i < first.RetVal0List.size(); ++i) {
        auto *node = new QTreeWidgetItem(OvcOutlineLuokka, {first.RetVal1List.value(i).left(100)});
        const QString multiple = first.RetVal2List.value(i);
        // Only these three texts allow several ticks; any other value, empty included, makes the
        // class single-choice.
        const bool several = multiple == QLatin1String("True") || multiple == QLatin1String("1") || multiple == QLatin1String("true");
        for (int j = 0; j < second.RetVal0List.size(); ++j) {
            if (second.RetVal0List[j] != first.RetVal0List[i])
                continue;
            auto *leaf = new QTreeWidgetItem(node, {second.RetVal2List.value(j)});
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            leaf->setCheckState(0, Qt::Unchecked);
            // Both codes of the pair are cut to five characters, the same form offered, ticks and
            // Haku compare against.
            leaf->setData(0, kPairRole, QStringList{first.RetVal0List[i].left(5), second.RetVal1List.value(j).left(5)});
            leaf->setData(0, kMultipleRole, several);
        }
    }
    if (m_context.settings.Defaults.CustomerExpandAll)
        OvcOutlineLuokka->expandAll();
}

QList<std::pair<QString, QString>> TCustomerPage::offered() const
{
    QList<std::pair<QString, QString>> pairs;
    // Top nodes carry no pair, so the size check keeps only leaves. The result goes to
    // SaveCustomer with the ticks as the classes the page showed.
    for (QTreeWidgetItemIterator it(OvcOutlineLuokka); *it; ++it) {
        const QStringList pair = (*it)->data(0, kPairRole).toStringList();
        if (pair.size() == 2)
            pairs.append({pair[0], pair[1]});
    }
    return pairs;
}

// Walks only the leaves under each top node and takes the checked ones. value() yields empty codes
// when a leaf lacks a pair.
QList<std::pair<QString, QString>> TCustomerPage::ticks() const
{
    QList<std::pair<QString, QString>> ticked;
    for (int i = 0; i < OvcOutlineLuokka->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = OvcOutlineLuokka->topLevelItem(i);
        for (int j = 0; j < node->childCount(); ++j) {
            if (node->child(j)->checkState(0) == Qt::Checked) {
                const QStringList pair = node->child(j)->data(0, kPairRole).toStringList();
                ticked.append({pair.value(0), pair.value(1)});
            }
        }
    }
    return ticked;
}

void TCustomerPage::setLit(bool lit)
{
    m_lit = lit;
    StatusAsi->setVisible(lit);
    // Emitted on every call, whether the lamp goes on or off.
    Q_EMIT stateChanged();
}

// Blanks the page for a new customer. Dropping m_shown leaves the next save nothing to check
// against. Balance goes to 0, share to 100 and the permission is ticked. Leaves are unticked with
// signals blocked, and customerShown is emitted with three empty texts. Focus moves only when
// asked and when the page is visible.
void TCustomerPage::ClearScreen(bool focus)
{
    m_loading = true;
    m_shown.reset();
    m_binder.clear();
    for (QLineEdit *e : {EdtAsNo, EdtAsLasNo, EdtYriNimi})
        e->clear();
    shell::SetEditReadOnly(EdtAsNo, false);
    shell::ClearDay(DEditSyntymaAika);
    m_keepBorn = false;
    m_bornAtEntry.clear();
    OvcNEdtSaldo->setText(registers::NumberText(0.0, 2));
    OvcNEdtAsOsuus->setText(registers::NumberText(100.0, 2));
    ChkBoxSaakoMark->setChecked(true);
    {
        const QSignalBlocker quiet(OvcOutlineLuokka);
        for (QTreeWidgetItemIterator it(OvcOutlineLuokka); *it; ++it) {
            if ((*it)->parent())
                (*it)->setCheckState(0, Qt::Unchecked);
        }
    }
    m_postCode->setShown(QString());
    m_lastCompany.clear();
    m_customerShare = 100.0;
    m_loaded = false;
    m_loading = false;
    setLit(false);
    Q_EMIT customerShown(QString(), QString(), QString());
    if (focus && isVisible())
        EdtAsNo->setFocus();
}

// Returns false on an empty key, on a failed read, and when no row matches. A failed read leaves
// the page untouched. The row and its ticks are read inside one guarded call, and the ticks are
// read only when the row exists.
bool TCustomerPage::Haku(const QString &key)
{
    if (key.trimmed().isEmpty())
        return false;
    std::optional<store::RegisterRow> row;
    ClassTicks classTicks;
    if (!m_context.guarded(this, [&] {
            row = store::FindRegisterRow(m_context.database(), kCustomers, QStringLiteral("AsNo"), {key});
            if (row)
                classTicks = ReadClassTicks(m_context.database(), key);
        }))
        return false;
    if (!row) {
        // No matching row: the number stays editable and the lamp lights, so the page is taken as
        // a new customer under the typed number.
        shell::SetEditReadOnly(EdtAsNo, false);
        setLit(true); // a new customer
        return false;
    }
    m_loading = true;
    const store::TableDef &t = m_binder.table();
    // Reads a column's value by its index in the binder's table definition.
    const auto v = [&](const char *field) { return row->values.value(t.fieldIndex(QString::fromLatin1(field))); };
    // The row's texts as loaded, which SaveCustomer receives to detect a change made elsewhere.
    m_shown = row->texts;
    m_binder.load(row->values);
    EdtAsNo->setText(StripKey15(v("AsNo").toString()));
    EdtAsLasNo->setText(StripKey15(v("AsLasNo").toString()));
    m_postCode->setShown(EdtPostiNo->text());
    // A birth date that cannot be read is said and shown empty, and stays as stored unless a
    // day is typed over it; the zero day of "no day" is shown empty.
    const QDate born = v("SyntymaAika").toDate();
    const bool unreadable = !v("SyntymaAika").isNull() && !born.isValid();
    // The stored day is kept when it cannot be read, or when it is earlier than the field's
    // minimum date and is not the zero day. Talleta then leaves the column alone unless a day is
    // typed over it.
    m_keepBorn = unreadable || (born.isValid() && born < DEditSyntymaAika->minimumDate() && born != kZeroDay);
    shell::SetDay(DEditSyntymaAika, born);
    if (unreadable)
        m_context.messages().information(this, m_context.Translate(QStringLiteral("MdiCUpdAsi.C01"), QStringLiteral("Asiakkaan syntymäaikatiedossa virhe. "))
                                                   + QStringLiteral("\r") + QStringLiteral("Tallennettu päivämäärä ei ole luettavissa."));
    // A null column shows the same default as a cleared page.
    if (v("Laskutettu").isNull())
        OvcNEdtSaldo->setText(registers::NumberText(0.0, 2));
    if (v("LaskutettuEdVuosi").isNull())
        OvcNEdtAsOsuus->setText(registers::NumberText(100.0, 2));
    // Talleta writes 1 for ticked and 2 for not. On loading, null or any value below 2 shows as
    // ticked.
    ChkBoxSaakoMark->setChecked(v("SaakoMarkkinoida").isNull() || v("SaakoMarkkinoida").toInt() < 2);
    {
        const QSignalBlocker quiet(OvcOutlineLuokka);
        for (QTreeWidgetItemIterator it(OvcOutlineLuokka); *it; ++it) {
            const QStringList pair = (*it)->data(0, kPairRole).toStringList();
            if (pair.size() == 2)
                (*it)->setCheckState(0, classTicks.contains({pair[0], pair[1]}) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_lastCompany = QStringLiteral("\x01"); // the company is looked up again
    // Fills the company name and this customer's share from the company number just loaded.
    FindAsiYri();
    shell::SetEditReadOnly(EdtAsNo, true);
    m_loaded = true;
    m_loading = false;
    setLit(false);
    // Sends the key as given, with the number and name as shown.
    Q_EMIT customerShown(key, EdtAsNo->text(), EdtAsNimi->text());
    if (isVisible())
        EdtAsNimi->setFocus();
    return true;
}

// Reads the company's name and share. Nothing is read when the number equals the one last looked
// up, and m_lastCompany is set even when nothing was found, so the same number is not read again.
void TCustomerPage::FindAsiYri()
{
    const QString company = EdtAsLasNo->text();
    // An empty company clears the name, sets the share to 100, and sets the marker so the next
    // number typed is always looked up.
    if (company.trimmed().isEmpty()) {
        EdtYriNimi->clear();
        m_customerShare = 100.0;
        m_lastCompany = QStringLiteral("\x01");
        return;
    }
    if (company == m_lastCompany)
        return;
    shell::FoundCustomer found;
    m_context.guarded(this, [&] { found = m_context.FindAsi(company); });
    EdtYriNimi->setText(found.AsNimi);
    // The share is taken only when a company was found, judged by a non-empty name. After a failed
    // read the empty name also gives 100.
    m_customerShare = found.AsNimi.isEmpty() ? 100.0 : found.LaskutettuEdVuosi;
    m_lastCompany = company;
}

// Shows the customer of a card. An empty number leaves the page cleared. An unknown number is
// shown in the field with the lamp dark, still editable, so the customer can be added under it.
void TCustomerPage::ShowCardCustomer(const QString &number)
{
    ClearScreen(false);
    if (number.trimmed().isEmpty() || Haku(PadKey15(number)))
        return;
    m_loading = true;
    EdtAsNo->setText(StripKey15(number));
    m_loading = false;
    setLit(false);
}

QString TCustomerPage::nextNumber()
{
    QString number;
    // Empty when the guarded read fails.
    m_context.guarded(this, [&] { number = NextFreeCustomerNumber(m_context.database()); });
    return number;
}

bool TCustomerPage::Talleta()
{
    auto &c = m_context;
    // "U" in either case, or an empty number with a name typed, takes the next free number. The
    // checkCustomer hook, when set, may then replace the number before it is shown and checked.
    QString number = EdtAsNo->text().trimmed();
    if (number.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0 || (number.isEmpty() && !EdtAsNimi->text().trimmed().isEmpty()))
        number = nextNumber();
    if (checkCustomer)
        number = checkCustomer(number);
    EdtAsNo->setText(number);
    if (EdtAsNimi->text().trimmed().isEmpty()) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C28"), QStringLiteral("Asiakkaan nimi puuttuu !")));
        return false;
    }
    if (number.isEmpty()) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C33"), QStringLiteral("Asiakasnumero puuttuu !")));
        return false;
    }
    // With the lamp dark nothing is written, yet the call still counts as a success.
    if (!m_lit)
        return true;
    QList<QPair<QString, QVariant>> values;
    try {
        // A field whose text cannot be converted stops the save with that field's message.
        values = m_binder.values();
    } catch (const ConversionError &e) {
        c.messages().information(this, e.message());
        return false;
    }
    std::optional<QDate> born;
    try {
        born = shell::DayOf(DEditSyntymaAika);
    } catch (const ConversionError &e) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C34"), QStringLiteral("Syntymäaika: ")) + e.message());
        return false;
    }
    // Classes are written only from a classification that was read.
    if (!m_treeLoaded) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCUpdKortti.C35"), QStringLiteral("Asiakasluokitusta ei voitu lukea: asiakasta ei tallenneta, jottei sen luokitus katoa.")));
        return false;
    }
    const QString key = PadKey15(number);
    const QDateTime now = QDateTime::currentDateTime();
    values += {{QStringLiteral("AsNo"), key},
               {QStringLiteral("AsLasNo"), PadKey15(EdtAsLasNo->text())},
               {QStringLiteral("AikaLeima"), now},
               {QStringLiteral("SaakoMarkkinoida"), ChkBoxSaakoMark->isChecked() ? 1 : 2}};
    // A read day is always written. An empty field writes the zero day, unless the stored day is
    // being kept, in which case the column is left out.
    if (born || !m_keepBorn)
        values.append({QStringLiteral("SyntymaAika"), born.value_or(kZeroDay)}); // "no day" as the other programs store it
    std::optional<ClassChoice> classes;
    // With no top nodes no class choice is passed at all, as opposed to an empty one.
    if (OvcOutlineLuokka->topLevelItemCount() > 0)
        classes = ClassChoice{offered(), ticks()};
    store::SaveOutcome outcome = store::SaveOutcome::Saved;
    // A failed guarded call returns false; a save refused because the row changed since loading
    // also returns false, with its own message.
    if (!c.guarded(this, [&] { outcome = SaveCustomer(c.database(), key, m_shown, values, classes, c.settings.Internet.SaveData, now); }))
        return false;
    if (outcome == store::SaveOutcome::ChangedElsewhere) {
        c.messages().information(this, c.Translate(QStringLiteral("Gen.C01"), QStringLiteral("Tietuetta päivitetty muualta!")));
        return false;
    }
    // The page keeps its values; the next save is checked against the row as now stored.
    Haku(key);
    return true;
}

// Asks first, showing the number and name. The page is cleared only when the guarded call
// succeeded and DeleteCustomer reported a deletion.
void TCustomerPage::Poista()
{
    auto &c = m_context;
    const QString number = EdtAsNo->text().trimmed();
    if (number.isEmpty())
        return;
    const QString question = c.Translate(QStringLiteral("MdiCUpdKortti.C08"), QStringLiteral("Poistetaanko asiakas|")) + number
        + QStringLiteral(" / ") + EdtAsNimi->text() + QStringLiteral(" ?");
    if (!c.messages().confirm(this, question))
        return;
    bool deleted = false;
    if (c.guarded(this, [&] { deleted = DeleteCustomer(c.database(), PadKey15(number)); }) && deleted)
        ClearScreen(true);
}

// A cancelled search leaves the page as it was. A pick clears the page, passes the number through
// checkCustomer when set, and loads it.
void TCustomerPage::Search()
{
    if (!CustomerSearch->Execute())
        return;
    ClearScreen(false);
    QString number = StripKey15(CustomerSearch->Value);
    if (checkCustomer)
        number = checkCustomer(number);
    Haku(PadKey15(number));
}

// Runs only while no customer is loaded. "U" takes the next free number, checkCustomer may replace
// a non-empty one, and Haku then loads it or, when not found, lights the lamp for a new customer.
void TCustomerPage::numberExit()
{
    if (m_loaded)
        return;
    QString number = EdtAsNo->text().trimmed();
    if (number.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0)
        number = nextNumber();
    if (checkCustomer && !number.isEmpty())
        number = checkCustomer(number);
    EdtAsNo->setText(number);
    if (!number.isEmpty())
        Haku(PadKey15(number));
}

bool TCustomerPage::eventFilter(QObject *watched, QEvent *event)
{
    // Records the birth date's text as the desk enters the field. The event is always passed on,
    // never consumed.
    if (event->type() == QEvent::FocusIn && watched == DEditSyntymaAika)
        m_bornAtEntry = bornText();
    return QWidget::eventFilter(watched, event);
}

} // namespace vadov::cards
