#include "walls/ContourTriangulation.h"
#include "walls/Rooms.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::array<int, 3>> Cut(const std::vector<FPOINT> &points, int expected)
{
    std::vector<ContourTriangle> out;
    EXPECT_EQ(TriangulatePolygon(points, out), expected);
    std::vector<std::array<int, 3>> t;
    for (const ContourTriangle &c : out) t.push_back({c.Index[0], c.Index[1], c.Index[2]});
    return t;
}
using T = std::vector<std::array<int, 3>>;
}

TEST(ContourTriangulation, Cases)
{
    EXPECT_EQ(Cut({}, 0), T{});
    EXPECT_EQ(Cut({{0, 0}, {1, 0}}, 0), T{});
    EXPECT_EQ(Cut({{0, 0}, {1, 0}, {2, 0}}, 1), (T{{0, 1, 2}}));  // collinear three still give one
    EXPECT_EQ(Cut({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1), (T{{0, 1, 2}, {0, 2, 3}}));
    // A wall side with its closing repeat: the repeat goes as collinear, never in a triangle.
    EXPECT_EQ(Cut({{0, 2.8f}, {0, 0}, {3, 0}, {3, 2.8f}, {0, 2.8f}}, 1), (T{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(Cut({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0), T{});  // clockwise
    // A point on the line between its neighbours is dropped without a triangle.
    const T straight = Cut({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, 1);
    for (const auto &t : straight)
        for (int i : t) EXPECT_NE(i, -1);
    EXPECT_EQ(straight.size(), 2u);
}

TEST(ContourTriangulation, LabelOfAnLShapeLiesInside)
{
    CFloor room;
    room.contour = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    const FPOINT label = room.GetLabelPoint();
    EXPECT_TRUE(IsPointInFPolygon(room.contour, label.x, label.y));
}
