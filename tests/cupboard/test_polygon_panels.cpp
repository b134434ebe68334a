/*
 * Builds boards from flat outlines and checks their planes, meshes, streams and scene nodes.
 * SetContour turns an outline into a contour plane, an offset plane one thickness behind it and
 * one side plane per straight edge; corners, mesh and stream are all checked against these planes.
 * The first tests need no scene and work with numbers small enough to follow by hand. The
 * PanelNodes tests insert boards into a scene, where a panel remembers its node by key and a key
 * of 0 means it has none.
 */
#include "CupboardTestUtil.h"
#include "PanelFixture.h"

#include "cupboard/Panels/PolygonPanel.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoProgress.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

using namespace InfoFurniture;

namespace test_polygon_panels {

// Unit square in the plane z = 0, counter-clockwise seen from +z, so its normal is +z. Reversing
// the order of the points turns the normal round.
const std::vector<D3DVECTOR> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

void ExpectPoint(const D3DVECTOR &p, float x, float y, float z, const char *what)
{
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, y, 1e-5) << what;
    EXPECT_NEAR(p.z, z, 1e-5) << what;
}

// A plane holds the points p with normal · p = d. The contour lies at z = 0, so d is 0; the offset
// plane keeps the normal +z and lies 0.01 behind it, so its d is -0.01.
TEST(PolygonPanels, SquareCounterClockwise)
{
    DFPanel panel;
    panel.SetContour(Square, 0.01f);
    ASSERT_TRUE(panel.HasPlanes());
    ExpectPoint(panel.ContourPlane()->GetNormal(), 0, 0, 1, "normal");
    EXPECT_NEAR(panel.ContourPlane()->d, 0, 1e-6);
    EXPECT_NEAR(panel.OffsetPlane()->d, -0.01, 1e-6);
    EXPECT_EQ(panel.SidePlanes().size(), 4u);
    // Corner k is where side k meets side k + 1. Side 0 runs from (0,0) to (1,0), so corner 0 is
    // (1,0), the second point of the outline, and corner 3 closes the ring at (0,0).
    const auto corners = panel.FaceCorners(*panel.ContourPlane());
    ExpectPoint(corners[0], 1, 0, 0, "c0");
    ExpectPoint(corners[1], 1, 1, 0, "c1");
    ExpectPoint(corners[2], 0, 1, 0, "c2");
    ExpectPoint(corners[3], 0, 0, 0, "c3");
    ExpectPoint(panel.FaceCorners(*panel.OffsetPlane())[1], 1, 1, -0.01f, "d1");

    const auto object = panel.BuildObject();
    ASSERT_EQ(object->NumFurn(), 0);
    // This is the last index, not a count: 2 stands for the three materials 0 to 2.
    ASSERT_EQ(object->LastMaterial(), 2);
    const Obj &part = object->parts[0];
    ASSERT_EQ(part.VertexCount(), 8);
    for (int k = 0; k < 4; ++k) {
        // Vertices 0 to 3 are the contour corners and 4 to 7 the offset corners in the same order,
        // so k and 4 + k are the two ends of one board edge.
        const ObjVertex v = part.vertices[k], w = part.vertices[4 + k];
        EXPECT_NEAR(v.u, v.x, 1e-5);
        EXPECT_NEAR(v.v, v.y, 1e-5);
        EXPECT_EQ(w.u, v.u);
        EXPECT_NEAR(w.z, -0.01, 1e-6);
        EXPECT_EQ(v.nx + v.ny + v.nz, 0.0f);
    }
    ASSERT_EQ(part.FaceCount(), 12);
    ASSERT_EQ(part.MaterialCount(), 3);
    // Two triangles for the contour face, two for the offset face and two for each of the four
    // sides: 2 + 2 + 8 = 12. The faces are stored in this order, which the index ranges below rely
    // on.
    const int sizes[3] = {2, 2, 8};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(part.materials.At(g).name, QStringLiteral("mat") + QString::number(g));
        EXPECT_EQ(static_cast<int>(part.materials.At(g).indices.size()), sizes[g]);
        EXPECT_EQ(object->materials[g].name, part.materials.At(g).name);
    }
    // Contour faces turn clockwise about the contour's normal (+z), as seen from outside like
    // the sides; offset faces turn the other way.
    for (int f = 0; f < 4; ++f) {
        const ObjFace face = part.faces[f];
        const ObjVertex a = part.vertices[face.a], b = part.vertices[face.b], c = part.vertices[face.c];
        // The z part of the cross product of two triangle edges: negative means clockwise seen
        // from +z. For (1,0), (0,1), (1,1) it is (-1)(1) - (1)(0) = -1.
        const float z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LT(f < 2 ? z : -z, 0) << f;
        EXPECT_FALSE(face.visibleAB || face.visibleBC || face.visibleCA);
        EXPECT_EQ(face.last, 1);
    }
    // The sides: two triangles per edge, the diagonal hidden.
    const ObjFace first = part.faces[4], second = part.faces[5];
    // The side at edge 0-1 is split along the diagonal 1-4. That diagonal is BC in the first
    // triangle and CA in the second, so a different flag is off in each.
    EXPECT_EQ((std::vector<int>{first.a, first.b, first.c}), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ((std::vector<int>{first.visibleAB, first.visibleBC, first.visibleCA}), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ((std::vector<int>{second.a, second.b, second.c}), (std::vector<int>{1, 5, 4}));
    EXPECT_EQ((std::vector<int>{second.visibleAB, second.visibleBC, second.visibleCA}), (std::vector<int>{1, 1, 0}));
    // The last side runs from vertex 3 back to 0, so the next index has to wrap round: the second
    // triangle is 0, 4, 7 and not 4, 8, 7.
    const ObjFace last = part.faces[11];
    EXPECT_EQ((std::vector<int>{last.a, last.b, last.c}), (std::vector<int>{0, 4, 7}));
}

// The same square with its points reversed: the normal becomes -z and the offset plane moves to z
// = +0.01, since thickness always goes against the normal.
TEST(PolygonPanels, SquareClockwiseReversesTheContourFaces)
{
    DFPanel panel;
    panel.SetContour({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0.01f);
    ExpectPoint(panel.ContourPlane()->GetNormal(), 0, 0, -1, "normal");
    EXPECT_NEAR(panel.FaceCorners(*panel.OffsetPlane())[0].z, 0.01, 1e-6);
    const auto object = panel.BuildObject();
    const Obj &part = object->parts[0];
    for (int f = 0; f < 2; ++f) {
        const ObjFace face = part.faces[f];
        const ObjVertex a = part.vertices[face.a], b = part.vertices[face.b], c = part.vertices[face.c];
        EXPECT_NEAR(a.u, a.x, 1e-5); // identity frame
        const float z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(z, 0) << f; // clockwise about the normal -z
    }
}

// Every face of a convex board, its two faces and its sides alike, turns clockwise seen from
// outside the board: the panel analysis takes the faces' normals from their turn. (Concave
// outlines: ConcaveOutlineIsTriangulatedWhole checks their faces' turn.)
TEST(PolygonPanels, EveryFaceTurnsTheSameWayOutward)
{
    // The outlines lie in planes across all three axes and include both directions of turn and one
    // with five corners, so a sign that is wrong for one normal alone still shows up.
    const std::vector<std::vector<D3DVECTOR>> contours = {
        Square,
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0.5f}, {0, 0.1f, 0.6f}, {0, 2, 0.6f}, {0, 2, 0}},
    };
    for (std::size_t k = 0; k < contours.size(); ++k) {
        DFPanel panel;
        panel.SetContour(contours[k], 0.02f);
        const auto object = panel.BuildObject();
        const Obj &part = object->parts[0];
        // The mean of all vertices lies inside a convex board, so a line from it to a face's
        // centre points outward. For a concave board this need not hold.
        D3DVECTOR mid{0, 0, 0};
        for (const ObjVertex &v : part.vertices) mid = {mid.x + v.x, mid.y + v.y, mid.z + v.z};
        const float n = static_cast<float>(part.vertices.size());
        mid = {mid.x / n, mid.y / n, mid.z / n};
        for (int f = 0; f < part.FaceCount(); ++f) {
            const ObjFace face = part.faces[f];
            const ObjVertex a = part.vertices[face.a], b = part.vertices[face.b], c = part.vertices[face.c];
            const D3DVECTOR u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
            const D3DVECTOR turn{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
            const D3DVECTOR out{(a.x + b.x + c.x) / 3 - mid.x, (a.y + b.y + c.y) / 3 - mid.y,
                                (a.z + b.z + c.z) / 3 - mid.z};
            // By the right-hand rule a triangle that is clockwise from outside has its cross
            // product pointing inward, against the outward line, so the dot product is negative.
            EXPECT_LT(turn.x * out.x + turn.y * out.y + turn.z * out.z, 0) << "contour " << k << " face " << f;
        }
    }
}

// The point (0.5,0,0) lies on the edge from (0,0,0) to (1,0,0) and makes no corner. Five points
// thus give four sides, and four corners on each of the two faces.
TEST(PolygonPanels, CollinearPointsMergeIntoOneEdge)
{
    DFPanel panel;
    panel.SetContour({{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.02f);
    EXPECT_EQ(panel.SidePlanes().size(), 4u);
    EXPECT_EQ(panel.BuildObject()->parts[0].VertexCount(), 8);
    std::vector<D3DVECTOR> corners;
    panel.GetCorners(corners);
    EXPECT_EQ(corners.size(), 8u);
}

TEST(PolygonPanels, ConcaveOutlineIsTriangulatedWhole)
{
    DFPanel panel;
    panel.SetContour({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 0.02f);
    const auto object = panel.BuildObject();
    const Obj &part = object->parts[0];
    // An outline of six corners splits into 6 - 2 = 4 triangles per face, and each of its six
    // edges adds two for the side: 8 + 12 = 20.
    ASSERT_EQ(part.FaceCount(), 2 * 4 + 2 * 6);
    float area = 0;
    for (int f = 0; f < 4; ++f) {
        const ObjFace face = part.faces[f];
        const ObjVertex a = part.vertices[face.a], b = part.vertices[face.b], c = part.vertices[face.c];
        const float z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // A plain fan from (2,0) would include the triangle (2,0), (1,1), (1,2), which crosses the
        // notch and turns the other way; this check catches it.
        EXPECT_LT(z, 0) << f;
        area -= z / 2;
    }
    EXPECT_NEAR(area, 3.0, 1e-5); // the L covers three unit squares, nothing outside it
}

TEST(PolygonPanels, InPlaneFrameOfAxisNormals)
{
    // Texture coordinates come from the contour's plane and not from fixed axes. Each case gives a
    // normal along an axis and the u, v expected at one probe point; the signs differ between
    // opposite normals.
    struct TCase {
        std::vector<D3DVECTOR> Contour;
        D3DVECTOR Probe; // a contour point
        float U, V;
    } cases[] = {
        {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, {0, 1, 1}, 1, 1},   // normal +x: (z, y)
        {{{0, 0, 0}, {0, 1, 1}, {0, 1, 0}}, {0, 1, 1}, -1, 1},  // normal -x: (-z, y)
        {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {1, 0, 1}, 1, -1},  // normal +y: (x, -z)
        {{{0, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {1, 0, 1}, 1, 1},   // normal -y: (x, z)
    };
    for (const TCase &c : cases) {
        DFPanel panel;
        panel.SetContour(c.Contour, 0.01f);
        const auto object = panel.BuildObject();
        const Obj &part = object->parts[0];
        bool found = false;
        for (int k = 0; k < 3; ++k) {
            const ObjVertex v = part.vertices[k];
            // The vertices do not start at the first outline point, so the probe is looked up by
            // position. Without the found flag a missing point would pass unnoticed.
            if (std::fabs(v.x - c.Probe.x) + std::fabs(v.y - c.Probe.y) + std::fabs(v.z - c.Probe.z) < 1e-5) {
                EXPECT_NEAR(v.u, c.U, 1e-5);
                EXPECT_NEAR(v.v, c.V, 1e-5);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(PolygonPanels, ThicknessMovesOnlyTheOffsetPlane)
{
    DFPanel panel;
    panel.SetContour(Square, 0.01f);
    // A copy taken before the change, since the comparison needs the side as it was.
    const DFPlane side = panel.SidePlanes()[0];
    panel.SetThickness(0.02f);
    EXPECT_NEAR(panel.OffsetPlane()->d, -0.02, 1e-6);
    EXPECT_NEAR(panel.ContourPlane()->d, 0, 1e-6);
    EXPECT_TRUE(panel.SidePlanes()[0].Equals(side));
    DFPanel empty;
    // Without a contour there is no plane to move, so setting a thickness must not create any.
    empty.SetThickness(0.5f);
    EXPECT_FALSE(empty.HasPlanes());
}

TEST(PolygonPanels, ContoursWithoutCornersAreRefused)
{
    // Each outline fails in its own way: points in line, where a 0.01 step aside over a length of
    // 1 still counts as straight; an edge that runs back over the one before it; and edges that
    // only go to and fro.
    struct TCase {
        const char *Name;
        std::vector<D3DVECTOR> Contour;
    } cases[] = {
        {"on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0.01f, 0}}},
        {"turning back", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0.5f, 0}, {0, 1, 0}}},
        {"two points twice", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
    };
    for (const TCase &c : cases) {
        DFPanel panel;
        EXPECT_THROW(panel.SetContour(c.Contour, 0.01f), NkError) << c.Name;
        EXPECT_FALSE(panel.HasPlanes()) << c.Name;
    }
    DFPanel panel;
    // Fewer than three points breaks a precondition and raises its own error type. The panel can
    // still be given a good outline afterwards.
    EXPECT_THROW(panel.SetContour({{0, 0, 0}, {1, 0, 0}}, 0.01f), NkBrokenCondition);
    // A repeated point is an edge of no length: it is left out, every corner is written.
    panel.SetContour({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.01f);
    EXPECT_EQ(panel.SidePlanes().size(), 4u);
    // Two parallel neighbouring sides would have no meeting point. A sum is finite only if all its
    // terms are, so one check covers the three coordinates.
    for (const D3DVECTOR &c : panel.FaceCorners(*panel.ContourPlane())) EXPECT_TRUE(std::isfinite(c.x + c.y + c.z));
}

// An empty panel takes 14 bytes: two integers, two one-byte plane flags and the side count. Each
// plane adds four floats, 16 bytes, so a triangle takes 14 + 2 * 16 + 3 * 16 = 94.
TEST(PolygonPanels, RawStreamMatchesHandBuiltBytes)
{
    DFPanel panel;
    EXPECT_EQ(panel.GetStreamSize(), 14);
    panel.SetContour({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5f);
    ASSERT_EQ(panel.GetStreamSize(), 14 + 32 + 48);
    const float r = 1 / std::sqrt(2.0f);
    TFixture f;
    f.I32(1).I32(0);
    f.U8(1).F32(0).F32(0).F32(1).F32(0);
    f.U8(1).F32(0).F32(0).F32(1).F32(-0.5f);
    f.I32(3);
    QByteArray bytes(panel.GetStreamSize(), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    panel.WriteTo(out);
    EXPECT_TRUE(out.AtEnd());
    EXPECT_EQ(bytes.left(f.Bytes.size()).toHex(), f.Bytes.toHex());
    // The first side plane holds the edge along x and the normal: (0, -1, 0), d 0; the second
    // the diagonal.
    TFixture sides;
    // For the diagonal from (1,0) to (0,1) the normal is (r, r, 0), and d = r * 1 + r * 0 = r.
    // These floats are computed, so they are compared with a tolerance and not byte by byte.
    sides.F32(0).F32(-1).F32(0).F32(0).F32(r).F32(r).F32(0).F32(r);
    const QByteArray got = bytes.mid(f.Bytes.size(), 32);
    TMemoryCursor in = TMemoryCursor::ForRead(got);
    for (int k = 0; k < 8; ++k) {
        float expected, actual;
        std::memcpy(&expected, sides.Bytes.constData() + 4 * k, 4);
        actual = in.Take<float>();
        EXPECT_NEAR(actual, expected, 1e-6) << k;
    }

    DFPanel read;
    TMemoryCursor back = TMemoryCursor::ForRead(bytes);
    read.ReadFrom(back);
    EXPECT_EQ(read.SidePlanes().size(), 3u);
    // No field of the stream holds the thickness by itself; it follows from the d values of the
    // two planes, 0 and -0.5.
    EXPECT_NEAR(read.GetThickness(), 0.5, 1e-6);
    for (int n = 0; n < bytes.size(); ++n) {
        DFPanel cut;
        TMemoryCursor c = TMemoryCursor::ForRead(bytes.constData(), n);
        EXPECT_THROW(cut.ReadFrom(c), NkDamagedData) << n;
        EXPECT_FALSE(cut.HasPlanes());
    }
    // Both plane flags are 0, so the side count follows at once. The data is long enough, and it
    // is the count of -1 that must be refused, before the panel's old planes are touched.
    QByteArray negative = TFixture().I32(1).I32(0).U8(0).U8(0).I32(-1).Bytes;
    TMemoryCursor neg = TMemoryCursor::ForRead(negative);
    EXPECT_THROW(read.ReadFrom(neg), NkDamagedData);
    EXPECT_EQ(read.SidePlanes().size(), 3u); // kept as it was
}

TEST(PolygonPanels, MaterialPanelStreamCarriesAPlateRecord)
{
    DFMaterialPanel panel;
    panel.SetContour(Square, QString(), 0.0);
    const int32_t size = panel.GetStreamSize();
    EXPECT_EQ(size, 14 + 32 + 64 + static_cast<int32_t>(PlateMaterialImageSize(PlateMaterial())));
    QByteArray bytes(size, '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    panel.WriteTo(out);
    EXPECT_TRUE(out.AtEnd());
    int32_t word;
    // The plate record begins right behind the four side planes, at byte 14 + 32 + 64 = 110.
    std::memcpy(&word, bytes.constData() + 14 + 32 + 64, 4);
    EXPECT_EQ(word, 111);
    DFMaterialPanel read;
    TMemoryCursor in = TMemoryCursor::ForRead(bytes);
    read.ReadFrom(in);
    EXPECT_TRUE(in.AtEnd());
}

TEST(PolygonPanels, MaterialPanelThickness)
{
    TTestCatalogue catalogue;
    catalogue.Plates[QStringLiteral("Oak 16")] = 0.016;
    catalogue.Install(nullptr);
    // A given thickness above 0 wins over the plate's. With 0 the catalogue is asked, and a plate
    // it does not know falls back to 0.01.
    struct TCase {
        QString Plate;
        double Given, Expected;
    } cases[] = {{QStringLiteral("None"), 0, 0.01}, {QStringLiteral("Oak 16"), 0, 0.016}, {QStringLiteral("Oak 16"), 0.02, 0.02}};
    for (const TCase &c : cases) {
        DFMaterialPanel panel(catalogue.Services.PlateThickness);
        panel.SetContour(Square, c.Plate, c.Given);
        EXPECT_NEAR(panel.GetThickness(), c.Expected, 1e-6) << c.Plate.toStdString() << " " << c.Given;
    }
    DFMaterialPanel panel;
    panel.SetContour(Square, QString(), 0);
    const auto object = panel.BuildObject();
    for (int g = 0; g < 3; ++g) {
        // With no plate named, the material names stay empty, unlike the mat0 to mat2 of a plain
        // panel.
        EXPECT_TRUE(object->materials[g].name.isEmpty());
        EXPECT_TRUE(object->parts[0].materials.At(g).name.isEmpty());
        EXPECT_TRUE(object->parts[0].materials.At(g).textureName.isEmpty());
    }
}

class PanelNodes : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        SetMouseMode(0, 0); // not placing: an insertion is analysed at once
    }
};

TEST_F(PanelNodes, InsertionMakesAnAnalysedPanel)
{
    TTestCatalogue catalogue;
    catalogue.Plates[QStringLiteral("Oak 16")] = 0.016;
    catalogue.Install(scene.get());
    const int silence = tree->ProgressSilence;
    DFMaterialPanel panel(catalogue.Services.PlateThickness);
    panel.SetContour(Square, QStringLiteral("Oak 16"), 0);
    panel.SetEdgeMaterial(QStringLiteral("ABS"));
    panel.AddToTree(scene.get());
    // Settings of the tree outlive the insertion, so AddToTree has to leave them as a later
    // insertion expects: the silence as before, no forced type and no record names.
    EXPECT_EQ(tree->ProgressSilence, silence);
    EXPECT_EQ(tree->ForcedNodeType, 0);
    EXPECT_TRUE(tree->RecordNames.IsEmpty());
    ASSERT_NE(panel.getID(), 0);
    CFurnitureNode *node = panel.FindNode(scene.get(), false);
    ASSERT_NE(node, nullptr);
    TInfoFurnitureNode *info = tree->FindNode(panel.getID());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetType(), TInfoFurnitureNode::TypePanel);
    // The analysis named its first plate record after the plate, the others after the edge.
    ASSERT_GE(info->PlateMaterials.size(), 2u);
    EXPECT_EQ(info->PlateMaterials[0].Name, QStringLiteral("Oak 16"));
    for (std::size_t i = 1; i < info->PlateMaterials.size(); ++i)
        EXPECT_EQ(info->PlateMaterials[i].Name, QStringLiteral("ABS"));

    panel.RemoveFromTree(scene.get());
    EXPECT_EQ(panel.getID(), 0);
    panel.RemoveFromTree(scene.get()); // nothing left to do
    EXPECT_EQ(panel.FindNode(scene.get(), false), nullptr);
}

// The node is deleted through the scene, behind the panel's back, so the panel still holds its
// key. FindNode notices this and resets the key to 0.
TEST_F(PanelNodes, FindNodeOfADeletedNodeClearsTheKey)
{
    DFPanel panel;
    panel.SetContour(Square, 0.01f);
    panel.AddToTree(scene.get());
    const int32_t key = panel.getID();
    ASSERT_NE(key, 0);
    scene->DeleteNode(scene->FindNodeByKey(key));
    EXPECT_EQ(panel.FindNode(scene.get(), false), nullptr);
    EXPECT_EQ(panel.getID(), 0);
    // The key is already 0 here, yet a null scene is still refused and not answered with a null
    // node.
    EXPECT_THROW(panel.FindNode(nullptr, false), NkBrokenCondition);
}

// Rebuild replaces the node: the old key is gone from the scene and the panel holds a new one. The
// outline and thickness must survive the trip through the scene.
TEST_F(PanelNodes, RebuildReadsTheContourBack)
{
    DFPanel panel;
    panel.SetContour({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 0.02f);
    panel.AddToTree(scene.get());
    const int32_t first = panel.getID();
    panel.Rebuild(scene.get());
    EXPECT_NE(panel.getID(), first);
    EXPECT_EQ(scene->FindNodeByKey(first), nullptr);
    const auto corners = panel.FaceCorners(*panel.ContourPlane());
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(panel.GetThickness(), 0.02, 1e-6);
    // The outline may start at another corner after the trip, so the greatest x is checked and not
    // a corner at a fixed index.
    float maxX = 0;
    for (const D3DVECTOR &c : corners) maxX = std::max(maxX, c.x);
    EXPECT_NEAR(maxX, 2, 1e-5);
}

}
