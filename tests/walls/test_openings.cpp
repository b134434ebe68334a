#include "WallFixture.h"

#include "scene/ModelParts.h"

#include <gtest/gtest.h>
#include <random>

namespace test_openings {
struct OpeningTest : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void SetUp() override
    {
        list.newWallSide = 0;
        list.newWallsOnAllLevels = false;
        list.AddWallSegment({0, 0}, {5, 0});
        list.UpdateWallJoinsAll();
    }
    CHole2D *Add(float offset, float width, int kind = 0)
    {
        auto o = std::make_unique<CHole2D>();
        o->Owner = &list;
        o->WallIndex = 0;
        o->Offset = offset;
        o->Width = width;
        o->Kind = int16_t(kind);
        o->Outline = {{0, 0}, {width, 0}, {width, 2}, {0, 2}};
        o->Pending = false;
        list.openings.push_back(std::move(o));
        return list.openings.back().get();
    }
};

TEST_F(OpeningTest, PlacementAndOverlap)
{
    struct Case {
        float offset;
        bool placed;
    };
    // A first opening at 1..2; a second one beside it.
    const Case cases[] = {{2.0f, false} /* sides touch */, {2.01f, true}, {1.5f, false}, {0.0f, false}};
    for (const Case &k : cases) {
        list.openings.clear();
        ASSERT_TRUE(Add(1, 1)->Place(-1));
        CHole2D *second = Add(k.offset, 1);
        EXPECT_EQ(second->Place(-1), k.placed) << k.offset;
        if (!k.placed) { EXPECT_EQ(second->WallIndex, -1); }
    }
}

// An earlier opening dragged onto the last one of the list is refused like any other overlap.
TEST_F(OpeningTest, EarlierOpeningCannotCoverTheLast)
{
    CHole2D *first = Add(0.2f, 1);
    ASSERT_TRUE(first->Place(-1));
    ASSERT_TRUE(Add(3, 1)->Place(-1));
    first->Offset = 2.8f;
    EXPECT_FALSE(first->TryPlace(-1));
}

TEST_F(OpeningTest, TooHighForTheWall)
{
    CHole2D *o = Add(1, 1);
    o->ModelHeight = 2.0f;
    o->FloorHeight = 0.8f;
    EXPECT_TRUE(o->Place(-1));  // top equals the wall height
    o->FloorHeight = 0.81f;
    EXPECT_FALSE(o->Place(-1));
}

TEST_F(OpeningTest, CutsByDepth)
{
    struct Case {
        float depth;
        bool face1, face3, backFace;
    };
    const Case cases[] = {{0.05f, true, false, true}, {-0.05f, false, true, true}, {WallUnset, true, true, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.depth);
        list.openings.clear();
        list.GetWall(0)->rect.ClearHoleBlocks();
        CHole2D *o = Add(1, 1);
        o->Depth = k.depth;
        ASSERT_TRUE(o->Place(-1));
        o->CutIntoWall();
        EXPECT_EQ(!list.GetWall(0)->rect.lines[1].holeBlocks.empty(), k.face1);
        EXPECT_EQ(!list.GetWall(0)->rect.lines[3].holeBlocks.empty(), k.face3);
        std::vector<ObjVertex> vertices;
        std::vector<ObjFace> faces;
        o->BuildRevealFaces(vertices, faces, 0, 1, o->Face1Segment);
        ASSERT_EQ(vertices.size(), 8u);
        // Four sides of two triangles, less the two on the floor; a recess adds its back (2).
        EXPECT_EQ(faces.size(), 6u + (k.backFace ? 2u : 0u));
    }
}

TEST_F(OpeningTest, BaseOffsetRoundTripsPerCorner)
{
    CHole2D *o = Add(1, 1);
    ASSERT_TRUE(o->Place(-1));
    for (int corner = 0; corner < 4; ++corner)
        for (float v : {0.3f, 1.25f}) {
            o->BaseCorner = corner;
            o->SetBaseOffset(v);
            EXPECT_NEAR(o->GetBaseOffset(), v, 1e-4) << corner;
        }
}

TEST_F(OpeningTest, NewOpeningFollowsTheMouse)
{
    CHole2D *o = Add(0, 1);
    o->Pending = true;
    o->Placing = true;
    o->Drag(4, 0.05f);  // nearer the far end: ends at the mouse
    EXPECT_NEAR(o->Offset, 3, 1e-4);
    o->Drag(0.5f, 0.05f);  // nearer the start: starts at the mouse
    EXPECT_NEAR(o->Offset, 0.5f, 1e-4);
    o->Drag(2.7f, 0.05f);
    EXPECT_GE(o->Offset, 0);
}

// The model stands on its storey: (level - 1) x (wall height + storey gap).
TEST_F(OpeningTest, ModelStandsOnItsStorey)
{
    list.GetWall(0)->level = 2;
    list.storeyGap = 0.2f;
    CHole2D *o = Add(1, 1, 2);
    o->Model = MakeBoxObject(1, 0.5f, 0.5f, 0);
    ASSERT_TRUE(o->Place(-1));
    o->CutIntoWall();
    ASSERT_TRUE(o->PlacedModel);
    D3DVECTOR lo, hi;
    o->PlacedModel->GetBounds(-1, lo, hi);
    EXPECT_NEAR(lo.y, 3.0, 1e-4);
}

// An opening owns its model: a copy has its own, and each goes with its opening.
TEST_F(OpeningTest, CopyOwnsItsModel)
{
    CHole2D *o = Add(1, 1, 1);
    o->Model = MakeBoxObject(1, 0, 0, 0);
    CHole2D copy(*o);
    ASSERT_TRUE(copy.Model);
    EXPECT_NE(copy.Model.get(), o->Model.get());
    list.openings.clear();  // frees the original's model; the copy's stays usable
    EXPECT_EQ(copy.Model->parts.size(), 1u);
}

// A stored opening's model keeps material names only: read into a plan, it takes its looks from
// that plan's catalogue, so two plans over two catalogues dress the same record each its own way
// and a plan without a catalogue leaves a material's plain white.
TEST_F(OpeningTest, AReadModelTakesItsLooksFromItsOwnPlansCatalogue)
{
    CHole2D *o = Add(1, 1, 1);
    o->Model = MakeBoxObject(1, 0, 0, 0);
    o->Model->materials.push_back({QStringLiteral("Дуб"), QString()});
    QByteArray record(o->GetStreamSize(), '\0');
    auto out = InfoFurniture::TMemoryCursor::ForWrite(record);
    o->Write(out);
    // A catalogue that knows the name with that green.
    const auto knowing = [](float green) {
        TMaterialCatalogue catalogue;
        catalogue.LoadMaterialByName = [green](const QString &name) -> std::optional<ElemMat> {
            if (name != QStringLiteral("Дуб")) return std::nullopt;
            ElemMat e;
            e.diffuse_g = green;
            return e;
        };
        return catalogue;
    };
    const struct {
        TMaterialCatalogue Catalogue;
        uint8_t Ambient, Diffuse;  // the green of each
    } plans[] = {{knowing(0.6f), 51, 153}, {knowing(1.0f), 85, 255}, {TMaterialCatalogue{}, 0, 255}};
    for (const auto &plan : plans) {
        TFakeTopView other;
        other.services.Materials = plan.Catalogue;
        CWallList read{&other.services, 0.24f, 2.8f, false, 0};
        CHole2D back;
        back.Owner = &read;
        auto in = InfoFurniture::TMemoryCursor::ForRead(record);
        back.Read(in);
        ASSERT_TRUE(back.Model);
        ASSERT_EQ(back.Model->materials.size(), 1u);
        EXPECT_EQ(back.Model->materials[0].colours[1], plan.Ambient);
        EXPECT_EQ(back.Model->materials[0].colours[4], plan.Diffuse);
    }
}

TEST(MeshOutline, BoxFrontAndBoundedWalk)
{
    const auto box = MakeBoxObject(2, 0, 0, 0);
    const std::vector<FPOINT> outline = TraceMeshOutline(*box, 0);
    ASSERT_GE(outline.size(), 4u);
    float mx = 0, my = 0;
    for (const FPOINT &p : outline) mx = std::max(mx, p.x), my = std::max(my, p.y);
    EXPECT_NEAR(mx, 2, 1e-5);
    EXPECT_NEAR(my, 2, 1e-5);
    // Arbitrary faces: the walk ends, with no more points than the mesh has vertices.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        shkaf object;
        object.parts.resize(1);
        Obj &part = object.parts[0];
        const int n = 3 + int(random() % 8);
        for (int i = 0; i < n; ++i) {
            ObjVertex v;
            v.x = float(random() % 5), v.y = float(random() % 5);
            part.vertices.push_back(v);
        }
        for (int f = 0; f < n; ++f) {
            ObjFace face;
            face.a = int(random() % unsigned(n)), face.b = int(random() % unsigned(n)), face.c = int(random() % unsigned(n));
            part.faces.push_back(face);
        }
        EXPECT_LE(TraceMeshOutline(object, 0).size(), std::size_t(n) + 2) << seed;
    }
}

} // namespace test_openings
