// The bind point search over a 200 mm box in the top view: the kinds in their order, the node
// filter, fitting holes, the alignment guides, the free point, the snap mask of the switches,
// the axis constraint and the label painted with the found point.
#include "DimFixture.h"

#include "dimensions/BindSearch.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeFurniture.h"
#include "framework/Error.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Dimensions;

namespace test_dim_bind_search {

struct TSearchScene : ::testing::Test {
    DimFixture::TTopView Views;
    CFurnitureTree Tree;
    CDataNode *Box = nullptr;
    TSizeBaze Base{&Views};
    void SetUp() override
    {
        Box = Tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
        Tree.ApplyAllMatrices();
        Base.SetTree(&Tree);
    }
    // The search at a view pixel with a tolerance of 5 mm.
    std::unique_ptr<TBindPoint> At(double x, double y, uint32_t request, TBindSearchResult &r,
                                   const std::vector<int32_t> *keys = nullptr, bool include = false)
    {
        D3DVECTOR o, d;
        Views.Ray(x, y, o, d);
        return FindPoint(&Base, o, d, &Tree, request, 0.005L, r, keys, include);
    }
};

TEST_F(TSearchScene, TheKindsInTheirOrder)
{
    TBindSearchResult r;
    // Near a corner and its edges: the vertex, the top one (nearer the eye).
    auto bind = At(202, 198, BPT_VERTEX | BPT_LINE_POINT | BPT_LINE_MIDDLE | BPT_PLANE_POINT, r);
    ASSERT_EQ(bind->Kind, TBindPoint::Vertex);
    EXPECT_EQ(r.Flags, BPT_VERTEX);
    EXPECT_NEAR(bind->Point.y, 0.1, 1e-6);
    struct TCase {
        double X, Y;
        uint32_t Request, Flags;
        uint8_t Kind;
    } const cases[] = {
        // The middle of the right edge (x = 100 mm, z from -100 to 100) by every kind at once.
        {201, 100, BPT_ALL, BPT_LINE_MIDDLE, TBindPoint::Line},
        {201, 140, BPT_LINE_POINT | BPT_LINE_MIDDLE, BPT_LINE_POINT, TBindPoint::Line},
        // Beyond the edge's end: no edge point, nothing else asked: the free point.
        {204, 204, BPT_LINE_POINT, 0, TBindPoint::Plain},
        {150, 150, BPT_LINE_POINT | BPT_PLANE_POINT, BPT_PLANE_POINT, TBindPoint::Plane},
        {150, 150, BPT_VERTEX, 0, TBindPoint::Plain},
    };
    for (const TCase &c : cases) {
        bind = At(c.X, c.Y, c.Request, r);
        EXPECT_EQ(bind->Kind, c.Kind) << c.X << "," << c.Y;
        EXPECT_EQ(r.Flags, c.Flags) << c.X << "," << c.Y;
    }
    bind = At(201, 140, BPT_LINE_POINT, r);
    EXPECT_NEAR(bind->Point.z, 0.04, 1e-3);
    EXPECT_NEAR(bind->Point.x, 0.1, 1e-6);
    // A top-view miss: the floor, flags 0.
    bind = At(600, 600, BPT_ALL, r);
    EXPECT_EQ(bind->Kind, TBindPoint::Plain);
    EXPECT_EQ(r.Flags, 0u);
    EXPECT_EQ(bind->Point.y, 0.f);
    EXPECT_NEAR(bind->Point.x, 0.5, 1e-6);
    EXPECT_THROW(FindPoint(&Base, {}, {0, -1, 0}, nullptr, BPT_ALL, 0.005L, r), NkBrokenCondition);
}

TEST_F(TSearchScene, TheFilterLeavesNodesOut)
{
    TBindSearchResult r;
    const std::vector<int32_t> keys{Box->GetKey()};
    EXPECT_EQ(At(200, 200, BPT_VERTEX, r, &keys, false)->Kind, TBindPoint::Plain);
    EXPECT_EQ(At(200, 200, BPT_VERTEX, r, &keys, true)->Kind, TBindPoint::Vertex);
    EXPECT_EQ(At(200, 200, BPT_VERTEX, r, nullptr, true)->Kind, TBindPoint::Plain);
}

TEST_F(TSearchScene, AVertexGuideAlongXGivesAPointOnThatLine)
{
    TBindSearchResult r;
    auto bind = At(300, 201, BPT_ALIGN_X, r);
    EXPECT_EQ(bind->Kind, TBindPoint::Plain);
    EXPECT_EQ(r.Flags, BPT_ALIGN_X);
    EXPECT_NEAR(bind->Point.z, 0.1, 1e-6);
    EXPECT_NEAR(bind->Point.x, 0.2, 1e-6);
    // Near the crossing of an X and a Z guide of the same corner: both bits.
    bind = At(201, 201, BPT_ALIGN_X | BPT_ALIGN_Z, r);
    EXPECT_EQ(r.Flags & (BPT_ALIGN_X | BPT_ALIGN_Z), r.Flags);
    EXPECT_NE(r.Flags, 0u);
}

// Where an X guide of one box and a Z guide of another cross, the point is the crossing itself:
// x from the Z guide, z from the X guide, on the height of the guides' vertices.
TEST_F(TSearchScene, TwoGuidesCrossAtThePointOfBoth)
{
    CDataNode *second = Tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    second->GetAbout()->m_vPosition = {0.4f, 0, 0.3f};
    second->GetAbout()->UpdateMatrix();
    Tree.ApplyAllMatrices();
    struct TCase {
        double X, Y; // the mouse, view pixels
        float PointX, PointZ;
    } cases[] = {
        {401, 201, 0.3f, 0.1f}, // the first box's X guide z = 100 mm, the second's Z guide x = 300 mm
        {602, 199, 0.5f, 0.1f}, // the same X guide, the second's far Z guide
        {198, 302, 0.1f, 0.2f}, // the second box's X guide z = 200 mm, the first's Z guide x = 100 mm
        {-2, 499, -0.1f, 0.4f}, // the second's far X guide, the first's near Z guide
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        TBindSearchResult r;
        auto bind = At(c.X, c.Y, BPT_ALIGN_X | BPT_ALIGN_Z, r);
        EXPECT_EQ(bind->Kind, TBindPoint::Plain);
        EXPECT_EQ(r.Flags, uint32_t(BPT_ALIGN_X | BPT_ALIGN_Z));
        EXPECT_NEAR(bind->Point.x, c.PointX, 1e-5);
        EXPECT_NEAR(bind->Point.z, c.PointZ, 1e-5);
        EXPECT_NEAR(std::fabs(bind->Point.y), 0.1, 1e-5);
    }
}

TEST_F(TSearchScene, AFittingHoleIsTakenAsAPlainPointAlongItsAxis)
{
    auto *item = static_cast<TSizeFurniture *>(Base.CreateSize(9, nullptr));
    item->PrivateTree().AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.02f, 0, 0, 0))));
    item->PrivateTree().ApplyAllMatrices();
    item->Holes = {{{0, 0.01f, 0}, {0, -1, 0}}};
    item->Offset = {0.3f, 0, 0};
    item->Visible = true;
    item->Rebuild(&Tree);
    ASSERT_TRUE(item->CopyNode());
    TBindSearchResult r;
    auto bind = At(401, 100, BPT_HOLE, r);
    EXPECT_EQ(bind->Kind, TBindPoint::Plain);
    EXPECT_EQ(r.Flags, BPT_HOLE);
    EXPECT_NEAR(bind->Point.x, 0.3, 1e-6);
    EXPECT_NEAR(r.HoleDirection.y, -1, 1e-6);
    // The copy itself is never a vertex target: the item stands for it.
    EXPECT_EQ(At(410, 110, BPT_VERTEX, r)->Kind, TBindPoint::Plain);
}

TEST_F(TSearchScene, TheSnapSwitchesGiveTheRequestAndTheAxisConstraint)
{
    struct TCase {
        uint16_t Flags;
        uint32_t Mask;
    } const cases[] = {{22, 17}, {0, 16}, {64, 18}, {32, 20}, {2048, 0xF0}, {1024, 0x110}, {2 | 64 | 32 | 2048 | 1024, 0x1F7}};
    for (const TCase &c : cases) {
        Base.SetSnapFlags(c.Flags);
        EXPECT_EQ(Base.SnapMask, c.Mask) << c.Flags;
    }
    Base.SetSnapFlags(22);
    Base.ToggleSnap(2);
    EXPECT_EQ(Base.SnapMask, 16u);
    Base.ToggleSnap(2);
    EXPECT_EQ(Base.SnapMask, 17u);
    // At 1 px/mm the tolerance is 50 mm.
    D3DVECTOR v{1, 0.0001f, 0};
    EXPECT_NEAR(Base.AxisConstraint(v, false), 1e-8, 1e-12);
    EXPECT_EQ(v.y, 0.f);
    EXPECT_EQ(v.x, 1.f);
    D3DVECTOR far{1, 0.2f, 0};
    EXPECT_EQ(Base.AxisConstraint(far, false), 1e10);
    EXPECT_EQ(far.y, 0.2f);
    Base.SetSnap(1);
    D3DVECTOR off{1, 0.0001f, 0};
    EXPECT_EQ(Base.AxisConstraint(off, false), 1e10);
    EXPECT_NEAR(Base.AxisConstraint(off, true), 1e-8, 1e-12);
}

TEST_F(TSearchScene, TheLabelNamesTheKindAndTheAlignments)
{
    DimFixture::EnsureGuiApplication();
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TBindSearchResult r;
    auto bind = At(200, 200, BPT_VERTEX, r);
    EXPECT_EQ(PaintBindPoint(p, bind.get(), r, Views, true, image.rect()), QStringLiteral(" Точка панели"));
    bind = At(201, 100, BPT_LINE_MIDDLE, r);
    EXPECT_EQ(PaintBindPoint(p, bind.get(), r, Views, true, image.rect()), QStringLiteral(" Середина отрезка "));
    bind = At(150, 150, BPT_PLANE_POINT, r);
    r.Flags |= BPT_ALIGN_X;
    EXPECT_EQ(PaintBindPoint(p, bind.get(), r, Views, true, image.rect()),
              QStringLiteral(" Точка на панели +Выравнивание по X"));
    // The red marker of half size 5 around the point.
    EXPECT_EQ(image.pixelColor(145, 150), QColor(255, 0, 0));
    r.Flags = BPT_VERTEX;
    EXPECT_THROW(PaintBindPoint(p, bind.get(), r, Views, true, image.rect()), NkBrokenCondition);
    EXPECT_THROW(PaintBindPoint(p, nullptr, r, Views, true, image.rect()), NkBrokenCondition);
}

}
