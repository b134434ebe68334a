#pragma once
// The fronts page's arithmetic: the opening between two bounding panels, the halves of a double
// front, how a typed width or height shares its difference between the two indents, and which
// part a click in a view picks.
#include <vector>

namespace NodeFrames {
// Along one axis, between the low and the high bounding panel: an overlay front reaches from the
// low panel's near face to the high one's far face, an inset front from far face to near face.
double OpeningSpan(double lowOffset, double lowSize, double highOffset, double highSize, bool overlay);
// Each half of a double front over an opening of this width, 2 mm apart.
double DoubleFrontHalf(double width);

// Where a size difference goes: all to the high indent, all to the low one, or shared.
enum class TIndentSide { High, Low, Shared };
// Millimetres each indent grows by when the front's available size (metres) is cut to the wanted
// one: whole millimetres, halves to the even neighbour; shared, the high indent takes the
// rounded half and the low one the rest.
struct TIndentGrowth {
    double Low = 0, High = 0;
};
TIndentGrowth ShareSizeChange(double available, double wanted, TIndentSide side);
}

namespace NodeFrames {
// A part's box as it covers a view, in view pixels; rank orders kinds (lower first).
struct TPickBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Rank = 0;
};
// The box under the point: of the lowest rank, the smallest; −1 for none. A thin gap lies on its
// fronts and a front over its section, so ranks go gap, front, section.
int PickBox(const std::vector<TPickBox> &boxes, double x, double y);
}
