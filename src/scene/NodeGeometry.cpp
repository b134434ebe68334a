/*
 * Answers geometric questions about scene nodes by walking a group down to its leaves and placing
 * the leaf vertices with each leaf's world matrix. The box functions start from an inside-out box
 * and widen it point by point, and the overlap test compares two such boxes. World matrices are
 * read as they stand, so they must be up to date before a call. The plane record stores vertex
 * indexes and finds the vertices again through the node key when it is read.
 */
#include "scene/NodeGeometry.h"

#include "geometry/Geometry3D.h"
#include "scene/EngineLink.h"
#include "scene/HierarchyTree.h"
#include "scene/ImageText.h"

#include <cmath>

using namespace SceneImage;

namespace {
// Both corners are tested for each point, so the first point added to an inside-out box becomes
// its maximum and its minimum.
void AddPoint(const D3DVECTOR &p, D3DVECTOR &max, D3DVECTOR &min)
{
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
}
// A zero vector gives 0, as if the two were perpendicular; SamePlane relies on this when both
// points coincide.
double Cosine(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
    if (la == 0 || lb == 0) return 0;
    return (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb);
}
}

// Widens the box it is given without resetting it, so several nodes can be gathered into one. A
// leaf counts with its first part only, and a leaf without a mesh is treated as shown.
void AddNodeBounds(CFurnitureNode *node, D3DVECTOR &max, D3DVECTOR &min)
{
    if (!node) return;
    if (!node->IsChild()) {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) AddNodeBounds(child, max, min);
        return;
    }
    CFurnitureBrush *data = node->GetData();
    if (!data || data->pData->parts.empty()) return;
    if (data->m_pMesh && data->m_pMesh->Hidden()) return;
    const D3DMATRIX &world = node->GetAbout()->m_mWorld;
    for (const ObjVertex &v : data->pData->parts.front().vertices) {
        D3DVECTOR p{v.x, v.y, v.z};
        if (TransformPoint(p, p, world) == S_OK) AddPoint(p, max, min);
    }
}

void GetNodeBounds(CFurnitureNode *node, D3DVECTOR &max, D3DVECTOR &min)
{
    max = {-1e10f, -1e10f, -1e10f};
    min = {1e10f, 1e10f, 1e10f};
    AddNodeBounds(node, max, min);
}

void GetTreeBounds(CHierarchyTree *tree, D3DVECTOR &max, D3DVECTOR &min)
{
    max = {-1e10f, -1e10f, -1e10f};
    min = {1e10f, 1e10f, 1e10f};
    if (!tree) return;
    for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) AddNodeBounds(node, max, min);
}

// A positive margin is the depth by which the boxes must overlap on each axis. Spans 0 to 10 and
// 10 to 20 overlap with margin 0, but not with margin 1, since 10 - 1 < 10. At ordinary margins an
// empty box overlaps nothing, because its minimum of 1e10 lies above any real maximum.
bool NodeBoxesOverlap(CFurnitureNode *a, CFurnitureNode *b, double margin)
{
    D3DVECTOR maxA, minA, maxB, minB;
    GetNodeBounds(a, maxA, minA);
    GetNodeBounds(b, maxB, minB);
    const float lo[2][3] = {{minA.x, minA.y, minA.z}, {minB.x, minB.y, minB.z}};
    const float hi[2][3] = {{maxA.x, maxA.y, maxA.z}, {maxB.x, maxB.y, maxB.z}};
    for (int k = 0; k < 3; ++k)
        if (lo[0][k] + margin > hi[1][k] || hi[0][k] - margin < lo[1][k]) return false;
    return true;
}

// Equal keys answer true before the tree is looked at, even when no node has that key.
bool IsKeyInSubtree(CHierarchyTree *tree, int32_t key, int32_t rootKey)
{
    if (key == rootKey) return true;
    CFurnitureNode *root = tree ? tree->FindNodeByKey(rootKey) : nullptr;
    if (!root || root->IsChild()) return false;
    for (CFurnitureNode *child = root->GetChild(); child; child = child->GetNext())
        if (IsKeyInSubtree(tree, key, child->GetKey())) return true;
    return false;
}

// Unlike the bounds, this tries every part of a leaf and does not ask whether its mesh is hidden.
bool RayHitsNode(const D3DVECTOR &o, const D3DVECTOR &d, CFurnitureNode *node)
{
    if (!node) return false;
    if (!node->IsChild()) {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
            if (RayHitsNode(o, d, child)) return true;
        return false;
    }
    CFurnitureBrush *data = node->GetData();
    if (!data || !data->pData || !node->HasAbout()) return false;
    const D3DMATRIX &world = node->GetAbout()->m_mWorld;
    for (const Obj &part : data->pData->parts) {
        const auto count = part.vertices.size();
        const auto corner = [&](int32_t i, D3DVECTOR &p) {
            if (i < 0 || size_t(i) >= count) return false;
            const ObjVertex &v = part.vertices[size_t(i)];
            return TransformPoint(p, {v.x, v.y, v.z}, world) == S_OK;
        };
        for (const ObjFace &f : part.faces) {
            D3DVECTOR a, b, c;
            float t;
            // The stored faces turn the other way than the test's front side.
            if (corner(f.a, a) && corner(f.b, b) && corner(f.c, c) && RayHitsTriangle3(o, d, a, c, b, t)) return true;
        }
    }
    return false;
}

// Takes 56 bytes plus 4 per vertex, 68 for three, which StreamSize must match. The pointers are
// left out, since they mean nothing in another run.
void pNodePlaneVertex::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    for (const D3DVECTOR *v : {&normal, &point, &axisU, &axisV}) cursor.Put(v, 12);
    Put(cursor, nodeKey);
    Put<int32_t>(cursor, static_cast<int32_t>(vertices.size()));
    for (const auto &vertex : vertices) Put(cursor, vertex.first);
}

void pNodePlaneVertex::Read(InfoFurniture::TMemoryCursor &cursor, CHierarchyTree *tree)
{
    for (D3DVECTOR *v : {&normal, &point, &axisU, &axisV}) cursor.Get(v, 12);
    nodeKey = Get<int32_t>(cursor);
    const int32_t count = ReadCount(cursor, 4, "vertex count of a node plane");
    CFurnitureNode *node = tree ? tree->FindNodeByKey(nodeKey) : nullptr;
    CFurnitureBrush *data = node && node->IsChild() ? node->GetData() : nullptr;
    Obj *part = data && !data->pData->parts.empty() ? &data->pData->parts.front() : nullptr;
    vertices.clear();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = Get<int32_t>(cursor);
        // The pointer leads into the part's own vertex vector and is valid until that vector is
        // resized or replaced. An index without a vertex is still kept, so writing the record
        // again loses nothing.
        ObjVertex *vertex = part && index >= 0 && index < part->VertexCount() ? &part->vertices[std::size_t(index)] : nullptr;
        vertices.emplace_back(index, vertex);
    }
}

bool pNodePlaneVertex::SamePlane(const pNodePlaneVertex &a, const pNodePlaneVertex &b)
{
    if (a.nodeKey != b.nodeKey) return false;
    // The absolute value lets opposite normals match; 0.99 allows about 8 degrees between them.
    if (std::fabs(Cosine(a.normal, b.normal)) < 0.99) return false;
    const D3DVECTOR d{a.point.x - b.point.x, a.point.y - b.point.y, a.point.z - b.point.z};
    // The offset between the points must lie in the plane, measured as an angle and not as a
    // distance. With normal (0, 0, 1), an offset of (100, 0, 0.005) gives 0.00005 and passes,
    // while (100, 0, 0.02) gives 0.0002 and fails.
    return std::fabs(Cosine(a.normal, d)) <= 0.0001;
}
