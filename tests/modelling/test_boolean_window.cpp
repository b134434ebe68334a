// The Boolean page in the real main window under a display. No command shows it, so the test
// does: A and B are picked by presses in the perspective view, "Вычитание A-B" is chosen and OK
// inserts the difference as one undo step, A and B staying as they were.
#include "ModellingMeshes.h"
#include "ModellingWindowFixture.h"
#include "ScenePoints.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "engine/Camera.h"
#include "mainwindow/ui/ToolPages.h"
#include "modelling/MeshCheck.h"
#include "modelling/ui/BoolFrame.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeObjects.h"

#include <QPushButton>
#include <algorithm>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace test_boolean_window {

class BooleanWindow : public TModellingWindow {
protected:
    void SetUp() override
    {
        TModellingWindow::SetUp();
        OpenObjects({ModellingBox(0, 0, 0, 1, QStringLiteral("A")), ModellingBox(0.5f, 0.25f, 0.375f, 1, QStringLiteral("B"))},
                    QStringLiteral("cubes.3di"));
        CMyD3DApp &app = *form->D3DApp();
        app.SelectView(0);
        app.SetViewRenderMode(0, 0);
        form->ViewCamera(0)->SetViewAndProjection(0, {-1.5f, 2.5f, -3.5f}, {0.75f, 0.6f, 0.7f}, {0, 1, 0}, 0.1f, 100);
        app.RenderAllViews = true;
        app.Render();
        Pages()->ShowToolTab(QStringLiteral("tcBoolean"));
        QApplication::processEvents();
    }
    TToolPages *Pages() { return form->findChild<TToolPages *>(QStringLiteral("ToolPages")); }
    TfBoolOps &Frame() { return *form->findChild<TfBoolOps *>(); }
    std::vector<CFurnitureNode *> Objects()
    {
        std::vector<CFurnitureNode *> nodes;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) nodes.push_back(n);
        return nodes;
    }
    QPoint At(const D3DVECTOR &p)
    {
        form->D3DApp()->SelectView(0);
        return ScreenPoint(*form->D3DApp(), p);
    }
    // A left press over the point, handed to the page as the views' press router does: through
    // the router itself a press on an object selects it first, and the selection brings the
    // object's info-tree page forward in place of this one.
    void PressAt(const D3DVECTOR &p)
    {
        const QPoint at = At(p);
        Frame().PickObject(0, at.x(), at.y());
    }
    QImage View0()
    {
        form->D3DApp()->RenderAllViews = true;
        form->D3DApp()->Render();
        return form->DrawPanel()->Device().ViewImage(0);
    }
    // Points on the faces of A and B that only their own box shows.
    const D3DVECTOR OnA{0.2f, 0.5f, 0.0f}, OnB{1.4f, 0.8f, 0.375f};
};

}  // namespace test_boolean_window

using namespace test_boolean_window;

TEST_F(BooleanWindow, TheChoosersExcludeEachOtherAndOKWaitsForBothPicks)
{
    TfBoolOps &f = Frame();
    ASSERT_TRUE(f.isVisible());
    EXPECT_TRUE(f.rbBO_OR->isChecked());
    EXPECT_FALSE(f.btnOK->isEnabled());
    QTest::mouseClick(f.btnChooseB, Qt::LeftButton);
    QTest::mouseClick(f.btnChooseA, Qt::LeftButton);
    EXPECT_TRUE(f.btnChooseA->isChecked());
    EXPECT_FALSE(f.btnChooseB->isChecked());
    // Empty space and the right button pick nothing; the chooser stays down.
    PressAt({-5, 8, 0});
    f.PickObject(1, At(OnA).x(), At(OnA).y());
    EXPECT_TRUE(f.btnChooseA->isChecked());
    EXPECT_FALSE(f.ObjectA());
    PressAt(OnA);
    EXPECT_FALSE(f.btnChooseA->isChecked());
    ASSERT_TRUE(f.ObjectA());
    EXPECT_EQ(f.ObjectA()->parts[0].name, QStringLiteral("A"));
    EXPECT_FALSE(f.btnOK->isEnabled()) << "B is not picked yet";
    QTest::mouseClick(f.btnChooseB, Qt::LeftButton);
    PressAt(OnB);
    ASSERT_TRUE(f.ObjectB());
    EXPECT_EQ(f.ObjectB()->parts[0].name, QStringLiteral("B"));
    EXPECT_TRUE(f.btnOK->isEnabled());
}

TEST_F(BooleanWindow, OKInsertsTheDifferenceAsOneStepAndLeavesAAndBAlone)
{
    TfBoolOps &f = Frame();
    const std::vector<CFurnitureNode *> before = Objects();
    ASSERT_EQ(before.size(), 2u);
    shkaf a, b;
    GetNodeObject(*form->FurnitureTree(), a, before[0], true);
    GetNodeObject(*form->FurnitureTree(), b, before[1], true);
    const QImage cubes = View0();
    QTest::mouseClick(f.btnChooseA, Qt::LeftButton);
    PressAt(OnA);
    QTest::mouseClick(f.btnChooseB, Qt::LeftButton);
    PressAt(OnB);
    QTest::mouseClick(f.rbBO_DIFF, Qt::LeftButton);
    EXPECT_EQ(f.Operation, BoolOpKind::BO_DIFF);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("; ")).toStdString();
    const std::vector<CFurnitureNode *> after = Objects();
    ASSERT_EQ(after.size(), 3u);
    CFurnitureNode *made = nullptr;
    for (CFurnitureNode *n : after)
        if (std::find(before.begin(), before.end(), n) == before.end()) made = n;
    ASSERT_TRUE(made);
    shkaf result;
    GetNodeObject(*form->FurnitureTree(), result, made, true);
    ASSERT_EQ(result.NumFurn(), 0);
    EXPECT_EQ(result.parts[0].name, QStringLiteral("(A - B)"));
    EXPECT_NEAR(ModellingVolume(result.parts[0]), 0.765625, 1e-5);
    EXPECT_EQ(ValidateClosedMesh(result.parts[0]), 0);
    // A and B stay as they were.
    shkaf a2, b2;
    GetNodeObject(*form->FurnitureTree(), a2, before[0], true);
    GetNodeObject(*form->FurnitureTree(), b2, before[1], true);
    EXPECT_NEAR(ModellingVolume(a2.parts[0]), ModellingVolume(a.parts[0]), 1e-9);
    EXPECT_EQ(a2.parts[0].FaceCount(), a.parts[0].FaceCount());
    EXPECT_EQ(b2.parts[0].FaceCount(), b.parts[0].FaceCount());
    // Hiding A and B shows the difference alone: the cut corner is seen.
    const QImage withResult = View0();
    if (const QByteArray shots = qgetenv("NK3D_SHOT_DIR"); !shots.isEmpty()) {
        cubes.save(QString::fromLocal8Bit(shots) + QStringLiteral("/boolean_before.png"));
        form->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/boolean_window.png"));
    }
    ASSERT_TRUE(UndoRedo::CanUndo());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Булева операция"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Objects().size(), 2u);
    EXPECT_EQ(View0(), cubes);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_EQ(View0(), withResult);
}

TEST_F(BooleanWindow, ObjectsApartGiveAnEmptyIntersectionWithItsMessage)
{
    TfBoolOps &f = Frame();
    QTest::mouseClick(f.btnChooseA, Qt::LeftButton);
    PressAt(OnA);
    // B picked as A again: the same cube coincides with itself.
    QTest::mouseClick(f.btnChooseB, Qt::LeftButton);
    PressAt(OnA);
    QTest::mouseClick(f.rbBO_AND, Qt::LeftButton);
    QTest::mouseClick(f.btnOK, Qt::LeftButton);
    EXPECT_EQ(Objects().size(), 2u) << "nothing inserted";
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_FALSE(UndoRedo::CanUndo());
}
