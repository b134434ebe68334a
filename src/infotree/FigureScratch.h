#pragma once
// Scratch memory of the figure builds of a record's planes (InfoPlane.cpp), made once per
// record analysis instead of once per plane or figure.
#include "infotree/InfoAnalysis.h"
#include "infotree/VertexGrid.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace InfoAnalysis {

// The vertices coinciding with one vertex, marked by round: a look-up instead of the distance
// test for each face corner met. The grid's coinciding vertices are those the exact test
// accepts, and the faces asked about have only indexed corners.
struct TNearMarks {
    std::vector<uint32_t> stamp;
    uint32_t round = 0;
    int32_t of = -1;

    void Forget(std::size_t n)
    {
        if (stamp.size() != n) stamp.assign(n, 0);
        of = -1;
    }
    // Marks the vertices coinciding with v, unless they are marked already.
    void Mark(const TVertexGrid &grid, int32_t v)
    {
        if (v == of) return;
        of = v;
        if (++round == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            round = 1;
        }
        grid.ForCoinciding(v, [&](int32_t u) { stamp[static_cast<std::size_t>(u)] = round; });
    }
    // Whether u coincides with the marked vertex (u a valid vertex of the mesh).
    bool Has(int32_t u) const { return u == of || stamp[static_cast<std::size_t>(u)] == round; }
};

// The faces of the planes a record's analysis makes, found in one pass over the mesh's faces
// instead of one pass per plane. A plane is seeded by the first face no earlier plane holds,
// through its first corner along its winding normal, and holds the faces on it (in ascending
// order) that no earlier plane holds: each face goes to the first plane, in the order they are
// made, that accepts it. A face its own plane refuses (rounding) waits for the later planes.
struct TPlaneFaces {
    struct TSeed {
        D3DVECTOR point, normal, unit;  // the winding normal, and as the plane normalises it
        double dx = 0, dy = 0, dz = 0;  // its direction in double precision, for a quick refusal
    };
    std::vector<TSeed> seeds;
    // A seed whose normal the plane would refuse: no plane is made after it (its plane's
    // construction fails as it always did).
    bool refused = false;
    TSeed refusedSeed{};
    std::vector<int32_t> planeOf;  // per face: the plane holding it, or -1
    std::vector<int32_t> start, list;  // the faces of plane k: list[start[k]] .. list[start[k + 1]]
    std::vector<int32_t> waiting;  // faces refused by the planes made so far, ascending
    // The seeds' directions as floats, four seeds side by side, for the quick refusal.
    using TLanes = float __attribute__((vector_size(16)));
    std::vector<TLanes> laneX, laneY, laneZ;
};
// Fills `out` for the mesh (InfoPlane.cpp, with the plane's own face test).
void CollectPlaneFaces(const Obj &mesh, TPlaneFaces &out);

// The scratch of figure builds, shared by the planes of a record: the lists of a plane are made
// once for all its figures, and the vertex marks are cleared through the lists of what was
// marked.
struct TFigureScratch {
    std::vector<uint8_t> *marker = nullptr;
    std::vector<uint8_t> added;  // vertices on an outline already traced
    std::vector<int32_t> addedList;
    std::vector<uint8_t> traced; // vertices of the outline being traced
    std::vector<int32_t> tracedList;  // the marks of `traced` to clear for the next outline
    std::vector<uint8_t> figureVertex;  // vertices already in the figure's FNumVerts
    // The plane's vertices and those of its faces by grid cell, which plane vertices they are,
    // and per vertex the positions of the plane's faces and of the figure's faces holding it:
    // the searches below visit only faces at a coinciding vertex, in their list order.
    // The mesh's grid, or one of the plane's own vertices: a vertex outside the plane has no
    // faces in the lists below and no plane mark, so both give the same answers.
    const TVertexGrid *grid = nullptr;
    std::unique_ptr<TVertexGrid> ownGrid;
    const TInfoPlane *plane = nullptr;
    std::vector<uint8_t> planeVertex;
    TFacesOf planeFacesOf, figureFacesOf;
    const TFacesOf *figureFaces = &figureFacesOf;  // the figure's: its own index or the plane's
    std::vector<int32_t> scratch;
    std::vector<int32_t> candidates;  // the stacked candidate runs of AddFace's frames
    std::vector<int32_t> outlineCandidates;
    std::vector<int32_t> outline;  // the outline being traced
    TCurveSpares curves;  // of the outlines' edge builds
    std::vector<uint8_t> faceMarker;  // the plane's figure marks, one per mesh face
    // One step of a figure's fill (AddFace): a face, the edge being grown and its candidates.
    struct TFillFrame {
        int32_t face;
        int edge;
        std::size_t scan, begin, end;
    };
    std::vector<TFillFrame> fillStack;
    std::vector<uint8_t> planeListed;  // vertices already in a plane's FNumVerts while it collects
    TFaceAreas *areas = nullptr;  // the record's, while it analyses its planes
    TNearMarks nearFirst, nearSecond;  // of an edge's two ends, or of an outline's vertex
    TPlaneFaces planeFaces;  // of the record being analysed
    // The faces of the plane about to be analysed, collected by the record (none: the plane
    // collects its own).
    const int32_t *collected = nullptr;
    std::size_t collectedCount = 0;

    // Readies the scratch for a figure of the plane.
    void Start(const TInfoPlane &forPlane, const Obj &mesh, const TVertexGrid *meshGrid)
    {
        const std::size_t n = mesh.vertices.size();
        if (plane != &forPlane || planeVertex.size() != n) {
            plane = &forPlane;
            ownGrid.reset();
            if (meshGrid) {
                grid = meshGrid;
            } else {
                std::vector<int32_t> vertices(forPlane.FNumVerts.begin(), forPlane.FNumVerts.end());
                for (int32_t f : forPlane.FNumFaces) {
                    const ObjFace &face = mesh.faces[static_cast<std::size_t>(f)];
                    vertices.insert(vertices.end(), {face.a, face.b, face.c});
                }
                ownGrid = std::make_unique<TVertexGrid>(mesh, &vertices);
                grid = ownGrid.get();
            }
            planeVertex.assign(n, 0);
            for (int32_t v : forPlane.FNumVerts)
                if (v >= 0 && static_cast<std::size_t>(v) < n) planeVertex[static_cast<std::size_t>(v)] = 1;
            planeFacesOf.Index(mesh, {forPlane.FNumFaces.data(), forPlane.FNumFaces.size()});
            added.assign(n, 0);
            traced.assign(n, 0);
            figureVertex.assign(n, 0);
            addedList.clear();
            tracedList.clear();
        }
        // The grid may be another plane's: the marks are made again.
        nearFirst.Forget(n);
        nearSecond.Forget(n);
        for (int32_t v : addedList) added[static_cast<std::size_t>(v)] = 0;
        addedList.clear();
        for (int32_t v : tracedList) traced[static_cast<std::size_t>(v)] = 0;
        tracedList.clear();
    }

    // Positions (ascending) of the faces in `facesOf` at a vertex coinciding with v. Valid until
    // the next call or the next indexing of `facesOf`.
    std::span<const int32_t> At(int32_t v, const TFacesOf &facesOf)
    {
        // Most vertices have one coinciding vertex with faces: its run, ascending and without
        // repeats, is the answer as it stands. Runs of several vertices are merged and sorted.
        int runs = 0;
        int32_t only = -1;
        grid->ForCoinciding(v, [&](int32_t u) {
            if (!facesOf.Empty(u)) {
                ++runs;
                only = u;
            }
        });
        if (runs == 0) return {};
        if (runs == 1) return facesOf.Run(only);
        scratch.clear();
        grid->ForCoinciding(v, [&](int32_t u) { facesOf.For(u, [&](int32_t k) { scratch.push_back(k); }); });
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
        return scratch;
    }
};

// The lists of the edge marks' spreading (InfoObj.cpp).
struct TEdgeMarkScratch {
    std::vector<int32_t> least, count;  // per vertex: its class and its class's size
    std::vector<uint64_t> keys;  // the table of the pairs of classes
    std::vector<int32_t> keyAt, edgeKey;
    std::vector<uint8_t> given;  // per key, the last mark given to it
};

// The scratch of a record's analysis, kept by the information tree for all its records: the
// mesh's grid and the lists of the edge marks and the plane and figure builds, made once
// instead of once per record. Each analysis starts it over for its own mesh.
struct TRecordScratch {
    TVertexGrid grid;
    TEdgeMarkScratch marks;
    TFigureScratch figures;
    bool busy = false;  // while a record analyses with it
};

}
