// The cabinet data the window keeps between runs: the defaults of new cabinets and the
// pattern list, in the program's cabinet data file.
#include "mainwindow/ui/SDIAppForm.h"
#include "controls/ui/MessageBox.h"
#include "cupboard/CupboardPatterns.h"
#include "cupboard/CupboardStore.h"
#include "framework/Translate.h"

namespace {
void ShowCupboardFailures(QWidget *parent, const QStringList &failures)
{
    for (const QString &text : failures)
        ShowMessage(parent, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
}
}

void TSDIAppForm::LoadCupboardData()
{
    if (!FCupboardPatterns) FCupboardPatterns = std::make_unique<TPatternsCupboard>();
    ShowCupboardFailures(this, CupboardFile::LoadCupboardData(*FCupboardPatterns));
}

void TSDIAppForm::StoreCupboardData()
{
    // Only what was read is written back: a window that never started keeps the file as it is.
    if (FCupboardPatterns) ShowCupboardFailures(this, CupboardFile::StoreCupboardData(*FCupboardPatterns));
}
