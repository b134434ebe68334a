/*
 * Blinks the typing caret with a chain of single-shot timer turns. Resume starts the chain,
 * Execute draws one phase through PaintCaret and arms the next turn, and Terminate breaks the
 * chain by stopping the timer. A stroke goes to the view's canvas if there is one, else over its
 * last picture, else a whole render is asked for.
 */
#include "dimensions/PaintMarker.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/Text3D.h"

#include <QPainter>

#include <algorithm>

namespace Dimensions {

TThreadPaintMarker::TThreadPaintMarker(TText3D *target) : Target(target)
{
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Execute(); });
}

void TThreadPaintMarker::Resume()
{
    FTerminated = false;
    // A running chain is left alone, so repeated calls do not disturb the rhythm. The zero delay
    // runs the first turn from the event loop, not inside this call.
    if (!FTimer.isActive()) FTimer.start(0);
}

void TThreadPaintMarker::Terminate()
{
    FTerminated = true;
    FTimer.stop();
}

void TThreadPaintMarker::Execute()
{
    if (FTerminated || !Target || Target->Caret < 0) {
        Terminate();
        return;
    }
    if (Target->LockCount > 0) {
        // Black is thus the first colour after the text is unlocked.
        FPhase = false;
        FTimer.start(1);
        return;
    }
    PenColour = FPhase ? QColor(255, 255, 255) : QColor(0, 0, 0);
    PaintCaret();
    FPhase = !FPhase;
    FTimer.start(300);
}

void TThreadPaintMarker::PaintCaret()
{
    if (!Target || Target->LockCount > 0 || !Target->Base) return;
    TSizeBaze &base = *Target->Base;
    const int x = Target->CaretX, y = Target->CaretY, h = int(Target->CaretHeight);
    const QColor colour = PenColour;
    const auto stroke = [x, y, h, colour](QPainter &p) {
        p.setPen(QPen(colour, 1));
        p.drawLine(x, y, x, y - h);
    };
    CanvasDc = base.GetViewDC(base.View);
    if (CanvasDc) {
        QPainter p(CanvasDc);
        stroke(p);
        return;
    }
    // Without a canvas of its own the view's next render shows the phase too.
    Target->CaretPhase = PenColour == QColor(0, 0, 0);
    // Over the view's last picture; only a view that cannot be painted over renders its scene.
    const QRect area = QRect(QPoint(x, y - std::max(h, 0)), QPoint(x, y)).adjusted(-1, -1, 1, 1);
    if (base.Views() && base.Views()->PaintOver(base.View, stroke, area)) return;
    base.Render();
}

}
