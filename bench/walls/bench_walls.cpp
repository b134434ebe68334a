// Room detection on a grid of rooms beside a CGAL arrangement of the same visible wall parts
// (counting its bounded faces), and the joints of many walls. Prints each time beside its goal.
#include "walls/WallList.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include "../include/Goal.h"
#include "TimesReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;

WallServices gServices;

// A g x g grid of 3 x 3 m rooms, every cell side one centred wall: 2 g (g + 1) walls.
std::unique_ptr<CWallList> MakeGrid(int g)
{
    auto list = std::make_unique<CWallList>(&gServices, 0.24f, 2.8f, false, 0);
    list->newWallSide = 0;
    list->newWallsOnAllLevels = false;
    // One index pair serves both directions: (r, c) adds a wall along x at y = 3 r and, with the
    // coordinates swapped, one along y at x = 3 r. For g = 15 that is 16 * 15 = 240 passes and 480
    // walls.
    for (int r = 0; r <= g; ++r)
        for (int c = 0; c < g; ++c) {
            list->AddWallSegment({3.0f * c, 3.0f * r}, {3.0f * (c + 1), 3.0f * r});
            list->AddWallSegment({3.0f * r, 3.0f * c}, {3.0f * r, 3.0f * (c + 1)});
        }
    // Joined here, so that neither benchmark on the grid times the joining.
    list->UpdateWallJoinsAll();
    return list;
}

std::vector<Traits::X_monotone_curve_2> VisibleSegments(const CWallList &list)
{
    std::vector<Traits::X_monotone_curve_2> segments;
    for (int i = 0; i < list.GetWallCount(); ++i)
        for (int e = 0; e < 4; ++e) {
            std::vector<SLine> parts;
            list.GetEdgeSegments(i, e, parts);
            for (const SLine &s : parts) {
                const Kernel::Point_2 a(s.x1, s.y1), b(s.x2, s.y2);
                // CGAL's segment traits do not accept a segment of zero length, so parts whose
                // ends coincide are dropped.
                if (a != b) segments.emplace_back(a, b);
            }
        }
    return segments;
}

std::size_t BoundedFaces(const std::vector<Traits::X_monotone_curve_2> &segments)
{
    Arrangement arrangement;
    // The insertion splits the segments wherever they meet, which is what closes the faces counted
    // below; any enclosed region counts, however narrow.
    CGAL::insert(arrangement, segments.begin(), segments.end());
    std::size_t bounded = 0;
    for (auto f = arrangement.faces_begin(); f != arrangement.faces_end(); ++f)
        if (!f->is_unbounded()) ++bounded;
    return bounded;
}

void BM_RebuildRooms(benchmark::State &state)
{
    const auto list = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        list->RebuildRooms();
        benchmark::DoNotOptimize(list->rooms.size());
    }
    state.counters["walls"] = list->GetWallCount();
    state.counters["rooms"] = double(list->rooms.size());
}

void BM_CgalArrangement(benchmark::State &state)
{
    const auto list = MakeGrid(int(state.range(0)));
    // Collected before the timed loop, so the time covers only building, counting and destroying
    // the arrangement.
    const auto segments = VisibleSegments(*list);
    std::size_t faces = 0;
    for (auto _ : state) {
        faces = BoundedFaces(segments);
        benchmark::DoNotOptimize(faces);
    }
    state.counters["bounded faces"] = double(faces);
}

// 200 walls on two storeys: 100 pairs of crossing walls, each repeated on storey 2.
void BM_JoinWalls(benchmark::State &state)
{
    CWallList list(&gServices, 0.24f, 2.8f, false, 0);
    list.newWallSide = 1;
    list.levelCount = 2;
    list.newWallsOnAllLevels = true;
    // Each pass draws an L whose walls meet at (x + 3, y); the 4 m pitch leaves 1 m between the
    // lines of neighbouring Ls. The 100 walls drawn become 200 over the two storeys.
    for (int k = 0; k < 50; ++k) {
        const float x = 4.0f * float(k % 10), y = 4.0f * float(k / 10);
        list.AddWallSegment({x, y}, {x + 3, y});
        list.AddWallSegment({x + 3, y}, {x + 3, y + 3});
    }
    for (auto _ : state) {
        list.UpdateWallRects();
        list.JoinWalls();
        list.UpdateWallJoins();
    }
    state.counters["walls"] = list.GetWallCount();
}

constexpr int Grid = 15;  // 480 walls, 225 rooms
// TimesReporter keeps each time in the benchmark's own unit, so these must stay in milliseconds to
// match the goals of 16 and 8 ms.
BENCHMARK(BM_RebuildRooms)->Arg(Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalArrangement)->Arg(Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinWalls)->Unit(benchmark::kMillisecond);

void PrintGoals(TimesReporter::Times &times)
{
    // The argument is part of the reported name, as in BM_RebuildRooms/15. Looking up a name that
    // did not run inserts 0; the tests for > 0 then skip its goal and keep the ratio from dividing
    // by zero.
    const std::string g = std::to_string(Grid);
    const double rooms = times["BM_RebuildRooms/" + g], cgal = times["BM_CgalArrangement/" + g];
    const double joins = times["BM_JoinWalls"];
    if (rooms > 0) PrintGoal("RebuildRooms", rooms, TGoalRelation::Below, 16, " ms");
    if (rooms > 0 && cgal > 0) PrintGoal("RebuildRooms / CGAL arrangement", rooms / cgal, TGoalRelation::AtMost, 1);
    if (joins > 0) PrintGoal("JoinWalls + joins", joins, TGoalRelation::Below, 8, " ms");
}
}

int main(int argc, char **argv)
{
    // This count is made on a list of its own and printed before the benchmarks, whichever of them
    // the command line selects.
    const auto list = MakeGrid(Grid);
    list->RebuildRooms();
    std::printf("grid %dx%d: %d walls, %zu rooms found, %zu bounded faces in the arrangement\n\n", Grid, Grid,
                list->GetWallCount(), list->rooms.size(), BoundedFaces(VisibleSegments(*list)));
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(PrintGoals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
