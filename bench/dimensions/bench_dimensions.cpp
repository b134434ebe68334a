// The dimensions' two hot paths, each beside a plain loop doing the same work without them:
// painting 1,000 overall dimensions on a 1920 x 1080 view into a picture through the base's
// handlers, beside a QPainter loop of the same strokes and texts (goal: under 16 ms, within
// 2x); and the snap search of one mouse move over 200 panels of 126 triangles each, beside a
// loop of every vertex's distance to the ray (goal: under 10 ms, within 5x).
#include "../../tests/dimensions/DimFixture.h"
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// 1,000 finished dimensions in a 40 x 25 grid, 30 mm long, 10 mm apart, a pixel a millimetre.
struct TPainted {
    // Declared before base, which takes its address; base is therefore also destroyed first.
    DimFixture::TTopView views;
    Dimensions::TSizeBaze base{&views};
    QImage image{1920, 1080, QImage::Format_RGB32};
    // Creates the dimensions through the mouse handlers, three clicks for each, so they are made
    // the way a user makes them. The clicks have to fall between StartCreate and StopCreate.
    TPainted()
    {
        // Set before the clicks, since they are given in pixels: at this scale 30 pixels measure
        // 30 mm.
        views.PixelsPerMm = 1;
        base.StartCreate(1, 0, 1);
        for (int k = 0; k < 1000; ++k) {
            // k = 999 is column 39, row 24, so x = 1695 and y = 900. With the 100 added below, the
            // clicks stay between 40 and 1825 across and 30 and 1000 down, inside the picture.
            const int x = -60 + (k % 40) * 45, y = -60 + (k / 40) * 40;
            // The two ends come first, right then left, and the third point, 10 pixels off their
            // line, places the dimension.
            for (QPoint p : {QPoint(x + 30, y), QPoint(x, y), QPoint(x + 15, y - 10)}) {
                base.MouseMove(0, p.x() + 100, p.y() + 100);
                base.MouseUp(0, 0, p.x() + 100, p.y() + 100);
            }
        }
        base.StopCreate();
    }
};

void BM_PaintDimensions(benchmark::State &state)
{
    DimFixture::EnsureGuiApplication();
    // Static, so the 1,000 dimensions are created once, outside the timed loop, however often the
    // library calls this function. The application must exist first, because drawing text needs
    // it.
    static TPainted scene;
    for (auto _ : state) {
        // Clearing the picture is timed here and in the plain loop alike, so it weighs on both
        // sides of the ratio.
        scene.image.fill(Qt::white);
        QPainter p(&scene.image);
        scene.base.BeforeRender();
        scene.base.Paint(p);
    }
    // Shows 1,000 only if every three clicks really made a dimension.
    state.counters["items"] = double(scene.base.Items().size());
}

// Draws each item with 4 polyline strokes, 4 arrow strokes and one text, so a pass makes 8,000
// lines and 1,000 texts. It has its own scene, built by the same clicks.
void BM_PaintPlainLoop(benchmark::State &state)
{
    DimFixture::EnsureGuiApplication();
    static TPainted scene;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(15);
    for (auto _ : state) {
        scene.image.fill(Qt::white);
        QPainter p(&scene.image);
        for (const auto &item : scene.base.Items()) {
            p.setPen(QColor(0x80, 0x80, 0x80));
            QPointF q[5];
            // Five points are read unchecked, so every Polyline must hold at least five.
            for (int i = 0; i < 5; ++i) scene.views.Project(item->Polyline[size_t(i)], q[i]);
            for (int i = 1; i < 5; ++i) p.drawLine(q[i - 1], q[i]);
            for (int a = 0; a < 2; ++a) {
                // For a = 0 the arrow starts at q[1] and opens to the right, for a = 1 at q[2] and
                // to the left. The offsets need no turning because both ends were clicked at the
                // same height.
                p.drawLine(q[1 + a], q[1 + a] + QPointF(a ? -13 : 13, 2));
                p.drawLine(q[1 + a] + QPointF(a ? -13 : 13, -2), q[1 + a]);
            }
            p.save();
            p.setFont(font);
            p.setPen(Qt::black);
            // Moves the origin to the middle of the dimension line. Without the save and restore
            // around it the shifts would add up and displace every later item.
            p.translate((q[1] + q[2]) / 2);
            // Turns nothing, but keeps the cost of a rotation call in the comparison.
            p.rotate(0);
            p.drawText(QPointF(-8, -3), QStringLiteral("30"));
            p.restore();
        }
    }
}

// 200 panels of 8 x 10 vertices (126 triangles) side by side.
struct TPanels {
    DimFixture::TTopView views;
    CFurnitureTree tree;
    Dimensions::TSizeBaze base{&views};
    TPanels()
    {
        views.PixelsPerMm = 0.1;
        for (int k = 0; k < 200; ++k) {
            shkaf object;
            Obj part;
            // 20 columns and 10 rows. Panels of 0.5 by 0.8 at steps of 0.6 and 0.9 leave gaps of
            // 0.1, so none overlap.
            const float x0 = float(k % 20) * 0.6f, z0 = float(k / 20) * 0.9f;
            for (int j = 0; j < 10; ++j)
                for (int i = 0; i < 8; ++i) {
                    ObjVertex v;
                    v.x = x0 + 0.5f * float(i) / 7;
                    v.y = 0.02f;
                    v.z = z0 + 0.8f * float(j) / 9;
                    part.vertices.push_back(v);
                }
            for (int j = 0; j + 1 < 10; ++j)
                for (int i = 0; i + 1 < 8; ++i) {
                    // Vertices lie 8 to a row, so a + 8 is the one below a in the next row. The
                    // last cell has a = 70 and reaches a + 9 = 79, the last of the 80 vertices.
                    const int32_t a = j * 8 + i;
                    ObjFace f;
                    f.a = a, f.b = a + 1, f.c = a + 8;
                    part.faces.push_back(f);
                    f.a = a + 1, f.b = a + 9, f.c = a + 8;
                    part.faces.push_back(f);
                }
            object.parts.push_back(std::move(part));
            CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(object)));
            leaf->GetAbout()->m_Product.name = QStringLiteral("Panel");
        }
        // Comes after the last panel is added, since the plain loop reads each node's world
        // matrix.
        tree.ApplyAllMatrices();
        base.SetBindTree(&tree);
        base.SetTree(&tree);
    }
};

void BM_SnapOneMove(benchmark::State &state)
{
    static TPanels scene;
    Dimensions::TDimMouse m;
    m.X = 700;
    m.Y = 400;
    // The ray is worked out once, outside the timed loop. BM_SnapPlainLoop uses the same pixel,
    // and the two must stay equal for the ratio to mean anything.
    scene.views.Ray(m.X, m.Y, m.Origin, m.Direction);
    // What one mouse move asks: the bind point search and the point snap.
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.base.FindBindPoint(m, nullptr, false));
        // Snap takes the direction first and the origin second, the reverse of Ray.
        benchmark::DoNotOptimize(scene.base.Snap(m.Direction, m.Origin));
    }
}

// Visits all 200 x 80 = 16,000 vertices with no early way out, keeping the smallest squared
// distance.
void BM_SnapPlainLoop(benchmark::State &state)
{
    static TPanels scene;
    D3DVECTOR o, d;
    scene.views.Ray(700, 400, o, d);
    for (auto _ : state) {
        double best = 1e30;
        for (CFurnitureNode *n = scene.tree.GetFirst(); n; n = n->GetNext()) {
            const D3DMATRIX &w = n->GetAbout()->m_mWorld;
            // Relies on every node reached by the walk carrying data.
            for (const Obj &part : n->GetData()->pData->parts)
                for (int32_t i = 0; i < part.VertexCount(); ++i) {
                    const ObjVertex v = part.vertices[size_t(i)];
                    D3DVECTOR p{v.x, v.y, v.z};
                    TransformPoint(p, p, w);
                    const double px = p.x - o.x, py = p.y - o.y, pz = p.z - o.z;
                    // t is the vertex's distance along the ray, so the squared distance to the ray
                    // is the squared length minus t squared, given a direction of length 1. An
                    // offset of (3, 4, 0) along (1, 0, 0) gives 25 - 9 = 16.
                    const double t = px * d.x + py * d.y + pz * d.z;
                    best = std::min(best, px * px + py * py + pz * pz - t * t);
                }
        }
        benchmark::DoNotOptimize(best);
    }
}

}

BENCHMARK(BM_PaintDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapOneMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapPlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        // The names must match the registered functions. All four report in milliseconds, so the
        // times compare directly with the limits of 16 and 10.
        const double paint = times.Time("BM_PaintDimensions"), paintPlain = times.Time("BM_PaintPlainLoop");
        const double snap = times.Time("BM_SnapOneMove"), snapPlain = times.Time("BM_SnapPlainLoop");
        if (paint > 0) PrintGoal("painting 1,000 dimensions", paint, TGoalRelation::Below, 16, " ms");
        // A ratio is printed only when both times are above zero, which also rules out a division
        // by zero.
        if (paint > 0 && paintPlain > 0) PrintGoal("painting / plain QPainter loop", paint / paintPlain, TGoalRelation::AtMost, 2);
        if (snap > 0) PrintGoal("snap search of one mouse move", snap, TGoalRelation::Below, 10, " ms");
        if (snap > 0 && snapPlain > 0) PrintGoal("snap search / plain vertex loop", snap / snapPlain, TGoalRelation::AtMost, 5);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
