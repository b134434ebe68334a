/*
 * Answers three spatial queries over per-face boxes by splitting the faces at medians into a
 * binary tree and walking it with an explicit stack. Building permutes FOrder until each leaf owns
 * one contiguous run of it, with the root at node 0; the widened double boxes are then derived
 * from the finished tree. The box query reads the plain float boxes, while both line queries test
 * the widened ones. The two collecting queries sort what they found, whereas the nearest-first
 * walk asks its visitor for a new reach after each face and prunes with it.
 */
#include "modelling/FaceBoxTree.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

// File-local names carry the file's name: the library builds as one unit.
namespace {
// Only runs above this size are split, so neither half is ever empty: five faces become two and
// three.
constexpr int32_t BoxTreeLeafSize = 4;

float BoxTreeCoordinate(const BoolPoint3 &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

TFaceBoxTree::TBox BoxTreeJoin(const TFaceBoxTree::TBox &a, const TFaceBoxTree::TBox &b)
{
    return {{std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y), std::min(a.lo.z, b.lo.z)},
            {std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y), std::max(a.hi.z, b.hi.z)}};
}

bool BoxTreeOverlap(const TFaceBoxTree::TBox &a, const TFaceBoxTree::TBox &b)
{
    // On each axis the larger low end must not pass the smaller high end. Boxes spanning 0 to 1
    // and 1 to 2 give 1 <= 1 and count as overlapping.
    return std::max(a.lo.x, b.lo.x) <= std::min(a.hi.x, b.hi.x) && std::max(a.lo.y, b.lo.y) <= std::min(a.hi.y, b.hi.y) &&
           std::max(a.lo.z, b.lo.z) <= std::min(a.hi.z, b.hi.z);
}

// A whole line for the slab test: its point and the inverse of its direction (an axis the line
// runs across has no inverse and keeps its coordinate).
struct TBoxTreeLine {
    double Origin[3], Inverse[3];
    bool Across[3];
    // The direction is not normalised, so s counts multiples of d: with d = (2, 0, 0), s = 1 lies
    // two units from p.
    TBoxTreeLine(const BoolPoint3 &p, const BoolPoint3 &d)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const double v = BoxTreeCoordinate(d, axis);
            Origin[axis] = BoxTreeCoordinate(p, axis);
            Across[axis] = v == 0;
            Inverse[axis] = v == 0 ? 0 : 1 / v;
        }
    }
};

// The slab test of the line's part from <= s <= to against a widened box; the part inside the
// box is left in enter, leave.
bool BoxTreeLineSpan(const TBoxTreeLine &line, const double (&lo)[3], const double (&hi)[3], double &enter, double &leave)
{
    // enter and leave arrive holding the allowed range and are narrowed axis by axis. An axis the
    // line runs across cannot narrow them; it only accepts or rejects the box by the line's fixed
    // coordinate, bounds included.
    for (int axis = 0; axis < 3; ++axis) {
        const double o = line.Origin[axis];
        if (line.Across[axis]) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        // A negative direction meets the high side first, hence the min and max below. With o = 0,
        // d = -2 and a box from 4 to 6, t0 = -2 and t1 = -3, so the span is -3 to -2.
        const double t0 = (lo[axis] - o) * line.Inverse[axis], t1 = (hi[axis] - o) * line.Inverse[axis];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    return enter <= leave;
}

// The part of the line from <= s <= to inside the widened box, as its smallest |s|; infinite
// when they do not meet.
double BoxTreeNearest(const TBoxTreeLine &line, double from, double to, const double (&lo)[3], const double (&hi)[3])
{
    double enter = from, leave = to;
    if (!BoxTreeLineSpan(line, lo, hi, enter, leave)) return INFINITY;
    // A span of 2 to 5 gives 2, one of -3 to -2 gives 2, and one of -1 to 4 contains s = 0 and
    // gives 0.
    return enter > 0 ? enter : leave < 0 ? -leave : 0;
}

// BoxTreeNearest of two widened boxes side by side, lane by lane the same arithmetic: the
// minima and maxima take their operands so that they answer what std::min and std::max do.
inline __attribute__((always_inline)) void BoxTreeNearestPair(const TBoxTreeLine &line, double from, double to, const double (&lo)[3][2],
                        const double (&hi)[3][2], double (&near)[2])
{
    __m128d enter = _mm_set1_pd(from), leave = _mm_set1_pd(to), outside = _mm_setzero_pd();
    for (int axis = 0; axis < 3; ++axis) {
        const __m128d o = _mm_set1_pd(line.Origin[axis]), l = _mm_loadu_pd(lo[axis]), h = _mm_loadu_pd(hi[axis]);
        if (line.Across[axis]) {
            // One lane may miss while the other still meets its box, so a miss is recorded in a
            // mask instead of returning early.
            outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmplt_pd(o, l), _mm_cmpgt_pd(o, h)));
            continue;
        }
        const __m128d inverse = _mm_set1_pd(line.Inverse[axis]);
        const __m128d t0 = _mm_mul_pd(_mm_sub_pd(l, o), inverse), t1 = _mm_mul_pd(_mm_sub_pd(h, o), inverse);
        // On a tie or a NaN these instructions return their second operand, while std::max and
        // std::min return their first, so the operands stand reversed against the scalar form.
        enter = _mm_max_pd(_mm_min_pd(t1, t0), enter);
        leave = _mm_min_pd(_mm_max_pd(t1, t0), leave);
    }
    alignas(16) double in[2], out[2], away[2];
    _mm_store_pd(in, enter);
    _mm_store_pd(out, leave);
    _mm_store_pd(away, outside);
    for (int k = 0; k < 2; ++k) {
        // A rejected lane has all bits set, which read as a double is NaN and fails the comparison
        // with 0.
        const bool met = away[k] == 0 && in[k] <= out[k];
        near[k] = !met ? INFINITY : in[k] > 0 ? in[k] : out[k] < 0 ? -out[k] : 0;
    }
}

// A box met by the line's part (its nearest |s| is finite) no farther than the reach.
bool BoxTreeWithinReach(double near, double reach) { return near != INFINITY && near <= reach; }
}

TFaceBoxTree::TFaceBoxTree(std::vector<TBox> boxes, double lineMargin) : FBoxes(std::move(boxes))
{
    FOrder.resize(FBoxes.size());
    for (std::size_t i = 0; i < FOrder.size(); ++i) FOrder[i] = int32_t(i);
    // Indexed by face, not by position in FOrder, because the partitioning moves positions while
    // it compares. One buffer serves the whole recursion: each call rewrites the entries of its
    // own run before using them.
    std::vector<float> centres(FBoxes.size());
    if (!FBoxes.empty()) Build(0, int32_t(FBoxes.size()), centres);
    WidenForLines(lineMargin);
}

void TFaceBoxTree::WidenForLines(double lineMargin)
{
    const auto widen = [lineMargin](const TBox &box) {
        // Converted before subtracting, since a float could lose the margin: 1000000 - 0.01 rounds
        // back to 1000000 in float.
        return TWideBox{{double(box.lo.x) - lineMargin, double(box.lo.y) - lineMargin, double(box.lo.z) - lineMargin},
                        {double(box.hi.x) + lineMargin, double(box.hi.y) + lineMargin, double(box.hi.z) + lineMargin}};
    };
    FWideFaces.clear();
    FWideFaces.reserve(FBoxes.size());
    for (const TBox &box : FBoxes) FWideFaces.push_back(widen(box));
    FWideNodes.clear();
    FWideNodes.reserve(FNodes.size());
    for (const TNode &node : FNodes) FWideNodes.push_back(widen(node.Box));
    // Lane k of a pair holds the k-th box; a lone face's pair repeats it in the second lane.
    const auto pair = [](const TWideBox &a, const TWideBox &b) {
        TWidePair p;
        for (int axis = 0; axis < 3; ++axis) {
            p.Lo[axis][0] = a.Lo[axis];
            p.Lo[axis][1] = b.Lo[axis];
            p.Hi[axis][0] = a.Hi[axis];
            p.Hi[axis][1] = b.Hi[axis];
        }
        return p;
    };
    FChildPairs.assign(FNodes.size(), {});
    FPairsAt.assign(FNodes.size(), 0);
    FLeafPairs.clear();
    for (std::size_t n = 0; n < FNodes.size(); ++n) {
        const TNode &node = FNodes[n];
        if (node.Left >= 0) {
            FChildPairs[n] = pair(FWideNodes[size_t(node.Left)], FWideNodes[size_t(node.Right)]);
            continue;
        }
        FPairsAt[n] = int32_t(FLeafPairs.size());
        for (int32_t i = node.First; i < node.First + node.Count; i += 2) {
            const TWideBox &a = FWideFaces[size_t(FOrder[size_t(i)])];
            // A leaf of three faces stores two pairs, (f0, f1) and (f2, f2).
            FLeafPairs.push_back(pair(a, i + 1 < node.First + node.Count ? FWideFaces[size_t(FOrder[size_t(i + 1)])] : a));
        }
    }
}

// Needs count of at least 1. The node is appended before its children, and it is addressed by
// index throughout because the recursive calls grow FNodes and can move its storage.
int32_t TFaceBoxTree::Build(int32_t first, int32_t count, std::vector<float> &centres)
{
    const int32_t index = int32_t(FNodes.size());
    FNodes.emplace_back();
    TBox box = FBoxes[size_t(FOrder[size_t(first)])];
    for (int32_t i = first + 1; i < first + count; ++i) box = BoxTreeJoin(box, FBoxes[size_t(FOrder[size_t(i)])]);
    FNodes[size_t(index)].Box = box;
    if (count <= BoxTreeLeafSize) {
        FNodes[size_t(index)].First = first;
        FNodes[size_t(index)].Count = count;
        return index;
    }
    // Split at the median of the box centres along the box's longest side.
    const float size[3] = {box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z};
    const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : size[1] >= size[2] ? 1 : 2;
    for (int32_t i = first; i < first + count; ++i) {
        const int32_t f = FOrder[size_t(i)];
        const TBox &b = FBoxes[size_t(f)];
        // Twice the centre; only the order matters, so the halving is left out.
        centres[size_t(f)] = BoxTreeCoordinate(b.lo, axis) + BoxTreeCoordinate(b.hi, axis);
    }
    const auto begin = FOrder.begin() + first, middle = begin + count / 2, end = begin + count;
    std::nth_element(begin, middle, end, [&centres](int32_t a, int32_t b) {
        const float ca = centres[size_t(a)], cb = centres[size_t(b)];
        // Equal centres are ordered by face number, so ties do not leave the choice of half to the
        // library. Splitting by count also makes progress when all centres coincide.
        return ca < cb || (ca == cb && a < b);
    });
    const int32_t left = Build(first, count / 2, centres);
    const int32_t right = Build(first + count / 2, count - count / 2, centres);
    FNodes[size_t(index)].Left = left;
    FNodes[size_t(index)].Right = right;
    return index;
}

void TFaceBoxTree::Overlapping(const TBox &box, std::vector<int32_t> &out) const
{
    out.clear();
    if (FNodes.empty()) return;
    // The tree is balanced: its depth stays far below the stack's size.
    int32_t stack[128];
    int depth = 0;
    // Popping one node and pushing two adds at most one entry per level, and halving an int32_t
    // face count takes only about thirty levels.
    stack[depth++] = 0;
    while (depth > 0) {
        const TNode &node = FNodes[size_t(stack[--depth])];
        if (!BoxTreeOverlap(node.Box, box)) continue;
        if (node.Left < 0) {
            for (int32_t i = node.First; i < node.First + node.Count; ++i)
                if (BoxTreeOverlap(FBoxes[size_t(FOrder[size_t(i)])], box)) out.push_back(FOrder[size_t(i)]);
        } else {
            stack[depth++] = node.Left;
            stack[depth++] = node.Right;
        }
    }
    // Leaves hold faces in split order, so the ascending order must be restored here. Each face
    // sits in one leaf, so there are no duplicates to remove.
    std::sort(out.begin(), out.end());
}

void TFaceBoxTree::OnLine(const BoolPoint3 &p, const BoolPoint3 &d, std::vector<int32_t> &out) const
{
    out.clear();
    if (FNodes.empty()) return;
    const TBoxTreeLine line(p, d);
    int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const int32_t at = stack[--depth];
        const TWideBox &wide = FWideNodes[size_t(at)];
        // The unbounded range takes in both directions from p, and infinity can then only mean a
        // miss. A zero d leaves every axis across, which selects the boxes containing p.
        if (BoxTreeNearest(line, -INFINITY, INFINITY, wide.Lo, wide.Hi) == INFINITY) continue;
        const TNode &node = FNodes[size_t(at)];
        if (node.Left < 0) {
            for (int32_t i = node.First; i < node.First + node.Count; ++i) {
                const int32_t face = FOrder[size_t(i)];
                const TWideBox &w = FWideFaces[size_t(face)];
                if (BoxTreeNearest(line, -INFINITY, INFINITY, w.Lo, w.Hi) != INFINITY) out.push_back(face);
            }
        } else {
            stack[depth++] = node.Left;
            stack[depth++] = node.Right;
        }
    }
    std::sort(out.begin(), out.end());
}

void TFaceBoxTree::NearestOnLine(const BoolPoint3 &p, const BoolPoint3 &d, double from, double to, TLineVisitor &visit) const
{
    if (FNodes.empty()) return;
    const TBoxTreeLine line(p, d);
    struct TPending {
        int32_t Node;
        double Near;
    };
    TPending stack[128];
    int depth = 0;
    double reach = visit.Reach();
    const double rootNear = BoxTreeNearest(line, from, to, FWideNodes[0].Lo, FWideNodes[0].Hi);
    if (BoxTreeWithinReach(rootNear, reach)) stack[depth++] = {0, rootNear};
    while (depth > 0) {
        const TPending top = stack[--depth];
        // The reach may have shrunk since this entry was pushed, so its stored distance is tested
        // again.
        if (!BoxTreeWithinReach(top.Near, reach)) continue;
        const TNode &node = FNodes[size_t(top.Node)];
        double near[2];
        if (node.Left < 0) {
            // The leaf's faces in order, each against the reach its predecessors left.
            const TWidePair *pairs = &FLeafPairs[size_t(FPairsAt[size_t(top.Node)])];
            for (int32_t k = 0; k < node.Count; ++k) {
                // One test fills both lanes at even k and odd k reuses it. With an odd count the
                // repeated second lane is never read.
                if (k % 2 == 0) BoxTreeNearestPair(line, from, to, pairs[k / 2].Lo, pairs[k / 2].Hi, near);
                if (!BoxTreeWithinReach(near[k % 2], reach)) continue;
                visit.Face(FOrder[size_t(node.First + k)]);
                // A box exactly at the new reach is still visited, so faces tied in distance get
                // to the visitor too.
                reach = visit.Reach();
            }
            continue;
        }
        // The nearer child goes on top, to be walked first.
        const TWidePair &children = FChildPairs[size_t(top.Node)];
        BoxTreeNearestPair(line, from, to, children.Lo, children.Hi, near);
        TPending left{node.Left, near[0]};
        TPending right{node.Right, near[1]};
        // After the swap left holds the farther child and is pushed first. With distances 3 and 7,
        // the child at 3 is walked first; if a face there cuts the reach to 5, the one at 7 is
        // dropped when popped.
        if (left.Near < right.Near) std::swap(left, right);
        if (BoxTreeWithinReach(left.Near, reach)) stack[depth++] = left;
        if (BoxTreeWithinReach(right.Near, reach)) stack[depth++] = right;
    }
}
