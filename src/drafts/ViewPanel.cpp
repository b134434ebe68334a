/*
 * Holds one draft document's views and moves them to and from its record in the project. The
 * camera arrays have a cell for each pane in each layout, addressed through Cell(pane, layout), so
 * a layout keeps its own cameras. Write and Read must keep the same field order, and GetStreamSize
 * must agree with them, because the record carries no field names. FNode is not stored; Read finds
 * it again from FNodeKey.
 */
#include "drafts/ViewPanel.h"

#include "dimensions/DimStream.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeGeometry.h"

#include <cmath>

namespace Drafts {

using Dimensions::PutValue;
using Dimensions::TakeValue;

TViewPanel::TViewPanel()
{
    static constexpr uint8_t PaneKinds[PaneCount] = {ViewFront, ViewLeft, ViewTop, ViewAxonometric};
    // The size of the offset StandardCamera gives the axonometric view at its default distance:
    // 0.22 * 50 / 3.
    const float eye = float(11.0 / 3.0);
    for (int p = 0; p < PaneCount; ++p)
        for (int l = 0; l < LayoutCount; ++l) {
            const int i = Cell(p, l);
            FRenderMode[i] = 4;
            FViewKind[i] = PaneKinds[p];
            FProjection[i] = 1;
            FEye[i] = D3DVECTOR{eye, eye, eye};
            FTarget[i] = D3DVECTOR{};
            FUp[i] = D3DVECTOR{-0.577f, 0.577f, -0.577f};
        }
    FFresh.fill(1);
}

int32_t TViewPanel::GetStreamSize() const
{
    // The two strings are the parts whose length varies.
    return RecordFixedSize + Dimensions::StringStreamSize(FName) + Dimensions::StringStreamSize(FCount);
}

namespace {

// The elements go out as raw bytes, so changing the element type or count of a field changes the
// stored format.
template <class T, size_t N> void PutArray(TMemoryCursor &c, const std::array<T, N> &a) { c.Put(a.data(), sizeof(T) * N); }
template <class T, size_t N> void TakeArray(TMemoryCursor &c, std::array<T, N> &a) { c.Get(a.data(), sizeof(T) * N); }

void PutPoints(TMemoryCursor &c, const std::array<D3DVECTOR, CellCount> &points)
{
    for (const D3DVECTOR &p : points) Dimensions::PutPoint(c, p);
}

void TakePoints(TMemoryCursor &c, std::array<D3DVECTOR, CellCount> &points)
{
    for (D3DVECTOR &p : points) p = Dimensions::TakePoint(c);
}

}

void TViewPanel::Write(TMemoryCursor &c) const
{
    PutValue<int32_t>(c, 0);
    PutValue<int32_t>(c, GetStreamSize());
    PutArray(c, FLayoutButtons);
    PutArray(c, FRenderMode);
    PutArray(c, FViewKind);
    PutArray(c, FProjection);
    PutPoints(c, FEye);
    // The up vectors come before the targets in the record.
    PutPoints(c, FUp);
    PutPoints(c, FTarget);
    PutValue(c, FNodeKey);
    PutValue(c, FIsPrint);
    PutArray(c, FFresh);
    PutValue(c, FLayout);
    PutArray(c, FPendingScale);
    PutArray(c, FScale);
    PutArray(c, FMaximized);
    Dimensions::WriteStringField(c, FName);
    Dimensions::WriteStringField(c, FCount);
}

void TViewPanel::Read(TMemoryCursor &c, CHierarchyTree *tree)
{
    // The leading zero and the record's size are not relied on: the cursor bounds every field.
    TakeValue<int32_t>(c);
    TakeValue<int32_t>(c);
    // Fields are read into a copy and assigned at the end, so a failure midway leaves this
    // document untouched, and fields outside the record, such as FTreeItem, keep their values.
    TViewPanel r = *this;
    TakeArray(c, r.FLayoutButtons);
    TakeArray(c, r.FRenderMode);
    TakeArray(c, r.FViewKind);
    TakeArray(c, r.FProjection);
    TakePoints(c, r.FEye);
    TakePoints(c, r.FUp);
    TakePoints(c, r.FTarget);
    r.FNodeKey = TakeValue<int32_t>(c);
    r.FIsPrint = TakeValue<uint8_t>(c);
    TakeArray(c, r.FFresh);
    r.FLayout = TakeValue<int32_t>(c);
    TakeArray(c, r.FPendingScale);
    TakeArray(c, r.FScale);
    TakeArray(c, r.FMaximized);
    r.FName = Dimensions::ReadStringField(c);
    r.FCount = Dimensions::ReadStringField(c);
    // Showing the document indexes its arrays by the layout: one no button names must be one of them.
    if (!r.HasLayout()) Dimensions::RaiseDamaged("Чертежи проекта повреждены.");
    // Key -1 stands for no object. Without a tree the present FNode stays.
    if (tree) r.FNode = r.FNodeKey == -1 ? nullptr : tree->FindNodeByKey(r.FNodeKey);
    *this = std::move(r);
}

bool TViewPanel::HasLayout() const
{
    // A pressed button is enough, whatever FLayout holds.
    for (const uint8_t down : FLayoutButtons)
        if (down) return true;
    return FLayout >= 0 && FLayout < LayoutCount;
}

void TViewPanel::ReadLayoutButtons(const std::array<bool, LayoutCount> &down)
{
    for (int l = 0; l < LayoutCount; ++l) FLayoutButtons[l] = down[l] ? 1 : 0;
    // The lowest pressed button wins: 2 and 5 down give layout 2. With none down FLayout keeps its
    // value.
    for (int l = 0; l < LayoutCount; ++l)
        if (down[l]) {
            FLayout = l;
            break;
        }
}

void TViewPanel::ShowLayoutButtons(std::array<bool, LayoutCount> &buttons) const
{
    for (int l = 0; l < LayoutCount; ++l) buttons[size_t(l)] = FLayoutButtons[size_t(l)] != 0;
}

uint8_t GetLargestFaceView(CFurnitureNode *node)
{
    D3DVECTOR max, min;
    // The maximum comes before the minimum in this call.
    GetNodeBounds(node, max, min);
    const double x = max.x - min.x, y = max.y - min.y, z = max.z - min.z;
    const double front = std::fabs(x * y), left = std::fabs(z * y), top = std::fabs(x * z);
    // Ties go to front, then left, so a cube gives front. A panel of 0.6 x 0.016 x 0.4 has areas
    // of 0.0096, 0.0064 and 0.24 and gives top.
    if (front >= left && front >= top) return ViewFront;
    if (left >= front && left >= top) return ViewLeft;
    return ViewTop;
}

}
