#pragma once
// "Статистика": the window beside a traced render: the current action, progress, elapsed,
// estimated total and remaining times, and what the scene holds.
#include "startup/ui/NkForm.h"

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;

class TRayStatisticDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TRayStatisticDlg(QWidget *parent = nullptr);

    // The start time := now; the action "Отрисовка".
    void StartTiming();
    // The times and the bar from the start, Total and Done (both above 0); nothing while hidden.
    void UpdateProgress();
    void SetAction(const QString &text);
    // Resolution, shadows, smoothing (0..3) and the four counts, times reset.
    void ShowScene(int width, int height, bool shadows, int smoothingMode);
    void SetCounts(int lamps, int objects, int vertices, int faces);

    int64_t Total = 0, Done = 0;
    // Seconds of the clock (tests set their own).
    std::function<int64_t()> Now;

    QLabel *TekDeistvEdit = nullptr, *ElapsedTime = nullptr, *RemainTime = nullptr, *OstTime = nullptr;
    QLabel *RemainTimeStat = nullptr;  // the caption "Осталось:" beside OstTime
    QLabel *ResolutionEdit = nullptr, *ShadowsEdit = nullptr, *SmoothEdit = nullptr;
    QLabel *LightNum = nullptr, *ObjNum = nullptr, *VertNum = nullptr, *FaceNum = nullptr;
    QProgressBar *ProgressBar = nullptr;

private:
    int64_t FStart = 0;
};
