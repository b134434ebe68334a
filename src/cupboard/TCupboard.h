#pragma once
// The parametric cabinet: fourteen carcass and composite parts in fixed slots, six border
// pseudo-panels, the three size groups every part measures against and the dependence
// collection. In the scene it is one group node whose children are the parts' boards; it is
// made only by reading its block "Мастер-шкаф".
#include "cupboard/Dependences/DependenceExpressions.h"
#include "cupboard/CabinetInterior.h"
#include "cupboard/TDependPanel.h"
#include "framework/Serialization/InfoMemory.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoPayloads.h"
#include "framework/Events/TDPEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <cstring>
#include <type_traits>
#include <typeinfo>

class TInfoFurnitureTree;
class TInfoFurnitureNode;
class CFurnitureTree;
class CFurnitureNode;
class TMasterCupboard;
class TPartRemoval;
class TCoverPanel;
class TSideLeftPanel;
class TSideRightPanel;
class TBottomPanel;
class TBackPanel;
class TSoclePanel;
class TLegsPanel;

// A closure of the cabinet's change lists. One bound to an owner's method carries that pair as
// its key, so that the same subscriber is never called twice and can be taken out again.
struct TCupboardChangeClosure {
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, TCupboardChangeClosure> && std::is_invocable_v<F &, TCupboard *, int32_t>)
    TCupboardChangeClosure(F f) : Call(std::move(f)) {}
    template <class T> TCupboardChangeClosure(T *owner, void (T::*method)(TCupboard *, int32_t))
        : Call([owner, method](TCupboard *c, int32_t kind) { (owner->*method)(c, kind); }), Key(KeyOf(owner, method)) {}
    void operator()(TCupboard *c, int32_t kind) const { Call(c, kind); }
    bool SameAs(const TCupboardChangeClosure &other) const { return !Key.empty() && Key == other.Key; }

    std::function<void(TCupboard *, int32_t)> Call;
    std::vector<unsigned char> Key; // empty: a plain function, never equal to another

private:
    template <class T> static std::vector<unsigned char> KeyOf(T *owner, void (T::*method)(TCupboard *, int32_t))
    {
        const std::size_t type = typeid(T).hash_code();
        std::vector<unsigned char> key(sizeof owner + sizeof method + sizeof type);
        std::memcpy(key.data(), &owner, sizeof owner);
        std::memcpy(key.data() + sizeof owner, &method, sizeof method);
        std::memcpy(key.data() + sizeof owner + sizeof method, &type, sizeof type);
        return key;
    }
};

class TCupboard {
public:
    enum : int { dCountStaticPanel = 14, SlotCount = 32 };
    enum Slot : int {
        Cover = 0, SideLeft = 1, SideRight = 2, Bottom = 3, Back = 4, Plinth = 5, SideBar = 6, SlatBack = 7,
        SlatFront = 8, Section = 9, Fronts = 10, Legs = 11, SecondBack = 12, Verticals = 13,
        BorderLeft = 26, BorderRight = 27, BorderTop = 28, BorderBottom = 29, BorderBack = 30, BorderFront = 31
    };
    static constexpr uint32_t BlockVersion = 4;
    static constexpr uint32_t WrapperOptions = 0x1DE;
    static constexpr uint32_t UndoSizes = 31;

    // The sizes of a new cabinet (kept with the part classes' settings in the scene's
    // TCabinetDefaults, cupboard/PartDefaults.h, which stores them in one block).
    class TSettings {
    public:
        double X = 0.7, Y = 0.7, Z = 0.42;
    };

    using TInterior = TCabinetInterior;
    // The interior this cabinet is made with: its scene's (CabinetInterior).
    const TInterior &Interior() const;

    // The named sub-block "Мастер-шкаф" of an information node (the node sets Key and Tree).
    // A block the reader refuses makes no cabinet: the node stays a plain object, the tree names
    // it among its read problems, and the node is written again without the block.
    class TBlockMemoryCupboard : public TInfoNodeSubBlock {
    public:
        TBlockMemoryCupboard();
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    };
    static TBlockMemoryCupboard &Block();

    explicit TCupboard(TInfoFurnitureTree *tree);
    virtual ~TCupboard();
    TCupboard(const TCupboard &) = delete;
    TCupboard &operator=(const TCupboard &) = delete;

    virtual bool ContainsNodeKey(int32_t key);
    virtual int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    virtual void ResolveOverlaps(TDependPanel *changed);
    virtual bool IsBasedOn(TDependPanel *part);

    static uint64_t NewId();
    static TCupboard *FindById(uint64_t id);
    static TCupboard *FindByNode(TInfoFurnitureNode *node);
    // Deletes the cabinets a refused tree image made on its nodes, keeping the nodes; raises nothing.
    static void ForgetRefusedNodes(TInfoFurnitureTree *tree, const std::vector<TInfoFurnitureNode *> &nodes);
    static const std::vector<TCupboard *> &Cupboards();
    // The sizes a new cabinet of the scene takes, which its size edits write back.
    TSettings &Settings() const;
    // The defaults its parts take and their edits write: those of its scene, or, in a scene nobody
    // provides them for, a standard set of its own that no other cabinet sees.
    TCabinetDefaults &Defaults() const;
    static std::vector<TCupboardChangeClosure> &BeforeChangeList();
    static std::vector<TCupboardChangeClosure> &AfterChangeList();
    // Adds the closure unless an equal one is listed; the removal takes every equal one.
    static void AddOnAfterChange(const TCupboardChangeClosure &closure);
    static void RemoveOnAfterChange(const TCupboardChangeClosure &closure);
    // While a cabinet moves its own nodes (groups, ungroups or lifts them) the group and ungroup
    // checks of its tree stand aside; while it reads or writes its block, the following of the
    // selection as well. A cabinet freed meanwhile lowers nothing.
    class TOwnNodeMoves {
    public:
        explicit TOwnNodeMoves(TCupboard *cupboard, bool block = false);
        ~TOwnNodeMoves();
        TOwnNodeMoves(const TOwnNodeMoves &) = delete;
        TOwnNodeMoves &operator=(const TOwnNodeMoves &) = delete;

    private:
        TCupboard *FCupboard;
        bool FBlock;
    };
    // Whether a cabinet of the tree moves its own nodes.
    static bool MovesOwnNodes(const TInfoFurnitureTree *tree);
    // The cabinet of the scene the editor shows (CupboardNotices(scene)->Current); none: nullptr.
    static TCupboard *CurrentOf(const CFurnitureTree *scene);

    // -- life in the scene
    static bool DeleteCupboard(TCupboard *cupboard, bool keepNodes);
    // Frees the cabinet; its parts name the nodes that go into the removal (which removes them
    // when it finishes). The second form finishes its own removal.
    static void Free(TCupboard *cupboard, TPartRemoval &removal);
    static void Free(TCupboard *cupboard, TPartRemoval::TKeep keep);
    // A cabinet given up while it is made takes all its nodes along.
    struct TFreeAll {
        void operator()(TCupboard *cupboard) const { Free(cupboard, TPartRemoval::KeepNone); }
    };
    // Frees the cabinets of the scene built over the node (on it or within it) into the removal.
    static void FreeCupboardsWithNode(CFurnitureTree *tree, int32_t key, TPartRemoval &removal);
    // Deletes the cabinets whose group node is the node of that key or lies below it.
    static bool DeleteCupboardsWithNode(CFurnitureTree *tree, int32_t key, bool keepNodes);
    static int32_t DeleteCupboardsOfTree(CFurnitureTree *tree);
    // True cancels the ungroup (after asking about a selected cabinet group).
    static bool CheckUngroup(CFurnitureTree *tree);
    // True cancels a grouping that would take in a cabinet's group.
    static bool CheckGroup(CFurnitureTree *tree);
    // After a tree was read: its cabinets are bound, then every cabinet is dissolved.
    static void AfterInfoTreeRead(TInfoFurnitureTree *tree);
    // The nodes AfterInfoTreeRead will delete: the hidden boards of the cabinets just read.
    static void NameDroppedNodes(TInfoFurnitureTree *tree, std::vector<TInfoFurnitureNode *> &out);
    // The cabinet of the scene holding the node becomes current (none: none is); true when one is
    // and someone shows it.
    static bool SelectByNode(CFurnitureTree *scene, CFurnitureNode *node);
    // Registers the block and makes the cabinets listen to the scene tree for as long as the
    // links returned (the interior's seam calls it once every part class is there).
    [[nodiscard]] static std::vector<Events::TLink> ConnectCupboards(CFurnitureTree *tree);
    // The cabinets follow the information tree's reads (bound, then dissolved; a refused read
    // forgets them) and go with a node made plain meshes. The caller keeps the links.
    [[nodiscard]] static std::vector<Events::TLink> JoinInfoTree(TInfoFurnitureTree &tree);

    // What the undo record template asks.
    uint64_t ID() const { return FId; }
    static uint32_t Memory(TCupboard *c, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return static_cast<uint32_t>(c->SerializeUndoState(cursor, mode, options));
    }

    TInfoFurnitureNode *GetNode() const { return FNode; }
    bool Get_matGlobal(D3DMATRIX &matrix) const;
    // Kept within [pi/8, 7 pi/8]; a NaN becomes pi/8.
    void SetAngle(double a);
    // At least 0.05; a NaN becomes 0.05.
    void SetSizeAngle(double s);
    void Refresh() {}

    void AttachPartNode(TInfoFurnitureNode *node, TDependPanel *part);
    void DetachPartNode(TInfoFurnitureNode *node, TDependPanel *part);
    // Fills the node's answers (material changed, parallel, import, own node, orientation).
    void BindPartHandlers(TInfoFurnitureNode *node);
    bool OnPartMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled);
    bool OnPartOwnNodeQuery(TInfoFurnitureNode *node);
    // The other answers go to the node's part; a node without one answers false.
    bool OnPartParallelQuery(TInfoFurnitureNode *node, TInfoFurnitureNode *other, bool &result);
    bool OnPartImport(TDependPanel *part, TInfoFurnitureNode *imported);
    bool OnPartGetOrientation(TInfoFurnitureNode *node, D3DMATRIX &m);
    bool OnPartSetOrientation(TInfoFurnitureNode *node, const D3DMATRIX &m);
    // A part node's vector: the part's thickness (not while a grouping runs).
    void OnPartVector(TInfoFurnitureNode *node, D3DVECTOR &v);
    // The group node's master while the cabinet has its node.
    TMasterCupboard *Master() const;
    void BindNodes();
    void ReleaseNodes();
    void ReparentNode(TInfoFurnitureNode *node, TInfoFurnitureNode *parent);

    template <class T> T *Part(int slot) const { return static_cast<T *>(FPanels[slot]); }
    TCoverPanel *CoverPanel() const;
    TSideLeftPanel *LeftSide() const;
    TSideRightPanel *RightSide() const;
    TBottomPanel *BottomPanel() const;
    TBackPanel *BackPanel() const;
    TSoclePanel *PlinthPanel() const;
    TLegsPanel *LegsPanel() const;

    uint64_t FId;
    bool FNeedsUpdate = false;
    bool FJustRead = false;
    int32_t FMaterialLock = 0;
    TInfoFurnitureTree *FTree;
    // The removal open on the cabinet while parts of it are freed (PartRemoval.h); none otherwise.
    TPartRemoval *FRemoval = nullptr;
    // Raised by TOwnNodeMoves.
    int FOwnNodeMoves = 0, FBlockMoves = 0;
    TInfoFurnitureNode *FNode = nullptr;
    int32_t FGroupID = 0;
    bool FIsAngle = false;
    double FAngle;
    double FSizeAngle = 0.4;
    uint8_t FBindSides = 0;
    uint8_t FExtraFlags = 0;
    std::array<TDependPanel *, SlotCount> FPanels{};
    TGDimension3D FSizes;
    Dependences::TPDependences<double, TDimension> FDependences;
    // Raised when a side turns: its node has to be made again.
    bool FRebuildSideNodes = false;

    // The three main sizes in their stored form (30 bytes).
    static uint32_t SizesMemory(void *sizes, InfoFurniture::TMemoryCursor *cursor, int mode);
    // Every closure of the list, in list order.
    static void FireBeforeChange(TCupboard *c, int32_t kind);
    static void FireAfterChange(TCupboard *c, int32_t kind);
    // The undo record of a change of the three main sizes, when that kind is recorded.
    static void RecordSizeChange(TCupboard *c);

private:
    void OnSizeBeforeChange(TDimension *d);
    void OnSizeChange(TDimension *d);
    static std::vector<TCupboard *> &List();
    static std::vector<TCupboard *> &CupboardsById();
    // Made at the first ask in a scene nobody provides defaults for.
    mutable std::unique_ptr<TCabinetDefaults> FOwnDefaults;
};
