// A front's hinges (a pattern on the joint with the hinge side's part) and its handle: made by
// the front, watched by it, let go of when the user edits or deletes the handle.
#include "CabinetFittingsFixture.h"
#include "BoardMeshes.h"
#include "FittingRows.h"

#include "catalogue/CatalogueDatabases.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/Interior/Sections.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "infotree/InfoJoint.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace test_front_fittings {

class FrontFittings : public CabinetFittingsFixture {
protected:
    void SetUp() override
    {
        CabinetFittingsFixture::SetUp();
        Keep(TAPatternFurniture::JoinInfoTree(*tree));
        for (const char *name : {"Ручка", "Петля"})
            AddFittingRow(*Db, QString::fromUtf8(name), 1, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
        auto *row = Db->TablePatterns->NewRow(nullptr);
        row->SetName(QStringLiteral("Петли"));
        row->Furniture = QStringLiteral("Петля");
        row->IsModified = true;
        row->Post();
    }
    void TearDown() override
    {
        for (TAPatternFurniture *p : std::vector(TAPatternFurniture::Patterns())) delete p;
        CabinetFittingsFixture::TearDown();
    }
    // 0.6 x 0.7 x 0.5 with one front over the whole opening, hinges on `side`, a handle.
    TFrontPanel *Build(int32_t side, bool inset = false)
    {
        TFrontPanel *front = nullptr;
        cabinet = TCupboardBuilder(tree).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.6);
            c->FSizes.Y.SetValue(0.7);
            c->FSizes.Z.SetValue(0.5);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
                if (c->FPanels[i]) c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            auto *fronts = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
            front = fronts->AddFront(Interior::RootSection(c));
            front->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            front->SetInset(inset);
            front->FHingeSide = side;
            front->SetHingePattern(QStringLiteral("Петли"));
            front->FHasHandle = true;
            front->FHandleName = QStringLiteral("Ручка");
            front->FHandleX = -0.5;
            front->FHandleY = -0.5;
        });
        return front;
    }
public:
    static TPatternFurnitureBinding *PatternOn(TFrontPanel *front, int32_t side)
    {
        const std::vector<TInfoJoint *> joints = front->JointsWith(front->HingeBorder(side));
        return joints.empty() ? nullptr : TPatternFurnitureBinding::FindOnJoint(joints.front());
    }
    static std::vector<TMasterFurniture *> Facial(TFrontPanel *front)
    {
        std::vector<TMasterFurniture *> list;
        TMasterFurniture::CollectOnNode(front->FNode, list, TMasterFurniture::KindFacial, false, -1);
        std::erase_if(list, [](TMasterFurniture *m) { return m->FName != QStringLiteral("Ручка"); });
        return list;
    }
protected:
    static bool Alive(TMasterFurniture *m)
    {
        const auto &all = TMasterFurniture::Masters();
        return std::find(all.begin(), all.end(), m) != all.end();
    }

    TCupboard *cabinet = nullptr;
};

// Hinges on the right stand on the right side's joint, turned for an overlay front only.
void CheckRightHinges(TFrontPanel *front, bool inset)
{
    ASSERT_TRUE(front && front->GetNode());
    front->UpdateFittings();
    ASSERT_FALSE(front->JointsWith(front->BorderRight).empty());
    TPatternFurnitureBinding *right = FrontFittings::PatternOn(front, TFrontPanel::HingeRight);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->FName, QStringLiteral("Петли"));
    ASSERT_FALSE(right->FFurnitures.empty());
    for (TMasterFurniture *m : right->FFurnitures) EXPECT_EQ(m->FReverseY, !inset);
    EXPECT_FALSE(FrontFittings::PatternOn(front, TFrontPanel::HingeLeft));
    // Running the generator again leaves one pattern on the joint and one handle.
    const std::size_t patterns = TAPatternFurniture::Patterns().size();
    front->UpdateFittings();
    EXPECT_EQ(TAPatternFurniture::Patterns().size(), patterns);
    ASSERT_EQ(FrontFittings::Facial(front).size(), 1u);
    EXPECT_EQ(FrontFittings::Facial(front)[0], front->FHandle);
    // Hinges on the right turn a new handle's Y.
    EXPECT_TRUE(front->FHandle->FReverseY);
    EXPECT_FALSE(front->FHandle->FReverseX);
    EXPECT_DOUBLE_EQ(front->FHandle->FOffsetX, -0.5);
}

TEST_F(FrontFittings, HingesOnTheRightOfAnOverlayFrontAreTurned) { CheckRightHinges(Build(TFrontPanel::HingeRight, false), false); }

TEST_F(FrontFittings, HingesOnTheRightOfAnInsetFrontAreNot) { CheckRightHinges(Build(TFrontPanel::HingeRight, true), true); }

TEST_F(FrontFittings, AnotherHingeSideTakesTheOldPatternAwayAtOnce)
{
    TFrontPanel *front = Build(TFrontPanel::HingeLeft);
    front->UpdateFittings();
    ASSERT_TRUE(PatternOn(front, TFrontPanel::HingeLeft));
    front->SetHingeSide(TFrontPanel::HingeTop);
    EXPECT_FALSE(PatternOn(front, TFrontPanel::HingeLeft));
    EXPECT_FALSE(PatternOn(front, TFrontPanel::HingeTop));
    front->UpdateFittings();
    TPatternFurnitureBinding *top = PatternOn(front, TFrontPanel::HingeTop);
    ASSERT_TRUE(top);
    for (TMasterFurniture *m : top->FFurnitures) EXPECT_TRUE(m->FReverseY);
    // A name without a row removes the side's pattern; an empty name keeps it.
    front->SetHingePattern(QString());
    front->UpdateFittings();
    EXPECT_TRUE(PatternOn(front, TFrontPanel::HingeTop));
    front->SetHingePattern(QStringLiteral("Нет такого"));
    front->UpdateFittings();
    EXPECT_FALSE(PatternOn(front, TFrontPanel::HingeTop));
}

TEST_F(FrontFittings, HingesAtTheBottomTurnANewHandlesX)
{
    TFrontPanel *front = Build(TFrontPanel::HingeBottom);
    front->UpdateFittings();
    ASSERT_TRUE(front->FHandle);
    EXPECT_TRUE(front->FHandle->FReverseX);
    EXPECT_FALSE(front->FHandle->FReverseY);
    // An existing handle keeps its flags.
    front->FHingeSide = TFrontPanel::HingeRight;
    front->UpdateFittings();
    EXPECT_TRUE(front->FHandle->FReverseX);
    EXPECT_FALSE(front->FHandle->FReverseY);
}

TEST_F(FrontFittings, AnEditedHandleAsksAndAfterYesIsTheFrontsNoMore)
{
    TFrontPanel *front = Build(TFrontPanel::HingeLeft);
    front->UpdateFittings();
    TMasterFurniture *handle = front->FHandle;
    ASSERT_TRUE(handle);
    int asked = 0;
    bool answer = false;
    catalogue.Services.AskYesCancel = [&](const QString &text) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("Данная фурнитура принадлежит фасаду шкафа.Продолжить? "));
        return answer;
    };
    // Cancel: refused, nothing changes.
    bool ask = true;
    EXPECT_TRUE(handle->FireBeforeChange(&handle->FOffsetX, ask));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(front->FHandle, handle);
    EXPECT_TRUE(front->FHasHandle);
    // Yes: the fitting stays where the user puts it, the front shows no handle.
    answer = true;
    ask = true;
    EXPECT_FALSE(handle->FireBeforeChange(&handle->FOffsetX, ask));
    EXPECT_FALSE(ask);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(front->FHandle, nullptr);
    EXPECT_FALSE(front->FHasHandle);
    handle->SetOffsetX(-0.25);
    EXPECT_DOUBLE_EQ(handle->FOffsetX, -0.25);
    // The generator neither takes it back nor makes another.
    front->UpdateFittings();
    EXPECT_TRUE(Alive(handle));
    EXPECT_EQ(front->FHandle, nullptr);
    EXPECT_EQ(asked, 2);
}

TEST_F(FrontFittings, ASilentEditADeletionAndNoHandleLetTheHandleGo)
{
    TFrontPanel *front = Build(TFrontPanel::HingeLeft);
    front->UpdateFittings();
    ASSERT_TRUE(front->FHandle);
    // An edit that does not ask: let go without a question; the fitting stays on the face.
    TMasterFurniture *freed = front->FHandle;
    int asked = 0;
    catalogue.Services.AskYesCancel = [&](const QString &) { return ++asked, true; };
    front->FHandle->SetOffsetY(-0.2);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(front->FHandle, nullptr);
    EXPECT_FALSE(front->FHasHandle);
    // Deleting the handle clears the flag without a question.
    front->FHasHandle = true;
    front->UpdateFittings();
    ASSERT_TRUE(front->FHandle);
    delete front->FHandle;
    EXPECT_EQ(front->FHandle, nullptr);
    EXPECT_FALSE(front->FHasHandle);
    EXPECT_EQ(asked, 0);
    // Without a handle wanted, the generator deletes the one there is.
    front->FHasHandle = true;
    front->UpdateFittings();
    TMasterFurniture *handle = front->FHandle;
    ASSERT_TRUE(handle);
    front->FHasHandle = false;
    front->UpdateFittings();
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(front->FHandle, nullptr);
    EXPECT_EQ(Facial(front), std::vector<TMasterFurniture *>{freed});
}

TEST_F(FrontFittings, AFrontThatGoesLeavesNoHandlerOnMastersThatStay)
{
    // A cabinet dissolved after a read: its boards and their fittings stay, its fronts go.
    TFrontPanel *front = Build(TFrontPanel::HingeLeft);
    front->UpdateFittings();
    TMasterFurniture *handle = front->FHandle;
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->OnBeforeChange.Count(), 1u);
    EXPECT_EQ(handle->OnDestroy.Count(), 1u);
    TCupboard::DeleteCupboard(cabinet, false);
    ASSERT_TRUE(Alive(handle));
    EXPECT_EQ(handle->OnBeforeChange.Count(), 0u);
    EXPECT_EQ(handle->OnDestroy.Count(), 0u);
    bool ask = true;
    EXPECT_FALSE(handle->FireBeforeChange(&handle->FOffsetX, ask));
    TMasterFurniture::Free(handle);
}

}

namespace test_front_fittings {

TEST_F(FrontFittings, AReadFrontFindsItsHandleByKeyOrByName)
{
    TFrontPanel *front = Build(TFrontPanel::HingeLeft);
    front->UpdateFittings();
    TMasterFurniture *handle = front->FHandle;
    ASSERT_TRUE(handle);
    ASSERT_GE(handle->FNodeKey, 0);
    // By the stored key of the handle's node (a version 5 block).
    front->FHandle = nullptr;
    front->FHandleKey = handle->FNodeKey;
    front->BindNodeEvents();
    EXPECT_EQ(front->FHandle, handle);
    EXPECT_EQ(front->FHandleKey, -1);
    // By the name among the facial fittings of the face (an older block).
    front->FHandle = nullptr;
    front->FHandleKey = TFrontPanel::HandleByName;
    front->BindNodeEvents();
    EXPECT_EQ(front->FHandle, handle);
    EXPECT_EQ(front->FHandleKey, -1);
    // Watched once however often it was found.
    EXPECT_EQ(handle->OnBeforeChange.Count(), 1u);
    // A key naming nothing finds nothing.
    front->FHandle = nullptr;
    front->FHandleKey = 999999;
    front->BindNodeEvents();
    EXPECT_EQ(front->FHandle, nullptr);
}

}
