// Reflections in the OpenGL views under a real (virtual) display: a planar mirror and a
// cube-mapped object, judged by the pictures read back from the view.
#include "EngineTestUtil.h"
#include "DisplayTestMain.h"
#include "engine/Camera.h"
#include "engine/Mirrors.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QApplication>

#include <numbers>

#include <gtest/gtest.h>

namespace {

class MirrorViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<C3DViewHost>();
        host->resize(300, 300);
        app = std::make_unique<CMyD3DApp>();
        host->SetApplication(app.get());
        camera = std::make_unique<CCamera>(app.get());
        const RECT rect{0, 0, 300, 300};
        ASSERT_EQ(app->Create(&rect, 1), S_OK);
        app->SetViewCamera(0, camera.get());
        app->SetViewRenderMode(0, 0);
        app->SelectView(0);
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
        light.dcvAmbient = {0.3f, 0.3f, 0.3f, 0};
        app->SetLight(0, light);
        host->LayoutViews();
        host->show();
        QApplication::processEvents();
        saved = {CMirrorManager::MirrorSelectionMode, CMirrorManager::ReflectByMaterial};
        CMirrorManager::MirrorSelectionMode = 0;
        CMirrorManager::ReflectByMaterial = false;
    }
    void TearDown() override
    {
        CMirrorManager::MirrorSelectionMode = saved.first;
        CMirrorManager::ReflectByMaterial = saved.second;
        while (!app->SceneMeshes.empty())
            app->RemoveSceneMesh(app->SceneMeshes.front());
        app->ReleaseEnvironment();
        camera.reset();
        app.reset();
        host.reset();
    }
    void Look(const D3DVECTOR &eye, const D3DVECTOR &target)
    {
        app->SelectView(0);
        camera->SetViewAndProjection(0, eye, target, {0, 1, 0}, 0.1f, 100);
    }
    // A box from `low` to `high`: glowing in its colour (whatever the light), or grey and lit
    // with the given reflection strength.
    _COMPLEXMESH *Box(const D3DVECTOR &low, const D3DVECTOR &high, const D3DCOLORVALUE &glow, float mirrored = 0)
    {
        auto mesh = MakeCube("box");
        mesh->SplitCreases();
        mesh->ComputeNormals();
        mesh->SetMaterialFaces(0, nullptr);
        D3DMATERIAL7 m;
        if (mirrored > 0) {
            m.diffuse = m.ambient = {0.5f, 0.5f, 0.5f, 1};
        } else {
            m.diffuse = m.ambient = {0, 0, 0, 1};
            m.emissive = glow;
        }
        mesh->SetMaterial(0, m, QString());
        mesh->Materials[0].Mirrored = mirrored;
        D3DMATRIX place = IdentityMatrix();
        place._11 = high.x - low.x, place._22 = high.y - low.y, place._33 = high.z - low.z;
        place._41 = (low.x + high.x) / 2, place._42 = (low.y + high.y) / 2, place._43 = (low.z + high.z) / 2;
        mesh->Matrix = place;
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(std::move(mesh));
        return app->AddSceneMesh(std::move(entry));
    }
    // The picture of the view with reflections off, then built and on.
    std::pair<QImage, QImage> Pictures()
    {
        app->EnableReflections(false);
        app->Render();
        QImage plain = host->Device().ViewImage(0);
        app->SelectView(0);
        EXPECT_EQ(app->UpdateMirrors(), S_OK);
        app->EnableReflections(true);
        app->Render();
        QImage reflected = host->Device().ViewImage(0);
        {
            TestShots::Save(plain, QStringLiteral("mirror-plain.png"));
            TestShots::Save(reflected, QStringLiteral("mirror-reflected.png"));
        }
        return {plain, reflected};
    }
    QColor At(const QImage &image, const D3DVECTOR &p)
    {
        float x = 0, y = 0;
        app->SelectView(0);
        app->ProjectToScreen(p, x, y);
        return image.pixelColor(int(x), int(y));
    }

    std::unique_ptr<C3DViewHost> host;
    std::unique_ptr<CMyD3DApp> app;
    std::unique_ptr<CCamera> camera;
    std::pair<uint8_t, bool> saved;
};

bool Near(const QColor &c, int r, int g, int b, int tolerance = 40)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

TEST_F(MirrorViews, APlanarMirrorShowsABoxBehindTheCameraAndNothingBehindItself)
{
    // A wall mirror across the view; a red box behind the camera, a green one behind the
    // mirror (hidden by it, and cut away from the mirrored scene by the mirror's plane).
    _COMPLEXMESH *mirror = Box({-1, -1, 2}, {1, 1, 2.02f}, {}, 1);
    Box({-0.3f, -0.3f, -4.6f}, {0.3f, 0.3f, -4}, {1, 0, 0, 1});
    Box({-0.3f, -0.3f, 4}, {0.3f, 0.3f, 4.6f}, {0, 1, 0, 1});
    app->Mirrors.IsWallMesh = [mirror](const _COMPLEXMESH &m) { return &m == mirror; };
    Look({0, 0, -2}, {0, 0, 2});
    const auto [plain, reflected] = Pictures();
    const D3DVECTOR centre{0, 0, 2}, edge{0.85f, 0.85f, 2};
    EXPECT_FALSE(mirror->GetMesh()->EnvironmentMap->IsCube);
    EXPECT_FALSE(Near(At(plain, centre), 255, 0, 0)) << "no reflection while they are off";
    EXPECT_TRUE(Near(At(reflected, centre), 255, 0, 0)) << qPrintable(At(reflected, centre).name());
    // Where the mirror shows the empty room behind the camera: the far plane's white, and
    // nothing green anywhere.
    EXPECT_TRUE(Near(At(reflected, edge), 255, 255, 255, 10)) << qPrintable(At(reflected, edge).name());
    EXPECT_EQ(CountPixels(reflected, [](const QColor &c) { return c.green() > 150 && c.red() < 100; }), 0);
    // Outside the mirror the picture is the same.
    EXPECT_EQ(reflected.pixelColor(2, 2), plain.pixelColor(2, 2));
}

TEST_F(MirrorViews, AWallMirrorShowsTheSceneTreesObjectsOutsideTheCamerasView)
{
    // The objects of a scene tree are left out where the camera does not see them; a
    // reflection sees them all the same.
    CFurnitureTree tree(app.get());
    app->SetFurnitureTree(&tree);
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(BoxObject({-0.3f, -0.3f, -4.6f}, {0.3f, 0.3f, -4}, "Дуб")));
    CFurnitureBrush *brush = leaf->GetData();
    brush->m_pMesh = app->AddComplexMesh(*brush->pData, 0x1 | 0x4);
    ASSERT_TRUE(brush->m_pMesh);
    app->RebindComplexMesh(brush->m_pMesh, leaf);
    tree.UpdateNodeBounds(leaf);
    tree.ApplyAllMatrices();
    _COMPLEXMESH *mirror = Box({-1, -1, 2}, {1, 1, 2.02f}, {}, 1);
    const D3DMATRIX place = mirror->GetMesh()->Matrix;
    app->DrawWalls = [mirror, place](CMyD3DApp &a) { a.DrawComplexMesh(mirror, &place, -1); };
    app->Mirrors.IsWallMesh = [mirror](const _COMPLEXMESH &m) { return &m == mirror; };
    Look({0, 0, -2}, {0, 0, 2});
    const auto [plain, reflected] = Pictures();
    // Its side toward the mirror faces away from the light: dark against the mirror's white.
    const QColor box = At(reflected, {0, 0, 2});
    EXPECT_LT(box.lightness(), 100) << qPrintable(box.name());
    EXPECT_TRUE(Near(At(reflected, {0.85f, 0.85f, 2}), 255, 255, 255, 10));
    app->DrawWalls = nullptr;
    app->SetFurnitureTree(nullptr);
}

TEST_F(MirrorViews, ASeenFromBehindMirrorShowsItsOtherSide)
{
    _COMPLEXMESH *mirror = Box({-1, -1, 2}, {1, 1, 2.02f}, {}, 1);
    Box({-0.3f, -0.3f, 8}, {0.3f, 0.3f, 8.6f}, {0, 0, 1, 1});
    app->Mirrors.IsWallMesh = [mirror](const _COMPLEXMESH &m) { return &m == mirror; };
    Look({0, 0, 6}, {0, 0, 2});
    const auto [plain, reflected] = Pictures();
    EXPECT_TRUE(Near(At(reflected, {0, 0, 2.02f}), 0, 0, 255)) << qPrintable(At(reflected, {0, 0, 2.02f}).name());
}

TEST_F(MirrorViews, AMirrorPanelReflectsInItsMainPlaneNotInTheFaceOfItsBox)
{
    // A mirror plate leaning back by 45 degrees, modelled so in its own coordinates: its box
    // is as deep as it is high, so the face of its box would stand upright across the view.
    _COMPLEXMESH *mirror = Box({-0.6f, -0.6f, -0.01f}, {0.6f, 0.6f, 0.01f}, {}, 1);
    CD3DMesh &plate = *mirror->GetMesh();
    D3DMATRIX lean;
    SetRotateXMatrix(lean, std::numbers::pi_v<float> / 4);
    D3DMATRIX own;
    MultiplyMatrix(own, plate.Matrix, lean);
    std::vector<D3DVERTEX> vertices = plate.Vertices;
    for (D3DVERTEX &v : vertices) {
        D3DVECTOR p{v.x, v.y, v.z};
        TransformPoint(p, p, own);
        v.x = p.x, v.y = p.y, v.z = p.z;
    }
    std::vector<uint32_t> indices = plate.Indices;
    plate.SetGeometry(std::move(vertices), std::move(indices));
    plate.ComputeNormals();
    plate.Matrix = IdentityMatrix();
    // Its main planes: the faces at -0.01 and +0.01 along the plate's own normal.
    D3DPOINTDIR front{{0, 0, -0.01f}, {0, 0, -1}}, back{{0, 0, 0.01f}, {0, 0, 1}};
    TransformPointAndDirection(front, front, lean);
    TransformPointAndDirection(back, back, lean);
    // Looking along +z into the plate, the view turns to the reflected direction: a red box
    // there; a green one behind the camera, where the face of the box would look.
    const D3DVECTOR view{0, 0, 1};
    const D3DVECTOR n = front.direction;
    const D3DVECTOR reflected = view - 2 * Dot(view, n) * n;
    const D3DVECTOR red = 3 * reflected;
    Box(red - D3DVECTOR{0.3f, 0.3f, 0.3f}, red + D3DVECTOR{0.3f, 0.3f, 0.3f}, {1, 0, 0, 1});
    Box({-0.3f, -0.3f, -6.6f}, {0.3f, 0.3f, -6}, {0, 1, 0, 1});
    CMirrorManager::ReflectByMaterial = true;
    app->Mirrors.HasInfoNode = [mirror](const _COMPLEXMESH &m) { return &m == mirror; };
    Look({0, 0, -3}, {0, 0, 0});

    struct Case {
        const char *what;
        bool panel;
        int r, g, b;
    };
    const Case cases[] = {
        {"anything else in the face of its box", false, 0, 255, 0},
        {"a panel mirrors in its main plane", true, 255, 0, 0},
    };
    for (const Case &c : cases) {
        app->Mirrors.PanelPlane = [&, c](const _COMPLEXMESH &m, int k, D3DPOINTDIR &plane) {
            if (!c.panel || &m != mirror) return false;
            plane = k == 0 ? front : back;
            return true;
        };
        const auto [plain, picture] = Pictures();
        EXPECT_FALSE(Near(At(plain, {0, 0, 0}), c.r, c.g, c.b)) << c.what << " (off)";
        EXPECT_TRUE(Near(At(picture, {0, 0, 0}), c.r, c.g, c.b)) << c.what << ": " << qPrintable(At(picture, {0, 0, 0}).name());
    }
    app->Mirrors.PanelPlane = nullptr;
    app->Mirrors.HasInfoNode = nullptr;
}

TEST_F(MirrorViews, ACubeMappedBoxShowsTheColoursAroundIt)
{
    // Walls around the box: behind the camera green below and yellow above the box's
    // height, beyond the box blue on the left and magenta on the right.
    Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {}, 1);
    Box({-10, -10, -9}, {10, 0, -8}, {0, 1, 0, 1});
    Box({-10, 0, -9}, {10, 10, -8}, {1, 1, 0, 1});
    Box({-10, -10, 8}, {0, 10, 9}, {0, 0, 1, 1});
    Box({0, -10, 8}, {10, 10, 9}, {1, 0, 1, 1});
    Look({0, 2.5f, -4}, {0, 0, 0});
    const auto [plain, reflected] = Pictures();
    struct Case {
        D3DVECTOR at;
        int r, g, b;
        const char *what;
    } cases[] = {
        {{0, 0, -0.5f}, 0, 255, 0, "the front reflects what lies behind the camera and below"},
        {{0.35f, 0.5f, 0.1f}, 255, 0, 255, "the top's right half reflects the right wall"},
        {{-0.35f, 0.5f, 0.1f}, 0, 0, 255, "the top's left half reflects the left wall"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Near(At(plain, c.at), c.r, c.g, c.b)) << c.what << " (off)";
        EXPECT_TRUE(Near(At(reflected, c.at), c.r, c.g, c.b, 60)) << c.what << ": "
                                                                  << qPrintable(At(reflected, c.at).name());
    }
}

} // namespace

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareViewContexts); }
