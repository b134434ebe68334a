// Smoothing in the real main window under a display: "Сглаживание" on the editor page hands the
// selected box to the smoothing page, the two counts go up and down, leaving the page makes the
// run one undo step, and the smoothed box is saved and opened again.
#include "DisplayTestMain.h"
#include "ModellingMeshes.h"
#include "ModellingWindowFixture.h"
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/ToolPages.h"
#include "modelling/ui/SmoothFrame.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QStackedWidget>
#include <QTest>
#include <cstring>
#include <QToolBar>
#include <QToolButton>

namespace test_smoothing_window {
// The same vertices bit for bit: all eight floats, or the positions only (the engine gives a
// mesh read from a file texture coordinates of its own).
bool SmoothWindowSameVertices(const Obj &a, const Obj &b, int floats = 8)
{
    if (a.VertexCount() != b.VertexCount()) return false;
    for (int i = 0; i < a.VertexCount(); ++i)
        if (std::memcmp(&a.vertices[size_t(i)], &b.vertices[size_t(i)], size_t(floats) * sizeof(float)) != 0) return false;
    return true;
}

class SmoothingWindow : public TModellingWindow {
protected:
    void SetUp() override
    {
        TModellingWindow::SetUp();
        FBoxFile = OpenObjects({ModellingBox(0, 0.2f, 0, 0.6f, QStringLiteral("Куб"))}, QStringLiteral("box.3di"));
        SelectBox();
    }
    // View 0 solid, looking at the box from above the front left corner.
    QImage LookAtBox()
    {
        CMyD3DApp &app = *form->D3DApp();
        app.SelectView(0);
        app.SetViewRenderMode(0, 0);
        form->ViewCamera(0)->SetViewAndProjection(0, {-0.9f, 1.6f, -1.4f}, {0.3f, 0.5f, 0.3f}, {0, 1, 0}, 0.1f, 100);
        app.RenderAllViews = true;
        app.Render();
        return form->DrawPanel()->Device().ViewImage(0);
    }
    void SelectBox()
    {
        CFurnitureTree &tree = *form->FurnitureTree();
        tree.Select(tree.GetFirst());
        form->UpdateEditCommands();
    }
    Obj &Part() { return form->FurnitureTree()->GetFirst()->GetData()->pData->parts[0]; }
    ISceneMesh *Mesh() { return form->FurnitureTree()->GetFirst()->GetData()->m_pMesh; }
    TToolPages *Pages() { return form->findChild<TToolPages *>(QStringLiteral("ToolPages")); }
    TfSmooth *Frame() { return form->findChild<TfSmooth *>(); }
    void Click(const char *name) { ClickColumn(name); }
    // Types a count into an edit of the page and confirms it with Enter.
    void Type(TFloatEdit *edit, int value)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    void StartSmoothing()
    {
        Click("BtnEditorMode");
        Click("BtnAproximate");
        ASSERT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcSmooth"));
    }
    QString FBoxFile;
};

TEST_F(SmoothingWindow, TheCountsGoUpAndDownFromTheBoxAsItWasAtTheStart)
{
    const Obj start = Part();
    const int startVertices = Mesh()->VertexCount();
    StartSmoothing();
    const QImage box = LookAtBox();  // with the page shown: the view keeps its size
    TfSmooth *frame = Frame();
    ASSERT_TRUE(frame && frame->isVisible());
    Type(frame->feSubdivisionsCount, 1);
    EXPECT_EQ(Part().FaceCount(), 4 * start.FaceCount());
    EXPECT_EQ(Part().materials[0].indices.size(), size_t(4 * start.FaceCount()));
    EXPECT_NE(Mesh()->VertexCount(), startVertices) << "the display mesh follows";
    Type(frame->feIterationsCount, 3);
    Type(frame->feSubdivisionsCount, 2);
    const Obj twice = Part();
    EXPECT_EQ(twice.FaceCount(), 16 * start.FaceCount());
    // Lowering and raising again starts from the box as it was: the same answer.
    Type(frame->feSubdivisionsCount, 1);
    Type(frame->feSubdivisionsCount, 2);
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), twice));
    const QImage smoothedBox = LookAtBox();
    EXPECT_NE(smoothedBox, box) << "the view shows the smoothed box";
    // Pictures for a look by eye, when asked for.
    if (const QByteArray shots = qgetenv("NK3D_SHOT_DIR"); !shots.isEmpty()) {
        const QString folder = QString::fromLocal8Bit(shots);
        form->grab().save(folder + QStringLiteral("/smoothing_window.png"));
        box.save(folder + QStringLiteral("/box.png"));
        smoothedBox.save(folder + QStringLiteral("/smoothed.png"));
    }
    Type(frame->feIterationsCount, 0);
    Type(frame->feSubdivisionsCount, 0);
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), start));
    EXPECT_EQ(Part().FaceCount(), start.FaceCount());
    EXPECT_EQ(Mesh()->VertexCount(), startVertices);
    EXPECT_EQ(LookAtBox(), box);
}

TEST_F(SmoothingWindow, LeavingThePageIsOneUndoStepAndTheResultIsSavedAndOpened)
{
    const Obj start = Part();
    StartSmoothing();
    Type(Frame()->feSubdivisionsCount, 1);
    Type(Frame()->feIterationsCount, 2);
    const Obj smoothed = Part();
    EXPECT_FALSE(UndoRedo::CanUndo()) << "no step while the run is open";
    // Another page of the editor ends the run; the box keeps its result.
    Click("BtnFurnRotator");
    EXPECT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcRotator"));
    EXPECT_FALSE(Frame()->IsRunning());
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), smoothed));
    ASSERT_TRUE(UndoRedo::CanUndo());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Сглаживание"));
    // Counts typed after the run do not reach the box.
    Type(Frame()->feSubdivisionsCount, 3);
    EXPECT_EQ(Part().FaceCount(), smoothed.FaceCount());

    const int smoothedVertices = Mesh()->VertexCount();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), start));
    EXPECT_EQ(Part().FaceCount(), start.FaceCount());
    EXPECT_NE(Mesh()->VertexCount(), smoothedVertices) << "undo rebuilds the display mesh";
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), smoothed));
    EXPECT_EQ(Mesh()->VertexCount(), smoothedVertices);

    const QString file = dir.filePath(QStringLiteral("smoothed.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(FBoxFile));
    EXPECT_EQ(Part().FaceCount(), start.FaceCount());
    ASSERT_TRUE(form->OpenProject(file));
    EXPECT_EQ(Part().FaceCount(), smoothed.FaceCount());
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), smoothed, 3));
}

TEST_F(SmoothingWindow, WithNothingSelectedThePageStaysAndAgainOnThePageStartsANewRun)
{
    form->FurnitureTree()->DeselectAll();
    Click("BtnEditorMode");
    Click("BtnAproximate");
    EXPECT_NE(Pages()->GetActiveToolTab(), QStringLiteral("tcSmooth"));
    EXPECT_FALSE(Frame()->IsRunning());

    SelectBox();
    Click("BtnAproximate");
    Type(Frame()->feSubdivisionsCount, 1);
    const Obj first = Part();
    // The command again: the first run is one step, the new one starts from its result.
    Click("BtnAproximate");
    EXPECT_EQ(Frame()->feSubdivisionsCount->Value(), 0);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Сглаживание"));
    Type(Frame()->feSubdivisionsCount, 1);
    EXPECT_EQ(Part().FaceCount(), 4 * first.FaceCount());
    Type(Frame()->feSubdivisionsCount, 0);
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), first));
}

TEST_F(SmoothingWindow, AnObjectTakenAwayDuringTheRunEndsItAtTheNextCount)
{
    StartSmoothing();
    Type(Frame()->feSubdivisionsCount, 1);
    // The box goes (as an undo of its insertion would take it) while the page is open.
    form->FurnitureTree()->DeleteSelected();
    ASSERT_EQ(form->FurnitureTree()->GetFirst(), nullptr);
    Type(Frame()->feSubdivisionsCount, 2);
    EXPECT_FALSE(Frame()->IsRunning());
}

TEST_F(SmoothingWindow, OpeningAnotherProjectEndsTheRunWithoutTouchingTheNewScene)
{
    StartSmoothing();
    Type(Frame()->feSubdivisionsCount, 1);
    ASSERT_TRUE(form->OpenProject(FBoxFile));
    EXPECT_FALSE(Frame()->IsRunning());
    SelectBox();
    const Obj opened = Part();
    Type(Frame()->feSubdivisionsCount, 2);
    EXPECT_TRUE(SmoothWindowSameVertices(Part(), opened));
}

} // namespace test_smoothing_window

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
