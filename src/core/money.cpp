#include "money.h"

#include <cfenv>
#include <cmath>

namespace vadov {

double RoundCents(double value)
{
    // nearbyint follows the current rounding mode; the program never changes it from
    // round-to-nearest-even, but a library might, so ask for it explicitly.
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double cents = std::nearbyint(value * 100.0);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return cents / 100.0;
}

} // namespace vadov
