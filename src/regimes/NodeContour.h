#pragma once
// Node instruments: short-lived helpers working on one node of a scene tree. The contour is a
// node's outline seen along a direction (convex hull of its projected vertices, or a walk along
// its visible mesh edges); the simplification replaces a node by its outline seen from above,
// extruded over the node's height.
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class CMyD3DApp;
class shkaf;

namespace InfoInstrument {

// The tree, the node, the application showing the tree, and the node's leaves.
class TIANode {
public:
    TIANode(CMyD3DApp *app, CFurnitureTree *tree, CFurnitureNode *node) : FTree(tree), FNode(node), FApp(app) {}
    // Every leaf below the start node (none: FNode, and the list starts empty), depth first.
    void CollectLeaves(CFurnitureNode *start = nullptr);

    CFurnitureTree *FTree;
    CFurnitureNode *FNode;
    CMyD3DApp *FApp;
    std::vector<CFurnitureNode *> FLeaves;
};

class TINodeContour : public TIANode {
public:
    struct TPoint2D {
        float u = 0, v = 0, w = 0;
        uint8_t visited = 0;
        std::vector<TPoint2D *> neighbours;
    };
    using TIANode::TIANode;

    // Appends the outline to `points` (3D points in the plane through `origin` across
    // `direction`) and returns the node's extent along the direction. A node with fewer than two
    // distinct projected points has no outline: nothing is appended and the extent is 0.
    double Build(std::vector<D3DVECTOR> &points, const D3DVECTOR &direction, const D3DVECTOR &origin, bool useEdges);

    D3DVECTOR vOX{}, vOY{}, vNormal{}, vOrigin{};
    std::vector<std::unique_ptr<TPoint2D>> FPoints;
    TPoint2D *FStart = nullptr;
    double FMinDepth = 0, FMaxDepth = 0;

private:
    void MakeFrame(const D3DVECTOR &direction, const D3DVECTOR &origin);
    void CollectPoints(bool useEdges);
    TPoint2D *Merge(float u, float v);
    // The widest turn at `cur`: from every unvisited point (global) or from its neighbours.
    TPoint2D *Next(TPoint2D *prev, TPoint2D *cur, bool neighboursOnly) const;
    D3DVECTOR At(const TPoint2D &p) const;
};

class TINodeSimplify : public TIANode {
public:
    using TIANode::TIANode;
    // A new leaf of FTree: the node's outline along `direction` extruded over its extent, with
    // the node's placement and description. None (and nothing added) when the outline has
    // fewer than three points. The source node stays for the caller.
    CFurnitureNode *Simplify(const D3DVECTOR &direction);
};

// The prism over a convex outline: the outline (node coordinates) moved by `height` along
// `axis` gives the top. One part, flat normals, faces wound as the engine draws them.
shkaf ExtrudeOutline(const std::vector<D3DVECTOR> &outline, const D3DVECTOR &axis, float height, const QString &material);

}
