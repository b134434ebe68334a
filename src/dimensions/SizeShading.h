#pragma once
// Items that mark the model rather than measure it: a hatched or filled planar face of a panel
// (six line hatches, a colour fill or a picture pattern) and a model edge or a whole rounded
// contour drawn as a thick line.
#include "dimensions/SizeMinimum.h"
#include "scene/NodeGeometry.h"

#include <QBrush>
#include <QImage>
#include <QStringList>

namespace Dimensions {

// The hatch styles every base shares, loaded once for the process: the built-in hatches and
// fill, then the pictures of the data root's "bmp/Patterns" in name order.
struct THatchTable {
    QStringList Names;            // in list-position order
    std::vector<QImage> Patterns; // style 7 + i
    static const THatchTable &Get();
    // Loads from a folder; for the process's table the data root's pattern folder.
    static THatchTable Load(const QString &folder);
    // The toolbar's list positions and the styles they stand for.
    static int StyleOfPosition(int position);
    static int PositionOfStyle(int style);
    // The brush of a style (none for a style that names no pattern); colour 0x00BBGGRR.
    QBrush Brush(int style, int32_t colour) const;
};

class TSizeShading : public TSizeMinimum {
public:
    TSizeShading(TSizeBaze *base, int view, CFurnitureNode *node);
    // The toolbar's "Внутренние объекты", one for the program: the face pick takes every object
    // under the mouse whatever it says.
    static inline bool PickInnerObjects = false;

    bool IsInView(int view) const override;
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void BeforePaint(QPainter &painter, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    // The contour in world points, closed; false when the node or a vertex is gone.
    bool Contour(std::vector<D3DVECTOR> &out) const;
    void PickFace(const TDimMouse &m);

    pNodePlaneVertex Face;
    bool Placing = false;
    int32_t HatchStyle = 3;
    int32_t Colour = 0;
};

class TSizeLine : public TSizeMinimum {
public:
    struct TPointRef {
        uint8_t Kind = 6; // 6 a vertex of the node's first mesh part, 1 the centre of its box
        int32_t Key = 0, Index = 0;
    };

    TSizeLine(TSizeBaze *base, int view, CFurnitureNode *node);

    bool IsInView(int view) const override { return Valid && TSizeMinimum::IsInView(view); }
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void Attach(CHierarchyTree *, int) override { Resolve(); }
    void BeforePaint(QPainter &painter, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    // The points of the references in order; the first that fails ends it and clears Valid.
    bool Resolve();
    void PickEdge(const TDimMouse &m);

    bool Valid = false;
    std::vector<D3DVECTOR> Points;
    std::vector<TPointRef> Refs;
};

}
