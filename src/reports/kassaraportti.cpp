#include "kassaraportti.h"

#include "cashbuild.h"
#include "cashbuildjob.h"

#include "shell/dayfield.h"
#include "store/lookups.h"
#include "shell/defaultbutton.h"
#include "shell/hints.h"
#include "shell/radiogroup.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::reports {


QString TMdiCPrKassaRaportti::WaitingReceiptsText()
{
    return QStringLiteral("Kassan %1 jonossa on %2 kuittia, joita ei vielä ole talletettu tietokantaan: ne puuttuvat raportista.");
}

TMdiCPrKassaRaportti::TMdiCPrKassaRaportti(shell::WorkstationContext &context, QWidget *parent)
    : ChildWindow(context, QStringLiteral("TMdiCPrKassaRaportti"), parent)
{
    setObjectName(QStringLiteral("MdiCPrKassaRaportti"));
    setWindowTitle(QStringLiteral("Kassaraportti"));
    BBtnMuodosta = shell::MakeButton(this, "BBtnMuodosta", QStringLiteral("&Muodosta"), QStringLiteral("|Muodosta raportti."));
    BBtnExit = shell::MakeButton(this, "BBtnExit", QStringLiteral("&Sulje"), QStringLiteral("|Sulje ikkuna."));
    RGTyyppi = new shell::RadioGroup(QStringLiteral("RGTyyppi"), QStringLiteral("Raporttityyppi"), this);
    RGTyyppi->setItems({QStringLiteral("&Kassatapahtumat"), QStringLiteral("&Tuotemyynti (yhteensä)"),
                        QStringLiteral("Tuote&ryhmämyynti (yhteensä)")});
    RGTyyppi->setItemIndex(0);
    DEdtAlkaen = shell::MakeDayField(this, "DEdtAlkaen", QStringLiteral("|Alkuaika."));
    DEdtAsti = shell::MakeDayField(this, "DEdtAsti", QStringLiteral("|Loppuaika."));
    OvcMeter = new QProgressBar(this);
    OvcMeter->setObjectName(QStringLiteral("OvcMeter"));
    OvcMeter->setRange(0, 100);
    OvcMeter->setValue(0);
    const auto label = [this](const char *name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    auto *form = new QFormLayout;
    form->addRow(label("LabAlkaen", QStringLiteral("Alkaen"), DEdtAlkaen), DEdtAlkaen);
    form->addRow(label("LabAsti", QStringLiteral("Asti"), DEdtAsti), DEdtAsti);
    form->addRow(label("LabKasitelty", QStringLiteral("Käsitelty"), OvcMeter), OvcMeter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBtnMuodosta);
    buttons->addWidget(BBtnExit);
    auto *box = new QVBoxLayout(this);
    box->addWidget(RGTyyppi);
    box->addLayout(form);
    box->addLayout(buttons);
    shell::SetDefaultButton(this, BBtnMuodosta);
    connect(BBtnMuodosta, &QPushButton::clicked, this, &TMdiCPrKassaRaportti::BBtnMuodostaClick);
    connect(BBtnExit, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    setFocusProxy(DEdtAlkaen);
    FormCreate(shell::WorkstationContext::kReportTexts);
}

void TMdiCPrKassaRaportti::BBtnMuodostaClick()
{
    if (m_job)
        return;
    const int type = RGTyyppi->itemIndex();
    if (type < 0 || type > 2)
        return;
    for (QDateEdit *field : {DEdtAlkaen, DEdtAsti}) {
        // A day typed that cannot be read is said, never taken for today.
        try {
            shell::DayOf(field);
        } catch (const ConversionError &e) {
            context().messages().error(this, e.message());
            field->setFocus();
            return;
        }
        if (shell::IsEmptyDay(field))
            field->setDate(QDate::currentDate());
    }
    auto &c = context();
    CashBuildRequest request{static_cast<CashReportType>(type), c.settings.Defaults.CashRegister, DEdtAlkaen->date(),
                             DEdtAsti->date(), DEdtAlkaen->text() + QStringLiteral(" - ") + DEdtAsti->text(), c.finishedReports};
    // The build runs on a connection and in a thread of its own: the windows go on working,
    // and nothing saved meanwhile is part of its transaction. Closing the window stops it.
    m_job = std::make_unique<CashBuildJob>(c.database().settings(), std::move(request), c.settings.Defaults.Language);
    connect(m_job.get(), &CashBuildJob::progressed, OvcMeter, &QProgressBar::setValue);
    connect(m_job.get(), &CashBuildJob::finished, this, &TMdiCPrKassaRaportti::buildFinished);
    m_job->setProgressHook(buildHook);
    BBtnMuodosta->setEnabled(false);
    OvcMeter->setValue(0);
    m_job->start();
}

void TMdiCPrKassaRaportti::buildFinished(bool ok, const CashBuildResult &result, const QString &error, bool stopped)
{
    // The job is telling this from its own signal: it goes when that is done.
    CashBuildJob *job = m_job.release();
    job->disconnect(this);
    job->deleteLater();
    BBtnMuodosta->setEnabled(true);
    // Asked to close while building (the build stopped, nothing stored), or handed over.
    const bool close = m_closeWhenBuilt || (ok && takeReport(job->request(), result));
    if (!ok && !stopped && !m_closeWhenBuilt)
        context().messages().error(this, error);
    Q_EMIT buildDone();
    if (close)
        closeWindow();
}

bool TMdiCPrKassaRaportti::takeReport(const CashBuildRequest &request, const CashBuildResult &result)
{
    auto &c = context();
    if (result.finishedRemoved) {
        // Only the reports named in this build: a preview closed meanwhile stays listed.
        for (const QString &number : request.finishedReports)
            c.finishedReports.removeAll(number);
    }
    if (!result.found) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCPrKassaRaportti.C08"), QStringLiteral("Valitulta ajalta ei löytynyt kuitteja."), c.kReportTexts));
        return false;
    }
    // Receipts sold through an outage and not yet stored are not in the report: it says so.
    if (const int waiting = c.waitingReceipts ? c.waitingReceipts(request.till) : 0; waiting > 0) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCPrKassaRaportti.C20"), WaitingReceiptsText(), c.kReportTexts).arg(request.till).arg(waiting));
    }
    const int kinds[] = {2, 4, 6};
    c.RequestReport(kinds[static_cast<int>(request.type)], result.reportNumber, QString(), QString(), static_cast<int>(request.type));
    return true;
}

void TMdiCPrKassaRaportti::closeEvent(QCloseEvent *event)
{
    if (m_job) {
        // Closing while a build runs asks it to stop; the window closes when it has.
        m_closeWhenBuilt = true;
        m_job->stop();
        event->ignore();
        return;
    }
    ChildWindow::closeEvent(event);
}

void RegisterWindows(shell::WindowRegistry &registry)
{
    registry.add(shell::ChildKind::RapKassa, [](shell::WorkstationContext &c) { return new TMdiCPrKassaRaportti(c); });
}

} // namespace vadov::reports
