// The facial fitting frame over real handles on a cabinet side.
#include "FittingsFixture.h"

#include "fittings/ui/FacialFittingFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QToolButton>

namespace test_facial_frame {

class FacialFrame : public FittingsFixture {
protected:
    std::vector<TMasterFurniture *> Handles(int n)
    {
        BuildCabinet();
        auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
        std::vector<TInfoPlane *> faces;
        Info(Left)->CollectPlanes(faces, 0x1, true);
        std::vector<TMasterFurniture *> out;
        for (int i = 0; i < n; ++i) out.push_back(new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get()));
        return out;
    }
    Fittings::TFrameMatFurnitureFacial Frame;
};

TEST_F(FacialFrame, OffsetsReadAndShowInMillimetresOrPercent)
{
    struct TRead {
        double Value;
        int Unit;
        double Offset;
    } reads[] = {{25, 0, 0.025}, {25, 1, -0.25}, {100, 0, 0.1}};
    for (const TRead &r : reads) {
        Frame.cbMoveDimX->setCurrentIndex(r.Unit);
        Frame.cbMoveDimX->activated(r.Unit);
        Frame.feMoveX->setValue(r.Value);
        EXPECT_DOUBLE_EQ(Frame.GetOffsetX(), r.Offset) << r.Value;
    }
    TMasterFurniture *m = Handles(1).front();
    struct TShow {
        double Offset;
        double Shown;
        int Unit;
    } shows[] = {{0.0126, 13, 0}, {0.0625, 62, 0}, {-0.3, 30, 1}, {0, 0, 1}};
    for (const TShow &s : shows) {
        m->FOffsetX = s.Offset;
        m->FOffsetY = s.Offset;
        Frame.SetFitting(Info(Left), m);
        EXPECT_DOUBLE_EQ(Frame.feMoveX->value(), s.Shown) << s.Offset;
        EXPECT_EQ(Frame.cbMoveDimX->currentIndex(), s.Unit) << s.Offset;
        EXPECT_DOUBLE_EQ(Frame.feMoveY->value(), s.Shown) << s.Offset;
    }
    m->SetRotation(std::numbers::pi / 2);
    Frame.SetFitting(Info(Left), m);
    EXPECT_NEAR(Frame.feRotate->value(), 90, 1e-9);
    EXPECT_NEAR(Frame.GetRotation(), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(Frame.GetTypePlace(), 3);
}

TEST_F(FacialFrame, FieldsThatDifferAreLeftAloneWhenAnotherIsApplied)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    two[0]->SetOffsetX(0.1);
    two[1]->SetOffsetX(0.2);
    two[0]->SetRotation(0.5);
    two[1]->SetRotation(0.7);
    Frame.SetFittings(Info(Left), two);
    EXPECT_FALSE(Frame.feMoveX->isEnabled());
    EXPECT_FALSE(Frame.feRotate->isEnabled());
    EXPECT_TRUE(Frame.feMoveY->isEnabled());
    Frame.cbMoveDimY->setCurrentIndex(0);
    Frame.feMoveY->setValue(50);
    Frame.ApplyChanges();
    for (TMasterFurniture *m : two) EXPECT_NEAR(m->FOffsetY, 0.05, 1e-9);
    EXPECT_DOUBLE_EQ(two[0]->FOffsetX, 0.1);
    EXPECT_DOUBLE_EQ(two[1]->FOffsetX, 0.2);
    EXPECT_DOUBLE_EQ(two[0]->FRotation, 0.5);
    EXPECT_DOUBLE_EQ(two[1]->FRotation, 0.7);
    // One undo step takes the Y offsets back.
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Изменение параметров фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    for (TMasterFurniture *m : two) EXPECT_NE(m->FOffsetY, 0.05);
}

TEST_F(FacialFrame, APlacementWithoutAnEntryIsKept)
{
    TMasterFurniture *m = Handles(1).front();
    m->FPlacement = 2;
    Frame.SetFitting(Info(Left), m);
    EXPECT_EQ(Frame.GetTypePlace(), 0);
    EXPECT_FALSE(Frame.cbTypePlace->isEnabled());
    Frame.feMoveX->setValue(40);
    Frame.ApplyChanges();
    EXPECT_EQ(m->FPlacement, 2);
}

TEST_F(FacialFrame, DeletingTwoIsOneUndoStep)
{
    std::vector<TMasterFurniture *> two = Handles(2);
    const std::size_t before = TMasterFurniture::AttachedMasters().size();
    int deleted = 0;
    Frame.OnDeleted = [&] { ++deleted; };
    Frame.SetFittings(Info(Left), two);
    Frame.btnDeleteClick();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(Frame.FFittings.empty());
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before - 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), before);
    EXPECT_FALSE(UndoRedo::CanUndo());
}

}
