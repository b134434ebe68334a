// The view tools in the running main window, driven by mouse and keys: the navigation frame
// turns the selection by a typed angle, the gizmo's X arrow moves it along X only, the align
// button lines up two objects in the top view, a spot lamp is placed by a press and a drag, and
// the lamp comes back with the project.
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "viewtools/ui/NavigationFrame.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ViewToolsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        Paths::SetProgramFolder(root.path());
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1100, 800);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    C3DViewWidget *View(int n)
    {
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == n) return w;
        return nullptr;
    }
    // Mouse events at panel points of view n.
    void Mouse(int n, QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        C3DViewWidget *view = View(n);
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Drag(int n, QPoint from, QPoint to)
    {
        Mouse(n, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            Mouse(n, QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton);
        Mouse(n, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    CFurnitureNode *AddCube(float x, float z, float s = 0.6f)
    {
        const auto box = MakeBoxObject(s, x, s / 2, z);
        InsertObject(form->FurnitureTree(), box.get(), 0);
        return form->FurnitureTree()->GetNodeAt(0);
    }
    void Select(std::initializer_list<CFurnitureNode *> nodes)
    {
        CFurnitureTree *tree = form->FurnitureTree();
        auto *c = dynamic_cast<CControler *>(tree->Controller());
        tree->DeselectAll();
        c->Select(nullptr);
        for (CFurnitureNode *n : nodes) {
            tree->Select(n);
            c->AddToSelection(n->GetAbout());
        }
    }
    CFurnitureAbout *Common() { return dynamic_cast<CControler *>(form->FurnitureTree()->Controller())->Common(); }
    QPoint Screen(const D3DVECTOR &p)
    {
        int32_t x = 0, y = 0;
        form->D3DApp()->ProjectToScreenPoint(p, x, y);
        return {x, y};
    }
    void Type(TFloatEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QApplication::processEvents();
    }
    void Screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QByteArray dir = qgetenv("NK3D_SCREENSHOTS");
        if (!dir.isEmpty()) form->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
    QTemporaryDir root, dir;
};

TEST_F(ViewToolsWindow, NavigateDragGizmoAlignPlaceLampSaveAndReopen)
{
    CFurnitureNode *a = AddCube(-0.5f, 0);
    CFurnitureNode *b = AddCube(0.7f, 0.4f);
    if (!Command("BtnObjects")->isChecked()) Command("BtnObjects")->trigger();
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);

    // The navigation frame: a typed Y rotation of 30 degrees, then 45 (15 more).
    Command("mmaObjNavig")->trigger();
    auto *frame = form->findChild<TfrmNavigation *>();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->isVisible());
    Select({a});
    frame->Pull();
    Type(frame->Edit(11), QStringLiteral("30"));
    EXPECT_NEAR(Common()->m_vAngles.y * 180 / M_PI, 30, 0.01);
    Type(frame->Edit(11), QStringLiteral("45"));
    EXPECT_NEAR(Common()->m_vAngles.y * 180 / M_PI, 45, 0.01);
    QApplication::processEvents();

    // The gizmo's X arrow in view 0 moves the object along X only (the gizmo works while the
    // navigation frame is open).
    Select({b});
    form->D3DApp()->SelectView(0);
    form->D3DApp()->Render();
    const CFurnitureAbout before = *Common();
    const D3DVECTOR pivot{before.m_vPosition.x + before.m_vPivot.x, before.m_vPosition.y + before.m_vPivot.y,
                          before.m_vPosition.z + before.m_vPivot.z};
    const float scale = form->D3DApp()->GetScreenScale(&pivot);
    ASSERT_GT(scale, 0);
    const QPoint p0 = Screen(pivot);
    const QPoint tip = Screen({pivot.x + 35 / (scale * 1000), pivot.y, pivot.z});
    const QPoint onShaft = p0 + (tip - p0) * 3 / 4;
    Screenshot("viewtools-gizmo.png");
    Drag(0, onShaft, onShaft + (tip - p0));
    const CFurnitureAbout &after = *Common();
    EXPECT_GT(std::fabs(after.m_vPosition.x - before.m_vPosition.x), 0.005f);
    EXPECT_NEAR(after.m_vPosition.y, before.m_vPosition.y, 1e-5);
    EXPECT_NEAR(after.m_vPosition.z, before.m_vPosition.z, 1e-5);

    // Align left in the top view (view 2): both objects share their left edge.
    Select({a, b});
    form->D3DApp()->SelectView(2);
    frame->findChild<QToolButton *>(QStringLiteral("btnAlignLeft"))->setEnabled(true);
    frame->findChild<QToolButton *>(QStringLiteral("btnAlignLeft"))->click();
    Select({});
    form->FurnitureTree()->ApplyAllMatrices();
    auto left = [](CFurnitureNode *n) {
        const CFurnitureAbout *x = n->GetAbout();
        const D3DMATRIX &m = x->m_mWorld;
        float lo = LargestFloat;
        for (float cx : {x->m_vMin.x, x->m_vMax.x})
            for (float cz : {x->m_vMin.z, x->m_vMax.z})
                lo = std::min(lo, cx * m._11 + x->m_vMin.y * m._21 + cz * m._31 + m._41);
        return lo;
    };
    EXPECT_NEAR(left(a), left(b), 1e-3);

    // A spot lamp: press where the lamp goes, drag to where it points.
    Command("mmaLight2")->trigger();
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_LIGHTS);
    form->D3DApp()->SelectView(0);
    const QPoint centre = View(0)->geometry().center();
    Drag(0, centre + QPoint(-60, 40), centre + QPoint(40, 60));
    ASSERT_EQ(LightShkaf::List().size(), 1u);
    LightShkaf *lamp = LightShkaf::List()[0];
    EXPECT_EQ(lamp->GetType(), D3DLIGHT_SPOT);
    EXPECT_NE(lamp->GetBodyKey(), 0);
    EXPECT_NE(lamp->GetTargetKey(), 0);
    Screenshot("viewtools-lamp.png");
    Command("BtnRoomLight")->trigger();

    // Saved, reopened and saved again: the lamp comes back and its chunk is the same.
    const QString first = dir.filePath(QStringLiteral("lamps.3di")), second = dir.filePath(QStringLiteral("again.3di"));
    ASSERT_TRUE(form->SaveProjectFile(first));
    const D3DVECTOR where = lamp->GetPosition();
    ASSERT_TRUE(form->OpenProject(first));
    ASSERT_EQ(LightShkaf::List().size(), 1u);
    EXPECT_FLOAT_EQ(LightShkaf::List()[0]->GetPosition().x, where.x);
    EXPECT_EQ(LightShkaf::List()[0]->GetType(), D3DLIGHT_SPOT);
    ASSERT_TRUE(form->SaveProjectFile(second));
    auto chunk = [](const QString &name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        const int at = all.indexOf("LGHTSRC.");
        return at < 0 ? QByteArray() : all.mid(at, 8 + 8 + 4 + 115);
    };
    EXPECT_FALSE(chunk(first).isEmpty());
    EXPECT_EQ(chunk(first), chunk(second));
}

TEST_F(ViewToolsWindow, LayoutFourAndAViewPictureOfOneAndAHalfItsSize)
{
    AddCube(0, 0);
    form->ApplyLayoutWithViews(4);
    QApplication::processEvents();
    EXPECT_EQ(form->Bars().Panes().size(), 4u);
    EXPECT_EQ(form->Bars().Layout, 4);
    EXPECT_EQ(form->D3DApp()->GetViewRenderMode(3), 0);
    EXPECT_EQ(form->D3DApp()->GetViewRenderMode(2), 1);
    Screenshot("viewtools-layout4.png");

    form->D3DApp()->SelectView(3);
    const RECT r = form->D3DApp()->Views[3].Rect;
    const QString jpeg = dir.filePath(QStringLiteral("view.jpg"));
    form->SaveViewPicture(jpeg);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    QImage picture(jpeg);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), int(r.Width() * 1.5));
    EXPECT_EQ(picture.height(), int(r.Height() * 1.5));
    // The view is back at its size and still the active one.
    EXPECT_EQ(form->D3DApp()->Views[3].Rect, r);
    EXPECT_EQ(form->D3DApp()->ActiveView, 3);
    EXPECT_TRUE(CMyD3DApp::FramesAndCaptions);

    // A file that cannot be written is reported, not taken for success.
    form->SaveViewPicture(dir.filePath(QStringLiteral("view.xyz")));
    EXPECT_EQ(messages.size(), 1);
    form->SaveViewPicture(dir.filePath(QStringLiteral("missing/view.jpg")));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(form->D3DApp()->Views[3].Rect, r);
}

TEST_F(ViewToolsWindow, AGuideDrawnFromTheTopRulerAndDraggedBackIsDeleted)
{
    QAction *show = Command("mmaShowRuler");
    ASSERT_TRUE(show);
    show->trigger();
    ASSERT_TRUE(show->isChecked());
    form->D3DApp()->Render();
    QApplication::processEvents();
    const QPoint origin = View(2)->pos(); // the top view
    auto at = [&](int x, int y) { return origin + QPoint(x, y); };
    Drag(2, at(120, 8), at(120, 90));
    EXPECT_EQ(show->property("GuideCount").toInt(), 1);
    Screenshot("viewtools-ruler.png");
    // Taken by its mark on the left band and dropped onto the top band: gone.
    Drag(2, at(8, 90), at(120, 8));
    EXPECT_EQ(show->property("GuideCount").toInt(), 0);
}

TEST(Screenshots, CaptureSizeKeepsTheAspectUnderTheTextureLimit)
{
    struct Case {
        int w, h, max, ew, eh;
    } cases[] = {{1000, 500, 512, 512, 256}, {500, 1000, 512, 256, 512}, {300, 200, 512, 300, 200}, {300, 200, 0, 300, 200}};
    for (const Case &c : cases) {
        int w = c.w, h = c.h;
        LimitCaptureSize(w, h, c.max, c.max);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    PrepareOpenGLViews();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    return RUN_ALL_TESTS();
}
