#include "scene/HierarchyTree.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {
// Keys of the live nodes (a key may be borne twice after SetKey) and the key counter.
// One table without a heap block per key: every node takes and drops its key, and a scene of
// thousands of nodes is made and emptied at once.
QHash<int32_t, int> &KeyUse()
{
    static QHash<int32_t, int> use;
    return use;
}
int32_t gKeyCounter = 1;

void TakeKey(int32_t key) { ++KeyUse()[key]; }
void DropKey(int32_t key)
{
    auto &use = KeyUse();
    const auto it = use.find(key);
    if (it != use.end() && --it.value() == 0) use.erase(it);
}
}

// ---------------------------------------------------------------- nodes

CFurnitureNode::CFurnitureNode(CFurnitureNode *next) : m_pNext(next)
{
    int32_t key;
    do key = gKeyCounter++;
    while (KeyInUse(key));
    m_iKey = key;
    TakeKey(key);
}

CFurnitureNode::~CFurnitureNode()
{
    m_pAbout.reset();
    DropKey(m_iKey);
}

void CFurnitureNode::AddChild(CFurnitureNode *) { NK_CHECK_TEXT(false, "false"); }
int CFurnitureNode::RemoveChild(CFurnitureNode *)
{
    NK_CHECK_TEXT(false, "false");
    return 0;
}

CFurnitureAbout *CFurnitureNode::GetAbout()
{
    if (!m_pAbout) UpdateAbout();
    return m_pAbout.get();
}

void CFurnitureNode::SetKey(int32_t key)
{
    DropKey(m_iKey);
    m_iKey = key;
    TakeKey(key);
}

bool CFurnitureNode::KeyInUse(int32_t key) { return KeyUse().contains(key); }

namespace {
CFurnitureNode *FindInChain(CFurnitureNode *first, int32_t key)
{
    for (CFurnitureNode *node = first; node; node = node->GetNext()) {
        if (node->GetKey() == key) return node;
        if (!node->IsChild())
            if (CFurnitureNode *found = FindInChain(node->GetChild(), key)) return found;
    }
    return nullptr;
}
}

CFurnitureNode *CFurnitureNode::FindByKey(CFurnitureNode *first, int32_t key)
{
    // A key no live node bears is in no chain: the walk is spared (bound points of a tree
    // rebuilt with fresh keys ask for many such).
    if (!KeyInUse(key)) return nullptr;
    return FindInChain(first, key);
}

void CRootNode::UpdateAbout()
{
    NK_CHECK_TEXT(m_pRoot != nullptr, "0 != m_pRoot");
    auto combined = std::make_unique<CFurnitureAbout>(*m_pRoot->GetAbout());
    for (CFurnitureNode *child = m_pRoot->GetNext(); child; child = child->GetNext())
        combined = CFurnitureAbout::Combine(*combined, *child->GetAbout());
    if (!HasAbout()) SetAbout(new CFurnitureAbout());
    *GetAbout() = *combined;
}

CRootNode::~CRootNode()
{
    CFurnitureNode *child = std::exchange(m_pRoot, nullptr);
    while (child) {
        CFurnitureNode *next = child->GetNext();
        delete child;
        child = next;
    }
}

int CRootNode::CountLeaves()
{
    int count = 0;
    for (CFurnitureNode *child = m_pRoot; child; child = child->GetNext()) count += child->CountLeaves();
    return count;
}

void CRootNode::AddChild(CFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "0 != pNode");
    node->SetNext(m_pRoot);
    m_pRoot = node;
}

int CRootNode::RemoveChild(CFurnitureNode *node)
{
    if (node == m_pRoot) {
        // A group must keep a child: an empty group breaks its description and every walk.
        NK_CHECK_TEXT(node->GetNext() != nullptr, "m_pRoot");
        m_pRoot = node->GetNext();
        node->SetNext(nullptr);
        return 0;
    }
    CFurnitureNode *before = m_pRoot;
    while (before && before->GetNext() != node) before = before->GetNext();
    NK_CHECK_TEXT(before != nullptr && node != nullptr, "bFind");
    before->SetNext(node->GetNext());
    node->SetNext(nullptr);
    return 0;
}

void CDataNode::UpdateAbout()
{
    if (!HasAbout()) SetAbout(new CFurnitureAbout());
    if (m_pData) m_pData->UpdateAbout(*GetAbout());
}

// ---------------------------------------------------------------- tree

CHierarchyTree::~CHierarchyTree()
{
    // A derived tree clears itself first; what is left no longer reports to it.
    m_bDestroying = true;
    CHierarchyTree::Clear();
}

CFurnitureNode *CHierarchyTree::GetNodeAt(int index)
{
    if (index < 0 || index >= m_iCount) return nullptr;
    if (index == m_iCachedIndex) return m_pCached;
    CFurnitureNode *node = m_pFirst;
    int steps = index;
    if (m_iCachedIndex != -1 && m_iCachedIndex < index) {
        node = m_pCached;
        steps = index - m_iCachedIndex;
    }
    while (steps-- > 0) {
        NK_CHECK_TEXT(node != nullptr, "0 != pTemp");
        node = node->GetNext();
    }
    NK_CHECK_TEXT(node != nullptr, "0 != pTemp");
    m_pCached = node;
    m_iCachedIndex = index;
    return node;
}

bool CHierarchyTree::IsSelected(const CFurnitureNode *node) const
{
    return node && m_Selected.count(node) != 0;
}

bool CHierarchyTree::IsSelectedAt(int index) { return IsSelected(GetNodeAt(index)); }

CDataNode *CHierarchyTree::AddData(CFurnitureBrush *data)
{
    NK_CHECK_TEXT(data != nullptr, "0 != pData");
    auto *node = new CDataNode(data);
    node->SetNext(m_pFirst);
    m_pFirst = node;
    ++m_iCount;
    if (m_iCachedIndex != -1) ++m_iCachedIndex;
    return node;
}

void CHierarchyTree::AddNode(CFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "0 != pNewNode");
    node->SetNext(m_pFirst);
    m_pFirst = node;
    ++m_iCount;
    if (m_iCachedIndex != -1) ++m_iCachedIndex;
}

bool CHierarchyTree::Unlink(CFurnitureNode *node)
{
    if (m_pFirst == node) {
        m_pFirst = node->GetNext();
        node->SetNext(nullptr);
        return true;
    }
    for (CFurnitureNode *before = m_pFirst; before; before = before->GetNext()) {
        if (before->GetNext() == node) {
            before->SetNext(node->GetNext());
            node->SetNext(nullptr);
            return true;
        }
    }
    return false;
}

void CHierarchyTree::UnlinkSelected()
{
    // One walk of the chain, ending at the last selected node: newly selected parts stand at the
    // front, and unlinking them one by one walked the chain once for each.
    std::size_t left = m_Selection.size();
    CFurnitureNode *before = nullptr;
    for (CFurnitureNode *node = m_pFirst; node && left > 0;) {
        CFurnitureNode *next = node->GetNext();
        if (m_Selected.count(node)) {
            if (before) before->SetNext(next);
            else m_pFirst = next;
            node->SetNext(nullptr);
            --left;
        } else {
            before = node;
        }
        node = next;
    }
}

void CHierarchyTree::MoveBefore(CFurnitureNode *node, CFurnitureNode *place)
{
    if (!node || !place || node == place || !Unlink(node)) return;
    CFurnitureNode *before = nullptr;
    if (m_pFirst != place) {
        before = m_pFirst;
        while (before && before->GetNext() != place) before = before->GetNext();
    }
    // Without `place` at the top level the node goes to the front.
    if (before) {
        node->SetNext(place);
        before->SetNext(node);
    } else {
        node->SetNext(m_pFirst);
        m_pFirst = node;
    }
    ResetCache();
}

void CHierarchyTree::DeleteSubtree(CFurnitureNode *node)
{
    if (!node->IsChild()) {
        CFurnitureNode *child = std::exchange(static_cast<CRootNode *>(node)->m_pRoot, nullptr);
        while (child) {
            CFurnitureNode *next = child->GetNext();
            DeleteSubtree(child);
            child = next;
        }
    }
    // The derived tree is gone while the base destructor clears what is left.
    if (!m_bDestroying) NodeDeleted(node);
    delete node;
}

void CHierarchyTree::Remove(CFurnitureNode *node, bool destroy)
{
    NK_CHECK_TEXT(node != nullptr, "0 != pNode");
    const bool found = Unlink(node);
    Deselect(node);
    if (destroy && found) DeleteSubtree(node);
    ResetCache();
    if (found) --m_iCount;  // only a node that stood in the chain changes the count
    NK_CHECK_TEXT(m_iCount >= 0, "m_iCount >=0");
}

void CHierarchyTree::RemoveAt(int index)
{
    if (CFurnitureNode *node = GetNodeAt(index)) Remove(node, true);
}

int CHierarchyTree::Clear() { return ClearInRuns({}); }

int CHierarchyTree::ClearInRuns(const TRunHook &beforeRun)
{
    // Small enough that a run of small objects stays in a core's own cache between the hook and
    // the deletion; a large scene cleared in one sweep per step fetched every object from
    // memory once for each.
    constexpr int RunLeaves = 64;
    DeselectAll();
    CFurnitureNode *node = std::exchange(m_pFirst, nullptr);
    std::vector<CFurnitureNode *> run;
    while (node) {
        run.clear();
        for (int leaves = 0; node && leaves < RunLeaves; node = node->GetNext()) {
            run.push_back(node);
            leaves += beforeRun ? node->CountLeaves() : RunLeaves;
        }
        if (beforeRun) beforeRun(run);
        for (CFurnitureNode *n : run) DeleteSubtree(n);
    }
    m_iCount = 0;
    ResetCache();
    return 0;
}

void CHierarchyTree::Select(CFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "0 != pNode");
    if (IsSelected(node)) return;
    for (CFurnitureNode *n = m_pFirst; n; n = n->GetNext())
        if (n == node) {
            m_Selection.push_back(node);
            m_Selected.insert(node);
            return;
        }
}

void CHierarchyTree::SelectAt(int index)
{
    if (CFurnitureNode *node = GetNodeAt(index)) Select(node);
}

void CHierarchyTree::Deselect(CFurnitureNode *node)
{
    if (!node || m_Selected.erase(node) == 0) return;
    // The newest are the likeliest to go.
    const auto it = std::find(m_Selection.rbegin(), m_Selection.rend(), node);
    m_Selection.erase(std::next(it).base());
}

void CHierarchyTree::DeselectAt(int index)
{
    if (CFurnitureNode *node = GetNodeAt(index)) Deselect(node);
}

void CHierarchyTree::DeselectAll()
{
    m_Selection.clear();
    m_Selected.clear();
}

CRootNode *CHierarchyTree::Group()
{
    if (m_Selection.empty()) return nullptr;
    auto *group = new CRootNode(m_pFirst);
    UnlinkSelected();
    // Newest first: putting each at the front leaves the first selected first.
    for (CFurnitureNode *node : Selection()) {
        group->AddChild(node);
        --m_iCount;
    }
    DeselectAll();
    ResetCache();
    ++m_iCount;
    NK_CHECK_TEXT(m_iCount >= 0, "m_iCount >=0");
    group->SetNext(m_pFirst);
    m_pFirst = group;
    return group;
}

void CHierarchyTree::Ungroup()
{
    std::vector<CRootNode *> groups;
    for (CFurnitureNode *node : Selection())
        if (!node->IsChild()) groups.push_back(static_cast<CRootNode *>(node));
    DeselectAll();
    if (groups.empty()) return;
    for (CRootNode *group : groups) Unlink(group);
    // Join the children chains, newest selection first, and append them to the top level.
    CFurnitureNode *joined = nullptr;
    CFurnitureNode *joinedLast = nullptr;
    for (CRootNode *group : groups) {
        CFurnitureNode *children = std::exchange(group->m_pRoot, nullptr);
        DeleteSubtree(group);
        if (!children) continue;
        if (joinedLast) joinedLast->SetNext(children);
        else joined = children;
        joinedLast = children;
        while (joinedLast->GetNext()) joinedLast = joinedLast->GetNext();
    }
    if (!m_pFirst) m_pFirst = joined;
    else {
        CFurnitureNode *last = m_pFirst;
        while (last->GetNext()) last = last->GetNext();
        last->SetNext(joined);
    }
    ResetCache();
    m_iCount = 0;
    for (CFurnitureNode *n = m_pFirst; n; n = n->GetNext()) ++m_iCount;
}

void CHierarchyTree::DetachData()
{
    for (CFurnitureIterator it(m_pFirst); !it.Done(); it.Next()) it.GetNode()->SetData(nullptr);
}

CFurnitureNode *CHierarchyTree::CopyChain(CFurnitureNode *source, bool share)
{
    CFurnitureNode *first = nullptr;
    CFurnitureNode *last = nullptr;
    for (CFurnitureNode *s = source; s; s = s->GetNext()) {
        CFurnitureNode *copy;
        if (s->IsChild()) {
            CFurnitureBrush *data = s->GetData();
            copy = new CDataNode(share ? data : (data ? new CFurnitureBrush(*data) : nullptr));
        } else {
            auto *group = new CRootNode(nullptr);
            group->m_pRoot = CopyChain(s->GetChild(), share);
            copy = group;
        }
        copy->SetAbout(new CFurnitureAbout(*s->GetAbout()));
        copy->SetKey(s->GetKey());
        if (last) last->SetNext(copy);
        else first = copy;
        last = copy;
    }
    return first;
}

void CHierarchyTree::Copy(CHierarchyTree *source, bool share)
{
    DetachData();
    Clear();
    m_pFirst = CopyChain(source->m_pFirst, share);
    m_iCount = source->m_iCount;
    ResetCache();
}

// ---------------------------------------------------------------- iterator

CFurnitureIterator::CFurnitureIterator(CFurnitureNode *start) : m_pCurrent(start), m_pStart(start) { Descend(); }

// Stands on the first leaf from the current node on; empty groups have no leaf and are passed.
void CFurnitureIterator::Descend()
{
    while (m_pCurrent && !m_pCurrent->IsChild()) {
        m_pNested = std::make_unique<CFurnitureIterator>(m_pCurrent->GetChild());
        if (!m_pNested->Done()) return;
        m_pNested.reset();
        m_pCurrent = m_pCurrent->GetNext();
    }
}

void CFurnitureIterator::Next()
{
    if (m_pNested) {
        m_pNested->Next();
        if (!m_pNested->Done()) return;
        m_pNested.reset();
    }
    if (!m_pCurrent) return;
    m_pCurrent = m_pCurrent->GetNext();
    Descend();
}

CFurnitureNode *CFurnitureIterator::GetNode() const { return m_pNested ? m_pNested->GetNode() : m_pCurrent; }

void CFurnitureIterator::Reset()
{
    m_pNested.reset();
    m_pCurrent = m_pStart;
    Descend();
}

int CFurnitureIterator::Count()
{
    CFurnitureIterator walk(m_pStart);
    int count = 0;
    for (; !walk.Done(); walk.Next()) ++count;
    return count;
}

CFurnitureBrush *CFurnitureIterator::GetBrush() const
{
    CFurnitureNode *node = GetNode();
    return node ? node->GetData() : nullptr;
}

// ---------------------------------------------------------------- catalogue attributes

void PushDownAttributes(CFurnitureNode *node)
{
    if (!node || node->IsChild()) return;
    CFurnitureIterator first(node->GetChild());
    if (!first.Done()) {
        SizeFr &groupSizes = node->GetAbout()->Item().sizes;
        SizeFr &leafSizes = first.GetNode()->GetAbout()->Item().sizes;
        CMyArray<TAtribut> kept;
        for (const TAtribut &a : groupSizes.attributes) {
            if (a.secondText == QLatin1String("-1")) leafSizes.attributes.Add(a);
            else kept.Add(a);
        }
        groupSizes.attributes = std::move(kept);
    }
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) PushDownAttributes(child);
}
