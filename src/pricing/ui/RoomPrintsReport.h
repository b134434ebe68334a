#pragma once
// The room prints on paper: the explication's rooms and openings tables, the plan picture under
// the order's lines, and the sheet of all views painted from its items on a landscape page; each
// shown in a print preview (print, PDF) or written as a PDF.
#include "pricing/RoomPrints.h"
#include "pricing/ui/ReportFormPreview.h"

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace Pricing {

class TRoomReportPreview : public TReportFormPreview<IRoomReportSink> {
public:
    using TReportFormPreview::TReportFormPreview;
    void _CreateForm() override;
    void _SetTitle(const QString &title) override { FDoc.Caption = title; }
    void _AddApartamentHeader(const QString &number, const QString &name, const QString &area) override
    {
        FRoomHeaders = {number, name, area};
    }
    void _SetActiveReport(int report) override;
    void _AddApartament(const QString &number, const QString &name, const QString &area) override;
    void _AddFooterRow(const QStringList &cells) override;
    void _AddHoleProduct(const QStringList &cells) override;

private:
    QStringList FRoomHeaders;
};

// Paints the sheet's items on the device's first page (report units scaled to its resolution).
void PaintAllViewsSheet(const std::vector<TSheetItem> &items, QPagedPaintDevice &device);
// The preview of the whole page with "Сохранить в PDF...", or the PDF at once when `pdfFile` is
// set (NkError when it cannot be written).
void ShowAllViewsSheet(QWidget *parent, const std::vector<TSheetItem> &items, const QString &pdfFile,
                       const std::function<QString()> &askPdf);

}
