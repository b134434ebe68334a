/*
 * Turns the contours of a letter into triangles for its flat face. TriangulateLetter drops
 * contours with too few distinct points, then tests containment, sorts the holes of one contour
 * and has BridgeHoles rewrite the contour list, pass after pass, until nothing is nested. Each
 * remaining contour is then triangulated on its own and its points are appended to one shared
 * list. The contour vector is input and working storage at once, so the caller gets it back
 * bridged and possibly reversed.
 */
#include "modelling/LetterFaces.h"

#include "scene/PlaneGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

float Distance(const FPOINT &a, const FPOINT &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Stops counting at three, since the caller only asks whether there are fewer.
int DistinctPoints(const VECTOR_FPOINT &c)
{
    VECTOR_FPOINT seen;
    for (const FPOINT &p : c)
        if (std::none_of(seen.begin(), seen.end(), [&p](const FPOINT &q) { return SamePoint(p, q); })) {
            seen.push_back(p);
            if (seen.size() >= 3) break;
        }
    return static_cast<int>(seen.size());
}

std::vector<INT_VEC> Containment(const std::vector<VECTOR_FPOINT> &contours)
{
    std::vector<INT_VEC> holes(contours.size());
    for (size_t j = 0; j < contours.size(); ++j)
        for (size_t c = 0; c < contours.size(); ++c)
            if (c != j && IsContourInside(contours[j], contours[c])) holes[j].push_back(static_cast<int32_t>(c));
    return holes;
}

// The nearest pair of a hole vertex and an outer vertex, skipping the given ones.
bool NearestPair(const VECTOR_FPOINT &hole, const VECTOR_FPOINT &outer, int skipHole, int skipOuter, int &h, int &o)
{
    float best = FLT_MAX;
    h = o = -1;
    for (int i = 0; i < static_cast<int>(hole.size()); ++i) {
        if (i == skipHole) continue;
        for (int j = 0; j < static_cast<int>(outer.size()); ++j) {
            if (j == skipOuter) continue;
            const float d = Distance(hole[i], outer[j]);
            // Testing h < 0 accepts the first pair whatever its distance; the strict comparison
            // keeps the earlier pair on a tie.
            if (h < 0 || d < best) {
                best = d;
                h = i;
                o = j;
            }
        }
    }
    return h >= 0;
}

}  // namespace

bool IsContourInside(const VECTOR_FPOINT &outer, const VECTOR_FPOINT &inner)
{
    return std::all_of(inner.begin(), inner.end(), [&outer](const FPOINT &p) { return IsPointInFPolygon(outer, p.x, p.y); });
}

// For the square (0,0), (0,1), (1,1), (1,0) the top is index 1, the edges from it are (1,0) and
// (0,-1), and their cross product is -1, so it counts as clockwise.
bool IsContourClockwise(const VECTOR_FPOINT &contour)
{
    if (contour.empty()) return true;
    const int n = static_cast<int>(contour.size());
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (contour[i].y > contour[top].y) top = i;
    const FPOINT &next = contour[(top + 1) % n];
    // Adding n - 1 instead of subtracting 1 keeps the index from going negative when top is 0.
    const FPOINT &previous = contour[(top + n - 1) % n];
    const float d1x = next.x - contour[top].x, d1y = next.y - contour[top].y;
    const float d2x = previous.x - contour[top].x, d2y = previous.y - contour[top].y;
    return d1x * d2y - d1y * d2x < 0;
}

void ReverseContour(VECTOR_FPOINT &contour) { std::reverse(contour.begin(), contour.end()); }

void SortHolesByDistance(int32_t outer, INT_VEC &holes, const std::vector<VECTOR_FPOINT> &contours)
{
    std::vector<float> distance;
    for (const int32_t h : holes) {
        float d = FLT_MAX;
        for (const FPOINT &a : contours[outer])
            for (const FPOINT &b : contours[h]) d = std::min(d, Distance(a, b));
        distance.push_back(d);
    }
    for (size_t p = 0; p < holes.size(); ++p) {
        size_t smallest = p;
        for (size_t i = p + 1; i < holes.size(); ++i)
            if (distance[i] < distance[smallest]) smallest = i;
        // Both arrays are swapped in step, so distance[i] keeps describing holes[i].
        std::swap(distance[p], distance[smallest]);
        std::swap(holes[p], holes[smallest]);
    }
}

bool BridgeHoles(int32_t outer, std::vector<INT_VEC> &holes, std::vector<VECTOR_FPOINT> &contours)
{
    for (const int32_t h : holes[outer]) {
        // Copies, because both contours are replaced below. The next hole in the list is bridged
        // to the already reduced outer contour.
        const VECTOR_FPOINT o = contours[outer], hole = contours[h];
        int a, p, b, q;
        if (!NearestPair(hole, o, -1, -1, a, p) || !NearestPair(hole, o, a, p, b, q)) return false;
        // The slices below need p < q; swapping a and b as well keeps each bridge's two ends
        // together. p and q differ because the second search skips the first pair.
        if (p > q) {
            std::swap(p, q);
            std::swap(a, b);
        }
        const int m = static_cast<int>(hole.size());
        // With four vertices in each contour and bridges o1-h1 and o3-h3, first becomes o0 o1 h1
        // h2 h3 o3, and second, once reversed, o1 o2 o3 h3 h0 h1 o1.
        VECTOR_FPOINT first(o.begin(), o.begin() + p + 1);
        for (int i = a;; i = (i + 1) % m) {
            first.push_back(hole[i]);
            if (i == b) break;
        }
        first.insert(first.end(), o.begin() + q, o.end());
        VECTOR_FPOINT second{o[p]};
        for (int i = a;; i = (i + m - 1) % m) {
            second.push_back(hole[i]);
            if (i == b) break;
        }
        for (int i = q; i > p; --i) second.push_back(o[i]);
        second.push_back(o[p]);
        // It was collected against the direction of the outer contour, so reversing makes both
        // halves run the same way.
        ReverseContour(second);
        contours[outer] = std::move(first);
        contours[h] = std::move(second);
    }
    holes[outer].clear();
    return true;
}

std::optional<bool> TriangulateLetter(VECTOR_FPOINT &points, std::vector<ContourTriangle> &triangles,
                                      std::vector<VECTOR_FPOINT> &contours)
{
    points.clear();
    std::erase_if(contours, [](const VECTOR_FPOINT &c) { return DistinctPoints(c) < 3; });
    // Outlines that stay nested after bridging (crossing or self-touching) would bridge forever.
    for (size_t pass = 0;; ++pass) {
        // Recomputed on each pass, because bridging replaces the outer contour and puts the other
        // half in the hole's slot.
        std::vector<INT_VEC> holes = Containment(contours);
        const auto k = std::find_if(holes.begin(), holes.end(), [](const INT_VEC &h) { return !h.empty(); });
        if (k == holes.end()) break;
        if (pass >= contours.size()) return std::nullopt;
        const auto outer = static_cast<int32_t>(k - holes.begin());
        SortHolesByDistance(outer, *k, contours);
        if (!BridgeHoles(outer, holes, contours)) return std::nullopt;
    }
    const bool clockwise = !contours.empty() && IsContourClockwise(contours[0]);
    for (VECTOR_FPOINT &c : contours) {
        if (clockwise) ReverseContour(c);
        std::vector<ContourTriangle> cut;
        TriangulatePolygon(c, cut);
        // Read before the points of c are appended: if 6 points are already stored, index 2 of
        // this contour becomes 8.
        const auto base = static_cast<int32_t>(points.size());
        for (ContourTriangle t : cut) {
            for (int32_t &i : t.Index) i += base;
            triangles.push_back(t);
        }
        points.insert(points.end(), c.begin(), c.end());
    }
    // This is the orientation of the first contour before any reversal.
    return clockwise;
}
