// The fitting holes of the chosen object in the draft window: collected through the window's
// owner (the fittings sit above the drafts), offered to callouts and drawn on every pane.
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/ui/DraftButtons.h"

#include "dimensions/DimMath.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QPainter>
#include <cmath>

namespace Drafts {

using namespace Dimensions;

// Both lists are emptied before the early return, so a null node or an unset FittingHolesOf leaves
// neither old holes to paint nor old targets for notes. They are then refilled in step by
// AddHoleLine.
void TDraftWindowDlg::CollectFittingHoles(CFurnitureNode *node, const D3DMATRIX *placement)
{
    FHoles.clear();
    FSizeBaze.NoteTargets.clear();
    if (!node || !FittingHolesOf) return;
    THoleObject object{node};
    // The call fills Max first and Min second. AddHoleLine clips the holes against this box.
    GetNodeBounds(node, object.Max, object.Min);
    // Only a single part cuts a hole to its depth, so the parts of a larger object are not measured
    // along every hole.
    object.SinglePart = HoleDepthPartCount(node) == 1;
    // The fittings come from FittingHolesOf, which the window's owner supplies, because the draft
    // layer cannot reach them itself.
    for (const TFittingHole &fitting : FittingHolesOf(node)) AddHoleLine(object, MakeHoleLine(fitting), placement);
}

// The hole is taken by value: ClipHole works on this copy, and the clipped copy is what gets
// stored. A hole that ClipHole refuses adds nothing to either list, so FHoles and NoteTargets keep
// equal length and order.
void TDraftWindowDlg::AddHoleLine(const THoleObject &object, THoleFurniture hole, const D3DMATRIX *placement)
{
    const std::vector<TDepthRange> parts = object.SinglePart ? CollectHoleDepths(object.Node, hole) : std::vector<TDepthRange>{};
    if (!ClipHole(hole, object.Min, object.Max, parts, placement)) return;
    FHoles.push_back(hole);
    // The callback holds no hole, only the window: it looks the index up in FHoles when a note is
    // made. Changing one list without the other would give a note the text of a different hole.
    FSizeBaze.NoteTargets.push_back(
        {hole.Start, hole.End(), [this](TSizeNote &note, int index) { MakeHoleNoteText(note, FHoles, index); }});
}

void PaintHole3D(QPainter &painter, const QPointF &start, const QPointF &end, double cosine, double radius)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QPen dashed(Qt::black, 1, Qt::DashLine), dashDot(Qt::black, 1, Qt::DashDotLine);
    // The sign only tells which way the hole runs, and the picture is the same either way.
    const double c = std::fabs(cosine);
    // Seen almost end on, the hole is a dashed circle with a centre cross. A radius of 5 pixels
    // gives cross lines reaching 15 pixels from the centre.
    if (c > 0.99) {
        painter.setPen(dashed);
        painter.drawEllipse(start, radius, radius);
        painter.setPen(dashDot);
        const double reach = radius + 10;
        painter.drawLine(start - QPointF(reach, 0), start + QPointF(reach, 0));
        painter.drawLine(start - QPointF(0, reach), start + QPointF(0, reach));
    } else {
        const QPointF d = end - start;
        const double l = std::hypot(d.x(), d.y());
        // When both ends project to one point there is no direction to draw along, and the
        // division below would be by zero.
        if (l > 0) {
            const QPointF along = d / l;
            // A slanting hole gets only its axis, carried 10 pixels past both ends. The outline
            // below is kept for holes lying in the picture plane, with a cosine under 0.01.
            if (c >= 0.01) {
                painter.setPen(dashDot);
                painter.drawLine(start - along * 10, end + along * 10);
            } else {
                // A right angle to the axis: for an axis along (1, 0) and radius 4 it is (0, 4),
                // so the outline runs 4 pixels to either side. The first corner is repeated to
                // close it.
                const QPointF side = QPointF(-along.y(), along.x()) * radius;
                const QPointF outline[5] = {start + side, end + side, end - side, start - side, start + side};
                painter.setPen(dashed);
                painter.drawPolyline(outline, 5);
            }
        }
    }
    painter.restore();
}

// Works for the active view only, so it has to run once for each pane while that pane is active.
void TDraftWindowDlg::PaintHoles(QPainter &painter)
{
    if (!FApp || FExplodedEntry || FHoles.empty()) return;
    const int view = FApp->ActiveView;
    const CCamera *camera = FCameras[size_t(view)].get();
    if (!camera) return;
    // The unit vector from the target to the eye, so a larger product with it means nearer to the
    // viewer.
    const D3DVECTOR v = Unit({camera->m_vEye.x - camera->m_vTarget.x, camera->m_vEye.y - camera->m_vTarget.y,
                              camera->m_vEye.z - camera->m_vTarget.z});
    // A single panel hides the holes that do not open on its face toward the viewer.
    CFurnitureNode *object = FDraftTree && FDraftTree->Count() == 1 ? FDraftTree->GetFirst() : nullptr;
    CFurnitureNode *source = object && FSourceTree ? FSourceTree->FindNodeByKey(object->GetKey()) : nullptr;
    const TInfoFurnitureNode *info = source ? GetInfoNode(source) : nullptr;
    const bool panel = info && info->GetType() == 1;
    double top = -1e30;
    if (panel) {
        D3DVECTOR max, min;
        GetNodeBounds(object, max, min);
        // The three low bits of i pick a corner of the box: i = 5 takes max.x, min.y and max.z.
        // The largest product is the level of the face nearest the viewer, which HoleFacesViewer
        // receives as top.
        for (int i = 0; i < 8; ++i)
            top = std::max(top, Dimensions::Dot(D3DVECTOR{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}, v));
    }
    const RECT r = FApp->ActiveRect();
    // The result is relative to the pane's own corner. An x still at its starting value of -1e9
    // means that the projection gave no point.
    const auto project = [&](const D3DVECTOR &p, QPointF &out) {
        float x = -1e9f, y = -1e9f;
        FApp->ProjectToScreen(p, x, y);
        out = QPointF(x - float(r.left), y - float(r.top));
        return x != -1e9f;
    };
    const double ppm = FApp->GetScreenScale(nullptr) * 1000;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (THoleFurniture &hole : FHoles) {
        // AutoSizeClick reads these flags later for its sizes and notes. The flag is set before
        // projecting, so a hole facing the viewer counts as visible even when its ends give no
        // screen point.
        hole.Visible[size_t(view)] = 0;
        if (!HoleFacesViewer(hole, v, top, panel)) continue;
        hole.Visible[size_t(view)] = 1;
        QPointF a, b;
        if (!project(hole.Start, a) || !project(hole.End(), b)) continue;
        PaintHole3D(painter, a, b, Cosine(hole.Direction, v), hole.Diameter / 2 * ppm);
    }
    painter.restore();
}

}
