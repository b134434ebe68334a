/*
 * Checks the tree of sections inside a cabinet: partitions divide a section into children, and a
 * section finds its neighbours among the partitions around it or, beyond these, in the carcass.
 * The Sections tests edit a bare cabinet and look at links, order, refusals and events after each
 * edit. Many SectionRules tests describe the interior in a callback to Build and check the offsets
 * and sizes worked out from it; others edit a new cabinet directly or call Update3D by hand.
 */
#include "InteriorFixture.h"

#include "cupboard/Interior/BoxPanel.h"
#include "infotree/InfoNode.h"

#include <memory>

namespace test_sections {

class Sections : public InteriorCabinet {};

TEST_F(Sections, FirstDivisionLinksTwoChildrenToThePartition)
{
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->FName, QStringLiteral("Секции"));
    EXPECT_TRUE(root->IsEmpty());
    TBorderSection *b = root->AddBorder(true, 0.3);
    ASSERT_NE(b, nullptr);
    // n partitions make n + 1 children: child i lies before partition i and child i + 1 after it.
    ASSERT_EQ(root->FChilds.size(), 2u);
    ASSERT_EQ(root->FBorders.size(), 1u);
    TSectionCupboard *left = root->FChilds[0], *right = root->FChilds[1];
    EXPECT_EQ(left->FName, QStringLiteral("Секция"));
    EXPECT_EQ(left->FParent, root);
    EXPECT_EQ(left->GetRight(), b);
    EXPECT_EQ(right->GetLeft(), b);
    // The other neighbours are the root's, that is the carcass.
    EXPECT_EQ(left->GetLeft(), cabinet->FPanels[TCupboard::SideLeft]);
    EXPECT_EQ(right->GetRight(), cabinet->FPanels[TCupboard::SideRight]);
    for (TSectionCupboard *s : {left, right}) {
        EXPECT_EQ(s->GetTop(), cabinet->FPanels[TCupboard::Cover]);
        EXPECT_EQ(s->GetBottom(), cabinet->FPanels[TCupboard::Bottom]);
        EXPECT_EQ(s->GetBack(), cabinet->FPanels[TCupboard::Back]);
        EXPECT_EQ(s->GetFront(), cabinet->FPanels[TCupboard::BorderFront]);
    }
    EXPECT_EQ(b->FName, QStringLiteral("Вертикаль"));
    EXPECT_EQ(b->FPanelKind, 11);
    EXPECT_TRUE(b->IsPresent());
    EXPECT_DOUBLE_EQ(b->GetSectionPosition(), 0.3); // measured from the left side's far face
    double lo = -1, hi = -1;
    b->GetMinMax(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
}

TEST_F(Sections, CornerCabinetTakesTheSecondBackAndTheTurnedSide)
{
    // The flag is set after the root was made, so the neighbours cannot be fixed at that time;
    // they have to follow the cabinet's present state.
    cabinet->FIsAngle = true;
    EXPECT_EQ(root->GetRight(), cabinet->FPanels[TCupboard::SecondBack]);
    EXPECT_EQ(root->GetFront(), cabinet->FPanels[TCupboard::SideRight]);
}

TEST_F(Sections, DivisionsAlternateDownTheTree)
{
    TBorderSection *first = root->AddBorder(true, 0.3);
    // Vertical on the left child goes to the root, in front of the first partition.
    TBorderSection *second = root->FChilds[0]->AddBorder(true, 0.1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(root->FBorders.size(), 2u);
    // Partitions are kept in order of position, 0.1 before 0.3, and not in the order they were
    // added.
    EXPECT_EQ(root->FBorders[0], second);
    EXPECT_EQ(root->FBorders[1], first);
    ASSERT_EQ(root->FChilds.size(), 3u);
    EXPECT_EQ(root->FChilds[1]->GetLeft(), second);
    EXPECT_EQ(root->FChilds[1]->GetRight(), first);
    // One in between and one past the last.
    TBorderSection *middle = root->AddBorder(true, 0.2);
    TBorderSection *last = root->AddBorder(true, 0.5);
    EXPECT_EQ(root->FBorders, (std::vector<TBorderSection *>{second, middle, first, last}));
    // Horizontal on a child divides that child.
    TSectionCupboard *child = root->FChilds[2];
    // With partitions at 0.1, 0.2, 0.3 and 0.5, child 2 lies between those at 0.2 and 0.3. A level
    // partition does not fit the root's uprights, so it divides the child instead of going up to
    // the root.
    TBorderSection *shelfLike = child->AddBorder(false, 0.25);
    ASSERT_NE(shelfLike, nullptr);
    EXPECT_EQ(shelfLike->FName, QStringLiteral("Горизонталь"));
    EXPECT_EQ(shelfLike->FPanelKind, 10);
    ASSERT_EQ(child->FChilds.size(), 2u);
    // Children of level partitions are counted from the bottom up: child 0 has the partition as
    // its top and child 1 as its bottom.
    EXPECT_EQ(child->FChilds[0]->GetTop(), shelfLike);
    EXPECT_EQ(child->FChilds[1]->GetBottom(), shelfLike);
    EXPECT_EQ(child->FChilds[0]->GetLeft(), middle); // kept from the parent
    // The root refuses the other orientation itself.
    EXPECT_EQ(root->AddBorder(false, 0.2), nullptr);
    double lo = 0, hi = 0;
    // GetMinMax searches down from the root and returns the section that holds the part. A carcass
    // panel is held by no section, hence the null.
    EXPECT_EQ(root->GetMinMax(shelfLike, lo, hi), child);
    EXPECT_EQ(root->GetMinMax(cabinet->FPanels[TCupboard::Cover], lo, hi), nullptr);
}

TEST_F(Sections, ShelvesAndPartitionsExcludeEachOther)
{
    TSheetSection *sheet = root->AddSheet(0.2);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->FName, QStringLiteral("Полка"));
    EXPECT_EQ(sheet->FPanelKind, 9);
    EXPECT_FALSE(sheet->FVertical);
    EXPECT_EQ(root->AddBorder(true, 0.3), nullptr);
    double lo = -1, hi = -1;
    EXPECT_EQ(root->GetMinMax(sheet, lo, hi), root);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    // Without its only shelf the section is empty again and may be divided. After that the root
    // refuses shelves, but its undivided children still take them.
    root->DeleteSheet(sheet);
    EXPECT_TRUE(root->IsEmpty());
    ASSERT_NE(root->AddBorder(true, 0.3), nullptr);
    EXPECT_EQ(root->AddSheet(0.2), nullptr);
    EXPECT_NE(root->FChilds[0]->AddSheet(0.2), nullptr);
}

TEST_F(Sections, DeletingPartitionsMergesTheirChildren)
{
    TBorderSection *a = root->AddBorder(true, 0.2);
    TBorderSection *b = root->AddBorder(true, 0.4);
    TBorderSection *c = root->AddBorder(true, 0.6);
    // Four children now stand around a, b and c. Child 1, between a and b, gets the shelf, and
    // child 2 is the one to the right of b.
    root->FChilds[1]->AddSheet(0.1);
    TSectionCupboard *rightOfB = root->FChilds[2];
    std::vector<TDependPanel *> told;
    root->FOnDeleteBorder.Connect(new Events::TPEvent<TDependPanel *>::TPrEventFunctor(this, 1, [&](TDependPanel *p) {
        told.push_back(p);
        return false;
    }));
    const std::size_t parts = TDependPanel::Parts().size();
    // A middle one: the child right of it takes the space, and the shelf left of it goes.
    EXPECT_EQ(root->DeleteBorder(b), rightOfB);
    EXPECT_EQ(root->FChilds.size(), 3u);
    EXPECT_EQ(rightOfB->GetLeft(), a);
    EXPECT_EQ(TDependPanel::Parts().size(), parts - 3); // partition, child, shelf
    EXPECT_EQ(told, (std::vector<TDependPanel *>{b}));
    // Deleting from a child's side searches the whole tree; the last one leaves a leaf.
    EXPECT_EQ(root->FChilds[0]->DeleteBorder(a), nullptr);
    // The child does not hold a, so the call above gave null and left a in place for the root to
    // delete. A deletion returns the section that takes over the space: the right neighbour, or
    // the root itself once its last partition goes.
    TSectionCupboard *rightOfA = root->FChilds[1];
    EXPECT_EQ(root->DeleteBorder(a), rightOfA);
    EXPECT_EQ(root->DeleteBorder(c), root);
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_EQ(root->DeleteBorder(c), nullptr);
}

TEST_F(Sections, NewPartitionClearsTheEvenSpreadButSmallMovesDoNot)
{
    TBorderSection *b = root->AddBorder(true, 0.3);
    root->FSettingsBorders->FIsEven = true;
    // A move of 0.0009 is small enough to keep the even spread; the next one, from 0.3009 to 0.31,
    // is 0.0091 and clears it.
    b->GetPosition()->SetAbsValue(0.3009);
    EXPECT_TRUE(root->FSettingsBorders->FIsEven);
    b->GetPosition()->SetAbsValue(0.31);
    EXPECT_FALSE(root->FSettingsBorders->FIsEven);
    root->FSettingsBorders->FIsEven = true;
    root->AddBorder(true, 0.0); // even at the very start: any new partition clears it
    EXPECT_FALSE(root->FSettingsBorders->FIsEven);
    root->FSettingsBorders->FIsEven = true;
    root->DeleteBorder(b);
    EXPECT_FALSE(root->FSettingsBorders->FIsEven);
}

TEST_F(Sections, TurningAPartitionMovesItsThickness)
{
    TBorderSection *b = root->AddBorder(true, 0.3);
    // While the partition is upright, X is its thickness and Y its length. Turning it swaps the
    // two values and points FThickness at the Y size, so the board itself stays 0.016 thick and
    // 0.7 long.
    b->FSize.X->SetAbsValue(0.016);
    b->FSize.Y->SetAbsValue(0.7);
    b->SetVertical(false);
    EXPECT_FALSE(b->FVertical);
    EXPECT_EQ(b->FThickness, b->FSize.Y);
    EXPECT_NEAR(b->FSize.X->Value(), 0.7, 1e-12);
    EXPECT_NEAR(b->FSize.Y->Value(), 0.016, 1e-12);
    EXPECT_EQ(b->FName, QStringLiteral("Горизонталь"));
    // The position now runs along the height, so it belongs to the Y group of the cabinet's sizes
    // and is measured from the bottom.
    EXPECT_EQ(b->GetPosition()->Group(), &cabinet->FSizes.Y);
    EXPECT_EQ(b->FMinPosition->FDimension->FName, QStringLiteral("Min позиция"));
    EXPECT_EQ(b->FBase.GetPanel(), root->GetBottom());
}

TEST_F(Sections, PlateMaterialIsCommonOrNone)
{
    TSheetSection *a = root->AddSheet(0.1);
    TSheetSection *b = root->AddSheet(0.3);
    QString name = QStringLiteral("x");
    a->FPlateMaterial.clear();
    b->FPlateMaterial.clear();
    // Two empty names are equal but count as no material. The output starts as x to show that a
    // call returning false clears it.
    EXPECT_FALSE(root->GetPlateMaterial(name));
    EXPECT_TRUE(name.isEmpty());
    root->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
    EXPECT_TRUE(root->GetPlateMaterial(name));
    EXPECT_EQ(name, QStringLiteral("ЛДСП 16"));
    EXPECT_DOUBLE_EQ(a->FThickness->Value(), 0.016);
    b->FPlateMaterial = QStringLiteral("другая");
    EXPECT_FALSE(root->GetPlateMaterial(name));
    EXPECT_TRUE(name.isEmpty());
}

// ---- the rules of a built cabinet

class SectionRules : public InteriorFixture {};

TEST_F(SectionRules, RootFillsTheCarcassAndEvenPartitionsShareTheWidth)
{
    TCupboard *c = Build([](TCupboard *c) {
        TSectionCupboard *root = Interior::RootSection(c);
        for (double p : {0.1, 0.3, 0.5}) root->AddBorder(true, p);
        // The even flag follows the partitions because adding one clears it. The positions 0.1,
        // 0.3 and 0.5 only give the order and are replaced by the spread.
        root->FSettingsBorders->FIsEven = true;
    });
    TSectionCupboard *root = Root(c);
    EXPECT_NEAR(root->FOffset.X->Value(), 0.016, 1e-9);
    EXPECT_NEAR(root->FSize.X->Value(), 0.864, 1e-9);
    EXPECT_NEAR(root->FOffset.Y->Value(), 0.016, 1e-9);
    // Three boards of 0.016 leave 0.864 - 0.048 = 0.816, so each of four children gets 0.204. The
    // next partitions stand one gap and one board further on: 0.204 + 0.22 = 0.424, then 0.644.
    const double expected[] = {0.204, 0.424, 0.644};
    for (int j = 0; j < 3; ++j) {
        TBorderSection *b = root->FBorders[static_cast<std::size_t>(j)];
        EXPECT_NEAR(b->GetPosition()->Value(), expected[j], 1e-9) << j;
        EXPECT_NEAR(b->FOffset.X->Value(), 0.016 + expected[j], 1e-9) << j;
        EXPECT_NEAR(b->FSize.X->Value(), 0.016, 1e-9) << j;
        EXPECT_NEAR(b->GetSectionPosition(), expected[j], 1e-9) << j;
    }
    // The children lie between the partitions.
    EXPECT_NEAR(root->FChilds[1]->FOffset.X->Value(), 0.016 + 0.204 + 0.016, 1e-9);
    EXPECT_NEAR(root->FChilds[1]->FSize.X->Value(), 0.424 - 0.204 - 0.016, 1e-9);
    double lo = 0, hi = 0;
    // The bounds let the board move between its two neighbours. lo is 0.236 - 0.016 = 0.22, the
    // far face of the first partition; hi is 0.22 + 2 * 0.204 = 0.628, where the 0.016 board just
    // touches the third one at 0.644.
    root->FBorders[1]->GetMinMax(lo, hi);
    EXPECT_NEAR(lo, root->FChilds[1]->FOffset.X->Value() - root->FChilds[0]->FOffset.X->Value(), 1e-9);
    EXPECT_NEAR(hi, lo + root->FChilds[1]->FSize.X->Value() + root->FChilds[2]->FSize.X->Value(), 1e-9);
}

TEST_F(SectionRules, PartitionsAndShelvesStandWhereTheirPositionsSay)
{
    TCupboard *c = Build([](TCupboard *c) {
        TSectionCupboard *root = Interior::RootSection(c);
        root->AddBorder(true, 0.4);
        TSheetSection *sheet = root->FChilds[1]->AddSheet(0.3);
        sheet->FRubricLeft->SetAbsValue(0.01);
        sheet->FRubricRight->SetAbsValue(0.02);
        root->FBorders[0]->FRubric->SetAbsValue(0.05);
    });
    TSectionCupboard *root = Root(c);
    TBorderSection *b = root->FBorders[0];
    // Upright from the bottom's top face to the cover, 0.4 right of the left side.
    EXPECT_NEAR(b->FOffset.X->Value(), 0.416, 1e-9);
    EXPECT_NEAR(b->FOffset.Y->Value(), 0.016, 1e-9);
    // The indent of 0.05 sets the front edge back, and the depth shrinks by as much, so the rear
    // edge still meets the back panel.
    EXPECT_NEAR(b->FOffset.Z->Value(), 0.05, 1e-9);
    EXPECT_NEAR(b->FSize.Z->Value(), root->GetBack()->FOffset.Z->Value() - 0.05, 1e-9);
    TSheetSection *sheet = root->FChilds[1]->FSheets[0];
    EXPECT_NEAR(sheet->FOffset.Y->Value(), 0.016 + 0.3, 1e-9);
    // The right child starts after the partition, at 0.416 + 0.016 = 0.432. With its left indent
    // the shelf starts at 0.442 and ends 0.02 before the right side at 0.88, which leaves a length
    // of 0.418.
    EXPECT_NEAR(sheet->FOffset.X->Value(), 0.432 + 0.01, 1e-9);
    EXPECT_NEAR(sheet->FSize.X->Value(), 0.88 - 0.442 - 0.02, 1e-9); // both indents shorten it
    EXPECT_NEAR(sheet->FSize.Y->Value(), 0.016, 1e-9);
    // Boards made and grouped: the shelf lies in its section's group inside the cabinet.
    ASSERT_NE(sheet->FNode, nullptr);
    TSectionCupboard *right = root->FChilds[1];
    ASSERT_NE(right->FNode, nullptr);
    EXPECT_EQ(sheet->FNode->GetParent(), right->FNode);
    EXPECT_EQ(right->FNode->GetParent(), root->FNode);
    ASSERT_NE(root->FNode, nullptr);
    EXPECT_EQ(root->FNode->GetParent(), c->FNode);
    ASSERT_NE(right->GetElementNode(), nullptr);
    EXPECT_FALSE(right->FElementNode->IsVisible());
    EXPECT_EQ(right->FElementNode->GetName(), QStringLiteral("Элемент для секций"));
    EXPECT_TRUE(c->ContainsNodeKey(sheet->FNode->GetKey()));
    // The root finds the shelf from its node although a child holds it, so the search has to go
    // down the tree.
    EXPECT_EQ(root->FindPartOfNode(sheet->FNode), sheet);
}

TEST_F(SectionRules, UnsetBoundsClampNothing)
{
    TCupboard *c = NewCupboard(GroupKey());
    TBorderSection *b = Root(c)->AddBorder(true, 0.3);
    b->FRubric->SetAbsValue(0.07);
    // The cabinet is not built, so the limits of the partition are still unset when Update3D is
    // called by hand. Unset has to mean no limit: a maximum depth of 0 would wipe out the indent
    // of 0.07.
    b->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(b->GetPosition()->Value(), 0.3);
    EXPECT_DOUBLE_EQ(b->FRubric->Value(), 0.07);
    // Set bounds do clamp.
    b->FPosMin = 0.2;
    b->FPosAbs = 0.1;
    b->Update3D(nullptr);
    EXPECT_NEAR(b->GetSectionPosition(), 0.2, 1e-9);
    b->FDepthMax = 0.05;
    b->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(b->FRubric->Value(), 0.05);
}

}

namespace test_sections {

// An inset front that the partition does not bound pushes the partition back behind its back
// face; an overlay front, or a front the partition bounds, leaves it at the section's front.
TEST_F(SectionRules, AnInsetFrontOverThePartitionPushesItBack)
{
    struct Case {
        const char *name;
        bool inset, bounded;
        double depth;
    };
    for (const Case &k : {Case{"inset", true, false, 0.016}, Case{"overlay", false, false, 0.0},
                          Case{"bounded by it", true, true, 0.0}}) {
        TCupboard *c = Build([&](TCupboard *c) {
            TSectionCupboard *root = Interior::RootSection(c);
            TFrontPanel *f = Fronts(c)->AddFront(root);
            f->SetInset(k.inset);
            TBorderSection *b = root->AddBorder(true, 0.4);
            // Here the front ends at the partition, so the board stands at its edge and not behind
            // it, and does not have to give way.
            if (k.bounded) f->BorderRight = b;
        });
        TBorderSection *b = Root(c)->FBorders[0];
        TDependPanel *front = Root(c)->GetFront();
        const double plane = front->FOffset.Z->Value() + front->FSize.Z->Value();
        EXPECT_NEAR(b->FDepthMin, k.depth, 1e-9) << k.name;
        EXPECT_NEAR(b->FOffset.Z->Value(), plane + k.depth, 1e-9) << k.name;
    }
}

// A divided section still takes a drawer, and dividing a section keeps its drawers where they
// are.
TEST_F(SectionRules, ADividedSectionKeepsAndTakesDrawers)
{
    TCupboard *c = NewCupboard(GroupKey());
    TSectionCupboard *root = Root(c);
    TBoxPanel *before = root->AddBox();
    ASSERT_NE(root->AddBorder(true, 0.3), nullptr);
    TBoxPanel *after = root->AddBox();
    ASSERT_NE(after, nullptr);
    // The drawers stay in one list in the order they were added, the one from before the division
    // included.
    EXPECT_EQ(root->FBoxs, (std::vector<TDependPanel *>{before, after}));
    for (TSectionCupboard *child : root->FChilds) EXPECT_TRUE(child->FBoxs.empty());
    EXPECT_EQ(after->FSection, root);
}

}


namespace test_sections {

// A partition deleted deep in the tree is told to every section above it, from its parent up to
// the root, and then to its own section: once each.
TEST_F(Sections, ADeletedPartitionIsToldUpTheTreeThenToItsSection)
{
    // The orientation changes at each level, upright, level, upright, so that every partition
    // divides the section it is asked of and is not handed up to the parent.
    root->AddBorder(true, 0.4);
    TSectionCupboard *left = root->FChilds[0];
    left->AddBorder(false, 0.8);
    TSectionCupboard *lower = left->FChilds[0];
    TBorderSection *deep = lower->AddBorder(true, 0.1);
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->FSection, lower);
    // The handlers stay connected until the fixture's cabinet goes: the list lives as long.
    using TTold = std::vector<std::pair<TSectionCupboard *, TDependPanel *>>;
    auto told = std::make_shared<TTold>();
    for (TSectionCupboard *s : {root, left, lower})
        s->FOnDeleteBorder.Connect(new Events::TPEvent<TDependPanel *>::TPrEventFunctor(s, 1, [told, s](TDependPanel *p) {
            told->emplace_back(s, p);
            return false;
        }));
    // The deletion starts at the root and finds the partition two levels down. It was the only one
    // in lower, which becomes undivided again and is returned itself.
    EXPECT_EQ(root->DeleteBorder(deep), lower);
    const TTold expected{{left, deep}, {root, deep}, {lower, deep}};
    EXPECT_EQ(*told, expected);
}

}
