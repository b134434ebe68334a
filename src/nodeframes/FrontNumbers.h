#pragma once
// The fronts page's arithmetic: the opening between two bounding panels, the halves of a double
// front, and how a typed width or height shares its difference between the two indents.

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
