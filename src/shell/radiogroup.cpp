/*
 * Holds the radio buttons in a QButtonGroup whose ids equal their positions, so an item index is
 * simply a button id. Checking a button is reported through itemIndexChanged. setItemIndex with an
 * unknown index clears the choice.
 */
#include "radiogroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace vadov::shell {

RadioGroup::RadioGroup(const QString &objectName, const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(2);
    // idToggled fires for both the button that goes off and the one that comes on; only the
    // checked one is reported. Clearing the choice emits nothing.
    connect(&m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList &items)
{
    // Old buttons are removed and deleted first, so ids restart at 0 and no button is checked
    // afterwards (itemIndex -1).
    for (QAbstractButton *button : m_buttons.buttons()) {
        m_buttons.removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_buttons.addButton(button, i);
        m_layout->addWidget(button);
    }
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    // Relies on the ids being exactly 0 to count()-1, as setItems assigns them.
    for (int i = 0; i < count(); ++i)
        texts.append(m_buttons.button(i)->text());
    return texts;
}

void RadioGroup::setItemText(int index, const QString &text)
{
    if (QAbstractButton *button = m_buttons.button(index))
        button->setText(text);
}

int RadioGroup::count() const
{
    return static_cast<int>(m_buttons.buttons().size());
}

int RadioGroup::itemIndex() const
{
    // -1 when no button is checked.
    return m_buttons.checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons.button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_buttons.checkedButton()) {
        // An exclusive group will not uncheck its checked button, so exclusivity is switched off
        // just long enough. setItemIndex(-1) clears the choice this way.
        m_buttons.setExclusive(false);
        checked->setChecked(false);
        m_buttons.setExclusive(true);
    }
}

} // namespace vadov::shell
