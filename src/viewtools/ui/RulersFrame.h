#pragma once
// The rulers' tool sheet: the selected guide's place typed in millimetres from the ruler zero,
// and the zero's own shift (kept hidden). The rulers fill it after each press and release on a
// ruler and during drags; filling moves nothing.
#include <QWidget>

class QGroupBox;
class TFloatEdit;

namespace ViewTools {
class TRulers;
}

class TFrameRulers : public QWidget {
    Q_OBJECT
public:
    explicit TFrameRulers(QWidget *parent = nullptr);

    // Attaches the rulers (null detaches).
    void SetRulers(ViewTools::TRulers *rulers) { FRulers = rulers; }
    // Shows the current ruler's zero and its selected guide.
    void UpdateFrame();

    QGroupBox *rMoveBind = nullptr, *rMoveCenter = nullptr;
    TFloatEdit *rMoveBindX = nullptr, *rMoveBindY = nullptr, *rMoveCenterX = nullptr, *rMoveCenterY = nullptr;

private:
    void MoveCenter(int axis);
    void MoveBind(int axis);
    ViewTools::TRulers *FRulers = nullptr;
    int FUpdateCount = 0;
};
