#pragma once
// The scene tree of one document view set (`CFurnitureTree`): the hierarchy with its events,
// the link to the scene application that holds one engine mesh per leaf, grouping and
// re-parenting with undo, the OBJECTS image, and the serializers of its undo records.
#include "framework/Events/TDPEvent.h"
#include "scene/EngineLink.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeOrder.h"
#include "scene/SceneBinds.h"
#include "scene/SceneHost.h"
#include "scene/SceneNotices.h"
#include "scene/SceneServices.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the last mouse event in a 3D view picked, waiting for the next Select.
struct TPickState {
    uint8_t Shift = 0;  // 0x1 Shift, 0x2 Alt, 0x4 Ctrl, 0x8 left, 0x10 right, 0x20 middle, 0x40 double
    CFurnitureAbout *About = nullptr;
    CFurnitureBrush *Content = nullptr;
    std::optional<std::vector<int32_t>> PendingElements;
    int32_t ElementKind = 0;  // 0 vertex indices, 1 face indices
};

class CFurnitureTree : public CHierarchyTree {
public:
    // Options word of the OBJECTS image.
    enum : uint32_t {
        WithContent = 0x1, SelectedOnly = 0x2, Replace = 0x4, ReplaceKeepContent = 0x8, FreshKeys = 0x10,
        SkipInternal = 0x20, NoMaterials = 0x40, SkipHidden = 0x80, WithIdentities = 0x100,
        // Record and content generations this code writes (bits 16..23 and 24..31).
        Generations = 0x4100000
    };
    // A read argument, never stored: with fresh keys, a node whose stored key no node holds
    // keeps it (an image read back in place of what it was written from).
    static constexpr uint32_t KeepFreeKeys = 0x10000u;
    // Options of the undo serializer: -1 is the node's whole OBJECTS image.
    static constexpr uint32_t WholeNode = 0xFFFFFFFFu;
    static constexpr uint32_t EndMarker = 0xF1234567u;
    enum { ModeNoEngineMeshes = 1 };

    struct TIVTextState {
        CFurnitureNode *Node;
        int32_t Index;
        TEXTURESTATE State;
    };

    explicit CFurnitureTree(ISceneEngine *engine = nullptr);
    ~CFurnitureTree() override;

    // The first tree constructed while none is current; cleared when that tree goes.
    static CFurnitureTree *Current();
    static const std::vector<CFurnitureTree *> &Trees();
    static CFurnitureTree *FindTreeById(uint64_t id);
    static CFurnitureTree *FindById(uint64_t id) { return FindTreeById(id); }
    uint64_t ID() const { return m_uID; }

    // -- virtual operations of the hierarchy
    bool NodeDeleted(CFurnitureNode *node) override;
    void Copy(CHierarchyTree *source, bool share) override;
    CRootNode *Group() override;
    void Ungroup() override;
    uint32_t Memory(CFurnitureNode *node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    virtual uint32_t MemoryNode(CFurnitureNode *&node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options,
                                uint16_t fileVersion);

    // -- engine, modes, controller
    ISceneEngine *Engine() const { return m_pEngine; }
    bool GetMode(int mode) const;
    void SetMode(int mode, bool on) { m_Modes[mode] = on; }
    bool NoEngineMeshes() const { return GetMode(ModeNoEngineMeshes); }
    ISelectionController *Controller() const { return m_pControler; }
    // What the tree tells its listeners.
    TSceneNotices &Notices() { return m_Notices; }
    // The information beside the nodes and the window that shows the tree (none until they
    // connect; neither is owned).
    ISceneInformation *Information() const { return m_pInformation; }
    void SetInformation(ISceneInformation *information) { m_pInformation = information; }
    ISceneHost *SceneHost() const { return m_pHost; }
    void SetSceneHost(ISceneHost *host) { m_pHost = host; }
    // The owner of a named chunk of the tree's images, held as long as the link returned (a
    // later owner of the same name takes over); a chunk without one has its empty form.
    [[nodiscard]] Events::TLink OwnChunk(std::string name, std::unique_ptr<ISceneChunkOwner> owner);
    ISceneChunkOwner *ChunkOwner(std::string_view name) const;
    // How a node's information shows it: without information it is shown, standalone, no group.
    bool IsNodeShown(const CFurnitureNode *node) const
    {
        TInfoFurnitureNode *info = node->GetInfoNode();
        return !info || !m_pInformation || m_pInformation->ShowsNode(info);
    }
    bool IsNodeStandalone(const CFurnitureNode *node) const
    {
        TInfoFurnitureNode *info = node->GetInfoNode();
        return !info || !m_pInformation || m_pInformation->IsStandaloneNode(info);
    }
    bool IsInformationGroup(const CFurnitureNode *node) const
    {
        TInfoFurnitureNode *info = node->GetInfoNode();
        return info && m_pInformation && m_pInformation->IsGroupNode(info);
    }
    // Whether a top-level node may move by itself (no listener refuses).
    bool MayMoveAlone(CFurnitureNode *node) { return !node || !m_Notices.MayMoveAlone.Fire(*this, *node); }
    // The selection marks of the other selectable layers over the scene.
    bool OtherLayerSelected() { return m_Notices.OtherLayerSelected.Fire(*this); }
    void DeselectOtherLayers() { m_Notices.OtherLayersDeselect.Fire(*this); }
    // The host's message, texture look-up and mesh editor (nothing, "-1", no without a host).
    void TellUser(const QString &text) const
    {
        if (m_pHost) m_pHost->ShowSceneMessage(text);
    }
    QString FindSceneTexture(const QString &name) const { return m_pHost ? m_pHost->FindSceneTexture(name) : QStringLiteral("-1"); }
    bool MeshEditingActive() const { return m_pHost && m_pHost->MeshEditingActive(); }
    // Holds the describing of read nodes back for a scope.
    struct TInformationPaused {
        explicit TInformationPaused(const CFurnitureTree &tree) : Information(tree.m_pInformation)
        {
            if (Information) Information->HoldArrivals();
        }
        ~TInformationPaused()
        {
            if (Information) Information->ReleaseArrivals();
        }
        TInformationPaused(const TInformationPaused &) = delete;
        TInformationPaused &operator=(const TInformationPaused &) = delete;
        ISceneInformation *Information;
    };
    // The pick state of this tree's views.
    TPickState &Pick() { return m_Pick; }
    void SetController(ISelectionController *controller) { m_pControler = controller; }

    // -- undo serializers and records
    uint32_t MemoryGroup(CFurnitureNode *&node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    void CreateForUndo(CFurnitureNode *&node) { node = nullptr; }
    void DestroyForUndo(CFurnitureNode *node, uint32_t options);
    bool AddUndoNodeCreated(uint32_t kind, CFurnitureNode *node, uint32_t options);
    bool AddUndoNodeDestroyed(uint32_t kind, CFurnitureNode *node, uint32_t options);
    static bool AddUndoAboutChange(uint32_t kind, CFurnitureAbout *about, uint32_t mask);
    // What the create and destroy record templates call.
    static uint32_t MemoryChild(CFurnitureTree *tree, CFurnitureNode *node, InfoFurniture::TMemoryCursor *cursor,
                                int mode, uint32_t options)
    {
        return tree->Memory(node, cursor, mode, options);
    }
    static CFurnitureNode *CreateChild(CFurnitureTree *tree, uint32_t)
    {
        CFurnitureNode *node;
        tree->CreateForUndo(node);
        return node;
    }
    static void DestroyChild(CFurnitureTree *tree, CFurnitureNode *node, uint32_t options)
    {
        tree->DestroyForUndo(node, options);
    }

    // -- stored texture states and the engine-mesh flag of leaves without a mesh
    TEXTURESTATE GetStoredTextState(CFurnitureNode *node, int32_t index) const;
    void SetStoredTextState(CFurnitureNode *node, int32_t index, const TEXTURESTATE &state);
    void ForgetStoredStates(CFurnitureNode *node);
    bool GetNodeFlag8(CFurnitureNode *leaf);
    void SetNodeFlag8(CFurnitureNode *leaf, bool value);

    // -- deleting
    void CancelPendingInsert();
    // A top-level node and what goes with it; `recorded`: with an undo step of its own (an owner
    // that brings the node back itself deletes it unrecorded).
    void DeleteNode(CFurnitureNode *node, bool recorded = true);
    void DeleteSelected();
    void DeleteAll();
    // Removes top-level nodes by key with what listeners of NodesRemoving add to them: each with
    // its information and the engine meshes of its leaves; the named ones leave an undo step when
    // `recorded`. A key no top-level node bears is passed over.
    void RemoveTopNodes(const std::vector<int32_t> &keys, bool recorded);
    // Removes a top-level node by key with its information node and the engine meshes of its
    // leaves, without undo and without telling (nothing when no node bears the key).
    void RemoveWithInfoAndMeshes(int32_t key);
    CFurnitureNode *PendingNode() const { return m_pPending; }
    void SetPendingNode(CFurnitureNode *node) { m_pPending = node; }

    // -- node geometry
    void ApplyMatrix(CFurnitureNode *node, const D3DMATRIX *parent);
    int ApplyAllMatrices();
    void UpdateNodeBounds(CFurnitureNode *node);
    CFurnitureNode *GetTopLevelNode(CFurnitureNode *node) const;
    QString NextFreeName();
    void SetPendingGroupName(const QString &name) { m_PendingGroupName = name; }
    static bool NameInUse(CFurnitureNode *node, const QString &text);

    // -- grouping and re-parenting
    CRootNode *GetParent(CFurnitureNode *node) const;
    // `likelyParent`, when given and holding the node among its children, spares the search of
    // the whole scene for the node's group.
    void SetParent(CFurnitureNode *node, CRootNode *newParent, CRootNode *likelyParent = nullptr);
    void SetNodeMatrix(CFurnitureNode *node, const D3DMATRIX &matrix);
    // The same with the node's top-level node known to the caller (the information tree keeps
    // the parent chain): the top is not looked for through the whole scene.
    void SetNodeMatrix(CFurnitureNode *node, const D3DMATRIX &matrix, CFurnitureNode *top);

    // -- the OBJECTS image
    int32_t MemorySize(uint32_t options);
    void WriteObjects(InfoFurniture::TMemoryCursor &cursor, uint32_t options);
    // Reads one image bounded by the cursor's end. A damaged image throws NkDamagedData and
    // leaves the tree as it was.
    // All or nothing; with `keepWholeNodes` (a damaged file) the top-level nodes read whole before
    // the damage stay, and the damage is raised after them.
    void ReadObjects(InfoFurniture::TMemoryCursor &cursor, uint32_t extraOptions, uint16_t fileVersion,
                     bool keepWholeNodes = false);
    int32_t MemorySizeNodes(CFurnitureNode *const *nodes, int count, uint32_t options);
    int WriteNodes(CFurnitureNode *const *nodes, int count, InfoFurniture::TMemoryCursor &cursor, uint32_t options);
    int32_t NodeSize(CFurnitureNode *node, uint32_t options);
    void WriteNode(CFurnitureNode *node, InfoFurniture::TMemoryCursor &cursor, uint32_t options);
    uint32_t MemoryNodeExtension(CFurnitureNode *node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    uint32_t TranslateKey(uint32_t stored) const;
    // Whether the last read gave the stored key a fresh one.
    bool HasKeyMapping(uint32_t stored) const { return m_KeyMap.count(stored) != 0; }
    const std::vector<CFurnitureNode *> &ReadList() const { return m_ReadList.Items(); }
    CFurnitureNode *LastReadNode() const { return m_pLastReadNode; }

    // -- events
    Events::TPEvent<CFurnitureTree *> OnBeginMotion;
    Events::TPEvent<CFurnitureTree *> OnEndMotion;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *> OnSelectNode;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *> OnNodeDeleted;
    // After each move, turn or scale step of scene editing, for every selected object it moved.
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *> OnNodeMoved;
    Events::TPEvent<CFurnitureTree *> OnBeforeGroup;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *> OnGroup;
    Events::TPEvent<CFurnitureTree *> OnBeforeUngroup;
    Events::TPEvent<CFurnitureTree *> OnUngroup;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *> OnInsertNode;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *, CFurnitureNode *, CFurnitureNode *> OnBeforeSetParent;
    Events::TPEvent<CFurnitureTree *, CFurnitureNode *, CFurnitureNode *, CFurnitureNode *> OnSetParent;
    // Key hooks of reading: an answer of 0 or more is taken; told of every fresh key.
    std::function<int32_t(uint32_t stored)> OnTranslateKey;
    std::function<void(uint32_t stored, uint32_t fresh)> OnKeyRenumbered;

    // Nodes other subsystems set apart (the drawing walk skips them).
    CMyArray<CFurnitureNode *> m_NodeArray;

    // -- selection: the virtual operations keep the selection description
    void Select(CFurnitureNode *node) override;
    void Deselect(CFurnitureNode *node) override;
    void DeselectAll() override;
    struct _MESH {
        CFurnitureBrush *Content = nullptr;
        CFurnitureAbout *About = nullptr;
        std::vector<int32_t> Vertices;  // picked vertex indices
        std::vector<int32_t> Faces;     // picked face indices
    };
    struct _NODE {
        CFurnitureNode *Node = nullptr;
        std::vector<_MESH> Parts;
    };
    // What was picked of every selected object, in the order of selection.
    const std::vector<_NODE> &SelectionDesc() const { return m_SelectionDesc; }

    // -- edit state of the mouse handlers (the engine side drives it)
    struct TEditState {
        bool MouseButtonDown = false;
        bool MotionOpen = false;
        bool GripSet = false;
        D3DMATRIX SnapMatrix = IdentityMatrix();
        D3DVECTOR GripPoint{};
        float LastX = -1, LastY = -1;
        float PressX = 0, PressY = 0;
        float DragRemainder = 0;
        uint32_t BindFlags = 0;  // 0x1 snap to objects, 0x2 align to walls
        bool TurnRecorded = false;       // this press's turn or scale has its undo step
        bool RubberBand = false;         // a rubber band is being drawn
        D3DVECTOR LastPivot{};           // the pivot of the last selection a click made
        double GizmoAngles[3] = {0, 0, 0};  // the gizmo's axes that constrain moves
        // The open-close animation playing; owned here so that it stops with the tree.
        std::unique_ptr<QTimer> Animation;
        // The bind objects (general, wall placement), made through SceneBindsFactory on first use.
        std::unique_ptr<ISceneBinds> Binds[2];
    } m_Edit;

private:
    void BeginMotionHandler(CFurnitureTree *tree);
    void EndMotionHandler(CFurnitureTree *tree);
    bool PassesTopFilter(CFurnitureNode *node, uint32_t options) const;
    CFurnitureNode *TopNodeByKey(int32_t key) const;
    bool Filtered(CFurnitureNode *node, uint32_t options) const;
    void ApplyMatrixFrom(CFurnitureNode *node, const D3DMATRIX *parent);
    // What one read of an image keeps while it walks the nodes.
    struct TReadState;
    CFurnitureNode *ReadNode(InfoFurniture::TMemoryCursor &cursor, uint32_t options, uint16_t fileVersion,
                             CFurnitureNode *&head, CFurnitureNode *after, std::vector<CFurnitureNode *> *topRead,
                             TReadState &read);
    void GiveKey(CFurnitureNode *node, int32_t stored, uint32_t options);
    bool m_bKeepFreeKeys = false;
    // Removes the engine meshes of the leaves below the given nodes, except those in keep.
    void ReleaseMeshes(const std::vector<CFurnitureNode *> &nodes, const std::set<ISceneMesh *> &keep = {});
    void ColourLeaves(CFurnitureNode *first, const D3DVECTOR &colour, bool wholeChain);

    uint64_t m_uID;
    // Telling the listeners changes nothing of the tree: a const question may raise a notice.
    mutable TSceneNotices m_Notices;
    ISceneInformation *m_pInformation = nullptr;
    ISceneHost *m_pHost = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<ISceneChunkOwner>>> m_ChunkOwners;
    // The chunk links' sign that the tree still exists.
    std::shared_ptr<const char> m_Alive = std::make_shared<const char>('\0');
    TPickState m_Pick;
    std::map<int, bool> m_Modes;
    std::vector<TIVTextState> m_StoredStates;
    std::map<CFurnitureNode *, bool> m_NoMeshFlag8;
    TNodeOrder<CFurnitureNode> m_NoMeshNodes;
    ISceneEngine *m_pEngine;
    ISelectionController *m_pControler = nullptr;
    CFurnitureNode *m_pPending = nullptr;
    CFurnitureNode *m_pSavedHead = nullptr;
    CFurnitureNode *m_pLastReadNode = nullptr;
    std::map<uint32_t, uint32_t> m_KeyMap;
    TNodeOrder<CFurnitureNode> m_ReadList;
    QString m_PendingGroupName;
    std::vector<_NODE> m_SelectionDesc;
    // Where each node's description stands in m_SelectionDesc.
    std::unordered_map<const CFurnitureNode *, std::size_t> m_SelectionDescAt;
    void ForgetSelectionDesc(CFurnitureNode *node);
    void ClearSelectionDesc();
};


// The INFTREE image of a tree (byte present, int32 size, block) through the tree's information;
// without one, the empty image is written and a stored one is skipped by its size.
uint32_t MemoryInfoTree(CFurnitureTree *tree, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t option);
// The chunk of the light sources that the tree's images carry (int32 count, 115-byte records),
// through its owner (CFurnitureTree::OwnChunk); the option is whether the selected ones only go.
inline constexpr std::string_view LightSourcesChunk = "LGHTSRC";

// Reverses the faces of every leaf below a node (parts and meshes) and toggles the leaves'
// mirrored flags.
void FlipEngineNodeFaces(CFurnitureTree *tree, CFurnitureNode *node);
