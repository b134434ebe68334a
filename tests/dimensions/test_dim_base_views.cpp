// The base's items by node and view, creation restarted after deleting a node's items, the
// process-wide list of bases, the text lock around a render and fitting the views with one
// common scale.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeNote.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_base_views {

TEST(DimBaseViews, ItemsOfANodeGoAndCreationStartsAgainWithTheSameChoice)
{
    DimFixture::TTopView views;
    CFurnitureTree tree;
    CDataNode *box = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    TSizeMinimum *ofBox = base.CreateSize(3, box);
    TSizeMinimum *ofBoxOtherView = base.CreateSize(3, box);
    ofBoxOtherView->View = 1;
    TSizeMinimum *free = base.CreateSize(2, nullptr);
    base.StartCreate(1, 3, 4);
    ASSERT_EQ(base.Items().size(), 4u);
    base.DeleteSizesOfNode(box, 0);
    EXPECT_EQ(GetSizeState(), 1);
    EXPECT_EQ(base.CreateStyle, 1);
    EXPECT_EQ(base.CreateOrientation, 3);
    EXPECT_EQ(base.CreateVariant, 4);
    ASSERT_EQ(base.Items().size(), 3u);
    EXPECT_EQ(base.Items()[0].get(), ofBoxOtherView);
    EXPECT_EQ(base.Items()[1].get(), free);
    EXPECT_NE(base.CurrentItem, ofBox);
    base.StopCreate();
    // Counted in the base's view: shown items of the style only.
    free->Visible = true;
    EXPECT_EQ(base.CountSizes(2), 1);
    EXPECT_EQ(base.CountSizes(3), 0);
    // Views exchanged both ways; a move takes one view's items only.
    base.SwapSizeViews(0, 1);
    EXPECT_EQ(free->View, 1);
    EXPECT_EQ(ofBoxOtherView->View, 0);
    base.MoveSizesToView(1, 2);
    EXPECT_EQ(free->View, 2);
    EXPECT_EQ(ofBoxOtherView->View, 0);
    EXPECT_TRUE(free->Dirty);
    base.SetPrecision(-1);
    EXPECT_EQ(base.Precision, 0);
    base.SetPrecision(2);
    EXPECT_EQ(base.Precision, 2);
}

TEST(DimBaseViews, EveryBaseIsListedWhileItLives)
{
    DimFixture::TTopView views;
    const size_t before = TSizeBaze::Bases().size();
    {
        TSizeBaze a(&views), b(nullptr);
        ASSERT_EQ(TSizeBaze::Bases().size(), before + 2);
        EXPECT_EQ(TSizeBaze::Bases()[before], &a);
        EXPECT_EQ(TSizeBaze::Bases()[before + 1], &b);
        EXPECT_EQ(TSizeBaze::GetShotBitDepth(), 16);
        // The texts are locked for a render and free after it.
        TSizeMinimum *text = a.CreateSize(3, nullptr);
        a.LockTexts(1);
        EXPECT_EQ(text->Texts[0]->LockCount, 1);
        a.LockTexts(-1);
        EXPECT_EQ(text->Texts[0]->LockCount, 0);
    }
    EXPECT_EQ(TSizeBaze::Bases().size(), before);
}

// Four views of one scale each that record the zooms; view 3 is the perspective one.
class TFitViews : public DimFixture::TTopView {
public:
    double Ppmm[4] = {1, 2, 4, 3};
    std::vector<std::pair<int, double>> Scales;
    int Zooms = 0;
    bool Project(const D3DVECTOR &p, QPointF &out) const override
    {
        out = QPointF(100 + p.x * 1000 * Ppmm[Current], 100 + p.z * 1000 * Ppmm[Current]);
        return true;
    }
    double PixelsPerMetre() const override { return Ppmm[Current] * 1000; }
    bool IsPerspective(int view) const override { return view == 3; }
    void SetCurrentView(int view) override { Current = view; }
    void ZoomArea(int, const QRectF &) override { ++Zooms; }
    void ScaleCamera(int view, double k) override
    {
        Scales.push_back({view, k});
        Ppmm[view] *= k;
    }
};

TEST(DimBaseViews, FittingGivesTheFlatViewsOneScaleAndLeavesThePerspectiveOut)
{
    TFitViews views;
    CFurnitureTree tree;
    tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    tree.ApplyAllMatrices();
    TSizeBaze base(&views);
    base.SetTree(&tree);
    QRectF r;
    ASSERT_TRUE(base.MeasureBounds(1, r));
    EXPECT_EQ(r, QRectF(QPointF(-100, -100), QPointF(300, 300)));
    base.SetFitViews(true);
    views.Current = 2;
    base.FitViews();
    EXPECT_EQ(views.Current, 2);
    EXPECT_EQ(views.Zooms, 12);
    // After the margins every flat view shows the millimetres per pixel of the coarsest one.
    for (int v = 0; v < 3; ++v) EXPECT_NEAR(views.Ppmm[v], views.Ppmm[0], 1e-9) << v;
    EXPECT_NEAR(views.Ppmm[0], 1 * 0.87 * 0.9, 1e-9);
    EXPECT_NEAR(views.Ppmm[3], 3 * 0.87 * 0.9, 1e-9);
    // Only the marked views are touched.
    views.Scales.clear();
    base.SetFitViews(false);
    base.FitViewMarks[1] = true;
    base.FitViews();
    for (const auto &s : views.Scales) EXPECT_EQ(s.first, 1);
}

}
