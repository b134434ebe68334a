/*
 * Checks an arc that lives in one of two modes: two bare end points, or a placed ellipse frame
 * with a start angle and a counter-clockwise sweep. A through point takes it from the first mode
 * to the second, swapping the stored ends when the drawn direction was clockwise; radius and sweep
 * then reshape it over the same chord. StoreGeometry saves a copy from which later moves, turns,
 * scalings and end drags start, so their arguments are totals since the store and do not add up.
 * Expected values are worked out by hand on unit circles and the chord from (0, 0) to (2, 0).
 */
#include "sketch/ArcData.h"
#include "SketchTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TArcData CircleArc(const TSketchVector &centre, double radius, double start, double sweep)
{
    // The two equal end points are placeholders: SetGeometry puts the arc into geometry mode,
    // where the ends follow from centre, radii and angles.
    TArcData arc(centre, centre);
    arc.SetGeometry(centre, radius, radius, TSketchAngle(0.0, 1), TSketchAngle(start, 1), TSketchAngle(sweep, 0));
    return arc;
}

// The arc tool's second step: the chord from (0, 0) to (2, 0).
TArcData Chord() { return TArcData({0, 0}, {2, 0}); }

TEST(Arc, EndPointMode)
{
    TArcData arc({1, 2}, {1, 2});
    EXPECT_TRUE(arc.IsEndPointMode());
    EXPECT_TRUE(arc.IsDegenerate());
    EXPECT_EQ(arc.GetStartPoint(), TSketchVector(1, 2));
    EXPECT_EQ(arc.GetEndPoint(), TSketchVector(1, 2));
    arc.SetEndPoint({4, 6});
    EXPECT_FALSE(arc.IsDegenerate());
    arc.StoreGeometry();
    arc.Move({1, 1});
    EXPECT_EQ(arc.GetEndPoint(), TSketchVector(5, 7));
    // Counted from the stored start (1, 2), not from the (2, 3) that Move left, hence (1, 3).
    arc.MoveStartBy({0, 1});
    EXPECT_EQ(arc.GetStartPoint(), TSketchVector(1, 3));

    TArcData placed = CircleArc({0, 0}, 1, 0, Pi / 2);
    placed.SetStartPoint({7, 7});  // geometry mode: ignored
    ExpectNear(placed.GetStartPoint(), {1, 0});
}

TEST(Arc, ThroughPointKeepsTheArcCounterClockwise)
{
    // Going from (0, 0) over the top to (2, 0) is clockwise. The ends are swapped, so the stored
    // arc starts at (2, 0), angle 0, and sweeps half a turn counter-clockwise to (0, 0).
    TArcData above = Chord();
    above.SetThroughPoint({1, 1});
    EXPECT_FALSE(above.IsEndPointMode());
    EXPECT_TRUE(above.IsReversed());
    EXPECT_EQ(above.StoredStartPoint(), TSketchVector(2, 0));
    EXPECT_EQ(above.StoredEndPoint(), TSketchVector(0, 0));
    ExpectNear(above.Frame().centre, {1, 0});
    EXPECT_NEAR(above.Frame().firstRadius, 1.0, 1e-15);
    EXPECT_NEAR(above.StartAngle().Value(), 0.0, 1e-15);
    EXPECT_NEAR(above.Sweep().Value(), Pi, 1e-15);
    ExpectNear(above.PointAt(0.5), {1, 1});

    // Under the chord the same walk is already counter-clockwise: it starts at angle Pi, passes
    // the bottom and needs no swap.
    TArcData below = Chord();
    below.SetThroughPoint({1, -1});
    EXPECT_FALSE(below.IsReversed());
    EXPECT_NEAR(below.StartAngle().Value(), Pi, 1e-15);
    EXPECT_NEAR(below.Sweep().Value(), Pi, 1e-15);
    EXPECT_EQ(below.StartAngle().Mode(), 1);
    EXPECT_EQ(below.Sweep().Mode(), 0);
    ExpectNear(below.PointAt(0.5), {1, -1});
}

TEST(Arc, ThroughPointRefusesPointsNearTheChordLine)
{
    // Close above the chord, close to its line beyond either end, and on an end itself. A refused
    // point must leave the arc in end point mode with its ends unswapped.
    for (const TSketchVector m : {TSketchVector(1, 0.01), TSketchVector(5, 0.1), TSketchVector(-3, -0.1), TSketchVector(0, 0)}) {
        TArcData arc = Chord();
        arc.SetThroughPoint(m);
        EXPECT_TRUE(arc.IsEndPointMode()) << m.x << " " << m.y;
        EXPECT_EQ(arc.StoredStartPoint(), TSketchVector(0, 0));
    }
}

TEST(Arc, RadiusOverTheChord)
{
    TArcData arc = Chord();
    arc.SetThroughPoint({1, -1});
    // The radius goes in and out by reference. No circle smaller than half the chord, here 1,
    // passes through both ends, so the caller reads back the value really used.
    double r = 0.5;
    arc.SetRadius(r);
    EXPECT_EQ(r, 1.0);  // raised to half the chord
    ExpectNear(arc.Frame().centre, {1, 0});
    EXPECT_NEAR(arc.Sweep().Value(), Pi, 1e-15);

    r = 5;
    arc.SetRadius(r);
    EXPECT_EQ(r, 5.0);
    // The centre stands sqrt(5² - 1²) = sqrt(24) from the chord, on the side away from the arc.
    // Half the chord over the radius is 1/5, so the sweep is twice asin(0.2).
    ExpectNear(arc.Frame().centre, {1, std::sqrt(24.0)});
    EXPECT_NEAR(arc.Sweep().Value(), 2 * std::asin(0.2), 1e-12);
    ExpectNear(arc.GetStartPoint(), {0, 0});
    ExpectNear(arc.GetEndPoint(), {2, 0});
}

TEST(Arc, SweepOverTheChord)
{
    TArcData below = Chord();
    below.SetThroughPoint({1, -1});
    // A quarter sweep over a half chord of 1 gives the radius 1 / sin(Pi/4) = sqrt(2) and a centre
    // 1 above the chord. Seen from (1, 1), the start (0, 0) lies at -3Pi/4.
    below.SetSweep(Pi / 2);
    ExpectNear(below.Frame().centre, {1, 1});
    EXPECT_NEAR(below.Frame().firstRadius, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(below.StartAngle().Value(), -3 * Pi / 4, 1e-15);
    EXPECT_NEAR(below.Sweep().Value(), Pi / 2, 1e-15);

    TArcData above = Chord();
    above.SetThroughPoint({1, 1});
    // The reversed arc gets the same centre, but its stored sweep is the rest of the turn: 2Pi -
    // Pi/2 = 3Pi/2, running from (2, 0) over the top to (0, 0).
    above.SetSweep(Pi / 2);
    ExpectNear(above.Frame().centre, {1, 1});
    EXPECT_NEAR(above.Sweep().Value(), 3 * Pi / 2, 1e-15);
}

TEST(Arc, BezierPiecesPerSweep)
{
    struct Case {
        double sweep;
        int pieces;
    };
    // One piece for every quarter turn begun: exactly Pi/2 still fits in one, Pi/2 + 0.04 needs a
    // second, and 6.2, just short of a full turn, takes all four.
    const Case cases[] = {{Pi / 4, 1}, {Pi / 2, 1}, {Pi / 2 + 0.04, 2}, {Pi, 2}, {Pi + 0.5, 3}, {3 * Pi / 2 + 0.04, 4}, {6.2, 4}};
    for (const Case &c : cases) {
        const TArcData arc = CircleArc({1, 2}, 3, 0.3, c.sweep);
        // Coincident ends make straight curves, so a slot that was never written can be told from
        // a written piece, which is curved.
        TBezierCurveData b[4] = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
        int count = 0;
        arc.ToBezierCurves(&b[0], &b[1], &b[2], &b[3], count);
        EXPECT_EQ(count, c.pieces) << c.sweep;
        ExpectNear(b[0].StartPoint(), arc.GetStartPoint());
        ExpectNear(b[count - 1].EndPoint(), arc.GetEndPoint());
        for (int i = 0; i < count; ++i) {
            EXPECT_FALSE(b[i].IsStraight());
            // Handles of a third of the piece's sweep keep the middle within 1.6 % of the radius.
            EXPECT_NEAR(DistanceBetweenPoints(b[i].PointAt(0.5), {1, 2}), 3.0, 3 * 0.016) << c.sweep << " piece " << i;
        }
        for (int i = count; i < 4; ++i)
            EXPECT_TRUE(b[i].IsStraight());  // not written
    }

    const TArcData quarter = CircleArc({0, 0}, 1, 0, Pi / 2);
    TBezierCurveData piece({0, 0}, {0, 0});
    int count = 0;
    // A quarter needs one piece, so the other three targets may be null.
    quarter.ToBezierCurves(&piece, nullptr, nullptr, nullptr, count);
    ASSERT_EQ(count, 1);
    // The handle length is radius times sweep over three, Pi/6 here: up from (1, 0) and to the
    // right from (0, 1).
    ExpectNear(piece.ControlPoint1(), {1, Pi / 6});
    ExpectNear(piece.ControlPoint2(), {Pi / 6, 1});
}

TEST(Arc, DistancesOfAHalfCircle)
{
    const TArcData half = CircleArc({0, 0}, 1, 0, Pi);
    TSketchVector foot;
    bool inside = false;
    // Four parts of Pi/4 each are measured as chords, whose distance from the centre is cos(Pi/8),
    // about 0.924, and not the radius 1.
    EXPECT_NEAR(half.DistanceToCurve({0, 0}, 4, &foot, &inside), std::cos(Pi / 8), 1e-12);
    EXPECT_TRUE(inside);
    // Every chord is equally far; the foot is the middle of one of them.
    EXPECT_NEAR(foot.Length(), std::cos(Pi / 8), 1e-12);
    // (0, 2) stands above the vertex (0, 1) shared by two chords and its foot falls on no chord,
    // which is reported as -1. The farthest vertices are the ends (±1, 0), hence sqrt(1 + 4)
    // below.
    EXPECT_EQ(half.DistanceToCurve({0, 2}, 4, nullptr, nullptr), -1.0);
    EXPECT_NEAR(half.MaxDistanceToCurve({0, 2}, 4), std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(half.DistanceToCurve({0, 1.5}, 1, nullptr, nullptr), 1.5, 1e-12);  // the single chord
}

TEST(Arc, ExtremePointsAndLength)
{
    const TArcData upper = CircleArc({0, 0}, 1, 0, Pi);
    ExpectNear(upper.GetMaxYPoint(), {0, 1});
    ExpectNear(upper.GetMinXPoint(), {-1, 0});
    ExpectNear(upper.GetMaxXPoint(), {1, 0});
    // The circle's lowest point is outside the sweep. Both ends lie at y = 0 up to rounding, so
    // either may be returned and x is left unchecked.
    EXPECT_NEAR(upper.GetMinYPoint().y, 0.0, 1e-15);  // the ends only

    // From (0, -1) to (1, 0) the sweep has no extreme in its interior, so all four answers are
    // ends.
    const TArcData lowerRight = CircleArc({0, 0}, 1, -Pi / 2, Pi / 2);
    ExpectNear(lowerRight.GetMaxXPoint(), {1, 0});
    ExpectNear(lowerRight.GetMinYPoint(), {0, -1});
    ExpectNear(lowerRight.GetMinXPoint(), {0, -1});
    ExpectNear(lowerRight.GetMaxYPoint(), {1, 0});

    EXPECT_NEAR(CircleArc({5, 5}, 2, 1, Pi / 2).GetLength(), Pi, 1e-15);
    EXPECT_TRUE(CircleArc({5, 5}, 1e-6, 1, 1).IsDegenerate());
}

TEST(Arc, TangentDirections)
{
    const TArcData arc = CircleArc({0, 0}, 1, 0, Pi / 2);
    // At (-1, 0) a counter-clockwise walk heads down. Mode 0 reads that as 3Pi/2, where mode 1
    // would give -Pi/2.
    EXPECT_NEAR(arc.TangentAngleAt(TSketchAngle(Pi, 1)).InMode(0).Value(), 3 * Pi / 2, 1e-15);
    EXPECT_NEAR(arc.TangentAngleAt(TSketchAngle(0.0, 1)).Value(), Pi / 2, 1e-15);
    EXPECT_NEAR(arc.GetStartDirection().Value(), Pi / 2, 1e-15);  // leaves (1, 0) upwards
    EXPECT_NEAR(arc.GetEndDirection().InMode(0).Value(), 0.0, 1e-12);  // leaves (0, 1) to the right, walked back

    // On an ellipse, the tangent angle is the direction of the derivative at every t.
    TArcData ellipse({0, 0}, {0, 0});
    ellipse.SetGeometry({0, 0}, 3, 1, TSketchAngle(0.0, 1), TSketchAngle(0.0, 1), TSketchAngle(1.0, 0));
    // These values reach all four quadrants, so a tangent formula that is right in one quadrant
    // and half a turn off in another fails.
    for (double t : {0.3, 1.2, 2.0, 2.9, -2.8, -1.9, -0.4}) {
        const TSketchVector d = ellipse.TangentAt(TSketchAngle(t, 1));
        EXPECT_NEAR(ellipse.TangentAngleAt(TSketchAngle(t, 1)).InMode(1).Value(), std::atan2(d.y, d.x), 1e-12) << t;
    }
}

TEST(Arc, TransformsFromTheSavedCopy)
{
    TArcData arc = CircleArc({1, 1}, 2, 0.5, 1.0);
    arc.StoreGeometry();
    arc.Move({3, 0});
    // Replaces the first move: (1, 1) + (1, 0) = (2, 1), where adding up would give (5, 1).
    arc.Move({1, 0});
    ExpectNear(arc.Frame().centre, {2, 1});

    arc.Rotate({0, 0}, TSketchAngle(Pi / 2, 1));
    ExpectNear(arc.Frame().centre, {-1, 1});
    EXPECT_NEAR(arc.Frame().rotation.Value(), Pi / 2, 1e-15);
    ExpectNear(arc.GetStartPoint(), TSketchMatrix::RotatePoint(TSketchVector(1, 1) + TSketchVector(2 * std::cos(0.5), 2 * std::sin(0.5)), {0, 0}, TSketchAngle(Pi / 2, 1)));

    // A zero factor cannot leave an ellipse, so the arc collapses onto the pivot; the centre
    // becomes (0, 0) and not the scaled (0, 2).
    arc.Scale({0, 0}, 0, 2);
    EXPECT_TRUE(arc.IsDegenerate());
    ExpectNear(arc.Frame().centre, {0, 0});

    arc.RestoreGeometry();
    ExpectNear(arc.Frame().centre, {1, 1});
    EXPECT_EQ(arc.Frame().rotation.Value(), 0.0);
}

TEST(Arc, MirrorScalingSwapsTheEnds)
{
    TArcData arc({1, 0}, {0, 1});
    arc.SetThroughPoint({std::sqrt(0.5), std::sqrt(0.5)});
    ASSERT_FALSE(arc.IsReversed());
    arc.StoreGeometry();

    // Mirroring one axis turns counter-clockwise into clockwise. The images of the ends are (-1,
    // 0) and (0, 1); they are swapped to keep the sweep positive.
    arc.Scale({0, 0}, -1, 1);
    EXPECT_TRUE(arc.IsReversed());
    ExpectNear(arc.GetStartPoint(), {0, 1});
    ExpectNear(arc.GetEndPoint(), {-1, 0});
    EXPECT_NEAR(arc.Sweep().Value(), Pi / 2, 1e-12);

    // Two negative factors make a half turn, which keeps the direction. Starting from the stored
    // arc, the swap of the last scaling is gone too.
    arc.Scale({0, 0}, -1, -1);
    EXPECT_FALSE(arc.IsReversed());
    ExpectNear(arc.GetStartPoint(), {-1, 0});
    ExpectNear(arc.GetEndPoint(), {0, -1});
    EXPECT_NEAR(arc.Sweep().Value(), Pi / 2, 1e-12);

    arc.Scale({0, 0}, 2, 1);  // an elliptic quarter through the scaled ends
    ExpectNear(arc.GetStartPoint(), {2, 0});
    ExpectNear(arc.GetEndPoint(), {0, 1});
}

TEST(Arc, DraggingAnEndTurnsAndScalesAboutTheOther)
{
    TArcData arc({1, 0}, {0, 1});
    arc.SetThroughPoint({std::sqrt(0.5), std::sqrt(0.5)});
    arc.StoreGeometry();
    const TSketchAngle start = arc.StartAngle();
    const TSketchAngle sweep = arc.Sweep();

    // The pivot is the start (1, 0). The chord grows from (-1, 1) to (-2, 2), so both radii double
    // and nothing turns; the angles within the frame are compared exactly because they must not be
    // recomputed.
    arc.MoveEndBy({-1, 1});  // doubles the chord along itself
    EXPECT_NEAR(arc.Frame().firstRadius, 2.0, 1e-12);
    EXPECT_NEAR(arc.Frame().secondRadius, 2.0, 1e-12);
    EXPECT_NEAR(arc.Frame().rotation.Value(), 0.0, 1e-12);
    EXPECT_EQ(arc.StartAngle().Value(), start.Value());
    EXPECT_EQ(arc.Sweep().Value(), sweep.Value());
    ExpectNear(arc.GetEndPoint(), {-1, 2});
    ExpectNear(arc.GetStartPoint(), {1, 0});

    // The turn goes into the frame's rotation and not into the start angle. Counted from the
    // stored end (0, 1), the chord (-1, 1) becomes (-1, -1), of the same length.
    arc.MoveEndBy({0, -2});  // a quarter turn about the start at the same distance: (0, 1) → (0, −1)
    EXPECT_NEAR(arc.Frame().firstRadius, 1.0, 1e-12);
    EXPECT_NEAR(arc.Frame().rotation.Value(), Pi / 2, 1e-12);
    EXPECT_EQ(arc.StartAngle().Value(), start.Value());
    ExpectNear(arc.GetEndPoint(), {0, -1});
    ExpectNear(arc.GetStartPoint(), {1, 0});

    arc.MoveStartBy({-1, 1});  // the start onto the end: collapses onto the pivot
    EXPECT_TRUE(arc.IsDegenerate());
    ExpectNear(arc.Frame().centre, {0, 1});
}

} // namespace
