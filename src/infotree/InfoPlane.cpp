#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/FigureContact.h"
#include "infotree/FigureScratch.h"
#include "infotree/IntListMemory.h"
#include "infotree/PlaneFaces.h"
#include "infotree/VertexGrid.h"
#include "geometry/Geometry3D.h"
#include "geometry/VectorMath.h"
#include "framework/Translate.h"

#include <QScopeGuard>
#include <immintrin.h>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <cmath>
#include <limits>

using namespace InfoFurniture;
using namespace InfoAnalysis;
using Geometry2D::TPoint2D;
using namespace InfoPlaneFaces;

namespace {
// Whether p lies within the tolerance of the plane through `point` along `normal`; inline, as
// the plane scans ask it for every corner of every free face.
inline bool OnPlane(const D3DVECTOR &p, const D3DVECTOR &point, const D3DVECTOR &normal, double tolerance)
{
    using GeometryDetail::V3;
    const D3DVECTOR d = (V3(p) - V3(point)).Store();
    return std::fabs(static_cast<double>(GeometryDetail::Dot(d, normal))) < tolerance;
}
}

namespace {
// |CosAngle3(a, b)| < limit, clear cases decided without long double (CosineEstimate says why
// they decide alike; vectors without length or not finite take the long double path, whose
// cosine is 0 for a zero vector).
bool AbsCosineBelow(const D3DVECTOR &a, const D3DVECTOR &b, double limit)
{
    const double estimate = std::fabs(GeometryDetail::CosineEstimate(a, b));
    if (estimate < limit - GeometryDetail::CosineEstimateMargin) return true;
    if (estimate > limit + GeometryDetail::CosineEstimateMargin) return false;
    return std::fabs(static_cast<double>(CosAngle3(a, b))) < limit;
}
}

namespace InfoPlaneFaces {
bool Coincide(const Obj &mesh, int32_t i, int32_t j)
{
    return i == j || WithinTolerance(Position(mesh, i), Position(mesh, j));
}

int32_t LargestFace(const Obj &mesh, const TIndexList &faces, TFaceAreas *areas)
{
    NK_CHECK_TEXT(faces[0] >= 0 && faces[0] < mesh.FaceCount(), "FNumFaces[0] < obj->NumFace");
    // Bounds of every area first; Heron's area only for the faces that may reach the largest low
    // bound. Every face of the largest area is among them, so the first of them is chosen. A face
    // alone is the largest (no area is below 0); two faces, mostly the halves of a rectangle whose
    // areas agree, are both worked out.
    const std::size_t n = faces.size();
    boost::container::small_vector<TAreaBounds, 16> bounds(n > 2 ? n : 0, boost::container::default_init);
    double floor = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(faces[i])];
        NK_CHECK_TEXT(face.a < mesh.VertexCount() && face.b < mesh.VertexCount() && face.c < mesh.VertexCount(),
                      "face->a < obj->NumVertex && face->b < obj->NumVertex && face->c < obj->NumVertex");
        if (n <= 2) continue;
        bounds[i] = AreaBounds(Position(mesh, face.a), Position(mesh, face.b), Position(mesh, face.c));
        if (bounds[i].Low > floor) floor = bounds[i].Low;
    }
    if (n == 1) return faces[0];
    int32_t largest = -1;
    double best = -1.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (n > 2 && !MayReach(bounds[i], floor)) continue;
        const int32_t f = faces[i];
        const double area = areas ? areas->Of(mesh, f) : LocalFaceArea(mesh, mesh.faces[static_cast<std::size_t>(f)]);
        if (area > best) {
            largest = f;
            best = area;
        }
    }
    return largest;
}

bool LargestFaceNormal(const Obj &mesh, const TIndexList &faces, const D3DMATRIX &world, D3DVECTOR &normal,
                       D3DVECTOR *point, TFaceAreas *areas, int32_t *largestFace)
{
    if (faces.empty()) return false;
    const int32_t largest = LargestFace(mesh, faces, areas);
    if (largestFace) *largestFace = largest;
    normal = {};
    D3DVECTOR n{};
    if (largest >= 0) {
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(largest)];
        n = WindingNormal(mesh, face);
        normal = {-n.x, -n.y, -n.z};
        if (point) *point = Position(mesh, face.a);
    }
    if (Normalize3(normal) == 0) return false;
    const ObjFace &first = mesh.faces[static_cast<std::size_t>(faces[0])];
    D3DVECTOR w = WorldDirection(largest == faces[0] ? n : WindingNormal(mesh, first), world);
    D3DVECTOR nw = WorldDirection(normal, world);
    if (ParallelSense3(nw, w) == 1) normal = {-normal.x, -normal.y, -normal.z};
    return true;
}

bool MatchesFirstFace(const Obj &mesh, const TIndexList &faces, const D3DVECTOR &normal, bool world,
                      const D3DMATRIX &matrix)
{
    NK_CHECK_TEXT(!faces.empty(), "FNumFaces.size() != 0");
    NK_CHECK_TEXT(faces[0] >= 0 && faces[0] < mesh.FaceCount(), "FNumFaces[0] < obj->NumFace");
    D3DVECTOR n = WindingNormal(mesh, mesh.faces[static_cast<std::size_t>(faces[0])]);
    D3DVECTOR own = normal;
    if (world) {
        n = WorldDirection(n, matrix);
        own = WorldDirection(own, matrix);
    }
    return ParallelSense3(own, n) == 1;
}
}

void InfoAnalysis::CollectPlaneFaces(const Obj &mesh, TPlaneFaces &out)
{
    out.seeds.clear();
    out.refused = false;
    out.waiting.clear();
    out.laneX.clear();
    out.laneY.clear();
    out.laneZ.clear();
    const std::size_t faces = mesh.faces.size();
    out.planeOf.assign(faces, -1);
    const int32_t n = mesh.VertexCount();
    // The test of IsFaceOnPlane for a face with valid corners and a winding normal that is not
    // zero (the only faces a plane can hold).
    const auto accepts = [&](const TPlaneFaces::TSeed &seed, const ObjFace &face, const D3DVECTOR &w) {
        return OnPlane(Position(mesh, face.a), seed.point, seed.unit, PlaneTolerance) &&
               OnPlane(Position(mesh, face.b), seed.point, seed.unit, PlaneTolerance) &&
               OnPlane(Position(mesh, face.c), seed.point, seed.unit, PlaneTolerance) && ParallelSense3(w, seed.unit) != 0;
    };
    // A direction in double precision: a plane whose normal is clearly not parallel to a face's
    // (cosine under 0.98, where the plane's test asks over 0.99 and the roundings of either
    // are far below the difference) cannot accept the face, and is refused before its test.
    // Four planes are refused at a time, the cosine taken from the directions as floats: its
    // rounding stays below 1e-6, far below the difference too.
    const auto direction = [](const D3DVECTOR &v, double &x, double &y, double &z) {
        const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z);
        x = v.x / length;
        y = v.y / length;
        z = v.z / length;
    };
    for (std::size_t i = 0; i < faces; ++i) {
        const ObjFace &face = mesh.faces[i];
        if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
        const D3DVECTOR w = WindingNormal(mesh, face);
        if (!GeometryDetail::HasLength(w)) continue;
        double wx, wy, wz;
        direction(w, wx, wy, wz);  // not a number for a zero or unbounded length: never refuses
        const __m128 x = _mm_set1_ps(static_cast<float>(wx)), y = _mm_set1_ps(static_cast<float>(wy)),
                     z = _mm_set1_ps(static_cast<float>(wz));
        const __m128 limit = _mm_set1_ps(0.98f), sign = _mm_set1_ps(-0.0f);
        const int32_t count = static_cast<int32_t>(out.seeds.size());
        int32_t k = count;
        for (std::size_t block = 0; block < out.laneX.size() && k == count; ++block) {
            const __m128 cosine = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, out.laneX[block]), _mm_mul_ps(y, out.laneY[block])),
                                             _mm_mul_ps(z, out.laneZ[block]));
            // The lanes not refused (a cosine that is no number is not refused).
            unsigned open = ~static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, cosine), limit))) & 15u;
            for (; open != 0; open &= open - 1) {
                const int32_t s = static_cast<int32_t>(4 * block) + __builtin_ctz(open);
                if (s >= count) break;
                if (accepts(out.seeds[static_cast<std::size_t>(s)], face, w)) {
                    k = s;
                    break;
                }
            }
        }
        if (k < count) {
            out.planeOf[i] = k;
            continue;
        }
        if (out.refused) continue;
        TPlaneFaces::TSeed seed{Position(mesh, face.a), w, w};
        if (Normalize3(seed.unit) == 0) {
            out.refused = true;
            out.refusedSeed = seed;
            continue;
        }
        direction(seed.unit, seed.dx, seed.dy, seed.dz);
        const std::size_t lane = out.seeds.size() % 4;
        if (lane == 0) {
            // Lanes of no seed yet: a cosine of 0, refused (and never asked for).
            out.laneX.push_back(TPlaneFaces::TLanes{});
            out.laneY.push_back(TPlaneFaces::TLanes{});
            out.laneZ.push_back(TPlaneFaces::TLanes{});
        }
        out.laneX.back()[lane] = static_cast<float>(seed.dx);
        out.laneY.back()[lane] = static_cast<float>(seed.dy);
        out.laneZ.back()[lane] = static_cast<float>(seed.dz);
        out.seeds.push_back(seed);
        std::erase_if(out.waiting, [&](int32_t f) {
            const ObjFace &earlier = mesh.faces[static_cast<std::size_t>(f)];
            if (!accepts(seed, earlier, WindingNormal(mesh, earlier))) return false;
            out.planeOf[static_cast<std::size_t>(f)] = k;
            return true;
        });
        if (accepts(seed, face, w))
            out.planeOf[i] = k;
        else
            out.waiting.push_back(static_cast<int32_t>(i));
    }
    // Each plane's faces in ascending order, all in one array.
    const std::size_t planes = out.seeds.size();
    out.start.assign(planes + 2, 0);
    for (int32_t k : out.planeOf)
        if (k >= 0) ++out.start[static_cast<std::size_t>(k) + 2];
    for (std::size_t k = 2; k < out.start.size(); ++k) out.start[k] += out.start[k - 1];
    out.list.resize(static_cast<std::size_t>(out.start[planes + 1]));
    for (std::size_t i = 0; i < faces; ++i)
        if (const int32_t k = out.planeOf[i]; k >= 0) out.list[static_cast<std::size_t>(out.start[static_cast<std::size_t>(k) + 1]++)] = static_cast<int32_t>(i);
}

// ---------------------------------------------------------------- plane

TInfoPlane::TInfoPlane(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal)
    : FInfoObj(owner), FNormal(normal), FPoint(point)
{
    NK_CHECK_TEXT(Normalize3(FNormal) != 0, "NormalizationVector( &FNormal ) != 0");
}

TInfoPlane::~TInfoPlane() = default;

namespace {
// What TInfoPlane::Make allocates: the plane first, so that the plane's address is the block's.
struct TPlaneBlock {
    alignas(TInfoPlane) unsigned char Plane[sizeof(TInfoPlane)];
    alignas(TInfoFigure) unsigned char Figure[sizeof(TInfoFigure)];
    alignas(TInfoPolygon) unsigned char Polygon[sizeof(TInfoPolygon)];
};
static_assert(alignof(TPlaneBlock) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(offsetof(TPlaneBlock, Plane) == 0);
}

// The head of a TInfoPlaneRoom's run: how many of its planes (and the room) still hold it. The
// blocks follow it.
struct TInfoPlane::TRun {
    std::size_t Live = 0;
};

std::unique_ptr<TInfoPlane> TInfoPlane::Make(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal)
{
    void *block = ::operator new(sizeof(TPlaneBlock));
    TInfoPlane *plane;
    try {
        plane = ::new (block) TInfoPlane(owner, point, normal);
    } catch (...) {
        ::operator delete(block);
        throw;
    }
    plane->FHasRoom = true;
    return std::unique_ptr<TInfoPlane>(plane);
}

std::unique_ptr<TInfoPlane> TInfoPlaneRoom::Make(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal, std::size_t coming)
{
    // Not so long that a lying count makes more than a little at a time.
    constexpr std::size_t LongestRun = 32;
    // The head is padded so that every block after it is aligned as a lone one.
    constexpr std::size_t RunHead = (sizeof(TInfoPlane::TRun) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) /
                                    __STDCPP_DEFAULT_NEW_ALIGNMENT__ * __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    if (FLeft == 0) {
        Release();
        const std::size_t count = std::min(coming, LongestRun);
        if (count < 2) return TInfoPlane::Make(owner, point, normal);
        void *memory = ::operator new(RunHead + count * sizeof(TPlaneBlock));
        FRun = ::new (memory) TInfoPlane::TRun;
        FRun->Live = 1;  // the room's own hold
        FNext = static_cast<unsigned char *>(memory) + RunHead;
        FLeft = count;
    }
    // A refused normal throws before the block is taken.
    TInfoPlane *plane = ::new (FNext) TInfoPlane(owner, point, normal);
    FNext += sizeof(TPlaneBlock);
    --FLeft;
    plane->FHasRoom = true;
    plane->FRun = FRun;
    ++FRun->Live;
    return std::unique_ptr<TInfoPlane>(plane);
}

void TInfoPlaneRoom::Release()
{
    if (FRun && --FRun->Live == 0) ::operator delete(static_cast<void *>(FRun));
    FRun = nullptr;
    FNext = nullptr;
    FLeft = 0;
}

void *TInfoPlane::operator new(std::size_t size) { return ::operator new(size); }

void TInfoPlane::operator delete(TInfoPlane *plane, std::destroying_delete_t)
{
    // Its figures and outlines go first, the ones in its room with them; the block (or the plane
    // alone, made by a plain new) begins at the plane, a run's allocation at the run.
    TRun *run = plane->FRun;
    plane->~TInfoPlane();
    if (!run)
        ::operator delete(static_cast<void *>(plane));
    else if (--run->Live == 0)
        ::operator delete(static_cast<void *>(run));
}

void *TInfoPlane::TakeFigureRoom()
{
    if (!FHasRoom || FFigureRoomTaken) return nullptr;
    FFigureRoomTaken = true;
    return reinterpret_cast<unsigned char *>(this) + offsetof(TPlaneBlock, Figure);
}

void *TInfoPlane::TakePolygonRoom()
{
    if (!FHasRoom || FPolygonRoomTaken) return nullptr;
    FPolygonRoomTaken = true;
    return reinterpret_cast<unsigned char *>(this) + offsetof(TPlaneBlock, Polygon);
}

void TInfoPlane::Clear()
{
    // Kept in reverse, so that the next build takes them in their old order: each figure then
    // meets lists sized for what it held before.
    for (auto figure = FFigures.rbegin(); figure != FFigures.rend(); ++figure) {
        (*figure)->Retire();
        (*figure)->Reset();
        FSpareFigures.push_back(std::move(*figure));
    }
    FFigures.clear();
    FNumVerts.clear();
    FNumFaces.clear();
}

void TInfoPlane::Reset(TInfoObj *owner, const D3DVECTOR &point, const D3DVECTOR &normal)
{
    // Checked first, as the constructor checks it: a refused normal leaves the plane as it was.
    D3DVECTOR unit = normal;
    NK_CHECK_TEXT(Normalize3(unit) != 0, "NormalizationVector( &FNormal ) != 0");
    Clear();
    FPlaneKind = KindNone;
    FInfoObj = owner;
    FNormal = unit;
    FAxisX = FAxisY = D3DVECTOR{};
    FPoint = point;
}

TInfoFigure *TInfoPlane::AddFigure()
{
    if (FSpareFigures.empty()) {
        std::unique_ptr<TInfoFigure> figure;
        if (void *room = TakeFigureRoom()) {
            figure.reset(::new (room) TInfoFigure(this));
            figure->FInPlaneRoom = true;
        } else {
            figure = std::make_unique<TInfoFigure>(this);
        }
        return FFigures.emplace_back(std::move(figure)).get();
    }
    FFigures.push_back(std::move(FSpareFigures.back()));
    FSpareFigures.pop_back();
    return FFigures.back().get();
}

bool TInfoPlane::IsPointOnPlane(const D3DVECTOR &point, double tolerance) const
{
    return OnPlane(point, FPoint, FNormal, tolerance);
}

bool TInfoPlane::IsFaceOnPlane(int32_t index) const
{
    const Obj *mesh = GetObj();
    return mesh && IsFaceOnPlane(mesh, index);
}

bool TInfoPlane::IsFaceOnPlane(const Obj *mesh, int32_t index) const
{
    if (index < 0 || index >= mesh->FaceCount()) return false;
    const ObjFace &face = mesh->faces[static_cast<std::size_t>(index)];
    const int32_t n = mesh->VertexCount();
    if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) return false;
    // The corners first: most faces are refused by them, before the dearer normal test.
    if (!OnPlane(Position(*mesh, face.a), FPoint, FNormal, PlaneTolerance) ||
        !OnPlane(Position(*mesh, face.b), FPoint, FNormal, PlaneTolerance) ||
        !OnPlane(Position(*mesh, face.c), FPoint, FNormal, PlaneTolerance))
        return false;
    const D3DVECTOR w = WindingNormal(*mesh, face);
    return GeometryDetail::HasLength(w) && ParallelSense3(w, FNormal) != 0;
}

namespace {
// Fills a plane's face list with the faces `each` hands to `hold` (in ascending order) and its
// vertex list with their corners in first-seen order. listed: marks per mesh vertex, all clear,
// left clear (none: the vertex list is searched).
template <class Each>
void ListPlaneFaces(TIndexList &faces, TIndexList &vertices, const Obj &mesh, std::vector<uint8_t> *listed, Each &&each)
{
    // With marks per mesh vertex (all clear), a vertex is looked up there instead of in the
    // list; the list comes out the same, in first-seen order. The faces held have valid corners.
    if (listed && listed->size() != mesh.vertices.size()) listed->assign(mesh.vertices.size(), 0);
    const auto append = [&](int32_t v) {
        if (!listed) return AppendUnique(vertices, v);
        uint8_t &seen = (*listed)[static_cast<std::size_t>(v)];
        if (seen) return;
        seen = 1;
        vertices.push_back(v);
    };
    each([&](int32_t i) {
        faces.push_back(i);
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(i)];
        append(face.a);
        append(face.b);
        append(face.c);
    });
    if (listed)
        for (int32_t v : vertices) (*listed)[static_cast<std::size_t>(v)] = 0;
}
}

void TInfoPlane::CollectFaces(std::vector<uint8_t> *taken, std::vector<uint8_t> *listed)
{
    FNumVerts.clear();
    FNumFaces.clear();
    const Obj *mesh = GetObj();
    if (!mesh) return;
    ListPlaneFaces(FNumFaces, FNumVerts, *mesh, listed, [&](const auto &hold) {
        for (int32_t i = 0; i < mesh->FaceCount(); ++i) {
            if (taken && (*taken)[static_cast<std::size_t>(i)]) continue;
            if (!IsFaceOnPlane(mesh, i)) continue;
            if (taken) (*taken)[static_cast<std::size_t>(i)] = 1;
            hold(i);
        }
    });
}

namespace {
// Whether the plane's one figure holds the plane's faces in the plane's order.
bool FacesAsFigure(const TInfoPlane &plane)
{
    return plane.FFigures.size() == 1 && plane.FFigures.front()->FInfoPlane == &plane && plane.FFigures.front()->FNumFaces == plane.FNumFaces;
}

// The plane's normal and point from its faces, its figures' normals being up to date.
// figureLargest: the largest face of the single figure's faces, when its check has just found
// it (-1: not known); asFigure: FacesAsFigure(plane), when the caller knows it.
bool TakeNormalAndPoint(TInfoPlane &plane, TFaceAreas *areas, int32_t figureLargest = -1, std::optional<bool> asFigure = {})
{
    const Obj *mesh = plane.GetObj();
    if (plane.FNumFaces.empty() || !mesh) return false;
    // One figure holding the plane's faces in the plane's order has just had the same normal
    // worked out from the same faces, mesh and matrix: only the point is looked for.
    if (asFigure ? *asFigure : FacesAsFigure(plane)) {
        const int32_t largest = figureLargest >= 0 ? figureLargest : LargestFace(*mesh, plane.FNumFaces, areas);
        NK_CHECK_TEXT(largest >= 0, "NormalizationVector( &FNormal ) != 0");
        plane.FNormal = plane.FFigures.front()->FNormal;
        plane.FPoint = Position(*mesh, mesh->faces[static_cast<std::size_t>(largest)].a);
        return true;
    }
    D3DVECTOR normal, point;
    if (!LargestFaceNormal(*mesh, plane.FNumFaces, plane.FInfoObj->WorldMatrix(), normal, &point, areas)) {
        NK_CHECK_TEXT(false, "NormalizationVector( &FNormal ) != 0");
    }
    plane.FNormal = normal;
    plane.FPoint = point;
    return true;
}
}

bool TInfoPlane::Analyse(std::vector<uint8_t> *taken, const TVertexGrid *grid, TFaceAreas *areas, TFigureScratch *scratch)
{
    // Joints refer to the figures about to be rebuilt.
    if (!FFigures.empty()) InfoJoints::DropJointsOnPlane(this);
    Clear();
    std::unique_ptr<TFigureScratch> own;
    if (!scratch) {
        own = std::make_unique<TFigureScratch>();
        scratch = own.get();
    }
    if (scratch->collected) {
        // Found by the record's pass over its faces.
        FNumVerts.clear();
        FNumFaces.clear();
        if (const Obj *mesh = GetObj())
            ListPlaneFaces(FNumFaces, FNumVerts, *mesh, &scratch->planeListed, [&](const auto &hold) {
                for (std::size_t k = 0; k < scratch->collectedCount; ++k) hold(scratch->collected[k]);
            });
        scratch->collected = nullptr;
        scratch->collectedCount = 0;
    } else {
        CollectFaces(taken, &scratch->planeListed);
    }
    SetAxes(DefaultAxisDirection());
    const Obj *mesh = GetObj();
    if (mesh) {
        TFigureScratch &build = *scratch;
        build.areas = areas;
        std::vector<uint8_t> &marker = build.faceMarker;
        marker.assign(mesh->faces.size(), 0);
        for (int32_t f : FNumFaces) {
            if (marker[static_cast<std::size_t>(f)]) continue;
            AddFigure()->Build(build, f, &marker, grid);
        }
        // Each figure's normal, centre and radius were worked out as it was built (from at least
        // one face, the mesh and the matrix unchanged since): only the plane's are left.
        return TakeNormalAndPoint(*this, areas);
    }
    return Check(areas);
}

bool TInfoPlane::Check(TFaceAreas *areas)
{
    // A single figure's check finds the largest of its faces, which the plane's faces may repeat.
    // The plane searches faces again unless they are its one figure's in the same order: only
    // then are their areas not kept.
    const bool asFigure = FacesAsFigure(*this);
    TFaceAreas *kept = asFigure ? nullptr : areas;
    // The mesh and the world matrix, looked up once for the figures of this plane.
    const Obj *mesh = GetObj();
    D3DMATRIX world;
    bool placed = false;
    int32_t largest = -1;
    for (const auto &figure : FFigures) {
        if (figure->FInfoPlane != this || !mesh || figure->FNumFaces.empty()) {
            if (!figure->UpdateNormal(kept, &largest)) return false;
            continue;
        }
        if (!placed) {
            world = FInfoObj->WorldMatrix();
            placed = true;
        }
        if (!figure->UpdateNormal(*mesh, world, kept, &largest)) return false;
    }
    return TakeNormalAndPoint(*this, areas, FFigures.size() == 1 ? largest : -1, asFigure);
}

bool TInfoPlane::NormalMatchesFirstFace(bool world) const
{
    const Obj *mesh = GetObj();
    NK_CHECK_TEXT(mesh != nullptr, "FNumFaces[0] < obj->NumFace");
    return MatchesFirstFace(*mesh, FNumFaces, FNormal, world, FInfoObj->WorldMatrix());
}

void TInfoPlane::SetAxes(const D3DVECTOR &direction)
{
    if (ParallelSense3(direction, FNormal) != 0 || !GeometryDetail::HasLength(direction)) return;
    if (GeometryDetail::HasLength(FAxisX) && ParallelSense3(direction, FAxisX) != 0) return;
    FAxisX = direction;
    CrossProduct3(FAxisY, FNormal, FAxisX);
    CrossProduct3(FAxisX, FAxisY, FNormal);
    Normalize3(FAxisX);
    Normalize3(FAxisY);
}

void TInfoPlane::SetAxisY(const D3DVECTOR &direction)
{
    if (ParallelSense3(direction, FNormal) != 0 || !GeometryDetail::HasLength(direction)) return;
    FAxisY = direction;
    CrossProduct3(FAxisX, FAxisY, FNormal);
    CrossProduct3(FAxisY, FNormal, FAxisX);
    Normalize3(FAxisX);
    Normalize3(FAxisY);
}

namespace {
// The material group of the mesh part that lists the face first; -1 when none does.
int32_t GroupOfFace(const Obj &mesh, int32_t face)
{
    for (int32_t g = 0; g < mesh.materials.Count(); ++g) {
        const std::vector<int32_t> &faces = mesh.materials[g].indices;
        if (std::find(faces.begin(), faces.end(), face) != faces.end()) return g;
    }
    return -1;
}

struct TTextureEdge {
    D3DVECTOR Position;
    Geometry2D::TPoint2D UV;
};
TTextureEdge EdgeBetween(const TRenderVertex &a, const TRenderVertex &b)
{
    return {{a.Position.x - b.Position.x, a.Position.y - b.Position.y, a.Position.z - b.Position.z}, {a.U - b.U, a.V - b.V}};
}
}

D3DVECTOR TInfoPlane::GetTextureDirection()
{
    using Geometry2D::TPoint2D;
    const Obj *mesh = GetObj();
    if (FNumFaces.empty() || !mesh) return {};
    TInfoFurnitureNode *node = Node();
    const IInfoRenderMeshes *meshes = node ? node->TreeParts().RenderMeshes : nullptr;
    const int32_t group = GroupOfFace(*mesh, FNumFaces.front());
    std::optional<std::vector<TRenderVertex>> vertices;
    if (meshes) vertices = meshes->GroupVertices(*node, std::max(group, 0));
    if (!vertices) return DefaultAxisDirection();
    // With the point at the origin the 2D conversions act on directions.
    const D3DVECTOR point = FPoint;
    FPoint = {};
    const auto restore = qScopeGuard([&] { FPoint = point; });
    SetAxes(DefaultAxisDirection());
    if (VectorLength3(FAxisX) < 0.1 || group < 0) return {};
    const std::vector<TRenderVertex> &v = *vertices;
    std::optional<TTextureEdge> first, second;
    for (std::size_t i = 0; i < v.size() && !second; ++i)
        for (std::size_t j = 0; j < v.size() && !second; ++j) {
            const TTextureEdge e = EdgeBetween(v[i], v[j]);
            if (!first) {
                if (std::fabs(e.UV.x) > 0.0001f) first = e;
                continue;
            }
            TPoint2D E = PointTo2D(first->Position), F = PointTo2D(e.Position), G = first->UV, H = e.UV;
            const bool long4 = E.Normalize() > 0.0001f && F.Normalize() > 0.0001f && G.Normalize() > 0.0001f &&
                               H.Normalize() > 0.0001f;
            if (long4 && std::fabs(G.x * H.y - H.x * G.y) > 0.0001f && std::fabs(Dot(G, H)) <= 0.99f &&
                std::fabs(Dot(E, F)) <= 0.99f)
                second = e;
        }
    if (!first) return {};
    if (!second) return FAxisX;
    const TPoint2D E = PointTo2D(first->Position), F = PointTo2D(second->Position), G = first->UV, H = second->UV;
    const double d = 1.0 / (double(G.x) * H.y - double(H.x) * G.y);
    // The columns of the map from texture to plane: u (H.y d, -G.y d), v (-H.x d, G.x d).
    TPoint2D l(float(E.x * H.y * d + F.x * -G.y * d), float(E.y * H.y * d + F.y * -G.y * d));
    if (l.Length() < 0.001f) {
        const TPoint2D along(float(E.x * -H.x * d + F.x * G.x * d), float(E.y * -H.x * d + F.y * G.x * d));
        l = TPoint2D(-along.y, along.x);
    }
    if (l.Length() < 0.001f) return FAxisX;
    D3DVECTOR out = PointFrom2D(l);
    const D3DVECTOR across = PointFrom2D(TPoint2D(-l.y, l.x));
    if (!GeometryDetail::HasLength(out) || !GeometryDetail::HasLength(across)) return FAxisX;
    Normalize3(out);
    return out;
}

D3DVECTOR TInfoPlane::DefaultAxisDirection() const
{
    for (const D3DVECTOR axis : {D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 1, 0}, D3DVECTOR{0, 0, 1}})
        if (AbsCosineBelow(axis, FNormal, 0.001)) return axis;
    const Obj *mesh = GetObj();
    if (!mesh || mesh->vertices.empty()) return {};
    const D3DVECTOR last = Position(*mesh, mesh->VertexCount() - 1);
    for (int32_t i = 0; i < mesh->VertexCount(); ++i) {
        const D3DVECTOR w = Position(*mesh, i);
        if (DistanceBetweenPoints3(last, w) > VertexTolerance) return {last.x - w.x, last.y - w.y, last.z - w.z};
    }
    return {};
}

D3DVECTOR TInfoPlane::PointFrom2D(const TPoint2D &p) const
{
    return {FPoint.x + p.x * FAxisX.x + p.y * FAxisY.x, FPoint.y + p.x * FAxisX.y + p.y * FAxisY.y,
            FPoint.z + p.x * FAxisX.z + p.y * FAxisY.z};
}

TPoint2D TInfoPlane::PointTo2D(const D3DVECTOR &p) const
{
    D3DVECTOR d;
    SubtractVectors3(d, p, FPoint);
    return {static_cast<float>(DotProduct3(d, FAxisX)), static_cast<float>(DotProduct3(d, FAxisY))};
}

double TInfoPlane::GetArea(bool world) const
{
    const Obj *mesh = GetObj();
    if (!mesh) return 0;
    const D3DMATRIX m = FInfoObj->WorldMatrix();
    double area = 0;
    for (int32_t f : FNumFaces) area += FaceArea(*mesh, mesh->faces[static_cast<std::size_t>(f)], world ? &m : nullptr);
    return area;
}

TPoint2D TInfoPlane::GetSize(bool world, const TIndexList *vertices)
{
    if (!GeometryDetail::HasLength(FAxisX)) SetAxes(DefaultAxisDirection());
    const TIndexList &list = vertices ? *vertices : FNumVerts;
    const Obj *mesh = GetObj();
    if (list.empty() || !mesh) return {0, 0};
    D3DVECTOR ax = FAxisX, ay = FAxisY, origin = FPoint;
    const D3DMATRIX m = FInfoObj->WorldMatrix();
    if (world) {
        ax = WorldDirection(ax, m);
        ay = WorldDirection(ay, m);
        Normalize3(ax);
        Normalize3(ay);
        origin = WorldPoint(origin, m);
    }
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (int32_t v : list) {
        D3DVECTOR p = Position(*mesh, v);
        if (world) p = WorldPoint(p, m);
        const D3DVECTOR q = PointInAxes3(p, origin, &ax, &ay, nullptr);
        if (first) {
            minX = maxX = q.x;
            minY = maxY = q.y;
            first = false;
        }
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {maxX - minX, maxY - minY};
}

float TInfoPlane::GetWidth()
{
    if (!GeometryDetail::HasLength(FAxisX)) SetAxes(DefaultAxisDirection());
    const Obj *mesh = GetObj();
    if (FNumVerts.empty() || !mesh) return 0;
    // Each vertex's first coordinate as PointInAxes3 gives it: the difference and the product
    // in extended precision, then stored as a float.
    using GeometryDetail::V3;
    const V3 ax(FAxisX), origin(FPoint);
    float minX = 0, maxX = 0;
    bool first = true;
    for (int32_t v : FNumVerts) {
        const float x = static_cast<float>(GeometryDetail::Dot(V3(Position(*mesh, v)) - origin, ax));
        if (first) {
            minX = maxX = x;
            first = false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    return maxX - minX;
}

void TInfoPlane::GetExtents(TPoint2D &min, TPoint2D &max, const TIndexList *vertices) const
{
    const TIndexList &list = vertices ? *vertices : FNumVerts;
    const Obj *mesh = GetObj();
    if (list.empty() || !mesh) return;
    bool first = true;
    for (int32_t v : list) {
        const TPoint2D q = PointTo2D(Position(*mesh, v));
        if (first) {
            min = max = q;
            first = false;
        }
        min = {std::min(min.x, q.x), std::min(min.y, q.y)};
        max = {std::max(max.x, q.x), std::max(max.y, q.y)};
    }
}

bool TInfoPlane::IsParallel(const TInfoPlane &other) const { return ParallelSense3(FNormal, other.FNormal) != 0; }

bool TInfoPlane::IsPerpendicular(const TInfoPlane &other) const { return AbsCosineBelow(FNormal, other.FNormal, 0.001); }

void TInfoPlane::SortPlanesByArea(std::vector<TInfoPlane *> &planes, int count)
{
    std::vector<double> areas;
    areas.reserve(planes.size());
    for (TInfoPlane *plane : planes) areas.push_back(plane->GetArea(true));
    for (std::size_t j = 0; j < planes.size(); ++j) {
        if (count != -1 && j >= static_cast<std::size_t>(count)) break;
        std::size_t best = j;
        for (std::size_t k = j + 1; k < planes.size(); ++k)
            if (areas[k] > areas[best]) best = k;
        std::swap(planes[j], planes[best]);
        std::swap(areas[j], areas[best]);
    }
}

D3DVECTOR TInfoPlane::MoveAlongNormal(double distance, bool ownUnits)
{
    TInfoFurnitureNode *node = Node();
    if (node && !TInfoFurnitureNode::IsMeshUndoRecorded(node))
        TInfoFurnitureNode::AddChangeUndo(TInfoFurnitureNode::UndoMesh, node, TInfoFurnitureNode::ChangeMesh);
    const D3DMATRIX m = FInfoObj->WorldMatrix();
    D3DVECTOR d = FNormal;
    if (!ownUnits) {
        d = WorldDirection(d, m);
        Normalize3(d);
    }
    ScaleVector3(d, distance, d);
    if (!ownUnits) {
        D3DMATRIX inverse;
        if (Succeeded(InvertMatrix(inverse, m))) d = WorldDirection(d, inverse);
    }
    const Obj *mesh = GetObj();
    if (mesh && node) {
        std::vector<D3DVECTOR> points;
        for (int32_t v : FNumVerts) points.push_back(Position(*mesh, v));
        // Every mesh of the node: adjoining faces follow the plane.
        for (const auto &record : node->InfoObjs) {
            Obj *part = record->GetObj();
            if (!part) continue;
            const std::vector<ObjVertex> before = part->vertices.ToVector();
            for (std::size_t i = 0; i < before.size(); ++i) {
                const D3DVECTOR p{before[i].x, before[i].y, before[i].z};
                for (const D3DVECTOR &q : points)
                    if (DistanceBetweenPoints3(p, q) < VertexTolerance) {
                        part->vertices[i].x += d.x;
                        part->vertices[i].y += d.y;
                        part->vertices[i].z += d.z;
                        break;
                    }
            }
        }
        node->FUpdateMesh = true;
        node->FUpdateGeometry = true;
    }
    AddVectors3(FPoint, FPoint, d);
    return FPoint;
}

void TInfoPlane::CollectFigures(std::vector<TInfoFigure *> &out) const
{
    for (const auto &figure : FFigures) out.push_back(figure.get());
}

void TInfoPlane::CollectPolygons(std::vector<TInfoPolygon *> &out) const
{
    for (const auto &figure : FFigures) figure->CollectPolygons(out);
}

void TInfoPlane::CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const
{
    for (const auto &figure : FFigures) figure->CollectCurveVector(out, kinds);
}

uint32_t TInfoPlane::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    bool rebuild = false;
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoPlane", 1, [&](auto &m) {
        if (reading) Clear();
        m.Field(FAxisX);
        m.Field(FAxisY);
        m.Field(FNormal);
        m.Field(FPoint);
        MemoryIntList(m, FNumVerts);
        MemoryIntList(m, FNumFaces);
        if (m.Version() == 0) {
            int32_t count = 0;
            m.Field(count);
            if (count < 0) throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число контуров.")));
            TInfoFigure scratch(this);
            for (int32_t i = 0; i < count; ++i) {
                TInfoPolygon dropped(&scratch);
                dropped.Memory(m.Cursor(), m.Mode(), m.Options());
            }
            rebuild = true;
            return;
        }
        int32_t count = static_cast<int32_t>(FFigures.size());
        m.Field(count);
        if (reading && (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 16))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число фигур.")));
        if (reading) FFigures.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            if (reading) AddFigure();
            m.Add(FFigures[static_cast<std::size_t>(i)]->Memory(m.Cursor(), m.Mode(), m.Options()));
        }
        int32_t valid = 1;
        m.Field(valid);
        if (reading && valid == 0) rebuild = true;
    });
    if (reading && rebuild) {
        // A plane read before its figures were stored, or marked invalid, rebuilds them; the
        // record checks the result against its mesh.
        if (FInfoObj->FitsMesh()) Analyse(nullptr);
        InfoTreeChanged = 1;
    }
    return n;
}
