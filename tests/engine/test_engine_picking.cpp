// Picking of scene meshes by distance and of the elements of their source parts.
#include "RecordingDevice.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A square facing -z at depth z, of half-size h, as a part (faces counter-clockwise from
// -z: the engine reverses them into its clockwise fronts).
shkaf Square(float z, float h = 0.5f)
{
    shkaf object;
    Obj part;
    part.name = "square";
    part.vertices = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
    part.faces = {{0, 1, 2}, {0, 2, 3}};
    part.faces[0].visibleCA = 0;
    part.faces[1].visibleAB = 0;
    object.parts.push_back(part);
    return object;
}

class Picking : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        camera = std::make_unique<CCamera>(&app);
        const RECT rect{0, 0, 200, 200};
        ASSERT_EQ(app.Create(&rect, 1), S_OK);
        app.SetViewCamera(0, camera.get());
        app.SetViewRenderMode(0, 0);
        app.SelectView(0);
        camera->SetViewAndProjection(1, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    }
    void TearDown() override { app.RemoveAllComplexMeshes(); }
    _COMPLEXMESH *Add(shkaf &object) { return AsComplexMesh(app.AddComplexMesh(object, 0x4)); }
    void Pixel(const D3DVECTOR &p, int32_t &x, int32_t &y) { app.ProjectToScreenPoint(p, x, y); }

    RecordingDevice device;
    CMyD3DApp app;
    std::unique_ptr<CCamera> camera;
};

TEST_F(Picking, NthMeshByDistance)
{
    shkaf back = Square(1), front = Square(-1), twin = Square(-1);
    _COMPLEXMESH *b = Add(back);
    _COMPLEXMESH *f = Add(front);
    Add(twin); // at the same distance as the front one: not listed
    EXPECT_EQ(app.PickNthMesh(100, 100, 0), f);
    EXPECT_EQ(app.PickNthMesh(100, 100, 1), b);
    EXPECT_EQ(app.PickNthMesh(100, 100, 2), nullptr);
    EXPECT_EQ(app.PickResult, nullptr);
    EXPECT_EQ(app.PickMesh(100, 100), nullptr); // the cache of the same point
    app.OnViewNotify(1, 1);
    EXPECT_EQ(app.PickMesh(100, 100), f);
    EXPECT_EQ(app.PickNthMesh(5, 5, 0), nullptr);
}

TEST_F(Picking, ElementsOfTheSourcePart)
{
    shkaf object = Square(0);
    _COMPLEXMESH *m = Add(object);
    int32_t x, y;
    Pixel({0.2f, -0.3f, 0}, x, y); // below the diagonal from (-h, -h) to (h, h): face 0
    EXPECT_EQ(app.PickMeshElement(m, x, y), 0);
    Pixel({-0.2f, 0.3f, 0}, x, y);
    EXPECT_EQ(app.PickMeshElement(m, x, y), 1);

    float fx = 0, fy = 0;
    app.ProjectToScreen({0.5f, 0.5f, 0}, fx, fy);
    y = int32_t(std::lround(fy));
    EXPECT_EQ(app.PickMeshVertex(m, int32_t(std::floor(fx + 2)), y), 2);
    EXPECT_EQ(app.PickMeshVertex(m, int32_t(std::ceil(fx + 3)), y), -1); // 3 pixels or more away

    int first = -1, second = -1;
    Pixel({0.5f, 0, 0}, x, y); // on the right edge
    ASSERT_TRUE(app.PickMeshEdge(m, x + 2, y, first, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    Pixel({0, 0, 0}, x, y); // on the hidden diagonal only
    EXPECT_FALSE(app.PickMeshEdge(m, x, y, first, second));

    int32_t x0, y0, x1, y1;
    Pixel({-0.6f, -0.6f, 0}, x0, y0);
    Pixel({0.6f, 0.1f, 0}, x1, y1);
    std::vector<int> list;
    app.CollectMeshVerticesInRect(m, x0, y0, x1, y1, list);
    EXPECT_EQ(list, (std::vector<int>{0, 1}));
    app.CollectMeshFacesInRect(m, x0, y0, x1, y1, list);
    EXPECT_TRUE(list.empty());
    Pixel({0.6f, 0.6f, 0}, x1, y1);
    app.CollectMeshFacesInRect(m, x0, y0, x1, y1, list);
    EXPECT_EQ(list, (std::vector<int>{0, 1}));
    EXPECT_TRUE(app.MeshTouchesRect(m, x0, y0, x1, y1));
    m->IsHidden = true;
    EXPECT_FALSE(app.MeshTouchesRect(m, x0, y0, x1, y1));
}

TEST_F(Picking, PlanesUnderTheCursor)
{
    float px = 0, py = 0;
    int32_t x, y;
    Pixel({0.3f, -0.2f, 0}, x, y);
    app.ScreenToPlaneXY(x, y, px, py);
    EXPECT_NEAR(px, 0.3f, 0.02f);
    EXPECT_NEAR(py, -0.2f, 0.02f);
}

TEST(PartPicks, EqualDistancesKeepTheLaterFace)
{
    shkaf object = Square(0);
    object.parts[0].faces.push_back(object.parts[0].faces[0]); // the same face again
    float best;
    int face = -1;
    ASSERT_TRUE(PickPartFace(&object, {0.2f, -0.3f, -5}, {0, 0, 1}, best, IdentityMatrix(), true, face));
    EXPECT_EQ(face, 2);
    EXPECT_FLOAT_EQ(best, 5);
}

} // namespace
