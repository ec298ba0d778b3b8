/*
 * A group box that edits one card's right at one place, a KORTTIPA row keyed by card short code
 * and place. The PANIMI and ARNIMI code lists fill the place and time group combos. GetKoPaikat
 * marks the places that have a right with " (*)" and loads one of them, and GetKoPa fills the
 * fields from the stored row or from the defaults. Edits by the desk light the StatusKoPa lamp
 * through setLit, and loading turns it off. values() and visitValues() read the fields back and
 * throw ConversionError on bad input, and Kasvata applies an extension button through Extend.
 * Price mode puts a price in the bought field and hides the used count. The card comes from the
 * shortCode callback.
 */
#include "placerightpanel.h"
#include "codelists.h"

#include "core/error.h"
#include "core/numbers.h"
#include "dialogs/koodisto.h"
#include "shell/context.h"
#include "shell/dayfield.h"
#include "shell/formrows.h"
#include "shell/numberfield.h"
#include "shell/hints.h"
#include "store/param.h"
#include "store/registerrows.h"
#include "store/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vadov::cards {

namespace {

// The rights table.
const QString kRights = QStringLiteral("KORTTIPA");
// Index order is card, then place, matching the {card, place} keys passed to FindRegisterRow.
const QString kByRight = QStringLiteral("KorttiLyh;Paikka");
// Appended to the name of each place with a stored right; showStored tests for it with endsWith
// before adding it again.
const QString kStar = QStringLiteral(" (*)");
// The field labels put in front of date errors, as in "Voimassa alkaen: " plus the message.
const QString kFromLabel = QStringLiteral("Voimassa alkaen");
const QString kUntilLabel = QStringLiteral("Voimassa asti");

// The day of a date field, or an invalid date for an empty one; a text that is no day raises
// ConversionError naming the field.
QDate dayOf(const QDateEdit *field, const QString &label)
{
    // An empty field gives an invalid QDate, and only a text that is no day throws.
    try {
        return shell::DayOf(field).value_or(QDate());
    } catch (const ConversionError &e) {
        throw ConversionError(label + QStringLiteral(": ") + e.message());
    }
}

// A count shown whole: a stored count longer than the field takes widens the field rather
// than being cut, so that it is written back as it was.
void setCount(QLineEdit *field, const QString &text, int width)
{
    // For example, width 5 with a stored text "123456" gives a maximum length of 6.
    field->setMaxLength(std::max<int>(width, static_cast<int>(text.size())));
    field->setText(text);
}

void choose(QComboBox *box, int index)
{
    // An index out of range clears the selection: a default Place of 7 with three places leaves
    // the combo on -1.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

// m_priceMode is read once from Defaults.CardPrice here; the field widths, labels and number forms
// below are fixed by it for the panel's lifetime.
TPlaceRightPanel::TPlaceRightPanel(shell::WorkstationContext &context, QWidget *parent)
    : QGroupBox(QStringLiteral("Paikka"), parent), m_context(context), m_priceMode(context.settings.Defaults.CardPrice)
{
    setObjectName(QStringLiteral("GBPaikka"));
    StatusKoPa = shell::MakeLamp(this, "StatusKoPa");
    CmbBoxPaikka = new QComboBox(this);
    CmbBoxPaikka->setObjectName(QStringLiteral("CmbBoxPaikka"));
    CmbBoxTyyppi = new QComboBox(this);
    CmbBoxTyyppi->setObjectName(QStringLiteral("CmbBoxTyyppi"));
    // The item index is the type value itself: selectedType returns currentIndex, so 0 to 3 are
    // stored as they are.
    CmbBoxTyyppi->addItems({QStringLiteral("Ei käytössä"), QStringLiteral("Kausikortti"), QStringLiteral("Määräkortti"), QStringLiteral("Saldokortti")});
    DEdtVoimAlkaen = shell::MakeDayField(this, "DEdtVoimAlkaen", QStringLiteral("|Voimassa alkaen."));
    DEdtVoimAsti = shell::MakeDayField(this, "DEdtVoimAsti", QStringLiteral("|Voimassa asti."));
    EdtKayntiLkm = shell::MakeEdit(this, "EdtKayntiLkm", m_priceMode ? 10 : 5);
    EdtKaytyLkm = shell::MakeEdit(this, "EdtKaytyLkm", 5);
    EdtJaljella = shell::MakeEdit(this, "EdtJaljella", 10, !m_priceMode);
    CmbBoxAikaRyhma = new QComboBox(this);
    CmbBoxAikaRyhma->setObjectName(QStringLiteral("CmbBoxAikaRyhma"));
    EdtKayPvm = shell::MakeEdit(this, "EdtKayPvm", 10, true);
    EdtKayAika = shell::MakeEdit(this, "EdtKayAika", 10, true);
    EdtMuutettu = shell::MakeEdit(this, "EdtMuutettu", 20, true);
    EdtKayAika->setAccessibleName(QStringLiteral("Käyntiaika"));
    ChkBoxFinger = new QCheckBox(QStringLiteral("Sormenjälki"), this);
    ChkBoxFinger->setObjectName(QStringLiteral("ChkBoxFinger"));
    ChkBoxFinger->hide(); // no fingerprint readers here; the flag is kept as stored
    // The three extension buttons start disabled and captionless; readExtensionButtons sets them
    // up from parameters. Each one passes its index 0 to 2 to Kasvata.
    for (int i = 0; i < 3; ++i) {
        BtnJatka[i] = shell::MakeButton(this, qPrintable(QStringLiteral("BtnJatka0%1").arg(i + 1)), QString::number(i + 1), QString());
        BtnJatka[i]->setEnabled(false);
        connect(BtnJatka[i], &QPushButton::clicked, this, [this, i] { Kasvata(i); });
    }
    BBtnSavePaikka = shell::MakeButton(this, "BBtnSavePaikka", QStringLiteral("&Talleta"), QStringLiteral("Talleta|Talleta paikan tiedot."));
    BBtnPoistaPaikka = shell::MakeButton(this, "BBtnPoistaPaikka", QStringLiteral("&Poista"), QStringLiteral("Poista|Poista paikan oikeus."));
    BBtnSavePaikka->setAccessibleName(QStringLiteral("Talleta paikka"));
    BBtnPoistaPaikka->setAccessibleName(QStringLiteral("Poista paikka"));
    auto *bought = shell::MakeLabelFor(this, EdtKayntiLkm,
                                       m_priceMode ? context.Translate(QStringLiteral("MdiCUpdKortti.C01"), QStringLiteral("Hinta")) : QStringLiteral("Ostettu"));
    auto *used = shell::MakeLabelFor(this, EdtKaytyLkm, QStringLiteral("Käyty"));
    auto *form = new QFormLayout(this);
    form->addRow(shell::MakeLabelFor(this, CmbBoxPaikka, QStringLiteral("Paikka")), shell::MakeLine(this, {CmbBoxPaikka, StatusKoPa}));
    form->addRow(shell::MakeLabelFor(this, CmbBoxTyyppi, QStringLiteral("Tyyppi")), CmbBoxTyyppi);
    auto *dates = shell::MakeLine(this, {DEdtVoimAlkaen, shell::MakeLabelFor(this, DEdtVoimAsti, QStringLiteral("-")), DEdtVoimAsti});
    static_cast<QHBoxLayout *>(dates->layout())->addStretch(1);
    form->addRow(shell::MakeLabelFor(this, DEdtVoimAlkaen, QStringLiteral("Voimassa")), dates);
    form->addRow(bought, shell::MakeLine(this, {EdtKayntiLkm, used, EdtKaytyLkm, shell::MakeLabelFor(this, EdtJaljella, QStringLiteral("Jäljellä")), EdtJaljella}));
    if (m_priceMode) {
        used->hide(); // price mode keeps a remaining count only
        EdtKaytyLkm->hide();
    }
    form->addRow(shell::MakeLabelFor(this, CmbBoxAikaRyhma, QStringLiteral("Aikaryhmä")), CmbBoxAikaRyhma);
    form->addRow(shell::MakeLabelFor(this, EdtKayPvm, QStringLiteral("Käyty viimeksi")), shell::MakeLine(this, {EdtKayPvm, EdtKayAika}));
    form->addRow(shell::MakeLabelFor(this, EdtMuutettu, QStringLiteral("Muutettu")), EdtMuutettu);
    form->addRow(QString(), ChkBoxFinger);
    form->addRow(QString(), shell::MakeLine(this, {BtnJatka[0], BtnJatka[1], BtnJatka[2], BBtnSavePaikka, BBtnPoistaPaikka}));

    // Edits light the lamp; loading a place does not.
    connect(CmbBoxTyyppi, &QComboBox::activated, this, [this] {
        EnableTyyppi();
        setLit(true);
    });
    connect(CmbBoxAikaRyhma, &QComboBox::activated, this, [this] { setLit(true); });
    for (QLineEdit *e : {EdtKayntiLkm, EdtKaytyLkm, EdtJaljella})
        connect(e, &QLineEdit::textEdited, this, [this] { setLit(true); });
    // Counts are whole; in price mode the price has two decimals and the remaining count
    // may have run below zero.
    const shell::NumberForm count = shell::NumberForm::Count(10).within(0, static_cast<double>(MaxVisits(false)));
    shell::MakeNumberField(EdtKayntiLkm, m_priceMode ? shell::NumberForm::Picture(QStringLiteral("#######.##")) : count);
    shell::MakeNumberField(EdtKaytyLkm, count);
    // The remaining count may go down to the lowest 32-bit int, so a price-mode balance that has
    // run below zero still fits.
    shell::MakeNumberField(EdtJaljella, shell::NumberForm::Count(10).within(-2147483648.0, static_cast<double>(MaxVisits(true))));
    for (QLineEdit *e : {EdtKayntiLkm, EdtKaytyLkm}) {
        // Only the count mode derives the remaining count from the bought and used counts; in
        // price mode it is typed directly.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!m_priceMode)
                LaskeJaljella();
        });
    }
    for (QDateEdit *d : {DEdtVoimAlkaen, DEdtVoimAsti})
        connect(d, &QDateEdit::editingFinished, this, &TPlaceRightPanel::dateLeft);
    // The lamp stays lit if something else already lit it. Otherwise it follows the box: ticking a
    // loaded unticked flag lights it, and unticking it again turns it off.
    connect(ChkBoxFinger, &QCheckBox::clicked, this, [this] { setLit(ChkBoxFinger->isChecked() != m_loadedFinger || m_lit); });
    connect(CmbBoxPaikka, &QComboBox::activated, this, [this](int index) {
        // The guard covers an empty code list, where the combo index has no code.
        if (index < 0 || index >= m_placeCodes.size())
            return;
        // GetKoPa ends by turning the lamp off, so choosing another place drops the unsaved state
        // of the one shown.
        GetKoPa(m_placeCodes[index]);
        EnableTyyppi();
    });
    // Code lists come first; clear() and GetKoPaikat rely on the place names and codes loaded
    // here.
    loadCodeLists();
    readExtensionButtons();
}

void TPlaceRightPanel::loadCodeLists()
{
    const auto load = [&](const QString &table, QStringList &codes, QStringList &names, QStringList &third) {
        // Three columns are read: code, name and a third value, kept as parallel lists, so index i
        // means the same entry in each.
        const dialogs::TDBKoodisto list = ReadCodeList(m_context, this, table, QStringLiteral("Koodi"), 3);
        codes = list.RetVal0List;
        names = list.RetVal1List;
        third = list.RetVal2List;
    };
    QStringList timeNames, timeKinds;
    load(QStringLiteral("PANIMI"), m_placeCodes, m_placeNames, m_placeProducts);
    load(QStringLiteral("ARNIMI"), m_timeGroupCodes, timeNames, timeKinds);
    // Time groups of kind "A" are not chosen here.
    for (qsizetype i = timeKinds.size() - 1; i >= 0; --i) {
        if (timeKinds[i] == QLatin1String("A")) {
            m_timeGroupCodes.removeAt(i);
            timeNames.removeAt(i);
        }
    }
    CmbBoxAikaRyhma->addItems(timeNames);
}

void TPlaceRightPanel::readExtensionButtons()
{
    for (int i = 0; i < 3; ++i) {
        std::pair<QString, QString> definition;
        // A missing parameter or a failed guarded read leaves both texts empty.
        m_context.guarded(this, [&] { definition = store::ParamGet(m_context.database(), QStringLiteral("CrdBtn0%1").arg(i + 1)); });
        bool ok = false;
        // An empty or non-numeric second text gives no kind rather than 0.
        const int kind = definition.second.toInt(&ok);
        m_extButtons[i] = CardExtButton::read(i + 1, ok ? std::optional<int>(kind) : std::nullopt, definition.first);
        BtnJatka[i]->setText(m_extButtons[i].caption);
        // A button without a caption is still named, e.g. "Jatka 2" for the second.
        BtnJatka[i]->setAccessibleName(m_extButtons[i].caption.isEmpty() ? QStringLiteral("Jatka %1").arg(i + 1) : m_extButtons[i].caption);
        shell::SetHint(BtnJatka[i], m_extButtons[i].hint);
        BtnJatka[i]->setEnabled(m_extButtons[i].enabled);
        BtnJatka[i]->setVisible(m_extButtons[i].visible);
    }
}

void TPlaceRightPanel::setLit(bool lit)
{
    // m_lit is read by the finger box handler and by values(), so the lamp and the flag must
    // change together.
    m_lit = lit;
    StatusKoPa->setVisible(lit);
}

int TPlaceRightPanel::placeIndex() const
{
    const int at = CmbBoxPaikka->currentIndex();
    // Gives -1 when nothing is chosen or the index has no code, which the callers map to an empty
    // code or name.
    return at >= 0 && at < m_placeCodes.size() ? at : -1;
}

QString TPlaceRightPanel::selectedPlace() const
{
    // QList::value returns a default-constructed QString for -1, so no choice gives an empty code.
    return m_placeCodes.value(placeIndex());
}

QString TPlaceRightPanel::placeName(int index) const
{
    return m_placeNames.value(index);
}

QString TPlaceRightPanel::placeProduct() const
{
    return m_placeProducts.value(placeIndex());
}

QString TPlaceRightPanel::placeNameOf(const QString &code) const
{
    // Only the first five characters are looked up, so "ABCDEFG" finds the place coded "ABCDE"; an
    // unknown code is shown as itself, cut to 35 characters.
    const qsizetype at = m_placeCodes.indexOf(code.left(5));
    return at >= 0 ? m_placeNames.value(at) : code.left(35);
}

int TPlaceRightPanel::selectedType() const
{
    return CmbBoxTyyppi->currentIndex();
}

void TPlaceRightPanel::clear()
{
    const auto &d = m_context.settings.Defaults;
    // m_shown holds the stored texts of the right on show, or nothing when none is loaded.
    m_shown.reset();
    for (QLineEdit *e : {EdtKayPvm, EdtKayAika, EdtMuutettu})
        e->clear();
    CmbBoxPaikka->clear();
    // The combo is refilled with plain names, so stars from an earlier card are dropped.
    for (const QString &name : std::as_const(m_placeNames))
        CmbBoxPaikka->addItem(name);
    choose(CmbBoxPaikka, d.Place);
    choose(CmbBoxTyyppi, d.CardType);
    choose(CmbBoxAikaRyhma, d.TimeGroup);
    shell::ClearDay(DEdtVoimAlkaen);
    shell::ClearDay(DEdtVoimAsti);
    // The loaded days are reset to empty, so dateLeft compares any typed day with nothing.
    m_loadedFrom = m_loadedUntil = QDate();
    m_keepFrom = m_keepUntil = false;
    setCount(EdtKayntiLkm, QString(), m_priceMode ? 10 : 5);
    setCount(EdtKaytyLkm, QStringLiteral("0"), 5);
    setCount(EdtJaljella, QStringLiteral("0"), 10);
    ChkBoxFinger->setChecked(false);
    m_loadedFinger = false;
    EnableTyyppi();
    BBtnSavePaikka->setEnabled(false);
    BBtnPoistaPaikka->setEnabled(false);
    setLit(false);
}

void TPlaceRightPanel::GetKoPaikat(const QString &preferredPlace, bool keepChoiceWithoutRights)
{
    const QString card = shortCode ? shortCode() : QString();
    // The current choice is taken before clear() resets it, so it can be restored when no place
    // has a right.
    const int chosen = CmbBoxPaikka->currentIndex();
    CmbBoxPaikka->clear();
    int remembered = -1;
    auto &c = m_context;
    for (int i = 0; i < m_placeCodes.size(); ++i) {
        bool has = false;
        // One lookup per place; a failed lookup counts as no right.
        c.guarded(this, [&] { has = store::FindRegisterRow(c.database(), kRights, kByRight, {card, m_placeCodes[i]}).has_value(); });
        CmbBoxPaikka->addItem(has ? m_placeNames[i] + kStar : m_placeNames[i]);
        // The first place with a right is taken unless the preferred place also has one. With
        // rights at B and D, preferring D gives D, while preferring C gives B.
        if (has && (remembered < 0 || m_placeCodes[i] == preferredPlace))
            remembered = i;
    }
    // With no right anywhere, GetKoPa is not called, so the fields keep what they showed; only the
    // lamp goes off.
    if (remembered < 0) {
        CmbBoxPaikka->setCurrentIndex(keepChoiceWithoutRights ? chosen : CmbBoxPaikka->count() > 0 ? 0 : -1);
        setLit(false);
    } else {
        CmbBoxPaikka->setCurrentIndex(remembered);
        GetKoPa(m_placeCodes[remembered]);
    }
    EnableTyyppi();
}

void TPlaceRightPanel::GetKoPa(const QString &place)
{
    const QString card = shortCode ? shortCode() : QString();
    // With no card or no place nothing changes, the lamp included.
    if (card.isEmpty() || place.isEmpty())
        return;
    auto &c = m_context;
    const auto &d = c.settings.Defaults;
    std::optional<store::RegisterRow> right;
    // A failed lookup returns here as well, leaving the fields untouched.
    if (!c.guarded(this, [&] { right = store::FindRegisterRow(c.database(), kRights, kByRight, {card, place}); }))
        return;
    if (right) {
        const store::TableDef &t = *store::FindTable(kRights);
        // Looks a value up by its field name in the KORTTIPA definition, so the code does not
        // depend on column positions.
        const auto v = [&](const char *field) { return right->values.value(t.fieldIndex(QString::fromLatin1(field))); };
        m_shown = right->texts;
        // A null type falls back to the default type of the settings.
        choose(CmbBoxTyyppi, v("Tyyppi").isNull() ? d.CardType : v("Tyyppi").toInt());
        // A stored day that cannot be read is said and shown empty; it stays as stored
        // unless the desk types a day over it.
        const QString where = card + QLatin1Char('/') + place + QStringLiteral("). ");
        // Returns the day to compare edits with. A stored day outside the field's range sets keep,
        // shows empty and returns an invalid date, so dateLeft sees no change while the field
        // stays empty, and values() reports the day as kept.
        const auto loadDay = [&](QDateEdit *field, const QVariant &stored, const QString &key, const QString &text, bool &keep) {
            const QDate day = stored.toDate();
            const bool unreadable = !stored.isNull() && !day.isValid();
            // A day the field cannot show (the zero day of older programs) is kept as well.
            keep = unreadable || (day.isValid() && (day < field->minimumDate() || day > field->maximumDate()));
            shell::SetDay(field, keep ? QDate() : day);
            if (unreadable)
                c.messages().information(this, c.Translate(key, text) + where + QStringLiteral("Tallennettu päivämäärä ei ole luettavissa."));
            return keep ? QDate() : day;
        };
        m_loadedFrom = loadDay(DEdtVoimAlkaen, v("VoimAlkaen"), QStringLiteral("MdiCUpdKortti.C04"), QStringLiteral("Virheellinen alkupäivämäärä ("),
                               m_keepFrom);
        m_loadedUntil = loadDay(DEdtVoimAsti, v("VoimAsti"), QStringLiteral("MdiCUpdKortti.C05"), QStringLiteral("Virheellinen loppupäivämäärä ("),
                                m_keepUntil);
        // In price mode the remaining count is KayntiLkm minus KaytyLkm: 10 and 12 show "-2".
        if (m_priceMode)
            setCount(EdtJaljella, QString::number(v("KayntiLkm").toLongLong() - v("KaytyLkm").toLongLong()), 10);
        else
            setCount(EdtKayntiLkm, v("KayntiLkm").isNull() ? QString() : QString::number(v("KayntiLkm").toLongLong()), 5);
        // A null KaytyLkm shows "0", since toLongLong of a null value is 0, while a null KayntiLkm
        // shows an empty field.
        setCount(EdtKaytyLkm, QString::number(v("KaytyLkm").toLongLong()), 5);
        // A code missing from the list, such as one of kind "A" removed at loading, selects the
        // default time group.
        const qsizetype group = m_timeGroupCodes.indexOf(v("AikaRyhma").toString());
        choose(CmbBoxAikaRyhma, group >= 0 ? static_cast<int>(group) : d.TimeGroup);
        EdtKayPvm->setText(v("KayPvm").toDate().isValid() ? v("KayPvm").toDate().toString(QStringLiteral("d.M.yyyy")) : QString());
        EdtKayAika->setText(v("KayAika").toTime().isValid() ? v("KayAika").toTime().toString(QStringLiteral("hh:mm:ss")) : QString());
        const QDate changed = v("Muutettu").toDate();
        EdtMuutettu->setText(changed.isValid() ? changed.toString(QStringLiteral("d.M.yyyy")) + QLatin1Char(' ')
                                                     + v("MuutettuAika").toTime().toString(QStringLiteral("hh:mm:ss"))
                                               : QString());
        // Only a stored 1 ticks the box; the loaded state is kept for the finger box handler's
        // comparison.
        ChkBoxFinger->setChecked(v("Sormi").toInt() == 1);
        m_loadedFinger = ChkBoxFinger->isChecked();
        // Recomputes the remaining field from the counts just set, using the same rule as a typed
        // edit.
        LaskeJaljella();
    } else {
        // No right is stored for this place: every field gets its default, and the change time
        // shows the present moment.
        m_shown.reset();
        m_keepFrom = m_keepUntil = false;
        choose(CmbBoxTyyppi, d.CardType);
        shell::ClearDay(DEdtVoimAlkaen);
        shell::ClearDay(DEdtVoimAsti);
        setCount(EdtKayntiLkm, QString(), m_priceMode ? 10 : 5);
        setCount(EdtKaytyLkm, QStringLiteral("0"), 5);
        choose(CmbBoxAikaRyhma, d.TimeGroup);
        EdtKayPvm->clear();
        EdtKayAika->clear();
        setCount(EdtJaljella, QStringLiteral("0"), 10);
        const QDateTime now = QDateTime::currentDateTime();
        EdtMuutettu->setText(now.date().toString(QStringLiteral("d.M.yyyy")) + QLatin1Char(' ') + now.time().toString(QStringLiteral("hh:mm:ss")));
        ChkBoxFinger->setChecked(false);
    }
    // Filling the fields from code does not count as an edit, so the lamp always ends off here.
    setLit(false);
}

void TPlaceRightPanel::EnableTyyppi()
{
    // When no field set is given for the type, the fields keep their enabled states and only the
    // visit button is allowed.
    const auto fields = FieldsForType(selectedType(), m_priceMode);
    if (!fields) {
        Q_EMIT visitButtonAllowed(true);
        return;
    }
    DEdtVoimAlkaen->setEnabled(fields->dates);
    DEdtVoimAsti->setEnabled(fields->dates);
    CmbBoxAikaRyhma->setEnabled(fields->dates);
    EdtKayntiLkm->setEnabled(fields->bought);
    EdtKaytyLkm->setEnabled(fields->used);
    // The remaining field keeps its enabled state when the set leaves it unspecified.
    if (fields->remaining)
        EdtJaljella->setEnabled(*fields->remaining);
    for (int i = 0; i < 3; ++i) {
        // Only buttons of the Visits kind follow the type; other kinds keep the state read from
        // their parameter.
        if (m_extButtons[i].kind == CardExtButton::Visits)
            BtnJatka[i]->setEnabled(fields->visitButtons && m_extButtons[i].enabled);
    }
    Q_EMIT visitButtonAllowed(fields->visitedButton);
}

void TPlaceRightPanel::LaskeJaljella()
{
    // The remaining text is passed in too, so the helper can return it in cases where it is not
    // derived.
    EdtJaljella->setText(RemainingVisits(selectedType(), m_priceMode, EdtKayntiLkm->text(), EdtKaytyLkm->text(), EdtJaljella->text()));
}

void TPlaceRightPanel::dateLeft()
{
    // Text in either field that is no day always lights the lamp. Otherwise empty fields count as
    // invalid dates and are compared with the loaded days, which are also invalid when empty.
    const bool unreadable = !shell::UnreadableDay(DEdtVoimAlkaen).isEmpty() || !shell::UnreadableDay(DEdtVoimAsti).isEmpty();
    const QDate from = shell::IsEmptyDay(DEdtVoimAlkaen) ? QDate() : DEdtVoimAlkaen->date();
    const QDate until = shell::IsEmptyDay(DEdtVoimAsti) ? QDate() : DEdtVoimAsti->date();
    if (unreadable || from != m_loadedFrom || until != m_loadedUntil)
        setLit(true);
}

RightValues TPlaceRightPanel::visitValues()
{
    // Throws ConversionError for a field that is no day; Kasvata catches it.
    return {dayOf(DEdtVoimAlkaen, kFromLabel), dayOf(DEdtVoimAsti, kUntilLabel), EdtKayntiLkm->text(), EdtKaytyLkm->text(), EdtJaljella->text()};
}

void TPlaceRightPanel::showVisit(const RightValues &after)
{
    // Shows counts changed outside the panel and marks them as not yet saved.
    EdtKaytyLkm->setText(after.used);
    EdtJaljella->setText(after.remaining);
    setLit(true);
}

void TPlaceRightPanel::Kasvata(int button)
{
    if (button < 0 || button > 2)
        return;
    RightValues right;
    try {
        right = visitValues();
    } catch (const ConversionError &e) {
        m_context.messages().information(this, e.message());
        return;
    }
    // Kept so that only the values Extend really changed are written back and light the lamp.
    const RightValues before = right;
    // Extend changes right in place and returns a non-empty text when it refuses, leaving the
    // fields untouched.
    const QString refused = Extend(right, m_extButtons[button], selectedType(), m_priceMode, QDate::currentDate(), m_context.Texts());
    if (!refused.isEmpty()) {
        m_context.messages().information(this, refused);
        return;
    }
    // Days are written only when changed, so an empty field holding a kept day is not overwritten.
    if (right.validFrom != before.validFrom)
        shell::SetDay(DEdtVoimAlkaen, right.validFrom);
    if (right.validUntil != before.validUntil)
        shell::SetDay(DEdtVoimAsti, right.validUntil);
    EdtKayntiLkm->setText(right.bought);
    EdtKaytyLkm->setText(right.used);
    EdtJaljella->setText(right.remaining);
    // An extension that changes nothing leaves the lamp as it was.
    if (right.validFrom != before.validFrom || right.validUntil != before.validUntil || right.bought != before.bought
        || right.used != before.used || right.remaining != before.remaining)
        setLit(true);
    // Other kinds move focus to the end date, where the desk is likely to check the new day.
    if (m_extButtons[button].kind != CardExtButton::Visits)
        DEdtVoimAsti->setFocus();
}

PlaceRightValues TPlaceRightPanel::values()
{
    // Throws ConversionError for a bad day, a bad count or a missing time group; fields not read
    // in the current mode keep their PlaceRightValues defaults.
    const int timeAt = CmbBoxAikaRyhma->currentIndex();
    PlaceRightValues r;
    r.place = selectedPlace();
    r.type = selectedType();
    r.validFrom = dayOf(DEdtVoimAlkaen, kFromLabel);
    r.validUntil = dayOf(DEdtVoimAsti, kUntilLabel);
    r.keepValidFrom = m_keepFrom;
    r.keepValidUntil = m_keepUntil;
    if (m_priceMode) {
        r.remaining = ReadCount(EdtJaljella->text(), QStringLiteral("Jäljellä"), MaxVisits(true), m_context.Texts());
        // An empty price field gives 0.
        r.price = shell::NumberOf(EdtKayntiLkm).value_or(0.0);
    } else {
        r.bought = ReadCount(EdtKayntiLkm->text(), QStringLiteral("Ostettu"), kMostCount, m_context.Texts());
        r.used = ReadCount(EdtKaytyLkm->text(), QStringLiteral("Käyty"), kMostCount, m_context.Texts());
    }
    // No chosen time group gives an empty code.
    r.timeGroup = timeAt >= 0 ? m_timeGroupCodes.value(timeAt) : QString();
    // Every stored right has its time group: said here, not by the database.
    if (r.timeGroup.isEmpty() && m_lit && r.type != NotInUse) {
        CmbBoxAikaRyhma->setFocus();
        throw ConversionError(m_context.Translate(QStringLiteral("MdiCUpdKortti.C31"), QStringLiteral("Aikaryhmä: valitse oikeuden aikaryhmä.")));
    }
    r.fingerprint = ChkBoxFinger->isChecked();
    return r;
}

void TPlaceRightPanel::showStored(const std::optional<QStringList> &stored)
{
    // GetKoPa below sets m_shown again from the database for a valid place; this assignment
    // remains only when no place is chosen.
    m_shown = stored;
    const int at = placeIndex();
    // The star is added only once, however many times the right is saved.
    if (at >= 0 && !CmbBoxPaikka->itemText(at).endsWith(kStar))
        CmbBoxPaikka->setItemText(at, m_placeNames.value(at) + kStar);
    if (at >= 0)
        GetKoPa(m_placeCodes[at]); // as stored, its change time too
}

} // namespace vadov::cards
