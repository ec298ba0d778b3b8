#pragma once

class QPushButton;
class QWidget;

namespace vadov::shell {

// Makes Enter press `button` anywhere in a child window whose focused control leaves the key
// alone, as a dialog's default button does. A null button removes the default.
void SetDefaultButton(QWidget *window, QPushButton *button);

} // namespace vadov::shell
