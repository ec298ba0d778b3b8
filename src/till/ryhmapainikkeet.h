#pragma once

#include "shell/childwindow.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vadov::dialogs {
class TDBKoodisto;
}

namespace vadov::till {

// Configures the till's ten group quick buttons: a caption and a product group for each.
class TMdiCUpdRyhmaPainikkeet : public shell::ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdRyhmaPainikkeet(shell::WorkstationContext &context, QWidget *parent = nullptr);
    ~TMdiCUpdRyhmaPainikkeet() override;

    std::array<QLineEdit *, 10> EdtNimi;
    std::array<QComboBox *, 10> CmbBoxRyhma;
    QPushButton *BBtnTalleta;
    QPushButton *BBtnSulje;

    void BBtnTalletaClick();

private:
    std::array<dialogs::TDBKoodisto *, 10> m_codes{};
};

} // namespace vadov::till
