// The wall list: construction, accessors, storeys, hidden stretches and corner joints.
#include "walls/WallList.h"

#include "framework/Error.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "walls/WallBoxGrid.h"
#include "walls/WallIo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {
// Not owned: the list's destructor resets it, so it doesn't outlast the list it points to.
CWallList *gCurrent = nullptr;
}

CWallList *CWallList::Current() { return gCurrent; }
void CWallList::SetCurrent(CWallList *list) { gCurrent = list; }

CWallList::CWallList(WallServices *services, float thickness, float h, bool join, int32_t colour)
    : halfThickness(thickness * 0.5f), height(h), autoJoin(join), wallColor(colour), app(services)
{
}

CWallList::~CWallList()
{
    if (gCurrent == this) gCurrent = nullptr;
}

// Appending leaves the indices of existing walls alone. Each wall is its own heap object, so SWall
// pointers held by callers also survive the vector's growth, which AddLevel relies on.
int CWallList::AddWallCopy(const SWall &wall)
{
    walls.push_back(std::make_unique<SWall>(wall));
    return GetWallCount() - 1;
}


float CWallList::GetWallLength(int i) const { return Valid(i) ? GetWall(i)->Length() : -1; }
// Thickness is stored as a half and doubled here. An index out of range gives -1, while
// GetWallAngle gives 0 because a negative angle can be real.
float CWallList::GetWallThickness(int i) const { return Valid(i) ? 2 * GetWall(i)->halfThickness : -1; }
float CWallList::GetWallAngle(int i) const { return Valid(i) ? GetWall(i)->angle : 0; }

void CWallList::SetWallThickness(int i, float t)
{
    if (!Valid(i)) return;
    RecordWallChange(UndoWallThickness, GetWall(i), WallMaskThickness);
    GetWall(i)->halfThickness = t * 0.5f;
    GetWall(i)->UpdateRect();
}

// Moves only starts that coincide with oldEnd. The followers' own ends stay where they are, so a
// follower stretches or turns instead of shifting, and the change goes no further down the chain.
void CWallList::MoveStartsFollowing(int i, FPOINT oldEnd, FPOINT newEnd)
{
    for (int k = 0; k < GetWallCount(); ++k) {
        SWall *w = GetWall(k);
        if (k == i || !SamePoint(w->start, oldEnd)) continue;
        // Every wall that follows is recorded too, so undo puts the whole corner back.
        RecordWallChange(UndoWallLength, w, WallMaskLength);
        w->start = newEnd;
        w->UpdateRect();
    }
}

void CWallList::SetWallLength(int i, float length)
{
    if (!Valid(i)) return;
    SWall *w = GetWall(i);
    RecordWallChange(UndoWallLength, w, WallMaskLength);
    // Since -cos(pi - a) = cos(a) and sin(pi - a) = sin(a), this is the start plus length along
    // the angle: from (100, 50) at angle 0 with length 300 the end is (400, 50).
    const FPOINT newEnd{w->start.x - std::cos(float(M_PI) - w->angle) * length,
                        w->start.y + std::sin(float(M_PI) - w->angle) * length};
    // Must come before w->end is overwritten, because the old end is what identifies the walls
    // that follow.
    MoveStartsFollowing(i, w->end, newEnd);
    w->end = newEnd;
    w->UpdateRect();
}

// Sets the length of the shorter long side, which corner joints make differ from the wall's own
// length. With a wall of 400, sides of 380 and 420 and a request for 300, the wall becomes 400 +
// 300 - 380 = 320.
void CWallList::SetWallLengthInner(int i, float length)
{
    SWall *w = GetWall(i);
    const SLine a = w->rect.GetLine(1), b = w->rect.GetLine(3);
    const float shorter = std::min(std::hypot(a.x2 - a.x1, a.y2 - a.y1), std::hypot(b.x2 - b.x1, b.y2 - b.y1));
    SetWallLength(i, GetWallLength(i) + length - shorter);
}

void CWallList::SetWallAngle(int i, float a)
{
    if (!Valid(i)) return;
    SWall *w = GetWall(i);
    // The length is read before anything changes, so the wall turns about its start and keeps its
    // size: length 200 from (0, 0) at a quarter turn ends at (0, 200).
    const float l = w->Length();
    w->angle = a;
    const FPOINT newEnd{w->start.x + l * std::cos(a), w->start.y + l * std::sin(a)};
    MoveStartsFollowing(i, w->end, newEnd);
    w->end = newEnd;
    w->UpdateRect();
}

void CWallList::SetWallHeight(int i, float h)
{
    RecordWallChange(UndoWallHeight, GetWall(i), WallMaskHeight);
    GetWall(i)->height = h;
}

void CWallList::UpdateWallRects()
{
    for (auto &w : walls) w->UpdateRect();
}

void CWallList::ClearHiddenParts()
{
    for (auto &w : walls)
        for (int e = 0; e < 4; ++e) w->rect.ClearUnvisLines(e);
}

namespace {
void Bounds(const CPolyRect &r, FPOINT &lo, FPOINT &hi)
{
    FPOINT c[4];
    r.GetCorners(c);
    // Seeded from a real corner, not from zero, so a wall lying wholly in negative coordinates
    // gets a tight box.
    lo = hi = c[0];
    for (const FPOINT &p : c) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y);
    }
}
// The box of every wall's quadrilateral, taken once per pass: the passes over all pairs of
// walls compare boxes, not corners (4,000 walls are 16 million pairs).
TWallBox BoxOf(const CPolyRect &r)
{
    TWallBox box;
    Bounds(r, box.Lo, box.Hi);
    return box;
}
// Quadrilaterals whose boxes stay apart share no point: HideOverlap would find nothing.
constexpr float MeetTolerance = 0.002f;
bool BoxesMeet(const TWallBox &a, const TWallBox &b)
{
    // The tolerance lets walls that touch up to rounding count as meeting: a box ending at x = 100
    // meets one starting at 100.001, but not one starting at 100.003.
    const float t = MeetTolerance;
    return a.Lo.x <= b.Hi.x + t && b.Lo.x <= a.Hi.x + t && a.Lo.y <= b.Hi.y + t && b.Lo.y <= a.Hi.y + t;
}
}

// Clears first because HideOverlaps only adds hidden stretches. The selected and unselected
// variants below skip the clearing, so stretches hidden earlier remain unless the caller clears
// them.
void CWallList::UpdateWallJoins()
{
    ClearHiddenParts();
    HideOverlaps([](int) { return true; });
}

void CWallList::HideSelectedOverlaps()
{
    HideOverlaps([this](int i) { return IsWallSelected(i); });
}

void CWallList::HideUnselectedOverlaps()
{
    HideOverlaps([this](int i) { return !IsWallSelected(i); });
}

void CWallList::HideOverlaps(const std::function<bool(int)> &admit)
{
    for (int i = 0; i < GetWallCount(); ++i) {
        if (!admit(i)) continue;
        SWall &w = *GetWall(i);
        // An openEnds of 0 hides both end edges, -1 only edge 2 and 1 only edge 0; other values
        // leave both ends drawn.
        if (w.openEnds == 0 || w.openEnds == -1) w.rect.HideEdge(2);
        if (w.openEnds == 0 || w.openEnds == 1) w.rect.HideEdge(0);
    }
    // Hiding stretches leaves every quadrilateral where it is: the boxes hold for the pass.
    const int n = GetWallCount();
    std::vector<TWallBox> boxes;
    std::vector<char> admitted;
    boxes.reserve(std::size_t(n));
    admitted.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        boxes.push_back(BoxOf(GetWall(i)->rect));
        admitted.push_back(admit(i) ? 1 : 0);
    }
    // The pairs in the order of all pairs, only those whose boxes may meet.
    const TWallBoxGrid grid(boxes);
    // Both orders of a pair are visited, (i, j) and (j, i), because a single call hides stretches
    // of b alone.
    for (int i = 0; i < n; ++i)
        for (int j : grid.Near(boxes[std::size_t(i)], MeetTolerance, -1)) {
            if (i == j || !admitted[std::size_t(i)] || !admitted[std::size_t(j)]) continue;
            if (!BoxesMeet(boxes[std::size_t(i)], boxes[std::size_t(j)])) continue;
            SWall *a = GetWall(i), *b = GetWall(j);
            if (a->level != b->level) continue;
            // Excludes only walls sharing a non-negative chainHead; two walls without a chain,
            // both at -1, still hide each other's overlaps.
            if (!((a->chainHead < 0 && b->chainHead < 0) || a->chainHead != b->chainHead)) continue;
            if (std::fabs(a->height - b->height) >= 0.0001f || a->kind != b->kind) continue;
            b->rect.HideOverlap(a->rect, i);
        }
}

SLine CWallList::GetWallMidLine(int i) const { return GetWall(i)->rect.GetAxis(1); }

void CWallList::GetEdgeSegments(int i, int edge, std::vector<SLine> &out) const
{
    if (!Valid(i) || edge < 0 || edge > 3) return;
    GetWall(i)->rect.GetVisibleSegments(edge, out);
}

SLine CWallList::GetEdgeSegment(int wNum, int edge, int k) const
{
    // The cast turns a negative wNum into a huge unsigned value, so one comparison rejects both
    // ends of the range. An unknown segment k is no error and yields an empty line.
    NK_CHECK_TEXT(unsigned(wNum) < walls.size(), "wNum<walls.size()");
    std::vector<SLine> segments;
    GetWall(wNum)->rect.GetVisibleSegments(edge, segments);
    return k >= 0 && k < int(segments.size()) ? segments[std::size_t(k)] : SLine{};
}

void CWallList::GetHoleOutlines(int i, int edge, int openingId, std::vector<std::vector<FPOINT>> &out) const
{
    out.clear();
    if (Valid(i)) GetWall(i)->rect.GetHoleOutlines(edge, openingId, out);
}

void CWallList::AddHoleBlock(int i, int edge, int openingId, const std::vector<FPOINT> &outline)
{
    if (Valid(i)) GetWall(i)->rect.AddHoleBlock(edge, openingId, outline);
}

bool CWallList::AnyFixedPartsChanged() const
{
    return std::any_of(walls.begin(), walls.end(), [](const auto &w) { return w->rect.FixedPartsChanged(); });
}

void CWallList::SetWallColor(int i, int32_t colour)
{
    if (Valid(i)) GetWall(i)->rect.SetColor(colour);
}

// A wall has no selection flag: being selected means having a colour other than wallColor. Giving
// a wall another colour through SetWallColor therefore selects it, which also steers the selected
// and unselected join passes.
bool CWallList::IsWallSelected(int i) const { return Valid(i) && GetWall(i)->rect.GetColor() != wallColor; }

// Stops at the lowest wall with a selected part, leaving its edge and part in the arguments. On -1
// they hold no usable selection, and with an empty list they are not written.
int CWallList::FindSelectedPart(int &edge, int &part) const
{
    for (int i = 0; i < GetWallCount(); ++i) {
        GetWall(i)->rect.GetSelectedPart(edge, part);
        if (edge != -1) return i;
    }
    return -1;
}

void CWallList::GetSelectedParts(std::vector<WPart> &out) const
{
    out.clear();
    for (int i = 0; i < GetWallCount(); ++i) {
        int edge, part;
        GetWall(i)->rect.GetSelectedPart(edge, part);
        if (edge == -1) continue;
        WPart p;
        p.wall = i, p.edge = edge, p.segment = part;
        // Only wall, edge and segment are meaningful in these records; the coordinates and level
        // are plain zeros.
        p.x1 = p.y1 = p.x2 = p.y2 = 0;
        p.level = 0;
        out.push_back(p);
    }
}

void CWallList::GetWallPartMaterial(int i, int edge, int part, WallMaterial &out) const
{
    out = Valid(i) ? GetWall(i)->rect.GetPartMaterial(edge, part) : WallMaterial{};
}

void CWallList::SetWallPartMaterial(int i, int edge, int part, const WallMaterial &material)
{
    GetWall(i)->rect.SetPartMaterial(edge, part, material);
}

void CWallList::ClearAllSelections()
{
    for (auto &w : walls) {
        // Restoring the common colour is what deselects the wall itself; ClearSelection deals with
        // its parts.
        w->rect.SetColor(wallColor);
        w->rect.ClearSelection();
    }
    for (auto &r : rooms) r->selected = false;
    for (auto &o : openings) o->Color = 0;
}

// ---- storeys

void CWallList::SetCurrentLevel(int n)
{
    currentLevel = n;
    bool added = false;
    // Storeys are created up to the requested one: from levelCount 1, asking for 3 adds storeys 2
    // and 3. Choosing an existing storey adds nothing. Joints and rooms are rebuilt once after the
    // loop instead of per storey.
    while (levelCount < currentLevel) {
        AddLevel();
        added = true;
    }
    if (added) {
        UpdateWallJoinsAll();
        RebuildRooms();
        if (app && app->Build3D) app->Build3D();
    }
    if (app) app->Refresh();
}

void CWallList::AddLevel()
{
    ++levelCount;
    const int level = levelCount;
    // The count is fixed before copying, so the loop does not walk onto the copies it appends.
    const int n = GetWallCount();
    std::map<int, int> heads;
    for (int i = 0; i < n; ++i) {
        SWall *w = GetWall(i);
        // Only a wall whose levelSource is its own index is a source. Its copies carry that same
        // number at other indices, so the next storey does not duplicate them again.
        if (w->levelSource != i || w->level == level) continue;
        const int k = AddWallCopy(*w);
        SWall *copy = GetWall(k);
        copy->level = level;
        if (w->chainHead == i) {
            copy->chainHead = k;
            // Maps a chain's old head to its copy so later members can be pointed at the new
            // chain. If walls 5, 6 and 7 with head 5 are the first copied into a list of 20, they
            // become 20, 21 and 22 with head 20. This needs the head to precede its members.
            heads[i] = k;
        } else if (w->chainHead >= 0) {
            const auto it = heads.find(w->chainHead);
            copy->chainHead = it == heads.end() ? 0 : it->second;
        }
        RecordWallCreate(UndoWallCreate, copy);
    }
}

void CWallList::SetWallOnAllLevels(int i, bool on)
{
    SWall *w = GetWall(i);
    if (on && w->levelSource < 0) {
        // Set before the copy is taken, so the storey copies inherit the source index that later
        // ties them together. With three storeys and a wall on 2, copies appear on 1 and 3.
        w->levelSource = i;
        const SWall source = *w;
        for (int k = 1; k <= levelCount; ++k) {
            if (k == source.level) continue;
            const int c = AddWallCopy(source);
            GetWall(c)->level = k;
            // Storey copies go with their wall in the same undo step.
            RecordWallCreate(UndoWallCreate, GetWall(c));
        }
    } else if (!on && w->levelSource >= 0) {
        const int s = w->levelSource;
        // The wall the call names is the one that survives, even if it is itself a copy; the
        // others with the same source go.
        const SWall *keep = w;
        for (bool again = true; again;) {
            again = false;
            for (int k = 0; k < GetWallCount(); ++k) {
                SWall *o = GetWall(k);
                if (o == keep || o->levelSource != s) continue;
                RecordWallDestroy(UndoWallDestroy, o);
                RemoveWallObject(o);
                // Removal changes the list being walked, so the scan starts over until a full pass
                // finds nothing to remove.
                again = true;
                break;
            }
        }
        const_cast<SWall *>(keep)->levelSource = -1;
    }
}

// ---- corner joints

namespace {
// Corners 0-3 and 1-2 bound the long sides, 0-1 and 2-3 the ends. So 3 - c steps along a side and
// c ^ 1 steps across an end.
int OtherCornerOnSide(int c) { return 3 - c; }
int OtherCornerAtEnd(int c) { return c ^ 1; }

// Crossing of the lines (a, b) and (c, d) by Cramer's rule; false when nearly parallel.
bool CrossLines(FPOINT a, FPOINT b, FPOINT c, FPOINT d, FPOINT &x)
{
    // Worked in double because products of large coordinates exceed float precision. For
    // (0,0)-(10,0) and (5,-5)-(5,5), det is 100 and the crossing is (500/100, 0/100) = (5, 0).
    const double a1 = double(a.y) - b.y, b1 = double(b.x) - a.x, c1 = -(a1 * a.x + b1 * a.y);
    const double a2 = double(c.y) - d.y, b2 = double(d.x) - c.x, c2 = -(a2 * c.x + b2 * c.y);
    const double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < 0.001) return false;
    x = {float((b1 * c2 - b2 * c1) / det), float((a2 * c1 - a1 * c2) / det)};
    // A crossing beyond the plan's bound (nearly parallel sides far out) is none.
    return std::fabs(x.x) <= WallIo::MaxCoordinate && std::fabs(x.y) <= WallIo::MaxCoordinate;
}

// Mitres the two long sides separately, moving whichever pair of ends lies closer. Walls of half
// thickness 5 running (0,0)-(100,0) and (100,0)-(100,100) meet at (95, 5) and (105, -5). Sides
// that are nearly parallel keep their corners, as on a straight run.
void JoinChainEdges(CPolyRect &a, CPolyRect &b)
{
    FPOINT A[4], B[4];
    a.GetCorners(A);
    b.GetCorners(B);
    FPOINT x;
    if (CrossLines(A[1], A[2], B[1], B[2], x)) {
        if (Dist(A[2], B[1]) <= Dist(A[1], B[2])) A[2] = B[1] = x;
        else A[1] = B[2] = x;
    }
    if (CrossLines(A[3], A[0], B[3], B[0], x)) {
        if (Dist(A[0], B[3]) <= Dist(A[3], B[0])) A[0] = B[3] = x;
        else A[3] = B[0] = x;
    }
    a.SetCorners(A);
    b.SetCorners(B);
}

// The crossing of two lines written as (y1 - y2) x + (x2 - x1) y + c = 0, with the fallbacks
// the trimming of a new wall relies on.
FPOINT CrossingOrFallback(FPOINT a1, FPOINT a2, FPOINT b1, FPOINT b2, float fallbackY, float fallbackX)
{
    const float A1 = a1.y - a2.y, B1 = a2.x - a1.x, C1 = -(A1 * a1.x + B1 * a1.y);
    const float A2 = b1.y - b2.y, B2 = b2.x - b1.x, C2 = -(A2 * b1.x + B2 * b1.y);
    const float det = A1 * B2 - A2 * B1;
    float y = std::fabs(det) > 0.001f ? (A2 * C1 - A1 * C2) / det : fallbackY;
    // The negated comparison also catches NaN, which a plain greater-than test would let through.
    if (!(std::fabs(y) <= WallIo::MaxCoordinate)) y = fallbackY;  // beyond the plan's bound
    float x;
    // x comes from a line that is not horizontal, as a horizontal one would divide by nearly zero.
    // Parallel sloping lines thus still yield a point on the first line at the fallback height.
    if (std::fabs(A1) > 0.001f) x = -(B1 * y + C1) / A1;
    else if (std::fabs(A2) > 0.001f) x = -(B2 * y + C2) / A2;
    else x = fallbackX;
    if (!(std::fabs(x) <= WallIo::MaxCoordinate)) x = fallbackX;
    return {x, y};
}
}

// Both segments count as endless lines: from (0,0)-(100,0) to an upright at x = 60 the result is
// 60, whether or not the segments reach each other.
float DistanceToCrossing(const SLine &a, const SLine &b)
{
    const FPOINT x = CrossingOrFallback({a.x1, a.y1}, {a.x2, a.y2}, {b.x1, b.y1}, {b.x2, b.y2}, std::min(a.y2, b.y1),
                                        std::max(a.x2, b.x1));
    return Dist({a.x1, a.y1}, x);
}

namespace {
void MoveCornersToCrossing(FPOINT *a, FPOINT *b, int i, int j, int k, int l)
{
    const FPOINT x = CrossingOrFallback(a[i], a[j], b[l], b[k], std::min(a[i].y, b[l].y), std::max(a[i].x, b[l].x));
    a[i] = b[l] = x;
}
}

// Cuts one end of a along a long side of b: side 0-3 when firstSide is set, otherwise side 1-2.
// With keepOrder corners 2 and 3 of a move; without it the swaps bring corners 0 and 1 into their
// place and back again. Only the local copy of b is altered.
void TrimWallAgainst(CPolyRect &a, const CPolyRect &b, bool firstSide, bool keepOrder)
{
    FPOINT A[4], B[4];
    a.GetCorners(A);
    b.GetCorners(B);
    if (!keepOrder) std::swap(A[0], A[3]), std::swap(A[1], A[2]);
    if (firstSide) {
        MoveCornersToCrossing(A, B, 3, 0, 3, 0);
        // Lays the chosen side of b over its other side, so the second corner of a is cut by the
        // same line as the first.
        B[1] = B[0], B[2] = B[3];
        MoveCornersToCrossing(A, B, 2, 1, 2, 1);
    } else {
        MoveCornersToCrossing(A, B, 2, 1, 2, 1);
        B[0] = B[1], B[3] = B[2];
        MoveCornersToCrossing(A, B, 3, 0, 3, 0);
    }
    if (!keepOrder) std::swap(A[0], A[3]), std::swap(A[1], A[2]);
    a.SetCorners(A);
}

namespace {
bool Has(const std::vector<bool> *joined, int w, int c) { return joined && (*joined)[std::size_t(4 * w + c)]; }
}

// Joins two walls that share a corner, p on wall i and s on wall j, by moving the corners across
// their ends. Without a shared corner, or on different storeys, nothing changes.
void CWallList::JoinCorner(int i, int j)
{
    SWall *wi = GetWall(i), *wj = GetWall(j);
    if (wi->level != wj->level) return;
    FPOINT A[4], B[4];
    wi->rect.GetCorners(A);
    wj->rect.GetCorners(B);
    int p = -1, s = -1;
    for (int a = 0; a < 4 && p < 0; ++a)
        for (int b = 0; b < 4; ++b)
            if (SamePoint(A[a], B[b])) {
                p = a, s = b;
                break;
            }
    if (p < 0) return;
    if (wi->openEnds == 1 && (p == 0 || p == 1)) return;
    if (wj->openEnds == 1 && (p == 2 || p == 3)) return;
    const int N = OtherCornerAtEnd(p);
    int O = OtherCornerAtEnd(s);
    int b, kase;
    // Case 1: j's end lies along i's side, so only j's corner O moves, onto that side. With a
    // shared corner (100, 5), i's far corner (0, 5) and O at (90, 5), the distance 90 is below
    // 100. Case 2 mirrors this and moves only i; case 3 is a mitre that moves both.
    if (Dist(A[OtherCornerOnSide(p)], B[O]) < Dist(A[OtherCornerOnSide(p)], B[s])) b = p, kase = 1;
    else if (Dist(B[OtherCornerOnSide(s)], A[N]) < Dist(B[OtherCornerOnSide(s)], A[p])) b = N, O = s, kase = 2;
    else b = N, kase = 3;
    // A corner takes one joint per pass; a second would pull it away from the wall it was first
    // joined to.
    if (Has(joinedCorners, i, b) || Has(joinedCorners, j, O)) return;
    auto cosine = [](FPOINT u, FPOINT v) {
        const float l = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
        return l > 0 ? (u.x * v.x + u.y * v.y) / l : 1.0f;
    };
    if (kase == 3) {
        // Ends lying on opposite sides of the shared corner are not mitred: with p at (100, 5),
        // i's other corner at (100, -5) and j's at (100, 15), the cosine is -1.
        if (cosine({B[s].x - B[O].x, B[s].y - B[O].y}, {A[p].x - A[b].x, A[p].y - A[b].y}) < -0.01f) return;
    } else {
        const FPOINT u{B[OtherCornerOnSide(O)].x - B[O].x, B[OtherCornerOnSide(O)].y - B[O].y};
        const FPOINT v{A[OtherCornerOnSide(b)].x - A[b].x, A[OtherCornerOnSide(b)].y - A[b].y};
        // A cosine above 0.5 means the sides are within 60 degrees of parallel, where the crossing
        // could slide far along the wall.
        if (std::fabs(cosine(u, v)) > 0.5f) return;
    }
    FPOINT x;
    if (!CrossLines(A[b], A[OtherCornerOnSide(b)], B[O], B[OtherCornerOnSide(O)], x)) return;
    if (joinedCorners) (*joinedCorners)[std::size_t(4 * i + b)] = (*joinedCorners)[std::size_t(4 * j + O)] = true;
    A[b] = B[O] = x;
    if (kase != 1) wi->rect.SetCorners(A);
    if (kase != 2) wj->rect.SetCorners(B);
}

void CWallList::JoinWalls()
{
    JoinPass([](int, int) { return true; });
}

void CWallList::JoinSelectedWalls()
{
    // Both walls must be selected, so a mixed pair is joined neither here nor in the unselected
    // pass.
    JoinPass([this](int i, int j) { return IsWallSelected(i) && IsWallSelected(j) && GetWall(i)->level == GetWall(j)->level; });
}

void CWallList::JoinUnselectedWalls()
{
    JoinPass([this](int i, int j) { return !IsWallSelected(i) && !IsWallSelected(j) && GetWall(i)->level == GetWall(j)->level; });
}

void CWallList::JoinPass(const std::function<bool(int, int)> &admit)
{
    // A join moves the corners of its two walls only: their boxes are taken again after it.
    const int n = GetWallCount();
    std::vector<bool> pass(4 * std::size_t(n), false);
    // JoinCorner finds the marks through this member; the previous value is put back at the end,
    // so marks do not outlive the pass.
    auto *outer = std::exchange(joinedCorners, &pass);
    std::vector<TWallBox> boxes;
    boxes.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) boxes.push_back(BoxOf(GetWall(i)->rect));
    TWallBoxGrid grid(boxes);
    const auto retake = [&](int i, int j) {
        for (int k : {i, j}) {
            const TWallBox now = BoxOf(GetWall(k)->rect);
            // The grid is given the old box together with the new one, so it must be told before
            // the stored box is replaced.
            grid.Move(k, boxes[std::size_t(k)], now);
            boxes[std::size_t(k)] = now;
        }
    };
    // The pairs in the order of all pairs, only those that may act: the next wall of a chain and
    // the walls whose boxes may meet. A join moves wall i's box: the walls near it are asked for
    // again.
    for (int i = 0; i < n; ++i) {
        // An ordered set keeps partners ascending and drops duplicates, even when walls are added
        // while it is being emptied. The order matters because earlier joins move corners that
        // later ones read.
        std::set<int> next;
        const auto offer = [&](int after) {
            for (int j : grid.Near(boxes[std::size_t(i)], MeetTolerance, after)) next.insert(j);
        };
        offer(i);
        // Offered regardless of distance, since chain neighbours are joined even when their boxes
        // lie apart.
        if (i + 1 < n) next.insert(i + 1);
        while (!next.empty()) {
            const int j = *next.begin();
            next.erase(next.begin());
            const TWallBox before = boxes[std::size_t(i)];
            SWall *a = GetWall(i), *b = GetWall(j);
            const bool chain = (a->chainHead == b->chainHead && a->chainHead != -1) || j == a->chainHead ||
                               i == b->chainHead;
            if (!chain && !BoxesMeet(boxes[std::size_t(i)], boxes[std::size_t(j)])) continue;
            if (!admit(i, j)) continue;
            if (chain) {
                // Chain members are joined only when adjacent in the list: 5 with 6 is mitred, 5
                // with 8 is left alone and does not fall through to JoinCorner either.
                if (j == i + 1) {
                    JoinChainEdges(a->rect, b->rect);
                    retake(i, j);
                }
            } else if (std::fabs(a->height - b->height) < 0.00001f && a->openEnds != 0 && b->openEnds != 0) {
                JoinCorner(i, j);
                retake(i, j);
            }
            // A moved box may reach walls that were not near before. Only those after j are
            // offered, so pairs already handled are not revisited.
            if (std::memcmp(&before, &boxes[std::size_t(i)], sizeof before) != 0) offer(j);
        }
    }
    joinedCorners = outer;
}

// Tests on the projected view, not the plan, and returns the lowest wall covering a corner of wall
// i, or -1. Without app there is no projection and nothing is found.
int CWallList::FindWallUnderEnd(int i, bool check) const
{
    if (!check || !app) return -1;
    auto screen = [&](const SWall *w, float out[8]) {
        FPOINT c[4];
        w->rect.GetCorners(c);
        for (int k = 0; k < 4; ++k) {
            const QPointF p = app->Project(c[k]);
            out[2 * k] = float(p.x()), out[2 * k + 1] = float(p.y());
        }
    };
    float own[8];
    screen(GetWall(i), own);
    // The last two walls are left out: with 10 walls k runs from 0 to 7, so a wall at the list's
    // end is not tested against itself or its predecessor.
    for (int k = 0; k < GetWallCount() - 2; ++k) {
        float other[8];
        screen(GetWall(k), other);
        if (IsPointInPolygonF(other, 4, own[4], own[5]) || IsPointInPolygonF(other, 4, own[6], own[7])) return k;
        // The start corners are skipped when wall i begins where k ends, since connected walls
        // naturally overlap there.
        if (!SamePoint(GetWall(i)->start, GetWall(k)->end) &&
            (IsPointInPolygonF(other, 4, own[0], own[1]) || IsPointInPolygonF(other, 4, own[2], own[3])))
            return k;
    }
    return -1;
}

// The order matters: rectangles are rebuilt from the walls' own data, joints then move their
// corners, and only the final outlines can tell which stretches are covered.
void CWallList::UpdateWallJoinsAll()
{
    UpdateWallRects();
    JoinWalls();
    UpdateWallJoins();
}
