#include "ModellingMeshes.h"
#include "modelling/MeshCheck.h"
#include "modelling/TextMesh.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_text_mesh {

MyLetter Letter(unsigned char code)
{
    std::vector<MyLetter> letters;
    EXPECT_TRUE(BuildLetter({QStringLiteral("DejaVu Sans"), false, false}, code, 3, letters));
    return letters.empty() ? MyLetter() : letters[0];
}

// The box of vertices [from, to).
void Bounds(const Obj &part, int from, int to, ObjVertex &lo, ObjVertex &hi)
{
    lo.x = lo.y = lo.z = INFINITY;
    hi.x = hi.y = hi.z = -INFINITY;
    for (int i = from; i < to; ++i) {
        const ObjVertex v = part.vertices[i];
        lo.x = std::min(lo.x, v.x), lo.y = std::min(lo.y, v.y), lo.z = std::min(lo.z, v.z);
        hi.x = std::max(hi.x, v.x), hi.y = std::max(hi.y, v.y), hi.z = std::max(hi.z, v.z);
    }
}

}  // namespace test_text_mesh

using namespace test_text_mesh;

TEST(TextMesh, LettersSpacesAndKerningAlongTheLine)
{
    const MyLetter a = Letter('A'), b = Letter('B');
    TextLayout layout;
    layout.scale = 1.0f / 48;
    layout.thickness = 0.2f;
    layout.kerning = 0.1f;
    layout.click = {10, 20, 30};
    const std::optional<shkaf> text = BuildTextMesh({a, {}, b}, layout);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->NumFurn(), 0);
    const Obj &part = text->parts[0];
    size_t outlineA = 0;
    for (const VECTOR_FPOINT &c : a) outlineA += c.size() / 2;
    const int vertsA = static_cast<int>(2 * outlineA);
    ObjVertex loA, hiA, loB, hiB;
    Bounds(part, 0, vertsA, loA, hiA);
    Bounds(part, vertsA, part.VertexCount(), loB, hiB);
    // Camera along +z, up +y: the left, bottom, front corner lies at the click.
    EXPECT_FLOAT_EQ(loA.x, 10);
    EXPECT_FLOAT_EQ(loA.y, 20);
    EXPECT_FLOAT_EQ(loA.z, 30);
    EXPECT_FLOAT_EQ(hiA.z, 30.2f);
    // The space adds half the size (0.5), the kerning 0.1 more.
    EXPECT_NEAR(loB.x - hiA.x, 0.6, 1e-5);
    // Closed letters: every edge shared by two faces.
    EXPECT_EQ(ValidateClosedMesh(part), 0);
}

TEST(TextMesh, CameraFromAboveLaysTheTextFlat)
{
    TextLayout layout;
    layout.scale = 1.0f / 48;
    layout.thickness = 0.5f;
    layout.view = {0, -1, 0};
    layout.up = {0, 0, 1};
    const std::optional<shkaf> text = BuildTextMesh({Letter('I')}, layout);
    ASSERT_TRUE(text);
    ObjVertex lo, hi;
    const Obj &part = text->parts[0];
    Bounds(part, 0, part.VertexCount(), lo, hi);
    EXPECT_FLOAT_EQ(hi.y - lo.y, 0.5f);  // the depth points down
    EXPECT_GT(hi.z - lo.z, 0.5f);        // the height runs along +z
    // The front face (the first half of the vertices) looks up.
    EXPECT_FLOAT_EQ(part.vertices[0].y, 0.5f);
    // The back face rests at the clicked point's height.
    EXPECT_FLOAT_EQ(lo.y, layout.click.y);
}

TEST(TextMesh, CameraAlongMinusZRunsTheTextAlongMinusXWithItsRightBackCornerAtTheClick)
{
    const MyLetter a = Letter('A'), b = Letter('B');
    TextLayout layout;
    layout.scale = 1.0f / 48;
    layout.thickness = 0.2f;
    layout.kerning = 0.1f;
    layout.view = {0, 0, -1};
    layout.up = {0, 1, 0};
    layout.click = {1, 2, 3};
    const std::optional<shkaf> text = BuildTextMesh({a, b}, layout);
    ASSERT_TRUE(text);
    const Obj &part = text->parts[0];
    size_t outlineA = 0;
    for (const VECTOR_FPOINT &c : a) outlineA += c.size() / 2;
    const int vertsA = static_cast<int>(2 * outlineA);
    ObjVertex lo, hi, loA, hiA, loB, hiB;
    Bounds(part, 0, part.VertexCount(), lo, hi);
    Bounds(part, 0, vertsA, loA, hiA);
    Bounds(part, vertsA, part.VertexCount(), loB, hiB);
    // Read from the viewer at +z the text runs along -x: the second letter lies a kerning gap
    // further along -x.
    EXPECT_NEAR(loA.x - hiB.x, 0.1, 1e-5);
    // The smallest x (its right end), the lowest point and the back face (smallest z) meet at the click.
    EXPECT_FLOAT_EQ(lo.x, 1);
    EXPECT_FLOAT_EQ(lo.y, 2);
    EXPECT_FLOAT_EQ(lo.z, 3);
    EXPECT_FLOAT_EQ(hi.z, 3.2f);
    // The front face (the first half of each letter's vertices) looks at the viewer.
    EXPECT_FLOAT_EQ(part.vertices[0].z, 3.2f);
}

// A text clicked onto a surface stands out of it: the box's corner on a wall the camera looks
// at along +z would leave the letters inside the wall, so they move out along the wall's normal
// until their back face rests on it; on a floor seen from above, or a wall the corner already
// leaves the text in front of, nothing moves.
TEST(TextMesh, AClickOnASurfaceLeavesTheTextStandingOutOfIt)
{
    struct TCase {
        const char *name;
        TextPoint view, up, surface;
        TextPoint low, high;  // expected corners of the box, relative to the click
    };
    const TCase cases[] = {
        {"a wall faced along +z", {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, 0, -0.2f}, {NAN, NAN, 0}},
        {"a wall faced along -z", {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {NAN, NAN, 0.2f}},
        {"a floor seen from above", {0, -1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {NAN, 0.2f, NAN}},
        {"a point in space", {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {NAN, NAN, 0.2f}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout;
        layout.scale = 1.0f / 48;
        layout.thickness = 0.2f;
        layout.view = c.view;
        layout.up = c.up;
        layout.click = {1, 2, 3};
        layout.surface = c.surface;
        const std::optional<shkaf> text = BuildTextMesh({Letter('I')}, layout);
        ASSERT_TRUE(text);
        ObjVertex lo, hi;
        Bounds(text->parts[0], 0, text->parts[0].VertexCount(), lo, hi);
        EXPECT_NEAR(lo.x - 1, c.low.x, 1e-5);
        EXPECT_NEAR(lo.y - 2, c.low.y, 1e-5);
        EXPECT_NEAR(lo.z - 3, c.low.z, 1e-5);
        const float high[] = {hi.x - 1, hi.y - 2, hi.z - 3}, expected[] = {c.high.x, c.high.y, c.high.z};
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isnan(expected[axis])) { EXPECT_NEAR(high[axis], expected[axis], 1e-5) << axis; }
    }
}

// The text is a solid the views draw from outside: faces wound outwards as the engine culls
// them (positive volume), the front face looking at the viewer, the back face away from it and
// the side walls across the view, from every camera a view may have.
TEST(TextMesh, FacesAreWoundOutwardsFromEveryCamera)
{
    const MyLetter a = Letter('A'), b = Letter('B');
    const struct {
        const char *name;
        TextPoint view, up;
    } cameras[] = {{"front", {0, 0, 1}, {0, 1, 0}},  {"back", {0, 0, -1}, {0, 1, 0}}, {"from above", {0, -1, 0}, {0, 0, 1}},
                   {"side", {1, 0, 0}, {0, 1, 0}},   {"other side", {-1, 0, 0}, {0, 1, 0}},
                   {"slanted", {0.6f, -0.48f, 0.64f}, {0, 0.8f, 0.6f}}};
    for (const auto &c : cameras) {
        SCOPED_TRACE(c.name);
        TextLayout layout;
        layout.scale = 1.0f / 48;
        layout.thickness = 0.25f;
        layout.kerning = 0.1f;
        layout.view = c.view;
        layout.up = c.up;
        layout.click = {1, 2, 3};
        const std::optional<shkaf> text = BuildTextMesh({a, b}, layout);
        ASSERT_TRUE(text);
        const Obj &part = text->parts[0];
        EXPECT_EQ(ValidateClosedMesh(part), 0);
        EXPECT_GT(ModellingVolume(part), 0.01);
        // The depth of each face's corners along the view: 0 at the front, the thickness at the back.
        double nearest = INFINITY;
        for (const ObjVertex &v : part.vertices) nearest = std::min(nearest, double(v.x * c.view.x + v.y * c.view.y + v.z * c.view.z));
        int front = 0, back = 0, sides = 0;
        for (const ObjFace &f : part.faces) {
            const ObjVertex p = part.vertices[f.a], q = part.vertices[f.b], r = part.vertices[f.c];
            // Outwards for the engine: (r - p) x (q - p).
            const double ux = r.x - p.x, uy = r.y - p.y, uz = r.z - p.z, wx = q.x - p.x, wy = q.y - p.y, wz = q.z - p.z;
            const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length < 1e-9) continue;
            const double along = (nx * c.view.x + ny * c.view.y + nz * c.view.z) / length;
            const double depth = (p.x * c.view.x + p.y * c.view.y + p.z * c.view.z + q.x * c.view.x + q.y * c.view.y +
                                  q.z * c.view.z + r.x * c.view.x + r.y * c.view.y + r.z * c.view.z) / 3 - nearest;
            if (std::fabs(depth) < 1e-4) {
                ++front;
                EXPECT_LT(along, -0.999) << "a front face looks away from the viewer";
            } else if (std::fabs(depth - 0.25) < 1e-4) {
                ++back;
                EXPECT_GT(along, 0.999) << "a back face looks at the viewer";
            } else {
                ++sides;
                EXPECT_LT(std::fabs(along), 1e-3) << "a side wall is not across the view";
            }
        }
        EXPECT_EQ(front, back);
        EXPECT_GT(front, 0);
        EXPECT_GT(sides, 0);
    }
}

TEST(TextMesh, NothingToBuild)
{
    EXPECT_FALSE(BuildTextMesh({}, TextLayout()));
    EXPECT_FALSE(BuildTextMesh({{}, {}}, TextLayout()));
    const VECTOR_FPOINT face = {{0, 0}, {1, 0}, {0.5f, 0}, {0.0005f, 0.0005f}};
    EXPECT_EQ(FindVertexIndex(1, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 1);
    EXPECT_EQ(FindVertexIndex(3, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 0);  // within 0.001 of the first
    EXPECT_EQ(FindVertexIndex(2, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 0);  // none: the first
}
