// A drawer: its parts, defaults, small operations and its block.
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "cupboard/PartMemory.h"
#include "cupboard/TCupboard.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <array>

using namespace InfoFurniture;

namespace {
// One row per wall: `type` goes to the wall's constructor, `kind` to its FPanelKind, and `name` is
// translated into its FName. The rows are matched by index with the drawer's wall members, so
// their order must stay the same as in the constructor.
struct TWallKind {
    int8_t type;
    int32_t kind;
    const char *name;
};
// Left, right, back, front, bottom: a side's thickness is along X, the back's and front's
// along Z, the bottom's along Y.
constexpr std::array<TWallKind, 5> WallKinds{{{18, 14, "Левая стенка ящика"},
                                              {18, 14, "Правая стенка ящика"},
                                              {1, 15, "Задняя стенка ящика"},
                                              {1, 16, "Передняя стенка ящика"},
                                              {19, 17, "Дно ящика"}}};

// Used while a drawer is being built, when it cannot do without the fronts: a slot that is empty
// or holds another type fails the check here instead of crashing at AddFront.
TFrontPanels *FrontsOf(TCupboard *cupboard)
{
    auto *fronts = dynamic_cast<TFrontPanels *>(cupboard->FPanels[TCupboard::Fronts]);
    NK_CHECK_TEXT(fronts, "Fronts");
    return fronts;
}

// A stored list of master node keys: int32 count, then the keys.
void KeyList(TInfoMemory &m, std::vector<int32_t> &keys, const std::vector<TMasterFurniture *> &masters,
             CFurnitureTree *scene)
{
    // Writing takes the keys from the masters themselves; `keys` matters only as the result of a
    // read.
    const bool reading = m.Reading();
    std::vector<int32_t> stored;
    if (!reading)
        for (TMasterFurniture *master : masters) stored.push_back(master->FNodeKey);
    int32_t count = static_cast<int32_t>(stored.size());
    m.Field(count);
    if (reading) {
        // A key takes 4 bytes, so with 40 bytes left a count of 10 passes and 11 throws. The test
        // comes before the resize, so a damaged count cannot ask for a huge allocation.
        if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 4)
            throw NkDamagedData(QStringLiteral("CtKeys: %1").arg(count));
        stored.resize(static_cast<std::size_t>(count));
    }
    // One loop serves both directions: it fills the resized list or writes out the collected keys.
    for (int32_t &k : stored) m.Field(k);
    // Keys that were read pass through the scene's TranslateKey, and BindNodeEvents later looks
    // the masters up by the results.
    keys.clear();
    if (reading)
        for (int32_t k : stored) keys.push_back(static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(k))));
}
}

// A reference, not a copy: the facade gap setters write through it and so change what the next
// drawer starts with.
TBoxPanel::TSettings &TBoxPanel::ClassSettings() const { return Defaults().Box; }

// The constructor increments before use, so a count of 0 names the first drawer with 1. The
// destructor does not give a number back.
int32_t &TBoxPanel::Counter()
{
    static int32_t counter = 0;
    return counter;
}

// The same steps read and write, so their order is the stored format. A version 0 block ends after
// the plates, version 1 adds the edges and version 2 the facade gaps; what a block lacks keeps its
// present value.
int32_t TBoxPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBoxPanel::TSettings", SettingsVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::TSettings::Serialize(m.Cursor(), m.Mode(), m.Options()));
        for (QString *s : {&LeftPlate, &RightPlate, &BackPlate, &FrontPlate, &BottomPlate, &FacadePlate}) m.String(*s);
        if (m.Version() >= 1)
            for (QString *s : {&LeftEdge, &RightEdge, &BackEdge, &FrontEdge, &BottomEdge, &FacadeEdge}) m.String(*s);
        if (m.Version() >= 2)
            for (double *v : {&FacadeGapLeft, &FacadeGapRight, &FacadeGapTop, &FacadeGapBottom}) m.Field(*v);
    }));
}

TBoxPanel::TBoxPanel(TGDimension3D *sizes, TInfoFurnitureTree *tree, TSectionCupboard *section, TCupboard *cupboard)
    : TDependPanel(cupboard, sizes, tree), FSection(section)
{
    FName = TranslateText(QStringLiteral("Ящик ")) + QString::number(++Counter());
    // Same order as WallKinds, so index i picks both the row and the member it fills.
    std::unique_ptr<TAssignPanel> *walls[] = {&FLeftPanel, &FRightPanel, &FBackPanel, &FFrontPanel, &FBottomPanel};
    for (std::size_t i = 0; i < WallKinds.size(); ++i) {
        auto wall = std::make_unique<TAssignPanel>(cupboard, sizes, WallKinds[i].type, tree);
        wall->FPanelKind = WallKinds[i].kind;
        wall->FName = TranslateText(QString::fromUtf8(WallKinds[i].name));
        *walls[i] = std::move(wall);
    }
    // The fronts keep the facade; the drawer holds a plain pointer and gives it back through
    // DeleteFront in its destructor.
    FFacade = FrontsOf(cupboard)->AddFront(section);
    FFacade->FTextureAngle = 0.0;
    for (TDimension *d : {FFacade->RubricLeft.get(), FFacade->RubricRight.get(), FFacade->RubricTop.get(), FFacade->RubricBottom.get()})
        d->SetAbsValue(0.0);
    FFacade->FPanelKind = 18;
    FFacade->FName = TranslateText(QStringLiteral("Фасад ящика"));
    // Marks the facade as belonging to a drawer; the destructor takes the mark off.
    ++FFacade->FBoxOwners;
    const TSettings &s = ClassSettings();
    // Copied once, so a later change of the defaults does not reach this drawer.
    FFacadeGapLeft = s.FacadeGapLeft;
    FFacadeGapRight = s.FacadeGapRight;
    FFacadeGapTop = s.FacadeGapTop;
    FFacadeGapBottom = s.FacadeGapBottom;
}

TBoxPanel::~TBoxPanel()
{
    // First of all, so that no master can call a handler of a drawer half taken down. The masters
    // are let go, not deleted.
    ReleaseMasters();
    // The boards stay in the scene while the cabinet is dissolved (their nodes are the drawer's).
    const TPartRemoval::TWholeScope whole(Removal());
    FLeftPanel.reset();
    FRightPanel.reset();
    FBackPanel.reset();
    FFrontPanel.reset();
    FBottomPanel.reset();
    if (FFacade) {
        // Lowered before DeleteFront, so the fronts see the facade without this drawer's claim.
        // Unlike in the constructor, missing fronts are tolerated here.
        --FFacade->FBoxOwners;
        if (auto *fronts = dynamic_cast<TFrontPanels *>(FCupboard->FPanels[TCupboard::Fronts])) fronts->DeleteFront(FFacade);
        FFacade = nullptr;
    }
}

std::vector<TDependPanel *> TBoxPanel::Parts() const
{
    return {FLeftPanel.get(), FRightPanel.get(), FBackPanel.get(), FFrontPanel.get(), FBottomPanel.get(), FFacade};
}

// Every part is told, even after one has set `handled`. Their return values are dropped, so the
// outcome reaches the caller only through `handled`.
bool TBoxPanel::OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled)
{
    for (TDependPanel *p : Parts()) p->OnNodeMaterialChanged(node, name, edge, handled);
    return false;
}

void TBoxPanel::ApplySettings()
{
    TDependPanel::ApplySettings();
    const std::vector<TDependPanel *> parts = Parts();
    for (TDependPanel *p : parts) p->FThickness->SetAbsValue(0.016);
    for (TDependPanel *p : parts) p->ApplySettings();
    // Set after the facade's own ApplySettings, so zero holds whatever that call chose.
    FFacade->FTextureAngle = 0.0;
    for (TDependPanel *p : parts) p->SetPresent(FPresent);
    const TSettings &s = ClassSettings();
    // Both lists follow the order of Parts(): index 4 is the bottom, index 5 the facade. A part
    // added there needs an entry in each, or the loops run past the end.
    const QString plates[] = {s.LeftPlate, s.RightPlate, s.BackPlate, s.FrontPlate, s.BottomPlate, s.FacadePlate};
    const QString edges[] = {s.LeftEdge, s.RightEdge, s.BackEdge, s.FrontEdge, s.BottomEdge, s.FacadeEdge};
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->SetPlateMaterial(plates[i]);
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->SetEdgeMaterial(edges[i]);
    SetPresent(true);
}

// With a group node the drawer is selected as one; without it, part by part.
void TBoxPanel::SelectNode()
{
    if (GetNode()) {
        TDependPanel::SelectNode();
        return;
    }
    for (TDependPanel *p : Parts()) p->SelectNode();
}

// Offset plus size on each axis: an offset of 0.5 and a size of 0.4 along X give 0.9.
void TBoxPanel::GetUpperCorner(D3DVECTOR &out)
{
    out = {float(FOffset.X->Value() + FSize.X->Value()), float(FOffset.Y->Value() + FSize.Y->Value()),
           float(FOffset.Z->Value() + FSize.Z->Value())};
}

void TBoxPanel::GetLowerCorner(D3DVECTOR &out)
{
    out = {float(FOffset.X->Value()), float(FOffset.Y->Value()), float(FOffset.Z->Value())};
}

bool TBoxPanel::ContainsNodeKey(int32_t key)
{
    if (GetNode() && FNode->GetKey() == key) return true;
    for (TDependPanel *p : Parts())
        if (p->GetNode() && p->FNode->GetKey() == key) return true;
    return false;
}

TDependPanel *TBoxPanel::FindPartOfNode(TInfoFurnitureNode *node)
{
    // Without this a null `node` would match the first part that has no node of its own.
    if (!node) return nullptr;
    for (TDependPanel *p : Parts())
        if (p->GetNode() == node) return p;
    return GetNode() == node ? this : nullptr;
}

void TBoxPanel::SetFacadePresent(bool present) { FFacade->SetPresent(present); }
bool TBoxPanel::IsFacadePresent() const { return FFacade->IsPresent(); }
void TBoxPanel::SetFacadeInset(bool inset) { FFacade->SetInset(inset); }
bool TBoxPanel::IsFacadeInset() const { return FFacade->IsInset(); }
// Sets this drawer's gap and the default of the next one together; other existing drawers keep
// theirs. The three setters below work alike.
void TBoxPanel::SetFacadeGapLeft(double gap) { FFacadeGapLeft = ClassSettings().FacadeGapLeft = gap; }
void TBoxPanel::SetFacadeGapRight(double gap) { FFacadeGapRight = ClassSettings().FacadeGapRight = gap; }
void TBoxPanel::SetFacadeGapTop(double gap) { FFacadeGapTop = ClassSettings().FacadeGapTop = gap; }
void TBoxPanel::SetFacadeGapBottom(double gap) { FFacadeGapBottom = ClassSettings().FacadeGapBottom = gap; }

// Reads and writes in one order, which is the stored format: new fields go at the end under a
// higher BlockVersion.
int32_t TBoxPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBoxPanel", BlockVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        for (TAssignPanel *wall : {FLeftPanel.get(), FRightPanel.get(), FBackPanel.get(), FFrontPanel.get(), FBottomPanel.get()})
            m.Add(wall->Serialize(m.Cursor(), m.Mode(), m.Options()));
        m.Add(FFacade->Serialize(m.Cursor(), m.Mode(), m.Options()));
        for (double *v : {&FSideGapLeft, &FSideGapRight, &FIndentTop, &FIndentBottom}) m.Field(*v);
        for (bool *b : {&FFrontInset, &FBackInset, &FBottomInset, &FFixedHeight}) PartMemory::Flag(m, *b);
        // The settings belong to the section but are stored with each drawer, so a section of
        // three drawers writes them three times.
        TSettingsBoxs &group = *FSection->FSettingsBoxs;
        m.Add(group.Serialize(m.Cursor(), m.Mode(), m.Options()));
        // The group's settings follow the last drawer written or read.
        group.FIsFrontPanel = FFrontPanel->IsPresent();
        group.FIsBackPanel = FBackPanel->IsPresent();
        group.FIsFront = FFacade->IsPresent();
        if (m.Version() >= 1) {
            PartMemory::Flag(m, FMilling);
            m.Field(FGrooveWidth);
            m.Field(FGrooveDepth);
            PartMemory::Flag(m, FRabbet);
            m.Field(FBottomIndent);
        }
        if (m.Version() >= 2) {
            m.String(FGuideName);
            m.String(FHandName);
            m.Field(FHandCount);
            m.Field(FHandGap);
            m.Field(FHandHeight);
        }
        if (m.Version() >= 3)
            for (double *v : {&FFacadeGapLeft, &FFacadeGapRight, &FFacadeGapTop, &FFacadeGapBottom}) m.Field(*v);
        CFurnitureTree *scene = FTree->SceneTree();
        // Writes the keys of FFurnHands or reads into FHandKeys. An older block gets the single
        // FindOnNodes mark instead, which makes BindNodeEvents collect the handles from the
        // facade's node.
        if (m.Version() >= 4) KeyList(m, FHandKeys, FFurnHands, scene);
        else if (m.Reading()) FHandKeys = {FindOnNodes};
        // Runner keys came one version later: a version 4 block has keys for its handles but the
        // mark for its runners, which are then sought on the bottom and the two side walls.
        if (m.Version() >= 5) KeyList(m, FGuideKeys, FFurnGuides, scene);
        else if (m.Reading()) FGuideKeys = {FindOnNodes};
        if (m.Version() >= 6) m.Field(FGuideLength);
        if (m.Version() >= 7)
            for (double *v : {&FBottomGapRight, &FBottomGapLeft, &FBottomGapFront, &FBottomGapBack}) m.Field(*v);
        // Read or written, the drawer and its parts have their nodes built again at the next update.
        if (m.Mode() == MEMORY_READ || m.Mode() == MEMORY_WRITE) {
            // A pass in any other mode leaves the flags as they are.
            FChanged = true;
            for (TDependPanel *p : Parts()) p->FChanged = true;
        }
    }));
}
