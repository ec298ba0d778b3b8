#pragma once

#include <functional>

class QWidget;

namespace vadov::shell {

// What a field does when it is left: by Tab, by the mouse, by the window losing it, or by
// Enter, which is a decision about the field before it presses any button. A rule returns
// false when the field keeps the focus (its text is wrong, or the desk chose to correct it);
// Enter then presses nothing and a field left otherwise gets its focus back.
using LeavingRule = std::function<bool()>;

// Adds a rule to the field's; they run in the order added, until one keeps the focus.
void AddLeavingRule(QWidget *field, LeavingRule rule);
// Runs the field's rules as leaving it would; true when the focus may go (or it has none).
bool LeaveField(QWidget *field);
// A window being destroyed runs no rule of its fields any more: its focus leaves them while
// the window is no longer what its rules were written for.
void StopLeavingRules(QWidget *window);
// True while rules run for an Enter: the focus is still in the field. Otherwise the focus has
// already gone on, and a rule that speaks does so once it has arrived.
bool LeavingByEnter();

} // namespace vadov::shell
