#pragma once
// TStartupForm: the splash. A frameless window with the program's name, its version, the
// animation, the caption of the loading stage and its gauge; it offers the three progress
// operations of loading: begin a stage with a caption and a count, step (shown at most once per
// 200 ms), finish. Each lets pending events run, which keeps the animation going while the
// program loads.
#include "startup/StartupSteps.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;
class TNkAnimation;
class TNkImage;

class TStartupForm : public TNkForm {
    Q_OBJECT
public:
    // Builds the splash and shows it, centred, above the other windows.
    explicit TStartupForm(QWidget *parent = nullptr);

    void BeginLoadStage(const QString &caption, int count);
    void StepLoadStage(int position);
    void EndLoadStage();
    void StopAnimation();
    // The data root; empty until the splash is first shown.
    QString GetProgramFolder() const { return FProgramFolder; }
    // The three operations bound to this splash, for the catalogue loaders.
    TLoadProgress Progress();

    // Millisecond ticks used for the 200 ms rule (tests give their own clock; an empty function
    // restores the real one).
    static void SetTickSource(std::function<qint64()> ticks);

    TNkImage *ImageZas = nullptr;       // the picture with the program's name; fixes the width
    QLabel *lbName = nullptr;           // version label
    QProgressBar *brProgress = nullptr; // the gauge of the current stage
    TNkAnimation *Animation = nullptr;
    QWidget *Panel1 = nullptr;          // hidden: holds imPrograms
    TNkImage *imPrograms = nullptr;     // receives the picture "STARTUP.RUS"
    QLabel *lbNameProgress = nullptr;   // caption of the current stage

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Every stage sets its caption and gauge, but the splash goes to the screen at most once in
    // 200 ms (its first stage at once): each drawing waits for the display server, and the
    // catalogue's tables begin and end their stages a few milliseconds apart.
    void ShowWhenDue();
    QString FProgramFolder;
    qint32 FLastShownTime = 0;
    bool FShownOnce = false;
};
