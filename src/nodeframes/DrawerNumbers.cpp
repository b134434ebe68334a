#include "nodeframes/DrawerNumbers.h"

#include <cmath>

namespace NodeFrames {

TGroupGaps FitGroupGaps(const TGroupGaps &before, const TGroupGaps &entered, double height, int drawers)
{
    TGroupGaps gaps = entered;
    const double room = height - drawers * 0.02;
    const double between = drawers >= 2 ? gaps.Between * (drawers - 1) : 0;
    const double overflow = room - (gaps.Top + gaps.Bottom + between);
    if (overflow >= 0) return gaps;
    const auto moved = [](double a, double b) { return std::fabs(a - b) > 0.001; };
    // Without two drawers there is no gap between them to take the overflow from: it keeps its
    // value and the next changed gap gives way.
    if (drawers >= 2 && moved(gaps.Between, before.Between)) {
        gaps.Between += overflow / (drawers - 1);
    } else if (moved(gaps.Top, before.Top)) {
        gaps.Top += overflow;
    } else if (moved(gaps.Bottom, before.Bottom)) {
        gaps.Bottom += overflow;
    }
    return gaps;
}

double UsableDepth(double depth) { return std::floor(depth / 0.05 + 1e-9) * 0.05; }

bool RunnerFits(double length, double usableDepth) { return length - usableDepth <= 0.0005 + 1e-12; }

}
