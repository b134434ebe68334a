#include "dimensions/PaintMarker.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/Text3D.h"

#include <QPainter>

namespace Dimensions {

TThreadPaintMarker::TThreadPaintMarker(TText3D *target) : Target(target)
{
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Execute(); });
}

void TThreadPaintMarker::Resume()
{
    FTerminated = false;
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
    CanvasDc = base.GetViewDC(base.View);
    if (!CanvasDc) {
        Target->CaretPhase = PenColour == QColor(0, 0, 0);
        base.Render();
        return;
    }
    QPainter p(CanvasDc);
    p.setPen(QPen(PenColour, 1));
    p.drawLine(Target->CaretX, Target->CaretY, Target->CaretX, Target->CaretY - int(Target->CaretHeight));
}

}
