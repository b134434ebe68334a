// The part's node: built once from the outline as a polygon panel, then scaled and moved.
#include "cupboard/CupboardServices.h"
#include "cupboard/Panels/PolygonPanel.h"
#include "cupboard/TDependPanel.h"
#include "cupboard/TCupboard.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "scene/SceneServices.h"
#include "framework/Error.h"
#include "geometry/Vector3D.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <utility>
#include <cmath>

namespace {
TInfoMaterial *Slot0(TInfoFurnitureNode *node)
{
    // Groups and nodes without objects have no slot of their own, so the result is null for them.
    // CreateNode and Update3D both test it before touching the texture angle.
    if (!node || node->IsGroup() || node->GetObjectCount() == 0) return nullptr;
    TInfoMaterials &list = node->GetObject(0)->Materials;
    return list.Count() > 0 ? list.Get(0) : nullptr;
}

D3DVECTOR Triple(const TDimension3D &d)
{
    return {static_cast<float>(d.X->Value()), static_cast<float>(d.Y->Value()), static_cast<float>(d.Z->Value())};
}

// The node's box in its parent's space.
void LocalBounds(TInfoFurnitureNode *node, D3DVECTOR &min, D3DVECTOR &max)
{
    const D3DMATRIX identity = IdentityMatrix();
    node->GetBounds(min, max, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, &identity, true);
}

// The node's master when it is a parametric shape.
TMaster *ShapeOf(TInfoFurnitureNode *node)
{
    TMaster *master = node->GetMaster();
    return master && master->IsShape() ? master : nullptr;
}

// The node's box: a shape's own box under the node's matrix, else the mesh's bounds.
void NodeBounds(TInfoFurnitureNode *node, TMaster *shape, D3DVECTOR &min, D3DVECTOR &max, const D3DMATRIX &matrix)
{
    // Without a shape the matrix argument goes unused and the box is read from the node itself.
    // Callers therefore put the same matrix on the node just before asking, so that both branches
    // measure the same pose.
    if (!shape) return LocalBounds(node, min, max);
    D3DVECTOR lo, hi;
    shape->GetBounds(lo, hi);
    StartEmptyBox(min, max);
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the counter pick the low or high end on x, y and z. Corner 5 is
        // binary 101 and gives hi.x, lo.y, hi.z. All eight are transformed because under a
        // rotation a different corner may become the extreme one.
        const D3DVECTOR p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        D3DVECTOR q;
        TransformPoint(q, p, matrix);
        WidenBox(min, max, q);
    }
}

D3DMATRIX Scale(float x, float y, float z)
{
    D3DMATRIX m = IdentityMatrix();
    m._11 = x;
    m._22 = y;
    m._33 = z;
    return m;
}

// With Direct3D's row vectors the left matrix acts first, so Times(a, b) means a and then b.
// Update3D depends on that order when it chains orientation, scale, move and placement.
D3DMATRIX Times(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX q;
    MultiplyMatrix(q, a, b);
    return q;
}
}

void TDependPanel::CreateNode(bool create)
{
    // A part without an outline (a composite, a border) has no board of its own.
    if (!create || FImportedNode || FImportedPending || !FTree || FContour.size() < 3) return;
    CFurnitureTree *scene = FTree->SceneTree();
    if (GetNode()) {
        FName = FNode->GetName();
        if (CFurnitureNode *engine = FNode->GetEngineNode()) scene->DeleteNode(engine);
        FNode = nullptr;
    }
    const auto &plates = CupboardServices(FTree).PlateThickness;
    const std::optional<double> row = plates ? plates(FPlateMaterial) : std::nullopt;
    const QString plateName = row ? FPlateMaterial : QString();
    const std::optional<double> edgeRow = plates ? plates(FEdgeMaterial) : std::nullopt;
    const QString edgeName = edgeRow ? FEdgeMaterial : QString();
    double t = row ? *row : 0.0;
    if (!(t > 0)) t = FThickness->Value();
    if (!(FThickness->Value() > 0)) FThickness->SetAbsValue(t);
    if (!(t > 0)) t = 0.001;

    DFMaterialPanel panel(CupboardServices(FTree).PlateThickness);
    panel.Clear();
    panel.SetContour(FContour, plateName, 0);
    panel.SetThickness(0.001f);
    panel.SetPlateMaterial(plateName);
    panel.SetEdgeMaterial(edgeName);
    panel.AddToTree(scene);
    FNode = FTree->FindNode(panel.getID());
    NK_CHECK_TEXT(FNode, "FNode");

    SetPlateMaterial(FPlateMaterial);
    const auto &edges = CupboardServices(FTree).HasEdgeMaterial;
    if (!edges || !edges(FEdgeMaterial)) FEdgeMaterial.clear();
    SetEdgeMaterial(FEdgeMaterial);
    if (TInfoMaterial *slot = Slot0(FNode)) {
        TInfoMaterial::TDataState state;
        slot->GetDataState(state);
        state.Angle = static_cast<float>(FTextureAngle);
        slot->SetDataState(state);
    }
    AttachNode(FNode);
    FNode->Update();
}

// Shifts the outline so that its lowest corner lies at the origin. With setDimensions the old
// corner goes into FOffset: x running from 0.2 to 0.8 becomes 0 to 0.6, and FOffset.X becomes 0.2.
void TDependPanel::NormalizeContour(bool setDimensions)
{
    const float big = 4294967296.0f;
    // The box starts inside out so that the first point sets both ends. With no points it stays
    // that way, which is why an empty outline returns before the offsets are written.
    D3DVECTOR min{big, big, big}, max{-big, -big, -big};
    for (const D3DVECTOR &p : FSourceContour) WidenBox(min, max, p);
    const float e[3] = {max.x - min.x, max.y - min.y, max.z - min.z};
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = e[i] != 0 ? 1.0f : 0.0f;
    FContour.clear();
    FContour.reserve(FSourceContour.size());
    for (const D3DVECTOR &p : FSourceContour) {
        D3DVECTOR q{p.x - min.x, p.y - min.y, p.z - min.z};
        if (d[0] != 0) q.x /= d[0];
        if (d[1] != 0) q.y /= d[1];
        if (d[2] != 0) q.z /= d[2];
        FContour.push_back(q);
    }
    if (!setDimensions || FSourceContour.empty()) return;
    for (int i = 0; i < 3; ++i) {
        // The axis on which the outline is flat becomes the thickness axis. FThickness then points
        // at that member of FSize, so a change through one shows in the other. If all z values are
        // equal, FThickness is FSize.Z.
        if (d[i] != 0) FSize.Axis(i)->SetAbsValue(d[i]);
        else FThickness = FSize.Axis(i);
    }
    FOffset.X->SetAbsValue(min.x);
    FOffset.Y->SetAbsValue(min.y);
    FOffset.Z->SetAbsValue(min.z);
}

// Brings the node in line with the part's fields. It makes sure there is a node, measures it in
// its bare orientation, scales it to FSize, measures again, and then moves it to FOffset. A null
// parent leaves the node where it hangs.
void TDependPanel::Update3D(TInfoFurnitureNode *parent)
{
    // Material and texture angle are first read back from a visible node, so changes made on the
    // node aren't lost. CreateNode later writes the same FTextureAngle into a rebuilt node.
    if (GetNode() && FNode->IsVisible() && !FNode->IsGroup() && FNode->GetMaterialCount() > 0) {
        GetClassSettings()->PlateMaterial = FNode->GetMaterialName(0);
        if (TInfoMaterial *slot = Slot0(FNode)) {
            TInfoMaterial::TDataState state;
            slot->GetDataState(state);
            FTextureAngle = state.Angle;
        }
    }
    // An imported node takes over from the generated one. The old engine node has to be deleted
    // before FNode is overwritten, since it is reached through that pointer.
    if (FImportedNode && FImportedNode != FNode) {
        if (FNode && FNode->GetEngineNode()) FTree->SceneTree()->DeleteNode(FNode->GetEngineNode());
        FNode = FImportedNode;
    }
    if (!GetNode()) {
        CreateNode(true);
        // CreateNode can decline, for example with fewer than three outline points, and then there
        // is nothing to place.
        if (!FNode) return;
        FNode->SetKind(FPanelKind);
        FNode->SetName(FName);
    }
    if (parent && parent != FNode->GetParent()) FNode->SetParent(parent);
    FNode->SetVisible(FPresent);
    const D3DVECTOR o = Triple(FOffset), s = Triple(FSize);
    TMaster *shape = ShapeOf(FNode);
    // A shape gets its size before its box is read, so the ratios below are taken against the box
    // it has at that size.
    if (shape) shape->SetSize(s);
    // Going back to the bare orientation drops the scale and move of the previous update. Without
    // this, each call would measure an already scaled box.
    FNode->SetMatrix(FOrientation);
    D3DVECTOR min, max;
    NodeBounds(FNode, shape, min, max, FOrientation);
    const D3DVECTOR e{max.x - min.x, max.y - min.y, max.z - min.z};
    if (shape) shape->SetExtent(e);
    CFurnitureNode *engine = FNode->GetEngineNode();
    // A part with almost no size on some axis is hidden instead of being scaled to nothing. It
    // keeps the orientation-only matrix set above.
    if (std::fabs(s.x) < 0.0001f || std::fabs(s.y) < 0.0001f || std::fabs(s.z) < 0.0001f) {
        FNode->SetVisible(false);
    } else if (FPresent) {
        // A flat extent gives a factor of 1 in place of a division by zero, and the absolute value
        // keeps a negative size from mirroring the part. Size 0.6 over extent 1.2 gives 0.5.
        const auto ratio = [](float size, float extent) { return extent != 0 ? std::fabs(size / extent) : 1.0f; };
        D3DMATRIX m = Times(FOrientation, Scale(ratio(s.x, e.x), ratio(s.y, e.y), ratio(s.z, e.z)));
        FNode->SetMatrix(m);
        // Scaling also moves the lower corner, so the box is measured again before the shift is
        // worked out. With min.x at -0.3 and an offset of 0.1 the node moves by 0.4. FPlacement
        // comes last and acts on the part already in place.
        NodeBounds(FNode, shape, min, max, m);
        m = Times(Times(m, TranslationMatrix({o.x - min.x, o.y - min.y, o.z - min.z})), FPlacement);
        FNode->SetMatrix(m);
    } else if (engine) {
        engine->GetAbout()->m_vScale = {1, 1, 1};
        engine->GetAbout()->m_vPosition = {0, 0, 0};
    }
    if (engine) {
        engine->GetAbout()->UpdateMatrix();
        FTree->SceneTree()->UpdateNodeBounds(engine);
    }
    FNode->Settings.Owner = this;
    // FChanged is read and cleared in one step, so mesh and materials are marked for rebuilding
    // once per change. The marks must be set before the Update call that follows.
    if (std::exchange(FChanged, false)) FNode->FUpdateMesh = FNode->FUpdateMaterials = true;
    FNode->Update();
}

void TDependPanel::UpdateFittings()
{
    if (!GetNode() || FNode->IsGroup()) return;
    if (CFurnitureNode *engine = FNode->GetEngineNode()) engine->GetAbout()->UpdateMatrix();
    FNode->ApplyMaterialMapping(-1, false);
}

void TDependPanel::SelectNode()
{
    if (GetNode() && FNode->GetEngineNode()) FTree->SceneTree()->Select(FNode->GetEngineNode());
}

// A present part with an engine node is measured. Otherwise the corner is worked out from the
// fields, so offset 0.1 and size 0.6 give 0.7, with FOrientation and FPlacement left out.
// GetLowerCorner chooses in the same way.
void TDependPanel::GetUpperCorner(D3DVECTOR &out)
{
    if (GetNode() && FPresent && FNode->GetEngineNode()) {
        D3DVECTOR min;
        LocalBounds(FNode, min, out);
        return;
    }
    const D3DVECTOR o = Triple(FOffset), s = Triple(FSize);
    out = {o.x + s.x, o.y + s.y, o.z + s.z};
}

void TDependPanel::GetLowerCorner(D3DVECTOR &out)
{
    if (GetNode() && FPresent && FNode->GetEngineNode()) {
        D3DVECTOR max;
        LocalBounds(FNode, out, max);
        return;
    }
    out = Triple(FOffset);
}

bool TDependPanel::ContainsNodeKey(int32_t key)
{
    if (!GetNode()) return false;
    // The list is seeded with the part's own node, so its key counts as well as those of the nodes
    // collected below it.
    std::vector<TInfoFurnitureNode *> nodes{FNode};
    FNode->CollectNodes(nodes, 0, true, true);
    for (TInfoFurnitureNode *n : nodes)
        if (n->GetKey() == key) return true;
    return false;
}

TDependPanel *TDependPanel::FindPartOfNode(TInfoFurnitureNode *node)
{
    return node && GetNode() && FNode->IsInSubtree(node) ? this : nullptr;
}

bool TDependPanel::IsOwnPanelNode(TInfoFurnitureNode *node)
{
    return node && node == GetNode() && node->GetType() == TInfoFurnitureNode::TypePanel;
}

bool TDependPanel::IsParallelTo(TInfoFurnitureNode *other, bool &result)
{
    // The answer is the return value; result is set to true on every path, refusals included.
    result = true;
    if (!GetNode() || FNode->IsGroup() || !other || other->IsGroup()) return false;
    if (FNode->GetType() != TInfoFurnitureNode::TypePanel || other->GetType() != TInfoFurnitureNode::TypePanel) return false;
    if (FNode->GetKind() != other->GetKind()) return false;
    // Only free-standing panels are compared: a node marked as a cupboard, or one that hangs under
    // a parent, is refused.
    if ((other->Settings.Flags & TInfoFurnitureNode::RoleCupboard) || other->GetParent()) return false;
    D3DVECTOR a = FNode->GetFaceNormal(), b = other->GetFaceNormal();
    // Each normal is given in its own node's frame, so both are turned to world space before they
    // are compared. Any non-zero sense counts as parallel.
    FNode->ToWorldDirection(a);
    other->ToWorldDirection(b);
    return ParallelSense3(a, b) != 0;
}

bool TDependPanel::OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled)
{
    // While a change is being applied the lock is non-zero, so a notification raised by that very
    // change returns here and can't recurse. Both ways out below lower the lock again, or later
    // changes would be ignored.
    if (FMaterialLock != 0 || node != FNode) return false;
    ++FMaterialLock;
    try {
        if (edge) {
            GetClassSettings()->EdgeMaterial = name;
        } else {
            SetPlateMaterial(name);
            handled = false;
        }
    } catch (...) {
        --FMaterialLock;
        throw;
    }
    --FMaterialLock;
    return true;
}

void TDependPanel::BindNodeEvents()
{
    if (!GetNode()) return;
    const int32_t roles = TInfoFurnitureNode::RoleCupboardPart | TInfoFurnitureNode::RoleFixedType |
                          TInfoFurnitureNode::RoleFixedKind;
    FNode->Settings.Flags |= roles;
    if (FNode->IsGroup()) {
        std::vector<TInfoFurnitureNode *> nodes;
        FNode->CollectNodes(nodes, 0, true, true);
        for (TInfoFurnitureNode *n : nodes) n->Settings.Flags |= roles;
    }
    // Cleared on the part's top node only; the nodes collected from a group keep these two flags
    // as they were.
    FNode->Settings.Flags &= ~(TInfoFurnitureNode::RoleDefault8 | TInfoFurnitureNode::RoleNoReplace);
    FNode->Settings.Owner = this;
    if (FCupboard) FCupboard->BindPartHandlers(FNode);
}

void TDependPanel::AttachNode(TInfoFurnitureNode *node)
{
    if (FCupboard) FCupboard->AttachPartNode(node, this);
    else node->Settings.Owner = this;
}

// Makes b give way to this part, which itself stays put. Only axes on which both the size and the
// offset of b are free can change.
void TDependPanel::ResolveOverlap(TDependPanel *b)
{
    if (b == this || !GetNode() || !b->GetNode()) return;
    D3DVECTOR aLo, aHi, bLo, bHi;
    GetLowerCorner(aLo);
    GetUpperCorner(aHi);
    b->GetLowerCorner(bLo);
    b->GetUpperCorner(bHi);
    // The shared length on each axis: 0 to 0.5 against 0.4 to 0.9 shares 0.1. All three must
    // exceed 0.0005, so boards that merely touch are left alone.
    const float overlap[3] = {std::min(aHi.x, bHi.x) - std::max(aLo.x, bLo.x),
                              std::min(aHi.y, bHi.y) - std::max(aLo.y, bLo.y),
                              std::min(aHi.z, bHi.z) - std::max(aLo.z, bLo.z)};
    if (!(overlap[0] > 0.0005f && overlap[1] > 0.0005f && overlap[2] > 0.0005f)) return;
    float start[3], end[3];
    for (int axis = 2; axis >= 0; --axis) {
        const float aStart = static_cast<float>(FOffset.Axis(axis)->Value());
        const float aEnd = aStart + static_cast<float>(FSize.Axis(axis)->Value());
        start[axis] = static_cast<float>(b->FOffset.Axis(axis)->Value());
        end[axis] = start[axis] + static_cast<float>(b->FSize.Axis(axis)->Value());
        if (b->FSize.Axis(axis)->FFixed || b->FOffset.Axis(axis)->FFixed) continue;
        // An end of b lying within this part is pushed out to the far face. In the example above
        // start goes from 0.4 to 0.5 and b keeps 0.5 to 0.9. If b lies wholly inside, start passes
        // end and the length test below rejects the axis.
        if (aStart <= start[axis] && start[axis] <= aEnd) start[axis] = aEnd;
        if (aStart <= end[axis] && end[axis] <= aEnd) end[axis] = aStart;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (end[axis] - start[axis] > 0.01f && !b->FSize.Axis(axis)->FFixed && !b->FOffset.Axis(axis)->FFixed) {
            b->FOffset.Axis(axis)->SetAbsValue(start[axis]);
            b->FSize.Axis(axis)->SetAbsValue(end[axis] - start[axis]);
        }
    if (GetNode()) b->Update3D(nullptr);
}

void TDependPanel::SetThicknessFromVector(const D3DVECTOR &v)
{
    // FThickness is an alias of one FSize axis, so comparing pointers tells which component to
    // take. If it matches none of them, nothing changes.
    if (FThickness == FSize.X) FThickness->SetAbsValue(v.x);
    else if (FThickness == FSize.Y) FThickness->SetAbsValue(v.y);
    else if (FThickness == FSize.Z) FThickness->SetAbsValue(v.z);
}

TInfoFurnitureNode *TDependPanel::GetImportedNode()
{
    // A pending import is settled on the first call that finds a node: that node becomes the
    // imported one. Until then CreateNode refuses to build a panel in its place.
    if (FImportedPending && GetNode()) {
        FImportedNode = FNode;
        FImportedPending = false;
    }
    return FImportedNode;
}

// Puts an existing node in place of the generated one. The part takes its thickness from the
// node's box; the other sizes stay, and the closing Update3D scales the node to them.
void TDependPanel::Import(TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(node, "_Import");
    FImportedNode = node;
    node->SetMatrix(FOrientation);
    TMaster *shape = ShapeOf(node);
    D3DVECTOR min, max;
    NodeBounds(node, shape, min, max, FOrientation);
    // This matters only when Z is the thickness axis. A shape flat in z then gets a thickness of
    // 0.001 instead of 0, which is above the limit under which Update3D hides a part.
    if (shape) max.z += 0.001f;
    if (FThickness == FSize.X) FThickness->SetAbsValue(max.x - min.x);
    else if (FThickness == FSize.Y) FThickness->SetAbsValue(max.y - min.y);
    else if (FThickness == FSize.Z) FThickness->SetAbsValue(max.z - min.z);
    else NK_CHECK_TEXT(false, "false");

    CFurnitureTree *scene = FTree->SceneTree();
    if (ISelectionController *controller = scene->Controller()) controller->Select(nullptr);
    // Both parents are read before either node is moved, because the two nodes swap places and the
    // first move would change what the second one reads.
    TInfoFurnitureNode *generated = FNode;
    TInfoFurnitureNode *generatedParent = generated ? generated->GetParent() : nullptr;
    TInfoFurnitureNode *importedParent = node->GetParent();
    if (FCupboard) {
        FCupboard->ReparentNode(node, generatedParent);
        if (generated) FCupboard->ReparentNode(generated, importedParent);
    }
    if (generated && generated != node) {
        D3DVECTOR lo, hi;
        LocalBounds(generated, lo, hi);
        if (CFurnitureNode *engine = generated->GetEngineNode())
            engine->GetAbout()->m_vPosition = {min.x - lo.x, min.y - lo.y, min.z - lo.z};
        if (FCupboard) FCupboard->DetachPartNode(generated, this);
    }
    // The cupboard releases its nodes while FNode is still the old one, and binds them again only
    // after the new node is attached.
    if (FCupboard) FCupboard->ReleaseNodes();
    FNode = node;
    AttachNode(node);
    if (FCupboard) FCupboard->BindNodes();
    Update3D(node->GetParent());
}

void TDependPanel::DrawBox(QPainter &canvas, TDependPanel *part, const QColor &colour)
{
    if (!part || !part->FPresent) return;
    D3DVECTOR lo, hi;
    part->GetLowerCorner(lo);
    part->GetUpperCorner(hi);
    // The corners lie in the frame of the node's parent (the cabinet's group node).
    D3DMATRIX matrix = IdentityMatrix();
    TInfoFurnitureNode *parent = part->GetNode() ? part->FNode->GetParent() : nullptr;
    if (parent && parent->GetEngineNode()) {
        CFurnitureAbout *about = parent->GetEngineNode()->GetAbout();
        about->UpdateMatrix();
        // Refreshed just above, so the box follows a cabinet that has moved. A node without a
        // parent keeps the identity matrix, and a part without a node uses the cupboard's own
        // matrix.
        matrix = about->m_mWorld;
    } else if (!part->FNode) {
        NK_CHECK_TEXT(part->FCupboard && part->FCupboard->Get_matGlobal(matrix), "CupBoard->Get_matGlobal( mat )");
    }
    auto *app = part->FTree ? dynamic_cast<CMyD3DApp *>(part->FTree->GetD3DApp()) : nullptr;
    if (!app) return;
    PaintBox3D(canvas, lo, hi, &matrix, 1, *app, colour);
}
