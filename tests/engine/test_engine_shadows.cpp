// Shadow volumes, the shadow quad's alpha, the identification colours and the softening of
// the shadow mark, without a device.
#include "EngineTestUtil.h"
#include "engine/MyD3DApp.h"
#include "engine/ShadowVolumes.h"
#include "RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <random>

namespace {

std::unique_ptr<CD3DMesh> BoundedCube()
{
    auto cube = MakeCube("cube", 0.5f);
    cube->Centre = {0, 0, 0};
    cube->Size = {1, 1, 1};
    return cube;
}

TEST(ShadowVolume, ClosedMeshGetsSixVerticesPerSilhouetteEdge)
{
    struct Case {
        D3DVECTOR light;
        bool directional;
        size_t vertices;
    };
    const Case cases[] = {
        {{0, -1, 0}, true, 6 * 4},     // straight down: the square outline
        {{1, -1, 1}, true, 6 * 6},     // along a diagonal: the hexagon
        {{0, 5, 0}, false, 6 * 4},     // point above
        {{3, 4, -5}, false, 6 * 6},    // point off a corner
        {{0, 0.59f, 0}, false, 0},     // inside 1.2 x the box: no volume
        {{0, 0.61f, 0}, false, 6 * 4}, // just outside it
    };
    auto cube = BoundedCube();
    for (const Case &c : cases) {
        CShadowVolume volume;
        EXPECT_EQ(volume.Build(*cube, c.light, c.directional), S_OK);
        EXPECT_EQ(volume.VertexCount(), c.vertices) << c.light.x << " " << c.light.y << " " << c.light.z;
    }
}

TEST(ShadowVolume, ExtrudesAwayFromTheLightInMeshSpace)
{
    // The cube moved up by 10: the light's world position is taken into mesh space.
    auto cube = BoundedCube();
    cube->Matrix = TranslationMatrix({0, 10, 0});
    CShadowVolume volume;
    volume.Build(*cube, {0, 15, 0}, false);
    ASSERT_EQ(volume.VertexCount(), 24u);
    for (size_t i = 0; i < volume.Vertices.size(); i += 6) {
        // (p1, p2, p3): p1, p2 on the cube, p3 far below it.
        EXPECT_LE(std::fabs(volume.Vertices[i].y), 0.5f);
        EXPECT_LT(volume.Vertices[i + 2].y, -1000.0f);
    }
}

TEST(ShadowVolume, MirroredObjectReversesEveryTriangle)
{
    auto plain = BoundedCube(), mirrored = BoundedCube();
    mirrored->Matrix._11 = -1; // mirrored across x = 0
    CShadowVolume a, b;
    a.Build(*plain, {0, -1, 0}, true);
    b.Build(*mirrored, {0, -1, 0}, true);
    ASSERT_EQ(a.VertexCount(), b.VertexCount());
    ASSERT_GT(a.VertexCount(), 0u);
    auto same = [](const D3DVECTOR &p, const D3DVECTOR &q) { return Length(p - q) < 1e-3f; };
    for (size_t t = 0; t < a.Vertices.size(); t += 3) {
        EXPECT_TRUE(same(a.Vertices[t], b.Vertices[t + 2]));
        EXPECT_TRUE(same(a.Vertices[t + 1], b.Vertices[t + 1]));
        EXPECT_TRUE(same(a.Vertices[t + 2], b.Vertices[t]));
    }
}

TEST(ShadowVolume, TwoFacesTurnedAwayShareNoSilhouetteEdge)
{
    // Two triangles of one flat quad facing the same way: the diagonal cancels out.
    CD3DMesh quad;
    quad.SetGeometry({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3});
    CShadowVolume down, up;
    down.Build(quad, {0, -1, 0}, true);
    up.Build(quad, {0, 1, 0}, true);
    // Only one direction turns the quad's faces to be counted; its outline has four edges.
    EXPECT_EQ(down.VertexCount() + up.VertexCount(), 24u);
}

TEST(ShadowVolume, AnEdgeOfThreeLitFacesStaysInTheDirectionOfItsLastFace)
{
    // Three faces in the plane y = 0, all turned to the light, share the edge of vertices 0
    // and 1: the first two run it 0 -> 1, the last 1 -> 0. Uses in pairs cancel, so the edge
    // stays once, as the last face runs it; the six other edges stay as they are.
    CD3DMesh fan;
    fan.SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0, -1}, {0.5f, 0, 2}}, {0, 1, 2, 0, 1, 4, 1, 0, 3});
    CShadowVolume volume;
    volume.Build(fan, {0, 1, 0}, true);
    ASSERT_EQ(volume.VertexCount(), 6u * 7);
    auto at = [&](size_t i, const D3DVECTOR &p) { return Length(volume.Vertices[i] - p) < 1e-6f; };
    int forwards = 0, backwards = 0;
    for (size_t q = 0; q < volume.Vertices.size(); q += 6) {
        forwards += at(q, {0, 0, 0}) && at(q + 1, {1, 0, 0});
        backwards += at(q, {1, 0, 0}) && at(q + 1, {0, 0, 0});
    }
    EXPECT_EQ(forwards, 0);
    EXPECT_EQ(backwards, 1);
}

TEST(ShadowRenderer, VolumesAreKeptUntilTheMeshChangesAndNeverGoToANewMesh)
{
    CShadowRenderer renderer;
    renderer.AddLight({0, 5, 0}, false);
    // Two meshes made one after the other in the same place of memory, of one version, vertex
    // count and matrix: a flat quad (an outline of four edges) and a single triangle of the
    // same four vertices (three edges).
    const std::vector<D3DVERTEX> corners = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    alignas(CD3DMesh) unsigned char place[sizeof(CD3DMesh)];
    auto *quad = new (place) CD3DMesh;
    quad->SetGeometry(corners, {0, 1, 2, 0, 2, 3});
    const CShadowVolume *first = renderer.Volume(*quad, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->VertexCount(), 24u);
    EXPECT_EQ(renderer.Volume(*quad, 0), first) << "kept while nothing changes";
    const uint64_t version = quad->Version();
    quad->~CD3DMesh();
    auto *triangle = new (place) CD3DMesh;
    triangle->SetGeometry(corners, {0, 1, 2});
    ASSERT_EQ(triangle->Version(), version);
    EXPECT_EQ(renderer.Volume(*triangle, 0)->VertexCount(), 18u) << "a new mesh gets its own volume";
    // A moved mesh gets a volume for its new place: above the light, its face turns away.
    triangle->Matrix = TranslationMatrix({0, 10, 0});
    EXPECT_EQ(renderer.Volume(*triangle, 0)->VertexCount(), 0u);
    triangle->~CD3DMesh();
}

// A device that softens on itself and keeps the volumes it is asked to count, by light.
class VolumeCountingDevice : public RecordingDevice {
public:
    std::vector<std::vector<std::vector<D3DVECTOR>>> Counted; // by light, in drawing order
    bool BeginIdPass() override { return true; }
    bool EndIdPassOnDevice() override { return true; }
    void ClearStencil() override { Counted.emplace_back(); }
    std::vector<bool> Copied; // by volume drawn: it came with the device's copy of it
    void DrawKeptStencilVolume(const std::vector<D3DVECTOR> &triangles, std::unique_ptr<TDeviceResource> &copy) override
    {
        Counted.back().push_back(triangles);
        Copied.push_back(copy != nullptr);
        if (!copy)
            copy = std::make_unique<TDeviceResource>();
    }
    bool KeepShadowMark(int) override { return true; }
    bool DrawSoftShadows(int, int, uint8_t) override { return true; }
};

// What one renderer made goes to the next renderer of the scene (the next render of a window):
// its volumes, with the device's copies of them, serve while the lights are the same to the
// bit, and are made again for lights moved, turned, added, dropped or taken in another order.
TEST(ShadowRenderer, VolumesHandedOnServeOnlyTheLightsTheyWereMadeFor)
{
    auto mesh = BoundedCube();
    mesh->Matrix = TranslationMatrix({0.5f, 0, 1});
    using Lights = std::vector<std::pair<D3DVECTOR, bool>>;
    const D3DVECTOR a{-3, 4, -2}, b{2, 5, -1};
    const struct {
        const char *name;
        Lights lights;
        bool kept; // the volumes before serve
    } steps[] = {
        {"first", {{a, false}, {b, false}}, false},
        {"the same", {{a, false}, {b, false}}, true},
        {"a light moved by the least step", {{a, false}, {{b.x, b.y, std::nextafter(b.z, 0.0f)}, false}}, false},
        {"back again", {{a, false}, {b, false}}, false},
        {"the same once more", {{a, false}, {b, false}}, true},
        {"in another order", {{b, false}, {a, false}}, false},
        {"one turned directional", {{b, true}, {a, false}}, false},
        {"one light more", {{b, true}, {a, false}, {{1, 6, 3}, false}}, false},
        {"one light less", {{b, true}, {a, false}}, false},
    };
    CShadowRenderer::TMade made;
    for (const auto &step : steps) {
        CShadowRenderer renderer;
        renderer.KeepMade(std::move(made));
        for (const auto &[vector, directional] : step.lights)
            renderer.AddLight(vector, directional);
        CShadowRenderer::Entry entry;
        entry.Mesh = mesh.get();
        VolumeCountingDevice device;
        ASSERT_EQ(renderer.Render(device, {entry}), S_OK) << step.name;
        ASSERT_EQ(device.Counted.size(), step.lights.size()) << step.name;
        for (size_t i = 0; i < step.lights.size(); ++i) {
            CShadowVolume alone;
            alone.Build(*mesh, step.lights[i].first, step.lights[i].second);
            ASSERT_FALSE(alone.Vertices.empty());
            ASSERT_EQ(device.Counted[i].size(), 1u) << step.name << ", light " << i;
            const std::vector<D3DVECTOR> &counted = device.Counted[i][0];
            ASSERT_EQ(counted.size(), alone.Vertices.size()) << step.name << ", light " << i;
            EXPECT_EQ(std::memcmp(counted.data(), alone.Vertices.data(), counted.size() * sizeof(D3DVECTOR)), 0)
                << step.name << ", light " << i;
        }
        for (bool copied : device.Copied)
            EXPECT_EQ(copied, step.kept) << step.name;
        made = renderer.TakeMade();
    }
}

// The volumes a frame builds on its worker threads are those each mesh's volume builds alone,
// counted in the meshes' order; a mesh listed twice is counted twice, a hidden one and one that
// casts no shadow not at all.
TEST(ShadowRenderer, VolumesBuiltBesideTheIdentificationPictureAreEachMeshsOwn)
{
    std::vector<std::unique_ptr<CD3DMesh>> meshes;
    for (int k = 0; k < 60; ++k) {
        auto mesh = BoundedCube();
        D3DMATRIX m = TranslationMatrix({float(k % 8) - 4, 0.3f * float(k % 3), float(k / 8) * 1.5f});
        m._11 = 0.5f + 0.1f * float(k % 5);
        m._22 = k % 7 == 3 ? -0.8f : 0.9f; // some mirrored
        mesh->Matrix = m;
        meshes.push_back(std::move(mesh));
    }
    const std::vector<std::pair<D3DVECTOR, bool>> lights = {{{-3, 4, -2}, false}, {{0.2f, -1, 0.4f}, true}, {{5, 2, 9}, false}};
    CShadowRenderer renderer;
    for (const auto &[vector, directional] : lights)
        renderer.AddLight(vector, directional);
    std::vector<CShadowRenderer::Entry> entries;
    for (size_t k = 0; k < meshes.size(); ++k) {
        CShadowRenderer::Entry e;
        e.Mesh = meshes[k].get();
        e.Drawn = k % 11 != 4;
        e.CastsShadow = k % 13 != 6;
        entries.push_back(e);
    }
    entries.push_back(entries[2]);
    VolumeCountingDevice device;
    ASSERT_EQ(renderer.Render(device, entries), S_OK);
    ASSERT_EQ(device.Counted.size(), lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        std::vector<std::vector<D3DVECTOR>> expected;
        for (const CShadowRenderer::Entry &e : entries) {
            if (!e.Drawn || !e.CastsShadow)
                continue;
            CShadowVolume alone;
            alone.Build(*e.Mesh, lights[i].first, lights[i].second);
            if (!alone.Vertices.empty())
                expected.push_back(alone.Vertices);
        }
        ASSERT_EQ(device.Counted[i].size(), expected.size()) << "light " << i;
        for (size_t v = 0; v < expected.size(); ++v)
            EXPECT_TRUE(std::equal(expected[v].begin(), expected[v].end(), device.Counted[i][v].begin(),
                                   device.Counted[i][v].end(),
                                   [](const D3DVECTOR &a, const D3DVECTOR &b) {
                                       return std::memcmp(&a, &b, sizeof a) == 0;
                                   }))
                << "light " << i << ", volume " << v;
    }
}

TEST(ShadowQuad, AlphaFollowsTheShadowBrightness)
{
    EXPECT_EQ(ShadowQuadAlpha(0), 12);
    EXPECT_EQ(ShadowQuadAlpha(0.5f), 76);
    EXPECT_EQ(ShadowQuadAlpha(2), 76);
    EXPECT_EQ(ShadowQuadAlpha(std::nanf("")), 12);
}

TEST(ShadowIds, ColoursCountInHundredths)
{
    EXPECT_EQ(ShadowIdColour(100), 0x000300u);     // (0, 0.01, 0): green 3 of 255
    EXPECT_EQ(ShadowIdColour(1), 0x030000u);       // blue 0.01
    EXPECT_EQ(ShadowIdColour(10000), 0x000003u);   // red 0.01
    EXPECT_EQ(ShadowIdColour(990000), 0x0000FCu);  // red 0.99
    EXPECT_NE(ShadowIdColour(99), ShadowIdColour(98));
}

// A 3 x 3 (or wider) picture written as text: ids are digits, '*' after a digit marks it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> mask, ids;
    explicit Picture(const std::vector<std::string> &rows)
    {
        height = int(rows.size());
        for (const std::string &row : rows) {
            int w = 0;
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i] == '*' || row[i] == ' ')
                    continue;
                ids.push_back(uint32_t(row[i] - '0') * 0x10101u);
                const bool marked = i + 1 < row.size() && row[i + 1] == '*';
                mask.push_back(marked ? 0x4C000000u : 0x00FFFFFFu);
                ++w;
            }
            width = w;
        }
    }
    int Alpha(int x, int y) const { return int(mask[size_t(y * width + x)] >> 24); }
};

TEST(ShadowMask, SofteningCountsTheWindowWithinTheObject)
{
    struct Case {
        const char *name;
        std::vector<std::string> rows;
        int r, x, y, alpha;
    };
    const Case cases[] = {
        // Above and below in the object and not marked, the rest of the window another
        // object's: 1 of 3.
        {"column only", {"2 1 2", "2 1*2", "2 1 2"}, 1, 1, 1, 85},
        {"whole window", {"1 1 1", "1 1*1", "1 1 1"}, 1, 1, 1, 255 * 1 / 7},
        {"row of the pixel not counted", {"2 2 2", "1*1*1*", "2 2 2"}, 1, 1, 1, 255},
        {"marked neighbour", {"1*1 1", "1 1*1", "1 1 1"}, 1, 1, 1, 255 * 2 / 7},
        {"a gap in the row stops it", {"1 2 1 1", "1 1 1*1", "1 1 1 1"}, 2, 2, 1, 255 * 1 / 7},
        {"unsoftened mark", {"1 1", "1 1*"}, 0, 1, 1, 255},
        {"unsoftened unmarked", {"1 1", "1 1*"}, 0, 0, 0, 0},
        {"background stays clear", {"0*0*", "0*0*"}, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Picture p(c.rows);
        ASSERT_TRUE(SoftenShadowMask(p.mask, p.ids, p.width, p.height, c.r)) << c.name;
        EXPECT_EQ(p.Alpha(c.x, c.y), c.alpha) << c.name;
        // The colour bytes stay: the mark is read from them, the alpha is written.
        EXPECT_EQ(p.mask[size_t(c.y * p.width + c.x)] & 0xFFFFFFu, Picture(c.rows).mask[size_t(c.y * p.width + c.x)] & 0xFFFFFFu);
    }
}

// The window rule pixel by pixel: rows up and down the pixel's column while its object goes on,
// each row's pixels left and right of the column while the object goes on, the pixel's own row
// only the pixel itself.
std::vector<uint32_t> SoftenedPixelByPixel(const Picture &p, int r)
{
    auto id = [&](int x, int y) { return p.ids[size_t(y * p.width + x)] & 0xFFFFFFu; };
    auto marked = [&](int x, int y) { return (p.mask[size_t(y * p.width + x)] & 0xFFFFFFu) == 0; };
    std::vector<uint32_t> out = p.mask;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint32_t a = 0;
            if (id(x, y) != 0) {
                int count = 1, hits = marked(x, y) ? 1 : 0;
                for (int dir : {-1, 1})
                    for (int yy = y + dir; yy >= 0 && yy < p.height && std::abs(yy - y) <= r && id(x, yy) == id(x, y); yy += dir) {
                        ++count;
                        hits += marked(x, yy);
                        for (int side : {-1, 1})
                            for (int xx = x + side; xx >= 0 && xx < p.width && std::abs(xx - x) <= r && id(xx, yy) == id(x, yy); xx += side) {
                                ++count;
                                hits += marked(xx, yy);
                            }
                    }
                a = uint32_t(hits * 255 / count);
            }
            out[size_t(y * p.width + x)] = (out[size_t(y * p.width + x)] & 0xFFFFFFu) | (a << 24);
        }
    return out;
}

// Random pictures of objects (blocks, stripes, single pixels, background) against the rule
// pixel by pixel, at radii from none to wider than the picture, in shapes that reach every
// edge case of the row and column walks (one pixel wide or high).
TEST(ShadowMask, SofteningOfRandomPicturesFollowsTheWindowRule)
{
    struct Case {
        int width, height, r, objects;
    };
    const Case cases[] = {
        {37, 23, 0, 4}, {37, 23, 1, 4}, {37, 23, 4, 3}, {37, 23, 4, 9}, {64, 40, 7, 2},
        {1, 30, 4, 3},  {30, 1, 4, 3},  {1, 1, 4, 1},   {9, 9, 40, 3},  {12, 10, 130, 2},
    };
    std::mt19937 random(20261218);
    for (const Case &c : cases) {
        Picture p(std::vector<std::string>{});
        p.width = c.width;
        p.height = c.height;
        // Objects as rectangles over one another, some pixels of other objects sprinkled in.
        std::vector<uint32_t> ids(size_t(c.width * c.height), 0);
        for (int k = 1; k <= c.objects; ++k) {
            const int x0 = int(random() % uint32_t(c.width)), y0 = int(random() % uint32_t(c.height));
            const int x1 = x0 + int(random() % uint32_t(c.width)), y1 = y0 + int(random() % uint32_t(c.height));
            for (int y = y0; y <= std::min(y1, c.height - 1); ++y)
                for (int x = x0; x <= std::min(x1, c.width - 1); ++x) ids[size_t(y * c.width + x)] = uint32_t(k) * 0x10203u;
        }
        for (uint32_t &i : ids)
            if (random() % 13 == 0) i = uint32_t(random() % uint32_t(c.objects + 1)) * 0x10203u;
        for (uint32_t i : ids) {
            // The alpha byte of an id does not tell objects apart.
            p.ids.push_back(i | (random() % 2 ? 0xFF000000u : 0));
            p.mask.push_back(random() % 3 == 0 ? 0x4C000000u : 0x00FFFFFFu);
        }
        const std::vector<uint32_t> expected = SoftenedPixelByPixel(p, c.r);
        ASSERT_TRUE(SoftenShadowMask(p.mask, p.ids, p.width, p.height, c.r));
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += p.mask[i] != expected[i];
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height << " r = " << c.r;
    }
}

TEST(ShadowMask, SizesThatDoNotMatchAreRefused)
{
    std::vector<uint32_t> mask(6, 0), ids(5, 1);
    EXPECT_FALSE(SoftenShadowMask(mask, ids, 3, 2, 1));
    EXPECT_FALSE(SoftenShadowMask(mask, mask, 4, 2, 1));
    EXPECT_EQ(mask, std::vector<uint32_t>(6, 0));
}

} // namespace

namespace {
// The shadow lamps an application takes from its light slots, and the progress they step.
struct LampShadowCase {
    std::vector<int32_t> lampSlots;
    int cancelAtStep;  // 0: never
    bool done;
    int steps;
    std::vector<std::pair<float, bool>> lamps;  // first coordinate of each lamp, directional
};
}

TEST(ShadowRenderer, LampShadowsComeFromTheFirstEightSlotsGivenAndStepOncePerSlot)
{
    const LampShadowCase cases[] = {
        // Empty and out-of-range slots are passed over; the order is the slots'.
        {{5, 6, 2, 99, -1}, 0, true, 8, {{0.5f, true}, {1, false}}},
        // Only the first eight slots count.
        {{6, 6, 6, 6, 6, 6, 6, 6, 2}, 0, true, 8, {}},
        // A cancel at the third step keeps the lamps prepared before.
        {{2, 5}, 3, false, 3, {{-7, false}}},
    };
    for (const LampShadowCase &c : cases) {
        CMyD3DApp app;
        D3DLIGHT7 point, sun;
        InitLight(point, D3DLIGHT_POINT, 1, 2, 3);
        InitLight(sun, D3DLIGHT_DIRECTIONAL, 0, 0, 0);
        sun.dvDirection = {0.5f, -1, 0};
        app.SetLight(2, point);
        app.SetLight(5, sun);
        app.Shadows.ClearLights();
        app.Shadows.AddLight({-7, 0, 0}, false);
        int steps = 0;
        RenderDialog() = TRenderDialogLink{&app, true, [&] { return ++steps == c.cancelAtStep; }};
        EXPECT_EQ(app.PrepareLampShadows(c.lampSlots), c.done);
        RenderDialog() = TRenderDialogLink();
        EXPECT_EQ(steps, c.steps);
        std::vector<std::pair<float, bool>> lamps;
        for (const LIGHTNODE &l : app.Shadows.Lights())
            lamps.emplace_back(l.Vector.x, l.Directional);
        EXPECT_EQ(lamps, c.lamps) << c.lampSlots.size();
    }
}
