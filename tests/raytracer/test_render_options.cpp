// The render dialog's numbers: thresholds, traced sizes, size limits, saved names, caption.
#include "raytracer/RenderSettings.h"
#include "raytracer/RenderSizes.h"

#include <gtest/gtest.h>

namespace render_options_test {

// The checked values fit 1 - position / 10 for the threshold, so 8 gives 0.2, but the top position
// gives 0.01 instead of zero. Shadow brightness is half the share of the bar's travel: 10 on a bar
// of 0 to 20 is half way and gives 0.25, the far end 0.5. A higher lighting position means a
// shorter step.
TEST(RenderOptions, TrackBarsGiveTheirSettings)
{
    EXPECT_FLOAT_EQ(RenderOptions::ReflectionThresholdOf(10), 0.01f);
    EXPECT_NEAR(RenderOptions::ReflectionThresholdOf(8), 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(RenderOptions::ReflectionThresholdOf(0), 1.0f);
    EXPECT_FLOAT_EQ(RenderOptions::ShadowBrightnessOf(10, 0, 20), 0.25f);
    EXPECT_FLOAT_EQ(RenderOptions::ShadowBrightnessOf(20, 0, 20), 0.5f);
    EXPECT_FLOAT_EQ(RenderOptions::LightingStepLength(0), 0.1f);
    EXPECT_FLOAT_EQ(RenderOptions::LightingStepLength(6), 0.001f);
}

// Quality 2 divides each side by four and drops the remainder: 1023 / 4 is 255 and 767 / 4 is 191.
// Smoothing 2 adds two pixels to each side after that division, hence 257 x 193. Quality 1 halves,
// and smoothing 3 adds nothing.
TEST(RenderOptions, TracedBufferFollowsQualityAndSmoothing)
{
    int w = 0, h = 0;
    RenderOptions::TracedBufferSize(1023, 767, 2, 0, w, h);
    EXPECT_EQ(w, 255);
    EXPECT_EQ(h, 191);
    RenderOptions::TracedBufferSize(1023, 767, 2, 2, w, h);
    EXPECT_EQ(w, 257);
    EXPECT_EQ(h, 193);
    RenderOptions::TracedBufferSize(800, 600, 1, 3, w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
}

// A context of the test's own is read here, not the one RenderSettings() gives, because starting
// the dialog copies its options into that one.
TEST(RenderOptions, ContextStartsWithNoRenderRunning)
{
    const TRenderContext fresh;
    EXPECT_EQ(fresh.StopRequested, 1);
    EXPECT_EQ(fresh.RenderType, 0);
    EXPECT_TRUE(fresh.StandardAntialias);
    EXPECT_FLOAT_EQ(fresh.ReflectionThreshold, 0.2f);
    EXPECT_EQ(fresh.Wavelengths[1], 660.0f);
}

TEST(RenderSizes, LimitsFromScreenAndDevice)
{
    // Screen width and height, the device's largest size, then the expected limits and preset. The
    // longer screen side goes to X whichever way the screen stands, and each side is raised to at
    // least 1024. Half the device size caps the result, so 1024 gives 512 and a preset of 512 x
    // 384; a device size of 0 sets no cap.
    struct Case {
        int sw, sh, device;
        int lx, ly, pw, ph;
    } cases[] = {
        {800, 600, 4096, 1024, 1024, 1024, 768},
        {800, 600, 1024, 512, 512, 512, 384},
        {1600, 1000, 16384, 1600, 1024, 1024, 768},
        {1000, 1600, 0, 1600, 1024, 1024, 768},
    };
    for (const Case &c : cases) {
        const TSizeLimits l = RenderSizes::InitialLimits(c.sw, c.sh, c.device);
        EXPECT_EQ(l.SizeLimitX, c.lx) << c.sw << "x" << c.sh << " " << c.device;
        EXPECT_EQ(l.SizeLimitY, c.ly);
        EXPECT_EQ(l.PresetWidth, c.pw);
        EXPECT_EQ(l.PresetHeight, c.ph);
    }
    TSizeLimits l = RenderSizes::InitialLimits(800, 600, 4096);
    // Turning smoothing on halves the limit from 1024 to 512 and pulls the preset height of 768
    // down to it; turning it off brings the limit back.
    RenderSizes::ToggleAntialias(l, true);
    EXPECT_EQ(l.SizeLimitX, 512);
    EXPECT_EQ(l.PresetHeight, 512);
    RenderSizes::ToggleAntialias(l, false);
    EXPECT_EQ(l.SizeLimitY, 1024);
}

// The doubled picture is compared by its area, and an equal area still fits. 2048 x 512 doubles to
// 4096 x 1024, wider than 2048 but with the same 4194304 pixels as 2048 x 2048. One more column,
// 1025, is too much, and an empty size is refused.
TEST(RenderSizes, DoubleSizeFitsByPixelCount)
{
    EXPECT_TRUE(RenderSizes::DoubleSizeFits(1024, 1024, 2048, 2048));
    EXPECT_FALSE(RenderSizes::DoubleSizeFits(1025, 1024, 2048, 2048));
    EXPECT_TRUE(RenderSizes::DoubleSizeFits(2048, 512, 2048, 2048));
    EXPECT_FALSE(RenderSizes::DoubleSizeFits(0, 10, 2048, 2048));
}

// Filter 1 appends .bmp and filter 2 .jpg, but only where the file name has no dot: a dot in the
// folder does not count, a closing dot does, and a foreign extension such as .png stays.
TEST(RenderSizes, SavedNamesGetTheirExtensionByTheFileNameOnly)
{
    const struct {
        const char *chosen;
        int filter;
        const char *saved;
    } cases[] = {
        {"/tmp/room", 1, "/tmp/room.bmp"},
        {"/tmp/room", 2, "/tmp/room.jpg"},
        {"/tmp/my.pictures/room", 1, "/tmp/my.pictures/room.bmp"},
        {"/tmp/room.png", 2, "/tmp/room.png"},
        {"/tmp/room.", 1, "/tmp/room."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RenderSizes::SaveName(QString::fromLatin1(c.chosen), c.filter), QString::fromLatin1(c.saved)) << c.chosen;
}

// A known extension overrides the filter, in upper or lower case; with another extension, or none,
// the filter's own number comes back.
TEST(RenderSizes, TheExtensionDecidesTheSavedType)
{
    const struct {
        const char *name;
        int filter, saved;
    } cases[] = {{"/tmp/room.jpg", 1, 2}, {"/tmp/room.JPEG", 1, 2}, {"/tmp/room.bmp", 2, 1}, {"/tmp/room.BMP", 2, 1},
                 {"/tmp/room.png", 2, 2}, {"/tmp/room.png", 1, 1}, {"/tmp/my.jpg/room", 1, 1}, {"/tmp/room", 2, 2}};
    for (const auto &c : cases) EXPECT_EQ(RenderSizes::SaveFilter(QString::fromLatin1(c.name), c.filter), c.saved) << c.name;
}

TEST(RenderSizes, CaptionTellsTheSeconds)
{
    EXPECT_EQ(RenderSizes::TimedCaption(QStringLiteral("Рендеринг"), 2.5),
              QStringLiteral("Рендеринг (время отрисовки 2,5 сек.)"));
}

}

#include "engine/D3DMesh.h"

namespace render_options_test {

TEST(ExtraTriangulation, NoEdgeIsLongerThanTheLightingStepAndTheOwnTrianglesComeBack)
{
    CD3DMesh mesh;
    mesh.SetGeometry({{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}}, {0, 1, 2});
    mesh.SetMaterialFaces(0, nullptr);
    const float edge = RenderOptions::LightingStepLength(0); // 0.1 m
    mesh.Subdivide(edge, 1);
    EXPECT_TRUE(mesh.Subdivided);
    mesh.UseSubdivided(true);
    // The list is read only until UseSubdivided(false) below, which changes what DrawIndices
    // gives. 1.414 / 0.1 is 14.1, rounded up to 15 parts a side, so 225 triangles.
    const std::vector<uint32_t> &indices = mesh.DrawIndices();
    EXPECT_EQ(indices.size(), 3u * 15 * 15); // the longest edge, sqrt 2, in 15 parts
    float longest = 0;
    // The step (k + 1) % 3 also takes the edge from the third corner back to the first.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const D3DVERTEX &a = mesh.Vertices[indices[t + k]], &b = mesh.Vertices[indices[t + (k + 1) % 3]];
            longest = std::max(longest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
    EXPECT_LE(longest, edge + 1e-6f);
    mesh.UseSubdivided(false);
    EXPECT_EQ(mesh.DrawIndices().size(), 3u);
    EXPECT_EQ(mesh.VertexCount(), 3u);
}

}
