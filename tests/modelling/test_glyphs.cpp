/*
 * Checks how TrueType outlines become letters built of closed contours, from single fixed-point
 * numbers and curve pieces up to whole glyphs. A contour is a flat list of points read in pairs,
 * the start of a segment and then its end; ExpectClosed verifies that form on the letters
 * BuildLetter gives. The font list and letter tests rely on DejaVu Sans being installed, since the
 * expected contour counts and heights are those of that face.
 */
#include "modelling/Glyphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_glyphs {

// Every contour is a closed chain of segments: each ends where the next starts.
void ExpectClosed(const MyLetter &letter)
{
    for (const VECTOR_FPOINT &c : letter) {
        // Points come in pairs, so the size is even, and three segments are the fewest accepted. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(c.size() % 2, 0u);
        ASSERT_GE(c.size(), 6u);
        // Stops before the last end, which has no following start and is compared with the first
        // point below.
        for (size_t k = 0; k + 2 < c.size(); k += 2) EXPECT_TRUE(SamePoint(c[k + 1], c[k + 2]));
        EXPECT_TRUE(SamePoint(c.back(), c.front()));
    }
}

const GlyphFont Sans{QStringLiteral("DejaVu Sans"), false, false};

}  // namespace test_glyphs

using namespace test_glyphs;

TEST(Glyphs, FixedPointHalves)
{
    EXPECT_EQ(FixedToFloat(0x0002FFFF), 2 + 65535.0f / 65536);
    EXPECT_EQ(FixedToFloat(0x00010000), 1.0f);
    // The upper half is signed and gives -1, the lower half 0x8000 adds 32768 / 65536, so the
    // value is -0.5 and not -1.5.
    EXPECT_EQ(FixedToFloat(int32_t(0xFFFF8000)), -1 + 0.5f);  // the fraction counts upwards
}

TEST(Glyphs, FlatteningAQuadraticPiece)
{
    VECTOR_FPOINT contour;
    FPOINT end{2, 0};
    FlattenQSpline(contour, {0, 0}, {1, 2}, end, 3);
    ASSERT_EQ(contour.size(), 6u);
    // The curve at t = 1/3, 2/3 and 1. At 1/3 the control point weighs 4/9 and the end 1/9, so x =
    // 4/9 + 2/9 = 0.6667 and y = 8/9.
    const FPOINT expected[3] = {{0.6667f, 0.8889f}, {1.3333f, 0.8889f}, {2, 0}};
    EXPECT_TRUE(SamePoint(contour[0], FPOINT{0, 0}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(contour[2 * k + 1].x, expected[k].x, 1e-4);
        EXPECT_NEAR(contour[2 * k + 1].y, expected[k].y, 1e-4);
        if (k > 0) {
            EXPECT_TRUE(SamePoint(contour[2 * k], contour[2 * k - 1]));
        }
    }
    EXPECT_TRUE(SamePoint(end, contour.back()));
    for (int n : {1, 10, 99}) {
        VECTOR_FPOINT c;
        FPOINT e{2, 0};
        FlattenQSpline(c, {0, 0}, {1, 2}, e, n);
        EXPECT_EQ(c.size(), size_t(2 * n));
        EXPECT_TRUE(SamePoint(c.back(), FPOINT{2, 0}));
    }
}

TEST(Glyphs, FacesListedAndMatched)
{
    const QStringList families = TrueTypeFamilies();
    ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    // Which family stands in for Arial depends on the machine, so the test asks only that it is a
    // listed one.
    EXPECT_TRUE(families.contains(BestTrueTypeFamily(QStringLiteral("Arial"))));
    EXPECT_EQ(BestTrueTypeFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(Glyphs, LettersAndTheirContours)
{
    struct Case { unsigned char code; size_t contours; };
    // 'o' and 'O' hold one hole, cp1251 0xC2 (В) two; '-' is one closed line.
    for (const Case &c : {Case{'o', 2}, Case{'O', 2}, Case{0xC2, 3}, Case{'-', 1}}) {
        std::vector<MyLetter> letters;
        ASSERT_TRUE(BuildLetter(Sans, c.code, 3, letters)) << c.code;
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0].size(), c.contours) << c.code;
        ExpectClosed(letters[0]);
    }
    // 48 pt at 96 dpi: an em of 64 units, the baseline at 0.
    std::vector<MyLetter> letters;
    ASSERT_TRUE(BuildLetter(Sans, 'H', 1, letters));
    float top = -1e9f, bottom = 1e9f;
    for (const VECTOR_FPOINT &c : letters[0])
        for (const FPOINT &p : c) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
    EXPECT_NEAR(bottom, 0, 0.01);
    EXPECT_NEAR(top, 0.729 * 64, 1.0);  // DejaVu's cap height
}

TEST(Glyphs, BlanksAndStylesOutline)
{
    std::vector<MyLetter> letters;
    EXPECT_FALSE(BuildLetter(Sans, 160, 3, letters));  // no-break space: no outline
    EXPECT_FALSE(BuildLetter(Sans, ' ', 3, letters));
    EXPECT_TRUE(letters.empty());
    // Bold and slanted faces give other outlines of the same letter.
    std::vector<MyLetter> plain, bold, slanted;
    ASSERT_TRUE(BuildLetter(Sans, 'l', 1, plain));
    ASSERT_TRUE(BuildLetter({Sans.family, true, false}, 'l', 1, bold));
    ASSERT_TRUE(BuildLetter({Sans.family, false, true}, 'l', 1, slanted));
    const auto width = [](const MyLetter &l) {
        float lo = 1e9f, hi = -1e9f;
        for (const FPOINT &p : l[0]) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return hi - lo;
    };
    // Widths are compared as ratios, so the test does not depend on exact outline coordinates.
    EXPECT_GT(width(bold[0]), width(plain[0]) * 1.2f);
    EXPECT_GT(width(slanted[0]), width(plain[0]) * 1.5f);
}
