/*
 * Turns a cursor id into a QCursor by finding its row in Shapes, rendering the row's SVG resource
 * on a pixmap and setting the hot spot. An id without a row or a readable picture gets a standard
 * cursor instead.
 */
#include "sketcher/ui/SketchCursors.h"

#include "sketcher/SketchCursor.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {
// Arrows point with their tip, the other shapes with their middle.
constexpr QPoint Tip(2, 2), Middle(16, 16);
// The hot spot is in pixels of the 32 by 32 pixmap, so Middle at 16, 16 is its centre.
constexpr struct {
    int id;
    const char *picture;
    QPoint hotSpot;
} Shapes[] = {
    {crSketchArrow, "SketchArrow", Tip},
    {crSketchArrowHor, "SketchArrow_hor", Tip},
    {crSketchArrowVert, "SketchArrow_vert", Tip},
    {crSketchArrowHorVert, "SketchArrow_horvert", Tip},
    {crSketchArrowMoving, "SketchArrow_moving", Tip},
    {crSketchArrowMovingHor, "SketchArrow_moving_hor", Tip},
    {crSketchArrowMovingVert, "SketchArrow_moving_vert", Tip},
    {crSketchArrowMovingHorVert, "SketchArrow_moving_horvert", Tip},
    {crSketchArrowBezier, "SketchArrow_Bezier", Tip},
    {crSketchArrowPlus, "SketchArrow_plus", Tip},
    {crSketchBezierHead, "SketchBezierHead", Middle},
    {crSketchBezierHeadTangent, "SketchBezierHead_tangent", Middle},
    {crSketchCenterMoving, "SketchCenter_moving", Middle},
    {crSketchResizingLR, "SketchResizing_LR", Middle},
    {crSketchResizingUD, "SketchResizing_UD", Middle},
    {crSketchResizingULDR, "SketchResizing_ULDR", Middle},
    {crSketchResizingURDL, "SketchResizing_URDL", Middle},
    {crSketchRotating, "SketchRotating", Middle},
};
}

QCursor SketchCursorShape(int id)
{
    for (const auto &s : Shapes) {
        if (s.id != id)
            continue;
        QSvgRenderer picture(QStringLiteral(":/sketch-cursors/%1.svg").arg(QLatin1String(s.picture)));
        if (!picture.isValid())
            break;
        QPixmap pixmap(32, 32);
        // A new QPixmap has undefined content, so it is cleared before the picture is drawn over
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        picture.render(&painter);
        // Drawing has to be finished before the pixmap is handed to the cursor.
        painter.end();
        return QCursor(pixmap, s.hotSpot.x(), s.hotSpot.y());
    }
    // Reached when no row matched or its picture could not be loaded.
    return QCursor(id == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}
