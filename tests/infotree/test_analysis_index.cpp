// The analysis finds coinciding vertices through a grid; on random meshes (vertices repeated,
// nearly repeated, far apart, not finite) its records and edge marks are byte for byte those of
// the plain search over every vertex.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "infotree/InfoJoint.h"
#include "infotree/VertexGrid.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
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

// An object of the given points and of random faces over them (marks as `mark` gives them),
// one material group holding every face.
template <class Mark>
shkaf RandomFaces(std::mt19937 &random, std::vector<ObjVertex> points, int faces, const Mark &mark)
{
    shkaf object = Extrude(RectCap(0.1f, 0.1f), 0.018f);
    Obj &part = object.parts.front();
    part.vertices = std::move(points);
    part.faces.clear();
    std::uniform_int_distribution<int> vertex(0, part.VertexCount() - 1);
    for (int i = 0; i < faces; ++i) {
        ObjFace f;
        f.a = vertex(random);
        f.b = vertex(random);
        f.c = vertex(random);
        f.visibleAB = mark();
        f.visibleBC = mark();
        f.visibleCA = mark();
        part.faces.push_back(f);
    }
    part.materials[0].indices.clear();
    for (int f = 0; f < part.FaceCount(); ++f) part.materials[0].indices.push_back(f);
    return object;
}

// Random faces with marks 0 to 3 over points on a lattice of the given step, some repeated
// exactly, and if asked one in twenty not finite.
shkaf FineLatticeObject(std::mt19937 &random, float step, bool notFinite)
{
    std::uniform_int_distribution<int> lattice(0, 5), pick(0, 99), mark(0, 3);
    std::vector<ObjVertex> points;
    for (int i = 0; i < 30; ++i) {
        ObjVertex v;
        if (pick(random) < 25 && !points.empty()) {
            v = points[static_cast<std::size_t>(pick(random)) % points.size()];
        } else {
            v.x = step * static_cast<float>(lattice(random));
            v.y = step * static_cast<float>(lattice(random));
            v.z = pick(random) < 50 ? 0.0f : 0.1f;
            if (notFinite && pick(random) < 5) v.z = std::numeric_limits<float>::quiet_NaN();
        }
        points.push_back(v);
    }
    return RandomFaces(random, std::move(points), 60, [&] { return static_cast<uint8_t>(pick(random) < 50 ? 0 : mark(random)); });
}

// Random triangles about 20,000 from the origin, half of them on one slanted plane.
shkaf FarObject(std::mt19937 &random, bool slanted)
{
    std::uniform_real_distribution<float> far(-20000.0f, 20000.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<ObjVertex> points;
    for (int i = 0; i < 40; ++i) {
        ObjVertex v;
        v.x = far(random);
        v.y = far(random);
        v.z = slanted && pick(random) < 50 ? 0.3f * v.x + 0.7f * v.y : far(random);
        points.push_back(v);
    }
    return RandomFaces(random, std::move(points), 50, [] { return uint8_t{1}; });
}

class IndexFixture : public PanelFixture {
protected:
    // The record's spreading of the object's marks equals marking, face by face in order, every
    // face edge whose ends lie near the marked edge's ends, searched over all faces.
    void ExpectSpreadAsPlainMarking(const shkaf &object)
    {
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

// A shelf cap drawn in x-y, laid flat (y up) at the given height between two uprights.
shkaf CabinetShelf(const TCap &cap, float x, float y)
{
    shkaf s = Extrude(cap, T);
    for (ObjVertex &v : s.parts[0].vertices) {
        const float vy = v.y, vz = v.z;
        v.x += x;
        v.y = vz + y;
        v.z = 0.4f - vy;
    }
    return s;
}

shkaf CabinetSide(float x)
{
    shkaf s = Extrude(RectCap(T, 1.0f), 0.4f);
    for (ObjVertex &v : s.parts[0].vertices) v.x += x;
    return s;
}

// Two arcs meeting at their ends: the upper half of a circle of radius 0.2 and a flatter arc
// below (radius 0.36, its centre above), 12 chords each.
TCap TwoArcsCap()
{
    std::vector<std::pair<float, float>> outline;
    for (int i = 0; i < 12; ++i) {
        const double a = std::numbers::pi * i / 12;
        outline.push_back({0.3f + 0.2f * static_cast<float>(std::cos(a)), 0.4f + 0.2f * static_cast<float>(std::sin(a))});
    }
    const double r = std::sqrt(0.13), from = std::atan2(-0.3, -0.2), to = std::atan2(-0.3, 0.2);
    for (int i = 0; i < 12; ++i) {
        const double a = from + (to - from) * i / 12;
        outline.push_back({0.3f + static_cast<float>(r * std::cos(a)), 0.7f + static_cast<float>(r * std::sin(a))});
    }
    return FanCap(outline);
}

TEST_F(IndexFixture, BoardsAndACabinetAnalyseToTheKnownImages)
{
    // The images' digests were taken from the analysis before the arc recognition shared each
    // chord between its two circle fits and the vertex grid's cells were made wider: outlines
    // whose scan begins inside an arc, full circles, holes, faces with vertices of their own
    // (coinciding only through the grid), and a cabinet whose shelves join its sides.
    const auto digest = [](const QByteArray &image) {
        return QCryptographicHash::hash(image, QCryptographicHash::Sha1).toHex().toStdString();
    };
    struct Case {
        const char *Name;
        TCap Cap;
        bool Split;
        const char *Digest;
    };
    const Case cases[] = {
        {"rectangle", RectCap(0.6f, 0.4f), false,
         "2a728e8f5495f3ac95bb9a7b5e6b7cf68ad8a9de"},
        {"rounded, 3 chords a corner", RoundedCap(0.6f, 0.4f, 0.05f, 3), false,
         "553353e2297cfb515cdf5158762c2daea7df87db"},
        {"rounded, 7 chords a corner", RoundedCap(0.564f, 0.4f, 0.03f, 7), false,
         "8c50bfb376e4236774eca5c42063404d1628ace7"},
        {"rounded, loop begins inside an arc", RoundedCap(0.6f, 0.4f, 0.05f, 8, 3), false,
         "fdf1458c18246e98148f209cef06e7bb8e131e4b"},
        {"rounded, own vertices per face", RoundedCap(0.6f, 0.4f, 0.05f, 5, 11), true,
         "b6e18842185bb9762f5b3cffb92198d9453d6ea0"},
        {"circle", PolygonCap(60, 0.3f), false,
         "24f1776b5c66b941d3e00422a4a44e5cbda063d1"},
        {"circle, own vertices per face", PolygonCap(40, 0.2f), true,
         "86a7cb750e2b5e4da5e41b0a77acdbeb363391a8"},
        {"dodecagon", PolygonCap(12, 0.2f), false,
         "df511c0403a3da203e601b4a2580055e7a07f941"},
        {"frame", FrameCap(0.5f, 0.3f), false,
         "83cd6233c8c7c4dcebf5b12ee08fc50914628baa"},
        {"frame, own vertices per face", FrameCap(0.5f, 0.3f), true,
         "9f98925b0612282bcca6447d52ff1d238b4d8539"},
        {"two arcs meeting", TwoArcsCap(), false, "87301b059c2bdbcebd5053b1256d663c788fab6a"},
        {"L", LCap(0.2f), true,
         "a5531019d1c62ba9daadbaf73fdb530dff3bce4d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(digest(Analysed(Extrude(c.Cap, T, c.Split), false)), c.Digest);
    }
    std::vector<CFurnitureNode *> parts = {Board(CabinetSide(0)), Board(CabinetSide(0.6f - T))};
    const TCap shelves[] = {RectCap(0.6f - 2 * T, 0.4f), RoundedCap(0.6f - 2 * T, 0.4f, 0.03f, 4),
                            RoundedCap(0.6f - 2 * T, 0.4f, 0.03f, 7, 2), RectCap(0.6f - 2 * T, 0.3f)};
    for (std::size_t k = 0; k < std::size(shelves); ++k) parts.push_back(Board(CabinetShelf(shelves[k], T, 0.1f + 0.2f * k)));
    Group({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
    // The panels' records, then each joint in the tree's order by its panels' and figures'
    // places (the tree's own image holds node keys, which depend on the tests run before).
    QByteArray image;
    for (CFurnitureNode *part : parts) {
        TInfoObj &record = Record(part);
        image += WriteImage([&] { return record.Memory(nullptr, MEMORY_COUNT, 0); },
                            [&](TMemoryCursor &c) { record.Memory(&c, MEMORY_WRITE, 0); });
    }
    const auto placeOf = [&](TInfoFurnitureNode *node) {
        return std::find_if(parts.begin(), parts.end(), [&](CFurnitureNode *p) { return Info(p) == node; }) - parts.begin();
    };
    for (TInfoJoint *joint : tree->Joints)
        image += QString::asprintf("%td.%d-%td.%d;", placeOf(joint->FaceNode()), InfoJoints::FigureIndexInNode(joint->FaceNode(), joint->GetFace()),
                                   placeOf(joint->EdgeNode()), InfoJoints::FigureIndexInNode(joint->EdgeNode(), joint->GetEdge()))
                     .toLatin1();
    EXPECT_EQ(tree->Joints.size(), 8u);
    EXPECT_EQ(digest(image), "43e6274b471f06277eff198846dd71d6bcf161fa");
}

TEST_F(IndexFixture, FiguresFillAsTheRecursiveFillOverEveryFaceOfThePlane)
{
    // Each figure holds the faces a recursive fill gives: from the first face of the plane no
    // figure holds, each edge in turn takes the plane's faces, in their order, that share it (a
    // face edge whose ends coincide with its ends), and each face taken is filled before the
    // next. Fans (every face at the centre), faces with vertices of their own, holes, random faces.
    const auto expectRecursiveFill = [&](const shkaf &object) {
        CDataNode *leaf = Board(object);
        const TInfoObj &record = Record(leaf);
        const Obj &mesh = *record.GetObj();
        const auto coincide = [&](int32_t i, int32_t j) {
            return i == j || DistanceBetweenPoints3(Position(mesh, i), Position(mesh, j)) < VertexTolerance;
        };
        for (std::size_t k = 0; k < record.Planes.size(); ++k) {
            SCOPED_TRACE(k);
            const TInfoPlane &plane = *record.Planes[k];
            std::vector<uint8_t> taken(mesh.faces.size(), 0);
            std::vector<std::vector<int32_t>> figures;
            const std::function<void(int32_t)> fill = [&](int32_t face) {
                taken[static_cast<std::size_t>(face)] = 1;
                figures.back().push_back(face);
                const ObjFace &f = mesh.faces[static_cast<std::size_t>(face)];
                const int32_t ends[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
                for (const auto &e : ends)
                    for (int32_t g : plane.FNumFaces) {
                        if (taken[static_cast<std::size_t>(g)]) continue;
                        const ObjFace &h = mesh.faces[static_cast<std::size_t>(g)];
                        const int32_t other[3][2] = {{h.a, h.b}, {h.b, h.c}, {h.c, h.a}};
                        const bool shares = std::any_of(std::begin(other), std::end(other), [&](const auto &o) {
                            return (coincide(o[0], e[0]) && coincide(o[1], e[1])) || (coincide(o[0], e[1]) && coincide(o[1], e[0]));
                        });
                        if (shares) fill(g);
                    }
            };
            for (int32_t f : plane.FNumFaces)
                if (!taken[static_cast<std::size_t>(f)]) {
                    figures.emplace_back();
                    fill(f);
                }
            ASSERT_EQ(plane.FFigures.size(), figures.size());
            for (std::size_t i = 0; i < figures.size(); ++i)
                EXPECT_EQ(std::vector<int32_t>(plane.FFigures[i]->FNumFaces.begin(), plane.FFigures[i]->FNumFaces.end()), figures[i]) << i;
        }
        scene->DeleteNode(leaf);
    };
    const TCap caps[] = {RectCap(0.6f, 0.4f),           RoundedCap(0.564f, 0.4f, 0.03f, 1), RoundedCap(0.564f, 0.4f, 0.03f, 7),
                         RoundedCap(0.6f, 0.4f, 0.05f, 8, 3), PolygonCap(200, 0.3f),          FrameCap(0.5f, 0.3f),
                         LCap(0.2f),                    DividedSquareCap(0.4f, 5),          TwoArcsCap()};
    for (const TCap &cap : caps)
        for (bool split : {false, true}) {
            SCOPED_TRACE(split);
            expectRecursiveFill(Extrude(cap, T, split));
        }
    std::mt19937 random(37);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        expectRecursiveFill(RandomObject(random));
    }
}

TEST_F(IndexFixture, PlaneAreasDifferBelowALimitAsTheirSumsDo)
{
    // The panel test of two planes' own areas, decided from the faces' area bounds where they
    // allow it, against the difference of the summed areas: limits far off, at the difference
    // itself and a rounding either side of it, on boards, random meshes (not finite corners too)
    // and triangles far from the origin.
    const auto check = [&](const shkaf &object) {
        CDataNode *leaf = Board(object);
        const TInfoObj &record = Record(leaf);
        const std::size_t planes = std::min<std::size_t>(record.Planes.size(), 10);
        for (std::size_t i = 0; i < planes; ++i)
            for (std::size_t j = 0; j < planes; ++j) {
                const TInfoPlane &a = *record.Planes[i], &b = *record.Planes[j];
                const double exact = std::fabs(a.GetArea(false) - b.GetArea(false));
                const double inf = std::numeric_limits<double>::infinity();
                for (const double limit : {0.0005, exact, std::nextafter(exact, inf), std::nextafter(exact, 0.0), exact * (1 + 1e-9),
                                           exact * (1 - 1e-9), exact + 1e-7, exact / 2, 2 * exact + 0.001})
                    EXPECT_EQ(OwnAreasDifferBelow(a, b, limit), exact < limit) << i << " " << j << " " << limit;
            }
        scene->DeleteNode(leaf);
    };
    for (const TCap &cap : {RectCap(0.6f, 0.4f), RoundedCap(0.564f, 0.4f, 0.03f, 7), FrameCap(0.5f, 0.3f), LCap(0.2f)})
        check(Extrude(cap, T));
    std::mt19937 random(41);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        check(round % 2 == 0 ? RandomObject(random) : FarObject(random, round % 4 == 1));
    }
}

TEST_F(IndexFixture, EdgeMarksSpreadAsMarkingEveryFaceInTurn)
{
    // The spreading of a mesh's edge marks equals marking, face by face in order, every face
    // edge whose ends lie at the marked edge's ends (the plain search over all faces).
    std::mt19937 random(23);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ExpectSpreadAsPlainMarking(RandomObject(random));
    }
}

TEST_F(IndexFixture, EdgeMarksOfSeveralValuesSpreadAsMarkingEveryFaceInTurn)
{
    // Marks 1 to 3, so that which mark reaches an edge last shows; points repeated exactly
    // (every corner near a point near all the others) and points a little apart on a lattice
    // finer than the tolerance (chains of near points, each near the next but not all near).
    std::mt19937 random(29);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        ExpectSpreadAsPlainMarking(FineLatticeObject(random, round % 2 == 0 ? 0.00006f : 0.0003f, round % 4 == 3));
    }
}

TEST_F(IndexFixture, EdgeMarksSpreadInTheFacesOrder)
{
    // A point, points near it (0.00007 apart: P1 is near P0 and P2, which are not near each
    // other), a point at infinity, and points far from them.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 3>> points = {{0, 0, 0},        {0.00007f, 0, 0}, {0.00014f, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                                      {0, 0, 1},        {0, 0, 0},        {0, 1, 0},        {0, 0, 0}, {0, 1, 0},
                                                      {inf, 0, 0}};
    enum { P0, P1, P2, Q, R, S, P0Copy, QCopy, P0Copy2, QCopy2, Far };
    struct Case {
        const char *name;
        std::vector<std::array<int, 6>> faces;  // a, b, c and the marks of ab, bc, ca
        std::vector<std::array<int, 3>> marks;  // afterwards
    };
    const Case cases[] = {
        // Each edge's ends are near only their own: the two edges stay apart.
        {"ends near one point each", {{P2, Q, R, 3, 0, 0}, {P0, Q, R, 2, 0, 0}}, {{3, 0, 0}, {2, 0, 0}}},
        // P1 joins both edges to the third, which spreads the last mark it took to all three.
        {"a chain of near points", {{P2, Q, R, 3, 0, 0}, {P0, Q, R, 2, 0, 0}, {P1, R, Q, 0, 0, 0}}, {{2, 0, 0}, {2, 0, 0}, {0, 0, 2}}},
        // The first face's mark reaches the copies before they spread their own.
        {"copies take the first mark", {{P0, Q, R, 1, 0, 0}, {P0Copy, QCopy, S, 2, 0, 0}, {P0Copy2, QCopy2, R, 0, 0, 0}},
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        // A face whose edges ab and bc join the same points spreads the marks it held before.
        {"a face's own marks as it held them", {{P0, Q, P0Copy, 1, 2, 0}}, {{2, 2, 0}}},
        // The distance test takes a point at infinity for near itself.
        {"an end at infinity", {{Far, Q, R, 1, 0, 0}, {Far, Q, S, 0, 0, 0}, {Q, R, S, 0, 0, 0}}, {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shkaf object = Extrude(RectCap(0.1f, 0.1f), 0.018f);
        Obj &part = object.parts.front();
        part.vertices.clear();
        for (const auto &p : points) {
            ObjVertex v;
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            part.vertices.push_back(v);
        }
        part.faces.clear();
        for (const auto &f : c.faces) {
            ObjFace face;
            face.a = f[0];
            face.b = f[1];
            face.c = f[2];
            face.visibleAB = static_cast<uint8_t>(f[3]);
            face.visibleBC = static_cast<uint8_t>(f[4]);
            face.visibleCA = static_cast<uint8_t>(f[5]);
            part.faces.push_back(face);
        }
        part.materials[0].indices.clear();
        for (int f = 0; f < part.FaceCount(); ++f) part.materials[0].indices.push_back(f);
        CDataNode *leaf = Board(object);
        Obj &mesh = leaf->GetData()->pData->parts.front();
        mesh.faces = part.faces;
        Record(leaf).PropagateEdgeMarks();
        for (std::size_t f = 0; f < c.marks.size(); ++f) {
            EXPECT_EQ(mesh.faces[f].visibleAB, c.marks[f][0]) << f;
            EXPECT_EQ(mesh.faces[f].visibleBC, c.marks[f][1]) << f;
            EXPECT_EQ(mesh.faces[f].visibleCA, c.marks[f][2]) << f;
        }
        scene->DeleteNode(leaf);
        ExpectSpreadAsPlainMarking(object);
    }
}

TEST_F(IndexFixture, PlaneFacesFoundInOnePassAsPlaneByPlane)
{
    // The record's planes hold the faces that planes made one after another, each taking from
    // all faces the ones on it that no plane took before, would hold. Far from the origin a
    // plane may refuse the very face it was made from (rounding), which a later plane takes.
    const auto check = [&](const shkaf &object) {
        CDataNode *leaf = Board(object);
        TInfoObj &record = Record(leaf);
        Obj &mesh = *record.GetObj();
        std::vector<uint8_t> taken(mesh.faces.size(), 0);
        std::vector<std::unique_ptr<TInfoPlane>> expected;
        for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
            const ObjFace &face = mesh.faces[i];
            const int32_t n = mesh.VertexCount();
            if (taken[i] || face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
            const D3DVECTOR normal = WindingNormal(mesh, face);
            if (VectorLength3(normal) == 0) continue;
            expected.push_back(std::make_unique<TInfoPlane>(&record, Position(mesh, face.a), normal));
            expected.back()->CollectFaces(&taken);
        }
        record.Analyse();
        const std::size_t planes = record.Planes.size();
        EXPECT_EQ(planes, expected.size());
        for (std::size_t k = 0; k < std::min(planes, expected.size()); ++k) {
            EXPECT_EQ(record.Planes[k]->FNumFaces, expected[k]->FNumFaces) << k;
            EXPECT_EQ(record.Planes[k]->FNumVerts, expected[k]->FNumVerts) << k;
        }
        scene->DeleteNode(leaf);
        return planes;
    };
    std::mt19937 random(31);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        check(round % 3 == 0 ? RandomObject(random) : FarObject(random, round % 3 == 1));
    }
    // Small faces tilted against a square, their corners all within the plane tolerance: by 7
    // degrees the square's plane takes one (its normals' cosine over 0.99), by 9 degrees not.
    const float c7 = 0.001f * std::cos(0.122173f), s7 = 0.001f * std::sin(0.122173f);
    const float c9 = 0.001f * std::cos(0.15708f), s9 = 0.001f * std::sin(0.15708f);
    std::vector<ObjVertex> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, {0.501f, 0.5f, 0},
                                     {0.5f, 0.5f + c7, s7}, {0.2f, 0.2f, 0}, {0.201f, 0.2f, 0}, {0.2f, 0.2f + c9, s9}};
    std::mt19937 none;
    shkaf tilted = RandomFaces(none, std::move(points), 0, [] { return uint8_t{1}; });
    Obj &part = tilted.parts.front();
    for (const std::array<int32_t, 3> &f : {std::array<int32_t, 3>{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {7, 9, 8}}) {
        ObjFace face;
        face.a = f[0];
        face.b = f[1];
        face.c = f[2];
        part.faces.push_back(face);
        part.materials[0].indices.push_back(part.FaceCount() - 1);
    }
    EXPECT_EQ(check(tilted), 2u);
}

TEST(VertexGrid, FindsNeighboursAcrossCellBorders)
{
    // Pairs just under the tolerance apart, straddling cell borders in every axis and sign.
    Obj mesh;
    const float h = static_cast<float>(TVertexGrid::CellWidth);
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
