/*
 * A small window where the cashier types a receipt number of this workstation's till. A valid
 * number is sent as a report request with the till number from the settings, and then the window
 * closes. Anything else gets a message, and the number is selected for retyping. IsReceiptNumber
 * and NotANumberText are static, so the check and its text can be used without a window.
 */
#include "prkassakuitti.h"

#include "shell/defaultbutton.h"
#include "shell/hints.h"
#include "shell/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::till {

TMdiCPrKassaKuitti::TMdiCPrKassaKuitti(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCPrKassaKuitti"), parent)
{
    setObjectName(QStringLiteral("MdiCPrKassaKuitti"));
    setWindowTitle(QStringLiteral("Kassakuitti"));
    EdtKuittiNo = new QLineEdit(this);
    EdtKuittiNo->setObjectName(QStringLiteral("EdtKuittiNo"));
    // Eleven characters still let a number past the int range through, such as 99999999999;
    // IsReceiptNumber then refuses it, as toInt fails.
    EdtKuittiNo->setMaxLength(11);
    auto *label = new QLabel(QStringLiteral("&Kuittinumero"), this);
    label->setObjectName(QStringLiteral("LabKuittiNo"));
    label->setBuddy(EdtKuittiNo);
    BBtnMuodosta = new QPushButton(QStringLiteral("&Muodosta"), this);
    BBtnMuodosta->setObjectName(QStringLiteral("BBtnMuodosta"));
    BBtnMuodosta->setAutoDefault(false);
    shell::SetHint(BBtnMuodosta, QStringLiteral("|Muodosta raportti."));
    BBtnSulje = new QPushButton(QStringLiteral("&Sulje"), this);
    BBtnSulje->setObjectName(QStringLiteral("BBtnSulje"));
    BBtnSulje->setAutoDefault(false);
    shell::SetHint(BBtnSulje, QStringLiteral("|Sulje ikkuna."));
    auto *form = new QFormLayout;
    form->addRow(label, EdtKuittiNo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBtnMuodosta);
    buttons->addWidget(BBtnSulje);
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    shell::SetDefaultButton(this, BBtnMuodosta);
    setFocusProxy(EdtKuittiNo); // the window opens ready for the number
    connect(BBtnMuodosta, &QPushButton::clicked, this, &TMdiCPrKassaKuitti::BBtnMuodostaClick);
    connect(BBtnSulje, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    FormCreate();
}

QString TMdiCPrKassaKuitti::NotANumberText()
{
    return QStringLiteral("Kuittinumeron pitää olla positiivinen kokonaisluku.");
}

bool TMdiCPrKassaKuitti::IsReceiptNumber(const QString &text)
{
    bool ok = false;
    // Blanks around the number are ignored but blanks inside are not: " 12 " passes, while "1 2",
    // "0" and "-3" do not.
    const int number = text.trimmed().toInt(&ok);
    return ok && number > 0;
}

void TMdiCPrKassaKuitti::BBtnMuodostaClick()
{
    // A number no receipt can have is said at once, not shown as an empty receipt.
    if (!IsReceiptNumber(EdtKuittiNo->text())) {
        context().messages().information(this, context().Translate(QStringLiteral("MdiCPrKassaKuitti.C01"), NotANumberText()));
        // Focus and selection let the next typing replace the refused text.
        EdtKuittiNo->setFocus();
        EdtKuittiNo->selectAll();
        return;
    }
    // Only this workstation's till: its number is not asked.
    context().RequestReport(3, QString::number(context().settings.Defaults.CashRegister), EdtKuittiNo->text().trimmed());
    closeWindow();
}

} // namespace vadov::till
