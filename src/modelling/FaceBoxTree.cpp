#include "modelling/FaceBoxTree.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t LeafSize = 4;

float Coordinate(const BoolPoint3 &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

TFaceBoxTree::TBox Join(const TFaceBoxTree::TBox &a, const TFaceBoxTree::TBox &b)
{
    return {{std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y), std::min(a.lo.z, b.lo.z)},
            {std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y), std::max(a.hi.z, b.hi.z)}};
}

bool Overlap(const TFaceBoxTree::TBox &a, const TFaceBoxTree::TBox &b)
{
    return std::max(a.lo.x, b.lo.x) <= std::min(a.hi.x, b.hi.x) && std::max(a.lo.y, b.lo.y) <= std::min(a.hi.y, b.hi.y) &&
           std::max(a.lo.z, b.lo.z) <= std::min(a.hi.z, b.hi.z);
}

// A whole line for the slab test: its point and the inverse of its direction (an axis the line
// runs across has no inverse and keeps its coordinate).
struct TLine {
    double Origin[3], Inverse[3];
    bool Across[3];
    TLine(const BoolPoint3 &p, const BoolPoint3 &d)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double v = Coordinate(d, axis);
            Origin[axis] = Coordinate(p, axis);
            Across[axis] = v == 0;
            Inverse[axis] = v == 0 ? 0 : 1 / v;
        }
    }
};

// The slab test of the whole line against the box widened by margin, in double.
bool LineMeetsBox(const TLine &line, double margin, const TFaceBoxTree::TBox &box)
{
    double enter = -INFINITY, leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = line.Origin[axis];
        const double lo = double(Coordinate(box.lo, axis)) - margin, hi = double(Coordinate(box.hi, axis)) + margin;
        if (line.Across[axis]) {
            if (o < lo || o > hi) return false;
            continue;
        }
        const double t0 = (lo - o) * line.Inverse[axis], t1 = (hi - o) * line.Inverse[axis];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    return enter <= leave;
}
}

TFaceBoxTree::TFaceBoxTree(std::vector<TBox> boxes) : FBoxes(std::move(boxes))
{
    FOrder.resize(FBoxes.size());
    for (std::size_t i = 0; i < FOrder.size(); ++i) FOrder[i] = int32_t(i);
    if (!FBoxes.empty()) Build(0, int32_t(FBoxes.size()));
}

int32_t TFaceBoxTree::Build(int32_t first, int32_t count)
{
    const int32_t index = int32_t(FNodes.size());
    FNodes.emplace_back();
    TBox box = FBoxes[size_t(FOrder[size_t(first)])];
    for (int32_t i = first + 1; i < first + count; ++i) box = Join(box, FBoxes[size_t(FOrder[size_t(i)])]);
    FNodes[size_t(index)].Box = box;
    if (count <= LeafSize) {
        FNodes[size_t(index)].First = first;
        FNodes[size_t(index)].Count = count;
        return index;
    }
    // Split at the median of the box centres along the box's longest side.
    const float size[3] = {box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z};
    const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : size[1] >= size[2] ? 1 : 2;
    const auto centre = [&](int32_t f) {
        const TBox &b = FBoxes[size_t(f)];
        return Coordinate(b.lo, axis) + Coordinate(b.hi, axis);
    };
    const auto begin = FOrder.begin() + first, middle = begin + count / 2, end = begin + count;
    std::nth_element(begin, middle, end, [&](int32_t a, int32_t b) { return centre(a) < centre(b) || (centre(a) == centre(b) && a < b); });
    const int32_t left = Build(first, count / 2);
    const int32_t right = Build(first + count / 2, count - count / 2);
    FNodes[size_t(index)].Left = left;
    FNodes[size_t(index)].Right = right;
    return index;
}

void TFaceBoxTree::Overlapping(const TBox &box, std::vector<int32_t> &out) const
{
    out.clear();
    if (FNodes.empty()) return;
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const TNode &node = FNodes[size_t(stack.back())];
        stack.pop_back();
        if (!Overlap(node.Box, box)) continue;
        if (node.Left < 0) {
            for (int32_t i = node.First; i < node.First + node.Count; ++i)
                if (Overlap(FBoxes[size_t(FOrder[size_t(i)])], box)) out.push_back(FOrder[size_t(i)]);
        } else {
            stack.push_back(node.Left);
            stack.push_back(node.Right);
        }
    }
    std::sort(out.begin(), out.end());
}

void TFaceBoxTree::OnLine(const BoolPoint3 &p, const BoolPoint3 &d, double margin, std::vector<int32_t> &out) const
{
    out.clear();
    if (FNodes.empty()) return;
    const TLine line(p, d);
    // The tree is balanced: its depth stays far below the stack's size.
    int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const TNode &node = FNodes[size_t(stack[--depth])];
        if (!LineMeetsBox(line, margin, node.Box)) continue;
        if (node.Left < 0) {
            for (int32_t i = node.First; i < node.First + node.Count; ++i)
                if (LineMeetsBox(line, margin, FBoxes[size_t(FOrder[size_t(i)])])) out.push_back(FOrder[size_t(i)]);
        } else {
            stack[depth++] = node.Left;
            stack[depth++] = node.Right;
        }
    }
    std::sort(out.begin(), out.end());
}
