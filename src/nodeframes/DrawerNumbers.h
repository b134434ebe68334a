#pragma once
// The drawers page's arithmetic: the section's group gaps kept within its height (every drawer
// keeps 20 mm), the usable depth the runners are chosen against.
namespace NodeFrames {

struct TGroupGaps {
    double Top = 0, Bottom = 0, Between = 0;  // metres
};

// The gaps as entered, the one the user changed (the first of between, top, bottom that moved by
// more than 0.001 from `before`) reduced by what overflows a section of `height` with `drawers`.
// With fewer than two drawers the between gap is no part of the sum and keeps its value; the
// next changed gap gives way.
TGroupGaps FitGroupGaps(const TGroupGaps &before, const TGroupGaps &entered, double height, int drawers);
// A depth (metres) rounded down to a multiple of 0.05.
double UsableDepth(double depth);
// Whether a runner of that length goes into the usable depth (0.5 mm to spare).
bool RunnerFits(double length, double usableDepth);

}
