/*
 * Checks ValidateClosedMesh, which gives 0 for a sound mesh or the number, 1 to 5, of the first
 * test that fails: coincident vertices, an edge not shared by exactly two faces, an unused vertex,
 * an index out of range, a face using a vertex twice. Hand-made meshes pin down each number and
 * the order of the tests, and the message functions are checked for the texts they make of such
 * numbers. The last test compares the results with PlainCheck, a slow reference, on thousands of
 * randomly damaged meshes. The mesh tests mostly start from the same tetrahedron.
 */
#include "modelling/MeshCheck.h"
#include "scene/Shkaf.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_mesh_check {

// Copies indices as given, without checking them, so that tests can build broken meshes on
// purpose.
Obj Mesh(const std::vector<std::array<float, 3>> &positions, const std::vector<std::array<int32_t, 3>> &faces)
{
    Obj mesh;
    std::vector<ObjVertex> vertices;
    for (const auto &p : positions) {
        ObjVertex v;
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        vertices.push_back(v);
    }
    std::vector<ObjFace> records;
    for (const auto &f : faces) {
        ObjFace face;
        face.a = f[0];
        face.b = f[1];
        face.c = f[2];
        records.push_back(face);
    }
    mesh.vertices = vertices;
    mesh.faces = records;
    return mesh;
}

const std::vector<std::array<float, 3>> TetraCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Each of the six edges lies in exactly two faces, which run along it in opposite directions; edge
// 0-1 is 1-0 in the first face and 0-1 in the second.
const std::vector<std::array<int32_t, 3>> TetraFaces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

}  // namespace test_mesh_check

using namespace test_mesh_check;

TEST(MeshCheck, FirstFailingTestNamesTheFault)
{
    auto fin = TetraFaces;
    fin.push_back({0, 1, 4});  // a third face on edge 0-1
    auto finCorners = TetraCorners;
    finCorners.push_back({0.5f, -1, 0});
    // The tetrahedron and a closed two-face pillow whose first vertex lies at `at`.
    const auto withPillow = [](std::array<float, 3> at, std::array<float, 3> tetraTop) {
        // The pillow takes indices 4, 5 and 6 and is closed by itself, its two faces sharing all
        // three edges. Vertex 3 can be moved through tetraTop, so a case can make vertices 3 and 4
        // coincide while both stay in use.
        auto corners = TetraCorners;
        corners[3] = tetraTop;
        corners.push_back(at);
        corners.push_back({5, 0, 0});
        corners.push_back({5, 1, 0});
        auto faces = TetraFaces;
        faces.push_back({4, 5, 6});
        faces.push_back({4, 6, 5});
        return Mesh(corners, faces);
    };
    const float nan = std::nanf("");

    struct Case { const char *name; Obj mesh; MeshCheck expected; };
    // The lowest failing number wins. A face {0, 0, 1} given twice passes the edge test, because
    // each of its edges is found in exactly one other face, and so can reach test 5; added once to
    // the tetrahedron it becomes a third face on edge 0-1 and gives 2.
    const Case cases[] = {
        {"closed tetrahedron", Mesh(TetraCorners, TetraFaces), 0},
        {"one face removed", Mesh(TetraCorners, {TetraFaces.begin(), TetraFaces.end() - 1}), 2},
        {"fin", Mesh(finCorners, fin), 2},
        {"apart, used and closed", withPillow({4, 0, 0}, {0, 0, 1}), 0},
        {"coincident, used and closed", withPillow({0, 0, 1}, {0, 0, 1}), 1},
        {"minus zero equals zero", withPillow({-0.0f, 0, 0}, {0, 0, 1}), 1},
        {"NaN never coincides", withPillow({nan, 0, 1}, {nan, 0, 1}), 0},
        {"unused vertex", Mesh(finCorners, TetraFaces), 3},
        {"degenerate pair after 1-4", Mesh({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}), 5},
        {"degenerate pair, a vertex unused", Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}), 3},
        {"degenerate pair, a vertex shared", Mesh({{0, 0, 0}, {0, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}), 1},
        {"degenerate face in a closed mesh", Mesh(TetraCorners, [] { auto f = TetraFaces; f.push_back({0, 0, 1}); return f; }()), 2},
        {"empty mesh", Obj(), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(ValidateClosedMesh(c.mesh), c.expected) << c.name;
}

TEST(MeshCheck, IndexOutOfRangeIsCaughtBeforeAnyVertexIsRead)
{
    // Faces that close over the indices but name vertices that do not exist.
    struct Case { const char *name; int32_t bad; };
    for (const Case &c : {Case{"equal to the count", 4}, Case{"negative", -1}, Case{"far past the end", 1 << 30}}) {
        auto faces = TetraFaces;
        // Every use of vertex 3 gets the same bad index, so the edges still pair up and test 2
        // passes.
        for (auto &f : faces)
            for (int32_t &i : f)
                if (i == 3) i = c.bad;
        Obj mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, faces);
        // Vertex 3 is unused now; with it gone the faces still close.
        Obj trimmed = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, faces);
        // The unused-vertex test comes before the range test, so it has to cope with indices that
        // name no vertex. With four vertices it reports 3; with three, all of them used, the range
        // test is reached and gives 4.
        EXPECT_EQ(ValidateClosedMesh(mesh), 3) << c.name;
        EXPECT_EQ(ValidateClosedMesh(trimmed), 4) << c.name;
    }
}

TEST(MeshCheck, MessagesNameTheObject)
{
    // The first argument is the number of the failed test, the second picks the object: 0 is A, 1
    // is B.
    EXPECT_EQ(MeshErrorText(2, 1), QStringLiteral("Объект B: Несвязный объект.\nВ поверхности объекта не должно быть дыр и щелей"));
    EXPECT_EQ(MeshErrorText(4, 0), QStringLiteral("Объект A: Неверный индекс вершины"));
    EXPECT_EQ(BooleanErrorText(4), QStringLiteral("В результате операции получится пустой объект"));
    EXPECT_EQ(BooleanErrorText(1), QStringLiteral("Не удалось выполнить операцию.\nУпростите объекты или измените их взаиморасположение"));
    EXPECT_TRUE(MeshErrorText(0, 0).isEmpty());
    QStringList shown;
    const MessageSink sink = [&shown](const QString &t) { shown << t; };
    ShowMeshError(0, 0, sink);
    ShowMeshError(5, 0, sink);
    ShowBooleanError(6, sink);
    // Three calls but two messages, as the number 0 means no error and shows nothing.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Объект A: В объекте обнаружены грани, связанные только с одной или двумя вершинами"));
    EXPECT_EQ(shown[1], QStringLiteral("Ошибка при расчете координат текстур.\nВырожденные координаты у одного из объектов"));
}

namespace test_mesh_check {

// The test as the pairwise comparisons state it, for checking the hashed form against.
MeshCheck PlainCheck(const Obj &mesh)
{
    const int32_t nv = mesh.VertexCount(), nf = mesh.FaceCount();
    for (int32_t i = 0; i < nv; ++i)
        for (int32_t j = i + 1; j < nv; ++j) {
            const ObjVertex a = mesh.vertices[i], b = mesh.vertices[j];
            // Float comparison makes -0.0 equal to 0.0 and NaN unequal even to itself. A hashed
            // form has to keep both rules, which comparing raw bytes would not.
            if (a.x == b.x && a.y == b.y && a.z == b.z) return 1;
        }
    // Direction is ignored, so two faces sharing an edge count as joined even if their windings
    // disagree.
    const auto hasEdge = [](const ObjFace &f, int32_t p, int32_t q) {
        const int32_t e[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
        for (const auto &x : e)
            if ((x[0] == p && x[1] == q) || (x[0] == q && x[1] == p)) return true;
        return false;
    };
    for (int32_t f = 0; f < nf; ++f) {
        const ObjFace face = mesh.faces[f];
        const int32_t e[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
        for (const auto &x : e) {
            // Counts other faces, not occurrences: a face holding the edge twice adds one. For two
            // faces {0, 0, 1} the count is therefore 1 on every edge, and the pair passes.
            int count = 0;
            for (int32_t g = 0; g < nf; ++g)
                if (g != f && hasEdge(mesh.faces[g], x[0], x[1])) ++count;
            if (count != 1) return 2;
        }
    }
    for (int32_t v = 0; v < nv; ++v) {
        bool used = false;
        for (const ObjFace &f : mesh.faces) used = used || f.a == v || f.b == v || f.c == v;
        if (!used) return 3;
    }
    for (const ObjFace &f : mesh.faces)
        for (const int32_t i : {f.a, f.b, f.c})
            if (i < 0 || i >= nv) return 4;
    for (const ObjFace &f : mesh.faces)
        if (f.a == f.b || f.b == f.c || f.c == f.a) return 5;
    return 0;
}

}  // namespace test_mesh_check

TEST(MeshCheck, HashedFormAgreesWithThePairwiseOneOnRandomAndBrokenMeshes)
{
    // A fixed seed gives the same meshes on every run, so a failing round number can be
    // reproduced.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t below) {
        // Unsigned arithmetic wraps by definition. The low eight bits are dropped because in a
        // generator of this kind they repeat after short periods. The argument must not be 0, as
        // it is the divisor.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    const float values[] = {0.0f, -0.0f, 1.0f, 2.0f, std::nanf("")};
    int seen[6] = {};
    for (int round = 0; round < 3000; ++round) {
        // Start from a closed tetrahedron (sometimes two) and break it a little.
        Obj mesh = Mesh(TetraCorners, TetraFaces);
        std::vector<ObjVertex> vertices(mesh.vertices.begin(), mesh.vertices.end());
        std::vector<ObjFace> faces(mesh.faces.begin(), mesh.faces.end());
        if (next(2)) {
            // Loops over a copy, since push_back may reallocate the vector being read. The second
            // tetrahedron lies 5 further along x and its indices start at 4.
            for (ObjVertex v : std::vector<ObjVertex>(vertices)) {
                v.x += 5;
                vertices.push_back(v);
            }
            for (ObjFace f : std::vector<ObjFace>(faces)) {
                f.a += 4, f.b += 4, f.c += 4;
                faces.push_back(f);
            }
        }
        // Makes 0, 1 or 2 changes; with none the mesh stays closed and the result is 0.
        for (uint32_t k = next(3); k > 0; --k) {
            switch (next(7)) {
            case 0: vertices[next(uint32_t(vertices.size()))].x = values[next(5)]; break;
            // Draws from -1 up to the vertex count, both ends included, so that one invalid index
            // on either side can turn up.
            case 1: faces[next(uint32_t(faces.size()))].b = int32_t(next(uint32_t(vertices.size()) + 2)) - 1; break;
            case 2: faces.erase(faces.begin() + next(uint32_t(faces.size()))); break;
            case 3: faces.push_back(faces[next(uint32_t(faces.size()))]); break;
            // The copy coincides with its original, which is reported as 1 before the copy can be
            // found unused, unless a coordinate is NaN.
            case 4: vertices.push_back(vertices[next(uint32_t(vertices.size()))]); break;
            case 5: {
                // The last vertex's uses name one past the end (or -1) and the vertex goes.
                const int32_t last = int32_t(vertices.size()) - 1, bad = next(2) ? last : -1;
                const auto rename = [last, bad](int32_t i) { return i == last ? bad : i; };
                for (ObjFace &f : faces) f.a = rename(f.a), f.b = rename(f.b), f.c = rename(f.c);
                vertices.pop_back();
                break;
            }
            default: {
                // A closed pair of faces that use a vertex twice, on vertices of their own.
                const auto n = int32_t(vertices.size());
                ObjVertex v;
                // These coordinates keep the new vertices away from the others, and n differs if
                // this case comes up twice in a round. Otherwise test 1 would hide the result 5
                // that the pair of faces is meant to give.
                v.x = 100.0f + float(round), v.y = float(n);
                vertices.push_back(v);
                v.z = 1;
                vertices.push_back(v);
                ObjFace f;
                f.a = n, f.b = n, f.c = n + 1;
                faces.push_back(f);
                faces.push_back(f);
                break;
            }
            }
            if (faces.empty()) break;
        }
        mesh.vertices = vertices;
        mesh.faces = faces;
        const MeshCheck expected = PlainCheck(mesh);
        ASSERT_EQ(ValidateClosedMesh(mesh), expected) << "round " << round;
        ++seen[expected];
    }
    // Agreement means little for an outcome that never occurred, so each result from 0 to 5 must
    // have come up at least once.
    for (int check = 0; check < 6; ++check) EXPECT_GT(seen[check], 0) << "no mesh failed with " << check;
}
