// The settings frame's work on the fitting's preview: picking cutting cylinders for new holes
// and figures for new segments, and drawing holes, segments and the picked cylinder over it.
#include "fittings/ui/FittingSettingsFrame.h"
#include "fittings/ui/PainterCanvas.h"

#include "catalogue/FurnitureSettings.h"
#include "catalogue/Tables.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

namespace Fittings {

using Catalogue::TDBRowFurniture;
using Catalogue::TDBRowHoleFurniture;
namespace FS = Catalogue::FurnitureSettings;

namespace {

// The point p + t·v, worked in doubles and narrowed to floats at the end. t is a length only while
// v is a unit vector: p (0, 0, 0.1), v (0, 0, 1) and t 0.02 give (0, 0, 0.12).
D3DVECTOR Along(const double p[3], const double v[3], double t)
{
    return D3DVECTOR{float(p[0] + t * v[0]), float(p[1] + t * v[1]), float(p[2] + t * v[2])};
}

// A line of the overlay between two scene points, its ends taken down to whole pixels.
void AxisLine(QPainter &canvas, CMyD3DApp &app, const D3DVECTOR &a, const D3DVECTOR &b, const QColor &colour, int width)
{
    float ax = 0, ay = 0, bx = 0, by = 0;
    app.ProjectToScreen(a, ax, ay);
    app.ProjectToScreen(b, bx, by);
    // One test covers the four coordinates: a NaN or an infinity in any of them makes the sum
    // non-finite, and turning such a value into an int would be undefined.
    if (!std::isfinite(ax + ay + bx + by)) return;
    const QPen kept = canvas.pen();
    canvas.setPen(QPen(colour, width));
    canvas.drawLine(QPoint(int(std::floor(ax)), int(std::floor(ay))), QPoint(int(std::floor(bx)), int(std::floor(by))));
    canvas.setPen(kept);
}

}

// Null until an information tree is bound, and also when its application is of another class, so
// code that may run without a preview has to test the result.
CMyD3DApp *TFrameDBRowFurnitureSettings::PreviewApp() const
{
    return FInfoTree ? dynamic_cast<CMyD3DApp *>(FInfoTree->GetD3DApp()) : nullptr;
}

void TFrameDBRowFurnitureSettings::RenderPreview()
{
    if (CMyD3DApp *app = PreviewApp()) app->Render();
}

bool TFrameDBRowFurnitureSettings::HoleMode() const
{
    return FInfoNode && FInfoTree && Pages->currentWidget() == tsHoles && btnNewHole->isChecked();
}

bool TFrameDBRowFurnitureSettings::SegmentMode() const
{
    return FInfoNode && FInfoTree && Pages->currentWidget() == tsSegments && sbNewSegment->isChecked();
}

// Tracks what lies under the cursor while a new segment or hole is being chosen; PreviewMouseDown
// then acts on the stored pick and ignores its own coordinates. Outside both modes the move is
// left to the preview.
bool TFrameDBRowFurnitureSettings::PreviewMouseMove(int, int x, int y)
{
    CMyD3DApp *app = PreviewApp();
    if (!app) return false;
    if (SegmentMode()) {
        const std::vector<TInfoFigure *> figures = InfoJoints::NodeFigures(FInfoNode);
        D3DVECTOR origin{}, direction{};
        const CCamera *camera = CCamera::ActiveCamera();
        app->Unproject(float(x), float(y), origin, direction, camera && camera->m_iProjection == 1);
        const std::vector<TInfoFigure *> hit = TInfoFigure::PickFigures(figures, origin, direction);
        // Nothing hit stores -1, which PreviewMouseDown takes as no choice and PaintFigure as
        // nothing to draw.
        FNewSegment.Figure = hit.empty() ? -1 : InfoJoints::FigureIndexInNode(FInfoNode, hit.front());
        RenderPreview();
        return true;
    }
    if (HoleMode()) {
        _COMPLEXMESH *mesh = app->PickMesh(x, y);
        CFurnitureNode *node = mesh && FInfoTree->SceneTree() ? FindNodeByMesh(*FInfoTree->SceneTree(), mesh) : nullptr;
        TInfoFurnitureNode *info = node ? GetInfoNode(node) : nullptr;
        // Off the model the last pick stays; on a part that is no cylinder it goes.
        if (info) {
            FCylinder = nullptr;
            for (InfoFurniture::TObjCylinder &c : FCylinders)
                if (c.NodeKey == info->GetKey()) {
                    // Points into FCylinders, so the pick holds only as long as that element stays
                    // in the list.
                    FCylinder = &c;
                    break;
                }
            RenderPreview();
        }
        return true;
    }
    return false;
}

bool TFrameDBRowFurnitureSettings::PreviewMouseDown(int, int, int, int)
{
    if (SegmentMode()) {
        if (FNewSegment.Figure != -1) {
            TDBRowFurniture::TSegment *s = FData.AddSegment();
            s->Figure = FNewSegment.Figure;
            s->Name = FNewSegment.Name;
            s->Role = FNewSegment.Role;
            FNewSegment.Figure = -1;
            sbNewSegment->setChecked(false);
            ApplyToRow();
            RefreshFromRow();
        }
        return true;
    }
    if (HoleMode()) {
        if (!FCylinder) {
            if (ShowMessage) ShowMessage(TranslateText(QStringLiteral("Выберите режущий цилинд для создания отверстия")));
            return true;
        }
        // CreateHoleFromCylinder does nothing once the button is up, so it has to run before the
        // button is released.
        CreateHoleFromCylinder();
        btnNewHole->setChecked(false);
        RenderPreview();
        return false;
    }
    return false;
}

void TFrameDBRowFurnitureSettings::CreateHoleFromCylinder()
{
    if (!btnNewHole->isChecked() || !FCylinder || !FRow || !FTables || !FTables->TableHolesFurniture) return;
    Catalogue::TDBTableHoleFurniture &holes = *FTables->TableHolesFurniture;
    TDBRowHoleFurniture *hole = holes.NewRow(FRow);
    // lbHoles and FHoles grow together, because PaintOverlay uses the list's row as the index into
    // the vector. HoleName gets the size after the push, so the first hole is passed 1.
    FHoles.push_back(hole);
    lbHoles->addItem(FS::HoleName(int(FHoles.size())));
    const double point[3] = {FCylinder->Point.x, FCylinder->Point.y, FCylinder->Point.z};
    const double vector[3] = {FCylinder->Vector.x, FCylinder->Vector.y, FCylinder->Vector.z};
    FS::SetHoleFromCylinder(*hole, point, vector, FCylinder->Length, FCylinder->Diameter);
    hole->Post();
    // The pick is used up: its red line leaves the overlay, and the next hole needs a fresh pick.
    FCylinder = nullptr;
    SelectHole(int(FHoles.size()) - 1);
    btnNewHole->setChecked(false);
}

// Draws the axis from Removal to Removal + Length along Vector, then an arrowhead at the far end:
// Removal 0.002 and Length 0.012 give a line from 0.002 to 0.014. The application is not tested
// here; PaintOverlay does that before it calls.
void TFrameDBRowFurnitureSettings::PaintHole(QPainter &canvas, const TDBRowHoleFurniture &hole)
{
    CMyD3DApp *app = PreviewApp();
    const D3DVECTOR start = Along(hole.Point, hole.Vector, hole.Removal);
    const D3DVECTOR tip = Along(hole.Point, hole.Vector, hole.Removal + hole.Length);
    AxisLine(canvas, *app, start, tip, Qt::blue, 3);
    float sx = 0, sy = 0, tx = 0, ty = 0;
    // A point one Vector beyond the tip, needed just for the direction of the axis on the screen.
    const D3DVECTOR tail{tip.x + float(hole.Vector[0]), tip.y + float(hole.Vector[1]), tip.z + float(hole.Vector[2])};
    app->ProjectToScreen(tip, sx, sy);
    app->ProjectToScreen(tail, tx, ty);
    // An arrow whose tip and tail meet in one pixel, or lie behind the camera, has no way to point.
    const double ux = sx - tx, uy = sy - ty, n = std::hypot(ux, uy);
    if (!std::isfinite(n) || n < 1.0) return;
    // u runs on the screen from beyond the tip back along the hole and w is square to it, so the
    // barbs lie 15 pixels back and 3 to either side. A tip at (100, 50) with its tail at (110, 50)
    // gives u (-1, 0), w (0, -1) and barbs at (85, 47) and (85, 53).
    const QPointF s(sx, sy), u(ux / n, uy / n), w(-u.y(), u.x());
    const QPolygonF head{s, s + 15 * u + 3 * w, s + 15 * u - 3 * w, s};
    const QPen kept = canvas.pen();
    canvas.setPen(QPen(Qt::blue, 2));
    canvas.drawPolyline(head);
    canvas.setPen(kept);
}

void TFrameDBRowFurnitureSettings::PaintFigure(QPainter &canvas, int32_t index)
{
    if (!FInfoNode) return;
    const TInfoFigure *figure = InfoJoints::NodeFigureAt(FInfoNode, index);
    if (!figure || index < 0) return;
    TPainterCanvas outline(canvas, *PreviewApp());
    figure->Paint(outline);
}

void TFrameDBRowFurnitureSettings::PaintOverlay(QPainter &canvas)
{
    CMyD3DApp *app = PreviewApp();
    if (!app) return;
    if (FCylinder) {
        const D3DVECTOR end{FCylinder->Point.x + float(FCylinder->Length) * FCylinder->Vector.x,
                            FCylinder->Point.y + float(FCylinder->Length) * FCylinder->Vector.y,
                            FCylinder->Point.z + float(FCylinder->Length) * FCylinder->Vector.z};
        AxisLine(canvas, *app, FCylinder->Point, end, Qt::red, 3);
    }
    QWidget *page = Pages->currentWidget();
    if (page == tsHoles) {
        const int position = lbHoles->currentRow();
        if (position >= 0 && position < int(FHoles.size())) PaintHole(canvas, *FHoles[std::size_t(position)]);
    } else if (page == tsTimber) {
        // What shows here is the base holes and the segments with a role of 1 or more.
        for (const TDBRowHoleFurniture *h : FHoles)
            if (h->IsBase) PaintHole(canvas, *h);
        for (const TDBRowFurniture::TSegment &s : FData.Segments)
            if (s.Role >= 1) PaintFigure(canvas, s.Figure);
    } else if (page == tsSegments && FInfoNode) {
        // While a segment is being added the figure under the cursor shows, otherwise the one held
        // in FShownSegment.
        PaintFigure(canvas, sbNewSegment->isChecked() ? FNewSegment.Figure : FShownSegment.Figure);
    }
}

void TFrameDBRowFurnitureSettings::SetPreviewPicture(const QImage &picture)
{
    // Kept at its own size for SavePreviewPicture; the label gets a scaled copy.
    FPicture = picture;
    PreviewPicture->setPixmap(QPixmap::fromImage(picture.scaled(PreviewPicture->size(), Qt::KeepAspectRatio)));
}

void TFrameDBRowFurnitureSettings::SavePreviewPicture()
{
    if (FRow && !FPicture.isNull()) FRow->SetPreview(FPicture);
}

}
