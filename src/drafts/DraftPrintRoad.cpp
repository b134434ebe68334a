/*
 * Works out the sheet height, spool file names and picture sizes for printing.
 */
#include "drafts/DraftPrintRoad.h"

namespace Drafts {

int PrintSheetHeight(double ratioSheet) { return int(PrintSheetWidth * ratioSheet); }

QString MakePaneFileName(int page, int left, int top, int width, int height, int panelWidth, int panelHeight)
{
    // Guards the divisions below; callers get an empty name.
    if (panelWidth <= 0 || panelHeight <= 0) return QString();
    // Integer division drops the fraction: 433 of 1300 gives 33.
    const auto percent = [](int v, int whole) { return QString::number(100 * v / whole); };
    return QString::number(page) + QLatin1Char('_') + percent(left, panelWidth) + QLatin1Char('_') + percent(top, panelHeight) +
           QLatin1Char('_') + percent(width, panelWidth) + QLatin1Char('_') + percent(height, panelHeight) + QStringLiteral(".bmp");
}

TPictureSize PanePictureSize(int boxWidth, int boxHeight, double area)
{
    const double side = area > 0.9 ? 768 : 384;
    if (boxWidth <= 0 || boxHeight <= 0) return {};
    // A 100 x 200 box at 384 gives 192 x 384.
    if (boxHeight > boxWidth) return {boxWidth * side / boxHeight, side};
    return {side, boxHeight * side / boxWidth};
}

}
