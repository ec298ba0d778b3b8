#pragma once

#include "cardsave.h"
#include "placerights.h"

#include <QGroupBox>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::cards {

// The place half of the card page: the places of the facility, the card's right at the one
// chosen (its type, days, counts and time group), the extension buttons, and the row as it
// was loaded, against which a save checks the stored one.
class TPlaceRightPanel : public QGroupBox {
    Q_OBJECT

public:
    TPlaceRightPanel(shell::WorkstationContext &context, QWidget *parent);

    QComboBox *CmbBoxPaikka, *CmbBoxTyyppi, *CmbBoxAikaRyhma;
    QDateEdit *DEdtVoimAlkaen, *DEdtVoimAsti;
    QLineEdit *EdtKayntiLkm, *EdtKaytyLkm, *EdtJaljella, *EdtKayPvm, *EdtKayAika, *EdtMuutettu;
    QCheckBox *ChkBoxFinger;
    std::array<QPushButton *, 3> BtnJatka;
    QPushButton *BBtnSavePaikka, *BBtnPoistaPaikka;
    QLabel *StatusKoPa; // the change lamp of the right

    // The card whose rights are shown: its short code as the card page has it now.
    std::function<QString()> shortCode;

    // The place, type and time group the workstation starts with; an empty right.
    void clear();
    // Marks each place where the card has a right and loads the preferred one, or the first
    // with a right. `keepChoiceWithoutRights`: a new card keeps the place chosen when it has none.
    void GetKoPaikat(const QString &preferredPlace, bool keepChoiceWithoutRights = false);
    void GetKoPa(const QString &place);
    void EnableTyyppi();
    void LaskeJaljella();
    void Kasvata(int button);

    // The right as the panel shows it; ConversionError for what cannot be read.
    PlaceRightValues values();
    // The days and counts a visit goes by; ConversionError for a day that cannot be read.
    RightValues visitValues();
    // The counts after a visit.
    void showVisit(const RightValues &after);
    // The right chosen was stored: the place list says so, and it is shown as stored.
    void showStored(const std::optional<QStringList> &stored);

    int placeIndex() const;
    QString selectedPlace() const;
    QString placeName(int index) const;
    QString placeProduct() const; // the product whose price a balance use at the place takes
    // The name of a place by its code; the code itself for a place no longer listed.
    QString placeNameOf(const QString &code) const;
    int selectedType() const;
    bool lit() const { return m_lit; }
    void setLit(bool lit);
    const std::optional<QStringList> &shown() const { return m_shown; }

Q_SIGNALS:
    // The type's rule for "Käyty" (off for a balance card).
    void visitButtonAllowed(bool allowed);

private:
    void loadCodeLists();
    void readExtensionButtons();
    void dateLeft();

    shell::WorkstationContext &m_context;
    bool m_priceMode;
    QStringList m_placeCodes, m_placeNames, m_placeProducts, m_timeGroupCodes;
    std::array<CardExtButton, 3> m_extButtons;
    std::optional<QStringList> m_shown; // the right as loaded or last saved
    QDate m_loadedFrom, m_loadedUntil;
    bool m_keepFrom = false, m_keepUntil = false; // stored days that could not be shown
    bool m_loadedFinger = false;
    bool m_lit = false;
};

} // namespace vadov::cards
