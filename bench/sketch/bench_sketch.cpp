// Mouse-move queries of the sketcher over a sketch of 1,000 curves, and ear clipping of a
// 1,000-vertex contour. The "allocations" counter must stay 0 for the mouse-move queries.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "sketch/ArcData.h"
#include "sketch/BezierCurveData.h"
#include "sketch/EllipseData.h"
#include "sketch/SketchTriangulation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Counts calls to the replaced operator new below, across the whole process. The benchmarks read
// it before and after their timing loops and report the difference. It is atomic so that
// allocations on other threads neither race nor get lost.
std::atomic<long> allocationCount{0};
}

// Replaces the global allocator for the program. The default array and nothrow forms forward here,
// so they are counted too; over-aligned allocations have their own overloads and are not.
void *operator new(std::size_t size)
{
    ++allocationCount;
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms must be replaced along with new, because memory from malloc has to go back
// through free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int CurveCount = 1000;

// A 40 × 25 grid of cells, 10 units apart, each holding one curve: curved and straight Bezier
// curves, arcs and ellipses in turn.
struct Sketch {
    std::vector<std::unique_ptr<TCurveData>> curves;
    // Non-owning pointers to the Bezier curves held in curves, valid as long as that vector keeps
    // them.
    std::vector<TBezierCurveData *> beziers;

    Sketch()
    {
        for (int i = 0; i < CurveCount; ++i) {
            // Cells fill row by row: i = 57 gives column 17, row 1, so its origin is (170, 10).
            const TSketchVector origin(10.0 * (i % 40), 10.0 * (i / 40));
            // Each kind gets 250 curves. As 40 is a multiple of 4, a grid column holds a single
            // kind.
            switch (i % 4) {
            case 0: {
                auto curve = std::make_unique<TBezierCurveData>(origin, origin + TSketchVector(8, 0));
                curve->SetControlPoints(origin, origin + TSketchVector(1, 6), origin + TSketchVector(7, -4), origin + TSketchVector(8, 1));
                // The raw pointer is taken before the move empties the unique_ptr; the curve
                // itself stays where it is on the heap.
                beziers.push_back(curve.get());
                curves.push_back(std::move(curve));
                break;
            }
            case 1: {
                auto curve = std::make_unique<TBezierCurveData>(origin, origin + TSketchVector(7, 5));
                beziers.push_back(curve.get());
                curves.push_back(std::move(curve));
                break;
            }
            case 2: {
                auto arc = std::make_unique<TArcData>(origin, origin + TSketchVector(8, 0));
                arc->SetThroughPoint(origin + TSketchVector(4, 3));
                curves.push_back(std::move(arc));
                break;
            }
            default:
                curves.push_back(std::make_unique<TEllipseData>(origin + TSketchVector(4, 4), 4, 2, TSketchAngle(0.3, 1)));
            }
        }
    }
};

const Sketch &TheSketch()
{
    // Built on the first call, with many allocations. Benchmarks therefore fetch the sketch before
    // they read allocationCount.
    static const Sketch sketch;
    return sketch;
}

// The sketch's hit test: the curve nearest to the cursor within the pick distance.
const TCurveData *HitTest(const Sketch &sketch, const TSketchVector &cursor, int parts, double pickDistance)
{
    const TCurveData *hit = nullptr;
    // Starting from the pick distance makes the limit exclusive: a curve exactly that far away is
    // no hit. Among equal distances the earlier curve wins.
    double best = pickDistance;
    for (const auto &curve : sketch.curves) {
        const double d = curve->DistanceToCurve(cursor, parts, nullptr, nullptr);
        // A negative distance never counts as a hit.
        if (d >= 0.0 && d < best) {
            best = d;
            hit = curve.get();
        }
    }
    return hit;
}

void BM_HitTest1000Curves(benchmark::State &state)
{
    const Sketch &sketch = TheSketch();
    const int parts = int(state.range(0));
    double x = 0.0;
    const long before = allocationCount;
    for (auto _ : state) {
        // The cursor sweeps the grid's full width of 400 and wraps around. With y = 0.37 * x it
        // stays below 148, inside the grid's height of 250.
        x = std::fmod(x + 3.7, 400.0);
        benchmark::DoNotOptimize(HitTest(sketch, {x, 0.37 * x}, parts, 0.5));
    }
    // The total over all iterations, not an average, so even a single allocation shows.
    state.counters["allocations"] = double(allocationCount - before);
}
BENCHMARK(BM_HitTest1000Curves)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MaxDistance1000Curves(benchmark::State &state)
{
    const Sketch &sketch = TheSketch();
    const long before = allocationCount;
    for (auto _ : state) {
        double sum = 0.0;
        // The fixed point (123, 45) lies in column 12, row 4, the cell of curve 172, a curved
        // Bezier.
        for (const auto &curve : sketch.curves)
            sum += curve->MaxDistanceToCurve({123, 45}, 16);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations"] = double(allocationCount - before);
}
BENCHMARK(BM_MaxDistance1000Curves)->Unit(benchmark::kMicrosecond);

// The add-node tool asks one curve for the parameter nearest to the cursor.
void BM_NearestParameterOneCurve(benchmark::State &state)
{
    const TBezierCurveData &curve = *TheSketch().beziers.front();
    double x = 0.0;
    const long before = allocationCount;
    for (auto _ : state) {
        // The first Bezier starts at the origin and spans 8 units in x, so the cursor runs along
        // its length.
        x = std::fmod(x + 0.37, 8.0);
        benchmark::DoNotOptimize(curve.NearestParameter({x, 1.0}));
    }
    state.counters["allocations"] = double(allocationCount - before);
}
BENCHMARK(BM_NearestParameterOneCurve)->Unit(benchmark::kMicrosecond);

void BM_NearestParameterAllBeziers(benchmark::State &state)
{
    const Sketch &sketch = TheSketch();
    const long before = allocationCount;
    for (auto _ : state) {
        double sum = 0.0;
        for (const TBezierCurveData *curve : sketch.beziers)
            sum += curve->NearestParameter({123, 45});
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations"] = double(allocationCount - before);
    state.counters["curves"] = double(sketch.beziers.size());
}
BENCHMARK(BM_NearestParameterAllBeziers)->Unit(benchmark::kMillisecond);

// A clockwise star of 1,000 vertices, alternating between two radii.
void FillStar(TRIANG2::Polygon2 &contour, int count)
{
    for (int i = 0; i < count; ++i) {
        // The negative sign makes the order clockwise with y pointing up. An even count keeps the
        // radii alternating where the last vertex meets the first.
        const double angle = -2.0 * SketchPi * i / count;
        const double radius = i % 2 ? 800.0 : 1000.0;
        contour.AddVertex({float(radius * std::cos(angle)), float(radius * std::sin(angle))});
    }
}

void BM_ClipEars1000Vertices(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration clips a newly filled contour, and the filling is not timed.
        state.PauseTiming();
        TRIANG2::Polygon2 contour;
        FillStar(contour, 1000);
        TRIANG2::Polygon2 triangles;
        state.ResumeTiming();
        const bool ok = TRIANG2::ClipEars(contour, triangles);
        // A simple polygon of n vertices splits into n - 2 triangles: 998 here, at three vertices
        // each, 2994 in all.
        if (!ok || triangles.GetCount() != 3 * 998)
            state.SkipWithError("ear clipping failed");
        // Emptied while the clock is stopped, since the destructors run at the end of the body,
        // after timing has resumed.
        state.PauseTiming();
        contour.Clear();
        triangles.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClipEars1000Vertices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over ends the program with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A mouse move's queries allocate nothing.
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        // These must match the registered names, including the "/8" style suffix that Arg adds. A
        // query without a positive time prints no goal.
        for (const char *query : {"BM_HitTest1000Curves/8", "BM_HitTest1000Curves/16", "BM_HitTest1000Curves/32",
                                  "BM_MaxDistance1000Curves", "BM_NearestParameterOneCurve", "BM_NearestParameterAllBeziers"})
            if (times.Time(query) > 0)
                PrintGoal(std::string(query) + " allocations", times.Counter(query, "allocations"), TGoalRelation::AtMost, 0);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
