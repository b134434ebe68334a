// The cabinet operation state and the base-panel frame over a view of its own (the engine
// with a recording device: the frame paints through the view's projection into a picture).
#include "CupboardTestUtil.h"
#include "RecordingDevice.h"

#include "cupboard/CupboardBuilder.h"
#include "cupboard/OpsCupboard.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_cupboard_frames {

TEST(CupboardOperations, EnterAndLeaveGoBackThroughTheHistory)
{
    // An object of its own, apart from the shared CupboardOperations() that the frames use.
    TCupboardOperations ops;
    ops.SetOperation(3);
    ops.SetOperation(3); // the same again: nothing
    EXPECT_EQ(ops.History().size(), 1u);
    // The history is now 3, 5. Leaving drops the 5 and returns to 3; leaving again empties it and
    // gives 0, the code for no operation.
    ops.SetOperation(5);
    ops.SetOperation(TCupboardOperations::Leave);
    EXPECT_EQ(ops.GetOperation(), 3);
    ops.SetOperation(TCupboardOperations::Leave);
    EXPECT_EQ(ops.GetOperation(), 0);
    EXPECT_TRUE(ops.History().empty());
    ops.SetOperation(TCupboardOperations::Leave); // nothing left to leave
    EXPECT_EQ(ops.GetOperation(), 0);
    // 51 codes: the oldest goes.
    for (int16_t code = 1; code <= 51; ++code) ops.SetOperation(code);
    // The history holds 50 codes at most, so adding the 51st pushes out code 1 and leaves 2 in
    // front. The current operation is still the last one set.
    ASSERT_EQ(ops.History().size(), 50u);
    EXPECT_EQ(ops.History().front(), 2);
    EXPECT_EQ(ops.GetOperation(), 51);
}

// Two separate views, each with its own device, camera, scene and tree, so a test can move a frame
// from one tree to another. The part belongs to the first tree and has no cabinet or board; its
// box comes from its offset and size alone.
class FrameBasePanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The frames are widgets, so a full QApplication has to exist before the first one is
        // made.
        EnsureTestApplication<QApplication>("test_cupboard_frames");
    }
    void SetUp() override
    {
        // The operation state is shared by the whole process; a pick left on by an earlier test
        // would show in the frames here.
        CupboardOperations().Reset();
        // Comes before CreateInfoTree, and is matched by DisableInfoTrees once the scenes are
        // gone.
        InfoFurniture::EnableInfoTrees();
        for (View &v : views) {
            v.App = std::make_unique<CMyD3DApp>();
            v.App->SetDevice(&v.Device);
            v.Camera = std::make_unique<CCamera>(v.App.get());
            const RECT rect{0, 0, 200, 200};
            ASSERT_EQ(v.App->Create(&rect, 1), S_OK);
            v.App->SetViewCamera(0, v.Camera.get());
            v.App->SelectView(0);
            // The eye looks straight along z at x 0.41, close to the middle of the part's two
            // faces at 0.4 and 0.418, so both fall within the picture.
            v.Camera->SetViewAndProjection(0, {0.41f, 0.5f, -0.6f}, {0.41f, 0.5f, 0}, {0, 1, 0}, 0.1f, 100);
            v.Scene = std::make_unique<CFurnitureTree>(v.App.get());
            v.Tree = InfoFurniture::CreateInfoTree(v.Scene.get());
            ASSERT_NE(v.Tree, nullptr);
            v.Defaults.emplace(*v.Scene);
        }
        // A base panel without a board: x 0.4 .. 0.418.
        part = std::make_unique<TTestPart>(nullptr, &sizes, views[0].Tree);
        // Three offsets, then three sizes. Along y the part runs from 0.2 to 0.8, so the height of
        // 0.5 that ColourAt samples crosses its upright edges away from the corners.
        const double box[6] = {0.4, 0.2, 0, 0.018, 0.6, 0.3};
        for (int i = 0; i < 3; ++i) {
            part->FOffset.Axis(i)->SetAbsValue(box[i]);
            part->FSize.Axis(i)->SetAbsValue(box[3 + i]);
        }
        frame = std::make_unique<TFrameBasePanel>();
    }
    void TearDown() override
    {
        // The frame goes first because its destructor takes its outline handler out of the view's
        // App, which must still be alive. After that each scene and camera goes before the App it
        // was built on.
        frame.reset();
        part.reset();
        for (View &v : views) {
            v.Scene.reset();
            v.Camera.reset();
            v.App.reset();
        }
        InfoFurniture::DisableInfoTrees();
        CupboardOperations().Reset();
    }
    // Paints on a white picture of the same 200 by 200 size as the view, so projected positions
    // are pixel positions and white means nothing was drawn there.
    QImage Paint(const std::function<void(QPainter &)> &paint)
    {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter);
        return image;
    }
    // The colour of the outline at the height of y 0.5 near x: the first of the colours
    // sought (lime, green, or another) found within a pixel, else white.
    static QColor ColourAt(const QImage &image, CMyD3DApp &app, float x,
                           std::vector<QColor> sought = {QColor(0, 255, 0), QColor(0, 128, 0)})
    {
        float px = 0, py = 0;
        ProjectToView(app, {x, 0.5f, 0}, px, py);
        // A colour is tried on all three pixels before the next one, so the order of the list
        // decides when two colours lie side by side. The one pixel of play to each side allows for
        // rounding of the projected line.
        for (const QColor &colour : sought)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixelColor(static_cast<int>(std::lround(px)) + dx, static_cast<int>(std::lround(py))) == colour)
                    return colour;
        return Qt::white;
    }
    // Each frame bound to a view adds one handler, so the count tells how many outlines that view
    // carries.
    int Handlers(int view) { return static_cast<int>(views[view].App->AfterCanvasHandlers.size()); }

    struct View {
        // Declared before App, so it is destroyed after the App that holds a pointer to it.
        RecordingDevice Device;
        std::unique_ptr<CMyD3DApp> App;
        std::unique_ptr<CCamera> Camera;
        std::unique_ptr<CFurnitureTree> Scene;
        // Not owned here: it is created for the scene and must not be used once the scene is gone.
        TInfoFurnitureTree *Tree = nullptr;
        std::optional<TTestCabinetDefaults> Defaults;
    } views[2];
    // The part keeps a link to these sizes, so they are declared before it and outlive it.
    TGDimension3D sizes;
    std::unique_ptr<TTestPart> part;
    std::unique_ptr<TFrameBasePanel> frame;
    int data = 0;
};

TEST_F(FrameBasePanel, DrawsTheBasingFaceOnTheChosenSide)
{
    frame->SetTree(views[0].Tree, &data);
    // Side is left as constructed, which puts the basing face at the near side, x 0.4.
    TBasePanel reference;
    reference.Panel = part.get();
    frame->SetBasePanel(reference);
    CMyD3DApp &app = *views[0].App;
    QImage near = Paint([&](QPainter &p) { frame->Draw(p); });
    // Lime marks the basing face and the darker green the opposite one; after the click the two
    // change places.
    EXPECT_EQ(ColourAt(near, app, 0.4f), QColor(0, 255, 0));
    EXPECT_EQ(ColourAt(near, app, 0.418f), QColor(0, 128, 0));
    // The side button down, by mouse: the face moves to the far side, and the host hears of it.
    int told = 0;
    // Counts only calls that pass this very frame, so a wrong sender would leave the count at 0.
    frame->FOnSideChange = [&](TFrameBasePanel *f) { told += f == frame.get(); };
    QTest::mouseClick(frame->sbIsSumSize, Qt::LeftButton);
    EXPECT_EQ(told, 1);
    QImage far = Paint([&](QPainter &p) { frame->Draw(p); });
    EXPECT_EQ(ColourAt(far, app, 0.4f), QColor(0, 128, 0));
    EXPECT_EQ(ColourAt(far, app, 0.418f), QColor(0, 255, 0));
    // Reading the reference back shows that the click changed the side but kept the panel, and
    // that the number is filled in from the part.
    TBasePanel back;
    frame->GetBasePanel(back);
    EXPECT_EQ(back.Panel, part.get());
    EXPECT_TRUE(back.Side);
    EXPECT_EQ(back.Number, part->FNumber);
}

TEST_F(FrameBasePanel, TheViewOutlineWaitsForTheCabinetPage)
{
    frame->SetTree(views[0].Tree, &data);
    TBasePanel reference;
    reference.Panel = part.get();
    frame->SetBasePanel(reference);
    ASSERT_EQ(Handlers(0), 1);
    CMyD3DApp &app = *views[0].App;
    // Runs the handlers registered with the view, as opposed to calling the frame's Draw, so the
    // conditions for showing the outline are tested too.
    const auto paintView = [&](QPainter &p) {
        for (auto &h : app.AfterCanvasHandlers) h.Paint(p);
    };
    bool page = false;
    // Asked anew at each painting: flipping the local flag is enough to bring the outline up. Both
    // this and FShowBox must be true.
    frame->IsPageActive = [&] { return page; };
    frame->FShowBox = true;
    EXPECT_EQ(ColourAt(Paint(paintView), app, 0.4f), QColor(Qt::white)); // another page
    page = true;
    EXPECT_EQ(ColourAt(Paint(paintView), app, 0.4f), QColor(0, 255, 0));
    frame->FShowBox = false;
    EXPECT_EQ(ColourAt(Paint(paintView), app, 0.4f), QColor(Qt::white));
}

TEST_F(FrameBasePanel, TheOutlineLeavesAViewWithItsFrame)
{
    frame->SetTree(views[0].Tree, &data);
    auto other = std::make_unique<TFrameBasePanel>();
    other->SetTree(views[0].Tree, &data);
    EXPECT_EQ(Handlers(0), 2);
    // Bound to another tree: only this frame's outline moves over.
    frame->SetTree(views[1].Tree, &data);
    // Binding to a new tree has to remove the old handler before or as it adds the new one;
    // otherwise view 0 would still count 2.
    EXPECT_EQ(Handlers(0), 1);
    EXPECT_EQ(Handlers(1), 1);
    frame->SetTree(views[1].Tree, &data); // the same tree: nothing more
    EXPECT_EQ(Handlers(1), 1);
    // Destroying a frame removes its handler. One left behind would call into a deleted frame at
    // the next painting.
    frame.reset();
    EXPECT_EQ(Handlers(1), 0);
    other.reset();
    EXPECT_EQ(Handlers(0), 0);
}

// A cabinet's part outlined over the view: its box where the board stands.
TEST_F(FrameBasePanel, DrawBoxOutlinesTheBoardOfAPart)
{
    // The undo stack and the panel analysis are set up before the cabinet is built and taken down
    // only after it is deleted.
    UndoRedo::CreateUndoStack(10);
    InfoAnalysis::ConnectPanelAnalysis(*views[0].Tree);
    TTestCatalogue catalogue;
    catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
    // Plain parts of zero size stand in for the interior, so no inner board can add lines to the
    // picture.
    catalogue.Services.Interior.emplace().MakePart = [](TCupboard *c, int) {
        auto *p = new TTestPart(c, &c->FSizes, c->FTree);
        for (int i = 0; i < 3; ++i) p->FSize.Axis(i)->SetAbsValue(0);
        return p;
    };
    catalogue.Install(views[0].Scene.get());
    TCupboard *c = TCupboardBuilder(views[0].Tree).Build([](TCupboard *c) {
        c->FSizes.X.SetValue(0.6);
        c->FSizes.Y.SetValue(1.0);
        c->FSizes.Z.SetValue(0.4);
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
    });
    CMyD3DApp &app = *views[0].App;
    const QColor red(255, 0, 0);
    const QImage image = Paint([&](QPainter &p) { TDependPanel::DrawBox(p, c->FPanels[TCupboard::SideRight], red); });
    // The right side is 0.016 thick in a cabinet 0.6 wide, so its faces are at 0.6 - 0.016 = 0.584
    // and at 0.6. The point at 0.5 lies inside the cabinet, clear of the board.
    EXPECT_EQ(ColourAt(image, app, 0.584f, {red}), red);
    EXPECT_EQ(ColourAt(image, app, 0.6f, {red}), red);
    EXPECT_EQ(ColourAt(image, app, 0.5f, {red}), QColor(Qt::white));
    // An absent part draws nothing.
    c->FPanels[TCupboard::SideRight]->SetPresent(false);
    const QImage none = Paint([&](QPainter &p) { TDependPanel::DrawBox(p, c->FPanels[TCupboard::SideRight], red); });
    EXPECT_EQ(ColourAt(none, app, 0.6f, {red}), QColor(Qt::white));
    TCupboard::DeleteCupboard(c, true);
    // Takes the analysis off the tree again before the undo stack goes.
    views[0].Tree->Parts.Analysis = nullptr;
    UndoRedo::DestroyUndoStack();
}

TEST_F(FrameBasePanel, SelectButtonEntersAndLeavesThePick)
{
    TFrameBasePanel second;
    QTest::mouseClick(frame->sbSelect, Qt::LeftButton);
    EXPECT_TRUE(frame->IsSelecting());
    EXPECT_EQ(CupboardOperations().GetOperation(), TCupboardOperations::SelectBasePanel);
    // The second button follows the shared operation only when it syncs; the click on the first
    // frame does not reach it by itself.
    second.SyncSelectButton();
    EXPECT_TRUE(second.IsSelecting());
    // Another frame ends the pick: this one's button comes up when it syncs.
    QTest::mouseClick(second.sbSelect, Qt::LeftButton);
    // The second button was already down after its sync, so this click releases it and leaves the
    // operation, although the other frame had started it.
    EXPECT_EQ(CupboardOperations().GetOperation(), 0);
    frame->SyncSelectButton();
    EXPECT_FALSE(frame->IsSelecting());
}

}
