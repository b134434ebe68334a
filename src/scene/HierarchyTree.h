#pragma once
// Scene nodes and the abstract hierarchy tree. A leaf (`CDataNode`) holds a content
// (`CFurnitureBrush`); a group (`CRootNode`) holds a chain of children. A node is a leaf exactly
// when GetChild() returns the node itself. `CHierarchyTree` keeps the top-level chain, the
// selection and cached access by index; `CFurnitureIterator` walks the leaves depth-first.
// The tree owns the nodes linked into it and deletes them itself, telling itself first
// (NodeDeleted); a node knows no tree, so one taken out and deleted later reports to nobody.
#include "framework/UndoRedo/Identified.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CHierarchyTree;
// The information tree's node of a scene node (infotree/InfoNode.h); the scene only passes it on.
class TInfoFurnitureNode;
namespace InfoFurniture { class TMemoryCursor; }

class CFurnitureNode : public UndoRedo::TIdentified<CFurnitureNode> {
public:
    explicit CFurnitureNode(CFurnitureNode *next);
    CFurnitureNode(const CFurnitureNode &) = delete;
    CFurnitureNode &operator=(const CFurnitureNode &) = delete;
    virtual ~CFurnitureNode();

    virtual CFurnitureNode *GetChild() = 0;
    virtual void UpdateAbout() = 0;
    virtual CFurnitureBrush *GetData() = 0;
    virtual void SetData(CFurnitureBrush *data) = 0;
    virtual int CountLeaves() = 0;
    virtual void AddChild(CFurnitureNode *node);
    virtual int RemoveChild(CFurnitureNode *node);

    bool IsChild() { return GetChild() == this; }  // a leaf
    // The same as GetChild under the name the scripts' scene model asks for: a group's first
    // child (null when it has none), a leaf itself.
    CFurnitureNode *GetHead() { return GetChild(); }
    CFurnitureNode *GetNext() const { return m_pNext; }
    void SetNext(CFurnitureNode *next) { m_pNext = next; }

    CFurnitureAbout *GetAbout();
    bool HasAbout() const { return m_pAbout != nullptr; }
    void SetAbout(CFurnitureAbout *about) { m_pAbout.reset(about); }

    int32_t GetKey() const { return m_iKey; }
    void SetKey(int32_t key);

    TInfoFurnitureNode *GetInfoNode() const { return m_pInfoNode; }
    void SetInfoNode(TInfoFurnitureNode *info) { m_pInfoNode = info; }

    static CFurnitureNode *FindNodeById(uint64_t id) { return FindById(id); }
    // Depth-first, pre-order from a chain's first node.
    static CFurnitureNode *FindByKey(CFurnitureNode *first, int32_t key);
    // Whether a live node of the process bears the key.
    static bool KeyInUse(int32_t key);

private:
    CFurnitureNode *m_pNext;
    TInfoFurnitureNode *m_pInfoNode = nullptr;
    std::unique_ptr<CFurnitureAbout> m_pAbout;
    int32_t m_iKey = 0;
};

class CRootNode : public CFurnitureNode {
public:
    explicit CRootNode(CFurnitureNode *next) : CFurnitureNode(next) {}
    // Deletes the children still linked (a group taken out of its tree and deleted whole).
    ~CRootNode() override;
    CFurnitureNode *GetChild() override { return m_pRoot; }
    void UpdateAbout() override;
    CFurnitureBrush *GetData() override { return nullptr; }
    void SetData(CFurnitureBrush *) override {}
    int CountLeaves() override;
    void AddChild(CFurnitureNode *node) override;
    // Refuses (before changing anything) to take a group's only child or a stranger.
    int RemoveChild(CFurnitureNode *node) override;

    CFurnitureNode *m_pRoot = nullptr;
};

class CDataNode : public CFurnitureNode {
public:
    explicit CDataNode(CFurnitureBrush *data) : CFurnitureNode(nullptr), m_pData(data) {}
    ~CDataNode() override { delete m_pData; }
    CFurnitureNode *GetChild() override { return this; }
    void UpdateAbout() override;
    CFurnitureBrush *GetData() override { return m_pData; }
    // Stores the pointer; the old content is not deleted.
    void SetData(CFurnitureBrush *data) override { m_pData = data; }
    int CountLeaves() override { return 1; }

private:
    CFurnitureBrush *m_pData;
};

// The selected top-level nodes as every caller sees them, newest first: a view of the tree's own
// list, which keeps them oldest first so that a selection of thousands grows at its end.
class TNodeSelection {
public:
    using List = std::vector<CFurnitureNode *>;
    using value_type = CFurnitureNode *;
    using const_iterator = List::const_reverse_iterator;
    using const_reverse_iterator = List::const_iterator;
    explicit TNodeSelection(const List &oldestFirst) : FNodes(&oldestFirst) {}
    const_iterator begin() const { return FNodes->rbegin(); }
    const_iterator end() const { return FNodes->rend(); }
    const_reverse_iterator rbegin() const { return FNodes->begin(); }
    const_reverse_iterator rend() const { return FNodes->end(); }
    std::size_t size() const { return FNodes->size(); }
    bool empty() const { return FNodes->empty(); }
    CFurnitureNode *front() const { return FNodes->back(); }
    CFurnitureNode *back() const { return FNodes->front(); }
    CFurnitureNode *operator[](std::size_t i) const { return (*FNodes)[FNodes->size() - 1 - i]; }
    // A copy, newest first.
    operator List() const { return List(begin(), end()); }

private:
    const List *FNodes;
};

class CHierarchyTree {
public:
    CHierarchyTree() = default;
    CHierarchyTree(const CHierarchyTree &) = delete;
    CHierarchyTree &operator=(const CHierarchyTree &) = delete;

    virtual bool NodeDeleted(CFurnitureNode *node) = 0;
    virtual ~CHierarchyTree();
    virtual void Copy(CHierarchyTree *source, bool share);
    virtual void DetachData();
    virtual CRootNode *Group();
    virtual void Ungroup();
    virtual CDataNode *AddData(CFurnitureBrush *data);
    virtual void AddNode(CFurnitureNode *node);
    virtual void Remove(CFurnitureNode *node, bool destroy);
    virtual void RemoveAt(int index);
    virtual int Clear();
    virtual void Select(CFurnitureNode *node);
    virtual void SelectAt(int index);
    virtual void Deselect(CFurnitureNode *node);
    virtual void DeselectAt(int index);
    virtual void DeselectAll();
    virtual uint32_t Memory(CFurnitureNode *node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) = 0;

    CFurnitureNode *GetFirst() const { return m_pFirst; }
    int Count() const { return m_iCount; }
    CFurnitureNode *GetNodeAt(int index);
    bool IsSelected(const CFurnitureNode *node) const;
    bool IsSelectedAt(int index);
    // Selected top-level nodes, newest selection first.
    TNodeSelection Selection() const { return TNodeSelection(m_Selection); }
    CFurnitureNode *FindNodeByKey(int32_t key) const { return CFurnitureNode::FindByKey(m_pFirst, key); }
    // Moves a top-level node to stand just before another top-level one (a node standing in
    // for another takes its place in the order).
    void MoveBefore(CFurnitureNode *node, CFurnitureNode *place);
    // Set while the tree's own destructor runs: its nodes no longer report to it.
    bool Destroying() const { return m_bDestroying; }

protected:
    void ResetCache()
    {
        m_pCached = nullptr;
        m_iCachedIndex = -1;
    }
    // Unlinks a node from the top-level chain; false when it is not there.
    bool Unlink(CFurnitureNode *node);
    // Unlinks every selected node from the top-level chain (the selection stays).
    void UnlinkSelected();
    // Deletes a node and everything below it, children first, telling NodeDeleted of each
    // before it goes (unless the tree itself is going).
    void DeleteSubtree(CFurnitureNode *node);
    // Clear(), a run of top-level nodes at a time: `beforeRun` sees each run just before its
    // nodes go, so what a run holds elsewhere is let go of while the run's memory is still in
    // the cache. A run ends after a few dozen leaves.
    using TRunHook = std::function<void(const std::vector<CFurnitureNode *> &run)>;
    int ClearInRuns(const TRunHook &beforeRun);
    void BeginDestruction() { m_bDestroying = true; }

    CFurnitureNode *m_pFirst = nullptr;
    std::vector<CFurnitureNode *> m_Selection;  // oldest first (Selection() shows it newest first)
    std::unordered_set<const CFurnitureNode *> m_Selected;  // the same nodes, to be found at once
    int m_iCount = 0;
    CFurnitureNode *m_pCached = nullptr;
    int m_iCachedIndex = -1;

private:
    CFurnitureNode *CopyChain(CFurnitureNode *source, bool share);
    bool m_bDestroying = false;
};

class CFurnitureIterator {
public:
    explicit CFurnitureIterator(CFurnitureNode *start);
    CFurnitureIterator(const CFurnitureIterator &) = delete;
    CFurnitureIterator &operator=(const CFurnitureIterator &) = delete;

    void Next();
    CFurnitureNode *GetNode() const;
    bool Done() const { return m_pCurrent == nullptr; }
    void Reset();
    int Count();
    CFurnitureBrush *GetBrush() const;

private:
    void Descend();

    CFurnitureNode *m_pCurrent;
    CFurnitureNode *m_pStart;
    std::unique_ptr<CFurnitureIterator> m_pNested;
};
