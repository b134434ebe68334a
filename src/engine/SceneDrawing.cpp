/*
 * Draws the furniture tree for the application and keeps its nodes tied to the engine's meshes.
 * SetFurnitureTree installs callbacks on the application; its scene callback enters DrawTreeScene,
 * which either restores a saved picture during a drag or walks the top-level nodes in two passes
 * through DrawNode or DrawObjectBox. World matrices are composed on the way down and stored in
 * each visited node's description, which also holds the cached selection frame. RebuildNodeMesh
 * replaces a leaf's engine mesh and carries visibility, flipped normals and, on request, materials
 * over to the new one.
 */
#include "engine/SceneDrawing.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/TextureManager.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeObjects.h"

#include <algorithm>

namespace {
// Depth-first search over a sibling list: leaves are compared by the address of their mesh, groups
// are searched through their children. The mesh is never dereferenced, so the address alone
// decides. An empty list gives null.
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
    // With a CMyD3DApp engine, a mesh its scene does not list is turned down before the tree is
    // walked. With another engine, or none, that check is skipped and the tree alone decides.
    auto *app = dynamic_cast<CMyD3DApp *>(tree.Engine());
    if (!mesh || (app && !app->IsSceneMesh(mesh)))
        return nullptr;
    return FindIn(tree.GetFirst(), mesh);
}

bool IsMeshOfDrawExcluded(CFurnitureTree &tree, const CD3DMesh *mesh)
{
    if (!mesh)
        return false;
    for (int i = 0; i < tree.m_NodeArray.Count(); ++i) {
        std::vector<CFurnitureNode *> leaves;
        // Array entries may be groups, so each is expanded to its leaves. The comparison is with
        // the CD3DMesh inside a leaf's entry, not with the entry itself.
        CollectLeaves(tree.m_NodeArray[i], leaves);
        for (CFurnitureNode *leaf : leaves)
            if (CFurnitureBrush *data = leaf->GetData(); data && AsComplexMesh(data->m_pMesh) &&
                                                         AsComplexMesh(data->m_pMesh)->MeshMaterials() == mesh)
                return true;
    }
    return false;
}

// The order matters: what the old mesh knows (material groups, visibility) is read before
// RemoveComplexMesh, and the new mesh is hidden, flipped and given its materials before it is
// bound to its top-level node. Leaves without content are left alone, and a group only passes the
// call on to its children.
void RebuildNodeMesh(CFurnitureTree &tree, CFurnitureNode *node, bool keepMaterials, uint32_t flags)
{
    if (!node || tree.NoEngineMeshes())
        return;
    if (!node->IsChild()) {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
            RebuildNodeMesh(tree, child, keepMaterials, flags);
        return;
    }
    CFurnitureBrush *data = node->GetData();
    if (!data || ((flags & 0x4) && data->m_pMesh))
        return;
    ISceneEngine *engine = tree.Engine();
    auto *app = dynamic_cast<CMyD3DApp *>(engine);
    ISceneMesh *old = data->m_pMesh;
    // The material groups of the old mesh, copied aside before it goes.
    std::vector<MeshMaterialData> groups;
    // (Materials only: a mesh whose geometry was never built is not built to be thrown away.)
    if (auto *oldEntry = app ? AsComplexMesh(old) : nullptr; oldEntry && oldEntry->MeshMaterials()) {
        const CD3DMesh &m = *oldEntry->MeshMaterials();
        groups.assign(m.Materials.begin(), m.Materials.begin() + std::min<size_t>(m.MaterialCount, m.Materials.size()));
    }
    bool visible = true;
    if (engine && old) {
        // AddComplexMesh builds a fresh entry that knows nothing of the old one's hidden state, so
        // it is asked for here and set again through HideMesh. A leaf that had no mesh counts as
        // visible.
        visible = tree.IsNodeShown(node);
        engine->RemoveComplexMesh(old);
    }
    // Bit 0x4 makes AddComplexMesh remember the object as the entry's Source. The result replaces
    // the removed mesh's pointer at once; it is null without an engine or when the build is
    // refused, for example when the first part has no faces, so later steps test it.
    data->m_pMesh = engine ? engine->AddComplexMesh(*data->pData, data->m_uFlags | 5) : nullptr;
    auto *entry = app ? AsComplexMesh(data->m_pMesh) : nullptr;
    if (data->m_pMesh && !visible)
        engine->HideMesh(data->m_pMesh);
    CFurnitureAbout &about = *node->GetAbout();
    // The new vertices come from the object with unflipped normals, so a flipped node has to be
    // turned again after every rebuild.
    if (about.m_bKind & CFurnitureAbout::KindFlipped)
        FlipNodeNormals(node);
    // The old pointer serves only as a sign that there was a mesh; its entry is already removed
    // and must not be followed.
    if (keepMaterials && old && entry) {
        CD3DMesh &mesh = *entry->GetMesh();
        // Groups are matched by position. With 3 old groups and 2 new ones the third is dropped;
        // with 2 old and 5 new, the last three keep the materials just taken from the object.
        for (size_t j = 0; j < groups.size() && j < mesh.MaterialCount && j < mesh.Materials.size(); ++j) {
            MeshMaterialData &target = mesh.Materials[j];
            // The faces stay those of the new mesh (the old lists may name vertices it does
            // not have); textures are counted for the application that draws them.
            MeshMaterialData kept = groups[j];
            kept.IndexCount = target.IndexCount;
            kept.Indices = std::move(target.Indices);
            kept.SavedIndices = std::move(target.SavedIndices);
            kept.SavedIndexCount = target.SavedIndexCount;
            // Gives back the texture that ApplyPartMaterials created for the new group. This has
            // to come before the move below, which overwrites the name.
            if (!target.TextureName.isEmpty())
                TextureManager::ReleaseTexture(target.TextureName, app);
            target = std::move(kept);
            // RemoveComplexMesh released the old mesh's hold on this texture, so the group taken
            // over needs one of its own.
            if (!target.TextureName.isEmpty() && Succeeded(TextureManager::CreateTexture(target.TextureName, app)))
                TextureManager::RestoreTexture(target.TextureName, app);
        }
        mesh.MarkChanged();
    }
    CFurnitureNode *top = tree.GetTopLevelNode(node);
    if (top == node)
        tree.ApplyMatrix(top, nullptr);
    if (engine && data->m_pMesh) {
        // The entry is bound to the top-level node, not to the leaf, and takes that node's
        // m_mWorld as its matrix. IsMeshSelected later reads the same link instead of searching
        // the tree.
        engine->RebindComplexMesh(data->m_pMesh, top);
        if (top)
            engine->SetMeshColour(data->m_pMesh, top->GetAbout()->m_vColour.x, top->GetAbout()->m_vColour.y,
                                  top->GetAbout()->m_vColour.z);
    }
    // Comes last, so that the lookups work on the group names taken over above.
    if (keepMaterials && app)
        ApplyNodeCatalogueLookups(*app, node);
}

// Leaving early, for an excluded node or one outside the view, skips the whole subtree and its
// selection frame. Otherwise the node's world matrix is its local one multiplied by the parent's,
// and children receive that product as their parent.
void DrawNode(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *parent, int pass)
{
    if (!node || !node->HasAbout() || IsDrawExcluded(tree, node))
        return;
    CFurnitureAbout &about = *node->GetAbout();
    about.UpdateMatrix();
    const D3DMATRIX &previous = about.m_mWorld;
    // A reflection sees what the camera does not (behind it, around a cube's centre).
    if (CCamera *camera = CCamera::ActiveCamera(); camera && !app.Mirrors.Rendering && about.m_vMin.x <= about.m_vMax.x) {
        D3DVECTOR mn, mx;
        StartEmptyBox(mn, mx);
        // The bits of i pick the corner: i = 5 (binary 101) gives maximum x, minimum y and maximum
        // z. All eight are transformed and boxed again, because a rotated box is no longer aligned
        // with the axes.
        for (int i = 0; i < 8; ++i) {
            const D3DVECTOR c{(i & 1) ? about.m_vMax.x : about.m_vMin.x, (i & 2) ? about.m_vMax.y : about.m_vMin.y,
                              (i & 4) ? about.m_vMax.z : about.m_vMin.z};
            D3DVECTOR w = c;
            TransformPoint(w, c, previous);
            WidenBox(mn, mx, w);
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
        entry = data ? AsComplexMesh(data->m_pMesh) : nullptr;
        // A nonzero m_bInsert[0] keeps the leaf's mesh from being drawn, but its selection frame
        // can still follow below.
        if (entry && about.m_bInsert[0] == 0)
            app.DrawComplexMesh(entry, &world, pass);
    } else {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
            DrawNode(app, tree, child, &world, pass);
    }
    // Leaves need a mesh entry without NoTransform or NotFitted to get a frame; groups have no
    // entry of their own and go straight on.
    if (node->IsChild() && (!entry || entry->NoTransform || entry->NotFitted))
        return;
    DrawSelectionBox(app, tree, node, &world);
}

// The frame's edges are built in the object's own coordinates and placed by the matrix given, so
// moving the object reuses the cached mesh. Unselected nodes, nodes not of the ordinary kind and
// empty boxes (minimum x above maximum x) draw nothing.
void DrawSelectionBox(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *matrix)
{
    if (!node || !node->HasAbout() || !tree.IsSelected(node))
        return;
    CFurnitureAbout &about = *node->GetAbout();
    if (!(about.m_bKind & CFurnitureAbout::KindOrdinary) || about.m_vMin.x > about.m_vMax.x)
        return;
    CDirect3DCanvas &canvas = app.Canvas();
    if (!about.m_pFrame || !canvas.IsDrawing(about.m_pFrame)) {
        // The tree forgets a frame when the box changes, and a frame of another canvas is
        // none here: the drawing this canvas had made for the description goes.
        if (_SIMPLEMESH *old = canvas.SelectionFrameOf(&about))
            canvas.DeleteMesh(old);
        canvas.Colour = 0xFF0000;
        _SIMPLEMESH *frame = canvas.BeginMesh(CANVAS_SEPARATE);
        AddBoxEdges(canvas.Points, about.m_vMin, about.m_vMax);
        canvas.EndMesh();
        about.m_pFrame = frame;
        // Filed under the description's address as well, so that SelectionFrameOf can find and
        // delete this drawing after m_pFrame has been cleared.
        canvas.KeepSelectionFrame(&about, frame);
    }
    canvas.DrawMesh(about.m_pFrame, nullptr, matrix);
}

namespace {
// An ordinary object of the box display: the edges of its box in dark grey, its selection frame
// over them.
void DrawObjectBox(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *parent)
{
    if (IsDrawExcluded(tree, node))
        return;
    // A hidden object has no box either.
    if (!tree.IsNodeShown(node)) return;
    // The description is used unchecked: DrawTreeScene calls this only for nodes that have one.
    CFurnitureAbout &about = *node->GetAbout();
    about.UpdateMatrix();
    D3DMATRIX world = about.m_mLocal;
    if (parent)
        MultiplyMatrix(world, about.m_mLocal, *parent);
    about.m_mWorld = world;
    // The world matrix is stored before this return, so it is up to date even for an object with
    // an empty box.
    if (about.m_vMin.x > about.m_vMax.x)
        return;
    CDirect3DCanvas &canvas = app.Canvas();
    const uint32_t kept = canvas.Colour;
    canvas.Colour = 0xFF404040;
    _SIMPLEMESH *edges = canvas.BeginMesh(CANVAS_SEPARATE);
    AddBoxEdges(canvas.Points, about.m_vMin, about.m_vMax);
    canvas.EndMesh();
    canvas.Colour = kept;
    canvas.DrawMesh(edges, nullptr, &world);
    // Unlike the selection frame, these edges are built for each drawing and dropped straight
    // after it.
    canvas.DeleteMesh(edges);
    DrawSelectionBox(app, tree, node, &world);
}
}

// Both drag modes need a selection and a saved view. Mirror rendering is ruled out because a
// reflection looks from another place than the saved picture. The non-empty selection is also what
// lets DrawTreeScene take its front element.
bool DrawsTreeFromSnapshot(const CMyD3DApp &app, const CFurnitureTree &tree)
{
    const int mode = GetMouseMode();
    return (mode == MOUSE_MODE_PLACE || mode == MOUSE_MODE_MOVE) && !tree.Selection().empty() &&
           app.HasViewSnapshot() && !app.Mirrors.Rendering;
}

void DrawTreeScene(CMyD3DApp &app, CFurnitureTree &tree)
{
    ISelectionController *controller = tree.Controller();
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;
    const TNodeSelection selection = tree.Selection();
    if (DrawsTreeFromSnapshot(app, tree)) {
        // While a selection is dragged the static scene comes from the picture saved at the
        // press; only the frame of the moving selection is drawn over it, in front.
        app.RestoreViewSnapshot();
        CFurnitureNode *first = selection.front();
        if (!first || !first->HasAbout())
            return;
        // A controlled object is placed by its local matrix times the common one, as in the full
        // walk, so the frame follows the drag.
        D3DMATRIX frame = first->GetAbout()->m_mLocal;
        if (common && controller->IsSelected(first->GetAbout()))
            MultiplyMatrix(frame, first->GetAbout()->m_mLocal, common->m_mLocal);
        IRenderDevice &device = *app.Device();
        const bool depth = device.DepthTest();
        device.SetDepthTest(false);
        DrawSelectionBox(app, tree, first, &frame);
        device.SetDepthTest(depth);
        return;
    }
    // The controlled objects are placed by the common description.
    // The only selected node shows its full mesh in a simplified scene.
    CFurnitureNode *only = selection.size() == 1 ? selection.front() : nullptr;
    // Every top-level node finishes pass 0 before any starts pass 1, so translucent surfaces are
    // drawn over the complete opaque scene.
    for (int pass = 0; pass <= 1; ++pass)
        for (CFurnitureNode *n = tree.GetFirst(); n; n = n->GetNext()) {
            const bool controlled = common && n->HasAbout() && controller->IsSelected(n->GetAbout());
            // With no selection or several nodes selected, only is null and matches no node, so
            // none gets full detail.
            app.FullDetail = n == only;
            if (app.BoxMode && n->HasAbout() && (n->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary)) {
                // Boxes belong to pass 0 alone; the continue keeps the object's real meshes out of
                // both passes.
                if (pass == 0)
                    DrawObjectBox(app, tree, n, controlled ? &common->m_mLocal : nullptr);
                continue;
            }
            DrawNode(app, tree, n, controlled ? &common->m_mLocal : nullptr, pass);
        }
    app.FullDetail = false;
}

// The callbacks capture the bare tree pointer, so the tree must outlive them; calling this with
// null clears them.
void CMyD3DApp::SetFurnitureTree(CFurnitureTree *tree)
{
    CMyD3DApp &app = *this;
    app.Tree = tree;
    if (!tree) {
        app.DrawScene = nullptr;
        app.DrawsFromSnapshot = nullptr;
        app.IsMeshSelected = nullptr;
        return;
    }
    app.DrawScene = [tree](CMyD3DApp &a) { DrawTreeScene(a, *tree); };
    app.DrawsFromSnapshot = [tree](const CMyD3DApp &a) { return DrawsTreeFromSnapshot(a, *tree); };
    app.IsMeshSelected = [tree](const _COMPLEXMESH &mesh) {
        // An entry not bound to a node is searched for in the tree. Selection is then asked of the
        // top-level node, so a hit on any part counts for the whole object.
        CFurnitureNode *node = mesh.Node ? mesh.Node : FindNodeByMesh(*tree, &mesh);
        CFurnitureNode *top = node ? tree->GetTopLevelNode(node) : nullptr;
        return top && tree->IsSelected(top);
    };
}


// Only the normals change sign, not the winding of the faces. A second call undoes the first, so
// it must run once per freshly built mesh.
void FlipNodeNormals(CFurnitureNode *node)
{
    if (!node)
        return;
    if (!node->IsChild()) {
        for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext())
            FlipNodeNormals(c);
        return;
    }
    CFurnitureBrush *data = node->GetData();
    if (data && data->m_pMesh)
        data->m_pMesh->NegateNormals();
}
