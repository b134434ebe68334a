/*
 * Sorts wall boxes into square cells so that a search for neighbours looks at a few cells instead
 * of the whole plan. A wall is listed in all cells its box touches, and boxes that span too many
 * go to a side list that is added to every search. Results are candidates by cell, so the caller
 * still has to test the geometry.
 */
#include "walls/WallBoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int64_t MaxCellsAcross = 8;
}

TWallBoxGrid::TWallBoxGrid(const std::vector<TWallBox> &boxes)
{
    std::vector<float> sides;
    sides.reserve(boxes.size());
    for (const TWallBox &b : boxes) {
        const float side = std::max(b.Hi.x - b.Lo.x, b.Hi.y - b.Lo.y);
        // A side that is NaN would upset the ordering that nth_element needs.
        if (std::isfinite(side)) sides.push_back(side);
    }
    if (!sides.empty()) {
        std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
        // The cell is twice the median side, so a few very long walls do not inflate it: sides 1,
        // 2 and 9 give a cell of 4.
        FCell = std::max(2 * sides[sides.size() / 2], 0.01f);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) Insert(int(i), boxes[i]);
}

bool TWallBoxGrid::CellsOf(const TWallBox &box, float margin, TCells &cells) const
{
    const double lx = std::floor((double(box.Lo.x) - margin) / FCell), ly = std::floor((double(box.Lo.y) - margin) / FCell);
    const double hx = std::floor((double(box.Hi.x) + margin) / FCell), hy = std::floor((double(box.Hi.y) + margin) / FCell);
    // Checked before the conversion to integers, and negated so that NaN fails too. At most eight
    // cells per direction pass.
    if (!(hx - lx < MaxCellsAcross && hy - ly < MaxCellsAcross)) return false;
    cells = {int64_t(lx), int64_t(ly), int64_t(hx), int64_t(hy)};
    return true;
}

void TWallBoxGrid::Insert(int wall, const TWallBox &box)
{
    TCells c;
    if (!CellsOf(box, 0, c)) {
        FAside.push_back(wall);
        return;
    }
    for (int64_t x = c.X0; x <= c.X1; ++x)
        for (int64_t y = c.Y0; y <= c.Y1; ++y) FCells[Key(x, y)].push_back(wall);
}

// Needs the very box the wall was inserted with, since the cells to clear are worked out from it
// again.
void TWallBoxGrid::Erase(int wall, const TWallBox &box)
{
    const auto drop = [wall](std::vector<int> &list) {
        const auto it = std::find(list.begin(), list.end(), wall);
        if (it != list.end()) list.erase(it);
    };
    TCells c;
    if (!CellsOf(box, 0, c)) {
        drop(FAside);
        return;
    }
    for (int64_t x = c.X0; x <= c.X1; ++x)
        for (int64_t y = c.Y0; y <= c.Y1; ++y) {
            const auto it = FCells.find(Key(x, y));
            if (it != FCells.end()) drop(it->second);
        }
}

void TWallBoxGrid::Move(int wall, const TWallBox &from, const TWallBox &to)
{
    Erase(wall, from);
    Insert(wall, to);
}

// Returns only indices above `after`, so a loop passing its own wall index meets a pair once.
std::vector<int> TWallBoxGrid::Near(const TWallBox &box, float margin, int after) const
{
    std::vector<int> near;
    TCells c;
    if (CellsOf(box, margin, c)) {
        for (int64_t x = c.X0; x <= c.X1; ++x)
            for (int64_t y = c.Y0; y <= c.Y1; ++y)
                if (const auto it = FCells.find(Key(x, y)); it != FCells.end())
                    for (int wall : it->second)
                        if (wall > after) near.push_back(wall);
    } else {
        // A box over very many cells: every wall may be near it.
        for (const auto &[key, list] : FCells)
            for (int wall : list)
                if (wall > after) near.push_back(wall);
    }
    for (int wall : FAside)
        if (wall > after) near.push_back(wall);
    // A wall spanning several cells was collected several times; sorting brings the repeats
    // together for removal and gives a steady order.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
}
