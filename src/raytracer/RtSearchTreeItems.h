#pragma once
// What the search tree's builder (RtSearchTreeBuild.cpp) cuts and measures: the triangles' boxes
// beside their sources, and the runs of them that become the tree's nodes.
#include "RtSearchTreeShared.h"

#include <cmath>

namespace rt_search_tree {

// Triangles beyond this many are walked mesh by mesh (an item's index is a float).
constexpr size_t MaxTriangles = size_t(1) << 24;

// Boxes in the builder as four-float rows (x, y, z and a spare lane).
struct TBox {
    __m128 min = _mm_set1_ps(3.4028235e38f), max = _mm_set1_ps(-3.4028235e38f);
    void Grow(__m128 lo, __m128 hi)
    {
        min = _mm_min_ps(min, lo);
        max = _mm_max_ps(max, hi);
    }
    void Grow(const TBox &b) { Grow(b.min, b.max); }
    Vector3 Min() const { return Lanes(min); }
    Vector3 Max() const { return Lanes(max); }
    static Vector3 Lanes(__m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return {f[0], f[1], f[2]};
    }
    // Half the surface (x y + y z + z x), 0 for a box with a side below zero (an empty one).
    float Area() const
    {
        const __m128 d = _mm_sub_ps(max, min);
        if ((_mm_movemask_ps(_mm_cmpge_ps(d, _mm_setzero_ps())) & 7) != 7)
            return 0;
        const __m128 next = _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 2, 1));  // y z x
        const __m128 products = _mm_mul_ps(d, next);                       // xy yz zx
        return _mm_cvtss_f32(products) + _mm_cvtss_f32(_mm_shuffle_ps(products, products, 1)) +
               _mm_cvtss_f32(_mm_shuffle_ps(products, products, 2));
    }
};

inline float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// A box grown by a share of its coordinates' size, so that the rounding of a ray's box distance
// never refuses a mesh whose own test would hit (a hit on a box face is common: cabinet sides).
inline void Pad(Vector3 &min, Vector3 &max)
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

// One triangle of the meshes as a leaf's packet holds it: its lane of the packet and its corners,
// made beside its box while the meshes are read in order, so that a leaf's fill copies two cache
// lines a triangle instead of following its record to its mesh, index entries and normals.
struct alignas(64) TSource {
    float nx, ny, nz, bx, by, bz, edge1P, edge1Q, edge2Q, det;
    uint32_t axes, mesh;
    TTree::TCorners corners;
};

bool IsIdentity(const Transform3x4 &t);
// The meshes below in walk order; false when something below is neither an untransformed mesh
// nor a container (the tree's boxes are world boxes).
bool CollectMeshes(const CMyRectangle &c, std::vector<PolyMesh *> &out);
// Whether a hit's record comes from the tree's copy of the corners (see TMeshBounds).
bool RecordFromCorners(const PolyMesh &mesh);
// A triangle's lane and corners; flags as the packet's axes carry them.
TSource MakeSource(const PolyMesh &mesh, const MeshTriangle &t, uint32_t index, uint32_t flags);

// The triangle's box (its centre the middle of it) beside its index into the sources and its bin
// at the split being chosen, so that a node's pass reads its items in order.
struct TItem {
    __m128 lo, hi;
    // The index rides in the spare lane as a float (exact below 2^24).
    uint32_t Index() const { return uint32_t(_mm_cvtss_f32(_mm_shuffle_ps(lo, lo, 3))); }
    __m128 Centre() const { return _mm_mul_ps(_mm_add_ps(lo, hi), _mm_set1_ps(0.5f)); }
};

// A run of items with the box around them and around their centres.
struct TRange {
    int first = 0, count = 0;
    TBox bounds, centres;
    bool leaf = false;  // nothing divides it
};

}  // namespace rt_search_tree
