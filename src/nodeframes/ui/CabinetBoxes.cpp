/*
 * Draws a cabinet part's box over the 3D view and computes the rectangle it covers there. Both
 * operations take the part's corners in the cabinet's frame and carry them to the world through
 * CabinetFrame. Without a cabinet, tree, suitable application or part, Paint does nothing and
 * ViewRect returns false.
 */
#include "nodeframes/ui/CabinetBoxes.h"

#include "cupboard/TCupboard.h"
#include "cupboard/TDependPanel.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QColor>
#include <algorithm>

namespace CabinetBoxes {

namespace {
// Prefers the group node's engine matrix and falls back to the cabinet's own global matrix. It
// dereferences the cabinet, so callers check AppOf first.
D3DMATRIX CabinetFrame(TCupboard *cabinet)
{
    D3DMATRIX m = IdentityMatrix();
    TInfoFurnitureNode *group = cabinet->GetNode();
    if (group && group->GetEngineNode()) {
        CFurnitureAbout *about = group->GetEngineNode()->GetAbout();
        // The world matrix is brought up to date before it is copied.
        about->UpdateMatrix();
        m = about->m_mWorld;
    } else {
        cabinet->Get_matGlobal(m);
    }
    return m;
}
}

CMyD3DApp *AppOf(TCupboard *cabinet)
{
    return cabinet && cabinet->FTree ? dynamic_cast<CMyD3DApp *>(cabinet->FTree->GetD3DApp()) : nullptr;
}

void Paint(QPainter &canvas, TCupboard *cabinet, TDependPanel *part, const QColor &colour)
{
    CMyD3DApp *app = AppOf(cabinet);
    if (!app || !part) return;
    D3DVECTOR lo, hi;
    part->GetLowerCorner(lo);
    part->GetUpperCorner(hi);
    const D3DMATRIX m = CabinetFrame(cabinet);
    PaintBox3D(canvas, lo, hi, &m, 1, *app, colour);
}

bool ViewRect(TCupboard *cabinet, TDependPanel *part, QRectF &rect)
{
    CMyD3DApp *app = AppOf(cabinet);
    if (!app || !part) return false;
    D3DVECTOR lo, hi;
    part->GetLowerCorner(lo);
    part->GetUpperCorner(hi);
    const D3DMATRIX m = CabinetFrame(cabinet);
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int k = 0; k < 8; ++k) {
        // The three bits of k choose the corner: k = 5 takes high x, low y and high z.
        const D3DVECTOR local{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        D3DVECTOR world;
        TransformPoint(world, local, m);
        float x = 0, y = 0;
        ProjectToView(*app, world, x, y);
        // The first corner seeds all four bounds; starting from zero would stretch the rectangle
        // to the view's origin.
        left = k ? std::min(left, x) : x;
        right = k ? std::max(right, x) : x;
        top = k ? std::min(top, y) : y;
        bottom = k ? std::max(bottom, y) : y;
    }
    rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    return true;
}
}
