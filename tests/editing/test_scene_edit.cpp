// Inserting, picking, dragging, turning, scaling, grouping, deleting and undoing objects in a
// scene application, and the sheet frame.
#include "SceneEditFixture.h"
#include "SceneInformationStub.h"

#include "files3ds/C3DSLoader.h"
#include "files3ds/Writer3DS.h"
#include "framework/Paths.h"
#include "scene/NodeGeometry.h"
#include "engine/Grid.h"
#include "engine/Leashes.h"
#include "editing/Worksheet.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {
const QString kModel = QStringLiteral("/usr/share/assimp/models/3DS/test1.3ds");
}

TEST_F(SceneEdit, InsertFrom3DSFitsTheCatalogueSizes)
{
    if (!QFile::exists(kModel)) GTEST_SKIP() << "assimp-testmodels is not installed";
    Furnit item;
    item.modelFile = kModel;
    item.sizes.width = 800;
    item.sizes.height = 2000;
    item.sizes.depth = 600;
    ASSERT_TRUE(InsertFrom3DS(tree.get(), &item, 0));
    ASSERT_EQ(tree->Count(), 1);
    CFurnitureNode *group = tree->GetNodeAt(0);
    EXPECT_FALSE(group->IsChild());
    EXPECT_EQ(group->CountLeaves(), 9);
    D3DVECTOR hi, lo;
    tree->ApplyAllMatrices();
    GetNodeBounds(group, hi, lo);
    EXPECT_NEAR(hi.x - lo.x, 0.8f, 1e-3);
    EXPECT_NEAR(hi.y - lo.y, 2.0f, 1e-3);
    EXPECT_NEAR(hi.z - lo.z, 0.6f, 1e-3);
    EXPECT_EQ(app->SceneMeshes.size(), 9u);

    // Zero sizes: the model keeps its own and the item learns them.
    Furnit own;
    own.modelFile = kModel;
    ASSERT_TRUE(InsertFrom3DS(tree.get(), &own, 0));
    EXPECT_GT(own.sizes.width, 1000);
    EXPECT_GT(own.sizes.height, 1000);

    // A missing model file inserts nothing.
    Furnit missing;
    missing.modelFile = QStringLiteral("no/such/model.3ds");
    EXPECT_FALSE(InsertFrom3DS(tree.get(), &missing, 0));
    EXPECT_EQ(tree->Count(), 2);
}

// A model named relative to the program folder, as old projects write it: the folder and the
// name meet at one separator whatever way the name starts.
TEST_F(SceneEdit, AModelNamedRelativeToTheProgramFolderIsFoundThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("models")));
    Save3DS(*MakeBoxObject(1, 0, 0, 0), root.filePath(QStringLiteral("models/box.3ds")));
    const QString before = Paths::ProgramFolder();
    Paths::SetProgramFolder(root.path());
    for (const char *name : {"models\\box.3ds", "\\models\\box.3ds", "models/box.3ds"}) {
        Furnit item;
        item.modelFile = QString::fromLatin1(name);
        EXPECT_TRUE(InsertFrom3DS(tree.get(), &item, 0)) << name;
    }
    Paths::SetProgramFolder(before);
    EXPECT_EQ(tree->Count(), 3);
}

TEST_F(SceneEdit, InsertWithoutItemAndEmptyParts)
{
    const auto box = MakeBoxObject(1, 0, 0.5f, 0);
    _COMPLEXMESH *mesh = InsertObject(tree.get(), box.get(), 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(FindNodeByMesh(*tree, mesh), tree->GetNodeAt(0));
    EXPECT_EQ(tree->PendingNode(), nullptr);

    shkaf empty;
    empty.parts.resize(2);
    EXPECT_EQ(InsertObject(tree.get(), &empty, 0), nullptr);
    Furnit item;
    bool raised = false;
    tree->OnInsertNode.Connect(new Events::TPEvent<CFurnitureTree *, CFurnitureNode *>::TPrEventFunctor(
        this, 0, [&](CFurnitureTree *, CFurnitureNode *node) { raised = node == nullptr; return true; }, 0));
    EXPECT_EQ(InsertObject(tree.get(), &empty, &item, 0), nullptr);
    EXPECT_TRUE(raised);
    EXPECT_EQ(tree->Count(), 1);
}

TEST_F(SceneEdit, ShiftAddsCtrlRemovesAndAPlainClickTakesTheObject)
{
    CFurnitureNode *a = AddCube(-1.5f, 0);
    CFurnitureNode *b = AddCube(1.5f, 0);
    SetMouseMode(5, 0);
    Click(Screen(Centre(a)));
    EXPECT_TRUE(tree->IsSelected(a));
    EXPECT_EQ(tree->Selection().size(), 1u);
    Click(Screen(Centre(b)), SS_SHIFT);  // Shift adds
    EXPECT_EQ(tree->Selection().size(), 2u);
    Click(Screen(Centre(b)), SS_SHIFT);  // ... and keeps what is selected
    EXPECT_TRUE(tree->IsSelected(b));
    Click(Screen(Centre(a)), SS_CTRL);   // Ctrl removes
    EXPECT_FALSE(tree->IsSelected(a));
    Click(Screen(Centre(a)), SS_CTRL);   // ... and never adds
    EXPECT_FALSE(tree->IsSelected(a));
    Click(Screen(Centre(b)));            // a click on a selected object keeps the selection
    EXPECT_TRUE(tree->IsSelected(b));
    Click(Screen(Centre(a)));            // a click on another makes it the only one
    EXPECT_TRUE(tree->IsSelected(a));
    EXPECT_FALSE(tree->IsSelected(b));
    EXPECT_TRUE(controler.IsSelected(a->GetAbout()));
    Click(QPoint(2, 2));                 // nothing under the cursor: nothing selected
    EXPECT_TRUE(tree->Selection().empty());
    EXPECT_EQ(controler.Common(), nullptr);
}

TEST_F(SceneEdit, TwoDragsAreTwoUndoSteps)
{
    CFurnitureNode *a = AddCube(0, 0);
    SetMouseMode(5, 0);
    const D3DVECTOR start = Centre(a);
    Drag(Screen(start), Screen({1, 0.5f, 0}));
    const D3DVECTOR first = Centre(a);
    EXPECT_GT(first.x, start.x + 0.5f);
    EXPECT_NEAR(first.y, start.y, 1e-4);  // a perspective drag stays horizontal
    Drag(Screen(first), Screen({1, 0.5f, 1}));
    const D3DVECTOR second = Centre(a);
    EXPECT_GT(second.z, first.z + 0.5f);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(Centre(a).z, first.z, 1e-3);
    EXPECT_NEAR(Centre(a).x, first.x, 1e-3);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(Centre(a).x, start.x, 1e-3);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_NEAR(Centre(a).x, first.x, 1e-3);
}

TEST_F(SceneEdit, PressAndReleaseReachTheInformationTreesMoveHooks)
{
    InfoFurniture::EnableInfoTrees();
    TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(tree.get());
    ASSERT_NE(info, nullptr);
    CFurnitureNode *a = AddCube(0, 0);
    // The release lays out the dimension base again through the information tree.
    int layouts = 0;
    Events::TLink placed = info->Notices.NodesPlaced.SubscribeStopping([&](TInfoFurnitureTree *) { return ++layouts, true; });
    // The tree's information, counting the presses it is told of.
    struct TCounting : TSceneInformationStub {
        ISceneInformation *Real;
        int Presses = 0;
        explicit TCounting(ISceneInformation *real) : Real(real) {}
        void MoveStarted(CFurnitureTree &t) override
        {
            ++Presses;
            Real->MoveStarted(t);
        }
        void MoveFinished(CFurnitureTree &t) override { Real->MoveFinished(t); }
    };
    ASSERT_TRUE(tree->Information());
    TCounting counting(tree->Information());
    tree->SetInformation(&counting);
    int &presses = counting.Presses;
    SetMouseMode(5, 0);
    const QPoint p = Screen(Centre(a));
    OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y());
    EXPECT_EQ(presses, 1);
    for (int dx : {20, 40}) OnMouseMove(tree.get(), true, SS_LEFT, p.x() + dx, p.y());
    EXPECT_EQ(layouts, 0);
    const auto presents = [&] { return device.Log.filter(QStringLiteral("present")).size(); };
    const auto presentsBefore = presents();
    OnMouseUp(tree.get(), 0, 0, p.x() + 40, p.y());
    EXPECT_EQ(layouts, 1);
    EXPECT_GT(presents(), presentsBefore);  // the hooks draw the views
    EXPECT_EQ(presses, 1);
    tree->SetInformation(counting.Real);
    tree.reset();
    InfoFurniture::DisableInfoTrees();
}

TEST_F(SceneEdit, TheFirstMoveOnlyGrips)
{
    CFurnitureNode *a = AddCube(0, 0);
    SetMouseMode(5, 0);
    const QPoint p = Screen(Centre(a));
    OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y());
    OnMouseMove(tree.get(), true, SS_LEFT, p.x() + 20, p.y());
    EXPECT_TRUE(tree->m_Edit.GripSet);
    EXPECT_FALSE(tree->m_Edit.MotionOpen);
    EXPECT_NEAR(Centre(a).x, 0, 1e-4);
    OnMouseMove(tree.get(), true, SS_LEFT, p.x() + 40, p.y());
    EXPECT_TRUE(tree->m_Edit.MotionOpen);
    EXPECT_GT(std::fabs(Centre(a).x), 0.1f);
    OnMouseUp(tree.get(), 0, 0, p.x() + 40, p.y());
    EXPECT_FALSE(tree->m_Edit.MotionOpen);
    EXPECT_FALSE(tree->m_Edit.GripSet);
}

TEST_F(SceneEdit, PlacingTurnsByAQuarterPiPerRightPress)
{
    CFurnitureNode *a = AddCube(0, 0);
    StartPlacing(tree.get(), a);
    EXPECT_EQ(GetMouseMode(), 2);
    const float before = controler.Common()->m_vAngles.y;
    for (int i = 0; i < 3; ++i) OnMouseDown(tree.get(), 1, SS_RIGHT, 200, 150);
    EXPECT_NEAR(controler.Common()->m_vAngles.y, before + 3 * 3.1415927f / 4, 1e-5);
    for (int i = 0; i < 5; ++i) OnMouseDown(tree.get(), 1, SS_RIGHT, 200, 150);
    EXPECT_NEAR(std::fmod(controler.Common()->m_vAngles.y, 6.2831855f), before, 1e-4);
    // The object follows the cursor and a left press leaves it there.
    OnMouseMove(tree.get(), false, 0, 250, 150);
    const D3DVECTOR placed = Centre(a);
    OnMouseDown(tree.get(), 0, SS_LEFT, 250, 150);
    EXPECT_EQ(GetMouseMode(), 0);
    EXPECT_TRUE(tree->Selection().empty());
    EXPECT_NEAR(Centre(a).x, placed.x, 1e-4);
    EXPECT_GT(std::fabs(placed.x), 0.1f);
}

TEST_F(SceneEdit, TurnAndScaleWithTheMouse)
{
    CFurnitureNode *a = AddCube(0, 0);
    SetMouseMode(8, 0);
    const QPoint p = Screen(Centre(a));
    OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y());
    OnMouseMove(tree.get(), false, SS_LEFT, p.x(), p.y() - 10);  // up by 10 pixels
    EXPECT_NEAR(controler.Common()->m_vScale.x, 1.1f, 1e-5);
    OnMouseMove(tree.get(), false, SS_LEFT, p.x(), p.y());        // down by 10
    EXPECT_NEAR(controler.Common()->m_vScale.y, 1.1f * 0.9f, 1e-5);
    OnMouseUp(tree.get(), 0, 0, p.x(), p.y());
    SetMouseMode(7, 0);
    OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y());
    OnMouseMove(tree.get(), false, SS_LEFT, p.x(), p.y() - 50);
    EXPECT_NEAR(controler.Common()->m_vAngles.y, 0.5f, 1e-5);
    OnMouseUp(tree.get(), 0, 0, p.x(), p.y());

    // Each press is one undo step, recorded by scene editing itself.
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    controler.Select(nullptr);
    ASSERT_TRUE(UndoRedo::Undo());  // the turn
    ASSERT_TRUE(UndoRedo::Undo());  // the scale, both moves at once
    EXPECT_FALSE(UndoRedo::CanUndo());
    EXPECT_NEAR(a->GetAbout()->m_vAngles.y, 0, 1e-5);
    EXPECT_NEAR(a->GetAbout()->m_vScale.x, 1, 1e-5);
}

TEST_F(SceneEdit, GizmoDragsAlongItsAxesAndScales)
{
    CFurnitureNode *a = AddCube(0, 0);
    SetMouseMode(5, 0);
    Click(Screen(Centre(a)));
    tree->m_Edit.LastX = float(Screen(Centre(a)).x());
    tree->m_Edit.LastY = float(Screen(Centre(a)).y());
    for (int i = 0; i < 3; ++i) OnGizmoPartDrag(tree.get(), 4, 0, SS_LEFT, 20, 10);  // x axis only
    const D3DVECTOR moved = Centre(a);
    EXPECT_GT(std::fabs(moved.x), 0.1f);
    EXPECT_NEAR(moved.z, 0, 1e-4);
    EXPECT_NEAR(moved.y, 0.5f, 1e-4);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    OnMouseUp(tree.get(), 0, 0, 0, 0);
    SetMouseMode(8, 0);
    Click(Screen(Centre(a)));
    OnGizmoPartDrag(tree.get(), 5, 0, SS_LEFT, 0, -10);  // y axis, 10 pixels up
    EXPECT_NEAR(controler.Common()->m_vScale.y, 1.1f, 1e-5);
    EXPECT_NEAR(controler.Common()->m_vScale.x, 1.0f, 1e-5);

    D3DVECTOR v{1, 2, 3};
    const int xOnly[3] = {1, 0, 0};
    const double turned[3] = {0, 3.1415926535 / 2, 0};
    ConstrainToGizmo(v, xOnly, turned);  // the gizmo's x axis is the world's -z or z
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(std::fabs(v.z), 3, 1e-5);
}

// Turned by the gizmo's ring, the selection shows in the navigation frame by the turn since it was
// selected, step after step, not by a rotation started again at each step.
TEST_F(SceneEdit, AGizmoTurnShowsInTheNavigationFrameAsTheTurnSinceTheSelection)
{
    TNavigationFrame frame;
    NavigationFrame() = &frame;
    CFurnitureNode *a = AddCube(0, 0);
    SetMouseMode(5, 0);
    Click(Screen(Centre(a)));
    SetMouseMode(7, 0);
    for (int i = 0; i < 2; ++i) OnGizmoPartDrag(tree.get(), 9, 0, SS_LEFT, 0, -10); // the y ring, 0.1 a step
    EXPECT_NEAR(frame.Rotation[1], 0.2 * 180 / 3.14159265358979, 0.01);
    EXPECT_NEAR(frame.Rotation[0], 0, 0.01);
    EXPECT_EQ(controler.m_bRebaseRotation, 1); // a new selection starts from 0 again
    NavigationFrame() = nullptr;
}

TEST_F(SceneEdit, GroupingKeepsWorldPlacesAndUndoes)
{
    CFurnitureNode *a = AddCube(-1.5f, 0);
    CFurnitureNode *b = AddCube(1.5f, 0);
    SetMouseMode(5, 0);
    Drag(Screen(Centre(b)), Screen({1.5f, 0.5f, 1}));
    const D3DVECTOR ca = Centre(a), cb = Centre(b);
    controler.Select(nullptr);
    tree->DeselectAll();
    tree->Select(a);
    tree->Select(b);
    UndoRedo::BeginAdd(4, QStringLiteral("group"));
    CRootNode *group = tree->Group();
    UndoRedo::EndAdd(nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_NEAR(Centre(a).x, ca.x, 1e-4);
    EXPECT_NEAR(Centre(b).z, cb.z, 1e-4);
    // Moving the group moves both.
    Drag(Screen(Centre(a)), Screen({ca.x, 0.5f, ca.z - 1}));
    EXPECT_LT(Centre(a).z, ca.z - 0.5f);
    EXPECT_LT(Centre(b).z, cb.z - 0.5f);
    ASSERT_TRUE(UndoRedo::Undo());  // the move
    ASSERT_TRUE(UndoRedo::Undo());  // the grouping
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_NEAR(Centre(tree->FindNodeByKey(b->GetKey())).z, cb.z, 1e-3);
}

TEST_F(SceneEdit, DeleteUnderUndo)
{
    CFurnitureNode *a = AddCube(-1.5f, 0);
    AddCube(1.5f, 0);
    const int32_t key = a->GetKey();
    SetMouseMode(5, 0);
    Click(Screen(Centre(a)));
    UndoRedo::BeginAdd(3, QStringLiteral("delete"));
    tree->DeleteSelected();
    UndoRedo::EndAdd(nullptr);
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_EQ(app->SceneMeshes.size(), 1u);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(app->SceneMeshes.size(), 2u);
    // The node comes back under its own key: the walls, rooms, openings and seated products
    // name their nodes by key.
    EXPECT_NE(tree->FindNodeByKey(key), nullptr);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->FindNodeByKey(key), nullptr);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NE(tree->FindNodeByKey(key), nullptr);
}

TEST_F(SceneEdit, RubberBandSelectsWhatItSurrounds)
{
    CFurnitureNode *a = AddCube(-1.5f, 0);
    CFurnitureNode *b = AddCube(1.5f, 0);
    SetMouseMode(5, 0);
    const QPoint pa = Screen(Centre(a)), pb = Screen(Centre(b));
    // A band around a alone, started on the empty floor.
    const QPoint from(pa.x() - 40, pa.y() - 80), to(pa.x() + 40, pa.y() + 60);
    OnMouseDown(tree.get(), 0, SS_LEFT, from.x(), from.y());
    OnMouseMove(tree.get(), true, SS_LEFT, to.x(), to.y());
    OnMouseUp(tree.get(), 0, 0, to.x(), to.y());
    EXPECT_TRUE(tree->IsSelected(a));
    EXPECT_FALSE(tree->IsSelected(b));
    (void)pb;
    // Closer than 4 pixels: no band.
    tree->DeselectAll();
    controler.Select(nullptr);
    OnMouseDown(tree.get(), 0, SS_LEFT, 5, 5);
    OnMouseMove(tree.get(), true, SS_LEFT, 8, 200);
    OnMouseUp(tree.get(), 0, 0, 8, 200);
    EXPECT_TRUE(tree->Selection().empty());
}

TEST_F(SceneEdit, SheetFrameFollowsPans)
{
    CWorksheet sheet;
    EXPECT_EQ(sheet.Scale, 50);
    sheet.AnchorX = 100;
    sheet.AnchorY = 50;
    SetMouseMode(3, 0);
    SetCameraTool(CAMERA_PAN);
    sheet.MouseDown(app.get(), 0, SS_LEFT, 10, 10);
    sheet.MouseMove(app.get(), SS_LEFT, 25, 3);
    EXPECT_FLOAT_EQ(sheet.AnchorX, 115);
    EXPECT_FLOAT_EQ(sheet.AnchorY, 43);
    sheet.MouseDown(app.get(), 1, SS_RIGHT, 0, 0);  // other buttons do not touch it
    EXPECT_EQ(sheet.LastX, 25);
    // Remembered and followed without a camera change, the anchor stays.
    sheet.RememberScenePoint(app.get());
    sheet.FollowScenePoint(app.get());
    EXPECT_NEAR(sheet.AnchorX, 115, 0.01);
    EXPECT_NEAR(sheet.AnchorY, 43, 0.01);
    SetCameraTool(0);
}

TEST_F(SceneEdit, DragSnapsToTheEdgesOfOtherObjectsUnlessAltIsHeld)
{
    camera->SetViewAndProjection(1, {0, 10, -0.0001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);  // from the top
    CFurnitureNode *fixed = AddCube(3, 0);
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "Alt held" : "snapping");
        AltKeyDown() = [alt] { return alt; };
        CFurnitureNode *a = AddCube(0, 0);
        SetBindMode(tree.get(), 1);
        SetMouseMode(5, 0);
        // Pressed off the cube's diagonals, which a ray along them may slip through.
        const QPoint p = Screen({0.2f, 1, 0.1f});
        const QPoint target = Screen({2.1f, 1, 0.1f}) + QPoint(1, 0);
        OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y());
        OnMouseMove(tree.get(), true, SS_LEFT, p.x() + 1, p.y());  // grips
        EXPECT_FALSE(TreeLeashes(tree.get())->Guides().empty());   // the fixed cube's edges
        OnMouseMove(tree.get(), true, SS_LEFT, target.x(), target.y());
        OnMouseUp(tree.get(), 0, 0, target.x(), target.y());
        controler.Select(nullptr);
        D3DVECTOR hi, lo, fixedHi, fixedLo;
        tree->ApplyAllMatrices();
        GetNodeBounds(a, hi, lo);
        GetNodeBounds(fixed, fixedHi, fixedLo);
        if (alt) EXPECT_NEAR(hi.x, 2.4f, 0.02f);
        else EXPECT_NEAR(hi.x, fixedLo.x, 1e-3);  // the moved cube touches the fixed one
        EXPECT_TRUE(TreeLeashes(tree.get())->Guides().empty());  // released with the mouse
        tree->DeselectAll();
        tree->Select(a);
        tree->DeleteSelected();
    }
    AltKeyDown() = nullptr;
    // In a perspective view no guide is made.
    camera->SetViewAndProjection(0, {0, 6, 6}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    UpdateLeashes(tree.get(), 3);
    EXPECT_TRUE(TreeLeashes(tree.get())->Guides().empty());
    SetBindMode(tree.get(), 0);
}

// In an orthographic view with snapping to objects, the grid when shown offers its lines as
// guides beside the edges of the objects that stay.
TEST_F(SceneEdit, TheShownGridsLinesAreGuides)
{
    camera->SetViewAndProjection(1, {0, 10, -0.0001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100); // from the top
    CreateGrids(app.get());
    app->Render(); // the grid takes its extent from the view
    AddCube(0.37f, 0.2f);
    std::vector<float> lines;
    AddGridGuides(lines);
    ASSERT_GE(lines.size(), 8u);
    SetBindMode(tree.get(), 1);
    const std::vector<CLeashes::LEASH> shown = TreeLeashes(tree.get())->Guides();
    for (std::size_t i = 0; i + 3 < lines.size(); i += 4) {
        CLeashes line(20);
        line.AddLeash(lines[i], lines[i + 1], lines[i + 2], lines[i + 3]);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const CLeashes::LEASH &g) { return CLeashes::IsSameLine(g, line.Guides()[0]); }))
            << "grid line " << i / 4;
    }
    GridVisible = false;
    UpdateLeashes(tree.get(), 3);
    EXPECT_LT(TreeLeashes(tree.get())->Guides().size(), shown.size());
    GridVisible = true;
    SetBindMode(tree.get(), 0);
    Grids().clear();
}

// The open-close animation steps on a timer: a tree closed mid-animation takes its animation
// with it, so no step reaches the dead tree (even when another tree now holds a node with the
// animated node's identifier) and the next tree animates at once.
TEST_F(SceneEdit, ClosingATreeMidAnimationEndsItsAnimation)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> qapp;
    if (!QCoreApplication::instance()) qapp = std::make_unique<QCoreApplication>(argc, argv);
    const auto animatable = [this] {
        CFurnitureNode *node = AddCube(0, 0);
        CFurnitureAbout *about = node->GetAbout();
        about->AnimFrames = 3;
        about->AnimFinish = TranslationMatrix({1, 0, 0});
        return node;
    };
    const auto pump = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    CFurnitureNode *node = animatable();
    const uint64_t id = node->ID();
    ASSERT_TRUE(AnimateOpenClose(tree.get(), FirstLeafMesh(node)));
    EXPECT_TRUE(IsAnimating(tree.get()));
    EXPECT_FALSE(AnimateOpenClose(tree.get(), FirstLeafMesh(node)));  // one at a time

    tree.reset();
    tree = std::make_unique<CFurnitureTree>(app.get());
    tree->SetController(&controler);
    CFurnitureNode *heir = animatable();
    heir->SetID(id);
    EXPECT_FALSE(IsAnimating(tree.get()));
    pump(120);  // the old animation's steps would have run by now
    EXPECT_NEAR(Centre(heir).x, 0, 1e-4);

    ASSERT_TRUE(AnimateOpenClose(tree.get(), FirstLeafMesh(heir)));
    pump(200);
    EXPECT_FALSE(IsAnimating(tree.get()));
    EXPECT_NEAR(Centre(heir).x, 1, 1e-3);  // opened by the motion
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the finished timer
}

// While the mesh editor's page is current the mouse is its own: a press picks nothing, a drag
// moves nothing and neither reports handling; once the page goes, the same click selects.
TEST_F(SceneEdit, WhileTheMeshEditorHasTheMouseTheTreeLeavesItAlone)
{
    CFurnitureNode *a = AddCube(0, 0);
    bool editing = true;
    struct TMeshEditingHost : ISceneHost {
        bool &Editing;
        explicit TMeshEditingHost(bool &editing) : Editing(editing) {}
        void ShowSceneMessage(const QString &) override {}
        QString FindSceneTexture(const QString &) override { return QStringLiteral("-1"); }
        bool MeshEditingActive() override { return Editing; }
        void ReadProgress(std::size_t) override {}
    } host(editing);
    tree->SetSceneHost(&host);
    SetMouseMode(5, 0);
    const QPoint p = Screen(Centre(a));
    EXPECT_FALSE(OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y()));
    EXPECT_TRUE(tree->Selection().empty());
    for (int dx : {1, 40}) OnMouseMove(tree.get(), true, SS_LEFT, p.x() + dx, p.y());
    EXPECT_FALSE(OnMouseUp(tree.get(), 0, 0, p.x() + 40, p.y()));
    EXPECT_NEAR(Centre(a).x, 0, 1e-5);
    editing = false;
    EXPECT_TRUE(OnMouseDown(tree.get(), 0, SS_LEFT, p.x(), p.y()));
    EXPECT_TRUE(OnMouseUp(tree.get(), 0, 0, p.x(), p.y()));
    EXPECT_FALSE(tree->Selection().empty());
    tree->SetSceneHost(nullptr);
}

// Placing in a top view with snapping to objects: the guides of what stands still are made when
// placing starts, so a product inserted after the snap mode was chosen still finds them.
TEST_F(SceneEdit, PlacingMakesTheGuidesOfWhatStandsStill)
{
    camera->SetViewAndProjection(1, {0, 10, -0.0001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    SetBindMode(tree.get(), 1);
    AddCube(3, 0);
    CFurnitureNode *placed = AddCube(0, 0);
    ASSERT_TRUE(TreeLeashes(tree.get())->Guides().empty());
    StartPlacing(tree.get(), placed);
    EXPECT_FALSE(TreeLeashes(tree.get())->Guides().empty());
    ResetEditState(tree.get());
    SetBindMode(tree.get(), 0);
}
