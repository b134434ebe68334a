// Paint handlers and engine events other subsystems hook into the views' renders with, and the
// application's own handler: the dotted edges of the hidden-line view.
#include "engine/MyD3DApp.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "framework/Error.h"

#include <cmath>

bool CMyD3DApp::PaintsDashedEdges() const
{
    return GetViewRenderMode(uint32_t(ActiveView)) == 4 && CCamera::ActiveCamera();
}

// Joins each mesh's own matrix with view times projection, so TransformPoint yields coordinates
// where -1 to 1 spans the view, and maps those to pixels. The pen and background mode set here are
// undone by the restore at the end.
void CMyD3DApp::PaintDashedEdges(QPainter &painter)
{
    if (!PaintsDashedEdges())
        return;
    CCamera *camera = CCamera::ActiveCamera();
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBackgroundMode(Qt::TransparentMode);
    D3DMATRIX m0;
    MultiplyMatrix(m0, camera->m_matView, camera->m_matProj);
    uint32_t w = 0, h = 0;
    GetViewSize(w, h);
    // Rounds to the nearest pixel with halves going up, below zero too: 2.5 gives 3 and -0.5 gives
    // 0, where rounding halves away from zero would give -1.
    auto pixel = [](float v) { return int(std::floor(v)) + (v - std::floor(v) >= 0.5f ? 1 : 0); };
    for (_COMPLEXMESH *mesh : SceneMeshes) {
        if (mesh->IsHidden || mesh->IsFlag8 || mesh->FlatColour || !mesh->Edges || !mesh->GetMesh() ||
            (mesh->View != -1 && mesh->View != ActiveView))
            continue;
        D3DMATRIX m;
        MultiplyMatrix(m, mesh->GetMesh()->Matrix, m0);
        const _SIMPLEMESH &edges = *mesh->Edges;
        // Indices are taken in pairs, one pair per edge; an odd one at the end is ignored, so five
        // indices give two edges.
        for (size_t k = 0; k + 1 < edges.Indices.size(); k += 2) {
            D3DVECTOR a, b;
            // A point on the eye's plane cannot be drawn: its edge is left out.
            if (!Succeeded(TransformPoint(a, edges.Vertex(edges.Indices[k]), m)) ||
                !Succeeded(TransformPoint(b, edges.Vertex(edges.Indices[k + 1]), m)))
                continue;
            // The y axis is turned over because pixels count downwards: in an 800 by 600 view, the
            // point (0.5, 0.5) lands on pixel (600, 150).
            QPoint p1(pixel(float(w) * (a.x + 1) / 2), pixel(float(h) * (1 - a.y) / 2));
            QPoint p2(pixel(float(w) * (b.x + 1) / 2), pixel(float(h) * (1 - b.y) / 2));
            // Orders the ends left to right, then top to bottom, so the dots start at the same end
            // whichever way the edge is stored. An edge listed twice in opposite directions then
            // keeps its gaps.
            if (p2.x() < p1.x() || (p2.x() == p1.x() && p2.y() < p1.y()))
                std::swap(p1, p2);
            painter.drawLine(p1, p2);
        }
    }
    painter.restore();
}

void CMyD3DApp::AddDCPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind,
                                  TPaintArea area)
{
    NK_CHECK_TEXT(kind == 0 || kind == 1, "FALSE");
    (kind == 0 ? BeforeDCHandlers : AfterDCHandlers).push_back({object, function, std::move(paint), std::move(area)});
}

void CMyD3DApp::AddCanvasPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind,
                                      TPaintArea area)
{
    NK_CHECK_TEXT(kind == 0 || kind == 1, "FALSE");
    (kind == 0 ? BeforeCanvasHandlers : AfterCanvasHandlers)
        .push_back({object, function, std::move(paint), std::move(area)});
}

// Matches by function alone, so the entries of every object that registered it go, from both
// lists.
void CMyD3DApp::RemoveCanvasPaintHandlers(const void *function)
{
    auto same = [function](const _FLATDRAWING &h) { return h.Function == function; };
    BeforeCanvasHandlers.remove_if(same);
    AfterCanvasHandlers.remove_if(same);
}

TEngineLink CMyD3DApp::LinkCanvasPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind,
                                              TPaintArea area)
{
    AddCanvasPaintHandler(object, function, std::move(paint), kind, std::move(area));
    // The link's action compares object and function together and searches both lists. Registering
    // one pair twice and undoing one link therefore removes both entries.
    return TEngineLink(life_, [this, object, function] {
        auto same = [object, function](const _FLATDRAWING &h) { return h.Object == object && h.Function == function; };
        BeforeCanvasHandlers.remove_if(same);
        AfterCanvasHandlers.remove_if(same);
    });
}

TEngineLink CMyD3DApp::AddEngineEvent(std::shared_ptr<EE_Unknown> event)
{
    // The address must be read before the move below empties the pointer. It serves only for
    // comparison and does not keep the event alive.
    const EE_Unknown *added = event.get();
    EngineEvents->push_back(std::move(event));
    return TEngineLink(life_, [events = EngineEvents.get(), added] {
        std::erase_if(*events, [added](const std::shared_ptr<EE_Unknown> &e) { return e.get() == added; });
    });
}

void CMyD3DApp::AddCameraListener(const void *owner, std::function<void(CCamera *)> listener)
{
    CameraListeners.emplace_back(owner, std::move(listener));
}

void CMyD3DApp::RemoveCameraListeners(const void *owner)
{
    CameraListeners.remove_if([owner](const auto &l) { return l.first == owner; });
}

void CMyD3DApp::NotifyCameraChanged(CCamera *camera)
{
    // A listener may remove itself or others while it is told.
    const auto listeners = CameraListeners;
    // The round runs over the copy: a listener removed during it is still called this time, and
    // one added is first called in the next round.
    for (const auto &l : listeners) l.second(camera);
}

// Empties only the DC lists; handlers added through the canvas calls stay.
void CMyD3DApp::ClearDCPaintHandlers()
{
    BeforeDCHandlers.clear();
    AfterDCHandlers.clear();
}

