#pragma once
// The fixture of tests that drive the real main window: the window shown at a given size,
// every message box answered "OK" and its text kept in `messages`, the save question answered
// "No", the model folder chooser of old projects cancelled, a temporary folder for the test's
// files; closing the window clears the undo stack, so
// no test sees another's steps.
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatchMessages();
        OpenWindow();
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }

    void CatchMessages()
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
    }
    // The window as a new project leaves it, in the 3D planner (its saved projects open in it
    // again); `startRegime` false keeps the regime the window starts in (none).
    void OpenWindow(QSize size = QSize(1000, 700), bool startRegime = true)
    {
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->ChooseModelFolderHook = [](const QString &) { return QString(); };
        form->resize(size);
        form->show();
        if (startRegime) form->mi3DPlaneClick();
        QApplication::processEvents();
    }
    // The widget of view 0.
    C3DViewWidget *ViewWidget() const
    {
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == 0) return w;
        return nullptr;
    }
    // A mouse event at a pixel of the drawing panel, sent to view 0's widget in its own
    // coordinates.
    void Send(QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        C3DViewWidget *view = ViewWidget();
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, keys);
        QApplication::sendEvent(view, &event);
    }

    // A picture of `widget` (the window when none) with its views as they show now: the
    // changes made before (a page closed, the window or a view resized) are laid out and the
    // views drawn again first, so a picture never shows what a view held before the change. A
    // shown view that is still blank (one colour) fails the test: comparing its pixels would pass
    // whatever is drawn.
    QImage RenderedViews(QWidget *widget = nullptr)
    {
        QApplication::processEvents();
        form->D3DApp()->RenderNow();
        QApplication::processEvents();
        for (C3DViewWidget *view : form->DrawPanel()->findChildren<C3DViewWidget *>()) {
            if (!view->isVisible()) continue;
            const QImage picture = view->grabFramebuffer();
            EXPECT_FALSE(picture.isNull()) << "view " << view->View();
            if (picture.isNull()) continue;
            EXPECT_EQ(picture.size(), view->size() * view->devicePixelRatio()) << "view " << view->View() << " not redrawn at its size";
            bool drawn = false;
            const QRgb first = picture.pixel(0, 0);
            for (int y = 0; y < picture.height() && !drawn; y += 3)
                for (int x = 0; x < picture.width() && !drawn; x += 3) drawn = picture.pixel(x, y) != first;
            EXPECT_TRUE(drawn) << "view " << view->View() << " is blank";
        }
        return GrabWithViews(widget ? widget : form.get());
    }

    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
    QTemporaryDir dir;
};
