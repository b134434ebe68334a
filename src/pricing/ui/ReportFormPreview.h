#pragma once
// What the report previews share over their sink's calls: the showroom line, the order's lines,
// the picture and the program title gathered into one document, shown in a print preview (print,
// PDF) or written as a PDF.
#include "pricing/ui/ReportPages.h"

#include <QString>
#include <functional>

class QWidget;

namespace Pricing {

template <class Sink> class TReportFormPreview : public Sink {
public:
    explicit TReportFormPreview(QWidget *parent) : FParent(parent) {}
    void _DestroyForm() override { FDoc = {}; }
    void _SetPathName(const QString &) override {}
    void _SetAddress(const QString &shop) override { FDoc.TopLine = shop; }
    void _SetPicture(const QString &file) override { FDoc.Picture = file; }
    void _SetProgramVersion(const QString &title) override { FProgram = title; }
    void _AddHeaderRow(const QString &order, const QString &customer) override { FDoc.HeadLines << order << customer; }
    // The pages have no place of their own for a logo.
    void _SetLogoPicture(const QString &) override {}
    void _ShowForm() override
    {
        if (!FProgram.isEmpty() && !FDoc.FootNotes.contains(FProgram)) FDoc.FootNotes << FProgram;
        FDoc.Show(FParent, PdfFile, AskPdfFile);
    }

    // Set: the report is written as this PDF instead of shown.
    QString PdfFile;
    std::function<QString()> AskPdfFile;
    const TReportDocument &Document() const { return FDoc; }

protected:
    QWidget *FParent;
    QString FProgram;
    TReportDocument FDoc;
};

}
