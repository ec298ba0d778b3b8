#pragma once

#include "shell/childwindow.h"
#include "shell/windowtable.h"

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
    bool building() const { return m_building; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_building = false;
    bool m_stop = false;
};

// The reports' own windows: the cash report window.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::reports
