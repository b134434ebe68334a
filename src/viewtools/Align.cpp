/*
 * Lines up or stacks the selected objects as the active view shows them, not along the world axes.
 * AlignSelection collects the selected nodes, measures each along the camera's Right and Up
 * vectors and hands the flat boxes to ComputeAlign, which knows nothing of the scene and returns
 * one move per item. The moves are then turned back into world shifts of m_vPosition. Order
 * matters: matrices are applied before measuring and again after moving, and the controller's
 * selection is refilled from the tree's near the end.
 */
#include "viewtools/Align.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "geometry/Vector3D.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ViewTools {

// Searches the list of info trees one by one; null means that no info tree shows this scene tree,
// which callers must allow for.
TInfoFurnitureTree *InfoTreeOf(CFurnitureTree *tree)
{
    for (TInfoFurnitureTree *info : TInfoFurnitureTree::InfoTreeList())
        if (info->SceneTree() == tree) return info;
    return nullptr;
}

// The result runs parallel to items, and an empty item keeps its untouched move. Own boxes give
// the common extent and the stacking order; Join boxes give the edges that are moved and the sizes
// that are stacked.
std::vector<TAlignMove> ComputeAlign(TAlign kind, const std::vector<TAlignItem> &items)
{
    std::vector<TAlignMove> moves(items.size());
    std::vector<size_t> order;
    double lo[2] = {LargestFloat, LargestFloat}, hi[2] = {-LargestFloat, -LargestFloat};
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Empty()) continue;
        order.push_back(i);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], items[i].OwnMin[k]);
            hi[k] = std::max(hi[k], items[i].OwnMax[k]);
        }
    }
    if (order.empty()) return moves;
    auto size = [&](size_t i, int k) { return items[i].JoinMax[k] - items[i].JoinMin[k]; };
    switch (kind) {
    case TAlign::Left:
    case TAlign::Right:
    case TAlign::CentreX:
    case TAlign::Top:
    case TAlign::Bottom:
    case TAlign::CentreY: {
        // Index 0 is the view's horizontal axis, 1 its vertical axis with larger values higher up.
        const int k = kind == TAlign::Left || kind == TAlign::Right || kind == TAlign::CentreX ? 0 : 1;
        for (size_t i : order) {
            const TAlignItem &it = items[i];
            // For boxes 0..10 and 20..40 the extent is 0..40: Left moves them by 0 and -20, Right
            // by 30 and 0, the centre case by 15 and -10.
            double d = 0;
            if (kind == TAlign::Left || kind == TAlign::Bottom) d = lo[k] - it.JoinMin[k];
            else if (kind == TAlign::Right || kind == TAlign::Top) d = hi[k] - it.JoinMax[k];
            else d = (lo[k] + hi[k]) / 2 - (it.JoinMin[k] + it.JoinMax[k]) / 2;
            (k == 0 ? moves[i].Dx : moves[i].Dy) = d;
        }
        break;
    }
    case TAlign::CascadeUp:
    case TAlign::CascadeDown: {
        // Highest lower edge first; the stable sort keeps the items' given order among equals.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return items[a].OwnMin[1] > items[b].OwnMin[1]; });
        if (kind == TAlign::CascadeUp) {
            // The highest item stays and the others are packed below it. With heights of 3 and
            // lower edges at 10, 5 and 0, the second moves up 2 to fill 7..10 and the third moves
            // up 4 to fill 4..7.
            double level = items[order.front()].JoinMin[1];
            for (size_t n = 1; n < order.size(); ++n) {
                moves[order[n]].Dy = level - items[order[n]].JoinMax[1];
                level -= size(order[n], 1);
            }
        } else {
            double level = items[order.back()].JoinMax[1];
            // The lowest item stays, so the walk starts at the one before it and goes upwards.
            // Testing before the decrement keeps the unsigned index from wrapping, and a single
            // item gives no pass at all.
            for (size_t n = order.size() - 1; n-- > 0;) {
                moves[order[n]].Dy = level - items[order[n]].JoinMin[1];
                level += size(order[n], 1);
            }
        }
        break;
    }
    case TAlign::CascadeLeft:
    case TAlign::CascadeRight: {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return items[a].OwnMin[0] < items[b].OwnMin[0]; });
        if (kind == TAlign::CascadeLeft) {
            // The leftmost item stays and each next one is set against the right edge of the one
            // before, closing gaps and overlaps alike.
            double level = items[order.front()].JoinMax[0];
            for (size_t n = 1; n < order.size(); ++n) {
                moves[order[n]].Dx = level - items[order[n]].JoinMin[0];
                level += size(order[n], 0);
            }
        } else {
            // Mirror case: the rightmost item stays and the others are packed leftwards from its
            // left edge.
            double level = items[order.back()].JoinMin[0];
            for (size_t n = order.size() - 1; n-- > 0;) {
                moves[order[n]].Dx = level - items[order[n]].JoinMax[0];
                level -= size(order[n], 0);
            }
        }
        break;
    }
    }
    return moves;
}

TViewFrame ViewFrameOf(const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    TViewFrame f;
    f.Direction = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    Normalize3(f.Direction);
    f.Up = up;
    Normalize3(f.Up);
    // The cross product makes Right perpendicular to Up, so a shift along one leaves the
    // coordinate along the other unchanged.
    CrossProduct3(f.Right, f.Up, f.Direction);
    Normalize3(f.Right);
    return f;
}

void AlignSelection(CFurnitureTree *tree, CMyD3DApp *app, const TAnchorLookup &anchors, TAlign kind)
{
    CControler *controller = tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr;
    if (!tree || !app || !controller || !controller->Common()) return;
    CCamera *camera = app->GetViewCamera(uint32_t(app->ActiveView));
    if (!camera) return;
    const TViewFrame f = ViewFrameOf(camera->m_vEye, camera->m_vTarget, camera->m_vUp);

    std::vector<CFurnitureNode *> nodes, setAside;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) {
        if (!n->HasAbout() || !controller->IsSelected(n->GetAbout())) continue;
        // A node with a non-zero anchor key is no item of its own and gets no move from
        // ComputeAlign.
        if (anchors.AnchorOf && anchors.AnchorOf(n->GetKey()) != 0) setAside.push_back(n);
        else nodes.push_back(n);
    }
    // Commit the shared placement into every object, so that moving an object's own position
    // moves it in the world.
    controller->Select(nullptr);
    tree->ApplyAllMatrices();
    for (CFurnitureNode *n : setAside) tree->Deselect(n);

    // Analysed objects by their visible geometry; others by their box in the world.
    auto bounds = [&](CFurnitureNode *n, double mn[2], double mx[2]) {
        D3DVECTOR lo, hi;
        if (n->GetInfoNode()) {
            n->GetInfoNode()->GetBounds(lo, hi, D3DVECTOR{}, f.Right, f.Up, f.Direction, true);
        } else {
            StartEmptyBox(lo, hi);
            const CFurnitureAbout *a = n->GetAbout();
            // A box whose minimum exceeds its maximum holds nothing, so lo and hi stay as
            // StartEmptyBox left them.
            if (a->m_vMin.x <= a->m_vMax.x)
                for (int k = 0; k < 8; ++k) {
                    // The bits of k choose the corner: k = 5 (binary 101) takes maximum x, minimum
                    // y and maximum z. All eight are needed, since after a rotation any of them
                    // may be the outermost in the view.
                    const D3DVECTOR c{k & 1 ? a->m_vMax.x : a->m_vMin.x, k & 2 ? a->m_vMax.y : a->m_vMin.y,
                                      k & 4 ? a->m_vMax.z : a->m_vMin.z};
                    const D3DMATRIX &m = a->m_mWorld;
                    // Row-vector convention: the point is multiplied from the left, and the
                    // translation is in _41 to _43.
                    const D3DVECTOR w{c.x * m._11 + c.y * m._21 + c.z * m._31 + m._41,
                                      c.x * m._12 + c.y * m._22 + c.z * m._32 + m._42,
                                      c.x * m._13 + c.y * m._23 + c.z * m._33 + m._43};
                    const float x = float(DotProduct3(w, f.Right)), y = float(DotProduct3(w, f.Up));
                    lo.x = std::min(lo.x, x), lo.y = std::min(lo.y, y);
                    hi.x = std::max(hi.x, x), hi.y = std::max(hi.y, y);
                }
        }
        mn[0] = lo.x, mn[1] = lo.y, mx[0] = hi.x, mx[1] = hi.y;
    };
    std::vector<TAlignItem> items(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        TAlignItem &it = items[i];
        bounds(nodes[i], it.OwnMin, it.OwnMax);
        std::copy(it.OwnMin, it.OwnMin + 2, it.JoinMin);
        std::copy(it.OwnMax, it.OwnMax + 2, it.JoinMax);
        if (!anchors.AnchoredTo || it.Empty()) continue;
        for (int32_t key : anchors.AnchoredTo(nodes[i]->GetKey())) {
            CFurnitureNode *a = tree->FindNodeByKey(key);
            if (!a || !tree->IsSelected(a)) continue;
            double mn[2], mx[2];
            bounds(a, mn, mx);
            if (!(mn[0] <= mx[0] && mn[1] <= mx[1])) continue;
            for (int k = 0; k < 2; ++k) {
                it.JoinMin[k] = std::min(it.JoinMin[k], mn[k]);
                it.JoinMax[k] = std::max(it.JoinMax[k], mx[k]);
            }
        }
    }
    // items and moves share the index of nodes, so nothing may reorder nodes between measuring and
    // moving.
    const std::vector<TAlignMove> moves = ComputeAlign(kind, items);
    for (size_t i = 0; i < nodes.size(); ++i) {
        CFurnitureAbout *a = nodes[i]->GetAbout();
        const float dx = float(moves[i].Dx), dy = float(moves[i].Dy);
        // Turns the view move into a world shift: with Right (1,0,0) and Up (0,1,0), Dx 2 and Dy 3
        // add (2,3,0).
        a->m_vPosition = {a->m_vPosition.x + dx * f.Right.x + dy * f.Up.x,
                          a->m_vPosition.y + dx * f.Right.y + dy * f.Up.y,
                          a->m_vPosition.z + dx * f.Right.z + dy * f.Up.z};
        a->UpdateMatrix();
        // Cleared for each moved object before the single ApplyAllMatrices that follows the loop.
        a->m_bWorldValid = 0;
    }
    tree->ApplyAllMatrices();
    // The nodes put aside are still deselected in the tree here, so this loop does not add them.
    for (CFurnitureNode *n : tree->Selection())
        if (n->HasAbout()) controller->AddToSelection(n->GetAbout());
    if (TInfoFurnitureTree *info = InfoTreeOf(tree)) info->UpdateDependents(true);
    // Gives the nodes put aside their place in the tree's selection back, undoing the Deselect
    // above.
    for (CFurnitureNode *n : setAside) tree->Select(n);
    app->Render();
}

}
