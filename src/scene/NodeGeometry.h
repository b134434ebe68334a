#pragma once
// Geometry of scene nodes: world boxes of nodes and trees, overlap of two nodes' boxes, keys in
// subtrees, and the plane-and-vertices record with which dimension items remember a node plane.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <utility>
#include <vector>

class CFurnitureNode;
class CHierarchyTree;
struct ObjVertex;
namespace InfoFurniture { class TMemoryCursor; }

// World boxes are (max, min); an empty box is max = -1e10, min = +1e10 on every axis.
void GetNodeBounds(CFurnitureNode *node, D3DVECTOR &max, D3DVECTOR &min);
void AddNodeBounds(CFurnitureNode *node, D3DVECTOR &max, D3DVECTOR &min);
void GetTreeBounds(CHierarchyTree *tree, D3DVECTOR &max, D3DVECTOR &min);
bool NodeBoxesOverlap(CFurnitureNode *a, CFurnitureNode *b, double margin);
bool IsKeyInSubtree(CHierarchyTree *tree, int32_t key, int32_t rootKey);
// Whether the ray from o along d hits a face of the node's parts (every leaf of a group) from
// the front, the faces placed by each leaf's world matrix. A face naming a vertex its part
// does not have is left out.
bool RayHitsNode(const D3DVECTOR &o, const D3DVECTOR &d, CFurnitureNode *node);

struct pNodePlaneVertex {
    D3DVECTOR normal{};
    D3DVECTOR point{};
    D3DVECTOR axisU{};
    D3DVECTOR axisV{};
    // Vertex indices of the node's first part, with the vertex (none when the node is missing).
    std::vector<std::pair<int32_t, ObjVertex *>> vertices;
    int32_t nodeKey = 0;

    int32_t StreamSize() const { return 56 + 4 * static_cast<int32_t>(vertices.size()); }
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Rebinds the vertex references in the tree; an index outside the mesh part gets none.
    void Read(InfoFurniture::TMemoryCursor &cursor, CHierarchyTree *tree);
    static bool SamePlane(const pNodePlaneVertex &a, const pNodePlaneVertex &b);
};
