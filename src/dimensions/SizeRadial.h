#pragma once
// The radius of a rounded contour (a leader from the arc's centre to the arc, "R" and the value)
// and the angle between two model edges (two legs from their meeting point, an arc or a square
// mark for a right angle, the value in degrees).
#include "dimensions/SizeMinimum.h"

namespace Dimensions {

// The automatic field of the measured items' texts.
QString AutoSizeField();

// An arc the analysis of a panel's mesh found: its vertices in the node's first mesh part.
struct TInfoRadiusOfCFurnitureNode {
    int32_t NodeKey = 0;
    long double Radius = 0;
    D3DVECTOR Normal{}, Centre{};
    std::vector<int32_t> Points;
    bool Holds(int32_t vertex) const;
    // Coaxial arcs of one node with radii within 1 % stand for one radius.
    static bool Same(const TInfoRadiusOfCFurnitureNode &a, const TInfoRadiusOfCFurnitureNode &b);
};

class TSizeRadial : public TSizeMinimum {
public:
    TSizeRadial(TSizeBaze *base, int view, CFurnitureNode *node);

    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void DragHandle(const TDimMouse &, int) override { Dirty = true; }
    void Paint(QPainter &painter, int view) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void BeforePaint(QPainter &painter, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;
    // Fills the item from a candidate; a candidate without points or a node that is not a leaf
    // of the base's tree raises with the reason.
    void Set(const TInfoRadiusOfCFurnitureNode &radial);

    long double Radius = 0;
    D3DVECTOR Leader{}, Centre{}, PlaneNormal{};
    QString ValueText = QStringLiteral("0");
};

class TSizeAngle : public TSizeMinimum {
public:
    struct TEdgeRef {
        int32_t Key = 0, First = 0, Second = 0;
    };

    TSizeAngle(TSizeBaze *base, int view, CFurnitureNode *node);

    bool IsInView(int view) const override { return Valid && TSizeMinimum::IsInView(view); }
    void Update() override;
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void DragHandle(const TDimMouse &m, int handle) override;
    void Paint(QPainter &painter, int view) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void ViewUpdate(int view) override;
    void Attach(CHierarchyTree *, int) override { ComputeAngle(); }
    void BeforePaint(QPainter &painter, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    // The angle from the two edges, then the stored sector.
    void ComputeAngle();
    // Which of the four angles between the lines: flips relative to the computed one.
    void ApplySector(int sector);
    // The full angle from side 1 to side 2 about the normal, 0 to 2π.
    double FullAngle() const;

    long double Angle = 0, Radius = 0;
    D3DVECTOR PlaneNormal{}, Vertex{}, Vertex2{}, Side1{}, Side2{}, Arrow1{}, Arrow2{};
    TEdgeRef Edge1, Edge2;
    int32_t Sector = 0;
    bool Valid = true, RecomputePending = true;
    QString ValueText = QStringLiteral("0");

private:
    void PlaceArc(const TDimMouse &m);
    void FormatValue();
};

// Radius items for the base's candidates of its current node, coaxial arcs of one radius once.
void AnalizingTreeOfSizeRadius(TSizeBaze *base);

}
