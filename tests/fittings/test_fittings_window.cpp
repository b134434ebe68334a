// A handle on a box in the real main window: it follows the box dragged with the mouse, is
// hidden while the button is down, comes back with Ctrl+Z, and after a save and reopen it is
// still bound and still follows.
#include "BoardMeshes.h"
#include "DisplayTestMain.h"
#include "FittingRows.h"
#include "MainWindowTest.h"
#include "ScenePoints.h"

#include "catalogue/CatalogueDatabases.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "fittings/ui/NodeFittingsFrame.h"
#include "fittings/ui/BuckleFittingFrame.h"
#include "fittings/ui/PatternChooser.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "mainwindow/ui/FittingsCatalogueCommand.h"
#include "nodeframes/ui/FrameJoints.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoRegistry.h"
#include "engine/Camera.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QTableWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace test_fittings_window {

// Fixture for fittings in the main window. It keeps a temporary catalogue with one handle row,
// links it to the window's scene, and offers helpers that build boards, find faces and send mouse
// events. Screen positions come from the current camera, so a test calls Look, directly or through
// AddDoor, before it projects a point.
class FittingsWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Catalogue.path());
        Db->Open();
        // The handle's row is written before the window opens. The tests later look it up by its
        // name "Ручка".
        AddHandleRow();
        OpenWindow(QSize(1500, 950));
        // Needs both the open window's tree and the open database, so it comes last.
        FittingTablesLink = Fittings::ProvideFittingTables(*form->FurnitureTree(), *Db);
    }
    void TearDown() override
    {
        // Set-up is undone in reverse: the link goes while the scene and the tables still exist,
        // then the base fixture's part, and the database last.
        FittingTablesLink = {};
        TMainWindowTest::TearDown();
        Db.reset();
    }
    // A handle: a bar 0.1 long, 0.02 across and 0.03 high, its one hole at its middle.
    void AddHandleRow() { AddFittingRow(*Db, QStringLiteral("Ручка"), 1, 0, MakeBar()); }
    // Builds a closed box mesh of one part, with 8 corners and 12 triangles, standing on z = 0 and
    // centred on the origin in x and y.
    static shkaf MakeBar()
    {
        Obj part;
        part.name = "bar";
        const float lo[3] = {-0.05f, -0.01f, 0}, hi[3] = {0.05f, 0.01f, 0.03f};
        // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the z side.
        // So i = 5 (binary 101) is (0.05, -0.01, 0.03).
        for (int i = 0; i < 8; ++i) {
            ObjVertex v;
            v.x = i & 1 ? hi[0] : lo[0];
            v.y = i & 2 ? hi[1] : lo[1];
            v.z = i & 4 ? hi[2] : lo[2];
            part.vertices.push_back(v);
        }
        // Each row walks round one side of the box by corner number: z low, z high, y low, y high,
        // x low, x high. The numbers rely on the bit order of the loop above.
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto &q : quads)
            for (int t = 0; t < 2; ++t) {
                // Both triangles start at the quad's first corner and walk it backwards, so they
                // share a diagonal and wind the same way. The first quad {0, 2, 3, 1} gives 0, 3,
                // 2 and 0, 1, 3.
                ObjFace f;
                f.a = q[0];
                f.b = q[t == 0 ? 2 : 3];
                f.c = q[t == 0 ? 1 : 2];
                part.faces.push_back(f);
            }
        // One material group takes in every triangle. It has to be in the part before push_back,
        // which copies the part into the model.
        fmat group;
        group.name = QStringLiteral("Металл");
        for (int f = 0; f < part.FaceCount(); ++f) group.indices.push_back(f);
        part.materials.Add(group);
        shkaf s;
        s.parts.push_back(part);
        s.ApplyMaterialNames();
        return s;
    }

    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    QPoint Screen(const D3DVECTOR &p) { return ScreenPoint(App(), p); }
    D3DVECTOR Centre(CFurnitureNode *node) { return NodeCentre(Tree(), node); }
    // Finds a board by where it stands: of the nodes that are not fittings, the one whose centre
    // is nearest to x, or null when there is none. The reopen test uses it instead of the node
    // pointer it had before loading.
    CFurnitureNode *NodeNear(float x)
    {
        CFurnitureNode *best = nullptr;
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) {
            // A fitting has a scene node of its own and could stand nearer to x than the board it
            // is bound to.
            TMasterFurniture *m = TMasterFurniture::FindByNodeId(n->GetKey());
            if (m) continue;
            if (!best || std::abs(Centre(n).x - x) < std::abs(Centre(best).x - x)) best = n;
        }
        return best;
    }
    // Puts the first view into a known state: the eye in front of the scene at z = -1.8, looking
    // at (0.3, 0.36, 0), the middle of a 0.6 by 0.72 door. Faces with a normal along -z are then
    // turned to the viewer.
    void Look()
    {
        // The layout change and its events come first, so that the camera is set on the view as it
        // will stay.
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(0, {0.3f, 0.8f, -1.8f}, {0.3f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        App().Render();
    }
    // The figure of the box's face turned to the camera (its world normal along -z).
    TInfoFigure *FrontFigure(CFurnitureNode *box)
    {
        // A board that has not been analysed has no figures to choose from, so it is analysed here
        // on demand.
        if (!box->GetInfoNode()) InfoFurniture::AnalyseInfoNode(&Tree(), box->GetKey());
        TInfoFurnitureNode *info = box->GetInfoNode();
        EXPECT_NE(info, nullptr);
        if (!info) return nullptr;
        std::vector<TInfoFigure *> figures;
        info->CollectFigures(figures, 0, true);
        TInfoFigure *best = nullptr;
        for (TInfoFigure *f : figures) {
            D3DVECTOR n;
            // The figure's normal is stored in the node's own space. The direction to the camera
            // is meaningful in world space.
            TransformPoint3D(n, f->FInfoPlane->FNormal, f->Node()->WorldMatrix());
            // Several figures can face the camera, and the largest wins, so a small one does not
            // stand in for the board's face. With no figure below -0.9 the result is null, which
            // callers assert against.
            if (n.z < -0.9f && (!best || f->GetArea(true) > best->GetArea(true))) best = f;
        }
        return best;
    }
    // A door board 0.6 wide, 0.72 high and 0.018 thick, its front face turned to the camera.
    CDataNode *AddDoor()
    {
        CDataNode *a = Tree().AddData(new CFurnitureBrush(Extrude(RectCap(0.6f, 0.72f), 0.018f)));
        a->GetAbout()->m_Product.name = QStringLiteral("Дверь");
        a->GetData()->m_pMesh = Tree().Engine()->AddComplexMesh(*a->GetData()->pData, 5);
        // Analysed once the data and mesh are in place, so the door has its figures when
        // FrontFigure asks for them.
        InfoFurniture::AnalyseInfoNode(&Tree(), a->GetKey());
        Look();
        return a;
    }
    // Expects exactly one attached fitting in the scene. The fitting is looked up afresh on each
    // call, so the helper also serves after an undo or a reopen.
    D3DVECTOR HandleCentre()
    {
        EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
        TMasterFurniture *m = TMasterFurniture::AttachedMasters().front();
        return Centre(m->FNode->GetEngineNode());
    }
    // Presses at one point, moves in five equal steps and releases. From x = 100 to 200 the moves
    // land on 120, 140, 160, 180 and 200, so the release itself adds no movement. A fitting must
    // be attached.
    void Drag(QPoint from, QPoint to)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Sampled between the press and the first move, the moment at which the handle must
        // already be hidden.
        HiddenWhilePressed = !TMasterFurniture::AttachedMasters().front()->FNode->IsVisible();
        // As in Qt's own move events, no button caused the event while the left one is reported as
        // held.
        for (int i = 1; i <= 5; ++i) Send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Handles pending events, draws, then handles whatever the drawing queued. Call it before
    // projecting points when the window's layout may have changed.
    void Settle()
    {
        QApplication::processEvents();
        App().Render();
        QApplication::processEvents();
    }
    void Click(QPoint p)
    {
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // Always redraws, but writes a file just when NK3D_FITTINGS_PICTURES names a folder. An
    // ordinary run leaves no pictures.
    void Picture(const QString &name)
    {
        App().Render();
        QApplication::processEvents();
        const QString folder = qEnvironmentVariable("NK3D_FITTINGS_PICTURES");
        if (!folder.isEmpty()) GrabWithViews(form.get()).save(folder + QLatin1Char('/') + name);
    }

    // A bottom between two sides, grouped and analysed: the joint of the bottom's edge on the
    // left side.
    TInfoJoint *BottomOnLeft()
    {
        // With t = 0.016 the right side starts at x = 0.584 and the bottom is 0.568 wide, running
        // from 0.016 to 0.584. Its two ends therefore touch the inner faces of the sides exactly.
        constexpr float t = 0.016f;
        const auto board = [&](shkaf s, const char *name) {
            CDataNode *a = Tree().AddData(new CFurnitureBrush(std::move(s)));
            // The names matter: the joint is picked out by them below.
            a->GetAbout()->m_Product.name = QString::fromUtf8(name);
            a->GetData()->m_pMesh = Tree().Engine()->AddComplexMesh(*a->GetData()->pData, 5);
            InfoFurniture::AnalyseInfoNode(&Tree(), a->GetKey());
            return a;
        };
        CDataNode *left = board(BoxBoard(0, 0, 0, t, 0.72f, 0.6f, 0), "left");
        CDataNode *right = board(BoxBoard(0.6f - t, 0, 0, t, 0.72f, 0.6f, 0), "right");
        CDataNode *bottom = board(BoxBoard(t, 0, 0, 0.6f - 2 * t, t, 0.6f, 1), "bottom");
        // Group works on the selection, so anything selected earlier is dropped first and the
        // group holds just these three boards.
        Tree().DeselectAll();
        for (CFurnitureNode *n : {static_cast<CFurnitureNode *>(left), static_cast<CFurnitureNode *>(right),
                                  static_cast<CFurnitureNode *>(bottom)})
            Tree().Select(n);
        Tree().Group();
        Tree().DeselectAll();
        const auto joint = [&] {
            TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&Tree());
            // Collected after grouping, from the nodes that now stand at the top of the scene and
            // have been analysed.
            std::vector<TInfoFurnitureNode *> roots;
            for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext())
                if (n->GetInfoNode()) roots.push_back(n->GetInfoNode());
            InfoJoints::AnalyseJoints(roots);
            // The bottom has an edge on both sides, so its name alone does not settle the joint;
            // the face must belong to "left". Joints without an edge node are passed over.
            for (TInfoJoint *j : info->Joints)
                if (j->EdgeNode() && j->EdgeNode()->GetEngineNode()->GetAbout()->m_Product.name == QStringLiteral("bottom") &&
                    j->FaceNode()->GetEngineNode()->GetAbout()->m_Product.name == QStringLiteral("left"))
                    return j;
            // The cast gives this return the same type as the one in the loop, which the lambda's
            // deduced return type requires. Callers assert against the null.
            return static_cast<TInfoJoint *>(nullptr);
        };
        return joint();
    }

    // The member shares its name with the namespace. Before "::" a lookup considers just
    // namespaces and types, so Catalogue::TCatalogueDatabases still names the class. The folder is
    // removed with the fixture, after TearDown has released the database.
    QTemporaryDir Catalogue;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    // The window's scene finds its fittings in Db.
    Events::TLink FittingTablesLink;
    // Set by Drag right after its press and read by the test once Drag has returned.
    bool HiddenWhilePressed = false;
};

TEST_F(FittingsWindow, AHandleFollowsItsBoxUndoesAndSurvivesSaveAndOpen)
{
    CDataNode *a = AddDoor();
    ASSERT_NE(a, nullptr);
    TInfoFigure *front = FrontFigure(a);
    ASSERT_NE(front, nullptr);
    // Bound to the door's front face. HandleCentre and Drag reach the fitting through the static
    // list of attached masters, not through this pointer.
    auto *handle = new TMasterFurniture(InfoFurniture::FindInfoTree(&Tree()),
                                        Db->TableFurnitures->FindByName(QStringLiteral("Ручка")), front);
    handle->SetOffsetX(0.15);
    handle->SetOffsetY(0.15);
    handle->Rebind(false);
    EXPECT_TRUE(InfoFurniture::CheckInfoTreeAssigned(&Tree(), false));
    Picture(QStringLiteral("1-handle.png"));
    const D3DVECTOR boxBefore = Centre(a), handleBefore = HandleCentre();
    // The front face lies at z = 0 and the bar rises 0.03 from it towards the camera, so its
    // middle is at -0.015.
    EXPECT_NEAR(handleBefore.z, -0.015f, 0.005);  // on the front face, its bar 0.03 high

    // Drag the box by the mouse: the handle is hidden while the button is down, then stands on
    // the box at its new place.
    const QPoint grip = Screen({boxBefore.x - 0.2f, boxBefore.y - 0.25f, boxBefore.z - 0.009f});
    // The grip lies on the front face, as 0.009 is half of the door's 0.018 thickness. This click
    // selects the door; the drag below starts with a press of its own.
    Click(grip);
    ASSERT_TRUE(Tree().IsSelected(a));
    Settle();  // the selection brings up the object tree's page beside the views
    // The points are projected again instead of reusing grip, because the page that came up
    // changes the views and with them the screen positions.
    Drag(Screen({boxBefore.x - 0.2f, boxBefore.y - 0.25f, boxBefore.z - 0.009f}),
         Screen({boxBefore.x + 0.3f, boxBefore.y - 0.25f, boxBefore.z - 0.009f}));
    EXPECT_TRUE(HiddenWhilePressed);
    const D3DVECTOR boxAfter = Centre(a), handleAfter = HandleCentre();
    // The pointer travels 0.5 in the scene, but the end position is not assumed: the handle's
    // shift is compared with the door's real one. Without this check, two objects that both stood
    // still would pass.
    ASSERT_GT(std::abs(boxAfter.x - boxBefore.x), 0.2f);
    EXPECT_NEAR(handleAfter.x - handleBefore.x, boxAfter.x - boxBefore.x, 0.005);
    EXPECT_NEAR(handleAfter.y - handleBefore.y, boxAfter.y - boxBefore.y, 0.005);
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().front()->FNode->IsVisible());
    Picture(QStringLiteral("2-dragged.png"));

    // Ctrl+Z brings both back.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    form->DrawPanel()->setFocus();
    // sendEvent delivers the key before it returns, so the event can live on the stack.
    QApplication::sendEvent(form->DrawPanel(), &undo);
    QApplication::processEvents();
    EXPECT_NEAR(Centre(a).x, boxBefore.x, 0.005);
    EXPECT_NEAR(HandleCentre().x, handleBefore.x, 0.005);
    Picture(QStringLiteral("3-undone.png"));

    // Saved and opened again, the handle is bound to the box and follows it.
    const QString file = dir.filePath(QStringLiteral("handle.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    // The camera is set again after loading, since the points below are projected through it.
    Look();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    TMasterFurniture *back = TMasterFurniture::AttachedMasters().front();
    EXPECT_EQ(back->FName, QStringLiteral("Ручка"));
    ASSERT_EQ(back->FFigures.size(), 1u);
    // From here on the test works with nodes and masters found in the reopened scene, not with the
    // pointers from before the load.
    CFurnitureNode *door = NodeNear(0.3f);
    EXPECT_TRUE(door->GetInfoNode()->IsInSubtree(back->FFigures[0]->Node()));
    const D3DVECTOR reopened = HandleCentre();
    EXPECT_NEAR(reopened.x, handleBefore.x, 0.005);
    const D3DVECTOR boxOpen = Centre(door);
    const QPoint grip2 = Screen({boxOpen.x - 0.2f, boxOpen.y - 0.25f, boxOpen.z - 0.009f});
    Click(grip2);
    Settle();
    Drag(Screen({boxOpen.x - 0.2f, boxOpen.y - 0.25f, boxOpen.z - 0.009f}), Screen({boxOpen.x + 0.3f, boxOpen.y - 0.25f, boxOpen.z - 0.009f}));
    ASSERT_GT(std::abs(Centre(door).x - boxOpen.x), 0.2f);
    EXPECT_NEAR(HandleCentre().x - reopened.x, Centre(door).x - boxOpen.x, 0.005);
    Picture(QStringLiteral("4-reopened-dragged.png"));
    // No message caught during the whole run may mention the fittings.
    EXPECT_TRUE(messages.filter(QStringLiteral("Фурнитура")).isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(FittingsWindow, TheNodePageOutlinesItsFittingAndAPressOnACornerTurnsItOnce)
{
    CDataNode *a = AddDoor();
    TInfoFigure *front = FrontFigure(a);
    ASSERT_NE(front, nullptr);
    auto *handle = new TMasterFurniture(InfoFurniture::FindInfoTree(&Tree()),
                                        Db->TableFurnitures->FindByName(QStringLiteral("Ручка")), front);
    handle->SetOffsetX(0.15);
    handle->SetOffsetY(0.15);
    handle->Rebind(false);
    // The page stands alone here, outside the window, and its handlers are called directly.
    Fittings::TFrameMatFurniture page;
    ASSERT_TRUE(page.ShowNode(a->GetInfoNode()));
    page.sgFurnitures->setCurrentCell(0, 0);
    // Setting the current cell does not raise a click, so the click handler is called by hand.
    page.sgFurnituresClick();
    ASSERT_EQ(page.Pages->currentWidget(), page.tcFacial);

    // Drawn over the first view: the handle's box in green, the base corner red.
    const RECT view = App().ActiveRect();
    // As large as the active view, so the page can paint as it would over the view itself.
    QImage overlay(int(view.right - view.left), int(view.bottom - view.top), QImage::Format_ARGB32);
    const auto paint = [&] {
        // Every pass starts from white, so a count never includes what an earlier pass drew.
        overlay.fill(Qt::white);
        QPainter painter(&overlay);
        page.PaintOverlay(painter);
    };
    // Counts exact matches, so pixels blended at the edge of a line are left out. The limits below
    // are accordingly low.
    const auto count = [&](QRgb colour) {
        int n = 0;
        for (int y = 0; y < overlay.height(); ++y)
            for (int x = 0; x < overlay.width(); ++x)
                if (overlay.pixel(x, y) == colour) ++n;
        return n;
    };
    paint();
    TestShots::Save(overlay, QStringLiteral("fittings_node_overlay.png"));
    EXPECT_GT(count(qRgb(0, 0x80, 0)), 40);
    EXPECT_GT(count(qRgb(0xFF, 0, 0)), 4);
    page.SetShown(false);
    paint();
    EXPECT_EQ(count(qRgb(0, 0x80, 0)), 0);
    // Shown again, because the presses below act on the corner markers.
    page.SetShown(true);

    // A press and its release on the corner along X: the X reverse flips once (the base corner
    // lies under the release then).
    D3DVECTOR corners[4];
    ASSERT_TRUE(page.FrameMatFurnitureFacial1->MarkerCorners(corners));
    float sx = 0, sy = 0;
    App().ProjectToScreen(corners[1], sx, sy);
    // The flip is checked against the value held before the press, so the test does not depend on
    // how the handle starts out.
    const bool reversed = handle->FReverseX;
    // Projection gives fractions of a pixel while the mouse works in whole ones, hence the
    // rounding. A true result means that the page took the press.
    EXPECT_TRUE(page.MouseDown(0, 0, int(std::lround(sx)), int(std::lround(sy))));
    EXPECT_FALSE(page.MouseUp(0, int(std::lround(sx)), int(std::lround(sy))));
    EXPECT_NE(handle->FReverseX, reversed);
    // After the release the page no longer holds the mouse, so a plain move is not its own.
    EXPECT_FALSE(page.MouseMove(0, int(std::lround(sx)), int(std::lround(sy))));
    // Away from the corners a press is not the page's.
    const D3DVECTOR middle{(corners[0].x + corners[3].x) / 2, (corners[0].y + corners[3].y) / 2, (corners[0].z + corners[3].z) / 2};
    App().ProjectToScreen(middle, sx, sy);
    // The middle between corners 0 and 3 lies away from the markers.
    EXPECT_FALSE(page.MouseDown(0, 0, int(std::lround(sx)), int(std::lround(sy))));
}

// Two sides 0.72 high and 0.6 deep with a bottom between them, grouped, their joints found.
TEST_F(FittingsWindow, TheJointsPagesChooserPutsADowelOnAJointThatUndoesAndSurvivesSaveAndOpen)
{
    AddFittingRow(*Db, QStringLiteral("Шкант"), 0, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
    TInfoJoint *onLeft = BottomOnLeft();
    ASSERT_NE(onLeft, nullptr);
    Look();

    // The chooser lives on the node panel's joints page, whose tab the panel keeps hidden.
    TFrameJoints *page = form->NodeMaterials()->FrameJoints1;
    Fittings::TFrameMatFurniturePatterns *chooser = page->FrameMatFurniturePatterns1;
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(form->NodeMaterials()->Pages->isTabVisible(form->NodeMaterials()->Pages->indexOf(page)));
    // The joint is handed over directly, as the page's tab cannot be reached by a click.
    chooser->SetJoint(onLeft);
    chooser->FrameMatFurnitureBuckle1->cbMoveDimX->setCurrentIndex(0);
    // 100 entered here arrives as an offset of 0.1 in the fitting, a thousandth of the number
    // typed.
    chooser->FrameMatFurnitureBuckle1->feMoveX->setValue(100);
    chooser->sbAddFurniture->click();
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание фурнитуры"));
    std::vector<TMasterFurniture *> placed;
    TMasterFurniture::CollectOnJoint(onLeft, placed);
    // The count is asserted before front() is used on the list.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front()->FName, QStringLiteral("Шкант"));
    EXPECT_DOUBLE_EQ(placed.front()->FOffsetX, 0.1);
    const D3DVECTOR at = Centre(placed.front()->FNode->GetEngineNode());
    // The bottom fills y from 0 to 0.016, so the tolerance accepts a centre from -0.004 to 0.036,
    // at or near that board.
    EXPECT_NEAR(at.y, 0.016f, 0.02);
    const QString folder = qEnvironmentVariable("NK3D_FITTINGS_PICTURES");
    if (!folder.isEmpty()) {
        page->resize(460, 240);
        // The page sits on a hidden tab, so its layout is brought up to date by hand before the
        // picture is taken.
        page->layout()->activate();
        page->grab().save(folder + QStringLiteral("/5-chooser.png"));
    }
    Picture(QStringLiteral("6-dowel-on-joint.png"));

    // Ctrl+Z takes it away, the redo command brings it back.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    form->DrawPanel()->setFocus();
    QApplication::sendEvent(form->DrawPanel(), &undo);
    QApplication::processEvents();
    // The undo must remove the fitting altogether, so the list of all masters is checked and not
    // just the attached ones.
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_EQ(UndoRedo::GetRedoName(), QStringLiteral("Создание фурнитуры"));
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_EQ(TMasterFurniture::Masters().size(), 1u);
    // Read from the list again: the pointer in placed dates from before the undo.
    EXPECT_DOUBLE_EQ(TMasterFurniture::Masters().front()->FOffsetX, 0.1);

    // Saved and opened again it stands on the bottom's joint at the same place.
    const QString file = dir.filePath(QStringLiteral("dowel.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TMasterFurniture::Masters().size(), 1u) << messages.join(QLatin1Char('|')).toStdString();
    TMasterFurniture *back = TMasterFurniture::Masters().front();
    EXPECT_EQ(back->FName, QStringLiteral("Шкант"));
    EXPECT_DOUBLE_EQ(back->FOffsetX, 0.1);
    const D3DVECTOR again = Centre(back->FNode->GetEngineNode());
    // Compared with the position measured before the undo and the save, so the dowel has to
    // survive both.
    EXPECT_NEAR(again.x, at.x, 0.002);
    EXPECT_NEAR(again.y, at.y, 0.002);
    EXPECT_NEAR(again.z, at.z, 0.002);
    Look();
    Picture(QStringLiteral("7-dowel-reopened.png"));
}

}

// Googletest registers its tests during static initialisation, before main runs, so those defined
// below this line run too.
int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

namespace test_fittings_window {

// A render stands the fastening fittings hidden (kinds 5, 9, 17, 49) and leaves the facial ones
// alone; its end gives every fitting back what it wanted before.
TEST_F(FittingsWindow, ARenderHidesTheFasteningFittingsOnlyWhileItRuns)
{
    // The last argument of the four rows, 0 to 3, yields kinds 5, 9, 17 and 49 in that order.
    AddFittingRow(*Db, QStringLiteral("Стяжка"), 0, 0, MakeBar());
    AddFittingRow(*Db, QStringLiteral("Уголок"), 0, 1, MakeBar());
    AddFittingRow(*Db, QStringLiteral("Навес"), 0, 2, MakeBar());
    AddFittingRow(*Db, QStringLiteral("Направляющая"), 0, 3, MakeBar());
    TInfoJoint *joint = BottomOnLeft();
    ASSERT_NE(joint, nullptr);
    CDataNode *door = AddDoor();
    TInfoFigure *face = FrontFigure(door);
    ASSERT_NE(face, nullptr);
    TInfoFurnitureTree *tree = InfoFurniture::FindInfoTree(&Tree());
    std::vector<TMasterFurniture *> fastening;
    // Same order as the rows above, as the kinds are compared by index further down.
    for (const char *name : {"Стяжка", "Уголок", "Навес", "Направляющая"})
        fastening.push_back(new TMasterFurniture(tree, Db->TableFurnitures->FindByName(QString::fromUtf8(name)), joint));
    auto *handle = new TMasterFurniture(tree, Db->TableFurnitures->FindByName(QStringLiteral("Ручка")), face);
    auto *hiddenHandle = new TMasterFurniture(tree, Db->TableFurnitures->FindByName(QStringLiteral("Ручка")), face);
    // One handle is hidden beforehand, to tell giving back the earlier state from simply showing
    // everything.
    hiddenHandle->SetVisible(false);
    const std::vector<int32_t> kinds{5, 9, 17, 49};
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(fastening[i]->FKind, kinds[i]);
    {
        // The guard acts for as long as it lives, so it needs a name and a block of its own; an
        // unnamed one would end with its statement.
        const TFasteningFittingsHidden hidden(&Tree());
        for (TMasterFurniture *m : fastening) EXPECT_FALSE(m->FVisible) << m->FName.toStdString();
        EXPECT_TRUE(handle->FVisible);
        // One for each fastening fitting. The handle hidden through SetVisible is not counted.
        EXPECT_EQ(TMasterFurniture::HideCount(), 4);
    }
    EXPECT_EQ(TMasterFurniture::HideCount(), 0);
    for (TMasterFurniture *m : fastening) EXPECT_TRUE(m->FVisible) << m->FName.toStdString();
    EXPECT_TRUE(handle->FVisible);
    // The handle hidden before the render must still be hidden after it.
    EXPECT_FALSE(hiddenHandle->FVisible);
}

}
