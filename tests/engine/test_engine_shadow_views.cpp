// Shadows in the OpenGL views under a real (virtual) display: a box on a floor under a spot lamp,
// the stencil volumes, their softening and the switch.
#include "ViewsFixture.h"

#include <gtest/gtest.h>

namespace test_engine_shadow_views {

using namespace engine_views;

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
        {
            TestShots::Save(plain, QStringLiteral("plain.png"));
            TestShots::Save(shadowed, QStringLiteral("shadowed.png"));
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
// groups of channels, windows from none to past the passes' own variants, a shadow that
// runs off the picture's edge, and thin rails across the shadow's edges, where a pixel's walk
// up, down or along a row stops at the rail although its own object goes on beyond it.
TEST_F(ShadowViews, SofteningApartFromTheEdgesDrawsWhatSofteningWhollyDraws)
{
    struct Case {
        int lights, r;
        float lampHeight;
        bool rails;
    };
    const Case cases[] = {{1, 0, 2, false},    {1, 1, 2, false}, {2, 1, 2, false},    {3, 3, 2, false},
                          {5, 2, 2, false},    {1, 1, 1.1f, false}, {2, 10, 1.1f, false}, {1, 12, 2, false},
                          {1, 3, 2, true},     {2, 6, 1.1f, true}};
    app->EnableOutputShadows(false);
    app->Render();
    const QImage plain = host->Device().ViewImage(0);
    GLRenderDevice &device = host->Device();
    bool railsLaid = false;
    for (const Case &c : cases) {
        if (c.rails && !railsLaid) {
            // One along x through the shadow's far end, one along z through its sides; a
            // pixel or two thick in the picture, too low to cast a shadow of their own.
            for (const D3DVECTOR &size : {D3DVECTOR{8, 0.02f, 0.03f}, D3DVECTOR{0.03f, 0.02f, 8}}) {
                _COMPLEXMESH *rail = Add(Cube("rail", 0.5f, {0.9f, 0.3f, 0.2f, 1}));
                D3DMATRIX m = IdentityMatrix();
                m._11 = size.x;
                m._22 = size.y;
                m._33 = size.z;
                m._41 = size.x > 1 ? 0 : 2.5f;
                m._42 = 0.01f;
                m._43 = size.z > 1 ? 0 : 0.2f;
                rail->GetMesh()->Matrix = m;
            }
            railsLaid = true;
        }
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

// The identification picture drawn by the scene's own draws gives the picture its own pass over
// the finished scene gives, to the bit: softening that stops at the box's outline, lamps in one
// and two groups of channels, the read-back softening, a second box seen in front of the
// first, a translucent one and one whose depth test is off (the pass is drawn for them).
TEST_F(ShadowViews, IdsDrawnWithTheSceneShadeAsTheirOwnPassShades)
{
    struct Case {
        int lights, r;
        bool onDevice, secondBox, noDepth;
        float alpha; // of the second box
    };
    const Case cases[] = {{1, 0, true, false, false, 1},    {1, 3, true, false, false, 1},
                          {5, 2, true, false, false, 1},    {2, 2, false, false, false, 1},
                          {1, 3, true, true, false, 1},     {1, 3, true, true, true, 1},
                          {2, 3, true, true, false, 0.5f}};
    GLRenderDevice &device = host->Device();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights, r = " << c.r << (c.onDevice ? "" : ", read back")
                                        << (c.secondBox ? ", second box" : "") << (c.noDepth ? " without depth" : "")
                                        << ", alpha " << c.alpha);
        _COMPLEXMESH *second =
            c.secondBox ? Add(Cube("second", 0.3f, {0.9f, 0.3f, 0.2f, c.alpha}), {0.4f, 0.4f, -1}) : nullptr;
        if (second)
            second->NoDepth = c.noDepth;
        ShadowLamps(c.lights, lamp.y, c.r);
        app->Shadows.SoftenOnDevice = c.onDevice;
        device.IdsWithScene = false;
        app->Render();
        const QImage ownPass = device.ViewImage(0);
        device.IdsWithScene = true;
        app->Render();
        const QImage withScene = device.ViewImage(0);
        app->EnableOutputShadows(false);
        app->Render();
        const QImage plain = device.ViewImage(0);
        int darkened = 0, differing = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                darkened += plain.pixelColor(x, y).lightness() - withScene.pixelColor(x, y).lightness() > 8;
                differing += ownPass.pixel(x, y) != withScene.pixel(x, y);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(darkened, 100);
        if (second)
            app->RemoveComplexMesh(second);
    }
    app->Shadows.SoftenOnDevice = true;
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

// The volumes are cut a little beyond the receivers' box: on every pixel of a receiver they
// mark what volumes cut far away mark (the box's walls run down through the floor and past
// its far edge).
TEST_F(ShadowViews, VolumesCutCloseToTheReceiversMarkWhatVolumesCutFarAwayMark)
{
    app->EnableOutputShadows(false);
    app->Render(); // the scene's depth, against which the volumes count
    GLRenderDevice &device = host->Device();
    app->SelectView(0);
    ASSERT_TRUE(device.BeginIdPass());
    for (_COMPLEXMESH *m : {floor, box}) {
        device.SetWorld(m->GetMesh()->Matrix);
        device.DrawIdMesh(*m->GetMesh(), 0xFFFFFFu);
    }
    std::vector<uint32_t> ids;
    int width = 0, height = 0;
    ASSERT_TRUE(device.EndIdPass(ids, width, height));
    const CShadowVolume *volume = app->Shadows.Volume(*box->GetMesh(), 0);
    ASSERT_TRUE(volume && !volume->Vertices.empty());
    // The floor's top and the box's bottom lie at y = 0, the floor's bottom at -0.1.
    const D3DVECTOR lo{-4, -0.1f, -4}, hi{4, 1, 4};
    std::unique_ptr<TDeviceResource> kept;
    auto marks = [&](float beyond) {
        app->SelectView(0);
        device.SetShadowBounds(lo - D3DVECTOR{beyond, beyond, beyond}, hi + D3DVECTOR{beyond, beyond, beyond});
        device.SetWorld(box->GetMesh()->Matrix);
        device.ClearStencil();
        device.DrawKeptStencilVolume(volume->Vertices, kept);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(device.ReadShadowMark(0xFF000000u, pixels, w, h));
        return pixels;
    };
    const std::vector<uint32_t> close = marks(0), far = marks(20);
    ASSERT_EQ(close.size(), ids.size());
    ASSERT_EQ(far.size(), ids.size());
    int marked = 0, differing = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if ((ids[i] & 0xFFFFFFu) == 0)
            continue; // the background takes no shadow
        marked += (far[i] & 0xFFFFFFu) == 0;
        differing += (close[i] & 0xFFFFFFu) != (far[i] & 0xFFFFFFu);
    }
    EXPECT_GT(marked, 1000);
    EXPECT_EQ(differing, 0);
}

TEST_F(ShadowViews, WithoutShadowLightsOrWithTheSwitchOffThePictureStays)
{
    app->Shadows.ClearLights();
    const auto [plain, unlit] = Pictures();
    EXPECT_EQ(plain, unlit);
}

} // namespace test_engine_shadow_views
