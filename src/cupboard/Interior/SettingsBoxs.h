#pragma once
// What the drawers of one section share: the group's gaps in the section, how the boxes are
// sized and built, runners, handles and the facade type. Every drawer stores a copy of its
// section's settings in its own block.
#include "cupboard/CarcassParts.h"

#include <array>

class TSettingsBoxs {
public:
    static constexpr uint32_t BlockVersion = 6;
    // Which gaps the last edit fixed: the top (3), the bottom (5) or the gap between (1).
    enum : uint8_t { FixedTop = 3, FixedBottom = 5, FixedBetween = 1 };

    explicit TSettingsBoxs(TGDimension3D *sizes);
    int32_t Serialize(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // The height left to `drawers` drawers in whole millimetres each: the remainder goes to the
    // top gap, or to the bottom gap when the last edit fixed the top one.
    void DistributeGaps(std::size_t drawers);

    TDimPtr FGapTop, FGapBottom, FGapBetween;
    TCirDim FHeightBoxs;
    std::array<double, 4> FIndentFront{0.01, 0.01, 0.01, 0.01};
    bool FFrontInclude = true, FBackInclude = true, FBottomInclude = false;
    bool FIsLeft = true, FIsRight = true, FIsFront = true, FIncludeFront = false;
    QString FGuides;
    double FGuideHeight = 0.0;
    uint8_t FHeightMode = 0;
    bool FIsFrontPanel = true, FIsBackPanel = true;
    bool FIsCutter = false;
    double FCutterDepth = 0.0, FCutterWidth = 0.0;
    bool FCutterIsQuarter = false;
    double FRubricBottom = 0.0;
    double FGapBottomRight = 0.0, FGapBottomLeft = 0.0, FGapBottomFront = 0.0, FGapBottomBack = 0.0;
    int32_t FTypeFront = 1;
    QString FHands;
    int32_t FCountHands = 1;
    double FGapHands = 0.02, FHeightHands = 0.0;
    uint8_t FFixedGaps = 0;
};
