#pragma once
// TInfoProgress: the program-wide progress window of long operations on the UI thread. An
// operation sets the counters and texts, calls ProgressStart with its flags, ProgressStep phase 1,
// phase 0 after each item (leaving its loop when Cancelled is set, if it offers Cancel) and
// phase 2 at the end. The window shows itself only for a stage still running after 1000 ms
// and then less than half done (see TProgressState), and pumps its own events at every step.
#include "mainwindow/ProgressState.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/NkForm.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TInfoProgress : public TNkForm {
    Q_OBJECT
public:
    explicit TInfoProgress(QWidget *parent = nullptr);
    ~TInfoProgress() override;

    TProgressState Progress;
    QString ObjectName, ElementName, ObjectLabel, ElementLabel;

    bool ProgressStart(uint32_t flags);
    void ProgressStep(int phase);
    bool Cancelled() const { return Progress.Cancelled; }

    static QString FormatTime(uint64_t ms);

private:
    // While a stage runs the window holds the application's exception handler: an error that
    // reaches the event loop ends the stage and hides the window before it is reported.
    struct TStageExceptionHandler {
        TInfoProgress *Window;
        void operator()(const TCaughtError &error) const;
    };
    void TakeExceptionHandler();
    void GiveBackExceptionHandler();
    TExceptionHandler FOldOnException;
    bool FHoldsHandler = false;

    void Refresh();
    void Pump();
    void CancelClick();

    QWidget *FObjectPart, *FElementPart, *FTimePart, *FCancelPart;
    QLabel *FCaption, *FObjectLabel, *FObjectText, *FElementLabel, *FElementText, *FPast, *FRemain;
    QProgressBar *FObjectGauge, *FElementGauge;
    QPushButton *FCancel;
};

// The registered window (the first one made), none before.
TInfoProgress *InfoProgress();
