// The searches over the placed fittings, their listeners on an information tree, the hide
// bracket and the refresh from the catalogue.
#include "fittings/FittingErrors.h"
#include "fittings/MasterFurniture.h"

#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneNotices.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {
std::vector<TMasterFurniture *> &Attached() { return TMasterFurniture::AttachedMasters(); }

// Fittings with their identities, for walks during which fittings may go.
std::vector<std::pair<TMasterFurniture *, uint64_t>> WithIds(const std::vector<TMasterFurniture *> &fittings)
{
    std::vector<std::pair<TMasterFurniture *, uint64_t>> out;
    out.reserve(fittings.size());
    for (TMasterFurniture *m : fittings) out.emplace_back(m, m->ID());
    return out;
}

// What each fitting wanted before the first hide bracket opened.
std::unordered_map<uint64_t, bool> &Wishes()
{
    static std::unordered_map<uint64_t, bool> wishes;
    return wishes;
}
int gHideCount = 0;
bool gRefreshing = false;
}

void TMasterFurniture::CollectOnNode(TInfoFurnitureNode *node, std::vector<TMasterFurniture *> &out, int32_t kindMask,
                                     bool all, int index)
{
    for (TMasterFurniture *m : CandidatesOnNode(node, true))
        if (m->FindFigureOfNode(node, true, index) && (all || m->UpdateVisibility()) && (kindMask == 0 || m->FKind == kindMask))
            out.push_back(m);
}

void TMasterFurniture::CollectOnJoint(TInfoJoint *joint, std::vector<TMasterFurniture *> &out)
{
    if (!joint) return;
    TInfoFurnitureTree *tree = joint->GetTree();
    TInfoFigure *edge = joint->GetEdge(), *face = joint->GetFace();
    // A fitting whose first figure is the edge is indexed under the edge's panel (or as
    // unresolved); an edge without a panel leaves the whole registry to ask.
    const bool onPanel = edge && edge->FInfoPlane && edge->FInfoPlane->FInfoObj;
    const std::vector<TMasterFurniture *> asked = onPanel ? CandidatesOnNode(edge->Node(), false) : Attached();
    // Every fastening fitting of the joint: a pattern that replaces another takes them all.
    for (TMasterFurniture *m : asked)
        if (m->FTree == tree && m->IsFastening() && m->FFigures.size() == 3 && m->FFigures[0] == edge &&
            m->FFigures[2] == face)
            out.push_back(m);
}

void TMasterFurniture::WidenByFittings(TInfoFurnitureNode *node, D3DVECTOR &lo, D3DVECTOR &hi)
{
    if (!node) return;
    std::vector<TMasterFurniture *> fittings;
    CollectOnNode(node, fittings, 0, true, -1);
    for (TMasterFurniture *m : fittings) {
        m->Rebind(false);
        if (TInfoFurnitureNode *own = m->GetNode()) {
            D3DVECTOR min, max;
            own->GetBounds(min, max, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true);
            if (min.x <= max.x && min.y <= max.y && min.z <= max.z) { // something visible
                lo = D3DVECTOR{std::min(lo.x, min.x), std::min(lo.y, min.y), std::min(lo.z, min.z)};
                hi = D3DVECTOR{std::max(hi.x, max.x), std::max(hi.y, max.y), std::max(hi.z, max.z)};
            }
        }
        // The product comes into the room with its fittings drawn: a handle or a runner that is
        // priced is seen.
    }
}

TMasterFurniture *TMasterFurniture::FindByNodeId(int32_t key)
{
    for (TMasterFurniture *m : Attached())
        if (m->FNodeKey == key) return m;
    return nullptr;
}

void TMasterFurniture::UpdateOnNode(TInfoFurnitureNode *node, bool searchParents)
{
    // A re-bound fitting may take others with it: each is looked up by identity before its
    // turn (a search of the whole list for each made a drag among thousands of fittings slow).
    for (const auto &[m, id] : WithIds(CandidatesOnNode(node, searchParents)))
        if (FindFittingById(id) == m && m->FindFigureOfNode(node, searchParents, -1)) m->Rebind(false);
}

void TMasterFurniture::DeleteOnNode(TInfoFurnitureNode *node)
{
    // A node without analysed objects has no figures a fitting could sit on (every fitting's
    // model is such a node when it is analysed the first time).
    if (!node || node->GetObjectCount() == 0) return;
    for (const auto &[m, id] : WithIds(CandidatesOnNode(node, false)))
        if (FindFittingById(id) == m && m->FAttachOrder != 0 && m->FLockCount == 0 && m->FindFigureOfNode(node, false, -1)) {
            Detach(m);
            Free(m);
        }
}

std::vector<std::pair<uint64_t, int32_t>> TMasterFurniture::NameObjectsGoingWith(CFurnitureTree &scene,
                                                                                const std::vector<int32_t> &keys, TRemoval &removal)
{
    std::vector<std::pair<uint64_t, int32_t>> named;
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&scene);
    if (!info) return named;
    std::vector<TInfoFurnitureNode *> nodes;
    for (int32_t key : keys)
        if (TInfoFurnitureNode *top = info->FindNode(key)) top->CollectNodes(nodes, 0, true, true);
    // The fittings DeleteOnNode frees when these nodes drop their figures.
    for (TInfoFurnitureNode *node : nodes) {
        if (node->GetObjectCount() == 0) continue;
        for (TMasterFurniture *m : CandidatesOnNode(node, false)) {
            if (m->FObjectLeaves || m->FAttachOrder == 0 || m->FLockCount != 0 || !m->FindFigureOfNode(node, false, -1)) continue;
            if (!m->FNode && m->FNodeKey >= 0 && m->FTree) m->FNode = m->FTree->FindNode(m->FNodeKey);
            // Only a top-level object is the scene's to remove, as the fitting's own deletion.
            TInfoFurnitureNode *object = m->FNode;
            if (!object || object->GetTree() != info || object->GetParent()) continue;
            m->FObjectLeaves = true;
            removal.Add(object->GetKey());
            named.emplace_back(m->ID(), object->GetKey());
        }
    }
    return named;
}

void TMasterFurniture::OnInfoNodeDestroyed(TInfoFurnitureNode *node)
{
    for (TMasterFurniture *m : Attached())
        if (m->FNodeKey == node->GetKey() && m->FTree == node->GetTree() && m->FLockCount == 0) {
            Detach(m);
            m->ForgetNode();
            delete m;
            return;
        }
}

bool TMasterFurniture::IsFittingOfSelectedPanels(TInfoFurnitureNode *node, int flags)
{
    TInfoFurnitureNode *top = node ? node->GetRoot() : nullptr;
    if (!top) return false;
    TMasterFurniture *m = FindByNodeId(top->GetKey());
    return m && m->AreFiguresSelected(flags);
}

int TMasterFurniture::HideCount() { return gHideCount; }

void TMasterFurniture::BeginHideFittings(TInfoFurnitureTree *tree, int32_t kindMask)
{
    if (gHideCount++ == 0) {
        Wishes().clear();
        for (TMasterFurniture *m : Attached()) Wishes()[m->ID()] = m->FVisible;
    }
    for (TMasterFurniture *m : std::vector(Attached()))
        if ((!tree || m->FTree == tree) && (kindMask == 0 || m->FKind == kindMask)) m->SetVisible(false);
}

void TMasterFurniture::EndHideFittings(TInfoFurnitureTree *)
{
    if (gHideCount == 0) return;
    gHideCount = 0;
    // Each fitting gets back what it wanted before the brackets; one made since wants to show.
    const std::unordered_map<uint64_t, bool> wishes = std::exchange(Wishes(), {});
    for (TMasterFurniture *m : std::vector(Attached())) {
        const auto found = wishes.find(m->ID());
        m->SetVisible(found == wishes.end() ? true : found->second);
    }
}

void TMasterFurniture::RefreshFittingsFromCatalogue(TInfoFurnitureTree *tree, bool force)
{
    if (gRefreshing) return;
    std::vector<TMasterFurniture *> collected;
    for (TMasterFurniture *m : Attached())
        if ((!tree || m->FTree == tree) && (force || !m->FLoaded)) collected.push_back(m);
    if (collected.empty()) return;
    // Guard and progress stage are released whatever an update raises.
    struct TGuard {
        InfoFurniture::IInfoProgress *Progress = nullptr;
        bool Stage = false;
        TGuard() { gRefreshing = true; }
        ~TGuard()
        {
            if (Stage) Progress->End();
            gRefreshing = false;
        }
    } guard;
    // Every tree's fittings at once show in the progress window of the first one's document.
    guard.Progress = InfoFurniture::ProgressOf(tree ? tree : collected.front()->FTree);
    if (guard.Progress) {
        guard.Progress->Caption = TranslateText("Обновление фурнитуры из базы");
        guard.Progress->ObjectLabel = TranslateText("Общее выполнение");
        guard.Progress->ElementLabel = QString();
        guard.Progress->ObjectCount = static_cast<uint32_t>(collected.size());
        guard.Progress->ObjectPos = 0;
        guard.Stage = guard.Progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel);
    }
    for (TMasterFurniture *m : collected) m->FLoaded = true;
    int position = 0;
    for (TMasterFurniture *m : collected) {
        if (std::find(Attached().begin(), Attached().end(), m) == Attached().end()) continue;
        m->FLoaded = false;
        try {
            m->Rebind(false);
        } catch (const Fittings::TFittingBindingLost &lost) {
            // A binding naming a panel or figure that is gone: the object stays a plain object.
            const QString name = m->FName;
            TInfoFurnitureTree *own = m->FTree;
            if (m->FNode) m->FNode->SetStandalone(true);
            Detach(m);
            m->ForgetNode();
            delete m;
            if (own)
                own->Notices.Telling.Fire(TranslateText("Фурнитура не прочитана, её объект остаётся простым объектом: ") + name +
                     QStringLiteral(" (") + lost.Message() + QStringLiteral(")"));
        }
        if (guard.Stage) {
            guard.Progress->ObjectPos = static_cast<uint32_t>(++position);
            guard.Progress->Step();
        }
    }
}

std::vector<Events::TLink> TMasterFurniture::ListenTo(CFurnitureTree &scene)
{
    TSceneNotices &notices = scene.Notices();
    std::vector<Events::TLink> links;
    // A write of the selection takes the fittings of its selected panels along.
    links.push_back(notices.HeldBySelection.SubscribeStopping(
        [](CFurnitureTree &, CFurnitureNode &node) { return IsFittingOfSelectedPanels(node.GetInfoNode(), 2); }));
    // Panels that go take the objects of their fittings along in the same removal; a fitting
    // that outlived it (none should) lets go of an object that went.
    auto named = std::make_shared<std::vector<std::pair<uint64_t, int32_t>>>();
    links.push_back(notices.NodesRemoving.Subscribe([named](CFurnitureTree &t, const std::vector<int32_t> &keys, TRemoval &removal) {
        const auto more = NameObjectsGoingWith(t, keys, removal);
        named->insert(named->end(), more.begin(), more.end());
    }));
    links.push_back(notices.NodesRemoved.Subscribe([named](CFurnitureTree &, const std::vector<int32_t> &) {
        for (const auto &[id, key] : std::exchange(*named, {}))
            if (TMasterFurniture *m = FindFittingById(id)) {
                m->FObjectLeaves = false;
                if (m->FTree && !m->FTree->FindNode(key)) m->ForgetNode();
            }
    }));
    return links;
}

std::vector<Events::TLink> TMasterFurniture::JoinInfoTree(TInfoFurnitureTree &tree)
{
    // A node's fittings follow it before the patterns built on them, and a read's fittings are
    // refreshed before its cabinets dissolve (the patterns and the cabinets listen at the lowest
    // priority); a node's fittings go after its patterns.
    constexpr uint32_t BeforeOthers = 2;
    TInfoTreeNotices &n = tree.Notices;
    std::vector<Events::TLink> links;
    links.push_back(n.NodeChanged.Subscribe(
        [](TInfoFurnitureNode *node, uint32_t changes) {
            if (changes & (TInfoTreeNotices::ChangedFigures | TInfoTreeNotices::ChangedPlace)) UpdateOnNode(node, true);
        },
        BeforeOthers));
    links.push_back(n.NodeDropping.Subscribe(&DeleteOnNode));
    links.push_back(n.NodeDestroying.Subscribe(&OnInfoNodeDestroyed));
    links.push_back(n.FigureRetiring.Subscribe(&ForgetKeptFigure));
    links.push_back(n.TreeRead.Subscribe([](TInfoFurnitureTree *read) { RefreshFittingsFromCatalogue(read, false); }, BeforeOthers));
    links.push_back(n.ShowBoundObjects.Subscribe([](TInfoFurnitureNode *product, std::vector<TBoundObject> &out) {
        std::vector<TMasterFurniture *> on;
        if (product) CollectOnNode(product, on, 0, true, -1);
        for (const auto &[m, id] : WithIds(on)) {
            if (FindFittingById(id) != m) continue;  // a shown fitting may take others with it
            m->SetVisible(true);
            out.push_back({id, m->FKind, m->GetNode()});
        }
    }));
    links.push_back(n.RebindObject.Subscribe([](uint64_t id) {
        if (TMasterFurniture *m = FindFittingById(id)) m->Rebind(false);
    }));
    links.push_back(n.ReleaseObject.Subscribe([](uint64_t id) {
        TMasterFurniture *m = FindFittingById(id);
        if (!m) return;
        m->ForgetNode();
        m->FFigures.clear();
        m->FFigureRefs.clear();
        delete m;
    }));
    return links;
}
