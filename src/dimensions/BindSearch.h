#pragma once
// The bind point search: the model element nearest a picking ray among the leaves of a scene
// tree (a vertex, a fitting's drill hole, the middle of an edge, a point on an edge, a point on
// a face, in that order), then the alignment with vertices along the world axes, else a free
// point on the world plane that faces the viewer most. The flag word is both the request and
// the result.
#include "dimensions/BindPoint.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class CHierarchyTree;
class QPainter;

namespace Dimensions {

class TDimViews;
class TSizeBaze;

enum : uint32_t {
    BPT_VERTEX = 0x1,
    BPT_LINE_POINT = 0x2,
    BPT_LINE_MIDDLE = 0x4,
    BPT_PLANE_POINT = 0x10,
    BPT_ALIGN_X = 0x20,
    BPT_ALIGN_Y = 0x40,
    BPT_ALIGN_Z = 0x80,
    BPT_HOLE = 0x100,
    BPT_ALL = 0x40000000
};

// A drill hole in world coordinates: where it starts and where it goes.
struct TWorldHole {
    D3DVECTOR Point{}, Direction{};
};

struct TBindSearchResult {
    uint32_t Flags = 0;
    // The direction of the hole taken (BPT_HOLE).
    D3DVECTOR HoleDirection{};
};

// Never returns nothing. keys: the node filter (none: with includeKeys set every node is
// rejected); with includeKeys clear the listed keys are left out, with it set only they are
// searched. Nodes an item of the base stands for are left out; the base's fitting items and
// extraHoles give the holes. A missing tree raises " FindPoint() --- !Tree ".
std::unique_ptr<TBindPoint> FindPoint(const TSizeBaze *base, const D3DVECTOR &origin, const D3DVECTOR &direction,
                                      CHierarchyTree *tree, uint32_t request, long double tolerance,
                                      TBindSearchResult &result, const std::vector<int32_t> *keys = nullptr,
                                      bool includeKeys = false, const std::vector<TWorldHole> *extraHoles = nullptr);

// The plain point where the ray crosses the plane through the origin across the world axis
// nearest the ray.
std::unique_ptr<TBindPoint> FreeBindPoint(const D3DVECTOR &origin, const D3DVECTOR &direction);

// A dotted line across the whole view rectangle through p along d (nothing when the direction
// projects to a point).
void PaintLineAcrossView(QPainter &painter, const TDimViews &views, const D3DVECTOR &p, const D3DVECTOR &d,
                         const QColor &colour, const QRect &rect);

// The found point with its marker, red guides and the label of its kind and alignments; the
// label is given back.
QString PaintBindPoint(QPainter &painter, const TBindPoint *bind, const TBindSearchResult &result, const TDimViews &views,
                    bool label, const QRect &viewRect);

}
