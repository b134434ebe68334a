// The objects' animation in the real main window: the mode button, and the play of every
// animated object from where it stands to its finish and back, groups playing their children.
#include "PricingWindowTest.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoRegistry.h"
#include "mainwindow/ui/MainToolBar.h"
#include "TestShots.h"

#include <QElapsedTimer>
#include <QToolButton>

using namespace pricing_window_test;

namespace {

D3DVECTOR AnimationWindowPosition(CFurnitureNode *node) { return node->GetAbout()->m_vPosition; }

}

TEST_F(PricingWindow, AnimationModeAndThePlayOfEveryObjectThereAndBack)
{
    QAction *mode = Command("AnimationSB");
    QAction *all = Command("AnimationAllSB");
    ASSERT_TRUE(mode && all);
    EXPECT_EQ(mode->toolTip(), QStringLiteral("Анимация объектов"));
    EXPECT_TRUE(all->toolTip().isEmpty());
    // The mode: the objects mode is left, the button stays down however often it is pressed.
    Command("BtnObjects")->setChecked(true);
    form->BtnObjectsClick();
    for (int i = 0; i < 2; ++i) {
        QToolButton *button = form->findChild<QToolButton *>(QStringLiteral("AnimationSB"));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(mode->isChecked());
        EXPECT_FALSE(Command("BtnObjects")->isChecked());
        EXPECT_EQ(GetMouseMode(), int(MOUSE_MODE_OPEN_CLOSE));
    }

    CFurnitureTree *tree = form->FurnitureTree();
    const auto object = [&](const QString &article, D3DVECTOR at) {
        CFurnitureNode *n = Add(article, QStringLiteral("Ящик"), 10, 0, 400);
        n->GetAbout()->m_vMin = {-0.2f, 0, -0.2f};
        n->GetAbout()->m_vMax = {0.2f, 0.4f, 0.2f};
        tree->SetNodeMatrix(n, TranslationMatrix(at));
        return n;
    };
    // Moves 1 m along x in 4 frames, stored where it stood at (0, 0, 0); now it stands at (2, 0, 0).
    CFurnitureNode *slide = object(QStringLiteral("A"), {2, 0, 0});
    slide->GetAbout()->AnimStart = IdentityMatrix();
    slide->GetAbout()->AnimFinish = TranslationMatrix({1, 0, 0});
    slide->GetAbout()->AnimFrames = 4;
    // One frame: straight to its finish and straight back.
    CFurnitureNode *jump = object(QStringLiteral("B"), {0, 0, 3});
    jump->GetAbout()->AnimFinish = TranslationMatrix({0, 0.5f, 0});
    jump->GetAbout()->AnimFrames = 1;
    // 350 degrees about y: it turns the short way, -10 degrees.
    CFurnitureNode *turn = object(QStringLiteral("C"), {-2, 0, 0});
    D3DMATRIX turned;
    SetRotateYMatrix(turned, 6.109f);
    turn->GetAbout()->AnimFinish = turned;
    turn->GetAbout()->AnimFrames = 4;
    // A group without an animation of its own plays its child's.
    CFurnitureNode *inner = object(QStringLiteral("D"), {0, 0, -3});
    CFurnitureNode *partner = object(QStringLiteral("E"), {1, 0, -3});
    inner->GetAbout()->AnimFinish = TranslationMatrix({0, 0, -1});
    inner->GetAbout()->AnimFrames = 3;
    tree->DeselectAll();
    tree->Select(inner);
    tree->Select(partner);
    CRootNode *group = tree->Group();
    tree->DeselectAll();
    ASSERT_TRUE(group);
    for (int i = 0; i < tree->Count(); ++i)
        if (!tree->GetNodeAt(i)->GetInfoNode()) InfoFurniture::AnalyseInfoNode(tree, tree->GetNodeAt(i)->GetKey());
    ASSERT_TRUE(inner->GetInfoNode());

    // Frame by frame, as the play runs them: the slide is halfway after frame 2.
    for (int i = 0; i < tree->Count(); ++i) form->AnimateObjectStep(tree->GetNodeAt(i)->GetInfoNode(), 1);
    for (int i = 0; i < tree->Count(); ++i) form->AnimateObjectStep(tree->GetNodeAt(i)->GetInfoNode(), 2);
    EXPECT_NEAR(AnimationWindowPosition(slide).x, 2.5f, 1e-4f);
    // The turn at its half: -5 degrees, not +175.
    EXPECT_NEAR(turn->GetAbout()->m_vAngles.y, -5.0f * 3.14159265f / 180.0f, 2e-3f);
    EXPECT_EQ(turn->GetAbout()->AnimAtFinish, 0);
    // The frames that remain, then no more movement.
    bool moved = true;
    int frames = 2;
    while (moved) {
        moved = false;
        ++frames;
        for (int i = 0; i < tree->Count(); ++i) moved = form->AnimateObjectStep(tree->GetNodeAt(i)->GetInfoNode(), frames) || moved;
    }
    EXPECT_EQ(frames, 5);  // one frame after the longest (4) arrived
    EXPECT_NEAR(AnimationWindowPosition(slide).x, 3.0f, 1e-4f);
    EXPECT_EQ(slide->GetAbout()->AnimAtFinish, 1);
    EXPECT_NEAR(AnimationWindowPosition(jump).y, 0.5f, 1e-4f);
    EXPECT_NEAR(inner->GetAbout()->m_mWorld._43, -4.0f, 1e-4f);
    EXPECT_NEAR(partner->GetAbout()->m_mWorld._43, -3.0f, 1e-4f);
    EXPECT_NEAR(turn->GetAbout()->m_vAngles.y, -10.0f * 3.14159265f / 180.0f, 2e-3f);

    // The button plays them all back to where they stood, in one go.
    mode->setChecked(true);
    all->trigger();
    EXPECT_FALSE(mode->isChecked());
    EXPECT_NEAR(AnimationWindowPosition(slide).x, 2.0f, 1e-5f);
    EXPECT_EQ(slide->GetAbout()->AnimAtFinish, 0);
    EXPECT_NEAR(AnimationWindowPosition(jump).y, 0.0f, 1e-5f);
    EXPECT_NEAR(inner->GetAbout()->m_mWorld._43, -3.0f, 1e-4f);
    EXPECT_NEAR(turn->GetAbout()->m_vAngles.y, 0.0f, 1e-5f);
    // Moved somewhere else, the next play starts from there.
    tree->SetNodeMatrix(slide, TranslationMatrix({5, 0, 0}));
    QElapsedTimer clock;
    clock.start();
    all->trigger();
    EXPECT_NEAR(AnimationWindowPosition(slide).x, 6.0f, 1e-4f);
    // Four frames with their 20 ms pauses.
    EXPECT_GE(clock.elapsed(), 80);
    form->D3DApp()->RenderNow();
    TestShots::Save(form->grab().toImage(), QStringLiteral("pricing_animation.png"));
}
