// The tracer's value types, bounding spheres, its random sequence and blends, and materials
// evaluated per wavelength.
#include "raytracer/RtMaterial.h"
#include "raytracer/RtShared.h"
#include "raytracer/RtTypes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

namespace rt_base_test {

// Compares each component on its own, so a failure names the axis. A NaN fails here whatever is
// wanted, so tests that expect one must use std::isnan.
void ExpectNear(Vector3 v, Vector3 want, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, want.x, eps);
    EXPECT_NEAR(v.y, want.y, eps);
    EXPECT_NEAR(v.z, want.z, eps);
}

// Gives each geometry function the least possible answer so that a Surface can be made at all; the
// tests use it to look at the base's own flags and transforms. The -1 is also what
// BoundSphere::Intersect returns for a miss.
class Dummy : public Surface {
public:
    float Intersect(Vector3, Vector3, TTraceState &) override { return -1; }
    Vector3 SamplePoint(TTraceState &) override { return {}; }
    Vector3 PointAt(float, float) override { return {}; }
    Vector3 NormalAt(float, float) override { return {}; }
    Vector3 NormalAtPoint(Vector3) override { return {}; }
    void CountElements(int &, int &) override {}
    void ExtendBounds(Vector3 &, Vector3 &) override {}
    float IntersectBound(Vector3, Vector3, TTraceState &) override { return -1; }
};

// Code that makes a surface must turn shadows on itself, both casting and receiving, while
// lightShadows has to be turned off where a lamp should throw none. A new surface's transform
// leaves points where they are.
TEST(RtBase, SurfaceDefaultsDifferFromThePrimitiveBase)
{
    Dummy s;
    EXPECT_EQ(s.visible, 1);
    EXPECT_FALSE(s.castsShadows);
    EXPECT_FALSE(s.receivesShadows);
    EXPECT_FALSE(s.isLight);
    EXPECT_TRUE(s.lightShadows);
    ExpectNear(s.toWorld.Point({1, 2, 3}), {1, 2, 3});
}

// The point (1, 0, 0) is first moved to (3, -3, 0.5), then scaled to (6, -12, -0.25). With the
// scale applied first, x would come out as 1 x 2 + 2 = 4. Every change to toWorld must be matched
// in toObject, or rays and surfaces would no longer agree on where an object is.
TEST(RtBase, TranslateThenScaleAppliesTheOldTransformFirstAndToObjectInvertsIt)
{
    const float dx = 2, dy = -3, dz = 0.5f, sx = 2, sy = 4, sz = -0.5f;
    Dummy s;
    s.Translate(dx, dy, dz);
    s.Scale(sx, sy, sz);
    const Vector3 w = s.toWorld.Point({1, 0, 0});
    ExpectNear(w, {sx * (1 + dx), sy * dy, sz * dz});
    ExpectNear(s.toObject.Point(w), {1, 0, 0});
    // The wider tolerance allows for float rounding, as this point travels through (4.5, -40,
    // -1.75) and back.
    ExpectNear(s.toObject.Point(s.toWorld.Point({0.25f, -7, 3})), {0.25f, -7, 3}, 1e-4f);
    // A direction ignores the move.
    ExpectNear(s.toWorld.Direction({0, 1, 0}), {0, sy, 0});
}

// A zero vector has no direction, and dividing it by its length would give NaN in each component.
TEST(RtBase, NormalizedZeroIsZero)
{
    ExpectNear(Normalized({0, 0, 0}), {0, 0, 0});
    ExpectNear(Normalized({0, 3, 4}), {0, 0.6f, 0.8f});
}

// A point on the border leaves the box as it was, and one outside moves only the sides it passes.
// A NaN replaces the minimum; a plain "less than" test would have kept the old -1.
TEST(RtBase, GrowBoxKeepsEqualPointsAndTakesNaNAsAMinimum)
{
    Vector3 min{0, 0, 0}, max{1, 1, 1};
    GrowBox(min, max, 0, 1, 0.5f);
    ExpectNear(min, {0, 0, 0});
    ExpectNear(max, {1, 1, 1});
    GrowBox(min, max, -1, 2, 0.5f);
    ExpectNear(min, {-1, 0, 0});
    ExpectNear(max, {1, 2, 1});
    GrowBox(min, max, NAN, 0, 0);
    EXPECT_TRUE(std::isnan(min.x));
}

// The sphere has radius 2 and covers z from 8 to 12. From z = 0 the near side is 8 away; from z =
// 9, inside it, the near side lies behind and the far one is 3 ahead. The ray from x = 3 passes 3
// from the centre, more than the radius.
TEST(RtBase, BoundSphereTest)
{
    BoundSphere b;
    b.centre = {0, 0, 10};
    b.radiusSquared = 4;
    // A distance of NAN means that only Test is checked for that ray.
    struct Case { Vector3 o, d; bool hit; float distance; } cases[] = {
        {{0, 0, 10}, {1, 0, 0}, true, NAN},     // origin at the centre
        {{0, 0, 0}, {0, 0, 1}, true, 8},        // ahead: the near root
        {{0, 0, 20}, {0, 0, 1}, false, NAN},    // wholly behind an outside origin
        {{3, 0, 0}, {0, 0, 1}, false, -1},      // the line passes beside
    };
    for (const Case &c : cases) {
        EXPECT_EQ(b.Test(c.o, c.d), c.hit) << c.o.x << " " << c.o.z;
        if (!std::isnan(c.distance)) {
            EXPECT_FLOAT_EQ(b.Intersect(c.o, c.d), c.distance);
        }
    }
    // Inside off the centre: the far root ahead.
    EXPECT_FLOAT_EQ(b.Intersect({0, 0, 9}, {0, 0, 1}), 3);
}

// The caller holds the state, and each number returned becomes the next state. The fixed values
// hold only while nothing else feeds the sequence.
TEST(RtShared, NextRandomSequenceFromZero)
{
    float state = 0;
    EXPECT_FLOAT_EQ(NextRandom(state), 0.37353516f);
    EXPECT_FLOAT_EQ(state, 0.37353516f);
    EXPECT_FLOAT_EQ(NextRandom(state), 0.36785889f);
    EXPECT_FLOAT_EQ(NextRandom(state), 0.78967285f);
}

// The two fractions are the weight of the first corner, not the distance from it: (1, 1) gives the
// first value, (1, 0) the second, (0, 1) the third and (0, 0) the fourth. Passing the fractions
// the other way round would mirror the blend.
TEST(RtShared, BilinearBlendCorners)
{
    EXPECT_FLOAT_EQ(BilinearBlend(1, 1, 2, 3, 4, 5), 2);
    EXPECT_FLOAT_EQ(BilinearBlend(0, 0, 2, 3, 4, 5), 5);
    EXPECT_FLOAT_EQ(BilinearBlend(1, 0, 2, 3, 4, 5), 3);
    EXPECT_FLOAT_EQ(BilinearBlend(0, 1, 2, 3, 4, 5), 4);
    EXPECT_FLOAT_EQ(BilinearBlend(0.5f, 0.5f, 0, 0, 1, 1), 0.5f);
}

TEST(RtShared, BitmapToPixelRowsHoldsRedHighAndBlueLow)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    const auto map = BitmapToPixelRows(image);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 2);
    EXPECT_EQ(map->height, 1);
    // qRgb sets the alpha byte to 255, yet the stored pixel has zero there.
    EXPECT_EQ(map->Pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(map->Pixel(1, 0), 0x000000FFu);
    // An image without rows gives no map, so callers must test the result before using it.
    EXPECT_FALSE(BitmapToPixelRows(QImage(3, 0, QImage::Format_RGB32)));
}

TEST(RtMaterial, SpectralValueBands)
{
    for (float l : {410.0f, 450.0f, 500.0f, 530.25f, 600.0f, 660.0f})
        EXPECT_FLOAT_EQ(SpectralValue(1, 1, 1, l), 1) << l;
    // White rises from 0 at 380 to 1 at 410 and falls from 1 at 660 to 0 at 780. So red 0.3 at 700
    // gives 0.3 x 80 / 120 = 0.2. Blue is down to a third at 520 and gone just above 530, where
    // white must still add up to 1.
    struct Case { float r, g, b, l, want; } cases[] = {
        {1, 1, 1, 380, 0}, {1, 1, 1, 395, 0.5f}, {1, 1, 1, 720, 0.5f}, {1, 1, 1, 780, 0},
        {0, 0, 1, 520, 1.0f / 3}, {0, 0, 1, 530.25f, 0}, {0, 0, 1, 530.5f, 0},
        {1, 0, 0, 440, 0.5f}, {0, 1, 0, 485, 0.5f}, {1, 0, 0, 560, 0.5f}, {0, 1, 0, 625, 0.5f},
        {0.3f, 0, 0, 700, 0.2f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(SpectralValue(c.r, c.g, c.b, c.l), c.want, 1e-6f) << c.l;
}

// Negative values wrap upwards, less a millionth: -1 gives 0.999999 and not 1, which would already
// point past the last texel.
TEST(RtMaterial, FractionalPart)
{
    EXPECT_FLOAT_EQ(FractionalPart(1.0f), 0);
    EXPECT_FLOAT_EQ(FractionalPart(2.25f), 0.25f);
    EXPECT_NEAR(FractionalPart(-0.25f), 0.749999f, 1e-6f);
    EXPECT_NEAR(FractionalPart(-1.0f), 0.999999f, 1e-6f);
}

TEST(RtMaterial, FresnelAndRefraction)
{
    // At right angles the share is (0.5 / 2.5) squared, 0.04, from either side of the surface.
    // From 1.5 into 1 at a cosine of 0.5 the sine would be 1.5 x 0.866 = 1.3, above 1, so all
    // light is reflected. Nearly equal indices reflect nothing.
    EXPECT_NEAR(FresnelReflectance(1, 1.5f, 1), 0.04f, 1e-6f);
    EXPECT_NEAR(FresnelReflectance(1, 1.5f, -1), 0.04f, 1e-6f);
    EXPECT_FLOAT_EQ(FresnelReflectance(1.5f, 1, 0.5f), 1);
    EXPECT_FLOAT_EQ(FresnelReflectance(1.3f, 1.3005f, 0.5f), 0);
    // 45 degrees into glass, by the two polarisations.
    const double t = M_PI / 4, p = std::asin(std::sin(t) / 1.5);
    const double want = (std::pow(std::sin(t - p) / std::sin(t + p), 2) + std::pow(std::tan(t - p) / std::tan(t + p), 2)) / 2;
    EXPECT_NEAR(FresnelReflectance(1, 1.5f, float(std::cos(t))), want, 1e-6);

    Material m;
    EXPECT_FLOAT_EQ(m.RefractionIndexAt(400), 1);
    m.ior_base = 1.5f;
    m.dispersion = 10;
    m.dispersionPole = 300;
    // 1.5 + 10 / (400 - 300) = 1.6.
    EXPECT_FLOAT_EQ(m.RefractionIndexAt(400), 1.6f);
}

TEST(RtMaterial, Transmittance)
{
    Material m;
    for (float length : {0.0f, 1.0f, 100.0f})
        EXPECT_FLOAT_EQ(m.TransmittanceAt(500, length), 1);
    // A negative second component marks a single grey value in the first. Half is lost per unit,
    // so length 2 leaves 0.5 x 0.5; with an absorption length of 2 the same path counts as one
    // unit.
    m.absorption = {0.5f, -1, -1};
    EXPECT_FLOAT_EQ(m.TransmittanceAt(500, 2), 0.25f);
    m.absorptionLength = 2;
    EXPECT_FLOAT_EQ(m.TransmittanceAt(500, 2), 0.5f);
    m.absorption = {1, 1, 1};  // a colour: all absorbed where the spectrum is 1
    EXPECT_FLOAT_EQ(m.TransmittanceAt(500, 1), 0);
}

// The diffuse part is what the mirror leaves, 1 - 0.5; taking the share twice would give 0.25. A
// first component of -1 means no diffuse colour at all.
TEST(RtMaterial, DiffuseTakesTheMirrorShareOnceAndReadsGreyAsGrey)
{
    HitRecord hit;
    Material plain;
    plain.diffuse = {1, 1, 1};
    plain.mirrored = 0.5f;
    EXPECT_FLOAT_EQ(plain.DiffuseAt(500, hit, 0), 0.5f);
    plain.mirrored = 1;
    EXPECT_FLOAT_EQ(plain.DiffuseAt(500, hit, 0), 0);
    Material grey;
    grey.diffuse = {0.6f, -1, 0};
    EXPECT_FLOAT_EQ(grey.DiffuseAt(400, hit, 0), 0.6f);
    Material none;
    none.diffuse = {-1, 0, 0};
    EXPECT_FLOAT_EQ(none.DiffuseAt(500, hit, 0), 0);

    // A 2 x 2 picture: top row white and red, bottom row green and black.
    Material textured;
    textured.diffuse = {1, 1, 1};
    textured.mirrored = 0.5f;
    textured.picture = std::make_unique<TexMap>();
    textured.picture->width = textured.picture->height = 2;
    // Rows are stored from the top, so the green texel at index 2 is the bottom left one.
    textured.picture->pixels = {0x00FFFFFF, 0x00FF0000, 0x0000FF00, 0};
    hit.texU = 0.25f;
    hit.texV = 0.25f;  // texV runs up from the bottom: the green texel
    EXPECT_FLOAT_EQ(textured.DiffuseAt(550, hit, 0), 0.5f);
    hit.texU = 0.75f;  // black
    EXPECT_FLOAT_EQ(textured.DiffuseAt(550, hit, 0), 0);
    hit.texV = 0.75f;  // red
    EXPECT_FLOAT_EQ(textured.DiffuseAt(620, hit, 0), 0.5f);
    hit.texU = 0.25f;  // white; a grey diffuse tints by its value, not as a colour
    textured.diffuse = {0.4f, -1, 0};
    EXPECT_FLOAT_EQ(textured.DiffuseAt(450, hit, 0), 0.4f * 0.5f);

    // A covering texture layer wins over everything else.
    hit.layerColor[0] = 0;
    // The layer is pure green with full cover in the fourth value. Neither the white texel nor the
    // 0.4 tint counts any more, which together would give 0.2, but the mirror still takes its
    // half.
    hit.layerColor[1] = 1;
    hit.layerColor[2] = 0;
    hit.layerColor[3] = 1;
    EXPECT_FLOAT_EQ(textured.DiffuseAt(550, hit, 0), 0.5f);
}

TEST(RtMaterial, PictureLoadingAndClipNames)
{
    // "-1" is the text a texture lookup gives for a file it did not find, so it must load as no
    // picture.
    EXPECT_FALSE(LoadTexturePixels(QStringLiteral("-1")));
    EXPECT_FALSE(LoadTexturePixels(QString()));
    EXPECT_FALSE(LoadTexturePixels(QStringLiteral("/nonexistent/x.bmp")));
    EXPECT_TRUE(IsAviFileName(QStringLiteral("Clip.AVI")));
    EXPECT_TRUE(IsAviFileName(QStringLiteral("a.avi")));
    EXPECT_FALSE(IsAviFileName(QStringLiteral("avi")));
    EXPECT_FALSE(IsAviFileName(QStringLiteral(".avi").left(3)));
    EXPECT_FALSE(IsAviFileName(QStringLiteral("clip.avi.bmp")));
}

}  // namespace rt_base_test
