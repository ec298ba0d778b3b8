/*
 * Fills a code-list reader with the workstation's database, table, order and field count, runs it
 * inside the context's guarded call over `parent`, and passes the guard's result out through
 * `loaded` when given.
 */
#include "codelists.h"

#include "shell/context.h"

namespace vadov::cards {

dialogs::TDBKoodisto ReadCodeList(shell::WorkstationContext &context, QWidget *parent, const QString &table, const QString &order,
                                  int fields, bool *loaded)
{
    dialogs::TDBKoodisto list;
    list.Database = &context.database();
    list.TableName = table;
    list.IndexFieldNames = order;
    list.FldCount = fields;
    const bool read = context.guarded(parent, [&] { list.Execute(); });
    if (loaded)
        *loaded = read;
    return list;
}

} // namespace vadov::cards
