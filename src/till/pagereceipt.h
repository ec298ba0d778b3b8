#pragma once

#include "reports/listings.h"

#include "store/database.h"

namespace vadov::till {

// One stored receipt of a till on an A4 page: the company heading, the customer box and the
// seller line when the receipt has them, the item rows, the total block (in the second
// currency too when the company row asks for it), every VAT code, and the company's footer.
// A receipt that does not exist gives the headings and the footer only. A receipt `waiting`
// in the till's journal says so under the company's name.
reports::Layout PageReceipt(store::Database &db, const reports::CompanyLines &company, int till, int receiptNumber,
                            const reports::Translator &translate, bool waiting = false);

// The second-currency amount of a first-currency amount, as the page receipt shows it: the
// company's factor (1 when its magnitude is 0.01 or less), multiplied or divided, to cents.
double SecondCurrency(double amount, double factor, bool multiply);

} // namespace vadov::till
