/*
 * Turns the plan's walls, rooms and openings into nodes of the furniture tree, takes them out
 * again and lays the plan's materials and textures on their meshes. The plan holds node keys, with
 * 0 for none, and nodes are looked up by key when they are needed. A full build saves and removes
 * the opening models, refreshes the openings, clears the old nodes, then inserts floors, opening
 * models and walls in that order. A change to one wall part goes straight to its existing leaf,
 * found through two lists that run in step. ConnectWallScene binds these passes to the list's
 * services and the tree's notices.
 */
#include "walls/WallScene.h"

#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/TextureManager.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

// Plan objects go without undo records: the plan's own edits carry undo, and a rebuild may
// run inside any group, or while one is undone.
void RemovePlanNode(CFurnitureTree *tree, CFurnitureNode *node)
{
    // Only a top-level node is removed; a null or a node inside a group is left alone. Both
    // selections let go of the node first, while it still exists, and the removal by key comes
    // last.
    if (!tree || !node || tree->GetTopLevelNode(node) != node) return;
    if (ISelectionController *c = tree->Controller()) c->RemoveFromSelection(node->GetAbout());
    tree->Deselect(node);
    tree->RemoveWithInfoAndMeshes(node->GetKey());
}

namespace {
constexpr uint32_t PlanInsertFlags = 0x68000;

// Key 0 stands for no node, and a null tree also gives null, so callers may pass a key that was
// never set.
CFurnitureNode *FindNode(CFurnitureTree *tree, int32_t key)
{
    return tree && key != 0 ? tree->FindNodeByKey(key) : nullptr;
}

// The key becomes 0 even when no node was found, so a second call on the same key does nothing.
void DeleteByKey(CFurnitureTree *tree, int32_t &key)
{
    RemovePlanNode(tree, FindNode(tree, key));
    key = 0;
}

// Inserts an object of the plan as the tree's first top-level node, without undo and with the
// information trees suspended; its key, or 0.
int32_t InsertPlanObject(const CWallList &list, CFurnitureTree *tree, const shkaf &object)
{
    // Without a tree or an insertion service the result is 0, the same answer as for an insertion
    // that added nothing.
    const WallServices *s = list.GetApp();
    if (!tree || !s || !s->InsertObject) return 0;
    // The insertion puts its node in front of what was first: the nodes before that one are new.
    CFurnitureNode *oldFirst = tree->GetFirst();
    {
        const CFurnitureTree::TInformationPaused paused(*tree);
        // An insertion clears the plan's selection; a rebuild of the plan keeps it.
        Events::TPEvent<CFurnitureTree &> &deselect = tree->Notices().OtherLayersDeselect;
        // Each way out of the insertion must unlock the notice again: a lock left behind by an
        // exception would keep the plan from hearing later deselections.
        deselect.Lock();
        try {
            s->InsertObject(tree, object, PlanInsertFlags);
        } catch (...) {
            deselect.Unlock();
            throw;
        }
        deselect.Unlock();
        tree->SetPendingNode(nullptr);
        tree->DeselectAll();
    }
    // If the front node is still the old one, nothing was inserted. Returning its key would make
    // the plan take a foreign object for its own and delete it at the next rebuild.
    CFurnitureNode *first = tree->GetFirst();
    return first && first != oldFirst ? first->GetKey() : 0;
}

// Null for a null leaf or one without a brush, so callers must test the result.
_COMPLEXMESH *LeafMesh(CFurnitureNode *leaf)
{
    CFurnitureBrush *brush = leaf ? leaf->GetData() : nullptr;
    return brush ? AsComplexMesh(brush->m_pMesh) : nullptr;
}

D3DCOLORVALUE Colour(float r, float g, float b, float a) { return {r, g, b, a}; }

// A project material on one group of an engine mesh: colours, power, texture without folder.
// An unnamed material keeps the group's own (the engine's default light grey).
void ApplyElem(CMyD3DApp *app, _COMPLEXMESH *mesh, int group, const ElemMat &elem)
{
    // A group beyond the mesh's last is skipped, so BuildFloors can ask for group 1 on a mesh that
    // has only one.
    if (!mesh || !mesh->GetMesh() || group >= mesh->MaterialCount() || elem.name.isEmpty()) return;
    MeshMaterialData &m = mesh->GetMesh()->GetMaterial(uint32_t(group));
    // Transparence and alpha are complements: a transparence of 0.25 gives an alpha of 0.75 in all
    // four colours.
    const float alpha = 1 - elem.transparence;
    // The old texture is released by its name, so this must come before TextureName is overwritten
    // below.
    if (app && !m.TextureName.isEmpty()) TextureManager::ReleaseTexture(m.TextureName, app);
    m.Material.diffuse = Colour(elem.diffuse_r, elem.diffuse_g, elem.diffuse_b, alpha);
    // No ambient colour, as a render material has none: the room's ambient light lights the
    // covering through its diffuse colour and the lamps' ambient colours leave it alone.
    m.Material.ambient = Colour(0, 0, 0, alpha);
    m.Material.specular = Colour(elem.specular_r, elem.specular_g, elem.specular_b, alpha);
    m.Material.emissive = Colour(elem.emissive_r, elem.emissive_g, elem.emissive_b, alpha);
    m.Material.power = elem.glossiness;
    m.Transparence = elem.transparence;
    m.Mirrored = elem.mirrored;
    m.Glossiness = elem.glossiness;
    m.SpecLevel = elem.spec_level;
    m.IorBase = elem.ior_base;
    m.Name = elem.name;
    // Only the file name is kept, cut to 79 characters: "maps/oak.jpg" becomes "oak.jpg". A
    // material without a texture gets an empty name, and the loading below is skipped.
    m.TextureName = elem.is_texture ? QFileInfo(elem.texture).fileName().left(79) : QString();
    if (app && !m.TextureName.isEmpty()) {
        TextureManager::CreateTexture(m.TextureName, app);
        TextureManager::RestoreTexture(m.TextureName, app);
    }
}

// The texture of a floor or ceiling laid as its covering asks: planar along the plan's x and z,
// one repeat per texture size (metres; a size of 0 keeps the mapping's own and becomes 1 in the
// covering), turned and shifted by the covering, or stretched over the room.
void LayFloorTexture(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *leaf, int group, WallMaterial &covering)
{
    _COMPLEXMESH *mesh = LeafMesh(leaf);
    if (!mesh || group >= mesh->MaterialCount()) return;
    const D3DVECTOR u{1, 0, 0}, v{0, 0, 1};
    // The axes are set before the state is read, so that the state carries the new mapping and the
    // writing back at the end does not undo it.
    app.SetTextureMappingAxes(mesh, group, 0x0102, &u, &v);
    TEXTURESTATE state = GetNodeTextureState(&app, tree, leaf, group);
    state.Angle = float(covering.Angle);
    // Sizes are metres in the covering and thousandths of that in the tile: 0.6 gives a tile of
    // 600. The covering is taken by reference because a size too small to use is replaced in the
    // room itself.
    const auto size = [](long double &metres, float &tile) {
        if (metres > 0.00001L) tile = float(metres * 1000);
        else metres = 1;
    };
    size(covering.SizeU, state.TileSizeU);
    size(covering.SizeV, state.TileSizeV);
    state.OffsetU = float(covering.MoveU * 100);
    state.OffsetV = float(covering.MoveV * 100);
    state.SpareFlag = covering.IsStretch ? 1 : 0;
    SetNodeTextureState(&app, tree, leaf, group, state);
}

// The mesh and the group must be valid; nothing is checked here. The values are set, not
// multiplied, so a second call does not make the group any fainter.
void MakeTranslucent(_COMPLEXMESH *mesh, int group)
{
    MeshMaterialData &m = mesh->GetMesh()->GetMaterial(uint32_t(group));
    m.Transparence = 0.5f;
    for (D3DCOLORVALUE *c : {&m.Material.diffuse, &m.Material.ambient, &m.Material.specular, &m.Material.emissive})
        c->a = 0.5f;
}

// The walls' object's leaves in depth-first order (a leaf node alone is leaf 0).
std::vector<CFurnitureNode *> Leaves(CFurnitureNode *node)
{
    // A null node gives an empty list, so callers can loop without a test. The order matters too:
    // SaveModelState and RestoreModelState pair their entries by position in it.
    std::vector<CFurnitureNode *> out;
    if (!node) return out;
    if (node->IsChild()) return {node};
    for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) out.push_back(it.GetNode());
    return out;
}

// A texture direction through the linear part of the matrix, normalised (a zero one stays zero).
D3DVECTOR TurnDirection(const D3DVECTOR &d, const D3DMATRIX &m)
{
    // The matrix's translation row is left out, since a direction has no position. Scaling is
    // undone by the normalising: (1, 0, 0) through a doubling matrix becomes (2, 0, 0) and then
    // (1, 0, 0) again.
    D3DVECTOR r{d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
                d.x * m._13 + d.y * m._23 + d.z * m._33};
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (length > 0) r.x /= length, r.y /= length, r.z /= length;
    return r;
}

// The opening's model node goes; what the user gave it is kept for the node built next.
void DeleteOpeningModel(CHole2D &o, CFurnitureTree *tree)
{
    // Saving reads the node's meshes, so it must precede the deletion. With no node the call is
    // skipped, which keeps an earlier saved state: SaveModelState would begin by clearing it.
    if (CFurnitureNode *node = FindNode(tree, int32_t(o.NodeKey))) SaveModelState(o, node);
    int32_t key = int32_t(o.NodeKey);
    DeleteByKey(tree, key);
    o.NodeKey = 0;
}

void InsertOpeningModels(CWallList &list, CFurnitureTree *tree)
{
    for (auto &o : list.openings) {
        // Deleting first keeps a repeated run from leaving two models for one opening. It also
        // zeroes NodeKey, which stays 0 for an opening without a placed model.
        DeleteOpeningModel(*o, tree);
        if (o->PlacedModel) o->NodeKey = uint32_t(InsertPlanObject(list, tree, *o->PlacedModel));
        if (CFurnitureNode *node = FindNode(tree, int32_t(o->NodeKey))) RestoreModelState(*o, node);
    }
}
}

void SaveModelState(CHole2D &o, CFurnitureNode *node)
{
    o.SavedMaterials.clear();
    o.SavedTexStates.clear();
    // Texture axes are saved in the opening's own frame: back through the inverse transform here,
    // forward through the transform of the day in RestoreModelState. A texture thus turns with its
    // opening when the wall is turned between the two. If the matrix has no inverse, the axes are
    // saved as they are.
    D3DMATRIX back;
    if (InvertMatrix(back, o.GetTransform()) != S_OK) back = IdentityMatrix();
    for (CFurnitureNode *leaf : Leaves(node)) {
        _COMPLEXMESH *mesh = LeafMesh(leaf);
        if (!mesh || !mesh->GetMesh()) continue;
        for (int g = 0; g < mesh->MaterialCount(); ++g) {
            // The group's faces belong to the model, not to what the user chose.
            MeshMaterialData &m = o.SavedMaterials.emplace_back(mesh->GetMesh()->GetMaterial(uint32_t(g)));
            m.Indices.reset(), m.SavedIndices.reset();
            m.IndexCount = m.SavedIndexCount = 0;
            TEXTURESTATE t = mesh->TextureState(g);
            t.AxisU = TurnDirection(t.AxisU, back);
            t.AxisV = TurnDirection(t.AxisV, back);
            o.SavedTexStates.push_back(t);
        }
    }
}

void RestoreModelState(const CHole2D &o, CFurnitureNode *node)
{
    const D3DMATRIX forth = o.GetTransform();
    // The index runs on across leaves: with leaves of two and three groups, the first takes
    // entries 0 and 1, the second 2 to 4. Leaves without a mesh are skipped here just as in
    // saving, or the count would slip. Groups beyond the saved ones keep the model's own material.
    std::size_t next = 0;
    for (CFurnitureNode *leaf : Leaves(node)) {
        _COMPLEXMESH *mesh = LeafMesh(leaf);
        if (!mesh || !mesh->GetMesh()) continue;
        CMyD3DApp *app = mesh->App;
        for (int g = 0; g < mesh->MaterialCount() && next < o.SavedMaterials.size(); ++g, ++next) {
            MeshMaterialData &m = mesh->GetMesh()->GetMaterial(uint32_t(g));
            const MeshMaterialData &saved = o.SavedMaterials[next];
            if (app && !m.TextureName.isEmpty()) TextureManager::ReleaseTexture(m.TextureName, app);
            // The fields are copied one by one because the saved record has no indices; assigning
            // it whole would take the new mesh's faces from this group.
            m.Material = saved.Material;
            std::copy(std::begin(saved.Absorption), std::end(saved.Absorption), std::begin(m.Absorption));
            m.TextureName = saved.TextureName;
            m.Transparence = saved.Transparence, m.Mirrored = saved.Mirrored, m.Glossiness = saved.Glossiness;
            m.SpecLevel = saved.SpecLevel, m.IorBase = saved.IorBase, m.Name = saved.Name, m.WrapFlags = saved.WrapFlags;
            if (app && !m.TextureName.isEmpty()) {
                TextureManager::CreateTexture(m.TextureName, app);
                TextureManager::RestoreTexture(m.TextureName, app);
            }
            // If there are fewer texture states than materials, the remaining groups keep their
            // own mapping.
            if (next < o.SavedTexStates.size()) {
                TEXTURESTATE t = o.SavedTexStates[next];
                t.AxisU = TurnDirection(t.AxisU, forth);
                t.AxisV = TurnDirection(t.AxisV, forth);
                mesh->TextureState(g) = t;
            }
        }
    }
}

void RemoveWallObjects(CWallList &list, CFurnitureTree *tree)
{
    // The two lists are parallel, one leaf key for each record, and are emptied together, as their
    // keys name leaves of the walls' node deleted next.
    list.wallMaterials.clear();
    list.wallPartLeaves.clear();
    DeleteByKey(tree, list.wallsNodeKey);
    DeleteByKey(tree, list.extraNodeKey);
    for (auto &room : list.rooms) {
        int32_t key = int32_t(room->nodeKey);
        DeleteByKey(tree, key);
        room->nodeKey = 0;
    }
}

void WallsBuild3D(CWallList &list, CFurnitureTree *tree)
{
    // Opening models go with their cut-outs: fitting the openings again makes them afresh.
    for (auto &o : list.openings) DeleteOpeningModel(*o, tree);
    // The order counts: AttachOpeningFloors asks the refreshed openings for their threshold faces
    // and hands them to the rooms before BuildFloors makes the rooms' objects.
    list.RefreshOpenings();
    list.AttachOpeningFloors();
    RemoveWallObjects(list, tree);
    // With 3D off the work ends after the removal, so the old nodes are gone and no new ones
    // appear.
    if (!list.show3D) return;
    BuildFloors(list, tree);
    InsertOpeningModels(list, tree);
    // This must stay after RemoveWallObjects, which empties wallMaterials: the matching below
    // needs records that belong to this object's parts.
    auto object = list.BuildWallsObject();
    if (!object || !tree) return;
    CMyD3DApp *app = dynamic_cast<CMyD3DApp *>(tree->Engine());
    list.wallsNodeKey = InsertPlanObject(list, tree, *object);
    CFurnitureNode *node = FindNode(tree, list.wallsNodeKey);
    if (!node) return;
    // Black is the colour of the walls' outline drawing.
    const std::vector<CFurnitureNode *> leaves = Leaves(node);
    for (CFurnitureNode *leaf : leaves)
        if (_COMPLEXMESH *mesh = LeafMesh(leaf); mesh && app) app->SetMeshColour(mesh, 0, 0, 0);
    // Record i describes part i; a leaf holds a copy of its part (the grouping may have put the
    // leaves in another order), so each leaf is matched to its wall part by that part's vertices.
    std::multimap<std::pair<std::size_t, float>, std::size_t> parts;
    // The key is the vertex count with x + z of the first vertex, a quick filter only. Parts of 6
    // vertices starting at (1, 0, 2) and (2, 0, 1) both get (6, 3), hence the multimap and the
    // full comparison afterwards.
    for (std::size_t i = 0; i < object->parts.size(); ++i) {
        const Obj &part = object->parts[i];
        if (!part.vertices.empty()) parts.insert({{part.vertices.size(), part.vertices[0].x + part.vertices[0].z}, i});
    }
    // Exact equality is enough, since a leaf's coordinates are copies and not computed anew.
    auto sameVertices = [](const Obj &a, const Obj &b) {
        return a.vertices.size() == b.vertices.size() &&
               std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), [](const ObjVertex &p, const ObjVertex &q) {
                   return p.x == q.x && p.y == q.y && p.z == q.z;
               });
    };
    // A 0 remains for a part that no leaf matches.
    list.wallPartLeaves.assign(list.wallMaterials.size(), 0);
    for (CFurnitureNode *leaf : leaves) {
        CFurnitureBrush *brush = leaf->GetData();
        if (!brush || !brush->pData || brush->pData->parts.empty() || brush->pData->parts[0].vertices.empty()) continue;
        const Obj &own = brush->pData->parts[0];
        const auto range = parts.equal_range({own.vertices.size(), own.vertices[0].x + own.vertices[0].z});
        for (auto it = range.first; it != range.second; ++it) {
            if (!sameVertices(own, object->parts[it->second])) continue;
            WallsWithMaterialsStr &r = list.wallMaterials[it->second];
            list.wallPartLeaves[it->second] = leaf->GetKey();
            // The coordinates come first because this call resets the tile sizes to 1, and
            // ApplyPartMaterial then scales them by the covering's sizes.
            LoadPartTexCoords(list, LeafMesh(leaf), r.wall, r.edge, r.part);
            ApplyPartMaterial(list, leaf, r.material, r.wall, r.edge, r.part);
            // A matched part leaves the map, so that two identical parts get a leaf each instead
            // of both leaves going to the first. The iterator is dead after this, so the loop must
            // end here.
            parts.erase(it);
            break;
        }
    }
    node->GetAbout()->m_Product.name = QStringLiteral("\rWalls");
}

void BuildFloors(CWallList &list, CFurnitureTree *tree)
{
    // The rooms' selection marks are noted and put back at the end, so that nothing the insertions
    // do to them lasts. This relies on the rooms keeping their number and order meanwhile.
    std::vector<bool> selected;
    for (auto &room : list.rooms) selected.push_back(room->selected);
    CMyD3DApp *app = tree ? dynamic_cast<CMyD3DApp *>(tree->Engine()) : nullptr;
    for (int i = 0; i < int(list.rooms.size()); ++i) {
        CFloor &room = *list.rooms[std::size_t(i)];
        // The key is dropped without deleting its node, so the old floors must already be removed,
        // as WallsBuild3D does; otherwise they would stay in the tree with nothing pointing to
        // them. A room that yields no object keeps 0.
        room.nodeKey = 0;
        auto object = list.BuildRoomFloorObject(i);
        if (!object) continue;
        room.nodeKey = uint32_t(InsertPlanObject(list, tree, *object));
        if (CFurnitureNode *node = FindNode(tree, int32_t(room.nodeKey)))
            for (CFurnitureNode *leaf : Leaves(node)) {
                _COMPLEXMESH *mesh = LeafMesh(leaf);
                // Group 0 is the floor and group 1 the ceiling, here as in RemoveFloors.
                ApplyElem(app, mesh, 0, room.floorElem);
                ApplyElem(app, mesh, 1, room.ceilElem);
                if (!app) continue;
                LayFloorTexture(*app, *tree, leaf, 0, room.floorMaterial);
                LayFloorTexture(*app, *tree, leaf, 1, room.ceilMaterial);
            }
    }
    for (std::size_t i = 0; i < selected.size(); ++i) list.rooms[i]->selected = selected[i];
}

// With save set, the material names now on the meshes go back into the rooms' coverings before the
// nodes vanish. RebuildRooms asks for this before it matches rooms, so a room that is kept carries
// the names on. An empty name leaves the covering's own in place.
void RemoveFloors(CWallList &list, CFurnitureTree *tree, bool save)
{
    for (auto &room : list.rooms) {
        CFurnitureNode *node = FindNode(tree, int32_t(room->nodeKey));
        if (save && node)
            for (CFurnitureNode *leaf : Leaves(node))
                if (_COMPLEXMESH *mesh = LeafMesh(leaf); mesh && mesh->GetMesh() && mesh->MaterialCount() >= 2) {
                    if (!mesh->GetMesh()->Materials[0].Name.isEmpty()) room->floorMaterial.Name = mesh->GetMesh()->Materials[0].Name;
                    if (!mesh->GetMesh()->Materials[1].Name.isEmpty()) room->ceilMaterial.Name = mesh->GetMesh()->Materials[1].Name;
                }
        RemovePlanNode(tree, node);
        room->nodeKey = 0;
    }
}

void LoadPartTexCoords(const CWallList &list, _COMPLEXMESH *mesh, int w, int e, int p)
{
    if (!list.Valid(w) || e < 0 || e > 3 || !mesh || !mesh->GetMesh() || mesh->GetMesh()->Materials.empty()) return;
    for (int g = 0; g < mesh->MaterialCount(); ++g) {
        // Starting again from 1 keeps repeated calls from piling up: ApplyPartMaterial divides the
        // tile size, and would otherwise divide the result of the last call.
        TEXTURESTATE &state = mesh->TextureState(g);
        state.TileSizeU = state.TileSizeV = 1;
    }
    const std::vector<FPOINT> &uv = list.GetWall(w)->rect.GetEdge(e).GetPartTexCoords(p);
    std::vector<D3DVERTEX> &vertices = mesh->GetMesh()->Vertices;
    // The shorter list sets the limit: 4 coordinates for 6 vertices fill the first 4 and leave the
    // last 2 unchanged.
    const std::size_t n = std::min(uv.size(), vertices.size());
    for (std::size_t k = 0; k < n; ++k) vertices[k].tu = uv[k].x, vertices[k].tv = uv[k].y;
    // The vertices were written directly, so the mesh has to be told of the change.
    mesh->GetMesh()->MarkChanged();
}

void ApplyPartMaterial(const CWallList &list, CFurnitureNode *leaf, const WallMaterial &material, int w, int e, int p)
{
    _COMPLEXMESH *mesh = LeafMesh(leaf);
    if (!mesh || !mesh->GetMesh()) return;
    // A cap (wall -1) keeps its material; it goes translucent with the sides.
    if (!list.Valid(w) || e < 0 || e > 3) {
        if (w == -1 && list.transparentWalls)
            for (int g = 0; g < mesh->MaterialCount(); ++g) MakeTranslucent(mesh, g);
        return;
    }
    CMyD3DApp *app = mesh->App;
    const CHatchLine &edge = list.GetWall(w)->rect.GetEdge(e);
    // A part without a texture of its own gets the default wall material, which also replaces one
    // it had before.
    const ElemMat elem = edge.HasPartTexture(p) ? edge.GetPartElemMat(p) : DefaultWallElem();
    for (int g = 0; g < mesh->MaterialCount(); ++g) {
        ApplyElem(app, mesh, g, elem);
        // A stretched covering keeps the coordinates from LoadPartTexCoords as they are, with no
        // scale, shift or turn.
        if (!material.IsStretch && app) {
            const float offset = float(list.ChainOffset(w, e, p) + material.MoveV);
            const TEXTURESTATE state = app->MapTexture(mesh, g);
            // Dividing makes a smaller size give a larger factor: a tile size of 1 with a size of
            // 0.5 becomes 2. A size of 0 or below counts as 1, which avoids a division by zero.
            auto divisor = [](long double v) { return v <= 0.0001L ? 1.0f : float(v); };
            app->ScaleTexture(mesh, g, state.TileSizeU / divisor(material.SizeU), state.TileSizeV / divisor(material.SizeV));
            app->MoveTexture(mesh, g, offset, float(material.MoveU));
            // The covering's angle is in degrees and is turned into radians here, 90 becoming
            // about 1.571; LayFloorTexture passes the same kind of angle on unconverted.
            app->RotateTexture(mesh, g, float(material.Angle * M_PI / 180));
        }
        // This has to follow ApplyElem, which sets alpha and transparence from the material and
        // would make the wall solid again.
        if (list.transparentWalls) MakeTranslucent(mesh, g);
    }
}

void ApplyPartMaterialTo3D(CWallList &list, CFurnitureTree *tree, int w, int e, int p)
{
    CFurnitureNode *node = FindNode(tree, list.wallsNodeKey);
    if (!node || !list.Valid(w)) return;
    const std::vector<CFurnitureNode *> leaves = Leaves(node);
    // The search does not stop at the first hit, so every record of this wall, edge and part is
    // brought up to date. Nothing is rebuilt: the walls' node and its leaves stay.
    for (std::size_t i = 0; i < list.wallMaterials.size() && i < list.wallPartLeaves.size(); ++i) {
        WallsWithMaterialsStr &r = list.wallMaterials[i];
        if (r.wall != w || r.edge != e || r.part != p) continue;
        const auto leaf = std::find_if(leaves.begin(), leaves.end(),
                                       [&](CFurnitureNode *n) { return n->GetKey() == list.wallPartLeaves[i]; });
        if (leaf == leaves.end()) continue;
        // The stored record is renewed from the plan as well, so it agrees with what the leaf
        // shows.
        r.material = list.GetWall(w)->rect.GetPartMaterial(e, p);
        LoadPartTexCoords(list, LeafMesh(*leaf), w, e, p);
        ApplyPartMaterial(list, *leaf, r.material, w, e, p);
    }
}

// Meshes are compared by address alone; the mesh asked about is not read.
bool NodeHasMesh(CFurnitureNode *node, const ISceneMesh *mesh)
{
    if (!node || !mesh) return false;
    for (CFurnitureNode *leaf : Leaves(node)) {
        CFurnitureBrush *brush = leaf->GetData();
        if (brush && brush->m_pMesh == mesh) return true;
    }
    return false;
}

bool IsWallMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh)
{
    return NodeHasMesh(FindNode(tree, list.wallsNodeKey), mesh);
}

bool IsFloorMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh)
{
    for (const auto &room : list.rooms)
        if (NodeHasMesh(FindNode(tree, int32_t(room->nodeKey)), mesh)) return true;
    return false;
}

bool OwnsMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh)
{
    if (IsWallMesh(list, tree, mesh) || IsFloorMesh(list, tree, mesh)) return true;
    for (const auto &o : list.openings) {
        CFurnitureNode *node = FindNode(tree, int32_t(o->NodeKey));
        for (CFurnitureNode *up = node; up;) {
            // An opening's model may have been put into a group, so the search climbs to the
            // top-level node and then covers that whole group. The climb ends when a node is its
            // own top or has none.
            CFurnitureNode *top = tree->GetTopLevelNode(up);
            if (!top || top == up) break;
            node = up = top;
        }
        if (NodeHasMesh(node, mesh)) return true;
    }
    return false;
}

// The callbacks hold the list by reference and the tree by pointer, so both must outlive them. The
// services are set even for a null tree, which the build functions accept; only the notices need a
// real one.
std::vector<Events::TLink> ConnectWallScene(CWallList &list, CFurnitureTree *tree)
{
    if (WallServices *s = list.GetApp()) {
        s->Build3D = [&list, tree] { WallsBuild3D(list, tree); };
        s->BuildFloors = [&list, tree] { BuildFloors(list, tree); };
        s->RemoveFloors = [&list, tree](bool save) { RemoveFloors(list, tree, save); };
    }
    std::vector<Events::TLink> links;
    if (!tree) return links;
    TSceneNotices &notices = tree->Notices();
    links.push_back(notices.OtherLayerSelected.SubscribeStopping([&list](CFurnitureTree &) {
        for (int i = 0; i < list.GetWallCount(); ++i)
            if (list.IsWallSelected(i)) return true;
        for (const auto &r : list.rooms)
            if (r->selected) return true;
        return false;
    }));
    // This is the subscription that InsertPlanObject silences by locking the notice during an
    // insertion.
    links.push_back(notices.OtherLayersDeselect.Subscribe([&list](CFurnitureTree &) { list.ClearAllSelections(); }));
    links.push_back(notices.GuideCornersWanted.Subscribe(
        [&list](CFurnitureTree &, std::vector<std::pair<float, float>> &corners) {
            // The corners are appended, since the list may already hold those of others.
            const auto mine = list.CollectScreenCorners();
            corners.insert(corners.end(), mine.begin(), mine.end());
        }));
    return links;
}
