#pragma once

#include "shell/windowtable.h"

namespace vadov::till {

// The till's windows: the till itself (printing its receipts), the receipt copy and the group
// buttons.
void RegisterWindows(shell::WindowRegistry &registry);

} // namespace vadov::till
