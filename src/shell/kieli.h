#pragma once

#include "childwindow.h"

class QComboBox;
class QPushButton;

namespace vadov::shell {

// The language window: chooses the language of windows opened from now on.
class TMdiCKieli : public ChildWindow {
    Q_OBJECT

public:
    explicit TMdiCKieli(WorkstationContext &context, QWidget *parent = nullptr);

    QComboBox *CBoxKieli;
    QPushButton *BtnOK;

    static QString CodeOfItem(int index);
    static int ItemOfCode(const QString &code);

    void BtnOKClick();
};

} // namespace vadov::shell
