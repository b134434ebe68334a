#include "infotree/InfoTree.h"
#include "infotree/AnalysedLeaf.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/FigureScratch.h"
#include "infotree/InfoJoint.h"

#include "framework/Translate.h"
#include "scene/FurnitureTree.h"

#include <QScopeGuard>

#include <algorithm>
#include <unordered_set>

using namespace InfoFurniture;

int TInfoFurnitureTree::RebuildingEngineGroups = 0;
int TInfoFurnitureTree::ReleasingEngineGroups = 0;

namespace {
// A node is listed once. Its recorded place is where it was listed or last numbered; nodes taken
// out since move it only towards the front, so the search starts there and goes back, then
// forward (a node placed elsewhere may be anywhere).
std::vector<TInfoFurnitureNode *>::iterator FindListed(std::vector<TInfoFurnitureNode *> &nodes,
                                                      const TInfoFurnitureNode *node, std::size_t place)
{
    if (nodes.empty()) return nodes.end();
    const std::size_t from = std::min(place, nodes.size() - 1);
    for (std::size_t i = from + 1; i-- > 0;)
        if (nodes[i] == node) return nodes.begin() + static_cast<std::ptrdiff_t>(i);
    return std::find(nodes.begin() + static_cast<std::ptrdiff_t>(from + 1), nodes.end(), node);
}

uint64_t gTreeIdentity = 0;
std::vector<TInfoFurnitureTree *> &TreeList()
{
    static std::vector<TInfoFurnitureTree *> trees;
    return trees;
}
using TTreeMemoryEvent = Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>;

bool IsServiceName(const QString &name)
{
    return !name.isEmpty() && (name.front() == QChar(10) || name.front() == QChar(13));
}

// Groups and leaves of a chain by key in depth-first pre-order; the first of a key stays.
void IndexSceneKeys(CFurnitureNode *first, std::unordered_map<int32_t, CFurnitureNode *> &index)
{
    for (CFurnitureNode *node = first; node; node = node->GetNext()) {
        index.emplace(node->GetKey(), node);
        if (!node->IsChild()) IndexSceneKeys(node->GetChild(), index);
    }
}

// Appends the nodes of the subtree that are unassigned or hold such nodes; true when any.
bool CollectIfUnassigned(TInfoFurnitureNode *node, std::vector<TInfoFurnitureNode *> &out)
{
    const std::size_t mark = out.size();
    out.push_back(node);
    bool any = node->GetType() == TInfoFurnitureNode::TypeUnassigned;
    for (TInfoFurnitureNode *child : node->Children()) any = CollectIfUnassigned(child, out) || any;
    if (!any) out.resize(mark);
    return any;
}
}

TTreeMemoryEvent &TInfoFurnitureTree::BeforeTreeMemory()
{
    static TTreeMemoryEvent event;
    return event;
}
TTreeMemoryEvent &TInfoFurnitureTree::AfterTreeMemory()
{
    static TTreeMemoryEvent event;
    return event;
}

// ---------------------------------------------------------------- construction, destruction

TInfoFurnitureTree::TInfoFurnitureTree(CFurnitureTree *sceneTree) : FId(++gTreeIdentity), m_pTree(sceneTree)
{
    AfterTreeMemory().Connect(&TInfoFurnitureTree::AfterMemoryDone);
    TreeList().push_back(this);
    if (m_pTree) Subscribe();
}

TInfoFurnitureTree::~TInfoFurnitureTree()
{
    // The scene tree never calls into a destroyed information tree.
    if (m_pTree) Unsubscribe();
    auto &trees = TreeList();
    if (const auto it = std::find(trees.begin(), trees.end(), this); it != trees.end()) trees.erase(it);
    try {
        Clear();
    } catch (...) {
        // A subscriber failed: the nodes still go, without their events.
        FWorkNodes.clear();
        for (TInfoFurnitureNode *node : Nodes()) delete node;
        Nodes().clear();
        FNodeKeys.clear();
        for (TInfoJoint *joint : Joints) delete joint;
        Joints.clear();
    }
    // Joints outside the list (their owner keeps them) outlive the index.
    for (const auto &entry : FJointsOfRecord)
        for (TInfoJoint *joint : entry.second) joint->ForgetIndex(this);
}

InfoAnalysis::TRecordScratch *TInfoFurnitureTree::AnalysisScratch()
{
    if (!FAnalysisScratch) FAnalysisScratch = std::make_unique<InfoAnalysis::TRecordScratch>();
    return FAnalysisScratch->busy ? nullptr : FAnalysisScratch.get();
}

void TInfoFurnitureTree::Subscribe()
{
    m_pTree->OnSelectNode.Connect(this, &TInfoFurnitureTree::HandleSelect, HighestPriority);
    m_pTree->OnBeginMotion.Connect(this, &TInfoFurnitureTree::HandleBeginTransform, HighestPriority);
    m_pTree->OnEndMotion.Connect(this, &TInfoFurnitureTree::HandleEndTransform, HighestPriority);
    m_pTree->OnBeforeSetParent.Connect(this, &TInfoFurnitureTree::HandleBeforeRegroup, HighestPriority);
    m_pTree->OnSetParent.Connect(this, &TInfoFurnitureTree::HandleRegroup, HighestPriority);
    m_pTree->OnBeforeGroup.Connect(this, &TInfoFurnitureTree::HandleBeforeGroup, HighestPriority);
    m_pTree->OnGroup.Connect(this, &TInfoFurnitureTree::HandleGroup, HighestPriority);
    m_pTree->OnBeforeUngroup.Connect(this, &TInfoFurnitureTree::HandleBeforeUngroup, HighestPriority);
    m_pTree->OnUngroup.Connect(this, &TInfoFurnitureTree::HandleUngroup, HighestPriority);
    m_pTree->OnNodeDeleted.Connect(this, &TInfoFurnitureTree::HandleNodeDestroyed, 0);
}

void TInfoFurnitureTree::Unsubscribe()
{
    m_pTree->OnSelectNode.Disconnect(this, &TInfoFurnitureTree::HandleSelect);
    m_pTree->OnBeginMotion.Disconnect(this, &TInfoFurnitureTree::HandleBeginTransform);
    m_pTree->OnEndMotion.Disconnect(this, &TInfoFurnitureTree::HandleEndTransform);
    m_pTree->OnBeforeSetParent.Disconnect(this, &TInfoFurnitureTree::HandleBeforeRegroup);
    m_pTree->OnSetParent.Disconnect(this, &TInfoFurnitureTree::HandleRegroup);
    m_pTree->OnBeforeGroup.Disconnect(this, &TInfoFurnitureTree::HandleBeforeGroup);
    m_pTree->OnGroup.Disconnect(this, &TInfoFurnitureTree::HandleGroup);
    m_pTree->OnBeforeUngroup.Disconnect(this, &TInfoFurnitureTree::HandleBeforeUngroup);
    m_pTree->OnUngroup.Disconnect(this, &TInfoFurnitureTree::HandleUngroup);
    m_pTree->OnNodeDeleted.Disconnect(this, &TInfoFurnitureTree::HandleNodeDestroyed);
}

TInfoFurnitureTree *TInfoFurnitureTree::FindById(uint64_t id)
{
    for (TInfoFurnitureTree *tree : TreeList())
        if (tree->FId == id) return tree;
    return nullptr;
}

const std::vector<TInfoFurnitureTree *> &TInfoFurnitureTree::InfoTreeList() { return TreeList(); }

ISceneEngine *TInfoFurnitureTree::GetD3DApp() const { return m_pTree ? m_pTree->Engine() : nullptr; }

// ---------------------------------------------------------------- mirroring the scene tree

void TInfoFurnitureTree::CheckTree(CFurnitureTree *tree) const { NK_CHECK_TEXT(tree == m_pTree, "pTree == m_pTree"); }

bool TInfoFurnitureTree::HandleSelect(CFurnitureTree *, CFurnitureNode *node)
{
    TInfoFurnitureNode *info = GetInfoNode(node);
    if (info) info->SetSelected(true);
    else ClearSelection();
    return OnSelect.Fire(this, info);
}

bool TInfoFurnitureTree::HandleNodeDestroyed(CFurnitureTree *, CFurnitureNode *node)
{
    // The scene removes information nodes before it deletes their engine nodes; one that is
    // still bound loses its link here rather than keep a pointer to a destroyed node.
    if (TInfoFurnitureNode *info = GetInfoNode(node)) info->UnbindEngineNode();
    DropSceneKeys();
    return false;
}

bool TInfoFurnitureTree::HandleBeginTransform(CFurnitureTree *tree)
{
    CheckTree(tree);
    return OnBeginTransform.Fire(this);
}
bool TInfoFurnitureTree::HandleEndTransform(CFurnitureTree *tree)
{
    CheckTree(tree);
    return OnEndTransform.Fire(this);
}
bool TInfoFurnitureTree::HandleBeforeGroup(CFurnitureTree *tree)
{
    CheckTree(tree);
    return OnBeforeGroup.Fire(this);
}
bool TInfoFurnitureTree::HandleGroup(CFurnitureTree *tree, CFurnitureNode *group)
{
    CheckTree(tree);
    return OnGroup.Fire(this, GetInfoNode(group));
}
bool TInfoFurnitureTree::HandleBeforeUngroup(CFurnitureTree *tree)
{
    CheckTree(tree);
    return OnBeforeUngroup.Fire(this);
}
bool TInfoFurnitureTree::HandleUngroup(CFurnitureTree *tree)
{
    CheckTree(tree);
    return OnUngroup.Fire(this);
}

bool TInfoFurnitureTree::HandleBeforeRegroup(CFurnitureTree *tree, CFurnitureNode *node, CFurnitureNode *oldGroup,
                                             CFurnitureNode *newGroup)
{
    CheckTree(tree);
    TInfoFurnitureNode *info = GetInfoNode(node), *oldInfo = GetInfoNode(oldGroup), *newInfo = GetInfoNode(newGroup);
    NK_CHECK_TEXT(oldInfo || !oldGroup, "OldGroup || !pOldGroup");
    NK_CHECK_TEXT(newInfo || !newGroup, "NewGroup || !pNewGroup");
    return info ? OnBeforeRegroup.Fire(info, oldInfo, newInfo) : false;
}

bool TInfoFurnitureTree::HandleRegroup(CFurnitureTree *tree, CFurnitureNode *node, CFurnitureNode *oldGroup,
                                       CFurnitureNode *newGroup)
{
    CheckTree(tree);
    TInfoFurnitureNode *info = GetInfoNode(node);
    if (!info) return false;
    TInfoFurnitureNode *oldInfo = GetInfoNode(oldGroup), *newInfo = GetInfoNode(newGroup);
    NK_CHECK_TEXT(oldInfo || !oldGroup, "OldGroup || !pOldGroup");
    NK_CHECK_TEXT(newInfo || !newGroup, "NewGroup || !pNewGroup");
    if (oldInfo) {
        const auto &siblings = oldInfo->FChildren;
        NK_CHECK_TEXT(std::find(siblings.begin(), siblings.end(), info) != siblings.end(), "!pNode");
        oldInfo->RemoveChildLink(info);
    }
    if (newInfo) newInfo->FChildren.push_back(info);
    info->LinkParent(newInfo);
    // The subtree gains the brackets of its new ancestors and loses those of the old ones.
    const uint32_t gained = newInfo ? newInfo->FIsUpdate : 0;
    const uint32_t lost = oldInfo ? oldInfo->FIsUpdate : 0;
    for (uint32_t i = 0; i < gained; ++i) info->BeginUpdate();
    for (uint32_t i = 0; i < lost; ++i) info->EndUpdate();
    TInfoFurnitureNode *root = info->GetRoot();
    const D3DVECTOR colour = root->GetColour();
    root->SetColour(colour.x, colour.y, colour.z);
    return OnRegroup.Fire(info, oldInfo, newInfo);
}

void TInfoFurnitureTree::AfterMemoryDone(TInfoFurnitureTree *tree, std::vector<TInfoFurnitureNode *> &, uint32_t mode)
{
    if (mode != MEMORY_READ) return;
    if (IInfoAnalysis *analysis = tree->Parts.Analysis) {
        // Binding looks every joint's nodes up by key; no node comes or goes meanwhile.
        tree->IndexNodeKeys(true);
        const auto unindex = qScopeGuard([tree] { tree->IndexNodeKeys(false); });
        analysis->DropUnboundJoints(*tree);
    }
    tree->Notices.TreeRead.Fire(tree);
}

// ---------------------------------------------------------------- brackets and lookups

void TInfoFurnitureTree::BeginUpdate()
{
    if (++FIsUpdate == 1) OnBeginUpdate.Fire(this);
}

void TInfoFurnitureTree::EndUpdate()
{
    NK_CHECK_TEXT(FIsUpdate > 0, "FIsUpdate > 0");
    if (--FIsUpdate == 0) OnEndUpdate.Fire(this);
}

bool TInfoFurnitureTree::PlaceNode(TInfoFurnitureNode *node, std::size_t place)
{
    const auto found = std::find(Nodes().begin(), Nodes().end(), node);
    if (found == Nodes().end() || place >= Nodes().size()) return false;
    Nodes().erase(found);
    Nodes().insert(Nodes().begin() + static_cast<std::ptrdiff_t>(place), node);
    FListMoved = true;
    return true;
}

TInfoFurnitureNode *TInfoFurnitureTree::FindNode(int32_t key) const
{
    const auto found = FNodeKeys.find(key);
    if (found == FNodeKeys.end()) return nullptr;
    if (found->second.size() == 1) return found->second.front();
    // A key borne twice: the first in the list.
    for (TInfoFurnitureNode *node : Nodes())
        if (node->FKey == key) return node;
    return nullptr;
}

void TInfoFurnitureTree::AddToList(TInfoFurnitureNode *node)
{
    Nodes().push_back(node);
    node->FListPos = Nodes().size() - 1;
    node->FListStamp = ++FListStamp;
    KeyIndexAdd(node);
}

void TInfoFurnitureTree::KeyIndexAdd(TInfoFurnitureNode *node) { FNodeKeys[node->FKey].push_back(node); }

void TInfoFurnitureTree::KeyIndexRemove(TInfoFurnitureNode *node, int32_t key)
{
    const auto found = FNodeKeys.find(key);
    if (found == FNodeKeys.end()) return;
    std::vector<TInfoFurnitureNode *> &bearers = found->second;
    if (const auto at = std::find(bearers.begin(), bearers.end(), node); at != bearers.end()) bearers.erase(at);
    if (bearers.empty()) FNodeKeys.erase(found);
}

void TInfoFurnitureNode::SetKey(int32_t key)
{
    if (key == FKey) return;
    const int32_t old = FKey;
    FKey = key;
    if (!FTree) return;
    // Only a listed node is indexed: it is among the bearers of its old key.
    const auto found = FTree->FNodeKeys.find(old);
    if (found == FTree->FNodeKeys.end()) return;
    if (std::find(found->second.begin(), found->second.end(), this) == found->second.end()) return;
    FTree->KeyIndexRemove(this, old);
    FTree->KeyIndexAdd(this);
}

CFurnitureNode *TInfoFurnitureTree::FindEngineNode(int32_t key) const
{
    TInfoFurnitureNode *node = FindNode(key);
    return node ? node->FNode : nullptr;
}

bool TInfoFurnitureTree::ClearSelection()
{
    OnNodeSelect.Lock();
    try {
        for (TInfoFurnitureNode *node : Nodes()) node->SetSelected(false);
    } catch (...) {
        OnNodeSelect.Unlock();
        throw;
    }
    OnNodeSelect.Unlock();
    return OnNodeSelect.Fire(this, nullptr);
}

// ---------------------------------------------------------------- adding and removing nodes

void TInfoFurnitureTree::AddNodeByKey(int32_t key)
{
    CFurnitureNode *engineNode = m_pTree ? m_pTree->FindNodeByKey(key) : nullptr;
    if (!engineNode) return;
    // A group made from an information group already has its node.
    if (engineNode->IsChild() || RebuildingEngineGroups == 0) AddNode(engineNode);
}

void TInfoFurnitureTree::AddNode(CFurnitureNode *engineNode)
{
    if (!engineNode) return;
    // Auxiliary objects of the scene get no information node, nor does their subtree.
    if (IsServiceName(engineNode->GetAbout()->m_Product.name)) return;
    if (!engineNode->IsChild())
        for (CFurnitureNode *child = engineNode->GetChild(); child; child = child->GetNext()) AddNode(child);
    if (!engineNode->GetInfoNode()) {
        auto *node = new TInfoFurnitureNode(this, engineNode->GetKey());
        if (node->FNode != engineNode) {  // a key borne twice: bind the node asked for
            node->UnbindEngineNode();
            node->LinkEngineNode(engineNode);
        }
        AddToList(node);
        node->Analyse(false);
        // The slots read from the mesh take their catalogue materials: render values and
        // texture placement come from the catalogue, not from whatever the mesh carried.
        node->ReapplySlotMaterials();
        OnNodeAdded.Fire(this, node);
    }
    InfoTreeChanged = 1;
}

bool TInfoFurnitureTree::AddAnalysedCopy(CFurnitureNode *engineNode, const TAnalysedLeaf &analysis)
{
    if (!engineNode || !engineNode->IsChild() || engineNode->GetInfoNode() || !Parts.Analysis ||
        !TAnalysedLeaf::AnalysisIsPlain(this) || IsServiceName(engineNode->GetAbout()->m_Product.name))
        return false;
    auto *node = new TInfoFurnitureNode(this, engineNode->GetKey());
    if (node->FNode != engineNode) {
        node->UnbindEngineNode();
        node->LinkEngineNode(engineNode);
    }
    AddToList(node);
    analysis.GiveTo(*node);
    // A panel's analysis made its mesh again (its material groups): so is the copy's.
    if (node->GetType() == TInfoFurnitureNode::TypePanel) {
        node->RebuildEngineMesh();
        if (m_pTree) m_pTree->UpdateNodeBounds(engineNode);
    }
    node->ReapplySlotMaterials();
    OnNodeAdded.Fire(this, node);
    InfoTreeChanged = 1;
    return true;
}

const TAnalysedLeaf *TInfoFurnitureTree::FindAnalysedModel(const TModelKey &key) const
{
    for (const auto &analysis : FAnalysedModels)
        if (analysis->Key() == key) return analysis.get();
    return nullptr;
}

void TInfoFurnitureTree::KeepAnalysedModel(std::unique_ptr<TAnalysedLeaf> analysis)
{
    if (!analysis) return;
    std::erase_if(FAnalysedModels, [&](const auto &kept) { return kept->Key() == analysis->Key(); });
    FAnalysedModels.push_back(std::move(analysis));
}

void TInfoFurnitureTree::ForgetAnalysedModels() { FAnalysedModels.clear(); }

void TInfoFurnitureTree::TakeOut(TInfoFurnitureNode *node)
{
    // Within a removal batch the node leaves a hole (no shift of the nodes after it), and the
    // holes close in one pass when the list is next looked at.
    if (const auto it = FindListed(FListed, node, node->FListPos); it != FListed.end()) {
        if (FRemovalBatches > 0) {
            *it = nullptr;
            ++FHoles;
        } else {
            FListed.erase(it);
        }
        node->FListPos = static_cast<std::size_t>(-1);
        FListMoved = true;
        KeyIndexRemove(node, node->FKey);
    }
}

std::vector<TInfoFurnitureNode *> &TInfoFurnitureTree::Nodes() const
{
    if (FHoles > 0) {
        std::erase(FListed, nullptr);
        FHoles = 0;
    }
    return FListed;
}

TInfoFurnitureTree::TRemovalBatch::TRemovalBatch(TInfoFurnitureTree *tree) : FTree(tree)
{
    if (FTree) ++FTree->FRemovalBatches;
}

TInfoFurnitureTree::TRemovalBatch::~TRemovalBatch()
{
    if (FTree && --FTree->FRemovalBatches == 0) FTree->Nodes();
}

void TInfoFurnitureTree::RemoveExact(TInfoFurnitureNode *node, bool removeChildren)
{
    TakeOut(node);
    TInfoFurnitureNode::Destroy(node, true, removeChildren);
    OnNodeRemoved.Fire(this, node);
}

bool TInfoFurnitureTree::RemoveNode(int32_t key, bool removeChildren)
{
    CFurnitureNode *engineNode = m_pTree ? m_pTree->FindNodeByKey(key) : nullptr;
    // An engine group dissolved only to be rebuilt keeps its information group.
    if (engineNode && !engineNode->IsChild() && ReleasingEngineGroups != 0) return true;
    TInfoFurnitureNode *node = GetInfoNode(engineNode);
    if (!node || node->FTree != this) node = FindNode(key);
    if (node) RemoveExact(node, removeChildren);
    else if (engineNode && !engineNode->IsChild())
        for (CFurnitureNode *child = engineNode->GetChild(); child; child = child->GetNext())
            RemoveNode(child->GetKey(), removeChildren);
    if (engineNode && GetInfoNode(engineNode) && GetInfoNode(engineNode)->FTree == this) engineNode->SetInfoNode(nullptr);
    return false;
}

bool TInfoFurnitureTree::Clear()
{
    for (bool found = true; found;) {
        found = false;
        for (TInfoFurnitureNode *node : Nodes())
            if (!node->FParent) {
                TakeOut(node);
                TInfoFurnitureNode::Destroy(node, true, true);
                found = true;
                break;
            }
    }
    // Nodes whose parent is not in the tree go too; none is left behind undestroyed.
    while (!Nodes().empty()) {
        TInfoFurnitureNode *node = Nodes().front();
        TakeOut(node);
        if (node->FParent) node->FParent->RemoveChildLink(node);
        node->LinkParent(nullptr);
        TInfoFurnitureNode::Destroy(node, true, true);
    }
    ClearJoints();
    return OnClear.Fire(this);
}

// ---------------------------------------------------------------- information grouping

void TInfoFurnitureTree::ReleaseEngineGroups()
{
    for (TInfoFurnitureNode *node : std::vector(Nodes()))
        if (!node->FParent) node->ReleaseEngineGroup(nullptr);
}

void TInfoFurnitureTree::RebuildEngineGroups()
{
    for (TInfoFurnitureNode *node : std::vector(Nodes()))
        if (!node->FParent) node->RebuildEngineGroup(nullptr);
}

TInfoFurnitureNode *TInfoFurnitureTree::GroupSelected()
{
    ReleaseEngineGroups();
    auto *group = new TInfoFurnitureNode(this, -1);
    group->FIsGroup = true;
    group->FType = TInfoFurnitureNode::TypeGroup;
    AddToList(group);
    bool placed = false;
    const auto selectedAbove = [](const TInfoFurnitureNode *node) {
        for (const TInfoFurnitureNode *p = node->FParent; p; p = p->FParent)
            if (p->FSelected) return true;
        return false;
    };
    // A selected node below another selected one goes along with it: taken out on its own, it
    // could place the group under the very node it then takes in (a parent loop).
    std::vector<TInfoFurnitureNode *> taken;
    for (TInfoFurnitureNode *node : Nodes())
        if (node->FSelected && node != group && !selectedAbove(node)) taken.push_back(node);
    for (TInfoFurnitureNode *node : taken) {
        group->FChildren.push_back(node);
        TInfoFurnitureNode *parent = node->FParent;
        if (parent) parent->RemoveChildLink(node);
        // The group takes the common parent of the selected nodes and stands last there.
        if (!placed) {
            group->LinkParent(parent);
            if (parent) parent->FChildren.push_back(group);
            placed = true;
        }
        node->LinkParent(group);
    }
    RebuildEngineGroups();
    return group;
}

void TInfoFurnitureTree::DeleteNode(TInfoFurnitureNode *node)
{
    ReleaseEngineGroups();
    // A group whose engine group is dissolved has nothing to delete in the scene.
    if (node && node->FNode && m_pTree) {
        if (node->FParent) node->FParent->RemoveChildLink(node);
        m_pTree->DeleteNode(node->FNode);
    }
    RebuildEngineGroups();
}

void TInfoFurnitureTree::UngroupSelected()
{
    ReleaseEngineGroups();
    for (bool found = true; found;) {
        found = false;
        for (TInfoFurnitureNode *group : Nodes()) {
            if (!group->FSelected || !group->FIsGroup) continue;
            TInfoFurnitureNode *parent = group->FParent;
            if (parent) parent->RemoveChildLink(group);
            for (TInfoFurnitureNode *child : group->FChildren) {
                child->LinkParent(parent);
                if (parent) parent->FChildren.push_back(child);
            }
            group->LinkParent(nullptr);
            TakeOut(group);
            TInfoFurnitureNode::Destroy(group, false, false);
            found = true;
            break;
        }
    }
    RebuildEngineGroups();
}

void TInfoFurnitureTree::CollectNodes(std::vector<TInfoFurnitureNode *> &out, int32_t type, bool selectedOnly) const
{
    for (TInfoFurnitureNode *node : Nodes()) {
        if (selectedOnly ? node->FSelected : (type == 0xFFFF || node->FType == type)) out.push_back(node);
    }
}

void TInfoFurnitureTree::CollectUnassigned(std::vector<TInfoFurnitureNode *> &out) const
{
    for (TInfoFurnitureNode *node : Nodes())
        if (!node->FParent) CollectIfUnassigned(node, out);
}

void TInfoFurnitureTree::MarkWork(TInfoFurnitureNode *node)
{
    if (FWorkNodes.insert(node).second) ++FWorkEpoch;
}

void TInfoFurnitureTree::ForgetWork(TInfoFurnitureNode *node)
{
    if (FWorkNodes.erase(node)) ++FWorkEpoch;
}

std::vector<TInfoFurnitureNode *> TInfoFurnitureTree::WorkRoots(std::size_t from, uint64_t listedBy)
{
    std::vector<TInfoFurnitureNode *> roots;
    for (auto it = FWorkNodes.begin(); it != FWorkNodes.end();) {
        TInfoFurnitureNode *node = *it;
        // Work done (Update clears the flags it applied): the mark goes.
        if (!node->HasOwnWork()) {
            it = FWorkNodes.erase(it);
            continue;
        }
        ++it;
        TInfoFurnitureNode *root = node->GetRoot();
        if (root->FListStamp > listedBy || root->FListPos == static_cast<std::size_t>(-1) || root->FListPos < from) continue;
        roots.push_back(root);
    }
    std::sort(roots.begin(), roots.end(), [](const TInfoFurnitureNode *a, const TInfoFurnitureNode *b) { return a->FListPos < b->FListPos; });
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

std::vector<TInfoFurnitureNode *> TInfoFurnitureTree::TopLevelNodesWithWork()
{
    if (std::exchange(FListMoved, false))
        for (std::size_t i = 0; i < Nodes().size(); ++i) Nodes()[i]->FListPos = i;
    std::vector<TInfoFurnitureNode *> roots = WorkRoots(0, FListStamp);
    std::erase_if(roots, [](const TInfoFurnitureNode *node) { return !node->HasPendingUpdate(); });
    return roots;
}

void TInfoFurnitureTree::UpdateTopLevelNodes()
{
    // Only the top-level nodes over the nodes marked with work (pending flags, an update hook, a
    // master) are visited, in list order, each asked as its turn comes: an update before it may
    // leave it work. Nodes listed during the walk wait for the next one. Positions stay those of
    // the walk's start while it runs, as a copy of the list would.
    if (FWorkNodes.empty()) return;
    if (std::exchange(FListMoved, false))
        for (std::size_t i = 0; i < Nodes().size(); ++i) Nodes()[i]->FListPos = i;
    const uint64_t listed = FListStamp;
    std::vector<TInfoFurnitureNode *> roots = WorkRoots(0, listed);
    for (std::size_t k = 0; k < roots.size(); ++k) {
        TInfoFurnitureNode *node = roots[k];
        const std::size_t at = node->FListPos;
        if (node->FParent || !node->HasPendingUpdate()) continue;
        const uint64_t epoch = FWorkEpoch;
        node->Update();
        // New work, a node gone or a parent changed: the rest is found again past this place.
        if (FWorkEpoch != epoch) {
            roots = WorkRoots(at + 1, listed);
            k = static_cast<std::size_t>(-1);
        }
    }
}

// ---------------------------------------------------------------- the block "TInfoFurnitureTree"

void TInfoFurnitureTree::PrepareForWrite()
{
    for (TInfoFurnitureNode *node : std::vector(Nodes()))
        if (node->NeedsAnalysisBeforeWrite()) node->Analyse(false);
}

bool TInfoFurnitureTree::PassesWriteOptions(TInfoFurnitureNode *node, uint32_t options)
{
    // A node without engine node has nothing to bind to when read.
    if (!node->FNode) return false;
    if (options & OnlySelectedObjects) {
        if (!node->IsSelected() && !m_pTree->Notices().HeldBySelection.Fire(*m_pTree, *node->FNode)) return false;
    }
    if (options & OnlySelectedBranches) {
        bool selected = false;
        for (TInfoFurnitureNode *n = node; n && !selected; n = n->FParent) selected = n->FSelected;
        if (!selected) return false;
    }
    if ((options & SkipServiceObjects) && node->FNode->GetAbout()->m_Product.name.startsWith(QChar(10))) return false;
    return true;
}

CFurnitureNode *TInfoFurnitureTree::FindSceneNode(int32_t key)
{
    if (!m_pTree) return nullptr;
    if (FSceneKeysIndexed) {
        if (const auto found = FSceneKeys.find(key); found != FSceneKeys.end()) return found->second;
    }
    // Not indexed, or added since: the scene's own search.
    return m_pTree->FindNodeByKey(key);
}

void TInfoFurnitureTree::DropSceneKeys()
{
    FSceneKeysIndexed = false;
    // Its buckets go too: clearing a map keeps them and wipes them all again at every clear, and
    // every scene node deleted after a read clears it (a dissolve deletes thousands).
    if (FSceneKeys.bucket_count() > 1) std::unordered_map<int32_t, CFurnitureNode *>().swap(FSceneKeys);
}

void TInfoFurnitureTree::ReadNodes(TMemoryCursor *cursor, uint32_t count, uint32_t options,
                                   std::vector<TInfoFurnitureNode *> &read)
{
    // Each node read looks its scene node up by key: one walk of the scene instead of one per node.
    DropSceneKeys();
    // About one scene node per node read; a damaged count must not size the index beyond what
    // the bytes can hold (every node block takes at least its size word and a short header).
    FSceneKeys.reserve(std::min<std::size_t>(count, cursor->Remaining() / 8));
    if (m_pTree) IndexSceneKeys(m_pTree->GetFirst(), FSceneKeys);
    FSceneKeysIndexed = true;
    const auto unindex = qScopeGuard([this] { DropSceneKeys(); });
    FReadingNodes = true;
    const auto done = qScopeGuard([this] { FReadingNodes = false; });
    for (uint32_t i = 0; i < count; ++i) {
        // Every node block ends at its stored size, so one node never misaligns the next.
        const uint32_t size = PeekBlockSize(*cursor);
        unsigned char *start = cursor->Pos();
        auto *node = new TInfoFurnitureNode(this, -1);
        AddToList(node);
        read.push_back(node);
        try {
            node->Memory(cursor, MEMORY_READ, options);
        } catch (const TInfoNodeSkipped &skipped) {
            FReadProblems << skipped.Message();
            read.pop_back();
            std::erase_if(FPutOff, [node](const TPutOffRecords &p) { return p.Node == node; });
            TakeOut(node);
            TInfoFurnitureNode::Destroy(node, false, false);
        }
        cursor->SetPos(start);
        cursor->Skip(size);
    }
}

bool TInfoFurnitureTree::TakesPutOffRecords() const
{
    return FReadingNodes && FDefersRecords && Notices.ReadNodesLeaving.Count() != 0;
}

void TInfoFurnitureTree::ReadPutOffRecordsOfKeptNodes()
{
    if (FPutOff.empty()) return;
    std::vector<TInfoFurnitureNode *> named;
    Notices.ReadNodesLeaving.Fire(this, named);
    const std::unordered_set<TInfoFurnitureNode *> dropped(named.begin(), named.end());
    // A joint read with a side on a node binds to that node's figures before the listeners run.
    std::unordered_set<int32_t> jointSides;
    for (const TInfoJoint *joint : Joints) {
        if (joint->FFaceNodeKey != -1) jointSides.insert(joint->FFaceNodeKey);
        if (joint->FEdgeNodeKey != -1) jointSides.insert(joint->FEdgeNodeKey);
    }
    std::vector<TPutOffRecords> kept;
    for (TPutOffRecords &p : FPutOff) {
        if (dropped.contains(p.Node) && !jointSides.contains(p.Node->GetKey())) kept.push_back(p);
        else p.Node->ReadPutOffRecords(p.At, p.Count, p.Options);
    }
    FPutOff = std::move(kept);
}

uint32_t TInfoFurnitureTree::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    static uint64_t passes = 0;
    const bool outerPass = mode != MEMORY_READ && FWritePass == 0;
    if (outerPass) FWritePass = ++passes;
    const auto endPass = qScopeGuard([&] {
        if (outerPass) FWritePass = 0;
    });
    std::vector<TInfoFurnitureNode *> written, read;
    const auto fields = [&](auto &m) {
        InfoTreeChanged = 0;
        uint32_t count = 0;
        if (!m.Reading()) {
            written.clear();
            for (TInfoFurnitureNode *node : Nodes())
                if (PassesWriteOptions(node, m.Options())) written.push_back(node);
            count = static_cast<uint32_t>(written.size());
        }
        m.Field(count);
        if (m.Reading()) ReadNodes(m.Cursor(), count, m.Options(), read);
        else
            for (TInfoFurnitureNode *node : written) m.Add(node->Memory(m.Cursor(), m.Mode(), m.Options()));
    };

    if (mode == MEMORY_WRITE) {
        // Every block fills in its own size as it closes; the whole tree's bytes must be the
        // size its block reports.
        const unsigned char *start = cursor->Pos();
        const uint32_t result = MemoryBlock(cursor, mode, options, "TInfoFurnitureTree", BlockVersion, fields);
        NK_CHECK_TEXT(cursor->Pos() == start + result, "Written == Counted");
        AfterTreeMemory().Fire(this, written, MEMORY_WRITE);
        return result;
    }
    if (mode != MEMORY_READ) return MemoryBlock(cursor, mode, options, "TInfoFurnitureTree", BlockVersion, fields);
    FReadProblems.clear();
    FPutOff.clear();
    const auto forget = qScopeGuard([this] { FPutOff.clear(); });
    // A refused image leaves the tree as it was: what its sub-blocks made on its nodes goes first.
    const auto refuse = [&] {
        Notices.ReadRefused.Fire(this, read);
        for (auto it = read.rbegin(); it != read.rend(); ++it) {
            TakeOut(*it);
            try {
                TInfoFurnitureNode::Destroy(*it, false, false);
            } catch (...) {
            }
        }
    };
    uint32_t result;
    try {
        result = MemoryBlock(cursor, mode, options, "TInfoFurnitureTree", BlockVersion, fields);
    } catch (...) {
        refuse();
        throw;
    }
    for (TInfoFurnitureNode *node : read) node->RebuildChildren();
    // With every node read and linked to its group, the records put off and not to be dropped.
    try {
        ReadPutOffRecordsOfKeptNodes();
    } catch (...) {
        refuse();
        throw;
    }
    // The after-read listeners may destroy nodes just read (a cabinet dissolves into its boards):
    // those are noted as they go, by address only, and not announced. The nodes read are this
    // tree's, so its own notice tells of every one of them.
    std::unordered_set<const TInfoFurnitureNode *> destroyed;
    {
        const Events::TLink watch = Notices.NodeDestroying.Subscribe([&destroyed](TInfoFurnitureNode *node) { destroyed.insert(node); });
        // Taken out first: a read the listeners may start begins with none of this read's.
        const std::vector<TPutOffRecords> named = std::exchange(FPutOff, {});
        AfterTreeMemory().Fire(this, read, MEMORY_READ);
        // The records put off of nodes the listeners were to delete but kept.
        for (const TPutOffRecords &p : named)
            if (!destroyed.contains(p.Node)) p.Node->ReadPutOffRecords(p.At, p.Count, p.Options);
    }
    for (auto it = read.rbegin(); it != read.rend(); ++it)
        if (!destroyed.contains(*it)) OnNodeAdded.Fire(this, *it);
    if (!FReadProblems.isEmpty())
        Notices.Telling.Fire(TranslateText(QStringLiteral("Часть объектов информационного дерева не прочитана:")) + QLatin1Char('\n') +
                 FReadProblems.join(QLatin1Char('\n')));
    return result;
}
