#pragma once
// The carcass parts of a cabinet: cover, sides, bottom, back panels, plinth, side bar, slats,
// legs with their assign panels, and the six border pseudo-panels. Each class keeps one static
// settings object that new parts start from and that the user's last choices overwrite.
#include "cupboard/TDependPanel.h"

#include <limits>
#include <memory>

class TMasterFurniture;

using TDimPtr = std::unique_ptr<TDimension>;

// Bounds that no rule has set yet: they clamp nothing.
inline constexpr double NoLowerBound = -std::numeric_limits<double>::infinity();
inline constexpr double NoUpperBound = std::numeric_limits<double>::infinity();

class TAssignPanel : public TDependPanel {
public:
    enum : int8_t { AP_NONE = 0, AP_XY = 1, AP_YZ = 2, AP_XZ = 3, AP_TURNED = 0x10 };
    TAssignPanel(TCupboard *cupboard, TGDimension3D *sizes, int8_t type, TInfoFurnitureTree *tree);
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override {}
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetType(int8_t type);
    int8_t FType = AP_NONE;
};

class TCoverPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        bool Inset = false;
        double OverhangLeft = 0, OverhangRight = 0, OverhangBack = 0, OverhangFront = 0, FrontOffset = 0;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t UndoKind = 17;

    TCoverPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetInset(bool inset);

    TDimPtr FOverhangLeft, FOverhangRight, FOverhangBack, FOverhangFront, FExtraOverhang1, FExtraOverhang2,
        FFrontOffset, FExtraOffset;
    bool FInset = false;

private:
    void Enable();
};

class TBackPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        bool Inset = false;
        double BackOffset = 0;
        bool Groove = false;
        double GrooveWidth = 0, GrooveDepth = 0;
        bool Rabbet = false;
        double GapLeft = 0, GapRight = 0, GapBottom = 0, GapTop = 0;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t UndoKind = 21;

    TBackPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    void ApplySettings() override;
    // Widened into its grooves through the placement: the stored sizes stay as they are.
    void Update3D(TInfoFurnitureNode *parent) override;
    // The joints of the back's edges with the carcass faces carry its groove.
    void UpdateFittings() override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetInset(bool inset);

    TDimPtr FBackOffset, FGapRight, FGapLeft, FGapTop, FGapBottom;
    bool FInset = false, FGroove = false, FRabbet = false;
    double FGrooveWidth = 0, FGrooveDepth = 0;
};

class TBottomPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        bool BetweenSides = true;
        double Recess = 0, LegOffsetY = 0, LegOffsetX = 0;
        QString LegFitting;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t UndoKind = 19;
    static constexpr int32_t OldLegsKey = -386;

    TBottomPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    // The legs stay in the scene: only the bottom's watch over them ends.
    ~TBottomPanel() override;
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void BindNodeEvents() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetBetweenSides(bool between);
    void SetLegFitting(const QString &name);
    // Four fittings of FLegFitting at the corners of the bottom's face (none without a name).
    void UpdateLegs();
    double GetLegsHeight();
    // A leg about to change: true cancels; going on hands all four legs over to the user.
    bool OnLegChanging(TMasterFurniture *master, void *data, bool &ask);
    void OnMasterDestroyed(TMasterFurniture *master);
    // The recesses' own callbacks: the change recorded for undo, the front recess kept as the
    // default of new bottoms.
    void OnRecessChanging(TDimension *d);
    void OnRecessChanged(TDimension *d);

    bool FBetweenSides = false;
    double FLegOffsetY = 0, FLegOffsetX = 0;
    TDimPtr FRecess, FRecess2;
    QString FLegFitting;
    // Node keys of the leg fittings, as read (resolved when the fittings are bound).
    std::vector<int32_t> FLegKeys;
    // The leg fittings, corners 0 to 3.
    std::vector<TMasterFurniture *> FFurnLegs;

private:
    void ReleaseLegs();
    // The bottom watches the changes and the going of each leg it holds (the going until it lets
    // go of all its legs or goes).
    void WatchLeg(TMasterFurniture *leg);
    void UnwatchLeg(TMasterFurniture *leg);
    std::vector<Events::TLink> FLegWatch;
};

// The left and right sides: one design, told apart by the side.
class TSidePanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        explicit TSettings(const char *block) : Block(block) { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        const char *Block;
        bool IsDilute = false;
        double DiluteY = 0.02, DiluteZ = 0.02;
    };
    static constexpr uint32_t UndoKind = 18;

    TSidePanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree, bool right);
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetDilute(bool dilute);
    // The outline the part shows: five points with the bevel, else the plain four.
    std::vector<D3DVECTOR> WantedContour();
    // A board of ten corners takes another bevel without being made again; false: no such board.
    bool MoveBevelInPlace(const std::vector<D3DVECTOR> &bevel);

    const bool FRight;
    bool FIsDilute = false;
    TDimPtr FDiluteY, FDiluteZ;

protected:
    TSettings &SideSettings() { return static_cast<TSettings &>(*GetClassSettings()); }
};

class TSideLeftPanel : public TSidePanel {
public:
    TSettings &ClassSettings() const;
    TSideLeftPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
        : TSidePanel(cupboard, sizes, tree, false) {}
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
};

class TSideRightPanel : public TSidePanel {
public:
    TSettings &ClassSettings() const;
    TSideRightPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
        : TSidePanel(cupboard, sizes, tree, true) {}
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
};

class TSoclePanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        double Recess = 0, Height = 0.02;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t UndoKind = 22;

    TSoclePanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    void OnPlinthChanging(TDimension *d);
    void OnPlinthChanged(TDimension *d);

    TDimPtr FRecess;
    double FRecessMin = NoLowerBound, FRecessMax = NoUpperBound;
};

class TSideBarPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        double MoveY = 0.24, SizeY = 0.05;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t UndoKind = 23;

    TSideBarPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void ApplySettings() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t SerializeUndoState(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    TDimPtr FMoveY, FSizeY;
    double FMinMoveY = NoLowerBound, FMaxMoveY = NoUpperBound, FMinSizeY = NoLowerBound, FMaxSizeY = NoUpperBound;
    uint8_t FBarType = 1;
};

class TSlatPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        bool Standing = false;
        double SlatWidth = 0.04, MoveZ = 0;
    };

    TSlatPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void BuildDependences() override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    virtual void SetStanding(bool standing);

    bool FStanding = true;
    TDimPtr FSlatWidth, FSlatHeight, FMoveZ;

protected:
    // The concrete class's settings once it is built; none while the base is being made.
    TSettings *SlatSettings();
    int32_t SerializeAs(const char *block, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    bool FConstructed = false;
};

class TSlatBackPanel : public TSlatPanel {
public:
    TSettings &ClassSettings() const;
    TSlatBackPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        return SerializeAs("TSlatBackPanel", cursor, mode, options);
    }
};

class TSlatFrontPanel : public TSlatPanel {
public:
    TSettings &ClassSettings() const;
    TSlatFrontPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        return SerializeAs("TSlatFrontPanel", cursor, mode, options);
    }

    // Written only when the rules are evaluated; NaN until then.
    double FFrontReach = std::numeric_limits<double>::quiet_NaN();
    double FFreeDepth = std::numeric_limits<double>::quiet_NaN();
    double FEffectiveMoveZ = std::numeric_limits<double>::quiet_NaN();
};

class TLegsPanel : public TDependPanel {
public:
    struct TSettings : TDependPanel::TSettings {
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        double Height = 0.05, LegWidth = 0.02, LegDepth = 0.02, InsetZ = 0, InsetX = 0;
    };
    TSettings &ClassSettings() const;

    TLegsPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree);
    ~TLegsPanel() override;
    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPresent(bool present) override;
    void ApplySettings() override;
    void SetPlateMaterial(const QString &name) override;
    void Update3D(TInfoFurnitureNode *parent) override;
    void BuildDependences() override;
    void SelectNode() override;
    void GetUpperCorner(D3DVECTOR &out) override;
    void GetLowerCorner(D3DVECTOR &out) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    void SetLegWidth(double v);
    void SetLegDepth(double v);
    void SetInsetZ(double v);
    void SetInsetX(double v);
    double GetLegWidth() const { return FLegWidth; }
    double GetLegDepth() const { return FLegDepth; }

    TDimPtr FHeight;
    TAssignPanel *FLegs[4] = {nullptr, nullptr, nullptr, nullptr};
    double FInsetZ = 0, FInsetX = 0, FLegWidth = 0, FLegDepth = 0;
};

// An inner face of the carcass as a plane of no thickness: 0 left, 1 right, 2 top, 3 bottom,
// 4 back, 5 front.
class TBorderPanel : public TDependPanel {
public:
    TBorderPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree, int side)
        : TDependPanel(cupboard, sizes, tree), FSide(side) {}
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override;
    virtual void BorderStep() {}
    const int FSide;
};

#define NK3D_BORDER(Name, Side)                                                                      \
    class Name : public TBorderPanel {                                                               \
    public:                                                                                          \
        Name(TCupboard *c, TGDimension3D *s, TInfoFurnitureTree *t) : TBorderPanel(c, s, t, Side) {} \
    };
NK3D_BORDER(TBorderLeft, 0)
NK3D_BORDER(TBorderRight, 1)
NK3D_BORDER(TBorderTop, 2)
NK3D_BORDER(TBorderBottom, 3)
NK3D_BORDER(TBorderBack, 4)
NK3D_BORDER(TBorderFront, 5)
#undef NK3D_BORDER
