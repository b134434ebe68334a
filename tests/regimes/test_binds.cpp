// Rays and planes, the bind candidates that stop dragged objects, and the view frustum.
#include "engine/Frustum.h"
#include "regimes/Binds3D.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Geometry3D;

namespace {
constexpr float Pi = 3.14159265f;

// The six inward faces of an axis-aligned box as the scene tree's bind object makes them.
void AddBox(TBinds3D &set, int list, D3DVECTOR mn, D3DVECTOR mx, int32_t key, int32_t wallFace = -1)
{
    const D3DVECTOR s = Sub3D(mx, mn);
    const D3DVECTOR x{s.x, 0, 0}, y{0, s.y, 0}, z{0, 0, s.z};
    const D3DVECTOR nx = Scale3D(x, -1), ny = Scale3D(y, -1), nz = Scale3D(z, -1);
    set.Add(list, x, y, {0, 0, 1}, mn, s.z, TBind3D::KindFace, key, wallFace == 1);
    set.Add(list, y, z, {1, 0, 0}, mn, s.x, TBind3D::KindFace, key, wallFace == 3);
    set.Add(list, z, x, {0, 1, 0}, mn, s.y, TBind3D::KindFace, key, wallFace == 5);
    set.Add(list, ny, nx, {0, 0, -1}, mx, s.z, TBind3D::KindFace, key, wallFace == 0);
    set.Add(list, nz, ny, {-1, 0, 0}, mx, s.x, TBind3D::KindFace, key, wallFace == 2);
    set.Add(list, nx, nz, {0, -1, 0}, mx, s.y, TBind3D::KindFace, key, wallFace == 4);
}
// A wall along x from x0 to x1 at z = 0, 0.1 thick towards -z.
void AddWall(TBinds3D &set, float x0, float x1)
{
    const D3DVECTOR d{x1 - x0, 0, 0}, up{0, 2.5f, 0}, h{0, 0, -1};
    set.Add(1, d, up, Scale3D(h, -1), {x0, 0, 0}, 0.1f, TBind3D::KindWall, 0, 1);
    set.Add(1, {0, -2.5f, 0}, Scale3D(d, -1), h, Sub3D({x1, 2.5f, 0}, Scale3D(h, 0.1f)), 0.1f, TBind3D::KindWall, 0, 1);
}
D3DVECTOR Apply(const D3DMATRIX &m, D3DVECTOR p)
{
    D3DVECTOR out;
    TransformPoint(out, p, m);
    return out;
}
}

TEST(Ray3D, CrossingProjectionAndAngles)
{
    const TPlane3D floor({0, 3, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(Length3D(floor.Normal), 1);
    D3DVECTOR out{7, 7, 7};
    EXPECT_FALSE(IntersectRayPlane(TRay3D({1, 0.000001f, 0}, {0, 5, 0}), floor, out));
    EXPECT_FLOAT_EQ(out.x, 7); // parallel: untouched
    EXPECT_TRUE(IntersectRayPlane(TRay3D({0, -1, 0}, {2, 5, 0}), floor, out));
    EXPECT_FLOAT_EQ(out.y, 1);
    EXPECT_FALSE(IntersectRayPlane(TRay3D({0, 1, 0}, {2, 5, 0}), floor, out)); // away: behind
    EXPECT_FLOAT_EQ(out.y, 1);
    EXPECT_TRUE(IntersectRayPlane(TRay3D({0, 1, 0}, {2, 1, 3}), floor, out)); // starts on it
    EXPECT_FLOAT_EQ(out.z, 3);
    EXPECT_FLOAT_EQ(floor.Project({4, 9, 2}).y, 1);

    EXPECT_FLOAT_EQ(CosAngle3D({2, 0, 0}, {0, 3, 0}), 0);
    EXPECT_FLOAT_EQ(CosAngle3D({2, 0, 0}, {4, 0, 0}), 1);
    EXPECT_FLOAT_EQ(CosAngle3D({0, 0, 0}, {1, 0, 0}), 0);
    EXPECT_FLOAT_EQ(SignedAngle3D({1, 0, 0}, {0, 1, 0}, {0, 0, 1}).Sin(), 1);
    EXPECT_FLOAT_EQ(SignedAngle3D({1, 0, 0}, {0, 1, 0}, {0, 0, -1}).Sin(), -1);
    const Geometry2D::TAngle zero = SignedAngle3D({0, 0, 0}, {0, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(zero.Cos(), 1);
    EXPECT_FLOAT_EQ(zero.Angle(), 0);
    EXPECT_FLOAT_EQ(Length3D(TRay3D({0, 5, 0}, {}, true).Direction), 5);
    EXPECT_FLOAT_EQ(Length3D(TRay3D({0, 5, 0}, {}).Direction), 1);

    D3DMATRIX a, b, c;
    SetAxisRotationMatrix(a, {0, 0, 2}, Geometry2D::TAngle(Pi / 2));
    SetAxisRotationMatrix(b, {0, 0, 1}, Geometry2D::TAngle(Pi / 2));
    SetAxisRotationMatrix(c, {0, 0, 1}, Pi / 2); // the engine's own rotation turns the same way
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ((&a._11)[i], (&b._11)[i]);
        EXPECT_NEAR((&a._11)[i], (&c._11)[i], 1e-6f);
    }
}

TEST(Binds3D, BoxesStopAtEachOther)
{
    struct {
        const char *Case;
        float Gap; // between the fixed box's +x face and the moving box's -x face
        float Correction;
    } const cases[] = {
        {"1 mm apart", 0.001f, 0},
        {"touching", 0.0f, 0},
        {"1 mm in", -0.001f, 0.001f},
        {"10 cm in", -0.1f, 0.1f},
    };
    for (const auto &c : cases) {
        TBinds3D set;
        AddBox(set, 1, {0, 0, 0}, {0.6f, 0.8f, 0.5f}, 1);
        AddBox(set, 2, {0.6f + c.Gap, 0, 0}, {1.2f + c.Gap, 0.8f, 0.5f}, 2);
        const D3DVECTOR shift = set.GetCorrection(0, 0);
        EXPECT_NEAR(shift.x, c.Correction, 1e-6f) << c.Case;
        EXPECT_NEAR(shift.y, 0, 1e-6f) << c.Case;
        EXPECT_NEAR(shift.z, 0, 1e-6f) << c.Case;
    }
}

TEST(Binds3D, ContactsNeedOverlappingSlabsAndRectangles)
{
    TBind3D a, b;
    TBinds3D set;
    // Equal slabs do not overlap.
    TBind3D *fixed = set.Add(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1, 1, 0);
    TBind3D *moving = set.Add(2, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, 1, 1, 2, 0);
    float d;
    EXPECT_FALSE(TBind3D::IsFacing(*moving, *fixed, d));
    // A plus-sign crossing, no corner of one inside the other.
    TBinds3D plus;
    TBind3D *bar = plus.Add(1, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1.5f, -0.5f, 0}, 1, 1, 1, 0);
    TBind3D *post = plus.Add(2, {1, 0, 0}, {0, 3, 0}, {0, 0, -1}, {-0.5f, -1.5f, 0.5f}, 1, 1, 2, 0);
    EXPECT_FALSE(TBind3D::IsFacing(*post, *bar, d));
    EXPECT_TRUE(plus.Contacts().empty() || plus.GetCorrection(0, 0).z == 0);
    // A band 0.5 mm wide takes points only within the tolerance beyond it.
    TBind3D *thin = set.Add(1, {1, 0, 0}, {0, -0.0005f, 0}, {0, 0, 1}, {0, 0, 0}, 0, 2, -1, 0);
    EXPECT_NEAR(thin->LengthV, 0.0005f, 1e-9f);
    EXPECT_TRUE(thin->Within({0.5f, -0.0009f, 0}));
    EXPECT_TRUE(thin->Within({0.5f, 0.0004f, 0}));
    EXPECT_FALSE(thin->Within({0.5f, -0.0011f, 0}));
    EXPECT_FALSE(thin->Within({0.5f, 0.0006f, 0}));
    // A list other than 1 or 2 adds nothing but forgets the connections.
    set.GetCorrection(0, 0);
    EXPECT_EQ(set.Add(3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(set.Fixed().size(), 2u);
}

TEST(Binds3D, CornerWallsCombineAndOneOwnerDoesNot)
{
    // A box pushed 1 cm into two walls of a corner (keys 0): both corrections add.
    TBinds3D corner;
    corner.Add(1, {0, 0, 2}, {0, 2, 0}, {1, 0, 0}, {0, 0, 0}, 0.1f, TBind3D::KindWall, 0, 0);   // x = 0 wall, inner normal +x
    corner.Add(1, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0.1f, TBind3D::KindWall, 0, 0);   // z = 0 wall, inner normal +z
    // Moving faces facing them, -x and -z faces of a box from (-0.01, 0, -0.01).
    corner.Add(2, {0, 0.5f, 0}, {0, 0, 0.5f}, {1, 0, 0}, {-0.01f, 0, -0.01f}, 0.5f, 1, 5, 0);
    corner.Add(2, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {-0.01f, 0, -0.01f}, 0.5f, 1, 5, 0);
    // The walls' normals point into the wall (-x side and -z side): re-add them facing the box.
    TBinds3D walls;
    walls.Add(1, {0, 0, 2}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 0}, 0.1f, TBind3D::KindWall, 0, 0);
    walls.Add(1, {0, 2, 0}, {2, 0, 0}, {0, 0, -1}, {0, 0, 0}, 0.1f, TBind3D::KindWall, 0, 0);
    walls.Add(2, {0, 0.5f, 0}, {0, 0, 0.5f}, {1, 0, 0}, {-0.01f, 0, -0.01f}, 0.5f, 1, 5, 0);
    walls.Add(2, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {-0.01f, 0, -0.01f}, 0.5f, 1, 5, 0);
    D3DVECTOR shift = walls.GetCorrection(0, 0);
    EXPECT_NEAR(shift.x, 0.01f, 1e-6f);
    EXPECT_NEAR(shift.z, 0.01f, 1e-6f);

    // The same two faces owned by one object (key 7): only the nearer one is used.
    TBinds3D one;
    one.Add(1, {0, 0, 2}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 0}, 0.1f, 1, 7, 0);
    one.Add(1, {0, 2, 0}, {2, 0, 0}, {0, 0, -1}, {0, 0, 0}, 0.1f, 1, 7, 0);
    one.Add(2, {0, 0.5f, 0}, {0, 0, 0.5f}, {1, 0, 0}, {-0.01f, 0, -0.02f}, 0.5f, 1, 5, 0);
    one.Add(2, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {-0.01f, 0, -0.02f}, 0.5f, 1, 5, 0);
    shift = one.GetCorrection(0, 0);
    EXPECT_NEAR(shift.x, 0.01f, 1e-6f);
    EXPECT_NEAR(shift.z, 0, 1e-6f);
}

TEST(Binds3D, AlignMatrixLaysTheFlaggedFaceFlatOnTheWall)
{
    // A box turned 10 degrees about y crosses the wall at z = 0 with its flagged +z face.
    TBinds3D set;
    AddWall(set, -2, 2);
    const float a = 10 * Pi / 180;
    const D3DVECTOR x{std::cos(a) * 0.6f, 0, -std::sin(a) * 0.6f}, y{0, 0.8f, 0}, z{std::sin(a) * 0.5f, 0, std::cos(a) * 0.5f};
    const D3DVECTOR mn{0, 0, -0.45f};
    const D3DVECTOR mx = Add3D(Add3D(Add3D(mn, x), y), z);
    // The +z face: origin at the max corner, inward normal -z'.
    const D3DVECTOR nz = Scale3D(z, -1 / 0.5f);
    set.Add(2, Scale3D(y, -1), Scale3D(x, -1), nz, mx, 0.5f, 1, 3, 1);
    D3DMATRIX m;
    ASSERT_TRUE(set.GetAlignMatrix(m, 0, 0));
    // Turned back: the face's four corners lie on the wall plane z = 0.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Apply(m, set.Moving()[0]->Corners[i]).z, 0, 1e-4f) << i;

    // Already parallel: no matrix, but the contact still corrects.
    TBinds3D parallel;
    AddWall(parallel, -2, 2);
    parallel.Add(2, {0, -0.8f, 0}, {-0.6f, 0, 0}, {0, 0, -1}, {0.6f, 0.8f, 0.01f}, 0.5f, 1, 3, 1);
    ASSERT_FALSE(parallel.GetAlignMatrix(m, 0, 0));
    EXPECT_FLOAT_EQ(m._41, 0);
    EXPECT_NEAR(parallel.GetCorrection(0, 0).z, -0.01f, 1e-6f);
}

TEST(Binds3D, PickByRayTakesTheNearestInFront)
{
    TBinds3D set;
    set.Add(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 2}, 0.1f, 1, 1, 0);
    set.Add(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, 0.1f, 4, 0, 1);
    set.Add(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, 0.1f, 1, 2, 0); // behind
    set.Add(1, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.5f, 0, 0}, 0.1f, 1, 3, 0); // parallel to the ray
    D3DVECTOR hit;
    TBind3D *found;
    ASSERT_TRUE(set.PickByRay(hit, found, TRay3D({0, 0, 1}, {0.5f, 0.5f, 0}), 1, 0));
    EXPECT_EQ(found, set.Fixed()[1].get());
    EXPECT_FLOAT_EQ(hit.z, 1);
    ASSERT_TRUE(set.PickByRay(hit, found, TRay3D({0, 0, 1}, {0.5f, 0.5f, 0}), 1, TBind3D::KindFace));
    EXPECT_EQ(found, set.Fixed()[0].get());
    EXPECT_FALSE(set.PickByRay(hit, found, TRay3D({0, 0, 1}, {0.5f, 0.5f, 0}), 2, 0));
    EXPECT_EQ(found, nullptr);
}

TEST(Frustum, BoxesAgainstTheViewVolume)
{
    D3DMATRIX view, projection, both;
    ASSERT_EQ(BuildViewMatrix(view, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}), S_OK);
    ASSERT_EQ(BuildProjectionMatrix(projection, Pi / 2, 1, 0.1f, 100), S_OK);
    MultiplyMatrix(both, view, projection);
    TFrustum f;
    f.Extract(both);
    struct {
        const char *Case;
        D3DVECTOR Min, Max;
        bool Visible;
    } const cases[] = {
        {"inside", {-1, -1, -1}, {1, 1, 1}, true},
        {"straddles the left plane", {-8, -1, -1}, {-4, 1, 1}, true},
        {"behind the camera", {-1, -1, -9}, {1, 1, -6}, false},
        {"far to the right", {20, -1, -1}, {21, 1, 1}, false},
        {"a point inside", {0, 0, 0}, {0, 0, 0}, true},
        {"a point outside", {0, 9, 0}, {0, 9, 0}, false},
    };
    for (const auto &c : cases) EXPECT_EQ(f.IntersectsBox(c.Min, c.Max), c.Visible) << c.Case;
}
