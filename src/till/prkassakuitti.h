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

    // A receipt number as typed (blanks around it ignored): a whole number above 0.
    static bool IsReceiptNumber(const QString &text);
    // What the window says of anything else.
    static QString NotANumberText();
};

} // namespace vadov::till
