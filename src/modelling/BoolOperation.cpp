/*
 * Combines two closed meshes into one by cutting each along the curve where their surfaces cross.
 * Face pairs that cross leave matching segments in both working records, from which SplitMeshFaces
 * appends pieces; a ray vote then drops starting faces on the unwanted side, and what is left is
 * compacted, joined and welded. The stages must run in that order, because the per-face arrays
 * describe starting faces by index and Compact renumbers them. Seam vertices weld only on exactly
 * equal coordinates, so both faces of a pair store the same computed point. The input meshes are
 * changed in place, which is why BooleanObjects hands over copies.
 */
#include "modelling/BoolOperation.h"

#include "modelling/FaceBoxTree.h"
#include "modelling/FaceSplit.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

BoolPoint3 At(const Obj &mesh, int32_t v)
{
    const ObjVertex p = mesh.vertices[v];
    return {p.x, p.y, p.z};
}

std::array<BoolPoint3, 3> Corners(const Obj &mesh, const ObjFace &f) { return {At(mesh, f.a), At(mesh, f.b), At(mesh, f.c)}; }

// Signed and measured in units of the normal's length. The only caller uses signs, ratios and
// comparisons on one plane, so the plane need not be normalised.
float Distance(const BoolPlane &plane, const BoolPoint3 &x) { return plane.nx * x.x + plane.ny * x.y + plane.nz * x.z + plane.d; }

// Strict lexicographic order by x, then y, then z; equal points give false. It gives an edge one
// fixed start whichever way a face runs along it.
bool Greater(const BoolPoint3 &p, const BoolPoint3 &q)
{
    if (p.x != q.x) return p.x > q.x;
    if (p.y != q.y) return p.y > q.y;
    return p.z > q.z;
}

BoolPoint3 Cross(const BoolPoint3 &a, const BoolPoint3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const BoolPoint3 &a, const BoolPoint3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

BoolPoint3 Minus(const BoolPoint3 &a, const BoolPoint3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

struct Box {
    // Starts inverted, so the first Add sets both corners, and a box with no points overlaps
    // nothing.
    BoolPoint3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    void Add(const BoolPoint3 &p)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

// Touching boxes overlap.
bool Overlap(const Box &a, const Box &b, Box *common = nullptr)
{
    Box c;
    c.lo = {std::max(a.lo.x, b.lo.x), std::max(a.lo.y, b.lo.y), std::max(a.lo.z, b.lo.z)};
    c.hi = {std::min(a.hi.x, b.hi.x), std::min(a.hi.y, b.hi.y), std::min(a.hi.z, b.hi.z)};
    if (common) *common = c;
    return c.lo.x <= c.hi.x && c.lo.y <= c.hi.y && c.lo.z <= c.hi.z;
}

Box FaceBox(const Obj &mesh, const ObjFace &f)
{
    Box box;
    for (const BoolPoint3 &p : Corners(mesh, f)) box.Add(p);
    return box;
}

// A face meets the overlap box unless all its corners lie beyond one of its sides.
bool Candidate(const Obj &mesh, const ObjFace &f, const Box &common)
{
    // Conservative: a large slanted face can pass without touching the box. A face that fails lies
    // beyond the other mesh's box too, since it is within its own, so it can neither cross that
    // mesh nor be inside it.
    const std::array<BoolPoint3, 3> c = Corners(mesh, f);
    const auto all = [&c](auto test) { return test(c[0]) && test(c[1]) && test(c[2]); };
    return !(all([&](const BoolPoint3 &p) { return p.x < common.lo.x; }) || all([&](const BoolPoint3 &p) { return p.x > common.hi.x; }) ||
             all([&](const BoolPoint3 &p) { return p.y < common.lo.y; }) || all([&](const BoolPoint3 &p) { return p.y > common.hi.y; }) ||
             all([&](const BoolPoint3 &p) { return p.z < common.lo.z; }) || all([&](const BoolPoint3 &p) { return p.z > common.hi.z; }));
}

// Must run before splitting: planes, flags and segment lists are indexed by starting face. A face
// listed by several materials takes the last one; a face listed by none gets slot 0 and counts as
// untextured.
void SetUpWork(const Obj &mesh, BoolMeshWork &work)
{
    const int32_t n = mesh.FaceCount();
    work.faceCount = n;
    work.candidate.assign(n, 0);
    work.removed.assign(n, 0);
    work.segments.assign(n, {});
    work.materialSlot.assign(n, 0);
    work.textured.assign(n, 0);
    work.inside.assign(n, 0);
    work.plane.clear();
    for (const ObjFace &f : mesh.faces) work.plane.push_back(FacePlane(mesh, f));
    for (int m = 0; m < mesh.materials.Count(); ++m) {
        const fmat &material = mesh.materials[m];
        for (const int32_t f : material.indices) {
            // Index lists may hold numbers outside the mesh; these are skipped so that they do not
            // write past the arrays.
            if (f < 0 || f >= n) continue;
            work.materialSlot[f] = m;
            work.textured[f] = !material.textureName.isEmpty();
        }
    }
}

// A point where an edge of one face crosses the other face. The edge number and crossing belong to
// the face named by ofA; the other face has an edge of its own here only when onBoth is set.
struct InPoint {
    bool ofA;  // on an edge of A's face
    uint8_t edge;
    BoolCrossing crossing;
    // Where an edge of each face crosses the other face at the same point (edges that cross
    // exactly), the point lies on an edge of the other face too.
    bool onBoth = false;
    uint8_t otherEdge = 0;
    BoolCrossing otherCrossing = {};
};

// The segment end of the point for the face of A (forA) or of B; both faces' ends share the
// position, so that the seam welds.
BoolSegmentEnd End(const InPoint &p, bool forA)
{
    BoolSegmentEnd end;
    end.position = p.crossing.point;
    const bool own = p.ofA == forA;
    // If the point is inside this face rather than on its border, onEdge stays 0, and edge,
    // direction and parameter then hold defaults that carry no meaning.
    end.onEdge = own || p.onBoth;
    const BoolCrossing &c = own ? p.crossing : p.otherCrossing;
    end.edge = own ? p.edge : p.otherEdge;
    end.direction = c.direction;
    end.parameter = c.t;
    return end;
}

// One point met twice (an edge of each face crossing the other face where the edges cross, or
// two edges through one corner) counts once. A point of A's edge met again on B's edge keeps
// both edges.
void MergeSamePoints(std::vector<InPoint> &in)
{
    for (std::size_t i = 0; i < in.size(); ++i)
        for (std::size_t j = i + 1; j < in.size();) {
            const BoolPoint3 &p = in[i].crossing.point, &q = in[j].crossing.point;
            // The tolerance is a distance of 1e-6 times the scale, compared as squares. With a
            // largest coordinate of 99 the scale is 100, the squared limit 1e-8, and points up to
            // 1e-4 apart count as one.
            const float scale = 1 + std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            const BoolPoint3 d{p.x - q.x, p.y - q.y, p.z - q.z};
            if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-12f * scale * scale) {
                ++j;
                continue;
            }
            // Two points from the same face are two of its edges meeting at a corner; the later
            // one is dropped and the first edge stands for the corner.
            if (in[i].ofA != in[j].ofA && !in[i].onBoth) {
                in[i].onBoth = true;
                in[i].otherEdge = in[j].edge;
                in[i].otherCrossing = in[j].crossing;
            }
            // j stays put here, because erasing moves the next point into its place.
            in.erase(in.begin() + std::ptrdiff_t(j));
        }
}

// Serves one operation: Run changes both meshes and the tree over B is moved away during
// classification, so a second Run would not start from the same state.
class BoolOperation {
public:
    BoolOperation(Obj &a, Obj &b, BoolOpKind kind, BoolSearch search) : FA(a), FB(b), FKind(kind), FSearch(search) {}

    // 0 on success, else the failure code.
    int Run(std::unique_ptr<Obj> &result)
    {
        SetUpWork(FA, FWorkA);
        SetUpWork(FB, FWorkB);
        Box boxA, boxB, common;
        for (int32_t v = 0; v < FA.VertexCount(); ++v) boxA.Add(At(FA, v));
        for (int32_t v = 0; v < FB.VertexCount(); ++v) boxB.Add(At(FB, v));
        const bool overlap = Overlap(boxA, boxB, &common);
        // Separate boxes settle an intersection as empty at once. For the other kinds no face
        // becomes a candidate, so all count as outside: a union keeps both meshes whole, a
        // difference keeps A and drops every face of B.
        if (!overlap && FKind == BoolOpKind::BO_AND) return 4;
        if (overlap) {
            for (int32_t f = 0; f < FA.FaceCount(); ++f) FWorkA.candidate[f] = Candidate(FA, FA.faces[f], common);
            for (int32_t f = 0; f < FB.FaceCount(); ++f) FWorkB.candidate[f] = Candidate(FB, FB.faces[f], common);
        }
        bool ok = true;
        if (overlap) ok = PairLoop();
        // Solids whose surfaces do not cross are settled by the inside test below.
        if (!ok) return 1;
        // Splitting appends the pieces behind the starting faces and leaves the starting faces'
        // corners alone, which the inside test and the tree over B depend on.
        if (!SplitMeshFaces(FA, FWorkA, FKind, 0) || !SplitMeshFaces(FB, FWorkB, FKind, 1)) return 1;
        ClassifyFaces();
        Compact(FA, FWorkA);
        Compact(FB, FWorkB);
        // The faces of B that remain line the hollow cut into A, so their normals must point the
        // other way for the result to have its outside outside.
        if (FKind == BoolOpKind::BO_DIFF)
            for (ObjFace &f : FB.faces) FlipFace(f);
        result = std::make_unique<Obj>(MergeMeshes());
        // Must come before the check: until the weld, A's and B's pieces have separate vertices
        // along the seam and the surface is open there.
        WeldVertices(*result, FSearch);
        // Reached with overlapping boxes as well, for example in a difference where A lies wholly
        // within B: A's faces are inside and go, B's are not inside and go too.
        if (result->FaceCount() == 0) return 4;
        if (ValidateClosedMesh(*result) != 0) return 5;
        const char *sign = FKind == BoolOpKind::BO_OR ? " + " : FKind == BoolOpKind::BO_AND ? " * " : " - ";
        result->name = QStringLiteral("(") + FA.name + QString::fromLatin1(sign) + FB.name + QStringLiteral(")");
        return 0;
    }

    bool TexturesOk() const { return FWorkA.textureOk && FWorkB.textureOk; }

private:
    // Tests each candidate face of A against the candidate faces of B whose boxes touch its own.
    // The order of the pairs fixes the order of the segments in each face's list, so the tree must
    // deliver B's faces as the plain walk does.
    bool PairLoop()
    {
        std::vector<Box> boxesB;
        for (const ObjFace &f : FB.faces) boxesB.push_back(FaceBox(FB, f));
        // Kept for the inside test's lines through B: its starting faces keep their corners.
        if (FSearch == BoolSearch::Indexed) FTreeB = std::make_unique<TFaceBoxTree>(TreeBoxes(boxesB));
        const TFaceBoxTree *tree = FTreeB.get();
        std::vector<int32_t> near;
        bool ok = true;
        for (int32_t i = 0; i < FA.FaceCount(); ++i) {
            if (!FWorkA.candidate[i]) continue;
            const Box boxI = FaceBox(FA, FA.faces[i]);
            // The same pairs in the same order as the walk over every face of B.
            if (tree) {
                tree->Overlapping({boxI.lo, boxI.hi}, near);
            } else {
                near.resize(size_t(FB.FaceCount()));
                for (int32_t j = 0; j < FB.FaceCount(); ++j) near[size_t(j)] = j;
            }
            for (const int32_t j : near) {
                if (!FWorkB.candidate[j] || !Overlap(boxI, boxesB[j])) continue;
                bool hit = false;
                // The call stands before "&& ok" so that it still runs after an earlier failure.
                // One failed pair makes the whole operation return 1.
                ok = IntersectFacePair(i, j, hit) && ok;
                // A crossed face is replaced by its pieces, so the original is marked as removed
                // whatever the inside test says later.
                if (hit) FWorkA.removed[i] = FWorkB.removed[j] = 1;
            }
        }
        return ok;
    }

    static std::vector<TFaceBoxTree::TBox> TreeBoxes(const std::vector<Box> &boxes)
    {
        std::vector<TFaceBoxTree::TBox> out;
        out.reserve(boxes.size());
        for (const Box &b : boxes) out.push_back({b.lo, b.hi});
        return out;
    }

    // Cuts the three edges of each face with the plane of the other and keeps the crossings that
    // fall inside the other triangle. Two distinct points make a segment recorded for both faces.
    // False means the pair cannot be resolved; hit tells whether the faces met at all.
    bool IntersectFacePair(int32_t i, int32_t j, bool &hit)
    {
        const ObjFace fi = FA.faces[i], fj = FB.faces[j];
        const std::array<BoolPoint3, 3> ci = Corners(FA, fi), cj = Corners(FB, fj);
        std::vector<InPoint> in;
        BoolCrossing crossings[2][3];
        for (int k = 0; k < 3; ++k) {
            crossings[0][k] = SegmentPlaneCrossing(ci[k], ci[(k + 1) % 3], FWorkB.plane[j], 0);
            crossings[1][k] = SegmentPlaneCrossing(cj[k], cj[(k + 1) % 3], FWorkA.plane[i], 0);
        }
        for (const auto &row : crossings)
            for (const BoolCrossing &c : row)
                if (!c.valid) {
                    hit = true;
                    return false;
                }
        for (int k = 0; k < 3; ++k) {
            if (crossings[0][k].result == 1 && PointInFace(FB, j, FWorkB.plane[j], crossings[0][k].point))
                in.push_back({true, uint8_t(k), crossings[0][k]});
        }
        for (int k = 0; k < 3; ++k) {
            if (crossings[1][k].result == 1 && PointInFace(FA, i, FWorkA.plane[i], crossings[1][k].point))
                in.push_back({false, uint8_t(k), crossings[1][k]});
        }
        hit = !in.empty();
        MergeSamePoints(in);
        // Two triangles in different planes meet in at most one segment, so a third distinct point
        // leaves no clear pair of ends. A single point is a mere touch: it succeeds with hit set
        // but records no segment.
        if (in.size() > 2) return false;
        if (in.size() < 2) return true;
        BoolSegment sa, sb;
        if (in[0].ofA == in[1].ofA) {
            sa.first = End(in[0], true);
            sa.second = End(in[1], true);
            sb.first = End(in[0], false);
            sb.second = End(in[1], false);
        } else {
            // A's points come first: the one on A's edge starts A's segment, the one on B's B's.
            sa.first = End(in[0], true);
            sa.second = End(in[1], true);
            sb.first = End(in[1], false);
            sb.second = End(in[0], false);
        }
        const BoolPoint3 na = FaceNormal(FA, fi), nb = FaceNormal(FB, fj);
        // Tells on which side of the directed segment, within this face, the other face's normal
        // points. Exchanging the two ends reverses the answer, so it is worked out only after the
        // ends are in place.
        sa.side = Dot(na, Cross(Minus(sa.second.position, sa.first.position), nb)) > 0;
        sb.side = Dot(nb, Cross(Minus(sb.second.position, sb.first.position), na)) > 0;
        sa.texture = FWorkA.textured[i];
        // B's segment asks for coordinates only where A's face has no texture. The weld leaves one
        // u, v pair per seam vertex and a later non-zero pair wins, so B's values would otherwise
        // replace A's.
        sb.texture = FWorkB.textured[j] && !FWorkA.textured[i];
        FWorkA.segments[i].push_back(sa);
        FWorkB.segments[j].push_back(sb);
        return true;
    }

    // The faces of the other mesh that a line may meet: a tree over their boxes, widened so
    // that no crossing the plain walk finds falls outside (the crossing points carry the
    // rounding of their interpolation). The walk nearest first needs finite distances whose
    // squares stay finite; other meshes take every face on the line in ascending order.
    struct TLineSearch {
        std::unique_ptr<TFaceBoxTree> Tree;
        double Margin = 0;
        bool Nearest = false;
    };
    // The tree over the other mesh's starting faces given where one is made already.
    static TLineSearch MakeLineSearch(const Obj &other, const BoolMeshWork &otherWork, BoolSearch indexed,
                                      std::unique_ptr<TFaceBoxTree> made = nullptr)
    {
        TLineSearch search;
        if (indexed != BoolSearch::Indexed) return search;
        std::vector<Box> boxes;
        float largest = 0;
        for (int32_t g = 0; g < otherWork.faceCount; ++g) {
            boxes.push_back(FaceBox(other, other.faces[g]));
            for (const BoolPoint3 &p : {boxes.back().lo, boxes.back().hi})
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        // Grows with the coordinates as rounding does: a largest coordinate of 999 gives a margin
        // of 1.
        search.Margin = 1e-3 * (1.0 + largest);
        if (made) {
            search.Tree = std::move(made);
            // The tree from the pair search has tight boxes, so it is widened here to match one
            // built with the margin.
            search.Tree->WidenForLines(search.Margin);
        } else {
            search.Tree = std::make_unique<TFaceBoxTree>(TreeBoxes(boxes), search.Margin);
        }
        search.Nearest = largest < InsideTestLimit;
        return search;
    }
    // At this size a squared distance is around 1e31, well below the float limit of about 3.4e38.
    static constexpr float InsideTestLimit = 1e15f;

    // The line's crossing nearest to the face's centre: the faces in any order, the lowest
    // index among equal distances, as the ascending walk keeps the first it meets.
    struct TNearestCrossing final : TFaceBoxTree::TLineVisitor {
        const Obj &Other;
        const BoolMeshWork &OtherWork;
        BoolPoint3 Centre, Towards;
        double Slack = 0, Length = 1;
        int32_t Nearest = -1;
        float Best = 0;
        TNearestCrossing(const Obj &other, const BoolMeshWork &otherWork, const BoolPoint3 &centre, const BoolPoint3 &towards)
            : Other(other), OtherWork(otherWork), Centre(centre), Towards(towards)
        {
        }
        // A crossing lies in its face's widened box and on the line within its rounding, so
        // no face of a box farther than the best distance (with room for both) comes nearer.
        double Reach() const override { return Nearest < 0 ? INFINITY : (std::sqrt(double(Best)) * (1 + 1e-5) + Slack) / Length; }
        void Face(int32_t g) override
        {
            const BoolCrossing x = SegmentPlaneCrossing(Centre, Towards, OtherWork.plane[g], 1);
            if (x.result != 1 || !PointInFace(Other, g, OtherWork.plane[g], x.point)) return;
            const BoolPoint3 d = Minus(x.point, Centre);
            const float distance = Dot(d, d);
            // The tie rule makes the outcome independent of the order in which the tree offers the
            // faces.
            if (Nearest < 0 || distance < Best || (distance == Best && g < Nearest)) {
                Nearest = g;
                Best = distance;
            }
        }
    };

    // Sends up to three random lines through the face's centre and looks at the nearest face each
    // one crosses. If the line leaves the solid there, running along that face's outward normal,
    // the centre is inside; two such votes out of three decide, so one unlucky line through an
    // edge does not.
    bool IsFaceInside(const Obj &mesh, int32_t face, const Obj &other, const BoolMeshWork &otherWork, const TLineSearch &search)
    {
        const std::array<BoolPoint3, 3> c = Corners(mesh, mesh.faces[face]);
        const float third = 1.0f / 3;
        const BoolPoint3 centre{(c[0].x + c[1].x + c[2].x) * third, (c[0].y + c[1].y + c[2].y) * third,
                                (c[0].z + c[1].z + c[2].z) * third};
        const float spread = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)});
        const bool nearestFirst = search.Tree && search.Nearest && spread < InsideTestLimit;
        int votes = 0;
        for (int ray = 0; ray < 3; ++ray) {
            float r[3];
            for (float &k : r) {
                int drawn = 0;
                // Zero is drawn again, so no component of the direction is zero.
                while ((drawn = FRandom.Next()) == 0) {}
                k = static_cast<float>(drawn) / 32767;
            }
            // Two rays that agree settle the vote: the last one's numbers are drawn all the same,
            // so that the next face's rays are the ones they would be.
            if (ray == 2 && votes != 1) break;
            const BoolPoint3 dir{r[0], r[1], r[2]};
            const BoolPoint3 towards{centre.x + dir.x, centre.y + dir.y, centre.z + dir.z};
            TNearestCrossing crossing(other, otherWork, centre, towards);
            if (nearestFirst) {
                // The crossings counted lie on the half of the line the segment's lesser end
                // looks along: from the centre on, or up to the far end.
                crossing.Length = std::sqrt(double(Dot(dir, dir)));
                crossing.Slack = 2 * search.Margin + 1e-5 * (1.0 + spread);
                const double room = crossing.Slack / crossing.Length;
                const bool fromCentre = !Greater(centre, towards);
                search.Tree->NearestOnLine(centre, dir, fromCentre ? -room : -INFINITY, fromCentre ? INFINITY : 1 + room, crossing);
            } else {
                if (search.Tree) {
                    search.Tree->OnLine(centre, dir, FNear);
                } else {
                    FNear.resize(size_t(otherWork.faceCount));
                    for (int32_t g = 0; g < otherWork.faceCount; ++g) FNear[size_t(g)] = g;
                }
                for (const int32_t g : FNear) crossing.Face(g);
            }
            if (crossing.Nearest >= 0) {
                const BoolPlane &p = otherWork.plane[crossing.Nearest];
                // Finding no crossing at all counts as outside.
                if (Dot(dir, {p.nx, p.ny, p.nz}) > 0) ++votes;
            }
        }
        return votes >= 2;
    }

    void ClassifyFaces()
    {
        const TLineSearch inB = MakeLineSearch(FB, FWorkB, FSearch, std::move(FTreeB)), inA = MakeLineSearch(FA, FWorkA, FSearch);
        // Faces that are not candidates are outside without a ray and draw no random numbers. A's
        // faces go first and B's second, from one shared sequence, so changing this order changes
        // the rays.
        for (int32_t f = 0; f < FWorkA.faceCount; ++f) FWorkA.inside[f] = FWorkA.candidate[f] && IsFaceInside(FA, f, FB, FWorkB, inB);
        for (int32_t f = 0; f < FWorkB.faceCount; ++f) FWorkB.inside[f] = FWorkB.candidate[f] && IsFaceInside(FB, f, FA, FWorkA, inA);
        const auto drop = [this](BoolMeshWork &work, bool ofA) {
            for (int32_t f = 0; f < work.faceCount; ++f) {
                const bool inside = work.inside[f];
                bool gone = false;
                switch (FKind) {
                case BoolOpKind::BO_OR: gone = inside; break;
                case BoolOpKind::BO_AND: gone = !inside; break;
                case BoolOpKind::BO_DIFF: gone = ofA ? inside : !inside; break;
                }
                // Only ever sets the mark: a face already replaced by its pieces must not come
                // back because it passes the test.
                if (gone) work.removed[f] = 1;
            }
        };
        drop(FWorkA, true);
        drop(FWorkB, false);
    }

    // Kept starting faces, then the pieces splitting appended; unused vertices go.
    static void Compact(Obj &mesh, BoolMeshWork &work)
    {
        std::vector<ObjFace> faces;
        std::vector<int32_t> slotList;
        for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
            if (f < work.faceCount && work.removed[f]) continue;
            faces.push_back(mesh.faces[f]);
            slotList.push_back(work.materialSlot[f]);
        }
        work.materialSlot = std::move(slotList);
        // -1 is unused, 0 marks a vertex in use, and the second pass turns the marks into new
        // numbers. If the faces use vertices 1, 3 and 4 of five, these become 0, 1 and 2.
        std::vector<int32_t> renumbered(mesh.vertices.size(), -1);
        for (const ObjFace &f : faces) renumbered[f.a] = renumbered[f.b] = renumbered[f.c] = 0;
        std::vector<ObjVertex> vertices;
        for (size_t v = 0; v < renumbered.size(); ++v)
            if (renumbered[v] == 0) {
                renumbered[v] = static_cast<int32_t>(vertices.size());
                vertices.push_back(mesh.vertices[v]);
            }
        for (ObjFace &f : faces) {
            f.a = renumbered[f.a];
            f.b = renumbered[f.b];
            f.c = renumbered[f.c];
        }
        mesh.faces = std::move(faces);
        mesh.vertices = std::move(vertices);
    }

    Obj MergeMeshes()
    {
        Obj out;
        std::vector<ObjFace> faces(FA.faces.begin(), FA.faces.end());
        const int32_t shift = FA.VertexCount();
        for (ObjFace f : FB.faces) {
            f.a += shift;
            f.b += shift;
            f.c += shift;
            faces.push_back(f);
        }
        std::vector<ObjVertex> vertices(FA.vertices.begin(), FA.vertices.end());
        vertices.insert(vertices.end(), FB.vertices.begin(), FB.vertices.end());
        // Materials by name: each slot used maps to the first result material of its name.
        std::vector<int32_t> slotList = FWorkA.materialSlot;
        // Rewrites a mesh's slots into slots of the result, adding a material when its name first
        // appears. A goes first, so where both meshes have a material of one name, A's settings
        // are kept.
        const auto MergeMaterials = [&out](const Obj &mesh, std::vector<int32_t> &faceSlots) {
            std::vector<int32_t> used(faceSlots);
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
            std::unordered_map<int32_t, int32_t> map;
            for (const int32_t s : used) {
                if (s < 0 || s >= mesh.materials.Count()) {
                    map[s] = -1;  // no such record: the face joins no list
                    continue;
                }
                const fmat &m = mesh.materials[s];
                int32_t found = -1;
                for (int r = 0; r < out.materials.Count() && found < 0; ++r)
                    if (out.materials[r].name == m.name) found = r;
                if (found < 0) {
                    fmat copy = m;
                    // The copied list refers to faces of the old mesh; the loop after both merges
                    // fills it with face numbers of the result.
                    copy.indices.clear();
                    out.materials.Add(copy);
                    found = out.materials.Count() - 1;
                }
                map[s] = found;
            }
            for (int32_t &s : faceSlots) s = map[s];
        };
        std::vector<int32_t> slotsB = FWorkB.materialSlot;
        MergeMaterials(FA, slotList);
        MergeMaterials(FB, slotsB);
        slotList.insert(slotList.end(), slotsB.begin(), slotsB.end());
        // The slots stand in the order of the joined faces, A's then B's, so the position in the
        // list is the face number. Faces with slot -1 stay without a material.
        for (int32_t f = 0; f < static_cast<int32_t>(slotList.size()); ++f)
            if (slotList[f] >= 0) out.materials[slotList[f]].indices.push_back(f);
        out.faces = std::move(faces);
        out.vertices = std::move(vertices);
        return out;
    }

    // Seam vertices of A and B become one; texture coordinates that are set win.

    Obj &FA;
    Obj &FB;
    BoolOpKind FKind;
    BoolSearch FSearch;
    std::vector<int32_t> FNear;  // candidates of one line, reused
    std::unique_ptr<TFaceBoxTree> FTreeB;  // over B's starting faces, from the pair search on
    BoolMeshWork FWorkA, FWorkB;
    BoolRandom FRandom;
};

}  // namespace

namespace {
// Vertices of exactly the same position (-0 equals 0, NaN never merges) by a hash of the bits.
void WeldByPosition(Obj &mesh)
{
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key &) const = default;
    };
    struct Hash {
        size_t operator()(const Key &k) const { return (size_t(k.x) * 73856093u) ^ (size_t(k.y) * 19349663u) ^ (size_t(k.z) * 83492791u); }
    };
    std::unordered_map<Key, int32_t, Hash> first;
    std::vector<int32_t> into(mesh.vertices.size());
    std::vector<ObjVertex> kept;
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const ObjVertex p = mesh.vertices[v];
        // Kept apart explicitly, because two NaNs with equal bits would match as keys.
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
            into[v] = static_cast<int32_t>(kept.size());
            kept.push_back(p);
            continue;
        }
        // Adding 0 turns -0 into 0, so that the two, which compare equal but differ in their bits,
        // share a key.
        const Key key{std::bit_cast<uint32_t>(p.x + 0.0f), std::bit_cast<uint32_t>(p.y + 0.0f), std::bit_cast<uint32_t>(p.z + 0.0f)};
        const auto [it, added] = first.emplace(key, static_cast<int32_t>(kept.size()));
        into[v] = it->second;
        if (added) {
            kept.push_back(p);
        } else if (p.u != 0 || p.v != 0) {
            kept[it->second].u = p.u;
            kept[it->second].v = p.v;
        }
    }
    for (ObjFace &f : mesh.faces) {
        f.a = into[f.a];
        f.b = into[f.b];
        f.c = into[f.c];
    }
    mesh.vertices = std::move(kept);
}
}

void WeldVertices(Obj &mesh, BoolSearch search)
{
    if (search == BoolSearch::Indexed) {
        WeldByPosition(mesh);
        return;
    }
    // Every later vertex of exactly the same position goes into the first; the last of them
    // whose u or v is not 0 gives the first its texture coordinates.
    const size_t n = mesh.vertices.size();
    std::vector<int32_t> into(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (into[i] >= 0) continue;
        into[i] = int32_t(i);
        for (size_t j = i + 1; j < n; ++j) {
            if (into[j] >= 0) continue;
            const ObjVertex &p = mesh.vertices[i], &q = mesh.vertices[j];
            if (!(p.x == q.x && p.y == q.y && p.z == q.z)) continue;
            if (q.u != 0 || q.v != 0) {
                mesh.vertices[i].u = q.u;
                mesh.vertices[i].v = q.v;
            }
            into[j] = int32_t(i);
        }
    }
    std::vector<int32_t> number(n, -1);
    std::vector<ObjVertex> kept;
    for (size_t i = 0; i < n; ++i)
        if (into[i] == int32_t(i)) {
            number[i] = int32_t(kept.size());
            kept.push_back(mesh.vertices[i]);
        }
    for (ObjFace &f : mesh.faces) {
        f.a = number[size_t(into[size_t(f.a)])];
        f.b = number[size_t(into[size_t(f.b)])];
        f.c = number[size_t(into[size_t(f.c)])];
    }
    mesh.vertices = std::move(kept);
}

// Orders the ends first, so two faces that share an edge in opposite directions compute
// bit-identical points, as the exact weld needs. Mode 0 accepts crossings within the segment, both
// ends included; mode 1 accepts the half-line from the lesser end through the greater and beyond,
// without its start.
BoolCrossing SegmentPlaneCrossing(const BoolPoint3 &p, const BoolPoint3 &q, const BoolPlane &plane, int mode)
{
    BoolCrossing c;
    if (p.x == q.x && p.y == q.y && p.z == q.z) {
        c.valid = false;
        return c;
    }
    const bool fromP = !Greater(p, q);
    const BoolPoint3 &start = fromP ? p : q;
    const BoolPoint3 &end = fromP ? q : p;
    c.direction = fromP;
    const float hs = Distance(plane, start), he = Distance(plane, end);
    if (hs == 0 && he == 0) {
        c.valid = false;
        c.result = 2;
        return c;
    }
    // Parallel to the plane but off it: there is no crossing, and the division below would be by
    // zero.
    if (hs == he) return c;
    // Distances of 3 at the start and -1 at the end give t = 3 / 4 = 0.75.
    c.t = hs / (hs - he);
    c.point = {start.x * (1 - c.t) + end.x * c.t, start.y * (1 - c.t) + end.y * c.t, start.z * (1 - c.t) + end.z * c.t};
    if (mode == 0) {
        c.result = c.t >= 0 && c.t <= 1;
    } else {
        // Opposite signs put the crossing between the ends. Equal signs with the end nearer the
        // plane put it beyond the end: distances 4 and 1 give t = 4 / 3.
        c.result = (hs < 0 && 0 <= he) || (he <= 0 && 0 < hs) ||
                   (hs != 0 && he != 0 && (hs < 0) == (he < 0) && std::fabs(hs) > std::fabs(he));
    }
    return c;
}

// The point must already lie in the face's plane, since the test drops one axis and cannot notice
// a distance from it. Points on the border count as inside.
bool PointInFace(const Obj &mesh, int32_t face, const BoolPlane &plane, const BoolPoint3 &x)
{
    const BoolPoint3 n{plane.nx, plane.ny, plane.nz};
    const std::array<BoolPoint3, 3> c = Corners(mesh, mesh.faces[face]);
    float u[3], v[3], qu, qv;
    for (int k = 0; k < 3; ++k) ProjectToPlane2D(c[k], n, u[k], v[k]);
    ProjectToPlane2D(x, n, qu, qv);
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
        const float eu = u[k1] - u[k], ev = v[k1] - v[k];
        if (eu == 0 && ev == 0) return false;
        const float sx = eu * (qv - v[k]) - ev * (qu - u[k]);
        const float so = eu * (v[k2] - v[k]) - ev * (u[k2] - u[k]);
        // Compares the point's side of each edge with the third corner's, so the winding does not
        // matter. For corners (0,0), (4,0), (0,4) and the point (3,3), the second edge gives -8
        // against 16: outside.
        if (sx != 0 && so != 0 && (sx < 0) != (so < 0)) return false;
    }
    return true;
}

// Changes both meshes, even when the operation fails partway. A mesh without faces returns null
// with no message; other failures are reported through show.
std::unique_ptr<Obj> BooleanMeshes(Obj &a, Obj &b, BoolOpKind kind, bool &ok, const MessageSink &show, BoolSearch search)
{
    ok = false;
    if (a.FaceCount() == 0 || b.FaceCount() == 0) return nullptr;
    if (const MeshCheck check = ValidateClosedMesh(a)) {
        ShowMeshError(check, 0, show);
        return nullptr;
    }
    if (const MeshCheck check = ValidateClosedMesh(b)) {
        ShowMeshError(check, 1, show);
        return nullptr;
    }
    BoolOperation operation(a, b, kind, search);
    std::unique_ptr<Obj> result;
    const int code = operation.Run(result);
    if (code != 0) {
        ShowBooleanError(code, show);
        result.reset();
    } else {
        ok = true;
    }
    // Independent of success: a valid result can come with this message when texture coordinates
    // could not be worked out.
    if (!operation.TexturesOk()) ShowBooleanError(6, show);
    return result;
}

std::optional<shkaf> BooleanObjects(const shkaf &a, const shkaf &b, BoolOpKind kind, bool &ok, const MessageSink &show)
{
    ok = false;
    if (a.NumFurn() != 0 || b.NumFurn() != 0) {
        if (show) show(CompositeObjectText());
        return std::nullopt;
    }
    // Copies, because the operation splits, compacts and flips the meshes it is given while a and
    // b must stay as they are. The result carries only the new mesh as its single part.
    Obj partA = a.parts[0], partB = b.parts[0];
    std::unique_ptr<Obj> mesh = BooleanMeshes(partA, partB, kind, ok, show);
    if (!mesh) return std::nullopt;
    shkaf out;
    out.parts.push_back(std::move(*mesh));
    return out;
}
