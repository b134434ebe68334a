// The gizmo's transform and its hit areas, in two views of a fake projection: 1 pixel per
// millimetre, the pivot at pixel (100, 100).
#include "viewtools/AxesController.h"
#include "viewtools/Transform.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

void ExpectPoint(const double *p, double x, double y, double z, double w)
{
    EXPECT_NEAR(p[0], x, 1e-12);
    EXPECT_NEAR(p[1], y, 1e-12);
    EXPECT_NEAR(p[2], z, 1e-12);
    EXPECT_NEAR(p[3], w, 1e-12);
}

TEST(Transform, RotationsFollowRowVectorsAndTranslationLeavesDirections)
{
    // A positive quarter turn carries X to Y, Y to Z and Z to X. A matrix transposed for column
    // vectors would turn the other way and give -1 in place of 1.
    struct Case {
        int axis;
        double in[4], out[4];
    } cases[] = {
        {2, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {1, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {2, {1, 0, 0, 2}, {0, 1, 0, 2}}, // w is neither divided nor changed
    };
    for (const Case &c : cases) {
        CTransform t;
        if (c.axis == 0) t.SetRotationX(M_PI / 2);
        else if (c.axis == 1) t.SetRotationY(M_PI / 2);
        else t.SetRotationZ(M_PI / 2);
        // TransformPoints writes its result over its input, so the case is copied first.
        double p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        t.TransformPoints(p, 1);
        ExpectPoint(p, c.out[0], c.out[1], c.out[2], c.out[3]);
    }
    CTransform move;
    move.SetTranslation(1, 2, 3);
    // Two packed points of four doubles: the first has w = 1 and moves, the second has w = 0 and
    // is a direction.
    double pts[8] = {0, 0, 0, 1, 4, 5, 6, 0};
    move.TransformPoints(pts, 2);
    ExpectPoint(pts, 1, 2, 3, 1);
    ExpectPoint(pts + 4, 4, 5, 6, 0);
    // A count of zero must leave the buffer alone; one more move would give 2, 4, 6.
    move.TransformPoints(pts, 0);
    ExpectPoint(pts, 1, 2, 3, 1);
}

TEST(Transform, InfiniteAngleIsIdentityAndSelfProductIsTheSquare)
{
    CTransform t;
    // The sine and cosine of infinity are NaN, which would fail the exact comparisons below.
    t.SetRotationZ(std::numeric_limits<double>::infinity());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.Get(r, c), r == c ? 1 : 0);
    CTransform q;
    q.SetRotationZ(M_PI / 4);
    // The argument is the object itself, so the product must not read elements it has already
    // overwritten.
    q.Multiply(q); // a quarter turn
    double p[4] = {1, 0, 0, 1};
    q.TransformPoints(p, 1);
    ExpectPoint(p, 0, 1, 0, 1);
    // Turn about a point: translate by -P, rotate, translate back.
    CTransform about, r, back;
    about.SetTranslation(-1, 0, 0);
    r.SetRotationZ(M_PI);
    back.SetTranslation(1, 0, 0);
    // With row vectors the leftmost factor acts first: the origin goes to -1, the half turn takes
    // it to 1, and the last move to 2.
    about.Multiply(r).Multiply(back);
    double o[4] = {0, 0, 0, 1};
    about.TransformPoints(o, 1);
    ExpectPoint(o, 2, 0, 0, 1);
}

TEST(Transform, VectorNormalisesScalesAndIgnoresTheWeight)
{
    C3dVector zero(1, 1, 1, 1, 1, 1);
    zero.Normalize();
    EXPECT_EQ(zero.Length(), 0);
    // The six numbers are a start and an end: the difference is (3, 4, 0), length 5, which becomes
    // 1 and then 10.
    C3dVector v(1, 2, 3, 4, 6, 3);
    v.Normalize().Scale(10);
    EXPECT_NEAR(v.Length(), 10, 1e-12);
    EXPECT_EQ(v.P[0], 1); // the start stays
    CTransform t;
    // The translation sits in the last row, so x = 1 + 2 = 3, while w = 0.5 + 1 = 1.5. Dividing by
    // w would give 2.
    t.SetFromMatrix(std::array<float, 16>{1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}.data());
    D3DVECTOR p{1, 1, 1};
    TransformVector3(p, t);
    EXPECT_FLOAT_EQ(p.x, 3); // w = 1.5 is dropped, not divided by
    EXPECT_FLOAT_EQ(p.y, 1);
}

// Pixel = (100, 100) + millimetres; `top` looks down Z (Z collapses), else Z goes up-left.
class FakeView : public IGizmoView {
public:
    float Scale = 1;
    bool Top = false;
    float ScreenScale(const D3DVECTOR &) override { return Scale; }
    QPoint Project(const D3DVECTOR &p) override
    {
        const double z = Top ? 0 : p.z * 1000;
        // The factors 0.6 and 0.8 form a unit vector, so the Z axis keeps its full 35 pixels and
        // ends at (79, 72).
        return {int(std::lround(100 + p.x * 1000 - 0.6 * z)), int(std::lround(100 - p.y * 1000 - 0.8 * z))};
    }
    QPoint ViewOrigin() override { return {}; }
};

TEST(Gizmo, HitsFollowTheAreasAndTheOrderOfTheElements)
{
    struct Case {
        bool top;
        int x, y, element;
        const char *what;
    } cases[] = {
        {false, 135, 100, Gizmo::AxisX, "on the tip"},
        {false, 120, 104, Gizmo::AxisX, "4 px beside the shaft"},
        {false, 120, 105, Gizmo::None, "5 px beside the shaft"},
        {false, 140, 100, Gizmo::None, "beyond the tip on the line"},
        {false, 100, 80, Gizmo::AxisY, "on the Y shaft"},
        {false, 103, 99, Gizmo::Cube, "cube over the X axis"},
        {true, 120, 100, Gizmo::AxisX, "axis over the Y arc lying on it"},
        {true, 126, 74, Gizmo::ArcZ, "arc over the plane"},
        {true, 115, 85, Gizmo::PlaneXY, "inside the plane square"},
        {true, 135, 65, Gizmo::None, "on a corner of the square"},
        {true, 100, 100, Gizmo::AxisX, "the pivot: a cube vertex is outside, the axis end is not"},
    };
    for (const Case &c : cases) {
        FakeView view;
        view.Top = c.top;
        CAxesController gizmo(&view, 35, 10);
        gizmo.UpdateTransform();
        EXPECT_EQ(gizmo.HitTest(c.x, c.y), c.element) << c.what;
    }
}

TEST(Gizmo, TurnedGizmoDrawsYWhereZWas)
{
    FakeView view;
    CAxesController gizmo(&view, 35, 10);
    // Angles are in radians.
    gizmo.Angles[0] = M_PI / 2;
    gizmo.UpdateTransform();
    const D3DVECTOR y = gizmo.ApplyTransform({0, 0.035f, 0});
    EXPECT_NEAR(y.x, 0, 1e-6);
    EXPECT_NEAR(y.y, 0, 1e-6);
    EXPECT_NEAR(y.z, 0.035, 1e-6);
}

TEST(Gizmo, UnusableScreenScaleNeitherPaintsNorHits)
{
    // The final scale of 1 is the control: without it, a gizmo that never paints or hits would
    // pass.
    for (float scale : {0.f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1.f}) {
        FakeView view;
        view.Scale = scale;
        CAxesController gizmo(&view, 35, 10);
        gizmo.UpdateTransform();
        QImage image(200, 200, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, which would spoil the count of painted ones.
        image.fill(Qt::black);
        {
            QPainter p(&image);
            gizmo.Paint(p);
        }
        const bool usable = scale == 1.f;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != qRgb(0, 0, 0);
        EXPECT_EQ(painted != 0, usable) << scale;
        EXPECT_EQ(image.pixel(120, 100) != qRgb(0, 0, 0), usable) << scale; // the X shaft
        EXPECT_EQ(gizmo.HitTest(135, 100) != 0, usable) << scale;
    }
}

TEST(Gizmo, DragKeepsTheElementAndReleaseRecomputesIt)
{
    FakeView view;
    CAxesController gizmo(&view, 35, 10);
    gizmo.UpdateTransform();
    int downs = 0, starts = 0, ends = 0;
    std::vector<std::pair<int, int>> drags;
    gizmo.OnMouseDown = [&](int, int, int, int) { ++downs; };
    gizmo.OnDragStart = [&](int element, int, int, int, int) {
        ++starts;
        EXPECT_EQ(element, Gizmo::AxisX);
    };
    gizmo.OnDragEnd = [&](int, int, int, int, int) { ++ends; };
    // Handler slots start at 0 but elements at 1, since 0 means no hit.
    gizmo.OnDrag[Gizmo::AxisX - 1] = [&](int, int, int dx, int dy) { drags.push_back({dx, dy}); };
    gizmo.MouseDown(0, 0, 50, 50); // away: no drag
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(gizmo.Dragging);
    gizmo.MouseDown(0, 0, 120, 100);
    gizmo.MouseMove(0, 130, 103);
    gizmo.MouseMove(0, 170, 150); // off the gizmo: still the X axis
    EXPECT_EQ(gizmo.Hot, Gizmo::AxisX);
    gizmo.MouseUp(0, 0, 170, 150);
    // Each step is measured from the previous mouse position, not from the press: 120 to 130 gives
    // 10, then 130 to 170 gives 40.
    EXPECT_EQ(drags, (std::vector<std::pair<int, int>>{{10, 3}, {40, 47}}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gizmo.Hot, Gizmo::None);
    EXPECT_FALSE(gizmo.Dragging);
}

}
