#include "pricing/Money.h"

#include <cfenv>
#include <cmath>

namespace Pricing {

double RoundMoney(double value)
{
    // The step is the double nearest 0.01, widened: the quotient of 0.005 is then exactly one
    // half, and 12.345 lands just above 1234.5.
    const long double step = static_cast<long double>(0.01);
    const long double quotient = static_cast<long double>(value) / step;
    if (!std::isfinite(quotient)) return value;
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const long double whole = std::nearbyintl(quotient);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return static_cast<double>(whole * step);
}

}
