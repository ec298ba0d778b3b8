/*
 * Builds the currency register window on the shared register base: a key, name, description and
 * factor field, a read-only grid of every currency under the fields, and a search dialog set to
 * the VALUUTTA table. The grid reads through its own table cursor, which afterClear opens and
 * rewinds so the grid reflects the register after each clear. Double-clicking a grid row searches
 * for that row's number. typedKey turns a typed "U" into the next number, and the factor field
 * drops text that is no number when it is left. The other overrides only give the texts and icon
 * the base window shows.
 */
#include "currencies.h"

#include "core/numbers.h"
#include "dialogs/lookup.h"
#include "shell/hints.h"

#include <QPushButton>
#include "shell/messages.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTableView>

namespace vadov::registers {

TMDICUpdValuutat::TMDICUpdValuutat(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMDICUpdValuutat"), QStringLiteral("VALUUTTA"), QStringLiteral("ValuuttaNo"), parent),
      m_gridModel(new dialogs::CursorRowsModel(this))
{
    setObjectName(QStringLiteral("MDICUpdValuutat"));
    setWindowTitle(QStringLiteral("Valuutat"));
    shell::SetHint(BtnHaku, QStringLiteral("Hae valuuttatiedot|Hae valuuttatiedot"));
    shell::SetHint(BtnTalleta, QStringLiteral("Talleta valuuttatiedot|Talleta valuuttatiedot"));
    shell::SetHint(BtnUusi, QStringLiteral("Uusi valuutta|Uusi valuutta"));
    shell::SetHint(BtnPoista, QStringLiteral("Poista valuuttatiedot|Poista valuuttatiedot"));
    shell::SetHint(BtnSulje, QStringLiteral("Sulje|Sulje ikkuna"));
    addBrowsing(QStringLiteral("Edellinen valuutta|Edellinen valuutta"), QStringLiteral("Seuraava valuutta|Seuraava valuutta"));
    EdtValuuttaNo = addKey("EdtValuuttaNo", QStringLiteral("Numero"));
    EdtValuuttaNimi = addText("EdtValuuttaNimi", QStringLiteral("Valuutta"), QStringLiteral("ValuuttaNimi"));
    EdtValuuttaSelite = addText("EdtValuuttaSelite", QStringLiteral("Selite"), QStringLiteral("ValuuttaSelite"));
    EdtValuuttakerroin = addNumber("EdtValuuttakerroin", QStringLiteral("Valuuttakerroin"), QStringLiteral("ValuuttaKerroin"), -1);
    // Caps the factor at ten typed characters.
    EdtValuuttakerroin->setMaxLength(10);
    shell::SetHint(EdtValuuttakerroin, QStringLiteral("|valuuttakerroin toiseen käyttövaluuttaan nähden"));
    // Without this filter, eventFilter would never see the factor losing focus, and a factor that
    // is no number would stay in the field.
    EdtValuuttakerroin->installEventFilter(this);
    setFirstDataField(EdtValuuttaNimi);
    setNewKeyLocked(true);
    setConstants({}, {{QStringLiteral("KayttoValuutta"), QStringLiteral("E")}});

    DBGridValuutat = new QTableView(this);
    DBGridValuutat->setObjectName(QStringLiteral("DBGridValuutat"));
    DBGridValuutat->setAccessibleName(QStringLiteral("Valuutat"));
    DBGridValuutat->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridValuutat->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridValuutat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridValuutat->verticalHeader()->hide();
    // Every column as wide as its texts (a factor at full precision), the description taking the rest.
    DBGridValuutat->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGridValuutat->horizontalHeader()->setStretchLastSection(true);
    // Room for a 25-letter description and a factor at full precision side by side.
    DBGridValuutat->setMinimumWidth(DBGridValuutat->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('M'))));
    DBGridValuutat->setModel(m_gridModel);
    addBelowFields(DBGridValuutat, 1);
    // A cursor of its own, ordered by ValuuttaNo, so the grid lists currencies by number whatever
    // order the window browses in.
    m_gridRows = std::make_unique<store::TableCursor>(context.database(), QStringLiteral("VALUUTTA"));
    m_gridRows->setIndexFieldNames(QStringLiteral("ValuuttaNo"));
    // Takes the ValuuttaNo text of the clicked row from the model and searches for it with Haku,
    // as if it had been typed as the key.
    connect(DBGridValuutat, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        Haku(m_gridModel->fieldText(index.row(), QStringLiteral("ValuuttaNo")));
    });

    Lookup->TableName = QStringLiteral("VALUUTTA");
    Lookup->FormCaption = QStringLiteral("Valuutan haku");
    Lookup->RGCaption = QStringLiteral("Valuutan haku");
    Lookup->FormWidth = 430;
    Lookup->LookupDisplay = QStringLiteral("ValuuttaNo;ValuuttaNimi;ValuuttaSelite;ValuuttaKerroin");
    Lookup->LookupField = QStringLiteral("ValuuttaNo");
    Lookup->Headers = {QStringLiteral("Valuutan numero"), QStringLiteral("Valuutan nimi"), QStringLiteral("Valuutan selite"),
                       QStringLiteral("Valuutan kerroin")};
    Lookup->RGNameList = {QStringLiteral("&Valuutan numero"), QStringLiteral("Valuutan &nimi")};
    Lookup->IndexList = {QStringLiteral("ValuuttaNo"), QStringLiteral("ValuuttaNimi;ValuuttaNo")};
    Lookup->KeyIndex = 1;
    finishCreate();
}

TMDICUpdValuutat::~TMDICUpdValuutat() = default;

void TMDICUpdValuutat::afterClear()
{
    // The grid shows the register as it is now.
    context().guarded(this, [this] {
        // The cursor is opened on the first clear only; later clears reuse it.
        if (!m_gridRows->isOpen())
            m_gridRows->open();
        // Rewinds before the reset so the model starts from the first currency. The field list and
        // the header list pair by position.
        m_gridRows->first();
        m_gridModel->reset(m_gridRows.get(), {QStringLiteral("ValuuttaNo"), QStringLiteral("ValuuttaNimi"), QStringLiteral("ValuuttaSelite"),
                                              QStringLiteral("ValuuttaKerroin")},
                           {QStringLiteral("Valuuttanumero"), QStringLiteral("Valuuttanimi"), QStringLiteral("Valuuttaselite"),
                            QStringLiteral("Valuuttakerroin")});
    });
}

QString TMDICUpdValuutat::typedKey(const QString &text)
{
    // Any text not starting with "U" or "u" is the key as typed; note that "U12" also starts with
    // "U" and asks for the next number.
    if (!text.startsWith(QLatin1Char('U'), Qt::CaseInsensitive))
        return text;
    // The number after the last one; 1 in an empty register.
    std::optional<store::RegisterRow> last;
    auto &c = context();
    // A failed look-up returns an empty key.
    if (!c.guarded(this, [&] { last = store::NeighbourRow(c.database(), QStringLiteral("VALUUTTA"), QStringLiteral("ValuuttaNo"), std::nullopt, false); }))
        return QString();
    if (!last)
        return QStringLiteral("1");
    bool ok = false;
    // Blanks are removed before parsing because a stored key may be padded. Example: a last number
    // "  7" gives 7, and the key becomes "8".
    const int number = last->values.value(0).toString().remove(QLatin1Char(' ')).toInt(&ok);
    // A last number that is no whole number, or is 999 or more, is refused with a message; so 998
    // → "999" is the highest number this step can give.
    if (!ok || number >= 999) {
        c.messages().information(this, c.Translate(QStringLiteral("MDICUpdValuutat.C08"), QStringLiteral("Seuraavaa valuuttanumeroa ei voi päätellä.")));
        return QString();
    }
    return QString::number(number + 1);
}

bool TMDICUpdValuutat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtValuuttakerroin && event->type() == QEvent::FocusOut) {
        // The factor never keeps a text that is no number.
        QString text = EdtValuuttakerroin->text();
        // Blanks are dropped even from a valid number, and the text is written back at 198, so "1
        // 000,5" becomes "1000,5".
        text.remove(QLatin1Char(' '));
        if (!text.isEmpty()) {
            try {
                // Only a parse check: the converted value is discarded, and only a thrown
                // ConversionError matters.
                TextToReal(text);
            } catch (const ConversionError &) {
                // An emptied text is written back too, so the field is left blank rather than
                // holding text that is no number.
                text.clear();
            }
        }
        EdtValuuttakerroin->setText(text);
    }
    // The focus-out is not consumed, so the base window still handles it after the text is fixed.
    return TRegisterWindow::eventFilter(watched, event);
}

QString TMDICUpdValuutat::deleteQuestion() const
{
    return context().Translate(QStringLiteral("MDICUpdValuutat.C04"), QStringLiteral("Haluatko varmasti poistaa valuutan?"));
}

bool TMDICUpdValuutat::confirmDelete()
{
    // A warning question whose caption is the C05 text; the answer decides whether the delete goes
    // on.
    return context().messages().ask(this, shell::MessageService::Icon::Warning,
                                    context().Translate(QStringLiteral("MDICUpdValuutat.C05"), QStringLiteral("Valuutan poisto")),
                                    deleteQuestion());
}

QString TMDICUpdValuutat::changedElsewhereCaption() const
{
    return context().Translate(QStringLiteral("MDICUpdValuutat.C02"), QStringLiteral("Valuutan tallennus"));
}

shell::MessageService::Icon TMDICUpdValuutat::changedElsewhereIcon() const
{
    // A save that hits a row changed elsewhere is shown as an error here.
    return shell::MessageService::Icon::Error;
}

QString TMDICUpdValuutat::browseEndCaption() const
{
    return context().Translate(QStringLiteral("MDICUpdValuutat.C07"), QStringLiteral("Valuuttarekisterin selaus"));
}

QString TMDICUpdValuutat::changedElsewhereText() const
{
    return context().Translate(QStringLiteral("MDICUpdValuutat.C01"), QStringLiteral("Tietuetta päivitetty muualta!"));
}

// The same text is shown at either end of the register, whichever direction was browsed.
QString TMDICUpdValuutat::browseEndText(bool) const
{
    return context().Translate(QStringLiteral("MDICUpdValuutat.C06"), QStringLiteral("Valuuttarekisteri lopussa!"));
}

} // namespace vadov::registers
