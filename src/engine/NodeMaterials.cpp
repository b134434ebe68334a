/*
 * Walks from a scene tree node down to its leaves and works on the engine mesh attached to each
 * leaf's brush. A leaf without one is passed over, except that texture states then use the tree's
 * own store if the tree reports no engine meshes. Reading converts engine units to user units and
 * writing converts them back, so both sets of factors must stay inverse.
 */
#include "engine/NodeMaterials.h"

#include "engine/TextureManager.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <cmath>

namespace {
// A null leaf and a missing brush both end in a null result, so callers need one test.
_COMPLEXMESH *EntryOf(CFurnitureNode *leaf)
{
    CFurnitureBrush *data = leaf ? leaf->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}

// Follows first children only: a group without children ends the walk at null, even if its sibling
// holds leaves.
CFurnitureNode *FirstLeaf(CFurnitureNode *node)
{
    while (node && !node->IsChild())
        node = node->GetChild();
    return node;
}

// Depth first, in sibling order. The next sibling is read after the callback returns, so the
// callback must not delete or unlink its node.
template <class F> void ForLeaves(CFurnitureNode *node, F f)
{
    if (!node)
        return;
    if (node->IsChild()) {
        f(node);
        return;
    }
    for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext())
        ForLeaves(c, f);
}

void Normalise(D3DVECTOR &v, bool &nonZero)
{
    const float len = Length(v);
    nonZero = len != 0;
    if (nonZero)
        v = (1 / len) * v;
}
}

TEXTURESTATE GetNodeTextureState(CMyD3DApp *app, CFurnitureTree &tree, CFurnitureNode *node, int i)
{
    if (!app)
        return {};
    CFurnitureNode *leaf = FirstLeaf(node);
    _COMPLEXMESH *entry = EntryOf(leaf);
    // SetNodeTextureState stores these states unconverted, so they are returned unconverted too.
    if (!entry) {
        if (leaf && tree.NoEngineMeshes())
            return tree.GetStoredTextState(leaf, i);
        return {};
    }
    TEXTURESTATE s = entry->TextureState(i);
    // Radians become degrees; below, a tile of 0.6 becomes 600 and an offset of 0.25 becomes 25.
    s.Angle = float(s.Angle * 57.29577951308232);
    s.TileSizeU *= 1000;
    s.TileSizeV *= 1000;
    s.OffsetU *= 100;
    s.OffsetV *= 100;
    return s;
}

void SetNodeTextureState(CMyD3DApp *app, CFurnitureTree &tree, CFurnitureNode *node, int i, TEXTURESTATE state)
{
    if (!app || !node)
        return;
    if (!node->IsChild()) {
        for (CFurnitureNode *c = node->GetChild(); c; c = c->GetNext())
            SetNodeTextureState(app, tree, c, i, state);
        return;
    }
    _COMPLEXMESH *entry = EntryOf(node);
    if (!entry) {
        if (tree.NoEngineMeshes())
            tree.SetStoredTextState(node, i, state);
        return;
    }
    if (i < 0 || size_t(i) >= entry->GetMesh()->Materials.size())
        return;
    // w holds engine units except for Angle, which stays in degrees until the RotateTexture call.
    TEXTURESTATE w = state;
    w.TileSizeU *= 0.001f;
    w.TileSizeV *= 0.001f;
    w.OffsetU *= 0.01f;
    w.OffsetV *= 0.01f;
    bool hasU, hasV;
    Normalise(state.AxisU, hasU);
    Normalise(state.AxisV, hasV);
    app->SetTextureMappingAxes(entry, i, state.MappingWord, hasU ? &state.AxisU : nullptr,
                               hasV ? &state.AxisV : nullptr);
    // t supplies the tile size that scaling starts from. With SpareFlag set, w replaces it, so
    // both factors become 1.
    TEXTURESTATE t = app->MapTexture(entry, i);
    if (state.SpareFlag)
        t = w;
    app->SetTextureStateFlag(entry, i, state.SpareFlag);
    // A tile size of 0 would scale by infinity: such a state keeps the natural size.
    const float fu = w.TileSizeU != 0 ? t.TileSizeU / w.TileSizeU : 1;
    const float fv = w.TileSizeV != 0 ? t.TileSizeV / w.TileSizeV : 1;
    // If the fresh tile is 0.5 and the caller asked for 250, w holds 0.25 and the factor is 2.
    app->ScaleTexture(entry, i, fu, fv);
    app->RotateTexture(entry, i, w.Angle * 3.14159265f / 180);
    app->MoveTexture(entry, i, w.OffsetU, w.OffsetV);
}

void ApplyNodeCatalogueMaterials(CMyD3DApp &app, CFurnitureNode *node, bool decorLookup)
{
    ForLeaves(node, [&](CFurnitureNode *leaf) {
        if (_COMPLEXMESH *entry = EntryOf(leaf))
            app.ApplyCatalogueMaterials(entry->GetMesh(), decorLookup, -1);
    });
}

void ApplyNodeCatalogueLookups(CMyD3DApp &app, CFurnitureNode *node)
{
    // The first pass covers the whole subtree before the second begins, so the second prevails
    // where both set the same value.
    ApplyNodeCatalogueMaterials(app, node, true);
    ApplyNodeCatalogueMaterials(app, node, false);
}

void RefreshNodeFromSceneMaterials(CMyD3DApp &app, CFurnitureNode *node)
{
    ForLeaves(node, [&](CFurnitureNode *leaf) {
        // Materials only: a mesh whose geometry waits for its first use keeps waiting.
        if (_COMPLEXMESH *entry = EntryOf(leaf))
            app.RefreshFromSceneMaterials(entry->MeshMaterials());
    });
}

void ReplaceMaterial(CMyD3DApp &app, CFurnitureNode *leaf, const MeshMaterialData &record)
{
    _COMPLEXMESH *entry = EntryOf(leaf);
    if (!entry)
        return;
    CD3DMesh &mesh = *entry->GetMesh();
    for (size_t i = 0; i < mesh.Materials.size(); ++i) {
        MeshMaterialData &m = mesh.Materials[i];
        if (m.Name != record.Name)
            continue;
        // The release must come before TextureName is overwritten below, while the old name is
        // still known.
        if (!m.TextureName.isEmpty())
            TextureManager::ReleaseTexture(m.TextureName, &app);
        m.Material = record.Material;
        std::copy(std::begin(record.Absorption), std::end(record.Absorption), m.Absorption);
        if (CFurnitureBrush *data = leaf->GetData(); data && !data->pData->parts.empty()) {
            Obj &part = data->pData->parts[0];
            // Pads with default entries until index i exists: with one entry and i at 3, three are
            // added.
            while (part.materials.Count() <= int(i))
                part.materials.Add(fmat());
            part.materials[int(i)].textureName = record.TextureName;
        }
        m.TextureName = record.TextureName;
        if (!m.TextureName.isEmpty() && Succeeded(TextureManager::CreateTexture(m.TextureName, &app)))
            TextureManager::RestoreTexture(m.TextureName, &app);
        m.Transparence = record.Transparence;
        // Set after Material was copied whole, so this alpha replaces the record's own: a
        // transparence of 0.3 gives 0.7.
        const float alpha = 1 - record.Transparence;
        m.Material.diffuse.a = m.Material.ambient.a = m.Material.specular.a = m.Material.emissive.a = alpha;
        m.Mirrored = record.Mirrored;
        m.Glossiness = record.Glossiness;
        m.SpecLevel = record.SpecLevel;
        m.IorBase = record.IorBase;
    }
}

void ReplaceMaterialDeep(CMyD3DApp &app, CFurnitureNode *node, const MeshMaterialData &record)
{
    ForLeaves(node, [&](CFurnitureNode *leaf) { ReplaceMaterial(app, leaf, record); });
}

bool IsSceneMaterial(const QString &name)
{
    for (const ElemMat &e : ProjectMaterials())
        if (e.name == name)
            return true;
    return false;
}

void UpdateSceneMaterial(const ElemMat &element)
{
    for (ElemMat &e : ProjectMaterials())
        if (e.name == element.name)
            e = element;
}
