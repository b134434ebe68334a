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

TEST(TextMesh, NothingToBuild)
{
    EXPECT_FALSE(BuildTextMesh({}, TextLayout()));
    EXPECT_FALSE(BuildTextMesh({{}, {}}, TextLayout()));
    const VECTOR_FPOINT face = {{0, 0}, {1, 0}, {0.5f, 0}, {0.0005f, 0.0005f}};
    EXPECT_EQ(FindVertexIndex(1, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 1);
    EXPECT_EQ(FindVertexIndex(3, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 0);  // within 0.001 of the first
    EXPECT_EQ(FindVertexIndex(2, face, {{0, 0}, {1, 0}, {1, 0}, {0, 0}}), 0);  // none: the first
}
