/*
 * Replaces a face crossed by segments with triangles that cover the part a Boolean operation
 * keeps. SplitMeshFaces hands the flagged faces one by one to a FaceSplitter, whose Run builds a
 * graph from corners and segment ends, traces rings along the permitted edge directions, bridges
 * holes into the rings around them and triangulates. The steps share FGraph, FPlanar and FRings
 * and rely on the point numbering left by earlier steps, so their order is fixed. The mesh is
 * written in the last step alone, once the checks have passed, so a face that fails adds nothing
 * to it.
 */
#include "modelling/FaceSplit.h"

#include "modelling/BoolRings.h"
#include "modelling/FaceGraph.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using BoolOps::Point2;
using BoolOps::Polygon2;
using BoolOps::Vertex2;

namespace {

struct BoolPolygonEntry {
    std::unique_ptr<Polygon2> ring;
    // Set for a ring started at a segment end on the face boundary, and for the whole-face ring.
    uint8_t boundary = 0;
    // Set when the ring encloses kept area; 0 makes it a hole that MergeHoles must place.
    uint8_t outer = 0;
    // Set once the ring's vertices have been joined into another ring; later steps then skip it.
    uint8_t merged = 0;
};

// Bit k set when the point lies on face edge k; 0 inside the face.
unsigned FaceEdgesOf(const BoolGraphPoint &p)
{
    if (p.onEdge) return 1u << p.edgeNumber;
    // A corner ends two face edges: corner 0 gives bits 0 and 2 (value 5), corner 1 bits 1 and 0
    // (3), corner 2 bits 2 and 1 (6).
    if (p.corner) return (1u << p.cornerNumber) | (1u << ((p.cornerNumber + 2) % 3));
    return 0;
}

uint8_t EdgeFlag(const ObjFace &face, int edge)
{
    return edge == 0 ? face.visibleAB : edge == 1 ? face.visibleBC : face.visibleCA;
}

// Good for a single Run, since nothing resets the graph, the planar points or the rings.
class FaceSplitter {
public:
    // FSegments refers into work.segments, so the graph point numbers that Run assigns are written
    // into the caller's data.
    FaceSplitter(Obj &mesh, int32_t face, BoolMeshWork &work, BoolOpKind mode, uint8_t meshFlag)
        : FMesh(mesh), FFace(face), FWork(work), FSegments(work.segments[face])
    {
        FGraph.mode = static_cast<uint8_t>(mode);
        FGraph.mesh = meshFlag;
        const BoolPlane &plane = work.plane[face];
        FGraph.nx = plane.nx;
        FGraph.ny = plane.ny;
        FGraph.nz = plane.nz;
        FGraph.d = plane.d;
    }

    bool Run()
    {
        AddCorners();
        for (BoolSegment &s : FSegments) {
            s.first.graphPoint = AddSegmentPoint(s.first, s.texture);
            s.second.graphPoint = AddSegmentPoint(s.second, s.texture);
        }
        // The boundary loop can be walked only when every segment end has been linked into it, so
        // all points come before the first edge.
        AddEdges();
        if (!MergeCoincidentPoints()) return false;
        // Flipping walk reverses the direction in which a segment may be followed, so the trace
        // goes round the other side of it. Boundary pieces keep the order 0 -> 1 -> 2 -> 0 in both
        // cases.
        if (KeepsOutside())
            for (BoolGraphEdge &e : FGraph.edges)
                if (!e.boundary) e.walk ^= 1;
        if (!BuildEdgeLists()) return false;
        Project();
        if (!TraceRegions()) return false;
        if (!MergeHoles()) return false;
        const bool cut = Triangulate();
        if (!cut) return false;
        WriteResult();
        return true;
    }

private:
    // Union keeps what lies outside the other mesh, and so does difference for A.
    bool KeepsOutside() const
    {
        return FGraph.mode == uint8_t(BoolOpKind::BO_OR) || (FGraph.mode == uint8_t(BoolOpKind::BO_DIFF) && FGraph.mesh == 0);
    }

    // The corners take point numbers 0, 1 and 2 and form the loop 0 -> 1 -> 2 -> 0 into which
    // LinkOnEdge inserts. TraceRegions and WriteResult count on these numbers.
    void AddCorners()
    {
        const ObjFace face = FMesh.faces[FFace];
        const int32_t corners[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            const ObjVertex v = FMesh.vertices[corners[k]];
            BoolGraphPoint p;
            p.x = v.x;
            p.y = v.y;
            p.z = v.z;
            p.corner = 1;
            p.cornerNumber = static_cast<uint8_t>(k);
            p.previous = (k + 2) % 3;
            p.next = (k + 1) % 3;
            p.vertex = corners[k];
            FGraph.points.push_back(p);
        }
    }

    // Returns the point number for a segment end. An interior end gets a new point even where it
    // meets another; MergeCoincidentPoints joins those later.
    int32_t AddSegmentPoint(const BoolSegmentEnd &end, uint8_t texture)
    {
        BoolGraphPoint p;
        p.x = end.position.x;
        p.y = end.position.y;
        p.z = end.position.z;
        p.onEdge = end.onEdge;
        p.edgeNumber = end.edge;
        p.direction = end.direction;
        p.parameter = end.parameter;
        p.texture = texture;
        // Two segments may end at one point of an edge (another face's edge crossing this one
        // there): it is one boundary point.
        if (p.onEdge)
            for (int32_t i = 0; i < static_cast<int32_t>(FGraph.points.size()); ++i) {
                BoolGraphPoint &q = FGraph.points[i];
                if (q.onEdge && !q.corner && q.edgeNumber == p.edgeNumber && q.x == p.x && q.y == p.y && q.z == p.z) {
                    // The shared point needs texture coordinates if either of its segments asks
                    // for them.
                    q.texture |= texture;
                    return i;
                }
            }
        const auto index = static_cast<int32_t>(FGraph.points.size());
        FGraph.points.push_back(p);
        if (p.onEdge) LinkOnEdge(index);
        return index;
    }

    // Boundary points of one edge stay in the order of their parameter along the edge.
    void LinkOnEdge(int32_t index)
    {
        std::vector<BoolGraphPoint> &points = FGraph.points;
        const int k = points[index].edgeNumber % 3;
        const int32_t second = (k + 1) % 3;
        const bool growing = points[index].direction != 0;
        const float t = points[index].parameter;
        // The search runs from the edge's first corner to its second. With growing parameters 0.2
        // and 0.7 in place, 0.5 stops at 0.7 and goes before it. If the parameter falls along the
        // edge, the order is 0.7, 0.2 and 0.5 stops at 0.2. Reaching the second corner puts the
        // point last.
        int32_t at = points[k].next;
        while (at != second) {
            const float u = points[at].parameter;
            if (growing ? u > t : u <= t) break;
            at = points[at].next;
        }
        const int32_t before = points[at].previous;
        points[index].previous = before;
        points[index].next = at;
        points[before].next = index;
        points[at].previous = index;
    }

    void AddEdges()
    {
        int32_t at = 0;
        // The bound keeps the walk finite even if the links do not lead back to corner 0.
        for (size_t guard = 0; guard < FGraph.points.size(); ++guard) {
            const BoolGraphPoint &p = FGraph.points[at];
            // A piece lies on the face edge its first point opens: corner k opens edge k, and a
            // boundary point names its own edge.
            FGraph.edges.push_back({at, p.next, 1, 1, p.onEdge ? p.edgeNumber : p.cornerNumber});
            at = p.next;
            if (at == 0) break;
        }
        // Segments are appended after the boundary pieces, so the pieces have the lower numbers
        // and come first in each point's ascending edge list. NextPoint depends on that.
        for (const BoolSegment &s : FSegments) FGraph.edges.push_back({s.first.graphPoint, s.second.graphPoint, 0, s.side, 0});
    }

    // Segment ends that meet become one point; a boundary point may not coincide with another.
    bool MergeCoincidentPoints()
    {
        std::vector<BoolGraphPoint> &points = FGraph.points;
        const auto n = static_cast<int32_t>(points.size());
        std::vector<int32_t> into(n, -1);
        // The lower number survives, and a point already merged is never a target, so one lookup
        // in `into` finds the survivor.
        for (int32_t i = 0; i < n; ++i) {
            if (into[i] >= 0) continue;
            for (int32_t j = i + 1; j < n; ++j) {
                if (into[j] >= 0 || points[j].x != points[i].x || points[j].y != points[i].y || points[j].z != points[i].z)
                    continue;
                // Corners head the list, so this test also keeps them from being merged away. An
                // interior end that meets an earlier boundary point is absorbed by it.
                if (points[j].OnBoundary()) return false;
                into[j] = i;
            }
        }
        // Survivors close up in order: with six points and point 4 merged into 3, the new numbers
        // are 0, 1, 2, 3, 3, 4.
        std::vector<int32_t> renumbered(n);
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i)
            if (into[i] < 0) renumbered[i] = kept++;
        for (int32_t i = 0; i < n; ++i)
            if (into[i] >= 0) renumbered[i] = renumbered[into[i]];
        const auto rename = [&renumbered](int32_t &index) {
            if (index >= 0) index = renumbered[index];
        };
        for (BoolGraphEdge &e : FGraph.edges) {
            rename(e.from);
            rename(e.to);
        }
        for (BoolSegment &s : FSegments) {
            rename(s.first.graphPoint);
            rename(s.second.graphPoint);
        }
        std::vector<BoolGraphPoint> left;
        left.reserve(kept);
        for (int32_t i = 0; i < n; ++i) {
            if (into[i] >= 0) continue;
            left.push_back(std::move(points[i]));
            if (left.back().OnBoundary()) {
                rename(left.back().previous);
                rename(left.back().next);
            }
        }
        points = std::move(left);
        return true;
    }

    bool BuildEdgeLists()
    {
        // An edge whose two ends were merged into one point is listed there once.
        for (int32_t e = 0; e < static_cast<int32_t>(FGraph.edges.size()); ++e) {
            const BoolGraphEdge &edge = FGraph.edges[e];
            FGraph.points[edge.from].edges.push_back(e);
            if (edge.to != edge.from) FGraph.points[edge.to].edges.push_back(e);
        }
        // A ring enters a point by one edge and leaves by another, so a loose segment end inside
        // the face fails here. The test also lets NextPoint read edges[0] and edges[1] without
        // checking.
        for (const BoolGraphPoint &p : FGraph.points)
            if (p.edges.size() < 2) return false;
        return true;
    }

    void Project()
    {
        const BoolPoint3 n{FGraph.nx, FGraph.ny, FGraph.nz};
        int axis = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(FGraph.points.size()); ++i) {
            const BoolGraphPoint &p = FGraph.points[i];
            Point2 q;
            // The index stays with the planar vertex; Triangulate reads it to get back to the
            // graph point.
            q.index = i;
            ProjectToPlane2D({p.x, p.y, p.z}, n, q.x, q.y, &axis);
            FPlanar.push_back(q);
        }
        // The sign of the normal along the projection axis sets how a ring round kept area must
        // turn: clockwise when positive, counter-clockwise otherwise.
        const float along = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
        FExpectedClockwise = along > 0;
    }

    int32_t Other(int32_t edge, int32_t p) const
    {
        const BoolGraphEdge &e = FGraph.edges[edge];
        return e.from == p ? e.to : e.from;
    }

    // An edge may be followed one way only: from `from` when walk is 1, from `to` when it is 0.
    bool Walkable(int32_t edge, int32_t p) const
    {
        const BoolGraphEdge &e = FGraph.edges[edge];
        const bool leaves = e.from == p;
        return e.walk ? leaves : !leaves;
    }

    // An edge at a boundary point that leaves the point's face edge.
    bool IsSegmentEdge(int32_t edge, int32_t p) const
    {
        // For p on edge 0 (mask 1), a neighbour on edge 1 (mask 2) or inside the face (0) shares
        // no bit, so the edge crosses the face. Corner 0 (mask 5) shares bit 0, so that edge
        // counts as running along the boundary, as does a segment joining two points of one face
        // edge.
        return (FaceEdgesOf(FGraph.points[Other(edge, p)]) & FaceEdgesOf(FGraph.points[p])) == 0;
    }

    // The second edge is taken untested, on the premise that one of the two leaves p.
    int32_t FirstWalkable(int32_t e1, int32_t e2, int32_t p) const { return Walkable(e1, p) ? Other(e1, p) : Other(e2, p); }

    // The next point of a traced ring at p, coming from q (negative on the first step).
    int32_t NextPoint(int32_t p, int32_t q) const
    {
        const BoolGraphPoint &point = FGraph.points[p];
        const std::vector<int32_t> &edges = point.edges;
        // At these points a ring can change between boundary and segment. Elsewhere the first two
        // edges and their directions decide.
        const bool branches = q < 0 ? point.onEdge != 0 : point.OnBoundary() && edges.size() > 2;
        if (!branches) return FirstWalkable(edges[0], edges[1], p);
        // In ascending order the first three are the two boundary pieces and the first segment.
        const size_t examined = std::min<size_t>(edges.size(), 3);
        int32_t segment = -1;
        std::vector<int32_t> others;
        for (size_t i = 0; i < examined; ++i) {
            if (segment < 0 && IsSegmentEdge(edges[i], p)) segment = edges[i];
            else others.push_back(edges[i]);
        }
        // A ring arriving along the boundary turns into the segment. One arriving by the segment
        // finds q at its other end and goes on along the boundary. The first step has no q, so the
        // segment's own direction decides.
        if (segment >= 0 && (q < 0 ? Walkable(segment, p) : Other(segment, p) != q)) return Other(segment, p);
        if (others.size() < 2) return others.empty() ? Other(segment, p) : Other(others[0], p);
        return FirstWalkable(others[0], others[1], p);
    }

    bool TracePolygon(int32_t start)
    {
        std::vector<BoolGraphPoint> &points = FGraph.points;
        BoolPolygonEntry entry;
        entry.ring = std::make_unique<Polygon2>(&FGraph);
        entry.boundary = points[start].onEdge;
        points[start].visited = 1;
        entry.ring->Insert(FPlanar[start]);
        int32_t previous = start;
        int32_t at = NextPoint(start, -1);
        while (at != start) {
            // A visited point other than the start means the ring has run into itself or an
            // earlier ring. The test also bounds the loop, as each step uses up a point.
            if (points[at].visited) return false;
            entry.ring->Insert(FPlanar[at]);
            points[at].visited = 1;
            const int32_t next = NextPoint(at, previous);
            previous = at;
            at = next;
        }
        entry.ring->Advance(BoolOps::Clockwise);  // the start point is current
        const bool clockwise = entry.ring->IsClockwise();
        // A ring through the face boundary has to enclose kept area, so one that turns the other
        // way is refused.
        if (entry.boundary && clockwise != FExpectedClockwise) return false;
        if (entry.ring->IsSelfIntersecting()) return false;
        // Off the boundary the turn alone decides: the expected sense encloses kept area, the
        // opposite one is a hole.
        entry.outer = entry.boundary || clockwise == FExpectedClockwise;
        FRings.push_back(std::move(entry));
        return true;
    }

    bool TraceRegions()
    {
        std::vector<BoolGraphPoint> &points = FGraph.points;
        const auto n = static_cast<int32_t>(points.size());
        for (BoolGraphPoint &p : points) p.visited = 0;
        bool traced = false;
        // Boundary rings come first because they also use up the interior points on their way;
        // what is unvisited afterwards belongs to closed interior rings. Corners never start a
        // ring, so one that no ring reaches is dropped with its part of the face.
        for (int32_t i = 0; i < n; ++i)
            if (points[i].onEdge && !points[i].visited) {
                if (!TracePolygon(i)) return false;
                traced = true;
            }
        // If no ring touches the boundary and the outside is kept, the whole face is kept apart
        // from its holes, so the corners form the outer ring. If the inside is kept, only interior
        // rings remain.
        if (!traced && KeepsOutside()) {
            BoolPolygonEntry whole;
            whole.ring = std::make_unique<Polygon2>(&FGraph);
            for (int32_t k = 0; k < 3; ++k) {
                whole.ring->Insert(FPlanar[k]);
                points[k].visited = 1;
            }
            whole.ring->Advance(BoolOps::Clockwise);
            whole.boundary = whole.outer = 1;
            FRings.push_back(std::move(whole));
        }
        for (int32_t i = 0; i < n; ++i)
            if (!points[i].OnBoundary() && !points[i].visited && !TracePolygon(i)) return false;
        // Traced outer rings now run clockwise and holes counter-clockwise, whichever way the
        // normal points.
        if (!FExpectedClockwise)
            for (BoolPolygonEntry &e : FRings) e.ring->Reverse();
        return true;
    }

    // Each hole joins the smallest ring that holds it, along its closest pair of vertices.
    bool MergeHoles()
    {
        const size_t n = FRings.size();
        // relation[a][b] is 1 when ring a holds ring b and 0 when b holds a; any other value
        // counts as neither. The 3 on the diagonal keeps a ring from holding itself.
        std::vector<std::vector<int>> relation(n, std::vector<int>(n, 3));
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j) {
                const int r = BoolOps::Relation(*FRings[i].ring, *FRings[j].ring);
                relation[i][j] = r;
                relation[j][i] = r == 0 ? 1 : r == 1 ? 0 : r;
            }
        // Each pass marks one hole as merged, so the loop ends.
        for (;;) {
            size_t hole = 0;
            while (hole < n && (FRings[hole].outer || FRings[hole].merged)) ++hole;
            if (hole == n) return true;
            // The innermost holder is the one that holds the fewest unmerged rings. If A holds B
            // and both hold hole H, A counts 2 and B counts 1, so H goes to B.
            size_t best = n, bestCount = 0;
            for (size_t c = 0; c < n; ++c) {
                if (c == hole || FRings[c].merged || relation[c][hole] != 1) continue;
                size_t count = 0;
                for (size_t k = 0; k < n; ++k)
                    if (k != c && !FRings[k].merged && relation[c][k] == 1) ++count;
                if (best == n || count < bestCount) {
                    best = c;
                    bestCount = count;
                }
            }
            if (best == n) return false;
            FRings[hole].merged = 1;
            Vertex2 *p = nullptr, *q = nullptr;
            BoolOps::ClosestVertices(*FRings[best].ring, *FRings[hole].ring, p, q);
            // The previous outer ring is released only after Bridge returns, as p and q point into
            // the two rings being joined.
            FRings[best].ring = BoolOps::Bridge(*FRings[best].ring, *FRings[hole].ring, p, q);
        }
    }

    bool Triangulate()
    {
        bool ok = true;
        // A ring that fails does not stop the others, but Run then gives up before writing
        // anything.
        for (BoolPolygonEntry &e : FRings) {
            if (e.merged) continue;
            Polygon2 out(&FGraph);
            if (!e.ring->Triangulate(out)) ok = false;
            if (out.Count() == 0) continue;
            const Vertex2 *v = out.Current()->Next();
            // Three consecutive vertices make one triangle; an incomplete last group is left out.
            for (int i = 0; i + 2 < out.Count(); i += 3) {
                const int32_t a = v->point.index;
                const int32_t b = v->Next()->point.index;
                const int32_t c = v->Next()->Next()->point.index;
                FGraph.triangles.push_back({a, b, c});
                v = v->Next()->Next()->Next();
            }
        }
        return ok;
    }

    // Barycentric texture coordinates of a new point, in the face's projection.
    bool InterpolateTexture(const BoolGraphPoint &point, float &u, float &v) const
    {
        const ObjFace face = FMesh.faces[FFace];
        const BoolPoint3 n{FGraph.nx, FGraph.ny, FGraph.nz};
        const ObjVertex c0 = FMesh.vertices[face.a], c1 = FMesh.vertices[face.b], c2 = FMesh.vertices[face.c];
        float x0, y0, x1, y1, x2, y2, qx, qy;
        ProjectToPlane2D({c0.x, c0.y, c0.z}, n, x0, y0);
        ProjectToPlane2D({c1.x, c1.y, c1.z}, n, x1, y1);
        ProjectToPlane2D({c2.x, c2.y, c2.z}, n, x2, y2);
        ProjectToPlane2D({point.x, point.y, point.z}, n, qx, qy);
        // Solves point = c0 + s (c2 - c0) + r (c1 - c0) by determinants. For projected corners
        // (0,0), (4,0), (0,4) and the point (1,2), h is -16, s = -8 / -16 = 0.5 and r = -4 / -16 =
        // 0.25.
        const float h = (x2 - x0) * (y1 - y0) - (x1 - x0) * (y2 - y0);
        // A face whose projection has no area gives no solution; u and v are then left untouched.
        if (h == 0) return false;
        qx -= x0;
        qy -= y0;
        const float s = ((y1 - y0) * qx - (x1 - x0) * qy) / h;
        const float r = ((x2 - x0) * qy - (y2 - y0) * qx) / h;
        u = c0.u + (c2.u - c0.u) * s + (c1.u - c0.u) * r;
        v = c0.v + (c2.v - c0.v) * s + (c1.v - c0.v) * r;
        return true;
    }

    // The flag of the new face's edge a-b: a face-edge piece keeps the split face's flag, a
    // segment is visible, a diagonal of the triangulation is not.
    uint8_t NewEdgeFlag(int32_t a, int32_t b, const ObjFace &split) const
    {
        for (const BoolGraphEdge &e : FGraph.edges)
            if ((e.from == a && e.to == b) || (e.from == b && e.to == a)) return e.boundary ? EdgeFlag(split, e.faceEdge) : 1;
        return 0;
    }

    void WriteResult()
    {
        std::vector<BoolGraphPoint> &points = FGraph.points;
        // Points 0 to 2 are corners and already have mesh vertices. Each later point gets a new
        // one, used by a triangle or not.
        for (size_t i = 3; i < points.size(); ++i) {
            BoolGraphPoint &p = points[i];
            ObjVertex v;
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            if (p.texture) {
                float u = 0, w = 0;
                if (InterpolateTexture(p, u, w)) {
                    v.u = u;
                    v.v = w;
                } else {
                    // The vertex is still added, with its default texture coordinates, and the
                    // cleared flag tells the caller.
                    FWork.textureOk = 0;
                }
            }
            p.vertex = FMesh.VertexCount();
            FMesh.vertices.push_back(v);
        }
        // A copy, because appending faces below may move the stored ones.
        const ObjFace split = FMesh.faces[FFace];
        const BoolPoint3 n = FaceNormal(FMesh, split);
        const int32_t slot = FWork.materialSlot[FFace];
        for (const auto &t : FGraph.triangles) {
            ObjFace face;
            face.a = points[t[0]].vertex;
            face.b = points[t[1]].vertex;
            face.c = points[t[2]].vertex;
            face.visibleAB = NewEdgeFlag(t[0], t[1], split);
            face.visibleBC = NewEdgeFlag(t[1], t[2], split);
            face.visibleCA = NewEdgeFlag(t[2], t[0], split);
            face.last = split.last;
            const BoolPoint3 m = FaceNormal(FMesh, face);
            // A negative dot product means the triangle faces away from the split face and has to
            // be turned over.
            if (m.x * n.x + m.y * n.y + m.z * n.z < 0) FlipFace(face);
            FMesh.faces.push_back(face);
            // One slot per appended face keeps materialSlot parallel to the face list.
            FWork.materialSlot.push_back(slot);
        }
    }

    Obj &FMesh;
    const int32_t FFace;
    BoolMeshWork &FWork;
    std::vector<BoolSegment> &FSegments;
    BoolFaceGraph FGraph;
    std::vector<Point2> FPlanar;
    bool FExpectedClockwise = true;
    std::vector<BoolPolygonEntry> FRings;
};

}  // namespace

bool SplitFace(Obj &mesh, int32_t face, BoolMeshWork &work, BoolOpKind mode, uint8_t meshFlag)
{
    return FaceSplitter(mesh, face, work, mode, meshFlag).Run();
}

// The bound is the starting face count, so triangles appended on the way are not visited. A
// failure does not undo what earlier faces have already added.
bool SplitMeshFaces(Obj &mesh, BoolMeshWork &work, BoolOpKind mode, uint8_t meshFlag)
{
    // The working arrays grow with the mesh; room is made by the vectors themselves.
    for (int32_t f = 0; f < work.faceCount; ++f)
        if (work.removed[f] && !SplitFace(mesh, f, work, mode, meshFlag)) return false;
    return true;
}
