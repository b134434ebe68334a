#pragma once
// The composition prints on paper: sinks that gather what the detail, materials and composition
// reports hand them and show it as pages in a print preview (or write a PDF at once).
#include "pricing/CompositionReports.h"
#include "pricing/ui/ReportPages.h"

class QWidget;

namespace Pricing {

class TTableReportPreview : public ITableReportSink {
public:
    explicit TTableReportPreview(QWidget *parent) : FParent(parent) {}
    void DestroyForm() override { FDoc = {}; }
    void CreateForm() override {}
    void SetPathName(const QString &) override {}
    void SetAddress(const QString &shop) override { FDoc.TopLine = shop; }
    void AddHeaderRow(const QString &first, const QString &second) override;
    void AddMaterialsHeader(const QStringList &captions) override { FCaptions = captions; }
    void SetProgramVersion(const QString &) override {}
    void AddMaterial(const QStringList &cells) override;
    void AddFurniture(const QString &number, const QString &name, const QString &count, const QString &unit,
                      const QString &cost, const QString &article) override;
    void AddAddition(const QString &number, const QString &name, const QString &percent, const QString &amount) override;
    void AddAtts(const QString &number, const QString &article, const QString &name, const QString &count,
                 const QString &cost, const QString &sum) override;
    void SetSummCost(const QString &total) override;
    void SetActiveReport(int report) override;
    void SetLogoPicture(const QString &) override {}
    void ShowForm() override { FDoc.Show(FParent, PdfFile, AskPdfFile); }

    const TReportDocument &Document() const { return FDoc; }
    QString PdfFile;
    std::function<QString()> AskPdfFile;

private:
    QWidget *FParent;
    QStringList FCaptions;
    TReportDocument FDoc;
};

class TCompositionReportPreview : public ICompositionReportSink {
public:
    explicit TCompositionReportPreview(QWidget *parent) : FParent(parent) {}
    void Initialize(const QString &) override { FDoc = {}; }
    void InitReport(const QString &order, const QString &customer, const QString &shop) override;
    void SetProgramVersion(const QString &) override {}
    void AddMaterial(const QStringList &cells) override;
    void AddFurniture(const QStringList &cells) override;
    void AddAtts(const QStringList &cells) override;
    void ShowReport() override { FDoc.Show(FParent, PdfFile, AskPdfFile); }
    void Deinitialize() override {}

    const TReportDocument &Document() const { return FDoc; }
    QString PdfFile;
    std::function<QString()> AskPdfFile;

private:
    QWidget *FParent;
    TReportDocument FDoc;
};

}
