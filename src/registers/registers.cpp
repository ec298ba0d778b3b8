/*
 * Defines three small register windows on the shared register base, for the KASALV, KASRYHMA and
 * KASTUOTE tables, and gives the window registry a factory for each child window kind. Each
 * constructor adds the key and the data fields bound to their columns, names the first data field,
 * sets the search dialog's table, columns and indexes, and calls finishCreate once all of these
 * are set. Each deleteQuestion joins a translated prefix with the key and name shown.
 * TMdiCUpdTuote also filters events: leaving the short code searches by the typed key, and Enter
 * in the barcode field moves on to the price instead of saving.
 */
#include "registers.h"

#include "company.h"
#include "currencies.h"
#include "sellers.h"
#include "users.h"

#include "dialogs/calculator.h"
#include "dialogs/lookup.h"
#include "shell/defaultbutton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vadov::registers {

TMdiCUpdAlv::TMdiCUpdAlv(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMdiCUpdAlv"), QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"), parent)
{
    setObjectName(QStringLiteral("MdiCUpdAlv"));
    setWindowTitle(QStringLiteral("ALV-Koodin päivitys"));
    EdtKoodi = addKey("EdtKoodi", QStringLiteral("Koodi"));
    EdtSelite = addText("EdtSelite", QStringLiteral("Selite"), QStringLiteral("AlvSelite"));
    // Two decimals, an empty field stores 0, and the explicit picture (seven digits and two
    // decimals) is narrower than the nine-digit default a number field gets when its window gives
    // no form.
    EdtProsentti = addNumber("EdtProsentti", QStringLiteral("Prosentti"), QStringLiteral("AlvPros"), 2, 0.0,
                             shell::NumberForm::Picture(QStringLiteral("#######.##")));
    setFirstDataField(EdtSelite);
    Lookup->TableName = QStringLiteral("KASALV");
    Lookup->FormCaption = QStringLiteral("Alv-koodit");
    Lookup->LookupDisplay = QStringLiteral("AlvKoodi;AlvSelite");
    Lookup->LookupField = QStringLiteral("AlvKoodi");
    Lookup->Headers = {QStringLiteral("Koodi"), QStringLiteral("Selite")};
    Lookup->RGNameList = {QStringLiteral("Koodi")};
    Lookup->IndexList = {QStringLiteral("AlvKoodi")};
    finishCreate();
}

QString TMdiCUpdAlv::deleteQuestion() const
{
    // Example: key "24" and selite "X" give the translated prefix followed by "24 / X ?".
    return context().Translate(QStringLiteral("MdiCUpdAlv.C01"), QStringLiteral("Poistetaanko alv-koodi|")) + EdtKoodi->text()
        + QStringLiteral(" / ") + EdtSelite->text() + QStringLiteral(" ?");
}

TMdiCUpdRyhma::TMdiCUpdRyhma(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMdiCUpdRyhma"), QStringLiteral("KASRYHMA"), QStringLiteral("RKoodi"), parent)
{
    setObjectName(QStringLiteral("MdiCUpdRyhma"));
    setWindowTitle(QStringLiteral("Ryhmärekisterin päivitys"));
    EdtKoodi = addKey("EdtKoodi", QStringLiteral("Ryhmän koodi"));
    EdtNimi = addText("EdtNimi", QStringLiteral("Lyhythaku"), QStringLiteral("RNimi"));
    setFirstDataField(EdtNimi);
    Lookup->TableName = QStringLiteral("KASRYHMA");
    Lookup->FormCaption = QStringLiteral("Ryhmän valinta");
    Lookup->LookupDisplay = QStringLiteral("RKoodi;RNimi");
    Lookup->LookupField = QStringLiteral("RKoodi");
    Lookup->Headers = {QStringLiteral("Koodi"), QStringLiteral("Nimi")};
    Lookup->RGNameList = {QStringLiteral("Koodi"), QStringLiteral("Nimi")};
    Lookup->IndexList = {QStringLiteral("RKoodi"), QStringLiteral("RNimi;Rkoodi")};
    finishCreate();
}

QString TMdiCUpdRyhma::deleteQuestion() const
{
    return context().Translate(QStringLiteral("MdiCUpdRyhma.C01"), QStringLiteral("Poistetaanko ryhmä |")) + EdtKoodi->text()
        + QStringLiteral(" / ") + EdtNimi->text() + QStringLiteral(" ?");
}

TMdiCUpdTuote::TMdiCUpdTuote(shell::WorkstationContext &context, QWidget *parent)
    : TRegisterWindow(context, QStringLiteral("TMdiCUpdTuote"), QStringLiteral("KASTUOTE"), QStringLiteral("TNimi"), parent)
{
    setObjectName(QStringLiteral("MdiCUpdTuote"));
    setWindowTitle(QStringLiteral("Tuoterekisterin päivitys"));
    EdtTuote = addKey("EdtTuote", QStringLiteral("Tuote"));
    // The short code takes at most five characters.
    EdtLyhythaku = addText("EdtLyhythaku", QStringLiteral("Lyhythaku"), QStringLiteral("TKoodi"), 5);
    EdtViivakoodi = addText("EdtViivakoodi", QStringLiteral("Viivakoodi"), QStringLiteral("TViivakoodi"));
    EdtHinta = addNumber("EdtHinta", QStringLiteral("Hinta"), QStringLiteral("THinta"), 2);
    // A calculator button placed beside the price field edits EdtHinta.
    addBeside(EdtHinta, new dialogs::CalculatorButton(EdtHinta, this));
    // Choices come from KASALV's AlvKoodi values, with the workstation's default code given as the
    // last argument.
    CBAlv = addCodes("CBAlv", QStringLiteral("Alv-koodi"), QStringLiteral("TAlvKo"), QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"),
                     context.settings.Defaults.AlvCode);
    // Position 0 or 1 is what is stored for this column.
    CBYritys = addPositions("CBYritys", QStringLiteral("Yritys osallistuu"), QStringLiteral("TYriOsallistuu"),
                            {QStringLiteral("Ei"), QStringLiteral("Kyllä")});
    CBRyhma = addCodes("CBRyhma", QStringLiteral("Ryhmä"), QStringLiteral("TRyhma"), QStringLiteral("KASRYHMA"), QStringLiteral("RNimi;RKoodi"));
    auto *cardHeading = new QLabel(QStringLiteral("Kortin tiedot:"), this);
    cardHeading->setObjectName(QStringLiteral("LabKortinTiedot"));
    form()->addRow(cardHeading);
    EdtMaara = addNumber("EdtMaara", QStringLiteral("Määrä"), QStringLiteral("TMaara"), 0);
    EdtAika = addNumber("EdtAika", QStringLiteral("Aika (päivää)"), QStringLiteral("TAika"), 0);
    EdtMaara->setMaxLength(10);
    EdtAika->setMaxLength(10);
    setFirstDataField(EdtViivakoodi);
    setConstants({{QStringLiteral("TTyyppi"), 0}});
    // Leaving the short code searches by the name typed, as leaving the name does.
    EdtLyhythaku->installEventFilter(this);
    // The filter also watches the barcode field, so the Enter key and the default button can be
    // handled at 737.
    EdtViivakoodi->installEventFilter(this);
    Lookup->TableName = QStringLiteral("KASTUOTE");
    Lookup->FormCaption = QStringLiteral("Tuotteen valinta");
    Lookup->FormWidth = 600;
    Lookup->LookupDisplay = QStringLiteral("TNimi;TKoodi;TViivakoodi");
    Lookup->LookupField = QStringLiteral("TNimi");
    Lookup->Headers = {QStringLiteral("Tuote"), QStringLiteral("Koodi"), QStringLiteral("Viivakoodi")};
    Lookup->RGNameList = {QStringLiteral("Tuote")};
    Lookup->IndexList = {QStringLiteral("TNimi")};
    finishCreate();
}

bool TMdiCUpdTuote::eventFilter(QObject *watched, QEvent *event)
{
    // Searches only when no row has been found yet and the key is not blank.
    if (watched == EdtLyhythaku && event->type() == QEvent::FocusOut && !Found() && !EdtTuote->text().trimmed().isEmpty())
        Haku(EdtTuote->text());
    if (watched == EdtViivakoodi) {
        // A scanner ends the barcode with Enter: it moves on to the price instead of saving.
        if (event->type() == QEvent::FocusIn)
            shell::SetDefaultButton(this, nullptr);
        else if (event->type() == QEvent::FocusOut)
            shell::SetDefaultButton(this, BtnTalleta->isEnabled() ? BtnTalleta : BtnHaku); // as it was before
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Consuming the key keeps Enter from reaching the default button or the base
                // filter.
                EdtHinta->setFocus();
                return true;
            }
        }
    }
    // Every other event, and every other watched object, goes on to the base window's filter.
    return TRegisterWindow::eventFilter(watched, event);
}

QString TMdiCUpdTuote::deleteQuestion() const
{
    return context().Translate(QStringLiteral("MdiCUpdTuote.C01"), QStringLiteral("Poistetaanko tuote |")) + EdtTuote->text()
        + QStringLiteral(" ?");
}

void RegisterWindows(shell::WindowRegistry &registry)
{
    // Each child kind maps to a factory that builds its window with the given context and no
    // parent.
    registry.add(shell::ChildKind::Alv, [](shell::WorkstationContext &c) { return new TMdiCUpdAlv(c); });
    registry.add(shell::ChildKind::Ryhma, [](shell::WorkstationContext &c) { return new TMdiCUpdRyhma(c); });
    registry.add(shell::ChildKind::Tuote, [](shell::WorkstationContext &c) { return new TMdiCUpdTuote(c); });
    registry.add(shell::ChildKind::UpdUsr, [](shell::WorkstationContext &c) { return new TMdiCUpdUsr(c); });
    registry.add(shell::ChildKind::Perustiedot, [](shell::WorkstationContext &c) { return new TMDICUpdYritys(c); });
    registry.add(shell::ChildKind::Myyjat, [](shell::WorkstationContext &c) { return new TMdiCUpdMyyjat(c); });
    registry.add(shell::ChildKind::Valuutat, [](shell::WorkstationContext &c) { return new TMDICUpdValuutat(c); });
}

} // namespace vadov::registers
