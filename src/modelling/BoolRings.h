#pragma once
// Planar rings of points for splitting a face: orientation, containment, self-crossing,
// joining a hole to its outer ring and ear-clipping. Coordinates are floats compared exactly;
// every point keeps the index of its face-graph point so the triangles refer back to it.
#include <cstdint>
#include <memory>

struct BoolFaceGraph;

namespace BoolOps {

struct Point2 {
    float x = 0, y = 0;
    int32_t index = 0;

    Point2 operator-(const Point2 &other) const { return {x - other.x, y - other.y, index}; }
    bool operator==(const Point2 &other) const { return x == other.x && y == other.y; }
    float Length() const;
};

float SquaredDistance(const Point2 &a, const Point2 &b);

enum class PointClass : uint8_t { Left = 0, Right = 1, Beyond = 2, Behind = 3, Between = 4, Origin = 5, Destination = 6 };

// Where p lies against the directed edge a->b. Points that all lie on one edge of the graph's
// face are placed by their edge parameters, so that rounding cannot move them off the edge.
PointClass Classify(const Point2 &p, const Point2 &a, const Point2 &b, const BoolFaceGraph *graph);

// q lies in the clockwise triangle a, b, c or on its edges (and is none of its corners).
bool PointInTriangle(const Point2 &q, const Point2 &a, const Point2 &b, const Point2 &c,
                     const BoolFaceGraph *graph);

// The squared circumradius; false when the triangle has no circumcircle (no area, overflow).
bool SquaredCircumradius(const Point2 &a, const Point2 &b, const Point2 &c, float &result);

class Node {
public:
    Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    virtual ~Node() = default;

    Node *Next() const { return FNext; }
    Node *Previous() const { return FPrevious; }
    void InsertAfter(Node *node);
    void Remove();  // the node then links to itself
    void Swap();    // exchanges next and previous

private:
    Node *FNext = this;
    Node *FPrevious = this;
};

class Vertex2 : public Node {
public:
    explicit Vertex2(const Point2 &p) : point(p) {}
    Vertex2 *Next() const { return static_cast<Vertex2 *>(Node::Next()); }
    Vertex2 *Previous() const { return static_cast<Vertex2 *>(Node::Previous()); }
    Point2 point;
};

enum Rotation : uint8_t { Clockwise = 0, CounterClockwise = 1 };

class Polygon2 {
public:
    explicit Polygon2(const BoolFaceGraph *owner = nullptr) : FOwner(owner) {}
    Polygon2(const Polygon2 &) = delete;
    Polygon2 &operator=(const Polygon2 &) = delete;
    ~Polygon2() { Clear(); }

    Vertex2 *Current() const { return FCurrent; }
    const Point2 &Point() const { return FCurrent->point; }
    int Count() const { return FCount; }
    const BoolFaceGraph *Owner() const { return FOwner; }

    Vertex2 *Neighbour(Rotation rotation) const { return rotation == Clockwise ? FCurrent->Next() : FCurrent->Previous(); }
    Vertex2 *Advance(Rotation rotation) { return FCurrent = Neighbour(rotation); }
    void SetCurrent(Vertex2 *vertex) { FCurrent = vertex; }
    Vertex2 *Insert(const Point2 &p);
    void RemoveCurrent();
    void Clear();

    bool IsClockwise();
    bool ContainsPoint(const Point2 &p);
    bool IsSelfIntersecting() const;
    void Reverse();
    // A ring with the ring's own points, failing when no ear is left; each triangle goes to
    // output as three consecutive points.
    bool Triangulate(Polygon2 &output);

private:
    bool FindConvexVertex();
    bool IsEar() const;
    bool IsConvex(const Vertex2 *v) const;

    Vertex2 *FCurrent = nullptr;
    int FCount = 0;
    const BoolFaceGraph *FOwner = nullptr;
};

// 0: q contains p; 1: p contains q; 2: they cross; 3: apart.
int Relation(Polygon2 &p, Polygon2 &q);
// The closest pair of a vertex of p and one of q (first found on equal distances).
void ClosestVertices(const Polygon2 &p, const Polygon2 &q, Vertex2 *&vp, Vertex2 *&vq);
// p and q joined along vp-vq, travelled both ways: p.Count() + q.Count() + 2 points.
std::unique_ptr<Polygon2> Bridge(const Polygon2 &p, const Polygon2 &q, Vertex2 *vp, Vertex2 *vq);

}  // namespace BoolOps
