#pragma once

#include "dialogs/koodisto.h"

class QWidget;

namespace vadov::shell {
class WorkstationContext;
}

namespace vadov::cards {

// A code table of the card window read into its lists (code, name and, with three fields, the
// third), in the order of `order`. A failure is said over `parent` and leaves the lists empty
// as far as they were not read; `loaded`, when given, tells whether the read went through.
dialogs::TDBKoodisto ReadCodeList(shell::WorkstationContext &context, QWidget *parent, const QString &table, const QString &order,
                                  int fields = 2, bool *loaded = nullptr);

} // namespace vadov::cards
