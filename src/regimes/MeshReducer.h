#pragma once
// The mesh reducer: a reduced copy of an engine mesh for heavy scenes. Coincident vertices are
// welded, then vertices are collapsed onto a neighbour one at a time, cheapest first, until a
// target vertex count (or, with target 0, a flatness limit) is reached. A collapse never moves
// the vertex that stays.
#include "engine/D3DMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDirect3DCanvas;
class Obj;
struct _COMPLEXMESH;
struct TReduceSettings;

namespace progmesh {

struct Face;
struct Vertex;
using Vertices = std::vector<Vertex *>;
using Lengths = std::vector<float>;
using Faces = std::vector<Face *>;

struct Vertex {
    D3DVERTEX Data;
    Vertices Neighbours; // each adjacent vertex once
    Lengths EdgeLengths; // parallel to Neighbours
    Faces VertexFaces;
    int32_t Index = 0;   // number in the source mesh, after the reduction in the new mesh
    // Costs, scaled by the spread; compared as integers.
    int16_t Flatness = 0, EdgeLength = 0, Spread = 0;
    Vertex *Target = nullptr; // collapse target; none below two neighbours
    uint8_t Rank = 255;       // the lower rank keeps its normal and texture coordinates
    bool Live = true;
    uint64_t Stamp = 0;       // bumped when the vertex's place in the queue changes
    // The costs and neighbour count of its entry in the queue (none yet: Queued false).
    int16_t QueuedFlatness = 0, QueuedEdgeLength = 0, QueuedSpread = 0;
    size_t QueuedNeighbours = 0;
    bool Queued = false;
};

struct Face {
    Vertex *Corners[3] = {nullptr, nullptr, nullptr};
    // Edge first-second, second-third, third-first drawn as an edge line.
    uint8_t EdgeFlags[3] = {0, 0, 0};
    bool Live = true;
};

class Reducer {
public:
    // Takes its limits from the current reduction settings; builds at once over a mesh. `part`,
    // when its faces match the mesh's triangles, gives the edge flags.
    explicit Reducer(const CD3DMesh *mesh = nullptr, const Obj *part = nullptr);
    Reducer(const TReduceSettings &settings, const CD3DMesh *mesh, const Obj *part = nullptr);
    ~Reducer();
    Reducer(const Reducer &) = delete;
    Reducer &operator=(const Reducer &) = delete;

    void Build(const CD3DMesh &mesh, const Obj *part);
    // A new mesh with one material, or none when the target is not below the vertex count.
    // Throws NkError when a vertex without a collapse target would have to go.
    std::unique_ptr<CD3DMesh> Reduce(uint32_t target);

    // The live vertices and faces in source order.
    std::vector<const Vertex *> LiveVertices() const;
    std::vector<const Face *> LiveFaces() const;
    float ObjectSize() const { return FObjectSize; }
    // The edge lines over the last reduced mesh: two new indices per flagged edge, the smaller first.
    std::vector<uint32_t> EdgeIndices() const;

    // Welds by comparing every pair and finds the cheapest by scanning every vertex, as the
    // slow reference of the grid and the queue.
    bool PlainSearch = false;

private:
    void Clear();
    void Weld(float tolerance);
    void Merge(Vertex *p, Vertex *q);
    void ComputeCost(Vertex *v);
    // The most opposite pair of a vertex of many neighbours, looked up among the edges near each
    // edge's opposite; false when the cells cannot have held every rival (then all pairs are
    // measured).
    bool OppositePair(size_t count, double &smallest, size_t &bi, size_t &bj);
    bool OppositePairInCells(size_t level, double largest, size_t count, double &smallest, size_t &bi, size_t &bj);
    void Collapse(Vertex *v);
    void Drop(Vertex *x, std::vector<Vertex *> &touched);
    void DeleteFace(Face *f, const Vertex *skip);
    Vertex *Cheapest();
    void Queue(Vertex *v);

    std::vector<std::unique_ptr<Vertex>> FVertices;
    std::vector<std::unique_ptr<Face>> FFaces;
    size_t FLiveVertices = 0;
    const CD3DMesh *FSource = nullptr;
    int16_t FSpread = 32;
    float FObjectSize = 0;
    float FSmallSize = 0.1f;
    int32_t FSmallVertexCount = 4;
    double FDecorFactor = 0.3;
    struct TQueue;
    std::unique_ptr<TQueue> FQueue;
    struct TScratch;
    std::unique_ptr<TScratch> FScratch;
};

// After Reduce: the scene mesh's edge drawing replaced, in the canvas too, by the edge lines of
// `reduced` (the old drawing is freed). Nothing changes for a scene mesh without edges.
void BuildReducedEdges(_COMPLEXMESH &record, const Reducer &reducer, CDirect3DCanvas &canvas, CD3DMesh &reduced);

}
