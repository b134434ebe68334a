/*
 * Runs a title sheet sink once, with an unset callback giving an empty picture, a zero total or
 * blank order texts.
 */
#include "pricing/TitleSheet.h"

#include <QScopeGuard>

namespace Pricing {

void PrintOrderTitle(const TTitleSheetInputs &inputs, ITitleSheetSink &sink)
{
    sink.Initialize(QStringLiteral("Initialize"));
    // Armed after Initialize returns, so a throw from Initialize skips Deinitialize.
    const auto release = qScopeGuard([&sink] { sink.Deinitialize(); });
    sink.SetProgramVersion(inputs.ProgramTitle);
    const QString picture = inputs.MakePicture ? inputs.MakePicture() : QString();
    sink.SetItogSumm(inputs.Total ? inputs.Total() : 0.0);
    sink.InitMorvaReport(inputs.Order ? inputs.Order() : TOrderTexts{});
    sink.ClearParameters();
    sink.SetMorvaMainPicture(picture);
    sink.ShowMorvaTitleReport();
}

}
