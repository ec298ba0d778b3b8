#include "postcodefield.h"

#include "lookup.h"

#include "shell/context.h"
#include "shell/leavingrule.h"
#include "shell/messages.h"
#include "store/lookups.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace vadov::dialogs {

PostCodeField::PostCodeField(shell::WorkstationContext &context, QLineEdit *code, QLineEdit *town, QPushButton *pick, TLookUpDlg *lookup,
                             Options options, QObject *parent)
    : QObject(parent), m_context(context), m_code(code), m_town(town), m_pick(pick), m_lookup(lookup), m_options(options)
{
    shell::SetEditReadOnly(m_town, true);
    m_code->installEventFilter(this);
    // Runs before the steering below, and on Enter too.
    shell::AddLeavingRule(m_code, [this] {
        m_typedAtExit = m_code->text() != m_shown;
        if (m_typedAtExit)
            lookUp(m_code->text());
        return true;
    });
    if (m_pick)
        connect(m_pick, &QPushButton::clicked, this, &PostCodeField::pick);
}

void PostCodeField::setShown(const QString &code)
{
    m_shown = code;
    // A stored code may be one the register does not know, with a town typed for it.
    shell::SetEditReadOnly(m_town, m_options.emptyUnknownCode || code.trimmed().isEmpty());
}

void PostCodeField::lookUp(const QString &code)
{
    std::optional<QString> office;
    if (!code.trimmed().isEmpty() && !m_context.guarded(m_code->window(), [&] { office = store::FindPostOffice(m_context.database(), code); }))
        return;
    if (code.trimmed().isEmpty() || (!office && m_options.emptyUnknownCode))
        m_code->clear();
    else
        m_code->setText(code);
    m_town->setText(office.value_or(QString()));
    // The register's town is shown as it is; for a code it does not know the desk types it.
    shell::SetEditReadOnly(m_town, office.has_value() || m_code->text().trimmed().isEmpty());
    m_shown = m_code->text();
    Q_EMIT changed();
}

void PostCodeField::pick()
{
    if (!m_lookup || !m_lookup->Execute())
        return;
    if (m_lookup->RetValList.size() >= 2) {
        m_code->setText(m_lookup->RetValList.value(0));
        m_town->setText(m_lookup->RetValList.value(1));
        shell::SetEditReadOnly(m_town, true);
        m_shown = m_code->text();
        Q_EMIT changed();
    } else {
        lookUp(m_lookup->Value);
    }
    if (m_options.focusAfterPick)
        m_options.focusAfterPick->setFocus();
}

bool PostCodeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_code || event->type() != QEvent::FocusOut)
        return QObject::eventFilter(watched, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::PopupFocusReason) // a pop-up menu over the field is no leaving of it
        return QObject::eventFilter(watched, event);
    const bool typed = std::exchange(m_typedAtExit, false);
    // Only a Tab onwards is steered: Shift+Tab and a click go where the user sent them, or
    // nobody could get back above the field. An empty code left unchanged goes on to the
    // look-up button beside it.
    if (reason == Qt::TabFocusReason && m_options.focusAfterExit && (typed || !m_code->text().isEmpty()))
        m_options.focusAfterExit->setFocus(Qt::TabFocusReason);
    return QObject::eventFilter(watched, event);
}

} // namespace vadov::dialogs
