#include "mainwindow/ui/InfoTreeOverlays.h"

#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "infotree/InfoCanvas.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <QPainter>

#include <cmath>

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

// Where TViewCanvas paints the same lines and boxes: their projected ends, widened by the pen
// and the corner marks; the whole view for a point it cannot place.
class TViewBounds : public TInfoCanvas {
public:
    explicit TViewBounds(CMyD3DApp &app) : FApp(app) {}
    void Line(const D3DVECTOR &a, const D3DVECTOR &b, uint32_t, int width) override
    {
        Add(a, width / 2 + 2);
        Add(b, width / 2 + 2);
    }
    void Box(const D3DVECTOR &min, const D3DVECTOR &max, const D3DMATRIX &world, uint32_t) override
    {
        // Corner marks of 2 pixels drawn with a pen of 3.
        constexpr int Reach = 2 + 3;
        for (int corner = 0; corner < 8; ++corner) {
            const D3DVECTOR local{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
            D3DVECTOR p;
            TransformPoint(p, local, world);
            Add(p, Reach);
        }
    }
    QRect Area() const { return FAnywhere ? FApp.WholeView(uint32_t(FApp.ActiveView)) : FArea; }

private:
    void Add(const D3DVECTOR &p, int margin)
    {
        float x = 0, y = 0;
        ProjectToView(FApp, p, x, y);
        // Past this a pixel position no longer fits the painter's whole numbers.
        constexpr float Far = 1e8f;
        if (!(std::abs(x) < Far && std::abs(y) < Far)) {
            FAnywhere = true;
            return;
        }
        const QPoint at(int(std::floor(x)), int(std::floor(y)));
        FArea |= QRect(at - QPoint(margin, margin), at + QPoint(margin, margin));
    }
    CMyD3DApp &FApp;
    QRect FArea;
    bool FAnywhere = false;
};

// The tree's marks over the view (the handler after the scene), and its nodes (before it).
void PaintMarks(TInfoFurnitureTree &info, TInfoCanvas &canvas, const std::function<bool()> &treePageActive)
{
    // The boxes last: a panel's outline runs along its box.
    if (treePageActive && treePageActive()) info.PaintSelectedPanels(canvas);
    info.PaintNodes(canvas);
}
void PaintTreeNodes(TInfoFurnitureTree &info, TInfoCanvas &canvas, const std::function<bool()> &treePageActive)
{
    if (treePageActive && treePageActive()) info.DrawNodes(canvas);
}
using TTreePaint = void (*)(TInfoFurnitureTree &, TInfoCanvas &, const std::function<bool()> &);

void AddTreeHandler(CMyD3DApp &app, const void *key, TTreePaint paint, int kind, std::function<CFurnitureTree *()> tree,
                    std::function<bool()> treePageActive)
{
    app.AddCanvasPaintHandler(
        &app, key,
        [&app, paint, tree, treePageActive](QPainter &p) {
            if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree())) {
                TViewCanvas canvas(p, app);
                paint(*info, canvas, treePageActive);
            }
        },
        kind,
        [&app, paint, tree, treePageActive] {
            TViewBounds bounds(app);
            if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(tree())) paint(*info, bounds, treePageActive);
            return bounds.Area();
        });
}

void PaintNodesKey() {}
void DrawNodesKey() {}
}

void InstallInfoTreeOverlays(CMyD3DApp &app, std::function<CFurnitureTree *()> tree, std::function<bool()> treePageActive)
{
    // The tree is looked up at each paint: a new document makes a new one.
    AddTreeHandler(app, reinterpret_cast<const void *>(&PaintNodesKey), &PaintMarks, 1, tree, treePageActive);
    AddTreeHandler(app, reinterpret_cast<const void *>(&DrawNodesKey), &PaintTreeNodes, 0, tree, treePageActive);
}

void PaintInfoOverlay(QPainter &painter, CMyD3DApp &app, const std::function<void(TInfoCanvas &)> &paint)
{
    TViewCanvas canvas(painter, app);
    paint(canvas);
}
