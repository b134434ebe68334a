/*
 * Shows how far a long operation has come and keeps the window responsive while the work runs. The
 * work calls ProgressStart() once with the parts to show, then ProgressStep() for each phase;
 * TProgressState decides what is due and the window shows, refreshes or hides accordingly,
 * handling waiting events in between. While a stage runs, the application's exception handler is
 * replaced by one that closes the window before passing the error on.
 */
#include "mainwindow/ui/ProgressWindow.h"

#include "startup/Translation.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {
// The first window created registers itself here and later ones do not replace it. It is null
// before that and after that window is destroyed, so callers of InfoProgress() must expect null.
TInfoProgress *gInfoProgress = nullptr;
}

TInfoProgress *InfoProgress() { return gInfoProgress; }

TInfoProgress::TInfoProgress(QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("InfoProgress"));
    setFixedWidth(355);
    // Input to other windows waits while a stage runs; this window and its Cancel button work.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("plGlobal"));
    bar->setStyleSheet(QStringLiteral("background: #c0c0c0"));
    auto *barLayout = new QHBoxLayout(bar);
    // Its texts are the stages' own, already translated: the pass leaves it alone.
    FCaption = new QLabel(TranslateText("Загрузка"), bar);
    FCaption->setProperty(KeepTextsProperty, true);
    barLayout->addWidget(FCaption, 1);
    FCancelPart = new QWidget(bar);
    auto *cancelLayout = new QHBoxLayout(FCancelPart);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    FCancel = new QPushButton(NkText("Отменить"), FCancelPart);
    FCancel->setFlat(true);
    cancelLayout->addWidget(FCancel);
    barLayout->addWidget(FCancelPart);
    layout->addWidget(bar);

    // The pointers are taken by reference so that one helper fills the members of both parts; the
    // returned container lets a part be hidden whole.
    auto part = [&](const char *name, QLabel *&label, QLabel *&text, QProgressBar *&gauge, const QString &caption) {
        auto *w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        auto *g = new QGridLayout(w);
        label = new QLabel(caption, w);
        text = new QLabel(w);
        text->setProperty(KeepTextsProperty, true);
        gauge = new QProgressBar(w);
        gauge->setFormat(QStringLiteral("%p%"));
        g->addWidget(label, 0, 0);
        g->addWidget(text, 0, 1);
        g->addWidget(gauge, 1, 0, 1, 2);
        layout->addWidget(w);
        return w;
    };
    FObjectPart = part("plProgress1", FObjectLabel, FObjectText, FObjectGauge, NkText("Объект:"));
    FElementPart = part("plProgress2", FElementLabel, FElementText, FElementGauge, NkText("Элемент: "));

    FTimePart = new QWidget(this);
    FTimePart->setObjectName(QStringLiteral("plTime"));
    auto *t = new QHBoxLayout(FTimePart);
    t->addWidget(new QLabel(NkText("прошло:"), FTimePart));
    FPast = new QLabel(QStringLiteral("00:00:00"), FTimePart);
    t->addWidget(FPast);
    t->addWidget(new QLabel(NkText("осталось:"), FTimePart));
    FRemain = new QLabel(QStringLiteral("00:00:00"), FTimePart);
    t->addWidget(FRemain);
    layout->addWidget(FTimePart);

    connect(FCancel, &QPushButton::clicked, this, &TInfoProgress::CancelClick);
    if (!gInfoProgress) gInfoProgress = this;
    FinishCreate();
}

TInfoProgress::~TInfoProgress()
{
    // A window destroyed during a stage would otherwise leave a handler pointing to it.
    GiveBackExceptionHandler();
    if (gInfoProgress == this) gInfoProgress = nullptr;
}

QString TInfoProgress::FormatTime(uint64_t ms)
{
    // QTime holds less than a day, so whole days are dropped: 90061000 ms, or 25:01:01, gives
    // "01:01:01".
    return QTime(0, 0).addMSecs(int(ms % (24ull * 3600 * 1000))).toString(QStringLiteral("hh:mm:ss"));
}

// Only prepares the window; it appears when a later ProgressStep() asks for it. A refused start
// returns false and leaves the parts as they were.
bool TInfoProgress::ProgressStart(uint32_t flags)
{
    if (!Progress.Start(flags)) return false;
    FObjectPart->setVisible(flags & TProgressState::ShowObjectPart);
    FCancelPart->setVisible(flags & TProgressState::ShowCancel);
    FTimePart->setVisible(flags & TProgressState::ShowTimes);
    adjustSize();
    return true;
}

void TInfoProgress::TStageExceptionHandler::operator()(const TCaughtError &error) const
{
    // Ending the stage gives the handler back, which replaces this very object: keep what is needed.
    TInfoProgress *window = Window;
    const TExceptionHandler old = window->FOldOnException;
    // An exception thrown while the stage is being ended is swallowed, so that the original error
    // still reaches the former handler.
    try {
        window->ProgressStep(TProgressState::PhaseEnd);
        window->hide();
    } catch (...) {
    }
    if (old) old(error);
}

void TInfoProgress::TakeExceptionHandler()
{
    TNkApplication *app = TNkApplication::Instance();
    // Without an application FHoldsHandler stays false, and giving back then does nothing.
    if (!app) return;
    FOldOnException = app->SetExceptionHandler(TStageExceptionHandler{this});
    FHoldsHandler = true;
}

void TInfoProgress::GiveBackExceptionHandler()
{
    if (!FHoldsHandler) return;
    // Cleared first, so a second call, such as the destructor's after a finished stage, returns at
    // once.
    FHoldsHandler = false;
    TNkApplication *app = TNkApplication::Instance();
    // Someone who replaced the handler during the stage keeps it.
    const auto *own = app ? app->ExceptionHandler().target<TStageExceptionHandler>() : nullptr;
    // Another progress window's handler has the same type, so its Window is compared as well.
    if (own && own->Window == this) app->SetExceptionHandler(FOldOnException);
    FOldOnException = nullptr;
}

void TInfoProgress::ProgressStep(int phase)
{
    const int before = Progress.State();
    const uint32_t act = Progress.Step(phase);
    // Taken only on leaving Idle. Taking it again within a running stage would save this window's
    // own handler as the former one and lose the real one.
    if (phase == TProgressState::PhaseBegin && before == TProgressState::Idle &&
        Progress.State() != TProgressState::Idle)
        TakeExceptionHandler();
    if (phase == TProgressState::PhaseEnd && Progress.State() == TProgressState::Idle) GiveBackExceptionHandler();
    if (act & TProgressState::ActShow) {
        if (QWidget *main = parentWidget()) move(main->geometry().center() - rect().center());
        show();
        Pump();
    }
    if (act & TProgressState::ActRefresh) {
        Refresh();
        Pump();
    }
    if (act & TProgressState::ActHide) {
        // Lets the last state be painted before the window disappears.
        Pump();
        hide();
    }
}

void TInfoProgress::Refresh()
{
    if (!isVisible()) return;
    // The window is frameless, so its title is shown in the caption label.
    FCaption->setText(windowTitle());
    if (!FObjectPart->isHidden()) {
        // The maximum goes first, because QProgressBar ignores values outside its range; for the
        // same reason position 12 of 10 is set as 10. A count of 0 shows the busy indicator.
        FObjectGauge->setMaximum(int(std::min<uint32_t>(Progress.ObjectCount, INT32_MAX)));
        FObjectGauge->setValue(int(std::min(Progress.ObjectPos, Progress.ObjectCount)));
        FObjectLabel->setText(ObjectLabel);
        FObjectText->setText(ObjectName);
    }
    if (!FElementPart->isHidden()) {
        FElementGauge->setMaximum(int(std::min<uint32_t>(Progress.ElementCount, INT32_MAX)));
        FElementGauge->setValue(int(std::min(Progress.ElementPos, Progress.ElementCount)));
        FElementLabel->setText(ElementLabel);
        FElementText->setText(ElementName);
    }
    if (!FTimePart->isHidden()) {
        FPast->setText(FormatTime(Progress.PastMs()));
        FRemain->setText(FormatTime(Progress.RemainMs()));
    }
}

// Keeps this window painted and its Cancel button working; other windows wait.
void TInfoProgress::Pump()
{
    if (isVisible()) QApplication::processEvents();
    // Handling events may have hidden the window, so visibility is checked again.
    if (isVisible()) repaint();
}

void TInfoProgress::CancelClick()
{
    // Only raises a flag, which the running work has to look at to stop. The button is hidden so
    // that it cannot be pressed twice.
    Progress.Cancelled = true;
    FCancelPart->hide();
    Pump();
}
