// The binding between a cabinet and the nodes of its group: the group node's master, the
// parts' nodes' owner, their answers (handlers filled by a part's BindNodeEvents) and the
// cabinet's subscription to their vector event. Every handler finds the cabinet by its id
// when it runs, so a node that outlives the cabinet calls into nothing.
#include "cupboard/CarcassParts.h"
#include "cupboard/MasterCupboard.h"
#include "cupboard/TCupboard.h"
#include "cupboard/TDependPanel.h"
#include "infotree/InfoNode.h"

#include <cstring>

namespace {
// The tag of the cabinet's subscription to a node's vector event.
constexpr uint32_t VectorTag = 0x43564543;

// Builds the key that Disconnect in DetachPartNode looks a subscription up by. It must carry the
// same tag and the same cabinet pointer that AttachPartNode gave the functor, or the old
// subscription would not be found.
Events::TIdentity VectorIdentity(const TCupboard *cupboard)
{
    Events::TIdentity id;
    std::memcpy(id.Code.data(), &VectorTag, sizeof VectorTag);
    id.Object = cupboard;
    return id;
}

// Null both for a missing node and for one that no part owns, such as the cabinet's group node, so
// callers test the result before using it.
TDependPanel *PartOf(TInfoFurnitureNode *node) { return node ? node->Settings.Owner : nullptr; }
}

// Keeps the id and not the pointer: the node owns this master and can outlive the cabinet, so each
// method looks the cabinet up again and answers false or adds nothing when it is gone.
TMasterCupboard::TMasterCupboard(TCupboard *cupboard) : FCupboardId(cupboard->ID()) {}

TCupboard *TMasterCupboard::Cupboard() const { return TCupboard::FindById(FCupboardId); }

bool TMasterCupboard::OffersSide(uint8_t side) const
{
    const TCupboard *c = Cupboard();
    return c && (c->FBindSides & side) != 0;
}

// The box is in the cabinet's own coordinates with the origin at its lower corner. Sizes of 600,
// 720 and 560 on legs of 100 give (0, -100, 0) to (600, 720, 560). On false, min and max are left
// as they came.
bool TMasterCupboard::GetBox(D3DVECTOR &min, D3DVECTOR &max) const
{
    const TCupboard *c = Cupboard();
    if (!c) return false;
    // Fitting legs stand below the carcass: the box reaches down to their feet.
    const double legs = c->BottomPanel() ? c->BottomPanel()->GetLegsHeight() : 0.0;
    min = {0, static_cast<float>(-legs), 0};
    max = {static_cast<float>(c->FSizes.X.GetValue()), static_cast<float>(c->FSizes.Y.GetValue()),
           static_cast<float>(c->FSizes.Z.GetValue())};
    return true;
}

// Adds at most one base. The type serves twice: as a bit that FBindSides must hold, and to choose
// between the underside (4) and the shared point at the top and full depth.
void TMasterCupboard::GetBases(int8_t type, std::vector<TBase> &out) const
{
    const TCupboard *c = Cupboard();
    if (!c || !(c->FBindSides & static_cast<uint8_t>(type))) return;
    TInfoFurnitureNode *node = c->GetNode();
    if (!node) return;
    const float w = static_cast<float>(c->FSizes.X.GetValue()), h = static_cast<float>(c->FSizes.Y.GetValue()),
                d = static_cast<float>(c->FSizes.Z.GetValue());
    TBase base;
    base.AxisX = {1, 0, 0};
    base.AxisY = {0, 1, 0};
    base.AxisZ = {0, 0, 1};
    // Axes are directions and points are positions, so they go through different conversions; the
    // point is turned to world space only once it has been worked out in cabinet coordinates.
    for (D3DVECTOR *axis : {&base.AxisX, &base.AxisY, &base.AxisZ}) node->ToWorldDirection(*axis);
    if (type == 4) {
        TDependPanel *bottom = c->FPanels[TCupboard::Bottom];
        const auto *plinth = dynamic_cast<const TSoclePanel *>(c->FPanels[TCupboard::Plinth]);
        // The depth of the base is the bottom's offset plus the plinth's recess, a missing part
        // counting as 0: an offset of 20 and a recess of 50 give 70.
        const double z = (bottom ? bottom->FOffset.Z->Value() : 0.0) + (plinth ? plinth->FRecess->Value() : 0.0);
        base.Point = {w / 2, 0, static_cast<float>(z)};
        base.Size = {0, static_cast<float>(c->BottomPanel() ? c->BottomPanel()->GetLegsHeight() : 0.0), 0};
    } else {
        base.Point = {w / 2, h, d};
        base.Size = {w, h, d};
    }
    node->ToWorldPoint(base.Point);
    base.Type = static_cast<uint8_t>(type);
    out.push_back(base);
}

TMasterCupboard *TCupboard::Master() const
{
    return FNode ? dynamic_cast<TMasterCupboard *>(FNode->GetMaster()) : nullptr;
}

// The group node gets a master and no subscription, while any other node gets an owner and a
// subscription. FNode must therefore be set before this is called for the group node, or it would
// be treated as a part's node.
void TCupboard::AttachPartNode(TInfoFurnitureNode *node, TDependPanel *part)
{
    if (!node) return;
    if (node == FNode) {
        // A master of another kind already on the node stays: its data is not ours to drop.
        if (!node->GetMaster()) node->SetMaster(std::make_unique<TMasterCupboard>(this));
        return;
    }
    node->Settings.Owner = part;
    // The lambda captures the id by value; capturing this would leave a dangling pointer in a node
    // that outlives the cabinet.
    const uint64_t id = FId;
    // A second subscription of this cabinet replaces the first.
    node->OnVector1.Connect(new Events::TPEvent<TInfoFurnitureNode *, D3DVECTOR &>::TPrEventFunctor(
        this, VectorTag, [id](TInfoFurnitureNode *n, D3DVECTOR &v) {
            if (TCupboard *c = FindById(id)) c->OnPartVector(n, v);
            return false;
        }));
}

void TCupboard::DetachPartNode(TInfoFurnitureNode *node, TDependPanel *)
{
    if (!node) return;
    if (node == FNode) {
        // Master() is null for a master of another kind, so that one stays on the node, matching
        // the rule in AttachPartNode.
        if (Master()) node->SetMaster(nullptr);
        return;
    }
    node->OnVector1.Disconnect(VectorIdentity(this));
    // With no owner PartOf gives null, so the handlers still set on the node that ask it answer
    // false.
    node->Settings.Owner = nullptr;
}

void TCupboard::BindNodes()
{
    if (!FNode) return;
    AttachPartNode(FNode, nullptr);
    FNode->Settings.Flags |= TInfoFurnitureNode::RoleCupboardPart | TInfoFurnitureNode::RoleFixedType |
                             TInfoFurnitureNode::RoleFixedKind | TInfoFurnitureNode::RoleCupboard;
    // The group node belongs to the cabinet as a whole, so no part may answer for it.
    FNode->Settings.Owner = nullptr;
    for (int i = 0; i < dCountStaticPanel; ++i)
        if (FPanels[i]) FPanels[i]->BindNodeEvents();
}

void TCupboard::OnPartVector(TInfoFurnitureNode *node, D3DVECTOR &v)
{
    // While the cabinet moves its own nodes, their vector changes are its own results; taking them
    // as edits would feed them back into the part's thickness.
    if (MovesOwnNodes(FTree)) return;
    if (TDependPanel *part = PartOf(node)) part->SetThicknessFromVector(v);
}

// The node's Settings.Owner must be set before this runs, because the import handler fixes the
// part's id here. The other handlers find the part from the node when called.
void TCupboard::BindPartHandlers(TInfoFurnitureNode *node)
{
    const uint64_t id = FId;
    TInfoFurnitureNode::TSettingsNode &s = node->Settings;
    s.OnMaterialChanged = [id](TInfoFurnitureNode *n, const QString &name, bool edge, bool &handled) {
        TCupboard *c = FindById(id);
        return c && c->OnPartMaterialChanged(n, name, edge, handled);
    };
    s.OnOwnNodeQuery = [id](TInfoFurnitureNode *n) {
        TCupboard *c = FindById(id);
        return c && c->OnPartOwnNodeQuery(n);
    };
    s.OnParallelQuery = [id](TInfoFurnitureNode *n, TInfoFurnitureNode *other, bool &result) {
        TCupboard *c = FindById(id);
        return c && c->OnPartParallelQuery(n, other, result);
    };
    // Called with the user's node that is to take this node's place: the part is this node's.
    const int64_t partId = node->Settings.Owner ? node->Settings.Owner->FId : -1;
    // The argument is the incoming node, which does not lead back to this part, hence the captured
    // id. Without an owner the id is -1, and OnPartImport refuses a null part.
    s.OnImport = [id, partId](TInfoFurnitureNode *imported) {
        TCupboard *c = FindById(id);
        return c && c->OnPartImport(TDependPanel::FindById(partId), imported);
    };
    s.OnGetOrientation = [id](TInfoFurnitureNode *n, D3DMATRIX &m) {
        TCupboard *c = FindById(id);
        return c && c->OnPartGetOrientation(n, m);
    };
    s.OnSetOrientation = [id](TInfoFurnitureNode *n, const D3DMATRIX &m) {
        TCupboard *c = FindById(id);
        return c && c->OnPartSetOrientation(n, m);
    };
}

bool TCupboard::OnPartParallelQuery(TInfoFurnitureNode *node, TInfoFurnitureNode *other, bool &result)
{
    TDependPanel *part = PartOf(node);
    return part && part->IsParallelTo(other, result);
}

bool TCupboard::OnPartImport(TDependPanel *part, TInfoFurnitureNode *imported)
{
    if (!part || !imported || part->FCupboard != this) return false;
    // The part takes the node in first, so that Refresh already works with the imported result.
    part->Import(imported);
    Refresh();
    return true;
}

// The return value tells whether a part answered; without one the matrix is left untouched.
bool TCupboard::OnPartGetOrientation(TInfoFurnitureNode *node, D3DMATRIX &m)
{
    TDependPanel *part = PartOf(node);
    if (part) part->GetOrientation(m);
    return part != nullptr;
}

bool TCupboard::OnPartSetOrientation(TInfoFurnitureNode *node, const D3DMATRIX &m)
{
    TDependPanel *part = PartOf(node);
    if (part) part->SetOrientation(m);
    return part != nullptr;
}

// Every part hears of the change, not just the node's owner. The result travels in handled, as the
// return value is false on every path.
bool TCupboard::OnPartMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled)
{
    // Parts and Refresh may change materials themselves and so come back here; the nested call
    // leaves at once instead of recursing.
    if (FMaterialLock != 0) return false;
    ++FMaterialLock;
    try {
        for (int i = 0; i < dCountStaticPanel; ++i)
            if (FPanels[i]) FPanels[i]->OnNodeMaterialChanged(node, name, edge, handled);
        Refresh();
    } catch (...) {
        // Without lowering the lock here, one exception would make the cabinet ignore all later
        // material changes.
        --FMaterialLock;
        throw;
    }
    --FMaterialLock;
    return false;
}

bool TCupboard::OnPartOwnNodeQuery(TInfoFurnitureNode *node)
{
    TDependPanel *part = PartOf(node);
    return part && part->IsOwnPanelNode(node);
}
