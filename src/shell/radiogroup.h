#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QBoxLayout;

namespace vadov::shell {

// A captioned group of radio buttons chosen by index, -1 for none.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit RadioGroup(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const;
    void setItemText(int index, const QString &text);
    int count() const;

    int itemIndex() const;
    void setItemIndex(int index);

Q_SIGNALS:
    void itemIndexChanged(int index);

private:
    QButtonGroup m_buttons;
    QBoxLayout *m_layout;
};

} // namespace vadov::shell
