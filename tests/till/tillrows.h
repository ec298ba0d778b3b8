#pragma once

#include "till/kuitti.h"

#include <QLineEdit>
#include <QPushButton>

namespace vadov::test {

// Leaves the product field as a cashier does: Enter, which moves on to the quantity.
inline void enterProduct(till::TMdiCUpdKuitti &w, const QString &text)
{
    w.EdtTuote->setFocus();
    w.EdtTuoteEnter();
    w.EdtTuote->setText(text);
    w.EdtTuoteExit();
}

// A row as a cashier adds it: the product, the quantity (and a price), "row done".
inline void addRow(till::TMdiCUpdKuitti &w, const QString &product, const QString &quantity = "1", const QString &price = QString())
{
    enterProduct(w, product);
    w.EdtMaara->setText(quantity);
    if (!price.isNull())
        w.EdtHinta->setText(price);
    w.BBtnRValmis->click();
}

} // namespace vadov::test
