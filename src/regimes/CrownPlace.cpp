/*
 * Runs a profile along the top edges of chosen furniture, or along a line drawn on the floor in
 * top view. Clicks collect object keys; finishing the choice turns each object's top into a closed
 * ring of corners, cuts the rings into pieces, chains them into one run and merges nearly straight
 * neighbours. The top view path builds the chain click by click instead. Both end in one step that
 * inserts a template profile, copies it for each piece with stretched and mitred ends, then
 * removes the template. Rings and pieces live in pools and are linked by raw pointers, so they are
 * released together. The first piece's back link tells which way a run is walked.
 */
#include "regimes/CrownPlace.h"

#include "framework/Error.h"
#include "framework/NumberFormat.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "geometry/Ray3D.h"
#include "geometry/Vector3D.h"
#include "infotree/InfoNode.h"
#include "regimes/NodeContour.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>

using Geometry3D::Add3D;
using Geometry3D::Scale3D;
using Geometry3D::Sub3D;
using NumberFormat::FloatToStr;

namespace {
// Points closer than this in x and in z are the same corner of a run.
constexpr float Coincide = 0.035f;
// Vertices this close below an object's top shape its ring.
constexpr float TopBand = 0.005f;
constexpr double Pi = 3.14159265358979323846;

// Height is not compared, so corners of tops at different levels still count as meeting. The test
// is a square in plan, not a circle: offsets of 0.03 in both x and z still match.
bool Same(const D3DVECTOR &a, const D3DVECTOR &b) { return std::fabs(a.x - b.x) < Coincide && std::fabs(a.z - b.z) < Coincide; }
float Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The angle between two vectors, 0 to pi; 0 when either has no length.
double VectorAngle(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const double la = std::sqrt(double(Dot(a, a))), lb = std::sqrt(double(Dot(b, b)));
    if (la == 0 || lb == 0) return 0;
    const double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb);
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN, so both
    // ends are answered directly.
    if (c >= 1) return 0;
    if (c <= -1) return Pi;
    return std::acos(c);
}
double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
// Halves go to the even neighbour, as the program's rounding does.
double RoundTo(double v, int digits)
{
    // Digits count to the left of the decimal point: -1 keeps one decimal (22.46 becomes 224.6,
    // then 225, then 22.5), and 0 rounds to whole numbers.
    const double f = std::pow(10.0, -digits);
    return std::nearbyint(v * f) / f;
}
}

TCrownPlace::TCrownPlace() = default;
TCrownPlace::~TCrownPlace() = default;

TCrownPlace &CrownPlace()
{
    // One instance serves all callers and is built on the first call, so chosen keys and the run
    // persist between calls until something clears them.
    static TCrownPlace tool;
    return tool;
}

bool TCrownPlace::NeverCrowned(const QString &name)
{
    // The cornice itself, the plinth and the light strip run along furniture but never
    // carry a cornice.
    static const QString names[] = {QStringLiteral("Карниз"), QStringLiteral("Цоколь"), QStringLiteral("Подсветка")};
    for (const QString &n : names)
        if (name == n) return true;
    return false;
}

// The pool owns the piece; the run and the piece list hold plain pointers that stay valid until
// FreeRun empties the pool. Erasing a piece from the list therefore does not free it.
TCrownPlace::segment_ *TCrownPlace::NewSegment(const D3DVECTOR &a, const D3DVECTOR &b)
{
    FPool.push_back(std::make_unique<segment_>());
    segment_ *s = FPool.back().get();
    s->start = a;
    s->end = b;
    return s;
}

// Links the corners into a circular double list and returns the first. At least one corner is
// required, because the closing links are written through the last node.
TCrownPlace::ring_ *TCrownPlace::NewRing(const std::vector<TVertex> &corners)
{
    ring_ *start = nullptr, *last = nullptr;
    for (const TVertex &v : corners) {
        FRingNodes.push_back(std::make_unique<ring_>());
        ring_ *node = FRingNodes.back().get();
        node->vertex = v;
        if (!start) start = node;
        if (last) {
            last->next = node;
            node->prev = last;
        }
        last = node;
    }
    last->next = start;
    start->prev = last;
    return start;
}

// ---------------------------------------------------------------- top vertices

void TCrownPlace::AppendLeafVertices(CFurnitureNode *leaf, std::vector<TVertex> &out)
{
    CFurnitureBrush *data = leaf->GetData();
    if (!data || !data->pData) return;
    // Vertices are stored in the object's own frame; they go out in world coordinates so that tops
    // of differently placed objects can be compared directly.
    const D3DMATRIX &world = leaf->GetAbout()->m_mWorld;
    for (const Obj &part : data->pData->parts)
        for (const ObjVertex &v : part.vertices) {
            D3DPOINTDIR in{{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}}, placed;
            TransformPointAndDirection(placed, in, world);
            out.push_back({placed.point, placed.direction, v.u, v.v});
        }
}

// Gathers world vertices of the parts that may carry a profile. An empty result can mean either
// that nothing qualified or that a ring was already added here, so the caller must not build a
// ring from it.
void TCrownPlace::CollectTopVertices(CFurnitureNode *node, std::vector<TVertex> &out)
{
    if (!node) return;
    const auto carries = [](TInfoFurnitureNode *info, const QString &name) {
        return info->GetType() == TInfoFurnitureNode::TypePanel || name == QStringLiteral("к");
    };
    if (node->IsChild()) {
        TInfoFurnitureNode *info = GetInfoNode(node);
        NK_CHECK_TEXT(info != nullptr, "InfoNode");
        const QString &name = node->GetAbout()->m_Product.name;
        if (NeverCrowned(name) || !carries(info, name)) return;
        AppendLeafVertices(node, out);
        return;
    }
    InfoInstrument::TIANode leaves(nullptr, FTree, node);
    leaves.CollectLeaves();
    for (CFurnitureNode *leaf : leaves.FLeaves) {
        TInfoFurnitureNode *info = GetInfoNode(leaf);
        NK_CHECK_TEXT(info != nullptr, "InfoNode");
        const QString &name = leaf->GetAbout()->m_Product.name;
        if (NeverCrowned(name)) continue;
        if (name == QStringLiteral("$Convex")) {
            // One such leaf decides the whole object: vertices gathered so far are dropped, its
            // contour becomes the ring, and the emptied list keeps the caller from adding a second
            // ring for the same object.
            out.clear();
            AddConvexRing(leaf);
            return;
        }
        if (!carries(info, name)) continue;
        AppendLeafVertices(leaf, out);
    }
}

// ---------------------------------------------------------------- rings

void TCrownPlace::MoveStart(ring_ *&start, const D3DVECTOR &bbMin, const D3DVECTOR &bbMax, const D3DMATRIX &world)
{
    D3DVECTOR axes[3];
    const D3DVECTOR units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    D3DVECTOR origin;
    TransformPoint(origin, {0, 0, 0}, world);
    for (int k = 0; k < 3; ++k) {
        D3DVECTOR p;
        TransformPoint(p, units[k], world);
        // Subtracting the transformed origin removes the translation, leaving the direction of
        // each local axis in the world.
        axes[k] = Sub3D(p, origin);
        NK_CHECK_TEXT(Normalize3(axes[k]) != 0, "IsMatrix");
    }
    D3DVECTOR xy;
    CrossProduct3(xy, axes[0], axes[1]);
    D3DVECTOR reference;
    // The hull is walked in the same world direction for mirrored and plain objects. Starting a
    // mirrored one at the smallest local x instead of the largest keeps the left-out edge on the
    // side of largest local z in both cases.
    if (ParallelSense3(xy, axes[2]) == 1) TransformPoint(reference, bbMax, world);
    else TransformPoint(reference, {bbMin.x, bbMin.y, bbMax.z}, world); // a mirrored object
    ring_ *best = start;
    double bestDistance = double(DistanceBetweenPoints3(start->vertex.Position, reference));
    for (ring_ *r = start->next; r != start; r = r->next) {
        const double d = double(DistanceBetweenPoints3(r->vertex.Position, reference));
        if (d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    start = best;
}

// Builds the ring of one object's top as a convex hull in plan, so notches in the outline are
// bridged by straight edges. Returns without adding a ring whenever fewer than three corners
// remain.
void TCrownPlace::AddObjectRing(const std::vector<TVertex> &vertices, const D3DVECTOR &bbMin, const D3DVECTOR &bbMax,
                                const D3DMATRIX &world)
{
    D3DVECTOR corner;
    TransformPoint(corner, bbMax, world);
    // The level comes from the transformed corner of the box, not from the highest vertex given,
    // so an object whose qualifying parts all end lower than its box gets no ring.
    const float top = corner.y;
    std::vector<TVertex> v;
    for (const TVertex &t : vertices)
        if (std::fabs(t.Position.y - top) <= TopBand) {
            // Snapping to the exact top height keeps small differences within the band out of the
            // later distances and angles.
            v.push_back(t);
            v.back().Position.y = top;
        }
    // A top of fewer than three distinct plan points (a line, a point) has no ring.
    std::vector<std::pair<float, float>> distinct;
    for (const TVertex &t : v) {
        const std::pair<float, float> p{t.Position.x, t.Position.z};
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
        if (distinct.size() >= 3) break;
    }
    if (distinct.size() < 3) return;

    // Gift wrapping in the x-z plane from the nearest point with the larger x.
    const size_t n = v.size();
    size_t s = 0;
    for (size_t i = 1; i < n; ++i) {
        const D3DVECTOR &p = v[i].Position, &q = v[s].Position;
        if (p.z < q.z || (p.z == q.z && p.x > q.x)) s = i;
    }
    // The comparison is exact on purpose: a mesh repeats a position once for each face normal, and
    // such copies must count as one corner during the walk.
    const auto at = [&](size_t i, const D3DVECTOR &b) { return v[i].Position.x == b.x && v[i].Position.z == b.z; };
    std::vector<size_t> hull{s};
    size_t b = s;
    // A hull has at most as many corners as there are vertices, so the bound ends a walk that
    // fails to close.
    for (size_t guard = 0; guard <= n; ++guard) {
        const D3DVECTOR &pb = v[b].Position;
        size_t r = n;
        for (size_t i = 0; i < n; ++i) {
            if (at(i, pb)) continue;
            if (r == n) {
                r = i;
                continue;
            }
            const D3DVECTOR &pi = v[i].Position, &pr = v[r].Position;
            // A positive cross product means the candidate lies further to the outer side than the
            // best so far. From (1,0) in x and z, with (0,0) as best, candidate (1,1) gives 0*0 -
            // 1*(-1) = 1 and wins, so a unit square is walked (1,0), (1,1), (0,1), (0,0). On a tie
            // the farther point wins, which skips points in the middle of an edge.
            const double c = double(pi.x - pb.x) * double(pr.z - pb.z) - double(pi.z - pb.z) * double(pr.x - pb.x);
            const double di = std::hypot(double(pi.x - pb.x), double(pi.z - pb.z));
            const double dr = std::hypot(double(pr.x - pb.x), double(pr.z - pb.z));
            if (c > 0 || (c == 0 && di > dr)) r = i;
        }
        if (r == n) return;
        hull.push_back(r);
        b = r;
        // Back at the first corner, whichever copy of it the scan met.
        if (at(b, v[s].Position)) break;
    }
    if (!at(hull.back(), v[s].Position)) return; // a walk that never closed gives no ring
    // The last entry repeats the first corner, and NewRing closes the circle itself.
    hull.pop_back();
    if (hull.size() < 3) return;

    std::vector<TVertex> corners;
    for (size_t i : hull) corners.push_back(v[i]);
    ring_ *start = NewRing(corners);
    size_t count = hull.size();

    // Simplification: corners that barely turn go, until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        ring_ *r = start;
        for (;;) {
            ring_ *m = r->next, *nn = m->next;
            // The angle is measured at the middle corner between the directions to its neighbours:
            // a right-angled corner gives 1.57, a point on a straight edge about 3.14, a spike
            // that folds back about 0. Only values from 0.024 to 3.116 are kept.
            const double a = VectorAngle(Sub3D(r->vertex.Position, m->vertex.Position), Sub3D(nn->vertex.Position, m->vertex.Position));
            if (a < 0.024 || a > 3.116) {
                // The start must remain a node of the ring, or the loop that waits to come back to
                // it would never end.
                if (m == start) start = r;
                r->next = nn;
                nn->prev = r;
                removed = true;
                if (--count < 3) return; // nothing left that encloses a top
                // The same corner is tested again with its new neighbour, since removing one point
                // changes the angle at the next.
                continue;
            }
            r = m;
            if (r == start) break;
        }
    }
    MoveStart(start, bbMin, bbMax, world);
    FRings.push_back(start);
}

// Takes the ring from the leaf's contour at the height of its highest vertex rather than from a
// hull of its vertices.
void TCrownPlace::AddConvexRing(CFurnitureNode *leaf)
{
    float top = -LargestFloat;
    std::vector<TVertex> all;
    AppendLeafVertices(leaf, all);
    for (const TVertex &t : all) top = std::max(top, t.Position.y);
    if (all.empty()) return;
    std::vector<D3DVECTOR> outline;
    InfoInstrument::TINodeContour(nullptr, FTree, leaf).Build(outline, {0, 1, 0}, {0, top, 0}, true);
    if (outline.size() < 3) return;
    std::vector<TVertex> corners;
    for (const D3DVECTOR &p : outline) corners.push_back({p, {0, 1, 0}});
    ring_ *start = NewRing(corners);
    const CFurnitureAbout *about = leaf->GetAbout();
    MoveStart(start, about->m_vMin, about->m_vMax, about->m_mWorld);
    FRings.push_back(start);
}

// Copies the corner positions of one ring in link order, starting at its start corner. An index
// out of range gives an empty list.
std::vector<D3DVECTOR> TCrownPlace::Ring(size_t index) const
{
    std::vector<D3DVECTOR> out;
    if (index >= FRings.size()) return out;
    const ring_ *r = FRings[index];
    do {
        out.push_back(r->vertex.Position);
        r = r->next;
    } while (r != FRings[index]);
    return out;
}

// ---------------------------------------------------------------- runs

TCrownPlace::segment_ *TCrownPlace::Touching(segment_ *r)
{
    segment_ *result = nullptr;
    for (segment_ *t : FSegments) {
        if (t == r || t->used) continue;
        const bool c1 = Same(t->start, r->start), c2 = Same(t->end, r->start);
        const bool c3 = Same(t->start, r->end), c4 = Same(t->end, r->end);
        if (c1) {
            std::swap(t->start, t->end);
            r->start = t->end;
        }
        if (c2) r->start = t->end;
        if (c3) r->end = t->start;
        if (c4) {
            std::swap(t->start, t->end);
            r->end = t->start;
        }
        if (c1 || c2 || c3 || c4) result = t;
    }
    return result;
}

// Turns the rings into loose pieces and chains them. The run stays null when no piece qualifies as
// a start, and pieces that do not connect to the start are left out of it.
void TCrownPlace::BuildRun()
{
    FSegments.clear();
    FRun = nullptr;
    for (ring_ *start : FRings) {
        // Starting at the second corner omits the edge that leaves the start. For the unit square
        // with its start at (1,1) the edge to (0,1) is missing and three pieces remain.
        for (ring_ *v = start->next; v != start; v = v->next) {
            const D3DVECTOR &a = v->vertex.Position, &b = v->next->vertex.Position;
            if (Same(a, b)) continue;
            segment_ *s = NewSegment(a, b);
            // An edge two objects share belongs to neither run.
            auto shared = std::find_if(FSegments.begin(), FSegments.end(), [&](segment_ *e) {
                return (Same(s->start, e->start) || Same(s->start, e->end)) && (Same(s->end, e->start) || Same(s->end, e->end));
            });
            // Both directions of an edge match, so the touching sides of two neighbouring objects
            // cancel out. Removal works in pairs: a third copy of the same edge would be added
            // again.
            if (shared != FSegments.end()) FSegments.erase(shared);
            else FSegments.push_back(s);
        }
    }
    // The run starts at a piece whose line has every other piece on one side.
    segment_ *first = nullptr;
    for (segment_ *s : FSegments) {
        // These are the coefficients of the piece's line in plan, with f zero on the line and of
        // opposite sign on its two sides. A piece from (0,0) to (1,0) gives a = 0, b = 1, c = 0,
        // so f is simply z.
        const double a = -(double(s->end.z) - s->start.z), b = double(s->end.x) - s->start.x;
        const double c = -a * s->start.x - b * s->start.z;
        const auto f = [&](const D3DVECTOR &p) { return a * p.x + b * p.z + c; };
        int side = 0;
        bool ok = true;
        for (segment_ *t : FSegments) {
            if (t == s) continue;
            const double fs = f(t->start), fe = f(t->end);
            // A piece that crosses the line or touches it with an end gives 0 and has no vote.
            const int k = fs > 0 && fe > 0 ? 1 : fs < 0 && fe < 0 ? -1 : 0;
            if (k == 0) continue;
            if (side == 0) side = k;
            else if (k != side) ok = false;
        }
        if (ok) {
            first = s;
            break;
        }
    }
    if (!first) return;

    // The pieces touching one side of the start, then the other, each linked to the one before
    // it on that side; the last of each side ends the run there.
    const auto follow = [&](segment_ *segment_::*away, segment_ *segment_::*back) {
        first->*away = Touching(first);
        segment_ *c = first;
        for (segment_ *n = first->*away; n; n = n->*away) {
            n->used = 1;
            n->*back = c;
            n->*away = Touching(n);
            c = n;
        }
        return c;
    };
    first->used = 1;
    first->next = nullptr;
    segment_ *tail = follow(&segment_::prev, &segment_::next);
    segment_ *head = follow(&segment_::next, &segment_::prev);
    // The run is entered from whichever end makes each following piece's end meet the current
    // piece's start. MergeParallel and the mitres rely on this. Entered at the head it is followed
    // through prev, at the tail through next.
    FRun = head->prev && Same(head->start, head->prev->end) ? head : tail;
}

// Lists the pieces in walking order. The direction is read once from the first piece: a back link
// there means the walk goes through prev. The size limit stops the walk if the links ever formed a
// loop.
std::vector<TCrownPlace::segment_ *> TCrownPlace::Run() const
{
    std::vector<segment_ *> out;
    if (!FRun) return out;
    const bool back = FRun->prev != nullptr;
    for (segment_ *s = FRun; s && out.size() <= FPool.size(); s = back ? s->prev : s->next) out.push_back(s);
    return out;
}

void TCrownPlace::MergeParallel()
{
    if (!FRun) return;
    const bool back = FRun->prev != nullptr;
    const auto after = [back](segment_ *s) { return back ? s->prev : s->next; };
    for (segment_ *s = FRun; s;) {
        segment_ *f = after(s);
        if (!f) break;
        const double c = double(CosAngle3(Sub3D(s->end, s->start), Sub3D(f->end, f->start)));
        // A cosine above 0.98 is a turn of less than about 11.5 degrees. The absolute value lets
        // pieces with opposite directions merge as well.
        if (std::fabs(c) > 0.98) {
            // The following piece ends where this one starts, so taking over its start covers
            // both: 1 to 2 followed by 0 to 1 becomes 0 to 2. The absorbed piece is only unlinked;
            // the pool still owns it.
            s->start = f->start;
            segment_ *g = after(f);
            if (back) {
                s->prev = g;
                if (g) g->next = s;
            } else {
                s->next = g;
                if (g) g->prev = s;
            }
            // The piece does not advance after a merge, so the longer piece is compared with the
            // next neighbour and a row of several pieces collapses into one.
            continue;
        }
        s = f;
    }
}

// ---------------------------------------------------------------- mitres

void TCrownPlace::MitreAngles(const segment_ &s, bool reversed, double &hs, double &he)
{
    const D3DVECTOR d = Sub3D(s.end, s.start);
    hs = he = 0;
    if (s.prev) {
        const D3DVECTOR u = Sub3D(s.prev->end, s.prev->start);
        hs = -Sign(double(d.x) * u.z - double(d.z) * u.x) * VectorAngle(d, u) / 2;
    }
    if (s.next) {
        const D3DVECTOR w = Sub3D(s.next->end, s.next->start);
        he = Sign(double(d.x) * w.z - double(d.z) * w.x) * VectorAngle(d, w) / 2;
    }
    // Through prev, the previous piece meets this one's start; through next, it meets its end.
    // Swapping and negating evens this out, so hs belongs to the piece's end point and he to its
    // start point in both cases.
    if (reversed) {
        const double h = hs;
        hs = -he;
        he = -h;
    }
}

// Describes the cut ends for the product name, or gives nothing when both are square. With hs =
// pi/4 and he = 0 the untranslated text is (Прав:45-внешний); with both set, the left part comes
// first and a slash separates them.
QString TCrownPlace::MitreSuffix(double hs, double he)
{
    const auto degrees = [](double a) { return FloatToStr(RoundTo(std::fabs(a) * 180 / Pi, -1)); };
    const auto word = [](double a) {
        return TranslateText(a > 0 ? QStringLiteral("внешний") : QStringLiteral("внутренний"));
    };
    if (hs == 0 && he == 0) return {};
    QString text = QStringLiteral("(");
    if (he != 0) {
        text += TranslateText(QStringLiteral("Лев:")) + degrees(he) + QLatin1Char('-') + word(he);
        text += hs != 0 ? QStringLiteral("/") : QStringLiteral(")");
    }
    if (hs != 0) text += TranslateText(QStringLiteral("Прав:")) + degrees(hs) + QLatin1Char('-') + word(hs) + QLatin1Char(')');
    return text;
}

// ---------------------------------------------------------------- the tool

std::vector<TInfoFurnitureNode *> TCrownPlace::Chosen() const
{
    std::vector<TInfoFurnitureNode *> nodes;
    for (int32_t key : FChosen)
        if (TInfoFurnitureNode *info = FTree ? GetInfoNode(FTree->FindNodeByKey(key)) : nullptr) nodes.push_back(info);
    return nodes;
}

// Without the host's callback this is false, so the tool then works only by choosing objects.
bool TCrownPlace::LooksDown() const { return Host.LookDown && Host.LookDown() > 0.999f; }

CFurnitureNode *TCrownPlace::Pick(int x, int y)
{
    CFurnitureNode *node = Host.Pick ? Host.Pick(x, y) : nullptr;
    // Only catalogue objects count: they carry an article.
    if (!node || node->GetAbout()->m_Product.article.isEmpty()) return nullptr;
    return node;
}

// Takes over the insertion for three articles in the current tree and returns true; otherwise it
// returns false and changes nothing. The callback that really inserts the profile is kept and
// called only once a run exists.
bool TCrownPlace::OnInsertProduct(CFurnitureTree *tree, const QString &article, TInsertProfile insert)
{
    if (!tree || tree != CFurnitureTree::Current()) return false;
    if (article != QLatin1String("411") && article != QLatin1String("412") && article != QLatin1String("413")) return false;
    FTree = tree;
    FInsert = std::move(insert);
    Start();
    return true;
}

void TCrownPlace::Start()
{
    FChosen.clear();
    FRings.clear();
    FreeRun();
    FActive = true;
    // The mode is fixed from the camera at this moment; turning the camera down later does not
    // switch to drawing.
    FTopView = LooksDown();
}

// Only the flags are dropped here; the chosen keys, rings and run stay as they are.
void TCrownPlace::OnProductSelected() { FHover = FActive = FTopView = false; }

// Clears the links together with the pools that own their targets, so every piece or ring pointer
// obtained earlier is invalid afterwards.
void TCrownPlace::FreeRun()
{
    FRun = nullptr;
    FSegments.clear();
    FPool.clear();
    FRingNodes.clear();
    FRings.clear();
}

void TCrownPlace::Cancel()
{
    FChosen.clear();
    FHover = FActive = FTopView = false;
    FreeRun();
}

// A click on an object adds its key once in either mode; in top view the chosen objects later
// supply the height of the run. Button 1 finishes the work.
void TCrownPlace::MouseDown(int button, int x, int y)
{
    if (CFurnitureNode *node = Pick(x, y))
        if (TInfoFurnitureNode *info = GetInfoNode(node))
            if (std::find(FChosen.begin(), FChosen.end(), info->GetKey()) == FChosen.end()) FChosen.push_back(info->GetKey());
    if (FTopView) {
        if (!LooksDown()) {
            FTopView = false; // the camera turned away: choosing instead
            return;
        }
        float fx = 0, fz = 0;
        if (Host.ScreenToFloor) Host.ScreenToFloor(x, y, fx, fz);
        if (!FRun) {
            // The first click makes a piece of no length whose end then follows the cursor. Each
            // later click leaves that piece in place and starts another from its end.
            FRun = NewSegment({fx, 0, fz}, {fx, 0, fz});
            return;
        }
        segment_ *last = FRun;
        while (last->next) last = last->next;
        if (button == 1) {
            // The piece following the cursor is not part of the run.
            if (last->prev) last->prev->next = nullptr;
            // If the piece under the cursor is the only one, no piece was completed and nothing is
            // placed.
            if (last != FRun) ApplyRun();
            FreeRun();
            FActive = false;
            return;
        }
        segment_ *s = NewSegment(last->end, {fx, 0, fz});
        last->next = s;
        s->prev = last;
        return;
    }
    if (button == 1) PlaceAutomatic();
}

void TCrownPlace::MouseMove(int shift, int x, int y)
{
    if (FTopView) {
        if (!FRun) return;
        segment_ *last = FRun;
        while (last->next) last = last->next;
        float fx = 0, fz = 0;
        if (Host.ScreenToFloor) Host.ScreenToFloor(x, y, fx, fz);
        // With this bit set the piece is held to the x or z axis, whichever it extends along more:
        // from (0,0) a cursor at (3,1) gives an end at (3,0).
        if (shift & 1) {
            if (std::fabs(last->start.z - fz) < std::fabs(last->start.x - fx)) fz = last->start.z;
            else fx = last->start.x;
        }
        last->end = {fx, 0, fz};
        if (Host.Render) Host.Render();
        return;
    }
    FHover = false;
    if (CFurnitureNode *node = Pick(x, y)) {
        const CFurnitureAbout *about = node->GetAbout();
        FHover = true;
        FHoverMin = about->m_vMin;
        FHoverMax = about->m_vMax;
        FHoverMatrix = about->m_mWorld;
        if (Host.Render) Host.Render();
    }
}

// Builds one ring for each chosen object, then the common run. The order matters: shared edges can
// cancel only once all rings exist, and merging needs the finished chain.
void TCrownPlace::PlaceAutomatic()
{
    if (!FChosen.empty()) {
        for (TInfoFurnitureNode *info : Chosen()) {
            CFurnitureNode *node = info->GetEngineNode();
            if (!node) continue;
            std::vector<TVertex> top;
            CollectTopVertices(node, top);
            const CFurnitureAbout *about = node->GetAbout();
            if (!top.empty()) AddObjectRing(top, about->m_vMin, about->m_vMax, about->m_mWorld);
        }
        FChosen.clear();
        if (!FRings.empty()) BuildRun();
        if (FRun) {
            MergeParallel();
            ApplyRun();
        }
    }
    FHover = FActive = false;
}

// Places the profiles along the current run, which must not be null. The template is inserted
// before the undo step opens and removed at the end of placing.
void TCrownPlace::ApplyRun()
{
    if (FTopView) {
        // The run drawn on the floor is lifted to the highest top among the chosen objects;
        // starting from 0, it stays on the floor when none is chosen.
        float h = 0;
        for (TInfoFurnitureNode *info : Chosen())
            if (CFurnitureNode *node = info->GetEngineNode()) {
                D3DVECTOR p;
                TransformPoint(p, node->GetAbout()->m_vMax, node->GetAbout()->m_mWorld);
                h = std::max(h, p.y);
            }
        FChosen.clear();
        segment_ *last = FRun;
        for (segment_ *s = FRun; s; s = s->next) {
            s->start.y = s->end.y = h;
            last = s;
        }
        // Drawn pieces run head to tail through next. Entering at the last one and walking through
        // prev gives the same order as an automatic run, where each following piece ends at the
        // current one's start.
        FRun = last;
    }
    FTopView = false;
    // Without a profile node there is nothing to place, and no undo step either.
    if (!FTree || !FInsert) return;
    const int index = FInsert(FTree);
    CFurnitureNode *profile = index >= 0 ? FTree->GetNodeAt(index) : nullptr;
    FProfile = profile ? GetInfoNode(profile) : nullptr;
    if (!FProfile) {
        // A node without its information cannot be copied: it goes again, leaving nothing.
        if (profile) FTree->RemoveWithInfoAndMeshes(profile->GetKey());
        return;
    }
    profile->GetAbout()->m_Product.catalogueType = 7;
    // The profile's node image, taken before the undo step records: copies read from it get
    // identities of their own.
    QByteArray image(int(FTree->MemoryNode(profile, nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
    {
        auto cursor = InfoFurniture::TMemoryCursor::ForWrite(image);
        FTree->MemoryNode(profile, &cursor, InfoFurniture::MEMORY_WRITE, 0, 0);
        NK_CHECK_TEXT(cursor.AtEnd(), "Written == Counted");
    }
    UndoRedo::BeginAdd(1, TranslateText(QStringLiteral("Установка профилей")));
    try {
        PlaceProfiles(image);
    } catch (...) {
        // The undo step is closed on failure too, so it does not stay open while the exception
        // travels on.
        UndoRedo::EndAddWithHooks({}, [this](UndoRedo::TCAUndoRedo *) { if (Host.Render) Host.Render(); });
        throw;
    }
    UndoRedo::EndAddWithHooks({}, [this](UndoRedo::TCAUndoRedo *) { if (Host.Render) Host.Render(); });
}

// Makes one copy of the template for each piece, turns it, stretches it, and only then moves it
// into place.
void TCrownPlace::PlaceProfiles(const QByteArray &image)
{
    CFurnitureNode *profile = FProfile->GetEngineNode();
    NK_CHECK_TEXT(profile != nullptr, "FProfile");
    const bool reversed = FRun->prev != nullptr;
    for (segment_ *s : Run()) {
        // The copy is the top-level node the read adds (the reader's own answer may name an
        // older product of the scene).
        const int before = FTree->Count();
        {
            CFurnitureNode *read = nullptr;
            auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
            FTree->MemoryNode(read, &cursor, InfoFurniture::MEMORY_READ, 5, 0);
        }
        // The count is compared first because position 0 holds some older node when the read added
        // nothing.
        CFurnitureNode *copy = FTree->Count() > before ? FTree->GetNodeAt(0) : nullptr; // newest first
        NK_CHECK_TEXT(copy != nullptr && copy != profile, "pNode");
        TInfoFurnitureNode *info = GetInfoNode(copy);
        CFurnitureAbout *about = copy->GetAbout();
        FTree->AddUndoNodeCreated(1, copy, CFurnitureTree::WholeNode);

        const D3DVECTOR d = Sub3D(s->end, s->start);
        double a = VectorAngle({d.x, 0, d.z}, {1, 0, 0});
        // VectorAngle has no sign, so the side comes from z: (0,0,-2) gives pi/2 and (0,0,2) gives
        // -pi/2. Near z = 0 the angle is left alone, otherwise (-1,0,0) would have its pi
        // multiplied by a sign of 0.
        if (std::fabs(d.z) > 0.001f) a = Sign(-d.z) * a;
        D3DMATRIX turn;
        SetRotateYMatrix(turn, float(a));
        FTree->SetNodeMatrix(copy, turn);

        const D3DVECTOR mid = Scale3D(Add3D(s->start, s->end), 0.5f);
        const float length = float(DistanceBetweenPoints3(s->start, s->end));
        const D3DVECTOR pivot = about->m_vPivot;
        D3DVECTOR pw;
        TransformPoint(pw, pivot, about->m_mWorld);
        D3DMATRIX placed;
        // Computed while the copy holds only its rotation: the shift carries the turned pivot to
        // the middle of the piece. It is applied only after the geometry and box are updated.
        MultiplyMatrix(placed, about->m_mWorld, TranslationMatrix(Sub3D(mid, pw)));

        double hs = 0, he = 0;
        MitreAngles(*s, reversed, hs, he);
        // Stretched along its own x to the piece's length, its ends cut to the mitres.
        if (CFurnitureBrush *data = copy->GetData(); data && !data->pData->parts.empty()) {
            const double ts = std::tan(hs), te = std::tan(he);
            // The tangent grows without limit towards pi/2, so an end within 0.035 of that angle
            // is left square.
            const bool squareStart = std::fabs(hs - Pi / 2) < 0.035, squareEnd = std::fabs(he - Pi / 2) < 0.035;
            for (ObjVertex &v : data->pData->parts.front().vertices) {
                const double dz = double(v.z) - pivot.z;
                const double cs = squareStart ? 0 : ts * dz, ce = squareEnd ? 0 : te * dz;
                // Every vertex goes to one of the two end faces, chosen by its side of the pivot,
                // and is shifted by its depth times the tangent. With length 2, hs = pi/4 and a
                // depth offset of 0.1, a vertex on the far side lands 1.1 from the pivot.
                v.x = v.x > pivot.x ? float(pivot.x + cs + length / 2.0) : float(pivot.x - ce - length / 2.0);
            }
        }
        if (info) {
            info->FUpdateGeometry = info->FUpdateMaterials = true;
            info->Update();
        }
        // The stretched part is the profile's box now.
        if (CFurnitureBrush *data = copy->GetData(); data && !data->pData->parts.empty())
            data->pData->parts.front().GetBounds(about->m_vMin, about->m_vMax);
        FTree->SetNodeMatrix(copy, placed);

        // Sizes along the profile's own axes: its length is its local x whatever frame the
        // analysis gives a board-like profile.
        const D3DVECTOR size = Sub3D(about->m_vMax, about->m_vMin);
        PRODUCTDESCRIPTION &product = about->m_Product;
        product.width = RoundTo(1000.0 * size.x, 0);
        product.height = RoundTo(1000.0 * size.y, 0);
        product.depth = RoundTo(1000.0 * size.z, 0);
        if ((hs != 0 || he != 0) && product.article != QLatin1String("413")) product.name += MitreSuffix(hs, he);
    }
    // Only the copies stay; the template leaves no trace in the undo step.
    FTree->RemoveWithInfoAndMeshes(profile->GetKey());
    FProfile = nullptr;
}

// Supplies the lines to draw: the run itself in top view, otherwise the boxes of the hovered and
// chosen objects.
std::vector<TCrownPlace::TLine> TCrownPlace::Outlines() const
{
    std::vector<TLine> lines;
    constexpr uint32_t Blue = 0xFF0000, Red = 0xFF;
    if (FTopView) {
        if (!FRun) return lines;
        lines.push_back({FRun->start, FRun->end, Blue});
        const bool back = FRun->prev != nullptr;
        // The piece without a next link, the one following the cursor, is red; the first is blue
        // even when it stands alone.
        for (segment_ *s = back ? FRun->prev : FRun->next; s; s = back ? s->prev : s->next)
            lines.push_back({s->start, s->end, s->next ? Blue : Red});
        return lines;
    }
    const auto box = [&](const D3DVECTOR &lo, const D3DVECTOR &hi, const D3DMATRIX &m, uint32_t colour) {
        // A box with its minimum beyond its maximum holds nothing and draws nothing.
        if (lo.x > hi.x) return;
        D3DVECTOR c[8];
        // Bits 1, 2 and 4 of the index select the upper x, y and z. Joining each corner to those
        // with one more bit set draws each of the twelve edges once: corner 0 goes to 1, 2 and 4,
        // corner 7 to none.
        for (int i = 0; i < 8; ++i) TransformPoint(c[i], {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}, m);
        for (int i = 0; i < 8; ++i)
            for (int bit : {1, 2, 4})
                if (!(i & bit)) lines.push_back({c[i], c[i | bit], colour});
    };
    if (FHover) box(FHoverMin, FHoverMax, FHoverMatrix, Blue);
    for (TInfoFurnitureNode *info : Chosen())
        if (CFurnitureNode *node = info->GetEngineNode()) {
            const CFurnitureAbout *about = node->GetAbout();
            box(about->m_vMin, about->m_vMax, about->m_mWorld, Red);
        }
    return lines;
}
