#pragma once
// The drill holes of the fittings on the object a draft shows: each clipped to the object,
// drawn where it opens toward the viewer and offered to callouts, which then read its size and
// how many holes share it.
#include "geometry/D3DMath.h"

#include <QString>
#include <array>
#include <vector>

class CFurnitureNode;

namespace Dimensions { class TSizeNote; }

namespace Drafts {

// A hole of a fitting in its model's frame, with the fitting's world matrix.
struct TFittingHole {
    D3DVECTOR Direction{}, Point{};
    double Diameter = 0, Length = 0, Removal = 0;
    D3DMATRIX World{};
};

// One hole of the draft (kept in memory only).
struct THoleFurniture {
    D3DVECTOR Start{}, Direction{};
    double Diameter = 0, Depth = 0;
    uint8_t Flag = 1;
    // Per view: the last paint of that view drew it.
    std::array<uint8_t, 4> Visible{1, 1, 1, 1};
    D3DVECTOR End() const;
};

// The hole's start and direction in world axes.
THoleFurniture MakeHoleLine(const TFittingHole &hole);

struct TDepthRange {
    double Entry = 0, Exit = 0;
};
// The extent of every leaf part of the object along the hole, from its start.
std::vector<TDepthRange> CollectHoleDepths(CFurnitureNode *object, const THoleFurniture &hole);
// How many ranges CollectHoleDepths gives for any hole: the leaf parts that have a vertex.
std::size_t HoleDepthPartCount(CFurnitureNode *object);

// The box spanned by the hole's start and end.
void GetHoleBounds(const THoleFurniture &hole, D3DVECTOR &min, D3DVECTOR &max);

// Clips the hole to an object of the box (world axes) and parts given: false when the hole is
// dropped. One part cuts the hole to it; several leave it whole. The placement, when given,
// moves the hole after clipping.
bool ClipHole(THoleFurniture &hole, const D3DVECTOR &boxMin, const D3DVECTOR &boxMax, const std::vector<TDepthRange> &parts,
              const D3DMATRIX *placement);

// Whether the hole opens on the face toward the viewer looking along -v of a panel whose
// extent along v tops at `top` (every hole of a non-panel object does).
bool HoleFacesViewer(const THoleFurniture &hole, const D3DVECTOR &v, double top, bool panel);

// The callout of hole `index`: "⌀" (the symbol face's 0xC6) and diameter x depth in
// millimetres above the shelf, the count of holes of the same size and " отв." below it.
void HoleNoteLines(const std::vector<THoleFurniture> &holes, int index, QString &upper, QString &lower);
void MakeHoleNoteText(Dimensions::TSizeNote &note, const std::vector<THoleFurniture> &holes, int index);

}
