// The shading kernel, the picture output and the progressive render: analytic scenes whose
// light can be worked out by hand.
#include "raytracer/RtContainer.h"
#include "raytracer/RtRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rt_kernel_test {

// A point lamp of the scene conversion: a sphere shrunk to its position.
Sphere *AddLamp(TRtScene &scene, Vector3 at, ColorRGB attenuation, bool shadows = true)
{
    auto lamp = std::make_unique<Sphere>();
    lamp->isLight = true;
    // Camera rays do not show the lamp; it acts only through the light it gives.
    lamp->visible = 0;
    lamp->lightShadows = shadows;
    lamp->Scale(0, 0, 0);
    lamp->Translate(at.x, at.y, at.z);
    Material *m = scene.AddMaterial();
    // For a lamp the emissive colour carries attenuation, not brightness. Red is the constant term
    // and divides the light, so 0.5 gives twice the light of 1.
    m->emissive = attenuation;
    m->transparence[0] = m->transparence[1] = m->transparence[2] = 1;
    m->mirrored = 0.2f;
    lamp->material = m;
    // The scene owns the lamp from here on; the returned pointer is good only as long as the scene
    // keeps it.
    return static_cast<Sphere *>(scene.PrimitiveList.Push(std::move(lamp)));
}

Sphere *AddBall(TRtScene &scene, Vector3 centre, float radius, Material *m)
{
    auto ball = std::make_unique<Sphere>();
    ball->Scale(radius, radius, radius);
    ball->Translate(centre.x, centre.y, centre.z);
    ball->material = m;
    // Both shadow flags are set here, so a test that wants a ball without shadows clears them
    // through the returned pointer.
    ball->receivesShadows = true;
    ball->castsShadows = true;
    return static_cast<Sphere *>(scene.PrimitiveList.Push(std::move(ball)));
}

Material *White(TRtScene &scene)
{
    // The scene owns the material, and a test may still change it through the pointer after giving
    // it to a primitive.
    Material *m = scene.AddMaterial();
    m->diffuse = {1, 1, 1};
    return m;
}

ChannelIntensities Trace(TRtScene &scene, Vector3 origin, Vector3 direction, int maxDepth, TTraceState &ts)
{
    // Prepared on each call, so a test may add primitives between two traces. Code that calls
    // TraceRay or ShadowTest directly has to do this itself.
    scene.PrepareForTracing();
    return TraceRay(scene, ts, nullptr, scene.defaultMaterial, origin, direction, 1, 0, 0, maxDepth);
}

TEST(RtKernel, MissReturnsTheBackgroundInChannelOrderAndAnyHitReturnsOnes)
{
    TRtScene scene;
    Material *w = White(scene);
    AddBall(scene, {0, 0, 5}, 1, w);
    scene.PrepareForTracing();
    TTraceState ts;
    ts.PixelBackground = {0.2f, 0.4f, 0.6f};
    const ChannelIntensities miss = TraceRay(scene, ts, nullptr, scene.defaultMaterial, {0, 0, 0}, {0, 1, 0}, 1, 0, 0, 2);
    // The channels are stored as green, red, blue: a background of (0.2, 0.4, 0.6) reads 0.4, 0.2,
    // 0.6.
    EXPECT_EQ(miss.c, (std::array<float, 3>{0.4f, 0.2f, 0.6f}));
    // The -1 in the place where Trace passes 0 asks only whether something is hit. The answer is
    // then ones, with no shading, and a miss still gives the background, as the next call shows.
    const ChannelIntensities any = TraceRay(scene, ts, nullptr, scene.defaultMaterial, {0, 0, 0}, {0, 0, 1}, 1, 0, -1, 2);
    EXPECT_EQ(any.c, (std::array<float, 3>{1, 1, 1}));
    const ChannelIntensities none = TraceRay(scene, ts, nullptr, scene.defaultMaterial, {0, 0, 0}, {0, 1, 0}, 1, 0, -1, 2);
    EXPECT_EQ(none.c, miss.c);
}

TEST(RtKernel, PointLampFollowsTheCosineLawAndBadLampsAddNothing)
{
    // The ray meets the ball head on at (0, 0, 4) with the lamp at the eye, so the cosine is 1 and
    // the result is 1 / (attenuation x 1.72). An attenuation of 0.5 gives 2 / 1.72, about 1.163:
    // the kernel does not clamp at 1.
    struct Case { ColorRGB attenuation; float want; } cases[] = {
        {{1, 0, 0}, 1 / 1.72f},
        {{0.5f, 0, 0}, 2 / 1.72f},
        {{0, 0, 0}, 0},     // no attenuation at all: no light, not an infinity
        {{-1, 0, 0}, 0},    // a brightness below zero
    };
    for (const Case &c : cases) {
        TRtScene scene;
        AddBall(scene, {0, 0, 5}, 1, White(scene));
        AddLamp(scene, {0, 0, 0}, c.attenuation);
        TTraceState ts;
        const ChannelIntensities on = Trace(scene, {0, 0, 0}, {0, 0, 1}, 2, ts);
        for (float v : on.c)
            EXPECT_FLOAT_EQ(v, c.want) << c.attenuation.r;
        // 60 degrees off the normal: half the light.
        const Vector3 p{std::sin(1.0471976f), 0, 5 - std::cos(1.0471976f)};
        const ChannelIntensities side = Trace(scene, {0, 0, 0}, Normalized(p), 2, ts);
        // The cosine is worked out at p itself, because the lamp is near and its direction there
        // is not the axis. With p = (0.866, 0, 4.5) it is 1.5 / 4.583, about 0.327.
        const float cosT = Dot(Normalized({p.x, p.y, p.z - 5}), Normalized(-1 * p));
        EXPECT_NEAR(side.c[0], c.want * cosT, 1e-5f);
    }
    // A lamp at the very point it lights gives nothing (no 0/0).
    TRtScene scene;
    AddBall(scene, {0, 0, 5}, 1, White(scene));
    // The lamp stands on the pole of the ball, exactly where the ray lands, so its distance is 0.
    AddLamp(scene, {0, 0, 4}, {1, 0, 0});
    TTraceState ts;
    const ChannelIntensities at = Trace(scene, {0, 0, 0}, {0, 0, 1}, 2, ts);
    EXPECT_EQ(at.c, (std::array<float, 3>{0, 0, 0}));
}

TEST(RtKernel, MirrorAddsOneReflectionPerDepthAndADielectricSplitsByFresnel)
{
    TRtScene scene;
    Material *mirror = White(scene);
    mirror->mirrored = 1;
    AddBall(scene, {0, 0, 5}, 1, mirror);
    TTraceState ts;
    ts.PixelBackground = {0.2f, 0.4f, 0.6f};
    // With no lamp in the scene the ball has no light of its own: at depth 0 the mirror is black,
    // and at depth 1 the ray sent straight back finds the background.
    EXPECT_EQ(Trace(scene, {0, 0, 0}, {0, 0, 1}, 0, ts).c, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(Trace(scene, {0, 0, 0}, {0, 0, 1}, 1, ts).c, (std::array<float, 3>{0.4f, 0.2f, 0.6f}));

    TRtScene glass;
    Material *g = glass.AddMaterial();
    // These two settings are all that the test changes to make a default material into glass. Head
    // on, an index of 1.5 reflects (0.5 / 2.5) squared = 0.04.
    g->diffuse = {-1, 0, 0};
    g->ior_base = 1.5f;
    AddBall(glass, {0, 0, 5}, 1, g);
    // A background of 1 makes each result the plain share of light that came through.
    ts.PixelBackground = {1, 1, 1};
    // Reflected: 0.04 of the background behind the eye; transmitted: the far side, unlit.
    const ChannelIntensities c = Trace(glass, {0, 0, 0}, {0, 0, 1}, 1, ts);
    for (float v : c.c)
        EXPECT_NEAR(v, 0.04f, 1e-6f);
    // Deeper, the transmitted share leaves the far side: 0.96 · 0.96 of the background.
    const ChannelIntensities d = Trace(glass, {0, 0, 0}, {0, 0, 1}, 2, ts);
    // The sum is 0.04 + 0.9216 = 0.9616. The part reflected inside at the far side meets the near
    // side at the last depth and adds nothing.
    for (float v : d.c)
        EXPECT_NEAR(v, 0.04f + 0.96f * 0.96f, 1e-5f);
}

// A square of two triangles facing +z in a container.
struct SquareData {
    std::vector<Vector3> vertices{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
};

CMyRectangle *AddSquare(TRtScene &scene, const SquareData &d, Material *m)
{
    // The mesh only points at the vertices of d, so d must stay alive and unchanged while rays are
    // traced in the scene.
    auto mesh = std::make_unique<PolyMesh>();
    mesh->vertices = d.vertices.data();
    mesh->vertexCount = 4;
    // The two triangles share the diagonal from vertex 0 to vertex 2.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->material = m;
    mesh->castsShadows = true;
    // Comes after the vertices and indices are set, since it works from them. The container's box
    // likewise is computed only once the mesh is inside.
    mesh->Prepare();
    auto c = std::make_unique<CMyRectangle>();
    c->Add(std::move(mesh));
    ComputeContainerBox(*c);
    return static_cast<CMyRectangle *>(scene.PrimitiveList.Push(std::move(c)));
}

TEST(RtKernel, AnOpaqueOccluderHidesTheLampWithSoftShadowsToo)
{
    for (bool soft : {false, true}) {
        TRtScene scene;
        const SquareData d;
        AddSquare(scene, d, White(scene));
        // The ball is only the shaded primitive whose flags are asked. It lies behind the point at
        // z = 5, away from the shadow ray, so the square is the one thing that can block.
        Sphere *ball = AddBall(scene, {0.5f, 0.5f, 9}, 1, White(scene));
        scene.settings.SmoothShadows = soft;
        scene.PrepareForTracing();
        TTraceState ts;
        // The ray from z = 5 to the lamp at z = -1 crosses the square at (0.5, 0.5), on the
        // diagonal shared by its triangles. An edge hit must therefore block in full, neither slip
        // through nor count twice.
        const TShadow s = ShadowTest(scene, ts, {0.5f, 0.5f, 5}, {0.5f, 0.5f, -1}, *ball, false, soft);
        EXPECT_TRUE(s.blocked);
        EXPECT_EQ(s.density, (std::array<float, 3>{1, 1, 1})) << soft;
        // Not blocked when the lamp is nearer than the occluder.
        EXPECT_FALSE(ShadowTest(scene, ts, {0.5f, 0.5f, 5}, {0.5f, 0.5f, 1}, *ball, false, soft).blocked);
        // A shaded primitive that receives no shadows is never blocked.
        ball->receivesShadows = false;
        EXPECT_FALSE(ShadowTest(scene, ts, {0.5f, 0.5f, 5}, {0.5f, 0.5f, -1}, *ball, false, soft).blocked);
    }
}

TEST(RtKernel, ShadowCatcherDarkensTheBackgroundAndAVisibleHitWins)
{
    TRtScene scene;
    auto floor = std::make_unique<Parallelogram>();
    floor->base = {-5, -5, 0};
    floor->edge1 = {10, 0, 0};
    floor->edge2 = {0, 10, 0};
    floor->Prepare();
    // Not visible but receiving shadows: the floor shows the background, darkened where a lamp is
    // blocked.
    floor->visible = 0;
    floor->receivesShadows = true;
    floor->material = White(scene);
    scene.PrimitiveList.Push(std::move(floor));
    // Hidden from the camera, but it casts shadows.
    auto blocker = std::make_unique<Parallelogram>();
    blocker->base = {-0.5f, -0.5f, 1};
    blocker->edge1 = {1, 0, 0};
    blocker->edge2 = {0, 1, 0};
    blocker->Prepare();
    blocker->visible = -1;
    blocker->castsShadows = true;
    blocker->material = White(scene);
    scene.PrimitiveList.Push(std::move(blocker));
    AddLamp(scene, {0, 0, 3}, {1, 0, 0});
    TTraceState ts;
    ts.PixelBackground = {0.2f, 0.4f, 0.6f};
    // The same ts goes through all the traces here, so the flag is set again before each one.
    ts.PrimaryRay = true;
    ts.PixelHit.id = 0;
    // The camera ray passes the hidden blocker and lands at (0, 0, 0), straight under it. The lamp
    // is fully blocked there, and the background goes to black.
    EXPECT_EQ(Trace(scene, {0, 0, 5}, {0, 0, -1}, 2, ts).c, (std::array<float, 3>{0, 0, 0}));
    const Vector3 aside = Normalized({3, 0, -5});
    ts.PrimaryRay = true;
    // This ray lands at (3, 0, 0). The line from there to the lamp passes the blocker's height at
    // x = 2, well outside its edge at 0.5, so the background comes back unchanged.
    EXPECT_EQ(Trace(scene, {0, 0, 5}, aside, 2, ts).c, (std::array<float, 3>{0.4f, 0.2f, 0.6f}));
    // A visible ball behind the floor still wins over the catcher.
    Material *w = White(scene);
    // Without diffuse the lamp adds nothing to the ball, and an emission of 1.72 reads as 1. The
    // ray goes through the shadowed spot, where the catcher alone would give 0.
    w->diffuse = {0, 0, 0};
    w->emissive = {1.72f, 1.72f, 1.72f};
    AddBall(scene, {0, 0, -10}, 1, w);
    ts.PrimaryRay = true;
    const ChannelIntensities c = Trace(scene, {0, 0, 5}, {0, 0, -1}, 0, ts);
    EXPECT_FLOAT_EQ(c.c[0], 1);
}

TEST(RtKernel, FogKeepsTheNearShareAndGivesTheFogColourBeyondItsEnd)
{
    // The fog share runs from 0.3 at the start to 1 at 500, and the rest is kept. At 0.5 the share
    // is 0.3 + 0.7 x 0.5 / 500 = 0.3007, at 250 it is 0.65, and at 600 it stays at 1.
    struct Case { float depth, keep; } cases[] = {{0.5f, 0.7f - 0.0007f}, {250, 0.35f}, {600, 0}};
    for (const Case &c : cases) {
        TRtScene scene;
        Material *glow = scene.AddMaterial();
        glow->emissive = {1.72f, 1.72f, 1.72f};
        // The centre lies one radius past the depth, so the ray meets the surface at exactly
        // c.depth.
        AddBall(scene, {0, 0, c.depth + 1}, 1, glow);
        scene.settings.FogEnabled = true;
        scene.settings.FogStart = 0;
        scene.settings.FogEnd = 500;
        scene.settings.FogNear = 0.3f;
        scene.settings.FogFar = 1;
        scene.settings.FogColour = {0, 0.5f, 0};
        // The view axis is the ray itself, so depth along the axis and distance along the ray are
        // the same number.
        scene.eye = {0, 0, 0};
        scene.target = {0, 0, 1};
        TTraceState ts;
        const ChannelIntensities r = Trace(scene, {0, 0, 0}, {0, 0, 1}, 0, ts);
        EXPECT_NEAR(r.c[1], c.keep, 1e-4f) << c.depth;                       // red channel: fog red 0
        // At depth 250 this is 0.35 + 0.65 x 0.5 = 0.675.
        EXPECT_NEAR(r.c[0], c.keep + (1 - c.keep) * 0.5f, 1e-4f) << c.depth;  // green: fog 0.5
    }
}

TEST(RtKernel, Directions)
{
    const Vector3 d = Normalized({0.3f, -1, 0.2f});
    const Vector3 same = RefractDirection(d, {0, 1, 0}, 1.3f, 1.3f);
    EXPECT_NEAR(same.x, d.x, 1e-6f);
    EXPECT_NEAR(same.y, d.y, 1e-6f);
    // 60 degrees from glass into air: beyond the critical angle, the mirror direction.
    const Vector3 in{std::sin(1.0471976f), -std::cos(1.0471976f), 0};
    // The critical angle from 1.5 into 1 is about 41.8 degrees, so at 60 degrees nothing can pass:
    // only the part along the normal changes its sign.
    const Vector3 out = RefractDirection(in, {0, 1, 0}, 1.5f, 1);
    EXPECT_NEAR(out.x, in.x, 1e-6f);
    EXPECT_NEAR(out.y, -in.y, 1e-6f);
    // Snell's law below it.
    const Vector3 bent = RefractDirection(in, {0, 1, 0}, 1, 1.5f);
    // The sine is divided by the ratio of the indices: 0.866 / 1.5 = 0.577, about 35 degrees from
    // the normal.
    EXPECT_NEAR(bent.x, std::sin(1.0471976f) / 1.5f, 1e-6f);
    // The input lies almost along z, where a cross product with the z axis would nearly vanish.
    const Vector3 u = PerpendicularUnit({0.01f, 0.01f, 1});
    EXPECT_NEAR(Dot(u, {0.01f, 0.01f, 1}), 0, 1e-6f);
    const Vector3 cone = ConeDirection({0, 0, 1}, 0.5f, 0);
    EXPECT_NEAR(cone.z, std::cos(0.5f), 1e-6f);
    EXPECT_EQ(GlossyDirection(d, 3).x, GlossyDirection(d, 3).x);  // no random numbers drawn
    const Vector3 g = WavelengthToRgb(530), r = WavelengthToRgb(660), b = WavelengthToRgb(470);
    EXPECT_EQ(g.y, 1);
    EXPECT_EQ(g.x + g.z, 0);
    // The peaks of red and blue are not 1. The analytic picture in RenderBall uses the same two
    // factors.
    EXPECT_FLOAT_EQ(r.x, 0.68292f);
    EXPECT_FLOAT_EQ(b.z, 1.16667f);
}

TEST(RtPicture, BytesGainsAndTheHalfTurn)
{
    // The gains are 2.9, 2.0 and 1.72. Half of them gives 1.45, 1 and 0.86, so red is clamped and
    // blue is int(255 x 0.86) = 219. Negative and NaN values turn into 0, and huge ones into 255.
    EXPECT_EQ(PictureColour({0.5f, 0.5f, 0.5f}), qRgb(255, 255, 219));
    EXPECT_EQ(PictureColour({-0.1f, NAN, 0}), qRgb(0, 0, 0));
    EXPECT_EQ(ColourByte(1e30f), 255);
    TColourBuffers b;
    b.Allocate(3, 2);
    for (auto &c : b.channel)
        std::fill(c.begin(), c.end(), ColorRGB{0, 0, 0});
    b.channel[0][b.Index(0, 0)] = {0.1f, 0, 0};
    b.channel[2][b.Index(0, 0)] = {0.1f, 0, 0};
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage before = picture;
    // Blocks of one pixel draw nothing; the full picture is the work of ShowPicture.
    ShowPictureBlocks(b, 1, 1, picture);
    EXPECT_EQ(picture, before);
    ShowPicture(b, 0, picture);
    // The two channels add up to 0.2, and int(255 x 0.58) is 147. Entry (0, 0) of the 3 x 2 buffer
    // lands on pixel (2, 1) because the picture is turned by half a turn.
    EXPECT_EQ(picture.pixel(2, 1), qRgb(int(255 * 2.9f * 0.2f), 0, 0));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    // Blocks: the sample at (0, 0) fills the 2 x 2 block ending at the bottom-right corner.
    picture.fill(Qt::white);
    ShowPictureBlocks(b, 2, 2, picture);
    EXPECT_EQ(picture.pixel(1, 0), picture.pixel(2, 1));
    // This pixel belongs to the next block, from the black sample at (2, 0), which is cut off at
    // the left edge.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    picture.fill(Qt::white);
    // Draws the block of this one sample and leaves the other pixels white. The colour passed is
    // already the sum of the channels.
    ShowSample(picture, 0, 0, {0.2f, 0, 0}, 2, 2);
    EXPECT_EQ(picture.pixel(1, 0), picture.pixel(2, 1));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    // Bilinear: the means of 2 x 2 entries, one pixel less each way.
    QImage small(2, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    ShowPicture(b, 2, small);
    // One lit entry among four gives 0.2 / 4 = 0.05, so red is int(36.975) = 36.
    EXPECT_EQ(small.pixel(1, 0), qRgb(int(255 * 2.9f * 0.05f), 0, 0));
    EXPECT_EQ(small.pixel(0, 0), qRgb(0, 0, 0));
}

// Each picture call leaves the sums of the three buffers at the entries it wrote from.
TEST(RtPicture, TheSummedBufferHoldsTheSumsOfTheEntriesWritten)
{
    TColourBuffers b;
    b.Allocate(5, 3);
    const auto fillBuffers = [&b](float scale) {
        // Summed over the three channels at scale 1, red is 3x + 3, green 3y and blue 0.03, which
        // are the values expectSums looks for.
        for (int k = 0; k < 3; ++k)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    b.channel[k][b.Index(x, y)] = {scale * float(k + x), scale * float(y), scale * 0.01f * float(k)};
    };
    // Only entries at multiples of the steps are checked, as a block picture sums no others for
    // certain. A failed ASSERT leaves just this lambda, not the test.
    const auto expectSums = [&b](int sx, int sy) {
        ASSERT_EQ(b.SummedBuffer.size(), size_t(15));
        for (int y = 0; y < 3; y += sy)
            for (int x = 0; x < 5; x += sx) {
                const ColorRGB s = b.SummedBuffer[b.Index(x, y)];
                EXPECT_FLOAT_EQ(s.r, 3.0f * float(x) + 3.0f) << x << "," << y;
                EXPECT_FLOAT_EQ(s.g, 3.0f * float(y)) << x << "," << y;
                EXPECT_FLOAT_EQ(s.b, 0.03f) << x << "," << y;
            }
    };
    QImage picture(5, 3, QImage::Format_RGB32);
    // Garbage first: each call makes the sums anew from the buffers of the moment.
    fillBuffers(7);
    ShowPicture(b, 0, picture);
    fillBuffers(1);
    ShowPicture(b, 0, picture);
    expectSums(1, 1);
    // The picture is made from the sums.
    b.SummedBuffer.clear();
    fillBuffers(7);
    ShowPictureBlocks(b, 2, 2, picture);
    fillBuffers(1);
    ShowPictureBlocks(b, 2, 2, picture);
    expectSums(2, 2);
    // The bottom-right pixel shows entry (0, 0), whose sum is (3, 0, 0.03).
    EXPECT_EQ(picture.pixel(4, 2), PictureColour({3, 0, 0.03f}));
    fillBuffers(7);
    QImage smaller(3, 1, QImage::Format_RGB32);
    ShowPicture(b, 2, smaller);
    fillBuffers(1);
    ShowPicture(b, 2, smaller);
    // The picture has only 3 pixels, yet all 15 entries must have been summed.
    expectSums(1, 1);
    // With no buffers nothing is written.
    TColourBuffers none;
    ShowPicture(none, 0, picture);
    EXPECT_TRUE(none.SummedBuffer.empty());
}

TEST(RtRender, PassesHalveTheStepsUntilOnePixel)
{
    // The steps start at half the size and are halved with the fraction dropped, but never below
    // 1: 75 becomes 37, and a height of 3 stays at 1 from the first pass on.
    struct Case { int w, h; std::vector<std::pair<int, int>> steps; } cases[] = {
        {800, 600, {{400, 300}, {200, 150}, {100, 75}, {50, 37}, {25, 18}, {12, 9}, {6, 4}, {3, 2}, {1, 1}}},
        {40, 3, {{20, 1}, {10, 1}, {5, 1}, {2, 1}, {1, 1}}},
    };
    for (const Case &c : cases) {
        TRtScene scene;
        TRtView view;
        view.target = {0, 0, 1};
        TProgressiveRender render(scene, view, c.w, c.h, 2);
        std::vector<std::pair<int, int>> steps;
        std::atomic<bool> stop{false};
        render.Run(3, stop, 0, {}, [&](int sx, int sy) { steps.emplace_back(sx, sy); });
        EXPECT_EQ(steps, c.steps) << c.w;
        // Many grids do not nest, for example rows in steps of 9 and then 4. The exact count shows
        // that a pixel met again by a later pass is not traced twice.
        EXPECT_EQ(render.traced.load(), c.w * c.h);  // each pixel once
    }
}

// A white ball lit by a lamp at the eye: every pixel cos θ / 1.72 in each channel.
struct BallPicture {
    QImage picture;
    int traced = 0;
};

// A negative stopAfterRows renders to the end and checks the picture; otherwise the stop is raised
// once that many rows are done, and only the count of traced pixels is of use.
BallPicture RenderBall(int threads, int stopAfterRows = -1)
{
    TRtScene scene;
    AddBall(scene, {0, 0, 5}, 1, White(scene));
    AddLamp(scene, {0, 0, 0}, {1, 0, 0});
    TRtView view;
    view.target = {0, 0, 1};
    view.viewPlaneSize = 0.5f;
    TProgressiveRender render(scene, view, 64, 48, 2);
    // The stop flag and the row count are atomic because rows may finish on several threads.
    std::atomic<bool> stop{false};
    std::atomic<int> rows{0};
    auto rowDone = [&](int) {
        if (stopAfterRows >= 0 && ++rows >= stopAfterRows)
            stop = true;
    };
    render.Run(threads, stop, 0, rowDone);
    BallPicture out;
    out.traced = render.traced.load();
    out.picture = QImage(64, 48, QImage::Format_RGB32);
    // A colour the ball scene cannot give, so an unwritten pixel stands out.
    out.picture.fill(Qt::magenta);
    if (stopAfterRows < 0) {
        ShowPicture(render.ColourBuffers, 0, out.picture);
        // The analytic picture, turned by half a turn as the buffers are.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Vector3 d = render.PixelDirection(x, y);
                // The ray t x d meets the ball around (0, 0, 5) where t squared - 10 t d.z + 24 =
                // 0, with 24 = 25 - 1. Halving the middle term gives this b, and a negative disc
                // means a miss.
                const double b = -5.0 * d.z, c = 24.0, disc = b * b - c;
                double r = 0, g = 0, bl = 0;
                if (disc > 0) {
                    const double t = -b - std::sqrt(disc);
                    // Taken from the centre, and with radius 1 this is already the unit normal.
                    // The lamp is at the eye, so the direction to it is -d.
                    const double px = t * d.x, py = t * d.y, pz = t * d.z - 5;
                    const double cosT = -(px * d.x + py * d.y + pz * d.z);
                    const double v = 0.5 * cosT / 1.72;
                    // Each channel takes its wavelength factor and then its picture gain. At the
                    // pole v is 0.2907, so green is 255 x 0.5814 = 148.2.
                    r = v * 0.68292 * 2.9, g = v * 2.0, bl = v * 1.16667 * 1.72;
                }
                const QRgb got = out.picture.pixel(63 - x, 47 - y);
                // The picture drops fractions while the expected value keeps them, so a difference
                // of up to 1 is allowed.
                EXPECT_NEAR(qRed(got), std::min(255.0, 255 * r), 1.0) << x << " " << y;
                EXPECT_NEAR(qGreen(got), std::min(255.0, 255 * g), 1.0) << x << " " << y;
                EXPECT_NEAR(qBlue(got), std::min(255.0, 255 * bl), 1.0) << x << " " << y;
            }
    }
    return out;
}

TEST(RtRender, BallLitFromTheEyeIsTheCosineLawAtAnyThreadCount)
{
    const BallPicture one = RenderBall(1);
    EXPECT_EQ(one.traced, 64 * 48);
    EXPECT_EQ(one.picture.pixel(31, 23), qRgb(146, 148, 148));  // the pole: buffer pixel (32, 24)
    EXPECT_EQ(one.picture.pixel(0, 0), qRgb(0, 0, 0));
    for (int threads : {2, 6})
        EXPECT_EQ(RenderBall(threads).picture, one.picture) << threads;
}

TEST(RtRender, AStopKeepsTheRowsDone)
{
    // The first pass traces rows 0 and 24 at columns 0 and 32; the second 4 rows of 4.
    const BallPicture stopped = RenderBall(1, 3);
    // The third row is row 0 of the second pass, at columns 0, 16, 32 and 48. Columns 0 and 32 are
    // done already, so 2 new pixels join the first 4, which makes 6.
    EXPECT_EQ(stopped.traced, 2 * 2 + 1 * 4 - 2);
    const BallPicture parallel = RenderBall(4, 3);
    // The first pass has only two rows, so the third row done comes from the second pass, and the
    // first four pixels are in by then. Rows under way on other threads make the exact number
    // vary.
    EXPECT_GE(parallel.traced, 4);
    EXPECT_LT(parallel.traced, 64 * 48);
}

}  // namespace rt_kernel_test
