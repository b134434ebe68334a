// The flat search tree of a top-level container: binned surface-area splits over its meshes'
// boxes, searched nearest box first.
#include "RtContainer.h"

#include "RtMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <iterator>
#include <thread>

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
    // A triangle's box and centre beside its index into all, so that a node's pass reads its
    // items in order.
    struct TItem {
        TBox box;
        Vector3 centre;
        uint32_t index;
        uint8_t bin;  // at the split being chosen
    };
    std::vector<TItem> items;  // the triangles in walk order, partitioned in place
    std::vector<CMyRectangle::TSearchTree::TTriangle> all;

    static constexpr int Bins = 12;
    static constexpr int LeafSize = 4;
    // Nodes are taken two at a time from the array sized for the most a tree of leaves can have.
    std::atomic<int> nextNode{2};
    // Sides at least this large are built on a thread of their own, down to this depth.
    static constexpr int ThreadedSide = 16384;
    static constexpr int ThreadedLevels = 4;

    // Builds the node over items [first, first + count); answers the depth of its deepest leaf.
    // A leaf's triangles are its items' range: the items are partitioned in place.
    int Build(int node, int first, int count, int level)
    {
        TBox bounds, centreBounds;
        for (int k = first; k < first + count; ++k) {
            const TItem &i = items[size_t(k)];
            bounds.Grow(i.box.min, i.box.max);
            centreBounds.Grow(i.centre, i.centre);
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
            const float perUnit = float(Bins) / span;
            for (int k = first; k < first + count; ++k) {
                TItem &i = items[size_t(k)];
                const float f = (Axis(i.centre, axis) - lo) * perUnit;
                const int b = f >= 0 ? (f < float(Bins) ? int(f) : Bins - 1) : 0;  // a NaN centre in bin 0
                i.bin = uint8_t(b);
                binBox[size_t(b)].Grow(i.box.min, i.box.max);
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
                                                   [&](const TItem &i) { return i.bin < split; });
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
            n.first = first;
            n.count = count;
            return level;
        }
        const int child = nextNode.fetch_add(2);
        n.first = child;
        n.count = 0;
        if (level < ThreadedLevels && std::min(split - first, first + count - split) >= ThreadedSide) {
            int leftDepth = 0;
            std::thread left([&] { leftDepth = Build(child, first, split - first, level + 1); });
            const int rightDepth = Build(child + 1, split, first + count - split, level + 1);
            left.join();
            return std::max(leftDepth, rightDepth);
        }
        return std::max(Build(child, first, split - first, level + 1),
                        Build(child + 1, split, first + count - split, level + 1));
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
            grow(t.meshes[t.triangles[size_t(k)].Mesh()].mesh->screenRect);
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
    if (walk.size() >= CMyRectangle::TSearchTree::TTriangle::MaxMeshes)
        return;
    TBuilder b{c.tree, {}, {}};
    size_t triangles = 0;
    for (const PolyMesh *mesh : walk)
        triangles += mesh->indices.size() / 3;
    b.all.reserve(triangles);
    b.items.reserve(triangles);
    for (size_t m = 0; m < walk.size(); ++m) {
        PolyMesh &mesh = *walk[m];
        c.tree.meshes.push_back({&mesh, uint32_t(m)});
        if (mesh.triangles.empty() && !mesh.indices.empty())
            mesh.BuildTriangleCache();
        const bool twoSided = mesh.material && mesh.material->transparence[0] > 0;
        for (const MeshTriangle &t : mesh.triangles) {
            CMyRectangle::TSearchTree::TTriangle packed;
            packed.base = t.base;
            packed.edge1 = t.edge1;
            packed.edge2 = t.edge2;
            packed.normal = t.normal;
            packed.det = t.solver.det;
            packed.face = t.faceNumber;
            packed.packed = uint32_t(m) | (twoSided ? CMyRectangle::TSearchTree::TTriangle::MaxMeshes : 0u) |
                            (uint32_t(t.solver.projectionCase) << 29);
            b.all.push_back(packed);
            TBox box;
            box.Grow(t.base, t.base);
            box.Grow(t.base + t.edge1, t.base + t.edge1);
            box.Grow(t.base + t.edge2, t.base + t.edge2);
            // The mesh's own vertices, not base plus edge, bound the triangle exactly.
            const size_t e = size_t(t.firstIndex);
            for (size_t k = e; k < e + 3; ++k)
                box.Grow(mesh.vertices[mesh.indices[k]], mesh.vertices[mesh.indices[k]]);
            b.items.push_back({box, 0.5f * (box.min + box.max), uint32_t(b.items.size()), 0});
        }
    }
    if (b.all.empty()) {
        c.tree = {};
        return;
    }
    c.tree.nodes.resize(2 * b.all.size() + 2);
    const int depth = b.Build(0, 0, int(b.all.size()), 0);
    c.tree.nodes.resize(size_t(b.nextNode.load()));
    c.tree.triangles.resize(b.all.size());
    for (size_t k = 0; k < b.items.size(); ++k)
        c.tree.triangles[k] = b.all[b.items[k].index];
    if (depth >= MaxDepth) {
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
    // Every mesh below is untransformed: the ray in object space is the one each mesh makes.
    const Transform3x4 &toObject = t.meshes[0].mesh->toObject;
    const Vector3 d = toObject.Direction(direction), o = toObject.Point(origin);
    const Vector3 inv{Inverse(d.x), Inverse(d.y), Inverse(d.z)};
    // Whether a mesh lets the ray reach its triangles (its rectangle or its box), asked once.
    uint32_t askedMesh[64];
    bool meshTakes[64];
    std::fill(std::begin(askedMesh), std::end(askedMesh), UINT32_MAX);
    const auto takes = [&](uint32_t slot) {
        const size_t k = slot & 63u;
        if (askedMesh[k] != slot) {
            const PolyMesh &m = *t.meshes[slot].mesh;
            askedMesh[k] = slot;
            meshTakes[k] = ts.PrimaryRay ? !m.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow)
                                         : RayBoxDistance(o, d, m.boxMin, m.boxMax) >= 0;
        }
        return meshTakes[k];
    };
    // The best so far: a best found before this search (a sibling earlier in the walk) keeps its ties.
    float best = ts.BestHitDistance;
    uint32_t bestOrder = 0;
    int32_t bestFace = 0;
    int winner = -1;
    const CMyRectangle::TSearchTree::TTriangle *winnerTriangle = nullptr;
    float bestA = 0, bestB = 0;
    Vector3 bestP;
    struct TWaiting {
        int node;
        float entry;
    } stack[MaxDepth + 8];
    int top = 0;
    float rootEntry;
    if (Enter(t.nodes[0], o, inv, rootEntry))
        stack[top++] = {0, rootEntry};
    while (top > 0) {
        const TWaiting w = stack[--top];
        if (best >= 0 && w.entry > best)
            continue;
        if (ts.PrimaryRay && t.rects[size_t(w.node)].Rejects(ts.CurrentColumn, ts.CurrentRow))
            continue;
        const auto &n = t.nodes[size_t(w.node)];
        if (n.count == 0) {
            // The nearer child is searched first; the farther one waits on the stack.
            float e0 = 0, e1 = 0;
            const bool h0 = Enter(t.nodes[size_t(n.first)], o, inv, e0);
            const bool h1 = Enter(t.nodes[size_t(n.first + 1)], o, inv, e1);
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
            // The mesh's own test of its triangle, step by step.
            const CMyRectangle::TSearchTree::TTriangle &tri = t.triangles[size_t(k)];
            const float dn = Dot(tri.normal, d);
            if (dn == 0 || !(dn < 0 || tri.TwoSided()))
                continue;
            const float dist = Dot(tri.base - o, tri.normal) / dn;
            if (!(dist >= 0.0001f))
                continue;
            const uint32_t mesh = tri.Mesh();
            const uint32_t order = t.meshes[mesh].order;
            if (best >= 0 && (dist > best || (dist == best && !(order < bestOrder || (order == bestOrder && tri.face < bestFace)))))
                continue;
            const Vector3 p = o + dist * d;
            float a, b;
            tri.Solver().Solve(p - tri.base, tri.edge1, tri.edge2, a, b);
            if (!(a >= 0 && a <= 1 && b >= 0 && b <= 1 && a + b <= 1))
                continue;
            if (!takes(mesh))
                continue;
            best = dist;
            bestOrder = order;
            bestFace = tri.face;
            winner = int(mesh);
            winnerTriangle = &tri;
            bestA = a;
            bestB = b;
            bestP = p;
        }
    }
    if (winner >= 0) {
        // The winning mesh fills the hit record as its own search would.
        // From the tree's copy of its triangle: the mesh's cache is not read again.
        PolyMesh *mesh = t.meshes[size_t(winner)].mesh;
        MeshTriangle hit;
        hit.normal = winnerTriangle->normal;
        hit.faceNumber = bestFace;
        hit.firstIndex = 3 * bestFace;
        ts.BestHitDistance = mesh->FillHit(ts, hit, best, bestA, bestB, bestP);
        ts.BestHitPrimitive = mesh;
        ts.SavedHit = ts.CurrentHit;
    }
    if (ts.BestHitPrimitive)
        ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}
