/*
 * Builds a window of ten rows, each with a caption field and a product-group list. Each list is
 * filled from the KASRYHMA code table, and the current choices are taken from the workstation's
 * settings. On saving, each row is written both to the settings file and to the in-memory
 * settings. The constructor lays out the widgets, runs FormCreate, then loads one TDBKoodisto per
 * row. BBtnTalletaClick reads a row's list by index, so list positions must stay in step with the
 * codes that row's TDBKoodisto returned.
 */
#include "ryhmapainikkeet.h"

#include "dialogs/koodisto.h"
#include "shell/hints.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vadov::till {

TMdiCUpdRyhmaPainikkeet::TMdiCUpdRyhmaPainikkeet(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCUpdRyhmaPainikkeet"), parent)
{
    setObjectName(QStringLiteral("MdiCUpdRyhmaPainikkeet"));
    setWindowTitle(QStringLiteral("Kassakuitin tuoteryhmien pikapainikkeiden määritys"));
    auto *grid = new QGridLayout(this);
    auto *nameHeading = new QLabel(QStringLiteral("Painikkeen nimi"), this);
    nameHeading->setObjectName(QStringLiteral("LabNimi"));
    auto *groupHeading = new QLabel(QStringLiteral("Painikkeen tuoteryhmä"), this);
    groupHeading->setObjectName(QStringLiteral("LabRyhma"));
    grid->addWidget(nameHeading, 0, 1);
    grid->addWidget(groupHeading, 0, 2);
    // Grid rows 1 to 10 hold the slots, with headings in row 0 and the buttons in row 11, so the
    // count 10 must match the arrays and the button row.
    for (int i = 0; i < 10; ++i) {
        auto *number = new QLabel(QStringLiteral("#%1").arg(i + 1), this);
        number->setObjectName(QStringLiteral("LabNo%1").arg(i + 1));
        EdtNimi[i] = new QLineEdit(this);
        EdtNimi[i]->setObjectName(QStringLiteral("EdtNimi%1").arg(i + 1));
        EdtNimi[i]->setMaxLength(10);
        // The validator refuses '#', the separator between caption and group in the saved setting;
        // with setMaxLength(10) a caption is at most ten characters.
        EdtNimi[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^#]*")), EdtNimi[i]));
        number->setBuddy(EdtNimi[i]);
        EdtNimi[i]->setAccessibleName(QStringLiteral("Painikkeen %1 nimi").arg(i + 1));
        CmbBoxRyhma[i] = new QComboBox(this);
        CmbBoxRyhma[i]->setObjectName(QStringLiteral("CmbBoxRyhma%1").arg(i + 1));
        CmbBoxRyhma[i]->setEditable(false);
        CmbBoxRyhma[i]->setMinimumWidth(220);
        shell::SetHint(CmbBoxRyhma[i], QStringLiteral("Ryhmä"));
        CmbBoxRyhma[i]->setAccessibleName(QStringLiteral("Painikkeen %1 tuoteryhmä").arg(i + 1));
        grid->addWidget(number, i + 1, 0);
        grid->addWidget(EdtNimi[i], i + 1, 1);
        grid->addWidget(CmbBoxRyhma[i], i + 1, 2);
    }
    BBtnTalleta = new QPushButton(QStringLiteral("&Talleta"), this);
    BBtnTalleta->setObjectName(QStringLiteral("BBtnTalleta"));
    shell::SetHint(BBtnTalleta, QStringLiteral("Talleta."));
    BBtnSulje = new QPushButton(QStringLiteral("&Sulje"), this);
    BBtnSulje->setObjectName(QStringLiteral("BBtnSulje"));
    shell::SetHint(BBtnSulje, QStringLiteral("Sulje ikkuna."));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBtnTalleta);
    buttons->addWidget(BBtnSulje);
    grid->addLayout(buttons, 11, 0, 1, 3);
    connect(BBtnTalleta, &QPushButton::clicked, this, &TMdiCUpdRyhmaPainikkeet::BBtnTalletaClick);
    connect(BBtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    // Called once every widget exists, before the group lists are filled and the saved choices
    // shown.
    FormCreate();

    for (int i = 0; i < 10; ++i) {
        m_codes[i] = new dialogs::TDBKoodisto;
        m_codes[i]->Database = &context.database();
        m_codes[i]->TableName = QStringLiteral("KASRYHMA");
        m_codes[i]->IndexFieldNames = QStringLiteral("RNimi;RKoodi");
        m_codes[i]->Execute();
        // The list shows RetVal1List while the setting holds the matching entry of RetVal0List;
        // both are read by the same index.
        CmbBoxRyhma[i]->addItems(m_codes[i]->RetVal1List);
        CmbBoxRyhma[i]->setCurrentIndex(-1);
        const CashGroupButton &slot = context.settings.Defaults.CashGroups[i];
        if (!slot.Caption.isEmpty()) {
            // A stored group missing from the code list gives indexOf -1, so the list stays
            // unselected while the caption still shows.
            CmbBoxRyhma[i]->setCurrentIndex(static_cast<int>(m_codes[i]->RetVal0List.indexOf(slot.Group)));
            EdtNimi[i]->setText(slot.Caption);
        }
    }
}

TMdiCUpdRyhmaPainikkeet::~TMdiCUpdRyhmaPainikkeet()
{
    // Each TDBKoodisto was made with new in the constructor, without a parent to delete it.
    for (dialogs::TDBKoodisto *codes : m_codes)
        delete codes;
}

void TMdiCUpdRyhmaPainikkeet::BBtnTalletaClick()
{
    for (int i = 0; i < 10; ++i) {
        const QString key = QStringLiteral("CashGroup%1").arg(i + 1);
        const int chosen = CmbBoxRyhma[i]->currentIndex();
        // The setting keeps caption and group apart by the first "#": a caption cannot hold one.
        const QString name = EdtNimi[i]->text().remove(QLatin1Char('#'));
        CashGroupButton &slot = context().settings.Defaults.CashGroups[i];
        // A row is kept only with a caption, a chosen group and a group text other than "EI
        // RYHMÄÄ" (compared upper-cased); any other row is cleared.
        if (!name.isEmpty() && chosen >= 0 && CmbBoxRyhma[i]->currentText().toUpper() != QStringLiteral("EI RYHMÄÄ")) {
            const QString code = m_codes[i]->RetVal0List.value(chosen);
            // Written as caption#code, e.g. caption "Leipä" with code "12" gives "Leipä#12".
            context().WriteIni(QStringLiteral("Defaults"), key, name + QLatin1Char('#') + code);
            // The in-memory slot cuts caption and code to ten characters each, while the written
            // setting keeps the code whole.
            slot = {name.left(10), code.left(10)};
        } else {
            // A cleared slot is written as " # " and emptied in memory, so the constructor later
            // finds no caption for it.
            context().WriteIni(QStringLiteral("Defaults"), key, QStringLiteral(" # "));
            slot = {};
        }
    }
    closeWindow();
}

} // namespace vadov::till
