/*
 * Declares three register windows built on TRegisterWindow: one for VAT codes, one for product
 * groups and one for products. Each exposes its edit and combo controls and gives its own delete
 * question. The product window also overrides eventFilter. RegisterWindows takes the shell's
 * window registry for the main window's menus.
 */
#pragma once

#include "registerwindow.h"

#include "shell/windowtable.h"

namespace vadov::registers {

// VAT codes.
class TMdiCUpdAlv : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdAlv(shell::WorkstationContext &context, QWidget *parent = nullptr);
    QLineEdit *EdtKoodi, *EdtSelite, *EdtProsentti;

protected:
    // deleteQuestion is pure in TRegisterWindow, so each register must supply the text that the
    // base confirmDelete shows.
    QString deleteQuestion() const override;
};

// Product groups.
class TMdiCUpdRyhma : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdRyhma(shell::WorkstationContext &context, QWidget *parent = nullptr);
    QLineEdit *EdtKoodi, *EdtNimi;

protected:
    QString deleteQuestion() const override;
};

// Products, known in this window by their names.
class TMdiCUpdTuote : public TRegisterWindow {
    Q_OBJECT

public:
    explicit TMdiCUpdTuote(shell::WorkstationContext &context, QWidget *parent = nullptr);
    QLineEdit *EdtTuote, *EdtLyhythaku, *EdtViivakoodi, *EdtHinta, *EdtMaara, *EdtAika;
    QComboBox *CBAlv, *CBYritys, *CBRyhma;

protected:
    QString deleteQuestion() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The register windows of the main window's menus.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::registers
