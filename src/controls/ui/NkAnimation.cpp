/*
 * A 40 ms timer advances a frame counter and asks for a repaint; the drawing is worked out afresh
 * from that counter, so stopping the timer just freezes the picture.
 */
#include "controls/ui/NkAnimation.h"

#include <QPainter>
#include <QPolygonF>
#include <array>
#include <cmath>

TNkAnimation::TNkAnimation(QWidget *parent) : QWidget(parent)
{
    FTimer.setInterval(40);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % 360;
        update();
    });
}

void TNkAnimation::Start() { FTimer.start(); }
void TNkAnimation::Stop() { FTimer.stop(); }

void TNkAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x1d, 0x33, 0x4f));
    // A box of 0.6 x 1 x 0.45 turning about its vertical axis, in a simple oblique projection.
    const double a = FFrame * 3.14159265358979 / 90.0;
    const double w = 0.6, h = 1.0, d = 0.45;
    std::array<QPointF, 8> pt;
    const double s = std::min(width(), height()) * 0.42;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the sides: corner 5 (binary 101) has x and z positive, y negative.
        // Edges join corners that differ in one bit.
        const double x = (i & 1 ? w : -w) / 2, y = (i & 2 ? h : -h) / 2, z = (i & 4 ? d : -d) / 2;
        const double rx = x * std::cos(a) - z * std::sin(a), rz = x * std::sin(a) + z * std::cos(a);
        pt[i] = QPointF(width() / 2.0 + s * rx, height() / 2.0 - s * (y * 0.9 + rz * 0.25));
    }
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    p.setPen(QPen(QColor(0xd8, 0xc9, 0xa3), 2));
    for (const auto &e : edges) p.drawLine(pt[e[0]], pt[e[1]]);
    // The shelf, at mid height.
    p.setPen(QPen(QColor(0xe8, 0x9f, 0x4a), 2));
    // Midpoints of the four upright edges, drawn in ring order so that the outline does not cross
    // itself.
    const QPointF m0 = (pt[0] + pt[2]) / 2, m1 = (pt[1] + pt[3]) / 2, m4 = (pt[4] + pt[6]) / 2, m5 = (pt[5] + pt[7]) / 2;
    p.drawPolygon(QPolygonF({m0, m1, m5, m4}));
}
