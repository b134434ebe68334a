#pragma once
// The sheet of the draft window: where it lies in its scroll box for its proportion and share,
// the share's commands, the title block's cells under the panes, and the zoom factors of the
// drawing scale and the wheel.
#include <QString>
#include <vector>

namespace Drafts {

// The share of the box the sheet takes: the enlarging and shrinking steps and their bounds.
double EnlargeSheet(double scaleSheet);
double ShrinkSheet(double scaleSheet);
// The choices of the sheet's size: 0 real size, 1 the sheet's height, 2 its width, 3 free.
double ScaleSheetFor(int choice, double scaleSheet, double ratioSheet, double sheetFactor);
// The orientation buttons act only from the other side (both at a ratio of exactly 1).
inline bool TurnsLandscape(double ratioSheet) { return ratioSheet <= 1; }
inline bool TurnsPortrait(double ratioSheet) { return ratioSheet >= 1; }

struct TSheetPlace {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The scroll ranges of the box.
    int RangeX = 0, RangeY = 0;
};
// The ratio is the sheet's height over its width; the scroll bars' sizes come off the side the
// sheet is measured along.
TSheetPlace PlaceSheet(double ratioSheet, double scaleSheet, int boxWidth, int boxHeight, int hScrollBar, int vScrollBar);

// The sheet's shorter side over 740 pixels.
double SheetFactorOf(int sheetWidth, int sheetHeight);
// The pane caption's font weight: the dimension style's weight scaled with the sheet, whole
// (0 stays the face's own weight).
int CaptionFontWeight(int styleWeight, double symbolScale);
// The zoom of a pane that shows its drawing at m1 : m2 (zeros count as 1) on a sheet of factor
// F when one millimetre takes `millimetre` screen units at its camera now.
double ScaleZoomFactor(double sheetFactor, double m1, double m2, double millimetre);
// The wheel's zoom factor at the screen scale s and how many times it applies.
double WheelZoomFactor(double s, int delta);
int WheelZoomSteps(int delta);

struct TTitleCell {
    QString Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
struct TTitleLayout {
    int FontSize = 0, RowHeight = 0, Height = 0;
    // The blank space left of the block.
    int ClearSpaceWidth = 0;
    // Labels "Cell_n_1", values "Cell_n_2", the signature row "Cell_s_1" to "Cell_s_4".
    std::vector<TTitleCell> Cells;
    const TTitleCell *Cell(const QString &name) const;
};
// The block `blockWidth` wide on a sheet whose shorter side is `shorterSide` pixels.
TTitleLayout LayoutTitle(int blockWidth, int shorterSide);

}
