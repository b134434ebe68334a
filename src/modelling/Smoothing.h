#pragma once
// Softening meshes in place: Taubin smoothing of the vertex positions and midpoint
// subdivision of the triangles, on the vertices a flag array marks. A run keeps copies of the
// meshes as they were at its start, so every change of the two counts starts from them.
#include <cstdint>
#include <vector>

class Obj;

using VertexFlags = std::vector<uint8_t>;  // one byte per vertex; non-zero may move and split

// |(B - A) x (C - A)|² / 4: the squared area of one face.
float TriangleSquaredArea(const Obj &mesh, int32_t face);
float MeshSquaredAreaSum(const Obj &mesh);

// One λ|μ pass (λ 0.5, pass band 0.1): flagged vertices move towards their neighbours.
void SmoothPass(Obj &mesh, const VertexFlags &flags);
// Splits flagged triangles whose squared area is at least 0.00001 of the reference in four,
// and their neighbours in two, three or four so that no edge keeps a lone midpoint. The flags
// grow with the vertices (midpoints flagged).
void SubdivideMesh(Obj &mesh, VertexFlags &flags, float reference);

enum class RefineStep : uint8_t { Smooth, Subdivide };
// The order of iterations smoothing passes and subdivisions blended evenly: I + D steps.
std::vector<RefineStep> RefineSchedule(int iterations, int subdivisions);
void RefineMesh(Obj &mesh, VertexFlags &flags, int iterations, int subdivisions, float reference);

// One run of the smoothing tool over the scene's own mesh parts.
class TSmoothingRun {
public:
    // Keeps the meshes (not owned) and takes the flags; flags missing for a vertex count as 0.
    void Begin(std::vector<Obj *> meshes, std::vector<VertexFlags> flags);
    bool IsOpen() const { return !FMeshes.empty(); }
    // Every mesh from its copy, then refined by the two counts.
    void Recompute(int iterations, int subdivisions);
    // Closes the run; the meshes keep their result. Returns the meshes as they were at the
    // start, for the caller's undo record.
    std::vector<Obj> End();

    const std::vector<VertexFlags> &Flags() const { return FFlags; }

private:
    std::vector<Obj> FBackups;
    std::vector<Obj *> FMeshes;
    std::vector<VertexFlags> FBackupFlags;
    std::vector<VertexFlags> FFlags;
    std::vector<float> FReference;
};
