/*
 * Keeps a fitting as a dimension item: its geometry lives in a private tree, and a copy of it is
 * put into the scene's tree to be shown and measured. Rebuild makes that copy by writing the
 * private tree to memory and reading it into the target; CopyNode then finds it by key, and
 * ApplyPlacement turns the item's scale, rotation and offsets into its matrices. Mouse and keys
 * change DragOffset, which is folded into Offset before a new base point is picked. Reading a
 * record forgets the copy, so a Rebuild must follow before the item can be seen. The held axis
 * locks and the hovered item are shared by all fittings.
 */
#include "dimensions/SizeFurniture.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "framework/Serialization/MemoryCursor.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"
#include "scene/Shkaf.h"

#include <QByteArray>
#include <QPainter>

#include <cmath>
#include <set>

namespace Dimensions {

uint8_t TSizeFurniture::AxisLocks = 0;
TSizeFurniture *TSizeFurniture::Hovered = nullptr;

namespace {
constexpr uint32_t FittingImageOptions = CFurnitureTree::WithContent;
constexpr uint32_t FittingReadOptions = CFurnitureTree::WithContent | CFurnitureTree::FreshKeys;

// The world boxes of a node's leaves.
void SizeFurnitureLeafBoxes(CFurnitureNode *node, std::vector<std::pair<D3DVECTOR, D3DVECTOR>> &boxes)
{
    if (!node->IsChild()) {
        for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext()) SizeFurnitureLeafBoxes(c, boxes);
        return;
    }
    D3DVECTOR max, min;
    GetNodeBounds(node, max, min);
    // A box whose max.x is below its min.x counts as empty and is left out, so it cannot take part
    // in the overlap test.
    if (max.x >= min.x) boxes.push_back({min, max});
}

// Row vector times the upper 3x3 part. The translation row is left out because a direction has no
// position; the scale remains, so the result need not have length 1.
D3DVECTOR SizeFurnitureTurn(const D3DVECTOR &v, const D3DMATRIX &m)
{
    return Vec(double(v.x) * m(0, 0) + double(v.y) * m(1, 0) + double(v.z) * m(2, 0),
               double(v.x) * m(0, 1) + double(v.y) * m(1, 1) + double(v.z) * m(2, 1),
               double(v.x) * m(0, 2) + double(v.y) * m(1, 2) + double(v.z) * m(2, 2));
}
}

// Takes the angles out of a pure rotation for row vectors, turned about X, then Y, then Z. Scale
// must be divided out beforehand, as SetPlacementMatrix does. A quarter turn about Z has m(0,1) =
// 1 and m(0,0) = 0, giving (0, 0, pi/2).
D3DVECTOR AnglesOfRotation(const D3DMATRIX &m)
{
    // Rounding can push the element slightly past 1, where asin would return NaN.
    const double sy = std::clamp(-double(m(0, 2)), -1.0, 1.0);
    const double y = std::asin(sy);
    // With Y at a quarter turn, X and Z turn about the same axis and cannot be told apart. X is
    // set to 0 and Z takes the whole turn from the second row.
    if (std::fabs(std::cos(y)) < 1e-6) return Vec(0, y, std::atan2(-double(m(1, 0)), double(m(1, 1))));
    return Vec(std::atan2(double(m(1, 2)), double(m(2, 2))), y, std::atan2(double(m(0, 1)), double(m(0, 0))));
}

// Starts invisible; the first CreateMouseMove or a read record makes it visible. The current node
// at this moment becomes the owner, with -1 when there is none.
TSizeFurniture::TSizeFurniture(TSizeBaze *base, int view, CFurnitureNode *node)
    : TSizeMinimum(base, view, node), FPrivate(std::make_unique<CFurnitureTree>())
{
    Style = 9;
    Visible = false;
    OwnerKey = base && base->CurrentNode() ? base->CurrentNode()->GetKey() : -1;
    if (base) Rebuild(base->Tree());
}

TSizeFurniture::~TSizeFurniture()
{
    if (Hovered == this) Hovered = nullptr;
    // The addresses are compared before FTarget is used, so a tree that is no longer the base's is
    // not touched.
    if (Base && FTarget && static_cast<CHierarchyTree *>(FTarget) == Base->Tree())
        if (CFurnitureNode *copy = CopyNode()) {
            FTarget->RemoveWithInfoAndMeshes(copy->GetKey());
            CopyKey = -1;
            Base->NeedsRender = true;
        }
    if (Base) Base->NeedsRender = true;
    Visible = false;
}

// Looked up by key at each call instead of keeping a pointer, so a node removed from the tree
// elsewhere gives null, not a dangling pointer. Clearing Present hides the copy from the methods
// that go through here.
CFurnitureNode *TSizeFurniture::CopyNode() const
{
    return FTarget && Present && CopyKey != -1 ? FTarget->FindNodeByKey(CopyKey) : nullptr;
}

// An item made without a current node belongs to the whole scene.
bool TSizeFurniture::OwnerPresent(CHierarchyTree *tree) const
{
    return tree && (OwnerKey == -1 || tree->FindNodeByKey(OwnerKey));
}

bool TSizeFurniture::IsInView(int) const { return Visible && CopyNode() && Base && OwnerPresent(Base->Tree()); }

// Writes the placement to the copy, and does nothing without one. Scales multiply (2 and 0.5 give
// 1), while positions and angles add component by component. PlacementMatrix reads the world
// matrix refreshed here, so call this after changing any of the six vectors.
void TSizeFurniture::ApplyPlacement()
{
    CFurnitureNode *copy = CopyNode();
    if (!copy) return;
    CFurnitureAbout *about = copy->GetAbout();
    about->m_vScale = Vec(double(ScaleB.x) * ScaleA.x, double(ScaleB.y) * ScaleA.y, double(ScaleB.z) * ScaleA.z);
    about->m_vPosition = Add(Offset, DragOffset);
    about->m_vAngles = Add(RotationB, RotationA);
    about->UpdateMatrix();
    FTarget->ApplyAllMatrices();
}

D3DMATRIX TSizeFurniture::PlacementMatrix() const
{
    CFurnitureNode *copy = CopyNode();
    return copy ? copy->GetAbout()->m_mWorld : IdentityMatrix();
}

// Compares the copy's leaf boxes with those of the other top-level nodes. The copy must exist;
// Rebuild tests CopyNode first for that reason.
bool TSizeFurniture::OverlapsOthers() const
{
    CFurnitureNode *copy = CopyNode();
    std::vector<std::pair<D3DVECTOR, D3DVECTOR>> own, other;
    SizeFurnitureLeafBoxes(copy, own);
    for (CFurnitureNode *n = FTarget->GetFirst(); n; n = n->GetNext())
        if (n != copy) SizeFurnitureLeafBoxes(n, other);
    const auto overlap = [](const std::pair<D3DVECTOR, D3DVECTOR> &a, const std::pair<D3DVECTOR, D3DVECTOR> &b) {
        const float alo[3] = {a.first.x, a.first.y, a.first.z}, ahi[3] = {a.second.x, a.second.y, a.second.z};
        const float blo[3] = {b.first.x, b.first.y, b.first.z}, bhi[3] = {b.second.x, b.second.y, b.second.z};
        // The boxes must reach into one another by 0.001 on each axis. Boxes from 0 to 1 and from
        // 1 to 2 merely touch: 0.999 is below 1, so they do not overlap.
        for (int i = 0; i < 3; ++i)
            if (!(alo[i] + 0.001 <= bhi[i] && ahi[i] - 0.001 >= blo[i])) return false;
        return true;
    };
    for (const auto &a : own)
        for (const auto &b : other)
            if (overlap(a, b)) return true;
    return false;
}

// Replaces the item's copy in the given tree and decides whether it may stay. A tree of another
// type leaves the item unchanged; an empty private tree gives no copy.
void TSizeFurniture::Rebuild(CHierarchyTree *tree)
{
    auto *target = dynamic_cast<CFurnitureTree *>(tree);
    if (!target) return;
    // The copy this item put there before goes first: one copy per item.
    if (CFurnitureNode *old = CopyNode(); old && FTarget == target) target->RemoveWithInfoAndMeshes(old->GetKey());
    FTarget = target;
    Present = false;
    CopyKey = -1;
    if (FPrivate->GetFirst()) {
        QByteArray image(FPrivate->MemorySize(FittingImageOptions), '\0');
        TMemoryCursor w = TMemoryCursor::ForWrite(image);
        FPrivate->WriteObjects(w, FittingImageOptions);
        image.truncate(int(w.Offset()));
        // The top-level nodes are noted before reading, since the one missing from this set
        // afterwards is the new copy.
        std::set<CFurnitureNode *> before;
        for (CFurnitureNode *n = target->GetFirst(); n; n = n->GetNext()) before.insert(n);
        TMemoryCursor r = TMemoryCursor::ForRead(image);
        target->ReadObjects(r, FittingReadOptions, 0);
        for (CFurnitureNode *n = target->GetFirst(); n; n = n->GetNext())
            if (!before.count(n)) {
                // The line feed as product name marks the node as a fitting's copy; the overall
                // dimensions skip nodes whose name starts with it.
                n->GetAbout()->m_Product.name = QStringLiteral("\n");
                CopyKey = n->GetKey();
                Present = true;
                break;
            }
        if (Present) {
            ApplyPlacement();
            // Needs the world matrix that ApplyPlacement has just refreshed.
            TransformPoint(BasePoint, LocalBasePoint, PlacementMatrix());
        }
    }
    const bool ownerShown = Visible && OwnerPresent(Base ? Base->Tree() : nullptr) && FPrivate->GetFirst() && OfCurrentNode();
    // The copy stays if it overlaps another object, or if the item is visible, its owner is
    // present and it belongs to the current node. Otherwise it is taken out again below, and
    // IsInView turns false until a later Rebuild keeps one. CopyNode must come first, as
    // OverlapsOthers needs a copy.
    if (!CopyNode() || OverlapsOthers() || ownerShown) {
        Dirty = true;
        return;
    }
    target->RemoveWithInfoAndMeshes(CopyKey);
    CopyKey = -1;
    Present = false;
    Dirty = true;
    if (Base) Base->NeedsRender = true;
    FTarget = nullptr;
}

void TSizeFurniture::CreateMouseUp(const TDimMouse &)
{
    if (Base && Base->CreateStep == 0 && IsInView(View)) Base->NextSize();
    Dirty = true;
}

// Moves the new fitting with the cursor during the first creation step. The first move makes the
// item visible and builds its copy.
void TSizeFurniture::CreateMouseMove(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    const std::vector<int32_t> keys{CopyKey};
    Bind = Base->FindBindPoint(m, &keys, false);
    if (!Visible) {
        Visible = true;
        Rebuild(Base->Tree());
    }
    // Computed after Rebuild, which sets BasePoint. A base point at (1, 0, 0) and a bind point at
    // (1.2, 0, 0.5) give a drag of (0.2, 0, 0.5).
    DragOffset = Sub(Bind->Point, BasePoint);
    ApplyPlacement();
    Dirty = true;
}

void TSizeFurniture::PickBasePoint(const TDimMouse &m)
{
    // Folding first makes the picked point belong to a placement with zero drag, which is what
    // MoveStep subtracts it from.
    FoldDragOffset();
    if (!Base) return;
    // While the search runs, CopyNode returns null, so the item counts as having no copy. Present
    // must be restored afterwards or the copy could no longer be moved.
    Present = false;
    Bind = Base->FindBindPoint(m, nullptr, false);
    Present = true;
    BasePoint = Bind->Point;
    Dirty = true;
    Base->NeedsRender = true;
}

// Drags the copy so that its base point follows the bind point, within the limits of the view and
// the held locks. Views must exist here.
void TSizeFurniture::MoveStep(const TDimMouse &m)
{
    if (!Base) return;
    const std::vector<int32_t> keys{CopyKey};
    Bind = Base->FindBindPoint(m, &keys, false);
    D3DVECTOR drag = Sub(Bind->Point, BasePoint);
    const D3DVECTOR d = Unit(Base->Views()->ViewDirection(Base->Views()->CurrentView()));
    float *component[3] = {&drag.x, &drag.y, &drag.z};
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    for (int a = 0; a < 3; ++a)
        if (Length(Sub(d, axes[a])) < 0.01 || Length(Add(d, axes[a])) < 0.01) *component[a] = 0;
    const uint8_t locks[3] = {LockX, LockY, LockZ};
    for (int a = 0; a < 3; ++a)
        if (AxisLocks & locks[a]) drag = OnAxis(drag, axes[a]);
    DragOffset = drag;
    ApplyPlacement();
    Dirty = true;
    Base->NeedsRender = true;
}

D3DVECTOR TSizeFurniture::ScreenRight() const
{
    const TDimViews *views = Base->Views();
    const int v = views->CurrentView();
    const D3DVECTOR up = Unit(views->ViewUp(v)), eye = views->ViewDirection(v);
    D3DVECTOR r = Unit(Cross(up, eye));
    // Whichever way the world turns, right is where the screen's x grows.
    QPointF a, b;
    // Projects the base point and a point one unit to the right; if the second lands further left,
    // the vector is reversed. When either projection fails, the vector stays as computed.
    if (views->Project(BasePoint, a) && views->Project(Add(BasePoint, r), b) && b.x() < a.x()) r = Scale(-1, r);
    return r;
}

// X, Y and Z set a lock until KeyUp clears it. The arrows shift the drag by 0.001 along the
// screen's directions, without regard to the locks.
void TSizeFurniture::KeyDown(int &key, int)
{
    if (!Base || Base->CurrentItem != this) return;
    switch (key) {
    case 0x58: AxisLocks |= LockX; return;
    case 0x59: AxisLocks |= LockY; return;
    case 0x5A: AxisLocks |= LockZ; return;
    default: break;
    }
    if (key < 0x25 || key > 0x28 || !Base->Views()) return;
    const D3DVECTOR u = Scale(0.001, Unit(Base->Views()->ViewUp(Base->Views()->CurrentView())));
    const D3DVECTOR r = Scale(0.001, ScreenRight());
    switch (key) {
    case 0x25: DragOffset = Sub(DragOffset, r); break;
    case 0x26: DragOffset = Add(DragOffset, u); break;
    case 0x27: DragOffset = Add(DragOffset, r); break;
    case 0x28: DragOffset = Sub(DragOffset, u); break;
    }
    ApplyPlacement();
    Dirty = true;
    Base->NeedsRender = true;
    Base->Views()->Render();
}

// Unlike KeyDown, this does not ask whether the item is current, so a lock can end after the
// selection has moved on.
void TSizeFurniture::KeyUp(int &key, int)
{
    // Released letters come lowered by the base; both forms end the lock.
    switch (key) {
    case 0x58: case 0x78: AxisLocks &= uint8_t(~LockX); break;
    case 0x59: case 0x79: AxisLocks &= uint8_t(~LockY); break;
    case 0x5A: case 0x7A: AxisLocks &= uint8_t(~LockZ); break;
    default: break;
    }
}

void TSizeFurniture::MouseDown(int, int, const TDimMouse &m)
{
    // MouseLatch lets one press act once: further calls return here until it is cleared elsewhere.
    if (!Base || GetSizeState() != 2 || !CopyNode() || !Visible || MouseLatch) return;
    MouseLatch = true;
    if (Base->CurrentItem == this) return;
    if (HitTest(m)) {
        Base->CurrentItem = this;
        Base->Handle = 0;
        Hovered = this;
    } else if (Hovered == this) {
        Base->CurrentItem = nullptr;
        Hovered = nullptr;
    }
}

// Turns the copy while keeping BasePoint on the same spot of its body. The drag is set aside, the
// point is taken into the copy's own space, and after the turn it is brought back through the new
// matrix. A point at local (1, 0, 0) with no offset and unit scale moves to (0, 1, 0) under a
// quarter turn about Z.
void TSizeFurniture::SetRotation(const D3DVECTOR &angles)
{
    const D3DVECTOR drag = DragOffset;
    DragOffset = {};
    ApplyPlacement();
    D3DMATRIX inverse;
    D3DVECTOR local = BasePoint;
    if (InvertMatrix(inverse, PlacementMatrix()) >= 0) TransformPoint(local, BasePoint, inverse);
    RotationB = angles;
    ApplyPlacement();
    TransformPoint(BasePoint, local, PlacementMatrix());
    DragOffset = drag;
    ApplyPlacement();
    Dirty = true;
}

// The index must lie within Holes; it is not checked. Without a copy the matrix is the identity
// and the hole comes back in its own coordinates.
TWorldHole TSizeFurniture::GetWorldHole(int index) const
{
    const THole &h = Holes[size_t(index)];
    const D3DMATRIX m = PlacementMatrix();
    TWorldHole w;
    TransformPoint(w.Point, h.Point, m);
    w.Direction = SizeFurnitureTurn(h.Direction, m);
    return w;
}

bool TSizeFurniture::HitTest(const TDimMouse &m) const
{
    CFurnitureNode *copy = CopyNode();
    return copy && RayHitsNode(m.Origin, m.Direction, copy);
}

D3DVECTOR TSizeFurniture::GetCenter() const
{
    CFurnitureNode *copy = CopyNode();
    if (!copy) return {};
    D3DVECTOR max, min;
    GetNodeBounds(copy, max, min);
    return Scale(0.5, Add(max, min));
}

// Splits a matrix into scale, turn and offset. The result goes into ScaleA, RotationA and Offset;
// ScaleB, RotationB and DragOffset are made neutral so they add nothing on top.
void TSizeFurniture::SetPlacementMatrix(const D3DMATRIX &m)
{
    // Rows are scale times the turn; a reflection shows as a negative determinant.
    D3DVECTOR rows[3];
    double scale[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = {m(i, 0), m(i, 1), m(i, 2)};
        scale[i] = Length(rows[i]);
    }
    // The reflection is put on Y. Rows (2,0,0), (0,-1,0), (0,0,1) give scales 2, -1, 1 and, after
    // division, an identity turn, from which angles can be taken.
    if (Dot(Cross(rows[0], rows[1]), rows[2]) < 0) scale[1] = -scale[1];
    D3DMATRIX turn = IdentityMatrix();
    // A row of zero length cannot be divided and is replaced by the identity's row.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) turn(i, j) = float(scale[i] != 0 ? m(i, j) / scale[i] : (i == j));
    ScaleB = {1, 1, 1};
    ScaleA = Vec(scale[0], scale[1], scale[2]);
    RotationB = {};
    RotationA = AnglesOfRotation(turn);
    DragOffset = {};
    Offset = {m(3, 0), m(3, 1), m(3, 2)};
    ApplyPlacement();
    // The pivot of the copy's description moves the matrix: the offset takes it back.
    if (CFurnitureNode *copy = CopyNode()) {
        const D3DMATRIX &now = copy->GetAbout()->m_mWorld;
        // If 1.0 was asked for and the copy ended up at 1.2, the offset is lowered by 0.2. The
        // difference can be read only after the first ApplyPlacement.
        Offset = Add(Offset, Vec(double(m(3, 0)) - now(3, 0), double(m(3, 1)) - now(3, 1), double(m(3, 2)) - now(3, 2)));
        ApplyPlacement();
    }
}

void TSizeFurniture::SetDragOffset(const D3DVECTOR &v)
{
    DragOffset = v;
    ApplyPlacement();
}

// The copy does not move, as position is the sum of both: 1 plus 0.2 becomes 1.2 plus 0.
void TSizeFurniture::FoldDragOffset()
{
    Offset = Add(Offset, DragOffset);
    DragOffset = {};
    ApplyPlacement();
}

void TSizeFurniture::PrePaint(QPainter &painter, int view)
{
    CFurnitureNode *copy = CopyNode();
    if (!copy || !IsInView(view) || !Base || !Base->Views()) return;
    const TDimViews &views = *Base->Views();
    const D3DVECTOR d = Unit(views.ViewDirection(view));
    const D3DMATRIX m = PlacementMatrix();
    // Half the cross in pixels, growing with the zoom: 2000 pixels per metre and a mark size of
    // 0.01 give 2.
    const int half = int(std::lround(views.PixelsPerMetre() / 1000 * HoleMarkSize * 1000 * 0.1));
    // Holes seen nearly end on, within about 8 degrees from either side, get a cross.
    for (const THole &h : Holes)
        if (std::fabs(Cosine(SizeFurnitureTurn(h.Direction, m), d)) > 0.99) {
            D3DVECTOR p;
            TransformPoint(p, h.Point, m);
            Base->PaintCross(painter, p, half, Qt::black);
        }
    if (Base->CurrentItem != this) return;
    // The selection box: the copy's box corners through its world matrix.
    D3DVECTOR max, min;
    GetNodeBounds(copy, max, min);
    if (max.x < min.x) return;
    QPointF s[8];
    // Bits 0, 1 and 2 of the index choose max or min for x, y and z. One corner that cannot be
    // projected cancels the box.
    for (int i = 0; i < 8; ++i)
        if (!views.Project(Vec(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z), s[i])) return;
    painter.save();
    painter.setPen(QColor(255, 0, 0));
    // Corners differing in one bit share an edge. Drawing from the corner with the bit clear gives
    // the 12 edges once: corner 0 connects to 1, 2 and 4.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) painter.drawLine(s[i], s[i | bit]);
    painter.restore();
}

// The 84 bytes are six points of 12 and three 4-byte values; a hole adds two points, 24 bytes. Two
// holes make 132 bytes besides the tree. Any change to WriteBody must be matched here, as buffers
// are sized by this.
int32_t TSizeFurniture::StreamSize(int) const
{
    FTreeSize = FPrivate->MemorySize(FittingImageOptions);
    return FTreeSize + 84 + 24 * int32_t(Holes.size());
}

// The order of fields is the format and must agree with ReadBody.
void TSizeFurniture::WriteBody(TMemoryCursor &c, int mode) const
{
    StreamSize(mode);
    FPrivate->WriteObjects(c, FittingImageOptions);
    for (const D3DVECTOR *v : {&ScaleA, &Offset, &RotationA, &ScaleB, &RotationB, &DragOffset}) PutPoint(c, *v);
    // An item read from a record writes back the key it was read with, although Rebuild has since
    // given its copy another.
    PutValue(c, FRecordCopyKey.value_or(CopyKey));
    PutValue(c, OwnerKey);
    PutValue<uint32_t>(c, uint32_t(Holes.size()));
    for (const THole &h : Holes) {
        PutPoint(c, h.Point);
        PutPoint(c, h.Direction);
    }
}

void TSizeFurniture::ReadBody(TMemoryCursor &c, int)
{
    // Empties the private tree of its previous object, so that reading replaces it.
    if (FPrivate->Count() == 1) FPrivate->RemoveWithInfoAndMeshes(FPrivate->GetFirst()->GetKey());
    FPrivate->ReadObjects(c, 0, 0);
    for (D3DVECTOR *v : {&ScaleA, &Offset, &RotationA, &ScaleB, &RotationB, &DragOffset}) *v = TakePoint(c);
    CopyKey = TakeValue<int32_t>(c);
    FRecordCopyKey = CopyKey;
    OwnerKey = TakeValue<int32_t>(c);
    const uint32_t count = TakeValue<uint32_t>(c);
    // Checked before the resize, so a damaged count raises an error instead of a huge allocation.
    // Dividing the remaining bytes also avoids the overflow a multiplication could bring.
    if (count > c.Remaining() / 24) RaiseDamaged("Запись фурнитуры размеров повреждена.");
    Holes.resize(count);
    for (THole &h : Holes) {
        h.Point = TakePoint(c);
        h.Direction = TakePoint(c);
    }
    // The copy is made again by the attach that follows.
    Present = false;
    FTarget = nullptr;
    Visible = true;
}

// Copies the fitting through its record format, which duplicates the private tree as well.
// ReadBody forgets an earlier copy without removing it from the scene, so the receiving item
// should not have one yet.
void TSizeFurniture::TakeRecordPart(const TSizeFurniture &source)
{
    QByteArray body(source.StreamSize(0), '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(body);
    source.WriteBody(w, 0);
    TMemoryCursor r = TMemoryCursor::ForRead(body);
    ReadBody(r, 0);
    // A new item: its copy's own key goes into its record.
    FRecordCopyKey.reset();
    if (Base) Rebuild(Base->Tree());
}

}
