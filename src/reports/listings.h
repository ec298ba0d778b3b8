#pragma once

#include "banded.h"

#include "store/database.h"

#include <functional>

namespace vadov::reports {

// The two heading lines every report carries: the company's name lines of the settings.
struct CompanyLines {
    QString line1, line2;
};

// A text of the program's translations by key, with its Finnish default.
using Translator = std::function<QString(const QString &key, const QString &finnish)>;

// The header every layout starts its pages with: the company lines, "Sivu" and the page
// number, the printing moment, and the report's title.
Band CommonPageHeader(const CompanyLines &company, const QString &title, double titlePoints, const QString &page = QStringLiteral("Sivu"));
// The word before the page number, as the layouts translate it.
QString PageWord(const Translator &translate);

// The product register in name order: code (and barcode), name, group, price, the VAT code's
// description, whether the company takes part.
Layout ProductListing(store::Database &db, const CompanyLines &company, const Translator &translate);

// The VAT codes in code order, two columns a page.
Layout VatListing(store::Database &db, const CompanyLines &company, const Translator &translate);

} // namespace vadov::reports
