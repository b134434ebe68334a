/*
 * Refines meshes by mixing two steps: a pair of umbrella steps that shifts flagged vertices, and a
 * midpoint split of flagged triangles with matching splits of their neighbours. A run copies each
 * mesh, its flags and its sum of squared face areas at the start. Each recompute restores mesh and
 * flags from those copies and replays the step schedule, so results do not pile up from one
 * setting to the next. Subdivision lengthens the flag array together with the vertices, so the
 * next step must get the array it left behind. Begin comes first; End gives the copies away, after
 * which a recompute has no meshes to work on.
 */
#include "modelling/Smoothing.h"

#include "scene/Shkaf.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

Vec3 PositionOf(const ObjVertex &v) { return {v.x, v.y, v.z}; }

// Faces that name a vertex the mesh lacks take no part: they stay as they are.
bool FaceInRange(const ObjFace &f, int32_t count)
{
    return f.a >= 0 && f.a < count && f.b >= 0 && f.b < count && f.c >= 0 && f.c < count;
}

// A vertex past the end of the array counts as unflagged, so a short flag array is allowed; v
// itself must not be negative.
bool Flagged(const VertexFlags &flags, int32_t v) { return v < static_cast<int32_t>(flags.size()) && flags[v]; }

// Distinct vertices sharing a face with each vertex, in face order, first occurrence kept:
// vertex v's list is Items[Start[v] .. Start[v] + Count[v]), in one block for the whole mesh.
struct SmoothingNeighbours {
    std::vector<int32_t> Start, Count, Items;
};

// Builds the lists in two passes over the faces: the first reserves room, the second fills it.
// Faces (0,1,2) and (0,2,3) reserve 4, 2, 4 and 2 items, giving Start 0, 4, 6, 10, 12, while Count
// ends as 3, 2, 3, 2 because the shared edge is entered once.
SmoothingNeighbours Neighbours(const Obj &mesh)
{
    const int32_t count = mesh.VertexCount();
    SmoothingNeighbours result;
    // Room for two neighbours per face at each corner, the most a face can add.
    result.Start.assign(size_t(count) + 1, 0);
    for (const ObjFace &face : mesh.faces) {
        if (!FaceInRange(face, count)) continue;
        for (const int32_t v : {face.a, face.b, face.c}) result.Start[size_t(v) + 1] += 2;
    }
    // A running sum turns the room per vertex, stored one place further on, into start offsets;
    // the last entry becomes the total size.
    for (int32_t v = 0; v < count; ++v) result.Start[size_t(v) + 1] += result.Start[size_t(v)];
    result.Items.resize(size_t(result.Start[size_t(count)]));
    result.Count.assign(size_t(count), 0);
    for (const ObjFace &face : mesh.faces) {
        if (!FaceInRange(face, count)) continue;
        const int32_t corners[3] = {face.a, face.b, face.c};
        for (int i = 0; i < 3; ++i) {
            const int32_t v = corners[i];
            int32_t *list = result.Items.data() + result.Start[size_t(v)];
            int32_t &n = result.Count[size_t(v)];
            // The test against v matters for a face that names one vertex twice: without it the
            // vertex would become its own neighbour and weaken its own movement.
            for (int j = 0; j < 3; ++j)
                if (j != i && corners[j] != v && std::find(list, list + n, corners[j]) == list + n) list[n++] = corners[j];
        }
    }
    return result;
}

// p + factor · (0.5 · Σ(p(q) − p)) / n for flagged vertices with neighbours.
std::vector<Vec3> UmbrellaStep(const std::vector<Vec3> &p, const SmoothingNeighbours &neighbours, const VertexFlags &flags, float factor)
{
    // Positions are read from p and written to a copy, so the result does not depend on the order
    // of the vertices. With factor 0.5, a vertex at x 0 with neighbours at 1 and 3 has sum 4 and
    // moves to 0.5 · (0.5 · 4) / 2 = 0.5.
    std::vector<Vec3> out(p);
    for (size_t v = 0; v < p.size(); ++v) {
        const int32_t n = neighbours.Count[v];
        // Unflagged vertices stay put but still count as neighbours of flagged ones, which ties
        // the moving region to its surroundings.
        if (!Flagged(flags, static_cast<int32_t>(v)) || n == 0) continue;
        const int32_t *list = neighbours.Items.data() + neighbours.Start[v];
        Vec3 sum;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t q = list[k];
            sum.x += p[q].x - p[v].x;
            sum.y += p[q].y - p[v].y;
            sum.z += p[q].z - p[v].z;
        }
        const auto count = static_cast<float>(n);
        out[v].x = p[v].x + factor * (0.5f * sum.x) / count;
        out[v].y = p[v].y + factor * (0.5f * sum.y) / count;
        out[v].z = p[v].z + factor * (0.5f * sum.z) / count;
    }
    return out;
}

// The smaller index goes into the high half, so two faces that run along an edge in opposite
// directions get the same key: (7,3) and (3,7) both pack 3 above 7.
uint64_t EdgeKey(int32_t a, int32_t b)
{
    return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
}

// The midpoints of split edges by edge key: open addressing in one block sized once for the
// most edges a pass can split (no key of vertices in range is all ones).
class SmoothingEdgeTable {
public:
    explicit SmoothingEdgeTable(size_t most)
    {
        // The size is a power of two so that FMask can replace a modulo, and at least twice the
        // entry limit so that probing meets an empty slot and ends. A limit of 30 edges gives 64
        // slots. Inserting more than the stated limit would break that guarantee.
        size_t size = 16;
        while (size < 2 * most) size *= 2;
        FKeys.assign(size, Empty);
        FValues.resize(size);
        FMask = size - 1;
    }
    // False when the key was there already (its value kept).
    bool Insert(uint64_t key, int32_t value)
    {
        for (size_t at = Slot(key);; at = (at + 1) & FMask) {
            if (FKeys[at] == key) return false;
            if (FKeys[at] == Empty) {
                FKeys[at] = key;
                FValues[at] = value;
                return true;
            }
        }
    }
    int32_t Find(uint64_t key) const
    {
        for (size_t at = Slot(key);; at = (at + 1) & FMask) {
            if (FKeys[at] == key) return FValues[at];
            if (FKeys[at] == Empty) return -1;
        }
    }

private:
    static constexpr uint64_t Empty = ~uint64_t(0);
    // Taking bits from the upper half of the product lets both vertex indices influence the slot;
    // the lowest bits would depend on the larger index alone.
    size_t Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & FMask; }
    std::vector<uint64_t> FKeys;
    std::vector<int32_t> FValues;
    size_t FMask = 0;
};

// A face's corners and edge flags, turned so that corner `shift` comes first.
struct Corners {
    int32_t v[3];
    uint8_t f[3];
};

// The turn is cyclic, so the winding is kept and flag i still belongs to the edge from corner i to
// the next. Shift 1 gives corners b, c, a with the flags of BC, CA, AB.
Corners Turned(const ObjFace &face, int shift)
{
    const int32_t v[3] = {face.a, face.b, face.c};
    const uint8_t f[3] = {face.visibleAB, face.visibleBC, face.visibleCA};
    Corners c;
    for (int i = 0; i < 3; ++i) {
        c.v[i] = v[(i + shift) % 3];
        c.f[i] = f[(i + shift) % 3];
    }
    return c;
}

ObjFace Child(const ObjFace &parent, int32_t a, int32_t b, int32_t c, uint8_t fab, uint8_t fbc, uint8_t fca)
{
    // Starting from a copy of the parent carries over whatever else a face record holds.
    ObjFace child = parent;
    child.a = a;
    child.b = b;
    child.c = c;
    child.visibleAB = fab;
    child.visibleBC = fbc;
    child.visibleCA = fca;
    return child;
}

}  // namespace

// The face's corners must be in range; callers check this first. Legs of 2 and 3 at a right angle
// give a cross product of length 6, and 36 · 0.25 = 9 is the square of the area 3.
float TriangleSquaredArea(const Obj &mesh, int32_t face)
{
    const ObjFace f = mesh.faces[face];
    const Vec3 a = PositionOf(mesh.vertices[f.a]), b = PositionOf(mesh.vertices[f.b]), c = PositionOf(mesh.vertices[f.c]);
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return (nx * nx + ny * ny + nz * nz) * 0.25f;
}

float MeshSquaredAreaSum(const Obj &mesh)
{
    float sum = 0;
    for (int32_t f = 0; f < mesh.FaceCount(); ++f)
        if (FaceInRange(mesh.faces[f], mesh.VertexCount())) sum += TriangleSquaredArea(mesh, f);
    return sum;
}

void SmoothPass(Obj &mesh, const VertexFlags &flags)
{
    const float lambda = 0.5f;
    const float passBand = 0.1f;
    // Comes to 0.5 / (0.05 − 1), about −0.526. Being negative and slightly larger in size than
    // lambda, it makes the second step push outwards again, which counters the shrinking that the
    // first step alone would cause.
    const float mu = lambda / (passBand * lambda - 1.0f);
    // One neighbour table serves both steps because only positions change between them.
    const auto neighbours = Neighbours(mesh);
    std::vector<Vec3> p;
    p.reserve(mesh.vertices.size());
    for (const ObjVertex &v : mesh.vertices) p.push_back(PositionOf(v));
    const std::vector<Vec3> t = UmbrellaStep(p, neighbours, flags, lambda);
    const std::vector<Vec3> q = UmbrellaStep(t, neighbours, flags, mu);
    for (size_t i = 0; i < q.size(); ++i) {
        ObjVertex &v = mesh.vertices[i];
        v.x = q[i].x;
        v.y = q[i].y;
        v.z = q[i].z;
    }
}

void SubdivideMesh(Obj &mesh, VertexFlags &flags, float reference)
{
    const int32_t vertexCount = mesh.VertexCount();
    const int32_t faceCount = mesh.FaceCount();
    // Flags missing at the end become 0, so the direct indexing below stays within the array.
    flags.resize(vertexCount, 0);
    SmoothingEdgeTable midpoints(size_t(faceCount) * 3);
    std::vector<std::pair<int32_t, int32_t>> midpointEnds;
    std::vector<uint8_t> inFour(faceCount, 0);

    // Full splits: the midpoints are numbered in face order, edges AB, BC, CA.
    for (int32_t f = 0; f < faceCount; ++f) {
        const ObjFace face = mesh.faces[f];
        if (!FaceInRange(face, vertexCount) || !flags[face.a] || !flags[face.b] || !flags[face.c]) continue;
        // Written as negated comparisons so that a NaN area or reference also refuses the split. A
        // full split divides the squared area by 16, so without smoothing a face equal to the
        // reference can be split five times: its descendants at 1/65536 still pass, those at
        // 1/1048576 do not.
        if (!(reference > 0) || !(TriangleSquaredArea(mesh, f) / reference >= 0.00001f)) continue;
        inFour[f] = 1;
        // The number stored is the index the midpoint will get once it is appended, so the
        // vertices must later be added in exactly the order of midpointEnds. A neighbour's shared
        // edge is refused by Insert and reuses the first number.
        for (const auto &[a, b] : {std::pair{face.a, face.b}, std::pair{face.b, face.c}, std::pair{face.c, face.a}})
            if (midpoints.Insert(EdgeKey(a, b), vertexCount + static_cast<int32_t>(midpointEnds.size())))
                midpointEnds.emplace_back(a, b);
    }
    if (midpointEnds.empty()) return;

    for (const auto &[a, b] : midpointEnds) {
        // Both ends are copied before the append, which may move the vertex storage.
        const ObjVertex p = mesh.vertices[a], q = mesh.vertices[b];
        ObjVertex m;
        m.x = (p.x + q.x) * 0.5f;
        m.y = (p.y + q.y) * 0.5f;
        m.z = (p.z + q.z) * 0.5f;
        m.u = (p.u + q.u) * 0.5f;
        m.v = (p.v + q.v) * 0.5f;
        mesh.vertices.push_back(m);
    }
    flags.resize(mesh.vertices.size(), 1);

    const auto midpoint = [&midpoints](int32_t a, int32_t b) { return midpoints.Find(EdgeKey(a, b)); };
    std::vector<ObjFace> faces;
    faces.reserve(size_t(faceCount) * 4);
    std::vector<int32_t> firstChild(faceCount + 1, 0);
    for (int32_t f = 0; f < faceCount; ++f) {
        firstChild[f] = static_cast<int32_t>(faces.size());
        const ObjFace face = mesh.faces[f];
        int32_t m[3] = {-1, -1, -1};
        int split = 0;
        // A split edge has two flagged ends, so a face without flagged corners cannot hold a
        // midpoint and needs no lookup.
        if (FaceInRange(face, vertexCount) && (flags[face.a] || flags[face.b] || flags[face.c])) {
            m[0] = midpoint(face.a, face.b);
            m[1] = midpoint(face.b, face.c);
            m[2] = midpoint(face.c, face.a);
            split = (m[0] >= 0) + (m[1] >= 0) + (m[2] >= 0);
        }
        // A face that was too small to split itself, but whose three edges were all split by its
        // neighbours, is also cut in four.
        if (inFour[f] || split == 3) {
            const int32_t a = face.a, b = face.b, c = face.c;
            const uint8_t fab = face.visibleAB, fbc = face.visibleBC, fca = face.visibleCA;
            // Three corner triangles and a middle one, all wound like the parent. Each inner edge
            // takes the flag of the parent edge it runs parallel to, so a hidden diagonal also
            // stays hidden inside.
            faces.push_back(Child(face, a, m[0], m[2], fab, fbc, fca));
            faces.push_back(Child(face, m[0], b, m[1], fab, fbc, fca));
            faces.push_back(Child(face, m[2], m[1], c, fab, fbc, fca));
            faces.push_back(Child(face, m[1], m[2], m[0], fab, fbc, fca));
        } else if (split == 1) {
            // Turned so that the split edge is BC.
            const int edge = m[0] >= 0 ? 0 : m[1] >= 0 ? 1 : 2;
            // If AB is split, edge is 0 and the shift 2, giving corners c, a, b with the split
            // edge in the middle place. The new line to the opposite corner is hidden.
            const Corners k = Turned(face, (edge + 2) % 3);
            const int32_t mbc = m[edge];
            faces.push_back(Child(face, k.v[0], k.v[1], mbc, k.f[0], k.f[1], 0));
            faces.push_back(Child(face, mbc, k.v[2], k.v[0], k.f[1], k.f[2], 0));
        } else if (split == 2) {
            // Turned so that CA is the edge left whole and B the corner of the two split ones.
            const int whole = m[0] < 0 ? 0 : m[1] < 0 ? 1 : 2;
            // If BC is left whole, the shift is 2 and the corners become c, a, b, so BC closes the
            // triangle. The line between the midpoints takes the whole edge's flag; the diagonal
            // from mab is hidden.
            const Corners k = Turned(face, (whole + 1) % 3);
            const int32_t mab = midpoint(k.v[0], k.v[1]), mbc = midpoint(k.v[1], k.v[2]);
            faces.push_back(Child(face, k.v[0], mab, k.v[2], k.f[0], 0, k.f[2]));
            faces.push_back(Child(face, mab, mbc, k.v[2], k.f[2], k.f[1], 0));
            faces.push_back(Child(face, mab, k.v[1], mbc, k.f[0], k.f[1], k.f[2]));
        } else {
            faces.push_back(face);
        }
    }
    // The closing entry lets the children of any face f, the last included, be read as
    // firstChild[f] up to firstChild[f + 1].
    firstChild[faceCount] = static_cast<int32_t>(faces.size());

    for (int i = 0; i < mesh.materials.Count(); ++i) {
        fmat &material = mesh.materials[i];
        std::vector<int32_t> indices;
        // Each old face index becomes the run of its children: if face 0 was cut in four and face
        // 1 kept, firstChild is 0, 4, 5 and an entry 1 becomes 4.
        for (const int32_t f : material.indices) {
            if (f < 0 || f >= faceCount) continue;  // names no face: nothing to carry over
            for (int32_t c = firstChild[f]; c < firstChild[f + 1]; ++c) indices.push_back(c);
        }
        material.indices = std::move(indices);
    }
    // Children inherit their parent's group. A list of another length cannot be matched to the
    // faces and is left alone.
    if (mesh.smoothingGroups && static_cast<int32_t>(mesh.smoothingGroups->size()) == faceCount) {
        std::vector<int32_t> groups;
        for (int32_t f = 0; f < faceCount; ++f) groups.insert(groups.end(), firstChild[f + 1] - firstChild[f], (*mesh.smoothingGroups)[f]);
        mesh.smoothingGroups = std::move(groups);
    }
    mesh.faces = std::move(faces);
}

// Negative counts are taken as 0. After the first step of each kind, it picks the kind that keeps
// the whole-number ratio of smoothings to subdivisions closer to b, smoothing on a tie. Four
// smoothings and two subdivisions give b = 2 and the order smooth, subdivide, smooth, smooth,
// subdivide, smooth.
std::vector<RefineStep> RefineSchedule(int iterations, int subdivisions)
{
    const int i = std::max(iterations, 0), d = std::max(subdivisions, 0);
    if (d == 0) return std::vector<RefineStep>(i, RefineStep::Smooth);
    if (i == 0) return std::vector<RefineStep>(d, RefineStep::Subdivide);
    const int b = i / d;
    int smoothed = 0, divided = 0;
    std::vector<RefineStep> steps;
    const auto step = [&](RefineStep s) {
        steps.push_back(s);
        (s == RefineStep::Smooth ? smoothed : divided)++;
    };
    step(i >= d ? RefineStep::Smooth : RefineStep::Subdivide);
    for (int k = 2; k <= i + d; ++k) {
        if (divided == 0) step(RefineStep::Subdivide);
        else if (smoothed == 0) step(RefineStep::Smooth);
        else step(std::abs(b - (smoothed + 1) / divided) > std::abs(b - smoothed / (divided + 1)) ? RefineStep::Subdivide : RefineStep::Smooth);
    }
    return steps;
}

void RefineMesh(Obj &mesh, VertexFlags &flags, int iterations, int subdivisions, float reference)
{
    for (const RefineStep s : RefineSchedule(iterations, subdivisions)) {
        if (s == RefineStep::Smooth) SmoothPass(mesh, flags);
        else SubdivideMesh(mesh, flags, reference);
    }
}

// The meshes must stay alive and at their addresses until End. Flag arrays are cut or padded to
// the vertex counts before they are backed up, and the reference area is measured once here, so
// the split limit does not shift as faces shrink.
void TSmoothingRun::Begin(std::vector<Obj *> meshes, std::vector<VertexFlags> flags)
{
    FMeshes = std::move(meshes);
    FFlags = std::move(flags);
    FFlags.resize(FMeshes.size());
    FBackups.clear();
    FReference.clear();
    for (size_t i = 0; i < FMeshes.size(); ++i) {
        FBackups.push_back(*FMeshes[i]);
        FFlags[i].resize(FMeshes[i]->vertices.size(), 0);
        FReference.push_back(MeshSquaredAreaSum(FBackups.back()));
    }
    FBackupFlags = FFlags;
}

// With both counts 0 the schedule is empty and the meshes simply return to their starting state.
void TSmoothingRun::Recompute(int iterations, int subdivisions)
{
    for (size_t i = 0; i < FMeshes.size(); ++i) {
        *FMeshes[i] = FBackups[i];
        FFlags[i] = FBackupFlags[i];
        RefineMesh(*FMeshes[i], FFlags[i], iterations, subdivisions, FReference[i]);
    }
}

// The copies come back in the order of the meshes given to Begin. FFlags is not cleared, so Flags
// still gives the last refined flags.
std::vector<Obj> TSmoothingRun::End()
{
    std::vector<Obj> backups = std::move(FBackups);
    FBackups.clear();
    FMeshes.clear();
    FBackupFlags.clear();
    FReference.clear();
    return backups;
}
