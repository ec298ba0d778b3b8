/*
 * A modal list of server names with one "Seleziona" button. The button is enabled only while an
 * entry is selected. Double-clicking an entry presses the button, and accept() also refuses with
 * no selection. Choose runs the dialog and returns the selected name.
 */
#include "serverselection.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::shell {

Tserver_selection_form::Tserver_selection_form(const QStringList &servers, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("server_selection_form"));
    setWindowTitle(QStringLiteral("NexusDb Server Selection"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    server_list = new QListWidget(this);
    server_list->setObjectName(QStringLiteral("server_list"));
    server_list->addItems(servers);
    sel_but = new QPushButton(QStringLiteral("Seleziona"), this);
    sel_but->setObjectName(QStringLiteral("sel_but"));
    // Starts disabled because nothing is selected yet; being the default button lets Enter press
    // it once it is enabled.
    sel_but->setEnabled(false);
    sel_but->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(server_list);
    layout->addWidget(sel_but, 0, Qt::AlignRight);
    connect(server_list, &QListWidget::itemSelectionChanged, this,
            [this] { sel_but->setEnabled(!server_list->selectedItems().isEmpty()); });
    connect(server_list, &QListWidget::itemDoubleClicked, this, [this] {
        // Checks the button first, so a double-click cannot accept while nothing is selected.
        if (sel_but->isEnabled())
            sel_but->click();
    });
    connect(sel_but, &QPushButton::clicked, this, &Tserver_selection_form::accept);
}

void Tserver_selection_form::accept()
{
    // Every route to accept, Enter included, leaves the dialog open while nothing is selected.
    if (server_list->selectedItems().isEmpty())
        return; // OK needs an entry
    QDialog::accept();
}

std::optional<QString> Tserver_selection_form::Choose(const QStringList &servers, QWidget *parent)
{
    Tserver_selection_form form(servers, parent);
    // Escape or any other rejection gives nothing.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // accept refused an empty selection, so the selection holds at least one item here.
    return form.server_list->selectedItems().first()->text();
}

} // namespace vadov::shell
