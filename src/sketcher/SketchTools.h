#pragma once
// The curve-creating tools: points, segments, Bezier curves, arcs, circles, rectangles,
// polygons, and the chamfer tool.
#include "sketcher/SketchOptions.h"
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

// Curves placed by their two ends and then shaped by further clicks: the start click, the end
// click, the joining of both ends, continuous entry and cancelling are shared; the kinds give
// the preview, the shaping clicks and the curve.
class TSketchTwoEndCurveProcess : public TSketchCurveCreationProcess {
public:
    using TSketchCurveCreationProcess::TSketchCurveCreationProcess;
    bool IsCreating() const override { return FState != 0; }
    void Leave() override { CancelCurve(); }
    void Hover() override { HoverJoinTest(); }
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

protected:
    // The ends as clicked or typed (createNode: the end gets a node of its own).
    void Click(bool createNode, TSketchNode *node);
    virtual void StartPreview() = 0;            // the start is placed at FCurrentPoint
    virtual void EndPlaced() = 0;               // both ends are placed
    virtual bool PreviewDegenerate() const = 0;
    virtual bool PreviewComplete() const { return !PreviewDegenerate(); }
    // A click once both ends are placed (state 2 and on).
    virtual void ShapeClick() = 0;
    virtual TSketchCurve *MakeCurve() = 0;

    TSketchNode *FStartNode = nullptr;
    TSketchNode *FEndNode = nullptr;
    bool FStartNodeCreated = false;
    bool FEndNodeCreated = false;
    int FState = 0;  // 0 idle, 1 end follows, 2 and on: shaping
};

// Bezier curve: click the start, click the end, then drag out the two handles with two more
// clicks (typed values give the handles directly).
class TSketchBezierCreationProcess : public TSketchTwoEndCurveProcess {
public:
    explicit TSketchBezierCreationProcess(TSketch *sketch);
    void Enter() override;
    void Track(TSketchShift) override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;

private:
    void Move();
    void StartPreview() override;
    void EndPlaced() override;
    bool PreviewDegenerate() const override { return FPreview.IsDegenerate(); }
    void ShapeClick() override;
    TSketchCurve *MakeCurve() override;
    TBezierCurveData FPreview;  // states 2 and 3: first and second handle
};

// Arc through three points: start, end, then a point on the arc; or by typed radius and angle.
class TSketchArcCreationProcess : public TSketchTwoEndCurveProcess {
public:
    explicit TSketchArcCreationProcess(TSketch *sketch);
    void Enter() override;
    void Track(TSketchShift) override;
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;

private:
    void StartPreview() override;
    void EndPlaced() override;
    bool PreviewDegenerate() const override { return FPreview.IsDegenerate(); }
    bool PreviewComplete() const override { return !FPreview.IsEndPointMode() && !FPreview.IsDegenerate(); }
    void ShapeClick() override;
    TSketchCurve *MakeCurve() override;
    TArcData FPreview;  // state 2: the point on the arc follows
};

// Ellipse by its centre, a radius and then the other radius with the tilt (variant 0); by the
// diagonal of its bounding rectangle (1); by the centre and a corner of that rectangle (2).
// Its centre node is always new.
class TSketchEllipseCreationProcess : public TSketchCurveCreationProcess {
public:
    explicit TSketchEllipseCreationProcess(TSketch *sketch);
    bool IsCreating() const override { return true; }
    bool CanPopupMenu() override { return false; }
    void Enter() override;
    void Leave() override { CancelCurve(); }
    void Hover() override {}
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void CancelCurve() override;
    void SetVariant(int v) override;
    void SetJoining(bool) override {}
    void ApplyValue(int code) override;
    void ShowValues() override;
    void ShowPanel() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    int State() const { return FState; }

private:
    int FirstState() const { return FVariant == 1 ? 5 : FVariant == 2 ? 3 : 0; }
    void Follow();
    void Click(bool ctrl);
    void NewCentre(const TSketchVector &at);
    TEllipseData FPreview;
    TSketchVector FCorner1, FCorner2, FCenterPoint;
    TSketchNode *FCenterNode = nullptr;
    int FState = 0;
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
    // The move step and the click step of the current state, for the mouse and typed points.
    void Step();
    void Click();
    void Preview();
    void DeleteTemporaryNodes(bool centreToo);
    TEllipseData FPreview;
    TSketchVector FFirstPoint, FSecondPoint, FThirdPoint;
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
    // The panel's edits: "<prefix>_x0", "<prefix>_y0", "<prefix>Width", "<prefix>Height".
    virtual QString EditPrefix() const { return QStringLiteral("eRectangleCreation"); }
    TSketchVector FCorner;
};

// A rectangle whose four corners are all finished alike, by the kind and size R of the sketch's
// second chamfer parameters. R must stay below half the width and half the height.
class TSketchRectFaskaCreationProcess : public TSketchRectangleCreationProcess {
public:
    using TSketchRectangleCreationProcess::TSketchRectangleCreationProcess;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void FinishCurve() override;
    void ApplyValue(int) override {}
    void ShowPanel() override;

protected:
    QString EditPrefix() const override { return QStringLiteral("eRectFaskaCreation"); }

private:
    // The palette's kind buttons and "R = " into the sketch's parameters; false on a bad size.
    bool ReadFaska();
    TSketchFaska FFaska;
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
std::vector<TSketchNode *> AddClosedPolyline(TSketch *sketch, const std::vector<TSketchVector> &points);
// A tool's red feedback line through the points, in screen pixels.
void PaintPolyline(QPainter &painter, const TSketch &sketch, const std::vector<TSketchVector> &points, bool closed);
