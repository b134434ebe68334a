/*
 * Turns the lengths of a corner cabinet's two sides into the run of its front, and that run into a
 * width for a given angle.
 */
#include "nodeframes/CornerSides.h"

#include <cmath>

namespace NodeFrames {

std::optional<TCornerRun> CornerRun(const TCornerParts &p, float left, float right)
{
    float L = left, R = right;
    if (p.RightWidth - R >= 0.0005f && p.LeftDepth - L >= 0.0005f) return std::nullopt;
    // A side within 10 mm of its limit, or past it, snaps to the limit: Z 0.9 and RightDepth 0.5
    // give 0.4, so 0.395 becomes 0.4.
    if (L > (p.Z - p.RightDepth) - 0.01f) L = p.Z - p.RightDepth;
    if (R > (p.X - p.LeftWidth) - 0.01f) R = p.X - p.LeftWidth;
    if (p.BottomPresent && p.BottomOnLegs) {
        L += p.RightDepth;
        R += p.LeftWidth;
    }
    if (p.CoverPresent && !p.CoverInset) {
        L += p.CoverFront + p.CoverBack;
        R += p.CoverRight + p.CoverLeft;
    }
    if (!p.BackInset) L += p.BackDepth;
    if (!p.SecondBackInset) R += p.SecondBackWidth;
    return TCornerRun{p.X - R, p.Z - L};
}

double CornerFrontWidth(TCornerRun run, double angle, bool rightEdited)
{
    float dx = run.dx, dz = run.dz;
    if (rightEdited)
        dz = float(dx * std::tan(angle));
    else
        dx = float(dz / std::tan(angle));
    return std::sqrt(double(dx) * dx + double(dz) * dz);
}

}
