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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

using namespace InfoFurniture;
using namespace InfoAnalysis;
using Geometry2D::TPoint2D;
using namespace InfoPlaneFaces;

namespace InfoFigureOverlaps {
namespace {
// The extremes of a pair's points measured in the edge plane's axes (or the world's).
struct TExtent {
    bool World, Absolute;
    D3DVECTOR Point, AxisX, AxisY;
    D3DVECTOR Min, Max;
};
struct TKept {
    const TInfoFigure *Edge, *Face;
    D3DMATRIX EdgeMatrix, FaceMatrix;
    std::vector<D3DVECTOR> Points;
    std::vector<TExtent> Extents;
};
struct TMemo {
    int Depth = 0;
    std::vector<TKept> Kept;
};
TMemo &Memo()
{
    static TMemo memo;
    return memo;
}
void Forget()
{
    if (!Memo().Kept.empty()) Memo().Kept.clear();
}
// A figure changed: what was kept of it may describe a figure that is no more (or another one
// at its address). The contacts of other figures stand (a new fitting's model analysed within
// a pattern's placement leaves the joint's contact as it was).
void Forget(const TInfoFigure *figure)
{
    std::erase_if(Memo().Kept, [figure](const TKept &k) { return k.Edge == figure || k.Face == figure; });
}
bool SameMatrix(const D3DMATRIX &a, const D3DMATRIX &b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameVector(const D3DVECTOR &a, const D3DVECTOR &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The meeting points of an edge and a face measured last, with the world triangles they were
// crossed from (the corners as the crossing took them, the face's moved by the offset). The
// points are a function of those corners alone: a pattern measuring its joint's contact (inside
// an overlap scope) takes them when the corners are equal to the bit, instead of crossing the
// triangles again, for the joint search measured every joint it made just before the first
// pattern is placed on it. The figures only find the entry; the corners decide, so an entry of
// a figure gone or changed is never taken for another.
struct TMeasured {
    boost::container::small_vector<D3DVECTOR, 12> Corners;  // the edge's triangles, then the face's
    std::size_t EdgeCorners = 0;
    std::vector<D3DVECTOR> Points;
};
struct TPairHash {
    std::size_t operator()(const std::pair<const TInfoFigure *, const TInfoFigure *> &p) const
    {
        return std::hash<const void *>()(p.first) * 31 + std::hash<const void *>()(p.second);
    }
};
using TMeasuredPairs = std::unordered_map<std::pair<const TInfoFigure *, const TInfoFigure *>, TMeasured, TPairHash>;
TMeasuredPairs &Measured()
{
    static TMeasuredPairs measured;
    return measured;
}
// Enough for the joints of a large project; beyond it everything kept goes at once.
constexpr std::size_t MeasuredLimit = std::size_t(1) << 15;

template <class Corners> bool SameCorners(const Corners &corners, const TMeasured &kept, std::size_t edgeCorners)
{
    return kept.EdgeCorners == edgeCorners && kept.Corners.size() == corners.size() &&
           std::memcmp(kept.Corners.data(), corners.data(), corners.size() * sizeof(D3DVECTOR)) == 0;
}

// The entry for the pair, made empty when it is new.
TMeasured &MeasuredEntry(const TInfoFigure *edge, const TInfoFigure *face)
{
    TMeasuredPairs &measured = Measured();
    if (measured.size() >= MeasuredLimit && !measured.count({edge, face})) measured.clear();
    return measured[{edge, face}];
}
}
}

TInfoFigure::TOverlapScope::TOverlapScope() { ++InfoFigureOverlaps::Memo().Depth; }

TInfoFigure::TOverlapScope::~TOverlapScope()
{
    if (--InfoFigureOverlaps::Memo().Depth == 0) InfoFigureOverlaps::Forget();
}

TInfoFigure::TInfoFigure(TInfoPlane *plane) : FInfoPlane(plane)
{
    NK_CHECK_TEXT(plane != nullptr, "typeid( *FInfoPlane ) == typeid( TInfoPlane )");
}

void TInfoFigure::Retire()
{
    // A figure kept apart from every node (an analysis kept for copies) has no tree to tell.
    TInfoFurnitureNode *node = FInfoPlane->FInfoObj ? FInfoPlane->FInfoObj->Node() : nullptr;
    if (TInfoTreeNotices *notices = node ? node->TreeNotices() : nullptr) notices->FigureRetiring.Fire(this);
}

TInfoFigure::~TInfoFigure()
{
    InfoFigureOverlaps::Forget(this);
    Retire();
}

void *TInfoFigure::operator new(std::size_t size) { return ::operator new(size); }

void TInfoFigure::operator delete(TInfoFigure *figure, std::destroying_delete_t)
{
    const bool inRoom = figure->FInPlaneRoom;
    figure->~TInfoFigure();
    if (!inRoom) ::operator delete(static_cast<void *>(figure));
}

void TInfoFigure::Clear()
{
    InfoFigureOverlaps::Forget(this);
    for (auto polygon = FPolygons.rbegin(); polygon != FPolygons.rend(); ++polygon) {
        (*polygon)->Clear();
        FSparePolygons.push_back(std::move(*polygon));
    }
    FPolygons.clear();
    FNumFaces.clear();
    FNumVerts.clear();
}

void TInfoFigure::Reset()
{
    Clear();
    FNormal = {};
    FGenerateJoint = false;
    FCenter = {};
    FRadius = 0;
}

TInfoPolygon *TInfoFigure::AddPolygon()
{
    if (FSparePolygons.empty()) {
        // Only the figure in its plane's room goes as late as the plane: its first outline may
        // take the room beside it.
        std::unique_ptr<TInfoPolygon> polygon;
        if (void *room = FInPlaneRoom ? FInfoPlane->TakePolygonRoom() : nullptr) {
            polygon.reset(::new (room) TInfoPolygon(this));
            polygon->FInPlaneRoom = true;
        } else {
            polygon = std::make_unique<TInfoPolygon>(this);
        }
        return FPolygons.emplace_back(std::move(polygon)).get();
    }
    FPolygons.push_back(std::move(FSparePolygons.back()));
    FSparePolygons.pop_back();
    return FPolygons.back().get();
}

void TInfoFigure::Build(int32_t startFace, std::vector<uint8_t> *marker, const TVertexGrid *grid)
{
    TBuild build;
    Build(build, startFace, marker, grid);
}

void TInfoFigure::Build(TBuild &build, int32_t startFace, std::vector<uint8_t> *marker, const TVertexGrid *grid)
{
    InfoFigureOverlaps::Forget(this);
    NK_CHECK_TEXT(!FNumFaces.empty() || startFace >= 0, "FNumFaces.size() != 0 || StartFace>=0");
    if (startFace < 0) startFace = FNumFaces.front();
    const Obj *mesh = GetObj();
    if (!mesh) return;
    build.marker = marker;
    build.Start(*FInfoPlane, *mesh, grid);
    // Room for the plane's faces and vertices, as most planes are one figure (bounded, as a
    // plane of many small figures would give each the whole plane's room).
    constexpr std::size_t room = 64;
    FNumFaces.reserve(std::min(FInfoPlane->FNumFaces.size(), room));
    FNumVerts.reserve(std::min(FInfoPlane->FNumVerts.size(), room));
    for (int32_t v : FNumVerts)
        if (v >= 0 && static_cast<std::size_t>(v) < build.figureVertex.size()) build.figureVertex[static_cast<std::size_t>(v)] = 1;
    AddFace(build, startFace);
    for (int32_t v : FNumVerts)
        if (v >= 0 && static_cast<std::size_t>(v) < build.figureVertex.size()) build.figureVertex[static_cast<std::size_t>(v)] = 0;
    UpdateNormal(build.areas);
    // A figure holding its plane's faces in the plane's order has the plane's positions: the
    // plane's index (made by Start) answers for it.
    if (FNumFaces == FInfoPlane->FNumFaces) {
        build.figureFaces = &build.planeFacesOf;
    } else {
        build.figureFacesOf.Index(*mesh, {FNumFaces.data(), FNumFaces.size()});
        build.figureFaces = &build.figureFacesOf;
    }
    // Tracing adds outlines, never faces: the face list stays as it is.
    for (std::size_t i = 0; i < FNumFaces.size(); ++i) {
        const ObjFace &face = mesh->faces[static_cast<std::size_t>(FNumFaces[i])];
        for (int32_t v : {face.a, face.b, face.c}) TraceOutline(build, v);
    }
}

void TInfoFigure::AddFace(TBuild &build, int32_t first)
{
    const Obj *mesh = GetObj();
    // An explicit stack in the order of the recursive fill: a face's three edges are grown in
    // turn, and each face reached is filled before the next edge of its parent. The plane's
    // faces are tried in their order, those without a vertex at the edge's first end skipped.
    // Each frame's candidates stand in one shared array above those of the frames below it.
    using Frame = TFigureScratch::TFillFrame;
    const auto isTaken = [&](int32_t face) {
        if (build.marker) return (*build.marker)[static_cast<std::size_t>(face)] != 0;
        return std::find(FNumFaces.begin(), FNumFaces.end(), face) != FNumFaces.end();
    };
    const auto addVertex = [&](int32_t v) {
        if (v >= 0 && static_cast<std::size_t>(v) < build.figureVertex.size()) {
            if (build.figureVertex[static_cast<std::size_t>(v)]) return;
            build.figureVertex[static_cast<std::size_t>(v)] = 1;
            FNumVerts.push_back(v);
        } else {
            AppendUnique(FNumVerts, v);
        }
    };
    const auto take = [&](int32_t face) {
        if (isTaken(face)) return false;
        FNumFaces.push_back(face);
        const ObjFace &f = mesh->faces[static_cast<std::size_t>(face)];
        addVertex(f.a);
        addVertex(f.b);
        addVertex(f.c);
        if (build.marker) (*build.marker)[static_cast<std::size_t>(face)] = 1;
        return true;
    };
    if (!take(first)) return;
    const TIndexList &planeFaces = FInfoPlane->FNumFaces;
    std::vector<int32_t> &stacked = build.candidates;
    // A face sharing the edge has a corner at each end, so it stands among the faces at either
    // end, in the same ascending order: the shorter of the two runs is scanned (a fan's centre
    // holds every face of the fan, the corner at the edge's other end two of them). The faces
    // taken from either run are the same, in the same order: a frame takes the first face of its
    // run not taken that shares the edge, and faces it passed never become takeable again.
    constexpr std::size_t shortRun = 4;
    const auto startEdge = [&](Frame &frame) {
        const ObjFace &f = mesh->faces[static_cast<std::size_t>(frame.face)];
        const int32_t ends[3] = {f.a, f.b, f.c};
        const std::span<const int32_t> found = build.At(ends[frame.edge], build.planeFacesOf);
        // The frame is the top one: its old run is the last in the array.
        stacked.resize(frame.begin);
        stacked.insert(stacked.end(), found.begin(), found.end());
        if (found.size() > shortRun) {
            // The first run is copied already: At may reuse its memory for the second.
            const std::span<const int32_t> other = build.At(ends[(frame.edge + 1) % 3], build.planeFacesOf);
            if (other.size() < found.size()) {
                stacked.resize(frame.begin);
                stacked.insert(stacked.end(), other.begin(), other.end());
            }
        }
        frame.end = stacked.size();
        frame.scan = frame.begin;
    };
    stacked.clear();
    std::vector<Frame> &stack = build.fillStack;
    stack.clear();
    stack.push_back({first, 0, 0, 0, 0});
    startEdge(stack.back());
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.edge == 3) {
            stacked.resize(top.begin);
            stack.pop_back();
            continue;
        }
        const ObjFace &f = mesh->faces[static_cast<std::size_t>(top.face)];
        const int32_t ends[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
        const int32_t u = ends[top.edge][0], w = ends[top.edge][1];
        bool pushed = false;
        while (top.scan < top.end) {
            const int32_t candidate = planeFaces[static_cast<std::size_t>(stacked[top.scan++])];
            // A face already taken is refused whatever it shares.
            if (isTaken(candidate)) continue;
            const ObjFace &g = mesh->faces[static_cast<std::size_t>(candidate)];
            const int32_t edges[3][2] = {{g.a, g.b}, {g.b, g.c}, {g.c, g.a}};
            // The faces sharing the edge are told by marks of the vertices at its two ends,
            // made when a face is first asked about (a child frame marks its own ends).
            build.nearFirst.Mark(*build.grid, u);
            build.nearSecond.Mark(*build.grid, w);
            const TNearMarks &nearU = build.nearFirst, &nearW = build.nearSecond;
            bool shares = false;
            for (const auto &e : edges)
                if ((nearU.Has(e[0]) && nearW.Has(e[1])) || (nearW.Has(e[0]) && nearU.Has(e[1]))) {
                    shares = true;
                    break;
                }
            if (shares && take(candidate)) {
                const std::size_t begin = top.end;
                stack.push_back({candidate, 0, begin, begin, begin});
                startEdge(stack.back());
                pushed = true;
                break;
            }
        }
        if (pushed) continue;
        top.edge += 1;
        if (top.edge < 3) startEdge(top);
    }
}

void TInfoFigure::MarkCoinciding(TBuild &build, std::vector<uint8_t> &marks, int32_t vertex) const
{
    // What is marked is listed, to be cleared for the next outline or figure.
    std::vector<int32_t> &list = &marks == &build.traced ? build.tracedList : build.addedList;
    const auto mark = [&](int32_t v) {
        if (!marks[static_cast<std::size_t>(v)]) list.push_back(v);
        marks[static_cast<std::size_t>(v)] = 1;
    };
    build.grid->ForCoinciding(vertex, [&](int32_t v) {
        if (build.planeVertex[static_cast<std::size_t>(v)]) mark(v);
    });
    mark(vertex);
}

TInfoPolygon *TInfoFigure::TraceOutline(TBuild &build, int32_t start)
{
    for (int32_t v : build.tracedList) build.traced[static_cast<std::size_t>(v)] = 0;
    build.tracedList.clear();
    if (build.added[static_cast<std::size_t>(start)]) return nullptr;
    MarkCoinciding(build, build.traced, start);
    std::vector<int32_t> &outline = build.outline;
    outline.clear();
    outline.push_back(start);
    int32_t v = start;
    do {
        v = NextOutlineVertex(build, outline.back(), outline);
        outline.push_back(v);
    } while (v != outline.front() && v != -1);
    if (v == -1) return nullptr;
    for (int32_t u : outline) MarkCoinciding(build, build.added, u);
    TInfoPolygon *polygon = AddPolygon();
    polygon->FNumVerts.assign(outline.begin(), outline.end());
    polygon->BuildCurves(TInfoPolygon::BuildArcsFlag | TInfoPolygon::BuildSegmentsFlag, &build.curves);
    return polygon;
}

int32_t TInfoFigure::NextOutlineVertex(TBuild &build, int32_t v, const std::vector<int32_t> &outline)
{
    const Obj *mesh = GetObj();
    std::vector<int32_t> &candidates = build.outlineCandidates;
    candidates.clear();
    build.nearFirst.Mark(*build.grid, v);
    const TNearMarks &nearV = build.nearFirst;
    for (int32_t k : build.At(v, *build.figureFaces)) {
        const ObjFace &face = mesh->faces[static_cast<std::size_t>(FNumFaces[static_cast<std::size_t>(k)])];
        if (nearV.Has(face.a)) {
            if (face.visibleAB) candidates.push_back(face.b);
            if (face.visibleCA) candidates.push_back(face.c);
        }
        if (nearV.Has(face.b)) {
            if (face.visibleAB) candidates.push_back(face.a);
            if (face.visibleBC) candidates.push_back(face.c);
        }
        if (nearV.Has(face.c)) {
            if (face.visibleCA) candidates.push_back(face.a);
            if (face.visibleBC) candidates.push_back(face.b);
        }
    }
    const auto isFree = [&](int32_t c) {
        return !build.traced[static_cast<std::size_t>(c)] && !build.added[static_cast<std::size_t>(c)];
    };
    const auto takeCandidate = [&](int32_t c) {
        MarkCoinciding(build, build.traced, c);
        return c;
    };
    const auto closesOn = [&](int32_t c) { return outline.size() >= 3 && Coincide(*mesh, c, outline.front()); };
    if (candidates.size() == 2) {
        if (isFree(candidates[0])) return takeCandidate(candidates[0]);
        if (isFree(candidates[1])) return takeCandidate(candidates[1]);
        if (closesOn(candidates[0]) || closesOn(candidates[1])) return outline.front();
        return -1;
    }
    if (candidates.size() > 2 && outline.size() >= 2) {
        D3DVECTOR d;
        SubtractVectors3(d, Position(*mesh, v), Position(*mesh, outline[outline.size() - 2]));
        double best = 1.0;
        int32_t chosen = -1;
        for (int32_t c : candidates) {
            if (!isFree(c)) continue;
            D3DVECTOR e;
            SubtractVectors3(e, Position(*mesh, c), Position(*mesh, v));
            const double cosine = static_cast<double>(CosAngle3(e, d));
            if (cosine < best) {
                best = cosine;
                chosen = c;
            }
        }
        if (chosen != -1) return takeCandidate(chosen);
        if (outline.size() >= 3)
            for (int32_t c : candidates)
                if (Coincide(*mesh, c, outline.front())) return outline.front();
    }
    return -1;
}

bool TInfoFigure::UpdateNormal(TFaceAreas *areas, int32_t *largestFace)
{
    const Obj *mesh = GetObj();
    if (FNumFaces.empty() || !mesh) return false;
    return UpdateNormal(*mesh, FInfoPlane->FInfoObj->WorldMatrix(), areas, largestFace);
}

bool TInfoFigure::UpdateNormal(const Obj &meshRef, const D3DMATRIX &world, TFaceAreas *areas, int32_t *largestFace)
{
    const Obj *mesh = &meshRef;
    D3DVECTOR normal;
    const bool ok = LargestFaceNormal(*mesh, FNumFaces, world, normal, nullptr, areas, largestFace);
    using GeometryDetail::V3;
    // The same floats as AddVectors3 sums them, rounded to float at every step: two floats' sum
    // rounded once to float equals it rounded first to long double and then to float, as long
    // double holds more than twice a float's 24 bits and two more; so float additions do it.
    D3DVECTOR sum{};
    for (int32_t v : FNumVerts) {
        const ObjVertex &p = mesh->vertices[static_cast<std::size_t>(v)];
        sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    }
    if (!FNumVerts.empty()) ScaleVector3(FCenter, 1.0 / static_cast<double>(FNumVerts.size()), sum);
    // The largest distance is the root of the largest square (the root and the cast to float
    // keep the order), so one root is taken instead of one per vertex; a square that is not
    // a number counts as a zero distance, as in DistanceBetweenPoints3. The squares are found in
    // double first, a fraction of the cost: a sum of squares of float differences in double lies
    // within 1e-15 of the long double one (no term is negative), so only the vertices within a
    // billionth of the largest double square can hold the largest long double one.
    const auto roughSquare = [&](int32_t v) {
        const ObjVertex &p = mesh->vertices[static_cast<std::size_t>(v)];
        const double x = double(FCenter.x) - p.x, y = double(FCenter.y) - p.y, z = double(FCenter.z) - p.z;
        return x * x + y * y + z * z;
    };
    double roughest = 0;
    for (int32_t v : FNumVerts) roughest = std::max(roughest, roughSquare(v));
    const double reach = roughest * (1 - 1e-9);
    GeometryDetail::Real farthest = 0;
    for (int32_t v : FNumVerts) {
        if (!(roughSquare(v) >= reach)) continue;
        const V3 d = V3(FCenter) - V3(Position(*mesh, v));
        const GeometryDetail::Real square = GeometryDetail::Dot(d, d);
        if (square > farthest) farthest = square;
    }
    FRadius = farthest > 0 ? static_cast<float>(std::sqrt(farthest)) : 0.0f;
    // Faces without area (stored ones that no longer fit the mesh) give no normal: the plane
    // does not hold, and its node is analysed anew.
    if (!ok) return false;
    FNormal = normal;
    return true;
}

bool TInfoFigure::NormalMatchesFirstFace(bool world) const
{
    const Obj *mesh = GetObj();
    NK_CHECK_TEXT(mesh != nullptr, "FNumFaces[0] < obj->NumFace");
    return MatchesFirstFace(*mesh, FNumFaces, FNormal, world, FInfoPlane->FInfoObj->WorldMatrix());
}

bool TInfoFigure::HasVertex(int32_t vertex) const
{
    const Obj *mesh = GetObj();
    if (!mesh || vertex < 0 || vertex >= mesh->VertexCount()) return false;
    for (int32_t v : FNumVerts)
        if (Coincide(*mesh, v, vertex)) return true;
    return false;
}

double TInfoFigure::GetArea(bool world) const
{
    const Obj *mesh = GetObj();
    if (!mesh) return 0;
    const D3DMATRIX m = FInfoPlane->FInfoObj->WorldMatrix();
    double area = 0;
    for (int32_t f : FNumFaces) area += FaceArea(*mesh, mesh->faces[static_cast<std::size_t>(f)], world ? &m : nullptr);
    return area;
}

TPoint2D TInfoFigure::GetSize(bool world) { return FInfoPlane->GetSize(world, &FNumVerts); }

void TInfoFigure::GetExtents(TPoint2D &min, TPoint2D &max) const { FInfoPlane->GetExtents(min, max, &FNumVerts); }

void TInfoFigure::CollectPolygons(std::vector<TInfoPolygon *> &out) const
{
    for (const auto &polygon : FPolygons) out.push_back(polygon.get());
}

void TInfoFigure::CollectCurveVector(std::vector<TInfoACurve *> &out, int kinds) const
{
    for (const auto &polygon : FPolygons) polygon->CollectCurveVector(out, kinds);
}

namespace {
// The faces of a figure as world triangles, each point moved by the offset, handed one by one
// to `each`. `negativeZero`, when given, is set if a world coordinate is -0 before the offset
// (adding a zero offset of either sign leaves every other coordinate's bits as they are).
template <class Each>
void ForWorldTriangles(const TInfoFigure &figure, const D3DVECTOR &offset, bool *negativeZero, Each each)
{
    const Obj *mesh = figure.GetObj();
    if (!mesh) return;
    const D3DMATRIX m = figure.FInfoPlane->FInfoObj->WorldMatrix();
    const auto isNegativeZero = [](float v) { return v == 0 && std::signbit(v); };
    for (int32_t f : figure.FNumFaces) {
        const ObjFace &face = mesh->faces[static_cast<std::size_t>(f)];
        std::array<D3DVECTOR, 3> t{WorldPoint(Position(*mesh, face.a), m), WorldPoint(Position(*mesh, face.b), m),
                                   WorldPoint(Position(*mesh, face.c), m)};
        if (negativeZero)
            for (const D3DVECTOR &p : t)
                if (isNegativeZero(p.x) || isNegativeZero(p.y) || isNegativeZero(p.z)) *negativeZero = true;
        for (D3DVECTOR &p : t) AddVectors3(p, p, offset);
        each(t);
    }
}

std::vector<std::array<D3DVECTOR, 3>> WorldTriangles(const TInfoFigure &figure, const D3DVECTOR &offset,
                                                     bool *negativeZero = nullptr)
{
    std::vector<std::array<D3DVECTOR, 3>> out;
    ForWorldTriangles(figure, offset, negativeZero, [&](const std::array<D3DVECTOR, 3> &t) { out.push_back(t); });
    return out;
}

bool NodeVisible(const TInfoFigure &figure)
{
    TInfoFurnitureNode *node = figure.Node();
    return !node || node->IsVisible();
}
}

bool TInfoFigure::IntersectLine(const D3DVECTOR &point, const D3DVECTOR &direction, D3DVECTOR *hit) const
{
    const D3DMATRIX m = FInfoPlane->FInfoObj->WorldMatrix();
    D3DVECTOR n = WorldDirection(FNormal, m);
    Normalize3(n);
    const D3DVECTOR q = WorldPoint(FInfoPlane->FPoint, m);
    if (std::fabs(static_cast<double>(DotProduct3(n, direction))) < 0.001) return false;
    D3DVECTOR crossing;
    if (!CrossingLinePlaneCoarse(crossing, direction, point, n, q)) return false;
    if (hit) *hit = crossing;
    for (const auto &t : WorldTriangles(*this, {}))
        if (PointInTriangle3(crossing, t[0], t[1], t[2], 0.001L) != 0) return true;
    return false;
}

std::vector<TInfoFigure *> TInfoFigure::PickFigures(const std::vector<TInfoFigure *> &figures, const D3DVECTOR &point,
                                                    const D3DVECTOR &direction)
{
    std::vector<std::pair<double, TInfoFigure *>> hits;
    for (TInfoFigure *figure : figures) {
        D3DVECTOR at;
        if (!figure->IntersectLine(point, direction, &at)) continue;
        const double r = static_cast<double>(DistanceBetweenPoints3(point, at));
        auto place = std::upper_bound(hits.begin(), hits.end(), r, [](double value, const auto &e) { return value < e.first; });
        hits.insert(place, {r, figure});
    }
    std::vector<TInfoFigure *> out;
    for (const auto &h : hits) out.push_back(h.second);
    return out;
}

namespace {
// The world triangles made ready for the pair tests: each triangle's own measures once, not
// once per triangle of the other figure.
std::vector<TContactTriangle> ContactTriangles(const TInfoFigure &figure, const D3DVECTOR &offset,
                                               bool *negativeZero = nullptr)
{
    std::vector<TContactTriangle> out;
    out.reserve(figure.FNumFaces.size());
    ForWorldTriangles(figure, offset, negativeZero, [&](const std::array<D3DVECTOR, 3> &t) { out.emplace_back(t.data()); });
    return out;
}

bool IsZero(const D3DVECTOR &v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// What edge.CollectOverlapPoints(points, face, {}, offset) lists, kept for the pair; with
// `takeKept`, the pair's last measure when the corners are the same. Valid until the next
// measure of any pair.
const std::vector<D3DVECTOR> &MeasuredOverlapPoints(const TInfoFigure &edge, const TInfoFigure &face, const D3DVECTOR &offset,
                                                    bool takeKept)
{
    using namespace InfoFigureOverlaps;
    boost::container::small_vector<D3DVECTOR, 12> corners;
    const auto add = [&](const std::array<D3DVECTOR, 3> &t) { corners.insert(corners.end(), t.begin(), t.end()); };
    ForWorldTriangles(edge, {}, nullptr, add);
    const std::size_t edgeCorners = corners.size();
    ForWorldTriangles(face, offset, nullptr, add);
    TMeasured &kept = MeasuredEntry(&edge, &face);
    if (takeKept && SameCorners(corners, kept, edgeCorners)) return kept.Points;
    std::vector<TContactTriangle> triangles;
    triangles.reserve(corners.size() / 3);
    for (std::size_t c = 0; c < corners.size(); c += 3) triangles.emplace_back(&corners[c]);
    const std::size_t edges = edgeCorners / 3;
    kept.Points.clear();
    for (std::size_t e = 0; e < edges; ++e)
        for (std::size_t f = edges; f < triangles.size(); ++f) TriangleCrossingPoints(kept.Points, triangles[e], triangles[f]);
    kept.Corners = std::move(corners);
    kept.EdgeCorners = edgeCorners;
    return kept.Points;
}
}

double TInfoFigure::OverlapArea(const TInfoFigure &other, const D3DVECTOR &offset, const D3DVECTOR &otherOffset) const
{
    const auto a = ContactTriangles(*this, offset), b = ContactTriangles(other, otherOffset);
    double area = 0;
    for (const auto &s : a)
        for (const auto &t : b) area += static_cast<double>(TriangleOverlapArea(s, t));
    return area;
}

void TInfoFigure::CollectOverlapPoints(std::vector<D3DVECTOR> &points, const TInfoFigure &other, const D3DVECTOR &offset,
                                       const D3DVECTOR &otherOffset) const
{
    const auto a = ContactTriangles(*this, offset), b = ContactTriangles(other, otherOffset);
    for (const auto &s : a)
        for (const auto &t : b) TriangleCrossingPoints(points, s, t);
}

bool TInfoFigure::TestContact(const TInfoFigure &other, double &area, double &distance, bool &covered,
                              double tolerance, TFigureContact *contact) const
{
    if (contact) *contact = {};
    if (!NodeVisible(*this) || !NodeVisible(other)) return false;
    const D3DMATRIX m1 = FInfoPlane->FInfoObj->WorldMatrix(), m2 = other.FInfoPlane->FInfoObj->WorldMatrix();
    const D3DVECTOR n1 = WorldDirection(FNormal, m1), n2 = WorldDirection(other.FNormal, m2);
    if (ParallelSense3(n1, n2) == 0) return false;
    const D3DVECTOR p1 = WorldPoint(FInfoPlane->FPoint, m1), p2 = WorldPoint(other.FInfoPlane->FPoint, m2);
    D3DVECTOR diff, s;
    SubtractVectors3(diff, p1, p2);
    ProjectVector3(s, diff, n2);
    const double length = static_cast<double>(VectorLength3(s));
    distance = length == 0 ? 0 : length * static_cast<double>(CosAngle3(s, n2));
    area = 0;
    covered = true;
    if (std::fabs(distance) > tolerance) return false;
    if (contact) {
        // OverlapArea(other, {}, s), keeping the triangles and their corner tests.
        bool negativeZero = false;
        contact->Mine = this;
        contact->Other = &other;
        contact->MineTriangles = ContactTriangles(*this, {}, &negativeZero);
        contact->OtherTriangles = ContactTriangles(other, s, &negativeZero);
        contact->Reusable = IsZero(s) && !negativeZero;
        contact->Tests.resize(contact->MineTriangles.size() * contact->OtherTriangles.size());
        area = 0;
        std::size_t pair = 0;
        for (const auto &a : contact->MineTriangles)
            for (const auto &b : contact->OtherTriangles)
                area += static_cast<double>(TriangleOverlapArea(a, b, contact->Tests[pair++]));
    } else {
        area = OverlapArea(other, {}, s);
    }
    // A figure's world area is the sum of its world triangles' Heron areas, face by face: the
    // contact's triangles hold them already (the other's where no offset moved them; adding a
    // zero offset changes no coordinate's value).
    const auto sum = [](const std::vector<TContactTriangle> &triangles) {
        double total = 0;
        for (const TContactTriangle &t : triangles) total += static_cast<double>(t.Area);
        return total;
    };
    const double mine = contact ? sum(contact->MineTriangles) : GetArea(true);
    const double others = contact && IsZero(s) ? sum(contact->OtherTriangles) : other.GetArea(true);
    const double smaller = std::min(mine, others);
    covered = std::fabs(smaller - area) < 0.0001;
    if (area == 0) distance = 0;
    return area > 0.00001;
}

bool TInfoFigure::GetEdgeMinMax(D3DVECTOR &min, D3DVECTOR &max, bool world, bool absolute, const TInfoFigure *edge,
                                const TInfoFigure *face, const TFigureContact *contact)
{
    if (!edge || !face) return false;
    const D3DMATRIX me = edge->FInfoPlane->FInfoObj->WorldMatrix(), mf = face->FInfoPlane->FInfoObj->WorldMatrix();
    const D3DVECTOR n1 = WorldDirection(edge->FNormal, me), n2 = WorldDirection(face->FNormal, mf);
    if (ParallelSense3(n1, n2) == 0) return false;
    D3DVECTOR diff, s;
    SubtractVectors3(diff, WorldPoint(edge->FInfoPlane->FPoint, me), WorldPoint(face->FInfoPlane->FPoint, mf));
    ProjectVector3(s, diff, n2);
    // The points measured below, where they are kept for the pair (not copied).
    const std::vector<D3DVECTOR> *measured = nullptr;
    InfoFigureOverlaps::TKept *pair = nullptr;
    if (contact && contact->Reusable && contact->Mine == face && contact->Other == edge && IsZero(s)) {
        // The contact test of the face against this edge built the same triangles. What they
        // give is kept for the pair with their corners.
        InfoFigureOverlaps::TMeasured &kept = InfoFigureOverlaps::MeasuredEntry(edge, face);
        kept.Points.clear();
        kept.Corners.clear();
        const std::size_t edges = contact->OtherTriangles.size();
        for (std::size_t e = 0; e < edges; ++e)
            for (std::size_t f = 0; f < contact->MineTriangles.size(); ++f)
                TriangleCrossingPointsAfterOverlap(kept.Points, contact->OtherTriangles[e], contact->MineTriangles[f],
                                                   contact->Tests[f * edges + e]);
        for (const auto *list : {&contact->OtherTriangles, &contact->MineTriangles})
            for (const TContactTriangle &t : *list) kept.Corners.insert(kept.Corners.end(), std::begin(t.P), std::end(t.P));
        kept.EdgeCorners = 3 * edges;
        measured = &kept.Points;
    } else if (InfoFigureOverlaps::Memo().Depth > 0) {
        auto &kept = InfoFigureOverlaps::Memo().Kept;
        const auto same = [&](const InfoFigureOverlaps::TKept &k) {
            return k.Edge == edge && k.Face == face && InfoFigureOverlaps::SameMatrix(k.EdgeMatrix, me) &&
                   InfoFigureOverlaps::SameMatrix(k.FaceMatrix, mf);
        };
        auto found = std::find_if(kept.begin(), kept.end(), same);
        if (found == kept.end()) {
            kept.push_back({edge, face, me, mf, MeasuredOverlapPoints(*edge, *face, s, true), {}});
            found = kept.end() - 1;
        }
        pair = &*found;
        measured = &pair->Points;
    } else {
        measured = &MeasuredOverlapPoints(*edge, *face, s, false);
    }
    if (measured->empty()) return false;
    const TInfoPlane &plane = *edge->FInfoPlane;
    // The same pair measured in the same axes again (every fitting of a pattern asks) gives what
    // was kept.
    if (pair)
        for (const InfoFigureOverlaps::TExtent &e : pair->Extents)
            if (e.World == world && e.Absolute == absolute && InfoFigureOverlaps::SameVector(e.Point, plane.FPoint) &&
                InfoFigureOverlaps::SameVector(e.AxisX, plane.FAxisX) && InfoFigureOverlaps::SameVector(e.AxisY, plane.FAxisY)) {
                min = e.Min;
                max = e.Max;
                return true;
            }
    D3DVECTOR origin = plane.FPoint, ax = plane.FAxisX, ay = plane.FAxisY, az{};
    if (absolute) {
        origin = {};
        ax = {1, 0, 0};
        ay = {0, 1, 0};
        az = {0, 0, 1};
    } else if (world) {
        ax = WorldDirection(ax, me);
        ay = WorldDirection(ay, me);
        Normalize3(ax);
        Normalize3(ay);
        origin = WorldPoint(origin, me);
    }
    D3DMATRIX inverse = IdentityMatrix();
    if (!world) InvertMatrix(inverse, me);
    bool first = true;
    for (D3DVECTOR p : *measured) {
        if (!world) p = WorldPoint(p, inverse);
        const D3DVECTOR q = PointInAxes3(p, origin, &ax, &ay, &az);
        if (first) {
            min = max = q;
            first = false;
        }
        min = {std::min(min.x, q.x), std::min(min.y, q.y), std::min(min.z, q.z)};
        max = {std::max(max.x, q.x), std::max(max.y, q.y), std::max(max.z, q.z)};
    }
    if (pair) pair->Extents.push_back({world, absolute, plane.FPoint, plane.FAxisX, plane.FAxisY, min, max});
    return true;
}

bool TInfoFigure::GetContactExtents(TPoint2D &min, TPoint2D &max, bool world, const TInfoFigure *edge,
                                    const TInfoFigure *face)
{
    D3DVECTOR lo, hi;
    // Without contact the outputs stay as they were.
    if (!GetEdgeMinMax(lo, hi, world, false, edge, face)) return false;
    min = {lo.x, lo.y};
    max = {hi.x, hi.y};
    return true;
}

TPoint2D TInfoFigure::GetContactSize(const TInfoFigure *edge, const TInfoFigure *face, bool world)
{
    D3DVECTOR min, max;
    if (!GetEdgeMinMax(min, max, world, false, edge, face)) return {0, 0};
    return {std::fabs(max.x - min.x), std::fabs(max.y - min.y)};
}

uint32_t TInfoFigure::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    return MemoryBlock(cursor, mode, options, "TInfoFigure", 4, [&](auto &m) {
        if (reading) {
            Clear();
            FNormal = {};
            FGenerateJoint = false;
        }
        MemoryIntList(m, FNumFaces);
        MemoryIntList(m, FNumVerts);
        int32_t count = static_cast<int32_t>(FPolygons.size());
        m.Field(count);
        if (reading && (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 16))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число контуров.")));
        if (reading) FPolygons.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            if (reading) AddPolygon();
            m.Add(FPolygons[static_cast<std::size_t>(i)]->Memory(m.Cursor(), m.Mode(), m.Options()));
        }
        if (m.Version() >= 1) m.Field(FNormal);
        if (m.Version() >= 4) {
            uint8_t flag = FGenerateJoint ? 1 : 0;
            m.Field(flag);
            if (reading) FGenerateJoint = flag != 0;
        }
    });
}
