#pragma once
// Filling an empty cabinet section in one step: a number of vertical or horizontal partitions,
// or shelves, spread evenly or at a fixed step, of one plate (and edge band), as one undo step.
#include <QString>
#include <optional>

class TDependPanel;
class TSectionCupboard;

namespace NodeFrames {

enum class TFillKind { Vertical, Horizontal, Shelves };

struct TSectionFill {
    TFillKind Kind = TFillKind::Vertical;
    int Count = 0;
    double Thickness = 0;            // the plate's, metres
    std::optional<double> Step;      // a fixed step (metres); none: even gaps
    // The panel the partitions are measured from and its face (true: far face); none: the
    // section's low bound (left or bottom), far face.
    TDependPanel *Base = nullptr;
    bool BaseFarFace = true;
    double RubricFront = 0, RubricLeft = 0, RubricRight = 0;  // metres
    QString Plate, Edge;             // no edge band when empty
};

// The panel kind the material dialog is asked for.
unsigned FillPanelKind(TFillKind kind);
// The gap between parts: the fixed step, or the n + 1 equal gaps left in `length`.
double FillStep(const TSectionFill &fill, double length);
// Fills the section inside the open undo group; the section the last partition went to.
TSectionCupboard *FillSection(TSectionCupboard *section, const TSectionFill &fill);

}
