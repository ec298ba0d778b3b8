#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

namespace vadov::shell {

// Lets the user pick one of several database servers found. OK ("Seleziona") works only with
// an entry selected; closing the window cancels.
class Tserver_selection_form : public QDialog {
    Q_OBJECT

public:
    explicit Tserver_selection_form(const QStringList &servers, QWidget *parent = nullptr);

    QListWidget *server_list;
    QPushButton *sel_but;

    void accept() override;

    // Shows the window; the chosen name, or nothing when cancelled.
    static std::optional<QString> Choose(const QStringList &servers, QWidget *parent = nullptr);
};

} // namespace vadov::shell
