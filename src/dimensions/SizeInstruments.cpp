// The base's instruments, its bind point search and the snap switches behind it.
#include "dimensions/DimensionBase.h"

#include "dimensions/DimMath.h"
#include "dimensions/FittingInstruments.h"
#include "dimensions/SizeAuto.h"

#include <cmath>

namespace Dimensions {

// The order matters: the front instrument is the fallback of ActivateInstrument, and where two
// accept the same mode the later one wins. FInstruments owns them; FInstrument only points into
// it.
void TSizeBaze::MakeInstruments()
{
    FInstruments.push_back(std::make_unique<TInstrument>(this));
    FInstruments.push_back(std::make_unique<TIMovingFurniture>(this));
    FInstruments.push_back(std::make_unique<TICopyFurniture>(this));
    FInstruments.push_back(std::make_unique<TIRepulseFurniture>(this));
    FInstruments.push_back(std::make_unique<TIStateGabarite>(this));
    FInstruments.push_back(std::make_unique<TIStateNoteHoles>(this));
    FInstrument = FInstruments.front().get();
    FInstrumentIndex = 0;
}

bool TSizeBaze::SelectInstrument(int mode) { return Enabled && ActivateInstrument(mode); }

bool TSizeBaze::ActivateInstrument(int mode)
{
    // Null marks that no instrument has accepted yet; the test after the loop needs it to tell a
    // match from the fallback.
    FInstrument = nullptr;
    // Every one is asked, so each can switch itself off.
    for (size_t i = 0; i < FInstruments.size(); ++i)
        if (FInstruments[i]->Activate(mode)) {
            FInstrument = FInstruments[i].get();
            FInstrumentIndex = int(i);
        }
    if (FInstrument) return true;
    FInstrument = FInstruments.front().get();
    FInstrumentIndex = 0;
    return false;
}

std::unique_ptr<TBindPoint> TSizeBaze::FindBindPoint(const TDimMouse &m, const std::vector<int32_t> *keys, bool includeKeys)
{
    const double ppm = FViews ? FViews->PixelsPerMetre() : 0;
    // BindDistance is in pixels, the search in metres: 10 pixels at 500 pixels per metre give
    // 0.02. Without a usable scale 0.02 stands in.
    const long double tolerance = ppm > 0 ? BindDistance / ppm : 0.02;
    // A base shown no scene yet places its points freely.
    auto bind = FTree ? Dimensions::FindPoint(this, m.Origin, m.Direction, FTree, SnapMask, tolerance, BindKind, keys, includeKeys, ExtraHoles)
                      : FreeBindPoint(m.Origin, m.Direction);
    // TSizeNote::PlaceAtMouse reads the flags to see whether a point was bound, so a kind left by
    // an earlier search must not survive.
    if (!FTree) BindKind = {};
    FBindPoint = bind->Clone();
    return bind;
}

void TSizeBaze::SetSnapFlags(uint16_t flags)
{
    SnapFlags = flags;
    // Bit 16 is in the mask whatever the flags are. Flags 2 and 32 together give 16 + 1 + 4 = 21.
    uint32_t mask = 16;
    if (flags & 2) mask |= 1;
    if (flags & 64) mask |= 2;
    if (flags & 32) mask |= 4;
    if (flags & 2048) mask |= 0xE0;
    if (flags & 1024) mask |= 256;
    SnapMask = mask;
}

void TSizeBaze::SetSnap(uint16_t bits) { SetSnapFlags(uint16_t(SnapFlags | bits)); }
void TSizeBaze::ResetSnap(uint16_t bits) { SetSnapFlags(uint16_t(SnapFlags & ~bits)); }
void TSizeBaze::ToggleSnap(uint16_t bits) { IsSnap(bits) ? ResetSnap(bits) : SetSnap(bits); }

// Zeroes the two small components of v when they are within tolerance and returns their squared
// length, or returns 1e10 with v untouched. With t = 0.01, v = (1, 0.001, 0.002) has the smallest
// sum 0.000005, below 0.0001, and becomes (1, 0, 0).
double TSizeBaze::AxisConstraint(D3DVECTOR &v, bool force) const
{
    if (!force && (!(SnapFlags & 16) || (SnapFlags & 1))) return 1e10;
    const double ppmm = FViews ? FViews->PixelsPerMetre() / 1000 : 0;
    if (ppmm <= 0) return 1e10;
    const double t = 0.001 / ppmm * double(AngleTolerance);
    const double x = v.x, y = v.y, z = v.z;
    const double sums[3] = {x * x + y * y, x * x + z * z, y * y + z * z};
    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (sums[i] < sums[smallest]) smallest = i;
    if (t * t <= sums[smallest]) return 1e10;
    // The smallest sum names the two small components.
    if (smallest == 0) v.x = v.y = 0;
    if (smallest == 1) v.x = v.z = 0;
    if (smallest == 2) v.y = v.z = 0;
    return sums[smallest];
}

// The key goes by reference, so a change made by one item reaches the next.
void TSizeBaze::KeyDown(int &key, int shift)
{
    if (!Enabled) return;
    for (const auto &item : FItems) item->KeyDown(key, shift);
    if (NeedsRender) Render();
}

}
