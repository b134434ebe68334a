#pragma once
// The corner cabinet's front from the lengths of its two sides (metres): what the other parts
// add to each side, the front's angle asked of the cabinet, and the front's width once the
// cabinet has kept the angle within its bounds. Single precision, as the sizes are shown.
#include <optional>

namespace NodeFrames {

struct TCornerParts {
    float X = 0, Z = 0;                        // the cabinet's width and depth
    float RightWidth = 0, RightDepth = 0;      // the right side's width and depth sizes
    float LeftWidth = 0, LeftDepth = 0;        // the left side's
    bool BottomPresent = false, BottomOnLegs = false;
    bool CoverPresent = false, CoverInset = true;
    float CoverFront = 0, CoverBack = 0, CoverRight = 0, CoverLeft = 0;  // the cover's allowances
    bool BackInset = true;
    float BackDepth = 0;
    bool SecondBackInset = true;
    float SecondBackWidth = 0;
};

struct TCornerRun {
    float dx = 0, dz = 0;
};

// The run of the front along the width and the depth for sides of `left` and `right`; none when
// both sides already reach further than asked (by half a millimetre or more).
std::optional<TCornerRun> CornerRun(const TCornerParts &parts, float left, float right);
// The front's width at the angle the cabinet kept: the side edited keeps its run.
double CornerFrontWidth(TCornerRun run, double angle, bool rightEdited);

}
