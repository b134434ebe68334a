// The cabinet page over cabinets made in code (a test window: the node panel never offers it):
// the corner front from its sides, the composition's delete question, the part selection, the
// cabinet going.
#include "CupboardFixture.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/ui/FrameMatCupboardVerticals.h"
#include "nodeframes/CornerSides.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace test_cabinet_page {

using NodeFrames::TCornerParts;

TEST(CornerSides, TheFrontRunsFromTheSidesWithWhatThePartsAdd)
{
    TCornerParts bare;
    bare.X = 1.0f;
    bare.Z = 1.0f;
    struct Case {
        const char *what;
        TCornerParts parts;
        float left, right;
        float dx, dz;
    };
    TCornerParts overlay = bare;
    overlay.CoverPresent = true;
    overlay.CoverInset = false;
    overlay.CoverFront = 0.01f;
    overlay.CoverBack = 0.02f;
    overlay.CoverRight = 0.03f;
    overlay.CoverLeft = 0.04f;
    TCornerParts backs = bare;
    backs.BackInset = false;
    backs.BackDepth = 0.016f;
    backs.SecondBackInset = false;
    backs.SecondBackWidth = 0.018f;
    TCornerParts legs = bare;
    legs.RightDepth = 0.5f;
    legs.LeftWidth = 0.016f;
    legs.BottomPresent = legs.BottomOnLegs = true;
    const Case cases[] = {
        {"bare", bare, 0.6f, 0.6f, 0.4f, 0.4f},
        {"overlay cover", overlay, 0.6f, 0.6f, 0.33f, 0.37f},
        {"overlay backs", backs, 0.6f, 0.6f, 0.382f, 0.384f},
        {"bottom on legs", legs, 0.3f, 0.3f, 0.684f, 0.2f},
        // A side longer than the cabinet allows stops at its depth, less the other side.
        {"too long", legs, 0.495f, 0.3f, 0.684f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = NodeFrames::CornerRun(c.parts, c.left, c.right);
        ASSERT_TRUE(run);
        EXPECT_NEAR(run->dx, c.dx, 1e-6);
        EXPECT_NEAR(run->dz, c.dz, 1e-6);
    }
    // Both sides already longer than asked: nothing changes.
    TCornerParts deep = bare;
    deep.RightWidth = 0.3f;
    deep.LeftDepth = 0.3f;
    EXPECT_FALSE(NodeFrames::CornerRun(deep, 0.299f, 0.2f));
    EXPECT_TRUE(NodeFrames::CornerRun(deep, 0.2999f, 0.2f));

    // The edited side keeps its run: 0.4 at 45° is 0.5657 either way; at π/8 they differ.
    EXPECT_NEAR(NodeFrames::CornerFrontWidth({0.4f, 0.4f}, std::numbers::pi / 4, false), 0.565685, 1e-6);
    EXPECT_NEAR(NodeFrames::CornerFrontWidth({0.4f, 0.1f}, std::numbers::pi / 8, true), 0.4 / std::cos(std::numbers::pi / 8), 1e-6);
    EXPECT_NEAR(NodeFrames::CornerFrontWidth({0.4f, 0.1f}, std::numbers::pi / 8, false), 0.1 / std::sin(std::numbers::pi / 8), 1e-6);
}

class CabinetPage : public CupboardFixture {
protected:
    std::vector<Events::TLink> cabinetLinks;
    void SetUp() override
    {
        CupboardFixture::SetUp();
        cabinetLinks = TCupboard::ConnectCupboards(scene.get());
        Keep(TCupboard::JoinInfoTree(*tree));
        page = std::make_unique<TFrameMatCupboard>();
        page->AskYesNo = [this](const QString &text) {
            asked << text;
            return answer;
        };
        page->resize(400, 700);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        CupboardFixture::TearDown();
    }
    TCupboard *Build()
    {
        return TCupboardBuilder(tree).Build([](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Z.SetValue(0.56);
        });
    }
    std::unique_ptr<TFrameMatCupboard> page;
    QStringList asked;
    bool answer = false;
};

TEST_F(CabinetPage, NoNodeMakesThePageApply)
{
    TCupboard *c = Build();
    for (TInfoFurnitureNode *n : {c->GetNode(), c->FPanels[TCupboard::Cover]->GetNode(), static_cast<TInfoFurnitureNode *>(nullptr)})
        EXPECT_FALSE(page->SetNode(n));
    EXPECT_FALSE(page->pcPages->tabBar()->isVisible());
    EXPECT_EQ(page->pcPages->currentWidget(), page->TabSheet2);
}

TEST_F(CabinetPage, ThePartPagesHoldTheirFramesInTheFormsOrderTheFillersLast)
{
    QStackedWidget *pages = page->Pages;
    const QWidget *expected[] = {page->TabLegs,     page->TabFronts,  page->TabSection,   page->TabSlatFront, page->TabSlatBack,
                                 page->TabSideBar,  page->TabSocle,   page->TabBack,      page->TabBottom,    page->TabSideRight,
                                 page->TabSideLeft, page->TabCover,   page->TabCupboard,  page->TabVerticals};
    ASSERT_EQ(pages->count(), int(std::size(expected)));
    for (int i = 0; i < pages->count(); ++i) EXPECT_EQ(pages->widget(i), expected[i]) << i;
    EXPECT_EQ(pages->currentWidget(), page->TabSection);
    // "Шкаф" is an empty page; the verticals page shows the corner fillers' frame.
    EXPECT_TRUE(page->TabCupboard->findChildren<QWidget *>().isEmpty());
    TFrameMatCupboardVerticals *fillers = page->FrameMatCupboardVerticals1;
    ASSERT_NE(fillers, nullptr);
    EXPECT_EQ(fillers->parentWidget(), page->TabVerticals);
    pages->setCurrentWidget(page->TabVerticals);
    EXPECT_TRUE(fillers->isVisible());
    EXPECT_TRUE(fillers->cbIsLeft->isVisible());
    EXPECT_EQ(fillers->cbIsLeft->text(), QStringLiteral("Левая"));
    EXPECT_EQ(fillers->cbIsRight->text(), QStringLiteral("Правая"));
    EXPECT_TRUE(fillers->feSizeRight->isVisible());
}

TEST_F(CabinetPage, DeletingALineOfTheCompositionIsAskedFirst)
{
    // Without a cabinet, or hidden: not the page's request.
    EXPECT_FALSE(page->QueryDelete(scene.get()));
    page->SetCupboard(Build());
    page->hide();
    EXPECT_FALSE(page->QueryDelete(scene.get()));
    page->show();
    // The section page is current as built: its frame answers, asking nothing; so does the fronts
    // page's frame without a front.
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    page->Pages->setCurrentWidget(page->TabFronts);
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    page->Pages->setCurrentWidget(page->TabCover);
    // No line chosen, or an unticked one: dealt with, nothing asked.
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_TRUE(asked.isEmpty());
    auto *cover = new QListWidgetItem(QStringLiteral("Крышка"), page->clbPanels);
    cover->setCheckState(Qt::Unchecked);
    page->clbPanels->setCurrentItem(cover);
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_TRUE(asked.isEmpty());
    cover->setCheckState(Qt::Checked);
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить элемент: Крышка?")});
    EXPECT_EQ(cover->checkState(), Qt::Checked);
    answer = true;
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_EQ(cover->checkState(), Qt::Unchecked);
}

TEST_F(CabinetPage, APartOrElseTheCabinetIsSelected)
{
    TCupboard *c = Build();
    page->SelectPart(c->FPanels[TCupboard::Cover]);  // no cabinet shown: nothing
    EXPECT_FALSE(c->FPanels[TCupboard::Cover]->GetNode()->GetSelectedFlag());
    page->SetCupboard(c);
    page->SetTree(tree);
    page->SelectPart(c->FPanels[TCupboard::Cover]);
    EXPECT_TRUE(c->FPanels[TCupboard::Cover]->GetNode()->GetSelectedFlag());
    QTest::mouseClick(page->Label6, Qt::LeftButton);
    EXPECT_FALSE(c->FPanels[TCupboard::Cover]->GetNode()->GetSelectedFlag());
    EXPECT_TRUE(c->GetNode()->GetSelectedFlag());
}

TEST_F(CabinetPage, TheSidesSetTheCornerFrontKeptWithinItsBounds)
{
    TCupboard *c = Build();
    c->FAngle = 1.0;
    c->FSizeAngle = 0.4;
    // Without a cabinet shown, Enter changes nothing.
    page->feLeftSize->WriteValue(550);
    page->feRightSize->WriteValue(100);
    QTest::keyClick(page->feLeftSize, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(c->FAngle, 1.0);
    page->SetCupboard(c);
    // Another key does nothing; Enter does what leaving does.
    QTest::keyClick(page->feLeftSize, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(c->FAngle, 1.0);
    QTest::keyClick(page->feLeftSize, Qt::Key_Return);
    // A front nearly along the width: the angle stops at π/8.
    EXPECT_NEAR(c->FAngle, std::numbers::pi / 8, 1e-12);
    EXPECT_GE(c->FSizeAngle, 0.05);
    // A narrow run both ways: the width is raised to 0.05.
    page->feRightSize->WriteValue(799);
    page->feLeftSize->WriteValue(559);
    QTest::keyClick(page->feRightSize, Qt::Key_Return);
    EXPECT_GE(c->FAngle, std::numbers::pi / 8);
    EXPECT_LE(c->FAngle, 7 * std::numbers::pi / 8);
    EXPECT_GE(c->FSizeAngle, 0.05);
    // The handler by name: only Enter applies.
    c->FAngle = 1.0;
    page->feRightSize->WriteValue(100);
    page->feLeftSize->WriteValue(550);
    page->feLeftSizeKeyPress(page->feLeftSize, Qt::Key_A);
    EXPECT_DOUBLE_EQ(c->FAngle, 1.0);
    page->feLeftSizeKeyPress(page->feLeftSize, Qt::Key_Enter);
    EXPECT_NEAR(c->FAngle, std::numbers::pi / 8, 1e-12);

    // The cabinet going empties the page; another one going changes nothing.
    TCupboard *other = Build();
    TCupboard::DeleteCupboard(other, true);
    EXPECT_EQ(page->Cupboard(), c);
    TCupboard::DeleteCupboard(c, true);
    EXPECT_EQ(page->Cupboard(), nullptr);
}

}

#include "controls/ui/MessageBox.h"
#include "cupboard/CupboardStore.h"
#include "cupboard/CupboardsInfo.h"
#include "framework/Serialization/InfoMemory.h"
#include "nodeframes/ui/PartWatch.h"

#include <QTemporaryDir>

namespace test_cabinet_page {

// The page reads the defaults of new cabinets when it is made; a damaged record is told of once
// and the page is made all the same, with the defaults it had.
TEST_F(CabinetPage, ReadsTheCabinetDefaultsWhenMadeAndADamagedRecordIsToldOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Data/Cupboards.info"));
    QStringList told;
    const TMessageHook old = SetMessageHook([&told](QMessageBox::Icon, const QString &, const QString &text) {
        told << text;
        return int(QMessageBox::Ok);
    });
    // The record as written at the last exit.
    defaults.Sizes.X = 0.9;
    CupboardFile::TransferCupboardSettings(
        file, "SETTINGS",
        [this](InfoFurniture::TMemoryCursor *c, int m, uint32_t o) {
            return uint32_t(defaults.Serialize(c, m, o, StandardInterior()));
        },
        InfoFurniture::MEMORY_WRITE);
    QByteArray settings;
    ASSERT_TRUE(CupboardFile::ReadCupboardRecord(file, "SETTINGS", settings));
    defaults.Sizes.X = 0.5;
    auto read = std::make_unique<TFrameMatCupboard>(nullptr, file);
    read->SetTree(tree);
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.9);
    EXPECT_TRUE(told.isEmpty());

    CupboardFile::WriteCupboardRecord(file, "SETTINGS", settings.chopped(4));
    defaults.Sizes.X = 0.61;
    auto damaged = std::make_unique<TFrameMatCupboard>(nullptr, file);
    damaged->SetTree(tree);
    EXPECT_EQ(told, QStringList{QStringLiteral("Неверный файл настроек. Файл удален.")});
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.61);
    // The damaged record is gone: the next reader says nothing.
    auto after = std::make_unique<TFrameMatCupboard>(nullptr, file);
    after->SetTree(tree);
    EXPECT_EQ(told.size(), 1);
    SetMessageHook(old);
}

// The page is in the parts' and the cabinets' lists once while it lives.
// The cabinet shown going leaves the page and its section page without it; another going
// changes nothing.
TEST_F(CabinetPage, TheCabinetShownIsForgottenWhenItGoes)
{
    TCupboard *shown = Build(), *other = Build();
    page->SetCupboard(shown);
    TFrameMatCupboardSection *section = page->FrameMatCupboardSection1;
    ASSERT_EQ(section->Cupboard(), shown);
    TCupboard::DeleteCupboard(other, true);
    EXPECT_EQ(page->Cupboard(), shown);
    EXPECT_EQ(section->Cupboard(), shown);
    TCupboard::DeleteCupboard(shown, true);
    EXPECT_EQ(page->Cupboard(), nullptr);
    EXPECT_EQ(section->Cupboard(), nullptr);
    EXPECT_EQ(section->Section(), nullptr);
}

TEST_F(CabinetPage, IsListedOnceWithThePartsAndTheCabinetsWhileItLives)
{
    const void *owner = page.get();
    EXPECT_EQ(PartWatch::PartEntries(owner), 1);
    EXPECT_EQ(PartWatch::CupboardEntries(owner), 1);
    // A cabinet's change reaches the list without harm.
    TCupboard *c = Build();
    TCupboard::DeleteCupboard(c, true);
    page.reset();
    EXPECT_EQ(PartWatch::PartEntries(owner), 0);
    EXPECT_EQ(PartWatch::CupboardEntries(owner), 0);
}

}
