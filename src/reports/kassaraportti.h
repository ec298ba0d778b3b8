#pragma once

#include "shell/childwindow.h"
#include "shell/windowtable.h"

#include "cashbuildjob.h"

#include <memory>

class QDateEdit;
class QProgressBar;
class QPushButton;

namespace vadov::shell {
class RadioGroup;
}

namespace vadov::reports {

// Builds the cash report, product sales or product-group sales of this workstation's till
// over a period of days and hands the report to the main window's report timer.
class TMdiCPrKassaRaportti : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCPrKassaRaportti(shell::WorkstationContext &context, QWidget *parent = nullptr);

    // What a report built while the till's journal holds receipts says: "%1" the till, "%2"
    // how many wait.
    static QString WaitingReceiptsText();

    QPushButton *BBtnMuodosta;
    QPushButton *BBtnExit;
    shell::RadioGroup *RGTyyppi;
    QDateEdit *DEdtAlkaen;
    QDateEdit *DEdtAsti;
    QProgressBar *OvcMeter;

    void BBtnMuodostaClick();
    bool building() const { return m_job != nullptr; }
    // Given to each build (tests hold a build at a step, or make it fail there).
    CashBuildJob::ProgressHook buildHook;

Q_SIGNALS:
    // A build ended (stored, found nothing, stopped or failed) and the window has done with it.
    void buildDone();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFinished(bool ok, const CashBuildResult &result, const QString &error, bool stopped);
    // A built report handed over to the preview; false when the period had nothing.
    bool takeReport(const CashBuildRequest &request, const CashBuildResult &result);

    std::unique_ptr<CashBuildJob> m_job;
    bool m_closeWhenBuilt = false;
};

// The reports' own windows: the cash report window.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::reports
