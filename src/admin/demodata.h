#pragma once

#include "store/database.h"

namespace vadov::admin {

// Fills an empty database with a small, realistic facility: company and bank rows,
// currencies, VAT codes, product groups and products with barcodes, sellers, postal codes,
// customer groups, places, time groups, classes, customers and companies with cards and
// place rights, work types and the PARAM rows. Runs as one transaction. Throws DbError,
// also when the database already holds products.
void SeedDemo(store::Database &db);

} // namespace vadov::admin
