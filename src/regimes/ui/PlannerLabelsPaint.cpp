// The 2D planner's labels painted over each view after the scene.
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "regimes/PlannerLabels.h"
#include "regimes/ui/RegimeCommands.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace Regime {

namespace {
// Its address, not its value, identifies the label handler.
const int LabelHandler = 0;

// Draws each label centred on the screen point of its anchor. The painter's state is saved and
// restored, so later handlers do not inherit the font and pen.
void PaintPlannerLabels(CMyD3DApp *app, CFurnitureTree *tree, QPainter &painter)
{
    const std::vector<TPlannerLabel> labels = PlannerLabels(tree);
    if (labels.empty()) return;
    painter.save();
    QFont font(QStringLiteral("Times New Roman"));
    // Qt needs a pixel size above zero, so a very small scale still gives 1.
    font.setPixelSize(std::max(1, PlannerLabelHeight(app->GetScreenScale(nullptr))));
    font.setWeight(QFont::Light);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Saved pictures carry the sizes too; the screen shows the name alone, centred where the
    // whole label would be.
    const bool picture = !CMyD3DApp::FramesAndCaptions;
    for (const TPlannerLabel &label : labels) {
        float x = 0, y = 0;
        ProjectToView(*app, label.Anchor, x, y);
        const int ax = int(std::lround(x)), ay = int(std::lround(y));
        // Only the size of this rectangle is used; the full text is measured even when the name
        // alone is drawn. At ax = 100 a width of 41 starts the box at 100 - 21 = 79.
        const QRect measured = painter.fontMetrics().boundingRect(QRect(ax, ay, 1, 1), Qt::AlignCenter, label.Full);
        const int w = measured.width(), h = measured.height();
        const QRect box(ax - int(std::lround(w / 2.0)), ay - int(std::lround(h / 2.0)), w, h);
        painter.drawText(box, Qt::AlignCenter, picture ? label.Full : label.Name);
    }
    painter.restore();
}
}

// The handler asks for the labels at each painting, so changes in the tree show without installing
// again. The earlier handler is removed first to avoid drawing twice.
void InstallPlannerLabels(CMyD3DApp *app, CFurnitureTree *tree)
{
    if (!app) return;
    app->RemoveCanvasPaintHandlers(&LabelHandler);
    app->AddCanvasPaintHandler(tree, &LabelHandler, [app, tree](QPainter &p) { PaintPlannerLabels(app, tree, p); }, 1,
                               app->WholeViewWhile([tree] { return !PlannerLabels(tree).empty(); }));
}

}
