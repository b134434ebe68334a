// Our own window, door and plain-opening models: the parts an opening looks for and the cut
// outline they give.
#include "WallFixture.h"
#include "scene/ModelParts.h"
#include "walls/OpeningModels.h"

#include <gtest/gtest.h>
#include <algorithm>

using InfoFurniture::TMemoryCursor;

namespace {
struct ModelCase {
    int kind;
    float width, height;
    int shutters;  // as the opening counts them
};

class OpeningModels : public ::testing::TestWithParam<ModelCase> {
protected:
    static void SetUpTestSuite() { RegisterStandardFillingNames(); }
};

TEST_P(OpeningModels, FrameOutlineIsTheOpeningsRectangle)
{
    const ModelCase c = GetParam();
    const std::unique_ptr<shkaf> model = MakeOpeningModel(c.kind, c.width, c.height);
    ASSERT_TRUE(model);
    EXPECT_EQ(CountShutters(model.get(), c.kind), c.shutters);
    const int frame = c.kind == 0 ? 0 : FindBoxPart(model.get());
    ASSERT_GE(frame, 0);
    const std::vector<FPOINT> outline = TraceMeshOutline(*model, frame);
    ASSERT_GE(outline.size(), 4u);
    const auto [xlo, xhi] = std::minmax_element(outline.begin(), outline.end(), [](FPOINT a, FPOINT b) { return a.x < b.x; });
    const auto [ylo, yhi] = std::minmax_element(outline.begin(), outline.end(), [](FPOINT a, FPOINT b) { return a.y < b.y; });
    EXPECT_NEAR(xhi->x - xlo->x, c.width, 1e-5);
    EXPECT_NEAR(yhi->y - ylo->y, c.height, 1e-5);
    // Only the outer corners: no inner corner of the frame ring may reach the cut.
    for (const FPOINT &p : outline) {
        const bool onSide = std::fabs(p.x - xlo->x) < 1e-5 || std::fabs(p.x - xhi->x) < 1e-5;
        const bool onTopOrBottom = std::fabs(p.y - ylo->y) < 1e-5 || std::fabs(p.y - yhi->y) < 1e-5;
        EXPECT_TRUE(onSide || onTopOrBottom) << p.x << ", " << p.y;
    }

    // An opening takes the model's sizes.
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    CHole2D hole;
    hole.Owner = &list;
    hole.Kind = int16_t(c.kind);
    ASSERT_TRUE(hole.SetModel(model.get()));
    EXPECT_NEAR(hole.Width, c.width, 1e-5);
    EXPECT_NEAR(hole.ModelHeight, c.height, 1e-5);
    EXPECT_EQ(view.messages, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpeningModels,
                         ::testing::Values(ModelCase{0, 1.0f, 1.5f, 0}, ModelCase{1, 1.2f, 1.4f, 2}, ModelCase{1, 0.6f, 0.9f, 1},
                                           ModelCase{2, 0.9f, 2.1f, 1}, ModelCase{3, 0.8f, 2.0f, 1}));

TEST(OpeningModelSizes, RefusedKindsAndSizes)
{
    EXPECT_FALSE(MakeOpeningModel(4, 1, 1));
    EXPECT_FALSE(MakeOpeningModel(-1, 1, 1));
    EXPECT_FALSE(MakeOpeningModel(1, 0.005f, 1));
    EXPECT_FALSE(MakeOpeningModel(2, 1, 0));
}

// A door's model stands in the wall: its placed copy fills the cut, on the floor of its storey.
TEST(OpeningModelSizes, PlacedDoorFillsItsCut)
{
    RegisterStandardFillingNames();
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {4, 0});
    list.UpdateWallJoinsAll();
    auto hole = std::make_unique<CHole2D>();
    hole->Owner = &list;
    hole->Kind = 2;
    const std::unique_ptr<shkaf> model = MakeOpeningModel(2, 0.9f, 2.1f);
    ASSERT_TRUE(hole->SetModel(model.get()));
    hole->WallIndex = 0;
    hole->Offset = 1;
    hole->Pending = false;
    ASSERT_TRUE(hole->Place(-1));
    hole->CutIntoWall();
    ASSERT_TRUE(hole->PlacedModel);
    D3DVECTOR lo, hi;
    hole->PlacedModel->GetBounds(-1, lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 0.9f, 1e-4);
    EXPECT_NEAR(lo.y, 0, 1e-4);
    EXPECT_NEAR(hi.y, 2.1f, 1e-4);
    EXPECT_NEAR(hi.z - lo.z, 0.24f, 1e-4);  // as thick as the wall
}

// The stored opening record (project file and undo images alike) keeps a model's material names
// only: a window's and a door's stand-in must still show their own colours after it, and stand as
// high as before (the height is not stored).
TEST(OpeningModelSizes, StoredRecordKeepsTheStandInsColoursAndHeight)
{
    RegisterStandardFillingNames();
    for (int kind : {1, 2}) {
        CHole2D hole;
        hole.Kind = int16_t(kind);
        const std::unique_ptr<shkaf> model = MakeOpeningModel(kind, 1.0f, 2.0f);
        ASSERT_TRUE(hole.SetModel(model.get()));
        QByteArray bytes(hole.GetStreamSize(), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        hole.Write(out);
        CHole2D read;
        TMemoryCursor in = TMemoryCursor::ForRead(bytes);
        read.Read(in);
        ASSERT_TRUE(read.Model);
        EXPECT_NEAR(read.ModelHeight, 2.0f, 1e-5);
        ASSERT_EQ(read.Model->materials.size(), model->materials.size());
        for (std::size_t i = 0; i < model->materials.size(); ++i) {
            EXPECT_EQ(read.Model->materials[i].name, model->materials[i].name);
            EXPECT_EQ(read.Model->materials[i].colours, model->materials[i].colours) << model->materials[i].name.toStdString();
        }
    }
}
}
