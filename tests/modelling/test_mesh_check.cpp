#include "modelling/MeshCheck.h"
#include "scene/Shkaf.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_mesh_check {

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
        for (auto &f : faces)
            for (int32_t &i : f)
                if (i == 3) i = c.bad;
        Obj mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, faces);
        // Vertex 3 is unused now; with it gone the faces still close.
        Obj trimmed = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, faces);
        EXPECT_EQ(ValidateClosedMesh(mesh), 3) << c.name;
        EXPECT_EQ(ValidateClosedMesh(trimmed), 4) << c.name;
    }
}

TEST(MeshCheck, MessagesNameTheObject)
{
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
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Объект A: В объекте обнаружены грани, связанные только с одной или двумя вершинами"));
    EXPECT_EQ(shown[1], QStringLiteral("Ошибка при расчете координат текстур.\nВырожденные координаты у одного из объектов"));
}
