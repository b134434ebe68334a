/*
 * Stateless arithmetic for the fronts page: spans in metres, a size change split into indents in
 * millimetres, and a hit test over view boxes.
 */
#include "nodeframes/FrontNumbers.h"

#include "nodeframes/NodeNumbers.h"

#include <cmath>

namespace NodeFrames {

double OpeningSpan(double lowOffset, double lowSize, double highOffset, double highSize, bool overlay)
{
    // With panels 0.016 thick at 0 and 0.584, an overlay front spans 0.6 and an inset one 0.568.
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
        // The remainder, not a second rounding, so both always add up to d: a cut of 5 mm gives 2
        // to High and 3 to Low.
        growth.Low = d - growth.High;
        break;
    }
    return growth;
}

}

namespace NodeFrames {

int PickBox(const std::vector<TPickBox> &boxes, double x, double y)
{
    int best = -1;
    double bestArea = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TPickBox &b = boxes[i];
        if (x < b.Left || x > b.Right || y < b.Top || y > b.Bottom) continue;
        const double area = (b.Right - b.Left) * (b.Bottom - b.Top);
        if (best >= 0) {
            const TPickBox &was = boxes[std::size_t(best)];
            // Rank is compared before area, so a large box of lower rank beats a small one of
            // higher rank. On a full tie the earlier box stays.
            if (b.Rank > was.Rank || (b.Rank == was.Rank && area >= bestArea)) continue;
        }
        best = int(i);
        bestArea = area;
    }
    return best;
}
}
