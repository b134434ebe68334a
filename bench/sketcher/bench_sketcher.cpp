// Dragging a node of a 2,000-node sketch with 200 curves, every snap on: the cursor's snap, the
// hit tests, the drag step and the whole overlay painted into a 1920 × 1080 picture, against
// the 16 ms of one frame. And contours with holes flattened, merged and triangulated into the
// mesh of an extruded object.
#include "TimeKeeper.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchConversion.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"
#include "sketcher/SketchTools.h"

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
    for (int i = 0; i < 200; ++i) {
        const TSketchVector a(40.0 + 90.0 * (i % 20), 40.0 + 100.0 * (i / 20));
        const TSketchVector b = a + TSketchVector(70, 30);
        auto *na = new TSketchNode(&sketch, a), *nb = new TSketchNode(&sketch, b);
        TBezierCurveData data(a, b);
        data.SetControlPoints(a, a + TSketchVector(20, -30), b + TSketchVector(-20, 40), b);
        auto *c = new TSketchBezierCurve(&sketch, na, nb, data);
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
    sketch.MainGraph()->NearestNode({40, 40}, dragged);
    TSketchCurve *curve = dragged->FJoinedCurves.Cur();
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        const QPoint mouse(300 + (step % 400), 300 + (step % 200));
        ++step;
        cursor->MoveTo(mouse);
        TSketchNode *node = nullptr;
        TSketchCurve *hit = nullptr;
        sketch.MainGraph()->NearestNode(cursor->GetPoint(), node);
        sketch.MainGraph()->NearestCurve(cursor->GetPoint(), hit);
        dragged->SetPoint(cursor->GetPoint());
        auto &data = static_cast<TSketchBezierCurve *>(curve)->Data();
        data.SetControlPoints(dragged->GetPoint(), data.ControlPoint1(), data.ControlPoint2(), data.EndPoint());
        picture.fill(Qt::white);
        QPainter painter(&picture);
        sketch.Paint(painter);
        benchmark::DoNotOptimize(node);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_NodeDragStep)->Unit(benchmark::kMillisecond);

// A 1,000-node closed contour (a many-sided outline) with 20 circular holes.
void BM_ContourToMesh(benchmark::State &state)
{
    TNullSketchHost host;
    TSketch sketch(&host, 1.0, 0.0, 0.0, 1.0);
    std::vector<TSketchVector> outline;
    for (int i = 0; i < 1000; ++i) {
        const double a = SketchTwoPi * i / 1000.0;
        const double r = 5000.0 + 300.0 * std::sin(7.0 * a);
        outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    AddClosedPolyline(&sketch, outline);
    for (int h = 0; h < 20; ++h) {
        const double a = SketchTwoPi * h / 20.0;
        const TSketchVector c((h % 2 ? 2000.0 : 3500.0) * std::cos(a), (h % 2 ? 2000.0 : 3500.0) * std::sin(a));
        auto *node = new TSketchNode(&sketch, c);
        auto *circle = new TSketchEllipse(&sketch, node, TEllipseData(c, 300.0, 300.0, SketchZeroAngle));
        node->FJoinedCurves.Add(circle);
        sketch.MainGraph()->AddNode(node);
        sketch.MainGraph()->AddCurve(circle);
    }
    for (auto _ : state) {
        TSketchOutline result;
        QString message;
        if (!MakeOutline(*sketch.MainGraph(), sketch.Options(), result, message)) {
            state.SkipWithError(message.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(BuildExtrudedMesh(result, 16, QString(), QString()));
    }
}
BENCHMARK(BM_ContourToMesh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeKeeper keeper([](const TTimeKeeper &k) {
        const double drag = k.Time("BM_NodeDragStep");
        if (drag > 0)
            std::printf("node drag step: %.2f ms per move, goal 16 ms (ratio %.2f)\n", drag, drag / 16.0);
        const double mesh = k.Time("BM_ContourToMesh");
        if (mesh > 0)
            std::printf("contour with 20 holes to mesh: %.1f ms (the constrained Delaunay comparison is not built here)\n", mesh);
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    return 0;
}
