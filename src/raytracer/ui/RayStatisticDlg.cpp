/*
 * Builds a window of three parts, the action line with its bar, the times and the scene's figures,
 * and fills them while a render runs. StartTiming stores the second from which UpdateProgress
 * measures; the caller writes Total and Done itself before UpdateProgress, which has ProgressTexts
 * turn them into the texts and the percentage. ShowScene clears the bar, the times and the counts
 * for a new scene, so SetCounts has to come after it.
 */
#include "raytracer/ui/RayStatisticDlg.h"

#include "framework/Translate.h"
#include "raytracer/RenderStatistics.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The label is made without a parent: the form's widget takes it over, for the top form once that
// joins the window's layout. The caption is translated, the start text is not.
QLabel *StatLabel(QFormLayout *form, const char *name, const char *caption, const char *text)
{
    auto *value = new QLabel(QString::fromUtf8(text));
    value->setObjectName(QString::fromLatin1(name));
    form->addRow(TranslateText(QString::fromUtf8(caption)), value);
    return value;
}
}

TRayStatisticDlg::TRayStatisticDlg(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("RayStatisticDlg"));
    setWindowTitle(TranslateText(QStringLiteral("Статистика")));
    Now = [] { return QDateTime::currentSecsSinceEpoch(); };
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    TekDeistvEdit = StatLabel(top, "TekDeistvEdit", "Текущее действие:", "");
    layout->addLayout(top);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    auto *times = new QGroupBox(TranslateText(QStringLiteral("Оценка времени")), this);
    auto *timesForm = new QFormLayout(times);
    ElapsedTime = StatLabel(timesForm, "ElapsedTime", "Прошло:", "00:00:00");
    RemainTime = StatLabel(timesForm, "RemainTime", "Общее время:", "00:00:00");
    OstTime = StatLabel(timesForm, "OstTime", "Осталось:", "00:00:00");
    // addRow made this caption label itself from a string, so it has to be fetched back from the
    // form by its field.
    RemainTimeStat = qobject_cast<QLabel *>(timesForm->labelForField(OstTime));
    RemainTimeStat->setObjectName(QStringLiteral("RemainTimeStat"));
    layout->addWidget(times);
    auto *scene = new QGroupBox(TranslateText(QStringLiteral("Информация о сцене")), this);
    auto *sceneForm = new QFormLayout(scene);
    ResolutionEdit = StatLabel(sceneForm, "ResolutionEdit", "Разрешение:", "0x0");
    ShadowsEdit = StatLabel(sceneForm, "ShadowsEdit", "Тени:", "нет");
    SmoothEdit = StatLabel(sceneForm, "SmoothEdit", "Сглаживание:", "нет");
    LightNum = StatLabel(sceneForm, "LightNum", "Количество источников света:", "0");
    ObjNum = StatLabel(sceneForm, "ObjNum", "Количество объектов:", "0");
    VertNum = StatLabel(sceneForm, "VertNum", "Количество вершин:", "0");
    FaceNum = StatLabel(sceneForm, "FaceNum", "Количество полигонов:", "0");
    layout->addWidget(scene);
    resize(302, 350);
    FinishCreate();
}

// Runs a second time when the smoothing begins, so that phase is timed from zero. It also writes
// an action text, so a caller wanting another one calls SetAction afterwards.
void TRayStatisticDlg::StartTiming()
{
    FStart = Now();
    SetAction(QStringLiteral("Отрисовка"));
}

void TRayStatisticDlg::SetAction(const QString &text) { TekDeistvEdit->setText(TranslateText(text)); }

void TRayStatisticDlg::UpdateProgress()
{
    if (!isVisible() || Done <= 0 || Total <= 0)
        return;
    const TProgressTexts t = ProgressTexts(Now() - FStart, Total, Done);
    ElapsedTime->setText(t.Elapsed);
    RemainTime->setText(t.Total);
    OstTime->setText(t.Remaining);
    ProgressBar->setValue(t.Percent);
}

void TRayStatisticDlg::ShowScene(int width, int height, bool shadows, int smoothingMode)
{
    ProgressBar->setValue(0);
    ResolutionEdit->setText(QStringLiteral("%1x%2").arg(width).arg(height));
    ShadowsEdit->setText(TranslateText(shadows ? QStringLiteral("есть") : QStringLiteral("нет")));
    static const char *const modes[] = {"нет", "Растровое", "Билинейное", "Трилинейное"};
    // A mode outside 1 to 3 falls back to entry 0, which keeps the index inside the array: 2 shows
    // the third entry, 7 or -1 the first.
    SmoothEdit->setText(TranslateText(QString::fromUtf8(modes[smoothingMode >= 1 && smoothingMode <= 3 ? smoothingMode : 0])));
    for (QLabel *time : {ElapsedTime, RemainTime, OstTime})
        time->setText(QStringLiteral("00:00:00"));
    SetCounts(0, 0, 0, 0);
}

void TRayStatisticDlg::SetCounts(int lamps, int objects, int vertices, int faces)
{
    LightNum->setText(QString::number(lamps));
    ObjNum->setText(QString::number(objects));
    VertNum->setText(QString::number(vertices));
    FaceNum->setText(QString::number(faces));
}
