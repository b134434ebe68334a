#pragma once
// Bounding containers: a world box, a sphere and the pixel rectangle over the meshes below,
// searched for the nearest hit; large meshes are cut into pieces under containers of their own.
#include "RtMesh.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

class TPrimitiveList;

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

    // The triangles of the meshes below a top-level container in a flat bounding-volume tree,
    // so that a ray visits the few boxes it meets instead of every child. The search gives the
    // walk's nearest hit: every triangle a ray could hit nearer than the best so far is tried
    // with its mesh's own arithmetic and refusals (the boxes are padded against rounding), and a
    // hit at the best distance goes to the mesh the walk meets first, then its earlier triangle.
    struct TSearchTree {
        // Storage starting on a cache line, so that a pair of sibling nodes (at an even index)
        // and each triangle take one line each.
        template <class T> struct TLineAllocator {
            using value_type = T;
            TLineAllocator() = default;
            template <class U> TLineAllocator(const TLineAllocator<U> &) {}
            T *allocate(size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t(64))); }
            void deallocate(T *p, size_t) { ::operator delete(p, std::align_val_t(64)); }
            bool operator==(const TLineAllocator &) const { return true; }
        };
        struct TNode {
            Vector3 boxMin, boxMax;
            int32_t first = 0;  // inner node: its first child (the second follows); leaf: its first triangle
            int32_t count = 0;  // triangles of a leaf, 0 for an inner node
        };
        struct alignas(64) TTriangle {
            Vector3 base, edge1, edge2, normal;
            float det = 0;       // the mesh's edge solver: its determinant ...
            int32_t face = 0;    // the triangle's number in its mesh
            uint32_t packed = 0; // ... its projection (bits 29-31), two-sided (bit 28), the mesh (into meshes)
            static constexpr uint32_t MaxMeshes = 1u << 28;
            uint32_t Mesh() const { return packed & (MaxMeshes - 1); }
            bool TwoSided() const { return (packed & MaxMeshes) != 0; }
            EdgeSolver Solver() const
            {
                EdgeSolver s;
                s.det = det;
                s.projectionCase = uint8_t(packed >> 29);
                return s;
            }
        };
        struct TMesh {
            PolyMesh *mesh = nullptr;
            uint32_t order = 0;  // its place in the walk
        };
        std::vector<TNode, TLineAllocator<TNode>> nodes;  // the root, an unused slot, then sibling pairs
        std::vector<ScreenRect> rects;   // per node: the union of its meshes' pixel rectangles
        std::vector<TTriangle> triangles;
        std::vector<TMesh> meshes;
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
// from its meshes' boxes and rectangles (computed before); none with plainWalk.
void BuildSearchTree(CMyRectangle &container, bool plainWalk = false);
// The container's search through its tree (Search goes there once the container is not refused).
float SearchTree(CMyRectangle &container, Vector3 direction, Vector3 origin, TTraceState &ts);
