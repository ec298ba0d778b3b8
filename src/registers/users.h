#pragma once

#include "registerwindow.h"

namespace vadov::registers {

// Users and the administrator right. An administrator keeps every user; anybody else may
// change only their own name and password, which is checked again when saving. A stored
// password never comes back to the screen: the field starts empty, an empty field keeps the
// stored password, a typed one replaces it.
class TMdiCUpdUsr : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdUsr(shell::WorkstationContext &context, QWidget *parent = nullptr);
    QLineEdit *EdtTunnus, *EdtNimi, *EdtSalasana, *EdtPaiva, *EdtAika;
    QCheckBox *CBAdmin;

protected:
    QString deleteQuestion() const override;
    void afterClear() override;
    void afterShow(bool found) override;
    bool mayChange() const override;
    QList<QPair<QString, QVariant>> extraValues() const override;
};

} // namespace vadov::registers
