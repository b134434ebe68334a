/*
 * Both classes implement a sink interface by writing into a document of their own, which the show
 * call at the end hands to the page output. A report runs in one order: the clearing call, the
 * head data, the rows, then the show call. Calls whose data the prints do not use are empty
 * overrides.
 */
#pragma once
// The composition prints on paper: sinks that gather what the detail, materials and composition
// reports hand them and show it as pages in a print preview (or write a PDF at once).
#include "pricing/CompositionReports.h"
#include "pricing/ui/ReportPages.h"

class QWidget;

namespace Pricing {

class TTableReportPreview : public ITableReportSink {
public:
    // The parent is only remembered, not owned, and must still exist when the form is shown.
    explicit TTableReportPreview(QWidget *parent) : FParent(parent) {}
    // Starts from an empty document, as the other calls mostly append; FCaptions is kept apart and
    // survives this.
    void _DestroyForm() override { FDoc = {}; }
    void _CreateForm() override {}
    void _SetPathName(const QString &) override {}
    void _SetAddress(const QString &shop) override { FDoc.TopLine = shop; }
    void _AddHeaderRow(const QString &first, const QString &second) override;
    // Held back until a material row arrives, so a report without materials gets no empty table
    // from here.
    void _AddMaterialsHeader(const QStringList &captions) override { FCaptions = captions; }
    void _SetProgramVersion(const QString &) override {}
    void _AddMaterial(const QStringList &cells) override;
    void _AddFurniture(const QString &number, const QString &name, const QString &count, const QString &unit,
                      const QString &cost, const QString &article) override;
    void _AddAddition(const QString &number, const QString &name, const QString &percent, const QString &amount) override;
    void _AddAtts(const QString &number, const QString &article, const QString &name, const QString &count,
                 const QString &cost, const QString &sum) override;
    void _SetSummCost(const QString &total) override;
    void _SetActiveReport(int report) override;
    void _SetLogoPicture(const QString &) override {}
    // PdfFile and AskPdfFile are read at this moment, so they have to be set before the report is
    // shown.
    void _ShowForm() override { FDoc.Show(FParent, PdfFile, AskPdfFile); }

    const TReportDocument &Document() const { return FDoc; }
    QString PdfFile;
    std::function<QString()> AskPdfFile;

private:
    QWidget *FParent;
    QStringList FCaptions;
    TReportDocument FDoc;
};

// Unlike the table preview it keeps no captions: the headings of all its tables are fixed in the
// code.
class TCompositionReportPreview : public ICompositionReportSink {
public:
    explicit TCompositionReportPreview(QWidget *parent) : FParent(parent) {}
    void Initialize(const QString &) override { FDoc = {}; }
    void InitReport(const QString &order, const QString &customer, const QString &shop) override;
    void SetProgramVersion(const QString &) override {}
    void AddMaterial(const QStringList &cells) override;
    void AddFurniture(const QStringList &cells) override;
    void AddAtts(const QStringList &cells) override;
    void ShowReport4() override { FDoc.Show(FParent, PdfFile, AskPdfFile); }
    // The document is not emptied here, so Document() can still be read until the next Initialize.
    void Deinitialize() override {}

    const TReportDocument &Document() const { return FDoc; }
    QString PdfFile;
    std::function<QString()> AskPdfFile;

private:
    QWidget *FParent;
    TReportDocument FDoc;
};

}
