// Radius, angle, hatched area and edge line items: their records against bytes written from the
// record tables, the radius analysis, the angle between two box edges, the hatch styles and
// their patterns, and what each paints on a top view.
#include "DimFixture.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeRadial.h"
#include "dimensions/SizeShading.h"
#include "framework/Error.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numbers>

using namespace Dimensions;
using namespace DimFixture;
using InfoFurniture::TMemoryCursor;

namespace test_dim_marks {

QByteArray MarkHead(uint8_t style, int32_t view, int32_t key)
{
    return QByteArray(1, char(style)) + Hex("FFFFFFFF 00000000 15000000") + Le(view) + Le(key);
}
QByteArray Field(const QByteArray &text) { return Le<int32_t>(int32_t(text.size()) + 1) + text + "\0"_qba; }
// "R" then the automatic field holding the value.
QByteArray RadiusText(const QByteArray &value)
{
    const QByteArray face = "#" + Hex("C0E2F2EED0E0E7ECE5F0");
    return EmptyTextHead() + "\0"_qba + Field("R") + DefaultFormatBytes() + "\0"_qba + Field(value) + DefaultFormatBytes(face) +
           "\1"_qba;
}

void ClickMark(TSizeBaze &base, int x, int y)
{
    base.MouseMove(0, x, y);
    base.MouseDown(0, 0, x, y);
    base.MouseUp(0, 0, x, y);
}

// A 0.2 m box whose centre sits at (0.3, 0, 0.2): on the top view x 300 to 500, y 200 to 400.
CDataNode *MarkBox(CFurnitureTree &tree)
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    leaf->GetAbout()->m_Product.name = QStringLiteral("Box");
    leaf->GetAbout()->m_vPosition = {0.3f, 0, 0.2f};
    leaf->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
    return leaf;
}

// A base over the box's tree in the top view.
class DimMarksScene : public ::testing::Test {
protected:
    DimMarksScene()
    {
        base.SetBindTree(&tree);
        base.SetTree(&tree);
    }
    TTopView views;
    CFurnitureTree tree;
    CDataNode *box = MarkBox(tree);
    TSizeBaze base{&views};
};

// Everything a stored item must survive: the record read, written back the same, every cut refused.
template <class Item> Item *ReadMarkRecord(TSizeBaze &base, const QByteArray &record)
{
    const QByteArray chunk = "\1"_qba + record + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(base.GetStreamSize(0), chunk.size());
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
    TTopView views;
    for (int n = 0; n < record.size(); ++n) {
        TSizeBaze other(&views);
        const QByteArray cut = "\1"_qba + record.left(n);
        TMemoryCursor c = TMemoryCursor::ForRead(cut);
        EXPECT_THROW(other.Read(c), NkDamagedData) << n;
    }
    return base.Items().empty() ? nullptr : dynamic_cast<Item *>(base.Items().back().get());
}

TEST(DimMarks, RecordsOfTheFourStylesMatchTheirTablesAndRefuseEveryCut)
{
    TTopView views;
    {
        TSizeBaze base(&views);
        const QByteArray record = MarkHead(4, 2, -1) + Point(0.1f, 0, 0.2f) + Point(0.5f, 0, 0) + Point(0, 1, 0) + ExtHalf() +
                                  Field("500") + Hex("01") + RadiusText("500");
        auto *radius = ReadMarkRecord<TSizeRadial>(base, record);
        ASSERT_TRUE(radius);
        EXPECT_EQ(radius->View, 2);
        EXPECT_FLOAT_EQ(radius->Centre.z, 0.2f);
        EXPECT_FLOAT_EQ(radius->Leader.x, 0.5f);
        EXPECT_EQ(double(radius->Radius), 0.5);
        EXPECT_EQ(radius->ValueText, QStringLiteral("500"));
        EXPECT_TRUE(radius->Visible);
        EXPECT_EQ(radius->Texts[0]->Text(), QStringLiteral("R500"));
    }
    {
        TSizeBaze base(&views);
        const QByteArray text = EmptyTextHead() + "\0"_qba + Field("45") + DefaultFormatBytes("#" + Hex("C0E2F2EED0E0E7ECE5F0")) + "\1"_qba;
        const QByteArray record = MarkHead(6, 0, 7) + Le<int32_t>(7) + Le<int32_t>(0) + Le<int32_t>(4) + Le<int32_t>(9) +
                                  Le<int32_t>(3) + Le<int32_t>(0) + ExtOne() + Le<int32_t>(3) + text;
        auto *angle = ReadMarkRecord<TSizeAngle>(base, record);
        ASSERT_TRUE(angle);
        EXPECT_EQ(angle->Edge1.Key, 7);
        EXPECT_EQ(angle->Edge1.Second, 4);
        EXPECT_EQ(angle->Edge2.Key, 9);
        EXPECT_EQ(angle->Edge2.First, 3);
        EXPECT_EQ(angle->Sector, 3);
        EXPECT_EQ(double(angle->Radius), 1.0);
        // No tree yet: the angle waits for one.
        EXPECT_TRUE(angle->RecomputePending);
    }
    {
        TSizeBaze base(&views);
        const QByteArray face = Point(0, 1, 0) + Point(0, 0.1f, 0) + Point(1, 0, 0) + Point(0, 0, 1) + Le<int32_t>(12) +
                                Le<int32_t>(4) + Le<int32_t>(0) + Le<int32_t>(3) + Le<int32_t>(7) + Le<int32_t>(4);
        const QByteArray record = MarkHead(7, 0, -1) + face + Hex("00") + Le<int32_t>(5) + Le<int32_t>(0x0000FF);
        auto *hatch = ReadMarkRecord<TSizeShading>(base, record);
        ASSERT_TRUE(hatch);
        EXPECT_EQ(hatch->Face.nodeKey, 12);
        ASSERT_EQ(hatch->Face.vertices.size(), 4u);
        EXPECT_EQ(hatch->Face.vertices[2].first, 7);
        EXPECT_EQ(hatch->HatchStyle, 5);
        EXPECT_EQ(hatch->Colour, 0xFF);
        EXPECT_TRUE(hatch->Visible);
    }
    {
        TSizeBaze base(&views);
        const QByteArray record = MarkHead(8, 1, -1) + Hex("01") + Le<int32_t>(2) + Hex("06 000000") + Le<int32_t>(5) +
                                  Le<int32_t>(1) + Hex("01 000000") + Le<int32_t>(5) + Le<int32_t>(0);
        auto *line = ReadMarkRecord<TSizeLine>(base, record);
        ASSERT_TRUE(line);
        ASSERT_EQ(line->Refs.size(), 2u);
        EXPECT_EQ(line->Refs[0].Kind, 6);
        EXPECT_EQ(line->Refs[0].Index, 1);
        EXPECT_EQ(line->Refs[1].Kind, 1);
        // Node 5 is in no tree: the line is not valid and not shown.
        EXPECT_FALSE(line->Valid);
        EXPECT_FALSE(line->IsInView(1));
    }
    // A count of references beyond the record is damage before anything is made of it.
    TSizeBaze base(&views);
    const QByteArray huge = "\1"_qba + MarkHead(8, 0, -1) + Hex("01") + Le<int32_t>(0x7FFFFFFF) + "\0"_qba;
    TMemoryCursor c = TMemoryCursor::ForRead(huge);
    EXPECT_THROW(base.Read(c), NkDamagedData);
}

TEST(DimMarks, CoaxialArcsWithinOnePercentGiveOneRadiusItem)
{
    TTopView views;
    CFurnitureTree tree;
    CDataNode *box = MarkBox(tree);
    const int32_t key = box->GetKey();
    struct Case {
        double second;
        D3DVECTOR secondCentre;
        size_t items;
    } cases[] = {
        {0.1009, {0.3f, 0.05f, 0.2f}, 1}, // 100 and 100.9 mm, centres on the common axis
        {0.102, {0.3f, 0.05f, 0.2f}, 2},  // 102 mm: two radii
        {0.1, {0.3f, 0, 0.2f}, 2},        // coinciding centres are no axis
        {0.1, {0.4f, 0.05f, 0.2f}, 2},    // beside the axis
    };
    for (const Case &k : cases) {
        TSizeBaze base(&views);
        base.SetBindTree(&tree);
        base.SetTree(&tree);
        base.Radii.push_back({key, 0.1L, {0, 1, 0}, {0.3f, 0, 0.2f}, {0, 1, 2}});
        base.Radii.push_back({key, (long double)k.second, {0, -1, 0}, k.secondCentre, {4, 5, 6}});
        base.Radii.push_back({key, 0, {0, 1, 0}, {0, 0, 0}, {7}}); // a zero radius is no arc
        AnalizingTreeOfSizeRadius(&base);
        ASSERT_EQ(base.Items().size(), k.items) << k.second;
        auto *first = dynamic_cast<TSizeRadial *>(base.Items()[0].get());
        ASSERT_TRUE(first);
        // The candidate's radius stands; the leader ends on the middle vertex of the arc (1).
        EXPECT_EQ(double(first->Radius), double(0.1L));
        EXPECT_EQ(first->ValueText, QStringLiteral("100"));
        EXPECT_FLOAT_EQ(first->Leader.x, -0.1f);
        EXPECT_FLOAT_EQ(first->Leader.y, -0.1f);
        EXPECT_TRUE(first->Visible);
    }
    TSizeBaze base(&views);
    base.SetBindTree(&tree);
    TSizeRadial radial(&base, 0, nullptr);
    EXPECT_THROW(radial.Set({key, 0.1L, {}, {}, {}}), NkError);
    EXPECT_THROW(radial.Set({key + 100, 0.1L, {}, {}, {1}}), NkError);
    TSizeBaze none(&views);
    EXPECT_THROW(AnalizingTreeOfSizeRadius(&none), NkError);
}

TEST_F(DimMarksScene, ARadiusIsPickedOnAVertexOfItsArcAndPaintsRAndTheValue)
{
    // An "arc" through the top corners 3 and 7 (screen (300, 400) and (500, 400)).
    base.Radii.push_back({box->GetKey(), 0.1L, {0, 1, 0}, {0.3f, 0.1f, 0.2f}, {3, 7}});
    base.StartCreate(4, 0, 1);
    base.MouseMove(0, 200, 200);
    EXPECT_EQ(base.CurrentRadius, -1);
    EXPECT_FALSE(base.CurrentItem->Visible);
    base.MouseMove(0, 302, 399);
    EXPECT_EQ(base.CurrentRadius, 0);
    base.MouseDown(0, 0, 302, 399);
    base.MouseUp(0, 0, 302, 399);
    ASSERT_EQ(base.Items().size(), 2u);
    auto *radius = dynamic_cast<TSizeRadial *>(base.Items()[0].get());
    ASSERT_TRUE(radius && radius->Visible);
    EXPECT_FLOAT_EQ(radius->Leader.x, -0.1f);
    EXPECT_FLOAT_EQ(radius->Leader.z, 0.1f);
    const QImage image = PaintBase(base, QSize(800, 600));
    EXPECT_EQ(radius->Texts[0]->Text(), QStringLiteral("R100"));
    // The leader from the centre to the corner and the centre's black cross.
    EXPECT_NE(image.pixel(350, 350), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(403, 303), qRgb(0, 0, 0));
}

TEST_F(DimMarksScene, TheAngleOfTwoBoxEdgesIsARightAngleWithASquareMarkAndItsSectors)
{
    // The top edges from corner 0 (screen (300, 200)) along x and along z.
    auto *angle = static_cast<TSizeAngle *>(base.CreateSize(6, nullptr));
    angle->Edge1 = {box->GetKey(), 0, 4};
    angle->Edge2 = {box->GetKey(), 0, 3};
    angle->ComputeAngle();
    EXPECT_NEAR(double(angle->Angle), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(angle->Vertex.x, 0.2, 1e-6);
    EXPECT_NEAR(angle->Vertex.z, 0.1, 1e-6);
    angle->Radius = 0.05L;
    angle->Visible = true;
    const QImage image = PaintBase(base, QSize(800, 600));
    EXPECT_EQ(angle->ValueText, QStringLiteral("90"));
    // The legs run away from the box (up and left on the screen); the square mark's far side
    // 50 px out, the text √2 farther along the bisector.
    EXPECT_NE(image.pixel(250, 175), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(275, 150), qRgb(255, 255, 255));
    const D3DVECTOR bisector = Unit(Add(angle->Side1, angle->Side2));
    const D3DVECTOR at = angle->Texts[0]->Anchors[0].Point;
    EXPECT_NEAR(Length(Sub(at, angle->Vertex)), 0.05 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(Cosine(Sub(at, angle->Vertex), bisector), 1, 1e-6);
    // The other angles: sector 1 is the supplement; 2 keeps the value, reversing both sides.
    const D3DVECTOR s1 = angle->Side1;
    angle->Sector = 2;
    angle->ComputeAngle();
    EXPECT_NEAR(double(angle->Angle), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(Dot(angle->Side1, s1), -1, 1e-6);
    // A handle dragged into another quadrant takes the arc there; sectors add modulo 4.
    TDimMouse m;
    views.Ray(300 - 30, 200 + 30, m.Origin, m.Direction);
    angle->DragHandle(m, 0);
    EXPECT_NEAR(double(angle->Radius), 0.03 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(Cosine(Add(angle->Side1, angle->Side2), Sub(m.Origin, Vec(0.2, m.Origin.y, 0.1))), 1, 1e-6);
    EXPECT_EQ(angle->Sector, 3);
    const D3DVECTOR placed = angle->Side1;
    angle->ComputeAngle();
    EXPECT_NEAR(Dot(angle->Side1, placed), 1, 1e-6);
    // The node gone: the angle leaves the view.
    tree.DeleteAll();
    angle->ViewUpdate(0);
    EXPECT_FALSE(angle->IsInView(0));
}

TEST(DimMarks, HatchStylesListThePatternsByNameAndMapListPositions)
{
    EnsureGuiApplication();
    QTemporaryDir dir;
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    tile.setPixel(0, 0, qRgb(255, 255, 0));
    ASSERT_TRUE(tile.save(dir.filePath("02_Stone.bmp")));
    ASSERT_TRUE(tile.save(dir.filePath("01_Wood.bmp")));
    const THatchTable table = THatchTable::Load(dir.path());
    ASSERT_EQ(table.Names.size(), 9);
    EXPECT_EQ(table.Names[0], QStringLiteral("Горизонтальная"));
    EXPECT_EQ(table.Names[6], QStringLiteral("Заливка цветом"));
    EXPECT_EQ(table.Names[7], QStringLiteral("Wood"));
    EXPECT_EQ(table.Names[8], QStringLiteral("Stone"));
    EXPECT_EQ(THatchTable::Load(dir.filePath("none")).Names.size(), 7);
    const int positions[][2] = {{0, 2}, {1, 1}, {2, 4}, {3, 3}, {4, 6}, {5, 5}, {6, 0}, {7, 7}, {11, 11}, {12, 12}};
    for (const auto &p : positions) {
        EXPECT_EQ(THatchTable::StyleOfPosition(p[0]), p[1]) << p[0];
        EXPECT_EQ(THatchTable::PositionOfStyle(p[1]), p[0]) << p[1];
    }
    EXPECT_EQ(table.Brush(7, 0).style(), Qt::TexturePattern);
    EXPECT_EQ(table.Brush(9, 0).style(), Qt::NoBrush);
    EXPECT_EQ(table.Brush(0, 0x0000FF).color(), QColor(255, 0, 0));
}

TEST_F(DimMarksScene, AHatchedFaceIsPickedFilledAndAPatternCoversTheWholePolygon)
{
    EnsureGuiApplication();
    pNodePlaneVertex top;
    top.nodeKey = box->GetKey();
    top.normal = {0, 1, 0};
    top.point = {0, 0.1f, 0};
    for (int32_t i : {0, 3, 7, 4}) top.vertices.emplace_back(i, nullptr);
    pNodePlaneVertex side = top;
    side.normal = {1, 0, 0};
    base.Contours = {side, top};
    base.ShadingStyle = 0;
    base.ShadingColour = 0x0000FF;
    base.StartCreate(7, 0, 1);
    base.MouseMove(0, 400, 300);
    base.MouseDown(0, 0, 400, 300);
    base.MouseUp(0, 0, 400, 300);
    auto *hatch = dynamic_cast<TSizeShading *>(base.Items()[0].get());
    ASSERT_TRUE(hatch);
    EXPECT_EQ(hatch->Face.nodeKey, box->GetKey());
    EXPECT_EQ(hatch->Face.vertices.size(), 4u);
    base.StopCreate();
    QImage image = PaintBase(base, QSize(800, 600));
    EXPECT_EQ(image.pixel(400, 300), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(250, 300), qRgb(255, 255, 255));
    // Off the face: nothing picked.
    TSizeShading miss(&base, 0, nullptr);
    TDimMouse m;
    views.Ray(100, 100, m.Origin, m.Direction);
    miss.PickFace(m);
    EXPECT_EQ(miss.Face.nodeKey, 0);
    // A big box with a pattern: painted far beyond 1024 × 768 pixels too.
    views.PixelsPerMm = 6;
    QTemporaryDir dir;
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    ASSERT_TRUE(tile.save(dir.filePath("01_Blue.bmp")));
    const THatchTable table = THatchTable::Load(dir.path());
    base.Hatches = &table;
    hatch->HatchStyle = 7;
    image = PaintBase(base, QSize(3200, 2600));
    EXPECT_EQ(image.pixel(2400, 1800), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2000, 1000), qRgb(0, 0, 255));
    // A vertex index the mesh does not have: the item is not shown.
    hatch->Face.vertices[1].first = 100;
    EXPECT_FALSE(hatch->IsInView(0));
}

TEST_F(DimMarksScene, AnEdgeLineDrawsTheEdgeOrTheWholeRoundedContourItBelongsTo)
{
    EnsureGuiApplication();
    base.StartCreate(8, 0, 1);
    ClickMark(base, 400, 201);
    auto *line = dynamic_cast<TSizeLine *>(base.Items()[0].get());
    ASSERT_TRUE(line && line->Valid);
    EXPECT_EQ(line->Refs.size(), 2u);
    // The same edge when both its ends lie in one rounded contour: every point of it.
    base.Radii.push_back({box->GetKey(), 0.1L, {0, 1, 0}, {}, {3, 0, 4, 7}});
    ClickMark(base, 400, 201);
    auto *contour = dynamic_cast<TSizeLine *>(base.Items()[1].get());
    ASSERT_TRUE(contour && contour->Valid);
    ASSERT_EQ(contour->Refs.size(), 4u);
    EXPECT_EQ(contour->Refs[0].Index, 3);
    EXPECT_EQ(contour->Refs[3].Index, 7);
    base.StopCreate();
    const QImage image = PaintBase(base, QSize(800, 600));
    // 4 px black along the top edge and the right side of the contour.
    EXPECT_EQ(image.pixel(400, 200), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(500, 300), qRgb(0, 0, 0));
    // The box deleted: both lines lose their points and are not drawn.
    tree.DeleteAll();
    for (const auto &item : base.Items()) {
        item->Attach(&tree, 0);
        EXPECT_FALSE(item->IsInView(0));
    }
}

}
