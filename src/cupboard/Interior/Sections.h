#pragma once
// The interior of a cabinet as a tree of sections. A section is a leaf (with shelves or
// drawers) or is divided by partitions of one orientation into one more child than it has
// partitions; dividing a child the way its parent is divided adds the partition to the parent,
// so vertical and horizontal divisions alternate down the tree. A section has no board of its
// own: its node groups its parts' nodes and a small hidden element node.
#include "cupboard/CarcassParts.h"
#include "cupboard/Interior/SettingsBoxs.h"
#include "framework/Events/TDPEvent.h"
#include "geometry/Geometry2D.h"

#include <memory>
#include <vector>

class TSectionCupboard;
class TBoxPanel;

// Per section: whether its partitions are spread evenly, and its width and height less the
// thickness of its partitions (rule targets, never stored).
class TSettinsBorders {
public:
    static constexpr uint32_t BlockVersion = 2;
    explicit TSettinsBorders(TGDimension3D *sizes);
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    bool FIsEven = false;
    TCirDim FSubSizeX, FSubSizeY;
    TGDimension3D *FSizes;
};

// A partition: divides its section along X (vertical) or Y (horizontal). Its position is
// measured from a base panel, by default the section's left or bottom neighbour's far face.
class TBorderSection : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    struct TSettingsBorder : TDependPanel::TSettings {
        TSettingsBorder() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    };
    TSettingsBorder &ClassSettings() const;
    static constexpr uint32_t BlockVersion = 1;
    // The option bit that leaves the base panel unresolved while a block is read.
    static constexpr uint32_t KeepBaseNumber = 0x200;

    TBorderSection(TGDimension3D *sizes, TInfoFurnitureTree *tree, double position, bool vertical,
                   TSectionCupboard *section);
    ~TBorderSection() override;
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void ApplySettings() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void UpdateFittings() override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void BeforeSerialize(int) override {}
    void AfterSerialize(int mode) override;
    void ResolveLinks() override;
    bool IsBasedOn(TDependPanel *part) override { return part && FBase.GetPanel() == part; }

    TDimension *GetPosition() const { return FPosition->FDimension; }
    // The coordinate from the interior start of the section (needs a base panel).
    double GetSectionPosition();
    void SetSectionPosition(double x);
    void GetMinMax(double &minPos, double &maxPos);
    void SetVertical(bool vertical);
    bool IsVertical() const { return FVertical; }
    // True when the base panel is there (a reference to a part that is gone is dropped).
    bool HasBasePanel() { return FBase.Resolve(false); }

    // Set only by the rules; until then they clamp nothing.
    double FPosMin = NoLowerBound, FPosMax = NoUpperBound, FPosAbs = 0;
    bool FVertical = true;
    TSectionCupboard *FSection;
    std::unique_ptr<TCirDim> FMinPosition, FMaxPosition, FPosition;
    double FDepthMin = NoLowerBound, FDepthMax = NoUpperBound, FDepthUsed = 0;
    TDimPtr FRubric;
    TBasePanel FBase;

protected:
    // The partition's block inside a shelf's.
    int32_t SerializeBorder(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

private:
    void MakeOrientation();
    void BuildPartitionRules();
};

// A shelf: a horizontal partition of a leaf section that does not divide it, with indents from
// its left and right ends.
class TSheetSection : public TBorderSection {
public:
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t BlockVersion = 0;

    TSheetSection(TGDimension3D *sizes, TInfoFurnitureTree *tree, double position, TSectionCupboard *section);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void ApplySettings() override;
    void BuildDependences() override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    TDimPtr FRubricLeft, FRubricRight;
};

class TSectionCupboard : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t BlockVersion = 1;
    // Undo kinds of the structure edits.
    enum : uint32_t {
        UndoBorderCreated = 24, UndoBorderDeleted = 25, UndoBoxCreated = 26, UndoBoxDeleted = 27,
        UndoSheetCreated = 28, UndoSheetDeleted = 29
    };
    // Child kinds: the first of each pair for creation records, the second for deletion ones.
    enum : uint32_t { KindBorder = 1, KindBorderGone = 2, KindBox = 4, KindBoxGone = 8, KindSheet = 16, KindSheetGone = 32 };
    // What a child's block is stored with in an undo snapshot.
    static constexpr uint32_t ChildOptions = 1022;

    TSectionCupboard(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree, TSectionCupboard *parent);
    ~TSectionCupboard() override;

    // -- neighbours: the override when set, else a part of the cabinet
    TDependPanel *GetLeft() const;
    TDependPanel *GetRight() const;
    TDependPanel *GetTop() const;
    TDependPanel *GetBottom() const;
    TDependPanel *GetBack() const;
    TDependPanel *GetFront() const;
    bool IsEmpty() const { return FChilds.empty() && FBorders.empty() && FSheets.empty() && FBoxs.empty(); }
    TSectionCupboard *GetMinMax(TDependPanel *part, double &minPos, double &maxPos);
    TInfoFurnitureNode *GetElementNode();
    void SetElementNode(TInfoFurnitureNode *node);

    // -- structure edits (each hands its undo record to the open group)
    TBorderSection *AddBorder(bool vertical, double position);
    TBorderSection *AddChildBorder(TSectionCupboard *child, bool vertical, double position);
    TSectionCupboard *DeleteBorder(TBorderSection *border);
    // Undoes AddBorder: unlike DeleteBorder, the child that was there before keeps what it holds.
    void TakeBackBorder(TBorderSection *border);
    TSheetSection *AddSheet(double position);
    void DeleteSheet(TSheetSection *sheet);
    // A drawer on top of the others; a divided section takes one too (it stays in that section).
    TBoxPanel *AddBox();
    void DeleteBox(TDependPanel *box);
    void Clear();
    void LinkChilds();

    // -- part operations
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    bool OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled) override;
    void BindNodeEvents() override;
    void SetPlateMaterial(const QString &name) override;
    bool GetPlateMaterial(QString &name) override;
    void Recalculate() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void UpdateFittings() override;
    void BuildDependences() override;
    // The section's drawer settings copied into every drawer, and the drawers' layout rules.
    void ApplyDrawerSettings();
    void SelectNode() override;
    void GetUpperCorner(D3DVECTOR &out) override;
    void GetLowerCorner(D3DVECTOR &out) override;
    bool ContainsNodeKey(int32_t key) override;
    void ResolveOverlap(TDependPanel *other) override;
    TDependPanel *FindPartOfNode(TInfoFurnitureNode *node) override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void BeforeSerialize(int mode) override;
    void AfterSerialize(int mode) override;
    void ResolveLinks() override { LinkChilds(); }
    bool IsBasedOn(TDependPanel *part) override;
    void GroupNodes();
    void UngroupNodes();

    // -- what the create and destroy records ask (the options carry the child kind)
    static TSectionCupboard *FindById(uint64_t id);
    static uint32_t MemoryChild(TSectionCupboard *owner, TDependPanel *child, InfoFurniture::TMemoryCursor *cursor,
                                int mode, uint32_t kind);
    static TDependPanel *CreateChild(TSectionCupboard *owner, uint32_t kind);
    static void DestroyChild(TSectionCupboard *owner, TDependPanel *child, uint32_t kind);
    // Stores or restores one child for the records; a partition is made here on reading.
    int32_t GetChildPosition(TDependPanel *&part, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t kind);

    TSectionCupboard *FParent;
    TInfoFurnitureNode *FElementNode = nullptr;
    int32_t FElementNodeKey = -1;
    TDependPanel *FLeft = nullptr, *FRight = nullptr, *FTop = nullptr, *FBottom = nullptr, *FBack = nullptr,
                 *FFront = nullptr;
    std::vector<TSectionCupboard *> FChilds;
    std::vector<TBorderSection *> FBorders;
    std::vector<TSheetSection *> FSheets;
    // Drawers from bottom to top (each a TBoxPanel).
    std::vector<TDependPanel *> FBoxs;
    std::unique_ptr<TSettingsBoxs> FSettingsBoxs;
    std::unique_ptr<TSettinsBorders> FSettingsBorders;
    Events::TPEvent<TDependPanel *> FOnDeleteBorder;

private:
    // Partitions, children, shelves, drawers; or children first.
    void ForEach(const std::function<void(TDependPanel *)> &f, bool childrenFirst = false);
    void ForOwn(const std::function<void(TDependPanel *)> &f);
    void Record(uint32_t undoKind, uint32_t childKind, TDependPanel *child, bool destroyed);
    void RemoveNodes();
    TDependPanel *Slot(int slot) const;
};

// Slot 9 of a cabinet: the root section; the settings blocks of sections, partitions, shelves.
namespace Interior {
TSectionCupboard *RootSection(TCupboard *cupboard);
}
