#pragma once

#include "shell/childwindow.h"

class QLineEdit;
class QPushButton;

namespace vadov::till {

// Asks for a receipt number of this workstation's till and has the main window show that
// receipt as a page receipt.
class TMdiCPrKassaKuitti : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCPrKassaKuitti(shell::WorkstationContext &context, QWidget *parent = nullptr);

    QLineEdit *EdtKuittiNo;
    QPushButton *BBtnMuodosta;
    QPushButton *BBtnSulje;

    void BBtnMuodostaClick();
};

} // namespace vadov::till
