// The draft window's smaller commands in a shown window: "Выравнивание", the snap menu over the
// draft dimensions' switches, the copies of the pane menu, the zoom frame, the exploded view
// with its tools off and its panels numbered, and a model handed in before the first showing.
#include "DraftWindowFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/ui/FrameMechanic.h"
#include "engine/MouseModes.h"
#include "scene/ModelParts.h"
#include "scene/NodeGeometry.h"

#include <QAction>
#include <QMenu>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace test_draft_window_commands {

using namespace DraftWindowFixture;

// Looks through the menu's own actions only, without going down into submenus, and returns null
// when no object name matches, so callers assert the pointers before using them.
QAction *ActionOf(QMenu *menu, const char *name)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

TEST(DraftCommands, AlignmentGivesTheLayoutsPanesOneScale)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    TTwoBoxes &scene = shown.Scene;
    ASSERT_EQ(w.Listing().FListedCount, 2);
    w.ChooseEntry(EntryOf(w, scene.Wide));
    w.SetLayoutType(4);
    w.SetCurrentView(0);
    // Panes 0 and 1 are set to 0.5 and 0.05, a gap of 0.45, and the assertion below wants more
    // than 0.1 left of it. Without that gap the panes could agree before the button is pressed and
    // the test would prove nothing.
    w.SetDrawingScale(0.5);
    w.SetCurrentView(1);
    w.SetDrawingScale(0.05);
    ASSERT_GT(std::abs(w.DrawingScale(0) - w.DrawingScale(1)), 0.1);
    w.findChild<QToolButton *>(QStringLiteral("btnAlignPanes"))->click();
    const double m = w.DrawingScale(0);
    EXPECT_GT(m, 0);
    // Panes 1 to 3 are compared with pane 0 as a ratio, so the tolerance is one part in a thousand
    // whatever scale the alignment settles on. No particular scale is expected, only a positive
    // one.
    for (int v = 1; v < 4; ++v) EXPECT_NEAR(w.DrawingScale(v) / m, 1, 1e-3) << v;
    // The drawing fits its panes: the box is drawn in each quarter.
    QApplication::processEvents();
    EXPECT_GT(DarkPixels(w.GrabSheet()), 40);
    // A picture is written only when NK3D_SHOTS names a folder. It is for looking at by eye, and
    // no expectation depends on it.
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) GrabWithViews(&w).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-aligned.png"));
}

TEST(DraftCommands, TheSnapMenuShowsAndSwitchesTheDraftDimensionsSnaps)
{
    QTemporaryDir dir;
    TDraftState state;
    // Declared after the state and the folder, so it is destroyed before them. The window works on
    // this same state object, which therefore has to outlive it.
    TDraftWindowDlg w(state, dir.path());
    ASSERT_TRUE(w.SnapMenu);
    Dimensions::TSizeBaze &base = state.Baze();
    // 22 is 2 + 4 + 16, so bit 64 starts clear. That is why the segment action must show unchecked
    // below and why triggering it must give 22 + 64 = 86.
    base.SnapFlags = 22;
    QAction *point = ActionOf(w.SnapMenu, "mnuSnapObjectPoint"), *segment = ActionOf(w.SnapMenu, "mnuSnapSegmentPoints"), *none = ActionOf(w.SnapMenu, "mnuSnapNone"),
            *all = ActionOf(w.SnapMenu, "mnuSnapAll"), *holes = ActionOf(w.SnapMenu, "mnuSnapFittingHoles");
    ASSERT_TRUE(point && segment && none && all && holes);
    // For an action this is its visible property, not whether it is on the screen, so it can be
    // checked while the menu is closed.
    EXPECT_FALSE(holes->isVisible());
    // The menu is never popped up here, so the signal is emitted by hand. The flags were written
    // straight into the base, and the check marks are read only after this signal has let the menu
    // catch up with them.
    emit w.SnapMenu->aboutToShow();
    EXPECT_TRUE(point->isChecked());
    EXPECT_FALSE(segment->isChecked());
    segment->trigger();
    EXPECT_EQ(base.SnapFlags, 22 | 64);
    // Every snap forbidden: the others are shown as they are but cannot be switched.
    none->trigger();
    emit w.SnapMenu->aboutToShow();
    EXPECT_TRUE(none->isChecked());
    EXPECT_TRUE(segment->isChecked());
    EXPECT_FALSE(segment->isEnabled());
    EXPECT_TRUE(none->isEnabled());
    // "Проставить все привязки" leaves the forbidding switch and the fittings' holes alone.
    all->trigger();
    // The sum leaves out 1024, which was never set and which this command must not add. Bit 1 is
    // expected because the forbidding switch was turned on above and has to survive.
    EXPECT_EQ(base.SnapFlags, 1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256 | 512 | 2048);
}

TEST(DraftCommands, TheActivePanesMenusTheZoomFrameAndTheRenderButtons)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    TTwoBoxes &scene = shown.Scene;
    TDraftState &state = shown.State;
    ASSERT_EQ(w.Listing().FListedCount, 2);
    w.ChooseEntry(EntryOf(w, scene.Tall));
    w.SetCurrentView(0);
    // The actions are picked by position below, so the sizes are asserted first. Adding or
    // reordering menu entries means changing these indexes too.
    ASSERT_EQ(w.ActiveViewMenu->actions().size(), 7);
    ASSERT_EQ(w.ActiveModeMenu->actions().size(), 3);
    w.ActiveViewMenu->actions()[0]->trigger(); // "Сверху"
    EXPECT_EQ(state.FDocuments[size_t(state.FCurrentDocument)].FViewKind[0], ViewTop);
    w.ActiveModeMenu->actions()[0]->trigger(); // "Каркас"
    EXPECT_EQ(w.App()->GetViewRenderMode(0), 5);
    // Button positions are not mode numbers: button 0 stands for mode 5 and button 1 gives mode 3.
    // The menu has to move the buttons as well as the pane's mode.
    EXPECT_TRUE(w.RenderButtons[0]->isChecked());
    EXPECT_FALSE(w.RenderButtons[2]->isChecked());
    w.RenderButtons[1]->click();
    EXPECT_EQ(w.App()->GetViewRenderMode(0), 3);

    // "Показать область": a frame dragged over the middle of the pane zooms into it.
    const double before = w.DrawingScale(0);
    w.findChild<QToolButton *>(QStringLiteral("BtnZoomArea"))->click();
    auto *host = w.findChild<C3DViewHost *>(QStringLiteral("DrawPanel"));
    const RECT r = w.App()->Views[0].Rect;
    // The press and the release lie 40 pixels either side of the pane's centre, which makes a
    // frame of 80 by 80 pixels.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    emit host->ViewMousePress(cx - 40, cy - 40, 0, SS_LEFT);
    emit host->ViewMouseMove(cx + 40, cy + 40, SS_LEFT);
    QApplication::processEvents();
    // Taken between the move and the release, while the frame is still being dragged. After the
    // release the pane is already zoomed, so this picture could not be had later.
    const QImage framed = w.GrabSheet();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) framed.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-frame.png"));
    emit host->ViewMouseRelease(cx + 40, cy + 40, 0, 0);
    EXPECT_GT(w.DrawingScale(0), before * 2);
    EXPECT_GT(DarkPixels(framed), 20);
    // "Отмена" puts the camera tools up.
    w.findChild<QToolButton *>(QStringLiteral("CanselOp"))->click();
    EXPECT_FALSE(w.findChild<QToolButton *>(QStringLiteral("BtnZoomArea"))->isChecked());
}

TEST(DraftCommands, TheExplodedViewTurnsTheDimensionToolsOffAndSpreadsItsParts)
{
    QTemporaryDir dir;
    CFurnitureTree tree;
    // A group of two parts side by side, and a lone box.
    CDataNode *a = AddBox(tree, {0.5f, 0.5f, 0.5f});
    CDataNode *b = AddBox(tree, {0.5f, 0.5f, 0.5f});
    b->GetAbout()->m_vPosition = {0.5f, 0, 0};
    b->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
    tree.Select(a);
    tree.Select(b);
    // Group() takes no arguments and works on the selection, so both parts must be selected just
    // before it.
    CRootNode *group = tree.Group();
    ASSERT_TRUE(group);
    group->GetAbout()->m_Product.name = QStringLiteral("Шкаф");
    tree.DeselectAll();
    tree.ApplyAllMatrices();
    TDraftState state;
    TDraftWindowDlg w(state, dir.path());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(&tree));
    // The group is listed twice under the same node, once whole and once exploded, and only the
    // Exploded flag tells the entries apart. An index still at -1 means the entry was not found,
    // and the assertions stop the test before it is used.
    int exploded = -1, whole = -1;
    for (size_t i = 0; i < w.Listing().Entries.size(); ++i) {
        const FurnNode &e = w.Listing().Entries[i];
        if (e.Node == group) (e.Exploded ? exploded : whole) = int(i);
    }
    ASSERT_GE(exploded, 0);
    ASSERT_GE(whole, 0);
    QAction *overall = w.findChild<QAction *>(QStringLiteral("AutoSize"));
    ASSERT_TRUE(overall);
    // The whole entry comes first: it gives the width to compare with and shows the tools enabled,
    // so their going off later is down to the exploded entry.
    w.ChooseEntry(whole);
    D3DVECTOR max, min;
    // The maximum corner is passed before the minimum one. Swapping them would turn the widths
    // negative.
    GetTreeBounds(w.DraftTree(), max, min);
    const float closed = max.x - min.x;
    EXPECT_TRUE(w.FrameMechanic1->Button(QStringLiteral("AddLinRazmer"))->isEnabled());
    EXPECT_TRUE(overall->isEnabled());
    w.ChooseEntry(exploded);
    EXPECT_EQ(w.ExplodedEntry(), 1);
    EXPECT_FALSE(w.FrameMechanic1->Button(QStringLiteral("AddLinRazmer"))->isEnabled());
    EXPECT_FALSE(w.FrameMechanic1->Button(QStringLiteral("AddNote"))->isEnabled());
    EXPECT_FALSE(overall->isEnabled());
    EXPECT_FALSE(w.findChild<QToolButton *>(QStringLiteral("AutoSizeButton"))->isEnabled());
    GetTreeBounds(w.DraftTree(), max, min);
    EXPECT_GT(max.x - min.x, closed + 0.1f) << "the parts are drawn apart";
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) GrabWithViews(&w).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-exploded.png"));
    // Going back to an ordinary entry must enable the tools again, so the exploded view may not
    // leave them off for good.
    w.ChooseEntry(0);
    EXPECT_TRUE(w.FrameMechanic1->Button(QStringLiteral("AddLinRazmer"))->isEnabled());
    EXPECT_TRUE(overall->isEnabled());
}

TEST(DraftCommands, AModelHandedInBeforeTheFirstShowingIsListedThen)
{
    QTemporaryDir dir;
    TDraftState state;
    TDraftWindowDlg w(state, dir.path());
    w.LoadModel(MakeBoxObject(1, 0, 0, 0), QStringLiteral("Комод"));
    // Until the window is shown there is no model tree, although the model has already been handed
    // over. The showing is what builds it.
    EXPECT_FALSE(w.ModelTree());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.ModelTree());
    ASSERT_TRUE(w.ModelTree()->GetFirst());
    EXPECT_EQ(w.ModelTree()->GetFirst()->GetAbout()->m_Product.name, QStringLiteral("Комод"));
    // Key 0 for the top node, then its parts from 1: a single part is its own first part.
    EXPECT_EQ(w.ModelTree()->GetFirst()->GetKey(), 1);
    ASSERT_EQ(w.Listing().FListedCount, 1);
    EXPECT_EQ(w.ObjectsTreeView->topLevelItem(0)->child(0)->text(0), QStringLiteral("Комод"));
    // A new project lets the handed-in model go with the rest of the drafts.
    state.Clear();
    // Clear() is called on the state, not on the window, yet both the tree and the list must be
    // emptied.
    EXPECT_FALSE(w.ModelTree());
    EXPECT_EQ(w.ObjectsTreeView->topLevelItemCount(), 0);
}

}

namespace test_draft_window_commands {

TEST(DraftCommands, TypedScalesWaitForEnterAndTheAssemblyKeepsAPart)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    TTwoBoxes &scene = shown.Scene;
    TDraftState &state = shown.State;
    ASSERT_EQ(w.Listing().FListedCount, 2);
    w.ChooseEntry(EntryOf(w, scene.Tall));
    w.SetCurrentView(0);
    w.SetDrawingScale(0.1);
    // "5" typed after the "10" of 1 : 10: nothing moves until Enter, then 1 : 105.
    w.Mtb2->setFocus();
    w.Mtb2->setCursorPosition(w.Mtb2->text().size());
    // Both halves of the keystroke are sent, so a handler on either one that applied the scale
    // early would fail the check below.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(w.Mtb2, &key);
    }
    EXPECT_EQ(w.Mtb2->text(), QStringLiteral("105"));
    EXPECT_NEAR(w.DrawingScale(0), 0.1, 1e-3);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.Mtb2, &enter);
    // 1 / 105 is about 0.0095, far enough from the earlier 0.1 for the tolerance of 0.0001 to tell
    // them apart.
    EXPECT_NEAR(w.DrawingScale(0), 1 / 105.0, 1e-4);

    // "отображать/не отображать все детали в сборке" up: the first part stays in the assembly.
    ASSERT_GT(state.FDocuments.size(), 2u);
    w.IsAllInclude->setChecked(true);
    // setChecked() does not emit clicked(), so the signal is emitted by hand and its argument
    // carries the wanted state.
    emit w.IsAllInclude->clicked(false);
    EXPECT_EQ(state.FDocuments[1].FIsInclude, 1);
    for (size_t i = 2; i < state.FDocuments.size(); ++i) EXPECT_EQ(state.FDocuments[i].FIsInclude, 0) << i;
    emit w.IsAllInclude->clicked(true);
    for (size_t i = 1; i < state.FDocuments.size(); ++i) EXPECT_EQ(state.FDocuments[i].FIsInclude, 1) << i;
}

}

namespace test_draft_window_commands {

TEST(DraftCommands, TheChainsFittingsAreDrawnWithTheObjectWhileAsked)
{
    TShownTwoBoxes shown;
    TDraftWindowDlg &w = shown.W;
    // The wide box stands for a fitting on the tall one's chain.
    std::vector<CFurnitureNode *> asked;
    // The hook records each node it is asked about, which lets the test see when it is called as
    // well as with what. It holds references to locals of this test.
    w.FittingNodesOf = [&](CFurnitureNode *node) {
        asked.push_back(node);
        return std::vector<CFurnitureNode *>{shown.Scene.Wide};
    };
    w.ChooseEntry(EntryOf(w, shown.Scene.Tall));
    EXPECT_EQ(w.DraftTree()->Count(), 1);
    EXPECT_TRUE(asked.empty());
    // The click alone must rebuild the draft tree, without choosing the entry again: one node
    // becomes two, and the second click brings it back to one.
    w.btnIsFurniture->click();
    EXPECT_EQ(w.DraftTree()->Count(), 2);
    ASSERT_FALSE(asked.empty());
    // Only the last request is compared, so the hook may be called more than once for a rebuild.
    EXPECT_EQ(asked.back(), shown.Scene.Tall);
    w.btnIsFurniture->click();
    EXPECT_EQ(w.DraftTree()->Count(), 1);
}

}
