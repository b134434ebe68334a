/*
 * Changes the distance between two parallel surfaces of a furniture model and carries the attached
 * panels along. TSurfaceSet::Build gathers the planes perpendicular to an axis into surfaces,
 * ordered from the far positive end down. Transform splits that list into components that move
 * together, works out a shift for each side and lets TPropagation record node and edge moves in a
 * plan. The limits are tested against the plan, and only then are the objects moved. The surfaces'
 * Visited and Offset fields are scratch state shared by these steps, so two transforms must not
 * run on one group at the same time.
 */
#include "modelling/PanelStretch.h"

#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
constexpr double Tolerance = 0.00001;

struct TWorldPlane {
    double Normal[3];
    double Point[3];
};

TWorldPlane WorldPlaneOf(const TInfoPlane &plane)
{
    const D3DMATRIX m = plane.FInfoObj->WorldMatrix();
    const D3DVECTOR p = InfoAnalysis::WorldPoint(plane.FPoint, m);
    const D3DVECTOR d = InfoAnalysis::WorldDirection(plane.FNormal, m);
    double n[3] = {d.x, d.y, d.z};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A near-zero normal is left unscaled instead of divided by zero; Build then drops the plane,
    // as it matches neither direction of the unit axis.
    if (length < 0.000001) length = 1;
    return {{n[0] / length, n[1] / length, n[2] / length}, {p.x, p.y, p.z}};
}

// Compares component by component, so opposite normals count as different. Both vectors must be of
// unit length for the tolerance to mean the same everywhere.
bool SameDirection(const double a[3], const double b[3])
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) >= Tolerance) return false;
    return true;
}

int IndexInGroup(const TransformSurface &s)
{
    if (!s.Group) return -1;
    const auto &g = *s.Group;
    const auto it = std::find(g.begin(), g.end(), &s);
    return it == g.end() ? -1 : int(it - g.begin());
}

TransformSurface *SurfaceContaining(const TransformSurface &s, const TInfoPlane *plane)
{
    if (!plane || !s.Group) return nullptr;
    for (TransformSurface *x : *s.Group)
        if (TransformSurface::ContainsPlane(*x, plane)) return x;
    return nullptr;
}

// One run of the propagation: the settings, the plan it records into (none: marks only) and
// the nodes it has handled, by their scene key.
struct TPropagation {
    const TransformSurface::TSettings &Settings;
    TransformSurface::TPlan *Plan;
    std::vector<int32_t> Handled;

    // Shifts are measured along each surface's own normal. Between opposite normals the sign
    // flips, so 5 on one side becomes -5 on the other and both move the same way in the world.
    void To(TransformSurface &from, TransformSurface *to, double a)
    {
        if (to) Run(*to, TransformSurface::NormalsDiffer(from, *to) ? -a : a);
    }

    void Run(TransformSurface &s, double a)
    {
        // Ends the recursion where joints or gaps lead back to a surface already reached in this
        // run.
        if (s.Visited) return;
        s.Visited = 1;
        // Runs that only mark leave Offset alone, so the zeros set by Transform survive the search
        // for components.
        if (Plan) s.Offset = a;
        const D3DVECTOR move{float(s.Normal[0] * a), float(s.Normal[1] * a), float(s.Normal[2] * a)};
        // The list may not change under us: planes belong to the object, not to the surface.
        const std::vector<TInfoPlane *> planes = s.Planes;
        for (TInfoPlane *p : planes) {
            TInfoFurnitureNode *node = p->Node();
            if (!node) continue;
            // Stays null if the node was handled before; the joints below are then matched against
            // p alone.
            TInfoPlane *otherFace = nullptr;
            // A node is recorded once per run even when several of its planes are reached,
            // otherwise it would be moved twice. Its joints are still followed on each visit.
            if (std::find(Handled.begin(), Handled.end(), node->GetKey()) == Handled.end()) {
                Handled.push_back(node->GetKey());
                if (p->FPlaneKind == TInfoPlane::KindFace) {
                    // Moving a panel by its face shifts the whole node, so the surface holding its
                    // other face has to follow.
                    if (Plan) Plan->NodeOffsets.push_back({node, move, &s});
                    std::vector<TInfoPlane *> main;
                    node->CollectPlanes(main, 0x1, true);
                    if (main.size() >= 2) {
                        for (TInfoPlane *q : main)
                            if (q != p) {
                                otherFace = q;
                                break;
                            }
                        To(s, SurfaceContaining(s, otherFace), a);
                    }
                } else if (p->FPlaneKind == TInfoPlane::KindEdge &&
                           (node->Settings.Flags & TInfoFurnitureNode::RoleCupboardPart)) {
                    if (Plan) Plan->NodeOffsets.push_back({node, move, &s});
                    if (TransformSurface *far = TransformSurface::FindNodeSurface(s, node, false)) {
                        const int from = IndexInGroup(s), to = IndexInGroup(*far);
                        const int step = to > from ? 1 : -1;
                        // Carries each surface from the neighbour of s up to and including the far
                        // one: from 2 to 5 visits 3, 4, 5, and from 5 to 2 visits 4, 3, 2.
                        // FindNodeSurface never returns s itself, so the two indices differ.
                        for (int i = from + step; i != to + step; i += step) To(s, (*s.Group)[size_t(i)], a);
                    }
                } else if (Plan) {
                    const TWorldPlane w = WorldPlaneOf(*p);
                    // Here only the edge shifts, which resizes the panel. One surface can hold
                    // planes facing both ways, so the shift is turned into the direction of this
                    // plane's own normal.
                    Plan->EdgeOffsets.push_back({p, SameDirection(w.Normal, s.Normal) ? a : -a, &s});
                }
            }
            std::vector<TInfoJoint *> joints;
            node->CollectJoints(joints);
            for (TInfoJoint *joint : joints) {
                TInfoFigure *face = joint->GetFace(), *edge = joint->GetEdge();
                if (!face || !edge) continue;
                TInfoPlane *fp = face->FInfoPlane, *ep = edge->FInfoPlane;
                // A joint links a face of one panel to an edge of another; whichever side belongs
                // to this node, the surface on the opposite side follows.
                if (fp == p || (otherFace && fp == otherFace)) {
                    To(s, SurfaceContaining(s, ep), a);
                } else if (ep == p || (otherFace && ep == otherFace)) {
                    To(s, SurfaceContaining(s, fp), a);
                } else if (fp->FPlaneKind == TInfoPlane::KindFace && ep->FPlaneKind == TInfoPlane::KindFace &&
                           std::fabs(joint->GetGap()) < Tolerance) {
                    // Two panels lying flat on each other: the one that is not this node's follows.
                    TInfoFigure *joined = edge;
                    if (ep->FInfoObj == p->FInfoObj)
                        joined = face;
                    else if (otherFace)
                        joined = ep->FInfoObj == otherFace->FInfoObj ? face : edge;
                    // The joined panel has two sides, and the nearest surface is the one in
                    // contact. If it holds that panel's face, its own run takes the rest of the
                    // panel along.
                    To(s, TransformSurface::FindNodeSurface(s, joined->FInfoPlane->Node(), true), a);
                }
            }
        }
        // Each neighbour pulled in repeats this search from its own position, so the reach is a
        // chain. With a gap of 50 and surfaces at 0, 30, 45 and 80, the one at 80 follows the one
        // at 45.
        if (Settings.UseGap && Settings.Gap > Tolerance) {
            const int at = IndexInGroup(s);
            const auto &g = *s.Group;
            for (int i = at - 1; i >= 0 && TransformSurface::Distance(s, *g[size_t(i)]) < Settings.Gap + Tolerance; --i)
                To(s, g[size_t(i)], a);
            for (int i = at + 1; i < int(g.size()) && TransformSurface::Distance(s, *g[size_t(i)]) < Settings.Gap + Tolerance;
                 ++i)
                To(s, g[size_t(i)], a);
        }
    }
};

// Clears the marks of the whole group first, so afterwards Visited shows only what this run
// reached. The list of handled nodes also starts empty, so separate runs can record the same node.
void PropagateFrom(const TransformSurface::TSettings &settings, TransformSurface::TPlan *plan, TransformSurface &s, double a)
{
    for (TransformSurface *x : *s.Group) x->Visited = 0;
    TPropagation run{settings, plan, {}};
    run.Run(s, a);
}

bool Finite(const D3DVECTOR &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A check of a size against its limit: passes at or above the limit, or when it was already
// below the limit before and does not become negative.
bool PassesLimit(double before, double after, double limit)
{
    // With a limit of 50, 60 to 45 fails, 40 to 30 passes because it was already short, and 40 to
    // -1 fails. With a limit of 0 only a negative result fails.
    return after + Tolerance >= limit || (before + Tolerance < limit && after + Tolerance >= 0);
}
}

QStringList TransformSurface::Message(int code)
{
    switch (code) {
    case 1:
        return {TranslateText(QStringLiteral("ОШИБКА!")), TranslateText(QStringLiteral("Нарушение ограничения минимального")),
                TranslateText(QStringLiteral("расстояния между панелями."))};
    case 2:
        return {TranslateText(QStringLiteral("ОШИБКА!")), TranslateText(QStringLiteral("Нарушение ограничения")),
                TranslateText(QStringLiteral("минимального размера панели."))};
    // Code 3 and unknown codes share the general text.
    default:
        return {TranslateText(QStringLiteral("ОШИБКА!")), TranslateText(QStringLiteral("Невозможно выполнить трансформацию")),
                TranslateText(QStringLiteral("при заданных параметрах."))};
    }
}

// Solves n·p + D = 0 on the first coordinate axis the plane is not parallel to: normal (0,1,0)
// with D = -300 gives (0,300,0). A zero normal gives the origin.
D3DVECTOR TransformSurface::PlanePoint(const TransformSurface &s)
{
    const double *n = s.Normal;
    if (std::fabs(n[0]) >= Tolerance) return {float(-s.D / n[0]), 0, 0};
    if (std::fabs(n[1]) >= Tolerance) return {0, float(-s.D / n[1]), 0};
    if (std::fabs(n[2]) >= Tolerance) return {0, 0, float(-s.D / n[2])};
    return {};
}

// Measures from one point of b, which is the distance between the planes only when they are
// parallel, as the surfaces of one group are.
double TransformSurface::Distance(const TransformSurface &a, const TransformSurface &b)
{
    const D3DVECTOR p = PlanePoint(b);
    return std::fabs(a.Normal[0] * p.x + a.Normal[1] * p.y + a.Normal[2] * p.z + a.D);
}

bool TransformSurface::NormalsDiffer(const TransformSurface &a, const TransformSurface &b)
{
    return !SameDirection(a.Normal, b.Normal);
}

// Steps half the distance along a's normal and measures from there to b. At a distance of 100 the
// result is 50 if a faces b and 150 if it faces away. Coinciding surfaces give false.
bool TransformSurface::FacesToward(const TransformSurface &a, const TransformSurface &b)
{
    const double d = Distance(a, b);
    const D3DVECTOR p = PlanePoint(a);
    const double q[3] = {p.x + a.Normal[0] * d / 2, p.y + a.Normal[1] * d / 2, p.z + a.Normal[2] * d / 2};
    return std::fabs(b.Normal[0] * q[0] + b.Normal[1] * q[1] + b.Normal[2] * q[2] + b.D) < d;
}

bool TransformSurface::HasFacePlane(const TransformSurface &s)
{
    return std::any_of(s.Planes.begin(), s.Planes.end(), [](const TInfoPlane *p) { return p->FPlaneKind == TInfoPlane::KindFace; });
}

bool TransformSurface::ContainsPlane(const TransformSurface &s, const TInfoPlane *plane)
{
    return std::find(s.Planes.begin(), s.Planes.end(), plane) != s.Planes.end();
}

bool TransformSurface::HasNodePlane(const TransformSurface &s, const TInfoFurnitureNode *node)
{
    return std::any_of(s.Planes.begin(), s.Planes.end(), [node](const TInfoPlane *p) { return p->FInfoObj->Node() == node; });
}

// Leaves out s itself. On equal distances the surface that comes first in the group wins, in both
// the nearest and the farthest search.
TransformSurface *TransformSurface::FindNodeSurface(TransformSurface &s, const TInfoFurnitureNode *node, bool nearest)
{
    if (!node || !s.Group) return nullptr;
    TransformSurface *best = nullptr;
    double bestDistance = 0;
    for (TransformSurface *x : *s.Group) {
        if (x == &s || !HasNodePlane(*x, node)) continue;
        const double d = Distance(s, *x);
        if (!best || (nearest ? d < bestDistance : d > bestDistance)) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

TransformSurface *TransformSurface::LastInGroup(const TransformSurface &s)
{
    return s.Group && !s.Group->empty() ? s.Group->back() : nullptr;
}

bool TransformSurface::Transform(const TSettings &settings, TPlan &plan, TransformSurface *a, TransformSurface *b,
                                 const double *newDistance, QStringList *message, uint8_t *flags)
{
    // Fills in the message and returns false, so each refusal can be a single return. The null
    // checks below return false without a message.
    const auto refuse = [&](int code) {
        if (message) *message = Message(code);
        return false;
    };
    try {
        plan.NodeOffsets.clear();
        plan.EdgeOffsets.clear();
        if (!a || !b || !newDistance || !a->Group) return false;
        const TGroup &group = *a->Group;
        for (TransformSurface *s : group) {
            s->Visited = 0;
            s->Offset = 0;
        }
        // Components: the surfaces that move together, found by propagating from each first one.
        std::vector<std::vector<TransformSurface *>> components;
        int iA = -1, iB = -1;
        for (TransformSurface *s : group) {
            // A surface the latest run did not reach starts a new component. Components are
            // therefore consecutive stretches in group order, which the index arithmetic below
            // depends on.
            if (components.empty() || !s->Visited) {
                components.emplace_back();
                PropagateFrom(settings, nullptr, *s, 0);
            }
            components.back().push_back(s);
            if (s == a) iA = int(components.size()) - 1;
            if (s == b) iB = int(components.size()) - 1;
        }
        // One of the two surfaces is not in a's group.
        if (iA < 0 || iB < 0) return false;
        const int count = int(components.size());

        const double l = *newDistance;
        const double x = Distance(*a, *b);
        double y = std::fabs(l - x);
        const D3DVECTOR pb = PlanePoint(*b);
        // A point half the distance in front of b. Its distance o from a tells which way b faces:
        // x / 2 when b faces a, 3x / 2 when it faces away.
        const double q[3] = {pb.x + b->Normal[0] * x / 2, pb.y + b->Normal[1] * x / 2, pb.z + b->Normal[2] * x / 2};
        const double o = std::fabs(a->Normal[0] * q[0] + a->Normal[1] * q[1] + a->Normal[2] * q[2] + a->D);
        // y becomes the shift of b along its own normal that gives the distance l. From 100 to 80
        // it is 20 if b faces a, and -20 if b faces away.
        if ((l < x && o > x) || (l > x && o < x)) y = -y;

        bool movesA = false, movesB = false;
        // The group runs from high to low along the axis, so mode 0 picks the side whose shift
        // goes down the axis and mode 2 the side whose shift goes up. Mode 1 moves both.
        if (settings.Mode == 0)
            movesA = (iB < iA && l > x) || (iA < iB && l < x);
        else if (settings.Mode == 2)
            movesA = (iB < iA && l < x) || (iA < iB && l > x);
        movesB = settings.Mode == 1 || !movesA;
        if (settings.Mode == 1) movesA = true;
        // The outermost components stay fixed and override the mode: if just one side is
        // outermost, the other moves. If both are, they share the change.
        const bool aAtEnd = iA == 0 || iA == count - 1, bAtEnd = iB == 0 || iB == count - 1;
        if (aAtEnd && bAtEnd)
            movesA = movesB = true;
        else if (aAtEnd)
            movesA = false, movesB = true;
        else if (bAtEnd)
            movesA = true, movesB = false;

        // a has to move against b in the world. With opposite normals that is the same number
        // along its own normal, with equal normals the negated one.
        const double sA = NormalsDiffer(*a, *b) ? y : -y;
        double vA = 0, vB = 0;
        if (movesA && movesB)
            vA = sA / 2, vB = y / 2;
        else if (movesA)
            vA = sA;
        else
            vB = y;
        // Written before the later checks, so a refused transform can still report the directions.
        if (flags) {
            uint8_t f = 0;
            if (vA != 0) f |= MovesA | (vA < 0 ? AAgainstNormal : 0);
            if (vB != 0) f |= MovesB | (vB < 0 ? BAgainstNormal : 0);
            *flags = f;
        }
        if (!std::isfinite(vA) || !std::isfinite(vB)) return refuse(3);

        if (vA != 0) PropagateFrom(settings, &plan, *a, vA);
        if (vB != 0) PropagateFrom(settings, &plan, *b, vB);

        // The components between and beyond the moved sides.
        const int lo = std::min(iA, iB), hi = std::max(iA, iB);
        // When both sides are in one component, lo equals hi and the two roles still go to a and b
        // separately.
        TransformSurface *loSide = lo == iA ? a : b, *hiSide = lo == iA ? b : a;
        const double vLo = loSide == a ? vA : vB, vHi = hiSide == a ? vA : vB;
        const bool loMoves = loSide == a ? movesA : movesB, hiMoves = hiSide == a ? movesA : movesB;
        // Restates a shift along the side's normal as a shift along the normal of sk.
        const auto seen = [](const TransformSurface *side, double v, const TransformSurface *sk) {
            return NormalsDiffer(*side, *sk) ? -v : v;
        };
        const auto move = [&](int k, double v) { PropagateFrom(settings, &plan, *components[size_t(k)].front(), v); };
        // Component 0 is left out as the fixed end. Setting 2 passes on the full shift, setting 1
        // a share growing towards the moved side: for lo = 4 the components get 1/4, 2/4 and 3/4.
        if (loMoves && lo > 1)
            for (int k = 1; k <= lo - 1; ++k) {
                TransformSurface *sk = components[size_t(k)].front();
                if (settings.FromBaseMove == 2) move(k, seen(loSide, vLo, sk));
                if (settings.FromBaseMove == 1) move(k, seen(loSide, vLo, sk) * k / lo);
            }
        for (int k = lo + 1; k <= hi - 1; ++k) {
            TransformSurface *sk = components[size_t(k)].front();
            const uint8_t mode = settings.UniformMove;
            const bool both = movesA && movesB;
            if (mode == 1 || (mode == 2 && both)) {
                const double yb = NormalsDiffer(*b, *sk) ? -y : y;
                double v;
                if (!both) {
                    // Spreads the shift linearly from zero at the resting side to full at the
                    // moving one; the sign of iA - iB turns it round when a is the one that moves.
                    // With iA = 1, iB = 4, equal normals and b moving by 30, components 2 and 3
                    // get 10 and 20.
                    v = ((movesA && iA < iB) || (movesB && iB < iA)) ? yb * (hi - k) / (iA - iB) : yb * (k - lo) / (iB - iA);
                } else {
                    v = yb * (hi - k) / (iA - iB);
                    // Subtracting or adding a's share centres the spread, so it matches half the
                    // change at each side. With iA = 1, iB = 4, equal normals and y = 30, the
                    // sides move by -15 and 15 and components 2 and 3 by -5 and 5.
                    v = iA < iB ? v - seen(a, vA, sk) : v + seen(a, vA, sk);
                }
                move(k, v);
            } else if (mode == 2) {
                // Only one side moves, so whatever lies between goes with it unchanged.
                move(k, movesA ? seen(a, vA, sk) : seen(b, vB, sk));
            }
        }
        if (hiMoves)
            for (int k = hi + 1; k <= count - 2; ++k) {
                TransformSurface *sk = components[size_t(k)].front();
                if (settings.ToBaseMove == 2) move(k, seen(hiSide, vHi, sk));
                // Mirrors the other end, with the last component fixed: for count = 6 and hi = 2,
                // components 3 and 4 get 2/3 and 1/3. The divisor cannot be zero, as the loop runs
                // only when hi < count - 2.
                if (settings.ToBaseMove == 1) move(k, seen(hiSide, vHi, sk) * (count - k - 1) / (count - hi - 1));
            }

        for (const auto &n : plan.NodeOffsets)
            if (!Finite(n.Offset)) return refuse(3);
        for (const auto &e : plan.EdgeOffsets)
            if (!std::isfinite(e.Shift)) return refuse(3);

        // The limits, before anything changes.
        const double minDistance = settings.UseMinDistance ? settings.MinDistance : 0;
        for (int k = 0; k + 1 < count; ++k) {
            const auto &c1 = components[size_t(k)], &c2 = components[size_t(k + 1)];
            // Clearance is measured between panel faces: the last such surface of one component
            // and the first of the next. These defaults apply when a component has edges only.
            TransformSurface *s1 = c1.front(), *s2 = c2.back();
            for (auto it = c1.rbegin(); it != c1.rend(); ++it)
                if (HasFacePlane(**it)) {
                    s1 = *it;
                    break;
                }
            for (TransformSurface *s : c2)
                if (HasFacePlane(*s)) {
                    s2 = s;
                    break;
                }
            const double g = Distance(*s1, *s2);
            // Shifting along a normal that points at the neighbour shrinks the clearance. From
            // 100, with both facing each other and offsets of 20 and -5, it becomes 100 - 20 + 5 =
            // 85.
            const double after = g + (FacesToward(*s1, *s2) ? -s1->Offset : s1->Offset) +
                                 (FacesToward(*s2, *s1) ? -s2->Offset : s2->Offset);
            if (!PassesLimit(g, after, minDistance)) return refuse(1);
        }
        const double minPanel = settings.UseMinPanel ? settings.MinPanel : 0;
        for (const auto &e : plan.EdgeOffsets) {
            // A panel end with no far surface across the axis has no size to check.
            TransformSurface *far = FindNodeSurface(*e.Surface, e.Plane->Node(), false);
            if (!far) continue;
            const double size = Distance(*far, *e.Surface);
            // If the opposite edge of the same panel is also in the plan, its shift counts too:
            // size 600 with shifts 20 and -50 gives 570.
            double other = 0;
            for (const auto &f : plan.EdgeOffsets)
                if (f.Plane != e.Plane && f.Plane->FInfoObj == e.Plane->FInfoObj) {
                    other = f.Shift;
                    break;
                }
            if (!PassesLimit(size, size + e.Shift + other, minPanel)) return refuse(2);
        }

        // Distances above were taken from unmoved geometry, so nothing may be applied until all
        // checks have passed.
        for (const auto &n : plan.NodeOffsets) n.Node->MoveBy(n.Offset);
        for (const auto &e : plan.EdgeOffsets) e.Plane->MoveAlongNormal(e.Shift, false);
        return true;
    } catch (const std::exception &) {
        return refuse(3);
    }
}

void TransformSurface::ScreenAxis(const TransformSurface &s, const std::function<void(const D3DVECTOR &, float &, float &)> &project,
                                  const RECT &view, int32_t out[4])
{
    const D3DVECTOR p = PlanePoint(s);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    project(p, x1, y1);
    const auto along = [&](double u, double v, double w) {
        const D3DVECTOR q{float(p.x + u), float(p.y + v), float(p.z + w)};
        project(q, x2, y2);
    };
    // Rotating the components of an axis-aligned normal gives a direction lying in the plane:
    // (1,0,0) becomes (0,0,1). If that projects to a single point because it is seen end on, the
    // other rotation is tried.
    along(s.Normal[1], s.Normal[2], s.Normal[0]);
    if (std::fabs(x1 - x2) < Tolerance && std::fabs(y1 - y2) < Tolerance) along(s.Normal[2], s.Normal[0], s.Normal[1]);
    const bool vertical = std::fabs(x2 - x1) < Tolerance, horizontal = std::fabs(y2 - y1) < Tolerance;
    const float left = float(view.left), right = float(view.right), top = float(view.top), bottom = float(view.bottom);
    // Points on the line through both at a given x or y.
    const auto atX = [&](float x, float &px, float &py) {
        py = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        px = x;
    };
    const auto atY = [&](float y, float &px, float &py) {
        px = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        py = y;
    };
    float ax = x1, ay = y1, bx = x2, by = y2;
    // A horizontal line is stretched from the left to the right edge, a vertical one from top to
    // bottom. The flags also keep atX and atY from dividing by zero.
    if (ax > left && !vertical) atX(left, ax, ay);
    if (bx < right && !vertical) atX(right, bx, by);
    if (ay > top && !horizontal) atY(top, ax, ay);
    if (by < bottom && !horizontal) atY(bottom, bx, by);
    ax = std::clamp(ax, left, right), bx = std::clamp(bx, left, right);
    ay = std::clamp(ay, top, bottom), by = std::clamp(by, top, bottom);
    // The result is relative to the view's corner and rounded to the nearest pixel, with 12.5
    // going to 13.
    out[0] = int32_t(std::floor(ax - left + 0.5f));
    out[1] = int32_t(std::floor(ay - top + 0.5f));
    out[2] = int32_t(std::floor(bx - left + 0.5f));
    out[3] = int32_t(std::floor(by - top + 0.5f));
}

// Never returns null: a missing root or a near-zero axis gives a set with an empty group. The set
// owns the surfaces while the group holds raw pointers to them, so it must outlive their use.
std::unique_ptr<TSurfaceSet> TSurfaceSet::Build(TInfoFurnitureNode *root, const D3DVECTOR &axis)
{
    auto set = std::make_unique<TSurfaceSet>();
    set->FGroup = std::make_shared<TransformSurface::TGroup>();
    if (!root) return set;
    double n[3] = {axis.x, axis.y, axis.z};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length < 0.000001) return set;
    for (double &c : n) c /= length;
    // The axis points along its largest component, so that "falling" means downward, backward, leftward.
    int big = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) > std::fabs(n[big])) big = i;
    if (n[big] < 0)
        for (double &c : n) c = -c;
    const double reversed[3] = {-n[0], -n[1], -n[2]};

    struct TFound {
        TInfoPlane *Plane;
        TWorldPlane World;
        double Along;
    };
    std::vector<TInfoPlane *> planes;
    root->CollectPlanes(planes, 0x3, false);
    std::vector<TFound> found;
    for (TInfoPlane *p : planes) {
        if (!p->FInfoObj || (p->FPlaneKind != TInfoPlane::KindFace && p->FPlaneKind != TInfoPlane::KindEdge)) continue;
        const TWorldPlane w = WorldPlaneOf(*p);
        // Keeps planes facing either way along the axis, so both sides of a panel are found.
        if (!SameDirection(w.Normal, n) && !SameDirection(w.Normal, reversed)) continue;
        found.push_back({p, w, n[0] * w.Point[0] + n[1] * w.Point[1] + n[2] * w.Point[2]});
    }
    // Highest position first. The stable sort keeps the collected order among equal positions,
    // which decides whose normal the surface takes.
    std::stable_sort(found.begin(), found.end(), [](const TFound &l, const TFound &r) { return l.Along > r.Along; });
    double first = 0;
    for (const TFound &f : found) {
        // Compares with the first plane of the surface, not the previous one, so a series of tiny
        // steps cannot stretch a surface beyond the tolerance.
        if (set->FOwned.empty() || std::fabs(first - f.Along) >= Tolerance) {
            auto s = std::make_unique<TransformSurface>();
            std::copy(f.World.Normal, f.World.Normal + 3, s->Normal);
            s->D = -(s->Normal[0] * f.World.Point[0] + s->Normal[1] * f.World.Point[1] + s->Normal[2] * f.World.Point[2]);
            s->Group = set->FGroup;
            set->FGroup->push_back(s.get());
            set->FOwned.push_back(std::move(s));
            first = f.Along;
        }
        set->FOwned.back()->Planes.push_back(f.Plane);
    }
    return set;
}

TransformSurface *TSurfaceSet::SurfaceOf(const TInfoPlane *plane) const
{
    for (TransformSurface *s : *FGroup)
        if (TransformSurface::ContainsPlane(*s, plane)) return s;
    return nullptr;
}
