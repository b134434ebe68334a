#pragma once
// The caret of the text being typed: black for 300 ms, then painted over in white for 300 ms,
// stroked onto the view's canvas between renders and never while a render holds the text.
#include <QColor>
#include <QTimer>

class QPaintDevice;

namespace Dimensions {

class TText3D;

class TThreadPaintMarker {
public:
    explicit TThreadPaintMarker(TText3D *target);
    void Resume();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // One turn of the blink: while the text is locked the phase starts again and the next turn
    // comes in 1 ms; else a stroke in the phase's colour and the next turn in 300 ms. A text
    // without a caret ends the blinking.
    void Execute();
    // The caret line from (CaretX, CaretY) up by CaretHeight in PenColour, on the canvas of
    // the base's view, else over the view's last picture; a view that offers neither shows
    // the phase at its next render, asked for here.
    void PaintCaret();

    QColor PenColour = Qt::black;
    QPaintDevice *CanvasDc = nullptr;
    TText3D *Target;

private:
    QTimer FTimer;
    bool FPhase = false;
    bool FTerminated = false;
};

}
