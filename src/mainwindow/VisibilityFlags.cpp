/*
 * Saves and restores the three display flags of scene meshes, with a node key tying each record to
 * its mesh. Size and Write both build their list through Records, so the size announced matches
 * the bytes written as long as tree and scene do not change between the calls. Read goes the other
 * way: it checks the count, indexes the tree once, then translates each stored key and sets the
 * flags of the mesh found.
 */
#include "mainwindow/VisibilityFlags.h"

#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace VisibilityFlags {

using InfoFurniture::TMemoryCursor;

namespace {
template <class T> void PutValue(TMemoryCursor &cursor, T value) { cursor.Put(&value, sizeof value); }

struct TRecord {
    int32_t Key;
    const CD3DMesh *Mesh;
};

// The records in the order of the application's scene meshes.
std::vector<TRecord> Records(const CMyD3DApp &app, CFurnitureTree &tree)
{
    std::unordered_map<const ISceneMesh *, CFurnitureNode *> owner;
    // emplace keeps the first leaf met when several brushes share a mesh, so a shared mesh is
    // saved under that leaf's key.
    for (CFurnitureIterator it(tree.GetFirst()); !it.Done(); it.Next())
        if (CFurnitureBrush *brush = it.GetBrush(); brush && brush->m_pMesh) owner.emplace(brush->m_pMesh, it.GetNode());
    std::vector<TRecord> records;
    for (const _COMPLEXMESH *entry : app.SceneMeshes) {
        if (!entry || entry->IsFlag8 || !entry->MeshMaterials()) continue;
        const auto found = owner.find(entry);
        if (found == owner.end()) continue;
        const _COMPLEXMESH *own = MeshOf(app, found->second);
        // The listed entry supplies the flags when MeshOf finds nothing or the mesh it finds has
        // no materials.
        records.push_back({found->second->GetKey(), own && own->MeshMaterials() ? own->MeshMaterials() : entry->MeshMaterials()});
    }
    return records;
}

// Every node by its key, in the order the tree's own key search meets them: the first one met
// wins. One sorted array: no heap block per node.
class TKeyIndex {
public:
    explicit TKeyIndex(CFurnitureNode *first)
    {
        Add(first);
        // Stable: of nodes sharing a key, the one met first stays first.
        std::stable_sort(FNodes.begin(), FNodes.end(), [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });
    }
    CFurnitureNode *Find(int32_t key) const
    {
        // The lower bound lands on the first of several equal keys, which after the stable sort is
        // the node met first.
        const auto it = std::lower_bound(FNodes.begin(), FNodes.end(), key,
                                         [](const TEntry &e, int32_t k) { return e.Key < k; });
        return it != FNodes.end() && it->Key == key ? it->Node : nullptr;
    }

private:
    struct TEntry {
        int32_t Key;
        CFurnitureNode *Node;
    };
    void Add(CFurnitureNode *first)
    {
        // Siblings by loop, children by recursion: a node comes before its children and these
        // before its next sibling, and the stack grows with the depth of the tree, not with its
        // length.
        for (CFurnitureNode *node = first; node; node = node->GetNext()) {
            FNodes.push_back({node->GetKey(), node});
            if (!node->IsChild()) Add(node->GetChild());
        }
    }
    std::vector<TEntry> FNodes;
};
}

_COMPLEXMESH *MeshOf(const CMyD3DApp &app, CFurnitureNode *node)
{
    if (!node) return nullptr;
    CFurnitureBrush *brush = node->GetData();
    if (!brush || !brush->m_pMesh || !app.IsSceneMesh(brush->m_pMesh)) return nullptr;
    return AsComplexMesh(brush->m_pMesh);
}

// Three records take 4 + 48 = 52 bytes; the 16 has to change with the fields Write puts out.
uint32_t Size(const CMyD3DApp &app, CFurnitureTree &tree) { return 4 + 16 * uint32_t(Records(app, tree).size()); }

void Write(const CMyD3DApp &app, CFurnitureTree &tree, TMemoryCursor &cursor)
{
    const std::vector<TRecord> records = Records(app, tree);
    PutValue(cursor, int32_t(records.size()));
    for (const TRecord &r : records) {
        PutValue(cursor, r.Key);
        PutValue(cursor, int32_t(r.Mesh->Visible));
        PutValue(cursor, int32_t(r.Mesh->CastsShadows));
        PutValue(cursor, int32_t(r.Mesh->ReceivesShadows));
    }
}

int32_t Read(const CMyD3DApp &app, CFurnitureTree &tree, TMemoryCursor &cursor)
{
    const int32_t count = cursor.Take<int32_t>();
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass.
    if (count < 0 || uint64_t(count) * 16 > cursor.Remaining())
        throw NkDamagedData(QStringLiteral("VISIBLE: %1 records do not fit the payload").arg(count));
    // One walk of the tree instead of one per record.
    const TKeyIndex byKey(tree.GetFirst());
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t stored = cursor.Take<uint32_t>();
        // Braced initialisers run left to right, so the three reads follow the order of Write. The
        // whole record is consumed before the lookup, so skipping it leaves the cursor at the next
        // one.
        const int32_t flags[3] = {cursor.Take<int32_t>(), cursor.Take<int32_t>(), cursor.Take<int32_t>()};
        _COMPLEXMESH *entry = MeshOf(app, byKey.Find(int32_t(tree.TranslateKey(stored))));
        if (!entry || !entry->MeshMaterials()) continue;
        entry->MeshMaterials()->Visible = flags[0] != 0;
        entry->MeshMaterials()->CastsShadows = flags[1] != 0;
        entry->MeshMaterials()->ReceivesShadows = flags[2] != 0;
    }
    return count;
}

}
