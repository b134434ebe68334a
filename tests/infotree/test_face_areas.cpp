// The bounds of a face's area that spare the searches for the largest face Heron's formula for
// most faces, and the searches' choices against Heron's area of every face.
#include "infotree/InfoAnalysis.h"
#include "infotree/PlaneFaces.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

using namespace InfoAnalysis;

namespace {
double Heron(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c) { return static_cast<double>(TriangleArea3(a, b, c)); }

struct AreaCase {
    const char *Name;
    D3DVECTOR A, B, C;
};

TEST(FaceAreas, BoundsHoldHeronsAreaOfEveryShape)
{
    const AreaCase cases[] = {
        {"right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"board face", {0.018f, 0.1f, 0}, {0.618f, 0.1f, 0}, {0.618f, 0.1f, 0.4f}},
        {"needle", {0, 0, 0}, {1, 0, 0}, {0.5f, 1e-7f, 0}},
        {"needle far from the origin", {1000, 2000, 3000}, {1001, 2000, 3000}, {1000.5f, 2000.0001f, 3000}},
        {"sliver past its end", {0, 0, 0}, {1, 0, 0}, {2, 1e-6f, 0}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {"two corners in one place", {0.3f, 0.2f, 0.1f}, {0.3f, 0.2f, 0.1f}, {1, 0, 0}},
        {"all corners in one place", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
        {"large", {-3e5f, 1e5f, 0}, {4e5f, -2e5f, 7e4f}, {1e5f, 6e5f, -5e5f}},
        {"tiny", {1e-6f, 2e-6f, 0}, {3e-6f, 2e-6f, 1e-6f}, {1e-6f, 5e-6f, 2e-6f}},
        {"far and small", {1e5f, 1e5f, 1e5f}, {1e5f + 0.01f, 1e5f, 1e5f}, {1e5f, 1e5f + 0.01f, 1e5f}},
    };
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const double heron = Heron(c.A, c.B, c.C);
        const TAreaBounds bounds = AreaBounds(c.A, c.B, c.C);
        EXPECT_LE(bounds.Low, heron);
        EXPECT_GE(bounds.High, heron);
    }
    // Random triangles of every shape and size, thin ones among them.
    std::mt19937 random(73);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> scale(-8, 8);
    for (int i = 0; i < 20000; ++i) {
        const float s = std::ldexp(1.0f, scale(random)), offset = std::ldexp(unit(random), scale(random) + 4);
        const D3DVECTOR a{offset + s * unit(random), s * unit(random), s * unit(random)};
        const D3DVECTOR b{offset + s * unit(random), s * unit(random), s * unit(random)};
        const float t = unit(random), thin = i % 2 ? std::ldexp(unit(random), -20) : unit(random);
        const D3DVECTOR c{a.x + t * (b.x - a.x) + s * thin, a.y + t * (b.y - a.y), a.z + t * (b.z - a.z) - s * thin};
        const double heron = Heron(a, b, c);
        const TAreaBounds bounds = AreaBounds(a, b, c);
        ASSERT_LE(bounds.Low, heron) << i;
        ASSERT_GE(bounds.High, heron) << i;
    }
}

TEST(FaceAreas, CornersThatAreNoNumbersMayAlwaysBeTheLargest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const D3DVECTOR &odd : {D3DVECTOR{nan, 0, 0}, D3DVECTOR{0, inf, 0}, D3DVECTOR{0, 0, -inf}})
        for (double floor : {0.0, 1.0, 1e30, std::numeric_limits<double>::infinity()})
            EXPECT_TRUE(MayReach(AreaBounds({0, 0, 0}, {1, 0, 0}, odd), floor)) << floor;
}

// Triangles of one base and height, turned out of the axes, whose third corner moves along a line
// beside the base: their areas agree but for the roundings, which Heron's formula and the cross
// product make differently; faces listed twice tie exactly.
Obj NearlyEqualTriangles(std::mt19937 &random, int count)
{
    Obj mesh;
    std::uniform_real_distribution<float> along(-2, 3);
    const D3DVECTOR base{0.3f, 0.5f, 0.2f}, side{-0.17f, 0.11f, 0.31f}, from{0.1f, 0.2f, 0.3f};
    mesh.vertices.push_back(ObjVertex{from.x, from.y, from.z});
    mesh.vertices.push_back(ObjVertex{from.x + base.x, from.y + base.y, from.z + base.z});
    for (int i = 0; i < count; ++i) {
        const float t = along(random);
        mesh.vertices.push_back(ObjVertex{from.x + t * base.x + side.x, from.y + t * base.y + side.y, from.z + t * base.z + side.z});
        ObjFace face;
        face.a = 0;
        face.b = 1;
        face.c = mesh.VertexCount() - 1;
        mesh.faces.push_back(face);
    }
    return mesh;
}

TEST(FaceAreas, TheLargestFaceIsTheFirstOfHeronsLargestAreas)
{
    std::mt19937 random(7);
    int ties = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Obj mesh = NearlyEqualTriangles(random, 24);
        TIndexList faces;
        std::uniform_int_distribution<int> pick(0, mesh.FaceCount() - 1);
        for (int i = 0; i < 32; ++i) faces.push_back(pick(random));
        int32_t expected = faces.front();
        for (int32_t f : faces)
            if (LocalFaceArea(mesh, mesh.faces[std::size_t(f)]) > LocalFaceArea(mesh, mesh.faces[std::size_t(expected)])) expected = f;
        ties += static_cast<int>(std::count(faces.begin(), faces.end(), expected)) > 1;
        SCOPED_TRACE(trial);
        EXPECT_EQ(InfoPlaneFaces::LargestFace(mesh, faces, nullptr), expected);
        TFaceAreas areas;
        EXPECT_EQ(InfoPlaneFaces::LargestFace(mesh, faces, &areas), expected);
    }
    EXPECT_GT(ties, 0);  // the first of equal ones is asked for too
}
}
