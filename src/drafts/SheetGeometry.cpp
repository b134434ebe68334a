/*
 * Works out the pixel geometry of the draft sheet and its title block, and the zoom factors that
 * go with them. Results depend on the arguments alone. A sheet is described by its ratio of height
 * to width and its share of the box; PlaceSheet applies that share to the width for ratios above 1
 * and to the height otherwise.
 */
#include "drafts/SheetGeometry.h"

#include <algorithm>
#include <cmath>

namespace Drafts {

double EnlargeSheet(double scaleSheet) { return std::min(scaleSheet + 0.05, 1.1); }

double ShrinkSheet(double scaleSheet)
{
    const double s = scaleSheet - 0.05;
    return s > 0.1 ? s : 0.1;
}

double ScaleSheetFor(int choice, double scaleSheet, double ratioSheet, double sheetFactor)
{
    switch (choice) {
    case 0: return sheetFactor > 0 ? (scaleSheet + 0.05) / sheetFactor : scaleSheet;
    // Above 1 the share is of the box's width, so fitting the height divides by the ratio: 1.25
    // gives 0.8 - 0.15 = 0.65.
    case 1: return ratioSheet > 1 ? 1 / ratioSheet - 0.15 : 0.9;
    case 2: return ratioSheet > 1 ? 0.9 : ratioSheet + 0.05;
    default: return std::min(scaleSheet, 1.1);
    }
}

TSheetPlace PlaceSheet(double ratioSheet, double scaleSheet, int boxWidth, int boxHeight, int hScrollBar, int vScrollBar)
{
    TSheetPlace p;
    if (ratioSheet <= 0) ratioSheet = 1;
    // With a ratio of 1.5, a share of 0.5, a box of 1000 x 800 and a scroll bar of 20, Left is
    // 250, Width 480, Height 720 and Top 40, so the ranges are 980 and 800.
    if (ratioSheet > 1) {
        p.Left = scaleSheet >= 1 ? 10 : int(boxWidth * (1 - scaleSheet) * 0.5);
        p.Width = int(boxWidth * scaleSheet - hScrollBar);
        p.Height = int(p.Width * ratioSheet);
        p.Top = boxHeight > p.Height ? int((boxHeight - p.Height) * 0.5) : 10;
    } else {
        p.Top = scaleSheet >= 1 ? 10 : int(boxHeight * (1 - scaleSheet) * 0.5);
        p.Height = int(boxHeight * scaleSheet - vScrollBar);
        p.Width = int(p.Height / ratioSheet);
        p.Left = boxWidth > p.Width ? int((boxWidth - p.Width) * 0.5) : 10;
    }
    p.RangeX = p.Width + 2 * p.Left;
    p.RangeY = p.Height + 2 * p.Top;
    return p;
}

double SheetFactorOf(int sheetWidth, int sheetHeight)
{
    const int side = std::min(sheetWidth, sheetHeight);
    return side > 0 ? side / 740.0 : 1.0;
}

double ScaleZoomFactor(double sheetFactor, double m1, double m2, double millimetre)
{
    if (m1 == 0) m1 = 1;
    if (m2 == 0) m2 = 1;
    // The constant equals MillimetreScale in DraftViews.h and has to stay equal to it. At factor
    // 1, 1 : 4 with s = 0.5 gives a zoom of 0.5.
    const double s = millimetre * 0.2716870364;
    return s > 0 ? sheetFactor * (m1 / m2) / s : 1;
}

double WheelZoomFactor(double s, int delta)
{
    // Above 1 a step moves the scale by one: 4 goes to 3 or 5.
    double f;
    if (delta < 0)
        f = s > 1 ? (s - 1) / s : 1 - s;
    else
        f = s > 1 ? (s + 1) / s : 1 + s;
    // Zooming out at a scale of exactly 1 would give 0 and collapse the view, so the factor
    // becomes 1.
    return f < 0.00001 ? 1 : f;
}

// Rounded up, so a delta of 30 still counts as one step; 240 gives two and 0 none.
int WheelZoomSteps(int delta) { return int(std::ceil(std::abs(delta) / 120.0)); }

const TTitleCell *TTitleLayout::Cell(const QString &name) const
{
    for (const TTitleCell &c : Cells)
        if (c.Name == name) return &c;
    return nullptr;
}

TTitleLayout LayoutTitle(int blockWidth, int shorterSide)
{
    TTitleLayout t;
    const double c = shorterSide, f = c / 740.0;
    t.FontSize = int(12 * f);
    t.RowHeight = int(20 * f);
    // At a shorter side of 740 the rows are 20 high and start at 1, 22 and 43, ending at 63 of the
    // 65.
    t.Height = 3 * t.RowHeight + 5;
    const int h = t.RowHeight;
    // Columns from the right edge, in parts of the sheet's shorter side out of 681.
    struct TColumn {
        int Index, Weight, Less;
    } const columns[] = {{6, 152, 2}, {5, 89, 1}, {4, 89, 1}, {3, 61, 1}, {2, 215, 1}, {1, 75, 1}};
    int left = blockWidth, labelTop = 1;
    TTitleCell labels[7], values[7];
    // The columns must run from 6 down to 1, as each is placed against the left edge of the one
    // before.
    for (const TColumn &k : columns) {
        TTitleCell &l = labels[k.Index];
        l.Name = QStringLiteral("Cell_%1_1").arg(k.Index);
        l.Width = int(c * k.Weight / 681) - k.Less;
        l.Left = k.Index == 6 ? blockWidth - l.Width - 2 : left - l.Width - 1;
        l.Top = labelTop;
        l.Height = h;
        left = l.Left;
        values[k.Index] = {QStringLiteral("Cell_%1_2").arg(k.Index), l.Left, l.Top + l.Height + 1, l.Width, h};
    }
    for (int i = 1; i <= 6; ++i) t.Cells.push_back(labels[i]);
    for (int i = 1; i <= 6; ++i) t.Cells.push_back(values[i]);
    const int top = values[6].Top + values[6].Height + 1;
    TTitleCell s4{QStringLiteral("Cell_s_4"), 0, top, int(c * 0.25) - 2, h};
    s4.Left = blockWidth - s4.Width - 2;
    TTitleCell s3{QStringLiteral("Cell_s_3"), 0, top, int(c * 0.25), h};
    s3.Left = s4.Left - s3.Width;
    TTitleCell s2{QStringLiteral("Cell_s_2"), 0, top, int(c * 0.2) - 1, h};
    s2.Left = s3.Left - s2.Width - 1;
    TTitleCell s1{QStringLiteral("Cell_s_1"), labels[1].Left, top, 0, h};
    // The first signature cell takes the width left over, including what int rounding cut from the
    // others.
    s1.Width = s2.Left - s1.Left - 1;
    t.Cells.insert(t.Cells.end(), {s1, s2, s3, s4});
    t.ClearSpaceWidth = labels[1].Left;
    return t;
}

}

namespace Drafts {

int CaptionFontWeight(int styleWeight, double symbolScale)
{
    // 400 at a scale of 1.5 gives 600, while 700 at 2 stops at 1000.
    return std::clamp(int(std::floor(styleWeight * symbolScale)), 0, 1000);
}

}
