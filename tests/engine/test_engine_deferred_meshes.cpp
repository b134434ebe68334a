// Meshes whose geometry is built on first use give the same mesh, lists and edges as meshes
// built at once, also after the changes a project read makes before anything is drawn.
#include "RecordingDevice.h"

#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <functional>

namespace test_engine_deferred_meshes {

// A fold of four triangles over six vertices, with texture coordinates (parts without them are
// mapped, and so built, at once). `normals` gives every vertex a normal.
shkaf Fold(const QString &name, bool normals)
{
    shkaf object;
    Obj part;
    part.name = name;
    const float xyz[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        ObjVertex v{xyz[i][0], xyz[i][1], xyz[i][2], 0.1f * float(i + 1), 0.05f * float(i), 0, 0, 0};
        if (normals) v.ny = 1;
        part.vertices.push_back(v);
    }
    part.faces = {{0, 1, 2}, {0, 3, 1}, {1, 3, 4}, {1, 5, 2}};
    part.faces[2].visibleCA = 0;
    object.parts.push_back(part);
    return object;
}

void TwoGroups(shkaf &o)
{
    fmat a, b;
    a.name = "Oak";
    a.indices = {0, 2, 7}; // 7 names no face and is dropped
    b.name = "Glass";
    b.indices = {1, 3};
    o.parts[0].materials.Add(a);
    o.parts[0].materials.Add(b);
    o.materials.push_back({"Glass", "", {10, 20, 30, 200, 100, 50, 1, 2, 3, 40, 30}});
}

bool SameBytes(const void *a, const void *b, size_t n) { return std::memcmp(a, b, n) == 0; }

void ExpectSameMesh(const _COMPLEXMESH &eager, const _COMPLEXMESH &lazy)
{
    CD3DMesh &a = *eager.GetMesh(), &b = *lazy.GetMesh();
    ASSERT_EQ(a.Vertices.size(), b.Vertices.size());
    EXPECT_TRUE(SameBytes(a.Vertices.data(), b.Vertices.data(), a.Vertices.size() * sizeof(D3DVERTEX)));
    EXPECT_EQ(a.Indices, b.Indices);
    EXPECT_EQ(a.SplitVertices, b.SplitVertices);
    EXPECT_EQ(a.HasGeometry, b.HasGeometry);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_TRUE(SameBytes(&a.Centre, &b.Centre, sizeof a.Centre) && SameBytes(&a.Size, &b.Size, sizeof a.Size));
    EXPECT_EQ(a.Visible, b.Visible);
    EXPECT_EQ(a.CastsShadows, b.CastsShadows);
    EXPECT_EQ(a.MaterialCount, b.MaterialCount);
    ASSERT_EQ(a.Materials.size(), b.Materials.size());
    for (size_t g = 0; g < a.Materials.size(); ++g) {
        const MeshMaterialData &x = a.Materials[g], &y = b.Materials[g];
        EXPECT_EQ(x.Indices, y.Indices) << g;
        EXPECT_EQ(x.IndexCount, y.IndexCount) << g;
        if (g < a.MaterialCount) { EXPECT_EQ(x.Name, y.Name) << g; } // spare slots are numbered per mesh
        EXPECT_EQ(x.TextureName, y.TextureName) << g;
        EXPECT_TRUE(SameBytes(&x.Material, &y.Material, sizeof x.Material)) << g;
        EXPECT_EQ(x.Transparence, y.Transparence) << g;
    }
    EXPECT_EQ(std::vector<uint32_t>(a.DrawIndices()), std::vector<uint32_t>(b.DrawIndices()));
    ASSERT_TRUE(eager.Edges && lazy.Edges);
    EXPECT_EQ(eager.Edges->Indices, lazy.Edges->Indices);
    EXPECT_EQ(eager.Edges->Colour, lazy.Edges->Colour);
    EXPECT_EQ(eager.TextureStates.size(), lazy.TextureStates.size());
}

class DeferredMeshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
    }
    void TearDown() override { app.RemoveAllComplexMeshes(); }
    _COMPLEXMESH *Add(shkaf &object, bool atOnce, uint32_t flags = 0)
    {
        app.BuildMeshesAtOnce = atOnce;
        return AsComplexMesh(app.AddComplexMesh(object, flags));
    }
    RecordingDevice device;
    CMyD3DApp app;
};

TEST_F(DeferredMeshes, BuiltOnFirstUseAsAtOnce)
{
    MATERIALRECORD record;
    record.Material[0] = 0.25f;
    record.Transparence = 0.5f;
    // What a project read does to a fresh mesh before the first draw.
    const std::function<void(CMyD3DApp &, _COMPLEXMESH *)> reads[] = {
        [](CMyD3DApp &, _COMPLEXMESH *) {},
        [&](CMyD3DApp &a, _COMPLEXMESH *m) {
            a.SetMeshColour(m, 0.2f, 0.4f, 0.6f);
            m->SetMaterialRecord(1, record);
            m->MeshMaterials()->CastsShadows = false;
        },
        [](CMyD3DApp &, _COMPLEXMESH *m) { m->NegateNormals(); },
        [](CMyD3DApp &, _COMPLEXMESH *m) { m->FlipFaces(); },
    };
    struct Case {
        const char *what;
        QString name;
        bool normals, groups, smoothing;
        uint32_t flags;
    } cases[] = {
        {"crease split", "part", false, false, false, 0},
        {"wall, no split", "\rWall", false, true, false, 0},
        {"own normals", "part", true, true, false, 0x20},
        {"smoothing groups", "part", false, true, true, 0},
        {"flat colour", "lamp", true, false, false, 0x2000 | 0x8},
    };
    for (const Case &c : cases)
        for (size_t r = 0; r < std::size(reads); ++r) {
            SCOPED_TRACE(std::string(c.what) + ", read step " + std::to_string(r));
            shkaf object = Fold(c.name, c.normals);
            if (c.groups) TwoGroups(object);
            if (c.smoothing) object.parts[0].smoothingGroups = std::vector<int32_t>{1, 1, 2, 2};
            _COMPLEXMESH *eager = Add(object, true, c.flags);
            _COMPLEXMESH *lazy = Add(object, false, c.flags);
            ASSERT_TRUE(eager && lazy);
            EXPECT_FALSE(eager->GeometryPending());
            EXPECT_TRUE(lazy->GeometryPending());
            // The box and the materials are there before the geometry.
            D3DVECTOR mn1, mx1, mn2, mx2;
            eager->GetMeshBounds(mn1, mx1);
            lazy->GetMeshBounds(mn2, mx2);
            EXPECT_TRUE(lazy->GeometryPending());
            EXPECT_TRUE(SameBytes(&mn1, &mn2, sizeof mn1) && SameBytes(&mx1, &mx2, sizeof mx1));
            EXPECT_EQ(lazy->MaterialCount(), eager->MaterialCount());
            reads[r](app, eager);
            reads[r](app, lazy);
            ExpectSameMesh(*eager, *lazy);
            EXPECT_FALSE(lazy->GeometryPending());
            app.RemoveComplexMesh(eager);
            app.RemoveComplexMesh(lazy);
        }
}

TEST_F(DeferredMeshes, BrokenFacesAndUnmappedPartsAreSettledAtOnce)
{
    shkaf broken = Fold("part", true);
    broken.parts[0].faces[3].c = 6;
    EXPECT_EQ(Add(broken, false), nullptr);
    EXPECT_TRUE(broken.parts[0].materials.Count() == 0) << "a refused part keeps its table";
    // Texture coordinates made by the engine read the texture states as they are when added.
    shkaf unmapped = Fold("part", true);
    for (ObjVertex &v : unmapped.parts[0].vertices) v.u = v.v = 0;
    _COMPLEXMESH *m = Add(unmapped, false);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->GeometryPending());
}

// A part given the box mapping's coordinates beforehand waits for its first use and then is the
// mesh the engine makes of it unmapped, at once: the same vertices and coordinates, lists,
// edges and texture states, and the same coordinates written back into the part.
TEST_F(DeferredMeshes, APartMappedBeforehandIsTheMeshTheEngineMapsItInto)
{
    const auto box = [](float sx, float sy, float sz) {
        shkaf object = *MakeBoxObject(1, 0, 0, 0);
        for (size_t i = 0; i < object.parts[0].vertices.size(); ++i) {
            ObjVertex v = object.parts[0].vertices[i];
            v.x = v.x * sx + 0.3f, v.y = v.y * sy - 0.2f, v.z = v.z * sz + 1.1f;
            v.u = v.v = 0;
            object.parts[0].vertices[i] = v;
        }
        return object;
    };
    const auto fold = [] {
        shkaf object = Fold("part", false);
        for (ObjVertex &v : object.parts[0].vertices) v.u = v.v = 0;
        return object;
    };
    const struct {
        const char *Shape;
        shkaf Object;
    } cases[] = {
        {"board lying", box(0.6f, 0.4f, 0.018f)},
        {"board standing", box(0.018f, 0.4f, 0.3f)},
        {"board across", box(0.3f, 0.016f, 0.7f)},
        {"cube (ties)", box(0.5f, 0.5f, 0.5f)},
        {"two sides equal", box(0.2f, 0.5f, 0.5f)},
        {"flat (no depth)", box(0.6f, 0.4f, 0)},
        {"fold", fold()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Shape);
        // One named group: a part without one gets a fresh number per mesh.
        shkaf unmapped = c.Object;
        fmat all;
        all.name = "Black";
        for (int32_t f = 0; f < unmapped.parts[0].FaceCount(); ++f) all.indices.push_back(f);
        unmapped.parts[0].materials.Add(all);
        shkaf mapped = unmapped;
        MapBoxTexture(mapped.parts[0]);
        _COMPLEXMESH *eager = Add(unmapped, false, 0x4);
        _COMPLEXMESH *lazy = Add(mapped, false, 0x4);
        ASSERT_TRUE(eager && lazy);
        EXPECT_FALSE(eager->GeometryPending()) << "an unmapped part is mapped, so built, at once";
        EXPECT_TRUE(lazy->GeometryPending());
        ExpectSameMesh(*eager, *lazy);
        ASSERT_EQ(unmapped.parts[0].vertices.size(), mapped.parts[0].vertices.size());
        EXPECT_TRUE(SameBytes(unmapped.parts[0].vertices.data(), mapped.parts[0].vertices.data(),
                              mapped.parts[0].vertices.size() * sizeof(ObjVertex)));
        for (size_t g = 0; g < eager->TextureStates.size(); ++g)
            EXPECT_TRUE(SameBytes(&eager->TextureStates[g], &lazy->TextureStates[g], sizeof(TEXTURESTATE))) << g;
        app.RemoveComplexMesh(eager);
        app.RemoveComplexMesh(lazy);
    }
}

TEST_F(DeferredMeshes, AFaceIndexOutOfRangeIsRefusedInEveryPlace)
{
    // A strip of nine faces over eleven mapped vertices (so that it would be built on first use).
    const auto strip = [] {
        shkaf object;
        Obj part;
        part.name = "strip";
        for (int i = 0; i < 11; ++i) part.vertices.push_back({float(i / 2), float(i % 2), 0, 0.1f * float(i), 0.5f, 0, 0, 1});
        for (int i = 0; i < 9; ++i) part.faces.push_back({i, i + 1, i + 2});
        object.parts.push_back(part);
        return object;
    };
    // Any one index of the first, a middle or the last face: one past the last vertex, negative,
    // or far beyond; the last vertex itself and edge flags of every bit are fine.
    const int32_t wrong[] = {11, 12, -1, INT32_MIN, INT32_MAX, 1 << 16};
    for (bool atOnce : {true, false})
        for (size_t face : {size_t(0), size_t(4), size_t(8)})
            for (int slot = 0; slot < 3; ++slot) {
                const auto setIndex = [&](shkaf &o, int32_t value) {
                    ObjFace &f = o.parts[0].faces[face];
                    if (slot == 0) f.a = value;
                    else if (slot == 1) f.b = value;
                    else f.c = value;
                };
                for (int32_t value : wrong) {
                    shkaf broken = strip();
                    setIndex(broken, value);
                    EXPECT_EQ(Add(broken, atOnce), nullptr) << atOnce << " face " << face << " slot " << slot << " " << value;
                }
                shkaf fine = strip();
                setIndex(fine, 10);
                ObjFace &f = fine.parts[0].faces[face];
                f.visibleAB = f.visibleBC = f.visibleCA = f.unused = 0xFF;
                EXPECT_NE(Add(fine, atOnce), nullptr) << atOnce << " face " << face << " slot " << slot;
            }
}

TEST_F(DeferredMeshes, AFaceBrokenBeforeTheFirstUseIsRefusedWhenBuilt)
{
    // The range is checked again while the triangle list is made: a face changed between the
    // open and the first draw (one past the last vertex, negative, the most negative) is
    // refused with its number, and a refused wall leaves the crease split as it was.
    const int32_t wrong[] = {6, -1, INT32_MIN};
    for (const QString &name : {QStringLiteral("part"), QStringLiteral("Wall")})
        for (size_t face : {size_t(0), size_t(3)})
            for (int32_t value : wrong) {
                SCOPED_TRACE(name.toStdString() + " face " + std::to_string(face) + " " + std::to_string(value));
                shkaf object = Fold(name, true);
                _COMPLEXMESH *m = Add(object, false);
                ASSERT_TRUE(m && m->GeometryPending());
                object.parts[0].faces[face].b = value;
                try {
                    m->GetMesh();
                    ADD_FAILURE() << "built";
                } catch (const NkError &e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("Индекс вершины %1 вне массива из 6 вершин").arg(uint32_t(value)));
                }
                EXPECT_FALSE(CD3DMesh::NoCreaseSplit);
                EXPECT_FALSE(m->MeshMaterials()->HasGeometry);
                app.RemoveComplexMesh(m);
            }
}

TEST_F(DeferredMeshes, MaterialRecordsTakeTheirGroupsNamesAndSpareOnesKeepTheirNumbers)
{
    // Every mesh takes eight numbers of the default names when made; the records of its groups
    // are named after the groups, the spare ones "Unknown" and their own number.
    const auto firstNumber = [](const CD3DMesh &mesh) { return mesh.Materials[0].Name.mid(7).toInt(); };
    for (bool atOnce : {true, false})
        for (bool groups : {true, false}) {
            SCOPED_TRACE(std::to_string(atOnce) + std::to_string(groups));
            const int before = firstNumber(CD3DMesh());
            shkaf object = Fold("part", true);
            if (groups) TwoGroups(object);
            _COMPLEXMESH *m = Add(object, atOnce);
            ASSERT_TRUE(m);
            const CD3DMesh &mesh = *m->GetMesh();
            const size_t named = groups ? 2 : 1;
            ASSERT_EQ(mesh.MaterialCount, named);
            EXPECT_EQ(mesh.Materials[0].Name, object.parts[0].materials[0].name);
            if (groups) { EXPECT_EQ(mesh.Materials[1].Name, QStringLiteral("Glass")); }
            for (size_t i = named; i < mesh.Materials.size(); ++i)
                EXPECT_EQ(mesh.Materials[i].Name, QStringLiteral("Unknown%1").arg(before + 8 + int(i))) << i;
            EXPECT_EQ(firstNumber(CD3DMesh()), before + 16);
            app.RemoveComplexMesh(m);
        }
}

TEST_F(DeferredMeshes, RemovingManyAtOnceMatchesRemovingOneByOne)
{
    std::vector<shkaf> objects;
    for (int i = 0; i < 6; ++i) objects.push_back(Fold(QString("p%1").arg(i), true));
    std::vector<_COMPLEXMESH *> added;
    for (shkaf &o : objects) added.push_back(Add(o, false));
    app.PickResult = added[2];
    CMyD3DApp other;
    shkaf foreignObject = Fold("foreign", true);
    ISceneMesh *foreign = other.AddComplexMesh(foreignObject, 0);
    // A duplicate, a mesh of another application and a null are passed over.
    app.RemoveComplexMeshes({added[2], added[0], added[2], foreign, nullptr, added[4]});
    EXPECT_EQ(app.SceneMeshes, (std::vector<_COMPLEXMESH *>{added[1], added[3], added[5]}));
    EXPECT_EQ(app.PickResult, nullptr);
    ASSERT_EQ(app.Canvas().MeshEdges().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(app.Canvas().MeshEdges()[i].get(), app.SceneMeshes[i]->Edges);
    EXPECT_EQ(other.SceneMeshes.size(), 1u);
    other.RemoveAllComplexMeshes();
}

// A leaf whose geometry the engine refuses (a face naming a missing vertex) was read as a leaf
// without a mesh, and its analysis then stopped on an internal error: the objects image is
// damaged. A leaf without geometry at all is still read.
TEST_F(DeferredMeshes, AnObjectsImageWithALeafTheEngineRefusesIsDamage)
{
    for (bool broken : {true, false}) {
        shkaf object = Fold(QStringLiteral("fold"), true);
        if (broken) object.parts[0].faces[1].b = 6;
        else object.parts[0].faces.clear();
        CFurnitureTree source(&app);
        source.AddData(new CFurnitureBrush(std::move(object)));
        QByteArray image(source.MemorySize(1), '\0');
        auto out = InfoFurniture::TMemoryCursor::ForWrite(image);
        source.WriteObjects(out, 1);

        CFurnitureTree tree(&app);
        auto in = InfoFurniture::TMemoryCursor::ForRead(image);
        if (broken) {
            EXPECT_THROW(tree.ReadObjects(in, 0, 6), NkDamagedData);
            EXPECT_EQ(tree.Count(), 0);
        } else {
            tree.ReadObjects(in, 0, 6);
            EXPECT_EQ(tree.Count(), 1);
        }
    }
}

} // namespace test_engine_deferred_meshes
