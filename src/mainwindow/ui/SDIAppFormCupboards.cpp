// The cabinet data the window keeps between runs: the defaults of new cabinets and the
// pattern list, in the program's cabinet data file; the pattern dialog holds the list.
#include "mainwindow/ui/SDIAppForm.h"
#include "controls/ui/MessageBox.h"
#include "cupboard/ui/FormPatternCupboard.h"
#include "framework/Translate.h"
#include "nodeframes/ui/FrameCupboard.h"

namespace {
void ShowCupboardFailures(QWidget *parent, const QStringList &failures)
{
    for (const QString &text : failures)
        ShowMessage(parent, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
}
}

void TSDIAppForm::LoadCupboardData()
{
    if (FFormPatternCupboard) return;
    FFormPatternCupboard = std::make_unique<TFormPatternCupboard>(this);
    ShowCupboardFailures(this, FFormPatternCupboard->Load(FDocument->CabinetPartDefaults));
    // The defaults just read name plates of the catalogue the document is bound to.
    if (FFrameCupboard) FFrameCupboard->SetTree(FFurnitureTree);
}

void TSDIAppForm::StoreCupboardData()
{
    // Only what was read is written back: a window that never started keeps the file as it is.
    if (!FFormPatternCupboard) return;
    ShowCupboardFailures(this, FFormPatternCupboard->Store(FDocument->CabinetPartDefaults));
    FFormPatternCupboard.reset();
}
