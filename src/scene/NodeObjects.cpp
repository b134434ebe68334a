/*
 * Gathers the leaves of scene nodes into one object and keeps small placement services for a tree.
 * CollectLeaves flattens the nodes depth-first, and GetNodesObject turns the visible leaves into
 * parts once SyncMaterialTable has brought each leaf's material table in line with its engine
 * mesh. GetNodeObject and CollectObjects run the same gathering for one node and for the top level
 * of a tree. The drawing exclusions are node pointers held in the tree, and the matrix functions
 * leave the placing itself to the tree's ApplyMatrix.
 */
#include "scene/NodeObjects.h"

#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <limits>

namespace {
// Names equal when only the case of the Latin letters A..Z differs (as the material tables
// of the 3DS files compare them); other letters must match exactly.
bool SameNameLatinCase(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') ? char16_t(u - u'a' + u'A') : u;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool Visible(const CFurnitureTree &tree, CFurnitureNode *node)
{
    return tree.IsNodeShown(node);
}

// The comparison is exact and needs all three axes, so a node with one extreme coordinate still
// counts as placed. A group is searched down to its leaves.
bool HasUndefinedPosition(CFurnitureNode *node)
{
    constexpr float undefined = -std::numeric_limits<float>::max();
    if (node->HasAbout()) {
        const D3DVECTOR &p = node->GetAbout()->m_vPosition;
        if (p.x == undefined && p.y == undefined && p.z == undefined) return true;
    }
    if (node->IsChild()) return false;
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
        if (HasUndefinedPosition(child)) return true;
    return false;
}
}

// Rebuilds the table from the groups of the first part, taking names from the mesh and colours
// from the old table. Without a mesh or a part the table stays as it is.
void CFurnitureBrush::SyncMaterialTable()
{
    if (!m_pMesh || pData->parts.empty()) return;
    // Moved aside first, because the colours are looked up here by name after the table is
    // emptied.
    const std::vector<MaterialStruct> old = std::move(pData->materials);
    pData->materials.clear();
    Obj &part = pData->parts.front();
    // The part and the mesh may differ in group count; groups beyond the mesh's keep the names
    // they have.
    const int named = std::min(part.MaterialCount(), m_pMesh->MaterialCount());
    for (int i = 0; i < named; ++i) {
        fmat &group = part.materials[i];
        group.name = m_pMesh->GroupName(i);
        group.textureName = m_pMesh->GroupTextureName(i);
    }
    // Makes one entry per group in group order, so two groups with one name give two entries. A
    // name the old table lacks keeps the default colours.
    for (int i = 0; i < part.MaterialCount(); ++i) {
        MaterialStruct entry;
        entry.name = part.materials[i].name;
        entry.textureName = part.materials[i].textureName;
        // The last entry of the old table with the same name gives the settings.
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            if (it->name == entry.name) {
                entry.colours = it->colours;
                break;
            }
        pData->materials.push_back(std::move(entry));
    }
}

// Appends without clearing, so the leaves of several nodes can be gathered into one list.
void CollectLeaves(CFurnitureNode *node, std::vector<CFurnitureNode *> &leaves)
{
    if (!node) return;
    if (node->IsChild()) {
        leaves.push_back(node);
        return;
    }
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) CollectLeaves(child, leaves);
}

void GetNodesObject(const CFurnitureTree &tree, shkaf &object, CFurnitureNode *const *nodes, int count, bool applyWorld)
{
    object.parts.clear();
    object.materials.clear();
    std::vector<CFurnitureNode *> leaves;
    for (int i = 0; i < count; ++i) CollectLeaves(nodes[i], leaves);
    // Sized for all leaves before any reference to a part is taken, hidden ones included.
    object.parts.resize(leaves.size());
    std::vector<MaterialStruct> merged;
    size_t next = 0;
    for (CFurnitureNode *leaf : leaves) {
        // A hidden leaf does not advance next: from leaves A, hidden B and C the parts are A, C
        // and one default part.
        if (!Visible(tree, leaf)) continue;
        Obj &part = object.parts[next++];
        CFurnitureBrush *content = leaf->GetData();
        // The place is already taken here, so a visible leaf without content leaves a default part
        // among the others.
        if (!content) continue;
        // Must come before the copy below, so that the copied part carries the mesh's current
        // group names.
        content->SyncMaterialTable();
        if (!content->pData->parts.empty()) part = content->pData->parts.front();
        if (applyWorld) part.TransformVertices(leaf->GetAbout()->m_mWorld);
        if (ISceneMesh *mesh = content->m_pMesh) {
            // Limits the loop to the indexes both sides have; vertices beyond the mesh's count
            // keep their stored coordinates.
            const int shared = std::min(part.VertexCount(), mesh->VertexCount());
            for (int k = 0; k < shared; ++k) {
                ObjVertex &v = part.vertices[size_t(k)];
                float u = 0, w = 0;
                mesh->GetVertexUV(k, u, w);
                v.u = u;
                v.v = w;
            }
        }
        for (const MaterialStruct &entry : content->pData->materials) {
            // The first entry met under a name wins, and later leaves with that name add nothing,
            // even if their colours differ.
            const bool known = std::any_of(merged.begin(), merged.end(), [&](const MaterialStruct &m) {
                return SameNameLatinCase(m.name, entry.name);
            });
            if (!known) merged.push_back(entry);
        }
    }
    object.materials = std::move(merged);
}

void GetNodeObject(const CFurnitureTree &tree, shkaf &object, CFurnitureNode *node, bool applyWorld)
{
    GetNodesObject(tree, object, &node, 1, applyWorld);
}

// There are as many parts as leaves, but part i belongs to leaf i only while no hidden leaf comes
// before it.
void CollectObjects(CFurnitureTree &tree, shkaf &object, std::vector<CFurnitureNode *> &leaves, bool selectedOnly)
{
    std::vector<CFurnitureNode *> tops;
    for (int i = 0; i < tree.Count(); ++i)
        if (!selectedOnly || tree.IsSelectedAt(i)) tops.push_back(tree.GetNodeAt(i));
    GetNodesObject(tree, object, tops.data(), int(tops.size()), true);
    leaves.clear();
    for (CFurnitureNode *top : tops) CollectLeaves(top, leaves);
}

void ExcludeFromDrawing(CFurnitureTree &tree, CFurnitureNode *node) { tree.m_NodeArray.Add(node); }

void ClearDrawExcluded(CFurnitureTree &tree) { tree.m_NodeArray.Clear(); }

// Compares pointers with the listed nodes only, so a child of an excluded group is not reported as
// excluded.
bool IsDrawExcluded(CFurnitureTree &tree, const CFurnitureNode *node)
{
    for (int i = 0; i < tree.m_NodeArray.Count(); ++i)
        if (tree.m_NodeArray[i] == node) return true;
    return false;
}

void EnsureWorldMatrix(CFurnitureTree &tree, CFurnitureNode *node)
{
    if (!node || node->GetAbout()->m_bWorldValid) return;
    // A node inside a group gets its world matrix from its top-level node's walk (applying
    // the inner node alone would need its parent's matrix).
    CFurnitureNode *top = tree.GetTopLevelNode(node);
    tree.ApplyMatrix(top ? top : node, nullptr);
    // Later calls return at once because of this flag, so code that moves the node must clear it
    // to have the matrix worked out again.
    node->GetAbout()->m_bWorldValid = 1;
}

void ApplySelectedMatrices(CFurnitureTree &tree)
{
    ISelectionController *controller = tree.Controller();
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;
    for (int i = 0; i < tree.Count(); ++i) {
        if (!tree.IsSelectedAt(i)) continue;
        CFurnitureNode *node = tree.GetNodeAt(i);
        // Selected nodes without the ordinary kind bit are passed over and keep their present
        // matrices.
        if (!(node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary)) continue;
        // Without a common description (selection and controlled set differ) the node keeps
        // its own placement.
        if (common) {
            // The local matrix is handed over on the next line, so it has to be brought up to date
            // first.
            common->UpdateMatrix();
            tree.ApplyMatrix(node, &common->m_mLocal);
        } else {
            tree.ApplyMatrix(node, nullptr);
        }
    }
}

// An empty tree answers true, and the first node with an undefined position ends the search.
bool AllPositionsDefined(CFurnitureTree &tree)
{
    for (CFurnitureNode *node = tree.GetFirst(); node; node = node->GetNext())
        if (HasUndefinedPosition(node)) return false;
    return true;
}
