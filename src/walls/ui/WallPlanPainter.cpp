/*
 * Paints rooms, walls, openings, grips and guides with QPainter, sending plan points through
 * WallServices::Project and doing pixel-sized work afterwards. DrawPlan fixes the stacking: rooms,
 * wall fills, size labels, wall outlines, grips, openings, then the construction and guide lines,
 * each covering what came before. It also rewrites the list's bindGrips on each call, which is why
 * it takes the list non-const. DrawRoomLabels is a separate pass with its own condition. The small
 * Draw helpers set their own pen and brush and leave them set, so the two passes wrap their work
 * in save and restore.
 */
#include "walls/ui/WallPlanPainter.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"

#include <QBitmap>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr float PiF = 3.14159265f;

QPointF P(const WallServices &s, FPOINT p) { return s.Project(p); }

QPolygonF Polygon(const WallServices &s, const std::vector<FPOINT> &points)
{
    QPolygonF poly;
    for (const FPOINT &p : points) poly << P(s, p);
    return poly;
}

// The room fill patterns: Qt's hatches, and the sparse dots of an unknown style.
QBrush RoomBrush(const CFloor &room, QColor colour)
{
    // Style 0 is plain white only while the room is unselected; once selected it falls through to
    // the switch and is hatched like style 1.
    if (!room.selected && room.fillStyle == 0) return QBrush(Qt::white);
    switch (room.fillStyle) {
    case 0: case 1: return QBrush(colour, Qt::BDiagPattern);
    case 2: return QBrush(colour, Qt::CrossPattern);
    case 3: return QBrush(colour, Qt::DiagCrossPattern);
    case 4: return QBrush(colour, Qt::FDiagPattern);
    case 5: return QBrush(colour, Qt::HorPattern);
    case 6: return QBrush(colour, Qt::VerPattern);
    default: break;
    }
    static const uchar rows[32] = {0x00, 0x00, 0x22, 0x00, 0, 0, 0, 0, 0, 0, 0x22, 0x00, 0, 0, 0, 0,
                                   0x22, 0x00, 0, 0, 0, 0, 0, 0, 0x22, 0x00, 0, 0, 0, 0, 0, 0};
    QBitmap bits = QBitmap::fromData(QSize(16, 16), rows, QImage::Format_Mono);
    QBrush brush(colour);
    brush.setTexture(bits);
    return brush;
}
}

// The lowest byte is red, so 0x000000FF gives (255, 0, 0); the top byte is masked away.
QColor PlanColour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString PlanNumber(double value)
{
    // QString::number writes a dot whatever the locale, so the replacement finds it.
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), NumberFormat::DecimalSeparator());
}

void DrawWallFill(const CPolyRect &rect, QPainter &painter, const WallServices &s)
{
    // Mode 0 hatches in the wall's colour, 1 fills grey, 2 fills black; any other mode leaves the
    // wall unfilled.
    if (rect.mode > 2 || rect.mode < 0) return;
    QPolygonF poly;
    // Both ends of each line are added in stored order, so the lines have to follow one another
    // round the outline; a corner shared by two lines merely appears twice.
    for (const CHatchLine &l : rect.lines) poly << P(s, l.Start()) << P(s, l.End());
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(poly);
    const QBrush brush = rect.mode == 0 ? QBrush(PlanColour(rect.color), Qt::BDiagPattern)
                                        : QBrush(rect.mode == 1 ? QColor(192, 192, 192) : QColor(Qt::black));
    painter.fillPath(path, brush);
}

void DrawWallOutline(const CPolyRect &rect, QPainter &painter, const WallServices &s)
{
    const QPen pen(PlanColour(rect.color), 1), red(QColor(255, 0, 0), 2);
    for (const CHatchLine &l : rect.lines) {
        std::vector<SLine> segments;
        l.GetVisibleSegments(segments);
        for (int k = 0; k < int(segments.size()); ++k) {
            const SLine &g = segments[std::size_t(k)];
            // selectedPart counts among the visible segments of this one line, so a value that
            // matches no index leaves the whole line in the normal pen.
            painter.setPen(k == l.selectedPart ? red : pen);
            painter.drawLine(P(s, {g.x1, g.y1}), P(s, {g.x2, g.y2}));
        }
    }
}

int DrawRoomPlan(const CFloor &room, QPainter &painter, const WallServices &s)
{
    if (room.contour.size() < 3) return 22222;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(Polygon(s, room.contour));
    path.closeSubpath();
    for (const auto &hole : room.holes) {
        QPainterPath h;
        h.addPolygon(Polygon(s, hole));
        h.closeSubpath();
        // Cutting the hole out of the path keeps the fill off it and also makes drawPath below
        // trace its edge.
        path = path.subtracted(h);
    }
    const QColor colour = room.selected ? QColor(255, 0, 0) : PlanColour(room.outlineColor);
    painter.fillPath(path, RoomBrush(room, colour));
    painter.setPen(QPen(colour, 1));
    // drawPath fills with the current brush as well as stroking; without this a brush left by an
    // earlier call would cover the pattern.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return 0;
}

void DrawGrip(const PlanGrip &grip, QPainter &painter, const WallServices &s)
{
    if (!grip.visible) return;
    const QPointF c = P(s, {grip.x, grip.y});
    painter.setPen(QPen(PlanColour(grip.colour), 2));
    painter.setBrush(Qt::NoBrush);
    // halfSize is applied after projection, so it is in pixels and a grip keeps its size at any
    // zoom.
    painter.drawRect(QRectF(c.x() - grip.halfSize, c.y() - grip.halfSize, 2 * grip.halfSize, 2 * grip.halfSize));
}

void DrawOpeningPlan(const CHole2D &o, QPainter &painter, const WallServices &s)
{
    // The index must be valid before GetWall is called on the next line.
    if (!o.Owner || !o.Owner->Valid(o.WallIndex)) return;
    // An opening reaching above its wall is not drawn: with a wall of 2.5, a model of 2.1 standing
    // at 0.5 ends at 2.6 and is skipped.
    if (o.Owner->GetWall(o.WallIndex)->height < o.ModelHeight + o.FloorHeight) return;
    QPolygonF poly;
    for (const FPOINT &c : o.Corners) poly << P(s, c);
    painter.setPen(QPen(PlanColour(o.Color), 1));
    // White hides the wall fill and outline beneath, which shows the opening as a gap.
    painter.setBrush(Qt::white);
    painter.drawPolygon(poly, Qt::WindingFill);
    if (o.Color != 0)
        for (const PlanGrip &g : o.Grips) DrawGrip(g, painter, s);
}

void DrawRotatedLabel(QPainter &painter, const WallServices &s, const SLine &a, const SLine &b, const QString &text,
                      float angle)
{
    if (angle <= 0) angle += 6.2831855f;
    SLine line = a;
    // Text pointing to the left half would read upside down: 135 degrees becomes -45 and moves to
    // line b.
    if (angle > PiF / 2 && angle < 3 * PiF / 2) {
        line = b;
        angle -= PiF;
    }
    const QPointF anchor = P(s, {(line.x1 + line.x2) / 2, (line.y1 + line.y2) / 2});
    painter.save();
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Moving the origin before rotating makes the text turn about the anchor. The angle is cut to
    // tenths of a degree, so 1 radian becomes 57.2.
    painter.translate(anchor);
    // Escapement turns counter-clockwise on the screen.
    painter.rotate(-double(int(angle * 1800 / PiF)) / 10);
    // drawText places the baseline, so the ascent shifts the text down until its top left corner
    // is at the anchor.
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), text);
    painter.restore();
}

void DrawGuideLines(const CWallList &list, QPainter &painter, const TPlanView &view)
{
    // Callers must pass a list whose app is set; DrawPlan has checked it by then.
    const WallServices &s = *list.app;
    // At this magnitude a float cannot represent the subtraction of 1, so the limit stays the
    // largest float, and any smaller coordinate counts as set.
    const float unset = 3.4028235e38f - 1;
    const bool hasX = list.guide.x < unset, hasY = list.guide.y < unset;
    if (!hasX && !hasY) return;
    // Zero stands in for an unset coordinate to keep the huge marker out of the projection; the
    // result for that axis is not used.
    const QPointF g = P(s, {hasX ? list.guide.x : 0, hasY ? list.guide.y : 0});
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    if (hasX) painter.drawLine(QPointF(g.x(), 0), QPointF(g.x(), view.size.height()));
    if (hasY) painter.drawLine(QPointF(0, g.y()), QPointF(view.size.width(), g.y()));
}

QString WallAngleLabel(const SWall &w)
{
    float a = w.angle;
    // An angle of 0 is therefore labelled as 360 degrees, and a quarter turn below zero as 270.
    if (a <= 0) a += 6.2831855f;
    return PlanNumber(a * 180 / PiF) + QChar(176);
}

QString WallLengthLabel(const SWall &w)
{
    // Dividing by 0.001 turns a distance of 2.5 into 2500 millimetres.
    return PlanNumber(std::hypot(w.end.x - w.start.x, w.end.y - w.start.y) / 0.001f);
}

bool DrawsPlan(const CWallList &list, const TPlanView &view)
{
    if (view.solid || !view.topView || !list.app) return false;
    // The grips of a wall show only with walls; the guides only when one of them is set.
    const float unset = 3.4028235e38f - 1;
    const bool guide = list.guide.x < unset || list.guide.y < unset;
    const bool endGrip = std::any_of(std::begin(list.endGrips), std::end(list.endGrips), [](const PlanGrip &g) { return g.visible; });
    // This tests that items exist, not that each can be painted: a room with two contour points
    // still counts.
    return !list.rooms.empty() || list.GetWallCount() > 0 || !list.provisional.empty() || !list.openings.empty() ||
           endGrip || guide || (list.createMode != 0 && list.busy);
}

bool DrawsRoomLabels(const CWallList &list, const TPlanView &view)
{
    // Unlike the plan, captions do not depend on view.solid.
    return list.roomLabels != 0 && view.topView && list.app;
}

int DrawPlan(CWallList &list, QPainter &painter, const TPlanView &view)
{
    if (view.solid || !view.topView || !list.app) return 0;
    const WallServices &s = *list.app;
    painter.save();
    // Visibility is worked out afresh on each paint, so grips of a wall that no longer qualifies
    // disappear.
    for (PlanGrip &g : list.bindGrips) g.visible = false;
    for (const auto &room : list.rooms) DrawRoomPlan(*room, painter, s);
    for (int i = 0; i < list.GetWallCount(); ++i) {
        SWall &w = *list.GetWall(i);
        // A wall qualifies when its colour differs from the list's and its chainHead is -1; if
        // several do, the last one keeps the two grips.
        if (w.rect.color != list.wallColor && w.chainHead == -1) {
            list.bindGrips[0].visible = list.bindGrips[1].visible = true;
            list.bindGrips[0].x = w.start.x, list.bindGrips[0].y = w.start.y, list.bindGrips[0].corner = 0;
            list.bindGrips[1].x = w.end.x, list.bindGrips[1].y = w.end.y, list.bindGrips[1].corner = 1;
            list.bindGrips[0].wall = list.bindGrips[1].wall = i;
        }
        // Only fills are limited to the current level; the outline loops further down take walls
        // of every level.
        if (w.level == list.currentLevel) DrawWallFill(w.rect, painter, s);
    }
    // The wall being drawn to the cursor, then the sizes of the last wall (that one, when shown).
    for (const SWall &w : list.provisional)
        if (w.level == list.currentLevel) DrawWallFill(w.rect, painter, s);
    const SWall *last = !list.provisional.empty() ? &list.provisional.front()
                        : list.GetWallCount() > 0   ? list.GetWall(list.GetWallCount() - 1)
                                                    : nullptr;
    if (list.drawing && last) {
        // The angle label is turned a quarter from the wall, while the length label below runs
        // along it.
        DrawRotatedLabel(painter, s, last->rect.GetLine(0), last->rect.GetLine(2), WallAngleLabel(*last), last->angle - PiF / 2);
        DrawRotatedLabel(painter, s, last->rect.GetLine(1), last->rect.GetLine(3), WallLengthLabel(*last), last->angle);
    }
    // Outlines wait until all fills are done, otherwise a later wall's fill could cover an earlier
    // wall's outline.
    for (int i = 0; i < list.GetWallCount(); ++i) DrawWallOutline(list.GetWall(i)->rect, painter, s);
    for (const SWall &w : list.provisional) DrawWallOutline(w.rect, painter, s);
    for (const PlanGrip &g : list.bindGrips) DrawGrip(g, painter, s);
    for (const PlanGrip &g : list.endGrips) DrawGrip(g, painter, s);
    for (const auto &o : list.openings) DrawOpeningPlan(*o, painter, s);
    if (list.createMode != 0 && list.busy) {
        const SLine &l = list.guideLines[0];
        const QPointF a = P(s, {l.x1, l.y1}), b = P(s, {l.x2, l.y2});
        const QPointF d = b - a;
        // Two points that project to the same pixel position give no direction and would divide by
        // zero below.
        if (d.manhattanLength() > 0) {
            // Scales d to four times the view's width plus height: at 800 by 600 with d 100 pixels
            // long, far is 56 and the line runs 5600 pixels each way from a.
            const double far = 4.0 * (view.size.width() + view.size.height()) / std::hypot(d.x(), d.y());
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(a - d * far, a + d * far);
        }
    }
    DrawGuideLines(list, painter, view);
    painter.restore();
    return 0;
}

void DrawRoomLabels(const CWallList &list, QPainter &painter, const TPlanView &view)
{
    if (!DrawsRoomLabels(list, view)) return;
    painter.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFixedPitch(true);
    // The size grows with the square root of the scale: 0.1 gives 17 points, 0.4 gives 34. The
    // inner max keeps the root defined, the outer one keeps the size positive as Qt requires.
    font.setPointSize(std::max(1, int(std::sqrt(std::max(0.0f, view.screenScale)) * 54)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < int(list.rooms.size()); ++i) {
        const CFloor &room = *list.rooms[std::size_t(i)];
        const QString area = QString::number(room.GetArea(), 'f', 2) + TranslateText(QStringLiteral(" кв.м"));
        QString text;
        switch (list.roomLabels) {
        case 1: text = room.name; break;
        case 2: text = area; break;
        case 3: text = room.name + QLatin1Char('\n') + area; break;
        case 4: text = QString::number(i + 1); break;
        default: break;
        }
        const QPointF c = P(*list.app, room.GetLabelPoint());
        // Flags of 0 let the newline of mode 3 break the line, so the measured height covers both
        // rows.
        const QRect measured = painter.fontMetrics().boundingRect(QRect(int(c.x()), int(c.y()), 1, 1), 0, text);
        const int w = measured.width(), h = measured.height();
        painter.drawText(QRect(int(c.x()) - w / 2, int(c.y()) - h / 2, w + 1, h), Qt::AlignCenter, text);
    }
    painter.restore();
}
