// The OpenGL views under a real (virtual) display: pictures read back from the views'
// back buffers and compared with tolerances.
#include "EngineTestUtil.h"
#include "DisplayTestMain.h"
#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MouseModes.h"
#include "engine/Mirrors.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"
#include "engine/ui/Cursors.h"
#include "engine/ui/ViewHost.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <QSurfaceFormat>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CD3DMesh> Cube(const QString &name, float half, const D3DCOLORVALUE &colour)
{
    auto mesh = MakeCube(name, half);
    mesh->SplitCreases();
    mesh->ComputeNormals();
    mesh->SetMaterialFaces(0, nullptr); // the group takes the list made by the split
    D3DMATERIAL7 m;
    m.diffuse = colour;
    m.ambient = colour;
    mesh->SetMaterial(0, m, QString());
    return mesh;
}

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<C3DViewHost>();
        host->resize(400, 300);
        app = std::make_unique<CMyD3DApp>();
        host->SetApplication(app.get());
        for (int i = 0; i < 4; ++i)
            cameras.push_back(std::make_unique<CCamera>(app.get()));
        const RECT rects[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
        ASSERT_EQ(app->Create(rects, 4), S_OK);
        const QString names[4] = {"Перспектива", "Сверху", "Спереди", "Сбоку"};
        for (uint32_t i = 0; i < 4; ++i) {
            app->SetViewCamera(i, cameras[i].get());
            app->SetViewName(i, names[i]);
            app->SetViewRenderMode(i, 0);
            app->SelectView(i);
            cameras[i]->SetViewAndProjection(0, {-2, 1.5f, -3}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        }
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
        light.dcvAmbient = {0, 0, 0, 0};
        app->SetLight(0, light);
        app->SelectView(0);
        host->LayoutViews();
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        while (!app->SceneMeshes.empty())
            app->RemoveSceneMesh(app->SceneMeshes.front());
        app->ReleaseEnvironment();
        cameras.clear();
        app.reset();
        host.reset();
    }
    _COMPLEXMESH *Add(std::unique_ptr<CD3DMesh> mesh, const D3DVECTOR &at = {})
    {
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(std::move(mesh));
        entry->GetMesh()->Matrix = TranslationMatrix(at);
        entry->Edges = app->Canvas().AdoptMeshEdges(BuildMeshEdges(*entry->GetMesh()));
        return app->AddSceneMesh(std::move(entry));
    }
    // The pixel of view 0's picture where a world point lies.
    QColor At(const D3DVECTOR &p, int view = 0)
    {
        float x = 0, y = 0;
        app->SelectView(uint32_t(view));
        app->ProjectToScreen(p, x, y);
        const RECT r = app->Views[size_t(view)].Rect;
        return host->Device().ViewImage(view).pixelColor(int(x) - r.left, int(y) - r.top);
    }

    // Two oak boxes of 0.8 m as leaves of the tree, a metre either side of the origin; none
    // when a mesh cannot be made.
    std::vector<CDataNode *> TwoBoxes(CFurnitureTree &tree)
    {
        std::vector<CDataNode *> leaves;
        for (float x : {-1.0f, 1.0f}) {
            CDataNode *leaf = tree.AddData(new CFurnitureBrush(BoxObject({-0.4f, 0, -0.4f}, {0.4f, 0.8f, 0.4f}, "Дуб")));
            CFurnitureBrush *brush = leaf->GetData();
            brush->m_pMesh = app->AddComplexMesh(*brush->pData, 0x1 | 0x4);
            if (!brush->m_pMesh)
                return {};
            app->RebindComplexMesh(brush->m_pMesh, leaf);
            tree.UpdateNodeBounds(leaf);
            leaf->GetAbout()->m_bKind = CFurnitureAbout::KindOrdinary;
            leaf->GetAbout()->m_vPosition = {x, 0, 0};
            leaves.push_back(leaf);
        }
        return leaves;
    }

    // Two boxes of a tree seen alike by the four views, as a drag meets them.
    std::vector<CDataNode *> DragScene(CFurnitureTree &tree)
    {
        app->SetFurnitureTree(&tree);
        const std::vector<CDataNode *> leaves = TwoBoxes(tree);
        for (auto &c : cameras)
            c->SetViewAndProjection(0, {0, 2, -5}, {0, 0.4f, 0}, {0, 1, 0}, 0.1f, 100);
        return leaves;
    }

    // The pixels in which a view's window on the screen differs from the view's picture (-1 when
    // their sizes differ). The screen is read back, so the host is raised over the windows of
    // tests running beside this one on the same display.
    int DifferingOnScreen(C3DViewWidget *w, const QString &when)
    {
        host->raise();
        QWindow *window = w->Surface();
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = host->Device().ViewImage(w->View()).convertToFormat(QImage::Format_RGB32);
        int differing = screen.size() == picture.size() ? 0 : -1;
        for (int y = 0; differing >= 0 && y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differing += (screen.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF);
        if (qEnvironmentVariableIsSet("NK3D_DUMP")) {
            screen.save(QStringLiteral("/tmp/screen-%1-%2.png").arg(w->View()).arg(when));
            picture.save(QStringLiteral("/tmp/picture-%1-%2.png").arg(w->View()).arg(when));
        }
        return differing;
    }
    static void Settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::unique_ptr<C3DViewHost> host;
    std::unique_ptr<CMyD3DApp> app;
    std::vector<std::unique_ptr<CCamera>> cameras;
};

TEST_F(Views, LitCubeShowsItsVisibleFacesShadedByTheLight)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    const QColor top = At({0, 0.5f, 0}), front = At({0, 0, -0.5f}), left = At({-0.5f, 0, 0});
    const QColor outside = host->Device().ViewImage(0).pixelColor(10, 140);
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        host->Device().ViewImage(0).save("/tmp/lit.png");
    // Lambert with the light's direction (0.3, -1, 0.5): top 0.84, front 0.42, left 0.25.
    EXPECT_NEAR(top.red(), 0.84 * 255, 6);
    EXPECT_NEAR(front.red(), 0.42 * 255, 6);
    EXPECT_NEAR(left.red(), 0.25 * 255, 6);
    EXPECT_LT(top.green() + top.blue(), 10);
    EXPECT_EQ(outside, QColor(255, 255, 255));
}

TEST_F(Views, TransparencyIsDrawnAfterOpaqueMeshesWithoutDepthWrites)
{
    // The translucent cube comes first in the list and stands in front.
    _COMPLEXMESH *glass = Add(Cube("glass", 0.3f, {1, 0, 0, 1}), {-0.6f, 0.6f, -1.2f});
    glass->GetMesh()->Materials[0].Transparence = 0.5f;
    Add(Cube("wall", 1.5f, {0, 0, 1, 1}), {0, 0, 1});
    D3DLIGHT7 flat;
    InitLight(flat, D3DLIGHT_DIRECTIONAL, 0, 0, 1);
    app->SetLight(0, flat);
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app->Render();
    const QColor mixed = At({-0.6f, 0.6f, -1.5f});
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        host->Device().ViewImage(0).save("/tmp/glass.png");
    EXPECT_GT(mixed.red(), 100) << "the glass is drawn";
    EXPECT_GT(mixed.blue(), 60) << "the wall behind shows through";
}

TEST_F(Views, HighlightedEdgesAreRedInFrontOfEverything)
{
    _COMPLEXMESH *hidden = Add(Cube("hidden", 0.3f, {0, 1, 0, 1}), {0, 0, 1});
    Add(Cube("front", 0.8f, {0, 0, 1, 1}), {0, 0, -1});
    hidden->Highlight = true;
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app->Render();
    // The hidden cube's outline shows over the front cube.
    EXPECT_GT(CountPixels(host->Device().ViewImage(0), IsRed), 40);
}

// The device keeps a mesh's edges between draws: a drawing whose mesh or segments changed
// shows them as changed, as a drawing drawn for the first time shows them.
TEST_F(Views, KeptEdgesFollowTheirMeshAndTheirSegments)
{
    struct Change {
        const char *what;
        std::function<void(_COMPLEXMESH &)> make;
    };
    const std::vector<Change> changes = {
        {"the mesh's vertices moved",
         [](_COMPLEXMESH &m) {
             for (D3DVERTEX &v : m.GetMesh()->Vertices)
                 v.x = v.x * 1.5f + 0.2f;
             m.GetMesh()->MarkChanged();
         }},
        {"half the segments dropped in place", [](_COMPLEXMESH &m) { m.Edges->Indices.resize(m.Edges->Indices.size() / 2); }},
        {"a segment's end renumbered in place", [](_COMPLEXMESH &m) { m.Edges->Indices[1] = m.Edges->Indices[0] ^ 7u; }},
        {"an index past the mesh's vertices", [](_COMPLEXMESH &m) { m.Edges->Indices[1] = 1000; }},
    };
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {-2, 1.5f, -3}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    for (const Change &change : changes) {
        _COMPLEXMESH *cube = Add(Cube("cube", 0.5f, {0, 0, 1, 1}));
        cube->Highlight = true;
        app->Render();
        const QImage before = host->Device().ViewImage(0);
        ASSERT_GT(CountPixels(before, IsRed), 40) << change.what;
        change.make(*cube);
        app->Render();
        const QImage kept = host->Device().ViewImage(0);
        cube->Edges->Device.reset();
        app->Render();
        const QImage fresh = host->Device().ViewImage(0);
        EXPECT_FALSE(kept == before) << change.what;
        EXPECT_TRUE(kept == fresh) << change.what;
        app->RemoveSceneMesh(cube);
    }
}

TEST_F(Views, OnlyTheActiveViewIsRedrawn)
{
    _COMPLEXMESH *cube = Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    std::vector<QImage> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(host->Device().ViewImage(i));
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        before[0].save("/tmp/before0.png");
    cube->GetMesh()->Matrix = TranslationMatrix({0.4f, 0, 0});
    app->SelectView(1);
    app->RenderAllViews = false;
    app->Render();
    // The others keep their pictures; only their frames turn white.
    auto inner = [](const QImage &image) { return image.copy(image.rect().adjusted(2, 2, -2, -2)); };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inner(host->Device().ViewImage(i)) == inner(before[size_t(i)]), i != 1) << i;
    EXPECT_EQ(host->Device().ViewImage(0).pixelColor(0, 100), QColor(255, 255, 255));
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        host->Device().ViewImage(0).save("/tmp/after0.png");
    // The widgets show the views' pictures.
    QApplication::processEvents();
    auto *widget = host->findChildren<C3DViewWidget *>().value(1);
    ASSERT_TRUE(widget);
    const QImage shown = widget->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QImage rendered = host->Device().ViewImage(1).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), rendered.size());
    EXPECT_EQ(shown.pixelColor(100, 75), rendered.pixelColor(100, 75));
}

TEST_F(Views, MeshesBuiltOnFirstDrawLookAsMeshesBuiltAtOnce)
{
    // Folds with texture coordinates: some with their own normals, some creased by the engine,
    // two colour groups, edges hidden on one face.
    auto fold = [](int seed) {
        shkaf o;
        Obj part;
        part.name = QStringLiteral("part");
        const float xyz[5][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.4f}, {0, -0.5f, -0.6f}};
        for (int i = 0; i < 5; ++i)
            part.vertices.push_back({xyz[i][0], xyz[i][1], xyz[i][2], 0.2f * float(i + 1), 0.1f, 0, 0, seed % 2 ? -1.0f : 0});
        part.faces = {{0, 1, 2}, {2, 1, 3}, {0, 4, 1}};
        part.faces[1].visibleBC = 0;
        fmat red, blue;
        red.name = "Red";
        red.indices = {0, 2};
        blue.name = "Blue";
        blue.indices = {1};
        part.materials.Add(red);
        part.materials.Add(blue);
        o.parts.push_back(part);
        o.materials.push_back({"Red", "", {200, 0, 0, 220, 20, 20, 0, 0, 0, 0, 0}});
        o.materials.push_back({"Blue", "", {0, 0, 200, 20, 20, 220, 0, 0, 0, 0, 0}});
        return o;
    };
    std::vector<shkaf> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(fold(i));
    auto draw = [&](bool atOnce) {
        app->BuildMeshesAtOnce = atOnce;
        for (size_t i = 0; i < objects.size(); ++i) {
            _COMPLEXMESH *m = AsComplexMesh(app->AddComplexMesh(objects[i], 0));
            EXPECT_NE(m->GeometryPending(), atOnce);
            m->SetWorldMatrix(TranslationMatrix({float(i % 2) * 1.1f - 0.5f, float(i / 2) * 1.1f - 0.5f, 0}));
            app->SetMeshColour(m, 0, 0, 0);
        }
        app->RenderAllViews = true;
        app->Render();
        std::vector<QImage> pictures;
        for (int v = 0; v < 4; ++v) pictures.push_back(host->Device().ViewImage(v));
        app->RemoveAllComplexMeshes();
        return pictures;
    };
    const std::vector<QImage> atOnce = draw(true), onFirstUse = draw(false);
    for (int v = 0; v < 4; ++v) {
        EXPECT_TRUE(atOnce[size_t(v)] == onFirstUse[size_t(v)]) << "view " << v;
        // Something was drawn: not only the white background.
        EXPECT_GT(CountPixels(onFirstUse[size_t(v)], [](QColor c) { return c != QColor(255, 255, 255); }), 100) << v;
    }
}

TEST_F(Views, ProgramVariantsDrawWhatTheFullProgramDraws)
{
    // Cubes with and without highlights, lit by every mix of light types the variants tell
    // apart, and drawn unlit (hidden lines): each picture as the full program draws it.
    auto shiny = Cube("shiny", 0.4f, {0.8f, 0.3f, 0.1f, 1});
    D3DMATERIAL7 m = shiny->Materials[0].Material;
    m.specular = {1, 1, 1, 1};
    m.power = 12;
    shiny->SetMaterial(0, m, QString());
    Add(std::move(shiny), {-0.5f, 0, 0});
    Add(Cube("matt", 0.4f, {0.2f, 0.7f, 0.3f, 1}), {0.5f, 0, 0.2f});
    D3DLIGHT7 directional, point, spot;
    InitLight(directional, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
    InitLight(point, D3DLIGHT_POINT, 0, 0, 0);
    point.dvPosition = {-1.5f, 1.2f, -1};
    point.dvRange = 4;
    point.dvAttenuation1 = 0.3f;
    point.dcvDiffuse = {0.3f, 0.3f, 1, 0};
    InitLight(spot, D3DLIGHT_SPOT, 0.5f, -1, 0.8f);
    spot.dvPosition = {0.2f, 2, -1.5f};
    spot.dvRange = 10;
    spot.dvTheta = 0.4f;
    spot.dvPhi = 0.9f;
    spot.dvFalloff = 2;
    spot.dcvDiffuse = {1, 0.8f, 0.2f, 0};
    struct Case {
        const char *name;
        std::vector<D3DLIGHT7> lights;
        int mode;
    };
    const Case cases[] = {{"no light", {}, 0},
                          {"one directional", {directional}, 0},
                          {"two directional", {directional, directional}, 0},
                          {"point", {point}, 0},
                          {"directional, point and spot", {directional, point, spot}, 0},
                          {"unlit", {directional}, 3}};
    for (const Case &c : cases) {
        for (uint32_t slot = 0; slot < 8; ++slot) app->RemoveLight(slot);
        for (size_t i = 0; i < c.lights.size(); ++i) app->SetLight(uint32_t(i), c.lights[i]);
        for (uint32_t v = 0; v < 4; ++v) app->SetViewRenderMode(v, c.mode);
        auto pictures = [&](bool variants) {
            host->Device().MeshProgramVariants = variants;
            app->RenderAllViews = true;
            app->Render();
            std::vector<QImage> views;
            for (int v = 0; v < 4; ++v) views.push_back(host->Device().ViewImage(v));
            return views;
        };
        const std::vector<QImage> full = pictures(false), variants = pictures(true);
        for (int v = 0; v < 4; ++v) {
            const QImage &a = full[size_t(v)], &b = variants[size_t(v)];
            ASSERT_EQ(a.size(), b.size());
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                    differing += std::abs(p.red() - q.red()) > 1 || std::abs(p.green() - q.green()) > 1 ||
                                 std::abs(p.blue() - q.blue()) > 1;
                }
            EXPECT_EQ(differing, 0) << c.name << ", view " << v;
            EXPECT_GT(CountPixels(b, [](QColor p) { return p != QColor(255, 255, 255); }), 500) << c.name << ", view " << v;
        }
    }
}

TEST_F(Views, CameraToolsMoveTheViewAndAClickPicksAndFramesAnObject)
{
    _COMPLEXMESH *cube = Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    Add(Cube("other", 0.3f, {0, 1, 0, 1}), {2, 0, 2});
    app->SelectViewAt(100, 75);
    app->Render();
    const QImage start = host->Device().ViewImage(0);
    CCamera &camera = *cameras[0];

    SetCameraTool(CAMERA_ROTATE);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_LEFT, 140, 75);
    CameraMouseUp(0, 0, 140, 75);
    SetCameraTool(CAMERA_PAN);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_RIGHT, 110, 80);
    CameraMouseUp(0, 0, 110, 80);
    const float distance = camera.Distance();
    SetCameraTool(CAMERA_ZOOM);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_LEFT, 100, 85);
    CameraMouseUp(0, 0, 100, 85);
    EXPECT_NEAR(camera.Distance(), distance / 1.1f, 1e-3);
    SetCameraTool(0);
    app->Render();
    EXPECT_FALSE(host->Device().ViewImage(0) == start);

    // Click on the cube where it now shows.
    float x = 0, y = 0;
    app->ProjectToScreen({0, 0, 0}, x, y);
    _COMPLEXMESH *picked = app->PickMesh(int(x), int(y));
    ASSERT_EQ(picked, cube);
    picked->Highlight = true;
    app->Render();
    const QColor frame = [&] {
        // The cube's silhouette edge nearest the top: walk up from the centre to red.
        const QImage image = host->Device().ViewImage(0);
        for (int yy = int(y); yy > 0; --yy) {
            const QColor c = image.pixelColor(int(x), yy);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60 && c != image.pixelColor(int(x), int(y)))
                return c;
        }
        return QColor();
    }();
    EXPECT_TRUE(frame.isValid()) << "the selection frame is drawn";
}

// A box as a multi-part object: 8 corners, 12 faces wound as the parts wind them.
TEST_F(Views, FourViewsOverASceneTreeWithCameraToolsAndAPickedSelectionFrame)
{
    CFurnitureTree tree(app.get());
    app->SetFurnitureTree(&tree);
    const std::vector<CDataNode *> leaves = TwoBoxes(tree);
    ASSERT_EQ(leaves.size(), 2u);
    tree.ApplyAllMatrices();
    D3DLIGHT7 fromSide;
    InitLight(fromSide, D3DLIGHT_DIRECTIONAL, -1, -0.3f, 0.2f);
    app->SetLight(1, fromSide);
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {0, 2, -5}, {0, 0.4f, 0}, {0, 1, 0}, 0.1f, 100);
    // Top, front and side views as orthographic cameras.
    app->SelectView(1);
    cameras[1]->SetViewAndProjection(1, {0, 5, -0.001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app->SelectView(2);
    cameras[2]->SetViewAndProjection(1, {0, 0.4f, -5}, {0, 0.4f, 0}, {0, 1, 0}, 0.1f, 100);
    app->SelectView(3);
    cameras[3]->SetViewAndProjection(1, {5, 0.4f, 0}, {0, 0.4f, 0}, {0, 1, 0}, 0.1f, 100);
    app->SelectViewAt(100, 75);
    app->Render();
    for (int v = 0; v < 4; ++v) {
        // Every view shows wood-coloured boxes.
        const int wood = CountPixels(host->Device().ViewImage(v), [](const QColor &c) {
            return c.red() > c.blue() + 30 && c.green() > c.blue() + 10;
        });
        EXPECT_GT(wood, 200) << v;
    }

    // Orbit, pan and zoom the perspective camera through the camera tools.
    CCamera &camera = *cameras[0];
    const D3DVECTOR eye = camera.m_vEye;
    SetCameraTool(CAMERA_ROTATE);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_LEFT, 130, 75);
    CameraMouseUp(0, 0, 130, 75);
    SetCameraTool(CAMERA_PAN);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_RIGHT, 104, 78);
    CameraMouseUp(0, 0, 104, 78);
    SetCameraTool(CAMERA_ZOOM);
    CameraMouseDown(0, SS_LEFT, 100, 75);
    CameraMouseMove(SS_LEFT, 100, 80);
    CameraMouseUp(0, 0, 100, 80);
    SetCameraTool(0);
    EXPECT_GT(Length(camera.m_vEye - eye), 0.1f);
    app->Render();

    // Click on the right box where it shows now, select its node, and find its frame.
    CFurnitureAbout &right = *leaves[1]->GetAbout();
    D3DVECTOR centre{0, 0.4f, 0};
    TransformPoint(centre, centre, right.m_mWorld);
    float cx = 0, cy = 0;
    app->ProjectToScreen(centre, cx, cy);
    auto *picked = AsComplexMesh(app->PickMesh(int(cx), int(cy)));
    ASSERT_TRUE(picked);
    CFurnitureNode *node = FindNodeByMesh(tree, picked);
    ASSERT_EQ(node, leaves[1]);
    tree.Select(node);
    EXPECT_TRUE(app->IsMeshSelected(*picked));
    app->Render();
    // The frame's top corners in red.
    const QImage image = host->Device().ViewImage(0);
    EXPECT_GT(CountPixels(image, IsRed), 30) << "the selection frame is drawn";
    float fx = 0, fy = 0;
    D3DVECTOR corner{0.4f, 0.8f, -0.4f};
    TransformPoint(corner, corner, right.m_mWorld);
    app->ProjectToScreen(corner, fx, fy);
    bool near = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(int(fx) + dx, int(fy) + dy);
            near |= IsRed(c);
        }
    EXPECT_TRUE(near) << "at the box's corner";
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        image.save("/tmp/tree.png");

    // A changed box makes a new frame; the old drawing leaves the canvas.
    const size_t drawings = app->Canvas().Drawings().size();
    tree.UpdateNodeBounds(leaves[1]);
    app->Render();
    EXPECT_EQ(app->Canvas().Drawings().size(), drawings);

    // Turning a node's normals over.
    const float ny = picked->GetMesh()->Vertices[0].ny;
    FlipNodeNormals(leaves[1]);
    EXPECT_FLOAT_EQ(picked->GetMesh()->Vertices[0].ny, -ny);
    app->SetFurnitureTree(nullptr);
}

TEST_F(Views, DeviceCapabilitiesAndToolCursors)
{
    const TDeviceCaps caps = host->Device().Caps();
    EXPECT_GE(caps.MaxTextureWidth, 1024);
    EXPECT_TRUE(caps.Stencil);
    EXPECT_EQ(app->CapsFlags, CapsFlagsOf(caps));
    EXPECT_TRUE(host->Device().HasClipControl()); // Mesa gives OpenGL 4.5
    // A view larger than the largest texture is refused and keeps its rectangle.
    const RECT huge{0, 0, caps.MaxTextureWidth + 1, 10};
    const RECT before = app->Views[1].Rect;
    EXPECT_FALSE(app->SetViewRect(1, &huge));
    EXPECT_EQ(app->Views[1].Rect, before);
    for (int n = CURSOR_PAN; n <= CURSOR_ZOOM_AREA; ++n)
        EXPECT_FALSE(CameraToolCursor(n).pixmap().isNull()) << n;
    EXPECT_EQ(CameraToolCursor(0).shape(), Qt::ArrowCursor);
}

TEST_F(Views, SnapshotPutsTheViewsPictureBack)
{
    _COMPLEXMESH *cube = Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    app->SnapshotViews();
    const QImage kept = host->Device().ViewImage(0);
    cube->GetMesh()->Matrix = TranslationMatrix({0.5f, 0, 0});
    app->Render();
    ASSERT_FALSE(host->Device().ViewImage(0) == kept);
    app->SelectView(0);
    app->RestoreViewSnapshot();
    EXPECT_TRUE(host->Device().ViewImage(0) == kept);
    app->ReleaseViewSnapshots();
}

TEST_F(Views, SnapshotKeepsDepthSoLinesBehindTheSavedObjectsStayHidden)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    app->SnapshotViews();
    app->SelectView(0);
    const QImage kept = host->Device().ViewImage(0);
    // A fresh scene: cleared, the picture put back, then a blue line behind the cube across the
    // view's centre (on the eye's ray through the cube's centre, two metres further).
    GLRenderDevice &device = host->Device();
    ASSERT_TRUE(device.BeginScene(0xFFFFFF));
    app->RestoreViewSnapshot();
    device.SetWorld(IdentityMatrix());
    device.SetDepthTest(true);
    const D3DVECTOR behind{4.0f / 3, -1, 2};
    device.DrawLines({{behind.x - 2, behind.y, behind.z}, {behind.x + 2, behind.y, behind.z}}, 0xFF0000FF);
    device.EndScene();
    const QImage after = device.ViewImage(0);
    const QPoint centre(kept.width() / 2, kept.height() / 2);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            EXPECT_EQ(after.pixel(centre + QPoint(dx, dy)), kept.pixel(centre + QPoint(dx, dy))) << dx << ", " << dy;
    app->ReleaseViewSnapshots();
}

// A drag drawn from the saved pictures redraws each view only where it changed: its steps
// (small moves, a step without a move, a jump across the views, and a mark painted over the
// views that moves on its own far from the object) give the pictures of the same steps drawn
// wholly from the saved pictures, pixel for pixel.
TEST_F(Views, DragStepsDrawnWhereTheyChangedMatchTheStepsDrawnWholly)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    app->SelectView(1);
    cameras[1]->SetViewAndProjection(1, {0, 5, -0.001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app->SelectView(0);
    // Lines across the floor drawn over the saved pictures at every step: they stay, so they
    // widen no step's area.
    app->DrawGrids = [](CMyD3DApp &a) {
        std::vector<D3DVECTOR> lines;
        for (float z = -2; z <= 2; z += 0.5f)
            lines.insert(lines.end(), {{-3, 0, z}, {3, 0, z}});
        a.Device()->SetWorld(IdentityMatrix());
        a.Device()->DrawLines(lines, 0xFF808080);
    };
    int markX = 0;
    app->AddCanvasPaintHandler(this, &markX, [&markX](QPainter &p) {
        p.fillRect(markX, 120, 12, 8, QColor(0, 120, 0));
        p.setPen(Qt::black);
        p.drawText(150, 20, QStringLiteral("A"));
    }, 1);
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    struct Step {
        D3DVECTOR at;
        int mark;
    };
    const std::vector<Step> steps = {{{-0.95f, 0, 0}, 4},     {{-0.9f, 0, 0.05f}, 8}, {{-0.9f, 0, 0.05f}, 8},
                                     {{-0.85f, 0, 0.05f}, 8},  {{0.8f, 0, 0.4f}, 12},  {{0.75f, 0, 0.4f}, 170},
                                     {{-1, 0, 0}, 170}};
    struct Drag {
        std::vector<std::array<QImage, 4>> pictures;
        std::vector<std::array<QRect, 4>> areas;
    };
    const auto drag = [&](bool partial) {
        host->Device().PartialScenes = partial;
        leaves[0]->GetAbout()->m_vPosition = {-1, 0, 0};
        markX = 0;
        tree.ApplyAllMatrices();
        app->Render();
        app->SnapshotViews();
        Drag d;
        for (const Step &step : steps) {
            leaves[0]->GetAbout()->m_vPosition = step.at;
            markX = step.mark;
            tree.ApplyAllMatrices();
            app->Render();
            d.pictures.emplace_back();
            d.areas.emplace_back();
            for (int v = 0; v < 4; ++v) {
                d.pictures.back()[size_t(v)] = host->Device().ViewImage(v);
                d.areas.back()[size_t(v)] = host->Device().LastDrawnArea(v);
            }
        }
        app->ReleaseViewSnapshots();
        return d;
    };
    const Drag wholly = drag(false), partly = drag(true);
    const QRect view(0, 0, 200, 150);
    for (size_t s = 0; s < steps.size(); ++s)
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_EQ(wholly.areas[s][v], view) << s << ", " << v;
            EXPECT_TRUE(partly.pictures[s][v] == wholly.pictures[s][v]) << "step " << s << ", view " << v;
        }
    // Past the first step only the moving frame's and mark's surroundings are drawn: from the
    // second on, the lines the saved picture's scene drew alike (the grid) widen no area.
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(partly.areas[0][v], view) << v;
        for (const size_t s : {size_t(1), size_t(3)})
            EXPECT_LT(partly.areas[s][v].width() * partly.areas[s][v].height(), view.width() * view.height() / 2)
                << s << ", " << v;
    }
    if (qEnvironmentVariableIsSet("NK3D_DUMP"))
        for (size_t s = 0; s < steps.size(); ++s)
            partly.pictures[s][0].save(QStringLiteral("/tmp/partial-%1.png").arg(s));
    SetMouseMode(0, 0);
    app->DrawGrids = nullptr;
    app->RemoveCanvasPaintHandlers(&markX);
    app->SetFurnitureTree(nullptr);
}

// A press that narrows the views (a pane opened beside them, then a render) before the drag's
// first step: the steps draw from pictures of the views' new size, as a drag begun at that size
// draws them; whether the views open at their new size at once or when the press's change ends,
// with the change's render or without one.
TEST_F(Views, ADragResizedBeforeItsFirstStepDrawsFromPicturesOfTheNewSize)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    const RECT wide[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
    const RECT narrow[4] = {{0, 0, 140, 150}, {140, 0, 280, 150}, {0, 150, 140, 300}, {140, 150, 280, 300}};
    const auto layout = [&](const RECT(&rects)[4]) {
        for (uint32_t v = 0; v < 4; ++v)
            app->SetViewRect(v, &rects[v]);
        host->LayoutViews();
        app->SelectView(0); // the active view again, as the main window's layout leaves it
    };
    enum class Resize { None, AtOnce, HeldInTheChange, HeldWithoutARender };
    const std::map<Resize, const char *> names = {
        {Resize::AtOnce, "at once"}, {Resize::HeldInTheChange, "held"}, {Resize::HeldWithoutARender, "held, no render"}};
    const auto drag = [&](Resize resize) {
        layout(resize == Resize::None ? narrow : wide);
        leaves[0]->GetAbout()->m_vPosition = {-1, 0, 0};
        tree.ApplyAllMatrices();
        app->Render();
        app->SnapshotViews(); // the press
        if (resize == Resize::AtOnce) {
            layout(narrow);
            app->Render();
        } else if (resize != Resize::None) {
            app->BeginUpdate();
            layout(narrow);
            if (resize == Resize::HeldInTheChange)
                app->Render();
            app->EndUpdate();
        }
        std::vector<std::array<QImage, 4>> pictures;
        for (float x : {-0.9f, -0.8f}) {
            leaves[0]->GetAbout()->m_vPosition = {x, 0, 0.05f};
            tree.ApplyAllMatrices();
            app->Render();
            pictures.emplace_back();
            for (int v = 0; v < 4; ++v)
                pictures.back()[size_t(v)] = host->Device().ViewImage(v);
        }
        app->ReleaseViewSnapshots();
        return pictures;
    };
    const auto begunNarrow = drag(Resize::None);
    for (const auto &[resize, name] : names) {
        const auto resized = drag(resize);
        for (size_t s = 0; s < begunNarrow.size(); ++s)
            for (size_t v = 0; v < 4; ++v) {
                SCOPED_TRACE(testing::Message() << name << ", step " << s << ", view " << v);
                EXPECT_EQ(resized[s][v].size(), QSize(140, 150));
                EXPECT_TRUE(resized[s][v] == begunNarrow[s][v]);
                if (qEnvironmentVariableIsSet("NK3D_DUMP")) {
                    resized[s][v].save(QStringLiteral("/tmp/resized-%1-%2-%3.png").arg(int(resize)).arg(s).arg(v));
                    begunNarrow[s][v].save(QStringLiteral("/tmp/narrow-%1-%2.png").arg(s).arg(v));
                }
            }
    }
    SetMouseMode(0, 0);
    app->SetFurnitureTree(nullptr);
}

// The windows put on the screen only what changed of a drag's pictures: after every step, after
// two steps drawn before the windows showed either, and after a band drawn over the active view
// and taken away again, each window shows its view's picture as the device holds it.
TEST_F(Views, TheScreenShowsEachViewsPictureWhenOnlyPartsOfThemChanged)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    const QList<C3DViewWidget *> views = host->findChildren<C3DViewWidget *>();
    ASSERT_EQ(views.size(), 4);
    std::map<C3DViewWidget *, int> swaps;
    for (C3DViewWidget *w : views)
        QObject::connect(w, &C3DViewWidget::frameSwapped, [&swaps, w] { ++swaps[w]; });
    const auto settle = Settle;
    // Each window shows what it was given, and nothing more comes.
    const auto shown = [&](const char *when) {
        SCOPED_TRACE(when);
        host->raise();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000 && std::any_of(views.begin(), views.end(), [&](C3DViewWidget *w) { return swaps[w] == 0; }))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(50);
        swaps.clear();
        for (C3DViewWidget *w : views)
            EXPECT_EQ(DifferingOnScreen(w, QString::fromLatin1(when)), 0) << "view " << w->View();
    };
    const auto place = [&](float x) {
        leaves[0]->GetAbout()->m_vPosition = {x, 0, 0.05f};
        tree.ApplyAllMatrices();
        app->Render();
    };
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    settle(300); // the windows first show once the server maps them
    place(-1);
    shown("drawn wholly");
    app->SnapshotViews();
    for (float x : {-0.95f, -0.9f, -0.85f}) {
        place(x);
        shown("a step");
    }
    place(-0.5f); // two steps before the windows show: both areas go to the screen
    place(-0.45f);
    shown("two steps at once");
    int band = 1;
    host->SelectionBand = [&band](int &x1, int &y1, int &x2, int &y2) {
        x1 = 20, y1 = 20, x2 = 120, y2 = 90;
        return band != 0;
    };
    host->BandChanged();
    settle(50);
    band = 0;
    place(-0.4f);
    shown("the band gone");
    // Smaller views (a dock shown below them) draw wholly, then in part again.
    const RECT smaller[4] = {{0, 0, 200, 100}, {200, 0, 400, 100}, {0, 100, 200, 200}, {200, 100, 400, 200}};
    for (uint32_t v = 0; v < 4; ++v)
        app->SetViewRect(v, &smaller[v]);
    host->LayoutViews();
    settle(100);
    place(-0.35f);
    shown("resized");
    place(-0.3f);
    shown("resized, a step");
    host->SelectionBand = nullptr;
    app->ReleaseViewSnapshots();
    SetMouseMode(0, 0);
    app->SetFurnitureTree(nullptr);
}

// Views resized and drawn at their new size in one change (a dock shown below them, then hidden)
// put the new picture on the screen once each: the exposes the resize brings, read only after the
// pictures were shown, show nothing again. The screen holds each view's picture.
TEST_F(Views, AResizedViewShowsItsNewPictureOnce)
{
    CFurnitureTree tree(app.get());
    ASSERT_EQ(DragScene(tree).size(), 2u);
    const QList<C3DViewWidget *> views = host->findChildren<C3DViewWidget *>();
    ASSERT_EQ(views.size(), 4);
    std::map<C3DViewWidget *, int> swaps;
    for (C3DViewWidget *w : views)
        QObject::connect(w, &C3DViewWidget::frameSwapped, [&swaps, w] { ++swaps[w]; });
    app->Render();
    Settle(500); // mapped, shown and settled
    struct Layout {
        const char *name;
        std::array<RECT, 4> rects;
    };
    const Layout layouts[] = {
        {"smaller", {{{0, 0, 200, 100}, {200, 0, 400, 100}, {0, 100, 200, 200}, {200, 100, 400, 200}}}},
        {"larger again", {{{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}}}},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        swaps.clear();
        app->BeginUpdate();
        for (uint32_t v = 0; v < 4; ++v)
            app->SetViewRect(v, &layout.rects[v]);
        host->LayoutViews();
        app->Render();
        app->EndUpdate();
        // Less than the time after which a resized window shows its picture once more.
        Settle(200);
        for (C3DViewWidget *w : views) {
            EXPECT_EQ(swaps[w], 1) << "view " << w->View();
            EXPECT_EQ(DifferingOnScreen(w, QString::fromLatin1(layout.name)), 0) << "view " << w->View();
        }
        Settle(400);
    }
    app->SetFurnitureTree(nullptr);
}

// A layout changed and changed back within one change (a maximise and restore) moves no window
// and makes no buffer: inside the lock the windows and buffers stay as they were, and the change
// renders the same pictures as without the detour. A layout changed for good takes its sizes when
// the lock ends; a view opened again at its size keeps its buffer and starts white.
TEST_F(Views, ALayoutUndoneWithinOneChangeKeepsTheViewsWindowsAndBuffers)
{
    CFurnitureTree tree(app.get());
    ASSERT_EQ(DragScene(tree).size(), 2u);
    app->Render();
    Settle(500);
    std::array<C3DViewWidget *, 4> views{};
    for (C3DViewWidget *w : host->findChildren<C3DViewWidget *>()) views[size_t(w->View())] = w;
    const RECT quarters[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
    const RECT whole{0, 0, 400, 300};
    std::array<QImage, 4> before;
    std::array<unsigned, 4> textures{};
    for (int v = 0; v < 4; ++v) {
        ASSERT_TRUE(views[size_t(v)]);
        before[size_t(v)] = host->Device().ViewImage(v);
        textures[size_t(v)] = host->Device().ViewTexture(v);
    }
    const auto maximise = [&] {
        app->SetViewRect(0, &whole);
        app->SetViewRect(1, nullptr);
        host->LayoutViews();
    };
    const auto placedAsBefore = [&](const char *when) {
        for (int v = 0; v < 4; ++v) {
            const RECT &r = quarters[v];
            EXPECT_EQ(views[size_t(v)]->geometry(), QRect(r.left, r.top, r.Width(), r.Height())) << when << ", view " << v;
            EXPECT_TRUE(views[size_t(v)]->isVisible()) << when << ", view " << v;
            EXPECT_EQ(host->Device().ViewSize(v), QSize(200, 150)) << when << ", view " << v;
        }
    };

    app->BeginUpdate();
    maximise();
    placedAsBefore("maximised inside the lock");
    for (uint32_t v = 0; v < 4; ++v) app->SetViewRect(v, &quarters[v]);
    host->LayoutViews();
    app->SelectView(0);
    app->Render();
    app->EndUpdate();
    placedAsBefore("restored");
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(host->Device().ViewTexture(v), textures[size_t(v)]) << "view " << v;
        EXPECT_EQ(host->Device().ViewImage(v), before[size_t(v)]) << "view " << v;
    }

    app->BeginUpdate();
    maximise();
    app->Render();
    app->EndUpdate();
    Settle(50);
    EXPECT_EQ(host->Device().ViewSize(0), QSize(400, 300));
    EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 400, 300));
    for (int v = 1; v < 4; ++v) EXPECT_FALSE(views[size_t(v)]->isVisible()) << "view " << v;

    const unsigned texture = host->Device().ViewTexture(0);
    ASSERT_EQ(host->Device().OpenView(0, whole), S_OK);
    EXPECT_EQ(host->Device().ViewTexture(0), texture);
    // White in colour (a new buffer's alpha is not the colour's).
    const QImage opened = host->Device().ViewImage(0);
    int coloured = 0;
    for (int y = 0; y < opened.height(); ++y)
        for (int x = 0; x < opened.width(); ++x) coloured += (opened.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(opened.size(), QSize(400, 300));
    EXPECT_EQ(coloured, 0);
    app->SetFurnitureTree(nullptr);
}

// The views' windows lie on the screen where the views are after the layout moved and resized
// them, and under a widget of its own window raised over a view (as the main window's buttons
// over the views are).
TEST_F(Views, TheViewsWindowsLieAtTheirViewsAndUnderAWidgetRaisedOverThem)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    Settle(300);
    QWidget cover(host.get());
    cover.setAttribute(Qt::WA_NativeWindow);
    cover.setAutoFillBackground(true);
    QPalette green;
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    cover.setPalette(green);
    const QRect covered(150, 90, 30, 20); // inside view 0 once moved
    cover.setGeometry(covered);
    cover.show();
    const RECT moved[4] = {{10, 5, 190, 120}, {200, 5, 390, 120}, {10, 130, 190, 290}, {200, 130, 390, 290}};
    for (uint32_t v = 0; v < 4; ++v)
        app->SetViewRect(v, &moved[v]);
    host->LayoutViews();
    cover.raise();
    app->Render();
    Settle(500);
    host->raise();
    const QImage screen = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), host->size());
    for (int v = 0; v < 4; ++v) {
        const QRect r(moved[v].left, moved[v].top, moved[v].Width(), moved[v].Height());
        const QImage picture = host->Device().ViewImage(v).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), r.size()) << "view " << v;
        int differing = 0, uncovered = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const QPoint at = r.topLeft() + QPoint(x, y);
                const QRgb shown = screen.pixel(at) & 0xFFFFFF;
                if (covered.contains(at))
                    uncovered += shown != 0x00FF00;
                else
                    differing += shown != (picture.pixel(x, y) & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0) << "view " << v;
        EXPECT_EQ(uncovered, 0) << "view " << v;
        if (qEnvironmentVariableIsSet("NK3D_DUMP"))
            screen.save(QStringLiteral("/tmp/moved-views.png"));
    }
}

// The views look for paint only inside the areas the paint handlers report: paint a handler
// puts outside its area shows neither in that render nor in a later one that looks there.
TEST_F(Views, PaintOutsideAHandlersAreaNeverShows)
{
    bool stray = true;
    QRect area(20, 30, 40, 20);
    app->AddCanvasPaintHandler(
        this, &stray,
        [&stray](QPainter &p) {
            p.fillRect(QRect(25, 35, 10, 10), QColor(0, 200, 0));
            if (stray)
                p.fillRect(QRect(120, 100, 12, 12), QColor(250, 0, 0));
        },
        1, [&area] { return area; });
    const QColor green(0, 200, 0), red(250, 0, 0);
    app->Render();
    for (int v = 0; v < 4; ++v) {
        const QImage picture = host->Device().ViewImage(v);
        EXPECT_EQ(picture.pixelColor(30, 40), green) << v;
        EXPECT_NE(picture.pixelColor(125, 105), red) << v;
    }
    // Next the handler paints nothing astray and reports the whole view.
    stray = false;
    area = QRect(0, 0, 200, 150);
    app->Render();
    for (int v = 0; v < 4; ++v) {
        const QImage picture = host->Device().ViewImage(v);
        EXPECT_EQ(picture.pixelColor(30, 40), green) << v;
        EXPECT_NE(picture.pixelColor(125, 105), red) << v;
    }
}

// Frames, captions (active and not) and the handlers' paint inside their areas come out as when
// the whole view is painted and looked at (a handler that reports no area).
TEST_F(Views, PaintingInsideTheReportedAreasEqualsPaintingTheWholeView)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    int mark = 0;
    app->AddCanvasPaintHandler(
        this, &mark,
        [](QPainter &p) {
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(40, 60, 90, 80);
            p.drawText(QRect(100, 100, 60, 30), Qt::AlignCenter, QStringLiteral("Шкаф"));
        },
        1, [] { return QRect(38, 58, 124, 74); });
    const auto pictures = [&] {
        app->SelectView(1);
        app->Render();
        std::vector<QImage> all;
        for (int v = 0; v < 4; ++v)
            all.push_back(host->Device().ViewImage(v));
        return all;
    };
    const std::vector<QImage> inside = pictures();
    app->AddCanvasPaintHandler(this, &inside, [](QPainter &) {}, 1);
    const std::vector<QImage> whole = pictures();
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_TRUE(inside[v] == whole[v]) << v;
        if (qEnvironmentVariableIsSet("NK3D_DUMP")) {
            inside[v].save(QStringLiteral("/tmp/inside-%1.png").arg(v));
            whole[v].save(QStringLiteral("/tmp/whole-%1.png").arg(v));
        }
    }
    // The active view's caption and every frame are there.
    EXPECT_EQ(whole[1].pixelColor(0, 75), QColor(0, 0, 255));
    EXPECT_EQ(whole[0].pixelColor(199, 75), QColor(255, 255, 255));
}

TEST_F(Views, DeviceOpensAndReleasesAgainWithoutKeepingAnything)
{
    // Under the sanitizer run the leak check sees what a cycle leaves behind.
    GLRenderDevice device;
    const std::vector<RECT> rects{{0, 0, 64, 48}};
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(device.Open(rects), S_OK) << cycle;
        device.SelectView(0);
        ASSERT_TRUE(device.BeginScene(0x00FF00));
        device.EndScene();
        EXPECT_EQ(device.ViewImage(0).pixel(10, 10) & 0xFFFFFF, 0x00FF00u) << cycle;
        device.Release();
        EXPECT_FALSE(device.IsOpen());
    }
}

// A scene of its own application on a given device: boxes on a floor, a see-through one and a
// mirrored one, lamps casting shadows, drawn with reflections.
struct TDeviceScene {
    std::unique_ptr<CMyD3DApp> App;
    std::unique_ptr<CCamera> Camera;
    QImage Draw(GLRenderDevice &device, float shift, int lamps = 2)
    {
        App = std::make_unique<CMyD3DApp>();
        App->SetDevice(&device);
        const RECT rect{0, 0, 240, 180};
        if (App->Create(&rect, 1) != S_OK)
            return {};
        Camera = std::make_unique<CCamera>(App.get());
        App->SetViewCamera(0, Camera.get());
        App->SetViewRenderMode(0, 0);
        App->SelectView(0);
        Camera->SetViewAndProjection(0, {shift, 5, -5}, {0, 0.3f, 0}, {0, 1, 0}, 0.1f, 100);
        struct Box {
            D3DVECTOR at, size;
            D3DCOLORVALUE colour;
            float mirrored;
        };
        const Box boxes[] = {{{0, -0.05f, 0}, {8, 0.1f, 8}, {0.8f, 0.8f, 0.7f, 1}, 0},
                             {{shift, 0.5f, 0}, {1, 1, 1}, {0.2f, 0.4f, 0.9f, 1}, 0},
                             {{-1.5f, 0.4f, 1}, {0.8f, 0.8f, 0.8f}, {0.9f, 0.3f, 0.2f, 0.5f}, 0},
                             {{1.6f, 0.6f, 1.2f}, {1, 1.2f, 0.2f}, {0.5f, 0.5f, 0.5f, 1}, 0.8f}};
        for (const Box &b : boxes) {
            auto mesh = Cube("box", 0.5f, b.colour);
            mesh->Materials[0].Mirrored = b.mirrored;
            D3DMATRIX place = IdentityMatrix();
            place._11 = b.size.x, place._22 = b.size.y, place._33 = b.size.z;
            place._41 = b.at.x, place._42 = b.at.y, place._43 = b.at.z;
            mesh->Matrix = place;
            auto entry = std::make_unique<_COMPLEXMESH>();
            entry->SetMesh(std::move(mesh));
            App->AddSceneMesh(std::move(entry));
        }
        for (int i = 0; i < lamps; ++i) {
            D3DLIGHT7 light;
            InitLight(light, D3DLIGHT_POINT, i ? 2.5f : -3.0f, 3 + float(i / 2), -2.0f + float(i));
            light.dcvDiffuse = {0.6f, 0.55f, 0.5f, 1};
            App->SetLight(uint32_t(i), light);
            App->Shadows.AddLight(light.dvPosition, false);
        }
        App->Shadows.Brightness = 0.3f;
        App->RenderNow();
        App->SelectView(0);
        if (App->UpdateMirrors() != S_OK)
            return {};
        App->EnableReflections(true);
        App->EnableOutputShadows(true);
        App->RenderNow();
        return device.ViewImage(0);
    }
};

// A device that keeps its context between openings starts each one as a new device: a scene
// drawn after another application's draws what a new device draws, to the bit.
TEST_F(Views, ADeviceOpenedAgainInItsContextDrawsWhatANewDeviceDraws)
{
    const auto saved = std::make_pair(CMirrorManager::MirrorSelectionMode, CMirrorManager::ReflectByMaterial);
    CMirrorManager::MirrorSelectionMode = 0;
    CMirrorManager::ReflectByMaterial = false;
    GLRenderDevice fresh;
    TDeviceScene alone;
    const QImage expected = alone.Draw(fresh, 0.3f);
    ASSERT_FALSE(expected.isNull());
    GLRenderDevice kept;
    kept.KeepContext = true;
    {
        TDeviceScene before;
        const QImage other = before.Draw(kept, -0.8f, 3);
        ASSERT_FALSE(other.isNull());
        EXPECT_NE(other, expected);
    }
    for (int again = 0; again < 2; ++again) {
        TDeviceScene after;
        const QImage drawn = after.Draw(kept, 0.3f);
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << again;
    }
    CMirrorManager::MirrorSelectionMode = saved.first;
    CMirrorManager::ReflectByMaterial = saved.second;
}

TEST_F(Views, OverlayMarksAndLinesAcrossTheView)
{
    app->SelectView(0);
    for (auto &c : cameras)
        c->SetViewAndProjection(1, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A world point that projects to (10.7, 20.2): walk its orthographic ray.
    D3DVECTOR o, d;
    app->Unproject(10.7f, 20.2f, o, d, true);
    {
        QPainter painter(&image);
        const QPen before(Qt::green, 5, Qt::DashLine);
        painter.setPen(before);
        PaintPointMarker(painter, o + d, 2, *app, Qt::red);
        EXPECT_EQ(painter.pen(), before);
        // Two points on one screen row: the line spans the view.
        D3DVECTOR a, b, da, db;
        app->Unproject(50, 100, a, da, true);
        app->Unproject(60, 100, b, db, true);
        PaintViewLine(painter, *app, a, b, Qt::blue, Qt::SolidLine);
        EXPECT_EQ(painter.pen(), before);
        PaintViewLine(painter, *app, a, a, Qt::blue, Qt::SolidLine); // one spot: nothing
    }
    // The square (8, 18)-(12, 22) outlined with a 3-pixel pen.
    EXPECT_EQ(image.pixelColor(12, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(8, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 22), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 15), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 100), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(199, 100), QColor(Qt::blue));
}

TEST_F(Views, DrawingModeWithDashedHiddenEdges)
{
    Add(Cube("far", 0.5f, {1, 0, 0, 1}), {0, 0, 2});
    Add(Cube("near", 0.8f, {0, 0, 1, 1}), {0, 0, -1});
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    auto darkPixels = [&](int mode) {
        app->SetViewRenderMode(0, mode);
        app->SelectView(0);
        app->RenderAllViews = false;
        app->Render();
        // Inside the near cube's white fill, where only the far cube's hidden edges can show.
        const QImage image = host->Device().ViewImage(0);
        float x0, y0, x1, y1;
        app->ProjectToScreen({-0.3f, -0.3f, -1.8f}, x0, y0);
        app->ProjectToScreen({0.3f, 0.3f, -1.8f}, x1, y1);
        int dark = 0;
        for (int y = int(std::min(y0, y1)); y < int(std::max(y0, y1)); ++y)
            for (int x = int(std::min(x0, x1)); x < int(std::max(x0, x1)); ++x)
                dark += image.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    EXPECT_EQ(darkPixels(3), 0);  // the drawing mode hides the far cube's edges
    EXPECT_GT(darkPixels(4), 10); // the dashed mode shows them dotted
    // A picture without frames and captions (the render window's, a screenshot's) has them too.
    CMyD3DApp::FramesAndCaptions = false;
    const auto frames = qScopeGuard([] { CMyD3DApp::FramesAndCaptions = true; });
    EXPECT_EQ(darkPixels(3), 0);
    EXPECT_GT(darkPixels(4), 10);
}

// The captions ask for "Arial Cyr" where the machine has it; elsewhere they get the face the
// machine gives Arial, not whatever font matching makes of the missing family.
TEST(ViewCaptions, InArialCyrOrElseInArial)
{
    const QFont font = CMyD3DApp::MakeCaptionFont();
    const QString cyrillic = QStringLiteral("Arial Cyr");
    QFont expected(QFontDatabase::hasFamily(cyrillic) ? cyrillic : QStringLiteral("Arial"));
    expected.setPixelSize(13);
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(expected).family());
    EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
    EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

} // namespace

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareViewContexts); }

namespace {

// A box on a floor lit by a spot lamp from the left, seen from above and in front.
class ShadowViews : public Views {
protected:
    void SetUp() override
    {
        Views::SetUp();
        floor = Add(Cube("floor", 0.5f, {0.9f, 0.9f, 0.9f, 1}));
        D3DMATRIX flat = IdentityMatrix();
        flat._11 = 8;
        flat._22 = 0.1f;
        flat._33 = 8;
        flat._42 = -0.05f; // its top at y = 0
        floor->GetMesh()->Matrix = flat;
        box = Add(Cube("box", 0.5f, {0.2f, 0.4f, 0.9f, 1}), {0, 0.5f, 0});
        D3DLIGHT7 spot;
        InitLight(spot, D3DLIGHT_SPOT, 1, -0.6f, 0);
        spot.dvPosition = lamp;
        spot.dvRange = 100;
        spot.dvTheta = 1.5f;
        spot.dvPhi = 2.5f;
        app->SetLight(1, spot);
        cameras[0]->SetViewAndProjection(0, {0, 6, -4}, {0.5f, 0, 0}, {0, 1, 0}, 0.1f, 100);
        app->Shadows.AddLight(lamp, false);
        app->Shadows.Brightness = 0.5f; // quad alpha 76
    }
    // The picture of view 0 without and with shadows.
    std::pair<QImage, QImage> Pictures()
    {
        app->EnableOutputShadows(false);
        app->Render();
        QImage plain = host->Device().ViewImage(0);
        app->EnableOutputShadows(true);
        app->Render();
        QImage shadowed = host->Device().ViewImage(0);
        if (qEnvironmentVariableIsSet("NK3D_DUMP")) {
            plain.save("/tmp/plain.png");
            shadowed.save("/tmp/shadowed.png");
        }
        return {plain, shadowed};
    }
    // Shadows on, of `count` lamps from `height` up beside the lamp, softened over radius r.
    void ShadowLamps(int count, float height, int r)
    {
        app->Shadows.ClearLights();
        for (int i = 0; i < count; ++i)
            app->Shadows.AddLight({lamp.x, height + 0.3f * float(i), lamp.z - 0.4f * float(i)}, false);
        app->Shadows.EdgeRadius = r;
        app->EnableOutputShadows(true);
    }
    QPoint Pixel(const D3DVECTOR &p)
    {
        float x = 0, y = 0;
        app->SelectView(0);
        app->ProjectToScreen(p, x, y);
        return {int(x), int(y)};
    }
    const D3DVECTOR lamp{-3, 2, 0};
    _COMPLEXMESH *floor = nullptr, *box = nullptr;
};

TEST_F(ShadowViews, ABoxShadowFromASpotLampDarkensTheFloorBehindItOnly)
{
    const auto [plain, shadowed] = Pictures();
    // From the lamp at (-3, 2, 0) the box's top edge x = 0.5 falls on the floor at x = 4.
    const D3DVECTOR behind{1.8f, 0, 0}, before{-1.5f, 0, 0}, beside{1.8f, 0, 2.5f}, top{0, 1, 0};
    auto value = [&](const QImage &image, const D3DVECTOR &p) { return image.pixelColor(Pixel(p)).lightness(); };
    ASSERT_GT(value(plain, behind), 60) << "the floor is lit there";
    // Darkened by the quad alpha 76 / 255 (30 %), the mark inside the shadow unsoftened.
    EXPECT_NEAR(value(shadowed, behind), value(plain, behind) * (1 - 76.0 / 255), 6);
    for (const D3DVECTOR &p : {before, beside, top})
        EXPECT_NEAR(value(shadowed, p), value(plain, p), 2) << p.x << " " << p.y << " " << p.z;
    // Nothing on the lamp's side of the box changes: every darkened pixel (the floor behind,
    // the box's faces turned from the lamp) lies right of the box's leftmost corner.
    int left = plain.width();
    for (int i = 0; i < 8; ++i)
        left = std::min(left, Pixel({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : -0.5f}).x());
    int darkened = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixelColor(x, y).lightness() - shadowed.pixelColor(x, y).lightness() > 8) {
                ++darkened;
                EXPECT_GE(x, left - 1) << x << "," << y;
            }
    EXPECT_GT(darkened, 100);
}

// The device softens the marks of up to four lights in one pass; the picture is the one the
// read-back softening draws light by light, up to the rounding of the blends.
TEST_F(ShadowViews, SofteningOnTheDeviceDrawsWhatTheReadBackDraws)
{
    struct Case {
        int lights, r, tolerance;
    };
    const Case cases[] = {{1, 0, 1}, {1, 3, 1}, {5, 2, 3}};
    app->EnableOutputShadows(false);
    app->Render();
    const QImage plain = host->Device().ViewImage(0);
    for (const Case &c : cases) {
        ShadowLamps(c.lights, lamp.y, c.r);
        app->Shadows.SoftenOnDevice = false;
        app->Render();
        const QImage readBack = host->Device().ViewImage(0);
        app->Shadows.SoftenOnDevice = true;
        app->Render();
        const QImage onDevice = host->Device().ViewImage(0);
        ASSERT_EQ(readBack.size(), onDevice.size());
        int worst = 0, darkened = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QColor a = readBack.pixelColor(x, y), b = onDevice.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
                darkened += plain.pixelColor(x, y).lightness() - b.lightness() > 8;
            }
        EXPECT_LE(worst, c.tolerance) << c.lights << " lights, r = " << c.r;
        EXPECT_GT(darkened, 100) << c.lights << " lights, r = " << c.r;
    }
}

// Softening only near the marks' edges (the rest darkened by each pixel's own marks) draws
// the picture the softening over the whole view draws, to the bit: lamps in one and in two
// groups of channels, windows from none to past the passes' own variants, and a shadow that
// runs off the picture's edge.
TEST_F(ShadowViews, SofteningApartFromTheEdgesDrawsWhatSofteningWhollyDraws)
{
    struct Case {
        int lights, r;
        float lampHeight;
    };
    const Case cases[] = {{1, 0, 2}, {1, 1, 2}, {2, 1, 2}, {3, 3, 2}, {5, 2, 2}, {1, 1, 1.1f}, {2, 10, 1.1f}, {1, 12, 2}};
    app->EnableOutputShadows(false);
    app->Render();
    const QImage plain = host->Device().ViewImage(0);
    GLRenderDevice &device = host->Device();
    for (const Case &c : cases) {
        ShadowLamps(c.lights, c.lampHeight, c.r);
        device.SoftenEdgesApart = false;
        app->Render();
        const QImage whole = device.ViewImage(0);
        device.SoftenEdgesApart = true;
        app->Render();
        const QImage apart = device.ViewImage(0);
        int darkened = 0, differing = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                darkened += plain.pixelColor(x, y).lightness() - apart.pixelColor(x, y).lightness() > 8;
                differing += whole.pixel(x, y) != apart.pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << c.lights << " lights, r = " << c.r << ", lamp at " << c.lampHeight;
        EXPECT_GT(darkened, 100) << c.lights << " lights, r = " << c.r;
    }
    device.SoftenEdgesApart = true;
}

TEST_F(ShadowViews, AMovedBoxCastsItsShadowFromItsNewPlace)
{
    app->EnableOutputShadows(true);
    app->Render(); // the volumes are made and kept on the device
    box->GetMesh()->Matrix = TranslationMatrix({0, 0.5f, 1.5f});
    app->Render();
    const QImage moved = host->Device().ViewImage(0);
    app->Shadows.ClearMeshes(); // nothing kept: every volume made anew
    app->Render();
    EXPECT_EQ(moved, host->Device().ViewImage(0));
}

// A volume counted once from streamed triangles marks what the same volume kept on the
// device marks, also when the kept copy is drawn again without a new upload.
TEST_F(ShadowViews, AVolumeDrawnOnceMarksWhatAKeptVolumeMarks)
{
    app->EnableOutputShadows(false);
    app->Render(); // the scene's depth, against which the volume counts
    const CShadowVolume *volume = app->Shadows.Volume(*box->GetMesh(), 0);
    ASSERT_TRUE(volume && !volume->Vertices.empty());
    GLRenderDevice &device = host->Device();
    app->SelectView(0);
    std::unique_ptr<TDeviceResource> kept;
    auto marks = [&](bool streamed) {
        device.SetWorld(box->GetMesh()->Matrix);
        device.ClearStencil();
        if (streamed)
            device.DrawStencilVolume(volume->Vertices);
        else
            device.DrawKeptStencilVolume(volume->Vertices, kept);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(device.ReadShadowMark(0xFF000000u, pixels, w, h));
        return pixels;
    };
    const std::vector<uint32_t> once = marks(true), first = marks(false), again = marks(false);
    EXPECT_TRUE(kept);
    const auto marked = std::count_if(once.begin(), once.end(), [](uint32_t p) { return (p & 0xFFFFFFu) == 0; });
    EXPECT_GT(marked, 100);
    EXPECT_EQ(once, first);
    EXPECT_EQ(first, again);
}

TEST_F(ShadowViews, WithoutShadowLightsOrWithTheSwitchOffThePictureStays)
{
    app->Shadows.ClearLights();
    const auto [plain, unlit] = Pictures();
    EXPECT_EQ(plain, unlit);
}

} // namespace

// The band's outline is drawn dotted black over white on any picture: inside and outside it
// nothing changes, and the painter comes back with the pen it had.
TEST(RubberBandOutline, DottedBlackOverWhiteOnTheOutlineOnlyAndThePenKept)
{
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(128, 128, 128));
    QPainter painter(&picture);
    const QPen pen(Qt::red, 3);
    painter.setPen(pen);
    DrawRubberBand(painter, QRect(QPoint(5, 4), QPoint(30, 20)));
    EXPECT_EQ(painter.pen(), pen);
    painter.end();
    int black = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // A stroked rectangle covers its size plus the pen's width.
            const bool outline = ((x == 5 || x == 31) && y >= 4 && y <= 21) || ((y == 4 || y == 21) && x >= 5 && x <= 31);
            if (!outline) {
                ASSERT_EQ(p, qRgb(128, 128, 128)) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
            (p == qRgb(0, 0, 0) ? black : white) += 1;
        }
    // Dotted: both colours along the outline.
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
}
