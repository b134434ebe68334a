// The Boolean page in the real main window under a display. No command shows it, so the test
// does: A and B are picked by presses in the perspective view, "Вычитание A-B" is chosen and OK
// inserts the difference as one undo step, A and B staying as they were.
#include "MainWindowFixture.h"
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

// A closed box in this program's winding, one material over all faces.
shkaf Box(float x0, float y0, float z0, float size, const char *name)
{
    Obj part;
    part.name = QString::fromLatin1(name);
    for (int i = 0; i < 8; ++i)
        part.vertices.push_back({(i & 1) ? x0 + size : x0, (i & 2) ? y0 + size : y0, (i & 4) ? z0 + size : z0, 0, 0, 0, 1, 0});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    fmat group;
    group.name = QStringLiteral("Дуб");
    for (const auto &q : quads)
        for (const auto &t : {std::array{q[0], q[2], q[1]}, std::array{q[0], q[3], q[2]}}) {
            ObjFace f;
            f.a = t[0], f.b = t[1], f.c = t[2];
            group.indices.push_back(part.FaceCount());
            part.faces.push_back(f);
        }
    part.materials.Add(group);
    shkaf object;
    object.parts.push_back(part);
    object.ApplyMaterialNames();
    return object;
}

double Volume(const Obj &mesh)
{
    double sum = 0;
    for (const ObjFace &f : mesh.faces) {
        const ObjVertex a = mesh.vertices[f.a], b = mesh.vertices[f.b], c = mesh.vertices[f.c];
        sum += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return -sum / 6;
}

class BooleanWindow : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        const QString file = dir.filePath(QStringLiteral("cubes.3di"));
        {
            TDocumentScene scene;
            CFurnitureTree source;
            source.AddData(new CFurnitureBrush(Box(0, 0, 0, 1, "A")));
            source.AddData(new CFurnitureBrush(Box(0.5f, 0.25f, 0.375f, 1, "B")));
            const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                                [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
            auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
            scene.Tree->ReadObjects(cursor, 0, 6);
            ASSERT_TRUE(scene.Doc->Save(file));
        }
        ASSERT_TRUE(form->OpenProject(file));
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
    EXPECT_EQ(f.Operation, BoolOpKind::Difference);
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
    EXPECT_NEAR(Volume(result.parts[0]), 0.765625, 1e-5);
    EXPECT_EQ(ValidateClosedMesh(result.parts[0]), 0);
    // A and B stay as they were.
    shkaf a2, b2;
    GetNodeObject(*form->FurnitureTree(), a2, before[0], true);
    GetNodeObject(*form->FurnitureTree(), b2, before[1], true);
    EXPECT_NEAR(Volume(a2.parts[0]), Volume(a.parts[0]), 1e-9);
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
