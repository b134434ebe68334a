#include "nodeframes/FrontNumbers.h"

#include "nodeframes/NodeNumbers.h"

#include <cmath>

namespace NodeFrames {

double OpeningSpan(double lowOffset, double lowSize, double highOffset, double highSize, bool overlay)
{
    return (highOffset + (overlay ? highSize : 0)) - (lowOffset + (overlay ? 0 : lowSize));
}

double DoubleFrontHalf(double width) { return std::fabs(width * 0.5) + 0.001; }

TIndentGrowth ShareSizeChange(double available, double wanted, TIndentSide side)
{
    // In millimetres, first to the micrometre: a difference of whole millimetres read through
    // metres must not tip a half over to the odd neighbour.
    const double d = std::round((available - wanted) * 1e6) / 1000;
    TIndentGrowth growth;
    switch (side) {
    case TIndentSide::High: growth.High = RoundHalfEven(d); break;
    case TIndentSide::Low: growth.Low = RoundHalfEven(d); break;
    case TIndentSide::Shared:
        growth.High = RoundHalfEven(d * 0.5);
        growth.Low = d - growth.High;
        break;
    }
    return growth;
}

}
