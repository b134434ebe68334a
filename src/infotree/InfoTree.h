#pragma once
// The information tree (`TInfoFurnitureTree`) over one scene tree: its information nodes, the
// joints between panels, update brackets and sixteen events. It follows ten events of its scene
// tree and raises its own in their place with information nodes, mirrors moves between groups,
// groups and ungroups in its own hierarchy and writes itself as the block "TInfoFurnitureTree".
#include "framework/Events/TDPEvent.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTreeNotices.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;
class ISceneEngine;
namespace InfoAnalysis {
struct TRecordScratch;  // infotree/FigureScratch.h
}

class TInfoCanvas;  // infotree/InfoCanvas.h
class TAnalysedLeaf;  // infotree/AnalysedLeaf.h

class TInfoFurnitureTree {
public:
    static constexpr uint32_t BlockVersion = 0;
    // Options of the tree block.
    enum : uint32_t { OnlySelectedObjects = 0x1, SkipServiceObjects = 0x4, OnlySelectedBranches = 0x8 };
    static constexpr uint32_t HighestPriority = 0xFFFFFFFFu;

    explicit TInfoFurnitureTree(CFurnitureTree *sceneTree);
    TInfoFurnitureTree(const TInfoFurnitureTree &) = delete;
    TInfoFurnitureTree &operator=(const TInfoFurnitureTree &) = delete;
    virtual ~TInfoFurnitureTree();

    uint64_t ID() const { return FId; }
    static TInfoFurnitureTree *FindById(uint64_t id);
    static const std::vector<TInfoFurnitureTree *> &InfoTreeList();
    CFurnitureTree *SceneTree() const { return m_pTree; }
    ISceneEngine *GetD3DApp() const;
    const std::vector<TInfoFurnitureNode *> &GetNodes() const { return Nodes(); }
    // While one stands, nodes that leave the tree leave their place in the list at once but
    // the list closes up once, when next read or when the batch ends: a cabinet's many parts go
    // without a shift of the list after each.
    class TRemovalBatch {
    public:
        explicit TRemovalBatch(TInfoFurnitureTree *tree);
        ~TRemovalBatch();
        TRemovalBatch(const TRemovalBatch &) = delete;
        TRemovalBatch &operator=(const TRemovalBatch &) = delete;

    private:
        TInfoFurnitureTree *FTree;
    };
    // Moves a node of the list to the given place (a node brought back by undo stands where it
    // stood); false when it is not in the list or the place is past its end.
    bool PlaceNode(TInfoFurnitureNode *node, std::size_t place);
    // The material slots of the first analysed object of every leaf below the top-level nodes
    // (visible leaves only when asked), in tree order.
    void CollectMaterials(std::vector<TInfoMaterial *> &out, bool visibleOnly) const;

    // -- block serializer: counts (mode 0, no side effects), writes or reads
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // Analyses the leaves that a write needs analysed; call before counting for a write.
    void PrepareForWrite();
    // Nodes the last read skipped, one text each (unknown key, unknown master kind ...).
    const QStringList &ReadProblems() const { return FReadProblems; }
    // A part of a node that a read kept unread (its owner refused it): named to the user.
    void AddReadProblem(const QString &text) { FReadProblems << text; }
    // Whether a whole-tree read is reading its nodes (its problems are then told at its end).
    bool ReadingNodes() const { return FReadingNodes; }
    // A number of its own for each whole-tree count or write, 0 outside one. Nothing changes the
    // nodes or joints during the pass, so a node's block may keep what it derives from the whole
    // tree for the rest of the pass.
    uint64_t WritePass() const { return FWritePass; }
    // A read may put off the records of hidden leaves that carry nothing else (no sub-block, no
    // master): the nodes named in Notices.ReadNodesLeaving have theirs read only if they outlive
    // the TreeRead listeners, the others once every node is read and linked to
    // its group (and so is a named node a stored joint has a side on). Either way a
    // node reads them as it would have where they lie. On by default; off, every record is read
    // in its place.
    void SetDefersRecords(bool on) { FDefersRecords = on; }

    // -- update brackets
    bool IsUpdating() const { return FIsUpdate != 0; }
    void BeginUpdate();
    void EndUpdate();

    // -- nodes
    TInfoFurnitureNode *FindNode(int32_t key) const;
    CFurnitureNode *FindEngineNode(int32_t key) const;
    bool ClearSelection();
    void AddNodeByKey(int32_t key);
    void AddNode(CFurnitureNode *engineNode);
    // AddNode for a leaf made from a stored model analysed before: the node takes a copy of that
    // analysis instead of being analysed (false, nothing done, when it cannot: not a leaf, listed
    // already, or an analysis now would depend on more than the mesh).
    bool AddAnalysedCopy(CFurnitureNode *engineNode, const TAnalysedLeaf &analysis);
    // The analyses kept of stored models, by the caller's key of the model (AnalysedLeaf.h).
    const TAnalysedLeaf *FindAnalysedModel(const TModelKey &key) const;
    void KeepAnalysedModel(std::unique_ptr<TAnalysedLeaf> analysis);
    void ForgetAnalysedModels();
    bool RemoveNode(int32_t key, bool removeChildren);
    bool Clear();
    void ReleaseEngineGroups();
    void RebuildEngineGroups();
    TInfoFurnitureNode *GroupSelected();
    void DeleteNode(TInfoFurnitureNode *node);
    void UngroupSelected();
    void CollectNodes(std::vector<TInfoFurnitureNode *> &out, int32_t type, bool selectedOnly) const;
    // Every root node and the nodes of type 0 below it that are still unassigned (with their groups).
    void CollectUnassigned(std::vector<TInfoFurnitureNode *> &out) const;
    void UpdateTopLevelNodes();
    // The top-level nodes the next UpdateTopLevelNodes would update, in list order.
    std::vector<TInfoFurnitureNode *> TopLevelNodesWithWork();
    // The nodes tell their work, their going and their parents' changes here.
    void MarkWork(TInfoFurnitureNode *node);
    void ForgetWork(TInfoFurnitureNode *node);
    void WorkMoved() { ++FWorkEpoch; }
    // The overlays of every node, in list order: the selection boxes (after the scene) and the
    // planes (before it, while the tree page is up).
    void PaintNodes(TInfoCanvas &canvas) const;
    void DrawNodes(TInfoCanvas &canvas) const;
    // The outlines and edge bands of the selected panels (while the tree page is up).
    void PaintSelectedPanels(TInfoCanvas &canvas) const;

    // -- refreshes after objects moved, turned or changed type (every node, or the selected ones:
    // FSelected, and for the dependents also the nodes whose object the scene has selected)
    void UpdateJointsAndFittings(bool selectedOnly);
    void UpdateDependents(bool selectedOnly);
    // While objects are dragged and when the drag ends: the views are drawn again; anchored
    // objects follow their anchors; the dimension base follows (its result, false without one).
    void AfterMove(bool selectedOnly);
    bool UpdateAnchors(bool selectedOnly);
    bool AfterMoveEnd(bool selectedOnly);
    // Before a project is saved or views become pictures: every root, put into the 3D product
    // regime, gets the seams of its leaves' parallel contour curves hidden (or its outline
    // edges shown again) and then goes into the regime of the view.
    void HideSharedEdges();
    void ShowOutlineEdges();

    // -- joints (owned)
    std::vector<TInfoJoint *> Joints;
    void ClearJoints();
    TInfoJoint *FindJoint(TInfoFigure *face, TInfoFigure *edge) const;
    TInfoJoint *FindJointOfFigure(TInfoFigure *figure) const;
    void CollectJointsBetween(std::vector<TInfoJoint *> &out, TInfoFurnitureNode *faceOwner,
                              TInfoFurnitureNode *edgeOwner) const;
    // The joints with a side bound to a figure of the record (none listed: none), in no
    // particular order; the joints keep it as they bind and go, so that a record analysed again
    // drops its joints without visiting every joint of the tree.
    const std::vector<TInfoJoint *> *JointsOnRecord(const TInfoObj *record) const;
    // The joints whose edge lies on the node, in the order of the joints, for a write of its
    // block: sorted out by node once per write pass of the whole tree (nothing changes the joints
    // during one), looked up one by one outside a pass.
    const std::vector<TInfoJoint *> &JointsWithEdgeOn(const TInfoFurnitureNode *node);
    // Counts the changes within the tree that can move or reshape joints: a joint bound to a
    // figure or gone, a node's figures analysed again. Users that keep joint geometry compare
    // it; the panels' places and the joints' milling fields are not counted (those users compare
    // them themselves).
    uint64_t JointsChange() const { return FJointsChange; }
    void JointsChanged() { ++FJointsChange; }

    // While above zero, the analysis of the tree's nodes sets its progress texts but makes no
    // progress step (an analysis inside another's stage, an insertion that reports its own).
    int ProgressSilence = 0;
    // How the tree's node blocks are stored: in a file, or in a regime's own memory copy.
    TNodeStorageMode StorageMode;
    // The context its node blocks are written and read in (a regime's copy sets its own).
    TNodeMemoryContext MemoryContext;
    // Number of object analyses of the tree under way; its node updates wait while above zero.
    int AnalyseDepth = 0;
    // While non-zero, the analysis gives the tree's new nodes this type instead of classifying
    // them (set around an insertion of objects of a known type: TForcedNodeType).
    int32_t ForcedNodeType = 0;
    // Material names an insertion hands the tree's new nodes, set around it (TNewNodeMaterials);
    // empty otherwise. RecordNames name the new nodes' plate-material records (the plate for the
    // first, the edge band for the others); SlotNames are the plate and edge band a creator of
    // panels chose, which an analysed leaf's slots take when the catalogue has them.
    struct TMaterialNames {
        QString Plate, Edge;
        bool IsEmpty() const { return Plate.isEmpty() && Edge.isEmpty(); }
    };
    TMaterialNames RecordNames, SlotNames;

    // -- what the tree is made with and tells the folders above it (InfoTreeNotices.h)
    TInfoTreeParts Parts;
    TInfoTreeNotices Notices;
    // What the analysis keeps registered for the tree while it lives (the joints' place among
    // the node sub-blocks): the last tree holding it takes it away.
    std::shared_ptr<const void> AnalysisHold;

    // -- events
    Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *> OnNodeAdded;
    Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *> OnNodeRemoved;  // the node is gone: compare only
    Events::TPEvent<TInfoFurnitureTree *> OnClear;
    Events::TPEvent<TInfoFurnitureTree *> OnBeginUpdate;
    Events::TPEvent<TInfoFurnitureTree *> OnEndUpdate;
    Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *> OnSelect;
    Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *> OnNodeSelect;
    Events::TPEvent<TInfoFurnitureTree *> OnBeginTransform;
    Events::TPEvent<TInfoFurnitureTree *> OnEndTransform;
    Events::TPEvent<TInfoFurnitureNode *, TInfoFurnitureNode *, TInfoFurnitureNode *> OnBeforeRegroup;
    Events::TPEvent<TInfoFurnitureNode *, TInfoFurnitureNode *, TInfoFurnitureNode *> OnRegroup;
    Events::TPEvent<TInfoFurnitureTree *> OnBeforeGroup;
    Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *> OnGroup;
    Events::TPEvent<TInfoFurnitureTree *> OnBeforeUngroup;
    Events::TPEvent<TInfoFurnitureTree *> OnUngroup;
    Events::TPEvent<TInfoFurnitureNode *> OnVisible;

    // Raised around saving (mode 1) and restoring (mode 2) node data.
    static Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t> &BeforeTreeMemory();
    static Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t> &AfterTreeMemory();

    // While a node reads: the record whose planes passed their check, with the mesh bytes and
    // placement they were checked against. The node's closing check runs again only when
    // something read in between changed them (the check would find the same otherwise).
    void NoteCheckedPlanes(const TInfoObj *record);
    bool CheckedPlanesStillHold(const TInfoObj *record) const;
    // nullptr forgets whatever record was noted.
    void ForgetCheckedPlanes(const TInfoObj *record);
    // The scratch memory that the records' analyses share, one analysis at a time (nullptr
    // while one has it).
    InfoAnalysis::TRecordScratch *AnalysisScratch();

    // Process-wide counters of regrouping: scene events for groups are ignored while they run.
    static int RebuildingEngineGroups;
    static int ReleasingEngineGroups;

private:
    std::unique_ptr<InfoAnalysis::TRecordScratch> FAnalysisScratch;
    std::vector<std::unique_ptr<TAnalysedLeaf>> FAnalysedModels;
    friend class TInfoFurnitureNode;
    friend class TInfoJoint;
    bool HandleSelect(CFurnitureTree *tree, CFurnitureNode *node);
    bool HandleBeginTransform(CFurnitureTree *tree);
    bool HandleEndTransform(CFurnitureTree *tree);
    bool HandleBeforeRegroup(CFurnitureTree *tree, CFurnitureNode *node, CFurnitureNode *oldGroup,
                             CFurnitureNode *newGroup);
    bool HandleRegroup(CFurnitureTree *tree, CFurnitureNode *node, CFurnitureNode *oldGroup, CFurnitureNode *newGroup);
    bool HandleBeforeGroup(CFurnitureTree *tree);
    bool HandleGroup(CFurnitureTree *tree, CFurnitureNode *group);
    bool HandleBeforeUngroup(CFurnitureTree *tree);
    bool HandleUngroup(CFurnitureTree *tree);
    bool HandleNodeDestroyed(CFurnitureTree *tree, CFurnitureNode *node);
    static void AfterMemoryDone(TInfoFurnitureTree *tree, std::vector<TInfoFurnitureNode *> &nodes, uint32_t mode);
    void CheckTree(CFurnitureTree *tree) const;
    void Subscribe();
    void Unsubscribe();
    void TakeOut(TInfoFurnitureNode *node);
    // Removes exactly this node (and its descendants when asked) and announces it.
    void RemoveExact(TInfoFurnitureNode *node, bool removeChildren);
    bool PassesWriteOptions(TInfoFurnitureNode *node, uint32_t options);
    void ReadNodes(InfoFurniture::TMemoryCursor *cursor, uint32_t count, uint32_t options,
                   std::vector<TInfoFurnitureNode *> &read);
    // Scene nodes by key (the first in depth-first order, as the scene's own search finds), kept
    // while a read links its nodes; a scene node deleted meanwhile drops it.
    CFurnitureNode *FindSceneNode(int32_t key);
    // Kept for callers of old: the nodes are indexed by key all the time.
    void IndexNodeKeys(bool) {}
    // The key index follows the list and every node's key.
    void AddToList(TInfoFurnitureNode *node);
    void KeyIndexAdd(TInfoFurnitureNode *node);
    void KeyIndexRemove(TInfoFurnitureNode *node, int32_t key);

    uint64_t FId;
    CFurnitureTree *m_pTree;
    // The nodes in list order, with the places of nodes taken out in a removal batch (none)
    // until the list is read again.
    std::vector<TInfoFurnitureNode *> &Nodes() const;
    mutable std::vector<TInfoFurnitureNode *> FListed;
    mutable std::size_t FHoles = 0;
    int32_t FRemovalBatches = 0;
    // The nodes with work of their own (a superset: marks of done work go at the next look).
    std::unordered_set<TInfoFurnitureNode *> FWorkNodes;
    uint64_t FWorkEpoch = 0;
    // Stamps of listing, and whether a node left or moved in the list since positions were taken.
    uint64_t FListStamp = 0;
    bool FListMoved = false;
    uint64_t FJointsChange = 0;
    std::vector<TInfoFurnitureNode *> WorkRoots(std::size_t from, uint64_t listedBy);
    int32_t FIsUpdate = 0;
    QStringList FReadProblems;
    uint64_t FWritePass = 0;
    bool FSceneKeysIndexed = false;
    std::unordered_map<int32_t, CFurnitureNode *> FSceneKeys;
    // Forgets the index of scene nodes by key, with its storage.
    void DropSceneKeys();
    // The listed nodes by key: the bearer of a key, or all of them when two bear it.
    std::unordered_map<int32_t, std::vector<TInfoFurnitureNode *>> FNodeKeys;
    const TInfoObj *FCheckedRecord = nullptr;
    D3DMATRIX FCheckedWorld{};
    std::vector<unsigned char> FCheckedVertices, FCheckedFaces;
    std::unordered_map<const TInfoObj *, std::vector<TInfoJoint *>> FJointsOfRecord;
    uint64_t FEdgeIndexPass = 0;
    std::unordered_map<const TInfoFurnitureNode *, std::vector<TInfoJoint *>> FJointsByEdgeNode;
    std::vector<TInfoJoint *> FEdgeScan;
    // Records put off by the nodes of the read under way, in reading order: a cursor copy at the
    // first record (its bounds the node block's), so that each reads as it would have there.
    struct TPutOffRecords {
        TInfoFurnitureNode *Node;
        InfoFurniture::TMemoryCursor At;
        int32_t Count;
        uint32_t Options;
    };
    std::vector<TPutOffRecords> FPutOff;
    bool FDefersRecords = true;
    bool FReadingNodes = false;
    bool TakesPutOffRecords() const;
    // Reads the put-off records of every node not named to be dropped; the named ones' stay.
    void ReadPutOffRecordsOfKeptNodes();
};

// Gives the tree's new nodes the type for as long as it stands, also when the insertion throws;
// the type before comes back after (no tree: nothing).
class TForcedNodeType {
public:
    TForcedNodeType(TInfoFurnitureTree *tree, int32_t type) : FTree(tree), FBefore(tree ? tree->ForcedNodeType : 0)
    {
        if (FTree) FTree->ForcedNodeType = type;
    }
    ~TForcedNodeType()
    {
        if (FTree) FTree->ForcedNodeType = FBefore;
    }
    TForcedNodeType(const TForcedNodeType &) = delete;
    TForcedNodeType &operator=(const TForcedNodeType &) = delete;

private:
    TInfoFurnitureTree *FTree;
    int32_t FBefore;
};

// Hands the tree's new nodes the material names for as long as it stands, also when the
// insertion throws; the names before come back after (no tree: nothing).
class TNewNodeMaterials {
public:
    using TNames = TInfoFurnitureTree::TMaterialNames;
    TNewNodeMaterials(TInfoFurnitureTree *tree, TNames TInfoFurnitureTree::*which, TNames names)
        : FTree(tree), FWhich(which), FBefore(tree ? tree->*which : TNames())
    {
        if (FTree) FTree->*FWhich = std::move(names);
    }
    ~TNewNodeMaterials()
    {
        if (FTree) FTree->*FWhich = std::move(FBefore);
    }
    TNewNodeMaterials(const TNewNodeMaterials &) = delete;
    TNewNodeMaterials &operator=(const TNewNodeMaterials &) = delete;

private:
    TInfoFurnitureTree *FTree;
    TNames TInfoFurnitureTree::*FWhich;
    TNames FBefore;
};
