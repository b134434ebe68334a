/*
 * Ties a face figure of one furniture node to an edge figure of another, and decides whether two
 * such figures touch closely enough to count as a joint. A joint is built from live figures, or
 * read as node keys and figure positions that are resolved when a side is first asked for. Bound
 * sides are filed in the tree's per-record index, which must be undone before the joint goes away.
 * The geometry getters work in the edge's local space and set the axes of the edge's plane as they
 * go, so their order matters. Pair test results are kept in a process-wide cache until
 * ForgetPairTests empties it.
 */
#include "infotree/InfoJoint.h"
#include "infotree/FigureContact.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"
#include "framework/Translate.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

using namespace InfoFurniture;
using namespace InfoAnalysis;
using Geometry2D::TPoint2D;

namespace {
// A missing node or engine node gives the identity, so its points pass through unchanged.
D3DMATRIX NodeWorld(TInfoFurnitureNode *node)
{
    CFurnitureNode *engine = node ? node->GetEngineNode() : nullptr;
    return engine ? engine->GetAbout()->m_mWorld : IdentityMatrix();
}

// Gives 0 for a side without a figure or node, a kind that neither group in UpdateHidesEdge
// contains.
int32_t KindOf(TInfoFigure *figure) { return figure && figure->Node() ? figure->Node()->GetKind() : 0; }

// Results of the pair test within one run, keyed by (edge, face).
struct TIsJointCache {
    // Tells a pair that was tested and refused (Kind 0) from one that was never tested.
    bool Computed = false;
    double Overlap = 0, Distance = 0;
    uint16_t Kind = 0;
};
struct TFigurePairHash {
    std::size_t operator()(const std::pair<const TInfoFigure *, const TInfoFigure *> &p) const
    {
        const std::hash<const TInfoFigure *> h;
        // Multiplying one half first makes (a, b) and (b, a) hash differently, as they are
        // separate keys.
        return h(p.first) * 31u ^ h(p.second);
    }
};
// Looked up for every pair of figures a joint search meets: hashed, not ordered.
std::unordered_map<std::pair<const TInfoFigure *, const TInfoFigure *>, TIsJointCache, TFigurePairHash> &JointCache()
{
    static std::unordered_map<std::pair<const TInfoFigure *, const TInfoFigure *>, TIsJointCache, TFigurePairHash> cache;
    return cache;
}
}

// ---------------------------------------------------------------- record

TInfoJoint::TInfoJoint(TInfoFigure *face, TInfoFigure *edge, uint16_t kind) : FKind(kind), FFace(face), FEdge(edge)
{
    // The cutter data keeps a pointer back to its joint, so both constructors have to set it.
    FDataCutter.FJoint = this;
    Index(0, face);
    Index(1, edge);
    UpdateHidesEdge();
}

// The tree's lists hold plain pointers to this joint, so both entries must go before it does.
TInfoJoint::~TInfoJoint()
{
    Unindex(0);
    Unindex(1);
}

// Files the joint under the record that owns the figure's plane. If the chain from figure to tree
// breaks anywhere, the side simply stays unindexed.
void TInfoJoint::Index(int side, const TInfoFigure *figure)
{
    Unindex(side);
    const TInfoObj *record = figure && figure->FInfoPlane ? figure->FInfoPlane->FInfoObj : nullptr;
    TInfoFurnitureTree *tree = record && record->Node() ? record->Node()->GetTree() : nullptr;
    if (!tree) return;
    // When both sides belong to the same record the joint is listed there twice, once per side;
    // each Unindex then removes one of the entries.
    tree->FJointsOfRecord[record].push_back(this);
    FIndexed[side] = {tree, record};
    tree->JointsChanged();
}

// Does nothing for a side that is not filed, so it can be called repeatedly.
void TInfoJoint::Unindex(int side)
{
    TIndexed &indexed = FIndexed[side];
    if (!indexed.Tree) return;
    indexed.Tree->JointsChanged();
    auto &map = indexed.Tree->FJointsOfRecord;
    const auto found = map.find(indexed.Record);
    if (found != map.end()) {
        std::vector<TInfoJoint *> &list = found->second;
        // The last entry fills the hole, so removal does not keep the order: taking A from A, B, C
        // leaves C, B.
        if (const auto at = std::find(list.begin(), list.end(), this); at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
        if (list.empty()) map.erase(found);
    }
    indexed = {};
}

// Drops the links without touching the tree's map, so a later Unindex or the destructor no longer
// reaches into that tree.
void TInfoJoint::ForgetIndex(const TInfoFurnitureTree *tree)
{
    for (TIndexed &indexed : FIndexed)
        if (indexed.Tree == tree) indexed = {};
}

TInfoJoint::TInfoJoint(TInfoFurnitureTree *tree) : FTree(tree)
{
    NK_CHECK_TEXT(tree != nullptr, "Block");
    FDataCutter.FJoint = this;
}

// Resolves a stored side on demand. A key of -1 means there is nothing left to look up and the
// current pointer is the answer, null included. With any other key the search is repeated on each
// call until a figure is found.
TInfoFigure *TInfoJoint::Bind(int32_t &key, int32_t &index, TInfoFigure *&figure)
{
    if (key == -1) return figure;
    figure = nullptr;
    TInfoFurnitureNode *node = FTree ? FTree->FindNode(key) : nullptr;
    if (node) figure = InfoJoints::NodeFigureAt(node, index);
    // A position beyond the node's figures leaves the side unbound: the after-load pass
    // removes the joint instead of failing.
    if (figure) {
        key = -1;
        index = -1;
        // The side number comes from which member the reference names, so callers must pass FFace
        // or FEdge itself, not a copy.
        Index(&figure == &FFace ? 0 : 1, figure);
        UpdateHidesEdge();
    }
    return figure;
}

TInfoFigure *TInfoJoint::GetFace() { return Bind(FFaceNodeKey, FFaceIndex, FFace); }
TInfoFigure *TInfoJoint::GetEdge() { return Bind(FEdgeNodeKey, FEdgeIndex, FEdge); }

TInfoFurnitureNode *TInfoJoint::FaceNode()
{
    TInfoFigure *face = GetFace();
    return face ? face->Node() : nullptr;
}

TInfoFurnitureNode *TInfoJoint::EdgeNode()
{
    TInfoFigure *edge = GetEdge();
    return edge ? edge->Node() : nullptr;
}

TInfoFurnitureTree *TInfoJoint::GetTree()
{
    TInfoFurnitureNode *node = FaceNode();
    // Until the face can be resolved, the tree given at construction stands in.
    return node ? node->GetTree() : FTree;
}

// Looks for one side of kind 6 or 18 against one from the carcass list, in either order. The
// return value is the opposite of the stored flag: kinds 6 and 1 return true and clear FHidesEdge,
// while 1 and 1 return false and set it. It has to run again whenever a side gets bound.
bool TInfoJoint::UpdateHidesEdge()
{
    const int32_t a = KindOf(BoundFace()), b = KindOf(BoundEdge());
    const auto carcass = [](int32_t k) { return k == 1 || k == 2 || k == 3 || k == 4 || k == 9 || k == 10 || k == 11; };
    const auto front = [](int32_t k) { return k == 6 || k == 18; };
    const bool result = (front(a) && carcass(b)) || (front(b) && carcass(a));
    FHidesEdge = !result;
    return result;
}

D3DMATRIX TInfoJoint::EdgeWorld() { return NodeWorld(EdgeNode()); }

// Signed distance from the edge's plane to the face's plane point, measured along the edge normal
// in world space. A face point 5 units ahead along the normal gives 5, and 5 units behind gives
// -5.
double TInfoJoint::GetGap()
{
    TInfoFigure *face = GetFace(), *edge = GetEdge();
    if (!face || !edge) return 0;
    const D3DMATRIX me = EdgeWorld(), mf = NodeWorld(face->Node());
    const D3DVECTOR pf = WorldPoint(face->FInfoPlane->FPoint, mf), pe = WorldPoint(edge->FInfoPlane->FPoint, me);
    D3DVECTOR ne = WorldDirection(edge->FNormal, me);
    Normalize3(ne);
    D3DVECTOR diff, p;
    SubtractVectors3(diff, pf, pe);
    ProjectVector3(p, diff, ne);
    const double length = static_cast<double>(VectorLength3(p));
    D3DMATRIX inverse;
    // The projection goes back to the edge's local space because it is compared there with the
    // local normal; the cosine is then 1 or -1 and supplies only the sign. The length was taken
    // before this, in world units.
    if (Succeeded(InvertMatrix(inverse, me))) p = WorldDirection(p, inverse);
    return length == 0 ? 0 : length * static_cast<double>(CosAngle3(p, edge->FNormal));
}

void TInfoJoint::EdgeMinMax(D3DVECTOR &min, D3DVECTOR &max)
{
    NK_CHECK_TEXT(TInfoFigure::GetEdgeMinMax(min, max, false, true, GetEdge(), GetFace()),
                  "TInfoFigure::GetEdgeMinMax( pMin , pMax , false , true , Edge , Face )");
}

void TInfoJoint::EdgeMinMax(TEdgeExtents &extents)
{
    // One extents object serves several getters in a row, so the extents are worked out only on
    // the first request.
    if (extents.Known) return;
    EdgeMinMax(extents.Min, extents.Max);
    extents.Known = true;
}

// Finds the direction along the edge as the line perpendicular to both the edge normal and the
// normal of the node's first face plane. The cross product's sign is arbitrary, so the extents
// settle it: with normals along x and z and a span of (0, 500, 18) the result is (0, 1, 0), or (0,
// -1, 0) when FReversed is set. Without an edge or a face plane it is a zero vector.
D3DVECTOR TInfoJoint::DirectionWith(TEdgeExtents &extents)
{
    TInfoFigure *edge = GetEdge();
    if (!edge) return {};
    TInfoPlane *first = nullptr;
    for (const auto &record : edge->Node()->InfoObjs)
        for (const auto &plane : record->Planes)
            if (!first && plane->FPlaneKind == TInfoPlane::KindFace) first = plane.get();
    if (!first) return {};
    D3DVECTOR d;
    CrossProduct3(d, edge->FInfoPlane->FNormal, first->FNormal);
    Normalize3(d);
    D3DVECTOR span;
    EdgeMinMax(extents);
    SubtractVectors3(span, extents.Max, extents.Min);
    const double c = static_cast<double>(CosAngle3(span, d));
    if ((FReversed && c > 0) || (!FReversed && c < 0)) d = {-d.x, -d.y, -d.z};
    return d;
}

D3DVECTOR TInfoJoint::CrossDirectionWith(TEdgeExtents &extents)
{
    TInfoFigure *edge = GetEdge();
    if (!edge) return {};
    // FAxisY is derived from the direction, so the axes must be set before it is read. This
    // changes the edge's plane for later callers too.
    edge->FInfoPlane->SetAxes(DirectionWith(extents));
    D3DVECTOR a = edge->FInfoPlane->FAxisY, span;
    EdgeMinMax(extents);
    SubtractVectors3(span, extents.Max, extents.Min);
    // Turned to point from Min towards Max, whatever FReversed says.
    if (CosAngle3(a, span) < 0) a = {-a.x, -a.y, -a.z};
    return a;
}

// Gives the middle of the edge's width at the end where the joint starts. With extents (0, 0, 0)
// to (0, 500, 18), width 18 and cross direction (0, 0, 1), that is (0, 0, 9); reversed, it starts
// from Max and steps back to (0, 500, 9).
D3DVECTOR TInfoJoint::StartPointWith(TEdgeExtents &extents)
{
    TInfoFigure *edge = GetEdge();
    if (!edge) return {};
    EdgeMinMax(extents);
    const D3DVECTOR cross = CrossDirectionWith(extents);
    // The width is read as the y size, so the y axis has to lie along the cross direction first.
    edge->FInfoPlane->SetAxisY(cross);
    const double w = edge->GetSize(true).y;
    const D3DVECTOR from = FReversed ? extents.Max : extents.Min;
    const double f = (FReversed ? -0.5 : 0.5) * w;
    return {static_cast<float>(from.x + f * cross.x), static_cast<float>(from.y + f * cross.y),
            static_cast<float>(from.z + f * cross.z)};
}

D3DVECTOR TInfoJoint::GetDirection()
{
    TEdgeExtents extents;
    return DirectionWith(extents);
}

D3DVECTOR TInfoJoint::GetCrossDirection()
{
    TEdgeExtents extents;
    return CrossDirectionWith(extents);
}

D3DVECTOR TInfoJoint::GetStartPoint()
{
    TEdgeExtents extents;
    return StartPointWith(extents);
}

TPoint2D TInfoJoint::GetSize()
{
    TInfoFigure *edge = GetEdge(), *face = GetFace();
    if (!edge || !face) return {0, 0};
    // The contact is measured against the edge plane's axes, so they are aligned with the joint's
    // direction beforehand.
    edge->FInfoPlane->SetAxes(GetDirection());
    return TInfoFigure::GetContactSize(edge, face, true);
}

D3DVECTOR TInfoJoint::GetWorldDirection()
{
    D3DVECTOR d = WorldDirection(GetDirection(), EdgeWorld());
    // The world matrix may carry a scale, so the length is brought back to one.
    Normalize3(d);
    return d;
}

D3DVECTOR TInfoJoint::GetWorldCrossDirection()
{
    D3DVECTOR d = WorldDirection(GetCrossDirection(), EdgeWorld());
    Normalize3(d);
    return d;
}

D3DVECTOR TInfoJoint::GetWorldStartPoint() { return WorldPoint(GetStartPoint(), EdgeWorld()); }

void TInfoJoint::GetWorldPlacement(D3DVECTOR &start, D3DVECTOR &direction, D3DVECTOR &cross)
{
    // The same steps as the three getters one after another (each moves the edge's axes), with
    // the edge's extents and its world matrix taken once.
    TEdgeExtents extents;
    const D3DMATRIX world = EdgeWorld();
    start = WorldPoint(StartPointWith(extents), world);
    direction = WorldDirection(DirectionWith(extents), world);
    Normalize3(direction);
    cross = WorldDirection(CrossDirectionWith(extents), world);
    Normalize3(cross);
}

uint32_t TInfoJoint::TDataCutter::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TInfoJoint::TDataCutter", 0, [&](auto &m) {
        // The flags travel as single bytes and are copied back only when reading. The order of the
        // fields is the stored layout.
        uint8_t cutter = FIsCutter ? 1 : 0, quarter = FIsQuarter ? 1 : 0;
        m.Field(cutter);
        m.Field(FDepth);
        m.Field(FWidth);
        m.Field(quarter);
        if (m.Reading()) {
            FIsCutter = cutter != 0;
            FIsQuarter = quarter != 0;
        }
    });
}

// Stores each side as a node key plus the figure's position in that node, since pointers mean
// nothing in a file. Reading leaves the sides unbound, and Bind resolves them later.
uint32_t TInfoJoint::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    if (!reading) {
        // Asking through the getters resolves sides still pending from an earlier read, so their
        // current keys are written.
        TInfoFigure *edge = GetEdge(), *face = GetFace();
        FEdgeNodeKey = edge && edge->Node() ? edge->Node()->GetKey() : -1;
        FFaceNodeKey = face && face->Node() ? face->Node()->GetKey() : -1;
        FEdgeIndex = edge ? InfoJoints::FigureIndexInNode(edge->Node(), edge) : -1;
        FFaceIndex = face ? InfoJoints::FigureIndexInNode(face->Node(), face) : -1;
    }
    int32_t edgeKey = FEdgeNodeKey, faceKey = FFaceNodeKey, edgeIndex = FEdgeIndex, faceIndex = FFaceIndex;
    // The values to write are already in the locals. The members return to -1 so that Bind keeps
    // using the pointers instead of searching again.
    if (!reading) FEdgeNodeKey = FFaceNodeKey = FEdgeIndex = FFaceIndex = -1;
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoJoint", 1, [&](auto &m) {
        m.Field(edgeKey);
        m.Field(faceKey);
        m.Field(edgeIndex);
        m.Field(faceIndex);
        uint8_t reversed = FReversed ? 1 : 0;
        m.Field(reversed);
        m.Add(FDataCutter.Memory(m.Cursor(), m.Mode(), m.Options()));
        // Version 0 blocks carry no kind, so they are read as KindJoint.
        if (m.Version() >= 1) m.Field(FKind);
        else if (m.Reading()) FKind = KindJoint;
        if (m.Reading()) FReversed = reversed != 0;
    });
    if (reading) {
        FFace = FEdge = nullptr;
        // The old figures' records must not keep listing this joint once the new keys replace
        // them.
        Unindex(0);
        Unindex(1);
        CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
        // A stored key of -1 would read as bound: it stays a key that finds no node.
        const auto translate = [&](int32_t key) {
            if (key == -1) return -2;
            return scene ? static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(key))) : key;
        };
        FFaceNodeKey = translate(faceKey);
        FEdgeNodeKey = translate(edgeKey);
        FFaceIndex = faceIndex;
        FEdgeIndex = edgeIndex;
    }
    return n;
}

// ---------------------------------------------------------------- the pair test

uint16_t TInfoJoint::IsJoint(TInfoFigure *face, TInfoFigure *edge, double &overlap, double &distance, int32_t faceClass,
                             int32_t edgeClass)
{
    overlap = 0;
    distance = 4294967295.0;
    // A side not bound yet (a joint read from a file, until the after-load pass) is no joint.
    if (!face || !edge) return 0;
    // The key holds the figures but not the classes, so the first answer for a pair stands for
    // later calls with other classes until the cache is cleared.
    TIsJointCache &entry = JointCache()[{edge, face}];
    if (!entry.Computed) {
        // Marked before the tests, so pairs refused by the early return below are remembered too.
        entry.Computed = true;
        entry.Kind = 0;
        TInfoFurnitureNode *fn = face->Node(), *en = edge->Node();
        if (!fn || !en || fn->GetRoot() != en->GetRoot()) return 0;
        if (fn->IsVisible() && en->IsVisible()) {
            const D3DVECTOR nf = WorldDirection(face->FNormal, NodeWorld(fn));
            const D3DVECTOR ne = WorldDirection(edge->FNormal, NodeWorld(en));
            double o = 0, d = 0;
            // The normals are compared in world space first; a sense of 1 refuses the pair without
            // the costlier contact test.
            if (ParallelSense3(nf, ne) != 1 && CheckJointPair(face, edge, o, d, faceClass, edgeClass)) {
                entry.Overlap = o;
                entry.Distance = d;
                entry.Kind = KindJoint;
            }
        }
    }
    // A refused pair leaves the outputs at zero overlap and the huge distance set at the start.
    if (entry.Kind != 0) {
        overlap = entry.Overlap;
        distance = entry.Distance;
    }
    return entry.Kind;
}

// Writes overlap and distance only when the pair is accepted. A class of 0 means it is taken from
// the figure's node.
bool TInfoJoint::CheckJointPair(TInfoFigure *face, TInfoFigure *edge, double &overlap, double &distance,
                                int32_t cf, int32_t ce)
{
    using namespace InfoJoints;
    if (cf == 0) cf = JointClass(face->Node());
    if (ce == 0) ce = JointClass(edge->Node());
    // Only the edge's class can allow a gap or a reach, and all bits of the mask must be present.
    const bool gap = (ce & ClassGap) == ClassGap, reach = (ce & ClassReach) == ClassReach;
    const double tolerance = gap || reach ? 0.02 : 0.0003;
    double area = 0, d = 0;
    bool covered = false;
    TFigureContact contact;
    if (!face->TestContact(*edge, area, d, covered, tolerance, &contact)) return false;
    // The refusals that need no contact extent come before working it out.
    if (!(cf & ClassPartial) && !(ce & ClassPartial) && !covered) return false;
    // Without either allowance the distance must lie strictly between -0.0001 and 0.0001. A
    // distance of 0.005 passes only with ClassGap, and -0.005 only with ClassReach.
    if (!gap && d >= 0.0001) return false;
    if (!reach && d <= -0.0001) return false;
    D3DVECTOR min, max;
    if (!TInfoFigure::GetEdgeMinMax(min, max, true, true, edge, face, &contact)) return false;
    // Counts the nearly flat dimensions of the contact's box. A flat patch has one, so 0.5 by
    // 0.018 by 0 passes; 0.5 by 0.001 by 0 has two, is little more than a line, and is refused.
    int thin = 0;
    for (float c : {max.x - min.x, max.y - min.y, max.z - min.z})
        if (std::fabs(c) < 0.002f) ++thin;
    if (thin >= 2) return false;
    overlap = area;
    distance = d;
    return true;
}
namespace InfoJoints {
// Cached answers depend on figure addresses, placement and visibility, so they must be dropped
// once figures are moved, shown, hidden or destroyed; a new figure at a reused address would
// otherwise inherit an old result.
void ForgetPairTests() { JointCache().clear(); }
}
