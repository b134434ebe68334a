/*
 * Runs the mouse work on a selected fitting item as small step machines: moving it, stamping
 * copies and mirroring a copy. Activate takes the item from the base's selection and sets step 0,
 * where the mouse picks a point; a release goes on to step 1, where the item or its copy follows
 * the mouse. Moving and mirroring end by handing over to mode 0, while stamping goes on until
 * another mode is chosen. The instruments keep bare pointers to items of the base, which is why
 * they answer Holds.
 */
#include "dimensions/FittingInstruments.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeFurniture.h"

#include <QPainter>

#include <cmath>

namespace Dimensions {

namespace {
TSizeFurniture *FittingInstrumentsSelected(const TSizeBaze &base)
{
    // Style 9 is what makes the cast valid; CopyFittingItem creates its items with the same
    // number.
    return base.CurrentItem && base.CurrentItem->Style == 9 ? static_cast<TSizeFurniture *>(base.CurrentItem) : nullptr;
}

void FittingInstrumentsRenderIfDirty(TSizeBaze &base)
{
    if (base.NeedsRender && base.Views()) base.Views()->Render();
}

void FittingInstrumentsRender(TSizeBaze &base)
{
    if (base.Views()) base.Views()->Render();
}

// Accepts its own mode while a fitting item is selected; the item is the one it works on.
bool FittingInstrumentsAccept(TInstrument &instrument, int mode, int own, TSizeFurniture *&item, int &step)
{
    // Cleared before the test, so an instrument offered any mode but its own stops running. On
    // refusal the item and step keep their old values.
    instrument.Active = false;
    TSizeFurniture *selected = FittingInstrumentsSelected(*instrument.Base);
    if (mode != own || !selected) return false;
    instrument.Active = true;
    item = selected;
    step = 0;
    return true;
}

// The instrument is done: the plain one takes over and the toolbar follows.
void FittingInstrumentsFinish(TSizeBaze &base)
{
    // Selecting mode 0 comes back to the running instrument through Activate, so its work on the
    // item must be complete before this call.
    base.SelectInstrument(0);
    base.Changed();
}
}

TSizeFurniture *CopyFittingItem(TSizeBaze &base, const TSizeFurniture &source)
{
    // The new item belongs to the base. The base point is copied separately from the record part
    // so that the copy hangs on the mouse at the same spot as the source.
    auto *copy = static_cast<TSizeFurniture *>(base.CreateSize(9, nullptr));
    copy->TakeRecordPart(source);
    copy->BasePoint = source.BasePoint;
    return copy;
}

bool TIMovingFurniture::Activate(int mode) { return FittingInstrumentsAccept(*this, mode, 1, Item, Step); }

bool TIMovingFurniture::Holds(const TSizeMinimum *item) const { return Active && item == Item; }

bool TIMovingFurniture::MouseMove(int, int x, int y)
{
    const TDimMouse m = Base->GetRay(x, y);
    if (Step == 0) {
        Item->PickBasePoint(m);
    } else {
        Item->MoveStep(m);
    }
    FittingInstrumentsRenderIfDirty(*Base);
    return true;
}

// The first release fixes the base point picked while moving, the second leaves the item in place
// and ends the instrument.
bool TIMovingFurniture::MouseUp(int, int, int, int)
{
    if (Step == 0) {
        Step = 1;
    } else {
        FittingInstrumentsFinish(*Base);
    }
    FittingInstrumentsRender(*Base);
    return true;
}

bool TICopyFurniture::Activate(int mode)
{
    // The copy still following the mouse goes when another mode is chosen.
    if (Active && Step == 1 && mode != 2 && Copy) {
        // Forgotten first: the deletion ends the instruments that still hold it.
        TSizeFurniture *following = Copy;
        Copy = nullptr;
        Base->DeleteSize(following);
        Base->Changed();
    }
    // When mode 2 is chosen again the deletion above is skipped: the last copy stays in the base
    // and just the pointer is dropped.
    Copy = nullptr;
    return FittingInstrumentsAccept(*this, mode, 2, Source, Step);
}

bool TICopyFurniture::Holds(const TSizeMinimum *item) const { return Active && item && (item == Source || item == Copy); }

bool TICopyFurniture::MouseMove(int, int x, int y)
{
    const TDimMouse m = Base->GetRay(x, y);
    if (Step == 0) {
        Source->PickBasePoint(m);
    } else if (Copy) {
        Copy->MoveStep(m);
    }
    FittingInstrumentsRenderIfDirty(*Base);
    return true;
}

bool TICopyFurniture::MouseUp(int, int, int, int)
{
    // Each release leaves the copy where it is and starts the next from the source.
    Copy = CopyFittingItem(*Base, *Source);
    // The step stays 1 until the next Activate, so the base point is picked once for the whole
    // series of copies.
    Step = 1;
    FittingInstrumentsRender(*Base);
    return true;
}

bool TIRepulseFurniture::Activate(int mode)
{
    Copy = nullptr;
    return FittingInstrumentsAccept(*this, mode, 3, Source, Step);
}

bool TIRepulseFurniture::Holds(const TSizeMinimum *item) const { return Active && item && (item == Source || item == Copy); }

bool TIRepulseFurniture::MouseMove(int, int x, int y)
{
    const TDimMouse m = Base->GetRay(x, y);
    Bind = Base->FindBindPoint(m, nullptr, false);
    // Before the first point is set there is nothing to mirror; the move just shows the snapped
    // point.
    if (Step == 0) {
        Base->NeedsRender = true;
        FittingInstrumentsRenderIfDirty(*Base);
        return true;
    }
    D = Sub(P0, Bind->Point);
    if (Base->AxisConstraint(D, false) != 1e10) Base->ForgetBindPoint();
    // A line of no length gives no plane, so the copy stays as it was.
    if (Length(D) == 0) return true;
    // Just the direction of the line matters from here on. When the view looks along a world axis,
    // either way, that component is dropped: along Z, (0.6, 0, 0.8) becomes (0.6, 0, 0).
    D3DVECTOR w = Unit(D);
    const D3DVECTOR v = Unit(Base->Views()->ViewDirection(Base->Views()->CurrentView()));
    float *component[3] = {&w.x, &w.y, &w.z};
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    for (int a = 0; a < 3; ++a)
        if (Length(Sub(v, axes[a])) < 0.01 || Length(Add(v, axes[a])) < 0.01) *component[a] = 0;
    // The normal is square to both the line of sight and the drawn line, so the mirror plane
    // contains both. It vanishes when the two are parallel, and the move is then ignored.
    const D3DVECTOR n = Unit(Cross(v, w));
    if (Length(n) == 0 || !Copy) return true;
    // The true reflection across the plane through P0 with normal n: p' = p (I - 2 n n) + 2 (P0 . n) n.
    D3DMATRIX h = IdentityMatrix();
    const float nn[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h(i, j) = float((i == j ? 1.0 : 0.0) - 2.0 * nn[i] * nn[j]);
    // With P0 = (100, 0, 0) and n = (1, 0, 0), h(0, 0) is -1 and k is 200, so a point at x = 130
    // lands at -130 + 200 = 70.
    const double k = 2 * Dot(P0, n);
    h(3, 0) = float(k * n.x), h(3, 1) = float(k * n.y), h(3, 2) = float(k * n.z);
    D3DMATRIX mirrored;
    // Built from the source's placement on every move, so reflections do not pile up on the copy.
    MultiplyMatrix(mirrored, Source->PlacementMatrix(), h);
    Copy->SetPlacementMatrix(mirrored);
    Copy->Dirty = true;
    Base->NeedsRender = true;
    FittingInstrumentsRenderIfDirty(*Base);
    return true;
}

bool TIRepulseFurniture::MouseUp(int, int, int, int)
{
    if (Step == 0) {
        if (Bind) P0 = Bind->Point;
        Step = 1;
        // With D zero a release without a move in between does not finish, and Paints stays false.
        D = {};
        Copy = CopyFittingItem(*Base, *Source);
        Copy->FoldDragOffset();
        Copy->DragOffset = {};
        FittingInstrumentsRender(*Base);
        return true;
    }
    if (Length(D) == 0) return true;
    // Done before finishing, because the change of mode reaches Activate, which sets Copy to null.
    Copy->RotationA = Add(Copy->RotationA, Copy->RotationB);
    Copy->RotationB = {};
    FittingInstrumentsFinish(*Base);
    FittingInstrumentsRender(*Base);
    return true;
}

bool TIRepulseFurniture::Paints() const { return Active && Step == 1 && Length(D) != 0 && Base->Views(); }

void TIRepulseFurniture::Paint(QPainter &painter, int)
{
    // Also guards the use of Views() below, which Paints has checked.
    if (!Paints()) return;
    PaintLineAcrossView(painter, *Base->Views(), P0, D, Qt::blue, painter.viewport());
}

}
