/*
 * Lays out the title sheet from what the sink's setters stored, taking the order lines from
 * OrderHeadLines so that they read as in the specification.
 */
#include "pricing/ui/TitleSheetReport.h"

#include "framework/Translate.h"
#include "pricing/Money.h"
#include "pricing/ui/ReportPages.h"
#include "pricing/ui/SpecificationReport.h"

namespace Pricing {

void TTitleSheetPreview::ShowMorvaTitleReport()
{
    TReportDocument doc;
    doc.PreviewName = QStringLiteral("TitleSheetPreview");
    doc.TopLine = FOrder.Shop.isNull() ? QStringLiteral("") : FOrder.Shop;
    doc.Caption = TranslateText(QStringLiteral("Титульный лист"));
    doc.HeadLines = OrderHeadLines(FOrder);
    doc.Picture = FPicture;
    // The total is rounded here, before formatting.
    doc.FootLines << TranslateText(QStringLiteral("Итого:")) + QLatin1Char(' ') + CellText(RoundMoney(FTotal)) +
                         QLatin1Char(' ') + FCurrency;
    // Without a program title no foot note is added.
    if (!FProgram.isEmpty()) doc.FootNotes << FProgram;
    doc.Show(FParent, PdfFile, AskPdfFile);
}

}
