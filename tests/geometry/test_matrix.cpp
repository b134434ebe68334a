/*
 * Pins down the matrix helpers, which act on row vectors: moving points and rays, products,
 * inverses, view, projection, rotation and reflection. The cases build a matrix from the identity
 * or a setter, run it through the function under test and compare with values worked out by hand
 * or with a second route to the same matrix. Refused input must return a failure code, and several
 * cases fill the output with 7 beforehand to see that a refusal leaves it alone.
 */
#include "geometry/D3DMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {
// EXPECT_NEAR does not stop at the first difference, so one call reports every element that is
// off, with its row and column. A tolerance of 0 asks for equal values.
void ExpectMatrix(const D3DMATRIX &a, const D3DMATRIX &b, float tol)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol) << i << "," << j;
}
}

TEST(Matrix, TransformPointRefusesSmallWeights)
{
    D3DMATRIX m = IdentityMatrix();
    m._41 = 10;
    m._42 = 20;
    m._43 = 30;
    D3DVECTOR v;
    ASSERT_EQ(TransformPoint(v, {1, 2, 3}, m), S_OK);
    EXPECT_EQ(v.x, 11);
    EXPECT_EQ(v.z, 33);

    // With an identity matrix and the point at the origin the weight is just _44, so the table
    // brackets the limit: 9e-6 is refused with either sign, 1.1e-5 passes. NaN must be refused
    // too, although it fails every ordered comparison.
    const struct {
        float w;
        bool ok;
    } weights[] = {{0, false}, {9e-6f, false}, {-9e-6f, false}, {1.1e-5f, true}, {std::nanf(""), false}};
    for (const auto &c : weights) {
        D3DMATRIX p = IdentityMatrix();
        p._44 = c.w;
        D3DVECTOR out{7, 7, 7};
        EXPECT_EQ(Succeeded(TransformPoint(out, {0, 0, 0}, p)), c.ok) << c.w;
        if (!c.ok) {
            EXPECT_EQ(out.x, 7);
        }
    }

    // A point on the camera plane of a perspective matrix has w = 0.
    D3DMATRIX proj;
    ASSERT_EQ(BuildProjectionMatrix(proj, 1.0f, 1.0f, 1.0f, 100.0f), S_OK);
    D3DVECTOR out{7, 7, 7};
    EXPECT_EQ(TransformPoint(out, {1, 1, 0}, proj), E_INVALIDARG);
    EXPECT_EQ(out.y, 7);

    // The point moves by the translation, 1 + 10 = 11, while the direction must ignore it and stay
    // (0, 1, 0).
    D3DPOINTDIR ray{{1, 0, 0}, {0, 1, 0}}, moved;
    ASSERT_EQ(TransformPointAndDirection(moved, ray, m), S_OK);
    EXPECT_EQ(moved.point.x, 11);
    EXPECT_EQ(moved.direction.x, 0);
    EXPECT_EQ(moved.direction.y, 1);
}

// Callers map a vector in place (bounds, hit tests, gizmo axes, mirror planes): a turn must give
// the same point whether the result is the operand or not, also through the point-and-direction
// form.
TEST(Matrix, TransformPointMayWriteIntoItsOperand)
{
    // An eighth of a turn about x mixes y and z, so a new y written before the old one was read
    // for z would change the result.
    D3DMATRIX turn;
    SetRotateXMatrix(turn, float(std::numbers::pi / 4));
    turn._41 = 1;
    const D3DVECTOR p{0.5f, 2, -3};
    D3DVECTOR apart, inPlace = p;
    ASSERT_EQ(TransformPoint(apart, p, turn), S_OK);
    ASSERT_EQ(TransformPoint(inPlace, inPlace, turn), S_OK);
    EXPECT_EQ(inPlace.x, apart.x);
    EXPECT_EQ(inPlace.y, apart.y);
    EXPECT_EQ(inPlace.z, apart.z);
    D3DPOINTDIR plane{{0, 0, -1}, {0, 0, -1}}, moved;
    ASSERT_EQ(TransformPointAndDirection(moved, plane, turn), S_OK);
    ASSERT_EQ(TransformPointAndDirection(plane, plane, turn), S_OK);
    EXPECT_EQ(plane.point.y, moved.point.y);
    EXPECT_EQ(plane.direction.y, moved.direction.y);
    EXPECT_EQ(plane.direction.z, moved.direction.z);
    // The squared length shows a half-updated direction: (0, 0, -1) turns into (0, 0.707, -0.707),
    // but computing z from the new y would give about -0.207 and a squared length near 0.54.
    EXPECT_NEAR(plane.direction.y * plane.direction.y + plane.direction.z * plane.direction.z, 1, 1e-6);
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst)
{
    // The two orders give different points: turning (1, 0, 0) first and shifting then gives (5, 1,
    // 0), shifting first would give (0, 6, 0).
    D3DMATRIX rotate, shift = TranslationMatrix({5, 0, 0}), both;
    SetRotateZMatrix(rotate, float(std::numbers::pi / 2));
    MultiplyMatrix(both, rotate, shift);
    D3DVECTOR v;
    ASSERT_EQ(TransformPoint(v, {1, 0, 0}, both), S_OK);
    EXPECT_NEAR(v.x, 5, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    // The result may be one of the operands.
    MultiplyMatrix(rotate, rotate, shift);
    ExpectMatrix(rotate, both, 0);
}

TEST(Matrix, InverseOfAffineMatrices)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2, 2);
    for (int k = 0; k < 50; ++k) {
        D3DMATRIX m = IdentityMatrix(), inv, product;
        D3DMATRIX r;
        SetAxisRotationMatrix(r, {u(rng), u(rng), u(rng)}, u(rng));
        // Scaling the columns by 1.5, 2.5 and 3.5 spoils the orthogonality of the rotation, so
        // merely transposing the linear part would not pass as its inverse.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m(i, j) = r(i, j) * (j + 1.5f);
        m._41 = u(rng) * 100;
        m._42 = u(rng) * 100;
        m._43 = u(rng) * 100;
        ASSERT_EQ(InvertMatrix(inv, m), S_OK);
        MultiplyMatrix(product, m, inv);
        ExpectMatrix(product, IdentityMatrix(), 2e-4f);
    }

    D3DMATRIX inv = IdentityMatrix(), m = IdentityMatrix();
    // The corner element may differ slightly from 1 and the matrix still counts as affine.
    m._44 = 1.0009f;
    EXPECT_EQ(InvertMatrix(inv, m), S_OK);

    D3DMATRIX proj;
    ASSERT_EQ(BuildProjectionMatrix(proj, 1.0f, 1.0f, 1.0f, 100.0f), S_OK);
    // A projection has _34 = 1, so its last column is not that of an affine matrix.
    EXPECT_EQ(InvertMatrix(inv, proj), E_INVALIDARG);

    // Singular and nearly singular linear parts are refused, the output stays as it was.
    D3DMATRIX flat = IdentityMatrix();
    flat._33 = 0;
    D3DMATRIX dependent = IdentityMatrix();
    // The determinant here is 1e-8, yet that of the accepted tiny matrix below is only 1e-9. A
    // fixed limit on the determinant could not tell the two apart; the rows' lengths have to count
    // as well.
    dependent._21 = 1;
    dependent._22 = 1e-8f;
    D3DMATRIX tiny = IdentityMatrix();
    tiny._11 = tiny._22 = tiny._33 = 1e-3f; // small but well conditioned: fine
    for (const D3DMATRIX &bad : {flat, dependent}) {
        D3DMATRIX out = TranslationMatrix({7, 7, 7});
        EXPECT_EQ(InvertMatrix(out, bad), E_INVALIDARG);
        EXPECT_EQ(out._41, 7);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite((&out._11)[i]));
    }
    ASSERT_EQ(InvertMatrix(inv, tiny), S_OK);
    EXPECT_NEAR(inv._11, 1000, 1e-2);
}

TEST(Matrix, ViewAndProjection)
{
    D3DMATRIX view;
    ASSERT_EQ(BuildViewMatrix(view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0}), S_OK);
    D3DVECTOR v;
    ASSERT_EQ(TransformPoint(v, {0, 0, 0}, view), S_OK);
    // The eye stands at z = -10 and looks towards +z, so the origin lies at depth +10 in view
    // space.
    EXPECT_NEAR(v.z, 10, 1e-5);
    // Up along the view direction: falls back to the z axis.
    EXPECT_EQ(BuildViewMatrix(view, {0, 0, 0}, {0, 5, 0}, {0, 1, 0}), S_OK);
    EXPECT_EQ(BuildViewMatrix(view, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}), E_INVALIDARG);

    D3DMATRIX proj;
    // Near and far planes only 0.005 apart are refused, and so is a field angle of 0.01 in the
    // next call.
    EXPECT_EQ(BuildProjectionMatrix(proj, 1.0f, 1.0f, 1.0f, 1.005f), E_INVALIDARG);
    EXPECT_EQ(BuildProjectionMatrix(proj, 0.01f, 1.0f, 1.0f, 100.0f), E_INVALIDARG);
    ASSERT_EQ(BuildProjectionMatrix(proj, float(std::numbers::pi / 2), 1.0f, 1.0f, 100.0f), S_OK);
    // The scale is the cotangent of half the field angle, which is 1 for a right angle.
    EXPECT_NEAR(proj._11, 1, 1e-6);
    EXPECT_EQ(proj._34, 1);
}

TEST(Matrix, RotationsAndReflection)
{
    const float quarter = float(std::numbers::pi / 2);
    // Each turn carries one axis onto the next, y to z, z to x and x to y. A transposed matrix
    // would land on the negative axis, so the table fixes the sense of rotation.
    const struct {
        void (*set)(D3DMATRIX &, float);
        D3DVECTOR in, out;
    } cases[] = {{SetRotateXMatrix, {0, 1, 0}, {0, 0, 1}},
                 {SetRotateYMatrix, {0, 0, 1}, {1, 0, 0}},
                 {SetRotateZMatrix, {1, 0, 0}, {0, 1, 0}}};
    for (const auto &c : cases) {
        D3DMATRIX m;
        c.set(m, quarter);
        D3DVECTOR v;
        ASSERT_EQ(TransformPoint(v, c.in, m), S_OK);
        EXPECT_NEAR(v.x, c.out.x, 1e-6);
        EXPECT_NEAR(v.y, c.out.y, 1e-6);
        EXPECT_NEAR(v.z, c.out.z, 1e-6);
    }

    // The axis rotation is written for column vectors: with row vectors it turns the
    // other way than the single-axis rotations.
    D3DMATRIX axis, z;
    // The axis has length 3 but must give the same matrix as a unit axis.
    SetAxisRotationMatrix(axis, {0, 0, 3}, 0.7f);
    SetRotateZMatrix(z, -0.7f);
    ExpectMatrix(axis, z, 1e-6f);
    SetAxisRotationMatrix(axis, {0, 0, 0}, 0.7f); // only the cosine diagonal remains
    EXPECT_NEAR(axis._11, std::cos(0.7f), 1e-6);
    EXPECT_EQ(axis._12, 0);

    D3DMATRIX mirror;
    // The plane is z = 2 with its normal along z, so z = 5 maps to 2 * 2 - 5 = -1 and x stays.
    const D3DPOINTDIR plane{{0, 0, 2}, {0, 0, 1}};
    SetReflectionMatrix(mirror, plane);
    D3DVECTOR v;
    ASSERT_EQ(TransformPoint(v, {1, 1, 5}, mirror), S_OK);
    EXPECT_NEAR(v.z, -1, 1e-6);
    EXPECT_NEAR(v.x, 1, 1e-6);
}
