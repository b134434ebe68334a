#pragma once
// The sketch options block: alignment switches per tool, snap radii and mark sizes in pixels of
// the sketch's control, and the numbers of straight pieces curves are drawn and converted with.
#include <cstdint>

struct TSketchOptions {
    uint8_t FContinuous = 1;
    uint8_t FSegmentCreationSticking = 1;
    uint8_t FBezierCurveCreationSticking = 1;
    uint8_t FArcCreationTailsSticking = 1;
    uint8_t FArcCreationRadiusSticking = 0;
    uint8_t FEllipseCreationCenterSticking = 1;
    uint8_t FEllipseCreationSizeSticking = 0;
    uint8_t FRectangleCreationSticking = 1;
    uint8_t FRectFaskaCreationSticking = 1;
    uint8_t FSegmentsMovingSticking = 1;
    uint8_t FBezierCurvesMovingSticking = 1;
    uint8_t FArcsMovingSticking = 1;
    uint8_t FEllipseMovingSticking = 1;
    int32_t FNodeStickingRange = 6;
    int32_t FLineStickingRange = 5;
    int32_t FNodeSize = 2;
    int32_t FBezierHeadSize = 2;
    int32_t FBezierCurveDrawingDivision = 15;
    int32_t FArcDrawingDivision = 20;
    int32_t FEllipseDrawingDivision = 20;
    int32_t FBezierCurveMaking3DDivision = 15;
    int32_t FArcMaking3DDivision = 20;
    int32_t FEllipseMaking3DDivision = 20;

    bool operator==(const TSketchOptions &) const = default;
};

// One editable number of the options dialog: its field and the range it accepts.
struct TSketchOptionRange {
    const char *control;
    int32_t TSketchOptions::*field;
    int32_t minimum;
    int32_t maximum;
};

// The ten numbers in the order the dialog checks them.
inline constexpr TSketchOptionRange SketchOptionRanges[] = {
    {"eNodeStickingRange", &TSketchOptions::FNodeStickingRange, 1, 10},
    {"eLineStickingRange", &TSketchOptions::FLineStickingRange, 1, 10},
    {"eNodeSize", &TSketchOptions::FNodeSize, 0, 5},
    {"eBezierHeadSize", &TSketchOptions::FBezierHeadSize, 0, 5},
    {"eBezierCurveDrawingDivision", &TSketchOptions::FBezierCurveDrawingDivision, 5, 100},
    {"eArcDrawingDivision", &TSketchOptions::FArcDrawingDivision, 8, 100},
    {"eEllipseDrawingDivision", &TSketchOptions::FEllipseDrawingDivision, 8, 100},
    {"eBezierCurveMaking3DDivision", &TSketchOptions::FBezierCurveMaking3DDivision, 5, 100},
    {"eArcMaking3DDivision", &TSketchOptions::FArcMaking3DDivision, 8, 100},
    {"eEllipseMaking3DDivision", &TSketchOptions::FEllipseMaking3DDivision, 8, 100},
};

// Chamfer parameters: kind 0 straight chamfer, 1 square notch, 2 outward arc, 3 hollow arc.
struct TSketchFaska {
    uint8_t kind = 0;
    double size = 100.0;
};

#include <QString>
#include <functional>

// The options dialog's "OK": each of the ten edits read as a whole number within its range, in
// the dialog's order. Answers the first edit that fails (its control name), leaving `block`
// unchanged; or an empty name after writing the numbers into `block`.
QString ApplyOptionTexts(const std::function<QString(const char *control)> &text, TSketchOptions &block);
