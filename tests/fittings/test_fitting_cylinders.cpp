// Drill cylinders found in a fitting's model.
#include "FittingsFixture.h"

#include "fittings/ModelCylinders.h"

#include <list>

using InfoFurniture::TObjCylinder;

namespace {

// A cap of two loops: an outer 32-gon and an inner loop of `inner` corners (a bore).
TCap CylindersRingCap(float outer, float inner, int innerCorners)
{
    TCap cap;
    constexpr int N = 32;
    for (int i = 0; i < N; ++i) {
        const double a = 2 * std::numbers::pi * i / N;
        cap.Points.push_back({outer * static_cast<float>(std::cos(a)), outer * static_cast<float>(std::sin(a))});
    }
    for (int i = 0; i < innerCorners; ++i) {
        // The quarter-pi start puts the corners of a four-cornered bore at 45, 135, 225 and 315
        // degrees, so its sides lie along the axes.
        const double a = 2 * std::numbers::pi * i / innerCorners + std::numbers::pi / 4;
        cap.Points.push_back({inner * static_cast<float>(std::cos(a)), inner * static_cast<float>(std::sin(a))});
    }
    // Each outer corner joins the nearest inner corner by angle: a strip between the loops.
    const auto innerOf = [&](int i) { return N + (i * innerCorners / N) % innerCorners; };
    for (int i = 0; i < N; ++i) {
        const int j = (i + 1) % N;
        // Each outer edge gives one triangle; the second is added only where the inner corner
        // changes, as otherwise two of its corners would be the same point. With four inner
        // corners, i = 7 joins point 32 and i = 8 joins point 33, so the strip has 32 + 4
        // triangles.
        cap.Triangles.push_back({i, j, innerOf(j)});
        if (innerOf(i) != innerOf(j)) cap.Triangles.push_back({i, innerOf(j), innerOf(i)});
    }
    std::vector<int> outerLoop, innerLoop;
    for (int i = 0; i < N; ++i) outerLoop.push_back(i);
    // The inner points were appended after the outer ones, so their indices start at N.
    for (int i = 0; i < innerCorners; ++i) innerLoop.push_back(N + i);
    cap.Loops = {outerLoop, innerLoop};
    return cap;
}

class CylindersTest : public FittingsFixture {
protected:
    std::list<TObjCylinder> Find()
    {
        std::list<TObjCylinder> found;
        InfoFurniture::FindCylinders(scene.get(), found);
        return found;
    }
};

TEST_F(CylindersTest, AClosedCylinderGivesOneRecordOfItsHeightAndDiameter)
{
    CDataNode *pin = Board(Extrude(PolygonCap(32, 0.004f), 0.03f), QStringLiteral("pin"));
    D3DMATRIX m = pin->GetAbout()->m_mLocal;
    m(3, 0) += 1.0f; // world space: moved one metre along x
    scene->SetNodeMatrix(pin, m);
    scene->ApplyMatrix(pin, nullptr);

    std::list<TObjCylinder> found{TObjCylinder{77}}; // earlier records stay, new ones follow
    InfoFurniture::FindCylinders(scene.get(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front().NodeKey, 77);
    const TObjCylinder &c = found.back();
    EXPECT_EQ(c.NodeKey, Info(pin)->GetKey());
    // The tolerance lets the polygon be measured either way: 0.008 from corner to corner, about
    // 0.00796 between opposite flats.
    EXPECT_NEAR(c.Diameter, 0.008, 1e-4);
    EXPECT_NEAR(c.Length, 0.03, 1e-5);
    // The metre of the move plus the radius of 0.004; y, which was not moved, has the radius
    // alone.
    EXPECT_NEAR(c.Point.x, 1.004, 1e-4);
    EXPECT_NEAR(c.Point.y, 0.004, 1e-4);
    // The axis runs from the first end found to the other one.
    EXPECT_NEAR(std::fabs(c.Vector.z), 1.0, 1e-5);
    // Either end may be found first: an axis pointing up starts at 0, one pointing down at the
    // height, 0.03.
    EXPECT_NEAR(c.Point.z, c.Vector.z > 0 ? 0.0 : 0.03, 1e-5);
}

TEST_F(CylindersTest, TubesBoxesAndBoredEndsGiveNothing)
{
    struct TCase {
        const char *Name;
        shkaf Mesh;
    } cases[] = {
        {"tube", Extrude(CylindersRingCap(0.01f, 0.005f, 32), 0.03f)},
        {"square bore", Extrude(CylindersRingCap(0.01f, 0.004f, 4), 0.03f)},
        {"box", Box(0, 0, 0, 0.02f, 0.02f, 0.03f, 2)},
    };
    for (TCase &c : cases) {
        CDataNode *leaf = Board(std::move(c.Mesh), QString::fromLatin1(c.Name));
        EXPECT_TRUE(Find().empty()) << c.Name;
        // The leaf goes before the next case, so a record found there belongs to the mesh named in
        // the message. The check above is an EXPECT, so this runs after a failure too.
        scene->DeleteNode(leaf);
    }
}

TEST_F(CylindersTest, AGroupCountsItsPartsCylinderToo)
{
    CDataNode *pin = Board(Extrude(PolygonCap(32, 0.004f), 0.03f), QStringLiteral("pin"));
    CDataNode *plate = Board(Box(0.02f, 0, 0, 0.05f, 0.05f, 0.002f, 2), QStringLiteral("plate"));
    Group({pin, plate});
    const std::list<TObjCylinder> found = Find();
    // A box gives no record of its own, so the second one comes from the group: the pin's size
    // again, under another key.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found.front().NodeKey, found.back().NodeKey);
    EXPECT_NEAR(found.front().Diameter, found.back().Diameter, 1e-9);
    EXPECT_NEAR(found.front().Length, found.back().Length, 1e-9);
}

TEST_F(CylindersTest, ASceneWithoutInformationTreeLeavesTheListAlone)
{
    CFurnitureTree bare;
    std::list<TObjCylinder> found{TObjCylinder{5}};
    InfoFurniture::FindCylinders(&bare, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().NodeKey, 5);
}

}
