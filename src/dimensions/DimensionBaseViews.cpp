// The base's items by node and view, view reassignment, and fitting the views to the scene.
#include "dimensions/DimensionBase.h"

#include "dimensions/DimMath.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>

namespace Dimensions {

// Each point is taken as origin plus direction of its own ray, so the result is a displacement in
// the world and not a position: equal points give a zero vector.
D3DVECTOR TDimViews::ScreenDeltaToWorld(double x1, double y1, double x2, double y2) const
{
    D3DVECTOR o1{}, d1{}, o2{}, d2{};
    Ray(x1, y1, o1, d1);
    Ray(x2, y2, o2, d2);
    // The points one unit along both lines: for a flat view the origins differ, for a
    // perspective one the directions.
    return Sub(Add(o2, d2), Add(o1, d1));
}

void TSizeBaze::SetCurrentNode(CFurnitureNode *node)
{
    // The node is replaced before the items update, so an Update that looks at FCurrentNode finds
    // the new one.
    FCurrentNode = node;
    for (const auto &item : FItems) item->Update();
    RestartCreate();
}

void TSizeBaze::SetSelected(TSizeMinimum *item)
{
    // A selection is accepted in state 2 and silently ignored in any other; the grabbed handle
    // goes with the old selection.
    if (GetSizeState() != 2) return;
    CurrentItem = item;
    Handle = -1;
}

// State 1 is a creation in progress. It is stopped before items are erased and started again at
// the end from the stored style, orientation and variant, so the user goes on with the same kind
// of size.
void TSizeBaze::DeleteSizesOfNode(CFurnitureNode *node, int view)
{
    const bool creating = GetSizeState() == 1;
    if (creating) StopCreate();
    std::erase_if(FItems, [&](const std::unique_ptr<TSizeMinimum> &item) {
        if (item->Node != node || item->View != view) return false;
        // The list owns its items and CurrentItem is a bare pointer, so it is cleared before the
        // erase destroys the item.
        if (item.get() == CurrentItem) CurrentItem = nullptr;
        return true;
    });
    Render();
    if (creating) StartCreate(CreateStyle, CreateOrientation, CreateVariant);
}

void TSizeBaze::DeleteSizesOfCurrentNode()
{
    for (int v = 0; v < 4; ++v) DeleteSizesOfNode(FCurrentNode, v);
}

void TSizeBaze::DeleteSizesOfCurrentNodeInView() { DeleteSizesOfNode(FCurrentNode, View); }

int TSizeBaze::CountSizes(int style) const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [&](const auto &item) { return item->IsInView(View) && item->Style == style; }));
}

// A one-way move: items already in the target view stay there and the two sets merge. Each moved
// item is updated while it still has its old view, and Dirty is set after the change.
void TSizeBaze::MoveSizesToView(int from, int to)
{
    for (const auto &item : FItems)
        if (item->View == from) {
            item->Update();
            item->View = to;
            item->Dirty = true;
        }
    NeedsRender = true;
    Render();
}

// One pass decides each item once from its present view. Two calls of MoveSizesToView could not do
// this, as the first would merge both sets. NeedsRender is set, but the render itself is left to
// the caller.
void TSizeBaze::SwapSizeViews(int a, int b)
{
    for (const auto &item : FItems) {
        if (item->View != a && item->View != b) continue;
        item->Update();
        item->View = item->View == a ? b : a;
        item->Dirty = true;
    }
    NeedsRender = true;
}

// Both ends of the range count: 1 and 2 refresh the items of views 1 and 2. With again set,
// UpdateAgain takes the place of Update.
void TSizeBaze::RefreshSizeViews(int first, int last, bool again)
{
    for (const auto &item : FItems) {
        if (item->View < first || item->View > last) continue;
        again ? item->UpdateAgain() : item->Update();
        item->Dirty = true;
    }
    NeedsRender = true;
}

// A negative view refreshes the items of all views. Unlike RefreshSizeViews, this does not set
// NeedsRender itself.
void TSizeBaze::RefreshView(int view)
{
    for (const auto &item : FItems)
        if (view < 0 || item->View == view) {
            item->Update();
            item->Dirty = true;
        }
}

void TSizeBaze::SetPrecision(int n)
{
    // A negative precision is ignored and the former one stays.
    if (n >= 0) Precision = n;
}

void TSizeBaze::GetBytes(void *destination, TMemoryCursor &c, size_t n) { c.Get(destination, n); }

// The sign chooses locking or unlocking and the size tells how many times: 2 locks each text
// twice, and a later -2 takes both locks back. Zero does nothing.
void TSizeBaze::LockTexts(int delta)
{
    for (const auto &item : FItems)
        for (int i = 0; i < std::abs(delta); ++i) delta > 0 ? item->LockTexts() : item->UnlockTexts();
}

void TSizeBaze::SetFitViews(bool on) { std::fill(std::begin(FitViewMarks), std::end(FitViewMarks), on); }

bool TSizeBaze::IsOrthoView() const { return !FViews || !FViews->IsPerspective(FViews->CurrentView()); }

namespace {
// Siblings are walked by the loop and nested nodes by recursion, all growing the same box. While
// empty is true, min and max hold no measured point.
void SizeBazeViewsGather(CFurnitureNode *node, const TDimViews &views, bool &empty, QPointF &min, QPointF &max)
{
    for (; node; node = node->GetNext()) {
        if (!node->IsChild()) {
            SizeBazeViewsGather(node->GetChild(), views, empty, min, max);
            continue;
        }
        const CFurnitureBrush *brush = node->GetData();
        if (!brush || !brush->pData) continue;
        const D3DMATRIX &world = node->GetAbout()->m_mWorld;
        for (const Obj &part : brush->pData->parts)
            for (const ObjVertex &v : part.vertices) {
                D3DVECTOR p{v.x, v.y, v.z};
                TransformPoint(p, p, world);
                QPointF s;
                // A vertex the view cannot project is left out of the box.
                if (!views.Project(p, s)) continue;
                if (empty) {
                    // The first projected point sets both corners; starting from (0, 0) would
                    // stretch the box to the screen's origin.
                    min = max = s;
                    empty = false;
                    continue;
                }
                if (s.x() < min.x()) min.rx() = s.x();
                if (s.y() < min.y()) min.ry() = s.y();
                if (s.x() > max.x()) max.rx() = s.x();
                if (s.y() > max.y()) max.ry() = s.y();
            }
    }
}
}

// Returns false and leaves out untouched when there are no views, no tree or no projected vertex.
// Project takes no view, so the measured one is made current and the former one is put back on
// both ways out.
bool TSizeBaze::MeasureBounds(int view, QRectF &out)
{
    if (!FViews || !FTree) return false;
    const int previous = FViews->CurrentView();
    FViews->SetCurrentView(view);
    bool empty = true;
    QPointF min, max;
    SizeBazeViewsGather(FTree->GetFirst(), *FViews, empty, min, max);
    FViews->SetCurrentView(previous);
    if (empty) return false;
    out = QRectF(min, max);
    return true;
}

void TSizeBaze::FitView(int view)
{
    if (!FViews) return;
    const int previous = FViews->CurrentView();
    FViews->SetCurrentView(view);
    // Zooming changes the projection the box was measured in, so every pass measures again before
    // it zooms.
    for (int pass = 0; pass < 3; ++pass) {
        QRectF r;
        if (MeasureBounds(view, r)) FViews->ZoomArea(view, r);
    }
    FViews->ScaleCamera(view, 0.87);
    FViews->SetCurrentView(previous);
}

// Each marked view is first fitted by itself, then the flat ones are brought to the coarsest scale
// among them, so none is enlarged beyond its own fit. Perspective views are fitted but take no
// part in the common scale.
void TSizeBaze::FitViews()
{
    if (!FViews) return;
    const int previous = FViews->CurrentView();
    double common = 0;
    for (int v = 0; v < 4; ++v) {
        if (!FitViewMarks[v]) continue;
        FitView(v);
        FViews->ScaleCamera(v, 0.9);
        if (FViews->IsPerspective(v)) continue;
        FViews->SetCurrentView(v);
        const double ppmm = FViews->PixelsPerMetre() / 1000;
        // Millimetres per pixel, the largest wins. Views at 0.5 and 2 pixels per millimetre give 2
        // and 0.5, so common is 2. It stays 0 without a marked flat view, and the second loop is
        // then skipped.
        if (ppmm > 0) common = std::max(common, 1 / ppmm);
    }
    // One scale for all: every marked flat view shows as many millimetres per pixel.
    for (int v = 0; v < 4 && common > 0; ++v) {
        if (!FitViewMarks[v] || FViews->IsPerspective(v)) continue;
        FViews->SetCurrentView(v);
        const double ppmm = FViews->PixelsPerMetre() / 1000;
        // The factor is at most about 1. With common 2, the view at 2 pixels per millimetre gets
        // 0.5 / 2 = 0.25 and ends at 0.5, like the other.
        if (ppmm > 0) FViews->ScaleCamera(v, (1 / ppmm) / common);
    }
    FViews->SetCurrentView(previous);
}

}
