#include "infotree/InfoJoint.h"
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
// Called for every record and plane analysed again: the test is inlined, not a std::function.
template <class Doomed> void DestroyWhere(TInfoFurnitureTree *tree, const Doomed &doomed)
{
    if (!tree) return;
    // One pass that keeps the survivors in order (erasing one by one was quadratic).
    auto &list = tree->Joints;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        TInfoJoint *joint = list[i];
        if (doomed(joint)) delete joint;
        else list[kept++] = joint;
    }
    list.resize(kept);
}

// The same for joints that can only be doomed when a side lies on the record: only the joints
// its index lists are tested, and only their places in the tree's list are visited. The
// survivors keep their order; the doomed go in list order.
template <class Doomed> void DestroyOnRecord(TInfoFurnitureTree *tree, const TInfoObj *record, const Doomed &doomed)
{
    const std::vector<TInfoJoint *> *listed = tree && record ? tree->JointsOnRecord(record) : nullptr;
    if (!listed) return;
    // A joint with both sides on the record is listed twice.
    std::vector<TInfoJoint *> going;
    for (TInfoJoint *joint : *listed)
        if (doomed(joint) && std::find(going.begin(), going.end(), joint) == going.end()) going.push_back(joint);
    if (going.empty()) return;
    auto &list = tree->Joints;
    std::vector<std::size_t> at;
    at.reserve(going.size());
    for (TInfoJoint *joint : going)
        if (const auto found = std::find(list.begin(), list.end(), joint); found != list.end())
            at.push_back(static_cast<std::size_t>(found - list.begin()));
    std::sort(at.begin(), at.end());
    std::size_t kept = at.empty() ? list.size() : at.front();
    for (std::size_t k = 0; k < at.size(); ++k) {
        delete list[at[k]];
        const std::size_t end = k + 1 < at.size() ? at[k + 1] : list.size();
        for (std::size_t i = at[k] + 1; i < end; ++i) list[kept++] = list[i];
    }
    list.resize(kept);
}
}

// ---------------------------------------------------------------- the analysis

namespace InfoJoints {

std::vector<TInfoFigure *> NodeFigures(TInfoFurnitureNode *node, int planeKind)
{
    std::vector<TInfoFigure *> out;
    if (!node) return out;
    for (const auto &record : node->InfoObjs) record->CollectFigures(out, planeKind);
    return out;
}

// Positions in NodeFigures' order, walked in place: every joint asks twice per save.
int32_t FigureIndexInNode(TInfoFurnitureNode *node, const TInfoFigure *figure)
{
    if (!node) return -1;
    int32_t index = 0;
    for (const auto &record : node->InfoObjs)
        for (const auto &plane : record->Planes)
            for (const auto &f : plane->FFigures) {
                if (f.get() == figure) return index;
                ++index;
            }
    return -1;
}

TInfoFigure *NodeFigureAt(TInfoFurnitureNode *node, int32_t index)
{
    if (!node || index < 0) return nullptr;
    for (const auto &record : node->InfoObjs)
        for (const auto &plane : record->Planes) {
            const std::size_t count = plane->FFigures.size();
            if (static_cast<std::size_t>(index) < count) return plane->FFigures[static_cast<std::size_t>(index)].get();
            index -= static_cast<int32_t>(count);
        }
    return nullptr;
}

int32_t JointClass(TInfoFurnitureNode *node)
{
    const IInfoCatalogue *catalogue = node ? node->TreeParts().Catalogue : nullptr;
    const int32_t value = catalogue ? catalogue->JointClassOfKind(node->GetKind()) : 0;
    return value == 0 ? ClassDefault : value;
}

namespace {
void CollectSubtree(TInfoFurnitureNode *node, int32_t type, std::vector<TInfoFurnitureNode *> &out)
{
    if (!node->IsGroup() && node->GetType() == type) out.push_back(node);
    for (TInfoFurnitureNode *child : node->Children()) CollectSubtree(child, type, out);
}

void AppendOnce(std::vector<TInfoFurnitureNode *> &list, TInfoFurnitureNode *node)
{
    if (std::find(list.begin(), list.end(), node) == list.end()) list.push_back(node);
}
}


struct TCandidate {
    double Distance, Overlap;
    TInfoFigure *Face, *Edge;
    int32_t FaceClass, EdgeClass;
    uint16_t Kind;
};

// The scan over the candidates keeps moving to a later one at no greater distance while the
// one it holds lies outside or within 0.0001 inside; one lying farther inside stops it.
bool ScanMovesOn(double distance) { return distance >= 0 || std::fabs(distance) <= 0.0001; }

// Once a candidate became a joint, the other candidates of its edge whose faces the chosen face
// covers by more than half their overlap are dropped (with any joint they had).
template <class Remove> void DropCovered(const TCandidate &chosen, const std::vector<TCandidate> &candidates,
                                         const std::vector<std::size_t> &ofEdge, const Remove &remove)
{
    for (std::size_t c : ofEdge) {
        double area = 0, distance = 0;
        bool covered = false;
        if (chosen.Face->TestContact(*candidates[c].Face, area, distance, covered, 0.02) && area > candidates[c].Overlap / 2)
            remove(c);
    }
}

// The plain choice: a scan over every remaining candidate per joint.
void ChooseJointsByScan(TInfoFurnitureTree *tree, std::vector<TCandidate> candidates)
{
    while (!candidates.empty()) {
        std::size_t best = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const double b = candidates[best].Distance;
            if (ScanMovesOn(b) && std::fabs(candidates[c].Distance) <= std::fabs(b)) best = c;
        }
        const TCandidate chosen = candidates[best];
        if (!tree->FindJoint(chosen.Face, chosen.Edge)) tree->Joints.push_back(new TInfoJoint(chosen.Face, chosen.Edge, chosen.Kind));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
        std::vector<std::size_t> ofEdge;
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (candidates[c].Edge == chosen.Edge) ofEdge.push_back(c);
        std::vector<uint8_t> dropped(candidates.size(), 0);
        DropCovered(chosen, candidates, ofEdge, [&](std::size_t c) {
            if (TInfoJoint *old = tree->FindJoint(candidates[c].Face, candidates[c].Edge)) {
                tree->Joints.erase(std::find(tree->Joints.begin(), tree->Joints.end(), old));
                delete old;
            }
            dropped[c] = 1;
        });
        std::size_t kept = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (!dropped[c]) candidates[kept++] = candidates[c];
        candidates.resize(kept);
    }
}

// The same choice without the scans. While every remaining candidate lets the scan move on,
// the scan ends on the last candidate of the least distance: the candidates sorted by
// distance, the later first, give it as the first one not yet taken or dropped. While any
// candidate would stop the scan, the scan itself runs over the remaining ones. Existing joints
// are found through the faces' lists, which hold them in the tree's order.
void ChooseJoints(TInfoFurnitureTree *tree, std::vector<TCandidate> candidates)
{
    const std::size_t n = candidates.size();
    if (n == 0) return;
    std::vector<uint8_t> alive(n, 1);
    std::size_t left = n, stopping = 0;
    bool ordered = true;
    std::unordered_map<const TInfoFigure *, std::vector<std::size_t>> ofEdge;
    for (std::size_t c = 0; c < n; ++c) {
        const double d = candidates[c].Distance;
        if (!ScanMovesOn(d)) ++stopping;
        if (std::isnan(d)) ordered = false;
        ofEdge[candidates[c].Edge].push_back(c);
    }
    std::vector<std::size_t> order;
    if (ordered) {
        order.resize(n);
        for (std::size_t c = 0; c < n; ++c) order[c] = c;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const double da = std::fabs(candidates[a].Distance), db = std::fabs(candidates[b].Distance);
            return da != db ? da < db : a > b;
        });
    }
    std::unordered_map<const TInfoFigure *, std::vector<TInfoJoint *>> jointsOfFace;
    for (TInfoJoint *joint : tree->Joints) jointsOfFace[joint->GetFace()].push_back(joint);
    const auto findJoint = [&](const TCandidate &c) -> TInfoJoint * {
        const auto it = jointsOfFace.find(c.Face);
        if (it == jointsOfFace.end()) return nullptr;
        for (TInfoJoint *joint : it->second)
            if (joint->GetEdge() == c.Edge) return joint;
        return nullptr;
    };
    const auto kill = [&](std::size_t c) {
        alive[c] = 0;
        --left;
        if (!ScanMovesOn(candidates[c].Distance)) --stopping;
    };
    std::size_t first = 0, cursor = 0;
    std::vector<std::size_t> remaining;
    while (left > 0) {
        std::size_t best;
        if (ordered && stopping == 0) {
            while (!alive[order[cursor]]) ++cursor;
            best = order[cursor];
        } else {
            while (!alive[first]) ++first;
            best = first;
            for (std::size_t c = first; c < n; ++c) {
                const double b = candidates[best].Distance;
                if (alive[c] && ScanMovesOn(b) && std::fabs(candidates[c].Distance) <= std::fabs(b)) best = c;
            }
        }
        const TCandidate &chosen = candidates[best];
        if (!findJoint(chosen)) {
            tree->Joints.push_back(new TInfoJoint(chosen.Face, chosen.Edge, chosen.Kind));
            jointsOfFace[chosen.Face].push_back(tree->Joints.back());
        }
        kill(best);
        remaining.clear();
        for (std::size_t c : ofEdge[chosen.Edge])
            if (alive[c]) remaining.push_back(c);
        DropCovered(chosen, candidates, remaining, [&](std::size_t c) {
            if (TInfoJoint *old = findJoint(candidates[c])) {
                std::erase(jointsOfFace[old->GetFace()], old);
                tree->Joints.erase(std::find(tree->Joints.begin(), tree->Joints.end(), old));
                delete old;
            }
            kill(c);
        });
    }
}

void AnalyseJoints(const std::vector<TInfoFurnitureNode *> &given, TJointSearch search)
{
    ForgetPairTests();
    std::vector<TInfoFurnitureNode *> nodes;
    for (TInfoFurnitureNode *node : given) {
        if (!node) continue;
        std::vector<TInfoFurnitureNode *> found;
        CollectSubtree(node, TInfoFurnitureNode::TypePanel, found);
        CollectSubtree(node, TypeJointFigures, found);
        for (TInfoFurnitureNode *n : found) AppendOnce(nodes, n);
    }
    if (nodes.empty()) return;
    TInfoFurnitureTree *tree = nodes.front()->GetTree();
    if (!tree) return;

    // Existing joints around the nodes are tested again: those with a face or edge node at or
    // below one of them (found by walking up from the joint's nodes).
    const std::unordered_set<const TInfoFurnitureNode *> givenSet(nodes.begin(), nodes.end());
    const auto below = [&](const TInfoFurnitureNode *n) {
        for (; n; n = n->GetParent())
            if (givenSet.count(n)) return true;
        return false;
    };
    // A joint with a side that cannot be bound (read, its other figure not there yet) is left to
    // the after-load pass, which binds or removes it.
    std::vector<uint8_t> existing;
    existing.reserve(tree->Joints.size());
    for (TInfoJoint *joint : tree->Joints)
        existing.push_back(joint->GetFace() && joint->GetEdge() && (below(joint->FaceNode()) || below(joint->EdgeNode())));
    // Tested in list order, the failing ones destroyed in one pass that keeps the rest in order.
    std::size_t at = 0;
    DestroyWhere(tree, [&](TInfoJoint *joint) {
        if (!existing[at++]) return false;
        double overlap, distance;
        return TInfoJoint::IsJoint(joint->GetFace(), joint->GetEdge(), overlap, distance, 0, 0) == 0;
    });
    if (nodes.size() < 2) return;

    // The figures taking part, each with the record it lies on (records share their node, mesh
    // and placement among their figures).
    std::vector<TInfoFigure *> edges, faces;
    std::vector<const TInfoObj *> edgeRecords, faceRecords;
    std::map<TInfoFurnitureNode *, int32_t> classes;
    const auto collect = [](TInfoFurnitureNode *node, int planeKind, std::vector<TInfoFigure *> &out,
                            std::vector<const TInfoObj *> &records, auto wanted) {
        for (const auto &record : node->InfoObjs)
            for (const auto &plane : record->Planes)
                if (planeKind == 0 || plane->FPlaneKind == planeKind)
                    for (const auto &figure : plane->FFigures)
                        if (wanted(*figure)) {
                            out.push_back(figure.get());
                            records.push_back(record.get());
                        }
    };
    const auto any = [](const TInfoFigure &) { return true; };
    for (TInfoFurnitureNode *node : nodes) {
        if (node->GetType() == TInfoFurnitureNode::TypePanel) {
            const int32_t c = JointClass(node);
            classes[node] = c;
            collect(node, TInfoPlane::KindEdge, edges, edgeRecords, any);
            collect(node, TInfoPlane::KindFace, faces, faceRecords, any);
            if (c & ClassFaceAsEdge) collect(node, TInfoPlane::KindFace, edges, edgeRecords, any);
        } else if (node->GetType() == TypeJointFigures) {
            const auto generates = [](const TInfoFigure &figure) { return figure.IsGenerateJoint(); };
            collect(node, 0, edges, edgeRecords, generates);
            collect(node, 0, faces, faceRecords, generates);
        }
    }

    IInfoProgress *progress = ProgressOf(tree);
    bool granted = false;
    if (progress) {
        progress->Caption = TranslateText(QStringLiteral("Анализ стыков"));
        progress->ObjectLabel = TranslateText(QStringLiteral("Общее выполнение"));
        progress->ObjectName.clear();
        progress->ObjectCount = static_cast<uint32_t>(faces.size() * edges.size() + 1);
        progress->ObjectPos = 0;
        granted = progress->Begin(IInfoProgress::ShowObjectPanel);
    }
    struct TEndStage {
        IInfoProgress *Progress;
        ~TEndStage()
        {
            if (Progress) Progress->End();
        }
    } endStage{granted ? progress : nullptr};
    std::vector<TCandidate> candidates;
    if (search == TJointSearch::Plain) {
        for (TInfoFigure *f : faces)
            for (TInfoFigure *e : edges) {
                if (granted) {
                    ++progress->ObjectPos;
                    progress->Step();
                }
                const auto cf = classes.find(f->Node()), ce = classes.find(e->Node());
                const int32_t faceClass = cf == classes.end() ? 0 : cf->second;
                const int32_t edgeClass = ce == classes.end() ? 0 : ce->second;
                if (f->Node() == e->Node()) continue;
                double overlap, distance;
                if (const uint16_t kind = TInfoJoint::IsJoint(f, e, overlap, distance, faceClass, edgeClass))
                    candidates.push_back({distance, overlap, f, e, faceClass, edgeClass, kind});
            }
        ChooseJointsByScan(tree, std::move(candidates));
        return;
    }
    // Figures of different top-level objects never join, and figures whose world boxes lie
    // farther apart than any tolerance cannot touch: both are skipped before the cached test,
    // which would answer 0 for them. Each face meets only the edges of its own top-level
    // object, in their list order, so the candidates and their order stay the same.
    // The world normal and plane point of each figure are those the contact test computes; a
    // pair whose planes are not opposite or lie farther apart than the edge's tolerance fails
    // that test, so it is refused here with the same arithmetic.
    struct TPlace {
        TInfoFurnitureNode *Node = nullptr, *Root = nullptr;
        D3DVECTOR Min{}, Max{};
        int32_t Class = 0;
        D3DVECTOR Normal{}, Point{};
        double Tolerance = 0;  // as an edge: the plane distance its class allows
    };
    // What a record's figures share: node, top-level object, mesh, world matrix and class. A
    // record's figures come one after another, so the last record's is kept.
    struct TRecordPlace {
        const TInfoObj *Record = nullptr;
        TInfoFurnitureNode *Node = nullptr, *Root = nullptr;
        const Obj *Mesh = nullptr;
        D3DMATRIX World{};
        int32_t Class = 0;
        double Tolerance = 0;
    } shared;
    const auto place = [&](TInfoFigure *figure, const TInfoObj *record) {
        if (shared.Record != record) {
            shared.Record = record;
            shared.Node = figure->Node();
            shared.Root = shared.Node ? shared.Node->GetRoot() : nullptr;
            shared.Mesh = figure->GetObj();
            shared.World = record->WorldMatrix();
            const auto c = classes.find(shared.Node);
            shared.Class = c == classes.end() ? 0 : c->second;
            const int32_t ce = shared.Class != 0 ? shared.Class : JointClass(shared.Node);
            shared.Tolerance = (ce & ClassGap) == ClassGap || (ce & ClassReach) == ClassReach ? 0.02 : 0.0003;
        }
        TPlace out;
        out.Node = shared.Node;
        out.Root = shared.Root;
        out.Class = shared.Class;
        out.Tolerance = shared.Tolerance;
        const D3DMATRIX &world = shared.World;
        out.Normal = WorldDirection(figure->FNormal, world);
        out.Point = WorldPoint(figure->FInfoPlane->FPoint, world);
        bool first = true;
        for (int32_t v : figure->FNumVerts) {
            const D3DVECTOR p = WorldPoint(Position(*shared.Mesh, v), world);
            if (first) out.Min = out.Max = p;
            first = false;
            out.Min = {std::min(out.Min.x, p.x), std::min(out.Min.y, p.y), std::min(out.Min.z, p.z)};
            out.Max = {std::max(out.Max.x, p.x), std::max(out.Max.y, p.y), std::max(out.Max.z, p.z)};
        }
        return out;
    };
    const auto cannotTouch = [](const TPlace &face, const TPlace &edge) {
        if (ParallelSense3(face.Normal, edge.Normal) != -1) return true;
        D3DVECTOR diff, s;
        SubtractVectors3(diff, face.Point, edge.Point);
        ProjectVector3(s, diff, edge.Normal);
        const double length = static_cast<double>(VectorLength3(s));
        const double distance = length == 0 ? 0 : length * static_cast<double>(CosAngle3(s, edge.Normal));
        return std::fabs(distance) > edge.Tolerance;
    };
    // The edges of each top-level object in list order, their world boxes kept four side by side
    // so that one face is measured against four of them in each step. Boxes farther apart than
    // any tolerance on some axis are skipped: the far side of each box is widened by the reach
    // once, the same float sum the test makes for every pair.
    using TLanes = float __attribute__((vector_size(16)));
    using TLaneMask = int32_t __attribute__((vector_size(16)));
    constexpr float reach = 0.05f;
    struct TBucket {
        std::vector<std::size_t> Edges;
        std::vector<TLanes> Lo[3], HiReach[3];
    };
    std::vector<TPlace> edgePlaces;
    edgePlaces.reserve(edges.size());
    std::unordered_map<const TInfoFurnitureNode *, TBucket> edgesOfRoot;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        edgePlaces.push_back(place(edges[k], edgeRecords[k]));
        const TPlace &pe = edgePlaces.back();
        TBucket &bucket = edgesOfRoot[pe.Root];
        const std::size_t lane = bucket.Edges.size() % 4;
        bucket.Edges.push_back(k);
        const float lo[3] = {pe.Min.x, pe.Min.y, pe.Min.z}, hi[3] = {pe.Max.x, pe.Max.y, pe.Max.z};
        for (int a = 0; a < 3; ++a) {
            if (lane == 0) {
                bucket.Lo[a].push_back(TLanes{});
                bucket.HiReach[a].push_back(TLanes{});
            }
            bucket.Lo[a].back()[lane] = lo[a];
            bucket.HiReach[a].back()[lane] = hi[a] + reach;
        }
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        TInfoFigure *f = faces[i];
        const TPlace pf = place(f, faceRecords[i]);
        if (granted) {
            progress->ObjectPos += static_cast<uint32_t>(edges.size());
            progress->Step();
        }
        const auto found = edgesOfRoot.find(pf.Root);
        if (found == edgesOfRoot.end()) continue;
        const TBucket &bucket = found->second;
        const std::size_t count = bucket.Edges.size();
        const float flo[3] = {pf.Min.x, pf.Min.y, pf.Min.z}, fhi[3] = {pf.Max.x, pf.Max.y, pf.Max.z};
        TLanes faceLo[3], faceHiReach[3];
        for (int a = 0; a < 3; ++a) {
            const float hiReach = fhi[a] + reach;
            faceLo[a] = TLanes{flo[a], flo[a], flo[a], flo[a]};
            faceHiReach[a] = TLanes{hiReach, hiReach, hiReach, hiReach};
        }
        for (std::size_t block = 0; block * 4 < count; ++block) {
            TLaneMask near = ~(faceLo[0] > bucket.HiReach[0][block]) & ~(bucket.Lo[0][block] > faceHiReach[0]);
            for (int a = 1; a < 3; ++a)
                near &= ~(faceLo[a] > bucket.HiReach[a][block]) & ~(bucket.Lo[a][block] > faceHiReach[a]);
            if ((near[0] | near[1] | near[2] | near[3]) == 0) continue;
            for (std::size_t lane = 0; lane < 4 && block * 4 + lane < count; ++lane) {
                if (!near[lane]) continue;
                const std::size_t k = bucket.Edges[block * 4 + lane];
                TInfoFigure *e = edges[k];
                const TPlace &pe = edgePlaces[k];
                if (pf.Node == pe.Node || cannotTouch(pf, pe)) continue;
                double overlap, distance;
                if (const uint16_t kind = TInfoJoint::IsJoint(f, e, overlap, distance, pf.Class, pe.Class))
                    candidates.push_back({distance, overlap, f, e, pf.Class, pe.Class, kind});
            }
        }
    }
    ChooseJoints(tree, std::move(candidates));
}

void AnalyseNodeJoints(TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "InfoNode");
    AnalyseJoints({node});
}

void AnalysePairJoints(TInfoFurnitureNode *faceNode, TInfoFurnitureNode *edgeNode)
{
    NK_CHECK_TEXT(faceNode && edgeNode, "NodeF && NodeE");
    ForgetPairTests();
    if (faceNode->GetType() != TInfoFurnitureNode::TypePanel || edgeNode->GetType() != TInfoFurnitureNode::TypePanel)
        return;
    AnalyseJoints({faceNode, edgeNode});
}

void DeleteNodeJoints(TInfoFurnitureNode *node)
{
    // A joint with a side on the node is listed on one of the node's records: a node without
    // such joints (most that go) costs no walk over the tree's joints.
    TInfoFurnitureTree *tree = node->GetTree();
    if (!tree) return;
    const bool listed = std::any_of(node->InfoObjs.begin(), node->InfoObjs.end(),
                                    [&](const auto &record) { return tree->JointsOnRecord(record.get()) != nullptr; });
    if (!listed) return;
    DestroyWhere(tree, [&](TInfoJoint *joint) {
        TInfoFigure *f = joint->BoundFace(), *e = joint->BoundEdge();
        return (f && f->Node() == node) || (e && e->Node() == node);
    });
}

void DropJointsOnRecord(const TInfoObj *record)
{
    TInfoFurnitureNode *node = record->Node();
    DestroyOnRecord(node ? node->GetTree() : nullptr, record, [&](const TInfoJoint *joint) {
        return joint->BoundFaceRecord() == record || joint->BoundEdgeRecord() == record;
    });
}

void DropJointsOnPlane(const TInfoPlane *plane)
{
    TInfoFurnitureNode *node = plane->Node();
    DestroyOnRecord(node ? node->GetTree() : nullptr, plane->FInfoObj, [&](const TInfoJoint *joint) {
        return joint->BoundFacePlane() == plane || joint->BoundEdgePlane() == plane;
    });
}

void ClearTreeJoints(TInfoFurnitureTree *tree)
{
    for (TInfoJoint *joint : tree->Joints) delete joint;
    tree->Joints.clear();
}

bool RemoveUnboundJoints(TInfoFurnitureTree *tree)
{
    bool removed = false;
    DestroyWhere(tree, [&](TInfoJoint *joint) {
        const bool unbound = !joint->GetFace() || !joint->GetEdge();
        removed = removed || unbound;
        return unbound;
    });
    return removed;
}

TBlockMemoryJoint::TBlockMemoryJoint() : TInfoNodeSubBlock(QStringLiteral("Стыки")) {}

uint32_t TBlockMemoryJoint::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    static const std::vector<TInfoJoint *> none;
    const std::vector<TInfoJoint *> &mine = !reading && Tree && Node ? Tree->JointsWithEdgeOn(Node) : none;
    if (!reading && mine.empty()) return 0;
    std::vector<std::unique_ptr<TInfoJoint>> read;
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoJoint::TBlockMemoryJoint", 0, [&](auto &m) {
        int32_t count = static_cast<int32_t>(mine.size());
        m.Field(count);
        if (m.Reading()) {
            if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 16)
                throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число стыков.")));
            for (int32_t i = 0; i < count; ++i) {
                read.push_back(std::make_unique<TInfoJoint>(Tree));
                m.Add(read.back()->Memory(m.Cursor(), m.Mode(), m.Options()));
            }
        } else {
            for (TInfoJoint *joint : mine) m.Add(joint->Memory(m.Cursor(), m.Mode(), m.Options()));
        }
    });
    if (reading && Tree)
        for (auto &joint : read) Tree->Joints.push_back(joint.release());
    return n;
}

}
