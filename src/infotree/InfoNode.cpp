/*
 * Keeps a tree of information nodes in step with the engine's scene nodes, the two sides holding
 * pointers to each other. Analyse fills a leaf with objects and planes, or a group with its
 * children, and Classify then settles the type. Setters record undo and fire the tree's notices,
 * while heavier changes only raise flags that Update later works off: mesh, faces, materials,
 * matrix, then the master. Regrouping relies on ReleaseEngineGroup saving name, colour, key and
 * identity before an engine group is dissolved, and on RebuildEngineGroup handing them to the new
 * one. Much of the work goes through optional tree parts, so a missing tree, scene or analysis is
 * a normal case here.
 */
#include "infotree/InfoNode.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/PanelAnalysis.h"

#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <utility>

namespace InfoFurniture {
uint8_t InfoTreeChanged = 0;

IInfoProgress *ProgressOf(const TInfoFurnitureTree *tree) { return tree ? tree->Parts.Progress : nullptr; }
}

namespace {
// Every live node, in the order made; one that goes leaves it at once (a dissolve deletes
// thousands of many thousands).
TNodeOrder<TInfoFurnitureNode> &NodeList()
{
    // Made on first use, so a node constructed during static initialisation elsewhere still finds
    // the list ready.
    static TNodeOrder<TInfoFurnitureNode> nodes;
    return nodes;
}

// Visibility of one outermost SetVisible call.
int gVisibleDepth = 0;
// Set by ApplyVisible when a mesh really flips, cleared when an outermost SetVisible starts and
// read when it ends; nested calls share it.
bool gVisibleChanged = false;

// Null for a missing node, an engine group, a leaf without data and a leaf without a mesh alike,
// so callers need a single test.
ISceneMesh *MeshOf(CFurnitureNode *node)
{
    if (!node || !node->IsChild()) return nullptr;
    CFurnitureBrush *data = node->GetData();
    return data ? data->m_pMesh : nullptr;
}

// A value that is not in the list is no error, and of duplicates only the first goes.
template <class T> void EraseFirst(std::vector<T> &list, const T &value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

// Counts a process-wide counter up for a scope, also when the scope fails.
struct TCounterScope {
    explicit TCounterScope(int &counter) : Counter(counter) { ++Counter; }
    ~TCounterScope() { --Counter; }
    int &Counter;
};
}

TInfoFurnitureNode *GetInfoNode(const CFurnitureNode *engineNode)
{
    return engineNode ? engineNode->GetInfoNode() : nullptr;
}

// Returns the text between delimiter number `n`, counted from 0, and the next one. For "a;b;c" and
// n = 0 the delimiters found are at 1 and 3, which gives "b"; n = 1 gives an empty string, because
// no delimiter closes "c". With n = -1 the loop does not run and the result is "a", the text
// before the first delimiter. An empty result can thus mean an empty field or a missing one.
QString ExtractField(const QString &text, QChar delimiter, int n)
{
    int start = -1;
    for (int k = 0; k <= n; ++k) {
        start = text.indexOf(delimiter, start + 1);
        if (start < 0) return {};
    }
    const int end = text.indexOf(delimiter, start + 1);
    if (end < 0) return {};
    return text.mid(start + 1, end - start - 1);
}

// ---------------------------------------------------------------- construction, destruction

TInfoFurnitureNode::TInfoFurnitureNode(TInfoFurnitureTree *tree, int32_t key) : FTree(tree)
{
    NodeList().push_back(this);
    Reset();
    // Has to follow Reset, which sets the key to -1.
    SetKey(key);
    CFurnitureTree *scene = tree ? tree->SceneTree() : nullptr;
    // A key of -1 names no engine node; an engine node keeps the information node it has.
    if (scene && key != -1)
        if (CFurnitureNode *engineNode = scene->FindNodeByKey(key); engineNode && !engineNode->GetInfoNode())
            LinkEngineNode(engineNode);
    // Fired last, so listeners meet a node that already has its key and, where one was free, its
    // engine node.
    if (tree) tree->Notices.NodeCreated.Fire(this);
}

// Takes back type, kind, flags and parent, but leaves the children, the analysed objects, the name
// and the engine link alone. The old parent's child list is not touched either; that is up to the
// caller.
void TInfoFurnitureNode::Reset()
{
    FReserved = 0;
    FOrigin = 0;
    SetKey(-1);
    // A pending mesh rebuild is carried out before its flag is dropped; the other pending work is
    // dropped undone.
    if (FUpdateMesh) RebuildEngineMesh();
    FUpdateGeometry = FUpdateAnalysis = FUpdateMesh = FUpdateMatrix = false;
    FUpdateMaterials = FUpdateMaterialNames = FUpdateObjects = false;
    FIsAnalysed = FIsGroup = FIsRepaired = false;
    FType = TypeUnassigned;
    FKind = -1;
    LinkParent(nullptr);
    FSelected = false;
}

// The order matters: the analysis and the listeners hear of it while the node is still whole, then
// the master goes, then the data, and the children are detached last. `removeChildren` counts only
// together with `clearData`; when both are set the child list is empty afterwards and the loops
// over it do nothing.
void TInfoFurnitureNode::Destroy(TInfoFurnitureNode *node, bool clearData, bool removeChildren)
{
    if (!node) return;
    if (TInfoFurnitureTree *tree = node->FTree) {
        if (tree->Parts.Analysis) tree->Parts.Analysis->NodeDestroying(*node);
        tree->Notices.NodeDestroying.Fire(node);
    }
    node->FGoing = true;
    if (node->FMaster) {
        node->FMaster->BeforeDestroy();
        node->FMaster.reset();
    }
    if (clearData) node->ClearData(removeChildren);
    // The children move up one level; what can fail happens here, not in the destructor.
    for (TInfoFurnitureNode *child : node->FChildren)
        if (!child->FIsGroup) child->SetVisible(true);
    for (TInfoFurnitureNode *child : node->FChildren) child->LinkParent(node->FParent);
    // The children of a node that is not a group take over its type; those of a group keep their
    // own.
    if (node->FType != TypeGroup)
        for (TInfoFurnitureNode *child : node->FChildren) child->SetType(node->FType);
    // BeginUpdate also counted up in the children, and the node's own EndUpdate will not come any
    // more, so its open brackets are closed here. With 2 open on the node and 3 on a child, the
    // child is left with 1, its own.
    for (uint32_t i = 0; i < node->FIsUpdate; ++i)
        for (TInfoFurnitureNode *child : node->FChildren)
            if (child->FIsUpdate > 0) child->EndUpdate();
    // A parent never keeps a destroyed child.
    if (node->FParent) node->FParent->RemoveChildLink(node);
    delete node;
}

TInfoFurnitureNode::~TInfoFurnitureNode()
{
    NodeList().erase(this);
    // The tree's list of pending work must not keep a pointer to a node that is gone.
    if (FTree) FTree->ForgetWork(this);
    FGoing = true;
    InfoObjs.clear();
    // The back pointer is cleared only while it still names this node; an engine node linked to
    // another information node in the meantime keeps that link.
    if (FNode && FNode->GetInfoNode() == this) FNode->SetInfoNode(nullptr);
}

const std::vector<TInfoFurnitureNode *> &TInfoFurnitureNode::AllNodes() { return NodeList().Items(); }


void TInfoFurnitureNode::NotifyChanging(uint32_t mask)
{
    if (FTree) FTree->Notices.NodePropertyChanging.Fire(this, mask);
}
void TInfoFurnitureNode::NotifyChanged(uint32_t mask)
{
    if (FTree) FTree->Notices.NodePropertyChanged.Fire(this, mask);
}

// The setters call this before they write the new value, so that the record can hold the old
// state. Returns false, with no record built, when records of the kind are not collected.
bool TInfoFurnitureNode::AddChangeUndo(uint32_t kind, TInfoFurnitureNode *node, uint32_t mask)
{
    if (!UndoRedo::IsKindEnabled(kind)) return false;
    return UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TInfoFurnitureNode>>(kind, node, mask));
}

// ---------------------------------------------------------------- links

void TInfoFurnitureNode::LinkEngineNode(CFurnitureNode *engineNode)
{
    // Sets both directions of the link. A former engine node is not released here, so a node that
    // has one needs UnbindEngineNode first.
    FNode = engineNode;
    if (engineNode) engineNode->SetInfoNode(this);
}

void TInfoFurnitureNode::UnbindEngineNode()
{
    if (FNode && FNode->GetInfoNode() == this) FNode->SetInfoNode(nullptr);
    FNode = nullptr;
}

void TInfoFurnitureNode::RemoveChildLink(TInfoFurnitureNode *child) { EraseFirst(FChildren, child); }

// A node without a tree gets an empty set of parts instead of null, so callers test just the part
// they want. The set is static, which keeps the returned reference valid.
const TInfoTreeParts &TInfoFurnitureNode::TreeParts() const
{
    static const TInfoTreeParts none;
    return FTree ? FTree->Parts : none;
}

TInfoTreeNotices *TInfoFurnitureNode::TreeNotices() const { return FTree ? &FTree->Notices : nullptr; }

bool TInfoFurnitureNode::UpdatesWait() const { return FTree && FTree->AnalyseDepth != 0; }

int32_t TInfoFurnitureNode::ForcedType() const { return FTree ? FTree->ForcedNodeType : 0; }

TInfoFurnitureNode *TInfoFurnitureNode::GetRoot()
{
    TInfoFurnitureNode *root = this;
    while (root->FParent) root = root->FParent;
    return root;
}

// Walks up from `node`, so it answers whether `node` lies below this one or is this one. Null
// gives false.
bool TInfoFurnitureNode::IsInSubtree(const TInfoFurnitureNode *node) const
{
    for (; node; node = node->FParent)
        if (node == this) return true;
    return false;
}

// ---------------------------------------------------------------- update brackets

void TInfoFurnitureNode::BeginUpdate()
{
    // The count goes down the whole subtree, children first, and the event fires only on the step
    // from 0 to 1. EndUpdate walks the child list again, so the children should be the same at
    // both ends of a bracket.
    for (TInfoFurnitureNode *child : FChildren) child->BeginUpdate();
    if (++FIsUpdate == 1) OnBeginUpdate.Fire(this);
}

void TInfoFurnitureNode::EndUpdate()
{
    NK_CHECK_TEXT(FIsUpdate > 0, "FIsUpdate > 0");
    for (TInfoFurnitureNode *child : FChildren) child->EndUpdate();
    if (--FIsUpdate == 0) OnEndUpdate.Fire(this);
}

// ---------------------------------------------------------------- visibility, name, kind, type

bool TInfoFurnitureNode::IsVisible() const
{
    // A group is visible as soon as one child is, hence an empty group counts as hidden. For a
    // leaf the engine mesh decides; the stored flag speaks only for a leaf without a mesh.
    if (FIsGroup) {
        for (const TInfoFurnitureNode *child : FChildren)
            if (child->IsVisible()) return true;
        return false;
    }
    ISceneMesh *mesh = MeshOf(FNode);
    return mesh ? !mesh->Hidden() : FVisible;
}

void TInfoFurnitureNode::ApplyVisible(bool visible)
{
    ISceneMesh *mesh = MeshOf(FNode);
    if (!mesh) {
        FVisible = visible;
        return;
    }
    // `Hidden() == visible` is true exactly when the state is about to flip: a hidden mesh to be
    // shown, or a shown one to be hidden. A leaf without a mesh returned above and so never
    // reports a change.
    if (!gVisibleChanged && mesh->Hidden() == visible) gVisibleChanged = true;
    if (ISceneEngine *engine = FTree ? FTree->GetD3DApp() : nullptr) {
        if (visible) engine->ShowMesh(mesh);
        else engine->HideMesh(mesh);
    }
}

// A group passes the call on to its children, so calls nest. OnVisible fires for each node
// reached, while the joints are analysed at most once, by the outermost call.
void TInfoFurnitureNode::SetVisible(bool visible, bool notify)
{
    if (gVisibleDepth == 0) gVisibleChanged = false;
    TCounterScope depth(gVisibleDepth);
    if (FIsGroup)
        for (TInfoFurnitureNode *child : std::vector(FChildren)) child->SetVisible(visible, true);
    else
        ApplyVisible(visible);
    if (FTree) FTree->OnVisible.Fire(this);
    // The depth is still 1 here in the outermost call, because its scope has not ended. Hiding a
    // standalone group of three shown leaves therefore gives one joint analysis, made for the
    // group, instead of one per leaf. Nothing is analysed when no mesh changed its state.
    if (notify && gVisibleChanged && IsStandalone() && gVisibleDepth == 1) {
        if (IInfoAnalysis *analysis = TreeParts().Analysis) analysis->AnalyseJoints(*this);
        if (FTree) FTree->Notices.NodeChanged.Fire(this, TInfoTreeNotices::ChangedFigures);
    }
}

// The flag is stored the other way round: standalone means that `RoleOwned` is clear. The whole
// subtree gets the same role.
void TInfoFurnitureNode::SetStandalone(bool standalone)
{
    for (TInfoFurnitureNode *child : FChildren) child->SetStandalone(standalone);
    if (standalone) Settings.Flags &= ~RoleOwned;
    else Settings.Flags |= RoleOwned;
}

// A linked node has its name in the engine's product data; `FName` counts only while there is no
// engine node.
QString TInfoFurnitureNode::GetName() const { return FNode ? FNode->GetAbout()->m_Product.name : FName; }

void TInfoFurnitureNode::SetName(const QString &name)
{
    if (GetName() == name) return;
    NotifyChanging(ChangeName);
    AddChangeUndo(UndoName, this, ChangeName);
    if (FNode) {
        FNode->GetAbout()->m_Product.name = name;
        // A leaf's first mesh part carries the name too and has to follow it.
        if (FNode->IsChild())
            if (CFurnitureBrush *data = FNode->GetData(); data && !data->pData->parts.empty())
                data->pData->parts.front().name = name;
    } else {
        FName = name;
    }
    NotifyChanged(ChangeName);
}

void TInfoFurnitureNode::SetKind(int32_t kind)
{
    if (kind == FKind) return;
    AddChangeUndo(UndoKind, this, ChangeKind);
    NotifyChanging(ChangeKind);
    FKind = kind;
    NotifyChanged(ChangeKind);
}

void TInfoFurnitureNode::SetType(int32_t type)
{
    // A refused or unchanged type returns before the undo record is made. A group never becomes a
    // panel, and `TypeUnassigned` cannot be set this way.
    if (type == TypeUnassigned || type == FType || (type == TypePanel && FIsGroup)) return;
    // A panel needs its two main faces.
    if (type == TypePanel && PlanesPanel.size() < 2) return;
    AddChangeUndo(UndoType, this, ChangeType);
    const int32_t old = FType;
    // Written before the Update below, whose analysis is forced to the type found in `FType`.
    FType = type;
    IInfoAnalysis *analysis = TreeParts().Analysis;
    if (type == TypePanel) {
        PlateMaterials.clear();
        if (analysis) analysis->PanelTypeChanged(*this, true);
    }
    NotifyChanging(ChangeType);
    // A node that stops being a panel needs its mesh made again. While the tree holds updates back
    // only the flag is left, and a later Update does the work.
    if (old == TypePanel) {
        FUpdateGeometry = true;
        PlateMaterials.clear();
        if (analysis) analysis->PanelTypeChanged(*this, false);
        if (!UpdatesWait()) Update();
    }
    // When the node becomes a group its children inherit the type it had; otherwise they become
    // elements. A panel turned into a group thus passes `TypePanel` on, while an old type of
    // `TypeUnassigned` is ignored by each child's own first check.
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->SetType(type == TypeGroup ? old : TypeElement);
    NotifyChanged(ChangeType);
}

// ---------------------------------------------------------------- selection, regime, placement, colour

void TInfoFurnitureNode::SetSelected(bool selected)
{
    if (selected == FSelected) return;
    FSelected = selected;
    if (FTree) FTree->OnNodeSelect.Fire(FTree, this);
}

// Asks the scene about the root's engine node, so the nodes of one tree all give the same answer.
// `FSelected` plays no part here.
bool TInfoFurnitureNode::IsSelected()
{
    TInfoFurnitureNode *root = GetRoot();
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    return scene && root->FNode && scene->IsSelected(root->FNode);
}

// Without `create` the result may be null. With it there is always a regime: the one made by the
// tree's part, or a plain one when the part is missing or returns none.
TInfoNodeRegime *TInfoFurnitureNode::GetNodeRegime(bool create)
{
    if (!FRegime && create) {
        const IInfoRegimes *regimes = TreeParts().Regimes;
        TInfoNodeRegime *regime = regimes ? regimes->MakeRegime(*this) : nullptr;
        FRegime.reset(regime ? regime : new TInfoNodeRegime);
    }
    return FRegime.get();
}

void TInfoFurnitureNode::DeleteNodeRegime() { FRegime.reset(); }

void TInfoFurnitureNode::SetRegime(int32_t regime)
{
    // Only a root carries a regime; GetRegime reads the root's from anywhere in the tree and gives
    // 0 when there is none.
    NK_CHECK_TEXT(!FParent, "!FParent");
    AddChangeUndo(UndoRegime, this, ChangeRegime);
    GetNodeRegime(true)->SetRegime(regime);
}

int32_t TInfoFurnitureNode::GetRegime()
{
    TInfoNodeRegime *regime = GetRoot()->FRegime.get();
    return regime ? regime->GetRegime() : 0;
}

// More than a read: the engine node's matrix is recomputed on each call before its local matrix is
// returned. Without an engine node the result is the identity.
D3DMATRIX TInfoFurnitureNode::GetMatrix() const
{
    if (!FNode) return IdentityMatrix();
    CFurnitureAbout *about = FNode->GetAbout();
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    ISelectionController *controller = scene ? scene->Controller() : nullptr;
    // The controller's selection box follows the recomputed matrix.
    const bool controlled = controller && controller->IsSelected(about);
    if (controlled) controller->RemoveFromSelection(about);
    about->UpdateMatrix();
    if (controlled) controller->AddToSelection(about);
    return about->m_mLocal;
}

void TInfoFurnitureNode::SetMatrix(const D3DMATRIX &matrix)
{
    if (FNode && FTree && FTree->SceneTree()) FTree->SceneTree()->SetNodeMatrix(FNode, matrix, GetRoot()->FNode);
}

// Changes the engine position only. The matrix follows when Update works off `FUpdateMatrix`, so
// the scene can lag behind until then.
void TInfoFurnitureNode::MoveBy(const D3DVECTOR &offset)
{
    if (!FNode) return;
    AddChangeUndo(UndoPosition, this, ChangePosition);
    D3DVECTOR &position = FNode->GetAbout()->m_vPosition;
    position = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
    FUpdateMatrix = true;
}

D3DVECTOR TInfoFurnitureNode::GetColour() const { return FNode ? FNode->GetAbout()->m_vColour : FColour; }

void TInfoFurnitureNode::SetDisplayColour(float red, float green, float blue)
{
    if (!FIsGroup)
        if (ISceneMesh *mesh = MeshOf(FNode))
            if (ISceneEngine *engine = FTree ? FTree->GetD3DApp() : nullptr) engine->SetMeshColour(mesh, red, green, blue);
    for (TInfoFurnitureNode *child : FChildren) child->SetColour(red, green, blue);
    // RebuildEngineMesh reads the colour from here to paint a mesh it has made again.
    if (FNode) FNode->GetAbout()->m_vColour = {red, green, blue};
}

// ---------------------------------------------------------------- hierarchy

void TInfoFurnitureNode::SetParent(TInfoFurnitureNode *parent)
{
    // Moves the engine node only; the information links are not changed in this method.
    if (parent == FParent || !FNode || !FTree || !FTree->SceneTree()) return;
    CFurnitureNode *engineParent = parent ? parent->FNode : nullptr;
    // The new parent needs an engine node that is a group. This check also makes the cast to
    // `CRootNode` below valid.
    if (parent && (!engineParent || engineParent->IsChild())) return;
    // The engine node lies in the engine group of its information parent, if anywhere.
    CFurnitureNode *likely = FParent ? FParent->FNode : nullptr;
    FTree->SceneTree()->SetParent(FNode, static_cast<CRootNode *>(engineParent),
                                  likely && !likely->IsChild() ? static_cast<CRootNode *>(likely) : nullptr);
}

// A null parent makes the node a root. The information links change between dissolving the engine
// groups and building them again, since the rebuild takes its members from the child lists. The
// node goes to the end of its new parent's list.
void TInfoFurnitureNode::Regroup(TInfoFurnitureNode *parent)
{
    if (parent && !parent->FIsGroup) return;
    if (!FTree || (parent && IsInSubtree(parent))) return;  // never into its own subtree
    FTree->ReleaseEngineGroups();
    if (FParent) FParent->RemoveChildLink(this);
    LinkParent(parent);
    if (parent) parent->FChildren.push_back(this);
    FTree->RebuildEngineGroups();
}

// With a `limit`, only a node that contains it, or is it, takes part; the recursion passes null,
// so from there the whole subtree follows. Works from the top down, the reverse of
// RebuildEngineGroup.
bool TInfoFurnitureNode::ReleaseEngineGroup(TInfoFurnitureNode *limit)
{
    if (limit && !IsInSubtree(limit)) return false;
    // Saved for leaves and groups alike while the engine node can still be asked; the getters fall
    // back on these fields once it is gone.
    FName = GetName();
    FColour = GetColour();
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (FIsGroup && scene) {
        TCounterScope releasing(TInfoFurnitureTree::ReleasingEngineGroups);
        NK_CHECK_TEXT(FNode != nullptr, "pNode");
        scene->DeselectAll();
        scene->Select(FNode);
        // Key and identity outlive the engine group here, so that its successor can be given the
        // same ones.
        SetKey(FNode->GetKey());
        FNodeId = FNode->ID();
        // The engine group goes; the information group stays without it.
        UnbindEngineNode();
        scene->Ungroup();
        NK_CHECK_TEXT(scene->FindNodeByKey(FKey) == nullptr, "!pNode");
        scene->DeselectAll();
    }
    if (FMaster) FMaster->AfterEngineGroupReleased();
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->ReleaseEngineGroup(nullptr);
    return true;
}

// The children come first, because an inner group needs its new engine node before it can be
// selected as a member of the outer one.
bool TInfoFurnitureNode::RebuildEngineGroup(TInfoFurnitureNode *limit)
{
    if (limit && !IsInSubtree(limit)) return false;
    if (FMaster) FMaster->BeforeEngineGroupRebuilt();
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->RebuildEngineGroup(nullptr);
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (FIsGroup && scene) {
        TCounterScope rebuilding(TInfoFurnitureTree::RebuildingEngineGroups);
        NK_CHECK_TEXT(FNode == nullptr, "!pNode");
        scene->DeselectAll();
        for (TInfoFurnitureNode *child : FChildren)
            if (child->FNode) scene->Select(child->FNode);
        CRootNode *group = scene->Group();
        scene->DeselectAll();
        NK_CHECK_TEXT(group != nullptr, "VpNode");
        LinkEngineNode(group);
        // The saved key goes to the new group; with -1 the group keeps the key the scene gave it,
        // and the next line takes that over.
        if (FKey != -1) group->SetKey(FKey);
        SetKey(group->GetKey());
        if (FNodeId != 0) group->SetID(FNodeId);
    }
    // The node is linked again, so the saved name lands in the engine's product data. An empty
    // name leaves the new group's own in place.
    if (!FName.isEmpty()) SetName(FName);
    SetColour(FColour.x, FColour.y, FColour.z);
    return true;
}

// Expects an engine node that no information node has yet. Old children and analysis go first, and
// the link and key are set before Analyse, which reads the engine node.
void TInfoFurnitureNode::BindEngineNode(CFurnitureNode *engineNode)
{
    NK_CHECK_TEXT(engineNode && !engineNode->GetInfoNode(), "!nNode->Data");
    ClearData(true);
    UnbindEngineNode();
    LinkEngineNode(engineNode);
    SetKey(engineNode->GetKey());
    Analyse(false);
}

void TInfoFurnitureNode::DeleteMaster()
{
    if (!FMaster) return;
    FMaster->AfterEngineGroupReleased();
    FMaster.reset();
}

// Appends to `found` without clearing it, a parent before its children.
void TInfoFurnitureNode::FindNodesNamed(const QString &name, std::vector<TInfoFurnitureNode *> &found)
{
    if (GetName() == name) found.push_back(this);
    for (TInfoFurnitureNode *child : FChildren) child->FindNodesNamed(name, found);
}

void TInfoFurnitureNode::RebuildChildren()
{
    if (!FIsGroup || !FNode) return;
    FChildren.clear();
    CFurnitureNode *first = FNode->GetChild();
    // An engine group that gives itself as its first child is treated as a leaf from here on.
    if (first == FNode) {
        FIsGroup = false;
        return;
    }
    for (CFurnitureNode *engineChild = first; engineChild; engineChild = engineChild->GetNext()) {
        TInfoFurnitureNode *child = GetInfoNode(engineChild);
        if (!child) continue;
        // Engine children A, B, C end up as C, B, A when the order is reversed. Engine children
        // without an information node are skipped.
        if (FReverseChildren) FChildren.insert(FChildren.begin(), child);
        else FChildren.push_back(child);
        child->LinkParent(this);
    }
    for (TInfoFurnitureNode *child : FChildren) child->RebuildChildren();
}

// ---------------------------------------------------------------- analysis

void TInfoFurnitureNode::ClearData(bool removeChildren)
{
    // Runs over a copy, because removing a child may change the list being walked.
    if (removeChildren && FTree)
        for (TInfoFurnitureNode *child : std::vector(FChildren)) FTree->RemoveExact(child, true);
    if (removeChildren) FChildren.clear();
    // Listeners are told while the objects and planes still exist.
    if (FTree) FTree->Notices.NodeDropping.Fire(this);
    InfoObjs.clear();
    Planes.clear();
    PlanesPanel.clear();
    PlanesEdge.clear();
    PlateMaterials.clear();
    FIsAnalysed = false;
    FIsRepaired = false;
    FType = TypeUnassigned;
}

bool TInfoFurnitureNode::NeedsAnalysisBeforeWrite() const
{
    return !FIsGroup && InfoObjs.empty() && FNode && FNode->IsChild() && TreeParts().Analysis;
}

// A leaf is analysed anew by the tree's analysis part; a group only collects its children again.
// Does nothing without an engine node.
void TInfoFurnitureNode::Analyse(bool quick)
{
    if (!FNode) return;
    if (FTree) FTree->JointsChanged();
    if (FNode->IsChild()) {
        FIsGroup = false;
        IInfoAnalysis *analysis = TreeParts().Analysis;
        using namespace InfoFurniture;
        if (IInfoProgress *progress = ProgressOf(FTree)) {
            progress->Caption = GetName();
            progress->ElementPos = 0;
            // The progress length of the element is its number of faces over all parts.
            uint32_t faces = 0;
            if (CFurnitureBrush *data = FNode->GetData())
                for (const Obj &part : data->pData->parts) faces += static_cast<uint32_t>(part.FaceCount());
            progress->ElementCount = faces;
            if (!FTree || FTree->ProgressSilence == 0) progress->Step();
        }
        // Without the panel analysis there is nothing to rebuild: the node keeps what it has.
        if (analysis) {
            // The parent is put back after the clearing, in case it was changed meanwhile;
            // LinkParent returns at once when it is still the same.
            TInfoFurnitureNode *parent = FParent;
            ClearData(false);
            LinkParent(parent);
            analysis->AnalyseNode(*this, quick);
            // Planes the analysis did not make over are not kept.
            SparePlanes.clear();
        }
    } else {
        FIsGroup = true;
        FType = TypeGroup;
        FChildren.clear();
        for (CFurnitureNode *engineChild = FNode->GetChild(); engineChild; engineChild = engineChild->GetNext())
            if (TInfoFurnitureNode *child = GetInfoNode(engineChild)) {
                // A regime belongs to a root, so a node that becomes a child loses its own.
                child->DeleteNodeRegime();
                FChildren.push_back(child);
                child->LinkParent(this);
            }
    }
    Classify();
    // A creator of panels (the curve editor) hands over the plate and edge band it was given.
    // Through the slots, which hold the names the mesh takes again at every update.
    if (!FIsGroup && !InfoObjs.empty()) {
        // Slot 0 takes the plate and the slots from 1 on the edge band, each only when the
        // catalogue has a row of that name.
        const IInfoMaterialRows *rows = TreeParts().MaterialRows;
        TInfoMaterials &slotList = InfoObjs.front()->Materials;
        const QString plate = FTree ? FTree->SlotNames.Plate : QString(), edge = FTree ? FTree->SlotNames.Edge : QString();
        if (!plate.isEmpty() && rows && rows->PlateRow(plate) && slotList.Count() > 0) slotList.Get(0)->SetMaterial(plate);
        if (!edge.isEmpty() && rows && rows->EdgeRow(edge))
            for (uint32_t slot = 1; slot < slotList.Count(); ++slot) slotList.Get(slot)->SetMaterial(edge);
    }
    // A leaf for which no object was made stays unanalysed.
    FIsAnalysed = FIsGroup || !InfoObjs.empty();
    // Set once, 1 for a leaf and 2 for a group; later analyses keep the first value.
    if (FOrigin == 0) FOrigin = FIsGroup ? 2 : 1;
}

// Classify picks the forced type up through ForcedType. A type of 0 forces nothing.
void TInfoFurnitureNode::AnalyseAs(int32_t type)
{
    const TForcedNodeType forced(FTree, type);
    Analyse(false);
}

void TInfoFurnitureNode::Classify()
{
    if (!FNode) return;
    if (!FNode->IsChild()) {
        // Emptied before SetType, so the type change does not reach the children; they are listed
        // again afterwards with the types they have.
        FChildren.clear();
        FIsGroup = true;
        SetType(TypeGroup);
        for (CFurnitureNode *engineChild = FNode->GetChild(); engineChild; engineChild = engineChild->GetNext())
            if (TInfoFurnitureNode *child = GetInfoNode(engineChild)) {
                FChildren.push_back(child);
                child->LinkParent(this);
            }
        return;
    }
    // The panel analysis sorts the planes and types panels; everything else is decor.
    InfoAnalysis::ClassifyPanel(this);
    // The forced type overrides what the panel analysis found, and decor is only the last resort.
    // If a panel is forced on an unassigned node with fewer than two main faces, SetType refuses
    // it and the node ends as decor.
    if (const int32_t forced = ForcedType(); forced != 0) SetType(forced);
    if (FType == TypeUnassigned) SetType(TypeDecor);
    TakeKindOfName();
}

// Only a panel whose kind the catalogue does not know is looked up by name, and a negative answer
// keeps the old kind. The kind is written directly, without undo record or notice.
void TInfoFurnitureNode::TakeKindOfName()
{
    const IInfoCatalogue *catalogue = TreeParts().Catalogue;
    if (FType == TypePanel && catalogue && !catalogue->PanelKindExists(FKind)) {
        const int32_t kind = catalogue->PanelKindOfName(GetName());
        if (kind >= 0) FKind = kind;
    }
}

void TInfoFurnitureNode::RebuildEngineMesh()
{
    // The object's vertices changed: the engine mesh is made again from them.
    ISceneEngine *engine = FTree ? FTree->GetD3DApp() : nullptr;
    CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    if (!engine || !data || !data->m_pMesh) return;
    // The new mesh starts shown: a hidden node stays hidden.
    const bool visible = IsVisible();
    // Flags and shadow switches live in the old mesh and have to be read before it is removed.
    const uint32_t flags = data->m_pMesh->InsertFlags();
    const std::pair<bool, bool> shadows = data->m_pMesh->ShadowSwitches();
    engine->RemoveComplexMesh(data->m_pMesh);
    data->m_pMesh = engine->AddComplexMesh(*data->pData, flags);
    // When the engine makes no mesh the node goes on without one, and MeshOf then gives null.
    if (!data->m_pMesh) return;
    engine->RebindComplexMesh(data->m_pMesh, FNode);
    const CFurnitureAbout *about = FNode->GetAbout();
    data->m_pMesh->SetWorldMatrix(about->m_mWorld);
    engine->SetMeshColour(data->m_pMesh, about->m_vColour.x, about->m_vColour.y, about->m_vColour.z);
    data->m_pMesh->SetShadowSwitches(shadows);
    if (!visible) engine->HideMesh(data->m_pMesh);
}

void TInfoFurnitureNode::ReapplySlotMaterials()
{
    if (FIsGroup || InfoObjs.empty()) return;
    InfoObjs.front()->Materials.ReapplyMaterials();
}

// A negative `slot` means all slots, and an index past the end is ignored. A group has no slots of
// its own: it passes the call on, or does nothing without `intoChildren`.
void TInfoFurnitureNode::ApplyMaterialMapping(int32_t slot, bool intoChildren)
{
    if (FIsGroup) {
        if (intoChildren)
            for (TInfoFurnitureNode *child : std::vector(FChildren)) child->ApplyMaterialMapping(slot, true);
        return;
    }
    const CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    if (!data || !data->m_pMesh || InfoObjs.empty()) return;
    TInfoMaterials &list = InfoObjs.front()->Materials;
    if (slot < 0) list.ReapplyStates();
    else if (uint32_t(slot) < list.Count()) list.Get(uint32_t(slot))->ReapplyState();
}

// ---------------------------------------------------------------- pending work

void TNodeWork::Marked() { FOwner->MarkWork(); }

void TInfoFurnitureNode::MarkWork()
{
    if (FTree) FTree->MarkWork(this);
}

// Sets only the upward pointer; the child lists are the caller's to keep. The tree is told, as
// pending work may now lie under another parent.
void TInfoFurnitureNode::LinkParent(TInfoFurnitureNode *parent)
{
    if (parent == FParent) return;
    FParent = parent;
    if (FTree) FTree->WorkMoved();
}

// A master counts as work in HasOwnWork, so setting one marks the node; taking it away marks
// nothing.
void TInfoFurnitureNode::SetMaster(std::unique_ptr<TMaster> master)
{
    FMaster = std::move(master);
    if (FMaster) MarkWork();
}

void TInfoFurnitureNode::SetBeforeUpdate(std::function<void(TInfoFurnitureNode *)> hook)
{
    Settings.BeforeUpdate = std::move(hook);
    if (Settings.BeforeUpdate) MarkWork();
}

// Looks at this node alone and counts the flags of a group as well. HasPendingUpdate instead asks
// a group's children, because Update does not work off a group's own flags.
bool TInfoFurnitureNode::HasOwnWork() const
{
    return Settings.BeforeUpdate || FMaster || FUpdateGeometry || FUpdateAnalysis || FUpdateMesh || FUpdateMatrix ||
           FUpdateMaterials || FUpdateMaterialNames || FUpdateObjects;
}

bool TInfoFurnitureNode::HasPendingUpdate() const
{
    // Whether Update would do anything: an update hook or a master here, a group's children
    // with work, a leaf's pending flags.
    if (Settings.BeforeUpdate || FMaster) return true;
    if (FIsGroup)
        return std::any_of(FChildren.begin(), FChildren.end(), [](const TInfoFurnitureNode *child) { return child->HasPendingUpdate(); });
    return FUpdateGeometry || FUpdateAnalysis || FUpdateMesh || FUpdateMatrix || FUpdateMaterials ||
           FUpdateMaterialNames || FUpdateObjects;
}

void TInfoFurnitureNode::Update(bool *boundsPending)
{
    if (UpdatesWait()) return;
    // Runs before the visibility test, so the hook of a hidden leaf is called too.
    if (Settings.BeforeUpdate) Settings.BeforeUpdate(this);
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (FIsGroup) {
        // The children only mark the bounds; the group's are made once, after all of them.
        bool pending = false;
        for (TInfoFurnitureNode *child : std::vector(FChildren)) child->Update(boundsPending ? boundsPending : &pending);
        // Only the outermost group gets here with no pointer from above; inner groups pass that
        // pointer down. Ten rebuilt leaves in nested groups thus cost one bounds update.
        if (!boundsPending && pending && scene && FNode) scene->UpdateNodeBounds(FNode);
        if (FMaster) FMaster->Update();
        return;
    }
    // A hidden leaf keeps what is pending until it is shown and updated.
    if (!IsVisible()) return;
    if (FUpdateGeometry) {
        RebuildEngineMesh();
        if (boundsPending) *boundsPending = true;
        else if (scene && FNode) scene->UpdateNodeBounds(FNode);
        // Taken before the analysis: retyping a panel makes the mesh again through Update, which
        // must not analyse once more (it would recurse until the stack ran out).
        if (std::exchange(FUpdateAnalysis, false)) AnalyseAs(FType);
        TurnFacesOut();
    }
    CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    if ((FUpdateMaterialNames || FUpdateMaterials || FUpdateGeometry) && data && data->pData) data->pData->ApplyMaterialNames();
    // A mesh made again from the object (changed vertices, groups or materials; the regimes'
    // restored products rely on it) starts with fresh texture placement; the slots then give it
    // their materials again by name, and their placement with them.
    if (FUpdateGeometry || FUpdateMesh || FUpdateMaterials || FUpdateMaterialNames) {
        // With changed geometry the mesh was already made again above, so a second rebuild is left
        // out.
        if (!FUpdateGeometry && data && data->m_pMesh) RebuildEngineMesh();
        // Without the mesh group part the slots are still applied again; with it, only when the
        // leaf has an engine mesh.
        const IInfoMeshGroups *groups = TreeParts().MeshGroups;
        if (!InfoObjs.empty() && (!groups || groups->HasMesh(*this))) ReapplySlotMaterials();
    }
    // The matrix is applied from the top-level node that holds this one, not from the leaf.
    if (FUpdateMatrix && FNode && scene) {
        if (CFurnitureNode *top = scene->GetTopLevelNode(FNode)) scene->ApplyMatrix(top, nullptr);
    }
    // Cleared only after the steps above, which read the flags; flags raised during those steps
    // are dropped as well.
    FUpdateGeometry = FUpdateAnalysis = FUpdateMesh = FUpdateMatrix = false;
    FUpdateMaterials = FUpdateMaterialNames = FUpdateObjects = false;
    // Called after the clearing, so flags the master raises stay pending for the next Update.
    if (FMaster) FMaster->Update();
}

// Figures without faces are passed over. A flip turns the faces of the whole node, not just those
// of the figure that asked for it, so the next figure is judged on the turned mesh.
void TInfoFurnitureNode::TurnFacesOut()
{
    std::vector<TInfoFigure *> figures;
    CollectFigures(figures, 0, true);
    // One by one, each on the mesh as the flips before it left it.
    for (TInfoFigure *figure : figures)
        if (!figure->FNumFaces.empty() && figure->NormalMatchesFirstFace(true)) FlipFaces();
}

// Turns the object's faces and the engine mesh together. RebuildEngineMesh starts from the object,
// so turning the mesh alone would be undone by the next rebuild.
void TInfoFurnitureNode::FlipFaces()
{
    CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    if (!data) return;
    for (Obj &part : data->pData->parts)
        for (ObjFace &face : part.faces) face.Reverse();
    if (data->m_pMesh) data->m_pMesh->FlipFaces();
}
