// Selecting and placing in the real main window as a designer meets them: a product dropped
// from the objects catalogue leaves the views selecting again; a product placed in the top view
// takes the wall binds the view's buttons give; the transform page follows undo and redo.
#include "SelectingFixture.h"

#include "DisplayTestMain.h"
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "walls/WallList.h"
#include "walls/ui/RoomsMode.h"

#include "framework/UndoRedo/UndoRedo.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>

#include <cmath>

namespace {

TEST_F(Selecting, AfterAProductIsDroppedAClickSelectsItAgain)
{
    OpenCatalogueFolder(QStringLiteral("Кухня - нижние модули"));
    Drop(QStringLiteral("Стол-тумба 600"), drive.View()->geometry().center());
    ASSERT_EQ(drive.TopCount(), 1);
    CFurnitureNode *unit = Tree()->GetFirst();
    EXPECT_FALSE(Selected(unit)) << "placing ends with nothing selected";

    // The click on the unit picks it; a click on nothing leaves nothing selected; Esc in the
    // views changes neither.
    ClickAt(OnScreen(unit));
    EXPECT_TRUE(Selected(unit));
    ClickAt(AwayFrom(unit));
    EXPECT_FALSE(Selected(unit));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form->DrawPanel(), &esc);
    QApplication::processEvents();
    ClickAt(OnScreen(unit));
    EXPECT_TRUE(Selected(unit));
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    EXPECT_TRUE(drive.Command("BtnObjects")->isChecked());
}

// Esc drops the product that follows the cursor, also when the catalogue's list, where it was
// pressed, has the keys; the next click selects, and the history is as before the product.
TEST_F(Selecting, EscDropsTheProductBeingPlacedWhereverTheFocusIs)
{
    OpenCatalogueFolder(QStringLiteral("Кухня - нижние модули"));
    Drop(QStringLiteral("Стол-тумба 600"), drive.View()->geometry().center());
    CFurnitureNode *placed = Tree()->GetFirst();
    ASSERT_TRUE(drive.PressProduct(QStringLiteral("Стол-тумба 400")));
    const QPoint away = AwayFrom(placed);
    drive.ViewMouse(QEvent::MouseMove, away, Qt::NoButton, Qt::NoButton);
    drive.ViewMouse(QEvent::MouseMove, away + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(drive.TopCount(), 2);
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_PLACE);
    QTest::keyClick(drive.List(), Qt::Key_Escape);
    EXPECT_EQ(drive.TopCount(), 1);
    EXPECT_NE(GetMouseMode(), MOUSE_MODE_PLACE);
    ClickAt(OnScreen(placed));
    EXPECT_TRUE(Selected(placed));
    EXPECT_EQ(drive.TopCount(), 1);

    // The step given up leaves the history as it was: nothing to redo, the placed unit's
    // insertion the one to undo.
    EXPECT_FALSE(UndoRedo::CanRedo());
    form->UndoMenuClick();
    EXPECT_EQ(drive.TopCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    form->RedoMenuClick();
    EXPECT_EQ(drive.TopCount(), 1);
}

// Over the top view the bind buttons turn to "Привязка к объектам": the product keeps its turn
// by the wall. With "Выравнивание к стенам" pressed there it turns its back to the wall it is
// dropped against, as it does in a perspective view.
TEST_F(Selecting, InTheTopViewTheWallBindsAlignAProductOnceTheirButtonIsDown)
{
    CWallList &walls = form->Rooms()->List();
    const FPOINT corners[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    for (int i = 0; i < 4; ++i) walls.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    walls.RebuildAll();
    form->ApplyLayout(1);
    QApplication::processEvents();
    drive.Command("btnViewTop")->trigger();
    drive.Command("BtnAlignAll")->trigger();
    QApplication::processEvents();
    OpenCatalogueFolder(QStringLiteral("Кухня - нижние модули"));
    EXPECT_TRUE(drive.Command("BindLinesBtn")->isChecked());
    for (const bool planes : {false, true}) {
        SCOPED_TRACE(planes);
        // Dropped 0.3 m from the wall at x = 4, its inner face at 3.76.
        ASSERT_TRUE(drive.PressProduct(QStringLiteral("Стол-тумба 600")));
        const QPoint at = OnScreenIn(0, nullptr, {3.6f, 0, 1.5f});
        drive.ViewMouse(QEvent::MouseMove, at - QPoint(4, 4), Qt::NoButton, Qt::NoButton);
        drive.ViewMouse(QEvent::MouseMove, at - QPoint(2, 2), Qt::NoButton, Qt::NoButton);
        if (planes) drive.Command("BindPlanesBtn")->trigger();
        drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        drive.Click(at);
        CFurnitureNode *unit = nullptr;
        for (CFurnitureNode *n = Tree()->GetFirst(); n; n = n->GetNext())
            if (n->GetAbout()->m_Product.article == QStringLiteral("НМ600")) unit = n;
        ASSERT_TRUE(unit);
        D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
        unit->GetAbout()->AddCarriedBox(lo, hi);
        EXPECT_NEAR(std::fabs(unit->GetAbout()->m_vAngles.y), planes ? M_PI / 2 : 0, 1e-4);
        if (planes) {
            EXPECT_NEAR(hi.x, 3.76, 1e-3) << "its back against the wall's inner face";
        }
        form->UndoMenuClick();
    }
}

// "Трансформация" shows the selected object's sizes; after an undo or a redo of a size typed
// there it shows them as they are, and an undo that takes the object away closes it.
TEST_F(Selecting, TheTransformPageFollowsUndoAndRedo)
{
    OpenCatalogueFolder(QStringLiteral("Кухня - нижние модули"));
    Drop(QStringLiteral("Стол-тумба 600"), drive.View()->geometry().center());
    CFurnitureNode *unit = Tree()->GetFirst();
    ClickAt(OnScreen(unit));
    ASSERT_TRUE(Selected(unit));
    ASSERT_TRUE(drive.Command("transformBtn")->isEnabled());
    drive.Command("transformBtn")->trigger();
    auto *page = form->findChild<TToolPages *>();
    ASSERT_TRUE(page->IsToolTabActive(QStringLiteral("tcInfoScaling")));
    TFloatEdit *width = form->findChild<TFrameInfoScaling *>()->SizeEdit(0);
    EXPECT_EQ(width->text(), QStringLiteral("600"));
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("800"));
    QTest::keyClick(width, Qt::Key_Return);
    const auto wide = [unit] { return unit->GetAbout()->m_vMax.x - unit->GetAbout()->m_vMin.x; };
    ASSERT_NEAR(wide(), 0.8, 1e-4);

    drive.Command("mmaUndo")->trigger();
    EXPECT_NEAR(wide(), 0.6, 1e-4);
    EXPECT_EQ(width->text(), QStringLiteral("600"));
    drive.Command("mmaRedo")->trigger();
    EXPECT_NEAR(wide(), 0.8, 1e-4);
    EXPECT_EQ(width->text(), QStringLiteral("800"));

    // Back past the insertion: the page of an object that is gone closes, and a size typed into
    // it changes nothing.
    drive.Command("mmaUndo")->trigger();
    drive.Command("mmaUndo")->trigger();
    ASSERT_EQ(drive.TopCount(), 0);
    EXPECT_FALSE(page->IsToolTabActive(QStringLiteral("tcInfoScaling")));
    form->findChild<TFrameInfoScaling *>()->ApplySize(0, 700);
    EXPECT_EQ(drive.TopCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
