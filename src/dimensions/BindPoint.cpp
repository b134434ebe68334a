/*
 * Solves the world position of a dimension's end again from the model part it is tied to, and
 * reads and writes that tie as a stream record. RefreshBind in each tree-bound kind finds the part
 * by node key and part index, takes the vertices to world space and stores Point only when the
 * whole chain succeeds; otherwise it returns a code and leaves the old point. The record starts
 * with the same head for every kind, and the virtual tails add the kind's own fields, so a writer
 * and its reader must keep one order.
 */
#include "dimensions/BindPoint.h"

#include "dimensions/DimMath.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

namespace Dimensions {

namespace {

// The part of a leaf of the tree, or a RefreshBind code; a node that is not a leaf breaks
// the caller's condition.
struct TBoundPart {
    // Both pointers borrow from the tree and are null when Code is not Solved.
    const Obj *Part = nullptr;
    const D3DMATRIX *World = nullptr;
    uint8_t Code = TBindPoint::Solved;
};

TBoundPart FindPart(CHierarchyTree *tree, int32_t key, int32_t part, const char *noTree, const char *notLeaf)
{
    NK_CHECK_TEXT(tree, noTree);
    CFurnitureNode *node = tree->FindNodeByKey(key);
    if (!node) return {nullptr, nullptr, TBindPoint::NoNode};
    NK_CHECK_TEXT(node->IsChild(), notLeaf);
    CFurnitureBrush *brush = node->GetData();
    const shkaf *object = brush ? brush->pData.get() : nullptr;
    if (!object || part < 0 || part > object->NumFurn()) return {nullptr, nullptr, TBindPoint::NoPart};
    // World points at the node's matrix as it stands; nothing here recalculates it.
    return {&object->parts[size_t(part)], &node->GetAbout()->m_mWorld, TBindPoint::Solved};
}

bool WorldVertex(const TBoundPart &p, int32_t index, D3DVECTOR &out)
{
    if (index < 0 || index >= p.Part->VertexCount()) return false;
    const ObjVertex v = p.Part->vertices[size_t(index)];
    out = {v.x, v.y, v.z};
    TransformPoint(out, out, *p.World);
    return true;
}

}

bool TBindPoint::AlignTo(const D3DVECTOR &point, const D3DVECTOR &)
{
    // A plain point has no element to stay on, so it takes the offered position and ignores the
    // axis.
    Point = point;
    return true;
}

TBindPoint &TBindPoint::Assign(const TBindPoint &other)
{
    if (other.Kind == Kind) Point = other.Point;
    return *this;
}

void TBindPoint::ToMemory(TMemoryCursor &c) const
{
    // The head is 17 bytes: 1 for the kind, 4 zero bytes and 12 for the point.
    PutValue(c, Kind);
    PutValue<uint32_t>(c, 0);
    PutPoint(c, Point);
    WriteTail(c);
}

void TBindPoint::FromMemory(TMemoryCursor &c)
{
    // The kind byte has to match the object already built; the four bytes after it are skipped.
    if (TakeValue<uint8_t>(c) != Kind) RaiseDamaged("Точка привязки размера повреждена.");
    TakeValue<uint32_t>(c);
    Point = TakePoint(c);
    ReadTail(c);
}

std::unique_ptr<TBindPoint> TBindPoint::CreateFromMemory(TMemoryCursor &c)
{
    // Only peeks at the kind: FromMemory reads that byte again, so the cursor must not move here.
    c.Need(1);
    std::unique_ptr<TBindPoint> bind;
    switch (*c.Pos()) {
    case Plain: bind = std::make_unique<TBindPoint>(); break;
    case Vertex: bind = std::make_unique<TBindPointVertexTree>(); break;
    case Line: bind = std::make_unique<TBindPointLineTree>(); break;
    case Plane: bind = std::make_unique<TBindPointPlaneTree>(); break;
    default: return nullptr;
    }
    bind->FromMemory(c);
    return bind;
}

// Vertex.

TBindPointVertexTree::TBindPointVertexTree(int32_t nodeKey, int32_t part, int32_t vertex, CHierarchyTree *tree)
    : NodeKey(nodeKey), PartIndex(part), VertexIndex(vertex)
{
    Kind = Vertex;
    // The code is dropped here, so after a failed solve Point stays at zero.
    if (tree) RefreshBind(tree);
}

uint8_t TBindPointVertexTree::RefreshBind(CHierarchyTree *tree)
{
    const TBoundPart p = FindPart(tree, NodeKey, PartIndex, " TBindPointVertexTree::RefreshBind(CFurnitureTree *Tree) --- !Tree",
                                  " TBindPointVertexTree::RefreshBind(CFurnitureTree *Tree) --- !pNode->IsChild()");
    if (p.Code != Solved) return p.Code;
    D3DVECTOR v;
    if (!WorldVertex(p, VertexIndex, v)) return NoVertex;
    Point = v;
    return Solved;
}

void TBindPointVertexTree::WriteTail(TMemoryCursor &c) const
{
    PutValue(c, NodeKey);
    PutValue(c, PartIndex);
    PutValue(c, VertexIndex);
}

void TBindPointVertexTree::ReadTail(TMemoryCursor &c)
{
    NodeKey = TakeValue<int32_t>(c);
    PartIndex = TakeValue<int32_t>(c);
    VertexIndex = TakeValue<int32_t>(c);
}

// Line.

TBindPointLineTree::TBindPointLineTree(int32_t nodeKey, int32_t part, int32_t vertexA, int32_t vertexB, long double t,
                                       CHierarchyTree *tree)
    : NodeKey(nodeKey), PartIndex(part), VertexA(vertexA), VertexB(vertexB), T(t)
{
    Kind = Line;
    if (tree) RefreshBind(tree);
}

uint8_t TBindPointLineTree::RefreshBind(CHierarchyTree *tree)
{
    const TBoundPart p = FindPart(tree, NodeKey, PartIndex, " TBindPointLineTree::RefreshBind(CFurnitureTree *Tree) --- !Tree",
                                  " TBindPointLineTree::RefreshBind(CFurnitureTree *Tree) --- !pNode->IsChild()");
    if (p.Code != Solved) return p.Code;
    D3DVECTOR a, b;
    if (!WorldVertex(p, VertexA, a) || !WorldVertex(p, VertexB, b)) return NoVertex;
    A = a;
    B = b;
    // Direction keeps the edge's full length, so T is a fraction of it: T = 0.25 on an edge 800
    // long puts the point 200 from A.
    Direction = Sub(b, a);
    Point = Add(a, Scale(double(T), Direction));
    return Solved;
}

// No once-only latch: every request is judged on its own lines.
bool TBindPointLineTree::AlignTo(const D3DVECTOR &point, const D3DVECTOR &axis)
{
    D3DVECTOR r, s;
    if (!NearestOfLines(&r, &s, Direction, Point, axis, point)) return false;
    // The edge must really meet the guide line: a gap above 0.001 refuses the move and keeps the
    // point.
    if (Length(Sub(r, s)) > 0.001) return false;
    return SetOnLine(r);
}

bool TBindPointLineTree::SetOnLine(const D3DVECTOR &point)
{
    // On an edge 800 long a point 200 from A gives T = 0.25, one 900 away gives 1.125 and is
    // refused, and one behind A has a cosine of -1 and is refused too.
    const D3DVECTOR v = Sub(point, A);
    const double dl = Length(Direction);
    if (dl == 0) return false;
    const double vl = Length(v);
    // A point at A itself lies on the edge at parameter 0.
    if (vl > 0 && Cosine(v, Direction) < 0.999) return false;
    if (vl / dl > 1) return false;
    Point = point;
    T = vl / dl;
    return true;
}

void TBindPointLineTree::WriteTail(TMemoryCursor &c) const
{
    // 36 bytes of points, 16 of integers and 10 for T; with the 17 of the head that makes the 79
    // of MemorySize.
    PutPoint(c, Direction);
    PutPoint(c, A);
    PutPoint(c, B);
    for (int32_t v : {NodeKey, PartIndex, VertexA, VertexB}) PutValue(c, v);
    PutExtended(c, T);
}

void TBindPointLineTree::ReadTail(TMemoryCursor &c)
{
    Direction = TakePoint(c);
    A = TakePoint(c);
    B = TakePoint(c);
    NodeKey = TakeValue<int32_t>(c);
    PartIndex = TakeValue<int32_t>(c);
    VertexA = TakeValue<int32_t>(c);
    VertexB = TakeValue<int32_t>(c);
    T = TakeExtended(c);
}

// Plane.

TBindPointPlaneTree::TBindPointPlaneTree(int32_t nodeKey, int32_t part, int32_t face, long double d, long double e,
                                         CHierarchyTree *tree)
    : NodeKey(nodeKey), PartIndex(part), FaceIndex(face), D(d), E(e)
{
    Kind = Plane;
    if (tree) RefreshBind(tree);
}

uint8_t TBindPointPlaneTree::RefreshBind(CHierarchyTree *tree)
{
    const TBoundPart p = FindPart(tree, NodeKey, PartIndex, " TBindPointPlaneTree::RefreshBind(CFurnitureTree *Tree) --- !Tree",
                                  " TBindPointPlaneTree::RefreshBind(CFurnitureTree *Tree) --- !pNode->IsChild()");
    if (p.Code != Solved) return p.Code;
    if (FaceIndex < 0 || FaceIndex >= p.Part->FaceCount()) return NoFace;
    const ObjFace f = p.Part->faces[size_t(FaceIndex)];
    D3DVECTOR a, b, c;
    if (!WorldVertex(p, f.a, a) || !WorldVertex(p, f.b, b) || !WorldVertex(p, f.c, c)) return NoVertex;
    const D3DVECTOR ab = Sub(b, a), ac = Sub(c, a), n = Cross(ab, ac);
    // D and E are lengths along the face's two edges from a, not fractions. With a = (0,0,0), b =
    // (100,0,0), c = (0,50,0), D = 30 and E = 20, q1 is (30,0,0) and q2 is (0,20,0).
    const D3DVECTOR q1 = Add(a, Scale(double(D), Unit(ab))), q2 = Add(a, Scale(double(E), Unit(ac)));
    D3DVECTOR point;
    // The point is where the perpendiculars to the two edges, drawn in the face's plane at q1 and
    // q2, cross: (30,20,0) above.
    NK_CHECK_TEXT(NearestOfLines(&point, nullptr, Cross(ac, n), q2, Cross(ab, n), q1),
                  "TBindPointPlaneTree::RefreshBind(CFurnitureTree *Tree) --- !CrossingLineLine");
    Point = point;
    return Solved;
}

void TBindPointPlaneTree::WriteTail(TMemoryCursor &c) const
{
    for (int32_t v : {NodeKey, PartIndex, FaceIndex}) PutValue(c, v);
    PutExtended(c, D);
    PutExtended(c, E);
}

void TBindPointPlaneTree::ReadTail(TMemoryCursor &c)
{
    NodeKey = TakeValue<int32_t>(c);
    PartIndex = TakeValue<int32_t>(c);
    FaceIndex = TakeValue<int32_t>(c);
    D = TakeExtended(c);
    E = TakeExtended(c);
}

}
