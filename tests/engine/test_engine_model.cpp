// The engine without drawing: render lock, lights, render order, textures,
// cameras and camera tools, projections and picking.
#include "EngineTestUtil.h"
#include "RecordingDevice.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "engine/TextureManager.h"
#include "framework/Error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Drives the application object against a device that writes its calls as lines of text to a log,
// so the tests compare what is drawn, and in what order, instead of pictures. The EngineApp
// fixture opens four views, each with its own camera 5 units before the origin, and clears the log
// so that a test reads just its own calls. Textures works on a temporary folder through the static
// TextureManager, whose path resolver it replaces for the length of a test. The tests without a
// fixture check rounding, cropping, camera activation, rays and matrices on literal numbers.
class EngineApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CMyD3DApp>();
        app->SetDevice(&device);
        for (int i = 0; i < 4; ++i)
            cameras.push_back(std::make_unique<CCamera>(app.get()));
        // A grid of two by two views, 200 x 100 each, in window pixels: view 0 has its centre at
        // (100, 50), and view 1 begins at x = 200. The picking, dragging and projection tests rely
        // on these numbers.
        const RECT rects[4] = {{0, 0, 200, 100}, {200, 0, 400, 100}, {0, 100, 200, 200}, {200, 100, 400, 200}};
        ASSERT_EQ(app->Create(rects, 4), S_OK);
        for (uint32_t i = 0; i < 4; ++i) {
            app->SetViewCamera(i, cameras[i].get());
            app->SetViewRenderMode(i, 0);
            app->SelectView(i);
            cameras[i]->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        }
        app->SelectView(0);
        device.Log.clear();
    }
    void TearDown() override
    {
        // Each removal shortens the list, so the loop takes the front mesh again instead of
        // walking an iterator that the removal could spoil.
        while (!app->SceneMeshes.empty())
            app->RemoveSceneMesh(app->SceneMeshes.front());
        cameras.clear();
    }
    // The application owns the entry, so the returned pointer must not be used after
    // RemoveSceneMesh. Edges are built here because the wireframe and highlight tests count the
    // lines drawn from them.
    _COMPLEXMESH *AddCube(const QString &name, const D3DVECTOR &at = {}, float half = 0.5f)
    {
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(MakeCube(name, half));
        entry->GetMesh()->Matrix = TranslationMatrix(at);
        entry->Edges = app->Canvas().AdoptMeshEdges(BuildMeshEdges(*entry->GetMesh()));
        return app->AddSceneMesh(std::move(entry));
    }
    int Renders() const { return int(device.Matching("begin").size()); }

    RecordingDevice device;
    std::unique_ptr<CMyD3DApp> app;
    std::vector<std::unique_ptr<CCamera>> cameras;
};

TEST_F(EngineApp, RenderLockCoalescesRequests)
{
    app->EndUpdate(); // without BeginUpdate: nothing
    EXPECT_EQ(Renders(), 0);

    app->BeginUpdate();
    // The lock counts its calls: after two BeginUpdate the first EndUpdate still draws nothing,
    // and the three requests made meanwhile become one drawing of the four views at the second.
    app->BeginUpdate();
    app->Render();
    app->Render();
    app->EndUpdate();
    app->Render();
    EXPECT_EQ(Renders(), 0);
    app->EndUpdate();
    EXPECT_EQ(device.Matching("begin"), QStringList({"begin 0", "begin 1", "begin 2", "begin 3"}));

    device.Log.clear();
    app->BeginUpdate();
    app->EndUpdate();
    EXPECT_EQ(Renders(), 0);

    // One request after clearing the flag draws the active view alone; the flag comes back.
    app->SelectView(2);
    device.Log.clear();
    app->BeginUpdate();
    app->RenderAllViews = false;
    app->Render();
    app->EndUpdate();
    EXPECT_EQ(device.Matching("begin"), QStringList({"begin 2"}));
    EXPECT_TRUE(app->RenderAllViews);
    // The request inside the lock shows nothing: the views would show their kept pictures,
    // and show them once more before the render draws them anew. The render presents each
    // view once.
    EXPECT_EQ(device.Matching("present"), QStringList({"present 0", "present 1", "present 2", "present 3"}));
}

TEST_F(EngineApp, RenderingSuspendedDrawsNothing)
{
    app->RenderingSuspended = true;
    app->Render();
    EXPECT_EQ(Renders(), 0);
    EXPECT_TRUE(device.Matching("present").isEmpty());
}

TEST_F(EngineApp, NineLampsLightEightSlotsAndCameraLightOwnsTheLast)
{
    std::vector<int32_t> lampIndices;
    for (int i = 0; i < 9; ++i) {
        D3DLIGHT7 l;
        InitLight(l, D3DLIGHT_POINT, float(i), 0, 0);
        app->SetLight(uint32_t(10 + i), l);
        lampIndices.push_back(10 + i);
    }
    // Were index 3 given a slot, the directional light would take slot 0 and the lamps, whose x
    // positions 0 to 6 match slots 0 to 6, would all be off by one.
    lampIndices.insert(lampIndices.begin(), 3); // a fixed-light index is not a lamp slot
    D3DLIGHT7 fixed;
    InitLight(fixed, D3DLIGHT_DIRECTIONAL, 0, -1, 0);
    app->SetLight(3, fixed);
    // The callback refers to the local list, so it has to be taken off before that list goes;
    // setting it to null further down does this.
    app->LampLightIndices = [&] { return lampIndices; };

    // SelectView is what loads the device's light slots, hence the repeated call after each
    // change.
    app->SelectView(1);
    for (int slot = 0; slot < 7; ++slot) {
        ASSERT_TRUE(device.Lights[slot]);
        EXPECT_FLOAT_EQ(device.Lights[slot]->dvPosition.x, float(slot)) << slot;
    }
    // Seven lamps have slots 0 to 6; the eighth and ninth get none, even with slot 7 empty.
    EXPECT_EQ(device.Lights[7], nullptr); // camera light off

    app->CameraLightOn = true;
    app->SelectView(1);
    ASSERT_TRUE(device.Lights[7]);
    EXPECT_FLOAT_EQ(device.Lights[7]->dvPosition.z, -5);
    EXPECT_FLOAT_EQ(device.Lights[7]->dcvDiffuse.r, 0.2f);

    // Without lamps the fixed lights fill from slot 0 and the rest are off.
    app->LampLightIndices = nullptr;
    app->SelectView(1);
    ASSERT_TRUE(device.Lights[0]);
    EXPECT_EQ(device.Lights[0]->dltType, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(device.Lights[1], nullptr);
}

TEST_F(EngineApp, TransparentAfterOpaqueWithoutDepthWritesAndHighlightInFront)
{
    // The glass is added first and lies farther off, so both the order of adding and a far-to-near
    // sort would draw it first. It follows the box because it is translucent. The 36 indices are a
    // cube's 12 triangles.
    _COMPLEXMESH *glass = AddCube("glass", {0, 0, 1});
    glass->GetMesh()->Materials[0].Transparence = 0.5f;
    _COMPLEXMESH *box = AddCube("box");
    box->Highlight = true;
    app->RenderAllViews = false;
    app->Render();
    const QStringList draws = device.Log.filter(QRegularExpression("^(tri|lines)"));
    EXPECT_EQ(draws, QStringList({"tri box 36 blend=0 zwrite=1", "tri glass 36 blend=1 zwrite=0",
                                  QStringLiteral("lines %1 colour=ffff0000 ztest=0").arg(box->Edges->EdgeCount())}));
    EXPECT_EQ(box->Edges->EdgeCount(), 12u); // the cube's twelve hard edges
    // Drawing ends with depth writes and depth tests on again, after the glass turned off the one
    // and the highlight the other.
    EXPECT_TRUE(device.depthWrite);
    EXPECT_TRUE(device.depthTest);
}

TEST_F(EngineApp, RenderModesChooseWhatIsDrawn)
{
    _COMPLEXMESH *glass = AddCube("glass");
    glass->GetMesh()->Materials[0].Transparence = 0.5f;
    _COMPLEXMESH *only2 = AddCube("only2");
    // This cube shows in view 2 alone, so the 12 lines logged for view 0 are the glass cube's own:
    // wireframe draws a translucent mesh's edges while leaving out its surfaces.
    only2->View = 2;
    struct Case {
        int mode;
        uint32_t view;
        QStringList draws;
    } cases[] = {
        {0, 0, {"tri glass 36 blend=1 zwrite=0"}},
        {0, 2, {"tri only2 36 blend=0 zwrite=1", "tri glass 36 blend=1 zwrite=0"}},
        {1, 0, {"lines 12 colour=ff000000 ztest=1"}}, // wireframe: no translucent groups
        {2, 0, {}},
        {5, 0, {"lines 12 colour=ff000000 ztest=1"}},
    };
    for (const Case &c : cases) {
        app->SetViewRenderMode(c.view, c.mode);
        app->SelectView(c.view);
        device.Log.clear();
        // Set in each pass because a render puts the flag back to true.
        app->RenderAllViews = false;
        app->Render();
        EXPECT_EQ(device.Log.filter(QRegularExpression("^(tri|lines)")), c.draws) << c.mode << " " << c.view;
    }
}

TEST_F(EngineApp, DestroyingDeviceObjectsKeepsSceneMeshRecords)
{
    _COMPLEXMESH *box = AddCube("box");
    // An empty resource is enough to see whether the rebuild lets go of it. The mesh record must
    // keep its address, since pointers such as this test's are held across the rebuild.
    box->GetMesh()->Device = std::make_unique<TDeviceResource>();
    ASSERT_EQ(app->RebuildEnvironment(), S_OK);
    ASSERT_EQ(app->SceneMeshes.size(), 1u);
    EXPECT_EQ(app->SceneMeshes[0], box);
    EXPECT_EQ(box->GetMesh()->Device, nullptr); // rebuilt in place on the next draw
}

TEST_F(EngineApp, ADeviceRebuildKeepsTheBackgroundColour)
{
    // A project's background colour is set once, at its opening: a lost device must not turn
    // the views white until the background frame sets it again.
    app->SetBackColor(0x336699);
    ASSERT_EQ(app->RebuildEnvironment(), S_OK);
    EXPECT_EQ(app->BackColor, 0x336699u);
    app->RenderAllViews = false;
    app->Render();
    EXPECT_EQ(device.ClearColour, 0x336699u);
}

TEST_F(EngineApp, SetViewRectRulesAndViewSelection)
{
    const RECT same = app->Views[1].Rect;
    device.Log.clear();
    EXPECT_TRUE(app->SetViewRect(1, &same));
    EXPECT_TRUE(device.Matching("openview").isEmpty());

    device.DeviceCaps.MaxTextureWidth = 256;
    const RECT wide{0, 0, 300, 100};
    EXPECT_FALSE(app->SetViewRect(1, &wide));
    EXPECT_EQ(app->Views[1].Rect, same);

    // A null rectangle ends the list at that view: views 2 and 3 both go and two remain.
    EXPECT_TRUE(app->SetViewRect(2, nullptr));
    EXPECT_EQ(app->ViewCount, 2u);

    EXPECT_EQ(app->SelectViewAt(250, 50), 1);
    EXPECT_EQ(app->ActiveView, 1);
    EXPECT_EQ(app->SelectViewAt(1000, 1000), -1);
    EXPECT_EQ(app->ActiveView, 1);

    app->SetViewName(0, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(app->GetViewName(0), QStringLiteral("123456789012345"));
    app->SetViewRenderMode(0, 77);
    EXPECT_EQ(app->GetViewRenderMode(0), 77);
}

TEST_F(EngineApp, ViewSnapshotsForDragging)
{
    app->SelectView(2);
    app->SnapshotViews();
    EXPECT_EQ(device.Matching("snapshot"), QStringList({"snapshot 0", "snapshot 1", "snapshot 2", "snapshot 3"}));
    EXPECT_EQ(app->ActiveView, 2);
    EXPECT_TRUE(app->HasViewSnapshot());
    app->RestoreViewSnapshot();
    EXPECT_EQ(device.Matching("restore"), QStringList({"restore 2"}));
    app->ReleaseViewSnapshots();
    EXPECT_EQ(device.Matching("release").size(), 4);
    EXPECT_FALSE(app->HasViewSnapshot());
}

TEST(EngineBackground, PictureIsCroppedToTheViewsShape)
{
    // The largest part of the picture with the view's proportions is taken from the middle. For a
    // 400 x 200 view of a 400 x 300 picture the full width is kept, the height is 400 * 200 / 400
    // = 200 and the top is (300 - 200) / 2 = 50.
    struct Case {
        int pw, ph, w, h;
        QRect source;
    } cases[] = {
        {400, 300, 400, 200, QRect(0, 50, 400, 200)}, // a wider view takes a centred band
        {400, 300, 300, 300, QRect(50, 0, 300, 300)}, // a narrower one a centred column
        {400, 300, 800, 600, QRect(0, 0, 400, 300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMyD3DApp::BackgroundSource(c.pw, c.ph, c.w, c.h), c.source);
}

TEST_F(EngineApp, PaintHandlerRules)
{
    int a = 0, b = 0;
    // Handlers are registered with an owner and a key, for which any distinct address serves. The
    // last argument picks the list, 0 for before and 1 for after, and 2 throws. Removal by key
    // crosses owners and both lists, so of the three handlers just the one keyed by &b is left.
    const void *fn = &a;
    app->AddCanvasPaintHandler(&a, fn, [](QPainter &) {}, 0);
    app->AddCanvasPaintHandler(&b, fn, [](QPainter &) {}, 1);
    app->AddCanvasPaintHandler(&b, &b, [](QPainter &) {}, 1);
    EXPECT_THROW(app->AddCanvasPaintHandler(&a, fn, [](QPainter &) {}, 2), NkBrokenCondition);
    app->RemoveCanvasPaintHandlers(fn);
    EXPECT_TRUE(app->BeforeCanvasHandlers.empty());
    EXPECT_EQ(app->AfterCanvasHandlers.size(), 1u);
}

TEST_F(EngineApp, PickFindsNearestMeshAndForgetsRemovedOne)
{
    app->SelectView(0);
    AddCube("far", {0, 0, 2});
    // Added after the far cube, so it is distance that decides: its front face is 4.5 from the
    // eye, the other's 6.5.
    _COMPLEXMESH *near = AddCube("near");
    const int cx = 100, cy = 50; // the centre of view 0
    EXPECT_EQ(app->PickMesh(cx, cy), near);
    app->RemoveSceneMesh(near);
    _COMPLEXMESH *picked = app->PickMesh(cx, cy);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->GetMesh()->Name, QStringLiteral("far"));
    EXPECT_EQ(app->PickMesh(5, 5), nullptr);
}

TEST(EngineCoordinates, ProjectionRounding)
{
    // Screen points round halves down, plan points round them up.
    struct Case {
        // The pairs fit ceil(v - 0.5) for the screen and floor(v + 0.5) for the plan. They differ
        // at exact halves alone: -2.5 gives ceil(-3) = -3 and floor(-2) = -2.
        float v;
        int32_t screen, plan;
    } cases[] = {{10.5f, 10, 11}, {10.4f, 10, 10}, {10.6f, 11, 11}, {-2.3f, -2, -2}, {-2.5f, -3, -2}};
    for (const Case &k : cases) {
        EXPECT_EQ(RoundScreenPixel(k.v), k.screen) << k.v;
        EXPECT_EQ(RoundPlanPixel(k.v), k.plan) << k.v;
    }
}

// Both halves go out from a pixel and must come back to it. Unproject and ScreenToFloor take
// window pixels, but ProjectPlanPoint answers in pixels of the view, so window x 260 returns as
// 260 - 200 = 60. The second camera stands 0.001 off the vertical, since a view straight down
// would be parallel to its up vector {0, 1, 0}.
TEST_F(EngineApp, ProjectionsMeetTheirRays)
{
    app->SelectView(1);
    D3DVECTOR o, d;
    app->Unproject(230, 40, o, d, false);
    int32_t x = 0, y = 0;
    app->ProjectToScreenPoint(o + 3.0f * d, x, y);
    EXPECT_EQ(x, 230);
    EXPECT_EQ(y, 40);
    // The floor under a downward-looking camera.
    cameras[1]->SetViewAndProjection(0, {0, 5, -0.001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    float fx = 0, fz = 0;
    app->ScreenToFloor(260, 70, fx, fz);
    app->ProjectPlanPoint(fx, fz, x, y);
    EXPECT_EQ(x, 60); // view pixels
    EXPECT_EQ(y, 70);
}

class Textures : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(dir.filePath("Oak.png")));
        TextureManager::SetPathResolver([this](const QString &name) {
            // The text "-1" is the resolver's answer for a name it does not know. Other names get
            // a path even when no file lies there, so the two kinds of failure can be tested
            // apart.
            if (name == QLatin1String("unindexed.png"))
                return QStringLiteral("-1");
            return dir.filePath(name.toLower() == "oak.png" ? "Oak.png" : name);
        });
        app.SetDevice(&device);
        device.Opened = true;
    }
    // The resolver must not outlive the folder it looks in (later tests build textures too).
    void TearDown() override
    {
        TextureManager::SetPathResolver([](const QString &) { return QStringLiteral("-1"); });
    }
    QTemporaryDir dir;
    RecordingDevice device;
    CMyD3DApp app;
};

TEST_F(Textures, SharedByNameWithoutCaseAndCounted)
{
    ASSERT_EQ(TextureManager::CreateTexture("Oak.png", &app), S_OK);
    ASSERT_EQ(TextureManager::CreateTexture("OAK.PNG", &app), S_OK);
    TextureContainer *c = TextureManager::FindTexture("oak.png", &app);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->RefCount, 2);
    // 300 x 200 grows to the next powers of two, 512 x 256, and the levels halve from there: the
    // sixth is 512 / 32 = 16 by 256 / 32 = 8.
    EXPECT_EQ(c->Levels.size(), 6u);
    EXPECT_EQ(c->Levels[0].size(), QSize(512, 256));
    EXPECT_EQ(c->Levels[5].size(), QSize(16, 8));

    CMyD3DApp other;
    EXPECT_EQ(TextureManager::FindTexture("oak.png", &other), nullptr); // per application

    EXPECT_EQ(TextureManager::ReleaseTexture("oak.png", &app), S_OK);
    EXPECT_TRUE(TextureManager::TextureExists("oak.png", &app));
    EXPECT_EQ(TextureManager::ReleaseTexture("oak.png", &app), S_OK);
    EXPECT_FALSE(TextureManager::TextureExists("oak.png", &app));
    EXPECT_EQ(TextureManager::ReleaseTexture("oak.png", &app), S_OK);
}

TEST_F(Textures, RefusedAndMissingNamesKeepNoContainer)
{
    const int before = TextureManager::ContainerCount();
    EXPECT_EQ(TextureManager::CreateTexture("", &app), E_INVALIDARG);
    EXPECT_EQ(TextureManager::CreateTexture("unindexed.png", &app), E_FAIL);
    EXPECT_EQ(TextureManager::CreateTexture("missing.png", &app), E_FAIL);
    EXPECT_EQ(TextureManager::ContainerCount(), before);
    EXPECT_EQ(TextureManager::RestoreTexture("missing.png", &app), DDERR_NOTFOUND);
}

TEST_F(Textures, SurfacesFollowTheDevice)
{
    device.DeviceCaps.MaxTextureWidth = device.DeviceCaps.MaxTextureHeight = 0;
    ASSERT_EQ(TextureManager::CreateTexture("oak.png", &app), S_OK);
    uint32_t w = 1, h = 1;
    // Creating a texture loads its picture, but the device surface comes with RestoreTexture.
    // Until then the size query fails and clears its outputs, which start at 1 to show it.
    EXPECT_EQ(TextureManager::GetTextureSize("oak.png", &app, w, h), E_FAIL);
    EXPECT_EQ(w, 0u);
    ASSERT_EQ(TextureManager::RestoreTexture("oak.png", &app), S_OK);
    ASSERT_EQ(TextureManager::GetTextureSize("oak.png", &app, w, h), S_OK);
    EXPECT_EQ(w, 256u); // a device reporting no largest side gets 256
    // Each side is limited on its own: 512 x 256 becomes 256 x 256, not 256 x 128.
    EXPECT_EQ(h, 256u);
    std::vector<std::vector<uint32_t>> rows;
    ASSERT_EQ(TextureManager::CopyTexturePixels("oak.png", &app, rows), S_OK);
    EXPECT_EQ(rows.size(), 256u);
    EXPECT_EQ(rows[10][10], 0xFFFF0000u);
    TextureManager::InvalidateAllTextures(&app);
    // Invalidating drops the surface and keeps the container, which FindTexture still returns
    // below.
    EXPECT_EQ(TextureManager::GetTextureSize("oak.png", &app, w, h), E_FAIL);
    EXPECT_EQ(w, 0u);
    CMyD3DApp other;
    EXPECT_THROW(TextureManager::FindTexture("oak.png", &app)->Restore(&other), NkBrokenCondition);
    TextureManager::ReleaseTexture("oak.png", &app);
}

TEST_F(Textures, APictureKeptAfterItsLastReleaseServesOnlyTheSameFile)
{
    // A texture given back and asked for again (a project opened again) takes the picture it
    // had, unless the file changed meanwhile: new pixels even with its size and time put back,
    // another picture size, damage or removal (which draw untextured, as on a first load).
    const QString path = dir.filePath("Oak.png");
    // BMP stores these pixels uncompressed, so two pictures of the same size make files of the
    // same length whatever their colour. A failed ASSERT in here leaves the lambda, not the test.
    const auto write = [&](Qt::GlobalColor colour, QSize size) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path, "BMP")); // a picture's bytes as long as the other's
    };
    struct Case {
        const char *what;
        std::function<void()> change;
        HRESULT result;
        uint32_t pixel;
        QSize level;
    } cases[] = {
        {"unchanged", [] {}, S_OK, 0xFFFF0000u, QSize(512, 256)},
        {"new colour, same size and time",
         [&] {
             // With both size and time put back after the write, just the file's content can give
             // the change away.
             const QDateTime time = QFileInfo(path).lastModified();
             const qint64 size = QFileInfo(path).size();
             write(Qt::blue, QSize(300, 200));
             ASSERT_EQ(QFileInfo(path).size(), size);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
         },
         S_OK, 0xFF0000FFu, QSize(512, 256)},
        {"new size", [&] { write(Qt::red, QSize(64, 64)); }, S_OK, 0xFFFF0000u, QSize(64, 64)},
        {"damaged",
         [&] {
             QFile file(path);
             // Ten bytes are too few even for a BMP file header, so decoding must fail although
             // the file exists.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(10));
         },
         E_FAIL, 0, QSize()},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, E_FAIL, 0, QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, whatever the case before did to the file.
        write(Qt::red, QSize(300, 200));
        ASSERT_EQ(TextureManager::CreateTexture("oak.png", &app), S_OK);
        // This copy shares its pixel data with the container's image and keeps that memory alive.
        // Otherwise a newly decoded picture could land at the same address, and the constBits
        // comparison below would take it for the kept one.
        const QImage first = TextureManager::FindTexture("oak.png", &app)->Levels[0];
        ASSERT_EQ(TextureManager::ReleaseTexture("oak.png", &app), S_OK);
        ASSERT_FALSE(TextureManager::TextureExists("oak.png", &app));
        c.change();
        const int containers = TextureManager::ContainerCount();
        ASSERT_EQ(TextureManager::CreateTexture("oak.png", &app), c.result);
        if (c.result != S_OK) {
            EXPECT_EQ(TextureManager::ContainerCount(), containers);
            continue;
        }
        const TextureContainer *again = TextureManager::FindTexture("oak.png", &app);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Levels[0].size(), c.level);
        EXPECT_EQ(again->Levels[0].pixel(3, 3), c.pixel);
        EXPECT_EQ(again->Width, uint32_t(c.level.width()));
        // The unchanged file's picture is the one kept, not decoded again.
        EXPECT_EQ(again->Levels[0].constBits() == first.constBits(), std::string(c.what) == "unchanged");
        TextureManager::ReleaseTexture("oak.png", &app);
    }
}

// Fitting a view to the scene reads a pending mesh's part and builds nothing; the camera it
// leaves is the one the built mesh (with the crease split's copies of vertices) gives.
TEST_F(EngineApp, FittingTheViewBuildsNoPendingMeshAndFitsAsTheBuiltOne)
{
    shkaf object;
    Obj part;
    part.name = "wedge";
    const float xyz[6][3] = {{0, 0, 0}, {1.2f, 0, 0}, {0, 0, 0.7f}, {0, 0.4f, 0}, {1.2f, 0.4f, 0}, {1.2f, 0, 0.7f}};
    for (int i = 0; i < 6; ++i) part.vertices.push_back({xyz[i][0], xyz[i][1], xyz[i][2], 0.1f * float(i + 1), 0.2f, 0, 0, 0});
    part.faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 4}, {1, 5, 2}};
    object.parts.push_back(part);
    _COMPLEXMESH *m = AsComplexMesh(app->AddComplexMesh(object, 0));
    ASSERT_TRUE(m);
    D3DMATRIX world = IdentityMatrix();
    world._11 = 0.5f, world._41 = 2, world._42 = -1;
    m->SetWorldMatrix(world);
    for (int projection : {0, 1}) {
        SCOPED_TRACE(projection);
        CCamera &c = *cameras[0];
        // Each call sets the same starting camera first, so a fit does not build on the one before
        // and two results can be compared as exact floats.
        const auto fitted = [&] {
            c.SetViewAndProjection(projection, {1, 2, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
            app->ZoomToExtents(0);
            std::vector<float> out;
            for (const D3DVECTOR &v : {c.m_vEye, c.m_vTarget, c.m_vUp}) out.insert(out.end(), {v.x, v.y, v.z});
            const float *p = &c.m_matProj._11;
            out.insert(out.end(), p, p + 16);
            return out;
        };
        // Realize in the first pass builds the mesh, so the second pass starts with it built; the
        // state is therefore read, not assumed.
        const bool pending = m->GeometryPending();
        const std::vector<float> before = fitted();
        EXPECT_EQ(m->GeometryPending(), pending) << "fitting builds nothing";
        m->Realize();
        ASSERT_GT(m->GetMesh()->Vertices.size(), part.vertices.size()) << "the built mesh has copies";
        EXPECT_EQ(fitted(), before);
    }
}

TEST_F(EngineApp, CameraZoomCommandsAndLimits)
{
    CCamera &c = *cameras[0];
    app->SelectView(0);
    ASSERT_EQ(CCamera::ActiveCamera(), &c);
    SetCameraTool(CAMERA_ZOOM_IN);
    EXPECT_NEAR(c.Distance(), 4, 1e-5);
    SetCameraTool(CAMERA_ZOOM_OUT);
    EXPECT_NEAR(c.Distance(), 5, 1e-5);
    // Factors of zero or less are ignored, leaving the distance as it was.
    c.Zoom(0);
    c.Zoom(-2);
    EXPECT_NEAR(c.Distance(), 5, 1e-5);

    // Perspective dolly past the target puts the target one unit ahead.
    c.Dolly(7);
    // The eye goes to -5 + 7 = 2, beyond the old target at 0, so the target moves to 3 and the
    // camera keeps looking along +Z.
    EXPECT_NEAR(c.m_vEye.z, 2, 1e-5);
    EXPECT_NEAR(c.m_vTarget.z, 3, 1e-5);

    // Orthographic dolly by the whole distance or more changes nothing.
    c.SetViewAndProjection(1, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    c.Dolly(5);
    EXPECT_NEAR(c.m_vEye.z, -5, 1e-5);
    c.Dolly(2.5f);
    EXPECT_NEAR(c.m_vEye.z, -2.5f, 1e-5);
    // An orthographic matrix has _22 = 2 / height, so the box is 2 * 2.5 * 0.75 = 3.75 high at
    // distance 2.5.
    EXPECT_NEAR(c.m_matProj._22, 1 / (2.5f * 0.75f), 1e-5); // the box follows the distance
}

TEST_F(EngineApp, CameraToolDragsAndModes)
{
    CCamera &c = *cameras[0];
    app->SelectView(0);
    SetMouseMode(1, 7);
    SetCameraTool(CAMERA_ZOOM);
    EXPECT_EQ(GetMouseMode(), 3);
    EXPECT_EQ(g_iCameraCursor, CURSOR_ZOOM);
    CameraMouseDown(0, SS_LEFT, 100, 50);
    CameraMouseMove(SS_LEFT, 100, 60); // ten pixels down: x 1.1
    CameraMouseUp(0, 0, 100, 60);
    EXPECT_NEAR(c.Distance(), 5 / 1.1, 1e-4);
    CameraMouseDown(0, SS_LEFT, 100, 60);
    // Going up divides by the same 1.1 instead of multiplying by 0.9, so equal drags cancel; with
    // 0.9 the distance would end near 5.05.
    CameraMouseMove(SS_LEFT, 100, 50); // and back up: / 1.1
    CameraMouseUp(0, 0, 100, 50);
    EXPECT_NEAR(c.Distance(), 5, 1e-4);

    // A zoom-area drag of 4 pixels does not zoom; a larger one does.
    SetCameraTool(CAMERA_ZOOM_AREA);
    CameraMouseDown(0, SS_LEFT, 50, 20);
    CameraMouseMove(SS_LEFT, 54, 24);
    CameraMouseUp(0, 0, 54, 24);
    EXPECT_NEAR(c.Distance(), 5, 1e-4);
    // The band is 100 x 50 about the view's centre (100, 50), half the view in each direction. It
    // can be queried during the drag and is gone once the button is released.
    CameraMouseDown(0, SS_LEFT, 50, 25);
    CameraMouseMove(SS_LEFT, 150, 75);
    RECT band;
    EXPECT_TRUE(CameraZoomBand(band));
    CameraMouseUp(0, 0, 150, 75);
    EXPECT_FALSE(CameraZoomBand(band));
    EXPECT_NEAR(c.Distance(), 2.5, 1e-3); // half the view's width: twice nearer

    SetCameraTool(0);
    EXPECT_EQ(GetMouseMode(), 1);
    EXPECT_EQ(GetMouseModeParam(), 7);
    EXPECT_EQ(g_iCameraCursor, CURSOR_DEFAULT);

    // A right drag outside the camera mode orbits and leaves mode and tool as they were.
    const D3DVECTOR eye = c.m_vEye;
    const float distance = c.Distance();
    CameraMouseDown(1, SS_RIGHT, 100, 50);
    CameraMouseMove(SS_RIGHT, 140, 50);
    CameraMouseUp(1, 0, 140, 50);
    EXPECT_GT(Length(c.m_vEye - eye), 0.1f);
    EXPECT_NEAR(c.Distance(), distance, 1e-3);
    EXPECT_EQ(GetMouseMode(), 1);
    EXPECT_EQ(g_iCameraTool, 0);
}

TEST_F(EngineApp, PanKeepsThePointUnderTheCursor)
{
    CCamera &c = *cameras[0];
    app->SelectView(0);
    float x0 = 0, y0 = 0;
    app->ProjectToScreen(c.m_vTarget, x0, y0);
    // Copied before the pan, so that the same point of the scene is projected afterwards even
    // though the camera's own target may have moved.
    const D3DVECTOR target = c.m_vTarget;
    c.Pan(int(x0), int(y0), int(x0) + 30, int(y0) + 10);
    float x1 = 0, y1 = 0;
    app->ProjectToScreen(target, x1, y1);
    EXPECT_NEAR(x1, x0 + 30, 0.05);
    EXPECT_NEAR(y1, y0 + 10, 0.05);
}

TEST(EngineCamera, DestroyingTheActiveCameraActivatesTheOldest)
{
    CMyD3DApp app;
    auto first = std::make_unique<CCamera>(&app);
    auto second = std::make_unique<CCamera>(&app);
    second->Activate();
    second.reset();
    // Without a new choice the active camera would be left pointing at a destroyed object.
    EXPECT_EQ(CCamera::ActiveCamera(), first.get());
}

TEST(EngineHitTests, RayTriangleRules)
{
    const D3DVECTOR a{0, 0, 0}, b{0, 1, 0}, c{1, 0, 0}; // clockwise seen from -z
    float t;
    D3DVECTOR tuv;
    // The ray meets the clockwise side one unit ahead. Coming from behind, the same triangle is no
    // hit, and the distance is set to NoDistance rather than left over from this call.
    EXPECT_TRUE(IntersectRayTriangle({0.2f, 0.2f, -1}, {0, 0, 1}, a, b, c, t, &tuv));
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_FALSE(IntersectRayTriangle({0.2f, 0.2f, 1}, {0, 0, -1}, a, b, c, t)); // its back
    EXPECT_EQ(t, NoDistance);
    EXPECT_FALSE(IntersectRayTriangle({0.2f, 0.2f, -1}, {1, 0, 0}, a, b, c, t)); // parallel

    CD3DMesh mesh;
    mesh.SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
    float best;
    // The result is the triangle's index, or -1 for none. With the last argument false a hit just
    // 0.05 ahead is passed over; with true it counts.
    EXPECT_EQ(PickMeshTriangle(&mesh, {0.2f, 0.2f, -0.05f}, {0, 0, 1}, best, IdentityMatrix(), false), -1);
    EXPECT_EQ(PickMeshTriangle(&mesh, {0.2f, 0.2f, -0.05f}, {0, 0, 1}, best, IdentityMatrix(), true), 0);
    // The box reject does not lose hits of a placed mesh.
    EXPECT_EQ(PickMeshTriangle(&mesh, {10.2f, 0.2f, -3}, {0, 0, 1}, best, TranslationMatrix({10, 0, 0}), false), 0);
    EXPECT_FLOAT_EQ(best, 3);
    EXPECT_EQ(PickMeshTriangle(&mesh, {5, 0.2f, -3}, {0, 0, 1}, best, TranslationMatrix({10, 0, 0}), false), -1);
}

TEST(EngineHitTests, SingularMatrixDoesNotInvert)
{
    D3DMATRIX flat = IdentityMatrix();
    flat._33 = 0;
    D3DMATRIX out = IdentityMatrix();
    // The 7 marks the output: a refused inversion must leave it as it was.
    out._41 = 7;
    EXPECT_EQ(InvertMatrix(out, flat), E_INVALIDARG);
    EXPECT_EQ(out._41, 7);
}

// A singular view has no picking ray: the ray keeps the values it had.
TEST(EngineHitTests, RayOfASingularViewKeepsItsValues)
{
    D3DMATRIX flat = IdentityMatrix();
    flat._33 = 0;
    const D3DMATRIX projection = IdentityMatrix();
    for (bool orthographic : {false, true}) {
        D3DVECTOR origin{1, 2, 3}, direction{4, 5, 6};
        EXPECT_FALSE(ScreenToRay(10, 20, 100, 100, projection, flat, &origin, &direction, orthographic));
        EXPECT_EQ(origin.x, 1);
        EXPECT_EQ(origin.z, 3);
        EXPECT_EQ(direction.y, 5);
        EXPECT_FALSE(ScreenToRay(10, 20, 0, 100, projection, IdentityMatrix(), &origin, &direction, orthographic));
        EXPECT_EQ(direction.y, 5);
        // A view moved back by 5: the centre pixel's ray starts at the eye and looks along +z.
        ASSERT_TRUE(ScreenToRay(50, 50, 100, 100, projection, TranslationMatrix({0, 0, 5}), &origin, &direction,
                                orthographic));
        EXPECT_FLOAT_EQ(origin.z, -5);
        EXPECT_FLOAT_EQ(direction.x, 0);
        EXPECT_FLOAT_EQ(direction.z, 1);
    }
}

TEST(EngineHitTests, ScreenRectAndEdges)
{
    CD3DMesh empty;
    // The mode argument decides what an empty mesh means: 0 accepts it, as a condition on all of
    // no points would, and 1 refuses it, as a condition needing at least one point would.
    EXPECT_TRUE(MeshInScreenRect(&empty, {0, 0, 10, 10}, 10, 10, 0, IdentityMatrix()));
    EXPECT_FALSE(MeshInScreenRect(&empty, {0, 0, 10, 10}, 10, 10, 1, IdentityMatrix()));
    _SIMPLEMESH edge;
    edge.Points = {{0, -1, 0.5f}, {0, 1, 0.5f}}; // a vertical line through the view's middle
    edge.Indices = {0, 1};
    float best = NoDistance;
    // The line projects to x = 50. A cursor 3 pixels off picks it, one 6 pixels off does not.
    EXPECT_TRUE(PickEdgeDrawing(&edge, 53, 20, 100, 100, best, IdentityMatrix(), false));
    best = NoDistance;
    EXPECT_FALSE(PickEdgeDrawing(&edge, 56, 20, 100, 100, best, IdentityMatrix(), false));
}

} // namespace
