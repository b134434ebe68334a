// The analysis finds coinciding vertices through a grid; on random meshes (vertices repeated,
// nearly repeated, far apart, not finite) its records and edge marks are byte for byte those of
// the plain search over every vertex.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "infotree/VertexGrid.h"

#include <limits>
#include <random>

using namespace InfoFurniture;
using namespace InfoAnalysis;

namespace {

// A mesh of random boards' faces and random triangles: positions on a coarse lattice (so that
// faces share planes and edges), some repeated exactly, some moved by less than the tolerance,
// a few far away or not finite.
shkaf RandomObject(std::mt19937 &random)
{
    std::uniform_int_distribution<int> lattice(0, 4), pick(0, 99), coin(0, 1);
    std::uniform_real_distribution<float> jitter(-0.00004f, 0.00004f);
    shkaf object = Extrude(pick(random) < 50 ? RoundedCap(0.5f, 0.3f, 0.05f, 3) : LCap(0.2f), 0.018f, coin(random) != 0);
    Obj &part = object.parts.front();
    const int boardVertices = part.VertexCount();
    for (int i = 0; i < 60; ++i) {
        ObjVertex v;
        const int kind = pick(random);
        if (kind < 20 && !part.vertices.empty()) {
            v = part.vertices[static_cast<std::size_t>(pick(random) % part.VertexCount())];
            if (kind < 10) {
                v.x += jitter(random);
                v.y += jitter(random);
            }
        } else if (kind < 23) {
            v.x = kind == 20 ? std::numeric_limits<float>::quiet_NaN() : (kind == 21 ? 3e38f : -1e20f);
        } else {
            v.x = 0.1f * lattice(random);
            v.y = 0.1f * lattice(random);
            v.z = 0.1f * (lattice(random) % 2);
        }
        part.vertices.push_back(v);
    }
    const int n = part.VertexCount();
    std::uniform_int_distribution<int> vertex(boardVertices, n - 1), any(0, n - 1);
    for (int i = 0; i < 80; ++i) {
        ObjFace f;
        f.a = vertex(random);
        f.b = pick(random) < 30 ? any(random) : vertex(random);
        f.c = vertex(random);
        f.visibleAB = static_cast<uint8_t>(coin(random));
        f.visibleBC = static_cast<uint8_t>(coin(random));
        f.visibleCA = static_cast<uint8_t>(coin(random));
        part.faces.push_back(f);
    }
    part.materials[0].indices.clear();
    for (int f = 0; f < part.FaceCount(); ++f) part.materials[0].indices.push_back(f);
    return object;
}

class IndexFixture : public PanelFixture {
protected:
    void TearDown() override
    {
        TVertexGrid::ExhaustiveSearch = false;
        PanelFixture::TearDown();
    }
    // The record's block and the mesh's edge marks after an analysis of a fresh copy.
    QByteArray Analysed(const shkaf &object, bool exhaustive)
    {
        TVertexGrid::ExhaustiveSearch = exhaustive;
        CDataNode *leaf = Board(object);
        TInfoObj &record = Record(leaf);
        QByteArray image = WriteImage([&] { return record.Memory(nullptr, MEMORY_COUNT, 0); },
                                      [&](TMemoryCursor &c) { record.Memory(&c, MEMORY_WRITE, 0); });
        for (const ObjFace &f : leaf->GetData()->pData->parts.front().faces)
            image.append(static_cast<char>(f.visibleAB)).append(static_cast<char>(f.visibleBC)).append(static_cast<char>(f.visibleCA));
        scene->DeleteNode(leaf);
        TVertexGrid::ExhaustiveSearch = false;
        return image;
    }
};

TEST_F(IndexFixture, GridSearchEqualsThePlainSearch)
{
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const shkaf object = RandomObject(random);
        const QByteArray grid = Analysed(object, false), plain = Analysed(object, true);
        EXPECT_GT(grid.size(), 0);
        EXPECT_EQ(grid, plain);
    }
}

TEST_F(IndexFixture, GeneratedBoardsEqualThePlainSearch)
{
    const TCap caps[] = {RectCap(0.6f, 0.4f), RoundedCap(0.6f, 0.4f, 0.05f, 8, 3), FrameCap(0.5f, 0.3f), PolygonCap(200, 0.3f)};
    for (const TCap &cap : caps)
        for (bool split : {false, true}) {
            const shkaf object = Extrude(cap, 0.018f, split);
            EXPECT_EQ(Analysed(object, false), Analysed(object, true));
        }
}

TEST_F(IndexFixture, EdgeMarksSpreadAsMarkingEveryFaceInTurn)
{
    // The spreading of a mesh's edge marks equals marking, face by face in order, every face
    // edge whose ends lie at the marked edge's ends (the plain search over all faces).
    std::mt19937 random(23);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const shkaf object = RandomObject(random);
        CDataNode *spread = Board(object), *plain = Board(object);
        Obj &a = spread->GetData()->pData->parts.front(), &b = plain->GetData()->pData->parts.front();
        // The marks as made, before the analysis spread them.
        a.faces = b.faces = object.parts.front().faces;
        Record(spread).PropagateEdgeMarks();
        const int32_t n = b.VertexCount();
        for (std::size_t f = 0; f < b.faces.size(); ++f) {
            const ObjFace face = b.faces[f];
            if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
            if (face.visibleAB) Record(plain).SetEdgeMark(face.visibleAB, face.a, face.b);
            if (face.visibleBC) Record(plain).SetEdgeMark(face.visibleBC, face.b, face.c);
            if (face.visibleCA) Record(plain).SetEdgeMark(face.visibleCA, face.c, face.a);
        }
        ASSERT_EQ(a.faces.size(), b.faces.size());
        for (std::size_t f = 0; f < a.faces.size(); ++f) {
            EXPECT_EQ(a.faces[f].visibleAB, b.faces[f].visibleAB) << f;
            EXPECT_EQ(a.faces[f].visibleBC, b.faces[f].visibleBC) << f;
            EXPECT_EQ(a.faces[f].visibleCA, b.faces[f].visibleCA) << f;
        }
        scene->DeleteNode(spread);
        scene->DeleteNode(plain);
    }
}

TEST(VertexGrid, FindsNeighboursAcrossCellBorders)
{
    // Pairs just under the tolerance apart, straddling cell borders in every axis and sign.
    Obj mesh;
    const float h = static_cast<float>(2 * VertexTolerance);
    const float d = static_cast<float>(0.99 * VertexTolerance);
    float apart = 0;  // each pair on a line of its own, far from the others
    for (float base : {0.0f, h, -h, 1000 * h, -12345 * h})
        for (int axis = 0; axis < 3; ++axis) {
            ObjVertex a, b;
            apart += 1;
            (&a.x)[axis] = base - d / 2;
            (&b.x)[axis] = base + d / 2;
            (&a.x)[(axis + 1) % 3] = (&b.x)[(axis + 1) % 3] = apart;
            mesh.vertices.push_back(a);
            mesh.vertices.push_back(b);
        }
    const TVertexGrid grid(mesh);
    for (int32_t v = 0; v < mesh.VertexCount(); v += 2) {
        std::vector<int32_t> found;
        grid.ForCoinciding(v, [&](int32_t u) { found.push_back(u); });
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<int32_t>{v, v + 1})) << "pair " << v / 2;
    }
}

}

namespace {
TEST(VertexGrid, QuickRefusalAgreesWithTheDistance)
{
    // Offsets around the tolerance along one axis and diagonally, at several magnitudes, and
    // points that are not finite.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> scale(0.9, 1.1), sign(-1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<D3DVECTOR, D3DVECTOR>> pairs = {
        {{nan, 0, 0}, {0, 0, 0}}, {{inf, 0, 0}, {inf, 0, 0}}, {{3e38f, 0, 0}, {-3e38f, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (float base : {0.0f, 0.3f, -12.5f, 1000.0f})
        for (int i = 0; i < 2000; ++i) {
            const double t = VertexTolerance * scale(random);
            const float dx = static_cast<float>(t * sign(random)), dy = static_cast<float>(t * sign(random) * (i % 2));
            pairs.push_back({{base, base, base}, {base + dx, base + dy, base}});
        }
    for (const auto &[p, q] : pairs)
        EXPECT_EQ(WithinTolerance(p, q), DistanceBetweenPoints3(p, q) < VertexTolerance)
            << p.x << "," << p.y << " " << q.x << "," << q.y;
}
}
