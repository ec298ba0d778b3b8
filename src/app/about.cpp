/*
 * Builds the about child window in code. It shows a large centred product name, the version, a
 * notice and a company line, then a two-row form with the database alias and the current user,
 * then an OK button that closes the window. The constructor creates the widgets and then calls
 * FormCreate and FormActivate, so the labels hold values from the first show. FormActivate reads
 * the context afresh each time the main window brings this box to the front, so a change of user
 * shows up there.
 */
#include "about.h"

#include "shell/defaultbutton.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::app {

TMdiCAbout::TMdiCAbout(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCAbout"), parent)
{
    setObjectName(QStringLiteral("MdiCAbout"));
    setWindowTitle(QStringLiteral("About"));
    // Each label is parented to the window, which deletes it, and carries the given object name so
    // lookups by name can find it.
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    ProductName = label("ProductName");
    QFont big = ProductName->font();
    // The product name is drawn at twice the default point size and in bold.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    ProductName->setFont(big);
    ProductName->setAlignment(Qt::AlignCenter);
    Version = label("Version");
    Copyright = label("Copyright");
    Comments = label("Comments");
    LabKanta = label("LabKanta");
    LabKayttaja = label("LabKayttaja");
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    shell::SetDefaultButton(this, ok);
    // OK goes through ChildWindow::closeWindow rather than closing the widget directly.
    connect(ok, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    auto *details = new QFormLayout;
    auto *kanta = new QLabel(QStringLiteral("Kanta"), this);
    kanta->setObjectName(QStringLiteral("Label1"));
    auto *kayttaja = new QLabel(QStringLiteral("Käyttäjä"), this);
    kayttaja->setObjectName(QStringLiteral("Label2"));
    details->addRow(kanta, LabKanta);
    details->addRow(kayttaja, LabKayttaja);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProductName);
    layout->addWidget(Version, 0, Qt::AlignCenter);
    layout->addWidget(Copyright, 0, Qt::AlignCenter);
    layout->addWidget(Comments, 0, Qt::AlignCenter);
    layout->addLayout(details);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // FormActivate runs here once; later activations call it again from the main window.
    FormCreate();
    FormActivate();
}

void TMdiCAbout::FormActivate()
{
    ProductName->setText(QStringLiteral("KASSA"));
    Version->setText(QStringLiteral("Versio %1").arg(QCoreApplication::applicationVersion()));
    Copyright->setText(QStringLiteral("© 2026 Vadov. Kaikki oikeudet pidätetään."));
    // The comments line shows the first company name row from the settings.
    Comments->setText(context().settings.Defaults.CompanyNameRow1);
    LabKanta->setText(context().settings.DataBase.Alias);
    LabKayttaja->setText(context().CurrentUserName);
}

} // namespace vadov::app
