#pragma once
// Bounding containers: a world box, a sphere and the pixel rectangle over the meshes below,
// searched for the nearest hit; large meshes are cut into pieces under containers of their own.
#include "RtMesh.h"
#include "RtSearchTreeScratch.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

class TPrimitiveList;
class TTaskPool;

class CMyRectangle : public Surface {
public:
    CMyRectangle() { kind = KindContainer; }

    // Not used on containers (the search walks them); answers the rejection, then the last
    // search's best.
    float Intersect(Vector3 direction, Vector3 origin, TTraceState &ts) override;
    Vector3 SamplePoint(TTraceState &) override { return {}; }
    Vector3 PointAt(float, float) override { return {}; }
    Vector3 NormalAt(float, float) override { return {}; }
    Vector3 NormalAtPoint(Vector3) override { return {}; }
    int ReadParameter(const char *, Cfile &) override { return 0; }
    void CountElements(int &, int &) override {}
    void ExtendBounds(Vector3 &, Vector3 &) override {}
    float IntersectBound(Vector3, Vector3, TTraceState &) override { return -1; }

    // The nearest hit below the container, sharing ts's best distance with nested searches;
    // leaves the hit in ts.CurrentHit and its primitive in ts.BestHitPrimitive.
    float Search(Vector3 direction, Vector3 origin, TTraceState &ts);

    Primitive *Add(std::unique_ptr<Primitive> child)
    {
        children.push_back(std::move(child));
        return children.back().get();
    }

    std::vector<std::unique_ptr<Primitive>> children;  // containers and meshes, in search order
    Vector3 boxMin, boxMax;
    BoundSphere bound;
    ScreenRect screenRect;

    // Runs of consecutive child containers with the box and pixel rectangle around them: a ray
    // that misses a run's box (or a pixel outside its rectangle) would be refused by each of
    // them, so the run is passed over whole. The walk order and every hit stay as without them.
    struct TChildRun {
        size_t first = 0, count = 0;
        Vector3 boxMin, boxMax;
        ScreenRect screenRect;
    };
    std::vector<TChildRun> runs;
    // The children's kinds and, for containers, their boxes and rectangles side by side, so that
    // a refused child container is never loaded.
    struct TChildEntry {
        bool container = false;
        Vector3 boxMin, boxMax;
        ScreenRect screenRect;
    };
    std::vector<TChildEntry> entries;

    // The triangles of the meshes below a top-level container in an eight-wide bounding-volume
    // tree, so that a ray visits the few boxes it meets instead of every child. The search gives
    // the walk's nearest hit: every triangle a ray could hit nearer than the best so far is tried
    // with its mesh's own arithmetic (four at once, operation for operation) and refusals (the
    // boxes are padded against rounding), and a hit at the best distance goes to the mesh the walk
    // meets first, then its earlier triangle.
    struct TSearchTree {
        // Storage of large arrays in 2 MB pages where the system grants them: a ray's walk
        // touches nodes and triangles all over the arrays, and small pages miss the address cache.
        template <class T> struct TLargePageAllocator {
            using value_type = T;
            TLargePageAllocator() = default;
            template <class U> TLargePageAllocator(const TLargePageAllocator<U> &) {}
            T *allocate(size_t n) { return static_cast<T *>(AllocateLarge(n * sizeof(T))); }
            void deallocate(T *p, size_t) { std::free(p); }
            // Grown without zeroing: the builder writes every element.
            template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
            template <class U, class... A> void construct(U *p, A &&...a) { ::new (static_cast<void *>(p)) U(std::forward<A>(a)...); }
            bool operator==(const TLargePageAllocator &) const { return true; }
        };
        static void *AllocateLarge(size_t bytes);
        // The boxes of a node's children side by side, so that a ray meets four at a time (SSE2).
        static constexpr int Arity = 8;
        struct alignas(64) TNode {
            float minX[Arity], minY[Arity], minZ[Arity], maxX[Arity], maxY[Arity], maxZ[Arity];
            // An inner node's index, or LeafBit | first packet << 3 | packets - 1; an empty slot
            // has a box no ray meets.
            uint32_t child[Arity];
        };
        static constexpr uint32_t LeafBit = 0x80000000u, EmptySlot = ~0u;
        static constexpr uint32_t MaxLeafPackets = 8;
        // Four triangles, one a lane, ready for the mesh's test: the plane (unit normal, base) and
        // the edge solver's projection, with the axes it reads (P, Q) named per lane in axes.
        // An unused lane has a zero normal, which no ray meets.
        // Three cache lines: a packet the ray passes by is refused by the first two.
        struct alignas(64) TPacket {
            float nx[4], ny[4], nz[4];
            float bx[4], by[4], bz[4];
            float edge1P[4], edge1Q[4], edge2Q[4], det[4];
            // P (bits 0-1) and Q (bits 2-3) as 0 x, 1 y, 2 z; bit 4: both sides hit; bit 5: the mesh
            // fills a hit's record itself (TMeshBounds::recordFromCorners is false)
            uint32_t axes[4];
            uint32_t mesh[4];  // into meshes: its place in the walk
        };
        static constexpr uint32_t TwoSidedBit = 16, OwnRecordBit = 32;
        std::vector<TNode, TLargePageAllocator<TNode>> nodes;  // the root first
        std::vector<TPacket, TLargePageAllocator<TPacket>> packets;
        // What only a hit reads, one cache line a triangle in the packets' order (packet * 4 +
        // lane): its number in its mesh and its corners' normals and texture coordinates, so
        // that the record reads neither its mesh nor the mesh's indices and attributes.
        struct alignas(64) TCorners {
            float normal[3][3];
            float tex[3][2];
            int32_t face;
        };
        std::vector<TCorners, TLargePageAllocator<TCorners>> corners;
        std::vector<PolyMesh *> meshes;  // in walk order
        // What the meshes refuse a ray by, beside one another: their boxes and pixel rectangles.
        struct TMeshBounds {
            Vector3 boxMin, boxMax;
            ScreenRect screenRect;
            // Whether a hit's record comes from the corners above (the mesh has corner normals,
            // no layers and a world transform that is exactly the identity) and reads their
            // texture coordinates; otherwise the mesh fills it.
            bool recordFromCorners, texCoords;
        };
        std::vector<TMeshBounds> meshBounds;
        Transform3x4 toObject;  // the meshes' own (each one's is the identity)
        bool wideBoxes = false;  // a node's eight boxes met in one step (the processor has AVX2)
        bool Empty() const { return nodes.empty(); }
    } tree;
};


// Every mesh below the list's containers projected for the camera, once per shared array.
void ProjectContainers(const TPrimitiveList &list, const TRenderCamera &camera);
// Meshes of more than 40 index entries cut in halves while an axis divides them.
void SubdivideContainers(const TPrimitiveList &list);
void SubdivideContainer(CMyRectangle &container);
void ComputeContainerBox(CMyRectangle &container);
// The same, the child containers' boxes made side by side on the machine's threads.
void ComputeContainerBoxes(CMyRectangle &container);
void ComputeContainerRect(CMyRectangle &container);
void ReleaseTriangleCaches(CMyRectangle &container);
// Made before tracing on several threads, so that no search writes a shared cache.
void BuildTriangleCaches(CMyRectangle &container);
// The runs of every container below with many children, from their children's boxes and
// rectangles (computed before); none with plainWalk.
void BuildChildRuns(CMyRectangle &container, bool plainWalk = false);
// The search tree of a container whose descendants are untransformed meshes and containers,
// from its meshes' boxes and rectangles (computed before); none with plainWalk. Built on the
// threads given, or on threads of its own for this build, in the scratch given or its own; the
// container's last tree's arrays are written over.
void BuildSearchTree(CMyRectangle &container, bool plainWalk = false, TTaskPool *threads = nullptr,
                     TSearchTreeScratch *scratch = nullptr);
// The container's search through its tree (Search goes there once the container is not refused).
float SearchTree(CMyRectangle &container, Vector3 direction, Vector3 origin, TTraceState &ts);
