#include "infotree/InfoAnalysis.h"
#include "infotree/FigureScratch.h"
#include "infotree/VertexGrid.h"
#include "infotree/IntListMemory.h"
#include "framework/Cp1251.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "framework/Translate.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

using namespace InfoFurniture;

namespace InfoAnalysis {

template <class M> uint32_t MemoryIntVector(M &m, std::vector<int32_t> &values) { return MemoryIntList(m, values); }
template <class M> uint32_t MemoryIntVector(M &m, TEdgeVertices &values) { return MemoryIntList(m, values); }
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_ANY> &, std::vector<int32_t> &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_COUNT> &, std::vector<int32_t> &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_WRITE> &, std::vector<int32_t> &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_READ> &, std::vector<int32_t> &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_ANY> &, TEdgeVertices &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_COUNT> &, TEdgeVertices &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_WRITE> &, TEdgeVertices &);
template uint32_t MemoryIntVector(TInfoMemoryOf<MEMORY_READ> &, TEdgeVertices &);

D3DVECTOR WindingNormal(const Obj &mesh, const ObjFace &face)
{
    // SubtractVectors3 twice and CrossProduct3, the same steps inline (each stored to floats).
    using GeometryDetail::V3;
    const V3 a = Position(mesh, face.a);
    const D3DVECTOR ab = (V3(Position(mesh, face.b)) - a).Store(), ac = (V3(Position(mesh, face.c)) - a).Store();
    return GeometryDetail::Cross(ab, ac).Store();
}

D3DVECTOR WorldPoint(const D3DVECTOR &p, const D3DMATRIX &world)
{
    D3DVECTOR out = p;
    TransformPoint(out, p, world);
    return out;
}

D3DVECTOR WorldDirection(const D3DVECTOR &d, const D3DMATRIX &world)
{
    D3DVECTOR out = d;
    TransformPoint3D(out, d, world);
    return out;
}

double FaceArea(const Obj &mesh, const ObjFace &face, const D3DMATRIX *world)
{
    if (!world) return LocalFaceArea(mesh, face);
    const D3DVECTOR a = WorldPoint(Position(mesh, face.a), *world), b = WorldPoint(Position(mesh, face.b), *world),
                    c = WorldPoint(Position(mesh, face.c), *world);
    return static_cast<double>(TriangleArea3(a, b, c));
}

TCircleChord CircleChord(const D3DVECTOR &from, const D3DVECTOR &to, const D3DVECTOR &n)
{
    TCircleChord chord;
    D3DVECTOR d;
    SubtractVectors3(d, to, from);
    AddVectors3(chord.Middle, from, to);
    ScaleVector3(chord.Middle, 0.5, chord.Middle);
    chord.HasLength = Normalize3(d) != 0;
    if (!chord.HasLength) return chord;
    CrossProduct3(chord.Across, d, n);
    chord.HasAcross = Normalize3(chord.Across) != 0;
    return chord;
}

bool CircleCentreOfChords(D3DVECTOR &centre, const TCircleChord &first, const TCircleChord &second)
{
    if (!first.HasLength || !second.HasLength || !first.HasAcross || !second.HasAcross) return false;
    return ClosestPointsOfLines3(&centre, nullptr, first.Across, first.Middle, second.Across, second.Middle);
}

bool CircleCentre3(D3DVECTOR &centre, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, const D3DVECTOR &n)
{
    return CircleCentreOfChords(centre, CircleChord(a, b, n), CircleChord(b, c, n));
}

}

using namespace InfoAnalysis;

// ---------------------------------------------------------------- record

TInfoObj::TInfoObj(TInfoFurnitureNode *node, int part) : FNode(node), FPart(part)
{
    if (const Obj *mesh = GetObj()) Materials.SetCount(static_cast<uint32_t>(mesh->materials.Count()));
}

TInfoObj::TInfoObj(TInfoFurnitureNode *node, int part, TForRead) : FNode(node), FPart(part)
{
    if (const Obj *mesh = GetObj()) FDueSlots = mesh->materials.Count();
}

TInfoObj::~TInfoObj() { Clear(); }

void TInfoObj::MakeDueSlots()
{
    if (FDueSlots < 0) return;
    Materials.SetCount(static_cast<uint32_t>(FDueSlots));
    FDueSlots = -1;
}

namespace {
// Sets the mark of each edge of the face whose ends lie at the two points, in either order.
void MarkMatchingEdges(ObjFace &face, const Obj &mesh, uint8_t value, const D3DVECTOR &pi, const D3DVECTOR &pj)
{
    const auto near = [&](int32_t v, const D3DVECTOR &p) {
        return WithinTolerance(Position(mesh, v), p);
    };
    const auto matches = [&](int32_t u, int32_t w) {
        return (near(u, pi) && near(w, pj)) || (near(u, pj) && near(w, pi));
    };
    if (matches(face.a, face.b)) face.visibleAB = value;
    if (matches(face.b, face.c)) face.visibleBC = value;
    if (matches(face.c, face.a)) face.visibleCA = value;
}
}

namespace {
bool IsValidFace(const ObjFace &f, int32_t n)
{
    return f.a >= 0 && f.b >= 0 && f.c >= 0 && f.a < n && f.b < n && f.c < n;
}

// The marking of PropagateEdgeMarks through classes of coinciding corners, where those classes
// are closed: every corner coincides with all corners that coincide with its own (no chain of
// near points, each within the tolerance of the next, reaching one that is not). Then an edge
// holds another's ends exactly when its ends' classes are the other's, so one key per unordered
// pair of classes names all edges a mark reaches, and each key only needs the last value given
// to it. Returns false, changing nothing, where the classes are not closed. (A point that is
// not finite is near itself and, by the distance test, near many others: the grid lists those
// as for any point, and the check of the classes decides.)
bool MarkEdgesByClasses(Obj &mesh, const TVertexGrid &grid, TEdgeMarkScratch &scratch)
{
    const int32_t n = mesh.VertexCount();
    const std::size_t faces = mesh.faces.size();
    // Per corner of a valid face: the least corner coinciding with it (its class) and how many
    // corners coincide with it; -2 for a vertex that is no such corner.
    std::vector<int32_t> &least = scratch.least, &count = scratch.count;
    least.assign(static_cast<std::size_t>(n), -2);
    count.assign(static_cast<std::size_t>(n), 0);
    for (const ObjFace &f : mesh.faces)
        if (IsValidFace(f, n))
            for (int32_t v : {f.a, f.b, f.c}) least[static_cast<std::size_t>(v)] = -1;
    for (int32_t v = 0; v < n; ++v) {
        if (least[static_cast<std::size_t>(v)] != -1) continue;
        int32_t low = v, size = 0;
        grid.ForCoinciding(v, [&](int32_t u) {
            if (least[static_cast<std::size_t>(u)] == -2) return;  // not a corner
            low = std::min(low, u);
            ++size;
        });
        least[static_cast<std::size_t>(v)] = low;
        count[static_cast<std::size_t>(v)] = size;
    }
    // Closed classes: every corner coinciding with v has v's least corner and v's count.
    for (int32_t v = 0; v < n; ++v) {
        if (least[static_cast<std::size_t>(v)] < 0) continue;
        bool closed = true;
        grid.ForCoinciding(v, [&](int32_t u) {
            const std::size_t k = static_cast<std::size_t>(u);
            if (least[k] == -2) return;
            closed = closed && least[k] == least[static_cast<std::size_t>(v)] && count[k] == count[static_cast<std::size_t>(v)];
        });
        if (!closed) return false;
    }
    // Each face edge's key (an open-addressed table of the pairs of classes).
    std::size_t size = 16;
    while (size < 6 * faces) size *= 2;
    constexpr uint64_t Empty = ~uint64_t{0};
    std::vector<uint64_t> &keys = scratch.keys;
    std::vector<int32_t> &keyAt = scratch.keyAt, &edgeKey = scratch.edgeKey;
    keys.assign(size, Empty);
    keyAt.assign(size, -1);
    edgeKey.assign(3 * faces, -1);
    int32_t keyCount = 0;
    for (std::size_t f = 0; f < faces; ++f) {
        const ObjFace &face = mesh.faces[f];
        if (!IsValidFace(face, n)) continue;
        const int32_t ends[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
        for (int e = 0; e < 3; ++e) {
            const int32_t p = least[static_cast<std::size_t>(ends[e][0])], q = least[static_cast<std::size_t>(ends[e][1])];
            const uint64_t key = static_cast<uint64_t>(std::min(p, q)) << 32 | static_cast<uint32_t>(std::max(p, q));
            const uint64_t hash = key * 0x9E3779B97F4A7C15ull;
            std::size_t slot = static_cast<std::size_t>(hash ^ (hash >> 29)) & (size - 1);
            while (keys[slot] != Empty && keys[slot] != key) slot = (slot + 1) & (size - 1);
            if (keys[slot] == Empty) {
                keys[slot] = key;
                keyAt[slot] = keyCount++;
            }
            edgeKey[3 * f + static_cast<std::size_t>(e)] = keyAt[slot];
        }
    }
    // Face by face in order: the marks the face holds now (its own, or the last given to its
    // edge's key), each then given to the key of its edge.
    std::vector<uint8_t> &given = scratch.given;
    given.assign(static_cast<std::size_t>(keyCount), 0);
    const auto current = [&](std::size_t edge, uint8_t own) {
        const int32_t key = edgeKey[edge];
        return key >= 0 && given[static_cast<std::size_t>(key)] ? given[static_cast<std::size_t>(key)] : own;
    };
    for (std::size_t f = 0; f < faces; ++f) {
        const ObjFace &face = mesh.faces[f];
        if (!IsValidFace(face, n)) continue;
        const uint8_t marks[3] = {current(3 * f, face.visibleAB), current(3 * f + 1, face.visibleBC), current(3 * f + 2, face.visibleCA)};
        for (std::size_t e = 0; e < 3; ++e) {
            const int32_t key = edgeKey[3 * f + e];
            if (marks[e] && key >= 0) given[static_cast<std::size_t>(key)] = marks[e];
        }
    }
    for (std::size_t f = 0; f < faces; ++f) {
        ObjFace &face = mesh.faces[f];
        if (!IsValidFace(face, n)) continue;
        face.visibleAB = current(3 * f, face.visibleAB);
        face.visibleBC = current(3 * f + 1, face.visibleBC);
        face.visibleCA = current(3 * f + 2, face.visibleCA);
    }
    return true;
}

// The marking of SetEdgeMark, face by face in order, but only over the faces with a vertex near
// the edge's first end (no other face can hold the edge): for chains of near points.
void MarkEdgesFaceByFace(Obj &mesh, const TVertexGrid &grid)
{
    const int32_t n = mesh.VertexCount();
    const auto valid = [n](const ObjFace &f) { return IsValidFace(f, n); };
    std::vector<int32_t> validFaces;
    validFaces.reserve(mesh.faces.size());
    for (std::size_t f = 0; f < mesh.faces.size(); ++f)
        if (valid(mesh.faces[f])) validFaces.push_back(static_cast<int32_t>(f));
    TFacesOf facesOf;
    facesOf.Index(mesh, validFaces);
    std::vector<uint32_t> stamp(mesh.faces.size(), 0);
    // Per vertex, the round in which it was found near the edge's first or second end: for
    // ends at finite positions the grid's coinciding vertices are exactly those the distance
    // test of MarkMatchingEdges accepts, so the face test reads these marks instead.
    std::vector<uint32_t> nearFirst(static_cast<std::size_t>(n), 0), nearSecond(static_cast<std::size_t>(n), 0);
    const auto finite = [](const D3DVECTOR &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    uint32_t round = 0;
    std::vector<int32_t> candidates;
    const auto mark = [&](uint8_t value, int32_t i, int32_t j) {
        const D3DVECTOR pi = Position(mesh, i), pj = Position(mesh, j);
        ++round;
        candidates.clear();
        // The faces at the vertices near the first end: those coinciding with vertex i (i
        // itself is no more than that: a position that is not finite marks nothing).
        grid.ForCoinciding(i, [&](int32_t v) {
            nearFirst[static_cast<std::size_t>(v)] = round;
            facesOf.For(v, [&](int32_t k) {
                const int32_t f = validFaces[static_cast<std::size_t>(k)];
                if (stamp[static_cast<std::size_t>(f)] != round) {
                    stamp[static_cast<std::size_t>(f)] = round;
                    candidates.push_back(f);
                }
            });
        });
        if (!finite(pi) || !finite(pj)) {
            for (int32_t f : candidates) MarkMatchingEdges(mesh.faces[static_cast<std::size_t>(f)], mesh, value, pi, pj);
            return;
        }
        grid.ForCoinciding(j, [&](int32_t v) { nearSecond[static_cast<std::size_t>(v)] = round; });
        const auto matches = [&](int32_t u, int32_t w) {
            const std::size_t a = static_cast<std::size_t>(u), b = static_cast<std::size_t>(w);
            return (nearFirst[a] == round && nearSecond[b] == round) || (nearSecond[a] == round && nearFirst[b] == round);
        };
        for (int32_t f : candidates) {
            ObjFace &face = mesh.faces[static_cast<std::size_t>(f)];
            if (matches(face.a, face.b)) face.visibleAB = value;
            if (matches(face.b, face.c)) face.visibleBC = value;
            if (matches(face.c, face.a)) face.visibleCA = value;
        }
    };
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const ObjFace face = mesh.faces[f];
        if (!valid(face)) continue;
        if (face.visibleAB) mark(face.visibleAB, face.a, face.b);
        if (face.visibleBC) mark(face.visibleBC, face.b, face.c);
        if (face.visibleCA) mark(face.visibleCA, face.c, face.a);
    }
}
}

Obj *TInfoObj::GetObj() const
{
    CFurnitureNode *engine = FNode ? FNode->GetEngineNode() : nullptr;
    CFurnitureBrush *data = engine ? engine->GetData() : nullptr;
    if (!data || !data->pData || FPart < 0 || static_cast<std::size_t>(FPart) >= data->pData->parts.size())
        return nullptr;
    return &data->pData->parts[static_cast<std::size_t>(FPart)];
}

D3DMATRIX TInfoObj::WorldMatrix() const
{
    CFurnitureNode *engine = FNode ? FNode->GetEngineNode() : nullptr;
    return engine ? engine->GetAbout()->m_mWorld : IdentityMatrix();
}

void TInfoObj::Clear()
{
    if (TInfoFurnitureTree *tree = FNode ? FNode->GetTree() : nullptr) tree->ForgetCheckedPlanes(this);
    // Joints refer to the figures about to go.
    if (!Planes.empty()) InfoJoints::DropJointsOnRecord(this);
    // The node's plane lists point into this record's planes: they go with them, until the
    // node is classified again.
    if (FNode && !Planes.empty()) {
        const auto mine = [this](const TInfoPlane *plane) { return plane->FInfoObj == this; };
        std::erase_if(FNode->Planes, mine);
        std::erase_if(FNode->PlanesPanel, mine);
        std::erase_if(FNode->PlanesEdge, mine);
    }
    // The planes are kept by the node, cleared, for the analysis or read that follows (in
    // reverse, so that it takes them in their old order); a node that goes frees them.
    if (FNode && !FNode->FGoing)
        for (auto plane = Planes.rbegin(); plane != Planes.rend(); ++plane) {
            (*plane)->Clear();
            // Put aside, it belongs to no record until one takes it (a record may go first).
            (*plane)->FInfoObj = nullptr;
            FNode->SparePlanes.push_back(std::move(*plane));
        }
    Planes.clear();
    FaceMaterials.clear();
    PendingMaterials.clear();
}

TInfoPlane *TInfoObj::AddPlane(const D3DVECTOR &point, const D3DVECTOR &normal, TInfoPlaneRoom *room, std::size_t coming)
{
    if (!FNode || FNode->SparePlanes.empty())
        return Planes.emplace_back(room ? room->Make(this, point, normal, coming) : TInfoPlane::Make(this, point, normal)).get();
    std::unique_ptr<TInfoPlane> &spare = FNode->SparePlanes.back();
    spare->Reset(this, point, normal);
    Planes.push_back(std::move(spare));
    FNode->SparePlanes.pop_back();
    return Planes.back().get();
}

void TInfoObj::Analyse()
{
    Clear();
    Obj *mesh = GetObj();
    if (!mesh) return;
    // The tree's scratch, started over for this mesh (a scratch of its own when the tree has
    // none free).
    TInfoFurnitureTree *tree = FNode ? FNode->GetTree() : nullptr;
    std::unique_ptr<TRecordScratch> own;
    TRecordScratch *shared = tree ? tree->AnalysisScratch() : nullptr;
    if (!shared) {
        own = std::make_unique<TRecordScratch>();
        shared = own.get();
    }
    shared->busy = true;
    const auto release = qScopeGuard([shared] { shared->busy = false; });
    // One grid of the mesh's vertices serves the edge marks and every plane and figure.
    TVertexGrid &grid = shared->grid;
    grid.Index(*mesh);
    TFaceAreas areas;
    TFigureScratch &scratch = shared->figures;
    // A plane of this record may stand where one of the last record's stood: each is new.
    scratch.plane = nullptr;
    scratch.collected = nullptr;
    if (!MarkEdgesByClasses(*mesh, grid, shared->marks)) MarkEdgesFaceByFace(*mesh, grid);
    // The planes' faces in one pass, then each plane made and analysed in turn.
    TPlaneFaces &found = scratch.planeFaces;
    CollectPlaneFaces(*mesh, found);
    if (FNode) Planes.reserve(FNode->SparePlanes.size());
    for (std::size_t k = 0; k < found.seeds.size(); ++k) {
        scratch.collected = found.list.data() + found.start[k];
        scratch.collectedCount = static_cast<std::size_t>(found.start[k + 1] - found.start[k]);
        AddPlane(found.seeds[k].point, found.seeds[k].normal)->Analyse(nullptr, &grid, &areas, &scratch);
    }
    // Refused as the plane's constructor always refused it (the planes before it stay).
    if (found.refused) AddPlane(found.refusedSeed.point, found.refusedSeed.normal);
    FaceMaterials.reserve(static_cast<std::size_t>(std::max(mesh->materials.Count(), 0)));
    for (int i = 0; i < mesh->materials.Count(); ++i) FaceMaterials.push_back(mesh->materials[i]);
}

bool TInfoObj::IsFacePartition() const
{
    const Obj *mesh = GetObj();
    if (!mesh) return false;
    std::vector<int> uses(mesh->faces.size(), 0);
    for (const auto &plane : Planes)
        for (int32_t f : plane->FNumFaces)
            if (f >= 0 && static_cast<std::size_t>(f) < uses.size()) ++uses[static_cast<std::size_t>(f)];
    for (int u : uses)
        if (u != 1) return false;
    return true;
}

bool TInfoObj::HasSharedFaces() const
{
    const Obj *mesh = GetObj();
    if (!mesh) return false;
    std::vector<int> uses(mesh->faces.size(), 0);
    for (const auto &plane : Planes)
        for (int32_t f : plane->FNumFaces)
            if (f >= 0 && static_cast<std::size_t>(f) < uses.size() && ++uses[static_cast<std::size_t>(f)] > 1)
                return true;
    return false;
}

bool TInfoObj::FitsMesh() const
{
    const Obj *mesh = GetObj();
    if (!mesh) return Planes.empty();
    // A number in [0, count) in one unsigned comparison (a negative one turns huge).
    const auto below = [](int32_t x, uint32_t count) { return static_cast<uint32_t>(x) < count; };
    const uint32_t vertices = static_cast<uint32_t>(mesh->VertexCount()), faces = static_cast<uint32_t>(mesh->FaceCount());
    const auto cornersOk = [&](const ObjFace &face) {
        return below(face.a, vertices) && below(face.b, vertices) && below(face.c, vertices);
    };
    // The mesh's faces are looked at once: when all their corners are vertices, a listed face
    // needs only its number in range (the lists name most faces twice).
    const bool allCornersOk = std::all_of(mesh->faces.begin(), mesh->faces.end(), cornersOk);
    const auto faceOk = [&](int32_t f) {
        return below(f, faces) && (allCornersOk || cornersOk(mesh->faces[static_cast<std::size_t>(f)]));
    };
    const auto vertexOk = [&](int32_t v) { return below(v, vertices); };
    const auto allOf = [](const auto &list, const auto &ok) {
        for (int32_t x : list)
            if (!ok(x)) return false;
        return true;
    };
    for (const auto &plane : Planes) {
        if (plane->FNumFaces.empty() || !allOf(plane->FNumFaces, faceOk) || !allOf(plane->FNumVerts, vertexOk))
            return false;
        for (const auto &figure : plane->FFigures) {
            if (figure->FNumFaces.empty() || !allOf(figure->FNumFaces, faceOk) ||
                !allOf(figure->FNumVerts, vertexOk))
                return false;
            for (const auto &polygon : figure->FPolygons) {
                if (!allOf(polygon->FNumVerts, vertexOk)) return false;
                for (const TInfoACurve *curve : polygon->FACurves) {
                    if (!allOf(curve->FNumVerts, vertexOk)) return false;
                    if (curve->GetKind() == TInfoACurve::KindArc && curve->FNumVerts.size() < 3) return false;
                }
            }
        }
    }
    return true;
}

bool TInfoObj::CheckPlanes()
{
    TFaceAreas areas;
    for (const auto &plane : Planes)
        if (!plane->Check(&areas)) return false;
    return true;
}

void TInfoObj::CollectPlanes(std::vector<TInfoPlane *> &out) const
{
    for (const auto &plane : Planes) out.push_back(plane.get());
}

void TInfoObj::CollectFigures(std::vector<TInfoFigure *> &out, int planeKind) const
{
    for (const auto &plane : Planes)
        if (planeKind == 0 || plane->FPlaneKind == planeKind) plane->CollectFigures(out);
}

void TInfoObj::CollectPolygons(std::vector<TInfoPolygon *> &out) const
{
    for (const auto &plane : Planes) plane->CollectPolygons(out);
}

void TInfoObj::CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const
{
    for (const auto &plane : Planes) plane->CollectCurveVector(out, kinds);
}

namespace {
// The smallest and largest frame coordinates of the mesh vertices that `keep` takes (in world
// space with `world`); (0,0,0) twice, and false, when it takes none.
template <class Keep>
bool BoundsOfVertices(const Obj *mesh, const D3DMATRIX &matrix, D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &origin,
                      const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool world, Keep keep)
{
    min = max = D3DVECTOR{};
    if (!mesh) return false;
    bool first = true;
    for (int32_t i = 0; i < mesh->VertexCount(); ++i) {
        D3DVECTOR p = Position(*mesh, i);
        if (world) p = WorldPoint(p, matrix);
        if (!keep(p)) continue;
        const D3DVECTOR q = PointInAxes3(p, origin, &ax, &ay, &az);
        if (first) {
            min = max = q;
            first = false;
            continue;
        }
        min = {std::min(min.x, q.x), std::min(min.y, q.y), std::min(min.z, q.z)};
        max = {std::max(max.x, q.x), std::max(max.y, q.y), std::max(max.z, q.z)};
    }
    return !first;
}

double PlaneDistance(const D3DVECTOR &p, const D3DVECTOR &unitNormal, const D3DVECTOR &onPlane)
{
    return std::fabs(double(unitNormal.x) * (p.x - onPlane.x) + double(unitNormal.y) * (p.y - onPlane.y) +
                     double(unitNormal.z) * (p.z - onPlane.z));
}
}

void TInfoObj::GetBounds(D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &origin, const D3DVECTOR &ax,
                         const D3DVECTOR &ay, const D3DVECTOR &az, bool world) const
{
    const Obj *mesh = GetObj();
    BoundsOfVertices(mesh, mesh ? WorldMatrix() : D3DMATRIX{}, min, max, origin, ax, ay, az, world,
                     [](const D3DVECTOR &) { return true; });
}

bool TInfoObj::GetBoundsInSlab(D3DVECTOR &min, D3DVECTOR &max, const TInfoSlab &slab, const D3DVECTOR &origin,
                               const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool world) const
{
    D3DVECTOR n1 = slab.Normal1, n2 = slab.Normal2;
    const Obj *mesh = GetObj();
    if (Normalize3(n1) == 0 || Normalize3(n2) == 0) mesh = nullptr;
    const double gap = PlaneDistance(slab.Point2, n1, slab.Point1);
    // Inside, or on either plane: the distances to both planes add up to the gap between them.
    const auto inside = [&](const D3DVECTOR &p) {
        return PlaneDistance(p, n1, slab.Point1) + PlaneDistance(p, n2, slab.Point2) - gap < 0.00001;
    };
    return BoundsOfVertices(mesh, mesh ? WorldMatrix() : D3DMATRIX{}, min, max, origin, ax, ay, az, world, inside);
}

void TInfoObj::MoveVertex(const D3DVECTOR &point, const D3DVECTOR &offset)
{
    Obj *mesh = GetObj();
    if (!mesh) return;
    for (ObjVertex &v : mesh->vertices)
        if (DistanceBetweenPoints3({v.x, v.y, v.z}, point) < VertexTolerance) {
            v.x += offset.x;
            v.y += offset.y;
            v.z += offset.z;
        }
}

D3DVECTOR TInfoObj::VertexPosition(int32_t vertex, bool world) const
{
    const Obj *mesh = GetObj();
    if (!mesh || vertex < 0 || vertex >= mesh->VertexCount()) return {};
    const D3DVECTOR p = Position(*mesh, vertex);
    return world ? WorldPoint(p, WorldMatrix()) : p;
}

double TInfoObj::VertexDistance(int32_t i, int32_t j, bool world) const
{
    return static_cast<double>(DistanceBetweenPoints3(VertexPosition(i, world), VertexPosition(j, world)));
}

bool TInfoObj::VerticesCoincide(int32_t i, int32_t j) const
{
    return i == j || VertexDistance(i, j, false) < VertexTolerance;
}


void TInfoObj::PropagateEdgeMarks(const TVertexGrid *sharedGrid)
{
    Obj *mesh = GetObj();
    if (!mesh) return;
    std::unique_ptr<TVertexGrid> ownGrid;
    if (!sharedGrid) ownGrid = std::make_unique<TVertexGrid>(*mesh);
    const TVertexGrid &grid = sharedGrid ? *sharedGrid : *ownGrid;
    TEdgeMarkScratch scratch;
    if (!MarkEdgesByClasses(*mesh, grid, scratch)) MarkEdgesFaceByFace(*mesh, grid);
}

void TInfoObj::SetEdgeMark(uint8_t value, int32_t i, int32_t j)
{
    Obj *mesh = GetObj();
    if (!mesh) return;
    const D3DVECTOR pi = VertexPosition(i, false), pj = VertexPosition(j, false);
    const int32_t n = mesh->VertexCount();
    for (ObjFace &face : mesh->faces) {
        if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
        MarkMatchingEdges(face, *mesh, value, pi, pj);
    }
}

namespace {
constexpr int NameBytes = 55;

// The last name a read decoded and the bytes it came from: the next name of the same bytes shares
// its text instead of decoding and allocating it again (a record's groups mostly repeat a name).
struct TNameShare {
    const char *Bytes = nullptr;
    qsizetype Length = 0;
    QString Text;
};

template <class M> void MemoryName(M &m, QString &name, TNameShare *share = nullptr)
{
    if constexpr (std::is_same_v<M, TInfoMemoryOf<MEMORY_WRITE>> || std::is_same_v<M, TInfoMemoryOf<MEMORY_READ>>) {
        // Encoded straight into the image, or decoded straight from it.
        TMemoryCursor *cursor = m.Cursor();
        NK_CHECK_TEXT(cursor != nullptr, "ToSv != NULL");
        cursor->Need(NameBytes);
        char *p = reinterpret_cast<char *>(cursor->Pos());
        if constexpr (std::is_same_v<M, TInfoMemoryOf<MEMORY_READ>>) {
            const qsizetype length = static_cast<qsizetype>(strnlen(p, NameBytes));
            if (share && share->Bytes && share->Length == length && std::memcmp(share->Bytes, p, std::size_t(length)) == 0) {
                name = share->Text;
            } else {
                name = Cp1251::ToString(p, length);
                if (share) *share = {p, length, name};
            }
        } else if (name.size() <= NameBytes) {  // never more bytes than characters
            std::memset(p, 0, NameBytes);
            Cp1251::Encode(name, p);
        } else {
            const QByteArray encoded = Cp1251::FromString(name);
            std::memset(p, 0, NameBytes);
            std::memcpy(p, encoded.constData(), static_cast<std::size_t>(std::min<qsizetype>(encoded.size(), NameBytes)));
        }
        cursor->SetPos(reinterpret_cast<unsigned char *>(p) + NameBytes);
        m.Add(NameBytes);
        return;
    }
    char bytes[NameBytes];
    if (m.Mode() == MEMORY_COUNT) {  // a fixed size: nothing to encode
        m.Raw(bytes, NameBytes);
        return;
    }
    std::memset(bytes, 0, sizeof bytes);
    if (!m.Reading()) {
        // A name that fits is encoded in place (never more bytes than characters).
        if (name.size() <= NameBytes) {
            Cp1251::Encode(name, bytes);
        } else {
            const QByteArray encoded = Cp1251::FromString(name);
            std::memcpy(bytes, encoded.constData(), static_cast<std::size_t>(std::min<qsizetype>(encoded.size(), NameBytes)));
        }
    }
    m.Raw(bytes, NameBytes);
    if (m.Reading()) name = Cp1251::ToString(bytes, static_cast<qsizetype>(strnlen(bytes, NameBytes)));
}

// Slots read from a block take their materials again, once the record's object and its engine mesh are there.
void ReapplyReadSlots(TInfoObj &record)
{
    // Without an engine the slots hold all there is and take their materials at once.
    TInfoFurnitureNode *node = record.Node();
    const IInfoMeshGroups *groups = node ? node->TreeParts().MeshGroups : nullptr;
    if (!record.GetObj() || (groups && !groups->HasMesh(*node))) return;
    record.Materials.ReapplyMaterials();
}
}

// The texture states older records keep, one per slot in slot order: plain five values (version
// 2) or "TEXTURESTATE" blocks (4 and 5). A state with a value that is no number, or one past the
// slots, is read and left out.
template <class M> void TInfoObj::ReadStoredStates(M &m, uint32_t version)
{
    int32_t states = 0;
    m.Field(states);
    const std::size_t least = version == 2 ? 20 : 8;
    if (states < 0 || static_cast<std::size_t>(states) > m.Cursor()->Remaining() / least)
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число состояний текстур.")));
    MakeDueSlots();
    for (int32_t i = 0; i < states; ++i) {
        // Fields an older form does not hold keep the slot's values.
        TInfoMaterial *slot = static_cast<uint32_t>(i) < Materials.Count() ? Materials.Get(static_cast<uint32_t>(i)) : nullptr;
        TInfoMaterial::TDataState state;
        if (slot) slot->GetDataState(state);
        TEXTURESTATE stored = state.ToTextureState();
        uint32_t stateOptions = m.Options();
        m.Add(version == 2 ? MemoryTextureStateOld(stored, m.Cursor(), MEMORY_READ, stateOptions)
                           : MemoryTextureState(stored, m.Cursor(), MEMORY_READ, stateOptions));
        const float values[] = {stored.Angle, stored.TileSizeU, stored.TileSizeV, stored.OffsetU, stored.OffsetV,
                                stored.AxisU.x, stored.AxisU.y, stored.AxisU.z, stored.AxisV.x, stored.AxisV.y, stored.AxisV.z};
        if (!slot || !std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) continue;
        state.FromTextureState(stored);
        slot->SetDataState(state);
    }
}

uint32_t TInfoObj::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    if (!reading)
        return MemoryBlock(cursor, mode, options, "TInfoObj", BlockVersion, [&](auto &m) {
            int32_t count = static_cast<int32_t>(FaceMaterials.size());
            m.Field(count);
            for (fmat &record : FaceMaterials) {
                MemoryName(m, record.name);
                MemoryName(m, record.textureName);
                MemoryIntVector(m, record.indices);  // not changed by counting or writing
            }
            int32_t planes = static_cast<int32_t>(Planes.size());
            m.Field(planes);
            for (auto &plane : Planes) m.Add(plane->Memory(m.Cursor(), m.Mode(), m.Options()));
            m.Add(Materials.Memory(m.Cursor(), m.Mode(), m.Options()));
        });

    // A record whose body does not fit is analysed again and the node reads on; only a block
    // that is not framed within its bounds ends the node's read.
    const TMemoryCursor start = *cursor;
    const uint32_t size = PeekBlockSize(*cursor);
    bool repaired = false;
    TInfoFurnitureTree *tree = FNode ? FNode->GetTree() : nullptr;
    try {
        Clear();
        MemoryBlock(cursor, mode, options, "TInfoObj", BlockVersion, [&](auto &m) {
            const uint32_t version = m.Version();
            int32_t count = 0;
            m.Field(count);
            if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / (2 * NameBytes + 4))
                throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число материалов.")));
            FaceMaterials.reserve(static_cast<std::size_t>(count));
            TNameShare names, textureNames;
            for (int32_t i = 0; i < count; ++i) {
                // Read in place: a group is only copied, never moved, and a copy allocates its
                // face list again. A group read part way does not stay.
                fmat &record = FaceMaterials.emplace_back();
                try {
                    MemoryName(m, record.name, &names);
                    MemoryName(m, record.textureName, &textureNames);
                    MemoryIntVector(m, record.indices);
                } catch (...) {
                    FaceMaterials.pop_back();
                    throw;
                }
            }
            int32_t planes = 0;
            m.Field(planes);
            if (planes < 0 || static_cast<std::size_t>(planes) > m.Cursor()->Remaining() / 16)
                throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число плоскостей.")));
            Planes.reserve(static_cast<std::size_t>(planes));
            TInfoPlaneRoom room;
            for (int32_t i = 0; i < planes; ++i)
                m.Add(AddPlane(D3DVECTOR{}, D3DVECTOR{0, 0, 1}, &room, static_cast<std::size_t>(planes - i))
                          ->Memory(m.Cursor(), m.Mode(), m.Options()));
            if (version == 0) {
                PropagateEdgeMarks();
                InfoTreeChanged = 1;
            }
            if (version == 2 || version == 4 || version == 5) ReadStoredStates(m, version);
            if (version >= 6) {
                // A kept buffer's block leaves the slots as they are; otherwise the block's replace them.
                if (tree && tree->StorageMode.ReadMode == 1) MakeDueSlots();
                m.Add(Materials.Memory(m.Cursor(), m.Mode(), m.Options()));
                FDueSlots = -1;
            } else {
                MakeDueSlots();
                Materials.ReadFromObject();
            }
            if (version < 5 && !Planes.empty() && (!IsFacePartition() || HasSharedFaces())) repaired = true;
        });
        if (!FitsMesh() || !CheckPlanes()) repaired = true;
        else if (tree) tree->NoteCheckedPlanes(this);
    } catch (const TBlockVersionError &) {
        MakeDueSlots();
        throw;
    } catch (const NkError &) {
        *cursor = start;
        cursor->Skip(size);
        repaired = true;
    }
    MakeDueSlots();
    // Slots that do not fit the object's material groups (a damaged record, or an empty list stored by an
    // earlier build) are made again from the mesh.
    if (const Obj *mesh = GetObj(); mesh && Materials.Count() != static_cast<uint32_t>(mesh->materials.Count())) {
        Materials.SetCount(static_cast<uint32_t>(mesh->materials.Count()));
        Materials.ReadFromObject();
    }
    if (repaired) {
        Analyse();
        InfoTreeChanged = 1;
    }
    // Planes that passed their check on an unchanged mesh still fit it.
    if (!(!repaired && tree && tree->CheckedPlanesStillHold(this)) && !FitsMesh()) Clear();
    ReapplyReadSlots(*this);
    return size;
}

bool TInfoObj::SkipStored(TMemoryCursor &cursor)
{
    // The header as the block's read takes it: framed name, size, version.
    TMemoryCursor probe = cursor;
    if (probe.Remaining() < 4) return false;
    const int32_t n = probe.Take<int32_t>();
    if (n < 3 || static_cast<std::size_t>(n) + 8 > probe.Remaining()) return false;
    probe.Skip(static_cast<std::size_t>(n));
    const uint32_t size = probe.Take<uint32_t>();
    const uint32_t version = probe.Take<uint32_t>();
    if (size < 4u + static_cast<uint64_t>(n) + 8u || size > cursor.Remaining() || version > BlockVersion) return false;
    cursor.Skip(size);
    return true;
}

uint32_t TKeptInfoObj::Memory(TMemoryCursor *cursor, int mode, uint32_t)
{
    if (mode & MEMORY_READ) {
        FKept = KeepBlock(*cursor, QStringLiteral("TInfoObj"));
        return static_cast<uint32_t>(FKept.size());
    }
    NK_CHECK_TEXT(!FKept.isEmpty(), "FKept");
    if (mode & MEMORY_WRITE) cursor->Put(FKept.constData(), static_cast<std::size_t>(FKept.size()));
    return static_cast<uint32_t>(FKept.size());
}
