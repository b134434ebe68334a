// The keys and view commands of the real main window under a display: arrow keys walking the
// camera of the active perspective view, the shortcut table, the view pop-up and presets.
#include "MainWindowFixture.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/CameraWalk.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ViewCommands.h"
#include "mainwindow/ui/ToolPages.h"
#include "engine/MouseModes.h"
#include "framework/Translate.h"
#include "framework/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>

#include <gtest/gtest.h>

namespace test_main_window_keys {
class MainWindowKeys : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        form->activateWindow();
        QApplication::processEvents();
        form->DrawPanel()->setFocus();
        // A loaded machine may take a while to activate the window.
        WaitFor([this] { return form->DrawPanel()->hasFocus(); });
    }
    template <typename Condition> void WaitFor(Condition done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            if (!form->isActiveWindow()) form->activateWindow();
            if (QApplication::focusWidget() == nullptr) form->DrawPanel()->setFocus();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    void Send(QObject *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(type, key, modifiers);
        QApplication::sendEvent(to, &e);
    }
    void Wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A left click at a panel point, sent to the view widget under it.
    void ClickPanel(QPoint panel)
    {
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>()) {
            if (!w->geometry().contains(panel)) continue;
            const QPointF p(panel - w->pos());
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w, &e);
            }
            return;
        }
        ADD_FAILURE() << "no view at the point";
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    CCamera *ActiveCamera() { return form->D3DApp()->GetViewCamera(uint32_t(form->D3DApp()->ActiveView)); }
};

TEST_F(MainWindowKeys, HeldUpWalksThePerspectiveCameraUntilReleasedOrTheFocusGoes)
{
    ASSERT_TRUE(form->DrawPanel()->hasFocus());
    form->D3DApp()->SelectView(0);
    CCamera *camera = ActiveCamera();
    ASSERT_EQ(camera->m_iProjection, 0);
    const D3DVECTOR eye = camera->m_vEye;
    const auto walkedFrom = [&] { return std::hypot(camera->m_vEye.x - eye.x, camera->m_vEye.z - eye.z); };
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Up);
    WaitFor([&] { return walkedFrom() > CameraWalkStep * 1.5f; });
    Send(form->DrawPanel(), QEvent::KeyRelease, Qt::Key_Up);
    const float walked = std::hypot(camera->m_vEye.x - eye.x, camera->m_vEye.z - eye.z);
    EXPECT_GE(walked, CameraWalkStep * 2 - 1e-4f);
    EXPECT_FLOAT_EQ(camera->m_vEye.y, eye.y);
    // A whole number of steps, and none after the release.
    EXPECT_NEAR(walked / CameraWalkStep, std::round(walked / CameraWalkStep), 1e-3);
    const D3DVECTOR stopped = camera->m_vEye;
    Wait(60);
    EXPECT_FLOAT_EQ(camera->m_vEye.z, stopped.z);

    // A key held while the focus goes to an edit is forgotten.
    QLineEdit edit(form.get());
    edit.show();
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Left);
    edit.setFocus();
    QApplication::processEvents();
    form->DrawPanel()->setFocus();
    QApplication::processEvents();
    const D3DVECTOR target = camera->m_vTarget;
    Wait(60);
    EXPECT_FLOAT_EQ(camera->m_vTarget.x, target.x);
}

TEST_F(MainWindowKeys, OrthographicViewsIgnoreTheArrowKeys)
{
    form->D3DApp()->SelectView(2); // "Сверху"
    CCamera *camera = ActiveCamera();
    ASSERT_EQ(camera->m_iProjection, 1);
    const D3DVECTOR eye = camera->m_vEye;
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Up);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Right);
    Wait(80);
    Send(form->DrawPanel(), QEvent::KeyRelease, Qt::Key_Up);
    Send(form->DrawPanel(), QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_FLOAT_EQ(camera->m_vEye.z, eye.z);
    EXPECT_FLOAT_EQ(camera->m_vEye.x, eye.x);
}

TEST_F(MainWindowKeys, ShortcutsRunFromAnyWidgetOfTheWindowButATextEditKeepsItsEditingKeys)
{
    int asked = 0;
    form->SafePromptHook = [&asked] {
        ++asked;
        return TSDIAppForm::SafeNo;
    };
    // Alt+W twice on the views: maximised and back.
    const bool maximised = form->ViewMaximized();
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_W, Qt::AltModifier);
    EXPECT_NE(form->ViewMaximized(), maximised);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(form->ViewMaximized(), maximised);

    QLineEdit *edit = new QLineEdit(form.get());
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    for (const char *c : {"a", "b"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c[0] - 'a'), Qt::NoModifier, QString::fromLatin1(c));
        QApplication::sendEvent(edit, &press);
    }
    ASSERT_EQ(edit->text(), QStringLiteral("ab"));
    Send(edit, QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString()); // the edit's own undo, not the scene's
    // Ctrl+N is no edit key: the new-project command asks its save question.
    Send(edit, QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
}

QString German(const QString &text)
{
    if (text == QStringLiteral("Перспектива")) return QStringLiteral("Perspektive");
    if (text == QStringLiteral("Спереди")) return QStringLiteral("Vorne");
    return text;
}

TEST_F(MainWindowKeys, ThePopUpOfAViewCaptionPlacesItsCameraAndPerspectiveBringsTheFreeCameraBack)
{
    CMyD3DApp &app = *form->D3DApp();
    // A click on the caption of view 2 opens the pop-up; its "Сверху" places the top camera.
    const RECT r = app.Views[2].Rect;
    ClickPanel(QPoint(r.left + 10, r.top + 8));
    EXPECT_EQ(app.ActiveView, 2);
    QMenu *popup = form->ViewCommands()->PopupCamera();
    ASSERT_TRUE(popup->isVisible());
    popup->hide();
    Command("ByTop")->trigger();
    EXPECT_EQ(app.GetViewName(2), QStringLiteral("Сверху"));
    EXPECT_EQ(ActiveCamera()->m_iProjection, 1);
    EXPECT_NEAR(ActiveCamera()->m_vUp.z, 1, 1e-6);

    // Front then Perspective on a perspective view, in Russian and in German.
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "Russian");
        SetTranslateFunction(german ? &German : nullptr);
        const auto restore = qScopeGuard([] { SetTranslateFunction(nullptr); });
        app.SelectView(0);
        Command("ByPerspective")->trigger();
        ASSERT_EQ(app.GetViewName(0), TranslateText(QStringLiteral("Перспектива")));
        CCamera *camera = ActiveCamera();
        const D3DVECTOR eye = camera->m_vEye, target = camera->m_vTarget;
        Command("ByFront")->trigger();
        EXPECT_EQ(app.GetViewName(0), TranslateText(QStringLiteral("Спереди")));
        EXPECT_EQ(camera->m_iProjection, 1);
        Command("ByPerspective")->trigger();
        EXPECT_EQ(camera->m_iProjection, 0);
        EXPECT_FLOAT_EQ(camera->m_vEye.x, eye.x);
        EXPECT_FLOAT_EQ(camera->m_vEye.z, eye.z);
        EXPECT_FLOAT_EQ(camera->m_vTarget.y, target.y);
    }
}

TEST_F(MainWindowKeys, CameraToolButtonsAreExclusiveAndRaisingOneGoesBackToTheObjectsMode)
{
    form->D3DApp()->SelectView(0);
    ActiveCamera()->Activate();
    ASSERT_TRUE(Command("BtnObjects")->isChecked());
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier); // BtnZoom
    EXPECT_TRUE(Command("BtnZoom")->isChecked());
    EXPECT_FALSE(Command("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_CAMERA);
    EXPECT_EQ(g_iCameraTool, CAMERA_ZOOM);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier); // BtnSlide
    EXPECT_FALSE(Command("BtnZoom")->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_PAN);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(Command("BtnSlide")->isChecked());
    EXPECT_TRUE(Command("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
}

// Ctrl+R toggles "Вращение Ctrl+R": the camera rotation tool in the camera mode, the work modes
// raised; again, back to the objects mode.
TEST_F(MainWindowKeys, CtrlRTakesTheCameraRotationAndGivesItBack)
{
    form->D3DApp()->SelectView(0);
    ActiveCamera()->Activate();
    ASSERT_NE(Command("BtnRotate"), nullptr);
    ASSERT_TRUE(Command("BtnObjects")->isChecked());
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Command("BtnRotate")->isChecked());
    EXPECT_FALSE(Command("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_CAMERA);
    EXPECT_EQ(g_iCameraTool, CAMERA_ROTATE);
    // One of the camera tools: taking another raises it.
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier);
    EXPECT_FALSE(Command("BtnRotate")->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_ZOOM);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(g_iCameraTool, CAMERA_ROTATE);
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(Command("BtnRotate")->isChecked());
    EXPECT_TRUE(Command("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
}

// The window system gives a key to the view's own window when the pointer is over it: the key
// still reaches the main window's commands (Ctrl+R here) and its focus widget.
TEST_F(MainWindowKeys, AKeyOverAViewsWindowReachesTheMainWindow)
{
    form->D3DApp()->SelectView(0);
    ActiveCamera()->Activate();
    C3DViewWidget *view = form->DrawPanel()->findChildren<C3DViewWidget *>().value(0);
    ASSERT_TRUE(view && view->Surface());
    Send(view->Surface(), QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Command("BtnRotate")->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_ROTATE);
    Send(view->Surface(), QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(Command("BtnRotate")->isChecked());
}

// "Масштабирование во всех окнах": a zoom drag changes the camera of every view, where the zoom
// tool changes the active view's only.
TEST_F(MainWindowKeys, ZoomInAllViewsZoomsEveryViewsCamera)
{
    form->D3DApp()->SelectView(0);
    ActiveCamera()->Activate();
    const auto eyes = [this] {
        std::vector<D3DVECTOR> out;
        for (int v = 0; v < 4; ++v) out.push_back(form->ViewCamera(v)->m_vEye);
        return out;
    };
    const auto changed = [](const std::vector<D3DVECTOR> &a, const std::vector<D3DVECTOR> &b) {
        std::vector<bool> out;
        for (std::size_t i = 0; i < a.size(); ++i) out.push_back(a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z);
        return out;
    };
    const auto drag = [] {
        CameraMouseDown(0, SS_LEFT, 100, 100);
        CameraMouseMove(SS_LEFT, 100, 140);
        CameraMouseUp(0, 0, 100, 140);
    };
    Command("BtnZoom")->trigger();
    std::vector<D3DVECTOR> before = eyes();
    drag();
    EXPECT_EQ(changed(before, eyes()), (std::vector<bool>{true, false, false, false}));
    Command("BtnUnknown")->trigger();
    ASSERT_TRUE(Command("BtnUnknown")->isChecked());
    EXPECT_FALSE(Command("BtnZoom")->isChecked());
    EXPECT_EQ(g_iCameraTool, CAMERA_ZOOM);
    before = eyes();
    drag();
    EXPECT_EQ(changed(before, eyes()), (std::vector<bool>{true, true, true, true}));
    Command("BtnUnknown")->trigger();
    EXPECT_TRUE(Command("BtnObjects")->isChecked());
}

// File > New after the move tool: mouse mode 0, the work-mode buttons raised, no tool page.
TEST_F(MainWindowKeys, NewProjectPutsTheToolsAwayAndRaisesTheModes)
{
    ASSERT_TRUE(Command("BtnObjects")->isChecked());
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    Command("BtnRoomLight")->trigger();
    ASSERT_TRUE(Command("BtnRoomLight")->isChecked());
    form->NewItemClick();
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_NONE);
    for (const char *name : {"BtnObjects", "BtnRoom", "BtnRoomLight", "BtnRoomWindows", "AnimationSB", "navigatorBtn"})
        if (QAction *a = Command(name)) { EXPECT_FALSE(a->isChecked()) << name; }
    EXPECT_TRUE(form->findChild<TToolPages *>()->GetActiveToolTab().isEmpty());
}

// The flag is read at the next start: a flag that could not be written must not promise the change.
TEST_F(MainWindowKeys, TheLanguageChoiceIsWrittenAsItsFlagOrTheFailureIsReported)
{
    const QString flag = Paths::Join(QStringLiteral("\\l.flg"));
    QFile::remove(flag);
    ASSERT_TRUE(QDir().mkpath(flag)); // a folder in its place: the flag cannot be written
    Command("mmaDeutch")->trigger();
    QDir(flag).removeRecursively();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("Не удалось записать выбор языка."));

    Command("mmaDeutch")->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("Язык будет изменён при следующем запуске программы."));
    QFile file(flag);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x01\x00\x00\x00", 4));
    file.close();
    QFile::remove(flag);
}

} // namespace test_main_window_keys
