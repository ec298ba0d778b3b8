#pragma once

#include "listings.h"

namespace vadov::reports {

// The cash report of one report number: every receipt of the list (TMPKAS04) with its rows
// (TMPKAS03) and closing line, the VAT breakdown (TMPKAS02) and the totals (TMPKAS01).
Layout CashReportLayout(store::Database &db, const CompanyLines &company, const QString &reportNumber,
                        const Translator &translate);

// Product (mode 1) or product-group (mode 2) sales of one report number: one line per name,
// the VAT breakdown and the totals. The VAT code column is empty for product groups.
Layout SalesLayout(store::Database &db, const CompanyLines &company, const QString &reportNumber, int mode,
                   const Translator &translate);

} // namespace vadov::reports
