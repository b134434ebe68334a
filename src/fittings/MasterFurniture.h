#pragma once
// A placed fitting (`TMasterFurniture`): a catalogue fitting turned into a scene object of its
// own and kept bound to the panels it sits on: a joint between two panels (fastening fittings of
// patterns and drawers), a panel as a whole (handles, legs) or one face figure (facial fittings).
// It owns its object, holes and segments, recomputes the object's matrix when the panels change,
// records its edits for undo by identity and is saved in the node sub-block "Мастер-Фурнитура".
// Every live master is in the class registries that the searches walk.
#include "framework/Events/TDPEvent.h"
#include "framework/UndoRedo/Identified.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoPayloads.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CFurnitureTree;
class TRemoval;
class TInfoFurnitureTree;
class TInfoFurnitureNode;
class TInfoFigure;
class TInfoJoint;
namespace Catalogue {
class TDBRowFurniture;
class TDBRowHoleFurniture;
}

class TMasterFurniture : public UndoRedo::TIdentified<TMasterFurniture> {
public:
    static constexpr uint32_t BlockVersion = 10;
    class TCreator;
    // Kind masks (FKind): bit 0 fastening, bit 1 facial, the higher bits the fastening class.
    enum : int32_t {
        KindFacial = 2, KindTie = 5, KindCorner = 9, KindHanging = 17, KindRunner = 49, KindClass4 = 65,
        KindNoFrame = 513
    };
    // Placements (FPlacement).
    enum : int32_t {
        PlaceVirtual = 1, PlaceJoint = 2, PlaceSegment = 3, PlaceFrontBack = 4, PlaceRightLeft = 5, PlaceTopBottom = 6
    };
    // Undo kinds of fittings and the masks of their images.
    enum : uint32_t {
        UndoCreate = 32, UndoName = 33, UndoOffsetX = 34, UndoOffsetY = 35, UndoReverseX = 36, UndoReverseY = 37, UndoOtherSide = 38,
        UndoRotation = 39
    };
    enum : uint32_t {
        MaskOffsetX = 0x01, MaskOffsetY = 0x02, MaskRemoval = 0x04, MaskReverseX = 0x08, MaskReverseY = 0x10,
        MaskOtherSide = 0x20, MaskName = 0x40, MaskRotation = 0x80, MaskAll = 0xFFFFFFFFu
    };

    // One drill hole in the frame of the fitting's model.
    struct THoleFurniture {
        D3DVECTOR Direction, Point;
        double Diameter = 0, Length = 0, Removal = 0;
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    };
    // A segment of the catalogue data: Values[1] indexes a figure of the fitting's own node.
    struct TSegment {
        int32_t Values[3] = {-1, -1, -1};
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    };
    struct TFigureRef {
        int32_t Key = -1, Index = -1;
    };

    // Joint constructor: unbound without a row or a joint (the block reader; the undo creator
    // passes no tree either).
    TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoJoint *joint);
    // The joint constructor for a caller that places the master at once (a pattern: SetOffsetX,
    // Rebind, Update): a tie's or corner fitting's object is not first moved to offset 0, since
    // working out its frame changes nothing of the master and the placement ends the same. The
    // hanging and runner classes turn their Y reversal as their frame is first worked out: they
    // are updated here as the plain constructor does.
    struct TPlacedByCaller {};
    TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoJoint *joint, TPlacedByCaller);
    TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoFurnitureNode *panel);
    TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoFigure *figure);
    virtual ~TMasterFurniture();
    // Removing a fitting: it is told and recorded, leaves the registries, deletes its object from
    // the scene (unrecorded: the fitting's own records bring it back) and is freed. The
    // destructor of a fitting not retired so lets go of its object and leaves it in the scene.
    static void Free(TMasterFurniture *master);
    TMasterFurniture(const TMasterFurniture &) = delete;
    TMasterFurniture &operator=(const TMasterFurniture &) = delete;

    // -- frames and matrix
    virtual bool GetHoleFrame(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z, D3DVECTOR &o);
    virtual bool GetTargetFrame(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z, D3DVECTOR &o);
    D3DMATRIX ComputeMatrix();
    bool GetFigureAxes(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z);
    void GetFigureRect(D3DVECTOR &o, D3DVECTOR &size, const D3DVECTOR &x, const D3DVECTOR &y, const D3DVECTOR &z,
                       bool inWorld, D3DVECTOR *xSpan = nullptr, D3DVECTOR *ySpan = nullptr);
    // The first figure's extent along the target axes; false (both zero) without a frame.
    bool GetFigureExtent(D3DVECTOR &low, D3DVECTOR &size);
    TInfoFigure *FindFigureOfNode(TInfoFurnitureNode *node, bool searchParents, int index);

    // -- catalogue data and update
    virtual int Rebind(bool noUpdate);
    virtual void Update();
    virtual void SetFurniture(Catalogue::TDBRowFurniture *row);

    // -- binding
    virtual void SetJoint(TInfoJoint *joint);
    virtual void InitOnJoint(Catalogue::TDBRowFurniture *row, TInfoJoint *joint);
    virtual void InitOnPanel(Catalogue::TDBRowFurniture *row, TInfoFurnitureNode *panel);
    virtual void AddFigure(TInfoFigure *figure);
    virtual void InitOnFigure(Catalogue::TDBRowFurniture *row, TInfoFigure *figure);
    void SetOtherSide(const bool &value);
    TInfoFurnitureNode *GetNode();
    TInfoFurnitureNode *GetBaseNode();
    void ForgetNode();
    bool AreFiguresSelected(int flags);
    static std::vector<TMasterFurniture *> PickAlongLine(const std::vector<TMasterFurniture *> &fittings,
                                                        const D3DVECTOR &origin, const D3DVECTOR &direction);
    unsigned GetHoleCount() const { return static_cast<unsigned>(FHoles.size()); }
    THoleFurniture *GetHole(unsigned index) const { return index < FHoles.size() ? FHoles[index].get() : nullptr; }

    // -- edits (they change fields; callers Rebind afterwards)
    void SetOffsetX(const double &x);
    void SetOffsetY(const double &y);
    void SetRotation(double angle);
    void SetReverseX(const bool &value);
    void SetReverseY(const bool &value);
    void SetPlacement(int32_t placement);
    // Puts another catalogue fitting in this one's place, recording the old name (kind 33)
    // while the caller's group records it, and re-binds.
    void ReplaceFurniture(Catalogue::TDBRowFurniture *row);
    void SetVisible(bool value);
    bool FireBeforeChange(void *address, bool &flag);
    static void RecordChange(uint32_t kind, TMasterFurniture *master, uint32_t mask);
    // The create record of a new master and its twin, the destroy record with the master's
    // image, each when the kind is recorded.
    static void RecordCreate(uint32_t kind, TCreator *creator, TMasterFurniture *master, uint32_t mask);
    static void RecordDestroy(uint32_t kind, TCreator *creator, TMasterFurniture *master, uint32_t mask);
    uint32_t MemoryChange(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);
    static uint32_t Memory(TMasterFurniture *master, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask)
    {
        return master->MemoryChange(cursor, mode, mask);
    }

    // -- state
    double GetParameter() const;
    bool UpdateVisibility();
    // Whether every panel the fitting sits on is shown.
    bool PanelsShown() const;
    // A pattern holds the fitting, or a holder (a drawer box, a front) watches its changes.
    bool HeldByOwner() const;
    void ClearSegments();
    bool IsFastening() const { return (FKind & 1) != 0; }
    bool IsFacial() const { return (FKind & 2) != 0; }
    // The "TMasterFurniture" block (version 10).
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    // -- registry and tree hooks
    static TMasterFurniture *FindFittingById(uint64_t id) { return FindById(id); }
    static const std::vector<TMasterFurniture *> &Masters();
    static std::vector<TMasterFurniture *> &AttachedMasters();
    static void CollectOnNode(TInfoFurnitureNode *node, std::vector<TMasterFurniture *> &out, int32_t kindMask, bool all,
                              int index);
    static void CollectOnJoint(TInfoJoint *joint, std::vector<TMasterFurniture *> &out);
    // Widens a world box by the visible parts of the objects of every fitting on the node or
    // below it, each re-bound to its panels first, then set not to be shown (a product
    // measured with its fittings as it comes into the room).
    static void WidenByFittings(TInfoFurnitureNode *node, D3DVECTOR &lo, D3DVECTOR &hi);
    static TMasterFurniture *FindByNodeId(int32_t key);
    // The attached fittings that may have a figure on the node (below it too with
    // searchParents), in the registry's order: those the index lists under the panels, with
    // every one whose figures are still to be found. A superset: callers ask FindFigureOfNode.
    static std::vector<TMasterFurniture *> CandidatesOnNode(const TInfoFurnitureNode *node, bool searchParents);
    // What the index holds under one panel node, and the fittings it lists as unresolved (their
    // figures still references, or a figure without a panel), for checks against a full search.
    static std::vector<TMasterFurniture *> IndexedOnNode(const TInfoFurnitureNode *node);
    static std::vector<TMasterFurniture *> IndexedUnresolved();
    static void UpdateOnNode(TInfoFurnitureNode *node, bool searchParents);
    static void DeleteOnNode(TInfoFurnitureNode *node);
    // A removal of the scene takes these nodes: the objects of the fittings that go with their
    // panels join it (DeleteOnNode frees those fittings while the panels go, and they leave their
    // objects to the removal). The ids and object keys of the fittings named are returned.
    static std::vector<std::pair<uint64_t, int32_t>> NameObjectsGoingWith(CFurnitureTree &scene, const std::vector<int32_t> &keys,
                                                                          TRemoval &removal);
    static bool IsFittingOfSelectedPanels(TInfoFurnitureNode *node, int flags);
    static void BeginHideFittings(TInfoFurnitureTree *tree, int32_t kindMask);
    static void EndHideFittings(TInfoFurnitureTree *tree);
    static void RefreshFittingsFromCatalogue(TInfoFurnitureTree *tree, bool force);
    static int HideCount();
    // A node of a joined tree is destroyed: the fitting whose object it is goes.
    static void OnInfoNodeDestroyed(TInfoFurnitureNode *node);
    // The fittings follow the information tree's nodes (and go with their objects' nodes), answer
    // what is bound to a product, and are refreshed after its reads. The caller keeps the links.
    [[nodiscard]] static std::vector<Events::TLink> JoinInfoTree(TInfoFurnitureTree &tree);
    // The fittings listen to a scene tree (writes of the selection take them along) for as long
    // as the links returned.
    [[nodiscard]] static std::vector<Events::TLink> ListenTo(CFurnitureTree &scene);
    // The sub-block "Мастер-Фурнитура" (and its translated name, read only) in the node blocks.
    static void RegisterBlocks();
    static void UnregisterBlocks();

    // While one lives, the box of a panel's whole object that the target frame turns its axes by,
    // and a panel's extent along the frame's axes, are measured once for the panel at one
    // placement: a pattern moves its fittings, never its panels, and each of its fittings asks
    // for the same measures several times.
    class TFrameScope {
    public:
        TFrameScope();
        ~TFrameScope();
        TFrameScope(const TFrameScope &) = delete;
        TFrameScope &operator=(const TFrameScope &) = delete;
    };
    // A figure going: what a frame scope kept of it goes (its address may come again).
    static void ForgetKeptFigure(const TInfoFigure *figure);

    // The end of every constructor is told to the notices of the fitting's scene
    // (fittings/FittingNotices.h: `Created`).

    // Raised first as this fitting goes: whoever keeps it forgets it (each keeper subscribes to
    // the fittings it keeps; the subscriptions go with the fitting).
    Events::TPEvent<TMasterFurniture *> OnDestroy;
    // A keeper's watch of this fitting's going, kept among the keeper's links: it ends with them,
    // whatever the keeper's lists hold by then. The links of fittings already gone are dropped.
    void WatchDestroy(std::vector<Events::TLink> &keeper, std::function<void(TMasterFurniture *)> gone);
    Events::TPEvent<TMasterFurniture *, void *, bool &> OnBeforeChange;

    // -- fields
    int32_t FVersion = 2147483647;
    D3DMATRIX FModelMatrix = IdentityMatrix();
    int32_t FLockCount = 0;
    TInfoFurnitureTree *FTree = nullptr;
    TInfoFurnitureNode *FNode = nullptr;
    // Set while a removal of the scene takes the object: the fitting then lets go of it.
    bool FObjectLeaves = false;
    int32_t FPlacement = PlaceJoint;
    int32_t FNodeKey = -1;
    QString FName;
    int32_t FKind = 0;
    int32_t FTypeBase = 2;
    bool FVisible = true;
    std::vector<std::unique_ptr<THoleFurniture>> FHoles;
    std::vector<std::unique_ptr<TSegment>> FSegments;
    std::vector<TFigureRef> FFigureRefs;
    std::vector<TInfoFigure *> FFigures;
    int32_t FBaseNodeKey = -1;
    TInfoFurnitureNode *FBaseNode = nullptr;
    double FOffsetX = 0, FOffsetY = 0, FRemoval = 0, FRotation = 0;
    bool FReverseX = false, FReverseY = false, FOtherSide = false;
    double FParameter = 1.0;
    bool FBaseIsCenter = false;
    bool FLoaded = false;
    // The key an undo image asks the next object of the fitting to take (-1: its own).
    int32_t FKeyWanted = -1;

private:
    // The index of attached fittings by the panel nodes of their figures (FittingIndex.cpp):
    // every change of the figures, their references or the registry calls Reindex.
    struct TReindexOnExit {
        TMasterFurniture *Master;
        ~TReindexOnExit() { Master->Reindex(); }
    };
    void Reindex();
    void Attach();
    static void Detach(TMasterFurniture *master);
    std::vector<const TInfoFurnitureNode *> FIndexKeys;
    uint64_t FAttachOrder = 0; // 0 while not attached

    void Construct(int32_t placement);
    void Finish(bool setVisible);
    // Registers the master, binds it and finishes it; a master that fails to be made leaves
    // neither the registries nor its own object behind.
    template <class Bind> void Make(int32_t placement, bool setVisible, Bind &&bind);
    void Abandon() noexcept;
    // All that goes before the fitting is freed; once.
    void Retire();
    bool FRetired = false;
    void DeleteObject();
    void RebuildFigureRefs(bool byIdentity);
    void ResolveFigureRefs();
    TInfoFurnitureNode *FigureNode(const TInfoFigure *figure) const;
};

// The undo creator of the create and destroy records: one class-wide instance.
class TMasterFurniture::TCreator : public UndoRedo::TIdentified<TMasterFurniture::TCreator> {
public:
    static TCreator &Instance();
    static uint32_t MemoryChild(TCreator *, TMasterFurniture *master, InfoFurniture::TMemoryCursor *cursor, int mode,
                                uint32_t options);
    static TMasterFurniture *CreateChild(TCreator *, uint32_t options);
    static void DestroyChild(TCreator *, TMasterFurniture *master, uint32_t options);
};
