#include "pricing/Money.h"

#include <cfenv>
#include <cmath>

namespace Pricing {

double RoundMoney(double value) { return RoundMoney(value, std::fegetround()); }

double RoundMoney(double value, int mode)
{
    // The step is the double nearest 0.01, widened: the quotient of 0.005 is then exactly one
    // half, and 12.345 lands just above 1234.5.
    const long double step = static_cast<long double>(0.01);
    const long double quotient = static_cast<long double>(value) / step;
    if (!std::isfinite(quotient)) return value;
    if (mode == FE_TONEAREST && std::fabs(quotient) < 0x1p62L) {
        // Beside 1.5 x 2^63 the extended format holds whole numbers only: the sum rounds the
        // quotient to the nearest one, halves to even, in one addition (a conversion to an
        // integer would switch the x87 rounding mode twice).
        constexpr long double shift = 0x1.8p63L;
        const long double rounded = (quotient + shift) - shift;
        return static_cast<double>(rounded * step);
    }
    if (std::fabs(quotient) < 0x1p62L) {
        // Halves to even by hand: the fraction after the whole part is exact in extended
        // precision, and this spares the rounding-mode calls on every line of a price list.
        const long long whole = static_cast<long long>(quotient);
        const long double fraction = quotient - static_cast<long double>(whole);
        long long rounded = whole;
        if (fraction > 0.5L || (fraction == 0.5L && (whole & 1))) ++rounded;
        else if (fraction < -0.5L || (fraction == -0.5L && (whole & 1))) --rounded;
        return static_cast<double>(static_cast<long double>(rounded) * step);
    }
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const long double whole = std::nearbyintl(quotient);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return static_cast<double>(whole * step);
}

}
