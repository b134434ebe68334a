#pragma once
// The room prints on paper: the explication's rooms and openings tables, the plan picture under
// the order's lines, and the sheet of all views painted from its items on a landscape page; each
// shown in a print preview (print, PDF) or written as a PDF.
#include "pricing/RoomPrints.h"
#include "pricing/ui/ReportPages.h"

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace Pricing {

class TRoomReportPreview : public IRoomReportSink {
public:
    explicit TRoomReportPreview(QWidget *parent) : FParent(parent) {}
    void DestroyForm() override { FDoc = {}; }
    void CreateForm() override;
    void SetPathName(const QString &) override {}
    void SetTitle(const QString &title) override { FDoc.Caption = title; }
    void SetProgramVersion(const QString &title) override { FProgram = title; }
    void AddHeaderRow(const QString &order, const QString &customer) override { FDoc.HeadLines << order << customer; }
    void SetAddress(const QString &shop) override { FDoc.TopLine = shop; }
    void AddApartamentHeader(const QString &number, const QString &name, const QString &area) override
    {
        FRoomHeaders = {number, name, area};
    }
    void SetActiveReport(int report) override;
    void AddApartament(const QString &number, const QString &name, const QString &area) override;
    void AddFooterRow(const QStringList &cells) override;
    void AddHoleProduct(const QStringList &cells) override;
    void SetPicture(const QString &file) override { FDoc.Picture = file; }
    // The pages have no place of their own for a logo.
    void SetLogoPicture(const QString &) override {}
    void ShowForm() override;

    // Set: the report is written as this PDF instead of shown.
    QString PdfFile;
    std::function<QString()> AskPdfFile;
    const TReportDocument &Document() const { return FDoc; }

private:
    QWidget *FParent;
    QString FProgram;
    QStringList FRoomHeaders;
    TReportDocument FDoc;
};

// Paints the sheet's items on the device's first page (report units scaled to its resolution).
void PaintAllViewsSheet(const std::vector<TSheetItem> &items, QPagedPaintDevice &device);
// The preview of the whole page with "Сохранить в PDF...", or the PDF at once when `pdfFile` is
// set (NkError when it cannot be written).
void ShowAllViewsSheet(QWidget *parent, const std::vector<TSheetItem> &items, const QString &pdfFile,
                       const std::function<QString()> &askPdf);

}
