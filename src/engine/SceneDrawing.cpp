#include "engine/SceneDrawing.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <algorithm>

namespace {
bool IsExcluded(CFurnitureTree &tree, CFurnitureNode *node)
{
    for (int i = 0; i < tree.m_NodeArray.Count(); ++i)
        if (tree.m_NodeArray[i] == node)
            return true;
    return false;
}

CFurnitureNode *FindIn(CFurnitureNode *first, const _COMPLEXMESH *mesh)
{
    for (CFurnitureNode *n = first; n; n = n->GetNext()) {
        if (n->IsChild()) {
            CFurnitureBrush *data = n->GetData();
            if (data && data->m_pMesh == mesh)
                return n;
        } else if (CFurnitureNode *found = FindIn(n->GetChild(), mesh)) {
            return found;
        }
    }
    return nullptr;
}
}

CFurnitureNode *FindNodeByMesh(CFurnitureTree &tree, const _COMPLEXMESH *mesh)
{
    return mesh ? FindIn(tree.GetFirst(), mesh) : nullptr;
}

void DrawNode(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *parent, int pass)
{
    if (!node || !node->HasAbout() || IsExcluded(tree, node))
        return;
    CFurnitureAbout &about = *node->GetAbout();
    about.UpdateMatrix();
    const D3DMATRIX &previous = about.m_mWorld;
    if (CCamera *camera = CCamera::ActiveCamera(); camera && about.m_vMin.x <= about.m_vMax.x) {
        D3DVECTOR mn{NoDistance, NoDistance, NoDistance}, mx{-NoDistance, -NoDistance, -NoDistance};
        for (int i = 0; i < 8; ++i) {
            const D3DVECTOR c{(i & 1) ? about.m_vMax.x : about.m_vMin.x, (i & 2) ? about.m_vMax.y : about.m_vMin.y,
                              (i & 4) ? about.m_vMax.z : about.m_vMin.z};
            D3DVECTOR w = c;
            TransformPoint(w, c, previous);
            mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
            mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
        }
        if (!camera->m_Frustum.IntersectsBox(mn, mx))
            return;
    }
    D3DMATRIX world = about.m_mLocal;
    if (parent)
        MultiplyMatrix(world, about.m_mLocal, *parent);
    about.m_mWorld = world;
    _COMPLEXMESH *entry = nullptr;
    if (node->IsChild()) {
        CFurnitureBrush *data = node->GetData();
        entry = data ? static_cast<_COMPLEXMESH *>(data->m_pMesh) : nullptr;
        if (entry && about.m_bInsert[0] == 0)
            app.DrawComplexMesh(entry, &world, pass);
    } else {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
            DrawNode(app, tree, child, &world, pass);
    }
    if (node->IsChild() && (!entry || entry->NoTransform || entry->NotFitted))
        return;
    DrawSelectionBox(app, tree, node, &world);
}

void DrawSelectionBox(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *matrix)
{
    if (!node || !node->HasAbout() || !tree.IsSelected(node))
        return;
    CFurnitureAbout &about = *node->GetAbout();
    if (!(about.m_bKind & CFurnitureAbout::KindOrdinary) || about.m_vMin.x > about.m_vMax.x)
        return;
    CDirect3DCanvas &canvas = app.Canvas();
    if (!about.m_pFrame || !canvas.IsDrawing(about.m_pFrame)) {
        canvas.Colour = 0xFF0000;
        _SIMPLEMESH *frame = canvas.BeginMesh(CANVAS_SEPARATE);
        AddBoxEdges(canvas.Points, about.m_vMin, about.m_vMax);
        canvas.EndMesh();
        about.m_pFrame = frame;
    }
    canvas.DrawMesh(about.m_pFrame, nullptr, matrix);
}

void BindFurnitureTree(CMyD3DApp &app, CFurnitureTree *tree)
{
    if (!tree) {
        app.DrawScene = nullptr;
        app.IsMeshSelected = nullptr;
        return;
    }
    app.DrawScene = [tree](CMyD3DApp &a) {
        for (int pass = 0; pass <= 1; ++pass)
            for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
                DrawNode(a, *tree, n, nullptr, pass);
    };
    app.IsMeshSelected = [tree](const _COMPLEXMESH &mesh) {
        CFurnitureNode *node = mesh.Node ? mesh.Node : FindNodeByMesh(*tree, &mesh);
        CFurnitureNode *top = node ? tree->GetTopLevelNode(node) : nullptr;
        return top && tree->IsSelected(top);
    };
}
