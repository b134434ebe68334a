#pragma once
// Two small tools on existing curves: measuring the curve under the cursor with the chain it
// belongs to ("Опрделение размера линии"), and splitting a segment or Bezier curve by a new node
// where it is clicked ("Добавление точек").
#include "sketcher/SketchProcess.h"

class TSketchBezierCurve;

class TSketchCurveSizingProcess : public TSketchProcess {
public:
    using TSketchProcess::TSketchProcess;
    void Track(TSketchShift) override;
    void ShowPanel() override;
    void ShowValues() override;
    bool CanPopupMenu() override { return true; }
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;

    TSketchCurve *MeasuredCurve() const { return FMeasuredCurve; }
    double CurveLength() const { return FCurveLength; }
    double ChainLength() const { return FChainLength; }

private:
    TSketchVector FCursorPoint;
    double FCurveLength = 0.0;
    double FChainLength = 0.0;
    TSketchCurve *FMeasuredCurve = nullptr;
};

class TSketchCurveAddNodeProcess : public TSketchProcess {
public:
    using TSketchProcess::TSketchProcess;
    void Enter() override;
    void Leave() override { FHasTarget = false; }
    void Hover() override;
    void Track(TSketchShift) override { ShowValues(); }
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    bool CanPopupMenu() override { return true; }
    void ShowPanel() override;
    void ShowValues() override;
    void ClearValues() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;

    bool HasTarget() const { return FHasTarget; }
    const TSketchVector &NodePoint() const { return FNodePoint; }

private:
    TSketchVector FNodePoint;
    bool FHasTarget = false;
    double FSplitParameter = 0.0;
    TSketchBezierCurve *FTargetCurve = nullptr;
};
