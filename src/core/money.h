#pragma once

namespace vadov {

// Money is kept in doubles. Taking an amount to cents multiplies by 100, rounds to the
// nearest integer with exact halves going to the even neighbour, and divides by 100.
// Every place that rounds money uses this one rule.
double RoundCents(double value);

} // namespace vadov
