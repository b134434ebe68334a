#pragma once
// Triangulation of closed sketch contours (one outer contour with holes) in single precision:
// contours are rings of vertices with a movable current vertex; holes are bridged into the
// outer contour and the result is cut by ear clipping. There is no tolerance anywhere: points
// are equal only when both coordinates are, and signs are tested against exact zero.
// Clockwise means clockwise with the y axis pointing up.
#include <cstdint>

namespace TRIANG2 {

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float ax, float ay) : x(ax), y(ay) {}
    double Length() const;
    friend Point2 operator-(const Point2 &a, const Point2 &b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(const Point2 &, const Point2 &) = default;
};

double Distance(const Point2 &a, const Point2 &b);

struct Segment2 {
    Point2 org{0.0f, 0.0f};
    Point2 dest{1.0f, 0.0f};

    constexpr Segment2() = default;
    constexpr Segment2(const Point2 &o, const Point2 &d) : org(o), dest(d) {}
};

// Member of a doubly linked ring; a new node is a ring of its own.
class Node {
public:
    Node() = default;
    virtual ~Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    Node *GetNext() const { return FNext; }
    Node *GetPrev() const { return FPrev; }
    // Puts b (a ring of its own) between this node and its next node; returns b.
    Node *LinkAfter(Node *b);
    // Takes this node out of its ring, making it a ring of its own; returns it.
    Node *Unlink();

private:
    Node *FNext = this;
    Node *FPrev = this;
};

enum Direction : int { Forward = 0, Backward = 1 };

class Vertex2 : public Node {
public:
    Vertex2(float x, float y) : FPoint(x, y) {}
    explicit Vertex2(const Point2 &p) : FPoint(p) {}

    Point2 GetPoint() const { return FPoint; }
    void SetPoint(const Point2 &p) { FPoint = p; }
    Vertex2 *Next() const { return static_cast<Vertex2 *>(GetNext()); }
    Vertex2 *Prev() const { return static_cast<Vertex2 *>(GetPrev()); }
    Vertex2 *GetNeighbour(int direction) const { return direction == Forward ? Next() : Prev(); }

private:
    Point2 FPoint;
};

// A contour: a ring of vertices with a current vertex. Owns its vertices.
class Polygon2 {
public:
    Polygon2() = default;
    ~Polygon2();
    Polygon2(const Polygon2 &) = delete;
    Polygon2 &operator=(const Polygon2 &) = delete;

    void Clear();  // the mark is left as it is
    Vertex2 *GetFirst() const { return FCurrent; }
    int32_t GetCount() const { return FCount; }
    void SetFirst(Vertex2 *vertex) { FCurrent = vertex; }
    Point2 GetPoint() const { return FCurrent->GetPoint(); }
    Vertex2 *GetNext() const { return FCurrent->Next(); }
    Vertex2 *GetPrev() const { return FCurrent->Prev(); }
    Vertex2 *GetNeighbour(int direction) const { return FCurrent->GetNeighbour(direction); }
    // Moves the current vertex one step and returns it.
    Vertex2 *StepVertex(int direction);
    // Links a copy of the point after the current vertex and makes it current.
    Vertex2 *AddVertex(const Point2 &point);
    // Deletes the current vertex; the previous one becomes current.
    void RemoveVertex();

    // Not used by the contour itself: the sketcher marks holes already merged.
    bool mark = false;

private:
    Vertex2 *FCurrent = nullptr;
    int32_t FCount = 0;
};

enum PointPositionCode : int { Left = 0, Right = 1, Ahead = 2, Behind = 3, Inside = 4, AtStart = 5, AtEnd = 6 };

int PointPosition(const Point2 &p, const Point2 &org, const Point2 &dest);
int PointPosition(const Point2 &p, const Segment2 &segment);
int TurnSign(const Point2 &p0, const Point2 &p1, const Point2 &p2);
bool IsLeftTurn(const Point2 &p0, const Point2 &p1, const Point2 &p2);
// A point on an edge line counts as inside; the corners themselves do not.
bool InsideTriangle(const Point2 &p, const Point2 &a, const Point2 &b, const Point2 &c);
bool SegmentsTouch(const Segment2 &e1, const Segment2 &e2);
// e2 starts where e1 ends and turns back onto e1.
bool FoldsBack(const Segment2 &e1, const Segment2 &e2);
void SeekConvexVertex(Polygon2 &contour);
// Cuts the contour into triangles written to `triangles` as point triples (previous, tip, next).
// Consumes the contour down to its last three vertices. False when at some stage no ear is found.
bool ClipEars(Polygon2 &contour, Polygon2 &triangles);
bool ContourSelfIntersects(Polygon2 &contour);
bool ChainSelfIntersects(Polygon2 &contour);
bool ContoursIntersect(Polygon2 &p, Polygon2 &q);
bool IsClockwise(Polygon2 &contour);
// True for a point inside a clockwise contour (false for every point of a counter-clockwise one).
bool PointInContour(Polygon2 &contour, float x, float y);
void ReverseContour(Polygon2 &contour);
void CopyContour(Polygon2 &source, Polygon2 &destination);
// The closest pair of vertices (first met on a tie); both contours must hold a vertex.
float NearestVertexPair(Polygon2 &p, Polygon2 &q, Vertex2 *&v, Vertex2 *&w);
// R := P's ring from v back to v, then Q's ring from w back to w.
void BridgeContours(Polygon2 &p, Polygon2 &q, Vertex2 *v, Vertex2 *w, Polygon2 &result);
bool EdgeOccursOnce(Polygon2 &contour, const Point2 &a, const Point2 &b);
bool EdgeOccursTwice(Polygon2 &contour, const Point2 &a, const Point2 &b);

} // namespace TRIANG2
