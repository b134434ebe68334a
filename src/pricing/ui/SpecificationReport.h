#pragma once
// The customer specification on paper: a report sink that keeps what the specification hands
// it and lays it out on pages (showroom line, title, order, the three tables, surcharges,
// total, page numbers), shown in a print preview from which it prints or goes to PDF.
#include "pricing/Specification.h"
#include "pricing/ui/ReportPages.h"

#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace Pricing {

// The order's lines at the head of a printed report: number, name, customer, address, dates.
QStringList OrderHeadLines(const TOrderTexts &order);

class TSpecificationPreview : public ISpecificationSink {
public:
    explicit TSpecificationPreview(QWidget *parent) : FParent(parent) {}

    void Initialize(const QString &currency) override;
    void InitMorvaReport(const TOrderTexts &order) override { FOrder = order; }
    void MorvaAddObject(const QString &article, const QString &colour, const QString &name, int32_t count, double cost,
                   double sum) override;
    void MorvaAddAtts(const QString &number, const QString &name, const QString &unit, const QString &count,
                         const QString &cost, const QString &article) override;
    void MorvaAddVarLength(const QString &number, const QString &article, const QString &colour, const QString &name,
                     const QString &count, const QString &cost, const QString &sum) override;
    void AddAddition(const QString &name, double percent, double amount) override;
    void SetItogSumm(double total) override { FTotal = total; }
    // The preview (or, with PdfFile set, the PDF written at once).
    void ShowMorvaSpecification() override;
    void Deinitialize() override;

    // Lays the pages out on the device; the number of pages.
    int Paint(QPagedPaintDevice &device) const;
    // Writes the pages as a PDF file (through a temporary file, renamed into place); false
    // when the file cannot be written.
    bool WritePdf(const QString &fileName) const;
    // Set: Show writes this PDF instead of opening the preview (the command line, tests).
    QString PdfFile;
    // The preview asks where its PDF goes; tests answer.
    std::function<QString()> AskPdfFile;
    // The total handed over, as the dialog shows it.
    double Total() const { return FTotal; }

private:
    TReportDocument Document() const;
    QWidget *FParent;
    QString FCurrency;
    TOrderTexts FOrder;
    TReportTable FObjects, FAtts, FLongItems;
    std::vector<std::pair<QString, double>> FSurcharges;  // caption, amount
    double FTotal = 0;
};

}
