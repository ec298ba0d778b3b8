/*
 * Builds the pieces of a form (edits, labels, rows, pick buttons, change lamps) and ties controls
 * to their captions through Qt's label buddy. LabelOf and NameControlsByLabels read that link
 * back: one finds a control's caption, the other copies captions into accessible names.
 */
#include "formrows.h"

#include "hints.h"
#include "messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vadov::shell {

QLineEdit *MakeEdit(QWidget *parent, const char *name, int maxLength, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    if (readOnly)
        SetEditReadOnly(edit, true);
    return edit;
}

QLabel *MakeLabelFor(QWidget *parent, QWidget *buddy, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    // The label's name is built from the buddy's, so the buddy must be named first: a field
    // "EdName" gets the label "LabEdName".
    label->setObjectName(QStringLiteral("Lab") + buddy->objectName());
    label->setBuddy(buddy);
    return label;
}

QString LabelOf(const QWidget *control)
{
    if (!control)
        return {};
    // Searches the whole window, not only the control's parent, because a label may stand outside
    // a row made by MakeLine. The first label whose buddy is the control wins.
    for (const QLabel *label : control->window()->findChildren<QLabel *>()) {
        if (label->buddy() == control) {
            QString caption = label->text();
            return caption.remove(QLatin1Char('&')).trimmed();
        }
    }
    return control->accessibleName();
}

QWidget *MakeLine(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget(parent);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        box->addWidget(w);
    return row;
}

void NameControlsByLabels(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        // A buddy whose label shares its parent is skipped, since the screen reader finds that
        // label itself. An accessible name already set is kept.
        if (!buddy || !buddy->accessibleName().isEmpty() || buddy->parentWidget() == label->parentWidget())
            continue;
        // The "&&" is parked as character 1 while single "&" are removed: "R&&D &Code" becomes
        // "R&D Code".
        QString caption = label->text();
        // The mnemonic's "&" is no part of the name ("&&" is one ampersand).
        caption.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        if (!caption.trimmed().isEmpty())
            buddy->setAccessibleName(caption.trimmed());
    }
}

QPushButton *MakePickButton(QWidget *parent, const char *name, const QString &hint, const QString &accessibleName)
{
    QPushButton *button = MakeButton(parent, name, QStringLiteral("..."), hint);
    button->setAccessibleName(accessibleName);
    // The three dots' width plus 24 pixels keeps the button small beside its field.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return button;
}

QLabel *MakeLamp(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("\u25CF"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    l->setAccessibleName(QStringLiteral("Tietoja muutettu."));
    SetHint(l, QStringLiteral("Tietoja muutettu."));
    l->setVisible(false);
    return l;
}

} // namespace vadov::shell
