#include "mainwindow/ui/InfoTreeOverlays.h"

#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "infotree/InfoCanvas.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <QPainter>

namespace {
// The model's lines and boxes, projected through the view being painted.
class TViewCanvas : public TInfoCanvas {
public:
    TViewCanvas(QPainter &painter, CMyD3DApp &app) : FPainter(painter), FApp(app) {}
    void Line(const D3DVECTOR &a, const D3DVECTOR &b, uint32_t colour, int width) override
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ProjectToView(FApp, a, x1, y1);
        ProjectToView(FApp, b, x2, y2);
        FPainter.save();
        FPainter.setPen(QPen(QColor::fromRgb(colour), width, Qt::SolidLine, Qt::RoundCap));
        FPainter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        FPainter.restore();
    }
    void Box(const D3DVECTOR &min, const D3DVECTOR &max, const D3DMATRIX &world, uint32_t colour) override
    {
        PaintBox3D(FPainter, min, max, &world, 2, FApp, QColor::fromRgb(colour));
    }

private:
    QPainter &FPainter;
    CMyD3DApp &FApp;
};

void PaintNodesKey() {}
void DrawNodesKey() {}
}

void InstallInfoTreeOverlays(CMyD3DApp &app, std::function<CFurnitureTree *()> tree, std::function<bool()> treePageActive)
{
    // The tree is looked up at each paint: a new document makes a new one.
    app.AddCanvasPaintHandler(&app, reinterpret_cast<const void *>(&PaintNodesKey), [&app, tree, treePageActive](QPainter &p) {
        TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree());
        if (!info) return;
        TViewCanvas canvas(p, app);
        // The boxes last: a panel's outline runs along its box.
        if (treePageActive && treePageActive()) info->PaintSelectedPanels(canvas);
        info->PaintNodes(canvas);
    }, 1);
    app.AddCanvasPaintHandler(&app, reinterpret_cast<const void *>(&DrawNodesKey), [&app, tree, treePageActive](QPainter &p) {
        TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree());
        if (!info || !treePageActive || !treePageActive()) return;
        TViewCanvas canvas(p, app);
        info->DrawNodes(canvas);
    }, 0);
}

void PaintInfoOverlay(QPainter &painter, CMyD3DApp &app, const std::function<void(TInfoCanvas &)> &paint)
{
    TViewCanvas canvas(painter, app);
    paint(canvas);
}
