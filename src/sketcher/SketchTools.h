#pragma once
// The curve-creating tools: points, segments, Bezier curves, arcs, circles, rectangles,
// polygons, and the chamfer tool.
#include "sketcher/SketchProcess.h"

#include <vector>

class TSketchPointCreationProcess : public TSketchCurveCreationProcess {
public:
    static constexpr int MaxPointCount = 1000;
    explicit TSketchPointCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return true; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Hover() override { HoverJoinTest(); }
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void SetVariant(int v) override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    // Refuses (answers false) counts below 1, below 2 spread on a curve, and above the bound.
    bool SetPointCount(int n);
    int PointCount() const { return int(FPoints.size()); }
    TSketchNode *LastNode() const { return FLastNode; }

private:
    void DistributePoints();
    std::vector<TSketchVector> FPoints;
    TSketchCurve *FPickedCurve = nullptr;
    TSketchNode *FLastNode = nullptr;
};

class TSketchSegmentCreationProcess : public TSketchCurveCreationProcess {
public:
    explicit TSketchSegmentCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return FState != 0; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Hover() override { HoverJoinTest(); }
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void SetVariant(int v) override;
    void ApplyValue(int code) override;
    void OptionsChanged() override { Configure(); }
    void ShowValues() override;
    void ClearValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

private:
    void Configure();
    void StartSegment(bool createNode, TSketchNode *node);
    void TrackEnd();
    void EndSegment(bool createNode, TSketchNode *node);
    TBezierCurveData FPreview;
    TSketchVector FStartPoint, FEndPoint, FDirection;
    TSketchNode *FStartNode = nullptr;
    TSketchNode *FEndNode = nullptr;
    bool FStartNodeCreated = false;
    bool FEndNodeCreated = false;
    int FState = 0;
    TSketchCurve *FReferenceCurve = nullptr;
};

// Bezier curve: click the start, click the end, then drag out the two handles with two more
// clicks (typed values give the handles directly).
class TSketchBezierCreationProcess : public TSketchCurveCreationProcess {
public:
    explicit TSketchBezierCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return FState != 0; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Hover() override { HoverJoinTest(); }
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

private:
    void Click(bool createNode, TSketchNode *node);
    void Move();
    TBezierCurveData FPreview;
    TSketchNode *FStartNode = nullptr;
    TSketchNode *FEndNode = nullptr;
    bool FStartNodeCreated = false;
    bool FEndNodeCreated = false;
    int FState = 0;  // 0 idle, 1 end follows, 2 first handle, 3 second handle
};

// Arc through three points: start, end, then a point on the arc; or by typed radius and angle.
class TSketchArcCreationProcess : public TSketchCurveCreationProcess {
public:
    explicit TSketchArcCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return FState != 0; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Hover() override { HoverJoinTest(); }
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

private:
    void Click(bool createNode, TSketchNode *node);
    TArcData FPreview;
    TSketchNode *FStartNode = nullptr;
    TSketchNode *FEndNode = nullptr;
    bool FStartNodeCreated = false;
    bool FEndNodeCreated = false;
    int FState = 0;  // 0 idle, 1 end follows, 2 bulge follows
};

// Circle by centre and radius (variant 0), two diameter ends (1) or three points (2).
class TSketchCircleCreationProcess : public TSketchCurveCreationProcess {
public:
    explicit TSketchCircleCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return FState == 1 || FState == 3 || FState == 4; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void SetVariant(int v) override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

private:
    void StartAtCentre();
    void Preview();
    void DeleteTemporaryNodes(bool centreToo);
    TEllipseData FPreview;
    TSketchVector FFirstPoint, FSecondPoint;
    TSketchNode *FCenterNode = nullptr;
    TSketchNode *FFirstNode = nullptr;
    TSketchNode *FSecondNode = nullptr;
    int FState = 0;
};

// Shapes made by two clicks (a first point, then the size): the second click finishes, a right
// click cancels.
class TSketchTwoClickCreationProcess : public TSketchCurveCreationProcess {
public:
    using TSketchCurveCreationProcess::TSketchCurveCreationProcess;
    bool IsCreating() const override { return FState != 0; }
    void Leave() override { CancelCurve(); }
    void MouseDown(TSketchButton button, TSketchShift) override;
    void CancelCurve() override;

protected:
    // The first click: the undo snapshot is taken, the shape starts at the current point.
    virtual void StartShape() = 0;
    int FState = 0;
};

class TSketchRectangleCreationProcess : public TSketchTwoClickCreationProcess {
public:
    explicit TSketchRectangleCreationProcess(TSketch *sketch);
    void Enter() override;
    void Track(TSketchShift) override;
    void FinishCurve() override;
    void SetVariant(int) override { CancelCurve(); ShowPanel(); }
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;

protected:
    void StartShape() override { FCorner = FCurrentPoint; }
    TSketchVector FCorner;
};

class TSketchPolygonCreationProcess : public TSketchTwoClickCreationProcess {
public:
    static constexpr int MaxVertexCount = 1000;
    explicit TSketchPolygonCreationProcess(TSketch *sketch);
    void Enter() override;
    void Track(TSketchShift) override;
    void FinishCurve() override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    // Refuses counts below 3 and above the bound.
    bool SetCount(int n);
    int Count() const { return FCount; }
    std::vector<TSketchVector> Vertices() const;

protected:
    void StartShape() override
    {
        FCenter = FCurrentPoint;
        FRadius = 0.0;
    }

private:
    TSketchVector FCenter;
    double FRadius = 0.0;
    double FAngle = 0.0;
    int FCount = 6;
};

// Adds a closed chain of straight segments through the points to the main graph.
void AddClosedPolyline(TSketch *sketch, const std::vector<TSketchVector> &points);
