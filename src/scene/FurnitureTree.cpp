/*
 * Keeps a scene's tree of objects and groups in step with what hangs on its nodes: engine meshes,
 * the controller's selection, the information tree, stored texture states and undo records.
 * Deletion goes through RemoveTopNodes, which makes the undo records first, lets listeners add
 * further nodes, and only then takes nodes out. Grouping and dissolving first make the controller
 * let go and ask listeners for leave, then adjust placements around the base class's change of
 * structure. Matrices are carried down from the top-level nodes, while boxes are gathered upwards
 * from the leaves. Undo of a group stores the children's identifiers and replays the same Group
 * and Ungroup that a command uses.
 */
#include "scene/FurnitureTree.h"

#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/Identified.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/ImageText.h"
#include "scene/NodeDeletionBar.h"
#include "scene/SceneMath.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

using InfoFurniture::TMemoryCursor;

namespace {
// Living trees in the order they were made, not owned: the constructor adds a tree and the
// destructor takes it out.
std::vector<CFurnitureTree *> gTrees;
// Set by a constructor only while it is null. When the current tree is destroyed no other living
// tree takes its place; the next one constructed does.
CFurnitureTree *gCurrentTree = nullptr;

// The root counts as containing itself, and the search goes depth first. The root must not be
// null.
bool Contains(CFurnitureNode *root, const CFurnitureNode *node)
{
    if (root == node) return true;
    if (root->IsChild()) return false;
    for (CFurnitureNode *child = root->GetChild(); child; child = child->GetNext())
        if (Contains(child, node)) return true;
    return false;
}

// Looks at top-level nodes alone, so a node inside a group gives false; an empty chain gives false
// too.
bool InTopChain(const CFurnitureNode *first, const CFurnitureNode *node)
{
    for (const CFurnitureNode *top = first; top; top = top->GetNext())
        if (top == node) return true;
    return false;
}

// The group whose child chain holds the node, searched below a chain.
CRootNode *FindParentIn(CFurnitureNode *first, const CFurnitureNode *node)
{
    // The nodes of the starting chain are never compared themselves, so a top-level node gives
    // null, just like a node that is not in the tree.
    for (CFurnitureNode *n = first; n; n = n->GetNext()) {
        if (n->IsChild()) continue;
        for (CFurnitureNode *child = n->GetChild(); child; child = child->GetNext())
            if (child == node) return static_cast<CRootNode *>(n);
        if (CRootNode *found = FindParentIn(n->GetChild(), node)) return found;
    }
    return nullptr;
}
}

CFurnitureTree::CFurnitureTree(ISceneEngine *engine) : m_uID(UndoRedo::NextIdentifier()), m_pEngine(engine)
{
    gTrees.push_back(this);
    if (!gCurrentTree) gCurrentTree = this;
    OnBeginMotion.Connect(this, &CFurnitureTree::BeginMotionHandler);
    OnEndMotion.Connect(this, &CFurnitureTree::EndMotionHandler);
}

// The order matters: DeleteAll runs while the tree can still be found by its identifier and the
// information tree is still attached, so listeners can look things up. TreeGoing follows once the
// nodes are gone.
CFurnitureTree::~CFurnitureTree()
{
    m_Edit.Animation.reset();  // its steps reach into this tree
    DeleteAll();
    gTrees.erase(std::remove(gTrees.begin(), gTrees.end(), this), gTrees.end());
    if (m_pInformation) m_pInformation->TreeGoing(*this);
    // Nobody may reach a destroyed tree through the process-wide pointer.
    if (gCurrentTree == this) gCurrentTree = nullptr;
    BeginDestruction();
}

CFurnitureTree *CFurnitureTree::Current() { return gCurrentTree; }

// Gives null once the tree is destroyed, so a holder of the identifier can find that out where a
// kept pointer would dangle.
CFurnitureTree *CFurnitureTree::FindTreeById(uint64_t id)
{
    for (CFurnitureTree *tree : gTrees)
        if (tree->m_uID == id) return tree;
    return nullptr;
}
const std::vector<CFurnitureTree *> &CFurnitureTree::Trees() { return gTrees; }

// Takes ownership. A second owner under the same name replaces the first in its place in the list,
// and the replaced one is destroyed at once.
Events::TLink CFurnitureTree::OwnChunk(std::string name, std::unique_ptr<ISceneChunkOwner> owner)
{
    // Taken before the move empties `owner`; the link needs the address to recognise its entry.
    ISceneChunkOwner *held = owner.get();
    const auto same = [&](const auto &entry) { return entry.first == name; };
    if (const auto it = std::find_if(m_ChunkOwners.begin(), m_ChunkOwners.end(), same); it != m_ChunkOwners.end())
        it->second = std::move(owner);
    else
        m_ChunkOwners.emplace_back(name, std::move(owner));
    // The link ends this owner only: a later owner of the name stays.
    return Events::TLink(
        [this, held] {
            // The address is only compared, never followed, so the link may outlive the owner it
            // stands for.
            std::erase_if(m_ChunkOwners, [held](const auto &entry) { return entry.second.get() == held; });
        },
        m_Alive);
}

// The tree keeps ownership: the pointer holds until the name is given a new owner or the owner's
// link ends.
ISceneChunkOwner *CFurnitureTree::ChunkOwner(std::string_view name) const
{
    for (const auto &[owned, owner] : m_ChunkOwners)
        if (owned == name) return owner.get();
    return nullptr;
}

void CFurnitureTree::BeginMotionHandler(CFurnitureTree *)
{
    if (m_pEngine) m_pEngine->BeginInteractiveMotion();
}
void CFurnitureTree::EndMotionHandler(CFurnitureTree *)
{
    if (m_pEngine) m_pEngine->EndInteractiveMotion();
}

// A mode that was never set reads as false, and asking does not add an entry.
bool CFurnitureTree::GetMode(int mode) const
{
    const auto it = m_Modes.find(mode);
    return it != m_Modes.end() && it->second;
}

// The node must still be whole here, as its description is read below. Any new member that
// remembers nodes needs its own line in this method.
bool CFurnitureTree::NodeDeleted(CFurnitureNode *node)
{
    // Forget the node everywhere this tree remembers nodes, so nothing dangles.
    m_NoMeshFlag8.erase(node);
    m_NoMeshNodes.erase(node);
    m_ReadList.erase(node);
    m_StoredStates.erase(std::remove_if(m_StoredStates.begin(), m_StoredStates.end(),
                                        [&](const TIVTextState &s) { return s.Node == node; }),
                         m_StoredStates.end());
    m_NodeArray.Remove(node);
    ForgetSelectionDesc(node);
    // The pick state must not keep the description or content of a node that goes.
    if (TPickState &pick = m_Pick; node->HasAbout() && pick.About == node->GetAbout()) {
        pick.About = nullptr;
        pick.Content = nullptr;
    }
    if (m_pPending == node) m_pPending = nullptr;
    if (m_pLastReadNode == node) m_pLastReadNode = nullptr;
    // Listeners come last, when the lists above no longer name the node; the result is what they
    // return.
    return OnNodeDeleted.Fire(this, node);
}

void CFurnitureTree::Copy(CHierarchyTree *source, bool share) { CHierarchyTree::Copy(source, share); }

// ---------------------------------------------------------------- stored states, flags

TEXTURESTATE CFurnitureTree::GetStoredTextState(CFurnitureNode *node, int32_t index) const
{
    // A pair that was never stored gives a default state, so a caller cannot tell it from a stored
    // default.
    for (const TIVTextState &s : m_StoredStates)
        if (s.Node == node && s.Index == index) return s.State;
    return TEXTURESTATE{};
}

// Keeps at most one entry for each pair of node and index, which lets the reader stop at its first
// match.
void CFurnitureTree::SetStoredTextState(CFurnitureNode *node, int32_t index, const TEXTURESTATE &state)
{
    for (TIVTextState &s : m_StoredStates)
        if (s.Node == node && s.Index == index) {
            s.State = state;
            return;
        }
    m_StoredStates.push_back({node, index, state});
}

// Works on the whole top-level object: naming one leaf also forgets the states of the other nodes
// in that object. The top is found by searching the tree, so the call has to come before the node
// is taken out.
void CFurnitureTree::ForgetStoredStates(CFurnitureNode *node)
{
    CFurnitureNode *top = GetTopLevelNode(node);
    const auto under = [&](CFurnitureNode *n) { return GetTopLevelNode(n) == top; };
    m_NoMeshNodes.remove_if(under);
    m_StoredStates.erase(std::remove_if(m_StoredStates.begin(), m_StoredStates.end(),
                                        [&](const TIVTextState &s) { return under(s.Node); }),
                         m_StoredStates.end());
}

// The mesh holds the flag when there is one; the map answers for leaves without a mesh.
bool CFurnitureTree::GetNodeFlag8(CFurnitureNode *leaf)
{
    CFurnitureBrush *data = leaf->GetData();
    if (data && data->m_pMesh) return data->m_pMesh->Flag8();
    // The first question about a leaf adds a false entry to the map, which is why this method is
    // not const. NodeDeleted removes the entry.
    return m_NoMeshFlag8[leaf];
}

void CFurnitureTree::SetNodeFlag8(CFurnitureNode *leaf, bool value)
{
    CFurnitureBrush *data = leaf->GetData();
    if (data && data->m_pMesh) data->m_pMesh->SetFlag8(value);
    else m_NoMeshFlag8[leaf] = value;
}

// ---------------------------------------------------------------- deleting

void CFurnitureTree::ReleaseMeshes(const std::vector<CFurnitureNode *> &nodes, const std::set<ISceneMesh *> &keep)
{
    // Gathered first and removed in one call: one removal at a time makes emptying a large
    // scene quadratic.
    std::vector<ISceneMesh *> removed;
    // A lambda cannot name itself, so it gets itself as the first argument in order to recurse
    // into groups.
    auto release = [&](auto &self, CFurnitureNode *node) -> void {
        if (node->IsChild()) {
            CFurnitureBrush *data = node->GetData();
            if (data && data->m_pMesh) {
                if (!keep.count(data->m_pMesh)) removed.push_back(data->m_pMesh);
                else data->m_pMesh->Realize(); // it outlives this leaf's object
                // The leaf lets go in both cases, kept or removed, so no leaf points at a mesh the
                // engine is about to destroy.
                data->m_pMesh = nullptr;
            }
            return;
        }
        for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext()) self(self, c);
    };
    for (CFurnitureNode *node : nodes) release(release, node);
    if (m_pEngine && !removed.empty()) m_pEngine->RemoveComplexMeshes(removed);
}

// Does nothing when no insertion is pending.
void CFurnitureTree::CancelPendingInsert()
{
    if (!m_pPending) return;
    if (m_pControler) m_pControler->Select(nullptr);
    CFurnitureNode *pending = m_pPending;
    // Cleared before the deletion, so that a listener who calls this again during it returns at
    // once.
    m_pPending = nullptr;
    DeleteNode(pending);
}

// Gives null for the key of a node inside a group, even though that node exists; RemoveTopNodes
// uses this to pass over such keys.
CFurnitureNode *CFurnitureTree::TopNodeByKey(int32_t key) const
{
    // A top-level node lies in no other's subtree, so the top chain alone answers, without
    // walking every earlier object (a dissolve deletes many boards).
    CFurnitureNode *top = m_pFirst;
    while (top && top->GetKey() != key) top = top->GetNext();
    return top;
}

// A null node or one inside a group is passed over silently.
void CFurnitureTree::DeleteNode(CFurnitureNode *node, bool recorded)
{
    // Only a top-level node is deleted.
    CFurnitureNode *top = m_pFirst;
    while (top && top != node) top = top->GetNext();
    if (!node || !top) return;
    // Only this description leaves the controller, so the rest of the selection stays in its
    // hands. It has to happen while the description still exists.
    if (m_pControler) m_pControler->RemoveFromSelection(node->GetAbout());
    RemoveTopNodes({node->GetKey()}, recorded);
}

// Works in three passes: undo steps for the named nodes, rounds in which listeners add more keys,
// then the removal itself. The undo steps made here cover the named nodes only, not those that
// listeners add.
void CFurnitureTree::RemoveTopNodes(const std::vector<int32_t> &keys, bool recorded)
{
    assert(!TNodeDeletionBar::Held() && "a destructor of a model object deletes scene nodes");
    // Every named node's undo step is made while all it depends on still stands.
    std::vector<int32_t> named;
    for (int32_t key : keys) {
        CFurnitureNode *node = TopNodeByKey(key);
        if (!node) continue;
        named.push_back(key);
        if (recorded) AddUndoNodeDestroyed(3, node, WholeNode);
        ForgetStoredStates(node);
    }
    TRemoval removal(named);
    // The listeners name what goes with the nodes, round by round, until nothing more comes.
    for (std::size_t told = 0; told < removal.Keys().size();) {
        // The round is a copy because listeners may lengthen the removal's key list while it is
        // being told. With key 5 named, the first round is {5}; if a listener adds 8 and 9, the
        // second round is {8, 9}, and the loop ends once a round adds nothing.
        const std::vector<int32_t> round(removal.Keys().begin() + static_cast<std::ptrdiff_t>(told), removal.Keys().end());
        told = removal.Keys().size();
        m_Notices.NodesRemoving.Fire(*this, round, removal);
    }
    for (int32_t key : removal.Keys())
        if (TopNodeByKey(key)) RemoveWithInfoAndMeshes(key);
    // By now the nodes are gone, so listeners get keys to compare with their own records, not
    // nodes to look up.
    m_Notices.NodesRemoved.Fire(*this, removal.Keys());
}

// The information tree is told while the node still stands, and the meshes go before the node
// because its leaves hold the pointers to them. The `true` marks a node that goes with its
// content; Ungroup passes false, as there the children stay.
void CFurnitureTree::RemoveWithInfoAndMeshes(int32_t key)
{
    // What went with an earlier node of the removal is no longer there.
    CFurnitureNode *node = FindNodeByKey(key);
    if (!node) return;
    if (m_pInformation) m_pInformation->NodeLeaving(*this, key, true);
    ReleaseMeshes({node});
    Remove(node, true);
}

// Keys are gathered before anything is removed, since a removal changes the selection that the
// index loop walks. The whole selection goes in one call, so listeners hear of it together.
void CFurnitureTree::DeleteSelected()
{
    if (m_pControler) m_pControler->Select(nullptr);
    std::vector<int32_t> keys;
    for (int i = 0; i < Count(); ++i)
        if (IsSelectedAt(i)) keys.push_back(GetNodeAt(i)->GetKey());
    RemoveTopNodes(keys, true);
}

// Makes no undo step of its own. Both notices are fired for an empty tree as well.
void CFurnitureTree::DeleteAll()
{
    m_Notices.TreeClearing.Fire(*this);
    if (m_pInformation) m_pInformation->TreeEmptying(*this);
    // The controller lets go of the selection while its objects still exist: letting go
    // writes the pending placement back into them.
    if (m_pControler) m_pControler->Select(nullptr);
    if (m_pFirst) {
        // Every node goes: the lists of read nodes are emptied once here, not searched per node.
        m_ReadList.clear();
        m_NoMeshNodes.clear();
        // A run's meshes go just before its nodes, in one call each run.
        ClearInRuns([this](const std::vector<CFurnitureNode *> &run) { ReleaseMeshes(run); });
    }
    m_Notices.TreeCleared.Fire(*this);
}

// ---------------------------------------------------------------- node geometry

CFurnitureNode *CFurnitureTree::GetTopLevelNode(CFurnitureNode *node) const
{
    // Null for a null node and for one that is not in this tree. At worst the whole tree is
    // walked, so callers that already know the top-level node should pass it on.
    if (!node) return nullptr;
    for (CFurnitureNode *top = m_pFirst; top; top = top->GetNext())
        if (Contains(top, node)) return top;
    return nullptr;
}

// `parent` is the world matrix of the group above and must be up to date; it is not looked up or
// recomputed here.
void CFurnitureTree::ApplyMatrix(CFurnitureNode *node, const D3DMATRIX *parent)
{
    // Without a parent the node stands in the top chain (its own top-level node): a walk of the
    // chain, not of every group below it, as a cabinet read moves its boards up one by one.
    NK_CHECK_TEXT(parent || InTopChain(m_pFirst, node), "gNode == pNode || pMatrix");
    ApplyMatrixFrom(node, parent);
}

void CFurnitureTree::ApplyMatrixFrom(CFurnitureNode *node, const D3DMATRIX *parent)
{
    CFurnitureAbout *about = node->GetAbout();
    about->UpdateMatrix();
    // While the controller holds a top-level node, the node's own matrix is relative to the
    // controller's common description, so that description's matrix takes the place of the parent.
    if (!parent && m_pControler && m_pControler->IsSelected(about) && m_pControler->Common())
        parent = &m_pControler->Common()->m_mLocal;
    // The node's own matrix comes first and the parent's second: with plain shifts, a leaf at x =
    // 100 in a group at x = 500 stands at 600 in the scene.
    if (parent) MultiplyMatrix(about->m_mWorld, about->m_mLocal, *parent);
    else about->m_mWorld = about->m_mLocal;
    if (node->IsChild()) {
        CFurnitureBrush *data = node->GetData();
        if (data && data->m_pMesh) data->m_pMesh->SetWorldMatrix(about->m_mWorld);
        return;
    }
    const D3DMATRIX world = about->m_mWorld;
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) ApplyMatrixFrom(child, &world);
}

int CFurnitureTree::ApplyAllMatrices()
{
    // These nodes are in the top chain by construction, so the check in ApplyMatrix is not needed.
    for (CFurnitureNode *node = m_pFirst; node; node = node->GetNext()) ApplyMatrixFrom(node, nullptr);
    return Count();
}

// A leaf's box comes from its engine mesh, or else from its first part; a group's box joins the
// children's boxes, each carried through the child's local matrix. The recursion therefore
// refreshes a child before its box is used.
void CFurnitureTree::UpdateNodeBounds(CFurnitureNode *node)
{
    CFurnitureAbout *about = node->GetAbout();
    if (node->IsChild()) {
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        CFurnitureBrush *data = node->GetData();
        if (data && data->m_pMesh) data->m_pMesh->GetMeshBounds(lo, hi);
        else if (data && !data->pData->parts.empty()) data->pData->parts.front().GetBounds(lo, hi);
        // A flagged leaf shrinks to the centre of its box: an extent of 0 to 600 becomes 300 to
        // 300. It then adds a point to its group's box instead of its full size.
        if (GetNodeFlag8(node)) lo = hi = D3DVECTOR{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        about->m_vMin = lo;
        about->m_vMax = hi;
        about->m_pFrame = nullptr;  // the frame drawing is rebuilt by the engine on its next frame
        if (m_pControler) m_pControler->RebuildBox();
        return;
    }
    // A node without an information node counts as visible (trees without an information tree).
    CFurnitureNode *first = node->GetChild();
    while (first && !IsNodeShown(first)) first = first->GetNext();
    // A group with no shown child keeps the box it had.
    if (!first) return;
    UpdateNodeBounds(first);
    CFurnitureAbout *firstAbout = first->GetAbout();
    // The box is carried through the local matrix, which may lag behind position and angles until
    // this call.
    firstAbout->UpdateMatrix();
    auto scratch = std::make_unique<CFurnitureAbout>();
    D3DVECTOR lo, hi;
    StartEmptyBox(lo, hi);
    firstAbout->AddCarriedBox(lo, hi);
    scratch->m_vMin = lo;
    scratch->m_vMax = hi;
    scratch->m_vPivot = {(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
    // Starts after the first shown child; the nodes passed over before it are hidden and add
    // nothing.
    for (CFurnitureNode *sibling = first->GetNext(); sibling; sibling = sibling->GetNext()) {
        UpdateNodeBounds(sibling);
        // A hidden sibling has its own box refreshed but does not widen the group's. Without an
        // engine each of these siblings counts, shown or not.
        if (!m_pEngine || IsNodeShown(sibling))
            scratch = CFurnitureAbout::Combine(*scratch, *sibling->GetAbout());
    }
    // Only the box and the validity flag are taken over; the group keeps its own pivot, placement,
    // colour and name.
    about->m_vMin = scratch->m_vMin;
    about->m_vMax = scratch->m_vMax;
    about->m_bWorldValid = scratch->m_bWorldValid;
    about->m_pFrame = nullptr;
}

bool CFurnitureTree::NameInUse(CFurnitureNode *node, const QString &text)
{
    if (node->GetAbout()->m_Product.name == text) return true;
    if (node->IsChild()) return false;
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
        if (NameInUse(child, text)) return true;
    return false;
}

namespace {
// The numbers k whose name base + k (three digits at least) some node of the chain or below it
// carries.
void CollectFreeNameNumbers(CFurnitureNode *first, const QString &base, std::unordered_set<int> &taken)
{
    for (CFurnitureNode *n = first; n; n = n->GetNext()) {
        const QString &name = n->GetAbout()->m_Product.name;
        if (name.size() >= base.size() + 3 && name.startsWith(base)) {
            bool ok = false;
            const QStringView digits = QStringView(name).mid(base.size());
            // For "Изделие012" the digits are "012" and k is 12, which spelled again gives "012",
            // so 12 is taken. A number too long for an int leaves `ok` false and is passed over.
            const int k = digits.toInt(&ok);
            // "Изделие0002" or "Изделие+12" is no candidate's name: only the exact spelling counts.
            if (ok && k > 0 && digits == QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))) taken.insert(k);
        }
        if (!n->IsChild()) CollectFreeNameNumbers(n->GetChild(), base, taken);
    }
}
}

QString CFurnitureTree::NextFreeName()
{
    // A name set beforehand serves once and is then emptied; it is not checked against the names
    // in the tree.
    if (!m_PendingGroupName.isEmpty()) return std::exchange(m_PendingGroupName, QString());
    const QString base = TranslateText(QStringLiteral("Изделие"));
    // One walk over the tree, then the first number no node carries.
    std::unordered_set<int> taken;
    CollectFreeNameNumbers(m_pFirst, base, taken);
    // Gaps are filled: with 001, 002 and 004 taken the result ends in 003. Past 999 the number
    // simply grows to four digits.
    int k = 1;
    while (taken.count(k)) ++k;
    return base + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
}

// With `wholeChain` the walk starts at the given node and goes on through its chain; without it,
// only the node itself or the content of that group is coloured.
void CFurnitureTree::ColourLeaves(CFurnitureNode *first, const D3DVECTOR &colour, bool wholeChain)
{
    if (!m_pEngine || !first) return;
    if (!wholeChain) {
        // A lone leaf is coloured directly, because a walk starting at it would go on to its
        // siblings.
        if (first->IsChild()) {
            if (CFurnitureBrush *data = first->GetData(); data && data->m_pMesh)
                m_pEngine->SetMeshColour(data->m_pMesh, colour.x, colour.y, colour.z);
            return;
        }
        first = first->GetChild();
    }
    for (CFurnitureIterator it(first); !it.Done(); it.Next())
        if (CFurnitureBrush *data = it.GetBrush(); data && data->m_pMesh)
            m_pEngine->SetMeshColour(data->m_pMesh, colour.x, colour.y, colour.z);
}

// Calling it twice restores the former state. Groups only pass the call on; the flag and the
// geometry change on the leaves.
void FlipEngineNodeFaces(CFurnitureTree *, CFurnitureNode *node)
{
    if (!node) return;
    if (!node->IsChild()) {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) FlipEngineNodeFaces(nullptr, child);
        return;
    }
    // Toggled, not set, so the flag tells whether the leaf has been turned an odd number of times.
    node->GetAbout()->m_bKind ^= CFurnitureAbout::KindFlipped;
    CFurnitureBrush *data = node->GetData();
    if (!data) return;
    if (data->m_pMesh) data->m_pMesh->FlipFaces();
    // The stored parts are turned along with the mesh, so that a mesh built from them later agrees
    // with the one shown now.
    for (Obj &part : data->pData->parts) {
        for (ObjFace &f : part.faces) f.Reverse();
        for (ObjVertex &v : part.vertices) {
            v.nx = -v.nx;
            v.ny = -v.ny;
            v.nz = -v.nz;
        }
    }
}

// ---------------------------------------------------------------- grouping

CRootNode *CFurnitureTree::Group()
{
    // Letting go writes the pending placement back into the objects, so the group's box below is
    // measured from their final positions.
    if (m_pControler) m_pControler->Select(nullptr);
    // True from a listener means refusal. At this point the tree's structure has not changed.
    if (m_Notices.MayGroup.Fire(*this)) return nullptr;
    OnBeforeGroup.Fire(this);
    CRootNode *group = CHierarchyTree::Group();
    if (!group) return nullptr;
    ClearSelectionDesc();  // the base grouping empties the selection list
    UpdateNodeBounds(group);
    CFurnitureAbout *about = group->GetAbout();
    about->m_bKind &= static_cast<uint8_t>(~CFurnitureAbout::KindFlipped);
    about->m_mRotation = IdentityMatrix();
    // The pivot is the middle of the box's bottom: a box of 0..600 by 0..720 by 0..300 gives (300,
    // 0, 150).
    about->m_vPivot = {(about->m_vMin.x + about->m_vMax.x) / 2, about->m_vMin.y,
                       (about->m_vMin.z + about->m_vMax.z) / 2};
    // The group starts without shift, turn or scale, since the children's own matrices already
    // place them in the scene; any other start would move them.
    about->m_vPosition = about->m_vAngles = D3DVECTOR{};
    about->m_vScale = {1, 1, 1};
    about->UpdateMatrix();
    ApplyMatrix(group, nullptr);
    for (CFurnitureNode *child = group->GetChild(); child; child = child->GetNext()) {
        child->GetAbout()->m_fSpread = 0;
        // Only leaves directly in the group are bound to it; those inside a nested group stay
        // bound as they were.
        if (m_pEngine && child->IsChild())
            if (CFurnitureBrush *data = child->GetData(); data && data->m_pMesh)
                m_pEngine->RebindComplexMesh(data->m_pMesh, group);
    }
    ColourLeaves(group, about->m_vColour, false);
    about->m_Product.name = NextFreeName();
    if (m_pInformation) m_pInformation->NodeArrived(*this, group->GetKey());
    // Options 3 select the group form in Memory: the children's identifiers followed by those of
    // the group and its description. Undo then dissolves the group and leaves its children
    // standing.
    AddUndoNodeCreated(4, group, 3);
    if (group->GetInfoNode() && m_pInformation) m_pInformation->NodeRegrouped(group->GetInfoNode());
    OnGroup.Fire(this, group);
    return group;
}

void CFurnitureTree::Ungroup()
{
    if (m_pControler) m_pControler->Select(nullptr);
    if (m_Notices.MayUngroup.Fire(*this)) return;
    std::vector<CRootNode *> groups;
    // Single leaves in the selection have nothing to dissolve and are passed over.
    for (CFurnitureNode *node : Selection())
        if (!node->IsChild()) groups.push_back(static_cast<CRootNode *>(node));
    // Every group is checked before any changes, so a refusal leaves the tree untouched.
    for (CRootNode *group : groups) {
        // An article marks an object from the catalogue, which must stay whole.
        if (!group->GetAbout()->m_Product.article.isEmpty()) {
            TellUser(TranslateText(QStringLiteral("Невозможно разгруппировать объект каталога")));
            return;
        }
    }
    OnBeforeUngroup.Fire(this);
    m_Notices.GroupsDissolving.Fire(*this);
    for (CRootNode *group : groups) {
        // Made while the children still hang on the group, since the group form of the record
        // lists their identifiers.
        AddUndoNodeDestroyed(5, group, 5);
        if (m_pInformation) m_pInformation->NodeLeaving(*this, group->GetKey(), false);
        CFurnitureAbout *groupAbout = group->GetAbout();
        groupAbout->UpdateMatrix();
        const D3DMATRIX m = groupAbout->m_mLocal;
        for (CFurnitureNode *child = group->GetChild(); child; child = child->GetNext()) {
            CFurnitureAbout *about = child->GetAbout();
            about->UpdateMatrix();
            // The child takes over the group's placement and so stays where it was: a child at x =
            // 100 in a group shifted by 500 ends at 600.
            ApplyMatrixToAbout(m, about);
            about->UpdateMatrix();
            // The leaves were shown in the group's colour; each child now gets its own back.
            ColourLeaves(child, about->m_vColour, false);
            if (child->GetInfoNode() && m_pInformation) m_pInformation->NodeRegrouped(child->GetInfoNode());
        }
    }
    // The base class dissolves the selected groups, so the loop above must be done with their
    // child chains by now.
    CHierarchyTree::Ungroup();
    ClearSelectionDesc();
    OnUngroup.Fire(this);
}

CRootNode *CFurnitureTree::GetParent(CFurnitureNode *node) const { return FindParentIn(m_pFirst, node); }

// Moves a node to another group, or to the top chain when `newParent` is null, without moving it
// in the scene. The conditions are checked before the first event and the first change.
void CFurnitureTree::SetParent(CFurnitureNode *node, CRootNode *newParent, CRootNode *likelyParent)
{
    NK_CHECK_TEXT(node != nullptr, "pNode");
    NK_CHECK_TEXT(node != newParent, "pNode!= pNewGroup");
    NK_CHECK_TEXT(!newParent || !newParent->IsChild(), "!pNewGroup->IsChild()");
    const auto holds = [node](CRootNode *group) {
        for (CFurnitureNode *child = group->GetChild(); child; child = child->GetNext())
            if (child == node) return true;
        return false;
    };
    // The likely parent is only a hint that saves a search of the tree: it is used after its
    // children have been checked, and a wrong one costs no more than that search.
    CRootNode *oldParent = likelyParent && !likelyParent->IsChild() && holds(likelyParent) ? likelyParent : GetParent(node);
    if (oldParent == newParent) return;
    // A group keeps at least one child, and a node cannot move into its own subtree.
    NK_CHECK_TEXT(!oldParent || oldParent->GetChild() != node || node->GetNext(), "m_pRoot");
    NK_CHECK_TEXT(!newParent || !Contains(node, newParent), "pNode!= pNewGroup");
    OnBeforeSetParent.Fire(this, node, oldParent, newParent);
    // The scene position is read before the node is detached; it is what the move has to preserve.
    D3DMATRIX w = node->GetAbout()->m_mWorld;
    if (oldParent) oldParent->RemoveChild(node);
    else Remove(node, false);
    if (newParent) {
        newParent->AddChild(node);
        D3DMATRIX inverse;
        // Turns the scene position into one relative to the new group: a node at x = 600 under a
        // group at 500 gets 100. If the group's matrix has no inverse, the scene matrix is used as
        // it is.
        if (InvertMatrix(inverse, newParent->GetAbout()->m_mWorld) == S_OK) MultiplyMatrix(w, w, inverse);
    } else {
        AddNode(node);
    }
    SetNodeMatrix(node, w);
    CFurnitureNode *top = GetTopLevelNode(node);
    NK_CHECK_TEXT(top != nullptr, "gParent");
    ApplyMatrix(top, nullptr);
    ColourLeaves(node, top->GetAbout()->m_vColour, true);
    OnSetParent.Fire(this, node, oldParent, newParent);
}

void CFurnitureTree::SetNodeMatrix(CFurnitureNode *node, const D3DMATRIX &matrix)
{
    SetNodeMatrix(node, matrix, GetTopLevelNode(node));
}

// `top` is the node's top-level object, passed in to spare the search. With a null `top` the world
// matrices are not refreshed.
void CFurnitureTree::SetNodeMatrix(CFurnitureNode *node, const D3DMATRIX &matrix, CFurnitureNode *top)
{
    CFurnitureAbout *about = node->GetAbout();
    const bool controlled = m_pControler && m_pControler->IsSelected(about);
    // A selected node's matrix is relative to the controller's common description, so the node is
    // released first, takes the new matrix by itself and is handed back at the end.
    if (controlled) m_pControler->RemoveFromSelection(about);
    about->UpdateMatrix();
    // The mask 0x1f covers position, angles, pivot, scale and rotation. The record has to be made
    // before the matrix is overwritten below.
    AddUndoAboutChange(2, about, 0x1f);
    bool validOld, validNew;
    const bool rightOld = IsRightHanded(about->m_mLocal, validOld);
    const bool rightNew = IsRightHanded(matrix, validNew);
    // A change of handedness, such as a scale of -1 on one axis, turns the faces inside out, so
    // they are reversed below. If either matrix gives no valid answer, nothing is flipped.
    const bool mirrored = validOld && validNew && rightOld != rightNew;
    about->m_mLocal = matrix;
    // The identity moves nothing; the call brings position, angles and scale into line with the
    // new matrix. Without it UpdateMatrix would rebuild the matrix from the old values.
    ApplyMatrixToAbout(IdentityMatrix(), about);
    about->UpdateMatrix();
    if (top) ApplyMatrixFrom(top, nullptr);
    if (mirrored) ::FlipEngineNodeFaces(this, node);
    if (controlled) m_pControler->AddToSelection(about);
}

// ---------------------------------------------------------------- undo

bool CFurnitureTree::AddUndoAboutChange(uint32_t kind, CFurnitureAbout *about, uint32_t mask)
{
    // Asked first, so that no snapshot is built for a kind that is switched off; false tells the
    // caller that nothing was recorded.
    if (!UndoRedo::IsKindEnabled(kind)) return false;
    return UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<CFurnitureAbout>>(kind, about, mask));
}

bool CFurnitureTree::AddUndoNodeCreated(uint32_t kind, CFurnitureNode *node, uint32_t options)
{
    if (!UndoRedo::IsKindEnabled(kind)) return false;
    return UndoRedo::AddRecord(
        std::make_unique<UndoRedo::TPUndoRedoIDCreate<CFurnitureTree, CFurnitureNode>>(kind, this, node, options));
}

bool CFurnitureTree::AddUndoNodeDestroyed(uint32_t kind, CFurnitureNode *node, uint32_t options)
{
    if (!UndoRedo::IsKindEnabled(kind)) return false;
    return UndoRedo::AddRecord(
        std::make_unique<UndoRedo::TPUndoRedoIDDestroy<CFurnitureTree, CFurnitureNode>>(kind, this, node, options));
}

namespace {
// True when bit 1 comes with bit 2 or bit 4: 3 is what Group records and 5 what Ungroup records.
// With 1 alone, Memory handles just the identifiers.
bool GroupOptions(uint32_t options) { return (options & 3) == 3 || (options & 5) == 5; }
}

// Counts, writes or reads according to `mode` and returns the number of bytes. The order is fixed:
// the group's children first, then the identifiers, because reading the children creates the group
// that the identifiers are given to.
uint32_t CFurnitureTree::Memory(CFurnitureNode *node, TMemoryCursor *cursor, int mode, uint32_t options)
{
    // A node brought back by undo takes its own key again: the walls, the rooms, the openings
    // and the seated products name their nodes by key.
    if (options == WholeNode) return MemoryNode(node, cursor, mode, mode == InfoFurniture::MEMORY_READ ? KeepFreeKeys : 0x113, 0);
    uint32_t count = 0;
    if (GroupOptions(options)) count += MemoryGroup(node, cursor, mode, options);
    if (options & 1) {
        uint64_t nodeId = node ? node->ID() : 0;
        uint64_t aboutId = node ? node->GetAbout()->ID() : 0;
        count += InfoFurniture::MemoryValue(cursor, nodeId, mode);
        count += InfoFurniture::MemoryValue(cursor, aboutId, mode);
        if (mode == InfoFurniture::MEMORY_READ) {
            NK_CHECK_TEXT(node != nullptr, "pNode");
            // The recreated node gets its former identifiers back, so that other undo records,
            // which name objects by identifier, still find it.
            node->SetID(nodeId);
            node->GetAbout()->SetID(aboutId);
        }
    }
    return count;
}

// The layout is an int32 count and a 64-bit identifier for each child: three children take 4 + 24
// = 28 bytes. Reading selects those children, groups them and hands the new group back through
// `node`.
uint32_t CFurnitureTree::MemoryGroup(CFurnitureNode *&node, TMemoryCursor *cursor, int mode, uint32_t)
{
    std::vector<uint64_t> ids;
    // Group gathers what is selected, so a leftover selection would end up in the restored group.
    if (mode == InfoFurniture::MEMORY_READ) DeselectAll();
    else
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) ids.push_back(child->ID());
    int32_t count = static_cast<int32_t>(ids.size());
    uint32_t bytes = InfoFurniture::MemoryValue(cursor, count, mode);
    if (mode == InfoFurniture::MEMORY_READ) {
        // Checked before the resize, so a damaged count cannot ask for a huge allocation: a count
        // of 3 needs at least 24 bytes left. The negative case is tested first because the cast
        // would turn it into a large number.
        if (count < 0 || uint64_t(count) * 8 > cursor->Remaining()) SceneImage::ThrowDamaged("group child count");
        ids.resize(static_cast<std::size_t>(count));
    }
    for (uint64_t &id : ids) {
        bytes += InfoFurniture::MemoryValue(cursor, id, mode);
        if (mode == InfoFurniture::MEMORY_READ)
            if (CFurnitureNode *child = CFurnitureNode::FindNodeById(id)) Select(child);
    }
    if (mode == InfoFurniture::MEMORY_READ) {
        node = Group();
        if (!node) {
            // Group can fail, for instance when a listener refuses. Later undo steps may build on
            // this group, so the whole list is dropped.
            UndoRedo::ClearUndo();
            NK_CHECK_TEXT(false, "pNode");
        }
    }
    return bytes;
}

void CFurnitureTree::DestroyForUndo(CFurnitureNode *node, uint32_t options)
{
    // Read now, because the node may no longer exist when the check at the end needs it.
    const int32_t key = node->GetKey();
    if (options == WholeNode || !GroupOptions(options)) {
        DeleteNode(node);
    } else {
        // Undoing a grouping dissolves the group and keeps its children. Only this node may be
        // selected, or Ungroup would dissolve other groups with it.
        DeselectAll();
        Select(node);
        Ungroup();
    }
    // Catches a refusal as well: both DeleteNode and Ungroup can return without having removed the
    // node.
    NK_CHECK_TEXT(FindNodeByKey(key) == nullptr, "!pNode");
}

// ---------------------------------------------------------------- selection description

void CFurnitureTree::Select(CFurnitureNode *node)
{
    if (!node) return;
    TPickState &pick = m_Pick;
    // Only a leaf replaces the picked content; selecting a group keeps the leaf picked before, and
    // that part is then noted under the group.
    if (node->IsChild()) {
        pick.Content = node->GetData();
        pick.About = node->GetAbout();
    }
    // The index is the list's size before the push, which is where the new entry lands. Selecting
    // a node again finds its entry and adds to it.
    const auto [at, added] = m_SelectionDescAt.try_emplace(node, m_SelectionDesc.size());
    if (added) m_SelectionDesc.push_back({node, {}});
    const auto entry = m_SelectionDesc.begin() + std::ptrdiff_t(at->second);
    _MESH *part = nullptr;
    for (_MESH &m : entry->Parts)
        if (m.Content == pick.Content && m.About == pick.About) part = &m;  // the last match counts
    if (!part) {
        entry->Parts.push_back({pick.Content, pick.About, {}, {}});
        part = &entry->Parts.back();
    }
    if (pick.PendingElements) {
        std::vector<int32_t> &list = pick.ElementKind == 0 ? part->Vertices : part->Faces;
        // Elements already noted are passed over: a list of {4, 7} with pending {7, 9} becomes {4,
        // 7, 9}.
        for (int32_t e : *pick.PendingElements)
            if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
    }
    // Pending elements count for one selection only; left in place, they would be added to the
    // next selected node too.
    pick.PendingElements.reset();
    CHierarchyTree::Select(node);
}

void CFurnitureTree::Deselect(CFurnitureNode *node)
{
    ForgetSelectionDesc(node);
    CHierarchyTree::Deselect(node);
}

// Keeps the list and its index map in step; a node without an entry is passed over.
void CFurnitureTree::ForgetSelectionDesc(CFurnitureNode *node)
{
    const auto at = m_SelectionDescAt.find(node);
    if (at == m_SelectionDescAt.end()) return;
    const std::size_t index = at->second;
    m_SelectionDescAt.erase(at);
    m_SelectionDesc.erase(m_SelectionDesc.begin() + std::ptrdiff_t(index));
    // Entries behind the gap move up by one and their indexes follow: removing index 1 of four
    // renumbers 2 and 3 to 1 and 2.
    for (std::size_t i = index; i < m_SelectionDesc.size(); ++i) m_SelectionDescAt[m_SelectionDesc[i].Node] = i;
}

// Both are emptied together, since a leftover index would make Select reach past the end of the
// list. The base class's selection is not touched here.
void CFurnitureTree::ClearSelectionDesc()
{
    m_SelectionDesc.clear();
    m_SelectionDescAt.clear();
}

void CFurnitureTree::DeselectAll()
{
    ClearSelectionDesc();
    CHierarchyTree::DeselectAll();
    if (m_pEngine) m_pEngine->ClearHighlight();
}
