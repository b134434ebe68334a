// The search of a container's eight-wide tree (built in RtSearchTreeBuild.cpp): nearest box
// first, four boxes and four triangles a step, eight of each where the processor has AVX2; and
// the storage of the tree's large arrays.
#include "RtSearchTreeShared.h"

#include "RtMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <immintrin.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace rt_search_tree {

// The ray's entries into the four boxes of a node (0 from inside), and which it meets no
// farther than limit.
struct TRay {
    __m128 ox, oy, oz, ix, iy, iz;
    // Per axis, the node's near and far sides for the ray's sign (as offsets into the node).
    size_t nearX, nearY, nearZ, farX, farY, farZ;
    __m128 dx, dy, dz;
};

inline int MeetBoxes(const TTree::TNode &n, int firstChild, const TRay &r, __m128 limit, __m128 &entry)
{
    const auto *base = reinterpret_cast<const char *>(&n) + sizeof(float) * size_t(firstChild);
    const auto at = [base](size_t offset) { return _mm_load_ps(reinterpret_cast<const float *>(base + offset)); };
    const __m128 nx = _mm_mul_ps(_mm_sub_ps(at(r.nearX), r.ox), r.ix);
    const __m128 ny = _mm_mul_ps(_mm_sub_ps(at(r.nearY), r.oy), r.iy);
    const __m128 nz = _mm_mul_ps(_mm_sub_ps(at(r.nearZ), r.oz), r.iz);
    const __m128 fx = _mm_mul_ps(_mm_sub_ps(at(r.farX), r.ox), r.ix);
    const __m128 fy = _mm_mul_ps(_mm_sub_ps(at(r.farY), r.oy), r.iy);
    const __m128 fz = _mm_mul_ps(_mm_sub_ps(at(r.farZ), r.oz), r.iz);
    const __m128 near = _mm_max_ps(_mm_max_ps(nx, ny), _mm_max_ps(nz, _mm_setzero_ps()));
    const __m128 far = _mm_min_ps(_mm_min_ps(fx, fy), fz);
    entry = near;
    return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(near, far), _mm_cmple_ps(near, limit)));
}

// Four lanes: one packet's triangles (SSE2).
struct TFourLanes {
    using F = __m128;
    using I = __m128i;
    static F Load(const TTree::TPacket *p, size_t field) { return _mm_load_ps(reinterpret_cast<const float *>(reinterpret_cast<const char *>(p) + field)); }
    static I LoadInt(const TTree::TPacket *p, size_t field) { return _mm_load_si128(reinterpret_cast<const __m128i *>(reinterpret_cast<const char *>(p) + field)); }
    static F Limit(__m128 limit) { return limit; }
    static F Set(float v) { return _mm_set1_ps(v); }
    static F Zero() { return _mm_setzero_ps(); }
    static F Add(F x, F y) { return _mm_add_ps(x, y); }
    static F Sub(F x, F y) { return _mm_sub_ps(x, y); }
    static F Mul(F x, F y) { return _mm_mul_ps(x, y); }
    static F Div(F x, F y) { return _mm_div_ps(x, y); }
    static F And(F x, F y) { return _mm_and_ps(x, y); }
    static F Or(F x, F y) { return _mm_or_ps(x, y); }
    static F Select(F mask, F yes, F no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
    static F Less(F x, F y) { return _mm_cmplt_ps(x, y); }
    static F AtLeast(F x, F y) { return _mm_cmpge_ps(x, y); }
    static F NotMore(F x, F y) { return _mm_cmple_ps(x, y); }
    static F Unequal(F x, F y) { return _mm_cmpneq_ps(x, y); }
    // The lanes whose field of axes equals value.
    static F Is(I axes, int field, int value)
    {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(axes, _mm_set1_epi32(field)), _mm_set1_epi32(value)));
    }
    static int Lanes(F mask) { return _mm_movemask_ps(mask); }
    static void Store(float *to, F v) { _mm_storeu_ps(to, v); }
    F ox, oy, oz, dx, dy, dz;
    explicit TFourLanes(const TRay &r) : ox(r.ox), oy(r.oy), oz(r.oz), dx(r.dx), dy(r.dy), dz(r.dz) {}
};

// The lanes whose triangle the ray hits (by the mesh's test) no farther than limit, with their
// distances and edge weights and the hit points' coordinates, over L's lanes: the packets from p
// on side by side.
// (Eight lanes are only met inside the walk compiled for AVX2, so no vector crosses a call: the
// test is always inlined into its caller, so that an unoptimised build too calls the eight-lane
// operations from AVX2 code, which returns their vectors in registers.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class L>
__attribute__((always_inline)) inline int MeetTriangles(const L &r, const TTree::TPacket *p, __m128 limit4, float *dist, float *a, float *b, float *px,
                         float *py, float *pz)
{
    using F = typename L::F;
    using P = TTree::TPacket;
    const F limit = L::Limit(limit4);
    const F nx = L::Load(p, offsetof(P, nx)), ny = L::Load(p, offsetof(P, ny)), nz = L::Load(p, offsetof(P, nz));
    const F zero = L::Zero();
    const typename L::I axes = L::LoadInt(p, offsetof(P, axes));
    const F dn = L::Add(L::Add(L::Mul(nx, r.dx), L::Mul(ny, r.dy)), L::Mul(nz, r.dz));
    F ok = L::And(L::Unequal(dn, zero), L::Or(L::Less(dn, zero), L::Is(axes, TTree::TwoSidedBit, TTree::TwoSidedBit)));
    const F bx = L::Load(p, offsetof(P, bx)), by = L::Load(p, offsetof(P, by)), bz = L::Load(p, offsetof(P, bz));
    const F toPlane = L::Add(L::Add(L::Mul(L::Sub(bx, r.ox), nx), L::Mul(L::Sub(by, r.oy), ny)), L::Mul(L::Sub(bz, r.oz), nz));
    const F t = L::Div(toPlane, dn);
    ok = L::And(ok, L::And(L::AtLeast(t, L::Set(0.0001f)), L::NotMore(t, limit)));
    if (L::Lanes(ok) == 0)
        return 0;
    const F hx = L::Add(r.ox, L::Mul(t, r.dx));
    const F hy = L::Add(r.oy, L::Mul(t, r.dy));
    const F hz = L::Add(r.oz, L::Mul(t, r.dz));
    // w = hit point - base on the two axes the solver reads.
    const F pIsX = L::Is(axes, 3, 0), pIsY = L::Is(axes, 3, 1), qIsX = L::Is(axes, 12, 0), qIsY = L::Is(axes, 12, 4);
    const F wP = L::Sub(L::Select(pIsX, hx, L::Select(pIsY, hy, hz)), L::Select(pIsX, bx, L::Select(pIsY, by, bz)));
    const F wQ = L::Sub(L::Select(qIsX, hx, L::Select(qIsY, hy, hz)), L::Select(qIsX, bx, L::Select(qIsY, by, bz)));
    const F e1P = L::Load(p, offsetof(P, edge1P)), e1Q = L::Load(p, offsetof(P, edge1Q));
    const F wb = L::Div(L::Sub(L::Mul(wP, e1Q), L::Mul(wQ, e1P)), L::Load(p, offsetof(P, det)));
    const F wa = L::Div(L::Sub(wQ, L::Mul(wb, L::Load(p, offsetof(P, edge2Q)))), e1Q);
    const F one = L::Set(1);
    ok = L::And(ok, L::And(L::And(L::AtLeast(wa, zero), L::NotMore(wa, one)), L::And(L::AtLeast(wb, zero), L::NotMore(wb, one))));
    ok = L::And(ok, L::NotMore(L::Add(wa, wb), one));
    const int lanes = L::Lanes(ok);
    if (lanes) {
        L::Store(dist, t);
        L::Store(a, wa);
        L::Store(b, wb);
        L::Store(px, hx);
        L::Store(py, hy);
        L::Store(pz, hz);
    }
    return lanes;
}
#pragma GCC diagnostic pop

// A node's eight boxes met four at a time: the entries into all of them, and which the ray meets;
// a leaf's packets one at a time.
struct TNarrowBoxes {
    const TRay &ray;
    const TFourLanes four;
    explicit TNarrowBoxes(const TRay &r) : ray(r), four(r) {}
    int Meet(const TTree::TNode &n, __m128 limit, float (&entry)[TTree::Arity]) const
    {
        int met = 0;
        for (int quarter = 0; quarter < TTree::Arity / 4; ++quarter) {
            __m128 entries;
            met |= MeetBoxes(n, 4 * quarter, ray, limit, entries) << (4 * quarter);
            _mm_storeu_ps(entry + 4 * quarter, entries);
        }
        return met;
    }
    // The lanes of the packets from p on (at most left of them) that the ray hits, and in packets
    // how many were tested.
    int MeetPackets(const TTree::TPacket *p, uint32_t, __m128 limit, uint32_t &packets, float *dist, float *a, float *b,
                    float *px, float *py, float *pz) const
    {
        packets = 1;
        return MeetTriangles(four, p, limit, dist, a, b, px, py, pz);
    }
};

// The same eight at once where the processor has AVX2: the same operations on each box, in the
// same order, so that each entry and decision is the four-wide one.
#define RT_WIDE __attribute__((target("avx2")))
// Eight lanes: two packets side by side, each lane as its four-wide test does it. The vectors are
// wrapped: clang refuses a bare 256-bit vector between the shared triangle test, compiled without
// AVX, and these operations, though the test is always inlined into AVX2 code (where the wrapper
// costs nothing).
struct TEightLanes {
    struct F {
        __m256 v;
    };
    struct I {
        __m256i v;
    };
    RT_WIDE static F Load(const TTree::TPacket *p, size_t field)
    {
        return {_mm256_set_m128(TFourLanes::Load(p + 1, field), TFourLanes::Load(p, field))};
    }
    RT_WIDE static I LoadInt(const TTree::TPacket *p, size_t field)
    {
        return {_mm256_set_m128i(TFourLanes::LoadInt(p + 1, field), TFourLanes::LoadInt(p, field))};
    }
    RT_WIDE static F Limit(__m128 limit) { return {_mm256_set_m128(limit, limit)}; }
    RT_WIDE static F Set(float v) { return {_mm256_set1_ps(v)}; }
    RT_WIDE static F Zero() { return {_mm256_setzero_ps()}; }
    RT_WIDE static F Add(F x, F y) { return {_mm256_add_ps(x.v, y.v)}; }
    RT_WIDE static F Sub(F x, F y) { return {_mm256_sub_ps(x.v, y.v)}; }
    RT_WIDE static F Mul(F x, F y) { return {_mm256_mul_ps(x.v, y.v)}; }
    RT_WIDE static F Div(F x, F y) { return {_mm256_div_ps(x.v, y.v)}; }
    RT_WIDE static F And(F x, F y) { return {_mm256_and_ps(x.v, y.v)}; }
    RT_WIDE static F Or(F x, F y) { return {_mm256_or_ps(x.v, y.v)}; }
    RT_WIDE static F Select(F mask, F yes, F no)
    {
        return {_mm256_or_ps(_mm256_and_ps(mask.v, yes.v), _mm256_andnot_ps(mask.v, no.v))};
    }
    // The four-wide comparisons' predicates: false for NaN but unequal, which is true.
    RT_WIDE static F Less(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_LT_OS)}; }
    RT_WIDE static F AtLeast(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_GE_OS)}; }
    RT_WIDE static F NotMore(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_LE_OS)}; }
    RT_WIDE static F Unequal(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_NEQ_UQ)}; }
    RT_WIDE static F Is(I axes, int field, int value)
    {
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(axes.v, _mm256_set1_epi32(field)), _mm256_set1_epi32(value)))};
    }
    RT_WIDE static int Lanes(F mask) { return _mm256_movemask_ps(mask.v); }
    RT_WIDE static void Store(float *to, F v) { _mm256_storeu_ps(to, v.v); }
    F ox, oy, oz, dx, dy, dz;
    RT_WIDE explicit TEightLanes(const TRay &r)
        : ox{_mm256_set_m128(r.ox, r.ox)}, oy{_mm256_set_m128(r.oy, r.oy)}, oz{_mm256_set_m128(r.oz, r.oz)},
          dx{_mm256_set_m128(r.dx, r.dx)}, dy{_mm256_set_m128(r.dy, r.dy)}, dz{_mm256_set_m128(r.dz, r.dz)}
    {
    }
};

struct TWideBoxes {
    static_assert(TTree::Arity == 8, "eight boxes a step");
    __m256 ox, oy, oz, ix, iy, iz;
    size_t nearX, nearY, nearZ, farX, farY, farZ;
    RT_WIDE explicit TWideBoxes(const TRay &r)
        : ox(_mm256_set_m128(r.ox, r.ox)), oy(_mm256_set_m128(r.oy, r.oy)), oz(_mm256_set_m128(r.oz, r.oz)),
          ix(_mm256_set_m128(r.ix, r.ix)), iy(_mm256_set_m128(r.iy, r.iy)), iz(_mm256_set_m128(r.iz, r.iz)),
          nearX(r.nearX), nearY(r.nearY), nearZ(r.nearZ), farX(r.farX), farY(r.farY), farZ(r.farZ), four(r), eight(r)
    {
    }
    RT_WIDE int Meet(const TTree::TNode &n, __m128 limit, float (&entry)[TTree::Arity]) const
    {
        const auto *base = reinterpret_cast<const char *>(&n);
        const auto at = [base](size_t offset) RT_WIDE { return _mm256_load_ps(reinterpret_cast<const float *>(base + offset)); };
        const __m256 nx = _mm256_mul_ps(_mm256_sub_ps(at(nearX), ox), ix);
        const __m256 ny = _mm256_mul_ps(_mm256_sub_ps(at(nearY), oy), iy);
        const __m256 nz = _mm256_mul_ps(_mm256_sub_ps(at(nearZ), oz), iz);
        const __m256 fx = _mm256_mul_ps(_mm256_sub_ps(at(farX), ox), ix);
        const __m256 fy = _mm256_mul_ps(_mm256_sub_ps(at(farY), oy), iy);
        const __m256 fz = _mm256_mul_ps(_mm256_sub_ps(at(farZ), oz), iz);
        const __m256 near = _mm256_max_ps(_mm256_max_ps(nx, ny), _mm256_max_ps(nz, _mm256_setzero_ps()));
        const __m256 far = _mm256_min_ps(_mm256_min_ps(fx, fy), fz);
        _mm256_storeu_ps(entry, near);
        const __m256 wideLimit = _mm256_set_m128(limit, limit);
        return _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(near, far, _CMP_LE_OS), _mm256_cmp_ps(near, wideLimit, _CMP_LE_OS)));
    }
    // Two packets side by side where there are two.
    RT_WIDE int MeetPackets(const TTree::TPacket *p, uint32_t left, __m128 limit, uint32_t &packets, float *dist, float *a,
                            float *b, float *px, float *py, float *pz) const
    {
        packets = left >= 2 ? 2 : 1;
        return left >= 2 ? MeetTriangles(eight, p, limit, dist, a, b, px, py, pz) : MeetTriangles(four, p, limit, dist, a, b, px, py, pz);
    }
    const TFourLanes four;
    const TEightLanes eight;
};

// A waiting child's node, or its leaf's first two packets, asked of memory while the walk goes on.
// Always in line: the compiler takes a function that only prefetches for one without effect and
// drops its calls.
__attribute__((always_inline)) inline void Fetch(const TTree &t, uint32_t child)
{
    const auto fetch = [](const void *at, size_t bytes) __attribute__((always_inline)) {
        for (size_t line = 0; line < bytes; line += 64)
            _mm_prefetch(static_cast<const char *>(at) + line, _MM_HINT_T0);
    };
    if (!(child & TTree::LeafBit)) {
        fetch(&t.nodes[child], sizeof(TTree::TNode));
    } else {
        const TTree::TPacket *first = &t.packets[(child & ~TTree::LeafBit) >> 3];
        fetch(first, sizeof(TTree::TPacket));
        if (child & 7u)
            fetch(first + 1, sizeof(TTree::TPacket));
    }
}

inline float Inverse(float d)
{
    // A zero or tiny component gives a large finite factor: a ray in a box's face plane meets
    // it (0 x the factor is 0, never NaN).
    const float inv = 1 / d;
    return std::clamp(inv, -3.0e38f, 3.0e38f);
}

// Whether a mesh lets the ray reach its triangles, as the mesh's own search asks: its pixel
// rectangle for a camera ray, its box for any other.
inline bool MeshTakes(const TTree::TMeshBounds &m, Vector3 o, Vector3 d, const TTraceState &ts)
{
    return ts.PrimaryRay ? !m.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow) : RayBoxDistance(o, d, m.boxMin, m.boxMax) >= 0;
}

// The nearest hit a walk found, before its record is filled (no packet: none).
struct TFound {
    float best;
    uint32_t mesh = 0, slot = 0;
    const TTree::TPacket *packet = nullptr;
    int lane = 0;
    float a = 0, b = 0;
    Vector3 point;
};

// The nearest hit below the tree for the ray; with EachMesh only in meshes that take the ray
// (MeshTakes), without it in any.
template <class TBoxes, bool EachMesh>
__attribute__((always_inline)) inline TFound Find(const TTree &t, const TBoxes &boxes, Vector3 o, Vector3 d, const TTraceState &ts)
{
    // Whether a mesh takes the ray, asked once.
    uint32_t askedMesh[EachMesh ? 64 : 1];
    bool meshTakes[EachMesh ? 64 : 1];
    if (EachMesh)
        std::fill(std::begin(askedMesh), std::end(askedMesh), UINT32_MAX);
    const auto takes = [&](uint32_t slot) {
        const size_t k = slot & 63u;
        if (askedMesh[k] != slot) {
            askedMesh[k] = slot;
            meshTakes[k] = MeshTakes(t.meshBounds[slot], o, d, ts);
        }
        return meshTakes[k];
    };
    // The best so far: a best found before this search (a sibling earlier in the walk) keeps its
    // ties. Boxes and triangles farther than it are passed over; one at its distance is not.
    TFound found;
    float &best = found.best;
    best = ts.BestHitDistance;
    __m128 limit = _mm_set1_ps(best >= 0 ? best : INFINITY);
    struct TWaiting {
        uint32_t child;
        float entry;
    } stack[(TTree::Arity - 1) * MaxDepth + 8];
    int top = 0;
    uint32_t node = 0;  // the root
    // Camera rays of neighbouring pixels find their nodes in the cache; any other ray waits on
    // memory for each, so its waiting children are asked for early.
    const bool fetch = !ts.PrimaryRay;
    for (;;) {
        if (!(node & TTree::LeafBit)) {
            // The nearest child met next; the others wait on the stack, nearer ones on top.
            alignas(32) float entry[TTree::Arity];
            int met = boxes.Meet(t.nodes[node], limit, entry);
            if (met) {
                const uint32_t *child = t.nodes[node].child;
                const int k0 = __builtin_ctz(unsigned(met));
                met &= met - 1;
                if (!met) {
                    node = child[k0];
                    continue;
                }
                const int k1 = __builtin_ctz(unsigned(met));
                met &= met - 1;
                if (!met) {
                    const bool firstNearer = entry[k0] <= entry[k1];
                    const int near = firstNearer ? k0 : k1, far = firstNearer ? k1 : k0;
                    stack[top++] = {child[far], entry[far]};
                    if (fetch)
                        Fetch(t, child[far]);
                    node = child[near];
                    continue;
                }
                const int first = top;
                const auto push = [&](int k) {
                    int at = top++;
                    while (at > first && stack[at - 1].entry < entry[k]) {
                        stack[at] = stack[at - 1];
                        --at;
                    }
                    stack[at] = {child[k], entry[k]};
                    if (fetch)
                        Fetch(t, child[k]);
                };
                push(k0);
                push(k1);
                for (; met; met &= met - 1)
                    push(__builtin_ctz(unsigned(met)));
                node = stack[--top].child;
                continue;
            }
        } else {
            const uint32_t firstPacket = (node & ~TTree::LeafBit) >> 3, packets = (node & 7u) + 1;
            for (uint32_t k = firstPacket, tested = 0; k < firstPacket + packets; k += tested) {
                float dist[8], a[8], b[8], px[8], py[8], pz[8];
                int lanes = boxes.MeetPackets(&t.packets[k], firstPacket + packets - k, limit, tested, dist, a, b, px, py, pz);
                for (; lanes; lanes &= lanes - 1) {
                    const int at = __builtin_ctz(unsigned(lanes)), lane = at % 4;
                    const TTree::TPacket &p = t.packets[k + uint32_t(at / 4)];
                    const uint32_t mesh = p.mesh[lane];
                    const uint32_t slot = (k + uint32_t(at / 4)) * 4 + uint32_t(lane);
                    // A tie within one mesh goes to its earlier triangle (a best from before this
                    // search keeps its ties).
                    if (best >= 0 && (dist[at] > best ||
                                      (dist[at] == best && !(mesh < found.mesh || (mesh == found.mesh && found.packet &&
                                                                                   t.corners[slot].face < t.corners[found.slot].face)))))
                        continue;
                    if (EachMesh && !takes(mesh))
                        continue;
                    best = dist[at];
                    limit = _mm_set1_ps(best);
                    found.mesh = mesh;
                    found.packet = &p;
                    found.lane = lane;
                    found.slot = slot;
                    // Most often the first hit is the nearest: what its record reads is fetched
                    // while the walk goes on.
                    _mm_prefetch(reinterpret_cast<const char *>(&t.corners[slot]), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char *>(&t.meshBounds[mesh]), _MM_HINT_T0);
                    if (p.axes[lane] & TTree::OwnRecordBit) {
                        const PolyMesh *owner = t.meshes[mesh];
                        for (size_t line = 0; line < sizeof(PolyMesh); line += 64)
                            _mm_prefetch(reinterpret_cast<const char *>(owner) + line, _MM_HINT_T0);
                    }
                    found.a = a[at];
                    found.b = b[at];
                    found.point = {px[at], py[at], pz[at]};
                }
            }
        }
        // The nearest waiting child no farther than the best hit.
        while (top > 0 && best >= 0 && stack[top - 1].entry > best)
            --top;
        if (top == 0)
            break;
        node = stack[--top].child;
    }
    return found;
}

template <class TBoxes> inline float Walk(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    const TTree &t = c.tree;
    // Every mesh below is untransformed: the ray in object space is the one each mesh makes.
    const Transform3x4 &toObject = t.toObject;
    const Vector3 d = toObject.Direction(direction), o = toObject.Point(origin);
    const Vector3 inv{Inverse(d.x), Inverse(d.y), Inverse(d.z)};
    TRay ray;
    ray.ox = _mm_set1_ps(o.x), ray.oy = _mm_set1_ps(o.y), ray.oz = _mm_set1_ps(o.z);
    ray.ix = _mm_set1_ps(inv.x), ray.iy = _mm_set1_ps(inv.y), ray.iz = _mm_set1_ps(inv.z);
    ray.dx = _mm_set1_ps(d.x), ray.dy = _mm_set1_ps(d.y), ray.dz = _mm_set1_ps(d.z);
    using N = TTree::TNode;
    ray.nearX = inv.x >= 0 ? offsetof(N, minX) : offsetof(N, maxX);
    ray.farX = inv.x >= 0 ? offsetof(N, maxX) : offsetof(N, minX);
    ray.nearY = inv.y >= 0 ? offsetof(N, minY) : offsetof(N, maxY);
    ray.farY = inv.y >= 0 ? offsetof(N, maxY) : offsetof(N, minY);
    ray.nearZ = inv.z >= 0 ? offsetof(N, minZ) : offsetof(N, maxZ);
    ray.farZ = inv.z >= 0 ? offsetof(N, maxZ) : offsetof(N, minZ);
    const TBoxes boxes(ray);
    // A mesh refuses a ray whose hit lies on it only where rounding puts the hit outside its box
    // or rectangle: the walk asks only the nearest hit's mesh, after the walk, so that no mesh's
    // bounds are waited for on the way. The nearest of all hits is the nearest of those the meshes
    // take when its own mesh takes it; otherwise the walk is made again asking every mesh.
    TFound found = Find<TBoxes, false>(t, boxes, o, d, ts);
    if (found.packet && !MeshTakes(t.meshBounds[found.mesh], o, d, ts))
        found = Find<TBoxes, true>(t, boxes, o, d, ts);
    if (const TTree::TPacket *winner = found.packet) {
        // The hit record as the winning mesh's own search would fill it, from the tree's copy of
        // its triangle and corners; a mesh the corners do not describe fills it itself (its
        // triangle cache is not read again).
        const float best = found.best;
        PolyMesh *mesh = t.meshes[found.mesh];
        const TTree::TCorners &k = t.corners[found.slot];
        const int32_t bestFace = k.face;
        const int lane = found.lane;
        const Vector3 faceNormal{winner->nx[lane], winner->ny[lane], winner->nz[lane]};
        const TTree::TMeshBounds &m = t.meshBounds[found.mesh];
        if (m.recordFromCorners) {
            const Vector3 normals[3]{{k.normal[0][0], k.normal[0][1], k.normal[0][2]},
                                     {k.normal[1][0], k.normal[1][1], k.normal[1][2]},
                                     {k.normal[2][0], k.normal[2][1], k.normal[2][2]}};
            const Vector3 tex[3]{{k.tex[0][0], k.tex[0][1], 0}, {k.tex[1][0], k.tex[1][1], 0}, {k.tex[2][0], k.tex[2][1], 0}};
            static const Transform3x4 identity;
            PolyMesh::FillHitCorners(ts.CurrentHit, identity, identity, faceNormal, bestFace, best, found.a, found.b,
                                     found.point, normals, m.texCoords ? tex : nullptr);
            ts.BestHitDistance = best;
        } else {
            MeshTriangle hit;
            hit.normal = faceNormal;
            hit.faceNumber = bestFace;
            hit.firstIndex = 3 * bestFace;
            ts.BestHitDistance = mesh->FillHit(ts, hit, best, found.a, found.b, found.point);
        }
        ts.BestHitPrimitive = mesh;
        ts.SavedHit = ts.CurrentHit;
    }
    if (ts.BestHitPrimitive)
        ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}

// The walk compiled for AVX2, everything it calls in line.
RT_WIDE __attribute__((flatten)) float WalkWide(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    return Walk<TWideBoxes>(c, direction, origin, ts);
}

}  // namespace rt_search_tree

float SearchTree(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    using namespace rt_search_tree;
    return c.tree.wideBoxes ? WalkWide(c, direction, origin, ts) : Walk<TNarrowBoxes>(c, direction, origin, ts);
}

void *CMyRectangle::TSearchTree::AllocateLarge(size_t bytes)
{
    constexpr size_t Page = size_t(2) << 20;
    const bool large = bytes >= Page / 2;
    // Whole pages for a large array (so that it may lie in large pages), cache lines for the rest.
    const size_t align = large ? Page : 64;
    void *p = std::aligned_alloc(align, (bytes + align - 1) / align * align);
    if (!p)
        throw std::bad_alloc();
#ifdef __linux__
    if (large)
        madvise(p, (bytes + align - 1) / align * align, MADV_HUGEPAGE);  // a hint: refused, small pages serve
#endif
    return p;
}
