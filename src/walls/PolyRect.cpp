/*
 * Keeps a four-sided outline whose edges know which of their stretches are covered by other
 * outlines. HideOverlap finds such a stretch and gives it to the edge, which merges it with those
 * it has and keeps them sorted from its start; drawing, picking and measuring then work on the
 * gaps left between them. Materials, fixed lengths and hole outlines are stored with the edge
 * under a part number. Write, Read and GetStreamSize describe one and the same byte layout and
 * have to change together.
 */
#include "walls/PolyRect.h"

#include "walls/WallIo.h"

#include <algorithm>
#include <cmath>

using namespace WallIo;

namespace {

// Distance from p to the segment ab (to the nearer end beyond the segment).
float DistanceToSegment(FPOINT p, FPOINT a, FPOINT b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double l2 = dx * dx + dy * dy;
    // The projection is clamped to the segment, and a segment of no length counts as the point a.
    // For a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the distance is measured
    // to b: 5.
    double t = l2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return float(std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
}

void PutPoints(Cursor &c, const std::vector<FPOINT> &points)
{
    PutInt(c, int32_t(points.size()));
    for (const FPOINT &p : points) {
        PutFloat(c, p.x);
        PutFloat(c, p.y);
    }
}

std::vector<FPOINT> TakePoints(Cursor &c)
{
    // 8 is the size in bytes of one point, two floats, as PutPoints writes it.
    const int32_t n = TakeCount(c, 8);
    std::vector<FPOINT> points(static_cast<std::size_t>(n));
    for (FPOINT &p : points) {
        p.x = TakeFloat(c);
        p.y = TakeFloat(c);
    }
    return points;
}
}

// ---- SLineTexture

int32_t SLineTexture::GetStreamSize() const
{
    // The first 8 bytes are the part number and the outline's point count.
    return 8 + material.GetStreamSize() + elemMat.GetStreamSize() + 8 * int32_t(outline.size());
}

void SLineTexture::Write(Cursor &c) const
{
    PutInt(c, part);
    material.Write(c);
    elemMat.Write(c);
    PutPoints(c, outline);
}

void SLineTexture::Read(Cursor &c)
{
    SLineTexture t;
    t.part = TakeInt(c);
    // Starts from the present material, so whatever its Read does not take from the stream keeps
    // its value. This texture itself changes only once all fields have been taken.
    t.material = material;
    t.material.Read(c);
    t.elemMat.Read(c);
    t.outline = TakePoints(c);
    *this = std::move(t);
}

// ---- CHatchLine

void CHatchLine::Offset(FPOINT v)
{
    x1 += v.x, y1 += v.y, x2 += v.x, y2 += v.y;
    // The hidden lines use the same coordinates as the edge and must move with it, or the gaps
    // between them would come out wrong.
    for (UnvisLine &u : unvisLines) {
        u.line.x1 += v.x, u.line.y1 += v.y, u.line.x2 += v.x, u.line.y2 += v.y;
    }
}

void CHatchLine::GetUnvisLines(std::vector<SLine> &out) const
{
    out.clear();
    for (const UnvisLine &u : unvisLines) out.push_back(u.line);
}

void CHatchLine::GetUnvisIds(std::vector<int32_t> &out) const
{
    out.clear();
    for (const UnvisLine &u : unvisLines) out.push_back(u.id);
}

void CHatchLine::GetUnvisLine(int index, SLine &line, int32_t &id) const
{
    // An index out of range is reported by id -1 alone; line is left as it was.
    // CPolyRect::GetUnvisLine relies on this to go on to the next edge.
    if (index < 0 || index >= int(unvisLines.size())) {
        id = -1;
        return;
    }
    line = unvisLines[std::size_t(index)].line;
    id = unvisLines[std::size_t(index)].id;
}

void CHatchLine::AddUnvisLine(FPOINT a, FPOINT b, int32_t id)
{
    // Each hidden line runs the same way as the edge, its first point being the one nearer the
    // start. The sorting and the gaps between hidden lines depend on this.
    if (Dist(a, Start()) > Dist(b, Start())) std::swap(a, b);
    const SLine edge = GetLine();
    // A stretch with an end off the edge is dropped silently, not cut to fit.
    if (!IsPointNearSegment(edge, a) || !IsPointNearSegment(edge, b)) return;
    unvisLines.push_back({{a.x, a.y, b.x, b.y}, id});
    MergeUnvisLines();
}

namespace {
bool JoinUnvisLines(UnvisLine &p, const UnvisLine &s)
{
    if (&p == &s) return false;
    const FPOINT p1{p.line.x1, p.line.y1}, p2{p.line.x2, p.line.y2};
    const FPOINT s1{s.line.x1, s.line.y1}, s2{s.line.x2, s.line.y2};
    // Two lines belong together when an end of either lies on the other, so touching ones join as
    // well as overlapping ones.
    if (!IsPointNearSegment(p.line, s1) && !IsPointNearSegment(p.line, s2) && !IsPointNearSegment(s.line, p1) &&
        !IsPointNearSegment(s.line, p2))
        return false;
    // The joined line spans the two ends that lie farthest apart. Hidden 2..5 and 4..9 have
    // lengths 3 and 5, but 2 to 9 gives 7, so the result is 2..9. It may come out running
    // backwards; AddUnvisLine turns it round. The id stays that of p.
    FPOINT a = p1, b = p2;
    float best = Dist(p1, p2);
    if (Dist(s1, s2) > best) a = s1, b = s2, best = Dist(s1, s2);
    for (FPOINT pe : {p2, p1})
        for (FPOINT se : {s2, s1})
            if (Dist(pe, se) > best) a = pe, b = se, best = Dist(pe, se);
    p.line = {a.x, a.y, b.x, b.y};
    return true;
}
}

void CHatchLine::MergeUnvisLines()
{
    for (std::size_t i = 0; i < unvisLines.size(); ++i) {
        for (std::size_t j = 0; j < unvisLines.size(); ++j) {
            // Joins into a copy, so the list is untouched when the two do not meet.
            UnvisLine joined = unvisLines[i];
            if (i == j || !JoinUnvisLines(joined, unvisLines[j])) continue;
            // The higher index is erased first, since erasing the lower one would shift it.
            unvisLines.erase(unvisLines.begin() + std::ptrdiff_t(std::max(i, j)));
            unvisLines.erase(unvisLines.begin() + std::ptrdiff_t(std::min(i, j)));
            // Every such step takes out two lines and puts back one at most, so the recursion
            // comes to an end.
            AddUnvisLine({joined.line.x1, joined.line.y1}, {joined.line.x2, joined.line.y2}, joined.id);
            return;  // the recursive add merged and sorted the rest
        }
    }
    // Reached only when no two lines touch any more. They are then ordered by the distance of
    // their first point from the edge's start, the order in which GetVisibleSegments and PartEnds
    // read them.
    const FPOINT s = Start();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t k = 1; k < unvisLines.size(); ++k) {
            const auto &u = unvisLines[k], &v = unvisLines[k - 1];
            if (Dist({u.line.x1, u.line.y1}, s) < Dist({v.line.x1, v.line.y1}, s)) {
                std::swap(unvisLines[k], unvisLines[k - 1]);
                swapped = true;
            }
        }
    }
}

void CHatchLine::SetHidden(bool on)
{
    hidden = on;
    // Both ways all earlier hidden lines are lost, including those from overlaps with other
    // outlines. When on, one line with id -1 covers the whole edge, so that no visible segment
    // remains.
    unvisLines.clear();
    if (on) unvisLines.push_back({GetLine(), -1});
}

void CHatchLine::GetVisibleSegments(std::vector<SLine> &out) const
{
    out.clear();
    if (unvisLines.empty()) {
        out.push_back(GetLine());
        return;
    }
    // A hidden line that begins at the edge's start leaves no first segment, and likewise at the
    // end. On an edge 0..10 with 0..2 and 5..6 hidden, the result is 2..5 and 6..10.
    const SLine &first = unvisLines.front().line;
    if (!(std::fabs(x1 - first.x1) < 0.001f && std::fabs(y1 - first.y1) < 0.001f))
        out.push_back({x1, y1, first.x1, first.y1});
    for (std::size_t k = 1; k < unvisLines.size(); ++k) {
        const SLine &a = unvisLines[k - 1].line, &b = unvisLines[k].line;
        out.push_back({a.x2, a.y2, b.x1, b.y1});
    }
    const SLine &last = unvisLines.back().line;
    if (!(std::fabs(x2 - last.x2) < 0.001f && std::fabs(y2 - last.y2) < 0.001f))
        out.push_back({last.x2, last.y2, x2, y2});
}

int CHatchLine::FindPartAt(FPOINT p)
{
    std::vector<SLine> segments;
    GetVisibleSegments(segments);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const SLine &s = segments[i];
        // One plan unit around the segment in every direction, whatever its slope.
        if (DistanceToSegment(p, {s.x1, s.y1}, {s.x2, s.y2}) <= 1.0f) {
            hitX = p.x, hitY = p.y;
            return int(i);
        }
    }
    return -1;
}

int CHatchLine::FindPartAtScreenXY(QPointF pixel, const WallServices &view) const
{
    std::vector<SLine> segments;
    GetVisibleSegments(segments);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const QPointF s = view.Project({segments[i].x1, segments[i].y1});
        const QPointF e = view.Project({segments[i].x2, segments[i].y2});
        // The band is a parallelogram made by shifting both ends by (5, 5) and (-5, -5) pixels,
        // its corners listed in order round it. For a level segment it reaches 5 pixels above and
        // below.
        const float band[8] = {float(s.x() + 5), float(s.y() + 5), float(s.x() - 5), float(s.y() - 5),
                               float(e.x() - 5), float(e.y() - 5), float(e.x() + 5), float(e.y() + 5)};
        if (IsPointInPolygonF(band, 4, float(pixel.x()), float(pixel.y()))) return int(i);
    }
    return -1;
}

int CHatchLine::FindPartAtScreen(FPOINT p, const WallServices &view) const
{
    return FindPartAtScreenXY(view.Project(p), view);
}

bool CHatchLine::HitTest(FPOINT &p)
{
    selectedPart = FindPartAt(p);
    if (selectedPart >= 0) {
        // The point is saved before it is overwritten; setting p to unset tells the caller, and
        // the edges tested next, that the click has been used.
        hitX = p.x, hitY = p.y;
        p = {WallUnset, WallUnset};
        return true;
    }
    hitX = hitY = WallUnset;
    return false;
}

bool CHatchLine::HitTestScreen(FPOINT &p, const WallServices &view)
{
    // Same contract as HitTest, but near means near in pixels; the stored hit point is still in
    // plan units.
    selectedPart = FindPartAtScreen(p, view);
    if (selectedPart >= 0) {
        hitX = p.x, hitY = p.y;
        p = {WallUnset, WallUnset};
        return true;
    }
    hitX = hitY = WallUnset;
    return false;
}

void CHatchLine::SelectPart(int segment)
{
    std::vector<SLine> segments;
    GetVisibleSegments(segments);
    // A number out of range leaves the present selection alone; it does not clear it.
    if (segment >= 0 && segment < int(segments.size())) selectedPart = segment;
}

bool CHatchLine::PartEnds(int part, FPOINT &a, FPOINT &b) const
{
    // n hidden lines always make n + 1 parts, and part k lies between hidden line k - 1 and hidden
    // line k. Parts of no length at the ends of the edge are counted here, while
    // GetVisibleSegments leaves them out.
    const int n = int(unvisLines.size());
    if (part < 0 || part > n) return false;
    a = part == 0 ? Start() : FPOINT{unvisLines[std::size_t(part - 1)].line.x2, unvisLines[std::size_t(part - 1)].line.y2};
    b = part == n ? End() : FPOINT{unvisLines[std::size_t(part)].line.x1, unvisLines[std::size_t(part)].line.y1};
    return true;
}

float CHatchLine::GetPartLength(int part) const
{
    FPOINT a, b;
    return PartEnds(part, a, b) ? Dist(a, b) : 0.0f;
}

float CHatchLine::GetLength(const QString &name) const
{
    // Only the empty name is measured; any other gives 0.
    if (!name.isEmpty()) return 0;
    float sum = 0;
    for (int k = 0; k <= int(unvisLines.size()); ++k) sum += GetPartLength(k);
    return sum;
}

void CHatchLine::SetPartFixed(int part, bool on)
{
    const auto it = std::find_if(fixedParts.begin(), fixedParts.end(), [&](const ConstWallNum &c) { return c.part == part; });
    // The length is remembered as it is now. Fixing a part that is already fixed does not refresh
    // it.
    if (on && it == fixedParts.end()) fixedParts.push_back({part, GetPartLength(part)});
    if (!on && it != fixedParts.end()) fixedParts.erase(it);
}

bool CHatchLine::IsPartFixed(int part) const
{
    return std::any_of(fixedParts.begin(), fixedParts.end(), [&](const ConstWallNum &c) { return c.part == part; });
}

bool CHatchLine::FixedPartsChanged() const
{
    // Compares with the length stored when the part was fixed. A part number that no longer exists
    // measures 0, so it counts as changed unless 0 was stored.
    return std::any_of(fixedParts.begin(), fixedParts.end(),
                       [&](const ConstWallNum &c) { return std::fabs(GetPartLength(c.part) - c.length) > 0.0001f; });
}

void CHatchLine::DropChangedFixedParts()
{
    std::erase_if(fixedParts, [&](const ConstWallNum &c) { return std::fabs(GetPartLength(c.part) - c.length) > 0.0001f; });
}

SLineTexture &CHatchLine::TextureOf(int part)
{
    // Adds an entry when the part has none. The reference points into the vector and holds only
    // until another texture is added.
    if (SLineTexture *t = FindTexture(part)) return *t;
    textures.push_back({});
    textures.back().part = part;
    return textures.back();
}

SLineTexture *CHatchLine::FindTexture(int part)
{
    for (SLineTexture &t : textures)
        if (t.part == part) return &t;
    return nullptr;
}

const SLineTexture *CHatchLine::FindTexture(int part) const
{
    for (const SLineTexture &t : textures)
        if (t.part == part) return &t;
    return nullptr;
}

void CHatchLine::SetPartMaterial(int part, const WallMaterial &material)
{
    TextureOf(part).material = material;
}

WallMaterial CHatchLine::GetPartMaterial(int part) const
{
    const SLineTexture *t = FindTexture(part);
    return t ? t->material : WallMaterial{};
}

void CHatchLine::SetPartElemMat(int part, const ElemMat &elem)
{
    TextureOf(part).elemMat = elem;
}

ElemMat CHatchLine::GetPartElemMat(int part) const
{
    const SLineTexture *t = FindTexture(part);
    return t ? t->elemMat : ElemMat{};
}

void CHatchLine::SetPartOutline(int part, const std::vector<FPOINT> &outline)
{
    TextureOf(part).outline = outline;
}

void CHatchLine::StorePartTexCoords(int part, const std::vector<FPOINT> &uv)
{
    // Has to be asked before TextureOf, which would add the entry itself. A part seen for the
    // first time gets the default wall look; one with a texture keeps its material and only its
    // coordinates are replaced.
    if (!FindTexture(part)) {
        SLineTexture &t = TextureOf(part);
        t.material = DefaultWallMaterial();
        t.elemMat = DefaultWallElem();
    }
    TextureOf(part).outline = uv;
}

const std::vector<FPOINT> &CHatchLine::GetPartOutline(int part) const
{
    // A shared empty list lets the method return a reference for parts without a texture.
    static const std::vector<FPOINT> none;
    const SLineTexture *t = FindTexture(part);
    return t ? t->outline : none;
}

void CHatchLine::AddHoleBlock(int part, const std::vector<FPOINT> &outline)
{
    HoleBlock b;
    // In these blocks openingId holds the part number, which GetHoleOutlines compares.
    b.openingId = part;
    b.points = outline;
    holeBlocks.push_back(std::move(b));
}

void CHatchLine::GetHoleOutlines(int part, std::vector<std::vector<FPOINT>> &out, bool ascending) const
{
    out.clear();
    for (const HoleBlock &b : holeBlocks) {
        if (b.openingId != part) continue;
        const float x = b.points.empty() ? 0 : b.points[0].x;
        // Inserts each outline in front of the first that belongs after it, by the x of its first
        // point. First points at x 3, 1, 2 come out as 1, 2, 3, or as 3, 2, 1 when descending;
        // equal ones keep their stored order, and an empty outline counts as x 0.
        auto at = std::find_if(out.begin(), out.end(), [&](const std::vector<FPOINT> &o) {
            const float ox = o.empty() ? 0 : o[0].x;
            return ascending ? ox > x : ox < x;
        });
        out.insert(at, b.points);
    }
}

int32_t CHatchLine::GetStreamSize() const
{
    // 48 is the fixed part: version, four coordinates, hit point, selected part and four counts,
    // twelve values of 4 bytes. A hidden line adds 20, its four coordinates and id, and a fixed
    // part 8.
    int32_t size = 48 + 20 * int32_t(unvisLines.size()) + 8 * int32_t(fixedParts.size());
    for (const SLineTexture &t : textures) size += t.GetStreamSize();
    for (const HoleBlock &b : holeBlocks) size += b.ImageSize();
    return size;
}

void CHatchLine::Write(Cursor &c) const
{
    PutInt(c, CPolyRect::Version);
    for (float v : {x1, y1, x2, y2}) PutCoordinate(c, v);
    PutInt(c, int32_t(unvisLines.size()));
    for (const UnvisLine &u : unvisLines) {
        for (float v : {u.line.x1, u.line.y1, u.line.x2, u.line.y2}) PutCoordinate(c, v);
        PutInt(c, u.id);
    }
    PutInt(c, int32_t(textures.size()));
    for (const SLineTexture &t : textures) t.Write(c);
    PutFloat(c, hitX);
    PutFloat(c, hitY);
    PutInt(c, selectedPart);
    PutInt(c, int32_t(holeBlocks.size()));
    for (const HoleBlock &b : holeBlocks) b.WriteImage(c);
    PutInt(c, int32_t(fixedParts.size()));
    for (const ConstWallNum &f : fixedParts) {
        PutInt(c, f.part);
        PutFloat(c, f.length);
    }
}

void CHatchLine::Read(Cursor &c)
{
    CHatchLine e;
    // The hidden flag is not in the stream, so it is carried over from the present edge. All else
    // is read into e and takes effect together at the end.
    e.hidden = hidden;
    TakeInt(c);  // version, not tested
    for (float *v : {&e.x1, &e.y1, &e.x2, &e.y2}) *v = TakeCoordinate(c);
    e.unvisLines.resize(std::size_t(TakeCount(c, 20)));
    for (UnvisLine &u : e.unvisLines) {
        for (float *v : {&u.line.x1, &u.line.y1, &u.line.x2, &u.line.y2}) *v = TakeCoordinate(c);
        u.id = TakeInt(c);
    }
    e.textures.resize(std::size_t(TakeCount(c, 8 + 85 + 77)));
    for (SLineTexture &t : e.textures) t.Read(c);
    e.hitX = TakeFloat(c);
    e.hitY = TakeFloat(c);
    e.selectedPart = TakeInt(c);
    e.holeBlocks.resize(std::size_t(TakeCount(c, 8)));
    for (HoleBlock &b : e.holeBlocks) b.ReadImage(c);
    e.fixedParts.resize(std::size_t(TakeCount(c, 8)));
    for (ConstWallNum &f : e.fixedParts) {
        f.part = TakeInt(c);
        f.length = TakeFloat(c);
    }
    *this = std::move(e);
}

// ---- CPolyRect

CPolyRect::CPolyRect(const float corners[8], int32_t c, int32_t r) : color(c), reserved(r)
{
    if (!corners) return;
    const FPOINT p[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]}, {corners[6], corners[7]}};
    SetCorners(p);
}

void CPolyRect::SetCorners(const FPOINT p[4])
{
    // Edge i runs from corner i to the next one, and edge 3 closes the outline at corner 0.
    for (int i = 0; i < 4; ++i) lines[i].SetLine(p[i], p[(i + 1) % 4]);
}

void CPolyRect::GetCorners(FPOINT out[4]) const
{
    // Reads edges 0 and 2 only, which hold all four corners as long as neighbouring edges share
    // their ends.
    out[0] = lines[0].Start();
    out[1] = lines[0].End();
    out[2] = lines[2].Start();
    out[3] = lines[2].End();
}

bool CPolyRect::HitTest(FPOINT &p)
{
    // Stops at the first edge hit; the edges after it are not tested and keep their selection.
    for (CHatchLine &l : lines)
        if (l.HitTest(p)) return true;
    return false;
}

bool CPolyRect::HitTestScreen(FPOINT &p, const WallServices &view)
{
    bool any = false;
    // The call stands before `|| any` so that it is made for all four edges, and those that miss
    // drop their old selection.
    for (CHatchLine &l : lines) any = l.HitTestScreen(p, view) || any;
    return any;
}

void CPolyRect::ClearUnvisLines(int edge)
{
    if (edge >= 0 && edge < 4) lines[edge].ClearUnvisLines();
}

bool CPolyRect::FindEdgeAt(FPOINT p, int &edge, int &part)
{
    struct Hit { int edge, part; };
    std::vector<Hit> hits;
    // Near a corner the point can be within reach of two edges, so one hit per edge is collected
    // before choosing.
    for (int e = 0; e < 4; ++e) {
        const int k = lines[e].FindPartAt(p);
        if (k >= 0) hits.push_back({e, k});
    }
    edge = -1;
    if (hits.empty()) return false;
    if (hits.size() == 1) {
        edge = hits[0].edge, part = hits[0].part;
        return true;
    }
    float best = WallUnset;
    for (const Hit &h : hits) {
        std::vector<SLine> segments;
        lines[h.edge].GetVisibleSegments(segments);
        const SLine &s = segments[std::size_t(h.part)];
        const double a = Dist(p, {s.x1, s.y1}), b = Dist(p, {s.x2, s.y2}), c = Dist({s.x1, s.y1}, {s.x2, s.y2});
        double d = a;
        if (a > 0 && c > 0) {
            // Law of cosines: proj is how far along the segment the foot of the perpendicular
            // lies, and d the distance to the segment's line. For p (0.6, 0.8) and a segment from
            // (0, 0) to (10, 0), a is 1, b * b is 89, the cosine 12 / 20 = 0.6 and d 0.8. When a
            // or c is 0 there is no angle, and d stays a.
            const double cosine = (a * a - b * b + c * c) / (2 * a * c);
            const double proj = a * cosine;
            // Rounding can make the difference slightly negative, which sqrt must not get.
            d = std::sqrt(std::max(0.0, a * a - proj * proj));
        }
        if (float(d) < best) {
            best = float(d);
            edge = h.edge, part = h.part;
        }
    }
    return true;
}

bool CPolyRect::FindEdgeAtScreen(FPOINT p, int &edge, int &segment, const WallServices &view) const
{
    return FindEdgeAtScreenXY(view.Project(p), edge, segment, view);
}

bool CPolyRect::FindEdgeAtScreenXY(QPointF pixel, int &edge, int &segment, const WallServices &view) const
{
    // The first edge whose band holds the pixel wins; distances are not compared as in FindEdgeAt.
    // Without a hit only edge is set, to -1.
    for (int e = 0; e < 4; ++e) {
        const int k = lines[e].FindPartAtScreenXY(pixel, view);
        if (k >= 0) {
            edge = e, segment = k;
            return true;
        }
    }
    edge = -1;
    return false;
}

void CPolyRect::SetPartMaterial(int edge, int part, const WallMaterial &material)
{
    if (edge >= 0 && edge < 4) lines[edge].SetPartMaterial(part, material);
}

WallMaterial CPolyRect::GetPartMaterial(int edge, int part) const
{
    return edge >= 0 && edge < 4 ? lines[edge].GetPartMaterial(part) : WallMaterial{};
}

void CPolyRect::GetTextures(int edge, std::vector<SLineTexture> &out) const
{
    if (edge >= 0 && edge < 4) out = lines[edge].textures;
}

float CPolyRect::GetLength(const QString &name) const
{
    float sum = 0;
    for (const CHatchLine &l : lines) sum += l.GetLength(name);
    return sum;
}

void CPolyRect::GetSelectedPart(int &edge, int &segment) const
{
    // If several edges have a selected part, the lowest edge is reported.
    for (int e = 0; e < 4; ++e)
        if (lines[e].selectedPart != -1) {
            edge = e, segment = lines[e].selectedPart;
            return;
        }
    edge = -1;
}

void CPolyRect::SelectPart(int edge, int segment)
{
    if (edge >= 0 && edge < 4) lines[edge].SelectPart(segment);
}

void CPolyRect::AddHoleBlock(int edge, int part, const std::vector<FPOINT> &outline)
{
    if (edge >= 0 && edge < 4) lines[edge].AddHoleBlock(part, outline);
}

void CPolyRect::ClearHoleBlocks()
{
    for (CHatchLine &l : lines) l.ClearHoleBlocks();
}

void CPolyRect::GetHoleOutlines(int edge, int part, std::vector<std::vector<FPOINT>> &out) const
{
    // Cleared first, so an edge outside 0..3 gives an empty list. Edge 3 gets its outlines by
    // descending x, the other edges by ascending.
    out.clear();
    if (edge >= 0 && edge < 4) lines[edge].GetHoleOutlines(part, out, edge != 3);
}

bool CPolyRect::FixedPartsChanged() const
{
    return std::any_of(std::begin(lines), std::end(lines), [](const CHatchLine &l) { return l.FixedPartsChanged(); });
}

void CPolyRect::DropChangedFixedParts()
{
    for (CHatchLine &l : lines) l.DropChangedFixedParts();
}

void CPolyRect::GetUnvisLine(int edge, int index, SLine &line, int32_t &id) const
{
    // edge has to be 0..3, as it is used without a test. When the edge gives id -1, the first
    // hidden line of the next edge is returned instead, if there is one; a line stored by
    // SetHidden has that id too and leads there as well.
    lines[edge].GetUnvisLine(index, line, id);
    if (id == -1) {
        const CHatchLine &next = lines[(edge + 1) % 4];
        if (!next.unvisLines.empty()) {
            line = next.unvisLines[0].line;
            id = next.unvisLines[0].id;
        }
    }
}

namespace {
bool Distinct(FPOINT a, FPOINT b) { return std::fabs(a.x - b.x) >= 0.001f || std::fabs(a.y - b.y) >= 0.001f; }
bool SameEnds(FPOINT p, FPOINT q, const SLine &l)
{
    // The direction does not matter: p to q matches the line run either way.
    const FPOINT s{l.x1, l.y1}, e{l.x2, l.y2};
    return (SamePoint(p, s) && SamePoint(q, e)) || (SamePoint(q, s) && SamePoint(p, e));
}
}

bool CPolyRect::CanHide(const CPolyRect &other, FPOINT p, FPOINT q) const
{
    for (int k = 0; k < 4; ++k) {
        // Only a stretch that is a whole side of the other outline is looked at closely; any other
        // may be hidden.
        if (!SameEnds(p, q, other.lines[k].GetLine())) continue;
        const SLine n1 = other.lines[(k + 1) % 4].GetLine(), n3 = other.lines[(k + 3) % 4].GetLine();
        for (int i = 0; i < 4; ++i) {
            const SLine own = lines[i].GetLine();
            if (SameEnds(p, q, own)) return true;
            // The two sides next to that one may meet this outline at p or q only. If one shares a
            // stretch with an own edge, or crosses it elsewhere, the edge stays visible there.
            for (const SLine &n : {n1, n3}) {
                FPOINT cross[2];
                const int r = IntersectSegments(n, own, cross);
                if (r == 2) return false;
                if (r == 1 && !SamePoint(cross[0], p) && !SamePoint(cross[0], q)) return false;
            }
        }
    }
    return true;
}

void CPolyRect::HideOverlap(const CPolyRect &other, int32_t id)
{
    FPOINT corners[4];
    other.GetCorners(corners);
    for (int i = 0; i < 4; ++i) {
        const SLine l = lines[i].GetLine();
        bool haveFirst = false, found = false;
        FPOINT first{}, p{}, q{};
        // Gathers points until two different ones bound a stretch. A result with two distinct
        // points is a stretch at once; a single point, or two that coincide, is kept as the first
        // and waits for another.
        auto offer = [&](int r, FPOINT a, FPOINT b) {
            if (r == 2 && Distinct(a, b)) {
                p = a, q = b, found = true;
            } else if (r >= 1) {
                if (haveFirst && Distinct(a, first)) {
                    p = first, q = a, found = true;
                } else {
                    first = a, haveFirst = true;
                }
            }
        };
        for (int j = 0; j < 4 && !found; ++j) {
            FPOINT cross[2];
            const int r = IntersectSegments(l, other.lines[j].GetLine(), cross);
            offer(r, cross[0], cross[1]);
            if (found) break;
            SLine inside;
            // An end of the own edge inside the other outline bounds the stretch as well. With an
            // own edge 0..10 and an outline covering 8..14, the end at 10 and the crossing at 8
            // together hide 8..10.
            const int n = SegmentEndsInConvexPolygon(corners, 4, l, inside);
            offer(n, {inside.x1, inside.y1}, {inside.x2, inside.y2});
        }
        // Only this outline's edges change; the other needs a call of its own. Stretches are added
        // to those already there, none are cleared.
        if (found && CanHide(other, p, q)) lines[i].AddUnvisLine(p, q, id);
    }
}

int32_t CPolyRect::GetStreamSize() const
{
    // The 16 bytes are version, color, reserved and mode.
    int32_t size = 16;
    for (const CHatchLine &l : lines) size += l.GetStreamSize();
    return size;
}

void CPolyRect::Write(Cursor &c) const
{
    PutInt(c, Version);
    PutInt(c, color);
    PutInt(c, reserved);
    PutInt(c, mode);
    for (const CHatchLine &l : lines) l.Write(c);
}

void CPolyRect::Read(Cursor &c)
{
    CPolyRect r;
    TakeInt(c);  // version, not tested
    r.color = TakeInt(c);
    r.reserved = TakeInt(c);
    r.mode = TakeInt(c);
    for (int i = 0; i < 4; ++i) {
        // Must come before the edge's Read, which keeps the flag of the edge it is called on; r's
        // new edges would otherwise lose it.
        r.lines[i].hidden = lines[i].hidden;
        r.lines[i].Read(c);
    }
    *this = std::move(r);
}

SLine CPolyRect::GetAxis(int k) const
{
    // The axis runs along edge k, from the middle of the edge before it to the middle of the one
    // after. For corners (0, 0), (10, 0), (10, 2), (0, 2), k = 0 gives (0, 1) to (10, 1) and k = 2
    // the same line backwards.
    const SLine a = lines[(k + 3) % 4].GetLine(), b = lines[(k + 1) % 4].GetLine();
    return {(a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2, (b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

void CPolyRect::ClearSelection()
{
    for (CHatchLine &l : lines) l.ClearSelection();
}

bool CPolyRect::ContainsPoint(FPOINT p) const
{
    // Tests the full outline; hidden stretches make no difference.
    FPOINT c[4];
    GetCorners(c);
    const float xy[8] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y};
    return IsPointInPolygonF(xy, 4, p.x, p.y);
}

void CPolyRect::Offset(FPOINT v)
{
    // Each edge holds its own copy of its ends, so all four have to move or the corners come
    // apart.
    for (CHatchLine &l : lines) l.Offset(v);
}
