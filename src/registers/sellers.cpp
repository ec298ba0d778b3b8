/*
 * TMdiCUpdMyyjat keeps the MYYJA seller table through TRegisterWindow, keyed by MyyjaNo, with
 * browsing and a locked new key. Below the name, a tab widget holds the basic fields and a sales
 * tab. The basic fields include a post code line handled by PostCodeField. The sales tab reads the
 * seller's MYYJAMYS rows through a TableCursor into a grid, in one of three index orders,
 * optionally limited by dates, with totals of sales and margin. afterShow and the order choice
 * refresh the sales; afterClear empties them. TulostaMyynnit checks the seller and both dates
 * before requesting the report.
 */
#include "sellers.h"

#include "core/error.h"

#include "dialogs/koodisto.h"
#include "dialogs/lookup.h"
#include "dialogs/postcodefield.h"
#include "shell/dayfield.h"
#include "shell/formrows.h"
#include "shell/hints.h"
#include "shell/messages.h"
#include "shell/radiogroup.h"
#include "store/lookups.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vadov::registers {

namespace {

// The sales grid's columns: field, title, width in pixels (0: the grid's own), money.
struct SalesColumn {
    const char *field;
    const char *title;
    // A zero counts as 70 pixels in sizeHint; ShowSales then keeps whatever width the contents
    // need.
    int width;
    bool money;
};
// The array order is the grid's column order. MoneyColumns indexes it by column and treats column
// 0 as the sale date.
const SalesColumn kSalesColumns[] = {
    {"MyyntiPvm", "Myyntipvm", 56, false},   {"Laji", "Laji", 23, false},
    {"Tyyppi1", "Tyyppi", 69, false},        {"Selite", "Nimike", 201, false},
    {"MyyntiMaara", "Määrä", 50, false},     {"MyyntiHinta", "Hinta", 50, true},
    {"MyyntiHintaYhteensa", "Yhteensä", 55, true}, {"KateProsentti", "Kate-%", 40, false},
    {"KateMaaraYhteensa", "Kate yhteensä", 75, true}, {"AsNo", "Asno", 0, false},
    {"VarastoNumero", "VN", 0, false},       {"No", "Tilausno", 0, false},
    {"RiviNo", "Rv", 30, false},
};
// The indexes of the order choice, in its order.
const char *const kSalesOrders[] = {"FF$PRIMARY", "idxTyyppi", "idxMyyntiPvm"};
// The third entry of both kSalesOrders and the radio group's items. Only this order enables the
// date fields and printing.
constexpr int kByDate = 2;

// Money columns with two decimals, the sale date as the program shows days.
class MoneyColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display role of the listed columns changes. ISO day text becomes d.M.yyyy, and
    // money text with a number becomes NumberText with two decimals. Text that cannot be read
    // passes through unchanged.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() < 0 || index.column() >= int(std::size(kSalesColumns)))
            return value;
        const QString text = value.toString();
        if (index.column() == 0) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            return day.isValid() ? QVariant(day.toString(QStringLiteral("d.M.yyyy"))) : value;
        }
        if (!kSalesColumns[index.column()].money)
            return value;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? NumberText(number, 2) : value;
    }
};

// A right-aligned, read-only edit with a hint, for the totals below the grid.
QLineEdit *shownTotal(QWidget *parent, const char *name, const QString &hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight);
    shell::SetEditReadOnly(edit, true);
    shell::SetHint(edit, hint);
    return edit;
}

} // namespace

// Browsing and the key come first. The name goes into the window's own form, then the field target
// switches to the basics tab's form until it is reset. The tab widget goes below the fields with
// stretch 1, so it takes the spare height.
TMdiCUpdMyyjat::TMdiCUpdMyyjat(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMdiCUpdMyyjat"), QStringLiteral("MYYJA"), QStringLiteral("MyyjaNo"), parent),
      m_salesModel(new dialogs::CursorRowsModel(this))
{
    setObjectName(QStringLiteral("MdiCUpdMyyjat"));
    setWindowTitle(QStringLiteral("Myyjät"));
    shell::SetHint(BtnHaku, QStringLiteral("|Hae myyjän tiedot"));
    shell::SetHint(BtnTalleta, QStringLiteral("|Talleta myyjän tiedot"));
    shell::SetHint(BtnUusi, QStringLiteral("|Uusi myyjä"));
    shell::SetHint(BtnPoista, QStringLiteral("|Poista myyjän tiedot"));
    shell::SetHint(BtnSulje, QStringLiteral("|Sulje ikkuna"));
    addBrowsing(QStringLiteral("|Edellinen myyja"), QStringLiteral("|Seuraava myyja"));
    EdtMyyjaNo = addKey("EdtMyyjaNo", QStringLiteral("Numero"));
    EdtNimi = addText("EdtNimi", QStringLiteral("Nimi"), QStringLiteral("MyyjaNimi"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *basics = new QWidget(PageControl);
    basics->setObjectName(QStringLiteral("TabPerustiedot"));
    auto *basicsForm = new QFormLayout(basics);
    PageControl->addTab(basics, QStringLiteral("&Perustiedot"));
    setFieldTarget(basicsForm);
    EdtKatuosoite1 = addText("EdtKatuosoite1", QStringLiteral("Katuosoite1"), QStringLiteral("Katuosoite1"));
    EdtKatuosoite2 = addText("EdtKatuosoite2", QStringLiteral("Katuosoite2"), QStringLiteral("KatuOsoite2"));
    {
        // The post code, its look-up button and the post office (filled from the post code
        // table only) on one line.
        EdtPostiNo = new QLineEdit(basics);
        EdtPostiNo->setObjectName(QStringLiteral("EdtPostiNo"));
        // Bound directly instead of through addText, so that one form row can hold the code, its
        // button and the post office; addBeside would hold only one extra control.
        binder().text(QStringLiteral("PostiNo"), EdtPostiNo);
        EdtPostiToimiPaikka = new QLineEdit(basics);
        EdtPostiToimiPaikka->setObjectName(QStringLiteral("EdtPostiToimiPaikka"));
        EdtPostiToimiPaikka->setAccessibleName(QStringLiteral("Postitoimipaikka"));
        binder().text(QStringLiteral("PostiToimiPaikka"), EdtPostiToimiPaikka);
        // Read-only: the post office comes through the post code field's look-up.
        shell::SetEditReadOnly(EdtPostiToimiPaikka, true);
        BtnPostiNo = shell::MakePickButton(basics, "BtnPostiNo", QStringLiteral("Hae postinumero|Hae postinumero"), QStringLiteral("Hae postinumero"));
        auto *line = new QHBoxLayout;
        line->addWidget(EdtPostiNo);
        line->addWidget(BtnPostiNo);
        line->addWidget(EdtPostiToimiPaikka, 1);
        auto *postLabel = new QLabel(QStringLiteral("Postiosoite"), basics);
        postLabel->setObjectName(QStringLiteral("LabEdtPostiNo"));
        postLabel->setBuddy(EdtPostiNo);
        basicsForm->addRow(postLabel, line);
    }
    EdtPuhNo = addText("EdtPuhNo", QStringLiteral("Puhelin numero"), QStringLiteral("PuhNo"));
    EdtMatkaPuhNo = addText("EdtMatkaPuhNo", QStringLiteral("Matkapuhelinnumero"), QStringLiteral("MatkaPuhNo"));
    EdtFaxNo = addText("EdtFaxNo", QStringLiteral("Fax-numero"), QStringLiteral("FaxNo"));
    EdtEmail = addText("EdtEmail", QStringLiteral("Sähköposti"), QStringLiteral("Email"));
    EdtHuomioitavaa1 = addText("EdtHuomioitavaa1", QStringLiteral("Huomioitavaa1"), QStringLiteral("Huomioitavaa1"));
    EdtHuomioitavaa2 = addText("EdtHuomioitavaa2", QStringLiteral("Huomioitavaa2"), QStringLiteral("Huomioitavaa2"));
    setFieldTarget(nullptr);

    auto *sales = new QWidget(PageControl);
    sales->setObjectName(QStringLiteral("TabMyyntiseuranta"));
    PageControl->addTab(sales, QStringLiteral("&Myyntiseuranta"));
    RGJarjestys = new shell::RadioGroup(QStringLiteral("RGJarjestys"), QStringLiteral("Järjestys"), sales);
    RGJarjestys->setItems({QStringLiteral("Kuitti&numero"), QStringLiteral("&Tyyppi"), QStringLiteral("&Myyntipvm")});
    // Set before the order signal is connected, so it runs no ShowSales during construction.
    RGJarjestys->setItemIndex(kByDate);
    DEdtEnsimmainen = shell::MakeDayField(sales, "DEdtEnsimmainen", QStringLiteral("|Näytetään myynnit tästä päivästä eteenpäin"));
    DEdtViimeinen = shell::MakeDayField(sales, "DEdtViimeinen", QStringLiteral("|Näytetään myynnit tähän päivään saakka"));
    BtnTulosta = shell::MakeButton(sales, "BtnTulosta", QStringLiteral("Tulosta myynnit"), QStringLiteral("|Tulosta myynnit"));
    DBGridMyynnit = new dialogs::TDBMouseGrid(sales);
    DBGridMyynnit->setObjectName(QStringLiteral("DBGridMyynnit"));
    DBGridMyynnit->setAccessibleName(QStringLiteral("Myynnit"));
    // The grid reads the cursor model through this proxy, which changes only displayed text.
    auto *money = new MoneyColumns(this);
    money->setSourceModel(m_salesModel);
    DBGridMyynnit->setModel(money);
    EdtYhteensa = shownTotal(sales, "EdtYhteensa", QStringLiteral("|Yhteensä"));
    EdtKateYhteensa = shownTotal(sales, "EdtKateYhteensa", QStringLiteral("|Kate yhteensä"));
    auto *dates = new QFormLayout;
    const auto label = [sales](const char *name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, sales);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    dates->addRow(label("LabEnsimmainen", QStringLiteral("Ensimmäinen myyntipvm"), DEdtEnsimmainen), DEdtEnsimmainen);
    dates->addRow(label("LabViimeinen", QStringLiteral("Viimeinen myyntipvm"), DEdtViimeinen), DEdtViimeinen);
    auto *top = new QHBoxLayout;
    top->addWidget(RGJarjestys);
    top->addLayout(dates);
    top->addWidget(BtnTulosta, 0, Qt::AlignBottom);
    top->addStretch();
    auto *totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(label("LabYhteensa", QStringLiteral("Yhteensä"), EdtYhteensa));
    totals->addWidget(EdtYhteensa);
    // The second total says what it is: the margin, not a second sum of sales.
    totals->addWidget(label("LabKateYhteensa", QStringLiteral("Kate yhteensä"), EdtKateYhteensa));
    totals->addWidget(EdtKateYhteensa);
    auto *salesBox = new QVBoxLayout(sales);
    salesBox->addLayout(top);
    salesBox->addWidget(DBGridMyynnit, 1);
    salesBox->addLayout(totals);
    addBelowFields(PageControl, 1);

    // One cursor on MYYJAMYS for the window's life. ShowSales closes it, sets the index and
    // reopens it each time.
    m_sales = std::make_unique<store::TableCursor>(context.database(), QStringLiteral("MYYJAMYS"));
    connect(RGJarjestys, &shell::RadioGroup::itemIndexChanged, this, [this] { ShowSales(); });
    connect(BtnTulosta, &QPushButton::clicked, this, &TMdiCUpdMyyjat::TulostaMyynnit);
    setFirstDataField(EdtNimi);
    // A number typed that has no seller stays locked until Uusi empties the window.
    setNewKeyLocked(true);

    Lookup->TableName = QStringLiteral("MYYJA");
    Lookup->FormCaption = QStringLiteral("Myyjän haku");
    Lookup->RGCaption = QStringLiteral("Myyjän haku");
    Lookup->FormWidth = 600;
    Lookup->RGLeft = 400;
    Lookup->RGWidth = 190;
    Lookup->LookupDisplay = QStringLiteral("MyyjaNo;MyyjaNimi;PostiNo;PostiToimiPaikka");
    Lookup->LookupField = QStringLiteral("MyyjaNo");
    Lookup->Headers = {QStringLiteral("Myyjän numero"), QStringLiteral("Myyjän nimi"), QStringLiteral("Postinumero"), QStringLiteral("Postitoimipaikka")};
    Lookup->RGNameList = {QStringLiteral("Myyjän &numero"), QStringLiteral("Myyjän n&imi")};
    // Field names by search choice. browse uses the current choice, so Edellinen and Seuraava step
    // by number or by name.
    Lookup->IndexList = {QStringLiteral("MyyjaNo"), QStringLiteral("MyyjaNimi")};
    LookupPostiNo = new dialogs::TLookUpDlg(QStringLiteral("LookupPostiNo"), this);
    LookupPostiNo->Database = &context.database();
    LookupPostiNo->dialogParent = this;
    LookupPostiNo->onError = [this](const QString &text) { this->context().messages().error(this, text); };
    LookupPostiNo->TableName = QStringLiteral("POSTINRO");
    LookupPostiNo->FormCaption = QStringLiteral("Postiosoitteen haku");
    LookupPostiNo->RGCaption = QStringLiteral("Postinumeron haku");
    LookupPostiNo->FormWidth = 400;
    LookupPostiNo->RGLeft = 200;
    LookupPostiNo->RGWidth = 190;
    LookupPostiNo->LookupDisplay = QStringLiteral("PostiNo;PostiToimiPaikka");
    LookupPostiNo->LookupField = QStringLiteral("PostiNo");
    LookupPostiNo->Headers = {QStringLiteral("Postinumero"), QStringLiteral("Postitoimipaikka")};
    LookupPostiNo->RGNameList = {QStringLiteral("Posti&Numero"), QStringLiteral("&Postitoimipaikka")};
    LookupPostiNo->IndexList = {QStringLiteral("PostiNo"), QStringLiteral("PostiToimiPaikka")};
    m_postCode = new dialogs::PostCodeField(context, EdtPostiNo, EdtPostiToimiPaikka, BtnPostiNo, LookupPostiNo,
                                            {true, EdtPuhNo, EdtPuhNo}, this);
    // Runs last because ClearScreen calls afterClear, which needs the date fields, the sales model
    // and m_postCode.
    finishCreate();
}

TMdiCUpdMyyjat::~TMdiCUpdMyyjat() = default;

// 13 columns; the three without widths count 70 each, so the sum is 859 and the width at least 919
// pixels. The height is at least 560.
QSize TMdiCUpdMyyjat::sizeHint() const
{
    int columns = 0;
    for (const SalesColumn &column : kSalesColumns)
        columns += column.width > 0 ? column.width : 70;
    const QSize laidOut = TRegisterWindow::sizeHint();
    return {std::max(laidOut.width(), columns + 60), std::max(laidOut.height(), 560)};
}

QString TMdiCUpdMyyjat::sellerKey() const
{
    // Space-padded on the left to two characters: "5" becomes " 5". Longer text is kept whole. It
    // starts the MYYJAMYS range and goes to the report.
    return EdtMyyjaNo->text().trimmed().rightJustified(2);
}

void TMdiCUpdMyyjat::afterClear()
{
    // The first day is left empty and the last set to today, so a date-ordered list shows
    // everything up to now.
    shell::ClearDay(DEdtEnsimmainen);
    DEdtViimeinen->setDate(QDate::currentDate());
    m_salesModel->clear();
    EdtYhteensa->clear();
    EdtKateYhteensa->clear();
    // The post code was just cleared, so this refreshes the post office for an empty code.
    m_postCode->setShown(EdtPostiNo->text());
}

void TMdiCUpdMyyjat::afterShow(bool found)
{
    m_postCode->setShown(EdtPostiNo->text());
    // A found seller gets its sales listed. A new number sends focus to the name, which showRow
    // otherwise does for found rows.
    if (found)
        ShowSales();
    else
        EdtNimi->setFocus();
}

void TMdiCUpdMyyjat::ShowSales()
{
    // The date fields and the print button follow the order choice even when no seller is shown.
    const bool byDate = RGJarjestys->itemIndex() == kByDate;
    DEdtEnsimmainen->setEnabled(byDate);
    DEdtViimeinen->setEnabled(byDate);
    BtnTulosta->setEnabled(byDate);
    if (!Found())
        return;
    const QString seller = sellerKey();
    QVariantList start{seller}, end{seller};
    // Both range ends start with the seller key. In date order with at least one day set, each end
    // gets its day, and an empty side drops back to the key alone. Example: only the last day set
    // gives start {seller} and end {seller, last}, that is, all sales up to that day.
    if (byDate && (!shell::IsEmptyDay(DEdtEnsimmainen) || !shell::IsEmptyDay(DEdtViimeinen))) {
        start.append(shell::IsEmptyDay(DEdtEnsimmainen) ? QVariant() : QVariant(DEdtEnsimmainen->date()));
        end.append(shell::IsEmptyDay(DEdtViimeinen) ? QVariant() : QVariant(DEdtViimeinen->date()));
        if (start.last().isNull())
            start.removeLast(); // from the seller's first record
        if (end.last().isNull())
            end.removeLast(); // to the seller's last record
    }
    // The clamp keeps an out-of-range choice, such as -1, inside the three orders.
    const QString order = QString::fromLatin1(kSalesOrders[std::clamp(RGJarjestys->itemIndex(), 0, 2)]);
    QStringList fields, titles;
    for (const SalesColumn &column : kSalesColumns) {
        fields.append(QString::fromLatin1(column.field));
        titles.append(QString::fromUtf8(column.title));
    }
    auto &c = context();
    c.guarded(this, [&] {
        m_sales->close();
        m_sales->setIndexName(order);
        m_sales->open();
        m_sales->setRange(start, end);
        m_sales->first();
        m_salesModel->reset(m_sales.get(), fields, titles);
        qint64 rows = 0;
        // The sums run over the same range on the order's index fields, so they match the grid's
        // rows.
        const QString orderFields = store::FindTable(QStringLiteral("MYYJAMYS"))->findIndex(order)->fields.join(QLatin1Char(';'));
        const QList<double> sums = store::SumOver(c.database(), QStringLiteral("MYYJAMYS"), orderFields, start, end,
                                                  {QStringLiteral("MyyntiHintaYhteensa"), QStringLiteral("KateMaaraYhteensa")}, &rows);
        // sums follow the order of the requested fields: sales first, margin second. With zero
        // rows both totals are left blank, not shown as 0,00.
        EdtYhteensa->setText(rows ? NumberText(sums[0], 2) : QString());
        EdtKateYhteensa->setText(rows ? NumberText(sums[1], 2) : QString());
    });
    // The widths of the layout the users know, widened where this screen's font needs it.
    for (int i = 0; i < int(std::size(kSalesColumns)); ++i) {
        // Fit the contents first, then never go narrower than the listed width.
        DBGridMyynnit->resizeColumnToContents(i);
        DBGridMyynnit->setColumnWidth(i, std::max(DBGridMyynnit->columnWidth(i), kSalesColumns[i].width));
    }
}

void TMdiCUpdMyyjat::PostiNoHaku(const QString &postCode)
{
    // After the look-up, focus moves on to the phone field.
    m_postCode->lookUp(postCode);
    EdtPuhNo->setFocus();
}

void TMdiCUpdMyyjat::TulostaMyynnit()
{
    auto &c = context();
    // Each refusal shows an information box titled "Myyntiraportti" and puts focus on the field
    // concerned.
    const auto refuse = [&](const QString &text, QWidget *focus) {
        c.messages().notify(this, shell::MessageService::Icon::Information, QStringLiteral("Myyntiraportti"), text);
        focus->setFocus();
    };
    if (EdtMyyjaNo->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Valitse myyjä!"), EdtMyyjaNo);
    // A day typed that cannot be read is said as such, never taken for another day.
    std::optional<QDate> first, last;
    // DayOf throws ConversionError for text it cannot read, and leaves the day unset when the
    // field is empty.
    for (auto [field, day] : {std::pair{DEdtEnsimmainen, &first}, std::pair{DEdtViimeinen, &last}}) {
        try {
            *day = shell::DayOf(field);
        } catch (const ConversionError &e) {
            return refuse(LabelOf(field) + QStringLiteral(": ") + e.message(), field);
        }
    }
    if (!first)
        return refuse(QStringLiteral("Valitse ensimmäinen päivä!"), DEdtEnsimmainen);
    if (!last)
        return refuse(QStringLiteral("Valitse viimeinen päivä!"), DEdtViimeinen);
    // Report 5 gets the padded seller key and both days as d.M.yyyy text.
    c.RequestReport(5, sellerKey(), first->toString(QStringLiteral("d.M.yyyy")), last->toString(QStringLiteral("d.M.yyyy")));
}

QString TMdiCUpdMyyjat::deleteQuestion() const
{
    return QStringLiteral("Haluatko varmasti poistaa myyjän?");
}

bool TMdiCUpdMyyjat::confirmDelete()
{
    // A warning question with its own caption, instead of the base confirmation.
    return context().messages().ask(this, shell::MessageService::Icon::Warning, QStringLiteral("Myyjän poisto"), deleteQuestion());
}

QString TMdiCUpdMyyjat::browseEndCaption() const
{
    return QStringLiteral("Myyjärekisterin selaus");
}

QString TMdiCUpdMyyjat::changedElsewhereCaption() const
{
    return QStringLiteral("Myyjän tallennus");
}

shell::MessageService::Icon TMdiCUpdMyyjat::changedElsewhereIcon() const
{
    return shell::MessageService::Icon::Error;
}

QString TMdiCUpdMyyjat::changedElsewhereText() const
{
    return context().Translate(QStringLiteral("Gen.C01"), QStringLiteral("Tietuetta päivitetty muualta!"));
}

QString TMdiCUpdMyyjat::browseEndText(bool forward) const
{
    // Forward reaching no row means the end of the register; backward means its beginning.
    return forward ? QStringLiteral("Myyjärekisteri lopussa!") : QStringLiteral("Myyjärekisteri alussa!");
}

} // namespace vadov::registers
