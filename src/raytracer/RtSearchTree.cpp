// The flat search tree of a top-level container: binned surface-area splits over its meshes'
// boxes, searched nearest box first.
#include "RtContainer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rt_search_tree {

bool IsIdentity(const Transform3x4 &t)
{
    const Transform3x4 identity;
    for (int r = 0; r < 4; ++r)
        if (t.row[r].x != identity.row[r].x || t.row[r].y != identity.row[r].y || t.row[r].z != identity.row[r].z)
            return false;
    return true;
}

// The meshes below in walk order; false when something below is neither an untransformed mesh
// nor a container (the tree's boxes are world boxes).
bool CollectMeshes(const CMyRectangle &c, std::vector<PolyMesh *> &out)
{
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            if (!CollectMeshes(static_cast<const CMyRectangle &>(*child), out))
                return false;
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            if (!IsIdentity(mesh.toObject) || !IsIdentity(mesh.toWorld))
                return false;
            out.push_back(&mesh);
        } else {
            return false;
        }
    }
    return true;
}

struct TBox {
    Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    void Grow(Vector3 lo, Vector3 hi)
    {
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    float Area() const
    {
        const Vector3 d = max - min;
        if (!(d.x >= 0 && d.y >= 0 && d.z >= 0))
            return 0;
        return d.x * d.y + d.y * d.z + d.z * d.x;
    }
};

float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// A box grown by a share of its coordinates' size, so that the rounding of a ray's box distance
// never refuses a mesh whose own test would hit (a hit on a box face is common: cabinet sides).
void Pad(Vector3 &min, Vector3 &max)
{
    const auto pad = [](float &lo, float &hi) {
        const float e = 1e-5f * (std::fabs(lo) + std::fabs(hi)) + 1e-6f;
        lo -= e;
        hi += e;
    };
    pad(min.x, max.x);
    pad(min.y, max.y);
    pad(min.z, max.z);
}

struct TBuilder {
    CMyRectangle::TSearchTree &tree;
    std::vector<TBox> boxes;
    std::vector<Vector3> centres;
    std::vector<uint32_t> items;  // indices into the walk-ordered meshes
    std::vector<PolyMesh *> walk;

    static constexpr int Bins = 12;
    static constexpr int LeafSize = 2;
    int depth = 0;

    void Build(int node, int first, int count, int level)
    {
        depth = std::max(depth, level);
        TBox bounds, centreBounds;
        for (int k = first; k < first + count; ++k) {
            const uint32_t i = items[size_t(k)];
            bounds.Grow(boxes[i].min, boxes[i].max);
            centreBounds.Grow(centres[i], centres[i]);
        }
        auto &n = tree.nodes[size_t(node)];
        n.boxMin = bounds.min;
        n.boxMax = bounds.max;
        Pad(n.boxMin, n.boxMax);
        int axis = 0;
        const Vector3 extent = centreBounds.max - centreBounds.min;
        if (extent.y > Axis(extent, axis))
            axis = 1;
        if (extent.z > Axis(extent, axis))
            axis = 2;
        const float lo = Axis(centreBounds.min, axis), span = Axis(extent, axis);
        int split = -1;
        if (count > LeafSize && span > 0) {
            // The split between bins that costs least by the areas of the two sides.
            std::array<TBox, Bins> binBox;
            std::array<int, Bins> binCount{};
            const auto binOf = [&](uint32_t i) {
                return std::clamp(int(float(Bins) * (Axis(centres[i], axis) - lo) / span), 0, Bins - 1);
            };
            for (int k = first; k < first + count; ++k) {
                const uint32_t i = items[size_t(k)];
                const int b = binOf(i);
                binBox[size_t(b)].Grow(boxes[i].min, boxes[i].max);
                ++binCount[size_t(b)];
            }
            std::array<float, Bins> leftCost{};
            TBox left;
            int leftCount = 0;
            for (int b = 0; b < Bins - 1; ++b) {
                left.Grow(binBox[size_t(b)].min, binBox[size_t(b)].max);
                leftCount += binCount[size_t(b)];
                leftCost[size_t(b)] = left.Area() * float(leftCount);
            }
            TBox right;
            int rightCount = 0;
            float best = 3.4028235e38f;
            for (int b = Bins - 1; b > 0; --b) {
                right.Grow(binBox[size_t(b)].min, binBox[size_t(b)].max);
                rightCount += binCount[size_t(b)];
                const float cost = leftCost[size_t(b - 1)] + right.Area() * float(rightCount);
                if (rightCount < count && rightCount > 0 && cost < best) {
                    best = cost;
                    split = b;
                }
            }
            if (split > 0) {
                const auto middle = std::partition(items.begin() + first, items.begin() + first + count,
                                                   [&](uint32_t i) { return binOf(i) < split; });
                split = int(middle - items.begin());
                if (split == first || split == first + count)
                    split = -1;
            }
        }
        if (split < 0 && count > LeafSize * 4) {
            // Centres all alike: halves in walk order, so that no leaf grows large.
            split = first + count / 2;
        }
        if (split < 0) {
            n.first = int32_t(tree.meshes.size());
            n.count = count;
            for (int k = first; k < first + count; ++k) {
                tree.meshes.push_back(walk[items[size_t(k)]]);
                tree.order.push_back(items[size_t(k)]);
            }
            return;
        }
        const int child = int(tree.nodes.size());
        tree.nodes.resize(tree.nodes.size() + 2);
        tree.nodes[size_t(node)].first = child;
        tree.nodes[size_t(node)].count = 0;
        Build(child, first, split - first, level + 1);
        Build(child + 1, split, first + count - split, level + 1);
    }
};

// The pixel rectangles of the nodes, from their meshes' up.
ScreenRect Rects(CMyRectangle::TSearchTree &t, int node)
{
    const auto &n = t.nodes[size_t(node)];
    ScreenRect r;
    const auto grow = [&r](const ScreenRect &o) {
        r.minX = std::min(r.minX, o.minX);
        r.minY = std::min(r.minY, o.minY);
        r.maxX = std::max(r.maxX, o.maxX);
        r.maxY = std::max(r.maxY, o.maxY);
    };
    if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k)
            grow(t.meshes[size_t(k)]->screenRect);
    } else {
        grow(Rects(t, n.first));
        grow(Rects(t, n.first + 1));
    }
    t.rects[size_t(node)] = r;
    return r;
}

// Entry distance of the ray into the box (0 from inside); false when it misses the box.
inline bool Enter(const CMyRectangle::TSearchTree::TNode &n, Vector3 o, Vector3 inv, float &entry)
{
    const float x1 = (n.boxMin.x - o.x) * inv.x, x2 = (n.boxMax.x - o.x) * inv.x;
    const float y1 = (n.boxMin.y - o.y) * inv.y, y2 = (n.boxMax.y - o.y) * inv.y;
    const float z1 = (n.boxMin.z - o.z) * inv.z, z2 = (n.boxMax.z - o.z) * inv.z;
    const float near = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    const float far = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::max(z1, z2));
    entry = near;
    return near <= far;
}

inline float Inverse(float d)
{
    // A zero or tiny component gives a large finite factor: a ray in a box's face plane meets
    // it (0 x the factor is 0, never NaN).
    const float inv = 1 / d;
    return std::clamp(inv, -3.0e38f, 3.0e38f);
}

// The search keeps the farther child of every level on its stack.
constexpr int MaxDepth = 120;

}  // namespace rt_search_tree

void BuildSearchTree(CMyRectangle &c, bool plainWalk)
{
    using namespace rt_search_tree;
    c.tree = {};
    if (plainWalk)
        return;
    std::vector<PolyMesh *> walk;
    if (!CollectMeshes(c, walk) || walk.size() < 2)
        return;
    TBuilder b{c.tree, {}, {}, {}, walk};
    b.boxes.resize(walk.size());
    b.centres.resize(walk.size());
    b.items.resize(walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
        const PolyMesh &m = *walk[i];
        // A mesh without triangles has no box; it is never hit, but keeps its place.
        b.boxes[i].min = m.indices.empty() ? Vector3{} : m.boxMin;
        b.boxes[i].max = m.indices.empty() ? Vector3{} : m.boxMax;
        b.centres[i] = 0.5f * (b.boxes[i].min + b.boxes[i].max);
        b.items[i] = uint32_t(i);
    }
    c.tree.nodes.reserve(2 * walk.size());
    c.tree.nodes.resize(1);
    b.Build(0, 0, int(walk.size()), 0);
    if (b.depth >= MaxDepth) {
        c.tree = {};  // lopsided beyond the search's stack: walked child by child
        return;
    }
    c.tree.rects.resize(c.tree.nodes.size());
    Rects(c.tree, 0);
}

float SearchTree(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    using namespace rt_search_tree;
    const CMyRectangle::TSearchTree &t = c.tree;
    const Vector3 inv{Inverse(direction.x), Inverse(direction.y), Inverse(direction.z)};
    // A best found before this search (a sibling earlier in the walk) keeps its ties.
    uint32_t bestOrder = 0;
    // Nodes waiting with the distance at which the ray enters them.
    struct TWaiting {
        int node;
        float entry;
    } stack[MaxDepth + 8];
    int top = 0;
    float rootEntry;
    if (Enter(t.nodes[0], origin, inv, rootEntry))
        stack[top++] = {0, rootEntry};
    while (top > 0) {
        const TWaiting w = stack[--top];
        if (ts.BestHitDistance >= 0 && w.entry > ts.BestHitDistance)
            continue;
        if (ts.PrimaryRay && t.rects[size_t(w.node)].Rejects(ts.CurrentColumn, ts.CurrentRow))
            continue;
        const auto &n = t.nodes[size_t(w.node)];
        if (n.count == 0) {
            // The nearer child is searched first; the farther one waits on the stack.
            float e0 = 0, e1 = 0;
            const bool h0 = Enter(t.nodes[size_t(n.first)], origin, inv, e0);
            const bool h1 = Enter(t.nodes[size_t(n.first + 1)], origin, inv, e1);
            if (h0 && h1) {
                if (e0 <= e1) {
                    stack[top++] = {n.first + 1, e1};
                    stack[top++] = {n.first, e0};
                } else {
                    stack[top++] = {n.first, e0};
                    stack[top++] = {n.first + 1, e1};
                }
            } else if (h0) {
                stack[top++] = {n.first, e0};
            } else if (h1) {
                stack[top++] = {n.first + 1, e1};
            }
            continue;
        }
        for (int k = n.first; k < n.first + n.count; ++k) {
            PolyMesh *mesh = t.meshes[size_t(k)];
            // Triangles beyond the best so far cannot win: the mesh passes them over.
            const float limit = ts.BestHitDistance >= 0 ? ts.BestHitDistance : 3.4028235e38f;
            const float d = mesh->IntersectWithin(direction, origin, ts, limit);
            if (!(d >= 0.0001f))
                continue;
            const uint32_t order = t.order[size_t(k)];
            const float best = ts.BestHitDistance;
            if (best < 0 || d < best || (d == best && order < bestOrder)) {
                ts.BestHitDistance = d;
                ts.BestHitPrimitive = mesh;
                ts.SavedHit = ts.CurrentHit;
                bestOrder = order;
            }
        }
    }
    if (ts.BestHitPrimitive)
        ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}
