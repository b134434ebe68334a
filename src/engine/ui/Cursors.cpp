/*
 * Paints the camera tools' mouse cursors as vector paths on transparent pixmaps and keeps each
 * finished cursor for later requests. A tool's number is looked up in the cache and, when missing
 * there, its shape is built as one path, stroked and stored with its hot spot. The cache has no
 * lock and pixmaps belong to the GUI thread, so requests must come from that thread.
 */
#include "engine/ui/Cursors.h"

#include "engine/Camera.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {
constexpr int Size = 32;

// Black strokes with a white rim so the cursor shows on any background.
void Stroke(QPainter &p, const QPainterPath &path)
{
    // The wider white pass must come first: the black one, 2 wide over 4, then leaves a rim of one
    // pixel on either side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QPainterPath Arrowhead(QPointF tip, QPointF from)
{
    // The tip must differ from the start, or this divides by zero. For tip (16, 3) from (16, 16),
    // d is (0, -1) and n is (1, 0), which puts the barbs at (20, 8) and (12, 8).
    const QPointF d = (tip - from) / std::hypot(tip.x() - from.x(), tip.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath path;
    path.moveTo(tip - 5 * d + 4 * n);
    path.lineTo(tip);
    path.lineTo(tip - 5 * d - 4 * n);
    return path;
}

QPainterPath Magnifier()
{
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 8, 8);
    path.moveTo(18, 18);
    path.lineTo(28, 28);
    return path;
}

QPixmap Draw(int number)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    switch (number) {
    case CURSOR_PAN: // four arrows
        path.moveTo(16, 3);
        path.lineTo(16, 29);
        path.moveTo(3, 16);
        path.lineTo(29, 16);
        path.addPath(Arrowhead({16, 3}, {16, 16}));
        path.addPath(Arrowhead({16, 29}, {16, 16}));
        path.addPath(Arrowhead({3, 16}, {16, 16}));
        path.addPath(Arrowhead({29, 16}, {16, 16}));
        break;
    case CURSOR_ROTATE: // a circle with an arrowhead
        // Qt counts angles counter-clockwise from three o'clock: 120 plus 300 ends at 60 degrees,
        // leaving a gap of 60 degrees at the top.
        path.arcMoveTo(QRectF(5, 5, 22, 22), 120);
        path.arcTo(QRectF(5, 5, 22, 22), 120, 300);
        // Arrowhead scales the offset to length one, so just its direction counts.
        path.addPath(Arrowhead(path.currentPosition(), path.currentPosition() + QPointF(-3, -4)));
        break;
    case CURSOR_ZOOM:
    case CURSOR_ZOOM_ALL:
        path = Magnifier();
        path.moveTo(8, 12);
        path.lineTo(16, 12);
        path.moveTo(12, 8);
        path.lineTo(12, 16);
        if (number == CURSOR_ZOOM_ALL)
            path.addRect(QRectF(20, 2, 10, 8));
        break;
    case CURSOR_ZOOM_AREA:
        path = Magnifier();
        path.addRect(QRectF(8, 8, 8, 8));
        break;
    default:
        break;
    }
    Stroke(p, path);
    return pixmap;
}
}

QCursor CameraToolCursor(int number)
{
    if (number < CURSOR_PAN || number > CURSOR_ZOOM_AREA)
        return QCursor(Qt::ArrowCursor);
    static std::map<int, QCursor> made;
    auto it = made.find(number);
    if (it == made.end()) {
        // The hot spot: the centre of the cross and circle, the lens of the magnifiers.
        const QPoint hot = number == CURSOR_PAN || number == CURSOR_ROTATE ? QPoint(16, 16) : QPoint(12, 12);
        it = made.emplace(number, QCursor(Draw(number), hot.x(), hot.y())).first;
    }
    return it->second;
}
