// Snap leashes: guides from the rulers, the objects that stay, the grid and the wall corners, and
// the moving selection's box corners, in view pixels of an orthographic view.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/Grid.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureTree.h"

#include <QPointF>

#include <array>
#include <vector>

using namespace EditSteps;

// The leashes are a member of the application, so the pointer is borrowed and must not outlive it.
CLeashes *TreeLeashes(CFurnitureTree *tree)
{
    CMyD3DApp *app = TreeApp(tree);
    return app ? &app->SnapLeashes : nullptr;
}

namespace {
// The eight corners of a box through a matrix, in view pixels; c = 4i + 2j + k picks the
// minimum (0) or maximum (1) of x, y and z.
std::array<QPointF, 8> BoxCorners(CMyD3DApp *app, const CFurnitureAbout *about, const D3DMATRIX &m)
{
    std::array<QPointF, 8> corners;
    const RECT r = app->ActiveRect();
    for (int c = 0; c < 8; ++c) {
        // For example c = 5 has bits 4 and 1 set: maximum X, minimum Y, maximum Z.
        const D3DVECTOR p{(c & 4) ? about->m_vMax.x : about->m_vMin.x, (c & 2) ? about->m_vMax.y : about->m_vMin.y,
                          (c & 1) ? about->m_vMax.z : about->m_vMin.z};
        float x = 0, y = 0;
        app->ProjectToScreen(Transformed(p, m), x, y);
        // Projected positions include the view's place in the panel; taking it off makes them
        // relative to the view.
        corners[std::size_t(c)] = QPointF(x - float(r.left), y - float(r.top));
    }
    return corners;
}

// Whether a node's box edges may serve as guides. Selected nodes are refused, since the moving
// objects would otherwise snap to themselves; a group is refused as soon as one of its meshes is
// excluded.
bool GuideSource(CFurnitureTree *tree, CFurnitureNode *node)
{
    if (tree->IsSelected(node)) return false;
    if (!tree->MayMoveAlone(node) || !tree->IsNodeStandalone(node) || !tree->IsNodeShown(node)) return false;
    // A missing brush or mesh does not count as excluded.
    const auto excluded = [](CFurnitureBrush *b) {
        return b && AsComplexMesh(b->m_pMesh) && AsComplexMesh(b->m_pMesh)->Excluded;
    };
    if (node->IsChild()) return !excluded(node->GetData());
    for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next())
        if (excluded(it.GetBrush())) return false;
    return true;
}
}

// Rebuilds the sets named by flags and leaves the other alone, so a drag can refresh its moving
// points without collecting the guides again.
void UpdateLeashes(CFurnitureTree *tree, uint32_t flags)
{
    CMyD3DApp *app = TreeApp(tree);
    if (!app) return;
    CLeashes &leashes = app->SnapLeashes;
    // Clearing comes before the test of mode and view, so turning snapping off or changing to
    // perspective leaves no old guides or points.
    if (flags & 2) leashes.ClearLeashes();
    if (flags & 1) leashes.ClearPoints();
    if (!(tree->m_Edit.BindFlags & 1) || !Orthographic()) return;
    // Done before any corner is projected, because BoxCorners works from the matrices stored in
    // the objects.
    tree->ApplyAllMatrices();
    if (flags & 2) {
        std::vector<std::array<float, 4>> lines;
        tree->Notices().GuideLinesWanted.Fire(*tree, lines);
        for (const auto &l : lines) leashes.AddLeash(l[0], l[1], l[2], l[3]);
        // Pairs of corner numbers that differ in one bit, hence along one axis: 0 and 4 differ in
        // X, 7 and 5 in Y. The twelve pairs name each edge of the box once.
        static const int edges[12][2] = {{0, 4}, {0, 2}, {0, 1}, {7, 3}, {7, 5}, {7, 6},
                                         {4, 6}, {4, 5}, {2, 6}, {2, 3}, {1, 5}, {1, 3}};
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) {
            if (!GuideSource(tree, node)) continue;
            CFurnitureAbout *about = node->GetAbout();
            const auto c = BoxCorners(app, about, about->m_mLocal);
            for (const auto &e : edges)
                leashes.AddLeash(c[std::size_t(e[0])].x(), c[std::size_t(e[0])].y(), c[std::size_t(e[1])].x(),
                                 c[std::size_t(e[1])].y());
        }
        std::vector<float> grid;
        AddGridGuides(grid);
        // Four numbers make one line; the bound i + 3 keeps an incomplete group at the end from
        // being read.
        for (std::size_t i = 0; i + 3 < grid.size(); i += 4) leashes.AddLeash(grid[i], grid[i + 1], grid[i + 2], grid[i + 3]);
        std::vector<std::pair<float, float>> corners;
        tree->Notices().GuideCornersWanted.Fire(*tree, corners);
        for (const auto &[x, y] : corners) {
            // Each corner gives two guides at right angles, 100 pixels down and 100 pixels across.
            leashes.AddLeash(x, y, x, y + 100);
            leashes.AddLeash(x, y, x + 100, y);
        }
    }
    CControler *controller = TreeControler(tree);
    // The moving side is the box of the common placement, so a selection of several objects snaps
    // as one.
    if ((flags & 1) && controller && controller->Common()) {
        CFurnitureAbout *common = controller->Common();
        for (const QPointF &p : BoxCorners(app, common, common->m_mLocal)) leashes.AddPoints(p.x(), p.y());
    }
}

void SetBindMode(CFurnitureTree *tree, uint32_t mode)
{
    // Stored first, because UpdateLeashes reads the flags from the edit state.
    tree->m_Edit.BindFlags = mode;
    // Mask 7 joins the bits of X, Y and Z, so candidates are gathered for all three axes.
    if (mode & 2) BindsStartDrag(tree, 7);
    if (mode & 1) {
        UpdateLeashes(tree, 3);
    } else {
        ClearLeashes(tree);
    }
}

namespace EditSteps {
// Builds the correction for the current drag step: first the binds' matrix, if there is one, then
// the shift that brings a moving point onto a guide.
void RebuildSnapMatrix(CFurnitureTree *tree, uint32_t leashLevel, std::optional<TBindsMove> binds,
                       const std::function<void(D3DVECTOR &)> &keepAxes)
{
    auto &edit = tree->m_Edit;
    // Starts afresh on every call, so corrections of earlier steps do not add up.
    edit.SnapMatrix = binds ? BindsSnapMatrix(tree, *binds) : IdentityMatrix();
    if (!(edit.BindFlags & 1)) return;
    UpdateLeashes(tree, leashLevel);
    CLeashes *leashes = TreeLeashes(tree);
    if (!leashes) return;
    double sx = 0, sy = 0;
    leashes->Snap(sx, sy);
    // Without a pixel shift the matrix from the binds stands as it is.
    if (sx == 0 && sy == 0) return;
    // Only the difference between the two points counts, so the shift can be measured from (0, 0).
    D3DVECTOR e = ScreenDeltaToWorld(0, 0, float(sx), float(sy));
    // Lets the caller remove the parts of the shift along axes the drag may not use.
    if (keepAxes) keepAxes(e);
    D3DMATRIX snap;
    // The translation is the second factor, so it acts after the binds' matrix. The product goes
    // to a separate matrix because SnapMatrix is still being read.
    MultiplyMatrix(snap, edit.SnapMatrix, TranslationMatrix(e));
    edit.SnapMatrix = snap;
}

void ClearLeashes(CFurnitureTree *tree)
{
    if (CLeashes *leashes = TreeLeashes(tree)) {
        leashes->ClearLeashes();
        leashes->ClearPoints();
    }
}
}
