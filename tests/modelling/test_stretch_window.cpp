// The transform page and the stretch controller in a test window beside the real main window:
// a cabinet of four boards opened in the main window is stretched by a width typed in the size
// edit and Enter; the views draw it wider, Ctrl+Z takes it back, and the result is saved and
// opened again.
#include "BoardMeshes.h"
#include "ModellingWindowFixture.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "controls/ui/FloatEdit.h"
#include "framework/UndoRedo/TCStackUndoRedo.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "modelling/ui/FurnitTransform.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace test_stretch_window {

// Scene lengths are in metres, while the size edit works in millimetres, so Width is typed as 600.
constexpr float Thick = 0.018f, Width = 0.6f, Height = 0.7f, Depth = 0.5f;

// The board comes by value, so the caller's object keeps its name. Board() later finds a leaf by
// this name of part 0.
shkaf NamedBoard(shkaf board, const char *name)
{
    board.parts[0].name = name;
    return board;
}

// The scene lives in the main window, while the page, edit and timer live in a second one.
// Controller joins the two through raw pointers, which decides the order of the teardown.
class StretchWindow : public TModellingWindow {
protected:
    void SetUp() override
    {
        TModellingWindow::SetUp();
        // The sides stand at x = 0 and x = 0.582, and the two shelves fill the 0.564 between them,
        // from 0.018 to 0.582.
        FFile = OpenObjects({NamedBoard(BoxBoard(0, 0, 0, Thick, Height, Depth, 0), "left"),
                             NamedBoard(BoxBoard(Width - Thick, 0, 0, Thick, Height, Depth, 0), "right"),
                             NamedBoard(BoxBoard(Thick, 0, 0, Width - 2 * Thick, Thick, Depth, 1), "bottom"),
                             NamedBoard(BoxBoard(Thick, Height - Thick, 0, Width - 2 * Thick, Thick, Depth, 1), "top")},
                            QStringLiteral("cabinet.3di"));
        CFurnitureTree &scene = *form->FurnitureTree();
        scene.DeselectAll();
        for (CFurnitureNode *n = scene.GetFirst(); n; n = n->GetNext()) scene.Select(n);
        // Grouping turns the boards into children of one top node, which is where Board() looks
        // for them.
        Cabinet = scene.Group();
        ASSERT_NE(Cabinet, nullptr);
        Tree = InfoFurniture::FindInfoTree(&scene);
        ASSERT_NE(Tree, nullptr);
        InfoJoints::AnalyseJoints({GetInfoNode(Cabinet)});
        // Clears whatever the preparation recorded, so the steps the tests find later come from
        // the stretch.
        UndoRedo::ClearUndo();
        Surfaces = TSurfaceSet::Build(GetInfoNode(Cabinet), {1, 0, 0});

        // The owner of the controller: the page, the size edit and the timer in a window.
        Window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(Window.get());
        Frame = new TFrameFurnitTransform(Settings, Window.get());
        SizeEdit = new TFloatEdit(Window.get());
        SizeEdit->setObjectName(QStringLiteral("SizeEdit"));
        SizeEdit->WriteMax(100000);
        // The edit starts hidden, and the page test relies on that: its first choices change the
        // settings without applying a size.
        SizeEdit->hide();
        layout->addWidget(Frame);
        layout->addWidget(SizeEdit);
        Timer = new QTimer(Window.get());
        Controller = std::make_unique<TFurnitTransform>(Settings, Tree, form->D3DApp(), SizeEdit, Timer);
        // The two planes are the outer faces at x = 0 and x = 0.6, so the size being edited is the
        // full width of the cabinet.
        Controller->SetObject(GetInfoNode(Cabinet), {1, 0, 0}, At(0)->Planes.front(), At(Width)->Planes.front());
        Controller->OnApplied = [this] { form->D3DApp()->Render(); };
        // Enter in the edit reaches the controller through this connection. Window is its context
        // object, so the connection ends with the window.
        QObject::connect(SizeEdit, &TFloatEdit::OnChange, Window.get(), [this] { Controller->Apply(); });
        Frame->SetController(Controller.get());
        Window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The controller goes first because it points at the edit and the timer, which Window owns
        // and deletes with itself.
        Controller.reset();
        Window.reset();
        TModellingWindow::TearDown();
    }
    TransformSurface *At(double x)
    {
        // Compared with a tolerance because the coordinates come from float sums and need not
        // equal x exactly.
        for (TransformSurface *s : Surfaces->Surfaces())
            if (std::fabs(TransformSurface::PlanePoint(*s).x - x) < 1e-5) return s;
        return nullptr;
    }
    CFurnitureNode *Board(const char *name)
    {
        // The search starts from the tree each time and keeps no node, so it also works after undo
        // or after another project has been opened.
        CFurnitureNode *group = form->FurnitureTree()->GetFirst();
        for (CFurnitureNode *n = group ? group->GetChild() : nullptr; n; n = n->GetNext())
            if (n->GetData() && n->GetData()->pData->parts[0].name == name) return n;
        return nullptr;
    }
    // The board's extent along x in world space.
    std::pair<double, double> XRange(const char *name)
    {
        CFurnitureNode *leaf = Board(name);
        if (!leaf) return {0, 0};
        const D3DMATRIX &world = leaf->GetAbout()->m_mWorld;
        double low = 1e9, high = -1e9;
        for (const ObjVertex &v : leaf->GetData()->pData->parts[0].vertices) {
            // A row vector times the matrix: only its first column and the shift _41 contribute to
            // x.
            const double x = v.x * world._11 + v.y * world._21 + v.z * world._31 + world._41;
            low = std::min(low, x);
            high = std::max(high, x);
        }
        return {low, high};
    }
    // View 0 solid, looking at the cabinet from the front.
    QImage LookAtCabinet()
    {
        CMyD3DApp &app = *form->D3DApp();
        app.SelectView(0);
        app.SetViewRenderMode(0, 0);
        // The target is the middle of the unstretched cabinet, half of 0.6, 0.7 and 0.5. The
        // camera is set the same way at every call, so two images differ only when the scene does.
        form->ViewCamera(0)->SetViewAndProjection(0, {0.3f, 0.9f, -1.6f}, {0.3f, 0.35f, 0.25f}, {0, 1, 0}, 0.1f, 100);
        app.RenderAllViews = true;
        app.Render();
        return form->DrawPanel()->Device().ViewImage(0);
    }
    void TypeWidth(int millimetres)
    {
        // A failed assertion here leaves only this helper; the calling test carries on, already
        // marked as failed.
        ASSERT_TRUE(SizeEdit->isVisible());
        SizeEdit->setFocus();
        // Selecting the old text makes the typed digits replace it instead of being added to it.
        SizeEdit->selectAll();
        QTest::keyClicks(SizeEdit, QString::number(millimetres));
        QTest::keyClick(SizeEdit, Qt::Key_Return);
        QApplication::processEvents();
    }

    // One settings object serves both the page and the controller, so a test can change a limit
    // here directly. Being declared first, it is also destroyed last.
    TransformSurface::TSettings Settings;
    QString FFile;
    CRootNode *Cabinet = nullptr;
    TInfoFurnitureTree *Tree = nullptr;
    std::unique_ptr<TSurfaceSet> Surfaces;
    std::unique_ptr<QWidget> Window;
    TFrameFurnitTransform *Frame = nullptr;
    TFloatEdit *SizeEdit = nullptr;
    QTimer *Timer = nullptr;
    std::unique_ptr<TFurnitTransform> Controller;
};

TEST_F(StretchWindow, ATypedWidthStretchesTheCabinetUndoesAndIsSavedAndOpened)
{
    const QImage before = LookAtCabinet();
    // The present width, 600, so Edit() opens with nothing to change and both sides stay where
    // they are.
    SizeEdit->WriteValue(Width * 1000);
    Controller->Edit();
    EXPECT_TRUE(SizeEdit->isVisible());
    EXPECT_EQ(SizeEdit->selectedText(), SizeEdit->text());
    EXPECT_TRUE(Timer->isActive());
    EXPECT_EQ(Controller->SideA(), 0) << "the same width changes nothing";

    // From 600 to 700 is 100 mm more, shared equally: the left side moves to -0.05, the right edge
    // to 0.65, and the shelves grow from 0.564 to 0.664.
    TypeWidth(700);
    EXPECT_NEAR(XRange("left").first, -0.05, 1e-5);
    EXPECT_NEAR(XRange("right").second, Width + 0.05, 1e-5);
    EXPECT_NEAR(XRange("bottom").second - XRange("bottom").first, Width - 2 * Thick + 0.1, 1e-5);
    EXPECT_NE(Controller->SideA(), 0);
    EXPECT_NE(Controller->SideB(), 0);
    const QImage wider = LookAtCabinet();
    EXPECT_NE(wider, before) << "the view draws the wider cabinet";
    if (const QByteArray shots = qgetenv("NK3D_SHOT_DIR"); !shots.isEmpty()) {
        before.save(QString::fromLocal8Bit(shots) + QStringLiteral("/stretch_before.png"));
        wider.save(QString::fromLocal8Bit(shots) + QStringLiteral("/stretch_after.png"));
        Window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/stretch_page.png"));
    }

    // Too narrow for the shelves: refused with its message, nothing moves.
    Settings.UseMinDistance = false;
    // Without the two 18 mm sides, 80 mm would leave only 44 mm for the shelves.
    TypeWidth(80);
    EXPECT_EQ(Controller->LastMessage(), TransformSurface::Message(2));
    // Still the result of the 700 mm stretch: a refused size does not take back the one before it.
    EXPECT_NEAR(XRange("left").first, -0.05, 1e-5);

    ASSERT_TRUE(UndoRedo::CanUndo());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Трансформация"));
    // The test window was in use until now, and the main window's shortcuts need it to be the
    // active one.
    form->activateWindow();
    // A single undo brings the left side from -0.05 to 0, so the refused width left no step of its
    // own.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_NEAR(XRange("left").first, 0, 1e-5);
    EXPECT_NEAR(XRange("bottom").second - XRange("bottom").first, Width - 2 * Thick, 1e-5);
    EXPECT_EQ(LookAtCabinet(), before) << "undo draws the cabinet as it was";
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_NEAR(XRange("left").first, -0.05, 1e-5);

    const QString file = dir.filePath(QStringLiteral("stretched.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    // The controller holds on to the present scene, so it is released before OpenProject replaces
    // that scene. The second reset in TearDown then finds it empty and does nothing.
    Controller.reset();
    ASSERT_TRUE(form->OpenProject(FFile));
    EXPECT_NEAR(XRange("left").first, 0, 1e-5);
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_NEAR(XRange("left").first, -0.05, 1e-5);
    EXPECT_NEAR(XRange("bottom").second - XRange("bottom").first, Width - 2 * Thick + 0.1, 1e-5);
}

// The page's choices reach the settings by mouse; a cleared limit greys its row; with the size
// edit shown a changed choice applies the size again at once, an edited minimum does not.
TEST_F(StretchWindow, ThePageEditsTheSettingsAndAppliesTheSizeAgain)
{
    EXPECT_TRUE(Frame->rbTransformUniform->isChecked());
    EXPECT_TRUE(Frame->rbUniformProportion->isChecked());
    EXPECT_EQ(Frame->feMinPanel->Value(), 50);
    // The click lands 5 pixels from the left edge, on the button's mark. The layout may stretch
    // the widget far beyond its text, and a click in its empty middle would not count.
    QTest::mouseClick(Frame->rbTransformFromBase, Qt::LeftButton, {}, QPoint(5, Frame->rbTransformFromBase->height() / 2));
    EXPECT_EQ(Settings.Mode, 2);
    QTest::mouseClick(Frame->rbUniformAll, Qt::LeftButton, {}, QPoint(5, Frame->rbUniformAll->height() / 2));
    EXPECT_EQ(Settings.UniformMove, 2);
    QTest::mouseClick(Frame->CheckBox1, Qt::LeftButton, {}, QPoint(5, Frame->CheckBox1->height() / 2));
    EXPECT_FALSE(Settings.UseMinPanel);
    EXPECT_FALSE(Frame->feMinPanel->isEnabled());
    EXPECT_FALSE(Frame->Label6->isEnabled());

    // The edit shown: the size is applied again by a choice, not by a typed minimum.
    SizeEdit->WriteValue(640);
    SizeEdit->show();
    Frame->feMinDistance->setFocus();
    Frame->feMinDistance->selectAll();
    QTest::keyClicks(Frame->feMinDistance, QStringLiteral("30"));
    QTest::keyClick(Frame->feMinDistance, Qt::Key_Return);
    // The page takes millimetres and the settings keep metres: 30 becomes 0.03.
    EXPECT_DOUBLE_EQ(Settings.MinDistance, 0.03);
    EXPECT_NEAR(XRange("left").first, 0, 1e-5) << "a minimum alone applies nothing";
    // The 40 mm between 600 and 640 are shared by both sides, 20 mm each, which puts the left side
    // at -0.02.
    QTest::mouseClick(Frame->rbTransformUniform, Qt::LeftButton, {}, QPoint(5, Frame->rbTransformUniform->height() / 2));
    EXPECT_NEAR(XRange("left").first, -0.02, 1e-5) << "a choice applies the shown size";
    // Another choice takes that stretch back and applies the size again: once, as one step.
    const uint32_t steps = UndoRedo::GetUndoStack()->CountUndo();
    QTest::mouseClick(Frame->rbUniformMinimum, Qt::LeftButton, {}, QPoint(5, Frame->rbUniformMinimum->height() / 2));
    EXPECT_NEAR(XRange("left").first, -0.02, 1e-5);
    EXPECT_NEAR(XRange("right").second, Width + 0.02, 1e-5);
    // An unchanged count shows that the new stretch took the place of the earlier step; one laid
    // on top would have added a step.
    EXPECT_EQ(UndoRedo::GetUndoStack()->CountUndo(), steps);

    // "Завершить трансформацию" brings the host's "Общее" page, or else its last visible one.
    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("Общее"));
    pages.addTab(new QWidget, QStringLiteral("Кромка"));
    pages.addTab(new QWidget, QStringLiteral("Трансформация"));
    int changes = 0;
    // The callback counts how often the page reports a change of tab, once for each press of the
    // button.
    Frame->SetHost(&pages, [&] { ++changes; });
    pages.setCurrentIndex(2);
    QTest::mouseClick(Frame->Button1, Qt::LeftButton);
    EXPECT_EQ(pages.currentIndex(), 0);
    pages.setTabVisible(0, false);
    // With the first and third tabs hidden, index 1 is the only visible page left to fall back on.
    pages.setTabVisible(2, false);
    QTest::mouseClick(Frame->Button1, Qt::LeftButton);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_EQ(changes, 2);
}

}
