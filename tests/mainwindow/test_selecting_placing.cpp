// Selecting and placing in the real main window as a designer meets them: a product dropped
// from the objects catalogue leaves the views selecting again.
#include "SelectingFixture.h"

#include "DisplayTestMain.h"
#include "engine/Camera.h"

#include <QAction>
#include <QKeyEvent>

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

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
