// The face under the mouse for a hatched area: the face of a leaf the ray meets first. Service
// objects (a name beginning with a line feed) and hidden meshes are left out; so are the
// model's vertices and edges, which other searches take.
#include "dimensions/DimensionBase.h"

#include "dimensions/DimMath.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeGeometry.h"
#include "scene/Shkaf.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Dimensions {

namespace {

// The huge starting depth lets the first hit win, and First stays -1 when nothing was hit.
struct THit {
    double Depth = 1e30;
    int32_t Key = 0, Part = 0;
    int32_t First = -1; // the face index
};

struct TSearch {
    const TDimMouse &M;
    THit Face;

    // Measured along the unit direction, so depth is a world distance whatever the ray vector's
    // length: with direction (0,0,2) from the origin, point (0,0,10) has depth 10 though its ray
    // parameter is 5.
    double DepthOf(const D3DVECTOR &w) const { return Dot(Sub(w, M.Origin), Unit(M.Direction)); }

    // Moves each part's vertices to world space once, as triangles share them, then tests every
    // triangle. Those with an index outside the part are passed over.
    void Leaf(CFurnitureNode *node)
    {
        CFurnitureBrush *brush = node->GetData();
        // A leaf without a mesh object is still searched; only one whose mesh reports itself
        // hidden is left out.
        if (!brush || !brush->pData || (brush->m_pMesh && brush->m_pMesh->Hidden())) return;
        CFurnitureAbout *about = node->GetAbout();
        if (about->m_Product.name.startsWith(QLatin1Char('\n'))) return;
        const D3DMATRIX &world = about->m_mWorld;
        const auto &parts = brush->pData->parts;
        for (size_t p = 0; p < parts.size(); ++p) {
            const Obj &part = parts[p];
            const int32_t count = part.VertexCount();
            std::vector<D3DVECTOR> w(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                const ObjVertex v = part.vertices[size_t(i)];
                w[size_t(i)] = {v.x, v.y, v.z};
                TransformPoint(w[size_t(i)], w[size_t(i)], world);
            }
            const auto valid = [&](int32_t i) { return i >= 0 && i < count; };
            for (int32_t f = 0; f < part.FaceCount(); ++f) {
                const ObjFace face = part.faces[size_t(f)];
                if (valid(face.a) && valid(face.b) && valid(face.c))
                    FaceOf(node, int32_t(p), f, w[size_t(face.a)], w[size_t(face.b)], w[size_t(face.c)]);
            }
        }
    }

    // Möller–Trumbore test: u and v place the hit within the triangle, t along the ray. For a
    // (0,0,0), b (1,0,0), c (0,1,0) and a ray from (0.25,0.25,5) along (0,0,-1), det is 1, u and v
    // are 0.25 and t is 5.
    void FaceOf(CFurnitureNode *node, int32_t part, int32_t f, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c)
    {
        // Both sides: a dimension may end on a face seen from behind.
        const D3DVECTOR e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(M.Direction, e2);
        const double det = Dot(e1, p);
        // Near zero the ray runs parallel to the plane or the triangle has no area, and the
        // divisions below would blow up.
        if (std::fabs(det) < 1e-12) return;
        const D3DVECTOR tv = Sub(M.Origin, a);
        const double u = Dot(tv, p) / det;
        const D3DVECTOR q = Cross(tv, e1);
        const double v = Dot(M.Direction, q) / det;
        if (u < 0 || v < 0 || u + v > 1) return;
        const double t = Dot(e2, q) / det;
        const double depth = DepthOf(Add(M.Origin, Scale(t, M.Direction)));
        // At equal depth the hit found first stays, so tree order settles ties.
        if (depth >= Face.Depth) return;
        Face = {depth, node->GetKey(), part, f};
    }

    // Siblings are looped over and only groups recurse, so stack use follows the tree's depth, not
    // its width. An empty group ends at once.
    void Walk(CFurnitureNode *node)
    {
        for (; node; node = node->GetNext())
            if (node->IsChild())
                Leaf(node);
            else
                Walk(node->GetChild());
    }
};

}

// PickEdge leaves its result in EdgeFeedback, so it must succeed before that is read. The part is
// always reported as 0.
bool TSizeBaze::FindEdge(const TDimMouse &m, TEdgePick &out)
{
    if (!PickEdge(m.X, m.Y)) return false;
    const TEdgeFeedback &e = EdgeFeedback;
    out = {e.NodeKey, 0, e.Index1, e.Index2, e.WorldStart, e.WorldEnd};
    return true;
}

}

namespace Dimensions {

// World position of a vertex in a leaf's first mesh part. On false the output is untouched, so a
// caller's earlier value remains.
bool TSizeBaze::NodeVertex(int32_t key, int32_t index, D3DVECTOR &out) const
{
    CHierarchyTree *tree = BindTree();
    CFurnitureNode *node = tree && key != 0 ? tree->FindNodeByKey(key) : nullptr;
    CFurnitureBrush *brush = node && node->IsChild() ? node->GetData() : nullptr;
    if (!brush || !brush->pData || brush->pData->parts.empty()) return false;
    const Obj &part = brush->pData->parts.front();
    // Indices come from records: a mesh changed since has none of them.
    if (index < 0 || index >= part.VertexCount()) return false;
    const ObjVertex v = part.vertices[size_t(index)];
    out = {v.x, v.y, v.z};
    TransformPoint(out, out, node->GetAbout()->m_mWorld);
    return true;
}

// Unlike NodeVertex this takes groups too. Bounds of (0,0,0) to (600,400,16) give (300,200,8).
bool TSizeBaze::NodeBoxCentre(int32_t key, D3DVECTOR &out) const
{
    CHierarchyTree *tree = BindTree();
    CFurnitureNode *node = tree && key != 0 ? tree->FindNodeByKey(key) : nullptr;
    if (!node) return false;
    D3DVECTOR max, min;
    GetNodeBounds(node, max, min);
    // An inverted box has no extent to take a centre from.
    if (max.x < min.x) return false;
    out = Scale(0.5, Add(max, min));
    return true;
}

// The point snap must take a vertex; the last candidate of its node holding it is the one.
int TSizeBaze::PickRadius(const TDimMouse &m, D3DVECTOR &snapped)
{
    // Running backwards makes the later candidate win: if entries 1 and 3 both hold the vertex, 3
    // is returned.
    if (Snap(m.Direction, m.Origin) && PointSnap.Kind == 6)
        for (int i = int(Radii.size()) - 1; i >= 0; --i)
            if (Radii[size_t(i)].NodeKey == PointSnap.NodeKey && Radii[size_t(i)].Holds(PointSnap.Index)) {
                snapped = PointSnap.Point;
                return i;
            }
    // The snap may have caught something that is on no arc; clearing it keeps that point from
    // staying active after a miss.
    PointSnap.Kind = 0;
    PointSnap.Active = false;
    return -1;
}

bool TSizeBaze::FindFace(const TDimMouse &m, int32_t &key, int32_t &face)
{
    TSearch search{m, {}};
    if (CHierarchyTree *tree = BindTree(); tree && FViews) search.Walk(tree->GetFirst());
    const THit &f = search.Face;
    // The part is checked after the nearest hit is chosen, so a nearer face of another part blocks
    // the pick instead of yielding to one behind it. The outputs are written only on success.
    if (f.First < 0 || f.Part != 0) return false;
    key = f.Key;
    face = f.First;
    return true;
}

// Here d is the reach from the centre: 2 draws diagonals from x-2 to x+2. Nothing is drawn when
// the point does not project or PaintedPixel refuses it.
void TSizeBaze::PaintCross(QPainter &painter, const D3DVECTOR &p, int d, const QColor &colour) const
{
    QPointF s;
    if (!FViews || !FViews->Project(p, s)) return;
    int x = 0, y = 0;
    if (!PaintedPixel(std::round(s.x()), std::round(s.y()), x, y)) return;
    painter.save();
    painter.setPen(colour);
    painter.drawLine(x + d, y + d, x - d, y - d);
    painter.drawLine(x - d, y + d, x + d, y - d);
    painter.restore();
}

}
