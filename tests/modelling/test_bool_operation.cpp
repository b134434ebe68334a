#include "ModellingMeshes.h"
#include "modelling/BoolOperation.h"
#include "modelling/MeshCheck.h"
#include "scene/Shkaf.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace test_bool_operation {

// A box as a closed mesh, faces turned so that (P2 - P1) x (P1 - P0) points out.
Obj Box(float x0, float y0, float z0, float x1, float y1, float z1, const char *name)
{
    Obj mesh;
    std::vector<ObjVertex> vertices;
    // The bits of i pick the corner: 1 for x, 2 for y, 4 for z. Corner 5 (binary 101) is therefore
    // (x1, y0, z1), and the quads below are written in these numbers.
    for (int i = 0; i < 8; ++i) {
        ObjVertex v;
        v.x = (i & 1) ? x1 : x0;
        v.y = (i & 2) ? y1 : y0;
        v.z = (i & 4) ? z1 : z0;
        vertices.push_back(v);
    }
    // Quads counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<ObjFace> faces;
    // Each quad is split along its q[0]-q[2] diagonal. The top quad {4, 5, 7, 6} gives 4-5-7 and
    // 4-7-6, which share the line from (x0, y0, z1) to (x1, y1, z1). The diagonal test below
    // places its boxes by this line, so another split would take away what it checks.
    for (const auto &q : quads)
        for (const auto &t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            ObjFace f;
            f.a = t[0];
            f.b = t[2];  // the other winding
            f.c = t[1];
            faces.push_back(f);
        }
    mesh.vertices = vertices;
    mesh.faces = faces;
    mesh.name = QString::fromLatin1(name);
    return mesh;
}

double Volume(const Obj &mesh) { return ModellingVolume(mesh); }

// What one operation left behind. The mesh is null when there is no result, so tests assert it
// before they dereference it; the messages stay in the order they were reported.
struct Outcome {
    std::unique_ptr<Obj> mesh;
    bool ok = false;
    QStringList messages;
};

// Operands come by value, so one pair of meshes can serve several operations whatever
// BooleanMeshes does to its arguments. The callback collects the messages as text for the tests to
// compare.
Outcome Operate(Obj a, Obj b, BoolOpKind kind)
{
    Outcome out;
    out.mesh = BooleanMeshes(a, b, kind, out.ok, [&out](const QString &t) { out.messages << t; });
    return out;
}

// Random turned spheres, cylinders and boxes about the origin (touching, apart, nested), drawn
// from state: kind 0 a sphere, 1 a cylinder, 2 a box on a quarter grid.
Obj RandomShape(uint32_t &state, int kind, const char *name)
{
    const auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    };
    const float x = next(-0.6f, 0.6f), y = next(-0.6f, 0.6f), z = next(-0.6f, 0.6f), r = next(0.3f, 1.0f);
    if (kind == 0) return ModellingSphere(x, y, z, r, 4 + int(next(0, 10)), 5 + int(next(0, 12)), next(0, 6), name);
    if (kind == 1) return ModellingCylinder(x, y, z, r, next(0.2f, 1.2f), 5 + int(next(0, 14)), next(0, 6), name);
    const float bx = std::round(x * 4) / 4, by = std::round(y * 4) / 4, bz = std::round(z * 4) / 4;
    return Box(bx, by, bz, bx + 0.5f, by + 0.75f, bz + 1, name);
}

// Two closed meshes as one: a closed mesh that crosses itself, inside which the rays of the
// inside test may disagree (one leaves the first solid, another enters the second).
Obj OneMesh(const Obj &a, const Obj &b)
{
    Obj mesh = a;
    const auto base = int32_t(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (ObjFace f : b.faces) {
        f.a += base, f.b += base, f.c += base;
        mesh.faces.push_back(f);
    }
    return mesh;
}

// A result's vertices as stored and its faces as text.
QByteArray MeshBytes(const Obj &m)
{
    QByteArray out(reinterpret_cast<const char *>(m.vertices.data()), int(m.vertices.size() * sizeof(ObjVertex)));
    for (const ObjFace &f : m.faces) out += QByteArray::number(f.a) + ' ' + QByteArray::number(f.b) + ' ' + QByteArray::number(f.c) + ';';
    return out;
}

}  // namespace test_bool_operation

using namespace test_bool_operation;

TEST(BoolOperation, BoxVolumeHelperSeesOutwardFaces)
{
    // The sign matters as much as the size: with the faces wound the other way the same box would
    // give -6, and the volume checks in the later tests would mislead.
    EXPECT_DOUBLE_EQ(Volume(Box(0, 0, 0, 1, 2, 3, "A")), 6.0);
    EXPECT_EQ(ValidateClosedMesh(Box(0, 0, 0, 1, 1, 1, "A")), 0);
}

TEST(BoolOperation, OverlappingCubesGiveClosedResults)
{
    struct Case { BoolOpKind kind; double volume; const char *name; };
    // The common box spans 0.5 in x, 0.75 in y and 0.625 in z, so its volume is 0.234375. The
    // union is 2 - 0.234375 and the difference 1 - 0.234375. All coordinates are exact binary
    // fractions, so the input adds no rounding of its own.
    const Case cases[] = {
        {BoolOpKind::BO_OR, 1.765625, "(A + B)"},
        {BoolOpKind::BO_AND, 0.234375, "(A * B)"},
        {BoolOpKind::BO_DIFF, 0.765625, "(A - B)"},
    };
    for (const Case &c : cases) {
        Outcome out = Operate(Box(0, 0, 0, 1, 1, 1, "A"), Box(0.5f, 0.25f, 0.375f, 1.5f, 1.25f, 1.375f, "B"), c.kind);
        ASSERT_TRUE(out.mesh) << c.name << " " << out.messages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(out.ok);
        EXPECT_TRUE(out.messages.isEmpty());
        EXPECT_EQ(ValidateClosedMesh(*out.mesh), 0) << c.name;
        EXPECT_NEAR(Volume(*out.mesh), c.volume, 1e-6) << c.name;
        // The result is named after its operands and the operation's sign, brackets included.
        EXPECT_EQ(out.mesh->name, QString::fromLatin1(c.name));
    }
}

// A box poking through a cube's top face: where the box's edges cross the face exactly on the
// diagonal of its two triangles, the crossing is met from both triangles and from the box's
// faces as the same point; it counts once, and the results are closed with the volumes of the
// same box moved off the diagonal.
TEST(BoolOperation, EdgesCrossingAFaceOnItsTrianglesDiagonal)
{
    // The diagonal of the cube's top is the line x = y. The first box has corners at (0.25, 0.25)
    // and (0.75, 0.75) on it, the second only (0.25, 0.25), the third none. The first and third
    // have the same section, 0.25, so their expected volumes agree.
    struct Case {
        const char *name;
        float x0, y0, x1, y1;
    } const boxes[] = {{"centred, corners on the diagonal", 0.25f, 0.25f, 0.75f, 0.75f},
                       {"one corner on the diagonal", 0.25f, 0.25f, 0.5f, 0.75f},
                       {"off the diagonal", 0.25f, 0.3125f, 0.75f, 0.8125f}};
    const struct {
        BoolOpKind kind;
        const char *sign;
    } kinds[] = {{BoolOpKind::BO_OR, "+"}, {BoolOpKind::BO_AND, "*"}, {BoolOpKind::BO_DIFF, "-"}};
    for (const Case &c : boxes)
        for (const auto &k : kinds) {
            SCOPED_TRACE(std::string(c.name) + " " + k.sign);
            const double section = double(c.x1 - c.x0) * double(c.y1 - c.y0);
            // The box runs from half the cube's height to half a unit above it.
            const double inside = section * 0.5;
            // The poking box is one unit high, so its whole volume equals its section. With a
            // section of 0.25, inside is 0.125, which gives 1.125 for the union, 0.125 for the
            // intersection and 0.875 for the difference.
            const double volume = k.kind == BoolOpKind::BO_OR ? 1 + section - inside : (k.kind == BoolOpKind::BO_AND ? inside : 1 - inside);
            Outcome out = Operate(Box(0, 0, 0, 1, 1, 1, "A"), Box(c.x0, c.y0, 0.5f, c.x1, c.y1, 1.5f, "B"), k.kind);
            ASSERT_TRUE(out.mesh) << out.messages.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(out.ok);
            EXPECT_TRUE(out.messages.isEmpty()) << out.messages.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(ValidateClosedMesh(*out.mesh), 0);
            EXPECT_NEAR(Volume(*out.mesh), volume, 1e-6);
        }
}

TEST(BoolOperation, CubesApart)
{
    const Obj a = Box(0, 0, 0, 1, 1, 1, "A"), b = Box(3, 0, 0, 4, 1, 1, "B");
    Outcome both = Operate(a, b, BoolOpKind::BO_OR);
    ASSERT_TRUE(both.mesh);
    // Both boxes keep their twelve triangles: nothing is cut and nothing dropped.
    EXPECT_EQ(both.mesh->FaceCount(), 24);
    EXPECT_DOUBLE_EQ(Volume(*both.mesh), 2.0);
    Outcome difference = Operate(a, b, BoolOpKind::BO_DIFF);
    ASSERT_TRUE(difference.mesh);
    EXPECT_DOUBLE_EQ(Volume(*difference.mesh), 1.0);
    // An empty intersection is reported as a failure: no mesh, a false flag and one message, not a
    // mesh without faces.
    Outcome none = Operate(a, b, BoolOpKind::BO_AND);
    EXPECT_FALSE(none.mesh);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.messages, QStringList{QStringLiteral("В результате операции получится пустой объект")});
}

TEST(BoolOperation, NestedCubesAreSettledByTheInsideTest)
{
    const Obj a = Box(0, 0, 0, 4, 4, 4, "A"), b = Box(1, 1, 1, 2, 2, 2, "B");
    Outcome united = Operate(a, b, BoolOpKind::BO_OR);
    ASSERT_TRUE(united.mesh);
    // Only the twelve faces of the large cube remain; the small one lies wholly within the union
    // and adds no surface.
    EXPECT_EQ(united.mesh->FaceCount(), 12);
    EXPECT_DOUBLE_EQ(Volume(*united.mesh), 64.0);
    Outcome cavity = Operate(a, b, BoolOpKind::BO_DIFF);
    ASSERT_TRUE(cavity.mesh);
    EXPECT_EQ(cavity.mesh->FaceCount(), 24);
    // 64 - 1 holds only if the small cube's twelve faces are turned over to face the cavity. Left
    // as they were, they would add their volume and give 65.
    EXPECT_DOUBLE_EQ(Volume(*cavity.mesh), 63.0);
    // The surfaces never cross, yet the small cube is the intersection.
    Outcome common = Operate(a, b, BoolOpKind::BO_AND);
    ASSERT_TRUE(common.mesh) << common.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_DOUBLE_EQ(Volume(*common.mesh), 1.0);
    // And nothing is left of the small one less the large one.
    Outcome empty = Operate(b, a, BoolOpKind::BO_DIFF);
    EXPECT_FALSE(empty.mesh);
    EXPECT_EQ(empty.messages, QStringList{QStringLiteral("В результате операции получится пустой объект")});
}

TEST(BoolOperation, RefusedInputs)
{
    const Obj a = Box(0, 0, 0, 1, 1, 1, "A");
    // Both operands are the same cube, so all their faces coincide. Only the opening of the
    // message is compared, which leaves the rest of its wording free.
    Outcome same = Operate(a, a, BoolOpKind::BO_OR);
    EXPECT_FALSE(same.mesh);
    ASSERT_EQ(same.messages.size(), 1);
    EXPECT_TRUE(same.messages[0].startsWith(QStringLiteral("Не удалось выполнить операцию.")));

    Obj open = a;
    // Dropping the last triangle leaves a hole in one side, so the second operand is no longer
    // closed while the first still is.
    std::vector<ObjFace> faces(open.faces.begin(), open.faces.end() - 1);
    open.faces = faces;
    Outcome broken = Operate(a, open, BoolOpKind::BO_OR);
    EXPECT_FALSE(broken.mesh);
    EXPECT_EQ(broken.messages, QStringList{MeshErrorText(2, 1)});

    shkaf one, two;
    one.parts.push_back(a);
    two.parts.push_back(a);
    two.parts.push_back(Box(3, 0, 0, 4, 1, 1, "C"));
    QStringList shown;
    // Starts true so that the check below proves the call itself cleared it.
    bool ok = true;
    EXPECT_FALSE(BooleanObjects(one, two, BoolOpKind::BO_OR, ok, [&shown](const QString &t) { shown << t; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Данная операция неприменима к составным объектам")});
    EXPECT_EQ(two.parts.size(), 2u);  // the objects themselves are untouched
}

TEST(BoolOperation, SeamTakesTheTextureOfA)
{
    // Makes u and v linear in x and y, shifted by an offset that marks the owner: A's u runs from
    // 0 to 1, B's from 10.5 to 11.5. One material covers all faces, so the result's groups show
    // where its faces came from.
    const auto textured = [](Obj mesh, float offset, const char *material) {
        std::vector<ObjVertex> vertices(mesh.vertices.begin(), mesh.vertices.end());
        for (ObjVertex &v : vertices) {
            v.u = offset + v.x;
            v.v = offset + v.y;
        }
        mesh.vertices = vertices;
        fmat m;
        m.name = QString::fromLatin1(material);
        m.textureName = m.name + QStringLiteral(".jpg");
        for (int32_t f = 0; f < mesh.FaceCount(); ++f) m.indices.push_back(f);
        mesh.materials.Add(m);
        return mesh;
    };
    Outcome out = Operate(textured(Box(0, 0, 0, 1, 1, 1, "A"), 0, "wood"),
                          textured(Box(0.5f, 0.25f, 0.375f, 1.5f, 1.25f, 1.375f, "B"), 10, "stone"), BoolOpKind::BO_OR);
    ASSERT_TRUE(out.mesh);
    EXPECT_TRUE(out.messages.isEmpty());
    // Only B's own corners keep B's coordinates: the seam, on both meshes' faces, takes A's.
    // Of B's eight corners one lies inside A and goes.
    int ofB = 0;
    for (const ObjVertex &v : out.mesh->vertices) {
        // No u of A comes near 10, so this alone tells B's coordinates from A's. The exact
        // comparisons below work because B's corners are binary fractions and must come through
        // unchanged.
        if (v.u >= 10) {
            ++ofB;
            EXPECT_EQ(v.u, 10 + v.x);  // a corner of B
            const bool corner = (v.x == 0.5f || v.x == 1.5f) && (v.y == 0.25f || v.y == 1.25f) && (v.z == 0.375f || v.z == 1.375f);
            EXPECT_TRUE(corner) << v.x << " " << v.y << " " << v.z;
        } else {
            // On A u equals x and v equals y, so a seam point interpolated from A must satisfy the
            // same equations wherever it falls, within rounding.
            EXPECT_NEAR(v.u, v.x, 1e-5) << v.x << " " << v.y << " " << v.z;
            EXPECT_NEAR(v.v, v.y, 1e-5) << v.x << " " << v.y << " " << v.z;
        }
    }
    EXPECT_EQ(ofB, 7);
    ASSERT_EQ(out.mesh->MaterialCount(), 2);
    EXPECT_EQ(out.mesh->materials[0].name, QStringLiteral("wood"));
    EXPECT_EQ(out.mesh->materials[1].textureName, QStringLiteral("stone.jpg"));
    // The two groups together must hold as many entries as there are faces; a face lost from its
    // group or listed twice would upset the sum.
    EXPECT_EQ(out.mesh->materials[0].indices.size() + out.mesh->materials[1].indices.size(), size_t(out.mesh->FaceCount()));
}

TEST(BoolOperation, TurnedSpheresKeepTheVolumeIdentities)
{
    const Obj a = ModellingSphere(0, 0, 0, 1, 12, 16, 0.4f, "A"), b = ModellingSphere(0.7f, 0.3f, 0.2f, 0.8f, 10, 14, 1.1f, "B");
    ASSERT_EQ(ValidateClosedMesh(a), 0);
    ASSERT_EQ(ValidateClosedMesh(b), 0);
    Outcome united = Operate(a, b, BoolOpKind::BO_OR);
    Outcome common = Operate(a, b, BoolOpKind::BO_AND);
    Outcome rest = Operate(a, b, BoolOpKind::BO_DIFF);
    ASSERT_TRUE(united.mesh) << united.messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(common.mesh) << common.messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(rest.mesh) << rest.messages.join(QStringLiteral(" | ")).toStdString();
    const double va = Volume(a), vb = Volume(b);
    const double vu = Volume(*united.mesh), vi = Volume(*common.mesh), vd = Volume(*rest.mesh);
    // Guards the identities below, which would also hold for an intersection of almost nothing.
    EXPECT_GT(vi, 0.05);
    // Union and intersection together count each operand once, and the difference and intersection
    // together make up A. This needs no exact volume for faceted spheres; the tolerance is
    // relative to the volumes compared.
    EXPECT_NEAR(vu + vi, va + vb, 1e-5 * (va + vb));
    EXPECT_NEAR(vd + vi, va, 1e-5 * va);
}

// The box trees give the plain walk's answer byte for byte: the same faces, vertices and
// messages on random pairs of turned spheres, cylinders and boxes (touching, apart, nested).
TEST(BoolOperation, IndexedSearchGivesThePlainResultByteForByte)
{
    uint32_t state = 7;
    const auto shape = [&state](int kind, const char *name) { return RandomShape(state, kind, name); };
    const auto bytes = MeshBytes;
    int results = 0;
    for (int round = 0; round < 90; ++round) {
        const Obj a = shape(round % 3, "A"), b = shape((round / 3) % 3, "B");
        const BoolOpKind kind = BoolOpKind(round % 3);
        Obj a1 = a, b1 = b, a2 = a, b2 = b;
        bool ok1 = false, ok2 = false;
        QStringList said1, said2;
        const auto fast = BooleanMeshes(a1, b1, kind, ok1, [&](const QString &t) { said1 << t; }, BoolSearch::Indexed);
        const auto plain = BooleanMeshes(a2, b2, kind, ok2, [&](const QString &t) { said2 << t; }, BoolSearch::Plain);
        SCOPED_TRACE(round);
        EXPECT_EQ(ok1, ok2);
        EXPECT_EQ(said1, said2);
        ASSERT_EQ(bool(fast), bool(plain));
        if (fast) {
            ++results;
            EXPECT_EQ(bytes(*fast), bytes(*plain));
        }
    }
    EXPECT_GT(results, 45) << "most rounds give a result to compare";
}

// The results are the ones recorded before the inside test learned to stop at two rays that
// agree (the third ray's numbers still drawn): every result's bytes, success and messages over
// random pairs of shapes and the three operations, and with a second solid that crosses itself
// (where the third ray decides), as one FNV-1a hash.
TEST(BoolOperation, ResultsAreTheRecordedOnes)
{
    uint32_t state = 13;
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const QByteArray &bytes) {
        for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    };
    int results = 0;
    for (int round = 0; round < 120; ++round) {
        const Obj a = RandomShape(state, round % 3, "A"), b = RandomShape(state, (round / 3) % 3, "B");
        const Obj crossing = round < 60 ? b : OneMesh(b, RandomShape(state, 0, "C"));
        const Outcome out = Operate(a, crossing, BoolOpKind(round % 3));
        add(QByteArray::number(int(out.ok)) + out.messages.join(QStringLiteral("|")).toUtf8());
        if (out.mesh) {
            ++results;
            add(MeshBytes(*out.mesh));
        }
    }
    EXPECT_GT(results, 36) << "most rounds give a result";
    EXPECT_EQ(hash, 0xdad32455e3db9adaull) << std::hex << hash;
}

// The hashed weld gives the pairwise walk's mesh byte for byte: repeated positions with and
// without texture coordinates, -0 beside 0, and NaN, which never merges.
TEST(BoolOperation, HashedWeldGivesThePairwiseResult)
{
    uint32_t state = 11;
    const auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    // x draws from all five values, y from the first four and z from the first three, so NaN
    // occurs in x only. Since 0 equals -0, just 18 distinct positions remain without NaN, and a
    // mesh of 3 to 42 vertices repeats them often.
    const float coordinates[] = {0.0f, -0.0f, 0.5f, 1.0f, std::nanf("")};
    for (int round = 0; round < 200; ++round) {
        Obj mesh;
        const int count = 3 + int(next(40));
        for (int v = 0; v < count; ++v) {
            ObjVertex p;
            p.x = coordinates[next(5)], p.y = coordinates[next(4)], p.z = coordinates[next(3)];
            if (next(3) == 0) p.u = float(next(4)) / 4, p.v = float(next(4)) / 4;
            mesh.vertices.push_back(p);
        }
        // Corners are drawn freely and may repeat within a face; the faces serve only to show how
        // the weld renumbers vertices.
        for (int f = 0; f < count; ++f) {
            ObjFace face;
            face.a = int32_t(next(uint32_t(count))), face.b = int32_t(next(uint32_t(count))), face.c = int32_t(next(uint32_t(count)));
            mesh.faces.push_back(face);
        }
        Obj hashed = mesh, plain = mesh;
        WeldVertices(hashed, BoolSearch::Indexed);
        WeldVertices(plain, BoolSearch::Plain);
        SCOPED_TRACE(round);
        // Must stop the test on a mismatch, since the memory comparison below reads the hashed
        // mesh's count from both arrays.
        ASSERT_EQ(hashed.VertexCount(), plain.VertexCount());
        // Compared as bytes because NaN is unequal to itself, so a float comparison would fail on
        // equal results. Bytes also tell -0 from 0, so both searches must keep the same one of the
        // merged vertices.
        EXPECT_EQ(0, std::memcmp(hashed.vertices.data(), plain.vertices.data(), size_t(hashed.VertexCount()) * sizeof(ObjVertex)));
        for (int32_t f = 0; f < hashed.FaceCount(); ++f) {
            EXPECT_EQ(hashed.faces[f].a, plain.faces[f].a);
            EXPECT_EQ(hashed.faces[f].b, plain.faces[f].b);
            EXPECT_EQ(hashed.faces[f].c, plain.faces[f].c);
        }
    }
}
