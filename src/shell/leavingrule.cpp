/*
 * Runs checks attached to a field when the user leaves it or presses Enter in it; a failing check
 * keeps the focus on the field. The rules live in a child object of the field, found by name,
 * which filters the field's events. A file-wide flag tells a running rule whether Enter started
 * it. LeaveField runs the rules on demand, and StopLeavingRules empties them for a whole window.
 */
#include "leavingrule.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace vadov::shell {

namespace {

const char *const kRulesName = "LeavingRules";
// Each run saves and restores the old value, so a nested run does not leave it changed.
bool g_byEnter = false;

QString textOf(const QWidget *field)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    // For widgets other than line edits the text is always empty. After a settling Enter, the next
    // leave of such a field therefore never runs the rules again.
    return edit ? edit->text() : QString();
}

// The rules of one field, watching it for leaving and for Enter.
class LeavingRules : public QObject {
public:
    explicit LeavingRules(QWidget *field) : QObject(field), m_field(field)
    {
        setObjectName(QString::fromLatin1(kRulesName));
        field->installEventFilter(this);
    }

    std::vector<LeavingRule> rules;

    bool run()
    {
        if (m_running)
            return true; // a rule's own dialog took the focus for a moment
        m_running = true;
        bool go = true;
        for (const LeavingRule &rule : rules) {
            // Rules run in order, and the first one that fails stops the rest.
            if (!rule()) {
                go = false;
                break;
            }
            if (!m_field)
                break; // a rule closed the window
        }
        m_running = false;
        return go;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Keypad Enter counts as plain Enter. With any other modifier the key passes on
            // unchecked.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !m_running) {
                const bool before = std::exchange(g_byEnter, true);
                const bool go = run();
                g_byEnter = before;
                if (!go)
                    return true; // the field keeps the focus and Enter presses nothing
                // Settled: leaving the field unchanged afterwards does not ask again.
                m_settled = m_field ? textOf(m_field) : QString();
                m_settledByEnter = true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            const bool settled = m_settledByEnter && textOf(m_field) == m_settled;
            m_settledByEnter = false;
            // A menu or a completer opened over the field does not leave it.
            if (reason != Qt::PopupFocusReason && !m_running && !settled && !run() && m_field) {
                QPointer<QWidget> field = m_field;
                // Queued, so the focus comes back only after the focus move in progress has
                // finished. The field is checked again because it may be gone or hidden by then.
                QMetaObject::invokeMethod(
                    this,
                    [field] {
                        if (field && field->isVisible())
                            field->setFocus(Qt::OtherFocusReason);
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Coming back keeps the settled state only if the text is the one Enter settled.
            m_settledByEnter = m_settledByEnter && textOf(m_field) == m_settled;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_field;
    bool m_running = false;
    bool m_settledByEnter = false;
    QString m_settled;
};

LeavingRules *rulesOf(QWidget *field)
{
    return field->findChild<LeavingRules *>(QString::fromLatin1(kRulesName), Qt::FindDirectChildrenOnly);
}

} // namespace

void AddLeavingRule(QWidget *field, LeavingRule rule)
{
    LeavingRules *rules = rulesOf(field);
    if (!rules)
        rules = new LeavingRules(field);
    rules->rules.push_back(std::move(rule));
}

bool LeaveField(QWidget *field)
{
    LeavingRules *rules = field ? rulesOf(field) : nullptr;
    if (!rules)
        return true;
    // While these rules run, LeavingByEnter reports whether the field still has the focus.
    const bool before = std::exchange(g_byEnter, field->hasFocus());
    const bool go = rules->run();
    g_byEnter = before;
    return go;
}

void StopLeavingRules(QWidget *window)
{
    // Empties the rules of every field in the window, so leaving those fields checks nothing. The
    // watching objects stay in place.
    for (LeavingRules *rules : window->findChildren<LeavingRules *>(QString::fromLatin1(kRulesName)))
        rules->rules.clear();
}

bool LeavingByEnter()
{
    return g_byEnter;
}

} // namespace vadov::shell
