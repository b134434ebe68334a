// Zone scaling: cut planes pushed apart until the object takes the size asked for.
#include "PanelFixture.h"

#include "BoardMeshes.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/PanelAnalysis.h"
#include "infotree/ZoneScaling.h"
#include "scene/FurnitureBrush.h"

#include <limits>

using namespace InfoFurniture;
using namespace InfoScaling;

namespace {

// InfoAnalysis has a NodeExtent too (other sources of this program use that namespace).
using InfoScaling::NodeExtent;

// A strip along x with vertices at the given places (two rows, quads between them).
shkaf Strip(const std::vector<float> &xs)
{
    Obj part;
    for (float x : xs) {
        part.vertices.push_back({x, 0, 0});
        part.vertices.push_back({x, 0.1f, 0});
    }
    for (int i = 0; i + 1 < static_cast<int>(xs.size()); ++i) {
        ObjFace f, g;
        f.a = 2 * i, f.b = 2 * i + 3, f.c = 2 * i + 2;
        g.a = 2 * i, g.b = 2 * i + 1, g.c = 2 * i + 3;
        part.faces.push_back(f);
        part.faces.push_back(g);
    }
    shkaf object;
    object.parts.push_back(part);
    return object;
}

class ZoneFixture : public PanelFixture {
protected:
    TInfoFurnitureNode *Object(shkaf object)
    {
        leaf = Board(std::move(object));
        return Info(leaf);
    }
    std::vector<float> Xs()
    {
        std::vector<float> xs;
        const auto &v = leaf->GetData()->pData->parts[0].vertices;
        for (std::size_t i = 0; i < v.size(); i += 2) xs.push_back(v[i].x);
        return xs;
    }
    static TZoneScaling Zone(float centre, double width)
    {
        TZoneScaling zone;
        SetBorders(zone, {centre, 0.05f, 0}, width);
        return zone;
    }
    CDataNode *leaf = nullptr;
};

TEST_F(ZoneFixture, SixHundredToEightHundred)
{
    TInfoFurnitureNode *node = Object(Strip({0, 0.1f, 0.3f, 0.38f, 0.5f, 0.6f}));
    std::vector<TZoneScaling> zones{Zone(0.2f, 0.001), Zone(0.4f, 0.001)};
    ScaleNode(node, zones, 0.8);
    const std::vector<float> expected{-0.1f, 0, 0.3f, 0.48f, 0.6f, 0.7f};
    const std::vector<float> xs = Xs();
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 2e-6) << i;
    EXPECT_NEAR(NodeExtent(node, {1, 0, 0}).second, 0.8, 0.00001);
    // The zones keep their relative places between the new minimum and maximum.
    EXPECT_NEAR((zones[0].Border1.x + zones[0].Border2.x) / 2, -0.1 + 0.8 * 0.2 / 0.6, 1e-4);
    EXPECT_NEAR((zones[1].Border1.x + zones[1].Border2.x) / 2, -0.1 + 0.8 * 0.4 / 0.6, 1e-4);
}

TEST_F(ZoneFixture, NothingToDo)
{
    struct Case {
        const char *Name;
        std::vector<float> Strip;
        std::vector<TZoneScaling> Zones;
        double Target;
    } cases[] = {
        {"target equals the size", {0, 0.1f, 0.3f, 0.6f}, {Zone(0.2f, 0.001)}, 0.6},
        {"zones without width", {0, 0.1f, 0.3f, 0.6f}, {Zone(0.2f, 0), Zone(0.4f, 0)}, 0.8},
        {"object without extent along the zones", {0.3f, 0.3f}, {Zone(0.2f, 0.001)}, 0.8},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoFurnitureNode *node = Object(Strip(c.Strip));
        const std::vector<float> before = Xs();
        ScaleNode(node, c.Zones, c.Target);
        EXPECT_EQ(Xs(), before);
        for (const TZoneScaling &zone : c.Zones) {
            EXPECT_TRUE(std::isfinite(zone.Border1.x) && std::isfinite(zone.Border2.x));
        }
        scene->DeleteNode(leaf);
    }
}

TEST_F(ZoneFixture, UnreachableTargetStopsAfterTheLastPass)
{
    TInfoFurnitureNode *node = Object(Strip({0, 0.1f, 0.3f, 0.5f, 0.6f}));
    std::vector<TZoneScaling> zones{Zone(0.2f, 0.001), Zone(0.4f, 0.001)};
    ScaleNode(node, zones, 0.0005);
    const double extent = NodeExtent(node, {1, 0, 0}).second;
    EXPECT_GT(extent, 0.0005);
    EXPECT_LT(extent, 0.6);
}


// A cut line through a shelf lying across the scaled axis must not thicken the shelf: the
// panels of the object get their thickness back after the zones moved.
TEST_F(ZoneFixture, PanelsCrossedByACutLineKeepTheirThickness)
{
    // An upright 720 high and a shelf lying across it at mid height (thickness along y).
    shkaf upright = Extrude(RectCap(T, 0.72f), 0.4f);
    shkaf shelf = Extrude(RectCap(0.6f, 0.4f), T);
    for (ObjVertex &v : shelf.parts[0].vertices) {
        const float y = v.y, z = v.z;
        v.y = 0.351f + z;
        v.z = y;
    }
    CDataNode *up = Board(upright, QStringLiteral("upright")), *board = Board(shelf, QStringLiteral("shelf"));
    CRootNode *group = Group({up, board});
    ASSERT_EQ(Info(board)->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_NEAR(Info(board)->GetSize().z, T, 1e-6);
    std::vector<TZoneScaling> zones(2);
    for (TZoneScaling &zone : zones) zone.Direction = {0, 1, 0};
    SetBorders(zones[0], {0.3f, 0.36f, 0.2f}, 0.001);  // through the shelf
    SetBorders(zones[1], {0.3f, 0.55f, 0.2f}, 0.001);
    ASSERT_TRUE(ScaleNode(Info(group), zones, 0.9));
    EXPECT_NEAR(NodeExtent(Info(group), {0, 1, 0}).second, 0.9, 1e-4);
    EXPECT_NEAR(Info(board)->GetSize().z, T, 1e-5);
    EXPECT_NEAR(Info(up)->GetSize().z, T, 1e-5);
    EXPECT_NEAR(NodeExtent(Info(board), {0, 1, 0}).second, T, 1e-5);
}

// A size that is no number, or none, is refused before anything moves: the vertices and the
// zones stay as they were.
TEST_F(ZoneFixture, TargetsThatAreNoSizeAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double target : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.5}) {
        SCOPED_TRACE(target);
        TInfoFurnitureNode *node = Object(Strip({0, 0.1f, 0.3f, 0.6f}));
        std::vector<TZoneScaling> zones{Zone(0.2f, 0.001)};
        const std::vector<float> before = Xs();
        const D3DVECTOR border = zones[0].Border1;
        EXPECT_FALSE(ScaleNode(node, zones, target));
        EXPECT_EQ(Xs(), before);
        EXPECT_EQ(zones[0].Border1.x, border.x);
        scene->DeleteNode(leaf);
    }
    // A zone whose border is no number is refused the same way.
    TInfoFurnitureNode *node = Object(Strip({0, 0.1f, 0.3f, 0.6f}));
    std::vector<TZoneScaling> zones{Zone(0.2f, 0.001)};
    zones[0].Border2.x = static_cast<float>(inf);
    const std::vector<float> before = Xs();
    EXPECT_FALSE(ScaleNode(node, zones, 0.8));
    EXPECT_EQ(Xs(), before);
}

// The moved meshes go into the undo step the caller opened: one undo brings every board back.
TEST_F(ZoneFixture, ScalingIsUndoneInOneStep)
{
    UndoRedo::CreateUndoStack(100);
    CDataNode *a = Board(Strip({0, 0.1f, 0.3f}), QStringLiteral("a"));
    CDataNode *b = Board(Strip({0.3f, 0.45f, 0.6f}), QStringLiteral("b"));
    CRootNode *group = Group({a, b});
    const auto vertices = [](CDataNode *n) { return n->GetData()->pData->parts[0].vertices.ToVector(); };
    const auto beforeA = vertices(a), beforeB = vertices(b);
    std::vector<TZoneScaling> zones{Zone(0.2f, 0.001), Zone(0.4f, 0.001)};
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoMesh, QStringLiteral("шаг"));
    ASSERT_TRUE(ScaleNode(Info(group), zones, 0.8));
    UndoRedo::EndAdd(nullptr);
    EXPECT_NEAR(NodeExtent(Info(group), {1, 0, 0}).second, 0.8, 1e-4);
    ASSERT_TRUE(UndoRedo::Undo());
    const auto afterA = vertices(a), afterB = vertices(b);
    ASSERT_EQ(afterA.size(), beforeA.size());
    ASSERT_EQ(afterB.size(), beforeB.size());
    for (std::size_t i = 0; i < beforeA.size(); ++i) EXPECT_EQ(afterA[i].x, beforeA[i].x) << i;
    for (std::size_t i = 0; i < beforeB.size(); ++i) EXPECT_EQ(afterB[i].x, beforeB[i].x) << i;
    EXPECT_NEAR(NodeExtent(Info(group), {1, 0, 0}).second, 0.6, 1e-5);
    UndoRedo::ClearUndo();
}

// Zones are given in world space: an object turned and moved scales to the same world shape as
// the same object unturned at the origin.
TEST_F(ZoneFixture, TurnedAndMovedObjectScalesAsTheUnturnedOne)
{
    const std::vector<float> xs{0, 0.1f, 0.3f, 0.38f, 0.5f, 0.6f};
    TInfoFurnitureNode *plain = Object(Strip(xs));
    std::vector<TZoneScaling> zones{Zone(0.2f, 0.001), Zone(0.4f, 0.001)};
    ASSERT_TRUE(ScaleNode(plain, zones, 0.8));
    const std::vector<float> expected = Xs();
    scene->DeleteNode(leaf);

    // Turned a quarter about y (its strip then runs along -z) and moved; the zones run along z.
    TInfoFurnitureNode *turned = Object(Strip(xs));
    CFurnitureAbout *about = leaf->GetAbout();
    about->m_vAngles = {0, 1.5707964f, 0};
    about->m_vPosition = {1, 0.5f, 2};
    about->UpdateMatrix();
    scene->ApplyAllMatrices();
    const D3DMATRIX world = about->m_mWorld;
    const auto worldZ = [&](float x) { return InfoAnalysis::WorldPoint({x, 0.05f, 0}, world).z; };
    std::vector<TZoneScaling> turnedZones(2);
    for (std::size_t i = 0; i < 2; ++i) {
        turnedZones[i].Direction = {0, 0, 1};
        SetBorders(turnedZones[i], {1, 0.55f, worldZ(i == 0 ? 0.2f : 0.4f)}, 0.001);
    }
    ASSERT_TRUE(ScaleNode(turned, turnedZones, 0.8));
    EXPECT_NEAR(NodeExtent(turned, {0, 0, 1}).second, 0.8, 1e-4);
    // The same local vertex places: the unturned result, seen from the far end of the strip.
    const std::vector<float> got = Xs();
    ASSERT_EQ(got.size(), expected.size());
    const float shift = got.front() - expected.front();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i] - shift, expected[i], 1e-5) << i;
}

}
