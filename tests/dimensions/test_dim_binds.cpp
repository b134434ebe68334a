// Bind points on a scene tree: each code of RefreshBind, a line bind following its edge, a
// plane bind keeping its distances, and the vertex snap of the base.
#include "DimFixture.h"

#include "dimensions/BindPoint.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeNote.h"
#include "framework/Error.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_binds {

CDataNode *AddBox(CFurnitureTree &tree, float size, const char *name = "Box")
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(size, 0, 0, 0))));
    leaf->GetAbout()->m_Product.name = QString::fromLatin1(name);
    tree.ApplyAllMatrices();
    return leaf;
}

D3DVECTOR VertexOf(CDataNode *node, int i)
{
    const ObjVertex v = node->GetData()->pData->parts[0].vertices[size_t(i)];
    D3DVECTOR p{v.x, v.y, v.z};
    TransformPoint(p, p, node->GetAbout()->m_mWorld);
    return p;
}

void MoveBy(CFurnitureTree &tree, CDataNode *node, float dx)
{
    node->GetAbout()->m_vPosition.x += dx;
    node->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
}

TEST(DimBinds, RefreshCodesAndFollowingTheNode)
{
    CFurnitureTree tree;
    CDataNode *box = AddBox(tree, 1);
    const int32_t key = box->GetKey();
    TBindPointVertexTree vertex(key, 0, 3, &tree);
    EXPECT_EQ(vertex.RefreshBind(&tree), TBindPoint::Solved);
    const D3DVECTOR before = VertexOf(box, 3);
    EXPECT_FLOAT_EQ(vertex.Point.x, before.x);
    // Codes 1 to 4 keep the point where it was.
    struct TCase {
        std::unique_ptr<TBindPoint> Bind;
        uint8_t Code;
    };
    std::vector<TCase> cases;
    cases.push_back({std::make_unique<TBindPointVertexTree>(key + 1000, 0, 0, nullptr), TBindPoint::NoNode});
    cases.push_back({std::make_unique<TBindPointVertexTree>(key, 0, 100000, nullptr), TBindPoint::NoVertex});
    cases.push_back({std::make_unique<TBindPointVertexTree>(key, 5, 0, nullptr), TBindPoint::NoPart});
    cases.push_back({std::make_unique<TBindPointPlaneTree>(key, 0, 100000, 0, 0, nullptr), TBindPoint::NoFace});
    cases.push_back({std::make_unique<TBindPointLineTree>(key, 0, 0, -1, 0.5L, nullptr), TBindPoint::NoVertex});
    for (TCase &k : cases) {
        k.Bind->Point = {7, 8, 9};
        EXPECT_EQ(k.Bind->RefreshBind(&tree), k.Code);
        EXPECT_EQ(k.Bind->Point.x, 7);
    }
    EXPECT_THROW(vertex.RefreshBind(nullptr), NkBrokenCondition);

    // A line bind at t = 0.5 stays in the middle of its edge when the node moves.
    TBindPointLineTree line(key, 0, 0, 1, 0.5L, &tree);
    const D3DVECTOR a = VertexOf(box, 0), b = VertexOf(box, 1);
    EXPECT_NEAR(line.Point.x, (a.x + b.x) / 2, 1e-6);
    MoveBy(tree, box, 2);
    EXPECT_EQ(line.RefreshBind(&tree), TBindPoint::Solved);
    EXPECT_NEAR(line.Point.x, (a.x + b.x) / 2 + 2, 1e-5);
    EXPECT_EQ(vertex.RefreshBind(&tree), TBindPoint::Solved);
    EXPECT_NEAR(vertex.Point.x, before.x + 2, 1e-5);
    // Assign copies between binds of one kind only.
    TBindPoint plain({1, 1, 1});
    vertex.Assign(line);
    EXPECT_NEAR(vertex.Point.x, before.x + 2, 1e-5);
    plain.Assign(TBindPoint({3, 3, 3}));
    EXPECT_EQ(plain.Point.x, 3);
}

TEST(DimBinds, LineBindAlignsWithoutALatchAndTakesAAsZero)
{
    TBindPointLineTree line;
    line.A = {0, 0, 0};
    line.B = {1, 0, 0};
    line.Direction = {1, 0, 0};
    line.Point = {0.5f, 0, 0};
    // The point at A itself lies on the edge at parameter 0.
    EXPECT_TRUE(line.SetOnLine({0, 0, 0}));
    EXPECT_EQ(line.T, 0);
    // A vertical line through x = 0.25 meets the edge: aligned; a second request works too.
    EXPECT_TRUE(line.AlignTo({0.25f, 1, 0}, {0, 1, 0}));
    EXPECT_NEAR(double(line.T), 0.25, 1e-6);
    EXPECT_TRUE(line.AlignTo({0.75f, 1, 0}, {0, 1, 0}));
    EXPECT_NEAR(double(line.T), 0.75, 1e-6);
    // Beyond the edge, or 2 mm beside it: refused.
    EXPECT_FALSE(line.AlignTo({1.5f, 1, 0}, {0, 1, 0}));
    EXPECT_FALSE(line.AlignTo({0.5f, 1, 0.002f}, {0, 1, 0}));
}

TEST(DimBinds, VertexSnapNearestAndNearerToTheEye)
{
    DimFixture::TTopView views;
    CFurnitureTree tree;
    CDataNode *box = AddBox(tree, 0.2f);
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    // The box's corner (0.1, y, 0.1) lies at pixel (200, 200); its top one is nearer the eye.
    TDimMouse m;
    m.X = 203;
    m.Y = 198;
    views.Ray(m.X, m.Y, m.Origin, m.Direction);
    auto bind = base.FindBindPoint(m, nullptr, false);
    ASSERT_EQ(bind->Kind, TBindPoint::Vertex);
    EXPECT_EQ(base.BindKind.Flags, BPT_VERTEX);
    auto &vertex = static_cast<TBindPointVertexTree &>(*bind);
    EXPECT_EQ(vertex.NodeKey, box->GetKey());
    EXPECT_NEAR(bind->Point.x, 0.1, 1e-6);
    EXPECT_NEAR(bind->Point.z, 0.1, 1e-6);
    EXPECT_NEAR(bind->Point.y, 0.1, 1e-6);
    // A miss in the top view: a plain point on the floor.
    m.X = 600;
    m.Y = 600;
    views.Ray(m.X, m.Y, m.Origin, m.Direction);
    bind = base.FindBindPoint(m, nullptr, false);
    EXPECT_EQ(bind->Kind, TBindPoint::Plain);
    EXPECT_EQ(base.BindKind.Flags, 0u);
    EXPECT_EQ(bind->Point.y, 0);
    EXPECT_NEAR(bind->Point.x, 0.5, 1e-6);
    // The point snap leaves service objects out.
    ASSERT_TRUE(base.Snap({0, -1, 0}, {0.1f, 10, 0.1f}));
    EXPECT_EQ(base.PointSnap.Kind, 6);
    box->GetAbout()->m_Product.name = QStringLiteral("\n");
    base.Snap({0, -1, 0}, {0.1f, 10, 0.1f});
    EXPECT_NE(base.PointSnap.Kind, 6);
}

TEST(DimBinds, ADimensionFromAnEdgeTakesBothItsVertices)
{
    DimFixture::TTopView views;
    CFurnitureTree tree;
    CDataNode *box = AddBox(tree, 0.2f);
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    base.StartCreate(1, 0, 2);
    // A click far from every edge does nothing.
    base.MouseMove(0, 700, 700);
    base.MouseUp(0, 0, 700, 700);
    EXPECT_EQ(base.CreateStep, 0);
    // Near the box's front edge (z = 0.1, from x = -0.1 to 0.1): both its ends, then the line.
    base.MouseMove(0, 150, 230);
    ASSERT_TRUE(base.PickedEdge);
    base.MouseUp(0, 0, 150, 230);
    EXPECT_EQ(base.CreateStep, 2);
    base.MouseMove(0, 150, 260);
    base.MouseUp(0, 0, 150, 260);
    ASSERT_EQ(base.Items().size(), 2u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ValueText, QStringLiteral("200"));
    EXPECT_EQ(item->BindA->Kind, TBindPoint::Vertex);
    EXPECT_EQ(static_cast<TBindPointVertexTree &>(*item->BindA).NodeKey, box->GetKey());
    EXPECT_NEAR(double(item->OffsetDistance), 0.06, 1e-3);
    base.StopCreate();
}

}

namespace test_dim_binds {

// The ends of overall dimensions and callouts come from the bind point search (20 pixels,
// the snap mask); a radius needs the point snap's vertex; an edge is the edge pick's, shown.
TEST(DimBinds, TheItemsSnapThroughTheSearchesOfTheirKind)
{
    DimFixture::TTopView views;
    CFurnitureTree tree;
    CDataNode *box = AddBox(tree, 0.2f);
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    // 14 pixels right of the corner at (200, 200): beyond the point snap, within the search.
    for (const int style : {1, 2}) {
        base.StartCreate(style, 0, 1);
        base.MouseMove(0, 214, 200);
        const TBindPoint *bind = style == 1 ? static_cast<TSizeGabarite *>(base.CurrentItem)->BindB.get()
                                            : static_cast<TSizeNote *>(base.CurrentItem)->LeaderBind.get();
        ASSERT_TRUE(bind) << style;
        EXPECT_EQ(bind->Kind, TBindPoint::Vertex) << style;
        EXPECT_EQ(base.BindKind.Flags, BPT_VERTEX) << style;
        EXPECT_TRUE(base.ShownBindPoint()) << style;
        // With the vertex switch off the search takes the face under the mouse.
        base.ResetSnap(2);
        base.MouseMove(0, 190, 190);
        EXPECT_EQ(base.BindKind.Flags, BPT_PLANE_POINT) << style;
        base.SetSnap(2);
    }
    // A radius on the box's top contour: only a vertex of the point snap picks it.
    base.Radii.push_back({box->GetKey(), 0.1L, {0, 1, 0}, {}, {3, 0, 4, 7}});
    base.StartCreate(4, 0, 1);
    base.MouseMove(0, 203, 198);
    EXPECT_EQ(base.CurrentRadius, 0);
    EXPECT_EQ(base.PointSnap.Kind, 6);
    base.ResetSnap(2);
    base.MouseMove(0, 203, 198);
    EXPECT_EQ(base.CurrentRadius, -1);
    EXPECT_FALSE(base.PointSnap.Active);
    base.SetSnap(2);
    // An edge line: the edge under the mouse is shown for the next render.
    base.StartCreate(8, 0, 1);
    base.MouseMove(0, 150, 203);
    EXPECT_TRUE(base.EdgeFeedback.Active);
    EXPECT_EQ(base.EdgeFeedback.NodeKey, box->GetKey());
    const QImage image = DimFixture::PaintBase(base, QSize(400, 400));
    EXPECT_EQ(image.pixelColor(150, 200), QColor(255, 0, 0));
    base.StopCreate();
}

}
