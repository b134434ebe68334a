// Cabinets in the scene: deleted with their nodes and trees, guarded against grouping and
// ungrouping, dissolved after a tree is read, followed by the selection.
#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <unordered_set>

namespace {
// Raises a counter for a scope, lowered on every way out.
struct TRaise {
    explicit TRaise(int &counter, bool on = true) : FCounter(on ? &counter : nullptr)
    {
        if (FCounter) ++*FCounter;
    }
    ~TRaise()
    {
        if (FCounter) --*FCounter;
    }
    int *FCounter;
};

bool OfScene(const TCupboard *c, const CFurnitureTree *tree) { return c->FTree && c->FTree->SceneTree() == tree; }

// The first cabinet of the tree whose group node is selected in the scene.
TCupboard *SelectedCabinet(CFurnitureTree *tree, TInfoFurnitureTree *info)
{
    for (TCupboard *c : TCupboard::Cupboards()) {
        if (c->FTree != info) continue;
        CFurnitureNode *group = tree->FindNodeByKey(c->FGroupID);
        if (group && tree->IsSelected(group)) return c;
    }
    return nullptr;
}

// Whether a cabinet of the scene is built on or within one of the nodes: most removals (the
// hidden boards of a cabinet being dissolved, plain objects) touch none, and the cabinets are
// then walked once rather than once for each node.
bool AnyCabinetOver(const CFurnitureTree *tree, const std::vector<int32_t> &keys)
{
    const std::unordered_set<int32_t> removed(keys.begin(), keys.end());
    for (const TCupboard *c : TCupboard::Cupboards()) {
        if (!OfScene(c, tree)) continue;
        if (!c->FNode && removed.contains(c->FGroupID)) return true;
        for (const TInfoFurnitureNode *n = c->FNode; n; n = n->GetParent())
            if (removed.contains(n->GetKey())) return true;
    }
    return false;
}

// The pick of the views: the picked top-level node, or none.
void FollowPick(CFurnitureTree *tree, CFurnitureNode *node) { TCupboard::SelectByNode(tree, node); }
}

void TCupboard::Free(TCupboard *cupboard, TPartRemoval &removal)
{
    cupboard->FRemoval = &removal;
    delete cupboard;
}

void TCupboard::Free(TCupboard *cupboard, TPartRemoval::TKeep keep)
{
    TPartRemoval removal(cupboard->FTree, keep);
    Free(cupboard, removal);
    removal.Finish();
}

bool TCupboard::DeleteCupboard(TCupboard *cupboard, bool keepNodes)
{
    NK_CHECK_TEXT(cupboard != nullptr, "Cupboard != NULL");
    Free(cupboard, keepNodes ? TPartRemoval::KeepAll : TPartRemoval::KeepVisible);
    return true;
}

bool TCupboard::DeleteCupboardsWithNode(CFurnitureTree *tree, int32_t key, bool keepNodes)
{
    TPartRemoval removal(InfoFurniture::FindInfoTree(tree), keepNodes ? TPartRemoval::KeepAll : TPartRemoval::KeepVisible);
    FreeCupboardsWithNode(tree, key, removal);
    removal.Finish();
    return true;
}

void TCupboard::FreeCupboardsWithNode(CFurnitureTree *tree, int32_t key, TPartRemoval &removal)
{
    for (bool found = true; found;) {
        found = false;
        for (TCupboard *c : Cupboards()) {
            if (!OfScene(c, tree)) continue;
            bool hit = false;
            for (TInfoFurnitureNode *n = c->FNode; n && !hit; n = n->GetParent()) hit = n->GetKey() == key;
            if (!c->FNode) hit = c->FGroupID == key;
            if (hit) {
                Free(c, removal);
                found = true;
                break;
            }
        }
    }
}

int32_t TCupboard::DeleteCupboardsOfTree(CFurnitureTree *tree)
{
    std::vector<TCupboard *> doomed;
    for (TCupboard *c : Cupboards())
        if (OfScene(c, tree)) doomed.push_back(c);
    for (TCupboard *c : doomed) Free(c, TPartRemoval::KeepAll);
    return 1;
}

void TCupboard::ForgetRefusedNodes(TInfoFurnitureTree *tree, const std::vector<TInfoFurnitureNode *> &nodes)
{
    const std::unordered_set<const TInfoFurnitureNode *> refused(nodes.begin(), nodes.end());
    std::vector<TCupboard *> doomed;
    for (TCupboard *c : Cupboards())
        if (c->FTree == tree && (refused.contains(c->FNode) || (!c->FNode && c->FJustRead))) doomed.push_back(c);
    // The nodes are the rollback's to destroy; it goes on whatever a cabinet's end raises.
    for (TCupboard *c : doomed) {
        try {
            Free(c, TPartRemoval::KeepAll);
        } catch (...) {
        }
    }
}

bool TCupboard::CheckUngroup(CFurnitureTree *tree)
{
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree);
    if (!info || MovesOwnNodes(info)) return false;
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    TCupboard *c = SelectedCabinet(tree, info);
    if (!c) return false;
    const QString text = TranslateText(QStringLiteral("Разгруппировка шкафа приведет к переводу его к простому объекту.")) +
                         QStringLiteral("\n") +
                         TranslateText(QStringLiteral("Дальнейшее редактирование его как шкафа будет невозможно. Продолжить?"));
    const auto &ask = CupboardServices(info).AskYesNoCancel;
    if ((ask ? ask(text) : 1) != 1) return true;
    Free(c, TPartRemoval::KeepVisible);
    return true;
}

bool TCupboard::CheckGroup(CFurnitureTree *tree)
{
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree);
    if (!info || MovesOwnNodes(info)) return false;
    TRaise quiet(info->ProgressSilence);
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    return SelectedCabinet(tree, info) != nullptr;
}

void TCupboard::AfterInfoTreeRead(TInfoFurnitureTree *tree)
{
    for (TCupboard *c : Cupboards())
        if (c->FTree == tree && c->FJustRead) c->BindNodes();
    // Last read first: each cabinet's nodes then leave from near the end of the tree's list.
    const std::vector<TCupboard *> all = Cupboards();
    const TInfoFurnitureTree::TRemovalBatch batch(tree);
    for (auto it = all.rbegin(); it != all.rend(); ++it) DeleteCupboard(*it, false);
}

void TCupboard::NameDroppedNodes(TInfoFurnitureTree *tree, std::vector<TInfoFurnitureNode *> &out)
{
    // A dissolved cabinet's parts take their hidden boards with them, its sections and fronts
    // their hidden elements.
    std::vector<TInfoFurnitureNode *> below;
    for (TCupboard *c : Cupboards()) {
        if (c->FTree != tree || !c->FJustRead || !c->FNode) continue;
        below.clear();
        c->FNode->CollectNodes(below, 0, true, false);
        for (TInfoFurnitureNode *n : below)
            if (!n->IsVisible()) out.push_back(n);
    }
}

bool TCupboard::SelectByNode(CFurnitureTree *scene, CFurnitureNode *node)
{
    TCupboardNotices *notices = CupboardNotices(scene);
    if (!notices) return false;
    // Node keys are the scene's own: only its cabinets are asked.
    std::vector<TCupboard *> own;
    for (TCupboard *c : Cupboards())
        if (c->FTree && c->FTree->SceneTree() == scene) own.push_back(c);
    for (const TCupboard *c : own)
        if (c->FBlockMoves > 0) return false;
    TCupboard *&current = notices->Current;
    if (current && (!node || current->FGroupID != node->GetKey())) {
        current = nullptr;
        notices->CurrentCleared.Fire();
    }
    if (node) {
        for (TCupboard *c : own)
            if (c->ContainsNodeKey(node->GetKey())) {
                current = c;
                break;
            }
        if (current) notices->CurrentSet.Fire(current);
    }
    return current && notices->CurrentSet.Count() > 0;
}

std::vector<Events::TLink> TCupboard::JoinInfoTree(TInfoFurnitureTree &tree)
{
    TInfoTreeNotices &n = tree.Notices;
    std::vector<Events::TLink> links;
    links.push_back(n.TreeRead.Subscribe(&AfterInfoTreeRead));
    links.push_back(n.ReadNodesLeaving.Subscribe(&NameDroppedNodes));
    links.push_back(n.ReadRefused.Subscribe(&ForgetRefusedNodes));
    // A node made plain meshes takes the cabinets built over it along; the nodes stay.
    links.push_back(n.NodeStripping.Subscribe([](TInfoFurnitureNode *node) {
        TInfoFurnitureTree *t = node->GetTree();
        if (t && t->SceneTree()) DeleteCupboardsWithNode(t->SceneTree(), node->GetKey(), true);
    }));
    return links;
}

std::vector<Events::TLink> TCupboard::ConnectCupboards(CFurnitureTree *tree)
{
    TInfoFurnitureNode::RegisterSubBlock(&Block());
    std::vector<Events::TLink> links;
    if (!tree) return links;
    TSceneNotices &notices = tree->Notices();
    links.push_back(notices.MayGroup.SubscribeStopping([](CFurnitureTree &t) { return CheckGroup(&t); }));
    links.push_back(notices.MayUngroup.SubscribeStopping([](CFurnitureTree &t) { return CheckUngroup(&t); }));
    // A cabinet goes with its group node: it is freed while the nodes still stand, and what its
    // parts name joins the scene's removal (the boards within the group go with it anyway).
    links.push_back(notices.NodesRemoving.Subscribe([](CFurnitureTree &t, const std::vector<int32_t> &keys, TRemoval &removal) {
        if (!AnyCabinetOver(&t, keys)) return;
        TPartRemoval parts(InfoFurniture::FindInfoTree(&t), TPartRemoval::KeepAll);
        for (int32_t key : keys) FreeCupboardsWithNode(&t, key, parts);
        parts.JoinSceneRemoval(removal);
    }));
    links.push_back(notices.TreeClearing.Subscribe([](CFurnitureTree &t) { DeleteCupboardsOfTree(&t); }));
    links.push_back(tree->OnSelectNode.Subscribe(&FollowPick));
    return links;
}
