// The node panel's segments and animation pages in test windows: the figures listed by object
// and number with the chosen one drawn, and the animation's placements, playback and settings.
#include "BoardMeshes.h"
#include "NodeShapes.h"
#include "PanelFixture.h"

#include "editing/MotionPath.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "nodeframes/ui/FrameMatAnimation.h"
#include "nodeframes/ui/FrameMatFigures.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "controls/ui/FloatEdit.h"
#include "scene/FurnitureAbout.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test_motion_pages {

bool SameMatrix(const D3DMATRIX &a, const D3DMATRIX &b)
{
    const float *p = &a._11, *q = &b._11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(p[i] - q[i]) > 1e-4f) return false;
    return true;
}

D3DMATRIX TurnedY(float degrees, const D3DVECTOR &at)
{
    const float r = degrees * 3.14159265f / 180.0f;
    D3DMATRIX m = IdentityMatrix();
    m._11 = std::cos(r);
    m._13 = -std::sin(r);
    m._31 = std::sin(r);
    m._33 = std::cos(r);
    m._41 = at.x;
    m._42 = at.y;
    m._43 = at.z;
    return m;
}

class MotionPages : public PanelFixture {
protected:
    CDataNode *Shelf(float x = 0) { return Board(Extrude(RectCap(0.6f, 0.4f), T, false, x), QStringLiteral("shelf")); }
};

TEST_F(MotionPages, SegmentsListEachFigureByItsObjectAndNumber)
{
    TFrameMatFigures page;
    page.SetActive(true);
    EXPECT_FALSE(page.SetNode(nullptr));
    CDataNode *a = Shelf(), *b = Shelf(2);
    Info(b)->SetName(QStringLiteral("other"));
    CRootNode *both = Group({a, b});
    std::vector<TInfoFigure *> own[2];
    Info(a)->CollectFigures(own[0], 0, false);
    Info(b)->CollectFigures(own[1], 0, false);
    ASSERT_GE(own[0].size(), 2u);
    ASSERT_TRUE(page.SetNode(Info(both)));
    ASSERT_EQ(std::size_t(page.sgSegments->rowCount()), own[0].size() + own[1].size());
    // Every row names its object and counts within it from 1.
    for (int row = 0; row < page.sgSegments->rowCount(); ++row) {
        TInfoFigure *f = page.Figures()[std::size_t(row)];
        const int k = f->Node() == Info(a) ? 0 : 1;
        const auto at = std::find(own[k].begin(), own[k].end(), f);
        ASSERT_NE(at, own[k].end()) << row;
        EXPECT_EQ(page.sgSegments->item(row, 0)->text(), k == 0 ? QStringLiteral("shelf") : QStringLiteral("other")) << row;
        EXPECT_EQ(page.sgSegments->item(row, 1)->text(), QString::number(at - own[k].begin() + 1)) << row;
    }
    // A chosen row shows its figure's joint flag and draws the views once; the flag is set on
    // the figure.
    const int before = engine.Renders;
    page.sgSegments->setCurrentCell(1, 0);
    EXPECT_EQ(engine.Renders, before + 1);
    EXPECT_TRUE(page.cbIsGenericJoint->isEnabled());
    const bool was = page.Figures()[1]->IsGenerateJoint();
    EXPECT_EQ(page.cbIsGenericJoint->isChecked(), was);
    page.cbIsGenericJoint->click();
    EXPECT_EQ(page.Figures()[1]->IsGenerateJoint(), !was);
    // The settings page is not offered.
    EXPECT_FALSE(page.pcPages->isTabVisible(0));
    // Hidden, the page has the views drawn again without the outline; hidden twice, nothing.
    const int shown = engine.Renders;
    page.SetActive(false);
    EXPECT_EQ(engine.Renders, shown + 1);
    page.SetActive(false);
    EXPECT_EQ(engine.Renders, shown + 1);
    // A hidden page takes the node without listing it.
    EXPECT_TRUE(page.SetNode(Info(a)));
    EXPECT_TRUE(page.Figures().empty());
}

class AnimationPage : public MotionPages {
protected:
    void SetUp() override
    {
        MotionPages::SetUp();
        leaf = Shelf();
        node = Info(leaf);
        page = std::make_unique<TFrameMatAnimation>();
        page->SetActive(true);
    }
    void TearDown() override
    {
        page.reset();
        MotionPages::TearDown();
    }
    void Play()
    {
        page->btnTest->click();
        QElapsedTimer clock;
        clock.start();
        while (page->IsPlaying() && clock.elapsed() < 5000) QTest::qWait(5);
        ASSERT_FALSE(page->IsPlaying());
    }
    CFurnitureAbout *About() { return leaf->GetAbout(); }
    CDataNode *leaf = nullptr;
    TInfoFurnitureNode *node = nullptr;
    std::unique_ptr<TFrameMatAnimation> page;
};

TEST_F(AnimationPage, AnObjectWithoutSettingsStartsAndFinishesWhereItStands)
{
    node->SetMatrix(TranslationMatrix({0.5f, 0, 0}));
    ASSERT_TRUE(page->SetNode(node));
    EXPECT_EQ(page->edAnimationStep->Value(), 0.0);
    EXPECT_TRUE(page->rbStart->isChecked());
    EXPECT_TRUE(SameMatrix(page->FStart, node->GetMatrix()));
    EXPECT_TRUE(SameMatrix(page->FFinish, node->GetMatrix()));
    // Playing no frames does nothing.
    const int before = engine.Renders;
    page->btnTest->click();
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_EQ(engine.Renders, before);
    EXPECT_FALSE(page->SetNode(nullptr));
}

TEST_F(AnimationPage, PlayingRendersEachFrameEndsAtTheFarPlacementAndFlipsThePosition)
{
    ASSERT_TRUE(page->SetNode(node));
    // The user moves the object for the finish; going back to the start keeps that finish.
    page->rbFinish->click();
    const D3DMATRIX finish = TranslationMatrix({1, 0.5f, 0});
    node->SetMatrix(finish);
    page->rbStart->click();
    EXPECT_TRUE(SameMatrix(page->FFinish, finish));
    EXPECT_TRUE(SameMatrix(node->GetMatrix(), page->FStart));
    page->edAnimationStep->WriteValue(5);
    const int before = engine.Renders;
    Play();
    EXPECT_EQ(engine.Renders - before, 5);
    EXPECT_TRUE(SameMatrix(node->GetMatrix(), finish));
    EXPECT_TRUE(page->rbFinish->isChecked());
    // From the finish it plays back to the start.
    Play();
    EXPECT_TRUE(SameMatrix(node->GetMatrix(), page->FStart));
    EXPECT_TRUE(page->rbStart->isChecked());
}

TEST_F(AnimationPage, ResetKeepsTheSavedSettingsUntilTheyAreSavedAgain)
{
    ASSERT_TRUE(page->SetNode(node));
    page->rbFinish->click();
    const D3DMATRIX finish = TranslationMatrix({0, 0, 0.7f});
    node->SetMatrix(finish);
    page->edAnimationStep->WriteValue(4);
    page->btnSave->click();
    EXPECT_EQ(About()->AnimFrames, 4);
    EXPECT_TRUE(SameMatrix(About()->AnimFinish, finish));
    EXPECT_TRUE(SameMatrix(About()->AnimStart, IdentityMatrix()));
    page->btnClear->click();
    EXPECT_EQ(page->edAnimationStep->Value(), 0.0);
    EXPECT_TRUE(SameMatrix(node->GetMatrix(), IdentityMatrix()));
    EXPECT_EQ(About()->AnimFrames, 4);
    EXPECT_TRUE(SameMatrix(About()->AnimFinish, finish));
    // Taken again where it stands now, the stored motion starts from there.
    const D3DMATRIX moved = TranslationMatrix({2, 0, 0});
    node->SetMatrix(moved);
    page->SetNode(nullptr);
    ASSERT_TRUE(page->SetNode(node));
    EXPECT_EQ(page->edAnimationStep->Value(), 4.0);
    EXPECT_TRUE(SameMatrix(page->FStart, moved));
    EXPECT_TRUE(SameMatrix(page->FFinish, TranslationMatrix({2, 0, 0.7f})));
}

TEST(MotionPath, ATurnTakesTheShortWayRound)
{
    const float d = 3.14159265f / 180.0f;
    const struct {
        float from, to, turn;
    } cases[] = {{170, -170, 20}, {-170, 170, -20}, {10, 80, 70}, {0, 0, 0}};
    for (const auto &c : cases) {
        const D3DVECTOR to = MotionPath::ShortestTurn({0, c.from * d, 0}, {0, c.to * d, 0});
        EXPECT_NEAR((to.y - c.from * d) / d, c.turn, 1e-3) << c.from << " to " << c.to;
        EXPECT_NEAR(to.x, 0, 1e-6);
    }
}

// The whole turn per axis: only a difference beyond a half turn (as a float) takes one.
TEST(MotionPath, TheSnapSignsTakeAWholeTurnBeyondAHalfTurnOnly)
{
    const float pi = 3.1415927f, above = std::nextafter(pi, 4.0f);
    const struct {
        float x, y, z;
        D3DVECTOR signs;
    } cases[] = {
        {pi, -pi, 0, {0, 0, 0}},
        {above, -above, 1, {-6.2831855f, 6.2831855f, 0}},
        {7, -7, -3, {-6.2831855f, 6.2831855f, 0}},
    };
    for (const auto &c : cases) {
        const D3DVECTOR s = MotionPath::SnapDirectionSigns(c.x, c.y, c.z);
        EXPECT_EQ(s.x, c.signs.x) << c.x;
        EXPECT_EQ(s.y, c.signs.y) << c.y;
        EXPECT_EQ(s.z, c.signs.z) << c.z;
    }
}

TEST_F(AnimationPage, A170To170DegreeTurnPlaysTwentyDegrees)
{
    const D3DVECTOR at{0.3f, 0, 0};
    node->SetMatrix(TurnedY(170, at));
    ASSERT_TRUE(page->SetNode(node));
    page->rbFinish->click();
    node->SetMatrix(TurnedY(-170, at));
    page->edAnimationStep->WriteValue(2);
    page->rbStart->click();
    // The middle frame stands half-way the short way: at 180 degrees.
    page->btnTest->click();
    QElapsedTimer clock;
    clock.start();
    bool middle = false;
    while (page->IsPlaying() && clock.elapsed() < 5000) {
        QTest::qWait(1);
        const D3DMATRIX m = node->GetMatrix();
        if (!SameMatrix(m, TurnedY(-170, at)) && !SameMatrix(m, TurnedY(170, at)) && !middle) {
            middle = true;
            // The turn only: the object turns about its own centre, which moves the translation.
            D3DMATRIX turn = m;
            turn._41 = turn._42 = turn._43 = 0;
            EXPECT_TRUE(SameMatrix(turn, TurnedY(180, {0, 0, 0})));
        }
    }
    EXPECT_TRUE(middle);
    EXPECT_TRUE(SameMatrix(node->GetMatrix(), TurnedY(-170, at)));
}

}

namespace test_motion_pages {

// "Сохранить в каталог" offers the object to the current catalogue product only while the
// scene holds one named object; walls and the program's own objects do not count.
TEST_F(AnimationPage, SavingToTheCatalogueAsksForTheProductOnlyWithOneNamedObject)
{
    ASSERT_TRUE(page->SetNode(node));
    int asked = 0;
    page->CurrentProduct = [&]() -> Objects::TDBRowObjectProduct * {
        ++asked;
        return nullptr;
    };
    const struct {
        const char *Added;
        int Asked;
    } steps[] = {{nullptr, 1}, {"\nwall", 1}, {"\rlabel", 1}, {"", 1}, {"second shelf", 0}};
    for (const auto &s : steps) {
        if (s.Added) Shelf(1)->GetAbout()->m_Product.name = QString::fromUtf8(s.Added);
        asked = 0;
        page->btnSaveObjectCatalog->click();
        EXPECT_EQ(asked, s.Asked) << (s.Added ? s.Added : "the shelf alone");
    }
}

}
