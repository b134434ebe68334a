#pragma once
// The print road of the drafts: every page the print preview gets is made by these calls, in
// this order (Initialize, Clear, the objects with their panels, then per page AddPage and its
// pictures, ShowModal). The preview of the program lays the pages out; tests record the calls.
#include <QString>

namespace Drafts {

class TDraftPrintSink {
public:
    virtual ~TDraftPrintSink() = default;
    // The spool folder the pictures are written to.
    virtual void Initialize(const QString &spoolDir) = 0;
    virtual void Clear() = 0;
    virtual void AddObject(int key, const QString &name) = 0;
    virtual void AddMaterialPanel(const QString &material, double a, const QString &b, double c, const QString &d,
                                  const QString &e, const QString &f) = 0;
    virtual void AddPanel(int key, double width, double height, const QString &material) = 0;
    // The number of the new page.
    virtual int AddPage(bool landscape, const QString &text) = 0;
    // A picture of the spool placed on its page at fractions of the drawing panel.
    virtual void AddPicture(const QString &fileName, int page, int objectKey, double left, double top, double width,
                            double height, double scale, const QString &caption) = 0;
    virtual void ShowModal() = 0;
};

// The sheet is laid out this wide for every printed page.
inline constexpr int PrintSheetWidth = 1300;
// 1300 x the sheet's ratio, truncated (29/21 gives 1795).
int PrintSheetHeight(double ratioSheet);

// A pane's picture in the spool: page, left, top, width and height in whole percent of the
// drawing panel ("3_50_50_50_50.bmp" for the lower right quarter of page 3).
QString MakePaneFileName(int page, int left, int top, int width, int height, int panelWidth, int panelHeight);

struct TPictureSize {
    double Width = 0, Height = 0;
};
// The longer side of a pane's picture is 384 pixels, or 768 when the pane covers more than 0.9
// of the panel (`area`, the product of its two fractions); the other side keeps the pane's
// proportions.
TPictureSize PanePictureSize(int boxWidth, int boxHeight, double area);

}
