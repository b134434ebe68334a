/*
 * Replaces the shape of a furniture subtree with a prism: the vertices of its leaves are projected
 * onto a plane across a given direction, their outline is walked, and the outline is extruded over
 * the depth they span. Simplify drives this through a contour object of its own; Build must run
 * first, because it sets the frame, the points and the FMinDepth that places the prism. The
 * outline comes out in world space and goes through the inverse of the node's placement before
 * extrusion, since the new leaf receives a copy of that placement.
 */
#include "regimes/NodeContour.h"

#include "engine/EngineMath.h"
#include "framework/Error.h"
#include "geometry/Ray3D.h"
#include "geometry/Vector3D.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <cmath>

namespace InfoInstrument {

using Geometry3D::Add3D;
using Geometry3D::Scale3D;
using Geometry3D::Sub3D;

namespace {
// Points of the plane closer than this become one.
constexpr float MergeDistance = 0.001f;
// An outline point this close to the one emitted before it is left out.
constexpr double EmitDistance = 0.0001;

// The cross product in the geometry kernel's precision, rounded to floats once.
D3DVECTOR PreciseCross(const D3DVECTOR &a, const D3DVECTOR &b)
{
    D3DVECTOR out;
    CrossProduct3(out, a, b);
    return out;
}
}

// ---------------------------------------------------------------- base

void TIANode::CollectLeaves(CFurnitureNode *start)
{
    // A null start begins a fresh list from FNode; the recursion passes only real nodes, so it
    // appends. A leaf is a node whose GetChild returns the node itself, and this must be tested
    // before the loop, which would otherwise recurse on the same node without end. A node with a
    // null child adds nothing.
    if (!start) {
        FLeaves.clear();
        start = FNode;
    }
    if (!start) return;
    CFurnitureNode *child = start->GetChild();
    if (child == start) {
        FLeaves.push_back(start);
        return;
    }
    for (; child; child = child->GetNext()) CollectLeaves(child);
}

// ---------------------------------------------------------------- contour

void TINodeContour::MakeFrame(const D3DVECTOR &direction, const D3DVECTOR &origin)
{
    vOrigin = origin;
    bool found = false;
    // An axis parallel to the direction gives a zero cross product, so the next is tried:
    // direction (1, 0, 0) fails with X and settles on Y. A zero direction fails with all three and
    // trips the check.
    for (const D3DVECTOR axis : {D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 1, 0}, D3DVECTOR{0, 0, 1}}) {
        vOX = PreciseCross(axis, direction);
        if (Normalize3(vOX) != 0) {
            found = true;
            break;
        }
    }
    NK_CHECK_TEXT(found, "NormalizationVector( &vOX ) != 0");
    // vNormal keeps the length it was given, so depths are distances when the direction is a unit
    // vector.
    vNormal = direction;
    vOY = PreciseCross(vOX, direction);
    Normalize3(vOY);
    vOX = PreciseCross(vOY, direction);
    Normalize3(vOX);
}

// Returns the first stored point within reach, which keeps its own coordinates, so the result
// depends on the order of arrival. FStart is the point of largest u, the earlier one on a tie;
// being extreme, it lies on the outline, as the walk needs.
TINodeContour::TPoint2D *TINodeContour::Merge(float u, float v)
{
    for (const auto &p : FPoints) {
        const float du = p->u - u, dv = p->v - v;
        if (std::sqrt(du * du + dv * dv) < MergeDistance) return p.get();
    }
    FPoints.push_back(std::make_unique<TPoint2D>());
    TPoint2D *p = FPoints.back().get();
    p->u = u;
    p->v = v;
    if (!FStart || u > FStart->u) FStart = p;
    return p;
}

void TINodeContour::CollectPoints(bool useEdges)
{
    FMinDepth = LargestFloat;
    FMaxDepth = -LargestFloat;
    FPoints.clear();
    // FStart points into FPoints, so the two are reset together.
    FStart = nullptr;
    CollectLeaves();
    for (CFurnitureNode *leaf : FLeaves) {
        CFurnitureBrush *data = leaf->GetData();
        if (!data || !data->pData || data->pData->parts.empty()) continue;
        const Obj &part = data->pData->parts.front();
        const D3DMATRIX &world = leaf->GetAbout()->m_mWorld;
        // Entry i is the merged point of vertex i, which lets faces find their corners by vertex
        // number. Leaves share the merged points, so edges of touching leaves join into one chain.
        std::vector<TPoint2D *> map;
        map.reserve(part.vertices.size());
        for (const ObjVertex &vertex : part.vertices) {
            D3DVECTOR p;
            TransformPoint(p, {vertex.x, vertex.y, vertex.z}, world);
            const D3DVECTOR rel = Sub3D(p, vOrigin);
            map.push_back(Merge(Dot(rel, vOX), Dot(rel, vOY)));
            const double d = Dot(rel, vNormal);
            FMaxDepth = std::max(FMaxDepth, d);
            FMinDepth = std::min(FMinDepth, d);
        }
        if (!useEdges) continue;
        const auto join = [&](int32_t i, int32_t j) {
            // A face naming a vertex the object does not have adds no edge.
            if (i < 0 || j < 0 || std::size_t(i) >= map.size() || std::size_t(j) >= map.size()) return;
            TPoint2D *a = map[std::size_t(i)], *b = map[std::size_t(j)];
            // An edge running along the direction projects to a single point.
            if (a == b) return;
            a->neighbours.push_back(b);
            b->neighbours.push_back(a);
        };
        for (const ObjFace &f : part.faces) {
            if (f.visibleAB) join(f.a, f.b);
            if (f.visibleBC) join(f.b, f.c);
            if (f.visibleCA) join(f.c, f.a);
        }
    }
}

// Back to world space on the plane through vOrigin; the depth of the vertex is not restored.
D3DVECTOR TINodeContour::At(const TPoint2D &p) const
{
    return Add3D(vOrigin, Add3D(Scale3D(vOX, p.u), Scale3D(vOY, p.v)));
}

// The reference points back to prev and the smallest cosine is the largest angle from it, so the
// straightest way on wins, which over all points wraps round the outside. Without prev the first
// candidate gives the reference: no point lies beyond FStart in u, so the one turned furthest from
// it is on the outer edge. Equal cosines keep the earlier candidate.
TINodeContour::TPoint2D *TINodeContour::Next(TPoint2D *prev, TPoint2D *cur, bool neighboursOnly) const
{
    TPoint2D *best = nullptr;
    double bestCos = 0;
    D3DVECTOR reference{};
    bool haveReference = prev != nullptr;
    if (prev) reference = {prev->u - cur->u, prev->v - cur->v, 0};
    const auto consider = [&](TPoint2D *p) {
        if (p->visited || p == prev || p == cur) return;
        const D3DVECTOR to{p->u - cur->u, p->v - cur->v, 0};
        if (!haveReference) {
            reference = to;
            haveReference = true;
        }
        const double c = double(CosAngle3(to, reference));
        if (!best || c < bestCos) {
            best = p;
            bestCos = c;
        }
    };
    if (neighboursOnly) {
        for (TPoint2D *p : cur->neighbours) consider(p);
    } else {
        for (const auto &p : FPoints) consider(p.get());
    }
    return best;
}

// Appends to points without clearing it and returns the depth extent. For points (0,0), (1,0),
// (1,1), (0,1) without edges the walk starts at (1,0), takes (1,1), (0,1), (0,0) and stops on
// meeting the start again, giving four points.
double TINodeContour::Build(std::vector<D3DVECTOR> &points, const D3DVECTOR &direction, const D3DVECTOR &origin, bool useEdges)
{
    MakeFrame(direction, origin);
    CollectPoints(useEdges);
    // Without two distinct points there is no outline to walk (and no extent to report).
    if (FPoints.size() < 2) return 0;

    points.push_back(At(*FStart));
    TPoint2D *prev = FStart;
    TPoint2D *cur = Next(nullptr, FStart, false);
    if (!cur) return FMaxDepth - FMinDepth;
    cur->visited = 1;
    points.push_back(At(*cur));
    // Each step takes the widest turn; once an edge leads on, the walk follows the edges and
    // falls back to the widest turn over all points where a chain ends.
    TPoint2D *next = Next(prev, cur, false);
    // FStart is never marked visited, so the walk can close on it; the other points are marked as
    // they are taken, which bounds the loop.
    while (next && next != FStart) {
        next->visited = 1;
        const D3DVECTOR p = At(*next);
        if (double(DistanceBetweenPoints3(p, points.back())) >= EmitDistance) points.push_back(p);
        prev = cur;
        cur = next;
        next = Next(prev, cur, true);
        if (!next) next = Next(prev, cur, false);
    }
    return FMaxDepth - FMinDepth;
}

// ---------------------------------------------------------------- simplification

shkaf ExtrudeOutline(const std::vector<D3DVECTOR> &outline, const D3DVECTOR &axis, float height, const QString &material)
{
    // Needs at least three points. Vertices are not shared between caps and sides, as each carries
    // its face's normal: a square gives 24 vertices and 12 triangles.
    std::vector<D3DVECTOR> base = outline;
    const std::size_t n = base.size();
    D3DVECTOR up = axis;
    Normalize3(up);
    // Counter-clockwise about the axis, so that the windings below point into the prism.
    D3DVECTOR turn{};
    for (std::size_t i = 1; i + 1 < n; ++i)
        turn = Add3D(turn, PreciseCross(Sub3D(base[i], base[0]), Sub3D(base[i + 1], base[0])));
    if (Dot(turn, up) < 0) std::reverse(base.begin(), base.end());

    Obj part;
    part.name = QStringLiteral("$Simplified");
    const D3DVECTOR lift = Scale3D(up, height);
    const auto vertex = [&](const D3DVECTOR &p, const D3DVECTOR &normal) {
        part.vertices.push_back({p.x, p.y, p.z, 0, 0, normal.x, normal.y, normal.z});
        return int32_t(part.vertices.size() - 1);
    };
    const auto face = [&](int32_t a, int32_t b, int32_t c, bool ab, bool bc, bool ca) {
        ObjFace f;
        f.a = a;
        f.b = b;
        f.c = c;
        f.visibleAB = ab;
        f.visibleBC = bc;
        f.visibleCA = ca;
        part.faces.push_back(f);
    };
    // Bottom and top as fans; only the outline's own edges are visible.
    const D3DVECTOR down = Scale3D(up, -1);
    const int32_t bottom = int32_t(part.vertices.size());
    for (const D3DVECTOR &p : base) vertex(p, down);
    const int32_t top = int32_t(part.vertices.size());
    for (const D3DVECTOR &p : base) vertex(Add3D(p, lift), up);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const auto k = int32_t(i);
        // The fan's inner edges stay hidden: with four points, triangle 0-1-2 hides 2-0 and
        // triangle 0-2-3 hides 0-2. The top reverses the winding, so its flags swap places.
        const bool first = i == 1, last = i + 2 == n;
        face(bottom, bottom + k, bottom + k + 1, first, true, last);
        face(top, top + k + 1, top + k, last, true, first);
    }
    // Sides: one quad per outline edge, its diagonal hidden.
    for (std::size_t i = 0; i < n; ++i) {
        const D3DVECTOR &p = base[i], &q = base[(i + 1) % n];
        // Points outwards only because base now runs counter-clockwise about up.
        D3DVECTOR out = PreciseCross(Sub3D(q, p), up);
        Normalize3(out);
        const int32_t a = vertex(p, out), b = vertex(q, out), c = vertex(Add3D(q, lift), out), d = vertex(Add3D(p, lift), out);
        face(a, d, b, true, false, true);
        face(b, d, c, false, true, true);
    }
    fmat group;
    group.name = material;
    for (int32_t i = 0; i < part.FaceCount(); ++i) group.indices.push_back(i);
    part.materials.Add(group);
    shkaf object;
    object.parts.push_back(std::move(part));
    object.ApplyMaterialNames();
    return object;
}

// Returns null, before anything is added to the tree, when the outline has fewer than three points
// or the placement has no inverse.
CFurnitureNode *TINodeSimplify::Simplify(const D3DVECTOR &direction)
{
    NK_CHECK_TEXT(FTree && FNode, "FTree && FNode");
    TINodeContour contour(FApp, FTree, FNode);
    CFurnitureAbout *about = FNode->GetAbout();
    std::vector<D3DVECTOR> points;
    const double height = contour.Build(points, direction, about->m_vMin, false);
    if (points.size() < 3) return nullptr;

    // The outline is taken at the node's lowest vertex, so that the prism spans exactly the
    // node's extent along the direction wherever the node stands.
    D3DVECTOR axis = direction;
    Normalize3(axis);
    // FMinDepth is measured from the origin given to Build, so the choice of origin cancels out:
    // with the origin at depth 3 and vertices from 1 to 6, FMinDepth is -2 and the outline drops
    // to 1.
    const D3DVECTOR drop = Scale3D(axis, float(contour.FMinDepth));
    // A placement that cannot be undone (a damaged file's zero scale) has no outline: the node
    // keeps its own shape.
    D3DMATRIX inverse;
    if (InvertMatrix(inverse, about->m_mWorld) != S_OK) return nullptr;
    for (D3DVECTOR &p : points) {
        const D3DVECTOR lowered = Add3D(p, drop);
        TransformPoint(p, lowered, inverse);
    }
    // Subtracting the transformed zero point removes the translation, leaving the axis as a pure
    // direction.
    D3DVECTOR localAxis, localOrigin, zero{};
    TransformPoint(localAxis, axis, inverse);
    TransformPoint(localOrigin, zero, inverse);
    localAxis = Sub3D(localAxis, localOrigin);
    const float length = float(Normalize3(localAxis));
    // The length is the local size of one world unit along the axis: a placement scaled by 2 gives
    // 0.5, so a height of 10 becomes 5.
    const float localHeight = float(height) * (length > 0 ? length : 1);

    // The prism takes the first material the node shows.
    QString material;
    contour.CollectLeaves();
    // When no leaf has a material, the name stays empty.
    for (CFurnitureNode *leaf : contour.FLeaves) {
        CFurnitureBrush *data = leaf->GetData();
        if (data && data->pData && !data->pData->materials.empty()) {
            material = data->pData->materials.front().name;
            break;
        }
    }
    auto *brush = new CFurnitureBrush(ExtrudeOutline(points, localAxis, localHeight, material));
    if (FTree->Engine()) brush->m_pMesh = FTree->Engine()->AddComplexMesh(*brush->pData, 5);
    CDataNode *leaf = FTree->AddData(brush);
    CFurnitureAbout *target = leaf->GetAbout();
    *target = *about;
    // The bounds copied from the old node do not describe the prism, so its own replace them.
    D3DVECTOR lo, hi;
    brush->pData->parts.front().GetBounds(lo, hi);
    target->m_vMin = lo;
    target->m_vMax = hi;
    FTree->ApplyMatrix(leaf, nullptr);
    if (FTree->Engine() && brush->m_pMesh)
        FTree->Engine()->SetMeshColour(brush->m_pMesh, target->m_vColour.x, target->m_vColour.y, target->m_vColour.z);
    return leaf;
}

}
