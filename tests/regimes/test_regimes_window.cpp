// The regime commands in the real main window: the menu driven by the mouse, the products
// brought into the regime, the regime saved with the project and found again on opening.
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "engine/MyD3DApp.h"
#include "files3ds/Writer3DS.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <functional>
#include <gtest/gtest.h>

namespace {
class RegimesWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        ASSERT_TRUE(QFile::copy(QStringLiteral(MW_FIXTURES "/two_boxes.prj"), dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("models")));
        Save3DS(*MakeBoxObject(1, 0, 0, 0), dir.filePath(QStringLiteral("models/box.3ds")));
        QFile damaged(dir.filePath(QStringLiteral("models/damaged.3ds")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x4d\x4d\xff\xff\x00\x00", 6));
        damaged.close();
        OpenWindow(QSize(1000, 700));
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    uint32_t MainRegime() { return Regime::GetRegime(form->D3DApp())->GetRegime(); }

    static void Click(QWidget *w, QPoint p)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    static bool WaitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Opens "Режим" on the menu bar with the mouse and clicks the command in it.
    void ChooseFromMenu(const char *command)
    {
        QMenuBar *bar = form->menuBar();
        QMenu *menu = form->findChild<QMenu *>(QStringLiteral("mmRegime"));
        ASSERT_NE(menu, nullptr);
        Click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        QAction *action = Command(command);
        ASSERT_NE(action, nullptr);
        Click(menu, menu->actionGeometry(action).center());
        ASSERT_TRUE(WaitFor([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    std::vector<int32_t> ProductRegimes()
    {
        std::vector<int32_t> out;
        CFurnitureTree *tree = form->FurnitureTree();
        for (int i = 0; i < tree->Count(); ++i)
            if (TInfoFurnitureNode *node = GetInfoNode(tree->GetNodeAt(i))) out.push_back(node->GetRegime());
        return out;
    }
};
}

TEST_F(RegimesWindow, PlannerCommandsSwitchTheMainViewAndTheProjectKeepsIt)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_EQ(form->FurnitureTree()->Count(), 2);
    messages.clear(); // the fixture's missing and damaged models
    // An old project has no regime: the main view is in regime 0.
    EXPECT_EQ(MainRegime(), 0u);

    ChooseFromMenu("mmaPlaner2D");
    EXPECT_EQ(MainRegime(), 1u);
    EXPECT_TRUE(Command("mmaPlaner2D")->isChecked());
    EXPECT_FALSE(Command("mmaPlaner3D")->isChecked());
    EXPECT_FALSE(Regime::IsFeatureEnabled(form->D3DApp(), Regime::FeatureRender));
    const std::vector<int32_t> products = ProductRegimes();
    EXPECT_EQ(products, std::vector<int32_t>(products.size(), 1));
    form->grab().save(dir.filePath(QStringLiteral("planner2d.png")));
    if (qEnvironmentVariableIsSet("NK3D_SCREENSHOTS")) form->grab().save(QStringLiteral("/tmp/regimes-planner2d.png"));

    const QString saved = dir.filePath(QStringLiteral("planned.3di"));
    ASSERT_TRUE(form->SaveProjectFile(saved));

    ChooseFromMenu("mmaPlaner3D");
    EXPECT_EQ(MainRegime(), 2u);
    EXPECT_TRUE(Command("mmaPlaner3D")->isChecked());
    EXPECT_TRUE(Regime::IsFeatureEnabled(form->D3DApp(), Regime::FeatureRender));

    ASSERT_TRUE(form->OpenProject(saved));
    EXPECT_EQ(MainRegime(), 1u);
    EXPECT_TRUE(Command("mmaPlaner2D")->isChecked());
    const std::vector<int32_t> reopened = ProductRegimes();
    EXPECT_EQ(reopened, std::vector<int32_t>(reopened.size(), 1));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
