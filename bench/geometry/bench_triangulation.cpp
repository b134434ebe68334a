// Triangulating room-like outlines with holes: our mesh generator beside CGAL's constrained
// Delaunay triangulation on the same input in the same run: CGAL's bulk insertion (the
// reference) and its point-by-point insertion. Prints the time ratios per size beside the goals
// and checks that both cover the same area.
#include "Goal.h"
#include "InTurns.h"

#include "geometry/Triangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Contour = std::vector<FPOINT>;

// Builds synthetic rooms of growing size, triangulates each with MWTriangulation and with CGAL,
// and compares first the areas and then the times. A room is one outer contour plus hole contours,
// each an open list of points whose last point joins the first. main runs the area check on all
// four sizes before any timing, and its outcome alone decides the exit code. The benchmarks then
// build the same rooms again from their argument, and RatioReporter gathers their times by name
// and divides them once everything has run.
struct Room {
    Contour outer;
    std::vector<Contour> holes;
};

// A room of about n points: niches along the front wall, bay windows (arcs of 24 points)
// along the back wall, and square and round columns inside, all growing with n.
Room MakeRoom(int n)
{
    // A unit adds 81 points (16 for niches, 25 for the bay, 40 for columns) and the corners add 3,
    // so the real count only comes near n: 100 gives 1 unit and 84 points, 1000 gives 12 units and
    // 975 points.
    const int units = std::max(1, n / 80); // each: 4 niches, 1 bay, 4 square and 1 round column
    const int arcPoints = 24;
    const float width = 3000.0f * units, depth = 3000.0f * std::max(1.0f, std::sqrt(float(units)));
    Room room;

    const int niches = 4 * units;
    const float nicheStep = width / niches;
    room.outer.push_back({0, 0});
    for (int i = 0; i < niches; ++i) {
        // With a step of 750 the first niche runs from x = 225 to 525 and goes out to y = -150,
        // outside the wall line y = 0. The gaps left on both sides keep neighbouring niches from
        // sharing points.
        const float x = i * nicheStep;
        room.outer.push_back({x + nicheStep * 0.3f, 0});
        room.outer.push_back({x + nicheStep * 0.3f, -150});
        room.outer.push_back({x + nicheStep * 0.7f, -150});
        room.outer.push_back({x + nicheStep * 0.7f, 0});
    }
    room.outer.push_back({width, 0});
    const float bayStep = width / units;
    // The bays are taken from right to left because the outline has just come along the front wall
    // from left to right; this order keeps it counterclockwise and free of crossings.
    for (int k = units - 1; k >= 0; --k) {
        const float cx = (k + 0.5f) * bayStep, r = 0.3f * bayStep;
        room.outer.push_back({cx + 0.45f * bayStep, depth});
        for (int i = 0; i < arcPoints; ++i) {
            // Dividing by arcPoints - 1 puts a point on both ends of the half circle. For one unit
            // cx is 1500 and r is 900, so the arc leaves the wall at x = 2400, bulges beyond y =
            // depth and returns at x = 600.
            const double angle = std::numbers::pi * i / (arcPoints - 1);
            room.outer.push_back({float(cx + r * std::cos(angle)), float(depth + r * std::sin(angle))});
        }
    }
    room.outer.push_back({0, depth});

    const int columns = 5 * units;
    // Chooses a grid with nearly square cells and rounds up so that every column gets a cell. One
    // unit has 5 columns in a 3000 by 3000 room: 3 per row, 2 rows, cells of 1000 by 1500 and a
    // radius of 200.
    const int perRow = int(std::ceil(std::sqrt(columns * width / depth)));
    const int rows = (columns + perRow - 1) / perRow;
    const float cellW = width / perRow, cellH = depth / rows;
    // A column reaches 0.2 of the smaller cell side from its cell's centre, so neighbouring holes
    // stay at least 0.6 of that side apart and never touch.
    const float radius = 0.2f * std::min(cellW, cellH);
    for (int k = 0; k < columns; ++k) {
        const float cx = (k % perRow + 0.5f) * cellW, cy = (k / perRow + 0.5f) * cellH;
        Contour column;
        if (k % 5 == 0)
            for (int i = 0; i < arcPoints; ++i) {
                // Here the divisor is arcPoints itself: the circle closes from the last point to
                // the first, and a point at the full turn would duplicate the one at angle 0.
                const double angle = 2 * std::numbers::pi * i / arcPoints;
                column.push_back({float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle))});
            }
        else
            column = {{cx - radius, cy - radius}, {cx + radius, cy - radius}, {cx + radius, cy + radius},
                      {cx - radius, cy + radius}};
        room.holes.push_back(column);
    }
    return room;
}

int PointCount(const Room &room)
{
    int n = int(room.outer.size());
    for (const Contour &h : room.holes)
        n += int(h.size());
    return n;
}

// Sums signed areas, so a triangle wound clockwise subtracts and an overlap counts twice; either
// shows up as a difference from CGAL's area. The result of Triangulate goes out through ok, and
// the sum is returned even when it is false, so the caller has to look at ok first.
double OurArea(const Room &room, bool &ok)
{
    MWTriangulation tr;
    tr.SetContour(room.outer);
    for (const Contour &h : room.holes)
        tr.AddHole(h);
    ok = tr.Triangulate();
    std::vector<FPOINT> points;
    std::vector<Triangle> triangles;
    tr.GetPoints(points);
    tr.GetTriangles(triangles);
    double area = 0;
    for (const Triangle &t : triangles) {
        const FPOINT &a = points[t.Index[0]], &b = points[t.Index[1]], &c = points[t.Index[2]];
        // Half the cross product of two edges. The coordinates are widened to double before
        // subtracting, since float products of large rooms would lose more than the comparison
        // tolerates.
        area += ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    }
    return area;
}

// CGAL: constrained Delaunay triangulation of the contours, then the faces inside are
// marked by their nesting depth (odd = inside), as in CGAL's polygon triangulation example.
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// A nesting of -1 means not visited yet, 0 is outside the outline, 1 is the room's floor and 2 is
// the inside of a column. In C++ -1 % 2 is -1, so an unvisited face does not count as inside.
struct FaceInfo {
    int nesting = -1;
    bool inside() const { return nesting % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

// Floods one region: gives index to each face reachable from start without crossing a constrained
// edge. Constrained edges leading to unvisited faces are collected in border, from which the other
// overload starts the next regions.
void MarkDomains(CDT &cdt, CDT::Face_handle start, int index, std::deque<CDT::Edge> &border)
{
    if (start->info().nesting != -1)
        return;
    std::deque<CDT::Face_handle> queue{start};
    while (!queue.empty()) {
        CDT::Face_handle fh = queue.front();
        queue.pop_front();
        // A face can be queued by several neighbours before its turn comes, so it is tested again
        // here.
        if (fh->info().nesting != -1)
            continue;
        fh->info().nesting = index;
        for (int i = 0; i < 3; ++i) {
            const CDT::Edge e(fh, i);
            CDT::Face_handle n = fh->neighbor(i);
            if (n->info().nesting == -1)
                (cdt.is_constrained(e) ? border.push_back(e) : queue.push_back(n));
        }
    }
}

// Works inwards from the infinite face, which is outside by definition. Crossing the outline gives
// 0 + 1 = 1, and crossing a column's contour from there gives 2, which inside() rejects.
void MarkDomains(CDT &cdt)
{
    for (CDT::Face_handle f : cdt.all_face_handles())
        f->info().nesting = -1;
    std::deque<CDT::Edge> border;
    MarkDomains(cdt, cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        const CDT::Edge e = border.front();
        border.pop_front();
        // The edge was stored with the face already marked, so its neighbour lies across the
        // constraint, one level deeper. Another edge of the same contour may have flooded that
        // region already, hence the test that follows.
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1)
            MarkDomains(cdt, n, e.first->info().nesting + 1, border);
    }
}

// CGAL as its manual advises: all points and constraints at once, which sorts spatially.
void CgalTriangulateBulk(const Room &room, CDT &cdt)
{
    std::vector<K::Point_2> pts;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    pts.reserve(std::size_t(PointCount(room)));
    edges.reserve(std::size_t(PointCount(room)));
    auto add = [&](const Contour &c) {
        const std::size_t first = pts.size();
        for (std::size_t i = 0; i < c.size(); ++i) {
            pts.emplace_back(c[i].x, c[i].y);
            // The remainder closes the contour, and first shifts the indices to this contour's
            // part of the shared point list. A square whose points start at 68 gives (68,69),
            // (69,70), (70,71), (71,68).
            edges.emplace_back(first + i, first + (i + 1) % c.size());
        }
    };
    add(room.outer);
    for (const Contour &h : room.holes)
        add(h);
    cdt.insert_constraints(pts.begin(), pts.end(), edges.begin(), edges.end());
    MarkDomains(cdt);
}

// CGAL fed point by point along the contours: its slowest way, kept for reference.
void CgalTriangulate(const Room &room, CDT &cdt)
{
    auto insert = [&](const Contour &c) {
        std::vector<K::Point_2> pts;
        pts.reserve(c.size());
        for (const FPOINT &p : c)
            pts.emplace_back(p.x, p.y);
        // The last argument closes the contour by adding the constraint from the last point back
        // to the first.
        cdt.insert_constraint(pts.begin(), pts.end(), true);
    };
    insert(room.outer);
    for (const Contour &h : room.holes)
        insert(h);
    MarkDomains(cdt);
}

// Uses the bulk insertion only. CGAL keeps its finite faces counterclockwise, so each area added
// is positive.
double CgalArea(const Room &room)
{
    CDT cdt;
    CgalTriangulateBulk(room, cdt);
    double area = 0;
    for (CDT::Face_handle f : cdt.finite_face_handles())
        if (f->info().inside())
            area += CGAL::to_double(cdt.triangle(f).area());
    return area;
}

// The room is made outside the loop; each pass pays for a new triangulator, handing over the
// contours, the meshing and fetching the triangles. CGAL's two benchmarks likewise include marking
// the faces, so each side is timed up to knowing which triangles belong to the room.
void BM_MWTriangulation(benchmark::State &state)
{
    const Room room = MakeRoom(int(state.range(0)));
    for (auto _ : state) {
        MWTriangulation tr;
        tr.SetContour(room.outer);
        for (const Contour &h : room.holes)
            tr.AddHole(h);
        const bool ok = tr.Triangulate();
        benchmark::DoNotOptimize(ok);
        std::vector<Triangle> triangles;
        tr.GetTriangles(triangles);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["points"] = PointCount(room);
}

void BM_CgalConstrainedDelaunay(benchmark::State &state)
{
    const Room room = MakeRoom(int(state.range(0)));
    for (auto _ : state) {
        CDT cdt;
        CgalTriangulate(room, cdt);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.counters["points"] = PointCount(room);
}

void BM_CgalBulkInsertion(benchmark::State &state)
{
    const Room room = MakeRoom(int(state.range(0)));
    for (auto _ : state) {
        CDT cdt;
        CgalTriangulateBulk(room, cdt);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.counters["points"] = PointCount(room);
}

// The argument becomes part of the benchmark's name, as in BM_MWTriangulation/1000, and
// RatioReporter finds the times by exactly these names. All three use the same time unit, so their
// ratios need no conversion.
BENCHMARK(BM_MWTriangulation)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CgalBulkInsertion)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CgalConstrainedDelaunay)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Collects the times of both sides to print their ratio per size at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median")
                    continue;
                // Cutting the suffix files the median under the plain name, where it replaces the
                // time of a single run stored earlier.
                name.resize(name.size() - std::string("_median").size());
            }
            FTimes[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nmedians of the repetitions, run in turns\n");
        std::printf("size    ours/CGAL bulk  ours/CGAL point by point\n");
        // A size without both our time and the bulk time, as after a benchmark filter, gets no
        // row; the point by point column is optional.
        for (const char *size : {"100", "1000", "10000", "100000"}) {
            const auto ours = FTimes.find(std::string("BM_MWTriangulation/") + size);
            const auto bulk = FTimes.find(std::string("BM_CgalBulkInsertion/") + size);
            const auto single = FTimes.find(std::string("BM_CgalConstrainedDelaunay/") + size);
            if (ours == FTimes.end() || bulk == FTimes.end())
                continue;
            std::printf("%-7s %-15.2f", size, ours->second / bulk->second);
            if (single != FTimes.end())
                std::printf(" %.2f", ours->second / single->second);
            std::printf("\n");
        }
        // Goals: within 0.8 of CGAL's bulk insertion at 1,000 points, within 1.5 at 100,000 (a
        // size that did not run misses its goal).
        std::printf("\n");
        for (const auto &[size, bound] : {std::pair{"1000", 0.8}, std::pair{"100000", 1.5}}) {
            const double ours = Time(std::string("BM_MWTriangulation/") + size), bulk = Time(std::string("BM_CgalBulkInsertion/") + size);
            PrintGoal(std::string("triangulation of ") + size + " points / CGAL's bulk insertion",
                      ours > 0 && bulk > 0 ? ours / bulk : std::nan(""), TGoalRelation::AtMost, bound);
        }
    }

private:
    // Returns 0 for a name that did not run; Finalize turns that into NaN instead of dividing by
    // it.
    double Time(const std::string &name) const
    {
        const auto found = FTimes.find(name);
        return found == FTimes.end() ? 0 : found->second;
    }
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char **argv)
{
    // Both must cover the same area: checked once per size before timing.
    int failures = 0;
    std::printf("size    points  our area          CGAL area         relative difference\n");
    for (int n : {100, 1000, 10000, 100000}) {
        const Room room = MakeRoom(n);
        bool ok = false;
        const double ours = OurArea(room, ok);
        const double cgal = CgalArea(room);
        // The difference is relative because areas grow from about 9 million at the smallest size
        // to hundreds of billions at the largest. A mesh wound the wrong way round would give
        // about 2 here.
        const double diff = std::fabs(ours - cgal) / std::fabs(cgal);
        const bool same = ok && diff <= 1e-6;
        failures += same ? 0 : 1;
        std::printf("%-7d %-7d %-17.6f %-17.6f %.2e %s\n", n, PointCount(room), ours, cgal, diff,
                    same ? "ok" : (ok ? "AREA DIFFERS" : "TRIANGULATION FAILED"));
    }
    std::printf("\n");

    RatioReporter reporter;
    RunInTurns(argc, argv, reporter, 9);
    // A failed area check does not stop the timing; it only makes the program return 1 at the end.
    return failures == 0 ? 0 : 1;
}
