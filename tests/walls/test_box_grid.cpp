// The grid of wall boxes that the pair passes ask for the walls near one box: it must name
// every wall whose box comes within the margin (a pass would miss a joint or a hidden stretch
// otherwise), above the wall asked after, in ascending order, also after walls moved and for
// boxes far larger than the usual one.
#include "walls/WallBoxGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace test_box_grid {

bool WithinMargin(const TWallBox &a, const TWallBox &b, float t)
{
    return a.Lo.x <= b.Hi.x + t && b.Lo.x <= a.Hi.x + t && a.Lo.y <= b.Hi.y + t && b.Lo.y <= a.Hi.y + t;
}

TWallBox RandomBox(std::mt19937 &random)
{
    std::uniform_real_distribution<float> at(-50, 50), side(0.01f, 3), far(200, 5000);
    const float x = at(random), y = at(random);
    // One box in twenty is a wall hundreds of times the usual length, one in forty a point.
    const float w = random() % 20 == 0 ? far(random) : random() % 40 == 0 ? 0 : side(random);
    const float h = random() % 2 ? 0.24f : w;
    return {{x, y}, {x + w, y + h}};
}

void ExpectNearNamesEveryMeetingWall(const TWallBoxGrid &grid, const std::vector<TWallBox> &boxes, float margin)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (int after : {-1, int(i), int(boxes.size() / 2)}) {
            const std::vector<int> near = grid.Near(boxes[i], margin, after);
            EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
            EXPECT_EQ(std::adjacent_find(near.begin(), near.end()), near.end());
            for (int j : near) EXPECT_GT(j, after);
            for (int j = after + 1; j < int(boxes.size()); ++j)
                if (WithinMargin(boxes[i], boxes[std::size_t(j)], margin)) {
                    EXPECT_TRUE(std::binary_search(near.begin(), near.end(), j)) << "box " << i << " misses " << j;
                }
        }
}

}  // namespace test_box_grid

using namespace test_box_grid;

TEST(WallBoxGrid, NamesEveryWallWithinTheMarginAlsoAfterMoves)
{
    std::mt19937 random(69);
    std::vector<TWallBox> boxes;
    for (int i = 0; i < 400; ++i) boxes.push_back(RandomBox(random));
    // Touching boxes and boxes a margin apart.
    boxes.push_back({{100, 100}, {103, 100.24f}});
    boxes.push_back({{103.002f, 100}, {106, 100.24f}});
    boxes.push_back({{100, 100.242f}, {100.24f, 103}});
    TWallBoxGrid grid(boxes);
    ExpectNearNamesEveryMeetingWall(grid, boxes, 0.002f);
    // Walls moved, some far and some into the large, as the joints move corners.
    for (int k = 0; k < 200; ++k) {
        const std::size_t i = random() % boxes.size();
        const TWallBox to = RandomBox(random);
        grid.Move(int(i), boxes[i], to);
        boxes[i] = to;
    }
    ExpectNearNamesEveryMeetingWall(grid, boxes, 0.002f);
}

// Two walls a hair apart on either side of a cell's border (the usual wall 1 m, cells of 2 m).
TEST(WallBoxGrid, NamesAWallAcrossACellBorderWithinTheMargin)
{
    std::vector<TWallBox> boxes;
    for (int i = 0; i < 20; ++i) boxes.push_back({{100.0f + 3 * float(i), 50}, {101.0f + 3 * float(i), 51}});
    boxes.push_back({{1.0f, 0.5f}, {1.999f, 0.74f}});
    boxes.push_back({{2.0005f, 0.5f}, {3.0f, 0.74f}});
    const TWallBoxGrid grid(boxes);
    const std::vector<int> near = grid.Near(boxes[20], 0.002f, 20);
    EXPECT_EQ(near, std::vector<int>{21});
}
