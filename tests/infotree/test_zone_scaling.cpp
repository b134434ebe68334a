// Zone scaling: cut planes pushed apart until the object takes the size asked for.
#include "PanelFixture.h"

#include "infotree/PanelAnalysis.h"
#include "infotree/ZoneScaling.h"
#include "scene/FurnitureBrush.h"

using namespace InfoFurniture;
using namespace InfoScaling;

namespace {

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

}
