#include "InteriorFixture.h"

namespace test_front_gaps {

class FrontGaps : public InteriorCabinet {
protected:
    // Places a front by hand (the rules are not run here).
    static void Place(TFrontPanel *f, double x, double w, double y = 0.0, double h = 0.7)
    {
        f->FOffset.X->SetAbsValue(x);
        f->FSize.X->SetAbsValue(w);
        f->FOffset.Y->SetAbsValue(y);
        f->FSize.Y->SetAbsValue(h);
    }
};

TEST_F(FrontGaps, OverlayFrontsAcrossAPartitionShareOneGap)
{
    root->AddBorder(true, 0.4);
    TFrontPanel *left = fronts->AddFront(root->FChilds[0]);
    TFrontPanel *right = fronts->AddFront(root->FChilds[1]);
    left->RubricRight->SetAbsValue(0.001);
    right->RubricLeft->SetAbsValue(0.002);
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    TGapFronts *g = fronts->FGaps[0];
    EXPECT_TRUE(g->IsVertical());
    EXPECT_EQ(g->FLeft, left);
    EXPECT_EQ(g->FRight, right);
    EXPECT_EQ(g->FName, QStringLiteral("Зазор"));
    EXPECT_DOUBLE_EQ(g->GetGapWidth(), 0.003); // the partition between them counts for nothing
    EXPECT_DOUBLE_EQ(g->GetGapShift(), -0.0005);
    // Widening moves both facing indents by half.
    g->SetGapWidth(0.005);
    EXPECT_DOUBLE_EQ(left->RubricRight->Value(), 0.002);
    EXPECT_DOUBLE_EQ(right->RubricLeft->Value(), 0.003);
    // A rebuild finds the same gap; inset fronts have none.
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    EXPECT_EQ(fronts->FGaps[0], g);
    left->SetInset(true);
    right->SetInset(true);
    fronts->RebuildGaps();
    EXPECT_TRUE(fronts->FGaps.empty());
}

// The gap parts are made without a tree: the settings of their classes are still those of their
// cabinet's scene, never the program's own.
TEST_F(FrontGaps, GapPartsTakeTheSettingsOfTheirCabinetsScene)
{
    root->AddBorder(true, 0.4);
    fronts->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.001);
    fronts->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.002);
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    EXPECT_EQ(fronts->FGaps[0]->GetClassSettings(), &defaults.GapFronts);
    auto merged = std::make_unique<TMGapFronts>(cabinet, &cabinet->FSizes);
    EXPECT_EQ(merged->GetClassSettings(), &defaults.GapFronts);
    EXPECT_EQ(fronts->GetClassSettings(), &defaults.Front);
}

TEST_F(FrontGaps, FrontsInOneOpening)
{
    // The first front made stands on the right, the second on the left.
    TFrontPanel *first = fronts->AddFront(root);
    TFrontPanel *second = fronts->AddFront(root);
    Place(first, 0.5, 0.3);
    Place(second, 0.1, 0.35);
    // Opening 0.1 .. 0.8: each front's far indent covers the other and the gap.
    second->RubricRight->SetAbsValue(0.35);
    first->RubricLeft->SetAbsValue(0.4);
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    TGapFronts *g = fronts->FGaps[0];
    EXPECT_EQ(g->FLeft, second);
    EXPECT_EQ(g->FRight, first);
    EXPECT_NEAR(g->GetGapWidth(), 0.05, 1e-12);
    g->Update3D(nullptr);
    EXPECT_NEAR(g->FOffset.X->Value(), 0.45, 1e-12);
    EXPECT_NEAR(g->FSize.X->Value(), 0.05, 1e-12);
    EXPECT_NEAR(g->FSize.Y->Value(), 0.7, 1e-12);
    // Indents adding up to the opening: no gap at all; a negative one is told as 0.001.
    first->RubricLeft->SetAbsValue(0.35);
    EXPECT_NEAR(g->GetGapWidth(), 0.0, 1e-12);
    first->RubricLeft->SetAbsValue(0.3);
    EXPECT_DOUBLE_EQ(g->FGapWidth, 0.001);
    // Fronts that overlap: a box of nothing, an outline of 0.05 around its corner.
    Place(second, 0.1, 0.5);
    g->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(g->FSize.X->Value(), 0.0);
    EXPECT_DOUBLE_EQ(g->FSize.Y->Value(), 0.0);
    EXPECT_NEAR(g->min.x, 0.6 - 0.025, 1e-6);
    EXPECT_NEAR(g->max.x - g->min.x, 0.05, 1e-6);
    EXPECT_NEAR(g->max.y - g->min.y, 0.05, 1e-6);
}

TEST_F(FrontGaps, GapsGoWithTheirFronts)
{
    root->AddBorder(false, 0.3);
    TFrontPanel *low = fronts->AddFront(root->FChilds[0]);
    TFrontPanel *high = fronts->AddFront(root->FChilds[1]);
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    EXPECT_EQ(fronts->FGaps[0]->FBottom, low);
    EXPECT_EQ(fronts->FGaps[0]->FTop, high);
    // No longer neighbours: gone at the next rebuild.
    high->BorderBottom = cabinet->FPanels[TCupboard::Bottom];
    fronts->RebuildGaps();
    EXPECT_TRUE(fronts->FGaps.empty());
    high->BorderBottom = root->FBorders[0];
    fronts->RebuildGaps();
    ASSERT_EQ(fronts->FGaps.size(), 1u);
    fronts->DeleteFront(low);
    EXPECT_TRUE(fronts->FGaps.empty());
    // A gap without its pair is refused.
    TGapFronts lone(cabinet, &cabinet->FSizes);
    lone.FLeft = high;
    EXPECT_THROW(lone.Update3D(nullptr), NkBrokenCondition);
}

TEST_F(FrontGaps, AResizedCabinetKeepsTheGapWidthAndItsPlace)
{
    TFrontPanel *a = fronts->AddFront(root);
    TFrontPanel *b = fronts->AddFront(root);
    Place(a, 0.0, 0.39);
    Place(b, 0.41, 0.39);
    a->RubricRight->SetAbsValue(0.41);
    b->RubricLeft->SetAbsValue(0.41);
    fronts->RebuildGaps();
    TGapFronts *g = fronts->FGaps[0];
    g->SetGapWidth(0.02);
    g->UpdateRatios();
    // The opening grows to 1.0: the width stays, the middle stays at the same fraction.
    const double ratio = g->FShiftRatio;
    Place(a, 0.0, 0.49);
    Place(b, 0.51, 0.49);
    g->FWidthRatio = 0.5; // set as the frame leaves it
    g->Recalculate();
    EXPECT_NEAR(g->GetGapWidth(), 0.02, 1e-12);
    EXPECT_NEAR(g->GetGapShift(), ratio * 1.0, 1e-12);
}

}

namespace test_front_gaps {

// A merged gap's box spans its gaps' boxes, its outline at least 0.05 each way; one without gaps
// is refused; the front set's update clears whatever merged gaps it holds.
TEST_F(FrontGaps, AMergedGapSpansItsGapsAndTheUpdateClearsThem)
{
    TGapFronts a(cabinet, &cabinet->FSizes), b(cabinet, &cabinet->FSizes);
    const double boxes[2][6] = {{0.1, 0.2, 0.0, 0.002, 0.3, 0.016}, {0.4, 0.1, -0.01, 0.003, 0.2, 0.02}};
    TGapFronts *gaps[] = {&a, &b};
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 3; ++i) {
            gaps[g]->FOffset.Axis(i)->SetValue(boxes[g][i]);
            gaps[g]->FSize.Axis(i)->SetValue(boxes[g][3 + i]);
        }
    TMGapFronts merged(cabinet, &cabinet->FSizes);
    EXPECT_EQ(merged.FName, QStringLiteral("Зазор"));
    EXPECT_TRUE(merged.IsPresent());
    EXPECT_THROW(merged.Update3D(nullptr), NkError);
    merged.Gaps = {&a, &b};
    merged.Update3D(nullptr);
    const double lo[] = {0.1, 0.1, -0.01}, hi[] = {0.403, 0.5, 0.016};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(merged.FOffset.Axis(i)->Value(), lo[i], 1e-12) << i;
        EXPECT_NEAR(merged.FSize.Axis(i)->Value(), hi[i] - lo[i], 1e-12) << i;
    }
    EXPECT_FLOAT_EQ(merged.min.x, 0.1f);
    EXPECT_FLOAT_EQ(merged.max.y, 0.5f);
    // A thin pair: the outline grows about the box's corner, the box keeps its size.
    merged.Gaps = {&a};
    merged.Update3D(nullptr);
    EXPECT_NEAR(merged.FSize.X->Value(), 0.002, 1e-12);
    EXPECT_FLOAT_EQ(merged.min.x, float(0.1 - 0.024));
    EXPECT_FLOAT_EQ(merged.max.x, float(0.1 - 0.024 + 0.05));

    fronts->FMGaps.push_back(new TMGapFronts(cabinet, &cabinet->FSizes));
    fronts->Update3D(nullptr);
    EXPECT_TRUE(fronts->FMGaps.empty());
}

}
