/*
 * Detects overlaps between placed boxes and resolves them by moving whole objects or by shortening
 * long items along their own X axis. Both remedies rest on the same test: box edges are clipped
 * against the other box in that box's own frame, and the clipped ends are collected as world
 * points. The extent of those points then gives the distance to push or the length to cut. Moves
 * and cuts change the node's local matrix and then call ApplyMatrix, and later tests read the
 * world matrix again, so each step depends on the one before.
 */
#include "objects/PushAside.h"

#include "engine/EngineMath.h"
#include "infotree/InfoNode.h"
#include "objects/Anchors.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

namespace Objects {

namespace {
constexpr float kTouch = 1e-5f; // faces this close count as touching

D3DVECTOR Corner(const D3DVECTOR &lo, const D3DVECTOR &hi, int i)
{
    // Each bit of i picks the high side of one axis, so 5 gives hi.x, lo.y, hi.z. Two indices that
    // differ in one bit are the ends of one edge, which EdgesInside relies on.
    return D3DVECTOR{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

D3DVECTOR Apply(const D3DVECTOR &p, const D3DMATRIX &m)
{
    D3DVECTOR v = p;
    TransformPoint(v, p, m);
    return v;
}

// Clips the segment p..q (in the frame of the box lo..hi) to the box, touching included.
bool ClipSegment(const D3DVECTOR &p, const D3DVECTOR &q, const D3DVECTOR &lo, const D3DVECTOR &hi, D3DVECTOR &a,
                 D3DVECTOR &b)
{
    const D3DVECTOR d{q.x - p.x, q.y - p.y, q.z - p.z};
    // The range 0..1 keeps the clipped line within p..q; ClipLineToBox only narrows what it is
    // given.
    double t0 = 0, t1 = 1;
    if (!ClipLineToBox(p, d, lo, hi, kTouch, t0, t1)) return false;
    a = D3DVECTOR{float(p.x + d.x * t0), float(p.y + d.y * t0), float(p.z + d.z * t0)};
    b = D3DVECTOR{float(p.x + d.x * t1), float(p.y + d.y * t1), float(p.z + d.z * t1)};
    return true;
}

// The parts of box A's edges inside box B, as world points.
bool EdgesInside(const D3DVECTOR &loA, const D3DVECTOR &hiA, const D3DMATRIX &a, const D3DVECTOR &loB,
                 const D3DVECTOR &hiB, const D3DMATRIX &b, std::vector<D3DVECTOR> *points)
{
    D3DMATRIX toB;
    // If b cannot be inverted, this direction of the test reports no overlap.
    if (InvertMatrix(toB, b) < 0) return false;
    D3DMATRIX aToB;
    MultiplyMatrix(aToB, a, toB);
    D3DVECTOR c[8];
    for (int i = 0; i < 8; ++i) c[i] = Apply(Corner(loA, hiA, i), aToB);
    bool any = false;
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4}) {
            // An edge is taken from its low end only, so the 24 corner and axis pairs give each of
            // the 12 edges once.
            if (i & bit) continue;
            D3DVECTOR p, q;
            if (!ClipSegment(c[i], c[i | bit], loB, hiB, p, q)) continue;
            any = true;
            // Without a point list the first edge found settles the answer. With one, points are
            // appended and not cleared, so callers that reuse a vector empty it first.
            if (!points) return true;
            points->push_back(Apply(p, b));
            points->push_back(Apply(q, b));
        }
    return any;
}

struct TExtent {
    // Starts inverted so that the first point sets both corners; with no points the extents come
    // out negative and fail the callers' minimum size tests.
    D3DVECTOR Lo{3.4e38f, 3.4e38f, 3.4e38f}, Hi{-3.4e38f, -3.4e38f, -3.4e38f};
    void Add(const D3DVECTOR &p)
    {
        Lo = D3DVECTOR{std::min(Lo.x, p.x), std::min(Lo.y, p.y), std::min(Lo.z, p.z)};
        Hi = D3DVECTOR{std::max(Hi.x, p.x), std::max(Hi.y, p.y), std::max(Hi.z, p.z)};
    }
};

D3DVECTOR Normalised(const D3DVECTOR &v)
{
    const float l = Length(v);
    // A zero vector stays zero, which PushAside takes as having no direction to push in.
    return l > 0 ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : D3DVECTOR{};
}

bool IsPlinth(CFurnitureNode *node)
{
    const TInfoFurnitureNode *info = node->GetInfoNode();
    return info && info->GetName().toUpper().contains(QStringLiteral("ЦОКОЛЬ"));
}

void MoveBy(CFurnitureTree *tree, CFurnitureNode *node, const D3DVECTOR &d)
{
    D3DMATRIX m;
    // The shift is the right-hand factor, so it applies after the node's own turn and scale, and d
    // is not rotated with the object.
    MultiplyMatrix(m, node->GetAbout()->m_mLocal, TranslationMatrix(d));
    tree->SetNodeMatrix(node, m);
    tree->ApplyMatrix(node, nullptr);
}
}

bool ClipLineToBox(const D3DVECTOR &p, const D3DVECTOR &d, const D3DVECTOR &lo, const D3DVECTOR &hi, float margin, double &t0,
                   double &t1)
{
    const double P[3] = {p.x, p.y, p.z}, D[3] = {d.x, d.y, d.z};
    const double L[3] = {std::min(lo.x, hi.x) - margin, std::min(lo.y, hi.y) - margin, std::min(lo.z, hi.z) - margin};
    const double H[3] = {std::max(lo.x, hi.x) + margin, std::max(lo.y, hi.y) + margin, std::max(lo.z, hi.z) + margin};
    for (int k = 0; k < 3; ++k) {
        // A line parallel to this pair of faces cannot be narrowed by them: it is either outside
        // for its whole length or unrestricted on this axis.
        if (std::abs(D[k]) < 1e-12) {
            if (P[k] < L[k] || P[k] > H[k]) return false;
            continue;
        }
        // Parameters where the line meets the two faces. From -1 to 3 against 0..2 with no margin,
        // u = 0.25 and v = 0.75; a negative D gives them in reverse, hence the swap. t0 and t1 may
        // already be narrowed when a later axis returns false.
        double u = (L[k] - P[k]) / D[k], v = (H[k] - P[k]) / D[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

bool BoxesOverlap(const D3DVECTOR &loA, const D3DVECTOR &hiA, const D3DMATRIX &a, const D3DVECTOR &loB,
                  const D3DVECTOR &hiB, const D3DMATRIX &b, std::vector<D3DVECTOR> *points)
{
    // Both directions are needed: when A encloses B, no edge of A need reach B, and only B's edges
    // show the overlap. With points wanted, the second pass runs even after a hit, to complete the
    // extent.
    const bool ab = EdgesInside(loA, hiA, a, loB, hiB, b, points);
    if (ab && !points) return true;
    const bool ba = EdgesInside(loB, hiB, b, loA, hiA, a, points);
    return ab || ba;
}

bool NodesOverlap(CFurnitureNode *first, CFurnitureNode *second, std::vector<D3DVECTOR> *points)
{
    // Both nodes must have an about record, as it is read here without a test.
    const CFurnitureAbout *a = first->GetAbout(), *b = second->GetAbout();
    return BoxesOverlap(a->m_vMin, a->m_vMax, a->m_mWorld, b->m_vMin, b->m_vMax, b->m_mWorld, points);
}

bool IsLongItem(CFurnitureNode *node) { return node && node->HasAbout() && node->GetAbout()->m_Product.catalogueType == 4; }

void PushAside(TAnchorsInfo &anchors, CFurnitureNode *node, D3DVECTOR direction, std::vector<uint8_t> *mask)
{
    CFurnitureTree *tree = anchors.Tree();
    if (!node || tree->GetTopLevelNode(node) != node) return;
    std::vector<CFurnitureNode *> top;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) top.push_back(n);
    std::vector<uint8_t> own(top.size(), 0);
    // The recursive calls receive the same mask, so a set byte holds for the whole chain of
    // pushes. It is indexed by position among the top-level nodes, which must therefore keep their
    // order meanwhile.
    if (!mask) mask = &own;
    if (mask->size() < top.size()) mask->resize(top.size(), 0);
    direction = Normalised(direction);
    if (Length(direction) == 0) return;
    std::vector<CFurnitureNode *> moved;
    std::vector<D3DVECTOR> points;
    for (std::size_t i = 0; i < top.size(); ++i) {
        CFurnitureNode *h = top[i];
        if (IsPlinth(h) || anchors.GetAnchorOf(h->GetKey()) != 0 || IsLongItem(h)) continue;
        uint8_t &skip = (*mask)[i];
        // Marking the pushing node itself keeps the objects it displaces from pushing it back, and
        // lets the recursion end.
        if (skip || h == node || !h->GetInfoNode()) skip = 1;
        if (skip) continue;
        D3DVECTOR d = direction;
        // Every push leaves the boxes touching at most; the bound only guards odd shapes.
        for (int step = 0; step < 64 && Length(d) > 0.001f; ++step) {
            points.clear();
            if (!NodesOverlap(h, node, &points)) break;
            d = direction;
            TExtent e;
            for (const D3DVECTOR &p : points) e.Add(p);
            const float ex = e.Hi.x - e.Lo.x, ey = e.Hi.y - e.Lo.y, ez = e.Hi.z - e.Lo.z;
            // NodesOverlap also reports mere contact; an overlap thinner than half a millimetre on
            // one axis is taken as that and ends the pushing.
            if (ex < 0.0005f || ey < 0.0005f || ez < 0.0005f) break;
            // Out along the narrower of the two floor extents.
            const float divisor = ex >= ez ? d.z : d.x;
            // Scales the unit direction so that its component on the narrower axis equals that
            // extent. With direction (0.6, 0, 0.8), ex = 0.5 and ez = 0.2, f is 0.25 and the shift
            // (0.15, 0, 0.2). A direction with no component on that axis gives 0, and the object
            // stays put.
            const float f = std::abs(divisor) < 1e-6f ? 0 : std::abs((ex >= ez ? ez : ex) / divisor);
            d = D3DVECTOR{d.x * f, d.y * f, d.z * f};
            if (Length(d) <= 0.001f) break;
            CFurnitureNode *carrier = h;
            if (const int32_t base = anchors.GetAnchorOf(h->GetKey()))
                if (CFurnitureNode *b = tree->FindNodeByKey(base)) carrier = b;
            MoveBy(tree, carrier, d);
            anchors.FollowAnchor(carrier, true);
            if (moved.empty() || moved.front() == h) {
                if (std::find(moved.begin(), moved.end(), h) == moved.end()) moved.push_back(h);
            }
        }
    }
    for (CFurnitureNode *m : moved) PushAside(anchors, m, direction, mask);
}

bool TrimLongItem(CFurnitureTree *tree, CFurnitureNode *item, const std::vector<D3DVECTOR> &points)
{
    if (points.empty() || !tree || !item) return false;
    CFurnitureAbout *about = item->GetAbout();
    const D3DMATRIX w = about->m_mWorld;
    D3DMATRIX toOwn;
    if (InvertMatrix(toOwn, w) < 0) return false;
    // The overlap in the item's own frame, whatever its turn in the room.
    TExtent e;
    for (const D3DVECTOR &p : points) e.Add(Apply(p, toOwn));
    if (e.Hi.x - e.Lo.x < 0.001f || e.Hi.y - e.Lo.y < 0.001f || e.Hi.z - e.Lo.z < 0.001f) return false;
    const D3DVECTOR lo = about->m_vMin, hi = about->m_vMax;
    const float lx = hi.x - lo.x;
    // Limited to the item's box, since clipped points can lie slightly outside it by the touch
    // margin.
    const float ox = std::min(e.Hi.x, hi.x) - std::max(e.Lo.x, lo.x);
    if (lx <= 0 || ox <= 0) return false;
    const float l = lx - ox;
    // An overlap over practically the whole length leaves the item as it is rather than shrinking
    // it to nothing.
    if (l < 0.001f) return false;
    // The end farther from the overlap stays where it is.
    const float keep = (e.Lo.x - lo.x) > (hi.x - e.Hi.x) ? lo.x : hi.x;
    D3DMATRIX s = TranslationMatrix(D3DVECTOR{-keep, 0, 0});
    s(0, 0) = l / lx;
    // Replaces the translation set above so that x = keep maps to itself. For an item from 0 to 2
    // overlapped on 0..0.5, keep is 2, the scale 0.75 and this term 0.5: 0 moves to 0.5 and 2
    // stays.
    s(3, 0) = keep - keep * l / lx;
    D3DMATRIX j;
    MultiplyMatrix(j, s, about->m_mLocal);
    tree->SetNodeMatrix(item, j);
    tree->ApplyMatrix(item, nullptr);
    // The description's sizes follow the item: its length first, then height and depth.
    const D3DMATRIX &now = about->m_mWorld;
    // The length of a matrix row is the scale of that own axis. lx is still the length before the
    // cut, and the shortening sits in row 0: 2 m at 0.75 gives 1500 mm.
    const auto axis = [&now](int row) { return double(Length(D3DVECTOR{now(row, 0), now(row, 1), now(row, 2)})); };
    PRODUCTDESCRIPTION &d = about->m_Product;
    d.height = std::nearbyint(double(lx) * axis(0) * 1000);
    d.width = std::nearbyint((double(hi.y) - lo.y) * axis(1) * 1000);
    d.depth = std::nearbyint((double(hi.z) - lo.z) * axis(2) * 1000);
    return true;
}

void TrimNewLongItem(TAnchorsInfo &anchors, CFurnitureNode *item)
{
    CFurnitureTree *tree = anchors.Tree();
    std::vector<D3DVECTOR> points;
    for (const TAnchorsInfo::TFurnitAnchored *a : anchors.Anchorings()) {
        CFurnitureNode *anchored = tree->FindNodeByKey(a->AnchoredKey);
        points.clear();
        // The item is measured afresh for each anchored object, so a later cut starts from the
        // length the earlier ones left.
        if (anchored && anchored != item && NodesOverlap(anchored, item, &points)) TrimLongItem(tree, item, points);
    }
    // Long items lying on one another only touch: their boxes are narrowed a little in height.
    const auto narrowed = [](CFurnitureNode *n, D3DVECTOR &lo, D3DVECTOR &hi) {
        lo = n->GetAbout()->m_vMin;
        hi = n->GetAbout()->m_vMax;
        // Both boxes lose 0.5 mm at top and bottom, in their own units. Unscaled items meeting at
        // height 0.9 are compared as 0.8995 and 0.9005, a gap wider than kTouch.
        lo.y += 0.0005f;
        hi.y -= 0.0005f;
    };
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) {
        if (n == item || !IsLongItem(n)) continue;
        D3DVECTOR lo1, hi1, lo2, hi2;
        narrowed(n, lo1, hi1);
        narrowed(item, lo2, hi2);
        points.clear();
        if (BoxesOverlap(lo1, hi1, n->GetAbout()->m_mWorld, lo2, hi2, item->GetAbout()->m_mWorld, &points))
            TrimLongItem(tree, item, points);
    }
}

void TrimLongItems(TAnchorsInfo &anchors)
{
    CFurnitureTree *tree = anchors.Tree();
    std::vector<D3DVECTOR> points;
    for (const TAnchorsInfo::TFurnitAnchored *a : anchors.Anchorings()) {
        if (!a->IsInvisible) continue;
        CFurnitureNode *anchored = tree->FindNodeByKey(a->AnchoredKey);
        if (!anchored) continue;
        for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) {
            if (n == anchored || !IsLongItem(n)) continue;
            points.clear();
            // Here the boxes are not narrowed; faces that only touch are turned down by
            // TrimLongItem's 1 mm minimum.
            if (NodesOverlap(anchored, n, &points)) TrimLongItem(tree, n, points);
        }
    }
}

}
