/*
 * Holds the drawer settings of a section, reads and writes them, and shares out the spare height.
 * The constructor creates the three gaps and points the box height at the same parent dimension.
 * Serialize handles both directions field by field, and DistributeGaps gives the drawers whole
 * millimetres and a gap the leftover.
 */
#include "cupboard/Interior/SettingsBoxs.h"

#include "cupboard/PartHelpers.h"

#include <cmath>

using namespace InfoFurniture;

TSettingsBoxs::TSettingsBoxs(TGDimension3D *sizes)
    : FGapTop(PartHelpers::Member(sizes->Y)), FGapBottom(PartHelpers::Member(sizes->Y)),
      FGapBetween(PartHelpers::Member(sizes->Y)), FHeightBoxs(&sizes->Y)
{
    FGapTop->SetAbsValue(0.001);
    FGapBottom->SetAbsValue(0.001);
    FGapBetween->SetAbsValue(0.003);
}

int32_t TSettingsBoxs::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSettingsBoxs", BlockVersion, [&](TInfoMemory &m) {
        for (TDimension *d : {FGapTop.get(), FGapBottom.get(), FGapBetween.get()}) PartMemory::Dimension(m, d);
        for (double &v : FIndentFront) m.Field(v);
        for (bool *b : {&FFrontInclude, &FIncludeFront, &FBackInclude, &FBottomInclude, &FIsLeft, &FIsRight})
            PartMemory::Flag(m, *b);
        if (m.Version() >= 1) {
            PartMemory::Flag(m, FIsCutter);
            m.Field(FCutterDepth);
            m.Field(FCutterWidth);
            PartMemory::Flag(m, FCutterIsQuarter);
            m.Field(FRubricBottom);
        }
        // A block older than version 2 must come out as type 0, not as the constructor's default
        // of 1.
        if (m.Version() >= 2) m.Field(FTypeFront);
        else if (m.Reading()) FTypeFront = 0;
        if (m.Version() >= 3) {
            m.String(FGuides);
            m.String(FHands);
            m.Field(FCountHands);
            m.Field(FGapHands);
            m.Field(FHeightHands);
        }
        if (m.Version() >= 4) m.Field(FHeightMode);
        if (m.Version() >= 5)
            for (bool *b : {&FIsFrontPanel, &FIsBackPanel, &FIsFront}) PartMemory::Flag(m, *b);
        if (m.Version() >= 6)
            for (double *v : {&FGapBottomRight, &FGapBottomLeft, &FGapBottomFront, &FGapBottomBack}) m.Field(*v);
    }));
}

void TSettingsBoxs::DistributeGaps(std::size_t drawers)
{
    if (drawers == 0) return;
    // In whole millimetres: a division in metres would lose one to rounding now and then.
    const long long height = std::llround(FHeightBoxs.FDimension->Value() * 1000.0);
    const long long n = static_cast<long long>(drawers);
    // Rounded down, not toward zero: a negative free height leaves a remainder of 0 to n - 1 mm too.
    const long long each = height / n - ((height % n) < 0 ? 1 : 0);
    // 700 mm over 3 drawers gives 233 each and 1 mm over; -7 mm gives -3 each and 2 mm over.
    double rest = static_cast<double>(height - each * n) / 1000.0;
    const uint8_t mask = FFixedGaps == 0 ? uint8_t(FixedBottom) : FFixedGaps;
    // With no mark the mask is 5: bit 2 is clear, so the top takes the remainder. With 3 the
    // bottom takes it. Clearing rest keeps a mask of 1 from paying it out twice.
    if (!(mask & 2)) {
        FGapTop->SetAbsValue(FGapTop->Value() + rest);
        rest = 0;
    }
    if (!(mask & 4)) FGapBottom->SetAbsValue(FGapBottom->Value() + rest);
    FFixedGaps = 0;
}
