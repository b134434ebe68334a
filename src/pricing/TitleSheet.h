#pragma once
// The title sheet of an order: the room's picture, the order texts and the project's total
// handed, call by call, to a report sink. The calls come in one fixed order: Initialize,
// SetProgramVersion, SetItogSumm, InitMorvaReport, ClearParameters, SetMorvaMainPicture,
// ShowMorvaTitleReport, Deinitialize (also when a step before it failed).
#include "pricing/Specification.h"

#include <QString>
#include <functional>

namespace Pricing {

class ITitleSheetSink {
public:
    virtual ~ITitleSheetSink() = default;
    virtual void Initialize(const QString &text) = 0;
    virtual void SetProgramVersion(const QString &title) = 0;
    // 64 bits: in 32 a total above some 130 000 lost its cents.
    virtual void SetItogSumm(double total) = 0;
    virtual void InitMorvaReport(const TOrderTexts &order) = 0;
    virtual void ClearParameters() = 0;
    virtual void SetMorvaMainPicture(const QString &file) = 0;
    // Builds and shows the sheet; returns when it is closed.
    virtual void ShowMorvaTitleReport() = 0;
    virtual void Deinitialize() = 0;
};

struct TTitleSheetInputs {
    QString ProgramTitle;
    // Renders the room into the picture file and gives its path (after Initialize, before the
    // total is taken).
    std::function<QString()> MakePicture;
    // The price dialog's total, collected anew.
    std::function<double()> Total;
    std::function<TOrderTexts()> Order;
};

// A failure inside a step passes on after Deinitialize.
void PrintOrderTitle(const TTitleSheetInputs &inputs, ITitleSheetSink &sink);

}
