/*
 * Turns a mouse position into a snapped sketch point and draws the marks that explain the snap.
 * MoveTo converts the pixel, lets Snap replace FPoint and set the flags, and then shows the
 * coordinates; Paint later reads the guides and marked nodes without searching again. Snap and
 * ResetMarks also tell the sketch's manager which node is hovered. A separate function at the end
 * cleans up the text of a number.
 */
#include "sketcher/SketchCursor.h"

#include "framework/NumberFormat.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TSketchCursor::TSketchCursor(TSketch *sketch) : TSketchRegularPoint(sketch, SketchZeroVector), FGraph(sketch->MainGraph()) {}

void TSketchCursor::MoveTo(const QPoint &pixel)
{
    // Snap changes FPoint in place, so it must run before ShowValues for the status to show the
    // snapped position.
    FPoint = FSketch->ToWorld(pixel);
    Snap();
    ShowValues();
}

void TSketchCursor::Snap()
{
    const TSketchOptions &o = FSketch->Options();
    // A distance of -1 stands for nothing found, and skipped queries get it too, so neither counts
    // as a hit. Other distances are compared in pixels, so the pull of a snap does not depend on
    // the zoom.
    auto within = [&](double d, int r) { return d != -1.0 && FSketch->ToPixels(d) <= r; };
    const TSketchVector p = FPoint;
    TSketchVector r = p;
    bool onNode = false, onCurve = false, cross = false, middle = false, hor = false, vert = false;
    TSketchNode *node = nullptr;
    TSketchVector curvePoint, crossPoint, middlePoint;
    double horY = 0.0, vertX = 0.0;

    TSketchNode *n = nullptr;
    const double dN = FBindNode ? FGraph->NearestNode(p, n) : -1.0;
    TSketchNode *ny = nullptr, *nx = nullptr;
    const double dY = FBindHorVert ? FGraph->NearestNodeByY(p.y, ny) : -1.0;
    const double dX = FBindHorVert ? FGraph->NearestNodeByX(p.x, nx) : -1.0;
    // The other queries are asked only while no snap of higher priority has hit.
    TSketchCurve *c = nullptr;
    TSketchVector xp, mp;
    const bool nodeHit = within(dN, o.FNodeStickingRange);
    const double dM = !nodeHit && FBindMiddle ? FGraph->NearestMiddle(p, mp) : -1.0;
    const bool middleHit = within(dM, o.FNodeStickingRange);
    const double dX2 = !nodeHit && !middleHit && FBindCross ? FGraph->NearestIntersection(p, xp) : -1.0;
    const bool crossHit = within(dX2, o.FNodeStickingRange);
    const double dC = !nodeHit && !middleHit && !crossHit && FBindCurve ? FGraph->NearestCurve(p, c) : -1.0;

    // The first hit wins: node, middle, crossing, curve. Only when none is near do the guides act,
    // each on its own coordinate: with one node at y = 500 and another at x = 1000 in range, the
    // point (1003, 498) becomes (1000, 500).
    if (nodeHit) {
        onNode = true;
        node = n;
        r = n->GetPoint();
    } else if (within(dM, o.FNodeStickingRange)) {
        middle = true;
        middlePoint = mp;
        r = mp;
    } else if (within(dX2, o.FNodeStickingRange)) {
        cross = true;
        crossPoint = xp;
        r = xp;
    } else if (c && within(dC, o.FNodeStickingRange)) {
        TSketchVector foot = p;
        c->GetData()->DistanceToCurve(p, c->DrawingDivision(), &foot, nullptr);
        onCurve = true;
        curvePoint = foot;
        r = foot;
    } else {
        if (within(dY, o.FLineStickingRange)) {
            hor = true;
            horY = ny->GetPoint().y;
            r.y = horY;
        }
        if (within(dX, o.FLineStickingRange)) {
            vert = true;
            vertX = nx->GetPoint().x;
            r.x = vertX;
        }
    }
    const bool moved = !(r == p);
    FPoint = r;
    // A point that was pulled may now lie level with some node, so missing guides are looked up
    // again at the new position, this time within 1e-6 instead of the sticking range.
    if (moved && FBindHorVert) {
        TSketchNode *m = nullptr;
        if (!hor) {
            const double d = FGraph->NearestNodeByY(r.y, m);
            if (d != -1.0 && d <= 1e-6) {
                hor = true;
                horY = m->GetPoint().y;
            }
        }
        if (!vert) {
            const double d = FGraph->NearestNodeByX(r.x, m);
            if (d != -1.0 && d <= 1e-6) {
                vert = true;
                vertX = m->GetPoint().x;
            }
        }
    }
    // Nodes in line with the guides get hover marks; the node snapped to is marked too.
    std::vector<TSketchNode *> marked;
    auto addInLine = [&](bool alongY, double value) {
        int added = 0;
        FGraph->FNodes->ForEach([&](TSketchNode *m) {
            const TSketchVector q = m->GetPoint();
            if (std::fabs((alongY ? q.y : q.x) - value) > 1e-6)
                return;
            // Leaves out the snapped node itself and others at the same place, which would keep a
            // guide that leads nowhere.
            if (onNode && std::fabs((alongY ? q.x - node->GetPoint().x : q.y - node->GetPoint().y)) <= 1e-6)
                return;
            if (std::find(marked.begin(), marked.end(), m) != marked.end())
                return;
            // Nodes that fall on the same screen pixel share one mark.
            for (TSketchNode *k : marked)
                if (FSketch->ToScreen(k->GetPoint()) == FSketch->ToScreen(q))
                    return;
            marked.push_back(m);
            ++added;
        });
        return added;
    };
    const int horAdded = hor ? addInLine(true, horY) : 0;
    const int vertAdded = vert ? addInLine(false, vertX) : 0;
    if (onNode) {
        marked.push_back(node);
        // After a pull onto a node both guides are found through that node itself, so each stays
        // only if it led to another node that got a mark.
        if (hor && vert) {
            if (horAdded == 0)
                hor = false;
            if (vertAdded == 0)
                vert = false;
        }
    }
    FOnNode = onNode;
    FNode = node;
    FOnCurve = onCurve;
    FCurvePoint = curvePoint;
    FCross = cross;
    FCrossPoint = crossPoint;
    FMiddle = middle;
    FMiddlePoint = middlePoint;
    FHorGuide = hor;
    FHorY = horY;
    FVertGuide = vert;
    FVertX = vertX;
    FMarkedNodes = std::move(marked);
    // The hover node is offered only by a cursor that highlights nodes; otherwise any earlier
    // hover node is let go, so the manager never keeps one this cursor does not vouch for.
    if (FSketch->Manager())
        FSketch->Manager()->SetHoverNode(FHoverNodes && onNode ? node : nullptr);
    FSketch->Changed();
}

void TSketchCursor::ResetMarks()
{
    if (!FSketch->Manager())
        return;
    FSketch->Manager()->SetHoverNode(nullptr);
    FOnNode = false;
    FNode = nullptr;
    // The flags alone say whether the stored coordinates count, so FHorY, FVertX and the snap
    // points may keep old values.
    FHorGuide = FVertGuide = false;
    FOnCurve = FCross = FMiddle = false;
    FMarkedNodes.clear();
    FSketch->Changed();
}

void TSketchCursor::SetShape(int id) { FSketch->Host()->SetControlCursor(id); }

void TSketchCursor::ShowValues()
{
    FSketch->Palette()->SetStatus(1, NumberFormat::FormatFloat(FPoint.x, 0));
    FSketch->Palette()->SetStatus(3, NumberFormat::FormatFloat(FPoint.y, 0));
}

void TSketchCursor::ClearValues()
{
    FSketch->Palette()->SetStatus(1, QString());
    FSketch->Palette()->SetStatus(3, QString());
}

// The cursor holds plain pointers to nodes, so a node must be forgotten before it is destroyed, or
// Paint would read a dead one from FMarkedNodes.
void TSketchCursor::Forget(const TSketchControl *object)
{
    if (FNode == object) {
        FNode = nullptr;
        FOnNode = false;
    }
    std::erase(FMarkedNodes, object);
}

void TSketchCursor::Paint(QPainter &painter) const
{
    const QSize size = FSketch->Host()->ControlSize();
    // Guides over white show as dark grey dots; hover marks as grey outlines.
    QPen guide(QColor(0xAF, 0xAF, 0xAF), 1, Qt::DotLine);
    painter.setPen(guide);
    painter.setBrush(Qt::NoBrush);
    if (FHorGuide) {
        const int y = FSketch->ToScreen(0, FHorY).y();
        painter.drawLine(0, y, size.width(), y);
    }
    if (FVertGuide) {
        const int x = FSketch->ToScreen(FVertX, 0).x();
        painter.drawLine(x, 0, x, size.height());
    }
    const int s = FSketch->Options().FNodeSize + 2;
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    for (const TSketchNode *n : FMarkedNodes) {
        const QPoint q = FSketch->ToScreen(n->GetPoint());
        painter.drawRect(q.x() - s, q.y() - s, 2 * s + 1, 2 * s + 1);
    }
}

// Keeps ASCII digits, the first comma, and a minus only as the very first character of the input,
// then applies the length limit and after it the upper limit. "12a3,4,5" becomes "123,45", and a
// maxLength of 5 cuts that to "123,4". A negative maxLength or maxValue switches that limit off,
// and text with nothing to keep becomes "0".
QString FilterNumberText(const QString &text, int maxLength, bool negative, double maxValue)
{
    QString out;
    bool comma = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'-' && i == 0 && negative)
            out += ch;
        else if (ch.isDigit() && ch.unicode() < 128)
            out += ch;
        else if (ch == u',' && !comma) {
            comma = true;
            out += ch;
        }
    }
    if (out.isEmpty())
        out = QStringLiteral("0");
    if (maxLength >= 0 && out.size() > maxLength)
        out.truncate(maxLength);
    double value = 0.0;
    // Text that does not parse is returned as filtered, and only the upper end is limited, so -500
    // passes with a maxValue of 100.
    if (maxValue >= 0 && NumberFormat::TryParseFloat(out, value) && value > maxValue)
        out = NumberFormat::FloatToStr(maxValue);
    return out;
}
