/*
 * A child window for choosing the language. The combo box lists four languages in the order of
 * kCodes, so an item's index maps straight to its code and back. On OK the chosen code goes into
 * the in-memory defaults and into the ini file, and the window closes.
 */
#include "kieli.h"

#include "defaultbutton.h"
#include "hints.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vadov::shell {

namespace {
const char *const kCodes[] = {"FIN", "SWE", "ENG", "SPA"};
}

QString TMdiCKieli::CodeOfItem(int index)
{
    // Index -1 (nothing selected) or any other index outside 0..3 gives an empty code, which
    // BtnOKClick does not save.
    return index >= 0 && index < 4 ? QString::fromLatin1(kCodes[index]) : QString();
}

int TMdiCKieli::ItemOfCode(const QString &code)
{
    for (int i = 0; i < 4; ++i) {
        if (code.compare(QLatin1String(kCodes[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    // An unknown or empty code selects the first item, "FIN".
    return 0;
}

TMdiCKieli::TMdiCKieli(WorkstationContext &context, QWidget *parent) : ChildWindow(context, QStringLiteral("TMdiCKieli"), parent)
{
    setObjectName(QStringLiteral("MdiCKieli"));
    setWindowTitle(QStringLiteral("Language"));
    auto *label = new QLabel(QStringLiteral("Kieli"), this);
    label->setObjectName(QStringLiteral("Label1"));
    CBoxKieli = new QComboBox(this);
    CBoxKieli->setObjectName(QStringLiteral("CBoxKieli"));
    SetHint(CBoxKieli, QStringLiteral("|Valitse ohjelman käyttämä kieli."));
    label->setBuddy(CBoxKieli);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    SetDefaultButton(this, BtnOK);
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(CBoxKieli, 0, 1);
    layout->addWidget(BtnOK, 1, 1, Qt::AlignRight);
    connect(BtnOK, &QPushButton::clicked, this, &TMdiCKieli::BtnOKClick);

    FormCreate();
    // The items must exist before the current index is set, and their order must match kCodes.
    CBoxKieli->addItems({QStringLiteral("Finnish"), QStringLiteral("Swedish"), QStringLiteral("English"), QStringLiteral("Spanish")});
    CBoxKieli->setCurrentIndex(ItemOfCode(context.settings.Defaults.Language));
}

void TMdiCKieli::BtnOKClick()
{
    const QString code = CodeOfItem(CBoxKieli->currentIndex());
    if (!code.isEmpty()) {
        context().settings.Defaults.Language = code;
        context().WriteIni(QStringLiteral("Defaults"), QStringLiteral("Language"), code);
    }
    closeWindow();
}

} // namespace vadov::shell
