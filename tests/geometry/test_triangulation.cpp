#include "geometry/Triangulation.h"

#include "geometry/HilbertCurve.h"

#include "framework/Error.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>

using Triangulate::HPolygon;
using Triangulate::HTri;
using Triangulate::Vect2D;

namespace {

using Contour = std::vector<FPOINT>;

// Sums the cross product of every corner with its successor, the last with the first, and halves
// it. Counter-clockwise contours come out positive: the unit square sums to 2 and gives 1. The
// product of two floats fits a double exactly, so only the sums can round.
double SignedArea(const Contour &c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const FPOINT &p = c[i], &q = c[(i + 1) % c.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// Takes the contour by value, so the caller's copy keeps its order.
Contour Reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

// Counter-clockwise when x0 < x1 and y0 < y1, and without a closing repeat.
Contour Rect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Outcome {
    bool ok = false;
    QString error;
    std::vector<FPOINT> points;
    std::vector<Triangle> triangles;
};

// SetContour has to come before AddHole because it discards holes set earlier. The error text and
// both lists are read even after a failure, so that tests can check what a failed run leaves
// behind.
Outcome Triangulated(const Contour &outer, const std::vector<Contour> &holes = {})
{
    MWTriangulation tr;
    tr.SetContour(outer);
    for (const Contour &h : holes)
        tr.AddHole(h);
    Outcome out;
    out.ok = tr.Triangulate();
    out.error = tr.ErrorText();
    tr.GetPoints(out.points);
    tr.GetTriangles(out.triangles);
    return out;
}

// The properties every successful triangulation has: triangles counter-clockwise on
// given points only (first occurrence of a repeated point, never a closing repeat),
// every contour segment an edge of exactly one triangle, and the covered area equal to
// the outer area minus the holes.
void ExpectSoundTriangulation(const Contour &outer, const std::vector<Contour> &holes, const Outcome &out)
{
    // An ASSERT in this helper returns from the helper only and the calling test goes on, which is
    // why the random tests ask HasFailure afterwards.
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_FALSE(out.triangles.empty());

    std::vector<const Contour *> contours{&outer};
    for (const Contour &h : holes)
        contours.push_back(&h);

    // First index of every coordinate pair, and the indices of the closing repeats.
    std::map<std::pair<float, float>, int> firstIndex;
    std::set<int> closingRepeats;
    int offset = 0;
    for (const Contour *c : contours) {
        // emplace leaves an existing entry alone, so a coordinate pair shared by several contours
        // or repeated in one keeps its lowest index.
        for (size_t i = 0; i < c->size(); ++i)
            firstIndex.emplace(std::make_pair((*c)[i].x, (*c)[i].y), offset + int(i));
        // A contour of n points takes n + 1 places. A square with a square hole uses 0 to 4 and 5
        // to 9, with the closing repeats at 4 and 9.
        closingRepeats.insert(offset + int(c->size()));
        offset += int(c->size()) + 1;
    }
    ASSERT_EQ(int(out.points.size()), offset);

    std::map<std::pair<int, int>, int> edgeUse;
    double covered = 0;
    for (const Triangle &t : out.triangles) {
        for (int k = 0; k < 3; ++k) {
            const int i = t.Index[k];
            ASSERT_GE(i, 0);
            ASSERT_LT(i, offset);
            EXPECT_EQ(closingRepeats.count(i), 0u);
            // at() throws for coordinates that no contour has, so a point that came back altered
            // is caught here as well.
            EXPECT_EQ(firstIndex.at(std::make_pair(out.points[i].x, out.points[i].y)), i) << "later occurrence named";
            const int j = t.Index[(k + 1) % 3];
            // The smaller index goes first, so both triangles beside an edge count under the same
            // key whatever way they run along it.
            ++edgeUse[{std::min(i, j), std::max(i, j)}];
        }
        const FPOINT &a = out.points[t.Index[0]], &b = out.points[t.Index[1]], &c = out.points[t.Index[2]];
        const double area = ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
        EXPECT_GT(area, 0) << "triangle not counter-clockwise";
        covered += area;
    }

    // A contour point inside another contour's segment splits that segment.
    auto piecesOf = [&](const FPOINT &p, const FPOINT &q) {
        // Each cut is stored with its position along the segment, 0 at p and 1 at q. The caller
        // passes distinct ends only, otherwise the division by the squared length would fail.
        std::vector<std::pair<double, FPOINT>> cuts{{0.0, p}, {1.0, q}};
        for (const Contour *c : contours)
            for (const FPOINT &v : *c) {
                const double cross = (double(q.x) - p.x) * (double(v.y) - p.y) - (double(q.y) - p.y) * (double(v.x) - p.x);
                const double len2 = (double(q.x) - p.x) * (q.x - p.x) + (double(q.y) - p.y) * (q.y - p.y);
                const double t = ((double(v.x) - p.x) * (q.x - p.x) + (double(v.y) - p.y) * (q.y - p.y)) / len2;
                // Only points exactly on the line and strictly between the ends split it. For the
                // segment (0, 0) to (10, 0) a hole corner at (5, 0) has cross 0 and t = 0.5, which
                // leaves two pieces of length 5.
                if (cross == 0 && t > 0 && t < 1)
                    cuts.push_back({t, v});
            }
        std::sort(cuts.begin(), cuts.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
        return cuts;
    };
    // A piece on two contours (a column against a wall) bounds no triangle.
    std::map<std::pair<int, int>, int> pieceCount;
    for (const Contour *c : contours)
        for (size_t i = 0; i < c->size(); ++i) {
            const FPOINT &p = (*c)[i], &q = (*c)[(i + 1) % c->size()];
            if (p.x == q.x && p.y == q.y)
                continue;
            const auto cuts = piecesOf(p, q);
            for (size_t k = 0; k + 1 < cuts.size(); ++k) {
                const FPOINT &u = cuts[k].second, &w = cuts[k + 1].second;
                // A vertex that occurs in two contours is cut in twice at the same position, and
                // the empty piece between the two is no edge.
                if (u.x == w.x && u.y == w.y)
                    continue;
                const int a = firstIndex.at({u.x, u.y}), b = firstIndex.at({w.x, w.y});
                ++pieceCount[{std::min(a, b), std::max(a, b)}];
            }
        }
    // A piece on one contour has the interior on one side and needs one triangle, a piece shared
    // by two has it on neither side and needs none. The column from (3, 7) to (5, 10) shares the
    // piece (3, 10) to (5, 10) with the wall, so its count is 2 and 2 % 2 = 0. For an edge that no
    // triangle used, the lookup yields 0.
    for (const auto &[edge, count] : pieceCount)
        EXPECT_EQ(edgeUse[edge], count % 2) << "contour segment " << edge.first << "-" << edge.second
                                            << " not an edge of exactly one triangle";

    double expected = std::fabs(SignedArea(outer));
    for (const Contour &h : holes)
        expected -= std::fabs(SignedArea(h));
    // The tolerance grows with the outer area but never drops below 1e-9; for the room of 5000 by
    // 3000 it is 0.015.
    EXPECT_NEAR(covered, expected, 1e-9 * std::max(1.0, std::fabs(SignedArea(outer))));
}

struct Shape {
    const char *name;
    Contour outer;
    std::vector<Contour> holes;
};

Contour Comb(int teeth)
{
    // A base bar with thin teeth upwards: many concave edges that Delaunay misses.
    Contour c{{0, 0}, {float(4 * teeth), 0}};
    // The teeth are added from right to left, so the outline runs counter-clockwise.
    for (int i = teeth - 1; i >= 0; --i) {
        const float x = float(4 * i);
        c.push_back({x + 3, 1});
        c.push_back({x + 3, 20});
        c.push_back({x + 2, 20});
        c.push_back({x + 2, 1});
    }
    // The last tooth would end at (2, 20) and (2, 1). Dropping the final point and moving the one
    // before it to (0, 20) lets the outline close along x = 0, so the leftmost tooth is 3 wide
    // instead of 1. The result has 4 * teeth + 1 points.
    c.pop_back();
    c.back() = {0, 20};
    return c;
}

std::vector<Shape> Shapes()
{
    const Contour square = Rect(0, 0, 1, 1);
    const Contour lShape{{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 10}, {0, 10}};
    const Contour thinL{{0, 0}, {100, 0}, {100, 0.5f}, {0.5f, 0.5f}, {0.5f, 100}, {0, 100}};
    const Contour room = Rect(0, 0, 5000, 3000);
    // Outer contours and holes occur in both orientations, since the result has to be
    // counter-clockwise whichever way the input runs. The touching cases differ in what is shared:
    // a corner, a vertex on a side, the inside of a side, a whole stretch of wall, or a corner of
    // another hole.
    return {
        {"square", square, {}},
        {"square clockwise", Reversed(square), {}},
        {"square with hole", Rect(0, 0, 10, 10), {Rect(4, 4, 6, 6)}},
        {"square with clockwise hole", Rect(0, 0, 10, 10), {Reversed(Rect(4, 4, 6, 6))}},
        {"clockwise square with hole", Reversed(Rect(0, 0, 10, 10)), {Rect(4, 4, 6, 6)}},
        {"L", lShape, {}},
        {"thin L clockwise", Reversed(thinL), {}},
        {"comb", Comb(12), {}},
        {"comb clockwise", Reversed(Comb(7)), {}},
        {"room with columns", room, {Rect(100, 100, 400, 400), Rect(2000, 1000, 2300, 1300), Reversed(Rect(4500, 2500, 4800, 2900))}},
        {"hole touching the outer corner", Rect(0, 0, 10, 10), {{{0, 0}, {3, 2}, {2, 3}}}},
        {"hole touching the outer edge vertex", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{5, 0}, {6, 3}, {4, 3}}}},
        {"hole touching the inside of an outer edge", Rect(0, 0, 10, 10), {{{5, 0}, {6, 3}, {4, 3}}}},
        {"column against a wall", Reversed(Rect(0, 0, 10, 10)), {Rect(3, 7, 5, 10), Rect(0, 1, 1, 2)}},
        {"two holes touching each other", Rect(0, 0, 10, 10), {Rect(2, 2, 5, 5), Rect(5, 5, 8, 8)}},
        {"repeated points", {{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {}},
        {"collinear points on the walls", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, {}},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {}},
    };
}

} // namespace

TEST(Triangulation, FamilyOfShapesGivesSoundTriangulations)
{
    for (const Shape &s : Shapes()) {
        SCOPED_TRACE(s.name);
        ExpectSoundTriangulation(s.outer, s.holes, Triangulated(s.outer, s.holes));
    }
}

TEST(Triangulation, SquareGivesTwoTrianglesOnItsCorners)
{
    const Outcome out = Triangulated(Rect(0, 0, 1, 1));
    ASSERT_TRUE(out.ok);
    // Four corners and the closing repeat of the first one, which is why point 4 is (0, 0) again.
    ASSERT_EQ(out.points.size(), 5u);
    EXPECT_EQ(out.points[4].x, 0);
    EXPECT_EQ(out.points[4].y, 0);
    EXPECT_EQ(out.triangles.size(), 2u);
}

TEST(Triangulation, SquareWithHoleKeepsTheRingOnly)
{
    const Outcome out = Triangulated(Rect(0, 0, 10, 10), {Rect(4, 4, 6, 6)});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.points.size(), 10u);
    // Eight corners with one hole give 8 + 2 * 1 - 2 = 8 triangles; any triangle inside the hole
    // would raise the count.
    EXPECT_EQ(out.triangles.size(), 8u);
    for (const Triangle &t : out.triangles)
        for (int i : t.Index)
            EXPECT_TRUE(i != 4 && i != 9);
}

TEST(Triangulation, DegenerateInputGivesNoTrianglesAndAReason)
{
    // The number of entries alone does not decide: three equal points are long enough but hold one
    // distinct point, and collinear ones enclose no area, also when the contour steps back on
    // itself.
    const std::vector<std::pair<const char *, Contour>> cases = {
        {"empty", {}},
        {"one point", {{1, 1}}},
        {"two points", {{0, 0}, {1, 0}}},
        {"the same point three times", {{2, 2}, {2, 2}, {2, 2}}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"collinear diagonal", {{0, 0}, {1, 1}, {3, 3}, {2, 2}}},
        {"not a number", {{0, 0}, {1, 0}, {std::nanf(""), 1}}},
        {"infinite", {{0, 0}, {1, 0}, {1, INFINITY}}},
    };
    for (const auto &[name, contour] : cases) {
        SCOPED_TRACE(name);
        const Outcome out = Triangulated(contour);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.triangles.empty());
        EXPECT_FALSE(out.error.isEmpty());
    }
}

TEST(Triangulation, CrossingContoursFailInsteadOfLeavingGaps)
{
    // A "hole" reaching out through the outer contour: both contours cannot be edges at
    // once, so the generation fails rather than hand back a partial mesh.
    const Outcome out = Triangulated(Rect(0, 0, 10, 10), {Rect(8, 4, 12, 6)});
    // The hole spans x from 8 to 12, so its sides at y = 4 and y = 6 cross the outer side x = 10
    // where neither contour has a vertex.
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.triangles.empty());
    EXPECT_TRUE(out.error.contains(QStringLiteral("contour"))) << out.error.toStdString();
}

namespace {
// Qt takes a plain function as message handler, which can carry no state of its own, so the
// messages are gathered here. A test has to clear the list before it installs the handler.
QStringList loggedWarnings;
void CollectMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        loggedWarnings << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}
} // namespace

TEST(Triangulation, FailureIsReportedToTheLoggingCategory)
{
    loggedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectMessages);
    const Outcome out = Triangulated({{0, 0}, {1, 1}, {2, 2}});
    // The previous handler goes back before the first check, because a failing ASSERT leaves the
    // test at once and would otherwise keep the collector installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(out.ok);
    ASSERT_EQ(loggedWarnings.size(), 1);
    EXPECT_TRUE(loggedWarnings[0].startsWith(QStringLiteral("nk3d.geometry.meshgenerator: FILE:")));
    EXPECT_TRUE(loggedWarnings[0].contains(out.error)) << loggedWarnings[0].toStdString();
}

TEST(Triangulation, FloatCoordinatesComeBackUnchangedAndReadsRepeat)
{
    MWTriangulation tr;
    tr.SetContour({{0.1f, 0.2f}, {3.3f, 0.1f}, {2.7f, 4.9f}});
    ASSERT_TRUE(tr.Triangulate());
    std::vector<FPOINT> p1, p2;
    std::vector<Triangle> t1, t2;
    tr.GetPoints(p1);
    // Each list is read twice to show that reading neither uses up the result nor adds to it.
    tr.GetPoints(p2);
    tr.GetTriangles(t1);
    tr.GetTriangles(t2);
    ASSERT_EQ(p1.size(), 4u);
    // The comparison is exact on purpose: 0.1f and 0.2f have no exact binary form, and a caller
    // must get back the very floats it passed in.
    EXPECT_EQ(p1[0].x, 0.1f);
    EXPECT_EQ(p1[0].y, 0.2f);
    EXPECT_EQ(p1[3].x, 0.1f);
    EXPECT_EQ(p1.size(), p2.size());
    ASSERT_EQ(t1.size(), 1u);
    EXPECT_EQ(t2.size(), 1u);
}

TEST(Triangulation, SetContourStartsAfresh)
{
    MWTriangulation tr;
    tr.SetContour(Rect(0, 0, 1, 1));
    tr.AddHole(Rect(0.2f, 0.2f, 0.4f, 0.4f));
    ASSERT_TRUE(tr.Triangulate());
    tr.SetContour(Rect(0, 0, 2, 2));
    // The size counts the closing repeat, 4 + 1 = 5, and the hole's entry is gone. Old triangles
    // disappear with SetContour itself, before the next Triangulate.
    EXPECT_EQ(tr.ContourSizes, std::vector<std::int32_t>{5});
    EXPECT_TRUE(tr.Triangles.empty());
    ASSERT_TRUE(tr.Triangulate());
    EXPECT_EQ(tr.Triangles.size(), 2u);
}

TEST(MeshGenerator, InputStageMergesPointsAndSkipsOpenContours)
{
    HPolygon poly;
    // An open contour (last entry is not its first) comes first and is ignored; the square
    // repeats its second point; the triangle's first point equals the square's corner 2.
    poly.Points = {{50, 50}, {60, 50}, {60, 60},
                   {0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                   {4, 4}, {8, 4}, {8, 8}, {4, 4}};
    // The sizes count the closing repeats, and the ignored contour still takes up its indices: it
    // holds 0 to 2, the square 3 to 8, the triangle 9 to 12.
    poly.ContourSizes = {3, 6, 4};
    ASSERT_TRUE(poly.Triangulate()) << poly.ErrorText().toStdString();
    std::set<int> used;
    for (const HTri &t : poly.Triangles)
        for (int i = 0; i < 3; ++i)
            used.insert(t[i]);
    // Missing are the open contour (0 to 2), the repeated corner 5, the closing points 8 and 12,
    // and 9, which has the coordinates of 6 and is named by that earlier index.
    EXPECT_EQ(used, (std::set<int>{3, 4, 6, 7, 10, 11}));

    // A second run appends the triangles again.
    const size_t once = poly.Triangles.size();
    // HPolygon does not empty Triangles itself, so whoever runs it again and wants only the new
    // result has to clear the list first.
    ASSERT_TRUE(poly.Triangulate());
    EXPECT_EQ(poly.Triangles.size(), 2 * once);
}

TEST(MeshGenerator, PointsWithin1e12MergeWithTheFirstRegistered)
{
    // Closeness within 1e-12 is not transitive: a search by a tolerant ordering lost points
    // that lie close to one registered earlier once their neighbours disagreed on the order.
    struct Case {
        const char *name;
        std::vector<Vect2D> contour; // closed by a repeat of its first point below
        std::vector<std::int32_t> indices; // input index of every distinct point, in order
    };
    // A point merges only with one that was registered. In the chain, 0.9e-12 merges with 0, but
    // 1.8e-12 is too far from 0 and stays, although it is close to the merged point. Closeness is
    // judged per coordinate: in the third case both differences are 0.9e-12 and the points merge,
    // though their straight distance is about 1.27e-12. Near 1e7 neighbouring doubles lie about
    // 1.9e-9 apart, so only equal values can merge.
    const Case cases[] = {
        {"close to the third, not to the second",
         {{0, 0}, {1.5e-12, 0}, {0.7e-12, 5}, {10, 10}, {0, 5}},
         {0, 1, 2, 3}},
        {"a chain merges with the first only",
         {{0, 0}, {0.9e-12, 0}, {1.8e-12, 0}, {10, 0}, {10, 10}},
         {0, 2, 3, 4}},
        {"across cell borders and signs",
         {{-0.4e-12, 7}, {3, 3}, {0.5e-12, 7 + 0.9e-12}, {3 - 1e-13, 3 + 1e-13}, {9, 1}},
         {0, 1, 4}},
        {"on both sides of a power of two",
         {{0.5 - 0.4e-12, 1}, {2, 1}, {0.5 + 0.4e-12, 1}, {2, 2}, {0x1p-20 + 0.3e-12, 0x1p-20 - 0.3e-12}},
         {0, 1, 3, 4}},
        {"large coordinates merge only when equal",
         {{1e7, 1e7}, {1e7, 2e7}, {1e7, 1e7}, {std::nextafter(1e7, 2e7), 1e7}, {2e7, 1e7}},
         {0, 1, 3, 4}},
    };
    for (const Case &c : cases) {
        std::vector<Vect2D> pts = c.contour;
        // The closing repeat merges with the first point, so it never shows up in the expected
        // indices.
        pts.push_back(pts.front());
        Triangulate::HGrid grid;
        grid.Init(pts, {std::int32_t(pts.size())});
        std::vector<std::int32_t> indices;
        for (const auto &p : grid.Points())
            indices.push_back(p.Index);
        EXPECT_EQ(indices, c.indices) << c.name;
    }
}

TEST(MeshGenerator, ContourSizesBeyondThePointsAreRefused)
{
    HPolygon poly;
    poly.Points = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    // There are 4 points. The first list asks for 5 at once, the second sums to a harmless-looking
    // 3 but has a negative entry, and the third runs over only with its last contour.
    for (const std::vector<std::int32_t> &sizes : {std::vector<std::int32_t>{5}, {-1, 4}, {4, 1}}) {
        poly.ContourSizes = sizes;
        EXPECT_FALSE(poly.Triangulate());
        EXPECT_TRUE(poly.Triangles.empty());
        EXPECT_FALSE(poly.ErrorText().isEmpty());
    }
}

TEST(MeshGenerator, HTriIndexIsChecked)
{
    HTri t;
    // A triangle has the corners 0 to 2, so 3 and -1 are the nearest indices outside on either
    // side.
    EXPECT_THROW(t[3], NkBrokenCondition);
    EXPECT_THROW(t[-1], NkBrokenCondition);
}

TEST(MeshGenerator, DelaunayStepLeavesAConsistentMesh)
{
    // After point insertion alone: every triangle counter-clockwise, no point strictly
    // inside its circumcircle, and neighbour references mutual.
    Triangulate::HGrid grid;
    std::vector<Vect2D> pts;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < 40; ++i)
        pts.emplace_back(u(rng), u(rng));
    pts.push_back(pts.front());
    grid.Init(pts, {std::int32_t(pts.size())});
    // Init registers the distinct points, and InitTriangles needs them to build the mesh that the
    // loop below walks from FirstTri along Next until NONE.
    grid.InitTriangles();
    int count = 0;
    for (Triangulate::IterGCell t = grid.FirstTri(); t != Triangulate::NONE; t = grid.Tri(t).Next, ++count) {
        const auto &tri = grid.Tri(t);
        const auto &a = grid.Points()[tri.Pnt[0]], &b = grid.Points()[tri.Pnt[1]], &c = grid.Points()[tri.Pnt[2]];
        EXPECT_GT((b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X()), 0);
        const double d = 2 * ((b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X()));
        const double bx = b.X() - a.X(), by = b.Y() - a.Y(), cx = c.X() - a.X(), cy = c.Y() - a.Y();
        // The centre of the circle through the three corners, computed relative to a to keep the
        // numbers small. For a = (0, 0), b = (2, 0), c = (0, 2), d is 8 and the centre is (1, 1).
        // A triangle without area would make d zero.
        const Vect2D centre(a.X() + (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d,
                            a.Y() + (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d);
        // The triangle's own corners lie on this circle and are compared as well, so the check
        // below allows a relative 1e-9 for rounding.
        const double ra = (a - centre).module();
        for (int i = 0; i < 3; ++i) {
            // Cell[i] is the neighbour across the edge from Pnt[i] to Pnt[i + 1], or NONE at the
            // border of the mesh.
            const Triangulate::IterGCell n = tri.Cell[i];
            if (n == Triangulate::NONE)
                continue;
            const auto &other = grid.Tri(n);
            // Both triangles are counter-clockwise, so the neighbour must run along the shared
            // edge in the opposite direction and point back to t in that same slot.
            bool back = false;
            for (int j = 0; j < 3; ++j)
                back = back || (other.Cell[j] == t && other.Pnt[j] == tri.Pnt[(i + 1) % 3] &&
                                other.Pnt[(j + 1) % 3] == tri.Pnt[i]);
            EXPECT_TRUE(back);
        }
        // Delaunay: no other point strictly inside the circumcircle.
        for (const auto &p : grid.Points())
            EXPECT_GE((p - centre).module(), ra * (1 - 1e-9));
    }
    // n points and 4 corners in a triangulated rectangle: 2(n + 4) - 2 - 4 triangles.
    EXPECT_EQ(count, 2 * (40 + 4) - 6);
}

namespace {

// A star-shaped contour around a centre: evenly spread angles, random radii.
Contour StarContour(std::mt19937 &rng, float cx, float cy, float rMin, float rMax, int n, bool grid)
{
    std::uniform_real_distribution<float> radius(rMin, rMax);
    std::uniform_real_distribution<float> phase(0, 1);
    const float start = phase(rng);
    Contour c;
    for (int i = 0; i < n; ++i) {
        // The angles grow steadily through one full turn, so the contour is counter-clockwise and
        // its sides do not cross, whatever the radii are.
        const double angle = 2 * std::numbers::pi * (i + start) / n;
        const float r = radius(rng);
        float x = cx + r * float(std::cos(angle)), y = cy + r * float(std::sin(angle));
        if (grid) {
            x = std::round(x);
            y = std::round(y);
        }
        c.push_back({x, y});
    }
    return c;
}

} // namespace

TEST(Triangulation, RandomPolygonsWithHolesKeepTheProperties)
{
    std::mt19937 rng(20261217);
    // The round number selects the variant: every third round uses whole coordinates and every odd
    // one a clockwise outer contour, so the two mix in all combinations.
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const bool grid = round % 3 == 0; // integer coordinates: many collinear and cocircular points
        std::uniform_int_distribution<int> count(3, 80);
        const int corners = count(rng);
        Contour outer = StarContour(rng, 0, 0, 600, 1000, corners, grid);
        if (round % 2)
            outer = Reversed(outer);

        // Holes inside the disk that the outer contour surely holds, on circles that do not overlap.
        const float inner = 600 * float(std::cos(std::numbers::pi / corners)) - 10;
        std::vector<Contour> holes;
        std::vector<std::array<float, 3>> discs;
        // Two neighbouring corners at the least radius 600 have a side at distance 600 * cos(pi /
        // corners) from the centre. With 3 corners that is 300, and the margin of 10 leaves 290
        // for the holes.
        std::uniform_real_distribution<float> pos(-inner, inner);
        std::uniform_int_distribution<int> holeCount(0, 6), holeSize(3, 12);
        const int wanted = holeCount(rng);
        // Places are tried at random, so a round may end with fewer holes than wanted when 50
        // attempts do not find room. The radii cycle through 40, 100 and 160.
        for (int attempt = 0; attempt < 50 && int(holes.size()) < wanted; ++attempt) {
            const float x = pos(rng), y = pos(rng), r = 40 + 60 * (attempt % 3);
            if (std::hypot(x, y) + r > inner)
                continue;
            bool free = true;
            // Rounding to whole coordinates moves a point by at most about 0.71, two points by
            // less than 1.42 together, so a gap of more than 2 keeps the holes apart.
            for (const auto &d : discs)
                free = free && std::hypot(x - d[0], y - d[1]) > r + d[2] + 2;
            if (!free)
                continue;
            discs.push_back({x, y, r});
            Contour hole = StarContour(rng, x, y, r / 2, r, holeSize(rng), grid);
            holes.push_back(attempt % 2 ? Reversed(hole) : hole);
        }
        ExpectSoundTriangulation(outer, holes, Triangulated(outer, holes));
        // Stops after the first bad round, whose number is in the trace, instead of flooding the
        // output.
        if (HasFailure())
            break;
    }
}

TEST(Triangulation, NearlyDegenerateRoomsSucceedSoundlyOrFailCleanly)
{
    // Long walls made of many nearly collinear points, with pillars close to the walls:
    // rounding decides many of the predicates. Whatever happens, nothing is thrown and a
    // success keeps every property.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    int succeeded = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int perWall = 5 + round % 40;
        Contour outer;
        const float corners[4][2] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
        for (int w = 0; w < 4; ++w) {
            const float *a = corners[w], *b = corners[(w + 1) % 4];
            for (int i = 0; i < perWall; ++i) {
                const float t = float(i) / perWall;
                // The first point of each wall stays exactly on the room's corner; only the points
                // between the corners are disturbed.
                const float jitter = i == 0 ? 0 : noise(rng);
                // The noise acts across the wall: on y for the horizontal walls, where both ends
                // have the same y, and on x for the vertical ones.
                outer.push_back({a[0] + t * (b[0] - a[0]) + (a[1] == b[1] ? 0 : jitter),
                                 a[1] + t * (b[1] - a[1]) + (a[1] == b[1] ? jitter : 0)});
            }
        }
        // The pillar stands 0.05 to 2.05 above the lower wall. Even the smallest gap exceeds the
        // noise of 0.01, so the contours come close but do not meet.
        const float gap = 0.05f + 0.5f * (round % 5);
        const std::vector<Contour> holes{Rect(100, gap, 400, 300), Rect(1000 + noise(rng), 1000, 1300, 1300 + noise(rng))};
        Outcome out;
        ASSERT_NO_THROW(out = Triangulated(outer, holes));
        if (out.ok) {
            ++succeeded;
            ExpectSoundTriangulation(outer, holes, out);
        } else {
            EXPECT_TRUE(out.triangles.empty());
            EXPECT_FALSE(out.error.isEmpty());
        }
        if (HasFailure())
            break;
    }
    // Clean failures are allowed above, so without this bound a triangulation that refused every
    // room would pass.
    EXPECT_GT(succeeded, rounds / 2);
    std::printf("nearly degenerate rooms: %d of %d triangulated\n", succeeded, rounds);
}

// Every point of a convex outline lies on the hull, next to the triangles of the enclosing
// rectangle's corners: none of those may reach the result. An outline of n points without
// inner points gives exactly n - 2 triangles on its own points, also a rectangle with points
// along its sides.
TEST(Triangulation, NoTriangleReachesTheEnclosingRectangle)
{
    for (int n = 3; n <= 40; n += 6) {
        Contour polygon;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            polygon.push_back({float(1000 * std::cos(a)), float(1000 * std::sin(a))});
        }
        const Outcome out = Triangulated(polygon);
        ASSERT_TRUE(out.ok) << n << ": " << out.error.toStdString();
        EXPECT_EQ(int(out.triangles.size()), n - 2) << n;
        for (const Triangle &t : out.triangles)
            for (int k = 0; k < 3; ++k) {
                // Index n is the closing repeat and must not be used either, so the valid range
                // ends at n - 1.
                EXPECT_GE(t.Index[k], 0) << n;
                EXPECT_LT(t.Index[k], n) << n;
            }
    }
    // Each loop stops one step short of the next corner, which the following loop adds. For k = 1
    // the side is 2 and the outline has 8 points, hence 6 triangles.
    for (int k = 1; k <= 6; ++k) {
        Contour rect;
        const float side = float(k + 1);
        for (int i = 0; i <= k; ++i) rect.push_back({float(i), 0});
        for (int i = 0; i <= k; ++i) rect.push_back({side, float(i)});
        for (int i = 0; i <= k; ++i) rect.push_back({side - float(i), side});
        for (int i = 0; i <= k; ++i) rect.push_back({0, side - float(i)});
        const Outcome out = Triangulated(rect);
        ExpectSoundTriangulation(rect, {}, out);
        EXPECT_EQ(int(out.triangles.size()), int(rect.size()) - 2) << k;
    }
}

namespace {

// The curve by its rule, one level at a time: the quadrant's digit is (3 * rx) ^ ry, and the
// lower quadrants turn the coordinates below them.
std::uint32_t HilbertByLevels(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t d = 0;
    // One pass per bit from 2^15 down to 1, so 16 levels for 16-bit coordinates. Cell (1, 0) shows
    // the turning: the 15 upper levels each swap it, it reaches the last one as (0, 1), and its
    // index is 1.
    for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        // A quadrant holds s * s cells. The digits run 0 for lower left, 1 for upper left, 2 for
        // upper right and 3 for lower right. The largest term, 3 * 2^30, still fits 32 bits.
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                // The lower right quadrant is mirrored in both coordinates before the swap, so
                // that the curve enters it next to where it left the upper right one.
                x = s - 1 - (x & (s - 1));
                y = s - 1 - (y & (s - 1));
            }
            std::swap(x, y);
        }
        x &= s - 1;
        y &= s - 1;
    }
    return d;
}

} // namespace

// The insertion order of the mesh generator: the table-driven index must be the curve itself,
// or the triangles of rooms with cocircular points would change.
TEST(HilbertCurve, TableFollowsTheCurveByLevels)
{
    std::mt19937 rng(3);
    // The corners of the grid and the cells beside its middle, where the highest bit changes, are
    // listed by hand because random cells would hardly hit them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells{{0, 0}, {65535, 0}, {0, 65535}, {65535, 65535},
                                                                {32767, 32768}, {32768, 32767}, {4660, 43981}};
    for (int i = 0; i < 200000; ++i)
        cells.emplace_back(rng() & 0xFFFF, rng() & 0xFFFF);
    for (const auto &[x, y] : cells)
        ASSERT_EQ(Triangulate::HilbertIndex(x, y), HilbertByLevels(x, y)) << x << ", " << y;

    // The first 4^8 positions fill the 256 x 256 cells at the origin, each once, and every
    // step of the curve goes to a neighbouring cell.
    std::vector<std::pair<int, int>> at(65536, {-1, -1});
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const std::uint32_t d = Triangulate::HilbertIndex(std::uint32_t(x), std::uint32_t(y));
            // Checked before d is used as an index into the table.
            ASSERT_LT(d, 65536u);
            // The 65536 cells go into 65536 places, so if no place is taken twice none stays
            // empty, and the loop below compares real cells only.
            ASSERT_EQ(at[d].first, -1) << "two cells at position " << d;
            at[d] = {x, y};
        }
    for (size_t d = 1; d < at.size(); ++d)
        ASSERT_EQ(std::abs(at[d].first - at[d - 1].first) + std::abs(at[d].second - at[d - 1].second), 1) << d;
}

namespace {

// A room of the size of `units`: niches along the front wall, a bay window (an arc of 24
// points) per unit along the back, square and round columns inside: many collinear and
// cocircular points, where the order of insertion decides the diagonals.
Shape RoomWithBaysAndColumns(int units)
{
    const float width = 3000.0f * units, depth = 3000.0f * std::max(1.0f, std::sqrt(float(units)));
    Shape room{"room with bays and columns", {{0, 0}}, {}};
    const float step = width / (4 * units);
    for (int i = 0; i < 4 * units; ++i)
        for (const auto &[dx, y] : {std::pair{0.3f, 0.0f}, {0.3f, -150.0f}, {0.7f, -150.0f}, {0.7f, 0.0f}})
            room.outer.push_back({i * step + dx * step, y});
    room.outer.push_back({width, 0});
    const float bay = width / units;
    for (int k = units - 1; k >= 0; --k) {
        const float cx = (k + 0.5f) * bay, r = 0.3f * bay;
        room.outer.push_back({cx + 0.45f * bay, depth});
        for (int i = 0; i < 24; ++i) {
            const double angle = std::numbers::pi * i / 23;
            room.outer.push_back({float(cx + r * std::cos(angle)), float(depth + r * std::sin(angle))});
        }
    }
    room.outer.push_back({0, depth});
    const int columns = 5 * units, perRow = int(std::ceil(std::sqrt(columns * width / depth)));
    const float cellW = width / perRow, cellH = depth / float((columns + perRow - 1) / perRow);
    const float radius = 0.2f * std::min(cellW, cellH);
    for (int k = 0; k < columns; ++k) {
        const float cx = (k % perRow + 0.5f) * cellW, cy = (k / perRow + 0.5f) * cellH;
        Contour column;
        for (int i = 0; k % 5 == 0 && i < 24; ++i)
            column.push_back({float(cx + radius * std::cos(std::numbers::pi * i / 12)), float(cy + radius * std::sin(std::numbers::pi * i / 12))});
        if (column.empty())
            column = Rect(cx - radius, cy - radius, cx + radius, cy + radius);
        room.holes.push_back(column);
    }
    return room;
}

// FNV-1a over the outcomes: success, then every triangle's indices in output order.
std::uint64_t OutcomeHash(const std::vector<Shape> &shapes)
{
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            h ^= (v >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (const Shape &s : shapes) {
        const Outcome out = Triangulated(s.outer, s.holes);
        add(out.ok ? 1 : 0);
        add(std::uint32_t(out.triangles.size()));
        for (const Triangle &t : out.triangles)
            for (std::int32_t i : t.Index)
                add(std::uint32_t(i));
    }
    return h;
}

} // namespace

// The triangles, their corners and their order as the generator gave them when these were
// recorded: a faster insertion, walk or boundary recovery must not change one diagonal, even
// among cocircular and collinear points.
TEST(Triangulation, ResultsAreTheRecordedOnes)
{
    std::vector<Shape> rooms;
    for (int units : {1, 3, 12, 40})
        rooms.push_back(RoomWithBaysAndColumns(units));
    std::vector<Shape> random;
    std::mt19937 rng(73);
    for (int round = 0; round < 300; ++round) {
        const bool grid = round % 3 == 0;
        Shape s{"star", StarContour(rng, 0, 0, 300, 1000, 8 + int(rng() % 120), grid), {}};
        if (round % 2)
            s.outer = Reversed(s.outer);
        for (int k = 0; k < int(rng() % 4); ++k)
            s.holes.push_back(StarContour(rng, -150 + 150.0f * k, 0, 30, 60, 3 + int(rng() % 10), grid));
        random.push_back(s);
    }
    const struct {
        const char *what;
        std::vector<Shape> shapes;
        std::uint64_t hash;
    } groups[] = {{"the family of shapes", Shapes(), 8191434635558777458ull},
                {"rooms with bays and columns", rooms, 12289328079950703244ull},
                {"random stars with holes", random, 15519669165979873629ull}};
    for (const auto &g : groups)
        EXPECT_EQ(OutcomeHash(g.shapes), g.hash) << g.what;
}

// A hole touching the inside of a wall splits that wall at its point, found among the points
// ordered by x: at negative x, at x on both sides of 0 and at -0 as well.
TEST(Triangulation, AHoleTouchingAWallSplitsItAtAnyX)
{
    const struct {
        const char *what;
        Contour outer, hole;
    } cases[] = {
        {"negative x", Rect(-10, -10, -1, -1), {{-5, -10}, {-4, -7}, {-6, -7}}},
        {"x on both sides of 0", Rect(-5, 0, 5, 10), {{0, 0}, {1, 3}, {-1, 3}}},
        {"a wall at x -0", {{-0.0f, -5}, {0, -2}, {0, 5}, {-8, 5}, {-8, -5}}, {{0, 0}, {-3, 1}, {-3, -1}}},
        {"a vertical wall at negative x", Rect(-9, -20, -2, -3), {{-2, -10}, {-5, -9}, {-5, -11}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSoundTriangulation(c.outer, {c.hole}, Triangulated(c.outer, {c.hole}));
    }
}
