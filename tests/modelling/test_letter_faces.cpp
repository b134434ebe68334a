#include "modelling/LetterFaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_letter_faces {

VECTOR_FPOINT Square(float x0, float y0, float size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// The letter's contours as the extrusion hands them over: the segment starts, reversed.
std::vector<VECTOR_FPOINT> ContoursOf(unsigned char code)
{
    std::vector<MyLetter> letters;
    EXPECT_TRUE(BuildLetter({QStringLiteral("DejaVu Sans"), false, false}, code, 3, letters));
    std::vector<VECTOR_FPOINT> out;
    if (letters.empty()) return out;
    for (const VECTOR_FPOINT &segments : letters[0]) {
        VECTOR_FPOINT c;
        for (size_t k = 0; k < segments.size(); k += 2) c.push_back(segments[k]);
        ReverseContour(c);
        out.push_back(c);
    }
    return out;
}

// The area a letter's contours enclose: holes run the other way and subtract.
double OutlineArea(const std::vector<VECTOR_FPOINT> &contours)
{
    double sum = 0;
    for (const VECTOR_FPOINT &c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const FPOINT &a = c[i], &b = c[(i + 1) % c.size()];
            sum += (double(a.x) * b.y - double(b.x) * a.y) / 2;
        }
    return std::fabs(sum);
}

double TriangleArea(const VECTOR_FPOINT &points, const std::vector<ContourTriangle> &triangles)
{
    double area = 0;
    for (const ContourTriangle &t : triangles) {
        const FPOINT &a = points[t.Index[0]], &b = points[t.Index[1]], &c = points[t.Index[2]];
        area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    }
    return area;
}

}  // namespace test_letter_faces

using namespace test_letter_faces;

TEST(LetterFaces, TopmostTurnGivesTheOrientation)
{
    VECTOR_FPOINT square = Square(0, 0, 1);
    EXPECT_FALSE(IsContourClockwise(square));
    ReverseContour(square);
    EXPECT_TRUE(IsContourClockwise(square));
    EXPECT_TRUE(IsContourClockwise({}));
    EXPECT_TRUE(IsContourInside(Square(0, 0, 4), Square(1, 1, 1)));
    EXPECT_FALSE(IsContourInside(Square(1, 1, 1), Square(0, 0, 4)));
    EXPECT_TRUE(IsContourInside(Square(0, 0, 4), {}));
}

TEST(LetterFaces, HolesSortByDistance)
{
    const std::vector<VECTOR_FPOINT> contours = {Square(0, 0, 10), Square(5, 5, 1), Square(1, 1, 1), Square(8, 1, 1)};
    INT_VEC holes{1, 2, 3};
    SortHolesByDistance(0, holes, contours);
    EXPECT_EQ(holes, (INT_VEC{2, 3, 1}));
}

TEST(LetterFaces, RingBecomesTwoPolygons)
{
    VECTOR_FPOINT hole = Square(1, 1, 2);
    ReverseContour(hole);  // a hole runs against its outer contour
    std::vector<VECTOR_FPOINT> contours = {Square(0, 0, 4), hole};
    VECTOR_FPOINT points;
    std::vector<ContourTriangle> triangles;
    const std::optional<bool> clockwise = TriangulateLetter(points, triangles, contours);
    ASSERT_TRUE(clockwise);
    EXPECT_FALSE(*clockwise);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(points.size(), 4u + 4u + 5u);
    EXPECT_TRUE(SamePoint(contours[1].front(), contours[1].back()));
    EXPECT_NEAR(TriangleArea(points, triangles), 16 - 4, 1e-9);
}

TEST(LetterFaces, LettersOfDejaVuSans)
{
    struct Case { unsigned char code; size_t polygons, holes; };
    // I one contour; O a ring; В (cp1251 0xC2) two holes; ы (0xFB) a ring beside a bar, and
    // a contour of a single point that is dropped.
    for (const Case &c : {Case{'I', 1, 0}, Case{'O', 2, 1}, Case{0xC2, 3, 2}, Case{0xFB, 3, 1}}) {
        std::vector<VECTOR_FPOINT> contours = ContoursOf(c.code);
        size_t vertices = 0;
        for (const VECTOR_FPOINT &v : contours) vertices += v.size() >= 3 ? v.size() : 0;
        const double area = OutlineArea(contours);
        VECTOR_FPOINT points;
        std::vector<ContourTriangle> triangles;
        ASSERT_TRUE(TriangulateLetter(points, triangles, contours)) << c.code;
        EXPECT_EQ(contours.size(), c.polygons) << c.code;
        EXPECT_EQ(points.size(), vertices + 5 * c.holes) << c.code;  // two bridges of two vertices, and B closed
        EXPECT_NEAR(TriangleArea(points, triangles), area, area * 1e-5) << c.code;
    }
}

TEST(LetterFaces, ContoursWithoutAreaAreDropped)
{
    // A contour of two distinct points is dropped before anything else.
    std::vector<VECTOR_FPOINT> contours = {Square(0, 0, 4), {{1, 1}, {2, 2}, {1, 1}}};
    VECTOR_FPOINT points;
    std::vector<ContourTriangle> triangles;
    ASSERT_TRUE(TriangulateLetter(points, triangles, contours));
    EXPECT_EQ(contours.size(), 1u);
    EXPECT_EQ(triangles.size(), 2u);
}
