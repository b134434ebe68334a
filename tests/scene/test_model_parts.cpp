// Operations on multi-part objects: the lamp box, scaling and moving, fillings of openings and
// the cut-out image.
#include "framework/Serialization/MemoryCursor.h"
#include "scene/ModelParts.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// The part gets vertices but no faces, which is enough for tests that look at names and positions.
Obj Part(const QString &name, std::vector<std::array<float, 3>> points)
{
    Obj part;
    part.name = name;
    for (const auto &p : points) {
        ObjVertex v;
        v.x = p[0], v.y = p[1], v.z = p[2];
        part.vertices.push_back(v);
    }
    return part;
}

// Lays the named parts side by side, each 1 wide, 2 high and 0.1 deep: part i runs from x = i to i
// + 1, with its minimum corner in vertex 0 and its maximum in vertex 1. The filling names are
// registered first because the part checks go by them.
shkaf Window(std::initializer_list<const char *> names)
{
    RegisterStandardFillingNames();
    shkaf model;
    float x = 0;
    for (const char *name : names) {
        model.parts.push_back(Part(QString::fromUtf8(name), {{x, 0, 0}, {x + 1, 2, 0.1f}}));
        x += 1;
    }
    return model;
}
}

TEST(ModelParts, BoxObject)
{
    const auto box = MakeBoxObject(7, 0, 1.95f, 0);
    // NumFurn is 0 although parts[0] exists, so it must not be read as a count of parts.
    ASSERT_EQ(box->NumFurn(), 0);
    EXPECT_EQ(box->LastMaterial(), -1);
    const Obj &part = box->parts[0];
    EXPECT_EQ(part.name, QStringLiteral("\n"));
    ASSERT_EQ(part.VertexCount(), 8);
    ASSERT_EQ(part.FaceCount(), 12);
    D3DVECTOR lo, hi;
    part.GetBounds(lo, hi);
    // An edge of 7 gives 3.5 to either side of the centre, so with the centre at y = 1.95 the box
    // runs from -1.55 to 5.45.
    EXPECT_FLOAT_EQ(lo.x, -3.5f);
    EXPECT_FLOAT_EQ(lo.y, -1.55f);
    EXPECT_FLOAT_EQ(hi.y, 5.45f);
    EXPECT_FLOAT_EQ(hi.z, 3.5f);
    // Every cube edge is visible once in each of the two squares that share it; diagonals never.
    std::map<std::pair<int, int>, int> visible;
    for (const ObjFace &f : part.faces) {
        // An edge is stored under its smaller index first, so that two faces walking it in
        // opposite directions add to the same entry.
        const int v[3] = {f.a, f.b, f.c};
        const uint8_t on[3] = {f.visibleAB, f.visibleBC, f.visibleCA};
        for (int k = 0; k < 3; ++k)
            if (on[k]) ++visible[{std::min(v[k], v[(k + 1) % 3]), std::max(v[k], v[(k + 1) % 3])}];
        // Each square is cut into two triangles, and the one hidden side of each is the diagonal.
        // The 24 visible sides left make 12 edges seen twice.
        EXPECT_EQ(f.visibleAB + f.visibleBC + f.visibleCA, 2);
    }
    ASSERT_EQ(visible.size(), 12u);
    for (const auto &[edge, count] : visible) {
        const ObjVertex &a = part.vertices[std::size_t(edge.first)], &b = part.vertices[std::size_t(edge.second)];
        // The ends of a true cube edge differ in one coordinate, those of a diagonal in two.
        EXPECT_EQ((a.x != b.x) + (a.y != b.y) + (a.z != b.z), 1) << "a diagonal is shown";
        EXPECT_EQ(count, 2);
    }
}

TEST(ModelParts, ScaleMoveTurnMirrorAndReverse)
{
    shkaf model;
    model.parts.push_back(Part("a", {{0, 0, 0}, {1, 3, 4}}));
    model.parts.push_back(Part("b", {{0.5f, 1.5f, 2}}));
    // The sizes come in the order x, z, y: x grows from 1 to 2, -1 keeps z at 4, and y shrinks
    // from 3 to 1.
    model.ScaleTo(2, -1, 1, -1);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[1].x, 2);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[1].y, 1);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[1].z, 4);
    // Part 0 is measured, both parts scaled.
    model.ScaleTo(4, 0, 0, 0);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[1].x, 4);
    // Doubled by both calls: 0.5 to 1 to 2.
    EXPECT_FLOAT_EQ(model.parts[1].vertices[0].x, 2);
    // A flat model keeps scale 1 along the axis where it has no extent.
    shkaf flat;
    flat.parts.push_back(Part("f", {{0, 5, 0}, {2, 5, 2}}));
    flat.ScaleTo(1, 1, 1, -1);
    EXPECT_FLOAT_EQ(flat.parts[0].vertices[1].y, 5);
    EXPECT_TRUE(std::isfinite(flat.parts[0].vertices[1].x));
    EXPECT_FLOAT_EQ(flat.parts[0].vertices[1].x, 1);

    model.MoveTo(0, 0, 0, -1);
    D3DVECTOR lo, hi;
    model.GetBounds(-1, lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 0);
    EXPECT_FLOAT_EQ(lo.y, 0);
    EXPECT_FLOAT_EQ(lo.z, 0);
    // Here the second number is y, unlike in ScaleTo.
    model.MoveTo(1, 2, 3, -1);
    model.GetBounds(-1, lo, hi);
    EXPECT_FLOAT_EQ(lo.y, 2);

    shkaf turn;
    turn.parts.push_back(Part("t", {{1, 5, 0}}));
    turn.RotateY(float(M_PI / 2), 0);
    // A quarter turn takes +x to -z, so (1, 5, 0) becomes (0, 5, -1). The cosine of a rounded
    // angle is not exactly 0, hence the tolerance.
    EXPECT_NEAR(turn.parts[0].vertices[0].x, 0, 1e-6);
    EXPECT_NEAR(turn.parts[0].vertices[0].z, -1, 1e-6);
    EXPECT_FLOAT_EQ(turn.parts[0].vertices[0].y, 5);
    turn.Mirror(false, true, true);
    EXPECT_FLOAT_EQ(turn.parts[0].vertices[0].y, -5);
    EXPECT_NEAR(turn.parts[0].vertices[0].z, 1, 1e-6);

    auto box = MakeBoxObject(1, 0, 0, 0);
    const TRecordArray<ObjFace> before = box->parts[0].faces;
    box->ReverseFaces();
    // Reversing swaps a and c. The new side AB is then the old BC, so the visibility flags of
    // those two sides must swap as well, while CA keeps its own.
    EXPECT_EQ(box->parts[0].faces[0].a, before[0].c);
    EXPECT_EQ(box->parts[0].faces[1].visibleAB, before[1].visibleBC);
    box->ReverseFaces();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(box->parts[0].faces[i].a, before[i].a);
        EXPECT_EQ(box->parts[0].faces[i].visibleAB, before[i].visibleAB);
        EXPECT_EQ(box->parts[0].faces[i].visibleCA, before[i].visibleCA);
    }

    EXPECT_FLOAT_EQ(model.MovePartMinTo(5, 0.0f, 0.0f, 0.0f).x, 0);  // no such part
    // An axis given as nullopt is left alone, so the returned shift is 0 in y.
    const D3DVECTOR d = model.MovePartMinTo(1, 0.0f, std::nullopt, 1.0f);
    EXPECT_NE(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_FLOAT_EQ(model.parts[1].vertices[0].x, 0);
    EXPECT_FLOAT_EQ(model.parts[1].vertices[0].z, 1);
}

TEST(ModelParts, FillingsOfOpenings)
{
    shkaf model = Window({"КОРОБ", "СТВОРКА1", "ФУРНИТ1", "СТВОРКА2"});
    // The second argument is a part index. The box itself has no shutters to count and gives 0,
    // while index 4 is past the last part and gives -1.
    EXPECT_EQ(CountShutters(&model, 1), 2);
    EXPECT_EQ(CountShutters(&model, 0), 0);
    EXPECT_EQ(CountShutters(&model, 4), -1);
    EXPECT_EQ(FindBoxPart(&model), 0);
    shkaf noFrame = Window({"СТВОРКА1", "ФУРНИТ1", "СТВОРКА2"});
    // Part 1 exists here, but without a box part the answer is still -1.
    EXPECT_EQ(CountShutters(&noFrame, 1), -1);
    EXPECT_THROW(CountShutters(nullptr, 1), NkBrokenCondition);

    // Case, outer spaces and a trailing number do not matter for a shutter. A box name must stand
    // without a number, and digits alone name nothing.
    EXPECT_TRUE(IsShutterPart(QStringLiteral(" створка12 ")));
    EXPECT_FALSE(IsBoxPart(QStringLiteral("КОРОБ1")));
    EXPECT_TRUE(IsBoxPart(QStringLiteral("box")));
    EXPECT_FALSE(IsShutterPart(QStringLiteral("123")));
    QString digits;
    EXPECT_EQ(SplitTrailingNumber(QStringLiteral(" ФУРНИТ22 "), digits), QStringLiteral("ФУРНИТ"));
    EXPECT_EQ(digits, QStringLiteral("22"));

    // The second shutter turns alone, about its own minimum x.
    shkaf second = model;
    OpenShutter(&second, 2, float(M_PI / 2));
    for (int p : {0, 1, 2})
        EXPECT_EQ(second.parts[std::size_t(p)].vertices[1].z, model.parts[std::size_t(p)].vertices[1].z);
    const ObjVertex &v = second.parts[3].vertices[1];  // (4, 2, 0.1) turned about x = 3
    // Relative to the hinge at x = 3 the corner is (1, 0.1) in x and z. The quarter turn makes
    // that (0.1, -1), so x becomes 3.1 and z becomes -1.
    EXPECT_NEAR(v.x, 3.1f, 1e-5);
    EXPECT_NEAR(v.z, -1.0f, 1e-5);
    EXPECT_NEAR(second.parts[3].vertices[0].x, 3.0f, 1e-5);

    // The first shutter takes its accessory along.
    shkaf first = model;
    OpenShutter(&first, 1, float(M_PI / 2));
    EXPECT_NEAR(first.parts[1].vertices[1].z, -1.0f, 1e-5);
    // Turned about its own edge this corner would stay at z = 0; reaching -1 shows that it swings
    // on the shutter's hinge.
    EXPECT_NEAR(first.parts[2].vertices[0].z, -1.0f, 1e-5);  // accessory at x = 2 turned about x = 1
    EXPECT_NEAR(first.parts[2].vertices[0].x, 1.0f, 1e-5);
    EXPECT_EQ(first.parts[3].vertices[1].x, model.parts[3].vertices[1].x);

    shkaf none = model;
    // Shutters are numbered from 1 and there are two, so 3 and 0 match none and nothing moves.
    OpenShutter(&none, 3, 1.0f);
    OpenShutter(&none, 0, 1.0f);
    EXPECT_EQ(none.parts[3].vertices[1].x, model.parts[3].vertices[1].x);
}

TEST(ModelParts, HoleBlockImage)
{
    HoleBlock block;
    block.openingId = 7;
    block.points = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(block.ImageSize(), 32);
    QByteArray bytes(block.ImageSize(), 0);
    auto out = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    block.WriteImage(out);
    EXPECT_TRUE(out.AtEnd());
    HoleBlock read;
    // Starts with more points than the image holds, so reading has to replace the list and not
    // append to it.
    read.points.resize(5);
    auto in = InfoFurniture::TMemoryCursor::ForRead(bytes);
    read.ReadImage(in);
    EXPECT_EQ(read.openingId, 7);
    ASSERT_EQ(read.points.size(), 3u);
    EXPECT_EQ(read.points[2].y, 6);

    QByteArray damaged = bytes;
    damaged[4] = 100;  // a count beyond the bytes
    auto bad = InfoFurniture::TMemoryCursor::ForRead(damaged);
    EXPECT_THROW(read.ReadImage(bad), NkDamagedData);
    // The refused read must leave the points from the earlier good read as they were.
    EXPECT_EQ(read.points.size(), 3u);
}
