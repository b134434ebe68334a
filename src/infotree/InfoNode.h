#pragma once
// The information node (`TInfoFurnitureNode`): the production record of one scene node: type,
// panel kind, analysis records, plate materials, name, visibility, selection, role flags,
// master and regime, with its own parent and children mirroring the scene hierarchy. Setters
// raise the module's changing and changed notifications and record undo by identity.
#include "framework/Events/TDPEvent.h"
#include "framework/UndoRedo/Identified.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTreeNotices.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFurnitureNode;
class TDependPanel; // a cabinet part, of the cabinet subsystem above this tree
class TInfoPlane;
class TInfoFigure;
class TInfoACurve;
class TInfoPolygon;
class TInfoJoint;
class TInfoMaterial;
class TInfoCanvas;  // infotree/InfoCanvas.h
class TInfoFurnitureNode;

// One kind of pending work for a node's Update, read as a bool. Setting it tells the node's
// tree that the node has work, so an update of the top-level nodes visits only those with some.
class TNodeWork {
public:
    explicit TNodeWork(TInfoFurnitureNode *node) : FOwner(node) {}
    TNodeWork(const TNodeWork &) = default;
    TNodeWork &operator=(bool on)
    {
        FOn = on;
        if (on) Marked();
        return *this;
    }
    TNodeWork &operator=(const TNodeWork &other) { return *this = other.FOn; }
    operator bool() const { return FOn; }

private:
    void Marked();
    TInfoFurnitureNode *FOwner;
    bool FOn = false;
};

class TInfoFurnitureNode : public UndoRedo::TIdentified<TInfoFurnitureNode> {
public:
    enum : int32_t {
        TypeUnassigned = 0, TypePanel = 1, TypeFitting = 2, TypeDecor = 3, TypeElement = 4, TypeGroup = 5,
        TypeFront = 6
    };
    // Change masks of the notifications and undo records.
    enum : uint32_t {
        ChangeName = 0x1, ChangeType = 0x2, ChangeKind = 0x4, ChangePosition = 0x8, ChangeMesh = 0x20,
        ChangeProduct = 0x40, ChangeRegime = 0x100
    };
    // Undo kinds of the setters.
    enum : uint32_t {
        UndoPosition = 2, UndoName = 7, UndoType = 8, UndoKind = 9, UndoRegime = 10, UndoMesh = 11, UndoProduct = 12
    };
    // Role flags of TSettingsNode::Flags.
    enum : int32_t {
        RoleCupboard = 0x1, RoleCupboardPart = 0x2, RoleDefault8 = 0x8, RoleFixedType = 0x10, RoleFixedKind = 0x20,
        RoleNoReplace = 0x40, RoleAnchored = 0x80, RoleOwned = 0x300
    };
    static constexpr uint32_t BlockVersion = 15;

    struct TSettingsNode {
        int32_t Flags = 0x48;
        // Asked before a slot of the node takes another catalogue material (node, the row's
        // name, the slot's index); false refuses the change. Set by the node's owner.
        std::function<bool(TInfoFurnitureNode *, const QString &row, int32_t slot)> AllowMaterialChange;
        // Called by Update with the node before it applies pending work.
        std::function<void(TInfoFurnitureNode *)> BeforeUpdate;
        TDependPanel *Owner = nullptr;  // the cabinet part that owns the node
        // The owner's answers about the node, called with the node itself (OnImport: with the
        // user's node that is to take its place); no handler answers false. OnMaterialChanged:
        // a catalogue material was assigned to a slot (edge: a slot past 0).
        std::function<bool(TInfoFurnitureNode *, const QString &name, bool edge, bool &handled)> OnMaterialChanged;
        std::function<bool(TInfoFurnitureNode *, TInfoFurnitureNode *other, bool &result)> OnParallelQuery;
        std::function<bool(TInfoFurnitureNode *imported)> OnImport;
        std::function<bool(TInfoFurnitureNode *)> OnOwnNodeQuery;
        std::function<bool(TInfoFurnitureNode *, D3DMATRIX &)> OnGetOrientation;
        std::function<bool(TInfoFurnitureNode *, const D3DMATRIX &)> OnSetOrientation;
    };

    // Only the information tree constructs nodes (mirroring an engine node or reading a block).
    TInfoFurnitureNode(TInfoFurnitureTree *tree, int32_t key);
    TInfoFurnitureNode(const TInfoFurnitureNode &) = delete;
    TInfoFurnitureNode &operator=(const TInfoFurnitureNode &) = delete;

    // The only way to delete a node.
    static void Destroy(TInfoFurnitureNode *node, bool clearData, bool removeChildren);
    void Reset();

    // -- identity and links
    TInfoFurnitureTree *GetTree() const { return FTree; }
    // The parts of the node's tree (none without a tree) and its notices (nullptr without one).
    const TInfoTreeParts &TreeParts() const;
    TInfoTreeNotices *TreeNotices() const;
    // Whether an object analysis of the node's tree is under way: node updates wait until it ends.
    bool UpdatesWait() const;
    // The type the node's tree gives new nodes for now (0: none, they are classified).
    int32_t ForcedType() const;
    int32_t GetKey() const { return FKey; }
    CFurnitureNode *GetEngineNode() const { return FNode; }
    TInfoFurnitureNode *GetParent() const { return FParent; }
    const std::vector<TInfoFurnitureNode *> &Children() const { return FChildren; }
    TInfoFurnitureNode *GetRoot();
    bool IsInSubtree(const TInfoFurnitureNode *node) const;  // node is this or below it

    // -- state
    int32_t GetType() const { return FType; }
    int32_t GetKind() const { return FKind; }
    bool IsGroup() const { return FIsGroup; }
    bool IsAnalysed() const { return FIsAnalysed; }
    bool GetSelectedFlag() const { return FSelected; }
    uint32_t GetUpdateCount() const { return FIsUpdate; }
    uint8_t GetOrigin() const { return FOrigin; }
    bool GetReverseChildren() const { return FReverseChildren; }
    int32_t GetHeightAboveFloor() const { return FHeightAboveFloor; }
    void SetHeightAboveFloor(int32_t value) { FHeightAboveFloor = value; }
    uint8_t GetUpAxis() const { return FUpAxis; }
    void SetUpAxis(uint8_t axis) { FUpAxis = axis; }
    TMaster *GetMaster() const { return FMaster.get(); }
    void SetMaster(std::unique_ptr<TMaster> master);
    // The hook Update calls first (Settings.BeforeUpdate); set here, the tree knows of it.
    void SetBeforeUpdate(std::function<void(TInfoFurnitureNode *)> hook);
    // Work for Update here or below (the tree's update of top-level nodes asks it).
    bool HasPendingUpdate() const;
    // Work of the node itself: pending flags, an update hook or a master.
    bool HasOwnWork() const;
    // Tells the tree the node has work (the setters of the work above call it).
    void MarkWork();
    void DeleteMaster();
    TInfoNodeRegime *GetNodeRegime(bool create);
    void DeleteNodeRegime();

    // -- properties (undo records and notifications as the setters say)
    bool IsVisible() const;
    void SetVisible(bool visible, bool notify = true);
    bool IsStandalone() const { return (Settings.Flags & RoleOwned) == 0; }
    void SetStandalone(bool standalone);
    QString GetName() const;
    void SetName(const QString &name);
    void SetKind(int32_t kind);
    void SetType(int32_t type);
    void SetSelected(bool selected);
    // Whether the engine node of the node's root is in the scene tree's selection.
    bool IsSelected();
    void SetRegime(int32_t regime);
    int32_t GetRegime();
    D3DMATRIX GetMatrix() const;
    void SetMatrix(const D3DMATRIX &matrix);
    void MoveBy(const D3DVECTOR &offset);
    D3DVECTOR GetColour() const;
    // The display colour of the meshes of the node and its children and of their records.
    void SetDisplayColour(float red, float green, float blue);
    void SetColour(float red, float green, float blue) { SetDisplayColour(red, green, blue); }
    void SetParent(TInfoFurnitureNode *parent);
    // Drag and drop in the tree frame: the node moves under another group (none: top level).
    void Regroup(TInfoFurnitureNode *parent);
    bool ReleaseEngineGroup(TInfoFurnitureNode *limit = nullptr);
    bool RebuildEngineGroup(TInfoFurnitureNode *limit = nullptr);
    void BindEngineNode(CFurnitureNode *engineNode);
    void FindNodesNamed(const QString &name, std::vector<TInfoFurnitureNode *> &found);
    // Clears the engine link (the engine node is going away).
    void UnbindEngineNode();

    // -- analysis (the panel analysis fills the records through the services)
    void Analyse(bool quick);
    // Analyses with the type given kept (0: the analysis types the node).
    void AnalyseAs(int32_t type);
    void Classify();
    void ClearData(bool removeChildren);
    // Applies the pending changes to the scene object; a hidden leaf keeps them. Given a flag,
    // a changed leaf sets it and leaves the engine bounds to the caller; a group updates its
    // bounds once after its children.
    void Update(bool *boundsPending = nullptr);
    // Reverses the node's faces once for every figure whose normal now runs with its first
    // face's winding (the mesh was turned inside out).
    void TurnFacesOut();
    void FlipFaces();

    // -- overlays over the views
    // A selected part of an object (a node with a parent) shows its object's box in red.
    void PaintSelection(TInfoCanvas &canvas);
    // Every plane of every record paints (before the scene).
    void PaintObjects(TInfoCanvas &canvas);
    // The visible edges of material slot `slot` of the first record, dark green.
    void PaintSlotEdges(TInfoCanvas &canvas, int32_t slot);
    // The node's bounds in its own coordinates (visible parts only), placed in the world.
    void DrawBounds(TInfoCanvas &canvas, uint32_t colour);
    // A panel's outlines (the figures of its first main plane) and its edge bands' edges.
    void PaintPanelOutline(TInfoCanvas &canvas);
    // Makes the engine mesh again from the object's vertices.
    void RebuildEngineMesh();
    // Sorts the edge planes of a panel into one material group per contour edge of its first
    // main face.
    void BindEdgePlanes();
    // The slots of the first analysis record take their materials again by name (a leaf with
    // records only).
    void ReapplySlotMaterials();
    // A leaf with a mesh re-applies the texture placement of every slot (slot < 0) or of that
    // one; a group does the same on every child when `intoChildren` is set.
    void ApplyMaterialMapping(int32_t slot, bool intoChildren);
    // Texture states read back and re-applied, the master updated, fittings and patterns on the
    // node follow.
    void UpdateDependents();
    // The shared-edge passes over every leaf of the subtree.
    void HideSharedEdges();
    void ShowOutlineEdges();
    // Every record's mesh edge between vertices a and b (and those coinciding with it) shown or
    // hidden.
    void SetEdgeVisible(bool visible, int32_t a, int32_t b);
    // For the planner regime: the subtree's joints, analysis records' planes, cabinets and
    // masters go; the meshes stay. A leaf must have exactly one record.
    void StripToMeshes();
    void ReapplyEngineMaterials();
    void GetAxes(D3DVECTOR *x, D3DVECTOR *y, D3DVECTOR *z);
    D3DVECTOR GetFaceNormal() const;

    // -- materials: slot 0 is the plate, the other slots the edge bands of a panel
    void ClearPlateMaterials();
    // The records' pending groups become the mesh's material groups; the mesh is made again.
    void RebuildMaterialGroups();
    uint32_t GetMaterialCount() const;
    QString GetMaterialName(int32_t slot) const;
    void SetMaterial(const QString &name, int32_t slot);
    void SetEdgeMaterials(const QString &name);
    // A panel's slot as a draft prints it: the material's name, or "Нет кромки" and "Кромка"
    // for an edge of the plate's own material (second is left as given otherwise); false for
    // anything but a panel leaf.
    bool GetPanelSlotTexts(int32_t slot, QString &first, QString &second) const;
    // A product's colour variant: the decor and panel materials renamed after the code
    // ("part1/part2/part3"), the sub-objects named after the chosen variant shown and those of
    // the other variants hidden. One undo record (mask ChangeProduct).
    void ApplyColourVariant(const QString &code, float value, const QStringList &variantNames,
                            const QString &roleFilter);
    // The objects catalogue's name for the same operation.
    void SetVariant(const QString &key, float price, const QStringList &typeNames, const QString &groupCode)
    {
        ApplyColourVariant(key, price, typeNames, groupCode);
    }

    // -- geometry queries, scaling and collections
    // Bounds in the frame (origin, axes): with a matrix its product with the placement (use
    // matrix) or the matrix alone; without one the world matrix (use matrix) or the mesh's own
    // space. A hidden node gives the empty box unless includeHidden.
    void GetBounds(D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &origin, const D3DVECTOR &ax, const D3DVECTOR &ay,
                   const D3DVECTOR &az, bool useMatrix, const D3DMATRIX *matrix = nullptr,
                   bool includeHidden = false);
    // The extent (max - min of the bounds) along three axes from the node's origin.
    D3DVECTOR GetExtentAlong(const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool useWorld,
                             bool includeHidden);
    D3DVECTOR GetExtent(const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool useWorld, bool includeHidden)
    {
        return GetExtentAlong(ax, ay, az, useWorld, includeHidden);
    }
    // (width, height, thickness) along the node's axes for a panel, else the record's box.
    D3DVECTOR GetSize();
    D3DMATRIX WorldMatrix() const;
    void ToWorldDirection(D3DVECTOR &v) const;
    void ToWorldPoint(D3DVECTOR &v) const;
    void ToLocalDirection(D3DVECTOR &v) const;
    void ToLocalPoint(D3DVECTOR &v) const;
    // Stretches the zone between the two points along the direction by the factor (with
    // usePlacement the zone is given in the parent's space).
    bool Stretch(D3DVECTOR direction, D3DVECTOR start, D3DVECTOR end, double factor, bool split, bool usePlacement);
    // A panel's new thickness; less than 0.0001 away from the current one, or a panel too thin
    // to measure, changes nothing.
    void SetThickness(double thickness);
    void CollectNodes(std::vector<TInfoFurnitureNode *> &out, int32_t type, bool includeHidden, bool includeGroups);
    // A box (in world space, or the mesh's own without useWorld) that clipped bounds keep to.
    struct TClipVolume {
        D3DVECTOR Min, Max;
    };
    // Bounds of the vertices inside the clip volume, hidden parts included; the empty box when
    // none is inside.
    void GetBoundsClipped(D3DVECTOR &min, D3DVECTOR &max, const TClipVolume &clip, const D3DVECTOR &origin,
                          const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool useWorld);
    // Moves the vertices within 0.0001 of the point (the plane editor's drag).
    void MoveVertices(const D3DVECTOR &point, const D3DVECTOR &offset);
    // A panel lying across the direction (its main plane not parallel to it); a group: whether it
    // holds a panel at all.
    bool IsAcross(const D3DVECTOR &direction);
    // Whether a panel of the subtree lying across the direction has a vertex in the zone.
    bool ZoneHitsPanel(D3DVECTOR direction, D3DVECTOR start, D3DVECTOR end, bool usePlacement);
    // Every visible panel of the subtree takes the thickness of its plate material.
    void ApplyPlateThickness();
    // The thickness the panel's plate slot carries (its plate's, or the panel's own as first
    // measured); 0 without one.
    double OwnThickness();
    // After zone scaling: every panel of the subtree back to its plate material's thickness, or
    // to its own when the material has none (a cut line across a board must not thicken it).
    void RestoreThickness();
    // After zone scaling: matrices, planes, the engine's bounds, joints, fittings and patterns.
    void RefreshAfterScaling();
    void CollectObjects(std::vector<TInfoObj *> &out, bool includeHidden);
    // bits 0: every plane; 0x1 the main planes; 0x2 the edge planes.
    void CollectPlanes(std::vector<TInfoPlane *> &out, int32_t bits, bool includeHidden);
    // A panel's main plane k (0 the front, 1 the back) in its object's own coordinates; false
    // unless the node is a panel with at least two main planes.
    bool MainPlane(int k, D3DVECTOR &point, D3DVECTOR &normal);
    void CollectFigures(std::vector<TInfoFigure *> &out, int planeKind, bool includeHidden);
    void CollectContourCurves(std::vector<TInfoACurve *> &out, int kinds, bool includeHidden);
    void CollectOutlines(std::vector<TInfoPolygon *> &out, bool includeHidden);
    // The material slots of the first analysis record of every visible leaf (every leaf with
    // includeHidden).
    void CollectSlots(std::vector<TInfoMaterial *> &out, bool includeHidden);
    // The tree's joints whose face (else edge) figure belongs to a leaf of the subtree, once each.
    void CollectJoints(std::vector<TInfoJoint *> &out);
    void CollectVisiblePanels(std::vector<TInfoFurnitureNode *> &out, bool includeHidden);
    // The node itself when it or any node below it has no type yet.
    void CollectIfUnclassified(std::vector<TInfoFurnitureNode *> &out);
    // The given nodes the line from origin along direction meets (a hit figure counts for its
    // nearest ancestor among them), nearest first, each once; none without a direction.
    static std::vector<TInfoFurnitureNode *> PickNodesAlongLine(const std::vector<TInfoFurnitureNode *> &nodes,
                                                                const D3DVECTOR &origin, const D3DVECTOR &direction);
    // The same for the line from start through end.
    static std::vector<TInfoFurnitureNode *> PickNodes(const std::vector<TInfoFurnitureNode *> &nodes, const D3DVECTOR &start,
                                                        const D3DVECTOR &end);
    std::size_t GetObjectCount() const { return InfoObjs.size(); }
    TInfoObj *GetObject(std::size_t index) const { return index < InfoObjs.size() ? InfoObjs[index].get() : nullptr; }

    // -- update brackets over the subtree
    void BeginUpdate();
    void EndUpdate();

    // -- block serializer ("TInfoFurnitureNode", version 15) and masked change serializer
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual uint32_t MemoryChange(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);
    // What the undo record template calls.
    static uint32_t Memory(TInfoFurnitureNode *node, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask)
    {
        return node->MemoryChange(cursor, mode, mask);
    }
    // Rebuilds the children from the engine chain after a tree block was read.
    void RebuildChildren();
    // Leaf without analysis records while an analysis exists: a write must analyse it first.
    bool NeedsAnalysisBeforeWrite() const;
    // Sub-blocks of owners this build does not have, kept from the last read (name, payload).
    const std::vector<std::pair<QString, QByteArray>> &KeptSubBlocks() const { return FKeptSubBlocks; }

    // -- process-wide registries
    static bool AddChangeUndo(uint32_t kind, TInfoFurnitureNode *node, uint32_t mask);
    // Whether the undo group being recorded already holds a mesh snapshot of the node (a plane
    // dragged through many steps keeps one before-snapshot per node and group).
    static bool IsMeshUndoRecorded(const TInfoFurnitureNode *node);
    static const std::vector<TInfoFurnitureNode *> &AllNodes();
    // Owners register their named sub-blocks of the node block once.
    static void RegisterSubBlock(TInfoNodeSubBlock *block);
    static void UnregisterSubBlock(TInfoNodeSubBlock *block);


    // -- data the other subsystems fill and read
    D3DVECTOR FAxisX{1, 0, 0}, FAxisY{0, 1, 0}, FAxisZ{0, 0, 1};
    // Planes of the records cleared since the node's last analysis or read, emptied, for the
    // next one to make over instead of freeing and allocating them again (before InfoObjs: a
    // record going with the node still hands its planes here).
    std::vector<std::unique_ptr<TInfoPlane>> SparePlanes;
    // Set while the node is destroyed: its records' planes are freed, not kept for an analysis
    // that will not come (a dissolve destroys thousands of nodes).
    bool FGoing = false;
    std::vector<std::unique_ptr<TInfoObj>> InfoObjs;
    std::vector<TInfoPlane *> Planes, PlanesPanel, PlanesEdge;  // not owned
    TPlateMaterials PlateMaterials;
    std::vector<InfoFurn> InfoFurns;
    QStringList ProductTexts;
    TSettingsNode Settings;
    uint64_t FReserved = 0;
    // Pending work for Update.
    TNodeWork FUpdateGeometry{this}, FUpdateAnalysis{this}, FUpdateMesh{this}, FUpdateMatrix{this},
        FUpdateMaterials{this}, FUpdateMaterialNames{this}, FUpdateObjects{this};

    Events::TPEvent<TInfoFurnitureNode *> OnBeginUpdate;
    Events::TPEvent<TInfoFurnitureNode *> OnEndUpdate;
    Events::TPEvent<TInfoFurnitureNode *, D3DVECTOR &> OnVector1;
    Events::TPEvent<TInfoFurnitureNode *, D3DVECTOR &> OnVector2;

private:
    friend class TInfoFurnitureTree;
    friend class TAnalysedLeaf;
    virtual ~TInfoFurnitureNode();

    // A panel without a known kind takes the kind named as it is.
    void TakeKindOfName();
    // Tells the node's tree that a property of the mask is about to change, or has changed.
    void NotifyChanging(uint32_t mask);
    void NotifyChanged(uint32_t mask);

    void RemoveChildLink(TInfoFurnitureNode *child);
    void LinkEngineNode(CFurnitureNode *engineNode);
    uint32_t MemorySubBlocks(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    void MemoryMaster(InfoFurniture::TInfoMemory &m);
    void ApplyVisible(bool visible);
    void MemoryFields(InfoFurniture::TInfoMemory &m);
    // A read's records, put off when the tree takes them (see TInfoFurnitureTree::SetDefersRecords):
    // true when the cursor was moved past them. ReadPutOffRecords reads them later from a copy of
    // the cursor as it was, with what the node's read does after its records.
    bool PutOffRecords(InfoFurniture::TMemoryCursor *cursor, int32_t count, uint32_t version, uint32_t options);
    void ReadPutOffRecords(InfoFurniture::TMemoryCursor at, int32_t count, uint32_t options);
    TInfoObj *NewRecordForRead(int32_t part);
    // After a read's records: the panel's plate slots sized, and once the node block is read the
    // planes checked (repaired with a message when they fail), the node classified and a panel's
    // edge bands mapped.
    void SizePlateMaterials();
    void FinishReadRecords();
    int32_t PartCount() const;
    // A slot's name set whatever the node's visibility (undo brings names back as they were).
    void RenameSlot(const QString &name, int32_t slot);
    uint32_t MemoryVariantState(InfoFurniture::TMemoryCursor *cursor, int mode);

    TInfoFurnitureTree *FTree;
    int32_t FKey = -1;
    // Every change of the key goes here: the tree finds its nodes by key.
    void SetKey(int32_t key);
    CFurnitureNode *FNode = nullptr;
    TInfoFurnitureNode *FParent = nullptr;
    // Every change of the parent goes here: the tree's update of top-level nodes follows them.
    void LinkParent(TInfoFurnitureNode *parent);
    // The place in the tree's list as of the last update of top-level nodes, and when the node
    // was listed (the tree keeps both).
    std::size_t FListPos = static_cast<std::size_t>(-1);
    uint64_t FListStamp = 0;
    std::vector<TInfoFurnitureNode *> FChildren;
    std::unique_ptr<TInfoNodeRegime> FRegime;
    std::unique_ptr<TMaster> FMaster;
    bool FIsAnalysed = false;
    bool FIsGroup = false;
    bool FIsRepaired = false;
    int32_t FType = TypeUnassigned;
    int32_t FKind = -1;
    bool FSelected = false;
    uint64_t FNodeId = 0;  // identity of a dissolved group's engine node
    QString FName;
    bool FVisible = true;
    bool FReverseChildren = false;
    D3DVECTOR FColour{};
    uint8_t FOrigin = 0;
    uint32_t FIsUpdate = 0;
    int32_t FHeightAboveFloor = -1;
    uint8_t FUpAxis = 0;
    std::vector<std::pair<QString, QByteArray>> FKeptSubBlocks;
};

// A node block that cannot be bound (a key without engine node, a master kind this build does
// not know): the tree skips that node, reports it and reads on.
class TInfoNodeSkipped : public NkDamagedData {
public:
    using NkDamagedData::NkDamagedData;
};

// The information node of an engine node, or none.
TInfoFurnitureNode *GetInfoNode(const CFurnitureNode *engineNode);

// The text strictly between delimiter occurrences n and n + 1 (numbered from 0), else empty.
QString ExtractField(const QString &text, QChar delimiter, int n);

// The context an information tree's node blocks are written and read in. Kind, which a node
// block stores and a read takes from it: 2 a full copy (a file, the clipboard, an undo step), 1
// a regime's simplified copy. Restoring: 1 while a regime reads its simplified nodes back.
struct TNodeMemoryContext {
    uint8_t Kind = 2;
    uint8_t Restoring = 0;
};

namespace InfoFurniture {
extern uint8_t InfoTreeChanged;
}
