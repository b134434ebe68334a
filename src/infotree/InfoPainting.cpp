// What the information tree draws over the views: the box of a selected part, the planes'
// curve hooks, a panel's outlines and the edges of one material slot.
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoCanvas.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>

using namespace InfoAnalysis;

// ---------------------------------------------------------------- outlines and curves

void TInfoPolygon::Paint(TInfoCanvas &canvas) const
{
    // A chain needs two vertices to give one segment. Consecutive entries are joined and the end
    // is not linked back to the start: {4, 7, 9} draws 4-7 and 7-9, while {4, 7, 9, 4} also draws
    // 9-4.
    if (FNumVerts.size() < 2 || !FInfoFigure) return;
    const Obj *mesh = FInfoFigure->GetObj();
    if (!mesh) return;
    const D3DMATRIX world = FInfoFigure->FInfoPlane->FInfoObj->WorldMatrix();
    const int32_t n = mesh->VertexCount();
    for (std::size_t p = 1; p < FNumVerts.size(); ++p) {
        const int32_t a = FNumVerts[p - 1], b = FNumVerts[p];
        // A bad index drops the segments touching it and the rest still draw: with 8 vertices, {0,
        // 99, 2, 3} leaves just 2-3.
        if (a < 0 || b < 0 || a >= n || b >= n) continue;
        canvas.Line(WorldPoint(Position(*mesh, a), world), WorldPoint(Position(*mesh, b), world), InfoColours::Outline,
                    InfoColours::OutlineWidth);
    }
}

void TInfoPolygon::PaintCurves(TInfoCanvas &canvas) const
{
    for (const TInfoACurve *curve : FACurves) curve->Paint(canvas);
}

void TInfoPolygon::PaintPanelCurves(TInfoCanvas &canvas) const
{
    for (const TInfoACurve *curve : FACurves) curve->PaintPanel(canvas);
}

void TInfoFigure::Paint(TInfoCanvas &canvas) const
{
    for (const auto &polygon : FPolygons) polygon->Paint(canvas);
}

void TInfoFigure::PaintPanelCurves(TInfoCanvas &canvas) const
{
    for (const auto &polygon : FPolygons) polygon->PaintPanelCurves(canvas);
}

void TInfoFigure::PaintCurves(TInfoCanvas &canvas) const
{
    for (const auto &polygon : FPolygons) polygon->PaintCurves(canvas);
}

void TInfoPlane::PaintPanelCurves(TInfoCanvas &canvas) const
{
    const TInfoFurnitureNode *node = Node();
    // PaintPlanes calls this for every plane of a record, so the choice is made here: the plane at
    // the front of the node's PlanesPanel passes, and a node with an empty list draws no hooks.
    if (!node || node->PlanesPanel.empty() || node->PlanesPanel.front() != this) return;
    for (const auto &figure : FFigures) figure->PaintPanelCurves(canvas);
}

void TInfoPlane::PaintCurves(TInfoCanvas &canvas) const
{
    const TInfoFurnitureNode *node = Node();
    if (!node || node->PlanesPanel.empty() || node->PlanesPanel.front() != this) return;
    for (const auto &figure : FFigures) figure->PaintCurves(canvas);
}

// ---------------------------------------------------------------- records

void TInfoObj::PaintPlanes(TInfoCanvas &canvas) const
{
    for (const auto &plane : Planes) plane->PaintPanelCurves(canvas);
}

void TInfoObj::PaintMaterialEdges(TInfoCanvas &canvas, int32_t slot) const
{
    const Obj *mesh = GetObj();
    // Callers may pass a slot taken from another count, so the range is checked here before
    // materials is indexed.
    if (!mesh || slot < 0 || slot >= mesh->materials.Count()) return;
    const D3DMATRIX world = WorldMatrix();
    const int32_t n = mesh->VertexCount();
    const auto line = [&](int32_t a, int32_t b) {
        canvas.Line(WorldPoint(Position(*mesh, a), world), WorldPoint(Position(*mesh, b), world), InfoColours::SlotEdges,
                    InfoColours::OutlineWidth);
    };
    for (int32_t f : mesh->materials[slot].indices) {
        // Face numbers and corners are both checked against the mesh, since either would index
        // past its arrays; a bad face is skipped whole.
        if (f < 0 || f >= mesh->FaceCount()) continue;
        const ObjFace &face = mesh->faces[static_cast<std::size_t>(f)];
        if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
        // The flags decide edge by edge: a rectangle of two triangles whose shared diagonal is
        // flagged invisible in both shows its four sides. An edge flagged visible in two faces of
        // the slot is drawn twice.
        if (face.visibleAB) line(face.a, face.b);
        if (face.visibleBC) line(face.b, face.c);
        if (face.visibleCA) line(face.c, face.a);
    }
}

// ---------------------------------------------------------------- nodes

void TInfoFurnitureNode::PaintSelection(TInfoCanvas &canvas)
{
    // A node without a parent gets no selection box, even when selected.
    if (!FNode || !FParent || !IsSelected()) return;
    const CFurnitureAbout *about = FNode->GetAbout();
    if (about->m_vMin.x > about->m_vMax.x) return;  // no bounds yet
    canvas.Box(about->m_vMin, about->m_vMax, about->m_mWorld, InfoColours::Selection);
}

void TInfoFurnitureNode::PaintObjects(TInfoCanvas &canvas)
{
    for (const auto &record : InfoObjs) record->PaintPlanes(canvas);
}

void TInfoFurnitureNode::PaintSlotEdges(TInfoCanvas &canvas, int32_t slot)
{
    // The slot number is applied to the first record's mesh alone; further records of the node are
    // not drawn.
    if (FIsGroup || InfoObjs.empty()) return;
    InfoObjs.front()->PaintMaterialEdges(canvas, slot);
}

void TInfoFurnitureNode::DrawBounds(TInfoCanvas &canvas, uint32_t colour)
{
    if (!FNode) return;
    // The box starts inside out, so the first record replaces both corners: x ranges 0..2 and
    // -1..1 merge to -1..2.
    D3DVECTOR min{3.4e38f, 3.4e38f, 3.4e38f}, max{-3.4e38f, -3.4e38f, -3.4e38f};
    std::vector<TInfoObj *> records;
    CollectObjects(records, false);
    for (TInfoObj *record : records) {
        D3DVECTOR lo, hi;
        // All records are measured from the same origin along the same axes, which lets their
        // corners be merged component by component; the node's matrix is applied once, when the
        // box is drawn.
        record->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false);
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    // Without records the starting values remain, and 3.4e38 > -3.4e38 ends the method before an
    // inverted box is drawn.
    if (min.x > max.x) return;
    canvas.Box(min, max, FNode->GetAbout()->m_mWorld, colour);
}

void TInfoFurnitureNode::PaintPanelOutline(TInfoCanvas &canvas)
{
    // The empty test must come before front() below.
    if (FIsGroup || FType != TypePanel || PlanesPanel.empty() || !IsVisible()) return;
    for (const auto &figure : PlanesPanel.front()->FFigures) figure->Paint(canvas);
    // Slot 0 is left out: three materials draw slots 1 and 2, and one material draws none. The
    // signed cast keeps the comparison with slot signed.
    for (int32_t slot = 1; slot < static_cast<int32_t>(GetMaterialCount()); ++slot) PaintSlotEdges(canvas, slot);
}

// ---------------------------------------------------------------- the tree

void TInfoFurnitureTree::PaintNodes(TInfoCanvas &canvas) const
{
    // The loop runs over a copy of the node list, so a change to the tree's list while painting
    // cannot invalidate the iteration. The copy holds plain pointers and does not keep nodes
    // alive.
    for (TInfoFurnitureNode *node : std::vector(Nodes())) node->PaintSelection(canvas);
}

void TInfoFurnitureTree::DrawNodes(TInfoCanvas &canvas) const
{
    for (TInfoFurnitureNode *node : std::vector(Nodes())) node->PaintObjects(canvas);
}

void TInfoFurnitureTree::PaintSelectedPanels(TInfoCanvas &canvas) const
{
    // Selection is tested here because PaintPanelOutline does not look at it, unlike
    // PaintSelection.
    for (TInfoFurnitureNode *node : std::vector(Nodes()))
        if (node->IsSelected()) node->PaintPanelOutline(canvas);
}
