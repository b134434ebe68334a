#pragma once
// The numbered print on paper: the showroom, the order's line, the view's picture with its
// numbers, the numbered list of objects and its sum, shown in a print preview (print, PDF).
#include "pricing/NumberedPrint.h"
#include "pricing/ui/ReportFormPreview.h"

namespace Pricing {

class TNumberedPrintPreview : public TReportFormPreview<INumberedPrintSink> {
public:
    using TReportFormPreview::TReportFormPreview;
    void _CreateForm() override;
    void _SetActiveReport(int) override {}
    void _AddProduct(const QStringList &cells) override;
    void _AddFooterRow(const QStringList &cells) override;
};

}
