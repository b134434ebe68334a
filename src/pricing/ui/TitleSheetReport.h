#pragma once
// The order's title sheet on paper: the showroom line, "Титульный лист", the order's lines, the
// room's picture and the total, shown in a print preview from which it prints or goes to PDF.
#include "pricing/TitleSheet.h"

#include <functional>

class QWidget;

namespace Pricing {

class TTitleSheetPreview : public ITitleSheetSink {
public:
    TTitleSheetPreview(QWidget *parent, QString currency) : FParent(parent), FCurrency(std::move(currency)) {}
    void Initialize(const QString &) override {}
    void SetProgramVersion(const QString &title) override { FProgram = title; }
    void SetItogSumm(double total) override { FTotal = total; }
    void InitMorvaReport(const TOrderTexts &order) override { FOrder = order; }
    void ClearParameters() override { FPicture.clear(); }
    void SetMorvaMainPicture(const QString &file) override { FPicture = file; }
    void ShowMorvaTitleReport() override;
    void Deinitialize() override {}

    // Set: the sheet is written as this PDF instead of shown.
    QString PdfFile;
    std::function<QString()> AskPdfFile;

private:
    QWidget *FParent;
    QString FCurrency, FProgram, FPicture;
    TOrderTexts FOrder;
    double FTotal = 0;
};

}
