// Dragging a node of a 2,000-node sketch with 200 curves, every snap on: the cursor's snap, the
// hit tests, the drag step and the whole overlay painted into a 1920 × 1080 picture, against
// the 16 ms of one frame. And contours with holes flattened, merged and triangulated into the
// mesh of an extruded object.
#include "Goal.h"
#include "TimeKeeper.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchConversion.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"
#include "sketcher/SketchTools.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {

// 200 curved Bezier curves on 400 nodes and 1,600 lone nodes over a 1920 × 1080 control.
void Fill(TSketch &sketch)
{
    TSketchGraph *graph = sketch.MainGraph();
    // The curves stand in ten rows of twenty: i = 199 starts at (40 + 90 * 19, 40 + 100 * 9) =
    // (1750, 940) and ends at (1820, 970), still inside the picture.
    for (int i = 0; i < 200; ++i) {
        const TSketchVector a(40.0 + 90.0 * (i % 20), 40.0 + 100.0 * (i / 20));
        const TSketchVector b = a + TSketchVector(70, 30);
        auto *na = new TSketchNode(&sketch, a), *nb = new TSketchNode(&sketch, b);
        TBezierCurveData data(a, b);
        data.SetControlPoints(a, a + TSketchVector(20, -30), b + TSketchVector(-20, 40), b);
        auto *c = new TSketchBezierCurve(&sketch, na, nb, data);
        // Both end nodes list the curve; BM_NodeDragStep finds the curve to reshape through this
        // list.
        na->FJoinedCurves.Add(c);
        nb->FJoinedCurves.Add(c);
        graph->AddNode(na);
        graph->AddNode(nb);
        graph->AddCurve(c);
    }
    for (int i = 0; i < 1600; ++i)
        graph->AddNode(new TSketchNode(&sketch, {15.0 + 47.0 * (i % 40), 20.0 + 25.0 * (i / 40)}));
}

void BM_NodeDragStep(benchmark::State &state)
{
    TNullSketchHost host;
    TSketch sketch(&host, 1.0, 0.0, 0.0, 1.0);
    Fill(sketch);
    TSketchCursor *cursor = sketch.Cursor();
    cursor->FBindCross = true;  // every snap on
    TSketchNode *dragged = nullptr;
    // The first curve starts exactly at (40, 40), so its start node is the one found. A lone node
    // would have no joined curve to take, and an end node would not suit the step below, which
    // rewrites the curve's first point.
    sketch.MainGraph()->NearestNode({40, 40}, dragged);
    TSketchCurve *curve = dragged->FJoinedCurves.Cur();
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // The mouse runs over x from 300 to 699 and y from 300 to 499, repeating after 400 steps;
        // step 450 gives (350, 350).
        const QPoint mouse(300 + (step % 400), 300 + (step % 200));
        ++step;
        cursor->MoveTo(mouse);
        TSketchNode *node = nullptr;
        TSketchCurve *hit = nullptr;
        sketch.MainGraph()->NearestNode(cursor->GetPoint(), node);
        sketch.MainGraph()->NearestCurve(cursor->GetPoint(), hit);
        // The curve's data has its own end points, so moving the node is not enough: the first
        // control point is set to match it and the other three are passed back unchanged.
        dragged->SetPoint(cursor->GetPoint());
        auto &data = static_cast<TSketchBezierCurve *>(curve)->Data();
        data.SetControlPoints(dragged->GetPoint(), data.ControlPoint1(), data.ControlPoint2(), data.EndPoint());
        // Without clearing, each overlay would be painted over the ones before. The painter is
        // destroyed at the end of the body, which ends painting before the next fill.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        sketch.Paint(painter);
        benchmark::DoNotOptimize(node);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_NodeDragStep)->Unit(benchmark::kMillisecond);

// A 1,000-node closed contour (a many-sided outline) and the centres of its 20 circular holes
// of radius 300.
std::vector<TSketchVector> Outline()
{
    std::vector<TSketchVector> outline;
    for (int i = 0; i < 1000; ++i) {
        const double a = SketchTwoPi * i / 1000.0;
        // The radius swings seven times between 4700 and 5300, which gives the outline concave
        // stretches. The first point is not repeated at the end; the callers ask for the ring to
        // be closed.
        const double r = 5000.0 + 300.0 * std::sin(7.0 * a);
        outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return outline;
}
TSketchVector HoleCentre(int h)
{
    // Even holes sit 3500 from the centre and odd ones 2000, 18 degrees apart: h = 1 lands near
    // (1902, 618). With radius 300 they reach 3800 at most, short of the outline's 4700, and do
    // not touch one another.
    const double a = SketchTwoPi * h / 20.0;
    return {(h % 2 ? 2000.0 : 3500.0) * std::cos(a), (h % 2 ? 2000.0 : 3500.0) * std::sin(a)};
}
// HoleCentre divides the circle by its own 20, so the two must change together: h = 20 would land
// on hole 0 again.
constexpr int HoleCount = 20;
constexpr double HoleRadius = 300.0;

void BM_ContourToMesh(benchmark::State &state)
{
    TNullSketchHost host;
    TSketch sketch(&host, 1.0, 0.0, 0.0, 1.0);
    AddClosedPolyline(&sketch, Outline());
    for (int h = 0; h < HoleCount; ++h) {
        const TSketchVector c = HoleCentre(h);
        auto *node = new TSketchNode(&sketch, c);
        auto *circle = new TSketchEllipse(&sketch, node, TEllipseData(c, HoleRadius, HoleRadius, SketchZeroAngle));
        node->FJoinedCurves.Add(circle);
        sketch.MainGraph()->AddNode(node);
        sketch.MainGraph()->AddCurve(circle);
    }
    for (auto _ : state) {
        TSketchOutline result;
        QString message;
        // Each iteration converts the same graph into a fresh result. SkipWithError only marks the
        // run as failed, so the loop has to be left by hand.
        if (!MakeOutline(*sketch.MainGraph(), sketch.Options(), result, message)) {
            state.SkipWithError(message.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(BuildExtrudedMesh(result, 16, QString(), QString()));
    }
}
BENCHMARK(BM_ContourToMesh)->Unit(benchmark::kMillisecond);

// The same polygon (the holes cut into as many points as the conversion cuts them) by CGAL's
// constrained Delaunay triangulation, the faces inside marked by nesting depth.
struct TFaceInfo {
    // -1 means not reached yet. Marks are not reset, so each timed iteration starts from a new
    // triangulation.
    int nesting = -1;
};
using TKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using TVb = CGAL::Triangulation_vertex_base_2<TKernel>;
using TFb = CGAL::Constrained_triangulation_face_base_2<TKernel, CGAL::Triangulation_face_base_with_info_2<TFaceInfo, TKernel>>;
using TCdt = CGAL::Constrained_Delaunay_triangulation_2<TKernel, CGAL::Triangulation_data_structure_2<TVb, TFb>,
                                                        CGAL::Exact_predicates_tag>;

// Floods one region from start without crossing a constrained edge, gives its faces the level, and
// leaves the edges on its rim in border for the caller to go on from.
void MarkNesting(TCdt &cdt, TCdt::Face_handle start, int level, std::vector<TCdt::Edge> &border)
{
    std::vector<TCdt::Face_handle> queue{start};
    while (!queue.empty()) {
        TCdt::Face_handle f = queue.back();
        queue.pop_back();
        // A face can be queued by more than one neighbour before it is taken off, so it is tested
        // again here.
        if (f->info().nesting != -1)
            continue;
        f->info().nesting = level;
        for (int i = 0; i < 3; ++i) {
            TCdt::Face_handle n = f->neighbor(i);
            if (n->info().nesting != -1)
                continue;
            // Edge {f, i} is the side opposite vertex i, the one shared with neighbor(i).
            if (cdt.is_constrained({f, i}))
                border.push_back({f, i});
            else
                queue.push_back(n);
        }
    }
}

void BM_CgalConstrainedDelaunay(benchmark::State &state)
{
    std::vector<std::vector<TKernel::Point_2>> rings;
    rings.emplace_back();
    for (const TSketchVector &p : Outline())
        rings.back().emplace_back(p.x, p.y);
    const int n = TSketchOptions().FEllipseMaking3DDivision;
    for (int h = 0; h < HoleCount; ++h) {
        rings.emplace_back();
        const TSketchVector c = HoleCentre(h);
        for (int j = 0; j < n; ++j)
            rings.back().emplace_back(c.x + HoleRadius * std::cos(SketchTwoPi * j / n), c.y + HoleRadius * std::sin(SketchTwoPi * j / n));
    }
    for (auto _ : state) {
        TCdt cdt;
        for (const auto &ring : rings)
            cdt.insert_constraint(ring.begin(), ring.end(), true);
        std::vector<TCdt::Edge> border;
        MarkNesting(cdt, cdt.infinite_face(), 0, border);
        // Each border edge leads one level deeper: 0 outside the outline, 1 between outline and
        // holes, 2 inside a hole. A region has many rim edges; once the first has flooded it, the
        // others find it marked.
        while (!border.empty()) {
            const TCdt::Edge e = border.back();
            border.pop_back();
            TCdt::Face_handle n = e.first->neighbor(e.second);
            if (n->info().nesting == -1)
                MarkNesting(cdt, n, e.first->info().nesting + 1, border);
        }
        int inside = 0;
        // Only odd depths are solid, so the holes at depth 2 are left out.
        for (TCdt::Face_handle f : cdt.finite_face_handles())
            inside += f->info().nesting % 2 == 1;
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_CgalConstrainedDelaunay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeKeeper keeper([](const TTimeKeeper &k) {
        const double drag = k.Time("BM_NodeDragStep");
        if (drag > 0) PrintGoal("node drag step", drag, TGoalRelation::Below, 16, " ms");
        const double mesh = k.Time("BM_ContourToMesh");
        const double cgal = k.Time("BM_CgalConstrainedDelaunay");
        if (mesh > 0 && cgal > 0)
            PrintGoal("contour with 20 holes to mesh / CGAL constrained Delaunay", mesh / cgal, TGoalRelation::AtMost, 2);
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    return 0;
}
