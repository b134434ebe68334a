#pragma once
// The main window's room prints: the room explication (rooms with their areas, then the doors
// and windows) and the plan picture of the active view, each handed call by call to a report
// sink in one fixed order; and the sheet with the pictures of all visible views, laid out as
// items in report units.
#include <QLocale>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace Pricing {

class IRoomReportSink {
public:
    virtual ~IRoomReportSink() = default;
    virtual void _DestroyForm() = 0;
    virtual void _CreateForm() = 0;
    virtual void _SetPathName(const QString &folder) = 0;
    virtual void _SetTitle(const QString &title) = 0;
    virtual void _SetProgramVersion(const QString &title) = 0;
    virtual void _AddHeaderRow(const QString &order, const QString &customer) = 0;
    virtual void _SetAddress(const QString &shop) = 0;
    virtual void _AddApartamentHeader(const QString &number, const QString &name, const QString &area) = 0;
    virtual void _SetActiveReport(int report) = 0;
    virtual void _AddApartament(const QString &number, const QString &name, const QString &area) = 0;
    virtual void _AddFooterRow(const QStringList &cells) = 0;
    // Number, kind, the three sizes, count, model.
    virtual void _AddHoleProduct(const QStringList &cells) = 0;
    virtual void _SetPicture(const QString &file) = 0;
    virtual void _SetLogoPicture(const QString &file) = 0;
    // Shows the report; returns when it is closed.
    virtual void _ShowForm() = 0;
};

struct TRoomArea {
    QString Name;
    double Area = 0;  // square metres
};

struct TExplicationOpening {
    QString Kind, Size1, Size2, Size3, Model;
    int Count = 1;
};

struct TRoomPrintInputs {
    QString ProgramFolder, Shop, ProgramTitle, Logo;
    QString OrderName, OrderNum, CustomerName;
    // The rooms in the wall list's order; the openings as the opening frame lists them.
    std::vector<TRoomArea> Rooms;
    std::vector<TExplicationOpening> Openings;
    // The plan picture (report 3).
    QString Picture;
    // The areas' decimal separator.
    QLocale Locale = QLocale::system();
};

// Report 2. A sink's failure passes on.
void PrintRoomExplication(const TRoomPrintInputs &inputs, IRoomReportSink &sink);
// Report 3, once the picture is written.
void PrintPlanPicture(const TRoomPrintInputs &inputs, IRoomReportSink &sink);
// The render window's picture, report 3 as well: Picture is the print picture, the order's lines
// under it; no showroom line.
void PrintRenderPicture(const TRoomPrintInputs &inputs, IRoomReportSink &sink);

// The plan picture of a view of w x h pixels: 1.9 times it, formed in extended precision, then
// 2040 along the longer side (800 x 600 gives 2040 x 1529).
QSize PlanPictureSize(int w, int h);
// One view's picture on the sheet of all views: 1536 along the longer side (800 x 600 gives
// 1536 x 1151, a square view 1536 x 1536).
QSize SheetPictureSize(int w, int h);

// The sheet of all views. Lengths are report units: SheetUnitsPerMm of them make a millimetre.
inline constexpr double SheetUnitsPerMm = 3.77953;

struct TSheetView {
    int Index = 0;
    // The view's rectangle in the drawing panel, pixels.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    QString Picture;
};

struct TSheetInputs {
    QString OrderName, OrderNum, CustomerName, Shop, ProgramTitle;
    QString Logo, Icon;  // files; missing ones leave their items empty
    double PageWidth = 297 * SheetUnitsPerMm, PageHeight = 210 * SheetUnitsPerMm;  // landscape A4
    int PanelWidth = 0, PanelHeight = 0;  // the drawing panel
    std::vector<TSheetView> Views;        // the visible ones
};

struct TSheetItem {
    enum TKind { Text, Line, Picture } Kind = Text;
    QRectF Rect;       // a line: its start and its width or height
    QString Content;   // the text or the picture's file
    bool RightAligned = false;
    bool Stretched = false;
};

// The items of the sheet in the order they are made; the views' pictures keep the views'
// proportions.
std::vector<TSheetItem> AllViewsSheet(const TSheetInputs &inputs);

}
