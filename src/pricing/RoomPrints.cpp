/*
 * Turns collected room data into report calls and page layouts. The three print functions drive a
 * sink from destroying the old form to showing the new one, with the content set in between. The
 * two size functions scale a picture to a fixed longer side through one helper. AllViewsSheet
 * draws nothing itself: it returns texts, lines and pictures placed in page units, with the views
 * fitted into a frame below the heading.
 */
#include "pricing/RoomPrints.h"

#include "framework/Translate.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Pricing {

namespace {

QString RoomPrintsOrderLine(const TRoomPrintInputs &in) { return in.OrderName + QStringLiteral(" №") + in.OrderNum; }

QString RoomPrintsArea(const QLocale &locale, double area)
{
    QLocale plain = locale;
    // Set on a copy, so the caller's locale keeps its own options; 1234.5 is shown without a
    // thousands mark, its decimal mark still the locale's.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(area, 'f', 2);
}

// 1.9 as a double, times the side in extended precision: 800 gives 1519, not 1520.
int RoomPrintsScaled(int side) { return int(std::trunc(static_cast<long double>(1.9) * side)); }

// The larger side becomes `longer` and the other follows in proportion, cut to a whole number: 800
// by 600 scales to 1519 by 1139, and a `longer` of 2040 then gives 2040 by 1529.
QSize RoomPrintsFit(int w, int h, int longer, bool heightFirst)
{
    int W = RoomPrintsScaled(w), H = RoomPrintsScaled(h);
    // A side of 0 or less gives a square and keeps the divisions below from dividing by 0.
    if (W <= 0 || H <= 0) return {longer, longer};
    const bool wide = heightFirst ? H < W : W > H;
    if (wide) {
        // Multiplied in 64 bits before dividing, as the product of two ints may pass the int
        // range.
        H = int(static_cast<long long>(H) * longer / W);
        W = longer;
    } else {
        W = int(static_cast<long long>(W) * longer / H);
        H = longer;
    }
    return {W, H};
}

}

void PrintRoomExplication(const TRoomPrintInputs &in, IRoomReportSink &sink)
{
    sink._DestroyForm();
    sink._CreateForm();
    sink._SetPathName(in.ProgramFolder);
    sink._SetTitle(TranslateText(QStringLiteral("Экспликация помещения")));
    sink._SetProgramVersion(in.ProgramTitle);
    sink._AddHeaderRow(RoomPrintsOrderLine(in), in.CustomerName);
    sink._SetAddress(in.Shop);
    sink._AddApartamentHeader(QStringLiteral("№"), TranslateText(QStringLiteral("Наименование")),
                             TranslateText(QStringLiteral("Площадь (кв. м.)")));
    sink._SetActiveReport(2);
    double total = 0;
    for (size_t i = 0; i < in.Rooms.size(); ++i) {
        const TRoomArea &room = in.Rooms[i];
        sink._AddApartament(QString::number(i + 1), room.Name, RoomPrintsArea(in.Locale, room.Area));
        // Unrounded areas are summed, so the total can differ from the sum of the shown ones:
        // three rooms of 1.004 show 1.00 each and 3.01 in total.
        total += room.Area;
    }
    sink._AddFooterRow({TranslateText(QStringLiteral("Общая площадь:")),
                       RoomPrintsArea(in.Locale, total) + TranslateText(QStringLiteral(" кв. м.")), QString(), QString()});
    int k = 0;
    for (const TExplicationOpening &o : in.Openings)
        sink._AddHoleProduct({QString::number(++k), o.Kind, o.Size1, o.Size2, o.Size3, QString::number(o.Count), o.Model});
    sink._SetLogoPicture(in.Logo);
    sink._ShowForm();
}

void PrintPlanPicture(const TRoomPrintInputs &in, IRoomReportSink &sink)
{
    sink._DestroyForm();
    sink._CreateForm();
    sink._SetPathName(in.ProgramFolder);
    sink._SetAddress(in.Shop);
    sink._SetActiveReport(3);
    sink._SetPicture(in.Picture);
    sink._SetProgramVersion(in.ProgramTitle);
    sink._AddHeaderRow(RoomPrintsOrderLine(in), in.CustomerName);
    sink._SetLogoPicture(in.Logo);
    sink._ShowForm();
}

void PrintRenderPicture(const TRoomPrintInputs &in, IRoomReportSink &sink)
{
    sink._DestroyForm();
    sink._CreateForm();
    sink._SetPathName(in.ProgramFolder);
    sink._SetActiveReport(3);
    sink._SetProgramVersion(in.ProgramTitle);
    sink._AddHeaderRow(RoomPrintsOrderLine(in), in.CustomerName);
    sink._SetPicture(in.Picture);
    sink._SetLogoPicture(in.Logo);
    sink._ShowForm();
}

QSize PlanPictureSize(int w, int h) { return RoomPrintsFit(w, h, 2040, true); }

QSize SheetPictureSize(int w, int h) { return RoomPrintsFit(w, h, 1536, false); }

std::vector<TSheetItem> AllViewsSheet(const TSheetInputs &in)
{
    const double mm = SheetUnitsPerMm;
    // The margin of 10 mm, cut to a whole number of units.
    const double M = int(mm * 10);
    const double PW = in.PageWidth, PH = in.PageHeight;
    std::vector<TSheetItem> items;
    const auto text = [&](double l, double t, double w, double h, const QString &s, bool right = false) {
        items.push_back({TSheetItem::Text, QRectF(l, t, w, h), s, right, false});
    };
    const auto line = [&](double l, double t, double w, double h) { items.push_back({TSheetItem::Line, QRectF(l, t, w, h), {}, false, false}); };
    const auto picture = [&](double l, double t, double w, double h, const QString &file, bool stretched) {
        // A missing file leaves an item with an empty name, so the list keeps the same items
        // whichever files exist.
        items.push_back({TSheetItem::Picture, QRectF(l, t, w, h), QFileInfo::exists(file) ? file : QString(), false, stretched});
    };
    text(M, M, 185 * mm, 5 * mm, TranslateText(QStringLiteral("Заказ: ")) + in.OrderName + QStringLiteral(" №") + in.OrderNum);
    text(M, M + 5 * mm, 185 * mm, 5 * mm, TranslateText(QStringLiteral("Заказчик: ")) + in.CustomerName);
    line(M, M + 10 * mm, 278 * mm, 0);
    line(M, M + 11 * mm, 278 * mm, 0);
    picture(230 * mm, M, 50 * mm, 10 * mm, in.Logo, false);
    picture(10 * mm, M + 11 * mm + 2, 5 * mm, 5 * mm, in.Icon, true);
    text(M + 5 * mm, M + 11 * mm + 1, 70 * mm, 5 * mm, in.ProgramTitle);
    // Without a panel size there is no scale to compute: the views are left out and the frame is
    // still drawn.
    if (in.PanelWidth > 0 && in.PanelHeight > 0) {
        // The drawing panel scaled alike across and down into the frame, centred, so that
        // every view keeps its proportions and its place among the others.
        const double areaTop = M + 16 * mm + 1, areaWidth = PW - 2 * M, areaHeight = PH - M - areaTop;
        // The smaller ratio lets both sides fit. An area of 1000 by 600 and a panel of 500 by 400
        // give ratios 2 and 1.5, so 1.5 is used: the panel becomes 750 by 600, with 125 units free
        // on the left and right and none above.
        const double scale = std::min(areaWidth / in.PanelWidth, areaHeight / in.PanelHeight);
        const double left = M + (areaWidth - in.PanelWidth * scale) / 2, top = areaTop + (areaHeight - in.PanelHeight * scale) / 2;
        for (const TSheetView &v : in.Views)
            picture(left + v.Left * scale, top + v.Top * scale, v.Width * scale, v.Height * scale, v.Picture, true);
    }
    // Right-aligned, with its right edge 3 mm inside the margin, at PW - M - 3 mm.
    text(M + 75 * mm, M + 11 * mm + 1, PW - 2 * M - 3 * mm - 75 * mm, 5 * mm, in.Shop, true);
    // The frame's top is the areaTop of the views and its bottom is PH - M; a height of 0 makes a
    // level line, a width of 0 an upright one.
    line(M, M + 16 * mm + 1, PW - 2 * M, 0);
    line(PW - M, M + 16 * mm + 1, 0, PH - 2 * M - 16 * mm - 1);
    line(M, M + 16 * mm + 1, 0, PH - 2 * M - 16 * mm - 1);
    line(M, PH - M, PW - 2 * M, 0);
    return items;
}

}
