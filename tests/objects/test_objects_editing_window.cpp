// A product of the default catalogue edited in the running window: a face of a base unit takes
// a decor on the material page ("Изменить материал"), shows it at once, is one undo step and
// keeps it through a save and a reopen; a turn with the turn tool is undone and redone.
#include "TestPaths.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/ObjectMaterialFrame.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureBrush.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
#include "engine/Controler.h"
#include "engine/Camera.h"
#include "scene/FurnitureAbout.h"
#include "ScenePoints.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>


#include <gtest/gtest.h>

using namespace Objects;

namespace {
class CatalogueObjectWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        Paths::SetProgramFolder(root.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        SeedDefaultObjects(DefaultObjectsFolder(), root.path());
        OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(ObjectDatabases());
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->ChooseFileHook = [this](bool) { return chosen; };
        form->resize(1000, 760);
        form->show();
        // A new project is in the 3D planner; its saved projects open in it again.
        form->mi3DPlaneClick();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        CloseObjectDatabases();
        Catalogue::CloseCatalogueDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    TDBRowObjectProduct *Product(const QString &name)
    {
        TDBTableObjectProducts *products = ObjectDatabases()->DBTableObjectProducts;
        for (int i = 0; i < int(products->Count()); ++i)
            if (products->At(i)->GetName() == name) return products->At(i);
        return nullptr;
    }
    // A base unit of the catalogue in the scene, as one undo step.
    void InsertBaseUnit()
    {
        TDBRowObjectProduct *base = Product(QStringLiteral("Стол-тумба 600"));
        ASSERT_TRUE(base);
        UndoRedo::BeginAdd(1, QStringLiteral("insert"));
        const int inserted = InsertToScene(*base, &Tree(), 0);
        UndoRedo::EndAdd(nullptr);
        ASSERT_GE(inserted, 0);
    }
    // The element's mesh groups' names and the red, green and blue of their diffuse colours.
    static std::string Groups(CFurnitureNode *leaf)
    {
        QStringList groups;
        if (!leaf) return "no element";
        const CD3DMesh &mesh = *AsComplexMesh(leaf->GetData()->m_pMesh)->GetMesh();
        for (const MeshMaterialData &m : mesh.Materials)
            if (m.IndexCount > 0)
                groups << QStringLiteral("%1 %2,%3,%4").arg(m.Name).arg(m.Material.diffuse.r, 0, 'f', 2).arg(m.Material.diffuse.g, 0, 'f', 2).arg(m.Material.diffuse.b, 0, 'f', 2);
        return groups.join(QLatin1String(" | ")).toStdString();
    }

    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
    QString chosen;
};
}

// Moved, then turned with the turn tool by the mouse in the top view: undo and redo of the turn
// put the unit back where and as it was each time.
TEST_F(CatalogueObjectWindow, UndoAndRedoOfATurnWithTheTurnToolKeepTheTurn)
{
    ASSERT_NO_FATAL_FAILURE(InsertBaseUnit());
    CMyD3DApp &app = *form->D3DApp();
    form->ApplyLayout(1);
    QApplication::processEvents();
    app.SelectView(2);
    const auto place = [&] {
        Tree().ApplyAllMatrices();
        // A leaf's world matrix: what the views draw.
        CFurnitureIterator leaves(Tree().GetFirst()->GetChild());
        const D3DMATRIX &w = leaves.GetNode()->GetAbout()->m_mWorld;
        return std::array<float, 4>{w(3, 0), w(3, 2), w(0, 0), w(0, 2)};
    };
    const auto expectPlace = [&](const std::array<float, 4> &expected, const char *step) {
        const std::array<float, 4> now = place();
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], expected[i], 1e-3) << step << " " << i;
    };
    // Moved by the navigation of the tree, turned by the tool's own step.
    Tree().DeselectAll();
    PickObject(&Tree(), AsComplexMesh(CFurnitureIterator(Tree().GetFirst()->GetChild()).GetNode()->GetData()->m_pMesh), nullptr);
    ASSERT_TRUE(TreeControler(&Tree())->Common());
    EditSteps::OpenMotionGroup(&Tree());
    MoveSelection(&Tree(), 0.4f, 0, 0.2f);
    EditSteps::CloseMotionGroup(&Tree());
    const std::array<float, 4> moved = place();
    Command("BtnObjRotate")->trigger();
    EditSteps::RecordTurnOrScale(&Tree(), TreeControler(&Tree()));
    RotateSelection(&Tree(), 0, 0.6f, 0);
    Command("BtnObjRotate")->trigger();
    const std::array<float, 4> turned = place();
    ASSERT_GT(std::abs(turned[3] - moved[3]), 0.3f);
    const auto undo = [&] { Command("mmaUndo")->trigger(); };
    const auto redo = [&] { Command("mmaRedo")->trigger(); };
    undo();
    expectPlace(moved, "undo");
    redo();
    expectPlace(turned, "redo");
    undo();
    undo();
    redo();
    redo();
    expectPlace(turned, "both redone");

    // Picked again and moved: undoing the move keeps the turn, and so does its redo.
    Tree().DeselectAll();
    TreeControler(&Tree())->Select(nullptr);
    PickObject(&Tree(), AsComplexMesh(CFurnitureIterator(Tree().GetFirst()->GetChild()).GetNode()->GetData()->m_pMesh), nullptr);
    EditSteps::OpenMotionGroup(&Tree());
    MoveSelection(&Tree(), -0.3f, 0, 0);
    EditSteps::CloseMotionGroup(&Tree());
    EditSteps::EndMotion(&Tree());
    const std::array<float, 4> movedAgain = place();
    undo();
    expectPlace(turned, "the move undone");
    redo();
    expectPlace(movedAgain, "the move redone");
}

TEST_F(CatalogueObjectWindow, AFaceTakesADecorAtOnceAsOneUndoStepAndKeepsItThroughSaveAndOpen)
{
    ASSERT_NO_FATAL_FAILURE(InsertBaseUnit());
    CFurnitureNode *node = Tree().GetFirst();
    ASSERT_TRUE(node);
    Tree().DeselectAll();
    Tree().Select(node);
    form->UpdateEditCommands();
    Command("BtnObjMat")->trigger();
    TObjectMaterialFrm *page = form->ObjectMaterialFrame();
    ASSERT_TRUE(page->isVisible());
    QTest::mouseClick(page->RadioButton2, Qt::LeftButton, {}, QPoint(6, page->RadioButton2->height() / 2));
    ASSERT_TRUE(page->RadioButton2->isChecked());
    ASSERT_GT(page->Elements().Count(), 0);
    CFurnitureNode *leaf = page->Elements().At(page->Elements().CurrentElement);
    const std::string before = Groups(leaf);
    ASSERT_GT(page->ListBox1->count(), 0);
    page->ListBox1->setCurrentRow(0);
    Catalogue::TDBRowWallMaterial *decor = Catalogue::CatalogueDatabases()->TableWallMaterials->FindByName(QStringLiteral("Стена голубая"));
    ASSERT_TRUE(decor);
    const int steps = int(UndoRedo::GetUndoStack()->CountUndo());
    page->MaterialChosen(decor);
    // The face (the element's first group) at once in the decor's name and colour; its edge
    // bands keep theirs.
    const std::string changed = Groups(leaf);
    EXPECT_EQ(changed.substr(0, changed.find(" | ")), "Стена голубая 0.66,0.78,0.86");
    EXPECT_EQ(changed.substr(changed.find(" | ")), before.substr(before.find(" | ")));
    // One undo step, undone and redone.
    EXPECT_EQ(int(UndoRedo::GetUndoStack()->CountUndo()), steps + 1);
    EXPECT_EQ(UndoRedo::GetUndoName(), "Смена материала");
    Command("mmaUndo")->trigger();
    EXPECT_EQ(Groups(page->Elements().At(0)), before);
    Command("mmaRedo")->trigger();
    EXPECT_EQ(Groups(page->Elements().At(0)), changed);
    // Saved and opened again, the face reads the decor.
    const QString file = root.filePath(QStringLiteral("kitchen.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    CFurnitureNode *reopened = Tree().GetFirst();
    ASSERT_TRUE(reopened);
    Tree().DeselectAll();
    Tree().Select(reopened);
    page->BindToScene();
    QTest::mouseClick(page->RadioButton2, Qt::LeftButton, {}, QPoint(6, page->RadioButton2->height() / 2));
    const std::string read = Groups(page->Elements().At(0));
    EXPECT_EQ(read.substr(0, read.find(" | ")), "Стена голубая 0.66,0.78,0.86");
    ASSERT_GT(page->ListBox1->count(), 0);
    EXPECT_EQ(page->ListBox1->item(0)->text(), QStringLiteral("Стена голубая"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// By the mouse in the perspective view, as the user does: moved, turned with the turn tool on
// its top, moved by the press where the gizmo's centre sits, picked again, each step undone and
// redone in turn and over steps undone and replaced; every undo and redo gives the placement
// that step had (the turn is never lost to a move).
TEST_F(CatalogueObjectWindow, TurnsAndMovesByTheMouseUndoAndRedoToThePlacementsTheyHad)
{
    ASSERT_NO_FATAL_FAILURE(InsertBaseUnit());
    CMyD3DApp &app = *form->D3DApp();
    form->ApplyLayout(1);
    QApplication::processEvents();
    const D3DVECTOR c0 = NodeCentre(Tree(), Tree().GetFirst());
    form->ViewCamera(0)->SetViewAndProjection(0, {c0.x, c0.y + 2.5f, c0.z - 3}, c0, {0, 1, 0}, 0.1f, 100);
    app.SelectView(0);
    app.Render();
    C3DViewWidget *view = nullptr;
    for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
        if (w->View() == 0) view = w;
    ASSERT_TRUE(view);
    const auto send = [&](QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    const auto click = [&](QPoint p) {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    const auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i) send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    const auto screen = [&](const D3DVECTOR &p) { return ScreenPoint(app, p); };
    const QPoint nowhere(60, 400); // the floor of the view, far from the unit
    const auto centre = [&] { return screen(NodeCentre(Tree(), Tree().GetFirst())); };
    // A point on the unit's top away from the gizmo (a press on the gizmo's arrows turns nothing).
    const auto onTop = [&] {
        Tree().ApplyAllMatrices();
        D3DVECTOR hi, lo;
        GetNodeBounds(Tree().GetFirst(), hi, lo);
        return screen(D3DVECTOR{lo.x + 0.25f * (hi.x - lo.x), hi.y - 0.01f, lo.z + 0.25f * (hi.z - lo.z)});
    };
    const auto gizmoCentre = [&] {
        const CFurnitureAbout &a = *TreeControler(&Tree())->Common();
        return screen(a.m_vPosition + a.m_vPivot);
    };
    const auto turn = [&](int dy) {
        Command("BtnObjRotate")->trigger();
        drag(onTop(), onTop() - QPoint(0, dy));
        Command("BtnObjRotate")->trigger();
    };
    // A leaf's world matrix (what the views draw): its place on the floor and its turn.
    const auto place = [&] {
        Tree().ApplyAllMatrices();
        const D3DMATRIX &w = CFurnitureIterator(Tree().GetFirst()->GetChild()).GetNode()->GetAbout()->m_mWorld;
        return std::array<float, 4>{w(3, 0), w(3, 2), w(0, 0), w(0, 2)};
    };
    // The placements of the undo history and where in it the scene stands.
    std::vector<std::array<float, 4>> states{place()};
    std::vector<std::string> names{"inserted"};
    std::size_t at = 0;
    const auto expectAt = [&](const char *how) {
        const std::array<float, 4> now = place();
        for (std::size_t k = 0; k < now.size(); ++k)
            EXPECT_NEAR(now[k], states[at][k], 1e-3) << how << " to " << names[at] << ", " << k;
    };
    const auto stepped = [&](const char *name) {
        states.resize(at + 1);
        names.resize(at + 1);
        states.push_back(place());
        names.emplace_back(name);
        at = states.size() - 1;
        EXPECT_NE(states[at], states[at - 1]) << name << " changed nothing";
    };
    const auto undo = [&] {
        Command("mmaUndo")->trigger();
        --at;
        expectAt("undo");
    };
    const auto redo = [&] {
        Command("mmaRedo")->trigger();
        ++at;
        expectAt("redo");
    };
    const auto walk = [&] {
        while (at > 1) undo();
        while (at < states.size() - 1) redo();
    };

    click(centre());
    drag(centre(), centre() + QPoint(50, 10));
    stepped("moved");
    turn(50);
    stepped("turned");
    ASSERT_GT(std::abs(states[at][3]), 0.3f) << "turned about the vertical";
    drag(gizmoCentre(), gizmoCentre() + QPoint(-60, 20));
    stepped("moved by the gizmo's centre");
    turn(30);
    stepped("turned again");
    click(nowhere);
    drag(centre(), centre() + QPoint(40, 40));
    stepped("picked and moved");
    walk();

    turn(40);
    stepped("turned a third time");
    undo();
    redo();
    drag(gizmoCentre(), gizmoCentre() + QPoint(30, -30));
    stepped("moved by the gizmo's centre again");
    undo();
    undo();
    redo();
    redo();
    // A move in place of one undone.
    undo();
    drag(gizmoCentre(), gizmoCentre() + QPoint(-30, -30));
    stepped("moved elsewhere");
    undo();
    undo();
    redo();
    redo();
    // Turned while not selected (the press picks it), then picked again and moved.
    click(nowhere);
    turn(40);
    stepped("picked and turned");
    click(nowhere);
    click(onTop());
    drag(gizmoCentre(), gizmoCentre() + QPoint(30, 30));
    stepped("picked again and moved by the gizmo's centre");
    walk();

    // With the turn tool kept on, by the keys: Ctrl+Z takes the turn back, Ctrl+Shift+Z (the
    // program's redo key) turns it again.
    const auto shot = [&](const char *name) {
        QApplication::processEvents();
        const QByteArray dir = qgetenv("NK3D_SCREENSHOTS");
        if (!dir.isEmpty()) GrabWithViews(form.get()).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    };
    const auto key = [&](bool redo) {
        QTest::keyClick(form.get(), Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    };
    Command("BtnObjRotate")->trigger();
    drag(onTop(), onTop() - QPoint(0, 45));
    stepped("turned with the tool still on");
    shot("turned.png");
    key(false);
    --at;
    expectAt("Ctrl+Z");
    shot("turn-undone.png");
    key(true);
    ++at;
    expectAt("Ctrl+Shift+Z");
    shot("turn-redone.png");
    key(false);
    key(false);
    at -= 2;
    expectAt("Ctrl+Z twice");
    key(true);
    key(true);
    at += 2;
    expectAt("Ctrl+Shift+Z twice");
    Command("BtnObjRotate")->trigger();
    walk();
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
