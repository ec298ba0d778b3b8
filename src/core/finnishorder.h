#pragma once

#include <QString>

// Text orders of the program compare without regard to case and in Finnish order: Å, Ä and
// Ö come after Z, Ü sorts as Y, and accented letters sort with their base letter. Both
// database engines keep a folded key of every text field that is part of a lookup order, so
// that such a comparison is an ordinary binary comparison backed by an index.
namespace vadov {

// The folded key of a text: the same mapping that the database applies to stored values.
QString FinnishFold(const QString &text);

// The mapping as two equally long strings, for a translate() of the server: the character
// FoldFrom()[i] becomes FoldTo()[i]; every other character stays.
const QString &FoldFrom();
const QString &FoldTo();

} // namespace vadov
