// The box tree's line walks: which faces a part of a line meets (widened boxes, half lines),
// the nearest boxes first, and a reach that passes over the farther ones.
#include "modelling/FaceBoxTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Records the faces in the order met; the reach is fixed, or shrinks to the first face's |s|.
struct TFaceBoxTreeRecorder final : TFaceBoxTree::TLineVisitor {
    std::vector<int32_t> Seen;
    double Limit = INFINITY;
    std::vector<double> NearOf;  // |s| of each face, for a reach that follows the first face
    bool Shrink = false;
    double Reach() const override { return Limit; }
    void Face(int32_t face) override
    {
        Seen.push_back(face);
        if (Shrink) Limit = std::min(Limit, NearOf[size_t(face)]);
    }
};

// Unit cubes in a row along x: face i spans [2i, 2i + 1] (gaps of 1 between them).
std::vector<TFaceBoxTree::TBox> FaceBoxTreeRow(int count)
{
    std::vector<TFaceBoxTree::TBox> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back({{float(2 * i), 0, 0}, {float(2 * i + 1), 1, 1}});
    return boxes;
}

}

TEST(FaceBoxTree, APartOfTheLineMeetsTheWidenedBoxesOnIt)
{
    const TFaceBoxTree tree(FaceBoxTreeRow(20), 0.01);
    struct Case {
        const char *name;
        BoolPoint3 p, d;
        double from, to;
        std::vector<int32_t> faces;
    };
    const Case cases[] = {
        {"the whole line along the row", {10.5f, 0.5f, 0.5f}, {1, 0, 0}, -INFINITY, INFINITY, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"from the point on", {10.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, INFINITY, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"up to the far end of a backward step", {10.5f, 0.5f, 0.5f}, {-2, 0, 0}, -INFINITY, 1, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"a short span in a gap meets nothing", {11.5f, 0.5f, 0.5f}, {1, 0, 0}, -0.4, 0.4, {}},
        {"the margin reaches a box beside the line", {4.5f, 1.005f, 0.5f}, {0, 0, 1}, -INFINITY, INFINITY, {2}},
        {"beyond the margin it does not", {4.5f, 1.02f, 0.5f}, {0, 0, 1}, -INFINITY, INFINITY, {}},
        {"across the row, the boxes crossed", {0, -3, 0.5f}, {1, 1, 0}, -INFINITY, INFINITY, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFaceBoxTreeRecorder all;
        tree.NearestOnLine(c.p, c.d, c.from, c.to, all);
        std::vector<int32_t> seen = all.Seen;
        std::sort(seen.begin(), seen.end());
        const std::vector<int32_t> &expected = c.faces;
        EXPECT_EQ(seen, expected);
        if (c.from == -INFINITY && c.to == INFINITY) {
            std::vector<int32_t> listed;
            tree.OnLine(c.p, c.d, listed);
            EXPECT_EQ(listed, expected) << "the whole line lists the same faces, ascending";
        }
    }
}

// The walk goes nearest first: a reach set by the nearest face keeps every farther box out
// (a leaf's few faces come together), while a face at the same distance still comes.
TEST(FaceBoxTree, TheNearestBoxComesFirstAndTheReachStopsTheRest)
{
    std::vector<TFaceBoxTree::TBox> boxes = FaceBoxTreeRow(32);
    boxes.push_back(boxes[20]);  // face 32 lies where face 20 does
    const TFaceBoxTree tree(boxes, 0);
    struct Case {
        const char *name;
        float dx;
        std::vector<int32_t> nearest;
    };
    const Case cases[] = {{"forwards", 1, {20, 32}}, {"backwards", -1, {19}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFaceBoxTreeRecorder walk;
        walk.Shrink = true;
        for (const TFaceBoxTree::TBox &b : boxes)
            walk.NearOf.push_back(c.dx > 0 ? std::max(0.0, double(b.lo.x) - 39.5) : std::max(0.0, 39.5 - double(b.hi.x)));
        tree.NearestOnLine({39.5f, 0.5f, 0.5f}, {c.dx, 0, 0}, 0, INFINITY, walk);
        for (const int32_t f : c.nearest) EXPECT_NE(std::find(walk.Seen.begin(), walk.Seen.end(), f), walk.Seen.end()) << f;
        for (const int32_t f : walk.Seen) EXPECT_LE(walk.NearOf[size_t(f)], 8.5) << "face " << f << " lies beyond the reach's leaf";
        EXPECT_LE(walk.Seen.size(), 5u);
    }
}

// Random boxes and lines: the walk with no reach meets the faces a check of every box meets.
TEST(FaceBoxTree, TheWalkMeetsWhatEveryBoxCheckedMeets)
{
    uint32_t state = 5;
    const auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    };
    std::vector<TFaceBoxTree::TBox> boxes;
    for (int i = 0; i < 200; ++i) {
        const float x = next(-5, 5), y = next(-5, 5), z = next(-5, 5);
        boxes.push_back({{x, y, z}, {x + next(0, 1), y + next(0, 1), z + next(0, 0.2f)}});
    }
    const double margin = 0.05;
    const TFaceBoxTree tree(boxes, margin);
    for (int round = 0; round < 120; ++round) {
        const BoolPoint3 p{next(-4, 4), next(-4, 4), next(-4, 4)};
        const BoolPoint3 d{next(-1, 1), next(-1, 1), round % 4 == 0 ? 0.0f : next(-1, 1)};
        const double from = round % 2 ? 0 : -INFINITY, to = round % 3 ? INFINITY : 1;
        std::vector<int32_t> expected;
        for (int32_t f = 0; f < int32_t(boxes.size()); ++f) {
            // Points of the part sampled finely against the widened box.
            bool met = false;
            const double lo = std::max(from, -40.0), hi = std::min(to, 40.0);
            for (int k = 0; k <= 8000 && !met; ++k) {
                const double s = lo + (hi - lo) * k / 8000;
                const double q[3] = {p.x + s * d.x, p.y + s * d.y, p.z + s * d.z};
                const float bl[3] = {boxes[f].lo.x, boxes[f].lo.y, boxes[f].lo.z}, bh[3] = {boxes[f].hi.x, boxes[f].hi.y, boxes[f].hi.z};
                met = true;
                for (int a = 0; a < 3; ++a) met = met && q[a] >= bl[a] - margin + 1e-3 && q[a] <= bh[a] + margin - 1e-3;
            }
            if (met) expected.push_back(f);
        }
        TFaceBoxTreeRecorder all;
        tree.NearestOnLine(p, d, from, to, all);
        std::vector<int32_t> seen = all.Seen;
        std::sort(seen.begin(), seen.end());
        SCOPED_TRACE(round);
        // Every sampled meeting is found; the walk may add boxes met only near their edges.
        EXPECT_TRUE(std::includes(seen.begin(), seen.end(), expected.begin(), expected.end()));
        EXPECT_LE(seen.size(), expected.size() + 3);
    }
}
