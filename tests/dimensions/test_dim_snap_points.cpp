// The base's point snap over a 200 mm box in the top view: the switches, the nearer of equal
// vertices, guides and their crossing, the stored references solved again, the direction
// constraints, the scene box points, circles of the analysis and the feedback drawn once; the
// quick test of the vertex searches against their own distance.
#include "DimFixture.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_snap_points {

struct TSnapScene : ::testing::Test {
    DimFixture::TTopView Views;
    CFurnitureTree Tree;
    CDataNode *Box = nullptr;
    TSizeBaze Base{&Views};
    void SetUp() override
    {
        Box = Tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
        Tree.ApplyAllMatrices();
        Base.SetTree(&Tree);
        Base.SetBindTree(&Tree);
    }
    bool SnapAt(double x, double y)
    {
        TDimMouse m = Base.MouseAt(int(x), int(y));
        return Base.Snap(m.Direction, m.Origin);
    }
};

TEST_F(TSnapScene, TheSwitchesChooseWhatIsSnapped)
{
    // Default 22: the corner within 10 px, the top one (nearer the eye); no centres.
    ASSERT_TRUE(SnapAt(205, 195));
    EXPECT_EQ(Base.PointSnap.Kind, 6);
    EXPECT_NEAR(Base.PointSnap.Point.y, 0.1, 1e-6);
    EXPECT_FALSE(SnapAt(100, 100));
    struct TCase {
        uint16_t Flags;
        double X, Y;
        bool Found;
        uint8_t Kind;
    } const cases[] = {
        {22 | 128, 102, 101, true, 1},   // the box centre
        {22 | 32, 200, 103, true, 3},    // the middle of the right edge
        {22, 200, 103, true, 4},       // the box points' guides need no switch
        {23, 205, 195, false, 0},        // all snapping off
        {22 | 64, 400, 201, true, 4},    // the X guide through the corner
        {22 | 256, 201, 301, true, 4},   // no crossing near: the first guide stays
    };
    for (const TCase &c : cases) {
        Base.SetSnapFlags(c.Flags);
        EXPECT_EQ(SnapAt(c.X, c.Y), c.Found) << c.Flags;
        EXPECT_EQ(Base.PointSnap.Kind, c.Kind) << c.Flags;
    }
    // With every switch on but the crossings, a guide of the box points shows.
    Base.SetSnapFlags(22 | 512);
    EXPECT_EQ(Base.BoxPoints.size(), 8u);
    ASSERT_TRUE(SnapAt(204, 500));
    EXPECT_EQ(Base.PointSnap.Kind, 4);
    EXPECT_NEAR(Base.PointSnap.Point.x, 0.1, 1e-6);
}

TEST_F(TSnapScene, ACrossingOfTwoGuides)
{
    // A second box at (400, 0) mm: the X guide of one corner crosses the Z guide of another.
    CDataNode *second = Tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    second->GetAbout()->m_vPosition = {0.4f, 0, 0.3f};
    second->GetAbout()->UpdateMatrix();
    Tree.ApplyAllMatrices();
    Base.SetSnapFlags(22 | 64 | 256);
    // The X guide z = 100 mm of the first box meets the Z guide x = 300 mm of the second.
    ASSERT_TRUE(SnapAt(401, 201));
    EXPECT_EQ(Base.PointSnap.Kind, 5);
    EXPECT_NEAR(Base.PointSnap.Point.x, 0.3, 1e-5);
    EXPECT_NEAR(Base.PointSnap.Point.z, 0.1, 1e-5);
}

TEST_F(TSnapScene, StoredReferencesAreSolvedAgain)
{
    D3DVECTOR p{9, 9, 9};
    EXPECT_TRUE(Base.SnapPosition(p, 6, Box->GetKey(), 0));
    EXPECT_NEAR(std::fabs(p.x), 0.1, 1e-6);
    EXPECT_TRUE(Base.SnapPosition(p, 1, Box->GetKey(), -10));
    EXPECT_NEAR(p.x, 0, 1e-6);
    D3DVECTOR q{9, 9, 9};
    EXPECT_FALSE(Base.SnapPosition(q, 0, Box->GetKey(), 0));
    EXPECT_FALSE(Base.SnapPosition(q, 6, 0, 0));
    EXPECT_FALSE(Base.SnapPosition(q, 6, 424242, 0));
    EXPECT_EQ(q.x, 9.f);
}

TEST_F(TSnapScene, TheDirectionConstraints)
{
    Base.SetSnapFlags(22 | 8);
    // Far from the direction: a finite deviation, the vector unchanged.
    D3DVECTOR v{1, 1, 0};
    const double e = Base.ParallelConstraint(v, {1, 0, 0}, false);
    EXPECT_NEAR(e, std::sqrt(2.0) * std::sin(M_PI / 4), 1e-6);
    EXPECT_EQ(v.y, 1.f);
    // Near it: turned onto the direction with its projected length.
    D3DVECTOR near{1, 0.01f, 0};
    EXPECT_LT(Base.ParallelConstraint(near, {2, 0, 0}, false), 0.05);
    EXPECT_EQ(near.y, 0.f);
    EXPECT_NEAR(near.x, 1, 1e-4);
    // Perpendicular: far from it is left alone, near it is turned across.
    D3DVECTOR across{1, 1, 0};
    EXPECT_EQ(Base.PerpendicularConstraint(across, {1, 0, 0}, false), 1e10);
    D3DVECTOR almost{0.01f, 1, 0};
    EXPECT_LT(Base.PerpendicularConstraint(almost, {1, 0, 0}, false), 0.05);
    EXPECT_NEAR(almost.x, 0, 1e-6);
    EXPECT_NEAR(almost.y, 1, 1e-4);
    // With everything off only a forced constraint acts.
    Base.SetSnapFlags(23);
    D3DVECTOR off{1, 0.01f, 0};
    EXPECT_EQ(Base.ParallelConstraint(off, {1, 0, 0}, false), 1e10);
    EXPECT_EQ(Base.PerpendicularConstraint(off, {0, 1, 0}, false), 1e10);
    const D3DVECTOR d{1, 0, 0};
    EXPECT_EQ(Base.ApplyConstraints(off, &d, nullptr), 1e10);
    EXPECT_EQ(off.y, 0.01f);
    Base.SetSnapFlags(22);
    EXPECT_LT(Base.ApplyConstraints(off, &d, nullptr), 1e-3);
    EXPECT_EQ(off.y, 0.f);
}

TEST_F(TSnapScene, ArcsWithinThreeMillimetresOfTheirRadiusAreCircles)
{
    TInfoRadiusOfCFurnitureNode arc;
    arc.NodeKey = Box->GetKey();
    arc.Normal = {0, 2, 0};
    for (const double off : {0.003, 0.004}) {
        std::vector<D3DVECTOR> vertices;
        for (int i = 0; i < 8; ++i) {
            const double r = 0.1 + (i == 5 ? off : 0), a = i * M_PI / 8;
            vertices.push_back({float(r * std::cos(a)), 0, float(r * std::sin(a))});
        }
        EXPECT_EQ(Base.AddCircle(arc, vertices), off == 0.003) << off;
    }
    ASSERT_EQ(Base.Radii.size(), 1u);
    EXPECT_NEAR(double(Base.Radii[0].Radius), 0.1, 1e-6);
    EXPECT_NEAR(Base.Radii[0].Normal.y, 1, 1e-6);
}

TEST_F(TSnapScene, FeedbackIsDrawnInOneRenderOnly)
{
    // A snap forgets an earlier edge; the edge picked after it shows with it.
    ASSERT_TRUE(Base.PickEdge(200, 150));
    ASSERT_TRUE(SnapAt(205, 195));
    EXPECT_FALSE(Base.EdgeFeedback.Active);
    ASSERT_TRUE(Base.PickEdge(200, 150));
    EXPECT_TRUE(Base.EdgeFeedback.Active);
    EXPECT_EQ(Base.EdgeFeedback.Start.x(), 200);
    QImage first = DimFixture::PaintBase(Base, QSize(400, 400));
    // The red edge along x = 100 mm and the marker at the corner.
    EXPECT_EQ(first.pixelColor(200, 150), QColor(255, 0, 0));
    EXPECT_FALSE(Base.PointSnap.Active);
    EXPECT_FALSE(Base.EdgeFeedback.Active);
    QImage second = DimFixture::PaintBase(Base, QSize(400, 400));
    EXPECT_EQ(second.pixelColor(200, 150), QColor(Qt::white));
}

// The vertex searches skip what the quick test turns down, so it may turn down only points
// their own distance (floats rounded at each step) puts beyond the limit: points just inside,
// on and just outside the limit, near the ray's origin and far along it (where the roundings of
// the offset outweigh the distance), for the bind search (scale 1) and the snap (pixels).
TEST(TRayPrefilterTable, TurnsDownOnlyPointsTheSearchesPutBeyondTheLimit)
{
    struct TRay {
        D3DVECTOR Origin, Direction;
    } const rays[] = {
        {{0, 0, 0}, {0, -1, 0}},
        {{1.25f, 3.5f, -2.75f}, {0.3f, -0.8f, 0.52f}},
        {{-700, 250, 1200}, {-0.577f, 0.577f, -0.577f}},
        {{5, 5, 5}, {1e-3f, -1, 2e-3f}},
    };
    const double scales[] = {1, 54, 3000};
    const double limits[] = {0, 1e-4, 0.01, 10, 1e10};
    const double along[] = {0, 0.5, 30, 1000, -40};
    const double factors[] = {0.5, 0.999999, 1, 1.000001, 1.0001, 1.01, 2, 10};
    int turnedDown = 0;
    for (const TRay &ray : rays) {
        const D3DVECTOR dir = Unit(ray.Direction);
        const D3DVECTOR side = Unit(Cross(dir, std::fabs(dir.x) < 0.9f ? AxisX : AxisY));
        for (double scale : scales) {
            TRayPrefilter near(ray.Origin, dir, scale);
            for (double limit : limits) {
                near.SetLimit(limit);
                for (double t : along)
                    for (double f : factors) {
                        const double r = limit / scale * f;
                        const D3DVECTOR p = Vec(ray.Origin.x + t * dir.x + r * side.x, ray.Origin.y + t * dir.y + r * side.y,
                                                ray.Origin.z + t * dir.z + r * side.z);
                        const double own = Length(Cross(Sub(p, ray.Origin), dir)) * scale;
                        if (!near.Beyond(p)) continue;
                        ++turnedDown;
                        EXPECT_GT(own, limit) << "origin " << ray.Origin.x << " scale " << scale << " limit " << limit << " along " << t
                                              << " factor " << f;
                    }
            }
        }
    }
    // And it does turn points down: at twice the limit near the origin at least.
    EXPECT_GT(turnedDown, 100);
}

}
