#pragma once
// The numbered print on paper: the showroom, the order's line, the view's picture with its
// numbers, the numbered list of objects and its sum, shown in a print preview (print, PDF).
#include "pricing/NumberedPrint.h"
#include "pricing/ui/ReportPages.h"

class QWidget;

namespace Pricing {

class TNumberedPrintPreview : public INumberedPrintSink {
public:
    explicit TNumberedPrintPreview(QWidget *parent) : FParent(parent) {}
    void DestroyForm() override { FDoc = {}; }
    void CreateForm() override;
    void SetPathName(const QString &) override {}
    void SetAddress(const QString &shop) override { FDoc.TopLine = shop; }
    void SetActiveReport(int) override {}
    void SetPicture(const QString &file) override { FDoc.Picture = file; }
    void SetProgramVersion(const QString &title) override { FProgram = title; }
    void AddHeaderRow(const QString &order, const QString &customer) override { FDoc.HeadLines << order << customer; }
    // The pages have no place of their own for a logo.
    void SetLogoPicture(const QString &) override {}
    void AddProduct(const QStringList &cells) override;
    void AddFooterRow(const QStringList &cells) override;
    void ShowForm() override;

    // Set: the report is written as this PDF instead of shown.
    QString PdfFile;
    std::function<QString()> AskPdfFile;
    const TReportDocument &Document() const { return FDoc; }

private:
    QWidget *FParent;
    QString FProgram;
    TReportDocument FDoc;
};

}
