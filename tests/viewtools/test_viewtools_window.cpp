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
#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureBrush.h"
#include "viewtools/Rulers.h"
#include "viewtools/ui/CameraSetups.h"
#include "viewtools/ui/NavigationFrame.h"
#include "viewtools/ui/RotatorFrame.h"
#include "viewtools/ui/RulersFrame.h"
#include "viewtools/ui/TexStateFrame.h"
#include "engine/NodeMaterials.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using ViewTools::TRulers;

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
    void Mouse(int n, QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        C3DViewWidget *view = View(n);
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }
    void Drag(int n, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(n, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        for (int i = 1; i <= 5; ++i)
            Mouse(n, QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton, modifiers);
        Mouse(n, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void Click(int n, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(n, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(n, QEvent::MouseButtonPress, at, button, button);
        Mouse(n, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    QString ActiveSheet() { return form->findChild<TToolPages *>()->GetActiveToolTab(); }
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
        if (!dir.isEmpty()) GrabWithViews(form.get()).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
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
    Command("mmaObjNavig")->trigger();
    EXPECT_FALSE(frame->isVisible());
    QApplication::processEvents(); // the views take the room of the dock

    // The gizmo's X arrow in view 0 moves the object along X only (the move mode gives the
    // gizmo the press, with or without the navigation frame).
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
    // The drag's start and end reach the tree's motion listeners once each.
    using TMotionEvent = Events::TPEvent<CFurnitureTree *>;
    int begun = 0, ended = 0;
    CFurnitureTree *scene = form->FurnitureTree();
    scene->OnBeginMotion.Connect(new TMotionEvent::TPrEventFunctor(&begun, 1, [&](CFurnitureTree *) { return ++begun, false; }));
    scene->OnEndMotion.Connect(new TMotionEvent::TPrEventFunctor(&ended, 1, [&](CFurnitureTree *) { return ++ended, false; }));
    Drag(0, onShaft, onShaft + (tip - p0));
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    scene->OnBeginMotion.Disconnect(TMotionEvent::TPrEventFunctor(&begun, 1, {}).Identity());
    scene->OnEndMotion.Disconnect(TMotionEvent::TPrEventFunctor(&ended, 1, {}).Identity());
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
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    LightShkaf *lamp = form->Document()->Lamps[0];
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
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_FLOAT_EQ(form->Document()->Lamps[0]->GetPosition().x, where.x);
    EXPECT_EQ(form->Document()->Lamps[0]->GetType(), D3DLIGHT_SPOT);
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

    // The lamp travels with its marker's node image (what undo and the planner's buffers keep):
    // removed and read back from the image, it is there again.
    CFurnitureTree *tree = form->FurnitureTree();
    LightShkaf *stored = form->Document()->Lamps[0];
    CFurnitureNode *body = tree->FindNodeByKey(stored->GetBodyKey());
    ASSERT_NE(body, nullptr);
    QByteArray image(qsizetype(tree->MemoryNode(body, nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
    auto writer = InfoFurniture::TMemoryCursor::ForWrite(image);
    tree->MemoryNode(body, &writer, InfoFurniture::MEMORY_WRITE, 0, 0);
    stored->DeleteNodes();
    form->Document()->Lamps.Clear();
    auto reader = InfoFurniture::TMemoryCursor::ForRead(image);
    CFurnitureNode *read = nullptr;
    tree->MemoryNode(read, &reader, InfoFurniture::MEMORY_READ, 0, 0);
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_FLOAT_EQ(form->Document()->Lamps[0]->GetPosition().x, where.x);
    EXPECT_NE(tree->FindNodeByKey(form->Document()->Lamps[0]->GetBodyKey()), nullptr);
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

    // ".svg": the picture as one image, the rulers and other after-scene strokes as vectors.
    Command("mmaShowRuler")->trigger();
    const QString svg = dir.filePath(QStringLiteral("view.svg"));
    form->SaveViewPicture(svg);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray text = svgFile.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("<image"));
    EXPECT_EQ(form->D3DApp()->Views[3].Rect, r);
    Command("mmaShowRuler")->trigger();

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

TEST_F(ViewToolsWindow, TheLayoutDialogPreviewsTheChosenLayout)
{
    TformCameraSetups dialog(form.get());
    dialog.SetLayout(1);
    const QImage one = dialog.PaintBox1->grab().toImage();
    dialog.findChild<QToolButton *>(QStringLiteral("btnLayout6"))->click();
    const QImage six = dialog.PaintBox1->grab().toImage();
    ASSERT_EQ(one.size(), QSize(256, 192));
    // Layout 6 splits the box at half its width; layout 1 has one pane.
    EXPECT_EQ(qGray(six.pixel(126, 50)), 0); // the left pane ends 2 pixels before the split
    EXPECT_GT(qGray(one.pixel(126, 50)), 200);
    EXPECT_EQ(qGray(one.pixel(4, 96)), 0);
    if (!qgetenv("NK3D_SCREENSHOTS").isEmpty()) six.save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/viewtools-preview.png"));
}

TEST_F(ViewToolsWindow, ARulerGuideIsTypedInItsSheetAndACtrlDragPansTheView)
{
    Command("mmaShowRuler")->trigger();
    form->D3DApp()->SelectView(2);
    form->D3DApp()->Render();
    QApplication::processEvents();
    const QPoint origin = View(2)->pos();
    auto at = [&](int x, int y) { return origin + QPoint(x, y); };
    // A click on the top band makes a vertical guide and brings the rulers' sheet forward.
    Click(2, at(150, 8));
    ASSERT_EQ(Command("mmaShowRuler")->property("GuideCount").toInt(), 1);
    EXPECT_EQ(ActiveSheet(), QStringLiteral("tcRulers"));
    auto *sheet = form->findChild<TFrameRulers *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->rMoveBind->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->rMoveBindX->isEnabled());
    EXPECT_FALSE(sheet->rMoveBindY->isEnabled());
    // Typed 250 mm from the zero: the guide moves there, and the walls get it in metres.
    Type(sheet->rMoveBindX, QStringLiteral("250"));
    TRulers *rulers = form->Rulers();
    ASSERT_TRUE(rulers);
    ASSERT_EQ(rulers->CurrentRuler().Guides.size(), 1u);
    EXPECT_FLOAT_EQ(rulers->CurrentRuler().Guides.front().Position.x, 250);
    const auto plan = rulers->PlanGuides();
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_NEAR(std::fabs(plan[0].first), 0.25, 1e-6);
    EXPECT_EQ(rulers->LeashLines().size(), 1u);
    // A press in the view returns to the sheet before (none).
    Click(2, at(300, 200));
    EXPECT_TRUE(ActiveSheet().isEmpty());

    // A Ctrl-drag on the top band moves the view sideways only.
    CCamera *camera = form->ViewCamera(2);
    const D3DVECTOR eye = camera->m_vEye;
    Drag(2, at(200, 8), at(260, 40), Qt::ControlModifier);
    const float shift = camera->m_vEye.x - eye.x;
    EXPECT_GT(std::fabs(shift), 1e-3f);
    EXPECT_FLOAT_EQ(camera->m_vEye.y, eye.y);
    EXPECT_FLOAT_EQ(camera->m_vEye.z, eye.z);
    EXPECT_EQ(rulers->CurrentRuler().Guides.size(), 1u); // no guide from a pan
}

TEST_F(ViewToolsWindow, RulerGuidesGoWithTheirCameraWhenPanesSwapAndTheCaptionStaysBelowTheBands)
{
    Command("mmaShowRuler")->trigger();
    CMyD3DApp *app = form->D3DApp();
    app->SelectView(2);
    app->Render();
    QApplication::processEvents();
    const QPoint origin = View(2)->pos();
    Click(2, origin + QPoint(150, 8));
    TRulers *rulers = form->Rulers();
    ASSERT_TRUE(rulers);
    ASSERT_EQ(rulers->Ruler(2).Guides.size(), 1u);

    // The caption of a view with rulers starts below and right of the bands; a perspective
    // view has none and keeps its caption in the corner.
    auto blueIn = [&](int view, QRect area) {
        const QImage image = form->DrawPanel()->Device().ViewImage(view);
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == qRgb(0, 0, 255);
        return n;
    };
    app->SelectView(2);
    app->Render();
    EXPECT_EQ(app->CaptionInset(), 4 + rulers->Ruler(2).BandWidth);
    EXPECT_GT(blueIn(2, QRect(22, 22, 20, 8)), 0);
    EXPECT_EQ(blueIn(2, QRect(5, 5, 10, 8)), 0) << "under the bands";
    Screenshot("viewtools-caption.png");
    app->SelectView(0);
    EXPECT_EQ(app->CaptionInset(), 4);
    Command("mmaShowRuler")->trigger();
    app->SelectView(2);
    app->Render();
    EXPECT_EQ(app->CaptionInset(), 4);
    EXPECT_GT(blueIn(2, QRect(5, 5, 10, 8)), 0);
    Command("mmaShowRuler")->trigger();

    // A right click on the splitter between the big pane and the small lower one swaps their
    // cameras: the guide goes with the top view's camera, each ruler keeps its pane's size.
    CCamera *top = form->ViewCamera(2);
    auto *bar = form->findChild<QWidget *>(QStringLiteral("BevelV2"));
    ASSERT_TRUE(bar && bar->isVisible());
    const QPointF low(1, bar->height() - 10);
    QMouseEvent release(QEvent::MouseButtonRelease, low, bar->mapToGlobal(low), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    int moved = -1;
    for (int v = 0; v < 4; ++v)
        if (form->ViewCamera(v) == top) moved = v;
    ASSERT_NE(moved, 2) << "the panes were not swapped";
    ASSERT_GE(moved, 0);
    EXPECT_EQ(rulers->Ruler(moved).Guides.size(), 1u);
    EXPECT_TRUE(rulers->Ruler(2).Guides.empty());
    for (int v : {2, moved}) {
        EXPECT_EQ(rulers->Ruler(v).Width, app->Views[size_t(v)].Rect.Width()) << v;
        EXPECT_EQ(rulers->Ruler(v).Height, app->Views[size_t(v)].Rect.Height()) << v;
    }
}

TEST_F(ViewToolsWindow, ABodyOfRevolutionFromAGuideSketchedInTheTopView)
{
    Command("BtnFurnRotator")->trigger();
    auto *rotator = form->findChild<TfrmRotator *>();
    ASSERT_TRUE(rotator);
    EXPECT_EQ(ActiveSheet(), QStringLiteral("tcRotator"));
    EXPECT_FALSE(rotator->edSeg->isEnabled());
    const QPoint centre = View(2)->geometry().center();
    Click(2, centre); // the top view becomes the active one
    form->D3DApp()->SelectView(2);
    rotator->butRotate->click();
    EXPECT_EQ(GetMouseMode(), 1);
    EXPECT_EQ(GetMouseModeParam(), 5);
    CFurnitureTree *tree = form->FurnitureTree();
    const int before = tree->Count();
    Click(2, centre + QPoint(40, -60));
    Click(2, centre + QPoint(80, 40));
    Click(2, centre, Qt::RightButton);
    ASSERT_EQ(tree->Count(), before + 1);
    EXPECT_EQ(GetMouseModeParam(), 6);
    EXPECT_FALSE(rotator->butRotate->isChecked());
    EXPECT_TRUE(rotator->edSeg->isEnabled());
    ASSERT_EQ(rotator->Bodies().Bodies().size(), 1u);
    const int32_t key = rotator->Bodies().CurrentKey();
    CFurnitureNode *body = tree->FindNodeByKey(key);
    ASSERT_TRUE(body);
    auto vertices = [&] { return body->GetData()->pData->parts[0].vertices.size(); };
    EXPECT_EQ(vertices(), 2u * 8 + 2); // two rings of eight and both caps of an open guide
    Screenshot("viewtools-rotator.png");
    // Sixteen segments rebuild the same object.
    Type(rotator->edSeg, QStringLiteral("16"));
    EXPECT_EQ(tree->Count(), before + 1);
    EXPECT_EQ(vertices(), 2u * 16 + 2);
    EXPECT_EQ(rotator->Bodies().Bodies()[0].Segments, 16);
}

TEST_F(ViewToolsWindow, TheTextureOfTheSelectedObjectsIsTurnedAndFitted)
{
    CFurnitureNode *a = AddCube(-0.5f, 0, 0.6f);
    CFurnitureNode *b = AddCube(0.7f, 0.4f, 0.4f);
    Select({a, b});
    Command("mmaTexState")->trigger();
    auto *window = form->findChild<TTexStateForm *>();
    ASSERT_TRUE(window);
    // A stay-on-top tool window with only a close button.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Параметры покрытия"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    auto *frame = window->TexStateFrame1;
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Edit().Pairs.size(), 2u);
    Type(frame->feAngle, QStringLiteral("45"));
    CFurnitureTree *tree = form->FurnitureTree();
    for (CFurnitureNode *n : {a, b}) EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, n, 0).Angle, 45, 1e-3);
    // One repeat over the object's largest and middle size (a model without catalogue sizes
    // measures its own), halved, then doubled back.
    frame->BtnOriginal->click();
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, a, 0).TileSizeU, 600, 0.5);
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, b, 0).TileSizeU, 400, 0.5);
    // The edits show the first pair's new size.
    CFurnitureNode *first = frame->Edit().Pairs[0].Node;
    EXPECT_NEAR(frame->feSizeU->Value(), first == a ? 600 : 400, 0.5);
    frame->BtnDiv2->click();
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, a, 0).TileSizeU, 300, 0.5);
    // Objects not selected keep their texture.
    Select({a});
    frame->BtnMul2->click();
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, a, 0).TileSizeU, 600, 0.5);
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), *tree, b, 0).TileSizeU, 200, 0.5);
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
