/*
 * Works out the channel that each milled joint cuts into its face panel and adds it to a scene
 * tree as a black object. SubtreeJoints gathers a node's leaves and joints, ChannelsOf turns each
 * cutter joint into a TMillingJoint, and MillingGroove finds the eight corners by shooting lines
 * through the panel. TMillingCache keeps channels and placed objects per node and compares a byte
 * print of their inputs to tell whether they still hold. Objects reach their final place through
 * their vertices, before they are added, and the tree's matrices are applied after that.
 */
#include "drafts/DraftMilling.h"

#include "framework/Translate.h"
#include "geometry/Geometry3D.h"
#include "geometry/Vector3D.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Drafts {

namespace {
D3DVECTOR MillAdd(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR MillSub(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR MillScale(double k, const D3DVECTOR &v) { return {float(k * v.x), float(k * v.y), float(k * v.z)}; }
double MillLength(const D3DVECTOR &v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }
QString MillingName() { return TranslateText(QStringLiteral("Фрезеровка")); }

// The face panel of a joint through its information node.
class TInfoMillingPanel : public TMillingPanel {
public:
    // The figures are gathered once and kept as plain pointers; the indices Pick hands out are
    // positions in this list, so it must not change afterwards.
    explicit TInfoMillingPanel(TInfoFurnitureNode *node) : FNode(node) { node->CollectFigures(FFigures, 0, true); }
    void Bounds(const D3DVECTOR &origin, const D3DVECTOR &u, const D3DVECTOR &v, const D3DVECTOR &n, D3DVECTOR &min,
                D3DVECTOR &max) const override
    {
        FNode->GetBounds(min, max, origin, u, v, n, true, nullptr, true);
    }
    std::vector<int> Pick(const D3DVECTOR &point, const D3DVECTOR &direction) const override
    {
        std::vector<int> out;
        // A picked figure that is not in the list would get the index one past its end, which
        // Intersect refuses.
        for (TInfoFigure *f : TInfoFigure::PickFigures(FFigures, point, direction))
            out.push_back(int(std::find(FFigures.begin(), FFigures.end(), f) - FFigures.begin()));
        return out;
    }
    bool Intersect(int figure, const D3DVECTOR &point, const D3DVECTOR &direction, D3DVECTOR &hit) const override
    {
        return figure >= 0 && size_t(figure) < FFigures.size() && FFigures[size_t(figure)]->IntersectLine(point, direction, &hit);
    }

private:
    TInfoFurnitureNode *FNode;
    std::vector<TInfoFigure *> FFigures;
};
}

bool MillingGroove(const TMillingJoint &j, const TMillingPanel &panel, TMillingChannel &out)
{
    const double d = j.Depth;
    // The joint point is moved back by the gap against N; the bounds and all corners below are
    // measured from this point.
    const D3DVECTOR p = MillSub(j.P, MillScale(j.Gap, j.N));
    D3DVECTOR m{}, M{};
    panel.Bounds(p, j.U, j.V, j.N, m, M);
    const auto at = [&](double x, double y) { return MillAdd(p, MillAdd(MillScale(x, j.U), MillScale(y, j.V))); };
    // All three lie at the panel's lower end along U: A on the joint line, C and D on the panel's
    // two edges across it.
    const D3DVECTOR A = at(m.x, 0), C = at(m.x, m.y), D = at(m.x, M.y);
    D3DVECTOR s = A;
    double h = j.Width * 0.5;
    if (j.Rabbet) {
        // A rabbet reaches the panel's far side.
        const double r = MillLength(MillSub(D, s));
        // The rabbet runs from the far edge D to h beyond the joint line. With width 8 and D at
        // 10, h turns from 4 into (10 + 4) / 2 = 7 and the centre lies at 3, so it covers -4 to
        // 10. If D is closer than h, the full width is kept and laid against D.
        h = (r >= h ? r + h : 2 * h) * 0.5;
        s = MillSub(D, MillScale(h, j.V));
    } else {
        // A groove stays inside the panel.
        if (MillLength(MillSub(D, s)) < h) s = MillSub(D, MillScale(h, j.V));
        if (MillLength(MillSub(C, s)) < h) s = MillAdd(C, MillScale(h, j.V));
    }
    const D3DVECTOR down = MillScale(d, j.N);
    // The line runs along U through the middle of the channel's floor, at milling depth. Its two
    // figures are where the channel begins and ends; with another number of hits there is no
    // channel and `out` stays as it was.
    const std::vector<int> hits = panel.Pick(MillAdd(s, down), j.U);
    if (hits.size() != 2) return false;
    D3DVECTOR a1, b1, a2, b2;
    // Both edges of the floor are cut by the same two figures, so slanted panel ends give the
    // channel slanted ends.
    const D3DVECTOR q1 = MillAdd(MillAdd(s, MillScale(h, j.V)), down), q2 = MillAdd(MillSub(s, MillScale(h, j.V)), down);
    if (!panel.Intersect(hits[0], q1, j.U, a1) || !panel.Intersect(hits[1], q1, j.U, b1) || !panel.Intersect(hits[0], q2, j.U, a2) ||
        !panel.Intersect(hits[1], q2, j.U, b2))
        return false;
    // Pairs of corners in strip order: top of one wall, the floor's two edges, top of the other
    // wall. MillingObject builds its faces from neighbouring corners and depends on this order.
    out = {MillSub(a1, down), MillSub(b1, down), a1, b1, a2, b2, MillSub(a2, down), MillSub(b2, down)};
    return true;
}

std::unique_ptr<shkaf> MillingObject(const TMillingChannel &channel)
{
    Obj part;
    part.name = MillingName();
    part.vertices.reserve(channel.size());
    part.faces.reserve(6);
    for (const D3DVECTOR &p : channel) {
        ObjVertex v{};
        v.x = p.x, v.y = p.y, v.z = p.z;
        part.vertices.push_back(v);
    }
    // Face i takes corners i to i + 2: faces 0 and 1 form one wall, 2 and 3 the floor, 4 and 5 the
    // other wall.
    for (int i = 0; i < 6; ++i) {
        ObjFace face;
        // Even faces hide their second edge, odd ones their first: the strip's diagonals.
        MakeFace(face, i, i + 1, i + 2, i % 2 == 0 ? 1 : 0);
        part.faces.push_back(face);
    }
    // Mapped as the engine would map it, so that its mesh is built when first drawn.
    MapBoxTexture(part);
    auto object = std::make_unique<shkaf>();
    object->parts.push_back(std::move(part));
    return object;
}

namespace {
// The joints that can mill the panels of a node's subtree: those of its leaves, and the leaves.
struct TSubtreeJoints {
    std::vector<TInfoFurnitureNode *> Leaves;
    std::vector<TInfoJoint *> Joints;
};

TSubtreeJoints SubtreeJoints(TInfoFurnitureNode *info)
{
    TSubtreeJoints out;
    info->CollectNodes(out.Leaves, 0, true, false);
    // The node itself may be the face panel. Should it be listed twice, that does no harm:
    // ChannelsOf puts the leaves into a set and PrintOf removes repeated panels.
    out.Leaves.push_back(info);
    info->CollectJoints(out.Joints);
    return out;
}

std::vector<TMillingChannel> ChannelsOf(const TSubtreeJoints &subtree)
{
    std::vector<TMillingChannel> out;
    const std::unordered_set<TInfoFurnitureNode *> leaves(subtree.Leaves.begin(), subtree.Leaves.end());
    // Many joints share one face panel (the uprights on a bottom): its figures are gathered once.
    std::unordered_map<TInfoFurnitureNode *, std::unique_ptr<TInfoMillingPanel>> panels;
    for (TInfoJoint *joint : subtree.Joints) {
        const TInfoJoint::TDataCutter &cut = joint->FDataCutter;
        TInfoFigure *face = joint->GetFace(), *edge = joint->GetEdge();
        TInfoFurnitureNode *faceNode = joint->FaceNode();
        // The face panel must lie in the subtree; a joint that has only its edge panel there is
        // skipped, as the milling belongs to the face panel.
        if (!cut.FIsCutter || !face || !edge || !leaves.contains(faceNode)) continue;
        TMillingJoint j;
        joint->GetWorldPlacement(j.P, j.U, j.V);
        j.N = edge->FNormal;
        // The edge figure's normal is in its panel's own axes. It is normalised after the turn to
        // world axes, because Gap and Depth are multiplied by it and would be stretched otherwise.
        joint->EdgeNode()->ToWorldDirection(j.N);
        Normalize3(j.N);
        j.Gap = std::fabs(joint->GetGap());
        j.Depth = cut.FDepth;
        j.Width = cut.FWidth;
        j.Rabbet = cut.FIsQuarter;
        std::unique_ptr<TInfoMillingPanel> &panel = panels[faceNode];
        if (!panel) panel = std::make_unique<TInfoMillingPanel>(faceNode);
        TMillingChannel channel;
        // A joint without a usable channel is left out, so the result can be shorter than the list
        // of joints and does not match it by index.
        if (MillingGroove(j, *panel, channel)) out.push_back(channel);
    }
    return out;
}

// What the channels rest on beyond the tree's own count: which joints and leaves there are, the
// joints' figures and milling fields, and the places and geometry of the panels they join.
void PrintOf(const TSubtreeJoints &subtree, std::string &print)
{
    print.clear();
    const auto bytes = [&](const void *p, size_t n) { print.append(static_cast<const char *>(p), n); };
    const auto pointer = [&](const void *p) { bytes(&p, sizeof(p)); };
    std::vector<TInfoFurnitureNode *> panels = subtree.Leaves;
    for (TInfoFurnitureNode *leaf : subtree.Leaves) pointer(leaf);
    for (TInfoJoint *joint : subtree.Joints) {
        const TInfoJoint::TDataCutter &cut = joint->FDataCutter;
        pointer(joint);
        pointer(joint->GetFace());
        pointer(joint->GetEdge());
        // Bit 0 for a cutter, bit 1 for a quarter: a joint with both gives 3.
        const uint8_t flags = uint8_t(cut.FIsCutter) | uint8_t(cut.FIsQuarter) << 1;
        bytes(&flags, 1);
        bytes(&cut.FDepth, sizeof(cut.FDepth));
        bytes(&cut.FWidth, sizeof(cut.FWidth));
        // The joined panels can lie outside the subtree, yet their place and shape affect the
        // channel, so they are printed with the leaves.
        panels.push_back(joint->FaceNode());
        panels.push_back(joint->EdgeNode());
    }
    // Sorted so that equal pointers meet and each panel's geometry is printed once, however many
    // joints share it.
    std::sort(panels.begin(), panels.end());
    panels.erase(std::unique(panels.begin(), panels.end()), panels.end());
    for (TInfoFurnitureNode *panel : panels) {
        CFurnitureNode *engine = panel ? panel->GetEngineNode() : nullptr;
        // A missing engine node is printed as a null pointer, so its later appearance changes the
        // print.
        pointer(engine);
        if (!engine) continue;
        bytes(&engine->GetAbout()->m_mWorld, sizeof(D3DMATRIX));
        const CFurnitureBrush *data = engine->IsChild() ? engine->GetData() : nullptr;
        if (!data || !data->pData) continue;
        for (const Obj &part : data->pData->parts) {
            // The counts come before the data to mark where the vertices end and the faces begin.
            const size_t counts[2] = {part.vertices.size(), part.faces.size()};
            bytes(counts, sizeof(counts));
            bytes(part.vertices.data(), part.vertices.size() * sizeof(ObjVertex));
            bytes(part.faces.data(), part.faces.size() * sizeof(ObjFace));
        }
    }
}
}

std::vector<TMillingChannel> MillingsOf(CFurnitureNode *node)
{
    TInfoFurnitureNode *info = node ? node->GetInfoNode() : nullptr;
    if (!info) return {};
    return ChannelsOf(SubtreeJoints(info));
}

namespace {
shkaf PlacedMillingObject(const TMillingChannel &channel, const D3DMATRIX &placement)
{
    TMillingChannel placed = channel;
    // The corners are moved by the matrix, so the object itself needs no placement of its own.
    for (D3DVECTOR &p : placed) TransformPoint(p, p, placement);
    return std::move(*MillingObject(placed));
}
}

TMillingCache::TEntry *TMillingCache::EntryOf(CFurnitureNode *node)
{
    TInfoFurnitureNode *info = node ? node->GetInfoNode() : nullptr;
    if (!info) return nullptr;
    // Joints and print are gathered on each call, even when the entry still holds; a hit saves the
    // bounds and line tests of ChannelsOf.
    const TSubtreeJoints subtree = SubtreeJoints(info);
    PrintOf(subtree, FPrint);
    TInfoFurnitureTree *tree = info->GetTree();
    const uint64_t change = tree ? tree->JointsChange() : 0;
    // A node seen for the first time gets an empty entry here, whose Known is false, so it is
    // always filled below.
    TEntry &entry = FEntries[node];
    if (entry.Known && entry.Tree == tree && entry.Change == change && entry.Print == FPrint) return &entry;
    // Made anew: the placed objects go with the channels they were made of.
    entry = TEntry{};
    entry.Known = true;
    entry.Tree = tree;
    entry.Change = change;
    entry.Print = FPrint;
    entry.Channels = ChannelsOf(subtree);
    return &entry;
}

const std::vector<TMillingChannel> &TMillingCache::Of(CFurnitureNode *node)
{
    // A static empty list, so that the returned reference stays valid when the node has no
    // information node.
    static const std::vector<TMillingChannel> none;
    const TEntry *entry = EntryOf(node);
    return entry ? entry->Channels : none;
}

const std::vector<shkaf> &TMillingCache::PlacedOf(CFurnitureNode *node, const D3DMATRIX &placement)
{
    static const std::vector<shkaf> none;
    TEntry *entry = EntryOf(node);
    if (!entry) return none;
    // Bytes, not values: a matrix that differs in any bit places its objects anew.
    if (entry->Placed && std::memcmp(&entry->Placement, &placement, sizeof(D3DMATRIX)) == 0) return entry->Objects;
    // One placement is kept per node: asking in turn with two matrices makes the objects anew each
    // time. References from an earlier call then show the new objects.
    entry->Objects.clear();
    for (const TMillingChannel &channel : entry->Channels) entry->Objects.push_back(PlacedMillingObject(channel, placement));
    entry->Placed = true;
    entry->Placement = placement;
    return entry->Objects;
}

namespace {
CFurnitureNode *AddMillingObject(CFurnitureTree &tree, shkaf object)
{
    auto *brush = new CFurnitureBrush(std::move(object));
    // Without an engine the leaf is still added, only without a mesh made here.
    if (tree.Engine()) brush->m_pMesh = tree.Engine()->AddComplexMesh(*brush->pData, 5);
    CDataNode *leaf = tree.AddData(brush);
    CFurnitureAbout *about = leaf->GetAbout();
    about->m_Product.name = MillingName();
    // The catalogue record of a milling: its first, third and fifth numbers 48, the rest zero.
    about->Item().values = {48, 0, 48, 0, 48, 0, 0, 0, 0};
    about->m_vColour = {0, 0, 0};
    // The mesh was made before the colour was set, so it is coloured separately.
    if (tree.Engine() && brush->m_pMesh) tree.Engine()->SetMeshColour(brush->m_pMesh, 0, 0, 0);
    return leaf;
}

CFurnitureNode *AddMillingNode(CFurnitureTree &tree, const TMillingChannel &channel, const D3DMATRIX &placement)
{
    return AddMillingObject(tree, PlacedMillingObject(channel, placement));
}
}

CFurnitureNode *InsertMilling(CFurnitureTree &tree, const TMillingChannel &channel, const D3DMATRIX &placement)
{
    CFurnitureNode *leaf = AddMillingNode(tree, channel, placement);
    tree.ApplyAllMatrices();
    return leaf;
}

void InsertMillings(CFurnitureTree &tree, const std::vector<TMillingChannel> &channels, const D3DMATRIX &placement)
{
    // With nothing to add, the matrices are not applied either.
    if (channels.empty()) return;
    for (const TMillingChannel &channel : channels) AddMillingNode(tree, channel, placement);
    // The whole tree's matrices once, not once per channel.
    tree.ApplyAllMatrices();
}

void AddMillingObjects(CFurnitureTree &tree, const std::vector<shkaf> &objects)
{
    // The parameter is taken by value, so each object is copied and the caller's list, such as the
    // cache's, can be used again.
    for (const shkaf &object : objects) AddMillingObject(tree, object);
}

}
