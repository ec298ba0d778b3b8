/*
 * Shows the program's messages as real Qt boxes. Plain boxes carry the caption "Vadov", and a
 * confirmation goes through TfrmMsg: a fixed-size dialog that stays on top and shows the text's
 * "|"-separated pieces as lines. notify and ask turn the service's Icon into a QMessageBox icon
 * and use the program caption when none is given. SetEditReadOnly switches a line edit between
 * read-only and editable, both in behaviour and in background colour.
 */
#include "messages.h"

#include "core/brkapart.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vadov::shell {

void DialogMessageService::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("Vadov"), text, QMessageBox::Ok);
}

void DialogMessageService::error(QWidget *parent, const QString &text)
{
    // Abort is the only button and the result is not read, so any way of closing the box just
    // returns.
    QMessageBox::critical(parent, QStringLiteral("Vadov"), text, QMessageBox::Abort);
}

bool DialogMessageService::confirm(QWidget *parent, const QString &text)
{
    // Goes through ConfirmMsg so that "|" in the text breaks lines, as the interface promises.
    return ConfirmMsg(text, parent);
}

bool DialogMessageService::question(QWidget *parent, const QString &text)
{
    // Only Yes gives true; any other way of closing the box counts as no.
    return QMessageBox::question(parent, QStringLiteral("Vadov"), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

namespace {

QMessageBox::Icon boxIcon(MessageService::Icon icon)
{
    switch (icon) {
    case MessageService::Icon::Information: return QMessageBox::Information;
    case MessageService::Icon::Warning: return QMessageBox::Warning;
    case MessageService::Icon::Error: return QMessageBox::Critical;
    case MessageService::Icon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the enum's four enumerators.
    return QMessageBox::NoIcon;
}

QString boxCaption(const QString &caption)
{
    // An empty caption falls back to the caption the plain boxes use.
    return caption.isEmpty() ? QStringLiteral("Vadov") : caption;
}

} // namespace

void DialogMessageService::notify(QWidget *parent, Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(boxIcon(icon), boxCaption(caption), text, QMessageBox::Ok, parent);
    box.exec();
}

bool DialogMessageService::ask(QWidget *parent, Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(boxIcon(icon), boxCaption(caption), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Only Yes gives true; closing the box counts as no.
    return box.exec() == QMessageBox::Yes;
}

TfrmMsg::TfrmMsg(const QString &text, QWidget *parent) : QDialog(parent), m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QStringLiteral("Viesti"));
    // Title and close button only, with no minimise or maximise, and kept above other windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each "|"-separated piece becomes its own memo line, so "Tallennetaanko?|Jatketaanko?" shows
    // two lines.
    m_memo->setPlainText(BreakApart(text, QStringLiteral("|"), true).join(QLatin1Char('\n')));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addWidget(buttons);
    resize(360, 180);
    // Freezes the 360x180 size set just above so the user cannot resize the dialog.
    setFixedSize(size());
    // OK is the default button and holds the focus, so Enter accepts straight away.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

bool ConfirmMsg(const QString &text, QWidget *parent)
{
    TfrmMsg dialog(text, parent);
    // Cancel, Escape or the close button all give false.
    return dialog.exec() == QDialog::Accepted;
}

void SetEditReadOnly(QWidget *widget, bool readOnly)
{
    auto *edit = qobject_cast<QLineEdit *>(widget);
    // Any widget that is not a QLineEdit, including null, is ignored.
    if (!edit)
        return;
    edit->setReadOnly(readOnly);
    // ClickFocus takes a read-only field out of the Tab order while still letting it be clicked,
    // for example to select text.
    edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette palette = edit->palette();
    // Read-only borrows the edit's tooltip base colour. Editable restores the application
    // palette's base for this widget, so switching back undoes the tint.
    palette.setColor(QPalette::Base, readOnly ? edit->palette().color(QPalette::ToolTipBase)
                                              : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace vadov::shell
