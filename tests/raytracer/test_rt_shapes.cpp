// Spheres (whole and cut), parallelograms, lamps and the keyword text reader.
#include "raytracer/RtLights.h"
#include "raytracer/RtShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace rt_shapes_test {

constexpr float kPi = 3.1415927f;

// A unit sphere scaled by s and moved to c.
Sphere Ball(float s, Vector3 c)
{
    Sphere b;
    b.Scale(s, s, s);
    b.Translate(c.x, c.y, c.z);
    return b;
}

TEST(RtSphere, WholeSphereNearSurfaceFromOutsideFarFromInside)
{
    Sphere b = Ball(2, {0, 0, 10});
    TTraceState ts;
    EXPECT_FLOAT_EQ(b.Intersect({0, 0, 1}, {0, 0, 0}, ts), 8);
    EXPECT_NEAR(ts.CurrentHit.point.z, 8, 1e-5f);
    EXPECT_NEAR(ts.CurrentHit.normal.z, -1, 1e-5f);
    EXPECT_FLOAT_EQ(b.Intersect({0, 0, 1}, {0, 0, 10}, ts), 2);
    // A ray leaving the surface does not hit it again at once.
    EXPECT_NEAR(b.Intersect({0, 0, 1}, {0, 0, 8}, ts), 4, 1e-5f);
    // Behind: both roots negative, a miss for every caller.
    EXPECT_LT(b.Intersect({0, 0, 1}, {0, 0, 20}, ts), 0);
    EXPECT_EQ(b.Intersect({0, 1, 0}, {0, 0, 0}, ts), -1);
    b.visible = 0;
    EXPECT_EQ(b.Intersect({0, 0, 1}, {0, 0, 0}, ts), -1);
}

TEST(RtSphere, CutSphereLetsRaysThroughTheCutAndReportsTheInnerFarSide)
{
    // Longitudes 0..pi (y >= 0), latitudes 0..pi/2 (z >= 0).
    Sphere b;
    b.angle = kPi;
    b.start = 0;
    b.stop = kPi / 2;
    TTraceState ts;
    // Through the half with negative y: both roots there, a miss.
    EXPECT_EQ(b.Intersect({1, 0, 0}, {-5, -0.5f, 0.5f}, ts), -1);
    // From y < 0 towards +y: the near root lies in the cut, the far inner surface is reported.
    const float t = b.Intersect({0, 1, 0}, {0.3f, -5, 0.3f}, ts);
    EXPECT_GT(t, 5);
    EXPECT_GT(ts.CurrentHit.point.y, 0);
    // A ray from above hits the dome; its surface coordinates are latitude and longitude.
    EXPECT_NEAR(b.Intersect({0, 0, -1}, {0, 0.5f, 5}, ts), 5 - std::sqrt(0.75f), 1e-5f);
    EXPECT_NEAR(ts.CurrentHit.surfaceU, std::acos(0.5f), 1e-5f);
    EXPECT_NEAR(ts.CurrentHit.surfaceV, kPi / 2, 1e-6f);
    EXPECT_NEAR(ts.CurrentHit.texU, 0.5f, 1e-6f);  // longitude over the angle
}

TEST(RtSphere, LongitudeNearTheYAxis)
{
    Sphere b;
    b.angle = 2 * kPi;
    TTraceState ts;
    struct Case { float x, y, lon; } cases[] = {
        {0, 1, kPi / 2}, {0, -1, 3 * kPi / 2}, {-0.00005f, 1, kPi / 2}, {-0.00005f, -1, 3 * kPi / 2},
        {-1, 0, kPi}, {1, -0.0f, 0},
    };
    for (const Case &c : cases) {
        // A ray straight at the point from outside along its own radius.
        const Vector3 dir = Normalized({-c.x, -c.y, 0});
        ASSERT_GT(b.Intersect(dir, {c.x * 3, c.y * 3, 0}, ts), 0);
        EXPECT_NEAR(ts.CurrentHit.surfaceV, c.lon, 1e-4f) << c.x << " " << c.y;
    }
}

TEST(RtSphere, TextureCornersAndBounds)
{
    const Vector3 corners[4]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Sphere b;
    b.angle = 2 * kPi;
    b.texCoords = corners;
    TTraceState ts;
    // At the north pole (latitude = stop) and longitude 0 the corner c2.
    ASSERT_GT(b.Intersect({-1, 0, 0}, {5, 0, 0.999f}, ts), 0);
    EXPECT_NEAR(ts.CurrentHit.texV, 1, 0.05f);
    EXPECT_NEAR(ts.CurrentHit.texU, 0, 1e-3f);

    Sphere c = Ball(2, {1, 2, 3});
    Vector3 min, max;
    c.ExtendBounds(min, max);
    EXPECT_FLOAT_EQ(min.x, -1);
    EXPECT_FLOAT_EQ(max.z, 5);
    EXPECT_NEAR(c.SamplePoint(ts).y, 4, 1e-6f);
    const Vector3 n = c.NormalAtPoint({1, 2, 5});
    EXPECT_NEAR(n.z, 1, 1e-6f);
}

Parallelogram Patch()
{
    Parallelogram p;
    p.base = {0, 0, 0};
    p.edge1 = {2, 0, 0};
    p.edge2 = {0, 1, 0};
    p.Prepare();
    return p;
}

TEST(RtParallelogram, EdgesCountParallelAndBehindMiss)
{
    Parallelogram p = Patch();
    TTraceState ts;
    struct Case { Vector3 o, d; float t; } cases[] = {
        {{1, 0.5f, 5}, {0, 0, -1}, 5},   // middle, from the front
        {{1, 0.5f, -5}, {0, 0, 1}, 5},   // from the back too
        {{0, 0, 1}, {0, 0, -1}, 1},      // the base corner
        {{2, 1, 1}, {0, 0, -1}, 1},      // the far corner
        {{2.01f, 0.5f, 1}, {0, 0, -1}, -1},
        {{1, 0.5f, 1}, {1, 0, 0}, -1},   // parallel
        {{1, 0.5f, -1}, {0, 0, -1}, -1}, // behind the origin
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(p.Intersect(c.d, c.o, ts), c.t) << c.o.x << " " << c.o.y << " " << c.o.z;
    ASSERT_GT(p.Intersect({0, 0, -1}, {1.5f, 0.25f, 1}, ts), 0);
    EXPECT_FLOAT_EQ(ts.CurrentHit.surfaceU, 0.75f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.surfaceV, 0.25f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.normal.z, 1);
    // Corners c0 at base, c1 at base + edge1, c2 at base + edge2.
    const Vector3 corners[4]{{0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {10, 20, 0}};
    p.texCoords = corners;
    ASSERT_GT(p.Intersect({0, 0, -1}, {1.5f, 0.25f, 1}, ts), 0);
    EXPECT_FLOAT_EQ(ts.CurrentHit.texU, 7.5f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.texV, 5);
}

TEST(RtParallelogram, SamplePointFollowsTheRandomSequenceAndBoundsTakeFourCorners)
{
    Parallelogram p = Patch();
    TTraceState ts;
    const Vector3 s = p.SamplePoint(ts);
    EXPECT_FLOAT_EQ(s.x, 2 * 0.36785889f);  // the second value along edge 1
    EXPECT_FLOAT_EQ(s.y, 0.37353516f);
    Vector3 min{-9, -9, -9}, max{9, 9, 9};
    p.ExtendBounds(min, max);
    EXPECT_FLOAT_EQ(min.x, 0);
    EXPECT_FLOAT_EQ(max.x, 2);
    EXPECT_FLOAT_EQ(max.y, 1);
    int v = 0, f = 0;
    p.CountElements(v, f);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(f, 1);
}

std::vector<std::string> Tokens(const std::string &text, int size = 64)
{
    Cfile reader{text.data(), 0, int(text.size())};
    std::vector<std::string> out;
    std::vector<char> buffer(size_t(size) + 8, 'X');
    for (;;) {
        const int n = ReadToken(buffer.data(), size, reader);
        EXPECT_EQ(buffer[size_t(std::max(n, 0))], 0);
        EXPECT_LT(n, size);
        EXPECT_EQ(buffer[size_t(size)], 'X');  // nothing written past the buffer
        if (n == 0 && reader.atEnd)
            break;
        out.emplace_back(buffer.data(), size_t(n));
    }
    return out;
}

TEST(RtReader, TokensCommentsQuotesAndCuts)
{
    EXPECT_EQ(Tokens("Base = (1, 2.5, -3)"), (std::vector<std::string>{"Base", "1", "2.5", "-3"}));
    EXPECT_EQ(Tokens("! a note here\r\nEdge1"), (std::vector<std::string>{"Edge1"}));
    EXPECT_EQ(Tokens("\"two words\" next"), (std::vector<std::string>{"two words", "next"}));
    EXPECT_EQ(Tokens("! only a note"), (std::vector<std::string>{}));
    EXPECT_EQ(Tokens("abcdefghij k", 4), (std::vector<std::string>{"abc", "k"}));
    EXPECT_EQ(Tokens("\"abcdefghij\" k", 4), (std::vector<std::string>{"abc", "k"}));
}

TEST(RtReader, AnglesAndParameters)
{
    EXPECT_NEAR(ReadAngle("90\xB0"), 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(ReadAngle("90"), 90);
    EXPECT_FLOAT_EQ(ReadNumber("+1.5e1x"), 15);
    EXPECT_FLOAT_EQ(ReadNumber("abc"), 0);

    const std::string text = "(1, 2, 3) (0 0 1) (0 1 0)";
    Cfile reader{text.data(), 0, int(text.size())};
    Parallelogram p;
    EXPECT_EQ(p.ReadParameter("base", reader), 0);
    EXPECT_EQ(p.ReadParameter("EDGE1", reader), 0);
    EXPECT_EQ(p.ReadParameter("Edge2", reader), 0);
    EXPECT_EQ(p.ReadParameter("Angle", reader), 1);
    EXPECT_FLOAT_EQ(p.base.z, 3);
    EXPECT_FLOAT_EQ(p.edge1.z, 1);
    EXPECT_FLOAT_EQ(p.edge2.y, 1);

    const std::string s = "Start 0.5 Angle 180\xB0";
    Cfile r2{s.data(), 0, int(s.size())};
    Sphere b;
    char token[16];
    ReadToken(token, 16, r2);
    EXPECT_EQ(b.ReadParameter(token, r2), 0);
    EXPECT_FLOAT_EQ(b.start, 0.5f);
    EXPECT_FLOAT_EQ(b.angle, 6.2831855f);  // a start makes a whole angle of a full sphere
    ReadToken(token, 16, r2);
    EXPECT_EQ(b.ReadParameter(token, r2), 0);
    EXPECT_NEAR(b.angle, kPi, 1e-6f);
    EXPECT_EQ(b.ReadParameter("Base", r2), 1);
}

TEST(RtLights, DirectionalLamp)
{
    CDirectLight lamp;
    lamp.direction = {0, -2, 0};
    HitRecord up, down;
    up.normal = {0, 1, 0};
    down.normal = {0, -1, 0};
    EXPECT_FLOAT_EQ(DirectLightIntensity(lamp, up), 1);
    EXPECT_FLOAT_EQ(DirectLightIntensity(lamp, down), 0);
    lamp.Translate(0, 5, 0);
    lamp.direction = {0, 3, 0};
    lamp.PrepareDirection();
    EXPECT_FLOAT_EQ(lamp.unitDirection.y, -1);
    EXPECT_FLOAT_EQ(DirectLightIntensity(lamp, up), 1);
}

TEST(RtLights, SpotLampCone)
{
    CSpotLight lamp;
    lamp.direction = {0, 0, 1};
    lamp.outerHalfAngle = 0.5f;
    lamp.innerHalfAngle = 0.25f;
    lamp.falloff = 1;
    auto at = [&](float angle) {
        HitRecord h;
        h.point = {std::sin(angle) * 4, 0, std::cos(angle) * 4};
        h.normal = Normalized(-1 * h.point);  // facing the lamp
        return SpotLightIntensity(lamp, h).x;
    };
    EXPECT_NEAR(at(0), 1, 1e-6f);
    EXPECT_NEAR(at(0.375f), 0.5f, 1e-4f);
    EXPECT_EQ(at(0.6f), 0);
    EXPECT_EQ(at(0.5f), 0);  // on the outer cone
    HitRecord away;
    away.point = {0, 0, 4};
    away.normal = {0, 0, 1};
    EXPECT_EQ(SpotLightIntensity(lamp, away).x, 0);
    HitRecord atLamp;
    atLamp.normal = {0, 0, 1};
    EXPECT_EQ(SpotLightIntensity(lamp, atLamp).x, 0);  // no 0/0 at the lamp
    lamp.innerHalfAngle = 0.5f;
    EXPECT_NEAR(at(0.45f), 1, 1e-6f);
    EXPECT_EQ(at(0.55f), 0);
}

}  // namespace rt_shapes_test
