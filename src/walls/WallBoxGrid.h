#pragma once
// The walls of a plan by the cells of a square grid that their boxes cover: the passes over
// pairs of walls ask only for the walls near one box instead of comparing every pair, so that
// opening a plan of thousands of rooms grows with its walls, not with their square. A box that
// covers very many cells (a wall thousands of times longer than the usual one) is kept aside and
// offered to every question.
#include "geometry/Triangulation.h"  // FPOINT

#include <cstdint>
#include <unordered_map>
#include <vector>

struct TWallBox {
    FPOINT Lo, Hi;
};

class TWallBoxGrid {
public:
    // The cell is twice the median of the boxes' larger sides.
    explicit TWallBoxGrid(const std::vector<TWallBox> &boxes);
    // Wall `wall` moved from one box to another.
    void Move(int wall, const TWallBox &from, const TWallBox &to);
    // The walls above `after` whose cells meet the box widened by `margin`, ascending: every wall
    // whose box comes within `margin` of it is among them.
    std::vector<int> Near(const TWallBox &box, float margin, int after) const;

private:
    struct TCells {
        int64_t X0, Y0, X1, Y1;
    };
    // False for a box over too many cells (or no number).
    bool CellsOf(const TWallBox &box, float margin, TCells &cells) const;
    static uint64_t Key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }
    void Insert(int wall, const TWallBox &box);
    void Erase(int wall, const TWallBox &box);
    float FCell = 1;
    std::unordered_map<uint64_t, std::vector<int>> FCells;
    std::vector<int> FAside;
};
