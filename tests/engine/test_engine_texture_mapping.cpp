// Texture coordinates of material groups from their texture states.
#include "RecordingDevice.h"

#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A box part of two faces (one per group) with the given extents, texture coordinates 0.
shkaf BoxPart(float ex, float ey, float ez)
{
    shkaf object;
    Obj part;
    part.name = "box";
    part.vertices = {{0, 0, 0}, {ex, 0, 0}, {0, ey, 0}, {0, 0, ez}, {ex, ey, ez}};
    part.faces = {{0, 1, 2}, {2, 3, 4}};
    fmat a, b;
    a.name = "A";
    a.indices = {0};
    b.name = "B";
    b.indices = {1};
    part.materials.Add(a);
    part.materials.Add(b);
    object.parts.push_back(part);
    object.materials.push_back({"A", "", {}});
    object.materials.push_back({"B", "", {}});
    return object;
}

void ExpectVector(const D3DVECTOR &v, const D3DVECTOR &w)
{
    EXPECT_FLOAT_EQ(v.x, w.x);
    EXPECT_FLOAT_EQ(v.y, w.y);
    EXPECT_FLOAT_EQ(v.z, w.z);
}

class TextureMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
    }
    void TearDown() override { app.RemoveAllComplexMeshes(); }
    _COMPLEXMESH *Add(shkaf &object) { return AsComplexMesh(app.AddComplexMesh(object, 0x4)); }
    RecordingDevice device;
    CMyD3DApp app;
};

TEST_F(TextureMapping, PlanarAxesFollowTheBox)
{
    shkaf cube = BoxPart(1, 1, 1), flat = BoxPart(2, 0.1f, 1);
    _COMPLEXMESH *c = Add(cube);
    _COMPLEXMESH *f = Add(flat);
    // New meshes without coordinates were mapped; a fresh state word 0 maps planar.
    const TEXTURESTATE s = app.MapTexture(c, 0);
    EXPECT_EQ(s.MappingWord, 0x0012);
    ExpectVector(s.AxisU, {0, 0, 1});
    ExpectVector(s.AxisV, {0, 1, 0});
    const TEXTURESTATE t = app.MapTexture(f, 0);
    ExpectVector(t.AxisU, {1, 0, 0});
    ExpectVector(t.AxisV, {0, 0, 1});
    EXPECT_FLOAT_EQ(t.TileSizeU, 2);
    EXPECT_FLOAT_EQ(t.TileSizeV, 1);
    // Vertex 1 at (2, 0, 0): u = 1, v = 0; the source part follows.
    const uint32_t v1 = 1;
    EXPECT_FLOAT_EQ(f->GetMesh()->Vertices[v1].tu, 1);
    EXPECT_FLOAT_EQ(f->GetMesh()->Vertices[v1].tv, 0);
    EXPECT_FLOAT_EQ(flat.parts[0].vertices[v1].u, 1);
}

TEST_F(TextureMapping, MovesScalesAndTurns)
{
    shkaf object = BoxPart(1, 1, 1);
    _COMPLEXMESH *m = Add(object);
    app.MapTexture(m, 0);
    app.MoveTexture(m, 0, 0.75f, 0);
    app.MoveTexture(m, 0, 0.75f, 0);
    EXPECT_FLOAT_EQ(m->TextureStates[0].OffsetU, 0.5f);
    app.RotateTexture(m, 0, 7);
    EXPECT_FLOAT_EQ(m->TextureStates[0].Angle, 7 - 6.2831855f);
    const float before = m->TextureStates[0].TileSizeU;
    app.ScaleTexture(m, 0, 2, 1);
    EXPECT_FLOAT_EQ(m->TextureStates[0].TileSizeU, before / 2);

    // Group -1 without a picked face in any group changes group 0; the vertex shared by
    // both groups (index 2) is moved by each group's move.
    const float u2 = m->GetMesh()->Vertices[2].tu, u0 = m->GetMesh()->Vertices[0].tu;
    app.MoveTexture(m, -1, 0.25f, 0);
    app.MoveTexture(m, 1, 0.25f, 0);
    EXPECT_FLOAT_EQ(m->GetMesh()->Vertices[0].tu, u0 + 0.25f);
    EXPECT_FLOAT_EQ(m->GetMesh()->Vertices[2].tu, u2 + 0.5f);
    EXPECT_THROW(app.MoveTexture(nullptr, 0, 1, 1), NkBrokenCondition);
}

// A stored shift or turn of 1e30 was wrapped by taking 1 (or 2 pi) off until it fitted, which
// never changes so large a float: opening such a file hung. Values that are no number change
// nothing.
TEST_F(TextureMapping, HugeShiftsAndTurnsWrapAtOnce)
{
    shkaf object = BoxPart(1, 1, 1);
    _COMPLEXMESH *m = Add(object);
    app.MapTexture(m, 0);
    for (float huge : {1e30f, -1e30f, 3e9f, -7.25e7f}) {
        app.MoveTexture(m, 0, huge, huge);
        app.RotateTexture(m, 0, huge);
        const TEXTURESTATE &s = m->TextureStates[0];
        EXPECT_GE(s.OffsetU, 0) << huge;
        EXPECT_LE(s.OffsetU, 1) << huge;
        EXPECT_GE(s.OffsetV, 0) << huge;
        EXPECT_LE(s.OffsetV, 1) << huge;
        EXPECT_GE(s.Angle, 0) << huge;
        EXPECT_LE(s.Angle, 6.2831855f) << huge;
    }
    app.MoveTexture(m, 0, 0.25f, 0.5f);
    app.RotateTexture(m, 0, 1);
    const TEXTURESTATE kept = m->TextureStates[0];
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        app.MoveTexture(m, 0, bad, 0);
        app.RotateTexture(m, 0, bad);
        EXPECT_EQ(m->TextureStates[0].OffsetU, kept.OffsetU);
        EXPECT_EQ(m->TextureStates[0].Angle, kept.Angle);
    }
}

TEST_F(TextureMapping, FaceAndFixedAxesAndThePickedGroup)
{
    shkaf object = BoxPart(1, 1, 1);
    _COMPLEXMESH *m = Add(object);
    app.SetTextureMappingAxes(m, 1, 0x0400 | 0x0010, nullptr, nullptr);
    const TEXTURESTATE face = app.MapTexture(m, 1);
    EXPECT_EQ(face.MappingWord & 0x0400, 0x0400);
    app.SetTextureMappingAxes(m, -1, 0x0002 | 0x0040, nullptr, nullptr);
    const TEXTURESTATE fixed = app.MapTexture(m, 0);
    ExpectVector(fixed.AxisU, {1, 0, 0});
    ExpectVector(fixed.AxisV, {0, 1, 0});

    // Pick the second group's face and find its group.
    float best;
    const auto &idx = *m->GetMesh()->Materials[1].Indices;
    auto pos = [&](uint32_t i) { return D3DVECTOR{m->GetMesh()->Vertices[i].x, m->GetMesh()->Vertices[i].y, m->GetMesh()->Vertices[i].z}; };
    const D3DVECTOR centre = (1.0f / 3) * (pos(idx[0]) + pos(idx[1]) + pos(idx[2]));
    const D3DVECTOR n = Cross(pos(idx[1]) - pos(idx[0]), pos(idx[2]) - pos(idx[0]));
    // From the side the triangle shows its front (clockwise) to.
    ASSERT_GE(PickMeshTriangle(m->GetMesh(), centre + n, -1.0f * n, best, IdentityMatrix(), true), 0);
    EXPECT_EQ(app.FindPickedGroup(m), 1);
}

} // namespace
