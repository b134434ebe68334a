// The snap of a dimension end onto the model under the mouse: a mesh vertex within the snap
// distance in pixels, else a visible mesh edge within it, else the face the ray meets first,
// else a plain point where the ray crosses the plane through the origin across the view.
// Equal distances go to the element nearer the eye. Service objects (a name beginning with a
// line feed) and hidden meshes are left out.
#include "dimensions/SizeBaze.h"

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

struct THit {
    double Pixels = 1e10, Depth = 1e30;
    int32_t Key = 0, Part = 0;
    int32_t First = -1, Second = -1; // vertex, or edge ends, or face index in First
    long double Param = 0, Param2 = 0;
    D3DVECTOR Point{};
    bool Better(double pixels, double depth) const
    {
        return pixels < Pixels - 1e-9 || (pixels <= Pixels + 1e-9 && depth < Depth);
    }
};

struct TSearch {
    const TDimViews &Views;
    const TDimMouse &M;
    double Limit;
    bool EdgesOnly = false;
    THit Vertex, Edge, Face;

    double DepthOf(const D3DVECTOR &w) const { return Dot(Sub(w, M.Origin), Unit(M.Direction)); }

    void Leaf(CFurnitureNode *node)
    {
        CFurnitureBrush *brush = node->GetData();
        if (!brush || !brush->pData || (brush->m_pMesh && brush->m_pMesh->Hidden())) return;
        CFurnitureAbout *about = node->GetAbout();
        if (about->m_Product.name.startsWith(QLatin1Char('\n'))) return;
        const D3DMATRIX &world = about->m_mWorld;
        const auto &parts = brush->pData->parts;
        for (size_t p = 0; p < parts.size(); ++p) {
            const Obj &part = parts[p];
            const int32_t count = part.VertexCount();
            std::vector<D3DVECTOR> w(static_cast<size_t>(count));
            std::vector<QPointF> s(static_cast<size_t>(count));
            std::vector<char> seen(static_cast<size_t>(count), 0);
            for (int32_t i = 0; i < count; ++i) {
                const ObjVertex v = part.vertices[size_t(i)];
                w[size_t(i)] = {v.x, v.y, v.z};
                TransformPoint(w[size_t(i)], w[size_t(i)], world);
                seen[size_t(i)] = Views.Project(w[size_t(i)], s[size_t(i)]);
                if (!seen[size_t(i)] || EdgesOnly) continue;
                const double d = std::hypot(s[size_t(i)].x() - M.X, s[size_t(i)].y() - M.Y);
                if (d <= Limit && Vertex.Better(d, DepthOf(w[size_t(i)])))
                    Vertex = {d, DepthOf(w[size_t(i)]), node->GetKey(), int32_t(p), i, -1, 0, 0, w[size_t(i)]};
            }
            const auto valid = [&](int32_t i) { return i >= 0 && i < count && seen[size_t(i)]; };
            const double mx = M.X, my = M.Y;
            // Screen boxes first: most elements lie far from the mouse.
            const auto near = [&](int32_t a, int32_t b, int32_t c, double margin) {
                const QPointF &p = s[size_t(a)], &q = s[size_t(b)], &r = s[size_t(c)];
                return mx >= std::min({p.x(), q.x(), r.x()}) - margin && mx <= std::max({p.x(), q.x(), r.x()}) + margin &&
                       my >= std::min({p.y(), q.y(), r.y()}) - margin && my <= std::max({p.y(), q.y(), r.y()}) + margin;
            };
            for (int32_t f = 0; f < part.FaceCount(); ++f) {
                const ObjFace face = part.faces[size_t(f)];
                if (!valid(face.a) || !valid(face.b) || !valid(face.c) || !near(face.a, face.b, face.c, Limit)) continue;
                const int32_t ends[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
                const bool shown[3] = {face.visibleAB != 0, face.visibleBC != 0, face.visibleCA != 0};
                for (int e = 0; e < 3; ++e)
                    if (shown[e] && valid(ends[e][0]) && valid(ends[e][1])) EdgeOf(node, int32_t(p), ends[e][0], ends[e][1], w, s);
                if (!EdgesOnly && near(face.a, face.b, face.c, 0)) FaceOf(node, int32_t(p), f, w[size_t(face.a)], w[size_t(face.b)], w[size_t(face.c)]);
            }
        }
    }

    void EdgeOf(CFurnitureNode *node, int32_t part, int32_t a, int32_t b, const std::vector<D3DVECTOR> &w, const std::vector<QPointF> &s)
    {
        const QPointF pa = s[size_t(a)], ab = s[size_t(b)] - pa;
        const double l2 = QPointF::dotProduct(ab, ab);
        if (l2 <= 0) return;
        const double t = QPointF::dotProduct(QPointF(M.X, M.Y) - pa, ab) / l2;
        if (t <= 0 || t >= 1) return;
        const QPointF foot = pa + t * ab;
        const double d = std::hypot(foot.x() - M.X, foot.y() - M.Y);
        const D3DVECTOR p = Add(w[size_t(a)], Scale(t, Sub(w[size_t(b)], w[size_t(a)])));
        if (d <= Limit && Edge.Better(d, DepthOf(p))) Edge = {d, DepthOf(p), node->GetKey(), part, a, b, t, 0, p};
    }

    void FaceOf(CFurnitureNode *node, int32_t part, int32_t f, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c)
    {
        // Both sides: a dimension may end on a face seen from behind.
        const D3DVECTOR e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(M.Direction, e2);
        const double det = Dot(e1, p);
        if (std::fabs(det) < 1e-12) return;
        const D3DVECTOR tv = Sub(M.Origin, a);
        const double u = Dot(tv, p) / det;
        const D3DVECTOR q = Cross(tv, e1);
        const double v = Dot(M.Direction, q) / det;
        if (u < 0 || v < 0 || u + v > 1) return;
        const double t = Dot(e2, q) / det;
        const D3DVECTOR hit = Add(M.Origin, Scale(t, M.Direction));
        const double depth = DepthOf(hit);
        if (!Face.Better(0, depth)) return;
        const D3DVECTOR rel = Sub(hit, a);
        Face = {0, depth, node->GetKey(), part, f, -1, (long double)Dot(rel, Unit(e1)), (long double)Dot(rel, Unit(e2)), hit};
    }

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

bool TSizeBaze::FindEdge(const TDimMouse &m, TEdgePick &out)
{
    TSearch search{*FViews, m, EdgePixels, true, {}, {}, {}};
    if (CHierarchyTree *tree = BindTree(); tree && FViews) search.Walk(tree->GetFirst());
    const THit &e = search.Edge;
    if (e.First < 0) return false;
    TBindPointVertexTree a(e.Key, e.Part, e.First, BindTree()), b(e.Key, e.Part, e.Second, BindTree());
    out = {e.Key, e.Part, e.First, e.Second, a.Point, b.Point};
    return true;
}

std::unique_ptr<TBindPoint> TSizeBaze::FindPoint(const TDimMouse &m)
{
    TSearch search{*FViews, m, SnapPixels, false, {}, {}, {}};
    if (CHierarchyTree *tree = BindTree(); tree && FViews) search.Walk(tree->GetFirst());
    std::unique_ptr<TBindPoint> bind;
    if (const THit &h = search.Vertex; h.First >= 0) {
        LastSnapKind = 1;
        bind = std::make_unique<TBindPointVertexTree>(h.Key, h.Part, h.First, nullptr);
    } else if (const THit &e = search.Edge; e.First >= 0) {
        LastSnapKind = 2;
        auto line = std::make_unique<TBindPointLineTree>(e.Key, e.Part, e.First, e.Second, e.Param, nullptr);
        bind = std::move(line);
    } else if (const THit &f = search.Face; f.First >= 0) {
        LastSnapKind = 3;
        bind = std::make_unique<TBindPointPlaneTree>(f.Key, f.Part, f.First, f.Param, f.Param2, nullptr);
    }
    if (bind) {
        // Solved from the tree so that a line bind has its edge; the found point stands.
        const D3DVECTOR found = LastSnapKind == 1 ? search.Vertex.Point : LastSnapKind == 2 ? search.Edge.Point : search.Face.Point;
        bind->RefreshBind(BindTree());
        bind->Point = found;
        return bind;
    }
    LastSnapKind = 0;
    D3DVECTOR p = m.Origin;
    const D3DVECTOR across = FViews ? FViews->ViewDirection(m.View) : AxisY;
    LineMeetsPlane(p, m.Direction, m.Origin, Length(across) > 0 ? across : AxisY, D3DVECTOR{});
    return std::make_unique<TBindPoint>(p);
}

}

namespace Dimensions {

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

bool TSizeBaze::NodeBoxCentre(int32_t key, D3DVECTOR &out) const
{
    CHierarchyTree *tree = BindTree();
    CFurnitureNode *node = tree && key != 0 ? tree->FindNodeByKey(key) : nullptr;
    if (!node) return false;
    D3DVECTOR max, min;
    GetNodeBounds(node, max, min);
    if (max.x < min.x) return false;
    out = Scale(0.5, Add(max, min));
    return true;
}

int TSizeBaze::PickRadius(const TDimMouse &m, D3DVECTOR &snapped)
{
    const std::unique_ptr<TBindPoint> bind = FindPoint(m);
    const auto *vertex = LastSnapKind == 1 ? static_cast<const TBindPointVertexTree *>(bind.get()) : nullptr;
    if (vertex && vertex->PartIndex == 0)
        for (int i = int(Radii.size()) - 1; i >= 0; --i)
            if (Radii[size_t(i)].NodeKey == vertex->NodeKey && Radii[size_t(i)].Holds(vertex->VertexIndex)) {
                snapped = bind->Point;
                return i;
            }
    LastSnapKind = 0;
    return -1;
}

bool TSizeBaze::FindFace(const TDimMouse &m, int32_t &key, int32_t &face)
{
    TSearch search{*FViews, m, SnapPixels, false, {}, {}, {}};
    if (CHierarchyTree *tree = BindTree(); tree && FViews) search.Walk(tree->GetFirst());
    const THit &f = search.Face;
    if (f.First < 0 || f.Part != 0) return false;
    key = f.Key;
    face = f.First;
    return true;
}

void TSizeBaze::PaintCross(QPainter &painter, const D3DVECTOR &p, int d, const QColor &colour) const
{
    QPointF s;
    if (!FViews || !FViews->Project(p, s)) return;
    const QPoint c = s.toPoint();
    painter.save();
    painter.setPen(colour);
    painter.drawLine(c.x() + d, c.y() + d, c.x() - d, c.y() - d);
    painter.drawLine(c.x() - d, c.y() + d, c.x() + d, c.y() - d);
    painter.restore();
}

}
