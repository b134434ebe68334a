#pragma once
// A drawer of a cabinet section: the five boards of its box, its facade (held by the cabinet's
// fronts, which leave it to the drawer), the runners it slides on and the handles on its facade.
#include "cupboard/CarcassParts.h"
#include "cupboard/Dependences/DependenceExpressions.h"
#include "geometry/Geometry2D.h"

#include <memory>
#include <vector>

class TFrontPanel;
class TMasterFurniture;
class TSectionCupboard;

class TBoxPanel : public TDependPanel, public Geometry2D::TRectangle2D {
public:
    // The defaults of new drawers; the last values set become those of the next drawer.
    struct TSettings : TDependPanel::TSettings {
        TSettings() { Presence = true; }
        int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
        QString LeftPlate, RightPlate, BackPlate, FrontPlate, BottomPlate, FacadePlate;
        QString LeftEdge, RightEdge, BackEdge, FrontEdge, BottomEdge, FacadeEdge;
        double FacadeGapLeft = 0.001, FacadeGapRight = 0.001, FacadeGapTop = 0.0, FacadeGapBottom = 0.0;
    };
    TSettings &ClassSettings() const;
    static constexpr uint32_t BlockVersion = 7;
    static constexpr uint32_t SettingsVersion = 2;
    // The key list of a block older than its keys: the masters are found on the nodes.
    static constexpr int32_t FindOnNodes = -386;
    // Names new drawers get, counted over the process.
    static int32_t &Counter();

    TBoxPanel(TGDimension3D *sizes, TInfoFurnitureTree *tree, TSectionCupboard *section, TCupboard *cupboard);
    ~TBoxPanel() override;

    // Copies the section's drawer settings into its drawers (bottom to top) and shares the
    // section's height out among those without a height of their own.
    static void ApplyGroupSettings(const std::vector<TDependPanel *> &drawers, TSectionCupboard *section);
    // count × e, the count kept as an integer leaf.
    static Dependences::TPAExpression<double> *MakeMultByInt(int32_t count, Dependences::TPAExpression<double> *e);
    // The height of a border's edge a facade covers: all of it, or half with a half overlay.
    static Dependences::TPAExpression<double> *CoveredEdge(const TDependPanel *border, bool half);

    TDependPanel::TSettings *GetClassSettings() override { return &ClassSettings(); }
    void SetPlateMaterial(const QString &name) override;
    bool GetPlateMaterial(QString &name) override;
    bool OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled) override;
    void ApplySettings() override;
    void BuildDependences() override;
    void Update3D(TInfoFurnitureNode *parent) override;
    // The drawer's pass after its boards are placed: the bottom's grooves, the parts' own
    // passes, the handles and the runners.
    void AfterUpdate();
    void UpdateFittings() override { AfterUpdate(); }
    void Recalculate() override { PrepareUpdate(); }
    void BindNodeEvents() override;
    void SelectNode() override;
    void GetUpperCorner(D3DVECTOR &out) override;
    void GetLowerCorner(D3DVECTOR &out) override;
    bool ContainsNodeKey(int32_t key) override;
    TDependPanel *FindPartOfNode(TInfoFurnitureNode *node) override;
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;

    // -- fittings: runners on the joints with the section's sides, handles on the facade
    // An empty name deletes the runners; `place` puts them on the joints.
    void SetGuides(const QString &name, bool place);
    void UpdateHands();
    // Before the update: a runner longer than the drawer is dropped.
    void PrepareUpdate();
    // True refuses the change of one of the drawer's masters.
    bool FittingBeforeChange(TMasterFurniture *master, void *field, bool &ask);
    void FittingDestroyed(TMasterFurniture *master);

    // The drawer's own group over its boards (none while they have no nodes).
    void GroupNodes();
    void UngroupNodes();
    // The walls in stored order (left, right, back, front, bottom) and the facade.
    std::vector<TDependPanel *> Parts() const;
    void SetFacadePresent(bool present);
    bool IsFacadePresent() const;
    void SetFacadeInset(bool inset);
    bool IsFacadeInset() const;
    void SetFacadeGapLeft(double gap);
    void SetFacadeGapRight(double gap);
    void SetFacadeGapTop(double gap);
    void SetFacadeGapBottom(double gap);
    void SetHandName(const QString &name) { FHandName = name; }
    void SetHandGap(double gap) { FHandGap = gap; }
    void SetHandHeight(double height) { FHandHeight = height; }

    std::unique_ptr<TAssignPanel> FLeftPanel, FRightPanel, FBackPanel, FFrontPanel, FBottomPanel;
    TFrontPanel *FFacade = nullptr;
    double FBottomIndent = 0.0;
    double FSideGapLeft = 0.0, FSideGapRight = 0.0;
    double FIndentTop = 0.03, FIndentBottom = 0.03;
    bool FFrontInset = false, FBackInset = false, FBottomInset = false, FFixedHeight = false;
    TSectionCupboard *FSection;
    QString FGuideName;
    double FGuideHeight = 0.0;
    std::vector<TMasterFurniture *> FFurnGuides;
    std::vector<int32_t> FGuideKeys;
    QString FHandName;
    std::vector<TMasterFurniture *> FFurnHands;
    std::vector<int32_t> FHandKeys;
    int32_t FHandCount = 1;
    // Stored and copied; no layout reads it.
    double FHandGap = 0.02;
    double FHandHeight = -0.5;
    double FFacadeGapLeft, FFacadeGapRight, FFacadeGapTop, FFacadeGapBottom;
    double FGuideLength = 0.0;
    bool FMilling = false;
    double FGrooveWidth = 0.0, FGrooveDepth = 0.0;
    bool FRabbet = false;
    double FBottomGapRight = 0.0, FBottomGapLeft = 0.0, FBottomGapFront = 0.0, FBottomGapBack = 0.0;

private:
    // Lets go of every master it watches (they stay with their nodes).
    void ReleaseMasters();
    void DestroyDownTo(std::vector<TMasterFurniture *> &list, std::size_t keep);
    // The drawer watches the changes and the going of each master it holds (the going until it
    // lets go of all its masters or goes).
    TMasterFurniture *Watch(TMasterFurniture *master);
    void Unwatch(TMasterFurniture *master);
    void WatchDestroy(TMasterFurniture *master);
    std::vector<Events::TLink> FFittingWatch;
};
