/*
 * Builds a cabinet from its parts, keeps track of the live ones, carries size edits out to
 * defaults, undo and listeners, and takes the cabinet apart again. The constructor lists the
 * cabinet, fills the part slots, hooks the three size groups and then loads the starting sizes, so
 * those sizes already pass through the hooks. A later edit of a main size runs the before-change
 * hook, which notifies and records undo, and then the change hook, which writes the new value to
 * the defaults. The cabinet registry and the change lists are static and shared by the cabinets of
 * all scenes, so lookups by tree compare FTree.
 */
#include "cupboard/TCupboard.h"
#include "cupboard/PartDefaults.h"

#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardServices.h"
#include "framework/Error.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/NodeDeletionBar.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace InfoFurniture;

namespace {
// Raised before use, so the first cabinet gets id 1. Ids are not handed back when a cabinet dies,
// so an old id does not lead to a newer cabinet.
uint64_t CupboardIdCounter = 0;

}

TCupboard *TCupboard::CurrentOf(const CFurnitureTree *scene)
{
    const TCupboardNotices *notices = CupboardNotices(scene);
    return notices ? notices->Current : nullptr;
}

// The counters nest, so an inner scope ending leaves the outer one in force. A block scope raises
// both counters, which is why MovesOwnNodes needs to look at FOwnNodeMoves alone.
TCupboard::TOwnNodeMoves::TOwnNodeMoves(TCupboard *cupboard, bool block) : FCupboard(cupboard), FBlock(block)
{
    if (!FCupboard) return;
    ++FCupboard->FOwnNodeMoves;
    if (FBlock) ++FCupboard->FBlockMoves;
}

TCupboard::TOwnNodeMoves::~TOwnNodeMoves()
{
    // The cabinet may have been destroyed inside the scope. The pointer is only compared with the
    // live list and is not followed unless it is found there.
    const std::vector<TCupboard *> &live = Cupboards();
    if (!FCupboard || std::find(live.begin(), live.end(), FCupboard) == live.end()) return;
    --FCupboard->FOwnNodeMoves;
    if (FBlock) --FCupboard->FBlockMoves;
}

bool TCupboard::MovesOwnNodes(const TInfoFurnitureTree *tree)
{
    for (const TCupboard *c : Cupboards())
        if (c->FTree == tree && c->FOwnNodeMoves > 0) return true;
    return false;
}

std::vector<TCupboard *> &TCupboard::List()
{
    static std::vector<TCupboard *> list;
    return list;
}
// Kept apart from List() because the two end at different moments: a cabinet being destroyed
// leaves this list early, so FindById stops finding it, while List() holds it until its parts are
// gone.
std::vector<TCupboard *> &TCupboard::CupboardsById()
{
    static std::vector<TCupboard *> list;
    return list;
}
const std::vector<TCupboard *> &TCupboard::Cupboards() { return List(); }
TCupboard::TSettings &TCupboard::Settings() const { return Defaults().Sizes; }
TCabinetDefaults &TCupboard::Defaults() const
{
    // The provider is asked on each call, so defaults provided later take over from a set this
    // cabinet made for itself. References from here should therefore not be kept for long.
    if (TCabinetDefaults *provided = ProvidedCabinetDefaults(FTree)) return *provided;
    if (!FOwnDefaults) FOwnDefaults = std::make_unique<TCabinetDefaults>();
    return *FOwnDefaults;
}
const TCupboard::TInterior &TCupboard::Interior() const { return CabinetInterior(FTree); }
std::vector<TCupboardChangeClosure> &TCupboard::BeforeChangeList()
{
    static std::vector<TCupboardChangeClosure> list;
    return list;
}
std::vector<TCupboardChangeClosure> &TCupboard::AfterChangeList()
{
    static std::vector<TCupboardChangeClosure> list;
    return list;
}
void TCupboard::AddOnAfterChange(const TCupboardChangeClosure &closure)
{
    auto &list = AfterChangeList();
    // Closures without a key never compare equal: a plain lambda added twice is called twice, and
    // RemoveOnAfterChange cannot take it out. Subscribers that must leave again need the owner and
    // method form.
    if (std::none_of(list.begin(), list.end(), [&](const TCupboardChangeClosure &c) { return c.SameAs(closure); }))
        list.push_back(closure);
}
void TCupboard::RemoveOnAfterChange(const TCupboardChangeClosure &closure)
{
    std::erase_if(AfterChangeList(), [&](const TCupboardChangeClosure &c) { return c.SameAs(closure); });
}
void TCupboard::FireBeforeChange(TCupboard *c, int32_t kind)
{
    // Runs over a copy, so a closure may change the list while it is called. One added meanwhile
    // waits for the next change; one removed meanwhile is still called in this round.
    const auto list = BeforeChangeList();
    for (const auto &f : list) f(c, kind);
}
void TCupboard::FireAfterChange(TCupboard *c, int32_t kind)
{
    const auto list = AfterChangeList();
    for (const auto &f : list) f(c, kind);
}

uint32_t TCupboard::SizesMemory(void *object, TMemoryCursor *cursor, int mode)
{
    // The order X, Y, Z is the stored layout; reading and writing share this one path, so changing
    // the order would swap sizes in existing data.
    auto *sizes = static_cast<TGDimension3D *>(object);
    uint32_t n = static_cast<uint32_t>(sizes->X.Main()->Serialize(cursor, mode));
    n += static_cast<uint32_t>(sizes->Y.Main()->Serialize(cursor, mode));
    n += static_cast<uint32_t>(sizes->Z.Main()->Serialize(cursor, mode));
    return n;
}

uint64_t TCupboard::NewId() { return ++CupboardIdCounter; }

TCupboard *TCupboard::FindById(uint64_t id)
{
    for (TCupboard *c : CupboardsById())
        if (c->FId == id) return c;
    return nullptr;
}

TCupboard *TCupboard::FindByNode(TInfoFurnitureNode *node)
{
    for (TCupboard *c : List())
        if (c->FNode == node) return c;
    return nullptr;
}

TCupboard::TCupboard(TInfoFurnitureTree *tree) : FId(NewId()), FTree(tree), FAngle(std::numbers::pi / 4)
{
    const TInterior &interior = Interior();
    NK_CHECK_TEXT(interior.MakePart, "Interior().MakePart");
    CupboardsById().push_back(this);
    List().push_back(this);
    try {
        FPanels[SideRight] = new TSideRightPanel(this, &FSizes, tree);
        FPanels[SideLeft] = new TSideLeftPanel(this, &FSizes, tree);
        FPanels[Cover] = new TCoverPanel(this, &FSizes, tree);
        FPanels[Bottom] = new TBottomPanel(this, &FSizes, tree);
        FPanels[Back] = new TBackPanel(this, &FSizes, tree);
        FPanels[SecondBack] = new TBackPanel(this, &FSizes, tree);
        FPanels[Plinth] = new TSoclePanel(this, &FSizes, tree);
        FPanels[SideBar] = new TSideBarPanel(this, &FSizes, tree);
        FPanels[SlatBack] = new TSlatBackPanel(this, &FSizes, tree);
        FPanels[SlatFront] = new TSlatFrontPanel(this, &FSizes, tree);
        FPanels[Fronts] = interior.MakePart(this, Fronts);
        FPanels[Legs] = new TLegsPanel(this, &FSizes, tree);
        FPanels[Section] = interior.MakePart(this, Section);
        FPanels[BorderLeft] = new TBorderLeft(this, &FSizes, tree);
        FPanels[BorderRight] = new TBorderRight(this, &FSizes, tree);
        FPanels[BorderTop] = new TBorderTop(this, &FSizes, tree);
        FPanels[BorderBottom] = new TBorderBottom(this, &FSizes, tree);
        FPanels[BorderBack] = new TBorderBack(this, &FSizes, tree);
        FPanels[BorderFront] = new TBorderFront(this, &FSizes, tree);
        FPanels[Verticals] = interior.MakePart(this, Verticals);
        // Covers slots 0 to 13, where the interior's MakePart may have returned nothing. Slots 14
        // to 25 are never filled, so loops over the whole array have to test for null.
        for (int i = 0; i < dCountStaticPanel; ++i) NK_CHECK_TEXT(FPanels[i], "FPanels[i]");
        TGDimension *groups[3] = {&FSizes.X, &FSizes.Y, &FSizes.Z};
        for (TGDimension *g : groups) g->OnChange = [this](TDimension *d) { OnSizeChange(d); };
        for (TGDimension *g : groups) g->OnBeforeChange = [this](TDimension *d) { OnSizeBeforeChange(d); };
        for (TDependPanel *p : FPanels)
            if (p) p->ApplySettings();
        const TSettings defaults = Settings(); // each size written back changes it
        FSizes.X.SetValue(defaults.X);
        FSizes.Y.SetValue(defaults.Y);
        FSizes.Z.SetValue(defaults.Z);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the parts made so far are deleted
        // here and both lists drop the pointer before the error goes on. Slots not reached yet are
        // still null, which delete accepts.
        const TPartRemovalScope removal(this);
        for (TDependPanel *&p : FPanels) {
            delete p;
            p = nullptr;
        }
        std::erase(CupboardsById(), this);
        std::erase(List(), this);
        throw;
    }
}

TCupboard::~TCupboard()
{
    const TNodeDeletionBar bar;
    TCupboardNotices *notices = CupboardNotices(FTree);
    // Fired first, while the node, the parts and both list entries are still in place, so
    // listeners can still look at the whole cabinet.
    if (notices) notices->Destroying.Fire(this);
    std::erase(CupboardsById(), this);
    ReleaseNodes();
    if (notices && notices->Current == this) {
        // Cleared before the notice, so a listener that asks CurrentOf gets null and not the
        // cabinet being destroyed.
        notices->Current = nullptr;
        notices->CurrentCleared.Fire();
    }
    if (FNode) DetachPartNode(FNode, nullptr);
    // Each slot is emptied right after its part is deleted, so a later part's destructor that
    // walks the cabinet meets null and not a freed part.
    for (TDependPanel *&p : FPanels) {
        delete p;
        p = nullptr;
    }
    std::erase(List(), this);
}

TCoverPanel *TCupboard::CoverPanel() const { return Part<TCoverPanel>(Cover); }
TSideLeftPanel *TCupboard::LeftSide() const { return Part<TSideLeftPanel>(SideLeft); }
TSideRightPanel *TCupboard::RightSide() const { return Part<TSideRightPanel>(SideRight); }
TBottomPanel *TCupboard::BottomPanel() const { return Part<TBottomPanel>(Bottom); }
TBackPanel *TCupboard::BackPanel() const { return Part<TBackPanel>(Back); }
TSoclePanel *TCupboard::PlinthPanel() const { return Part<TSoclePanel>(Plinth); }
TLegsPanel *TCupboard::LegsPanel() const { return Part<TLegsPanel>(Legs); }

void TCupboard::OnSizeBeforeChange(TDimension *d)
{
    // Only the main dimension of each group counts; a change of any other dimension leaves
    // listeners, undo and, in OnSizeChange, the defaults alone.
    if (d != FSizes.X.Main() && d != FSizes.Y.Main() && d != FSizes.Z.Main()) return;
    FireBeforeChange(this, 1);
    RecordSizeChange(this);
}

void TCupboard::RecordSizeChange(TCupboard *c)
{
    // The 1 is the option bit under which SerializeUndoState handles the three sizes.
    if (UndoRedo::IsKindEnabled(UndoSizes))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TCupboard>>(UndoSizes, c, 1u));
}

void TCupboard::OnSizeChange(TDimension *d)
{
    // The next cabinet using the same defaults starts from the edited size: after X goes from 0.7
    // to 0.9, it is made 0.9 wide.
    if (d == FSizes.X.Main()) Settings().X = d->Value();
    else if (d == FSizes.Y.Main()) Settings().Y = d->Value();
    else if (d == FSizes.Z.Main()) Settings().Z = d->Value();
}

bool TCupboard::Get_matGlobal(D3DMATRIX &matrix) const
{
    if (!FNode || !FNode->GetEngineNode()) return false;
    CFurnitureAbout *about = FNode->GetEngineNode()->GetAbout();
    // The world matrix is a stored value, so it is brought up to date before being copied. When
    // the function returns false, the caller's matrix is untouched.
    about->UpdateMatrix();
    matrix = about->m_mWorld;
    return true;
}

void TCupboard::SetAngle(double a)
{
    const double low = std::numbers::pi / 8, high = 7 * std::numbers::pi / 8;
    FAngle = a;
    // The negated test also catches NaN, for which every comparison is false; a plain less-than
    // would let it through. An angle of 0.1 becomes about 0.393 here, and 3.0 becomes about 2.749
    // on the next line.
    if (!(FAngle >= low)) FAngle = low;
    if (FAngle > high) FAngle = high;
}

void TCupboard::SetSizeAngle(double s)
{
    FSizeAngle = s;
    if (!(FSizeAngle >= 0.05)) FSizeAngle = 0.05;
}

bool TCupboard::ContainsNodeKey(int32_t key)
{
    if (key == FGroupID) return true;
    if (FNode && key == FNode->GetKey()) return true;
    for (int i = 0; i < dCountStaticPanel; ++i)
        if (FPanels[i] && FPanels[i]->ContainsNodeKey(key)) return true;
    return false;
}

int32_t TCupboard::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Restoring sizes counts as a change of kind 1, like an edit, so listeners are told on both
    // sides of it. Writing only takes a copy and tells nobody. Without option bit 0 the result is
    // 0 bytes.
    const bool reading = (mode & MEMORY_READ) != 0;
    if (reading) FireBeforeChange(this, 1);
    int32_t n = 0;
    if (options & 1) n = static_cast<int32_t>(MemoryCallbackField(cursor, &TCupboard::SizesMemory, &FSizes, mode, 0, 0, 0));
    if (reading) FireAfterChange(this, 1);
    return n;
}

void TCupboard::ResolveOverlaps(TDependPanel *changed)
{
    for (int i = 0; i < dCountStaticPanel; ++i)
        if (FPanels[i]) FPanels[i]->ResolveOverlap(changed);
}

bool TCupboard::IsBasedOn(TDependPanel *part)
{
    for (int i = 0; i < dCountStaticPanel; ++i)
        if (FPanels[i] && FPanels[i]->IsBasedOn(part)) return true;
    return false;
}

void TCupboard::ReleaseNodes()
{
    if (!FNode) return;
    std::vector<TInfoFurnitureNode *> nodes{FNode};
    FNode->CollectNodes(nodes, 0, true, true);
    // Only settings are reset; the nodes stay in the scene and FNode keeps its value. Nodes
    // without an owner keep their settings, except the group node, which is reset below in any
    // case.
    for (TInfoFurnitureNode *n : nodes)
        if (n->Settings.Owner) n->Settings = TInfoFurnitureNode::TSettingsNode();
    FNode->Settings = TInfoFurnitureNode::TSettingsNode();
}

void TCupboard::ReparentNode(TInfoFurnitureNode *node, TInfoFurnitureNode *parent)
{
    if (!node || node->GetParent() == parent) return;
    // Raised before the selection is cleared and held until return, so MovesOwnNodes answers true
    // for this tree during the whole move.
    const TOwnNodeMoves moves(this);
    {
        CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
        if (ISelectionController *controller = scene ? scene->Controller() : nullptr) controller->Select(nullptr);
        // Taking a board in or out re-forms the group: the group keeps its placement and name.
        struct TPlacement {
            D3DVECTOR Position, Scale, Angles, Pivot;
            QString Name;
        };
        std::optional<TPlacement> kept;
        if (FNode && FNode->GetEngineNode()) {
            const CFurnitureAbout *about = FNode->GetEngineNode()->GetAbout();
            // Values are copied, not the pointer, because SetParent may change the group;
            // afterwards the node, its engine node and its placement are all fetched again.
            kept = TPlacement{about->m_vPosition, about->m_vScale, about->m_vAngles, about->m_vPivot, about->m_Product.name};
        }
        node->SetParent(parent);
        if (kept && FNode && FNode->GetEngineNode() && scene) {
            CFurnitureNode *group = FNode->GetEngineNode();
            CFurnitureAbout *about = group->GetAbout();
            about->m_vPosition = kept->Position;
            about->m_vScale = kept->Scale;
            about->m_vAngles = kept->Angles;
            about->m_vPivot = kept->Pivot;
            about->m_Product.name = kept->Name;
            scene->UpdateNodeBounds(group);
            TInfoFurnitureNode *above = FNode->GetParent();
            CFurnitureNode *aboveEngine = above ? above->GetEngineNode() : nullptr;
            // A group inside another takes the outer group's world matrix, refreshed first; a
            // top-level group takes none. A group that has neither an outer engine node nor
            // top-level standing keeps the restored placement with no matrix applied.
            if (aboveEngine) {
                CFurnitureAbout *outer = aboveEngine->GetAbout();
                outer->UpdateMatrix();
                const D3DMATRIX world = outer->m_mWorld;
                scene->ApplyMatrix(group, &world);
            } else if (scene->GetTopLevelNode(group) == group) {
                scene->ApplyMatrix(group, nullptr);
            }
        }
    }
}
