// A fitting takes its catalogue row, is bound to figures of panels, re-binds after reading or
// panel changes and updates its object.
#include "fittings/FittingCatalogue.h"
#include "fittings/FittingMath.h"
#include "fittings/FittingErrors.h"
#include "fittings/MasterFurniture.h"

#include "catalogue/FurnitureData.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <cstring>

using namespace Fittings;

namespace {
// Type 1 decides alone; any other non-zero Type, or a TypeFurn outside 0 to 8, leaves the current
// kind. typeBase is written only for TypeFurn 2 and 3, so the caller must load it from the row
// first. A row with Type 0 and TypeFurn 3 gives kind 49 and typeBase 1.
int32_t KindOfRow(const Catalogue::TDBRowFurniture &row, int32_t current, int32_t &typeBase)
{
    if (row.Type == 1) return TMasterFurniture::KindFacial;
    if (row.Type != 0) return current;
    static const int32_t kinds[] = {5, 9, 17, 49, 65, 129, 257, 513, 1025};
    if (row.TypeFurn < 0 || row.TypeFurn > 8) return current;
    if (row.TypeFurn == 2 || row.TypeFurn == 3) typeBase = 1;
    return kinds[row.TypeFurn];
}

// Locks an event for a scope (released when an update throws).
template <class E> struct TLockScope {
    explicit TLockScope(E &e) : Event(e) { Event.Lock(); }
    ~TLockScope() { Event.Unlock(); }
    E &Event;
};
}

// Takes over a catalogue row: the object is replaced only when the name changes or there is no
// object yet, while holes and segments are rebuilt each time. A null row, or a true answer from
// FireBeforeChange, leaves the fitting as it was.
void TMasterFurniture::SetFurniture(Catalogue::TDBRowFurniture *row)
{
    if (!row) return;
    bool flag = false;
    if (FireBeforeChange(&FName, flag)) return;
    // Compared before FName is overwritten on the next line; afterwards the names would match for
    // any row.
    const bool same = FNode && FName == row->Name;
    FName = row->Name;
    FRemoval = row->Removal;
    FTypeBase = row->TypeBase;
    // The row's rotation counts only for a fitting without an object; one that changes its row
    // keeps the rotation it has.
    if (!FNode) FRotation = row->Rotate;
    FKind = KindOfRow(*row, FKind, FTypeBase);
    if (!same) {
        FModelMatrix = IdentityMatrix();
        // The new object takes the old one's key (a master read back from an undo image has
        // its key but no object yet), so that the tree and undo records keep finding it.
        const int32_t oldKey = FKeyWanted >= 0 ? FKeyWanted : FNodeKey;
        FKeyWanted = -1;
        if (FNode) DeleteObject();
        CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
        // Every object of one row's model is analysed alike: the tree analyses the first and
        // gives the next ones a copy of that analysis.
        TModelKey model;
        FNodeKey = InsertModel(*row, scene, oldKey, &model);
        FNode = FNodeKey >= 0 ? FTree->FindNode(FNodeKey) : nullptr;
        // A key without a node means that the object stands in the scene but has not been analysed
        // yet, so it is analysed here and looked up again.
        if (!FNode && FNodeKey >= 0 && scene) {
            InfoFurniture::AnalyseModelNode(scene, FNodeKey, model);
            FNode = FTree->FindNode(FNodeKey);
        }
        NK_CHECK_TEXT(FNode, "FNode");
        // Taken before Update places the object, so this is the matrix the model came in with.
        // With an unchanged row it is kept from the earlier insertion, and the holes below come
        // out in the same space again.
        FModelMatrix = FNode->WorldMatrix();
    }
    FLoaded = true;
    if (CFurnitureNode *engine = FNode->GetEngineNode()) engine->GetAbout()->m_Product.name = QStringLiteral("\n") + FName;
    FNode->SetDisplayColour(0.515625f, 0.3046875f, 0.25f);
    // The object is a fitting: no one is asked to classify it.
    if (FNode->GetType() == TInfoFurnitureNode::TypeUnassigned) FNode->SetType(TInfoFurnitureNode::TypeFitting);
    FNode->SetStandalone(false);

    D3DMATRIX inverse = IdentityMatrix();
    // Hole positions and directions are carried through the inverse of the model's matrix, so they
    // are relative to the model and stay valid wherever the object is moved.
    InvertMatrix(inverse, FModelMatrix);
    FHoles.clear();
    for (const Catalogue::TDBRowHoleFurniture *h : FittingHoles(FittingTables(FTree), *row)) {
        auto hole = std::make_unique<THoleFurniture>();
        const D3DVECTOR p{float(h->Point[0]), float(h->Point[1]), float(h->Point[2])};
        const D3DVECTOR d{float(h->Vector[0]), float(h->Vector[1]), float(h->Vector[2])};
        hole->Point = Transform(p, inverse);
        hole->Direction = Rotate(d, inverse);
        hole->Diameter = h->Diameter;
        hole->Length = h->Length;
        hole->Removal = h->Removal;
        FHoles.push_back(std::move(hole));
    }
    Catalogue::TDBRowFurniture::TData data;
    row->LoadData(data);
    ClearSegments();
    for (const auto &s : data.Segments) {
        auto segment = std::make_unique<TSegment>();
        segment->Values[1] = s.Figure;
        segment->Values[2] = s.Role;
        FSegments.push_back(std::move(segment));
    }
    if (FKind == KindClass4) FOffsetY = data.RollerOffset;
}

// Brings the object in line with the fitting: a virtual placement loses its object, a fitting
// marked as not loaded takes its row again, and whatever object remains is moved to the computed
// matrix. When the catalogue has no such row the present object stays, and FLoaded is still set,
// so the search is not repeated at each update.
void TMasterFurniture::Update()
{
    if (!GetNode()) return;
    if (FPlacement == PlaceVirtual) {
        DeleteObject();
    } else if (!FLoaded) {
        if (Catalogue::TDBRowFurniture *row = FindFurnitureRow(FTree, FName)) SetFurniture(row);
    }
    if (FNode) {
        // An unchanged matrix is not set again: the scene re-applies a set matrix to the whole object.
        D3DMATRIX m = ComputeMatrix();
        // The frames are the world's; an object inside a group (a product's fittings) is placed
        // in its group's space, or the group's own placement would count twice.
        const D3DMATRIX identity = IdentityMatrix();
        TInfoFurnitureNode *parent = FNode->GetParent();
        D3DMATRIX inverse;
        // An identity matrix is passed on unconverted, and so is the world matrix when the
        // parent's cannot be inverted. For an unrotated parent at x = 1000, a world position of x
        // = 1200 becomes a local 200.
        if (parent && std::memcmp(&m, &identity, sizeof m) != 0 && InvertMatrix(inverse, parent->WorldMatrix()) == S_OK) {
            D3DMATRIX local;
            MultiplyMatrix(local, m, inverse);
            m = local;
        }
        CFurnitureNode *engine = FNode->GetEngineNode();
        if (!engine || std::memcmp(&m, &engine->GetAbout()->m_mLocal, sizeof m) != 0) FNode->SetMatrix(m);
    }
    FLoaded = true;
}

// Turns the stored node keys and figure indexes into figure pointers, in the stored order. A key
// or index that finds nothing throws TFittingBindingLost, which RefreshFittingsFromCatalogue
// answers by dropping the fitting and keeping its object.
void TMasterFurniture::ResolveFigureRefs()
{
    TReindexOnExit reindex{this};
    FFigures.clear();
    // The references are emptied before the first lookup, so after a throw they are gone and a
    // later Rebind does not try them again.
    const std::vector<TFigureRef> refs = std::exchange(FFigureRefs, {});
    for (const TFigureRef &r : refs) {
        TInfoFurnitureNode *node = FTree ? FTree->FindNode(r.Key) : nullptr;
        if (!node) throw TFittingBindingLost(QStringLiteral("bNode"));
        TInfoFigure *figure = InfoJoints::NodeFigureAt(node, r.Index);
        if (!figure) throw TFittingBindingLost(QStringLiteral("bFigure"));
        FFigures.push_back(figure);
    }
}

// Resolves stored references, converts the placement of older versions, then updates the object if
// it is to show. The conversions run only in the call that resolves references, and a fitting
// below version 5 passes through both in turn.
int TMasterFurniture::Rebind(bool noUpdate)
{
    if (!FFigureRefs.empty()) {
        ResolveFigureRefs();
        if (IsFacial() && FVersion < 5 && !FFigures.empty()) {
            D3DVECTOR ox, oy, oz, oo, nx, ny, nz, no;
            // The frame is taken once under the old version and offsets and once under version 5
            // with zero offsets. The old origin, expressed in the new axes, becomes the offset,
            // and the angle between the two x axes is added to the rotation: 90 with an angle of
            // 15 gives 105.
            const bool old = GetTargetFrame(ox, oy, oz, oo);
            FVersion = 5;
            FOffsetX = FOffsetY = 0;
            if (old && GetTargetFrame(nx, ny, nz, no)) {
                const D3DVECTOR c = PointInAxes3(oo, no, &nx, &ny, &nz);
                FOffsetX = c.x;
                FOffsetY = c.y;
                SetRotation(double(SignedAngle3(ox, nx, &oz)) + FRotation);
            }
        }
        if (IsFacial() && FVersion < 6 && !FFigures.empty()) {
            D3DVECTOR tx, ty, tz, to, hx, hy, hz, ho;
            if (GetTargetFrame(tx, ty, tz, to) && GetHoleFrame(hx, hy, hz, ho)) {
                // Gives a unit vector perpendicular to the hole axis. A reference within about 8
                // degrees of that axis (cosine 0.99 or more) would make the cross product
                // unreliable, so the second one is used instead. With hz = {0, 0, 1} the first
                // reference {1, 0, 0} gives {0, 1, 0}.
                const auto across = [&](const D3DVECTOR &a, const D3DVECTOR &b) -> D3DVECTOR {
                    if (std::fabs(Cos(hz, a)) < 0.99) return Unit(Cross(hz, a));
                    if (std::fabs(Cos(hz, b)) < 0.99) return Unit(Cross(b, hz));
                    return {};
                };
                const D3DVECTOR a = across({1, 0, 0}, {0, 1, 0}), b = across(tx, ty);
                SetRotation(double(SignedAngle3(a, b, &hz)) + FRotation);
            }
            FVersion = 6;
        }
    }
    if (FBaseNodeKey >= 0 && FTree) FBaseNode = FTree->FindNode(FBaseNodeKey);
    // The highest int32 value, so neither conversion above applies to this fitting again.
    FVersion = 2147483647;
    // A fastening fitting that no pattern or holder places again is placed here like the others.
    const bool shown = UpdateVisibility();
    if (FVisible && !noUpdate && (shown || (IsFastening() && FNode && !HeldByOwner()))) {
        // Update can reach SetFurniture, which announces a change; re-binding keeps the event
        // locked meanwhile.
        TLockScope lock(OnBeforeChange);
        Update();
    }
    return 0;
}

// ---------------------------------------------------------------- binding

void TMasterFurniture::SetJoint(TInfoJoint *joint)
{
    TReindexOnExit reindex{this};
    FFigures.clear();
    if (!joint || !joint->GetEdge() || !joint->GetFace()) return;
    TInfoFigure *edge = joint->GetEdge();
    FFigures.push_back(edge);
    TInfoFurnitureNode *n = edge->Node();
    std::vector<TInfoPlane *> planes;
    n->CollectPlanes(planes, edge->FInfoPlane->FPlaneKind == TInfoPlane::KindEdge ? 0x1 : 0x2, true);
    if (planes.empty() || planes.front()->FFigures.empty()) {
        FFigures.clear();
        return;
    }
    FFigures.push_back(planes.front()->FFigures.front().get());
    FFigures.push_back(joint->GetFace());
    FBaseNode = FigureNode(FFigures[0]);
    FBaseNodeKey = -1;
}

// The row comes first because Update needs an object to place, and the joint before Update because
// the placement is computed from the bound figures.
void TMasterFurniture::InitOnJoint(Catalogue::TDBRowFurniture *row, TInfoJoint *joint)
{
    SetFurniture(row);
    SetJoint(joint);
    Update();
}

void TMasterFurniture::InitOnPanel(Catalogue::TDBRowFurniture *row, TInfoFurnitureNode *panel)
{
    TReindexOnExit reindex{this};
    if (row) SetFurniture(row);
    FBaseNode = panel;
    FBaseNodeKey = -1;
    std::vector<TInfoPlane *> faces, edges;
    panel->CollectPlanes(faces, 0x1, true);
    panel->CollectPlanes(edges, 0x2, true);
    NK_CHECK_TEXT(faces.size() >= 2, "bFace.size() >= 2");
    // The list holds at least two faces here; FOtherSide picks the first and the default is the
    // second.
    TInfoPlane *face = faces[FOtherSide ? 0 : 1];
    if (face->FFigures.empty()) {
        FFigures.clear();
        return;
    }
    FFigures.push_back(face->FFigures.front().get());
    // A panel without edge planes stays bound to its face alone, and no update is made.
    if (edges.empty()) return;
    TInfoPlane *largest = edges.front();
    double area = largest->GetArea(true);
    // Only a strictly larger area replaces the choice, so the first of equal edges wins: areas
    // 300, 450, 450 give the second plane.
    for (TInfoPlane *p : edges)
        if (const double a = p->GetArea(true); a > area) {
            largest = p;
            area = a;
        }
    if (largest->FFigures.empty()) {
        FFigures.clear();
        return;
    }
    FFigures.push_back(largest->FFigures.front().get());
    // The index is brought up to date before Update runs, not just when the method is left.
    Reindex();
    Update();
}

// Replaces the whole binding with this one figure, whatever was bound before.
void TMasterFurniture::AddFigure(TInfoFigure *figure)
{
    FFigures.clear();
    FFigures.push_back(figure);
    Reindex();
    FBaseNode = FigureNode(figure);
    FBaseNodeKey = -1;
}

void TMasterFurniture::InitOnFigure(Catalogue::TDBRowFurniture *row, TInfoFigure *figure)
{
    SetFurniture(row);
    AddFigure(figure);
    Update();
}

// For a facial fitting placed on a segment the flag acts as a switch: the first figure moves to
// the panel's opposite face and the flag returns to false. Bound to face A, a call with true moves
// it to B, and another call with true moves it back. Other fittings just keep the flag.
void TMasterFurniture::SetOtherSide(const bool &value)
{
    if (value == FOtherSide) return;
    bool flag = false;
    if (FireBeforeChange(&FOtherSide, flag)) return;
    // Recorded while FOtherSide still holds the old value.
    RecordChange(UndoOtherSide, this, MaskOtherSide);
    FOtherSide = value;
    if (FPlacement != PlaceSegment || !IsFacial()) return;
    NK_CHECK_TEXT(!FFigures.empty(), "FFigures.size() > 0");
    TInfoFurnitureNode *panel = FigureNode(FFigures[0]);
    if (!panel || panel->GetType() != TInfoFurnitureNode::TypePanel) return;
    std::vector<TInfoPlane *> faces;
    panel->CollectPlanes(faces, 0x1, true);
    NK_CHECK_TEXT(faces.size() > 1, "bPlanes.size() > 1");
    TInfoPlane *plane = FFigures[0]->FInfoPlane;
    NK_CHECK_TEXT(faces[0] == plane || faces[1] == plane,
                  "bPlanes[0] == FFigures[0]->InfoPlane || bPlanes[1] == FFigures[0]->InfoPlane");
    TInfoPlane *other = faces[0] == plane ? faces[1] : faces[0];
    NK_CHECK_TEXT(!other->FFigures.empty(), "bFigures.size() != 0");
    FFigures[0] = other->FFigures.front().get();
    Reindex();
    FOtherSide = false;
}

// Finds the object on demand, by its key or, without a key, through a full Rebind. A virtual
// fitting may answer null, so callers must be ready for that.
TInfoFurnitureNode *TMasterFurniture::GetNode()
{
    if (FNode || FPlacement == PlaceVirtual) return FNode;
    if (FNodeKey < 0) Rebind(false);
    else if (FTree) FNode = FTree->FindNode(FNodeKey);
    NK_CHECK_TEXT(FNode, "FNode");
    return FNode;
}

// A stored key takes precedence over the panel of the first figure, which is why the binding
// methods reset the key to -1. The answer is kept once found and can be null.
TInfoFurnitureNode *TMasterFurniture::GetBaseNode()
{
    if (!FBaseNode) {
        if (FBaseNodeKey < 0) FBaseNode = FFigures.empty() ? nullptr : FigureNode(FFigures[0]);
        else if (FTree) FBaseNode = FTree->FindNode(FBaseNodeKey);
    }
    return FBaseNode;
}

// Lets go of the object without removing it from the tree.
void TMasterFurniture::ForgetNode()
{
    FNode = nullptr;
    FNodeKey = -1;
}

// Bit 2 of the flags must be set. One unselected panel, or a figure without a node, makes the
// answer false; a fitting with no figures answers true.
bool TMasterFurniture::AreFiguresSelected(int flags)
{
    if (!(flags & 2)) return false;
    for (TInfoFigure *f : FFigures)
        if (TInfoFurnitureNode *n = FigureNode(f); !n || !n->IsSelected()) return false;
    return true;
}

std::vector<TMasterFurniture *> TMasterFurniture::PickAlongLine(const std::vector<TMasterFurniture *> &fittings,
                                                                const D3DVECTOR &origin, const D3DVECTOR &direction)
{
    std::vector<TInfoFurnitureNode *> nodes;
    // GetNode also fills FNode, which the search below compares directly.
    for (TMasterFurniture *f : fittings)
        if (TInfoFurnitureNode *n = f->GetNode()) nodes.push_back(n);
    std::vector<TMasterFurniture *> result;
    for (TInfoFurnitureNode *n : TInfoFurnitureNode::PickNodesAlongLine(nodes, origin, direction))
        for (TMasterFurniture *f : fittings)
            if (f->FNode == n) {
                // The result follows the order of the picked nodes, and a fitting whose node is
                // picked twice is listed once.
                if (std::find(result.begin(), result.end(), f) == result.end()) result.push_back(f);
                break;
            }
    return result;
}
