// The OpenGL views under a real (virtual) display: pictures read back from the views'
// back buffers and compared with tolerances.
#include "ViewsFixture.h"

#include <cstring>

#include <QFontDatabase>
#include <QFontInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace test_engine_views {

using namespace engine_views;

TEST_F(Views, LitCubeShowsItsVisibleFacesShadedByTheLight)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    const QColor top = At({0, 0.5f, 0}), front = At({0, 0, -0.5f}), left = At({-0.5f, 0, 0});
    const QColor outside = host->Device().ViewImage(0).pixelColor(10, 140);
    TestShots::Save(host->Device().ViewImage(0), QStringLiteral("lit.png"));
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
    TestShots::Save(host->Device().ViewImage(0), QStringLiteral("glass.png"));
    EXPECT_GT(mixed.red(), 100) << "the glass is drawn";
    EXPECT_GT(mixed.blue(), 60) << "the wall behind shows through";
}

// The render's read-back: a view's picture as ViewImage's converted to RGB32, opaque or with
// pixels whose alpha is below 255, into the storage of the read before unless another picture
// shares it.
TEST_F(Views, AViewPictureReadIntoKeptStorageIsTheViewImageAsRGB32)
{
    Add(Cube("wall", 1.5f, {0, 0, 1, 1}), {0, 0, 1});
    for (auto &c : cameras)
        c->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    GLRenderDevice &device = host->Device();
    const auto expected = [&] { return device.ViewImage(0).convertToFormat(QImage::Format_RGB32); };
    const auto same = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size() || a.format() != b.format())
            return false;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
                return false;
        return true;
    };
    app->Render();
    QImage picture;
    ASSERT_TRUE(device.ReadViewPicture(0, picture));
    const QImage opaque = expected();
    EXPECT_TRUE(same(picture, opaque)) << "opaque";
    const uchar *storage = picture.constBits();
    ASSERT_TRUE(device.ReadViewPicture(0, picture));
    EXPECT_EQ(picture.constBits(), storage) << "held alone: read into the same storage";
    EXPECT_TRUE(same(picture, opaque));

    // Corners of alpha 128 over the scene, one in the picture's top rows and one in its bottom
    // rows (the engine's own drawing leaves the picture opaque).
    const QImage kept = picture;
    const QSize size = picture.size();
    const auto seeThroughCorner = [&](int x, int y) {
        device.SelectView(0);
        QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(x, y, 40, 30);
        gl.glClearColor(0.1f, 0.2f, 0.3f, 0.5f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glFinish();
    };
    for (const bool top : {false, true}) {
        app->Render();
        seeThroughCorner(top ? size.width() - 40 : 0, top ? size.height() - 30 : 0);
        const QImage corner = device.ViewImage(0);
        ASSERT_EQ(qAlpha(corner.pixel(top ? size.width() - 5 : 5, top ? 5 : size.height() - 5)), 128)
            << "the fixture's corner, top " << top;
        ASSERT_TRUE(device.ReadViewPicture(0, picture));
        EXPECT_TRUE(same(picture, expected())) << "alpha below 255, top " << top;
        EXPECT_FALSE(same(picture, opaque));
    }
    EXPECT_TRUE(same(kept, opaque)) << "the picture sharing the storage keeps its pixels";
    EXPECT_FALSE(device.ReadViewPicture(7, picture));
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
    TestShots::Save(before[0], QStringLiteral("before0.png"));
    cube->GetMesh()->Matrix = TranslationMatrix({0.4f, 0, 0});
    app->SelectView(1);
    app->RenderAllViews = false;
    app->Render();
    // The others keep their pictures; only their frames turn white.
    auto inner = [](const QImage &image) { return image.copy(image.rect().adjusted(2, 2, -2, -2)); };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inner(host->Device().ViewImage(i)) == inner(before[size_t(i)]), i != 1) << i;
    EXPECT_EQ(host->Device().ViewImage(0).pixelColor(0, 100), QColor(255, 255, 255));
    TestShots::Save(host->Device().ViewImage(0), QStringLiteral("after0.png"));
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
    TestShots::Save(image, QStringLiteral("tree.png"));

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

// One application drawing a cube with its own device, or another application's cube (the
// render window's copy of the scene).
struct TCubeView {
    std::unique_ptr<CMyD3DApp> App;
    std::unique_ptr<CCamera> Camera;
    bool Open(GLRenderDevice &device)
    {
        App = std::make_unique<CMyD3DApp>();
        App->SetDevice(&device);
        const RECT rect{0, 0, 160, 120};
        if (App->Create(&rect, 1) != S_OK)
            return false;
        Camera = std::make_unique<CCamera>(App.get());
        App->SetViewCamera(0, Camera.get());
        App->SetViewRenderMode(0, 0);
        Camera->SetViewAndProjection(0, {1, 2, -4}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        return true;
    }
    QImage Draw(GLRenderDevice &device)
    {
        App->SelectView(0);
        App->RenderNow();
        return device.ViewImage(0);
    }
};

// The render window's device draws the views' meshes from the buffers the views' device made
// (both are of one share group): neither device frees or remakes them, a mesh changed between
// the two renders shows changed in both, and the views draw on when the other device is gone.
TEST(SharedMeshBuffers, TwoDevicesDrawOneMeshFromTheSameBuffersAndBothSeeItsChanges)
{
    // (Only the current application frames its view.)
    const auto frames = qScopeGuard([was = std::exchange(CMyD3DApp::FramesAndCaptions, false)] {
        CMyD3DApp::FramesAndCaptions = was;
    });
    GLRenderDevice viewsDevice;
    auto renderDevice = std::make_unique<GLRenderDevice>();
    renderDevice->KeepContext = true;
    TCubeView views, render;
    ASSERT_TRUE(views.Open(viewsDevice));
    _COMPLEXMESH *entry = views.App->AddSceneMesh(std::make_unique<_COMPLEXMESH>());
    entry->SetMesh(Cube("cube", 0.5f, {0.2f, 0.4f, 0.9f, 1}));
    CD3DMesh &mesh = *entry->GetMesh();
    const QImage first = views.Draw(viewsDevice);
    ASSERT_FALSE(first.isNull());
    const TDeviceResource *buffers = mesh.Device.get();
    ASSERT_TRUE(buffers);

    ASSERT_TRUE(render.Open(*renderDevice));
    render.App->ShareScene(views.App.get());
    EXPECT_TRUE(render.Draw(*renderDevice) == first) << "the render device draws the same cube";
    EXPECT_EQ(mesh.Device.get(), buffers) << "the views' buffers stay the mesh's";
    EXPECT_TRUE(views.Draw(viewsDevice) == first);
    EXPECT_EQ(mesh.Device.get(), buffers);

    // The cube grows; the render device draws it first, then the views.
    std::vector<D3DVERTEX> grown = mesh.Vertices;
    for (D3DVERTEX &v : grown) {
        v.x *= 1.5f;
        v.y *= 1.5f;
        v.z *= 1.5f;
    }
    mesh.SetGeometry(std::move(grown), std::vector<uint32_t>(mesh.Indices));
    const QImage bigger = render.Draw(*renderDevice);
    EXPECT_FALSE(bigger == first);
    EXPECT_TRUE(views.Draw(viewsDevice) == bigger) << "the views show the grown cube too";

    render.App->ShareScene(nullptr);
    render.App->SetViewCamera(0, nullptr);
    render.Camera.reset();
    render.App.reset();
    renderDevice.reset();
    EXPECT_TRUE(views.Draw(viewsDevice) == bigger) << "the views draw on without the other device";
    EXPECT_EQ(mesh.Device.get(), buffers);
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

// A mesh whose faces lie in several groups of one material shows the same pictures as the mesh
// with all its faces in one group: every face drawn, in its order, under the same state.
TEST_F(Views, GroupsOfOneMaterialShowAsOneGroup)
{
    const auto pictures = [this](bool split) {
        auto mesh = Cube("cube", 0.5f, {0.8f, 0.5f, 0.2f, 1});
        const D3DMATERIAL7 wood = mesh->Materials[0].Material;
        if (split)
            for (uint32_t g = 0; g < 6; ++g) {
                const std::vector<uint32_t> faces{2 * g, 2 * g + 1};
                mesh->SetMaterialFaces(g, &faces);
                mesh->SetMaterial(g, wood, QString());
            }
        _COMPLEXMESH *cube = Add(std::move(mesh));
        app->Render();
        std::vector<QImage> shown;
        for (int v = 0; v < 4; ++v) shown.push_back(host->Device().ViewImage(v));
        app->RemoveSceneMesh(cube);
        return shown;
    };
    const std::vector<QImage> whole = pictures(false), split = pictures(true);
    EXPECT_GT(CountPixels(whole[0], [](const QColor &c) { return c.red() > c.blue() + 40; }), 1000) << "the cube shows";
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(split[size_t(v)] == whole[size_t(v)]) << v;
}

} // namespace test_engine_views

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareViewContexts); }
