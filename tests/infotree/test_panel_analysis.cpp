// Panel analysis: planes, figures, outlines, contour edges and classification.
#include "AnalysisInvariants.h"
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "files3ds/C3DSLoader.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace InfoFurniture;
using namespace InfoAnalysis;

namespace {

// A flat mesh of the given corners (z = 0) and triangles, all of one material group.
shkaf FlatMesh(const std::vector<std::pair<float, float>> &at, const std::vector<std::array<int, 3>> &triangles)
{
    shkaf object = Extrude(RectCap(0.1f, 0.1f), T);
    Obj &part = object.parts.front();
    part.vertices.resize(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) part.vertices[i] = ObjVertex{at[i].first, at[i].second, 0};
    part.faces.clear();
    part.materials[0].indices.clear();
    for (const auto &t : triangles) {
        ObjFace face;
        face.a = t[0];
        face.b = t[1];
        face.c = t[2];
        part.materials[0].indices.push_back(part.FaceCount());
        part.faces.push_back(face);
    }
    return object;
}

// ---------------------------------------------------------------- generated boards

struct BoardCase {
    const char *Name;
    TCap Cap;
    bool Split;
    std::size_t MainFigures, Outlines, Arcs, Segments;
};

TEST_F(PanelFixture, GeneratedBoardsAreConsistentPanels)
{
    const BoardCase cases[] = {
        {"box", RectCap(0.6f, 0.4f), false, 1, 1, 0, 4},
        {"box, split vertices", RectCap(0.6f, 0.4f), true, 1, 1, 0, 4},
        {"rounded corners", RoundedCap(0.6f, 0.4f, 0.05f, 8), false, 1, 1, 4, 4},
        {"rounded, split vertices", RoundedCap(0.6f, 0.4f, 0.05f, 8), true, 1, 1, 4, 4},
        {"rounded, loop starts mid-corner", RoundedCap(0.6f, 0.4f, 0.05f, 8, 4), false, 1, 1, 4, 4},
        {"L-shape", LCap(0.3f), false, 1, 1, 0, 6},
        {"cut-out", FrameCap(0.6f, 0.3f), false, 1, 2, 0, 8},
        {"32-gon", PolygonCap(32, 0.2f), false, 1, 1, 1, 0},
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Board(Extrude(c.Cap, T, c.Split));
        TInfoFurnitureNode *node = Info(leaf);
        AnalysisInvariants::CheckNode(node, true);
        if (HasFatalFailure()) return;
        EXPECT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        ASSERT_EQ(node->PlanesPanel.size(), 2u);
        EXPECT_FALSE(node->PlanesEdge.empty());
        EXPECT_EQ(node->PlanesPanel[0]->FFigures.size(), c.MainFigures);
        const auto outlines = MainOutlines(leaf);
        ASSERT_EQ(outlines.size(), c.Outlines);
        std::size_t arcs = 0, segments = 0;
        for (TInfoPolygon *p : outlines) {
            arcs += p->FArcs.size();
            segments += p->FSegments.size();
        }
        EXPECT_EQ(arcs, c.Arcs);
        EXPECT_EQ(segments, c.Segments);
        EXPECT_TRUE(Record(leaf).IsFacePartition());
        scene->DeleteNode(leaf);
    }
}

TEST_F(PanelFixture, ArcRecognition)
{
    struct Case {
        const char *Name;
        TCap Cap;
        std::size_t Arcs, ArcVertices, Segments;
    } cases[] = {
        {"32-gon: one closed arc", PolygonCap(32, 0.2f), 1, 33, 0},
        {"rounded rectangle", RoundedCap(0.6f, 0.4f, 0.05f, 8), 4, 9, 4},
        {"rounded rectangle started mid-corner", RoundedCap(0.6f, 0.4f, 0.05f, 8, 3), 4, 9, 4},
        {"corners of 6 vertices are no arcs", RoundedCap(0.6f, 0.4f, 0.05f, 5), 0, 0, 24},
        {"7 corners: too few for an arc", PolygonCap(6, 0.2f), 0, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Board(Extrude(c.Cap, T));
        const auto outlines = MainOutlines(leaf);
        ASSERT_EQ(outlines.size(), 1u);
        TInfoPolygon *p = outlines.front();
        ASSERT_EQ(p->FArcs.size(), c.Arcs);
        for (TInfoArc *arc : p->FArcs) {
            EXPECT_EQ(arc->FNumVerts.size(), c.ArcVertices);
            EXPECT_NEAR(arc->GetRadius(), c.Arcs == 1 ? 0.2 : 0.05, 1e-4);
        }
        EXPECT_EQ(p->FSegments.size(), c.Segments);
        if (c.Arcs == 1) { EXPECT_EQ(p->FArcs[0]->FNumVerts.front(), p->FArcs[0]->FNumVerts.back()); }
        if (c.Arcs == 4) {
            // Chained forwards from the first arc, segments reversed to join.
            EXPECT_EQ(p->FACurves.front(), p->FArcs.front());
            const double quarter = std::numbers::pi / 2 * 0.05;
            EXPECT_NEAR(p->FArcs[0]->GetLength(Info(leaf)->PlanesPanel[0]->FFigures[0].get(), true), quarter, 1e-3);
        }
        scene->DeleteNode(leaf);
    }
}

namespace {
QByteArray OutlineImage(TInfoPolygon &outline)
{
    QByteArray bytes(outline.Memory(nullptr, MEMORY_COUNT, 0), '\0');
    auto cursor = TMemoryCursor::ForWrite(bytes);
    outline.Memory(&cursor, MEMORY_WRITE, 0);
    return bytes;
}
}

TEST_F(PanelFixture, OutlineEdgesBuiltAgainOrReadOverStayTheSame)
{
    // The segments of a build share one block: building again and reading over it must free
    // them with their block, and the edges that replace them must be the same.
    for (const TCap &cap : {RoundedCap(0.6f, 0.4f, 0.05f, 8), FrameCap(0.6f, 0.3f)}) {
        CDataNode *leaf = Board(Extrude(cap, T));
        for (TInfoPolygon *outline : MainOutlines(leaf)) {
            const QByteArray built = OutlineImage(*outline);
            const std::size_t segments = outline->FSegments.size();
            ASSERT_GT(segments, 0u);
            outline->BuildCurves(TInfoPolygon::BuildArcsFlag | TInfoPolygon::BuildSegmentsFlag);
            EXPECT_EQ(OutlineImage(*outline), built);
            for (int pass = 0; pass < 2; ++pass) {
                auto cursor = TMemoryCursor::ForRead(built);
                outline->Memory(&cursor, MEMORY_READ, 0);
                EXPECT_TRUE(cursor.AtEnd());
                EXPECT_EQ(outline->FSegments.size(), segments);
                EXPECT_EQ(OutlineImage(*outline), built);
            }
            outline->BuildCurves(TInfoPolygon::BuildArcsFlag | TInfoPolygon::BuildSegmentsFlag);
            EXPECT_EQ(OutlineImage(*outline), built);
        }
        AnalysisInvariants::CheckNode(Info(leaf), true);
        scene->DeleteNode(leaf);
    }
}

TEST_F(PanelFixture, PlaneFacesCollectedWithVertexMarksAsWithout)
{
    // One set of marks serves plane after plane: each collection must leave it clear.
    CDataNode *leaf = Board(Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 8), T, true));
    std::vector<uint8_t> marks;
    for (const auto &plane : Record(leaf).Planes) {
        plane->CollectFaces(nullptr);
        const InfoAnalysis::TIndexList faces = plane->FNumFaces, vertices = plane->FNumVerts;
        ASSERT_FALSE(faces.empty());
        plane->CollectFaces(nullptr, &marks);
        EXPECT_EQ(plane->FNumFaces, faces);
        EXPECT_EQ(plane->FNumVerts, vertices);
        EXPECT_EQ(std::count(marks.begin(), marks.end(), 0), static_cast<std::ptrdiff_t>(marks.size()));
    }
}

TEST_F(PanelFixture, FigureRadiusIsTheFarthestVertexFromItsCentre)
{
    // Worked out from the largest square distance: the same float as the largest distance.
    for (const TCap &cap : {PolygonCap(249, 0.3f), RoundedCap(0.6f, 0.4f, 0.05f, 8), FrameCap(0.6f, 0.3f)}) {
        CDataNode *leaf = Board(Extrude(cap, T, true));
        std::vector<TInfoFigure *> figures;
        Record(leaf).CollectFigures(figures);
        ASSERT_FALSE(figures.empty());
        for (TInfoFigure *figure : figures) {
            float farthest = 0;
            for (int32_t v : figure->FNumVerts)
                farthest = std::max(farthest, static_cast<float>(DistanceBetweenPoints3(
                                                  figure->FCenter, Record(leaf).VertexPosition(v, false))));
            EXPECT_EQ(figure->FRadius, farthest);
        }
        scene->DeleteNode(leaf);
    }
}

// A plane's point is the first corner of its first largest face; its normal, as each figure's,
// is that face's unit normal turned against the first face's winding normal. Ties (the two
// halves of a rectangle) go to the face listed first.
TEST_F(PanelFixture, PlaneAndFigureNormalsComeFromTheirFirstLargestFace)
{
    const auto check = [](const Obj &mesh, const InfoAnalysis::TIndexList &faces, const D3DMATRIX &world,
                          const D3DVECTOR &normal, const D3DVECTOR *point) {
        ASSERT_FALSE(faces.empty());
        const auto area = [&](int32_t f) { return FaceArea(mesh, mesh.faces[static_cast<std::size_t>(f)], nullptr); };
        int32_t largest = faces.front();
        for (int32_t f : faces)
            if (area(f) > area(largest)) largest = f;
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(largest)];
        if (point) {
            const ObjVertex &a = mesh.vertices[static_cast<std::size_t>(face.a)];
            EXPECT_EQ(point->x, a.x);
            EXPECT_EQ(point->y, a.y);
            EXPECT_EQ(point->z, a.z);
        }
        D3DVECTOR own = WindingNormal(mesh, face);
        Normalize3(own);
        EXPECT_NEAR(std::fabs(static_cast<double>(DotProduct3(own, normal))), 1.0, 1e-6);
        const D3DVECTOR first = WorldDirection(WindingNormal(mesh, mesh.faces[static_cast<std::size_t>(faces.front())]), world);
        EXPECT_LT(static_cast<double>(DotProduct3(WorldDirection(normal, world), first)), 0.0);
    };
    const auto checkBoard = [&](shkaf object) {
        CDataNode *leaf = Board(std::move(object));
        TInfoObj &record = Record(leaf);
        const Obj &mesh = *record.GetObj();
        ASSERT_FALSE(record.Planes.empty());
        // As the analysis leaves them, and as the check of a read finds them again.
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(checked ? "checked" : "analysed");
            if (checked) {
                for (const auto &plane : record.Planes) {
                    plane->FNormal = plane->FPoint = {7, 7, 7};
                    for (const auto &figure : plane->FFigures) figure->FNormal = {7, 7, 7};
                }
                ASSERT_TRUE(record.CheckPlanes());
            }
            for (const auto &plane : record.Planes) {
                SCOPED_TRACE(plane->FNumFaces.size());
                check(mesh, plane->FNumFaces, record.WorldMatrix(), plane->FNormal, &plane->FPoint);
                for (const auto &figure : plane->FFigures)
                    check(mesh, figure->FNumFaces, record.WorldMatrix(), figure->FNormal, nullptr);
            }
        }
        scene->DeleteNode(leaf);
    };
    for (const TCap &cap : {RectCap(0.6f, 0.4f), RoundedCap(0.6f, 0.4f, 0.05f, 8), FrameCap(0.6f, 0.3f), LCap(0.5f),
                            DividedSquareCap(0.5f, 4)})
        for (bool split : {false, true}) checkBoard(Extrude(cap, T, split));
    // A flat strip of triangles of different areas, the largest not first: its plane and the
    // plane's one figure list the same faces.
    checkBoard(FlatMesh({{0, 0}, {0.2f, 0}, {0.1f, 0.2f}, {0.5f, 0.25f}, {0.2f, 0.4f}, {0.4f, 0.45f}},
                        {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}}));
}

namespace {
// The bytes of a record's planes (with their figures, outlines and edges) and what they leave
// out: plane kinds, figure centres and radii, arc circles.
QByteArray PlanesState(TInfoObj &record)
{
    QByteArray bytes;
    const auto add = [&](const auto &value) { bytes.append(reinterpret_cast<const char *>(&value), sizeof value); };
    for (const auto &plane : record.Planes) {
        QByteArray block(plane->Memory(nullptr, MEMORY_COUNT, 0), '\0');
        auto cursor = TMemoryCursor::ForWrite(block);
        plane->Memory(&cursor, MEMORY_WRITE, 0);
        bytes += block;
        add(plane->FPlaneKind);
        for (const auto &figure : plane->FFigures) {
            add(figure->FCenter);
            add(figure->FRadius);
            std::vector<TInfoACurve *> arcs;
            figure->CollectCurveVector(arcs, TInfoPolygon::CollectArcs);
            for (TInfoACurve *arc : arcs) {
                add(static_cast<TInfoArc *>(arc)->FCenter);
                add(static_cast<TInfoArc *>(arc)->FRadius);
            }
        }
    }
    return bytes;
}
}

TEST_F(PanelFixture, RecordsMadeOverForAnotherMeshEqualNewOnes)
{
    // Analysis and reading make the planes, figures and outlines of earlier records over
    // instead of allocating new ones: whatever an earlier shape left in them (more or fewer
    // planes, figures, outlines, edges; other axes), the result must be what a new record of
    // the mesh gives. Each shape follows every other one on the same node.
    const std::vector<shkaf> shapes = {Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 8), T), Extrude(RectCap(0.5f, 0.3f), T),
                                       Extrude(FrameCap(0.6f, 0.3f), T), Extrude(PolygonCap(32, 0.3f), T, true),
                                       Extrude(LCap(0.4f), T), Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 5, 2), T, true)};
    std::vector<QByteArray> fresh, images, read;
    for (const shkaf &shape : shapes) {
        CDataNode *leaf = Board(shape);
        fresh.push_back(PlanesState(Record(leaf)));
        images.emplace_back(Record(leaf).Memory(nullptr, MEMORY_COUNT, 0), '\0');
        auto cursor = TMemoryCursor::ForWrite(images.back());
        Record(leaf).Memory(&cursor, MEMORY_WRITE, 0);
        // Read into a new record, with nothing to make over (arcs read take their circle from
        // their first vertices, so a read record differs from an analysed one).
        {
            ASSERT_TRUE(Info(leaf)->SparePlanes.empty());
            TInfoObj record(Info(leaf), 0, TInfoObj::TForRead{});
            auto from = TMemoryCursor::ForRead(images.back());
            record.Memory(&from, MEMORY_READ, 0);
            read.push_back(PlanesState(record));
        }
        scene->DeleteNode(leaf);
    }
    for (std::size_t before = 0; before < shapes.size(); ++before)
        for (std::size_t after = 0; after < shapes.size(); ++after) {
            SCOPED_TRACE(testing::Message() << "shape " << before << " then " << after);
            const Obj &mesh = shapes[after].parts.front();
            // The node analysed again: its records go and new ones take their planes.
            CDataNode *leaf = Board(shapes[before]);
            leaf->GetData()->pData->parts.front() = mesh;
            Info(leaf)->Analyse(false);
            EXPECT_EQ(PlanesState(Record(leaf)), fresh[after]);
            EXPECT_TRUE(Info(leaf)->SparePlanes.empty());
            // The record analysed again in place.
            leaf->GetData()->pData->parts.front() = shapes[before].parts.front();
            Info(leaf)->Analyse(false);
            leaf->GetData()->pData->parts.front() = mesh;
            Record(leaf).Analyse();
            Info(leaf)->Classify();
            EXPECT_EQ(PlanesState(Record(leaf)), fresh[after]);
            // A record read over one of the other shape.
            leaf->GetData()->pData->parts.front() = shapes[before].parts.front();
            Info(leaf)->Analyse(false);
            leaf->GetData()->pData->parts.front() = mesh;
            auto cursor = TMemoryCursor::ForRead(images[after]);
            Record(leaf).Memory(&cursor, MEMORY_READ, 0);
            EXPECT_EQ(PlanesState(Record(leaf)), read[after]);
            scene->DeleteNode(leaf);
        }
}

TEST_F(PanelFixture, ReadPlanesOutliveTheirNeighboursInAnyOrder)
{
    // A read makes a record's planes several to an allocation. Planes leave one at a time (a
    // record's planes are erased, cleared into the node's spares, freed with the node): the
    // planes left, and the records read after the others went, must stay whole.
    const shkaf shape = Extrude(PolygonCap(40, 0.3f), T, true);
    CDataNode *leaf = Board(shape);
    QByteArray image(Record(leaf).Memory(nullptr, MEMORY_COUNT, 0), '\0');
    auto to = TMemoryCursor::ForWrite(image);
    Record(leaf).Memory(&to, MEMORY_WRITE, 0);
    const std::size_t planes = Record(leaf).Planes.size();
    ASSERT_GT(planes, 34u);  // more than one allocation's worth
    // A read record, not the analysed one: arcs read take their circle from their first vertices.
    QByteArray whole;
    {
        TInfoObj record(Info(leaf), 0, TInfoObj::TForRead{});
        auto from = TMemoryCursor::ForRead(image);
        record.Memory(&from, MEMORY_READ, 0);
        whole = PlanesState(record);
    }

    struct TCase {
        const char *name;
        std::vector<std::size_t> erased;  // positions in the record as it stands at each erase
    };
    const std::vector<TCase> cases = {
        {"the first", {0}},
        {"the last", {planes - 1}},
        {"the first two of each run", {33, 32, 1, 0}},
        {"all but one, from the front", std::vector<std::size_t>(planes - 1, 0)},
        {"every other one", {30, 24, 18, 12, 6, 0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<TInfoObj>> records;
        const auto read = [&] {
            records.push_back(std::make_unique<TInfoObj>(Info(leaf), 0, TInfoObj::TForRead{}));
            auto from = TMemoryCursor::ForRead(image);
            records.back()->Memory(&from, MEMORY_READ, 0);
        };
        read();
        for (std::size_t at : c.erased) records[0]->Planes.erase(records[0]->Planes.begin() + static_cast<std::ptrdiff_t>(at));
        const QByteArray left = PlanesState(*records[0]);
        // New reads take whatever memory the erased planes gave back.
        for (int i = 0; i < 3; ++i) read();
        EXPECT_EQ(PlanesState(*records[0]), left);
        for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(PlanesState(*records[i]), whole);
        // The first record's planes kept by the node for the next analysis, then taken by it.
        records[0]->Clear();
        EXPECT_FALSE(Info(leaf)->SparePlanes.empty());
        records[0]->Analyse();
        read();
        EXPECT_EQ(PlanesState(*records.back()), whole);
        records.erase(records.begin() + 1);
        read();
        EXPECT_EQ(PlanesState(*records[1]), whole);
        EXPECT_EQ(PlanesState(*records.back()), whole);
    }
    scene->DeleteNode(leaf);
}

TEST_F(PanelFixture, FlatMeshesAnalysedOneAfterAnotherEqualNewOnes)
{
    // The records of a tree share their analysis scratch. A mesh of one plane analysed in place
    // after another takes back the same plane object, at the same address, for a mesh of the
    // same vertex count: what the scratch kept of the plane before (its vertices, its faces by
    // vertex) must not stand for the new one.
    const std::vector<std::pair<float, float>> at = {{0, 0}, {0.2f, 0}, {0.1f, 0.2f}, {0.3f, 0.2f}, {0.2f, 0.4f}, {0.4f, 0.4f}};
    const std::vector<std::vector<std::array<int, 3>>> faces = {
        {{0, 2, 1}, {3, 5, 4}},                        // two triangles apart
        {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}},  // a strip
        {{2, 4, 3}, {0, 2, 1}, {3, 4, 5}, {1, 2, 3}},  // the strip's faces in another order
        {{1, 2, 3}, {3, 4, 5}},                        // two triangles meeting at a corner
    };
    std::vector<shkaf> shapes;
    for (const auto &list : faces) {
        shapes.push_back(FlatMesh(at, list));
    }
    // A board of another vertex count analysed first leaves nothing that could pass for the
    // next record's plane.
    const auto analyseAnother = [&] { scene->DeleteNode(Board(Extrude(RectCap(0.3f, 0.2f), T))); };
    std::vector<QByteArray> fresh;
    for (const shkaf &shape : shapes) {
        analyseAnother();
        CDataNode *leaf = Board(shape);
        ASSERT_EQ(Record(leaf).Planes.size(), 1u);
        fresh.push_back(PlanesState(Record(leaf)));
        scene->DeleteNode(leaf);
    }
    for (std::size_t before = 0; before < shapes.size(); ++before)
        for (std::size_t after = 0; after < shapes.size(); ++after) {
            SCOPED_TRACE(testing::Message() << "shape " << before << " then " << after);
            analyseAnother();
            CDataNode *leaf = Board(shapes[before]);
            const TInfoPlane *plane = Record(leaf).Planes.front().get();
            leaf->GetData()->pData->parts.front() = shapes[after].parts.front();
            Record(leaf).Analyse();
            ASSERT_EQ(Record(leaf).Planes.size(), 1u);
            EXPECT_EQ(Record(leaf).Planes.front().get(), plane);
            EXPECT_EQ(PlanesState(Record(leaf)), fresh[after]);
            scene->DeleteNode(leaf);
        }
}

TEST_F(PanelFixture, FreeCurves)
{
    struct Case {
        const char *Name;
        int Chords;
        std::size_t Curves, CurveVertices, Segments;
    } cases[] = {
        {"sides of 12 chords: four curves split at the corners", 12, 4, 13, 0},
        {"sides of 2 chords: a loop under 10 entries", 2, 0, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Board(Extrude(DividedSquareCap(0.4f, c.Chords), T));
        TInfoPolygon *p = MainOutlines(leaf).at(0);
        p->BuildCurves(TInfoPolygon::BuildFreeCurvesFlag | TInfoPolygon::BuildSegmentsFlag);
        ASSERT_EQ(p->FCurves.size(), c.Curves);
        for (TInfoCurve *curve : p->FCurves) EXPECT_EQ(curve->FNumVerts.size(), c.CurveVertices);
        EXPECT_EQ(p->FSegments.size(), c.Segments);
        std::vector<TInfoACurve *> segmentsOnly;
        p->CollectCurveVector(segmentsOnly, TInfoPolygon::CollectSegments);
        EXPECT_EQ(segmentsOnly.size(), c.Segments);
        scene->DeleteNode(leaf);
    }
}

TEST_F(PanelFixture, PlaneJoiningTolerance)
{
    // A second triangle beside the seed, one corner lifted off the seed's plane.
    struct Case {
        const char *Name;
        float Lift;
        std::size_t Planes;
    } cases[] = {{"on the plane", 0, 1}, {"0.00019 off joins", 0.00019f, 1}, {"0.00021 off stays out", 0.00021f, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        shkaf object;
        Obj part;
        part.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, c.Lift}};
        part.faces.resize(2);
        part.faces[0].a = 0, part.faces[0].b = 1, part.faces[0].c = 2;
        part.faces[1].a = 3, part.faces[1].b = 2, part.faces[1].c = 1;  // wound the other way
        object.parts.push_back(part);
        CDataNode *leaf = Board(object);
        EXPECT_EQ(Record(leaf).Planes.size(), c.Planes);
        scene->DeleteNode(leaf);
    }
}

TEST_F(PanelFixture, Classification)
{
    struct Case {
        const char *Name;
        shkaf Object;
        int32_t Forced;
        int32_t Type;
        bool Planes;
    } cases[] = {
        {"board 18 mm", Extrude(RectCap(0.6f, 0.4f), T), 0, TInfoFurnitureNode::TypePanel, true},
        {"sheet 0.1 mm stays decor", Extrude(RectCap(0.6f, 0.4f), 0.0001f), 0, TInfoFurnitureNode::TypeDecor, true},
        {"forced type 2", Extrude(RectCap(0.6f, 0.4f), T), TInfoFurnitureNode::TypeFitting, TInfoFurnitureNode::TypeFitting, true},
        {"1500 faces: no planes", Extrude(PolygonCap(750, 0.2f), T), 0, TInfoFurnitureNode::TypeDecor, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = BoardAs(c.Forced, std::move(c.Object));
        TInfoFurnitureNode *node = Info(leaf);
        EXPECT_EQ(node->GetType(), c.Type);
        EXPECT_EQ(!Record(leaf).Planes.empty(), c.Planes);
        if (c.Type == TInfoFurnitureNode::TypePanel) {
            // The first main plane is the second of the two largest, as collected.
            EXPECT_EQ(node->PlanesPanel[0], node->Planes[1]);
            EXPECT_EQ(node->PlanesEdge.size(), 4u);
            for (TInfoPlane *p : node->PlanesEdge) EXPECT_EQ(p->FPlaneKind, TInfoPlane::KindEdge);
        }
        // A mirror panel reflects in its main planes: the two faces, front first, facing apart.
        D3DVECTOR point[2], normal[2];
        const bool panel = c.Type == TInfoFurnitureNode::TypePanel;
        EXPECT_EQ(node->MainPlane(0, point[0], normal[0]), panel);
        EXPECT_EQ(node->MainPlane(1, point[1], normal[1]), panel);
        EXPECT_FALSE(node->MainPlane(2, point[0], normal[0]));
        if (panel) {
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(point[k].z, node->PlanesPanel[size_t(k)]->FPoint.z);
                EXPECT_NEAR(std::fabs(normal[k].z), 1, 1e-6);
            }
            EXPECT_NEAR(normal[0].z, -normal[1].z, 1e-6);
            EXPECT_NEAR(std::fabs(point[0].z - point[1].z), T, 1e-6);
        }
        scene->DeleteNode(leaf);
    }
}

// Classification takes the two planes of largest world area first, as sorting the planes by
// their world areas does, whatever the placement (turned, stretched, with a projective row).
TEST_F(PanelFixture, ClassificationTakesTheLargestWorldPlanesFirst)
{
    CDataNode *cube = Board(Extrude(RectCap(0.4f, 0.4f), 0.4f));
    CDataNode *board = Board(Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 5), T));
    // A box narrowing upwards: its largest plane has no equal, the next four sides are alike.
    shkaf narrowing = Extrude(RectCap(0.4f, 0.4f), 0.4f);
    for (ObjVertex &v : narrowing.parts[0].vertices)
        if (v.z > 0) {
            v.x = 0.2f + (v.x - 0.2f) * 0.8f;
            v.y = 0.2f + (v.y - 0.2f) * 0.8f;
        }
    CDataNode *tapered = Board(std::move(narrowing));
    const auto stretched = [](float x, float y, float z) {
        D3DMATRIX m = IdentityMatrix();
        m._11 = x;
        m._22 = y;
        m._33 = z;
        return m;
    };
    D3DMATRIX turned;
    SetAxisRotationMatrix(turned, {0.3f, 1, 0.2f}, 0.7f);
    D3DMATRIX projective = IdentityMatrix();
    projective._14 = 0.4f;
    projective._44 = 1.1f;
    const D3DMATRIX placements[] = {IdentityMatrix(), turned, stretched(1, 1.5f, 1), stretched(1, 1, 2), stretched(3, 0.5f, 1), projective};
    for (CDataNode *leaf : {cube, board, tapered})
        for (const D3DMATRIX &m : placements) {
            leaf->GetAbout()->m_mWorld = m;
            TInfoFurnitureNode *node = Info(leaf);
            node->Classify();
            std::vector<TInfoPlane *> sorted;
            for (const auto &record : node->InfoObjs) record->CollectPlanes(sorted);
            TInfoPlane::SortPlanesByArea(sorted, 2);
            EXPECT_EQ(node->Planes, sorted);
        }
}

// A plane's width (what classification compares with the thickness) is the first size of
// GetSize, the same float, along any in-plane axis.
TEST_F(PanelFixture, PlaneWidthIsTheFirstSizeToTheBit)
{
    const shkaf boards[] = {Extrude(RectCap(0.6f, 0.4f), T, false, 0.137f, -2.71f, 0.913f),
                            Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 7), T, true, -1.3f, 0.77f, 3.1f),
                            Extrude(PolygonCap(61, 0.3f), 0.0213f, false, 5.3f, 1.1f, -0.37f),
                            Extrude(FrameCap(0.6f, 0.3f), T)};
    const D3DVECTOR directions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.31f, 0.83f, 0.47f}, {-0.9f, 0.1f, 0.41f}};
    std::size_t planes = 0;
    for (const shkaf &object : boards) {
        CDataNode *leaf = Board(shkaf(object));
        std::vector<TInfoPlane *> all;
        Record(leaf).CollectPlanes(all);
        for (TInfoPlane *plane : all)
            for (const D3DVECTOR &direction : directions) {
                SCOPED_TRACE(testing::Message() << "plane " << planes << " direction " << direction.x << ' ' << direction.y);
                if (direction.x != 0 || direction.y != 0 || direction.z != 0) plane->SetAxes(direction);
                else plane->FAxisX = plane->FAxisY = {};  // unset: both take the default axes first
                const D3DVECTOR axisX = plane->FAxisX;
                const float width = plane->GetWidth();
                const D3DVECTOR widthAxis = plane->FAxisX;
                plane->FAxisX = axisX;
                const float size = plane->GetSize(false).x;
                EXPECT_EQ(std::memcmp(&width, &size, sizeof width), 0) << width << " against " << size;
                EXPECT_EQ(std::memcmp(&widthAxis, &plane->FAxisX, sizeof widthAxis), 0);
                ++planes;
            }
        scene->DeleteNode(leaf);
    }
    EXPECT_GT(planes, 0u);
}

TEST_F(PanelFixture, EveryRecordAnalysesItsOwnPart)
{
    shkaf object = Extrude(RectCap(0.6f, 0.4f), T);
    object.parts.push_back(Extrude(LCap(0.2f), T).parts.front());
    object.parts.push_back(Extrude(PolygonCap(32, 0.1f), T).parts.front());
    CDataNode *leaf = Board(object);
    TInfoFurnitureNode *node = Info(leaf);
    ASSERT_EQ(node->InfoObjs.size(), 3u);
    const std::size_t planes[] = {6, 8, 34};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(node->InfoObjs[i]->GetObj(), &leaf->GetData()->pData->parts[i]);
        EXPECT_EQ(node->InfoObjs[i]->Planes.size(), planes[i]) << "record " << i;
        EXPECT_TRUE(node->InfoObjs[i]->IsFacePartition());
    }
}

TEST_F(PanelFixture, ModelsFromThreeDStudioFiles)
{
    const QDir dir(QStringLiteral("/usr/share/assimp/models/3DS"));
    const QStringList files = dir.entryList({QStringLiteral("*.3ds"), QStringLiteral("*.3DS")}, QDir::Files);
    if (files.isEmpty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    EXPECT_TRUE(files.contains(QStringLiteral("fels.3ds")));
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        C3DSLoader loader;
        if (loader.Load(dir.filePath(name)) != 1 || !loader.Result()) continue;
        shkaf object = *loader.Result();
        CDataNode *leaf = Board(object);
        TInfoFurnitureNode *node = Info(leaf);
        // Large models get records without planes; analyse every part here all the same.
        for (const auto &record : node->InfoObjs) record->Analyse();
        AnalysisInvariants::CheckNode(node, false);
        if (HasFatalFailure()) return;
        scene->DeleteNode(leaf);
    }
}

}

namespace {
// A node sub-block that moves its board's mesh up by Shift when it reads.
class MovingBlock : public TInfoNodeSubBlock {
public:
    MovingBlock() : TInfoNodeSubBlock(QStringLiteral("Сдвиг")) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t) override
    {
        if (!Node || !Node->GetEngineNode()) return 0;
        uint8_t mark = 1;
        if (mode == MEMORY_WRITE) cursor->Put(&mark, 1);
        if (mode == MEMORY_READ) {
            cursor->Skip(1);
            for (ObjVertex &v : Node->GetEngineNode()->GetData()->pData->parts[0].vertices) v.z += Shift;
        }
        return 1;
    }
    float Shift = 0;
};

// The record checks its planes as it reads; whatever the node reads after it may move the mesh,
// and the planes then take the moved mesh's normals and points, as a check made afterwards finds.
TEST_F(PanelFixture, PlanesReadFollowAMeshMovedLaterInTheNodesBlock)
{
    CDataNode *leaf = Board(Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 4), T));
    MovingBlock block;
    TInfoFurnitureNode::RegisterSubBlock(&block);
    const QByteArray image = Image();
    const auto values = [&] {
        std::vector<float> out;
        for (const auto &plane : Record(leaf).Planes) {
            out.insert(out.end(), {plane->FPoint.x, plane->FPoint.y, plane->FPoint.z, plane->FNormal.x, plane->FNormal.y, plane->FNormal.z});
            for (const auto &figure : plane->FFigures)
                out.insert(out.end(), {figure->FCenter.z, figure->FRadius, figure->FNormal.x, figure->FNormal.y, figure->FNormal.z});
        }
        return out;
    };
    for (float shift : {0.0f, 0.25f, -0.125f}) {
        SCOPED_TRACE(shift);
        block.Shift = shift;
        ClearInfoTree(scene.get());
        Read(image);
        ASSERT_EQ(Info(leaf)->InfoObjs.size(), 1u);
        const std::vector<float> read = values();
        ASSERT_TRUE(Record(leaf).CheckPlanes());
        EXPECT_EQ(read, values());
    }
    TInfoFurnitureNode::UnregisterSubBlock(&block);
}
}

namespace {
TEST_F(PanelFixture, PlaneMoveUndoesInEveryPart)
{
    // Two parts sharing the positions of one face: moving the plane drags both, and undo
    // brings both back.
    UndoRedo::CreateUndoStack(100);
    shkaf object = Extrude(RectCap(0.6f, 0.4f), T);
    object.parts.push_back(Extrude(RectCap(0.6f, 0.4f), T, false, 0, 0, T).parts.front());
    CDataNode *leaf = Board(object);
    TInfoFurnitureNode *node = Info(leaf);
    const auto before = leaf->GetData()->pData->parts;
    TInfoPlane *top = nullptr;  // the first part's face at z = T, shared with the second part
    for (auto &plane : node->InfoObjs[0]->Planes)
        if (std::fabs(plane->FPoint.z - T) < 1e-6f && std::fabs(plane->FNormal.z) > 0.99f) top = plane.get();
    ASSERT_NE(top, nullptr);
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoMesh, QStringLiteral("шаг"));
    top->MoveAlongNormal(0.01, true);
    UndoRedo::EndAdd(nullptr);
    const auto &parts = leaf->GetData()->pData->parts;
    EXPECT_NE(parts[0].vertices[0].z + parts[0].vertices[4].z, before[0].vertices[0].z + before[0].vertices[4].z);
    EXPECT_NE(parts[1].vertices[0].z, before[1].vertices[0].z);
    ASSERT_TRUE(UndoRedo::Undo());
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t v = 0; v < parts[p].vertices.size(); ++v) EXPECT_EQ(parts[p].vertices[v].z, before[p].vertices[v].z);
    UndoRedo::ClearUndo();
}
}

namespace {
// A node regime that notes every value it is given.
class TNotedRegime : public TInfoNodeRegime {
public:
    TNotedRegime(std::vector<std::pair<TInfoFurnitureNode *, int32_t>> &log, TInfoFurnitureNode *node) : FLog(log), FNode(node) {}
    void SetRegime(int32_t regime) override
    {
        FLog.emplace_back(FNode, regime);
        TInfoNodeRegime::SetRegime(regime);
    }

private:
    std::vector<std::pair<TInfoFurnitureNode *, int32_t>> &FLog;
    TInfoFurnitureNode *FNode;
};

// The side edges of a board standing across its caps (same x and y at both ends) that are drawn.
int VisibleSideEdges(const Obj &mesh)
{
    std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> seen;
    for (const ObjFace &f : mesh.faces) {
        const int32_t ends[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
        const uint8_t shown[3] = {f.visibleAB, f.visibleBC, f.visibleCA};
        for (int e = 0; e < 3; ++e) {
            const ObjVertex &u = mesh.vertices[std::size_t(ends[e][0])], &w = mesh.vertices[std::size_t(ends[e][1])];
            if (shown[e] && u.x == w.x && u.y == w.y && u.z != w.z) seen.insert({{u.x, u.y}, {u.x, u.y}});
        }
    }
    return int(seen.size());
}

TEST_F(PanelFixture, SharedEdgePassesRunEachRootInTheProductRegimeAndLeaveItInTheViewsRegime)
{
    // Rounded corners of 8 steps: 36 side edges, of which the 28 inside the corners are seams
    // between the two caps' parallel arcs.
    CDataNode *rounded = Board(Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 8), T));
    CRootNode *cabinet = Group({Board(Extrude(RectCap(0.6f, 0.4f), T)), Board(Extrude(RectCap(0.4f, 0.4f), T, false, 0, 0, 1))});
    std::vector<std::pair<TInfoFurnitureNode *, int32_t>> log;
    // Regimes that note every switch, with the view's regime 2 or none.
    struct NotedRegimes : IInfoRegimes {
        std::vector<std::pair<TInfoFurnitureNode *, int32_t>> &Log;
        bool ViewRegimes = false;
        explicit NotedRegimes(std::vector<std::pair<TInfoFurnitureNode *, int32_t>> &log) : Log(log) {}
        ::TInfoNodeRegime *MakeRegime(TInfoFurnitureNode &node) const override { return new TNotedRegime(Log, &node); }
        std::optional<int32_t> ViewRegime(TInfoFurnitureTree &) const override
        {
            return ViewRegimes ? std::optional<int32_t>(2) : std::nullopt;
        }
    } regimes(log);
    tree->Parts.Regimes = &regimes;
    const auto taken = qScopeGuard([this] { tree->Parts.Regimes = nullptr; });
    const Obj &mesh = rounded->GetData()->pData->parts.front();
    ASSERT_EQ(VisibleSideEdges(mesh), 36);

    struct {
        const char *Name;
        bool ViewRegimes;
    } const cases[] = {{"with view regimes", true}, {"without view regimes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        regimes.ViewRegimes = c.ViewRegimes;
        Info(rounded)->SetRegime(1);
        log.clear();
        tree->HideSharedEdges();
        EXPECT_EQ(VisibleSideEdges(mesh), 8);
        tree->ShowOutlineEdges();
        EXPECT_EQ(VisibleSideEdges(mesh), 36);
        if (!c.ViewRegimes) {
            // Nothing to switch between: every root keeps its regime.
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(Info(rounded)->GetRegime(), 1);
            continue;
        }
        // Per pass each root goes into the product regime, then into the view's (2), whatever
        // it had before; the nodes below a root are never switched on their own.
        std::map<TInfoFurnitureNode *, std::vector<int32_t>> byNode;
        for (const auto &[node, regime] : log) byNode[node].push_back(regime);
        const std::vector<int32_t> twoPasses{3, 2, 3, 2};
        EXPECT_EQ(byNode.size(), 2u);
        EXPECT_EQ(byNode[Info(rounded)], twoPasses);
        EXPECT_EQ(byNode[Info(cabinet)], twoPasses);
        EXPECT_EQ(Info(rounded)->GetRegime(), 2);
        EXPECT_EQ(Info(cabinet)->GetRegime(), 2);
    }
}
}
