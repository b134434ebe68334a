// Editing in the main window under a display: a legacy text project brings two boxes from a
// 3DS model written by our own writer (a missing and a damaged model are reported and
// skipped); then, through mouse events on a view and the window's own commands, a box is
// picked, dragged, turned and scaled, both are grouped, copied and pasted, the copy deleted,
// and every step is undone and redone.
#include "TestPaths.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "files3ds/Writer3DS.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "editing/SceneEdit.h"
#include "MainWindowTest.h"
#include "ScenePoints.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <array>
#include <optional>

#include <gtest/gtest.h>

namespace test_main_window_editing {
class MainWindowEditing : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        // The project and its models: the legacy file names them below "models\".
        ASSERT_TRUE(QFile::copy(TestPaths::Source("tests/mainwindow/data/two_boxes.prj"), dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("models")));
        Save3DS(*MakeBoxObject(1, 0, 0, 0), dir.filePath(QStringLiteral("models/box.3ds")));
        QFile damaged(dir.filePath(QStringLiteral("models/damaged.3ds")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x4d\x4d\xff\xff\x00\x00", 6));
        damaged.close();

        OpenWindow(QSize(900, 700));
    }

    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    D3DVECTOR Centre(CFurnitureNode *node) { return NodeCentre(Tree(), node); }
    QPoint Screen(const D3DVECTOR &p) { return ScreenPoint(App(), p); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
        for (int i = 1; i <= 5; ++i)
            Send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, keys);
    }
    void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, keys);
    }
    void Key(int key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, keys);
        QApplication::sendEvent(form->DrawPanel(), &press);
    }
    // The top-level object whose centre lies nearest to x (A is at 0, B one metre along x).
    CFurnitureNode *NodeNear(float x)
    {
        CFurnitureNode *best = nullptr;
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext())
            if (!best || std::abs(Centre(n).x - x) < std::abs(Centre(best).x - x)) best = n;
        return best;
    }

    // The two boxes open, one view over the whole panel looking at them.
    void OpenAndLook()
    {
        ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_EQ(Tree().Count(), 2);
        LookAtBoxes();
    }
    void LookAtBoxes()
    {
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(0, {0.5f, 2.5f, -3}, {0.5f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        App().Render();
    }
    // The screen rectangle of all boxes' corners.
    QRect ScreenBounds()
    {
        QRect all;
        Tree().ApplyAllMatrices();
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) {
            D3DVECTOR hi, lo;
            GetNodeBounds(n, hi, lo);
            for (int i = 0; i < 8; ++i) {
                const QPoint p = Screen({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
                all |= QRect(p, QSize(1, 1));
            }
        }
        return all;
    }
};

TEST_F(MainWindowEditing, LegacyProjectObjectsAreEditedWithTheMouseAndEveryStepUndoesAndRedoes)
{
    // Opening: two boxes from the model (one name in other letter case), two objects reported.
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_EQ(Tree().Count(), 2);
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("missing.3ds")));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("damaged.3ds")));
    CFurnitureNode *a = NodeNear(0), *b = NodeNear(1);
    ASSERT_NE(a, b);
    // Fitted to the record: 600 x 720 x 450 mm; B a metre to the side and turned by 90 degrees.
    D3DVECTOR hi, lo;
    Tree().ApplyAllMatrices();
    GetNodeBounds(a, hi, lo);
    EXPECT_NEAR(hi.x - lo.x, 0.6, 1e-3);
    EXPECT_NEAR(hi.y - lo.y, 0.72, 1e-3);
    GetNodeBounds(b, hi, lo);
    EXPECT_NEAR(hi.x - lo.x, 0.45, 1e-3);
    EXPECT_NEAR(Centre(b).x - Centre(a).x, 1.0, 0.1);
    EXPECT_FALSE(UndoRedo::CanUndo());
    EXPECT_FALSE(Command("mmaUndo")->isEnabled());
    EXPECT_EQ(GetMouseMode(), 5); // the objects mode

    // One view over the whole panel, looking at the boxes.
    LookAtBoxes();

    // Pick A, drag it half a metre along x: one undo step.
    const D3DVECTOR startA = Centre(a);
    Click(Screen(startA));
    ASSERT_EQ(Tree().Selection().size(), 1u);
    EXPECT_TRUE(Tree().IsSelected(a));
    EXPECT_TRUE(Command("mmaDelete")->isEnabled());
    Drag(Screen(startA), Screen({startA.x + 0.5f, startA.y, startA.z}));
    EXPECT_NEAR(Centre(a).x - startA.x, 0.4, 0.05); // the first of the five moves grips
    EXPECT_NEAR(Centre(a).z, startA.z, 0.02);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    EXPECT_EQ(Command("mmaUndo")->text(), QStringLiteral("Отменить: Смещение объекта"));
    EXPECT_EQ(Command("BtnUndo")->toolTip(), Command("mmaUndo")->text());
    EXPECT_TRUE(Command("mmaUndo")->isEnabled());

    // Turn and scale with the object tools: each drag is one undo step.
    CControler *controller = TreeControler(&Tree());
    const auto onA = [&] { return Screen(Centre(a)); };
    Command("BtnObjRotate")->trigger();
    EXPECT_EQ(GetMouseMode(), 7);
    Drag(onA(), onA() - QPoint(0, 40));
    ASSERT_TRUE(controller->Common());
    EXPECT_NEAR(controller->Common()->m_vAngles.y, 0.4f, 1e-4);
    Command("BtnObjZoom")->trigger();
    EXPECT_EQ(GetMouseMode(), 8);
    EXPECT_FALSE(Command("BtnObjRotate")->isChecked());
    Drag(onA(), onA() - QPoint(0, 20));
    ASSERT_TRUE(controller->Common());
    EXPECT_GT(controller->Common()->m_vScale.x, 1.15f);
    Command("BtnObjZoom")->trigger(); // released: back to the objects mode
    EXPECT_EQ(GetMouseMode(), 5);

    // Shift adds B; Ctrl+G groups both, keeping their places.
    const D3DVECTOR atB = Centre(b);
    Click(onA());
    Click(Screen(atB), Qt::ShiftModifier);
    ASSERT_EQ(Tree().Selection().size(), 2u);
    Command("mmaGroup")->trigger();
    ASSERT_EQ(Tree().Count(), 1);
    CFurnitureNode *group = Tree().GetNodeAt(0);
    EXPECT_NEAR(Centre(b).x, atB.x, 1e-3);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Группировка объектов"));

    // Copy and paste the group; the copy is selected and Delete on the views removes it.
    Click(Screen(atB));
    ASSERT_TRUE(Tree().IsSelected(group));
    Command("mmaCopy")->trigger();
    Command("mmaInsert")->trigger();
    ASSERT_EQ(Tree().Count(), 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Вставить"));
    Click(Screen(atB));
    ASSERT_EQ(Tree().Selection().size(), 1u);
    form->DrawPanel()->setFocus();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Tree().Count(), 1);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление объекта"));
    EXPECT_FALSE(Command("mmaDelete")->isEnabled());

    // Every step back through the undo command, checking the tree after each.
    const auto undo = [&] { Command("mmaUndo")->trigger(); };
    undo(); // delete
    EXPECT_EQ(Tree().Count(), 2);
    undo(); // paste
    EXPECT_EQ(Tree().Count(), 1);
    undo(); // group
    ASSERT_EQ(Tree().Count(), 2);
    undo(); // scale
    undo(); // turn
    undo(); // drag
    EXPECT_FALSE(Command("mmaUndo")->isEnabled());
    EXPECT_EQ(Command("mmaRedo")->text(), QStringLiteral("Повторить: Смещение объекта"));
    controller->Select(nullptr);
    a = NodeNear(0);
    EXPECT_NEAR(Centre(a).x, startA.x, 1e-3);
    EXPECT_NEAR(a->GetAbout()->m_vAngles.y, 0, 1e-5);
    EXPECT_NEAR(a->GetAbout()->m_vScale.x, 1, 1e-5);

    // And forward again; the last redo leaves nothing to redo.
    for (int i = 0; i < 6; ++i) Command("mmaRedo")->trigger();
    EXPECT_EQ(Tree().Count(), 1);
    EXPECT_FALSE(Command("mmaRedo")->isEnabled());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление объекта"));

    // Ungrouping the group brings the two boxes back; undo regroups them.
    Click(Screen(atB));
    ASSERT_EQ(Tree().Selection().size(), 1u);
    Command("mmaUngroup")->trigger();
    EXPECT_EQ(Tree().Count(), 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Разгруппировка объектов"));
    undo();
    EXPECT_EQ(Tree().Count(), 1);
}

// A box moved, then turned with the turn tool: undo and redo of the turn put it back where
// and as it was each time (redo once brought it back moved but unturned).
TEST_F(MainWindowEditing, UndoAndRedoOfATurnWithTheTurnToolKeepTheTurn)
{
    OpenAndLook();
    CFurnitureNode *a = NodeNear(0);
    const D3DVECTOR start = Centre(a);
    Click(Screen(start));
    ASSERT_TRUE(Tree().IsSelected(a));
    Drag(Screen(start), Screen({start.x + 0.5f, start.y, start.z}));
    const D3DVECTOR moved = Centre(a);
    ASSERT_GT(moved.x - start.x, 0.3f);
    Command("BtnObjRotate")->trigger();
    Drag(Screen(moved), Screen(moved) - QPoint(0, 40));
    Command("BtnObjRotate")->trigger();
    // The placement of the box as the scene draws it: its world matrix and its centre.
    const auto placement = [&] {
        Tree().ApplyAllMatrices();
        const D3DMATRIX &w = NodeNear(moved.x)->GetAbout()->m_mWorld;
        return std::array<float, 5>{Centre(NodeNear(moved.x)).x, Centre(NodeNear(moved.x)).z, w(0, 0), w(0, 2), w(2, 0)};
    };
    const std::array<float, 5> turned = placement();
    ASSERT_GT(std::abs(turned[3]), 0.3f) << "the box is turned about the vertical";
    const auto expectPlacement = [&](const std::array<float, 5> &expected, const char *step) {
        const std::array<float, 5> now = placement();
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], expected[i], 1e-3) << step << " " << i;
    };
    const auto undo = [&] { Command("mmaUndo")->trigger(); };
    const auto redo = [&] { Command("mmaRedo")->trigger(); };
    undo();
    const std::array<float, 5> unturned = placement();
    EXPECT_NEAR(unturned[2], 1, 1e-3);
    EXPECT_NEAR(unturned[0], moved.x, 1e-3);
    redo();
    expectPlacement(turned, "redo");
    // Twice more, with the selection changed in between.
    undo();
    expectPlacement(unturned, "undo again");
    Tree().DeselectAll();
    TreeControler(&Tree())->Select(nullptr);
    redo();
    expectPlacement(turned, "redo again");
    undo();
    undo();
    EXPECT_NEAR(Centre(NodeNear(start.x)).x, start.x, 1e-3);
    redo();
    redo();
    expectPlacement(turned, "both redone");

    // Turned first, picked again and moved: undoing the move keeps the turn, and so does its redo.
    Click(Screen(Centre(NodeNear(moved.x))));
    const D3DVECTOR from = Centre(NodeNear(moved.x));
    Drag(Screen(from), Screen({from.x - 0.4f, from.y, from.z}));
    const std::array<float, 5> movedTurned = placement();
    ASSERT_LT(movedTurned[0], from.x - 0.2f);
    EXPECT_NEAR(movedTurned[3], turned[3], 1e-3);
    undo();
    expectPlacement(turned, "the move undone");
    redo();
    expectPlacement(movedTurned, "the move redone");
}

TEST_F(MainWindowEditing, SelectionBandIsShownWhileDraggedAndSelectsTheObjectsInside)
{
    OpenAndLook();
    ASSERT_TRUE(Tree().Selection().empty());
    const QRect band = ScreenBounds().adjusted(-30, -30, 30, 30);
    ASSERT_TRUE(ViewWidget()->rect().contains(band.translated(-ViewWidget()->pos()))) << "the boxes fit in the view";
    // The band's corner: its top and left edges near the corner, far from the boxes.
    const QPoint corner = band.topLeft() - ViewWidget()->pos();
    const auto cornerPixels = [&](const QImage &picture) {
        QList<QRgb> pixels;
        for (int i = 0; i < 20; ++i) pixels << picture.pixel(corner + QPoint(i, 0)) << picture.pixel(corner + QPoint(0, i));
        return pixels;
    };
    const QList<QRgb> before = cornerPixels(ViewWidget()->grabFramebuffer());

    Send(QEvent::MouseButtonPress, band.topLeft(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        Send(QEvent::MouseMove, band.topLeft() + (band.bottomRight() - band.topLeft()) * i / 4, Qt::NoButton,
             Qt::LeftButton);
    const QList<QRgb> during = cornerPixels(ViewWidget()->grabFramebuffer());
    // A dotted dark line over a light one.
    EXPECT_GE(during.count(qRgb(0, 0, 0)), 10);
    EXPECT_GE(during.count(qRgb(255, 255, 255)), 10);
    EXPECT_NE(during, before);

    Send(QEvent::MouseButtonRelease, band.bottomRight(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(cornerPixels(ViewWidget()->grabFramebuffer()), before);
    EXPECT_EQ(Tree().Selection().size(), 2u);
    int x1, y1, x2, y2;
    EXPECT_FALSE(RubberBand(&Tree(), x1, y1, x2, y2));
}

TEST_F(MainWindowEditing, CtrlPressOnTheOneSelectedObjectHandsAPlainPressOnAfterFivePixels)
{
    OpenAndLook();
    CFurnitureNode *a = NodeNear(0), *b = NodeNear(1);
    const D3DVECTOR atA = Centre(a), atB = Centre(b);
    Click(Screen(atA));
    ASSERT_EQ(Tree().Selection().size(), 1u);

    // Released before the threshold: no tool sees the press (Ctrl would deselect A).
    Send(QEvent::MouseButtonPress, Screen(atA), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseMove, Screen(atA) + QPoint(4, 4), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, Screen(atA) + QPoint(4, 4), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(Tree().Selection().size(), 1u);
    EXPECT_TRUE(Tree().IsSelected(a));

    // Past the threshold the tools get a plain press where the cursor is: over B it picks B.
    // The later moves move nothing.
    Send(QEvent::MouseButtonPress, Screen(atA), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseMove, Screen(atB), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    for (int i = 1; i <= 3; ++i)
        Send(QEvent::MouseMove, Screen(atB) + QPoint(20 * i, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, Screen(atB) + QPoint(60, 0), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(Tree().Selection().size(), 1u);
    EXPECT_TRUE(Tree().IsSelected(b));
    EXPECT_NEAR(Centre(b).x, atB.x, 1e-4);
    EXPECT_NEAR(Centre(a).x, atA.x, 1e-4);
    EXPECT_FALSE(UndoRedo::CanUndo());
    // The handed-on press was ended with the release: a plain drag of B moves it as before.
    Drag(Screen(atB), Screen({atB.x + 0.5f, atB.y, atB.z}));
    EXPECT_GT(Centre(b).x - atB.x, 0.3);

    // With two selected, Ctrl + press is an ordinary press: it takes B out of the selection.
    Click(Screen(Centre(a)), Qt::ShiftModifier);
    ASSERT_EQ(Tree().Selection().size(), 2u);
    Click(Screen(Centre(b)), Qt::ControlModifier);
    ASSERT_EQ(Tree().Selection().size(), 1u);
    EXPECT_TRUE(Tree().IsSelected(a));
}

// The four views' pictures as the device holds them.
std::vector<QImage> ViewPictures(TSDIAppForm &form)
{
    std::vector<QImage> pictures;
    for (uint32_t i = 0; i < form.D3DApp()->ViewCount; ++i) pictures.push_back(form.DrawPanel()->Device().ViewImage(int(i)));
    return pictures;
}

bool IsBackground(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

class EditsShowInEveryView : public MainWindowEditing {
protected:
    // Four solid perspective views looking at the boxes from the front, the side and above.
    void LookFromFourSides()
    {
        ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_EQ(App().ViewCount, 4u);
        // The objects move along x: seen from the front their old and new places do not overlap.
        const D3DVECTOR eyes[4] = {{0.5f, 2.5f, -3}, {-0.3f, 1.5f, -3.5f}, {-0.2f, 4, -1}, {0.8f, 0.8f, -4}};
        for (uint32_t i = 0; i < 4; ++i) {
            App().SelectView(i);
            App().SetViewRenderMode(i, 0); // solid, so the object's centre shows it
            form->ViewCamera(int(i))->SetViewAndProjection(0, eyes[i], {-0.2f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
        }
        App().SelectView(0);
        App().Render();
    }
    // The point's pixel in the view's own picture.
    QPoint ScreenIn(uint32_t view, const D3DVECTOR &p)
    {
        const int32_t active = App().ActiveView;
        App().SelectView(view);
        const RECT r = App().Views[view].Rect;
        const QPoint at = Screen(p) - QPoint(r.left, r.top);
        App().SelectView(uint32_t(active));
        return at;
    }
    // A point of the object above its centre, where a press drags the object: the axes gizmo
    // of the move and rotate modes stands over the centre and takes presses on its arrows.
    D3DVECTOR Grip(CFurnitureNode *node)
    {
        const CFurnitureAbout *about = node->GetAbout();
        D3DVECTOR c = Centre(node);
        c.y += 0.4f * (about->m_vMax.y - about->m_vMin.y);
        return c;
    }
    // What each view shows is what a full redraw of the same scene shows; with the place it
    // was at, also that the moved object is seen at its place and nothing stays where it was.
    void ExpectShown(const char *step, CFurnitureNode *node, const std::optional<D3DVECTOR> &was = {})
    {
        const std::vector<QImage> shown = ViewPictures(*form);
        const D3DVECTOR now = Centre(node);
        App().RenderAllViews = true;
        App().Render();
        const std::vector<QImage> full = ViewPictures(*form);
        for (uint32_t i = 0; i < full.size(); ++i) {
            EXPECT_TRUE(shown[i] == full[i]) << step << ": view " << i << " differs from a full redraw";
            if (!was) continue;
            EXPECT_FALSE(IsBackground(full[i].pixel(ScreenIn(i, now)))) << step << ": view " << i << " misses the object";
            EXPECT_TRUE(IsBackground(full[i].pixel(ScreenIn(i, *was)))) << step << ": view " << i << " keeps a ghost";
        }
        EXPECT_TRUE(Tree().IsSelected(node)) << step << ": the selection is lost";
    }
};

TEST_F(EditsShowInEveryView, DragTurnUndoAndRedoShowAtOnceInAllFourViews)
{
    LookFromFourSides();
    CFurnitureNode *a = NodeNear(0);
    const D3DVECTOR start = Centre(a);
    Click(Screen(start));
    ASSERT_TRUE(Tree().IsSelected(a));

    const D3DVECTOR grip = Grip(a);
    Drag(Screen(grip), Screen({grip.x - 1.0f, grip.y, grip.z}));
    const D3DVECTOR dragged = Centre(a);
    ASSERT_LT(dragged.x, start.x - 0.6f);
    ExpectShown("drag", a, start);

    // Turning by a quarter (mode 7) keeps the object where it stands.
    Command("BtnObjRotate")->trigger();
    Drag(Screen(Grip(a)), Screen(Grip(a)) - QPoint(0, 157));
    Command("BtnObjRotate")->trigger();
    ExpectShown("turn", a);

    Command("mmaUndo")->trigger(); // the turn
    Command("mmaUndo")->trigger(); // the drag
    EXPECT_NEAR(Centre(a).x, start.x, 1e-3);
    ExpectShown("undo", a, dragged);
    Command("mmaRedo")->trigger();
    EXPECT_NEAR(Centre(a).x, dragged.x, 1e-3);
    ExpectShown("redo", a, start);
}

TEST_F(EditsShowInEveryView, DuringADragOnlyTheFrameMovesOverTheSavedPictures)
{
    LookFromFourSides();
    CFurnitureNode *a = NodeNear(0);
    const D3DVECTOR start = Centre(a);
    Click(Screen(start));
    ASSERT_TRUE(Tree().IsSelected(a));
    const std::vector<QImage> saved = ViewPictures(*form);

    const D3DVECTOR grip = Grip(a);
    const QPoint from = Screen(grip), to = Screen({grip.x - 1.0f, grip.y, grip.z});
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) Send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton);
    ASSERT_LT(Centre(a).x, start.x - 0.6f);
    // Every view: the saved picture, and only red frame lines drawn over it, some of them new.
    const std::vector<QImage> during = ViewPictures(*form);
    for (size_t v = 0; v < during.size(); ++v) {
        ASSERT_EQ(during[v].size(), saved[v].size());
        int changed = 0, notFrame = 0;
        for (int y = 0; y < during[v].height(); ++y)
            for (int x = 0; x < during[v].width(); ++x) {
                const QRgb now = during[v].pixel(x, y);
                if (now == saved[v].pixel(x, y)) continue;
                ++changed;
                if ((now & 0xFFFFFF) != 0xFF0000) ++notFrame;
            }
        EXPECT_GT(changed, 20) << "view " << v << ": the frame did not move";
        EXPECT_EQ(notFrame, 0) << "view " << v << ": the static scene was redrawn";
    }
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ExpectShown("release", a, start);
}

TEST_F(MainWindowEditing, ToolBarIconsAndKeysGroupCopyPasteDeleteUndoAndRedo)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_EQ(Tree().Count(), 2);
    LookAtBoxes();
    const auto icon = [&](const char *name) {
        QToolButton *button = form->MainToolBar()->Button(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    };
    // Disabled icons take no click: nothing to undo yet.
    EXPECT_FALSE(form->MainToolBar()->Button(QStringLiteral("BtnUndo"))->isEnabled());
    const D3DVECTOR atA = Centre(NodeNear(0)), atB = Centre(NodeNear(1));
    Click(Screen(atA));
    Click(Screen(atB), Qt::ShiftModifier);
    ASSERT_EQ(Tree().Selection().size(), 2u);
    icon("BtnGroup");
    ASSERT_EQ(Tree().Count(), 1);
    Click(Screen(atB));
    ASSERT_EQ(Tree().Selection().size(), 1u);
    icon("BtnCopy");
    icon("BtnPaste");
    EXPECT_EQ(Tree().Count(), 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Вставить"));
    icon("BtnDelete"); // the pasted copy is the selection
    EXPECT_EQ(Tree().Count(), 1);
    icon("BtnUndo");
    EXPECT_EQ(Tree().Count(), 2);
    icon("BtnRedo");
    EXPECT_EQ(Tree().Count(), 1);
    // The same by keys on the views.
    form->DrawPanel()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Tree().Count(), 2);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Tree().Count(), 1);
    EXPECT_FALSE(form->MainToolBar()->Button(QStringLiteral("BtnRedo"))->isEnabled());
    // Ungroup by its icon: the two boxes again.
    Click(Screen(atB));
    icon("BtnUngroup");
    EXPECT_EQ(Tree().Count(), 2);
}

TEST_F(MainWindowEditing, TheBoxDisplayDrawsObjectsAsTheEdgesOfTheirBoxes)
{
    OpenAndLook();
    CFurnitureNode *a = NodeNear(0);
    QToolButton *button = form->MainToolBar()->Button(QStringLiteral("CubeModeBtn"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Режим каркаса"));
    const QPoint middle = Screen(Centre(a)) - ViewWidget()->pos();
    const QRect bounds = ScreenBounds().translated(-ViewWidget()->pos());
    ASSERT_TRUE(ViewWidget()->rect().contains(bounds));
    // The dark pixels of the picture inside the boxes' screen rectangle, and the middle of A.
    const auto look = [&] {
        RenderedViews();
        const QImage shot = ViewWidget()->grabFramebuffer();
        int dark = 0;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) ++dark;
        return std::pair{shot.pixel(middle), dark};
    };
    const QRgb solid = look().first;
    ASSERT_NE(solid, App().BackColor | 0xFF000000u) << "the box is drawn solid at first";

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(App().BoxMode);
    const auto [boxed, boxedDark] = look();
    // The middle of the box shows what lies behind it; its edges are drawn dark.
    EXPECT_NE(boxed, solid);
    EXPECT_GT(boxedDark, 20);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(App().BoxMode);
    EXPECT_EQ(look().first, solid);
}

} // namespace test_main_window_editing
