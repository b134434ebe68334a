// The keys of the real main window under a display: arrow keys walking the camera of the
// active perspective view.
#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/CameraWalk.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
class MainWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        form->DrawPanel()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
    }
    void Send(QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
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
    CCamera *ActiveCamera() { return form->D3DApp()->GetViewCamera(uint32_t(form->D3DApp()->ActiveView)); }
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
};
}

TEST_F(MainWindowKeys, HeldUpWalksThePerspectiveCameraUntilReleasedOrTheFocusGoes)
{
    ASSERT_TRUE(form->DrawPanel()->hasFocus());
    form->D3DApp()->SelectView(0);
    CCamera *camera = ActiveCamera();
    ASSERT_EQ(camera->m_iProjection, 0);
    const D3DVECTOR eye = camera->m_vEye;
    Send(form->DrawPanel(), QEvent::KeyPress, Qt::Key_Up);
    Wait(120);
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
