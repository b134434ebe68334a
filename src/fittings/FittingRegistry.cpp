// The searches over the placed fittings, the hooks the information tree calls, the hide
// bracket and the refresh from the catalogue.
#include "fittings/FittingErrors.h"
#include "fittings/MasterFurniture.h"

#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"

#include <algorithm>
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

struct TSavedHooks {
    bool Connected = false;
    TInfoTreeServices Before;
};
TSavedHooks &Saved()
{
    static TSavedHooks saved;
    return saved;
}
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
            delete m;
        }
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
    guard.Progress = InfoFurniture::GetInfoProgress();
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
            if (m->FNode) m->FNode->SetStandalone(true);
            Detach(m);
            m->ForgetNode();
            delete m;
            if (const auto &show = InfoTreeServices().ShowMessage)
                show(TranslateText("Фурнитура не прочитана, её объект остаётся простым объектом: ") + name +
                     QStringLiteral(" (") + lost.Message() + QStringLiteral(")"));
        }
        if (guard.Stage) {
            guard.Progress->ObjectPos = static_cast<uint32_t>(++position);
            guard.Progress->Step();
        }
    }
}

void TMasterFurniture::Connect()
{
    TSavedHooks &saved = Saved();
    if (saved.Connected) return;
    saved.Connected = true;
    RegisterBlocks();
    TInfoTreeServices &services = InfoTreeServices();
    saved.Before = services;
    services.UpdateFittingsOnNode = [before = saved.Before.UpdateFittingsOnNode](TInfoFurnitureNode *node) {
        if (before) before(node);
        UpdateOnNode(node, true);
    };
    services.DeleteFittingsOnNode = [before = saved.Before.DeleteFittingsOnNode](TInfoFurnitureNode *node) {
        if (before) before(node);
        DeleteOnNode(node);
    };
    services.RefreshFittingsFromCatalogue = [before = saved.Before.RefreshFittingsFromCatalogue](TInfoFurnitureTree *tree) {
        if (before) before(tree);
        RefreshFittingsFromCatalogue(tree, false);
    };
    services.IsHeldBy = [before = saved.Before.IsHeldBy](TInfoFurnitureNode *node, int mode) {
        return (before && before(node, mode)) || IsFittingOfSelectedPanels(node, mode);
    };
    services.ShowFittingsOnProduct = [](TInfoFurnitureNode *product) {
        std::vector<TMasterFurniture *> on;
        if (product) CollectOnNode(product, on, 0, true, -1);
        std::vector<TProductFitting> out;
        for (const auto &[m, id] : WithIds(on)) {
            if (FindFittingById(id) != m) continue;  // a shown fitting may take others with it
            m->SetVisible(true);
            out.push_back({id, m->FKind, m->GetNode()});
        }
        return out;
    };
    services.RebindFitting = [](uint64_t id) {
        if (TMasterFurniture *m = FindFittingById(id)) m->Rebind(false);
    };
    services.ReleaseFitting = [](uint64_t id) {
        TMasterFurniture *m = FindFittingById(id);
        if (!m) return;
        m->ForgetNode();
        m->FFigures.clear();
        m->FFigureRefs.clear();
        delete m;
    };
}

void TMasterFurniture::Disconnect()
{
    TSavedHooks &saved = Saved();
    if (!saved.Connected) return;
    saved.Connected = false;
    UnregisterBlocks();
    TInfoTreeServices &services = InfoTreeServices();
    services.UpdateFittingsOnNode = saved.Before.UpdateFittingsOnNode;
    services.DeleteFittingsOnNode = saved.Before.DeleteFittingsOnNode;
    services.RefreshFittingsFromCatalogue = saved.Before.RefreshFittingsFromCatalogue;
    services.IsHeldBy = saved.Before.IsHeldBy;
    services.ShowFittingsOnProduct = saved.Before.ShowFittingsOnProduct;
    services.RebindFitting = saved.Before.RebindFitting;
    services.ReleaseFitting = saved.Before.ReleaseFitting;
}
