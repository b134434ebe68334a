// Snap guides and the view grid.
#include "RecordingDevice.h"

#include "engine/Camera.h"
#include "engine/Grid.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"

#include <gtest/gtest.h>

namespace {

// One snap scenario: guides as x1, y1, x2, y2, the point to move, the shift expected from Snap and
// how many guides end up flagged Used.
struct SnapCase {
    const char *name;
    std::vector<std::array<double, 4>> guides;
    std::array<double, 2> point;
    double dx, dy;
    int used;
};

TEST(Leashes, SnapToNearestGuideOrCrossing)
{
    // A guide acts as an endless line through its two ends: the first runs from y 0 to 10, yet
    // pulls a point at y 50. In the slanted case (10, 0) drops squarely onto the line y = x at (5,
    // 5), hence the shift (-5, 5).
    const SnapCase cases[] = {
        {"one guide at 10", {{100, 0, 100, 10}}, {110, 50}, -10, 0, 1},
        {"one guide at 19 is too far alone", {{100, 0, 100, 10}}, {119, 50}, 0, 0, 0},
        {"crossing", {{100, 0, 100, 10}, {0, 200, 10, 200}}, {105, 195}, -5, 5, 2},
        {"parallel guides: the nearer only", {{100, 0, 100, 10}, {104, 0, 104, 10}}, {103, 50}, 1, 0, 1},
        {"slanted", {{0, 0, 10, 10}}, {10, 0}, -5, 5, 1},
    };
    for (const SnapCase &c : cases) {
        CLeashes leashes(20.0);
        for (const auto &g : c.guides)
            leashes.AddLeash(g[0], g[1], g[2], g[3]);
        leashes.AddPoints(c.point[0], c.point[1]);
        // Seeded with non-zero values, so the case that is out of reach passes only if Snap itself
        // writes zeros.
        double dx = 7, dy = 7;
        leashes.Snap(dx, dy);
        EXPECT_NEAR(dx, c.dx, 1e-9) << c.name;
        EXPECT_NEAR(dy, c.dy, 1e-9) << c.name;
        int used = 0;
        for (const auto &g : leashes.Guides())
            used += g.Used;
        EXPECT_EQ(used, c.used) << c.name;
    }
}

TEST(Leashes, DuplicatesAltAndTheBestPoint)
{
    CLeashes leashes(20.0);
    leashes.AddLeash(0, 10, 10, 0);
    // The same segment with its ends swapped counts as a duplicate: it raises Count instead of
    // adding a second guide.
    leashes.AddLeash(10, 0, 0, 10);
    leashes.AddLeash(5, 5, 5, 5); // no length: not added
    ASSERT_EQ(leashes.Guides().size(), 1u);
    EXPECT_EQ(leashes.Guides()[0].Count, 2);
    leashes.AddPoints(1, 1);
    leashes.AddPoints(1, 1);
    EXPECT_EQ(leashes.Points().size(), 1u);

    // Of two points the one nearer its guides wins.
    CLeashes two(20.0);
    two.AddLeash(100, 0, 100, 10);
    two.AddPoints(112, 0);
    // This point is 3 from the guide and the other is 12 away, so the expected shift is 100 - 97 =
    // 3.
    two.AddPoints(97, 0);
    double dx, dy;
    two.Snap(dx, dy);
    EXPECT_DOUBLE_EQ(dx, 3);

    AltKeyDown() = [] { return true; };
    two.Snap(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_TRUE(two.Guides()[0].Used); // the flags of the last snap stay
    // The hook outlives this test, so it must be cleared or later snaps would still see Alt held.
    AltKeyDown() = nullptr;
}

TEST(Grid, StepsAndCounts)
{
    // In these cases the step is at least a twentieth of mmPerPixel: 1.2 needs 0.06, which 0.05
    // misses, so it gets 0.25.
    struct Case {
        float mmPerPixel, step;
    } steps[] = {{1.0f, 0.05f}, {1.2f, 0.25f}, {0.1f, 0.005f}, {3200, 160}, {0.05f, 0.005f}};
    for (const Case &c : steps) {
        float step = 0;
        ASSERT_TRUE(CGrid::StepFor(c.mmPerPixel, step)) << c.mmPerPixel;
        EXPECT_FLOAT_EQ(step, c.step) << c.mmPerPixel;
    }
    // On failure the output must keep its old value, which the 7 shows.
    float step = 7;
    EXPECT_FALSE(CGrid::StepFor(3201, step));
    EXPECT_EQ(step, 7);
    EXPECT_EQ(CGrid::CountFor(600), 12);
    EXPECT_EQ(CGrid::CountFor(660), 14);
}

// The fixture owns the camera and hands the app a bare pointer. Members are destroyed in reverse
// order, so the camera goes first, then the app, then the device.
class GridViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        camera = std::make_unique<CCamera>(&app);
        const RECT rect{0, 0, 600, 400};
        ASSERT_EQ(app.Create(&rect, 1), S_OK);
        app.SetViewCamera(0, camera.get());
        app.SetViewRenderMode(0, 1);
        app.SelectView(0);
        CreateGrids(&app);
    }
    void TearDown() override
    {
        // The grids and the visibility flag are shared beyond the fixture, so they are reset here
        // to keep tests independent.
        Grids().clear();
        GridVisible = true;
    }
    RecordingDevice device;
    CMyD3DApp app;
    std::unique_ptr<CCamera> camera;
};

TEST_F(GridViews, PlaneFollowsTheCameraAndObliqueViewsDrawNothing)
{
    struct Case {
        D3DVECTOR eye;
        int plane; // -1: nothing drawn
    } cases[] = {{{0, 5, -0.0001f}, 1}, {{0, 0, -5}, 0}, {{-5, 0, 0}, 2}, {{-3, 3, -3}, -1}};
    // The tiny z offset in the first eye keeps the view from being exactly parallel to the up
    // vector, which would leave the camera's sideways axis undefined.
    for (const Case &c : cases) {
        camera->SetViewAndProjection(1, c.eye, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        // An impossible plane, so a value left by the previous case cannot pass for a fresh
        // choice.
        Grids()[0]->Plane = 99;
        device.Log.clear();
        app.Render();
        const QStringList lines = device.Matching("lines");
        if (c.plane < 0) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        EXPECT_EQ(Grids()[0]->Plane, c.plane);
        ASSERT_EQ(lines.size(), 2) << c.plane;
        EXPECT_TRUE(lines[0].contains("colour=00aaaaaa")); // fine lines first
        EXPECT_TRUE(lines[1].contains("colour=00646464"));
        EXPECT_EQ(Grids()[0]->Count, 12);
    }
}

TEST_F(GridViews, FloorSnapsAndGuides)
{
    camera->SetViewAndProjection(1, {0, 5, -0.0001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app.Render();
    CGrid &grid = *Grids()[0];
    const float spacing = 2 * grid.Step / float(grid.Divisions);
    float snapped = 0;
    ASSERT_TRUE(SnapXToGrid(spacing * 3 + spacing * 0.1f, snapped));
    // Grid lines are counted from Extent[0], not from zero, so the expected line is worked out
    // from that edge.
    EXPECT_NEAR(snapped, grid.Extent[0] + spacing * std::round((spacing * 3 - grid.Extent[0]) / spacing), 1e-4);
    std::vector<float> segments;
    AddGridGuides(segments);
    EXPECT_FALSE(segments.empty());
    // Each guide segment takes four floats.
    EXPECT_EQ(segments.size() % 4, 0u);
    std::vector<std::pair<float, float>> points;
    CollectGridLines(points);
    EXPECT_FALSE(points.empty());

    GridVisible = false;
    EXPECT_FALSE(SnapXToGrid(0.3f, snapped));
    // Visible again, so the refusal below comes from the plane alone.
    GridVisible = true;
    grid.SetPlane(0);
    EXPECT_FALSE(grid.SnapX(0.3f, snapped));
}

} // namespace
