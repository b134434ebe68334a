#pragma once
// The program's main window in a benchmark, as the user meets it: 1920 x 1080 with its four
// views, driven through the mouse events its views get. A change is timed until its pictures
// are on the screen: the views it must redraw have each shown a new picture made after the
// change began, and every other picture the program put up meanwhile has been shown too.
// Needs a display of 1920 x 1080 (xvfb-run -s "-screen 0 1920x1080x24").
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBenchWindow {
public:
    std::unique_ptr<TSDIAppForm> Form;
    std::vector<C3DViewWidget *> Views;
    // A picture awaited longer than a second: the figure of that change does not hold.
    bool Late = false;

    // The window shown in the 3D planner with all four views; false when it has fewer.
    bool Open()
    {
        SetMessageHook([](QMessageBox::Icon, const QString &, const QString &) { return int(QMessageBox::Ok); });
        Form = std::make_unique<TSDIAppForm>();
        Form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        Form->ChooseModelFolderHook = [](const QString &) { return QString(); };
        Form->resize(1920, 1080);
        Form->show();
        Form->mi3DPlaneClick();
        for (C3DViewWidget *w : Form->DrawPanel()->findChildren<C3DViewWidget *>()) {
            Views.push_back(w);
            QObject::connect(w, &C3DViewWidget::frameSwapped, [this, w] {
                // A picture shown again before the change's render (a window exposed anew) is
                // not the change's.
                if (App().RendersDone <= rendersAtMark_) return;
                ++swaps_[std::size_t(w->View())];
                ++allSwaps_;
            });
        }
        // The views' windows show once the server exposes them, and once more when their
        // geometry has settled; the timed changes start after that.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 5);
        int visible = 0;
        for (C3DViewWidget *w : Views) visible += w->isVisible();
        return visible == 4 && App().ViewCount == 4;
    }
    ~TBenchWindow()
    {
        Form.reset();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    CMyD3DApp &App() const { return *Form->D3DApp(); }
    C3DViewWidget *View(int view) const
    {
        for (C3DViewWidget *w : Views)
            if (w->View() == view) return w;
        return nullptr;
    }
    // A mouse event at a point of the drawing panel, sent to the widget of `view`.
    void Mouse(int view, QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers keys = Qt::NoModifier) const
    {
        C3DViewWidget *w = View(view);
        const QPointF p(panel - w->pos());
        QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, keys);
        QApplication::sendEvent(w, &event);
    }
    // Events handled for `ms` milliseconds: what an earlier change left to do is done.
    static void Idle(int ms = 30)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // `change` run and timed, in milliseconds, until the views `redrawn` (every view when
    // empty) have each shown a picture rendered after it began, and no other picture follows
    // at once.
    double Timed(const std::function<void()> &change, std::vector<int> redrawn = {})
    {
        if (redrawn.empty())
            for (C3DViewWidget *w : Views) redrawn.push_back(w->View());
        QElapsedTimer t;
        t.start();
        rendersAtMark_ = App().RendersDone;
        swaps_.fill(0);
        change();
        const auto waiting = [&] {
            for (int v : redrawn)
                if (swaps_[std::size_t(v)] == 0) return true;
            return false;
        };
        while (waiting() && t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 1);
        Late = Late || waiting();
        // The other views of the same renders present in the same turns of the loop.
        for (int seen = -1; seen != allSwaps_;) {
            seen = allSwaps_;
            QApplication::processEvents();
        }
        return double(t.nsecsElapsed()) / 1e6;
    }
    // Renders since the last timed change began.
    uint64_t RendersSinceMark() const { return App().RendersDone - rendersAtMark_; }

private:
    uint64_t rendersAtMark_ = 0;
    std::array<int, 8> swaps_{};
    int allSwaps_ = 0;
};
