#pragma once
// The sketch's model objects: points, nodes and the four curve kinds. A curve refers to its end
// nodes and a node lists the curves that end at it; neither owns the other, the sketch's main
// graph owns both. Every node and curve tells its sketch when it is destroyed, so that tools
// holding it let go (no pointer outlives its object).
#include "sketch/ArcData.h"
#include "sketch/BezierCurveData.h"
#include "sketch/EllipseData.h"
#include "sketcher/CircularList.h"

#include <QPoint>
#include <memory>

class TSketch;
class TSketchCurve;

class TSketchObject {
public:
    explicit TSketchObject(TSketch *sketch) : FSketch(sketch) {}
    virtual ~TSketchObject() = default;
    TSketch *Sketch() const { return FSketch; }

protected:
    TSketch *FSketch;
};

class TSketchControl : public TSketchObject {
public:
    using TSketchObject::TSketchObject;
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void ShowValues() {}
    virtual void ClearValues() {}
    void SetActive(bool b);
    bool IsActive() const { return FActive; }

protected:
    bool FActive = false;
};

class TSketchPoint : public TSketchControl {
public:
    TSketchPoint(TSketch *sketch, const TSketchVector &p) : TSketchControl(sketch), FPoint(p) {}
    const TSketchVector &GetPoint() const { return FPoint; }
    void SetPoint(const TSketchVector &p) { FPoint = p; }
    double DistanceTo(const TSketchVector &p) const { return DistanceBetweenPoints(FPoint, p); }
    virtual QPoint GetScreenPoint() const { return {0, 0}; }

protected:
    TSketchVector FPoint;
};

class TSketchRegularPoint : public TSketchPoint {
public:
    using TSketchPoint::TSketchPoint;
    QPoint GetScreenPoint() const override;
};

class TSketchNode : public TSketchRegularPoint {
public:
    TSketchNode(TSketch *sketch, const TSketchVector &p) : TSketchRegularPoint(sketch, p) {}
    ~TSketchNode() override;

    TDRList<TSketchCurve> FJoinedCurves;
    int FNumber = 0;
    // Position saved at the start of a drag (node moving, selection transforms).
    TSketchVector FSavedPoint;

    int GetNodeKind() const;
    static int GetCurveCount(int kind);
    bool IsJoinable() const;
    bool CanAccept(int kind) const;
    bool CanBreak() const { return GetCurveCount(GetNodeKind()) == 2; }
    bool HasBezierCurve() const;
    bool CanSmooth();
    bool CanChamfer() const;
    int GetBezierState() const;
    // The curve joined here other than `curve` (none when the node does not have two).
    TSketchCurve *OtherCurve(const TSketchCurve *curve) const;
};

class TSketchCurve : public TSketchControl {
public:
    TSketchCurve(TSketch *sketch, TSketchNode *start, TSketchNode *end)
        : TSketchControl(sketch), FStartNode(start), FEndNode(end) {}
    ~TSketchCurve() override;

    TSketchNode *FStartNode;
    TSketchNode *FEndNode;
    uint8_t FAtStart = 0;
    int FNumber = 0;

    virtual TCurveData *GetData() const { return nullptr; }
    virtual int GetKind() const { return 0; }
    virtual bool IsStartNode(const TSketchNode *node) const { return false; }
    virtual double GetLength() const { return 0.0; }
    virtual TSketchVector GetPointAt(double) const { return SketchZeroVector; }
    // The division count of this kind in the drawing options (0 for kinds that draw nothing).
    int DrawingDivision() const;
    // The node at the other end from `node` (none for an ellipse or a foreign node).
    TSketchNode *OtherNode(const TSketchNode *node) const;
};

class TSketchPointCurve : public TSketchCurve {
public:
    TSketchPointCurve(TSketch *sketch, const TPointCurveData &data) : TSketchCurve(sketch, nullptr, nullptr), FData(data) {}
    TCurveData *GetData() const override { return &FData; }
    int GetKind() const override { return 0; }
    bool IsStartNode(const TSketchNode *node) const override { return node == FStartNode; }
    TPointCurveData &Data() const { return FData; }

private:
    mutable TPointCurveData FData;
};

class TSketchBezierCurve : public TSketchCurve {
public:
    TSketchBezierCurve(TSketch *sketch, TSketchNode *start, TSketchNode *end, const TBezierCurveData &data)
        : TSketchCurve(sketch, start, end), FData(data) {}
    TCurveData *GetData() const override { return &FData; }
    int GetKind() const override { return 1; }
    bool IsStartNode(const TSketchNode *node) const override { return node == FStartNode; }
    double GetLength() const override;
    TSketchVector GetPointAt(double t) const override { return FData.PointAt(t); }
    TBezierCurveData &Data() const { return FData; }

private:
    mutable TBezierCurveData FData;
};

class TSketchArc : public TSketchCurve {
public:
    TSketchArc(TSketch *sketch, TSketchNode *start, TSketchNode *end, const TArcData &data)
        : TSketchCurve(sketch, start, end), FData(data) {}
    TCurveData *GetData() const override { return &FData; }
    int GetKind() const override { return 2; }
    bool IsStartNode(const TSketchNode *node) const override { return node == FStartNode; }
    bool IsFirstNode(const TSketchNode *node) const { return FData.IsReversed() ? node == FEndNode : node == FStartNode; }
    double GetLength() const override { return FData.GetLength(); }
    TArcData &Data() const { return FData; }

private:
    mutable TArcData FData;
};

class TSketchEllipse : public TSketchCurve {
public:
    TSketchEllipse(TSketch *sketch, TSketchNode *node, const TEllipseData &data)
        : TSketchCurve(sketch, node, nullptr), FData(data) {}
    TCurveData *GetData() const override { return &FData; }
    int GetKind() const override { return 3; }
    double GetLength() const override { return FData.GetLength(); }
    TEllipseData &Data() const { return FData; }

private:
    mutable TEllipseData FData;
};

// Rounds to the nearest whole number; exact halves go toward zero.
double NearestInteger(double x);
