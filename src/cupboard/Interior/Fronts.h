#pragma once
// A cabinet's fronts: each fills the opening between four bounding parts (sides, cover, bottom
// or partitions), shrunk by four indents, either over their front edges (overlay) or between
// them (inset). The front set holds them and groups their boards under one node.
#include "cupboard/CarcassParts.h"
#include "geometry/Geometry2D.h"

#include <vector>

class TFrontPanels;
class TSectionCupboard;
class TGapFronts;
class TMGapFronts;
class TInfoJoint;
class TMasterFurniture;

class TFrontPanel : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    struct TSettingsFront : TDependPanel::TSettings {
        TSettingsFront() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    };
    TSettingsFront &ClassSettings() const;
    static constexpr uint32_t BlockVersion = 5;
    // The handle key of a block older than version 5: the handle is found by its name.
    static constexpr int32_t HandleByName = -386;
    enum : int32_t { HingeLeft = 1, HingeRight = 2, HingeTop = 3, HingeBottom = 4 };
    enum : int32_t { SourceLeft = 2, SourceRight = 3, SourceTop = 4, SourceBottom = 5 };

    TFrontPanel(TCupboard *cupboard, TGDimension3D *sizes, TFrontPanels *owner, TInfoFurnitureTree *tree);
    ~TFrontPanel() override;
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void ApplySettings() override;
    bool IsParallelTo(TInfoFurnitureNode *other, bool &result) override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    // Hinges and handle (FrontFittings.cpp). The hinges are the pattern named by FHingePattern on
    // the joint with the bounding part of the hinge side; the handle is one facial fitting the
    // front makes from FHandleName and lets go of when someone else edits or deletes it.
    void SetHingePattern(const QString &name) { FHingePattern = name; }
    // The current side's pattern goes at once; the new side's comes with the next UpdateFittings.
    void SetHingeSide(int32_t side);
    void UpdateFittings() override;
    void BindNodeEvents() override;
    // The joints between the front's node and the part's node, the front's faces first.
    std::vector<TInfoJoint *> JointsWith(const TDependPanel *part) const;
    TDependPanel *HingeBorder(int32_t side) const;
    bool OnFittingVeto(TMasterFurniture *master, void *field, bool &ask);
    void OnFittingDestroyed(TMasterFurniture *master);
    TMasterFurniture *FHandle = nullptr;

    void SetInset(bool inset) { FInset = inset; }
    bool IsInset() const { return FInset; }
    bool IsDrawerFront() const { return FBoxOwners != 0; }
    // The set-back the front stands on; `source` tells which bounding part gave it.
    double GetDepthBase(int *source = nullptr) const;
    bool IsInsideLeft() const { return IsInside(BorderLeft); }
    bool IsInsideRight() const { return IsInside(BorderRight); }
    bool IsInsideTop() const { return IsInside(BorderTop); }
    bool IsInsideBottom() const { return IsInside(BorderBottom); }
    // How far a bounding part stands back from the cabinet's front plane.
    static double GetBorderSetback(const TDependPanel *part);
    bool HasBorder(const TDependPanel *part) const
    {
        return part && (BorderLeft == part || BorderRight == part || BorderTop == part || BorderBottom == part);
    }
    bool SameOpening(const TFrontPanel *o) const
    {
        return BorderLeft == o->BorderLeft && BorderRight == o->BorderRight && BorderTop == o->BorderTop &&
               BorderBottom == o->BorderBottom;
    }
    // Along X (0) or Y (1): the indent and the bounding part at the low and the high end.
    TDimension *RubricLow(int axis) const { return axis == 0 ? RubricLeft.get() : RubricBottom.get(); }
    TDimension *RubricHigh(int axis) const { return axis == 0 ? RubricRight.get() : RubricTop.get(); }
    TDependPanel *BorderLow(int axis) const { return axis == 0 ? BorderLeft : BorderBottom; }
    TDependPanel *BorderHigh(int axis) const { return axis == 0 ? BorderRight : BorderTop; }

    bool FInset = false;
    TFrontPanels *FOwner;
    TDimPtr RubricLeft, RubricRight, RubricTop, RubricBottom;
    bool FHasHandle = false;
    QString FHandleName;
    int32_t FHandleKey = -1;
    double FHandleX = 0.0, FHandleY = 0.0;
    int32_t FBoxOwners = 0;
    int32_t FDepthMode = 0;
    TDependPanel *BorderLeft = nullptr, *BorderRight = nullptr, *BorderTop = nullptr, *BorderBottom = nullptr;
    int32_t FHingeSide = HingeLeft;
    QString FHingePattern;
    // Used by depth mode 7; never stored (a read cabinet is dissolved before it is needed).
    double FDepth = 0.0;
    // A drawer's facade that covers only half the edge of its top or bottom border; nothing in
    // the program sets them and they are not stored.
    bool FHalfTop = false, FHalfBottom = false;

private:
    void WatchHandle(TMasterFurniture *master);
    // Every master the front's veto and going handlers are on (the handle, and handles it let go
    // of); the going ones end with the links.
    std::vector<TMasterFurniture *> FWatched;
    std::vector<Events::TLink> FWatchLinks;
    bool IsInside(const TDependPanel *part) const;
    const TCoverPanel *Cover() const;
    const TBottomPanel *BottomPart() const;
};

class TFrontPanels : public TDependPanel {
public:
    static constexpr uint32_t BlockVersion = 1;

    TFrontPanels(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    ~TFrontPanels() override;

    // A front filling the section's opening (the caller updates the cabinet).
    TFrontPanel *AddFront(TSectionCupboard *section);
    void DeleteFront(TFrontPanel *front);
    bool HasFront(const TDependPanel *p) const;
    // Every front bounded by the partition goes with it.
    bool OnBorderDeleted(TDependPanel *part);
    TInfoFurnitureNode *GetElementNode();
    void SetElementNode(TInfoFurnitureNode *node);
    // The gaps between neighbouring fronts, found again from the fronts.
    void RebuildGaps();
    TGapFronts *FindOrAddGap(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top);
    // After an indent of a front changed: the gaps it takes part in that role.
    void RefreshGaps(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top);

    TSettings *GetClassSettings() override;
    void SetPresent(bool present) override;
    bool OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled) override;
    void BindNodeEvents() override;
    void Recalculate() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void UpdateFittings() override;
    void BuildDependences() override;
    void SelectNode() override;
    void GroupNodes();
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    TDependPanel *FindPartOfNode(TInfoFurnitureNode *node) override;
    bool ContainsNodeKey(int32_t key) override;
    bool IsBasedOn(TDependPanel *) override { return false; }

    // -- a front made or deleted by the user is one undo step: the record keeps its bytes and
    // its place in the list, and brings it back into this set. Fronts that go with a partition
    // are recorded when the partition's deletion is.
    static constexpr uint32_t UndoFrontCreated = 51, UndoFrontDeleted = 52;
    void DeleteFrontRecorded(TFrontPanel *front);
    void RecordFrontMade(TFrontPanel *front);
    static TFrontPanels *FindById(uint64_t id);
    static uint32_t MemoryChild(TFrontPanels *owner, TDependPanel *child, InfoFurniture::TMemoryCursor *cursor, int mode,
                                uint32_t kind);
    static TDependPanel *CreateChild(TFrontPanels *owner, uint32_t kind);
    static void DestroyChild(TFrontPanels *owner, TDependPanel *child, uint32_t kind);

    std::vector<TFrontPanel *> FFronts;
    std::vector<TGapFronts *> FGaps;
    // Merged gaps: nothing makes one; an update clears the list.
    std::vector<TMGapFronts *> FMGaps;
    void ClearMGaps();
    TInfoFurnitureNode *FElementNode = nullptr;
    int32_t FElementNodeKey = -1;

private:
    void ForFronts(const std::function<void(TFrontPanel *)> &f, bool drawerFronts = false);
    void Subscribe();
    void Unsubscribe();
    bool FSubscribed = false;
};

// The strip between two neighbouring fronts: vertical between a left and a right front,
// horizontal between a lower and an upper one. Its width and shift live in the two fronts'
// facing indents; it keeps them also as fractions of the two fronts' span.
class TGapFronts : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    TSettings &ClassSettings() const;
    TGapFronts(TCupboard *cupboard, TGDimension3D *sizes);
    TSettings *GetClassSettings() override { return &ClassSettings(); }
    void Recalculate() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override {}
    void GetUpperCorner(D3DVECTOR &out) override;
    void GetLowerCorner(D3DVECTOR &out) override;

    bool IsVertical() const { return FLeft != nullptr; }
    bool Names(const TFrontPanel *front) const { return front && (FLeft == front || FRight == front || FTop == front || FBottom == front); }
    double GetGapWidth() const;
    double GetGapShift() const;
    void SetGapWidth(double width);
    void SetGapShift(double shift);
    void UpdateRatios();
    void OnIndentChanged(TFrontPanel *left, TFrontPanel *right, TFrontPanel *bottom, TFrontPanel *top);

    TFrontPanel *FLeft = nullptr, *FRight = nullptr, *FTop = nullptr, *FBottom = nullptr;
    double FGapWidth = 0.0, FGapShift = 0.0, FWidthRatio = -1.0, FShiftRatio = -1.0;
    bool FUsed = false;

private:
    int Axis() const { return IsVertical() ? 0 : 1; }
    TFrontPanel *Low() const { return IsVertical() ? FLeft : FBottom; }
    TFrontPanel *High() const { return IsVertical() ? FRight : FTop; }
    bool Shared() const { return Low()->SameOpening(High()); }
    double Span() const;
};

// Several gaps taken as one: its box spans theirs.
class TMGapFronts : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    TMGapFronts(TCupboard *cupboard, TGDimension3D *sizes);
    TSettings *GetClassSettings() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override {}
    void GetUpperCorner(D3DVECTOR &out) override;
    void GetLowerCorner(D3DVECTOR &out) override;

    std::vector<TGapFronts *> Gaps;
};
