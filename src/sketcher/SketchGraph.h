#pragma once
// A layer of sketch nodes and curves: lists, hit queries for the cursor and the tools, and the
// array form. Only the main graph owns its objects; the tools' feedback graphs refer to objects
// of the main graph and empty themselves with RemoveAll.
#include "sketcher/SketchArray.h"
#include "sketcher/SketchObjects.h"

#include <memory>

class TSketchGraph : public TSketchControl {
public:
    explicit TSketchGraph(TSketch *sketch, bool owner = false);
    ~TSketchGraph() override;

    TDRList<TSketchNode> *FNodes;
    TDRList<TSketchCurve> *FCurves;

    bool Owner() const { return FOwner; }
    // Takes over the other graph's objects (the other graph is left empty).
    void Assign(TSketchGraph &graph);
    void AddGraph(TSketchGraph &graph);
    void AddNode(TSketchNode *node);
    void AddCurve(TSketchCurve *curve);
    // Destroys the node with every curve joined at it.
    void DeleteNode(TSketchNode *node);
    // Unlinks the curve from its nodes and destroys it; nodes left bare stay.
    void DeleteCurve(TSketchCurve *curve);
    // Destroys (owner) or forgets every object.
    void Clear();
    TSketchNode *NodeByIndex(int index) const;
    TSketchCurve *CurveByIndex(int index) const;

    double NearestNode(const TSketchVector &p, TSketchNode *&node) const;
    double NearestCurve(const TSketchVector &p, TSketchCurve *&curve) const;
    double NearestIntersection(const TSketchVector &p, TSketchVector &point) const;
    double NearestMiddle(const TSketchVector &p, TSketchVector &point) const;
    double NearestNodeByX(double x, TSketchNode *&node) const;
    double NearestNodeByY(double y, TSketchNode *&node) const;
    double MaxDistance(const TSketchVector &p) const;
    bool SamePixel(const TSketchVector &a, const TSketchVector &b) const;
    double ContourLength(TSketchCurve *c0) const;
    bool FindJoinableNode(const TSketchVector &p, TSketchNode *&node, bool &unique) const;
    bool FindJoinTarget(TSketchNode *node, const TSketchVector &p, TSketchNode *&target, bool &unique) const;

    // Menu queries over the nodes on the pixel of `point` (walk order); `unique` tells whether
    // the command has exactly one way to act, the out node is the last candidate.
    bool CanJoin(const TSketchVector &point, TSketchNode *&first, TSketchNode *&second, bool &unique) const;
    bool CanBreak(const TSketchVector &point, TSketchNode *&node, bool &unique) const;
    bool CanMakeBezier(const TSketchVector &point, TSketchNode *&node, bool &unique) const;
    bool CanSmooth(const TSketchVector &point, TSketchNode *&node, bool &unique) const;
    bool CanChamfer(const TSketchVector &point, TSketchNode *&node, bool &unique) const;
    bool NodesAt(const TSketchVector &point, bool &unique) const;
    static bool CanMakeSegment(const TSketchCurve *curve);
    static bool CanMakeBezierCurve(const TSketchCurve *curve);
    // Node and curve edits; the caller takes the undo snapshot.
    // The curves of `node` move onto `target` (which keeps its place) and `node` is destroyed.
    void JoinNodes(TSketchNode *target, TSketchNode *node);
    // One curve of the node goes to a new node at the same place, which is returned.
    TSketchNode *BreakNode(TSketchNode *node);
    // The two tangents at the node become collinear; false when the node cannot be smoothed.
    bool SmoothNode(TSketchNode *node);
    void CurveToSegment(TSketchCurve *curve);
    void CurveToBezier(TSketchCurve *curve);
    // Two curves joined at a new node at parameter t (0 < t < 1) in place of `curve`.
    TSketchNode *SplitCurve(TSketchBezierCurve *curve, double t);

    std::unique_ptr<TSketchArray> MakeImage() const;
    // A graph owning new objects built from the array; point curves come back at the node that
    // lists them, and no node lists a curve that was not made.
    static std::unique_ptr<TSketchGraph> CreateFromImage(const TSketchArray &array);

private:
    template <class Predicate>
    bool SingleNodeAt(const TSketchVector &point, TSketchNode *&node, bool &unique, Predicate pass) const;
    // The node nearest in y (alongY) or in x; the last of equal ones wins.
    double NearestNodeAlong(bool alongY, double value, TSketchNode *&node) const;
    bool FOwner;
};

using TSketchMainGraph = TSketchGraph;
