// Scene meshes built from multi-part objects, and the materials they take.
#include "RecordingDevice.h"

#include "engine/MyD3DApp.h"
#include "engine/TextureManager.h"
#include "scene/Shkaf.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ctime>
#include <limits>

namespace {

// A part of two triangles forming a fold (90 degrees) over `count` vertices, with the
// faces placed at the end of the vertex array.
shkaf Folded(const QString &partName, int vertexCount = 4)
{
    // At least four vertices are needed: base is vertexCount - 4, and a smaller count would make
    // it negative and wrap in the size_t casts below.
    shkaf object;
    Obj part;
    part.name = partName;
    part.vertices.resize(size_t(vertexCount));
    // With the default 4 the fold uses indices 0 to 3; with 70000 it uses 69996 to 69999. The
    // entries before it stay default-made and no face refers to them, so they serve just to push
    // the indices up.
    const int base = vertexCount - 4;
    part.vertices[size_t(base)] = {0, 0, 0};
    part.vertices[size_t(base + 1)] = {1, 0, 0};
    part.vertices[size_t(base + 2)] = {0, 0, 1};
    part.vertices[size_t(base + 3)] = {0, 1, 0};
    // The first triangle lies in the plane y = 0 and the second in z = 0. They share the edge from
    // base to base + 1, which is the crease that the vertex counts below depend on.
    part.faces.push_back({base, base + 1, base + 2});
    part.faces.push_back({base, base + 3, base + 1});
    object.parts.push_back(part);
    return object;
}

// Tests build objects with Folded, hand them to the application through Add and look at the
// resulting mesh entry. The recording device stands in for a real display.
class SceneMeshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
    }
    // A test's texture resolver looks in a folder of its own: it must not outlive the test.
    void TearDown() override
    {
        app.RemoveAllComplexMeshes();
        TextureManager::SetPathResolver([](const QString &) { return QStringLiteral("-1"); });
    }
    // The object is taken by non-const reference because building the mesh can write to it: a
    // missing material table is filled in. An object that is refused comes back as null.
    _COMPLEXMESH *Add(shkaf &object, uint32_t flags = 0)
    {
        return AsComplexMesh(app.AddComplexMesh(object, flags));
    }
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    RecordingDevice device;
    CMyD3DApp app;
};

TEST_F(SceneMeshes, FlagsBecomeSwitches)
{
    struct Case {
        uint32_t flags;
        int view;
    } cases[] = {{0x20 | 0x80, 0}, {0x1000, 7}, {0x4, -1}};
    // The flags 0x20 and 0x80 together give view 0, 0x1000 gives view 7, and the row with neither
    // expects -1. Source is set just in the row with 0x4.
    for (const Case &c : cases) {
        shkaf object = Folded("part");
        _COMPLEXMESH *m = Add(object, c.flags);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->View, c.view) << c.flags;
        EXPECT_EQ(m->Source != nullptr, bool(c.flags & 0x4));
    }
    shkaf lamp = Folded("lamp");
    _COMPLEXMESH *m = Add(lamp, 0x8 | 0x10 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000);
    // Seven flags are set and seven switches must follow, so a single failure here does not tell
    // which one is missing.
    EXPECT_TRUE(m->IsFlag8 && m->NoDepth && m->FlatColour && m->Excluded && m->NoTransform && m->NotFitted &&
                m->NoShadow);
    shkaf empty;
    EXPECT_EQ(app.AddComplexMesh(empty, 0), nullptr);
    // Three meshes from the loop and the lamp make four; the object without parts returned null
    // and must leave no entry behind.
    EXPECT_EQ(app.SceneMeshes.size(), 4u);
}

TEST_F(SceneMeshes, HidingAndShowingTouchOnlyTheApplicationsOwnMeshes)
{
    RecordingDevice otherDevice;
    otherDevice.Opened = true;
    CMyD3DApp other;
    other.SetDevice(&otherDevice);
    shkaf object = Folded("part");
    _COMPLEXMESH *own = Add(object);
    _COMPLEXMESH *foreign = AsComplexMesh(other.AddComplexMesh(object, 0));
    ASSERT_TRUE(own && foreign);
    // The steps build on each other and cannot be reordered: the third expects the foreign mesh to
    // be still hidden by the second when the wrong application tries to show it.
    struct Step {
        CMyD3DApp *by;
        _COMPLEXMESH *mesh;
        bool hide;
        bool ownHidden, foreignHidden;
    } steps[] = {
        {&app, foreign, true, false, false},  // another application's mesh is left alone
        {&other, foreign, true, false, true},
        {&app, foreign, false, false, true},
        {&app, own, true, true, true},
        {&app, own, false, false, true},
    };
    int n = 0;
    for (const Step &s : steps) {
        if (s.hide) s.by->HideMesh(s.mesh);
        else s.by->ShowMesh(s.mesh);
        EXPECT_EQ(own->IsHidden, s.ownHidden) << "step " << n;
        EXPECT_EQ(foreign->IsHidden, s.foreignHidden) << "step " << n;
        ++n;
    }
    // TearDown clears just the fixture's application, so this one is emptied here while its device
    // still exists.
    other.RemoveAllComplexMeshes();
}

TEST_F(SceneMeshes, WallsAreNotCreaseSplitAndFacesKeepWideIndices)
{
    // A leading carriage return does not stop a part from counting as a wall, while "Walls" does
    // not count although it begins with the same letters. Splitting doubles the two vertices of
    // the shared edge: 4 + 2 = 6.
    shkaf wall = Folded("\rWall"), walls = Folded("Walls");
    EXPECT_EQ(Add(wall)->GetMesh()->VertexCount(), 4u);
    EXPECT_EQ(Add(walls)->GetMesh()->VertexCount(), 6u); // the fold's shared edge is split

    shkaf big = Folded("Wall", 70000);
    _COMPLEXMESH *m = Add(big);
    ASSERT_TRUE(m);
    // The faces are reversed (the parts wind the other way) and keep indices past 65535.
    EXPECT_EQ(m->GetMesh()->Indices[1], 69997u);
    EXPECT_EQ(m->GetMesh()->Indices[2], 69996u);
    // The vertex at 69997 is the fold's second one, at x = 1. An index cut to 16 bits would give
    // 4461, a default-made vertex.
    EXPECT_FLOAT_EQ(m->GetMesh()->Vertices[m->GetMesh()->Indices[1]].x, 1);

    shkaf broken = Folded("broken");
    // Index 9 lies outside the four vertices. One such face makes the whole object refused, not
    // just the face.
    broken.parts[0].faces[1].b = 9;
    EXPECT_EQ(Add(broken), nullptr);
}

TEST_F(SceneMeshes, MaterialsFromTheObjectTable)
{
    shkaf object = Folded("part");
    fmat known, unknown;
    known.name = "Oak";
    known.indices = {0};
    unknown.name = "Nothing";
    unknown.textureName = "own.png";
    unknown.indices = {1};
    object.parts[0].materials.Add(known);
    object.parts[0].materials.Add(unknown);
    // The table entry differs from the group's name in case and must still be found. The second
    // byte is the ambient green, the fourth the diffuse red, and the last two are percentages: 50
    // gives a glossiness of 0.5, and 25 gives a transparence of 0.25 and so a diffuse alpha of 1 -
    // 0.25 = 0.75.
    object.materials.push_back({"OAK", "", {10, 20, 30, 255, 0, 0, 100, 100, 100, 50, 25}});
    _COMPLEXMESH *m = Add(object);
    ASSERT_TRUE(m);
    const MeshMaterialData &oak = m->GetMesh()->Materials[0];
    EXPECT_FLOAT_EQ(oak.Material.diffuse.r, 1);
    EXPECT_FLOAT_EQ(oak.Material.ambient.g, 20 / 255.0f);
    EXPECT_FLOAT_EQ(oak.Transparence, 0.25f);
    EXPECT_FLOAT_EQ(oak.Material.diffuse.a, 0.75f);
    EXPECT_FLOAT_EQ(oak.Glossiness, 0.5f);
    // The mesh takes the spelling of the group, not that of the table.
    EXPECT_EQ(oak.Name, QStringLiteral("Oak"));
    EXPECT_EQ(m->GetMesh()->MaterialCount, 2u);
    EXPECT_EQ(oak.IndexCount, 3u);
    // The group the table does not know keeps the default colours and its own texture name
    // in the object (the file does not exist, so the mesh draws it untextured).
    EXPECT_FLOAT_EQ(m->GetMesh()->Materials[1].Transparence, 0);
    EXPECT_EQ(object.parts[0].materials[1].textureName, QStringLiteral("own.png"));
    EXPECT_TRUE(m->GetMesh()->Materials[1].TextureName.isEmpty());
    // There is one texture state per material, also for the one without a texture.
    EXPECT_EQ(m->TextureStates.size(), 2u);
    EXPECT_FLOAT_EQ(m->TextureStates[1].TileSizeU, 1);
}

TEST_F(SceneMeshes, PartsWithoutGroupsGetNumberedMaterials)
{
    shkaf a = Folded("a"), b = Folded("b");
    _COMPLEXMESH *ma = Add(a);
    const QString first = ma->GetMesh()->Materials[0].Name;
    ASSERT_TRUE(first.startsWith(QStringLiteral("Материал №")));
    // The number is read from the name instead of being assumed, so the test does not depend on
    // where the numbering stands when it starts.
    const int n = first.mid(QStringLiteral("Материал №").size()).toInt();
    app.Materials.MaterialNameExists = [n](const QString &name) {
        return name == QStringLiteral("Материал №%1").arg(n + 1);
    };
    // The callback reports n + 1 as taken, so the numbering has to skip it and settle on n + 2.
    _COMPLEXMESH *mb = Add(b);
    EXPECT_EQ(mb->GetMesh()->Materials[0].Name, QStringLiteral("Материал №%1").arg(n + 2));
    // Both faces fall into the one made-up group: 2 * 3 = 6 indices.
    EXPECT_EQ(mb->GetMesh()->Materials[0].IndexCount, 6u);
    ASSERT_EQ(b.materials.size(), 1u); // the table made from the first group
}

TEST_F(SceneMeshes, SharedTexturesAndRemoval)
{
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath("wood.png")));
    // Names are lowered because the table says "Wood.png" and the file is wood.png, which differ
    // on a case-sensitive file system. The resolver refers to the local folder object, so it is of
    // use only within this test.
    TextureManager::SetPathResolver([&](const QString &name) { return dir.filePath(name.toLower()); });
    auto textured = [] {
        shkaf o = Folded("t");
        fmat g;
        g.name = "Wood";
        g.indices = {0, 1};
        o.parts[0].materials.Add(g);
        o.materials.push_back({"Wood", "Wood.png", {}});
        return o;
    };
    shkaf first = textured(), second = textured();
    _COMPLEXMESH *m1 = Add(first);
    Add(second);
    TextureContainer *c = TextureManager::FindTexture("wood.png", &app);
    ASSERT_TRUE(c);
    // Two objects with tables of their own name the same picture, yet they share one container
    // that counts both users.
    EXPECT_EQ(c->RefCount, 2);
    EXPECT_TRUE(c->Surface);
    // Set by hand to stand for an earlier pick: removing the mesh must clear it, or it would point
    // to a removed entry.
    app.PickResult = m1;
    app.RemoveComplexMesh(m1);
    EXPECT_EQ(app.PickResult, nullptr);
    EXPECT_EQ(TextureManager::FindTexture("wood.png", &app), c);
    // Reading the container is still valid because the second mesh holds the remaining reference.
    EXPECT_EQ(c->RefCount, 1);
}

TEST_F(SceneMeshes, ColourOfEdgesAndFlatMeshes)
{
    shkaf object = Folded("flat");
    _COMPLEXMESH *m = Add(object, 0x2000);
    app.SetMeshColour(m, 1, 0.5f, 0);
    // Half intensity is cut, not rounded: 0.5 * 255 = 127.5 becomes 7F. The top byte is a full
    // alpha.
    EXPECT_EQ(m->Edges->Colour, 0xFFFF7F00u);
    EXPECT_FLOAT_EQ(m->GetMesh()->Materials[0].Material.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(m->GetMesh()->Materials[0].Transparence, 1);
    // Colours come from project files: each channel is clamped to 0..1 first, NaN counts as 0.
    const struct { float r, g, b; uint32_t edges; } outside[] = {
        {std::numeric_limits<float>::quiet_NaN(), 2, -1, 0xFF00FF00u},
        {1e30f, -1e30f, std::numeric_limits<float>::infinity(), 0xFFFF00FFu},
    };
    // The first row clamps to 0, 1, 0 and the second to 1, 0, 1, which gives the two edge colours.
    // Converting a float far out of range to an integer would be undefined, so the clamp has to
    // come first.
    for (const auto &c : outside) {
        app.SetMeshColour(m, c.r, c.g, c.b);
        EXPECT_EQ(m->Edges->Colour, c.edges);
        const auto &diffuse = m->GetMesh()->Materials[0].Material.diffuse;
        for (float v : {diffuse.r, diffuse.g, diffuse.b}) {
            // These comparisons also fail for NaN, so they prove that it did not reach the
            // material.
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1);
        }
    }
}

TEST_F(SceneMeshes, CatalogueMaterialNames)
{
    struct Case {
        QString name, key;
    } keys[] = {{"\nA\nB\n", "B"}, {"Plain", "Plain"}, {"\n", "\n"}, {"\nA", ""}};
    // For a name of several lines the key is the text between its last two line breaks; a name
    // without a break is its own key. A lone break comes back unchanged, while a break followed by
    // text gives an empty key.
    for (const Case &c : keys)
        EXPECT_EQ(MaterialKeyOfName(c.name), c.key) << c.name.toStdString();

    QStringList asked;
    app.Materials.LoadMaterialByName = [&](const QString &name) -> std::optional<ElemMat> {
        asked << name;
        ElemMat e;
        e.name = name;
        e.diffuse_b = 1;
        // The catalogue's whole element reaches the mesh: ray-tracing values and transparency
        // too, the texture only when the material is textured.
        e.mirrored = 0.25f;
        e.ior_base = 1.5f;
        e.transparence = 0.2f;
        e.texture = QStringLiteral("wood\\oak.jpg");
        // The texture name is filled in for "B" as well, so its absence from the mesh shows that
        // this switch decides.
        e.is_texture = name != QLatin1String("B");
        return e;
    };
    app.Materials.DecorColour = [](const QString &name) {
        return name == QLatin1String("Plain") ? QStringLiteral("Decor") : QString();
    };
    CD3DMesh mesh;
    mesh.MaterialCount = 3;
    mesh.Materials[0].Name = "\nA\nB\n";
    mesh.Materials[1].Name = "X\nA\n-1\n";
    mesh.Materials[2].Name = "Plain";
    app.ApplyCatalogueMaterials(&mesh, false, -1);
    // The keys are asked for in material order, and "-1" is looked up like the others.
    EXPECT_EQ(asked, QStringList({"B", "-1", "Plain"}));
    EXPECT_EQ(mesh.Materials[0].Name, QStringLiteral("\nA\nB\n")); // keeps its source name
    EXPECT_FLOAT_EQ(mesh.Materials[0].Material.diffuse.b, 1);
    EXPECT_FLOAT_EQ(mesh.Materials[0].Material.diffuse.a, 0.8f);
    EXPECT_FLOAT_EQ(mesh.Materials[0].Mirrored, 0.25f);
    EXPECT_FLOAT_EQ(mesh.Materials[0].IorBase, 1.5f);
    EXPECT_FLOAT_EQ(mesh.Materials[0].Transparence, 0.2f);
    EXPECT_TRUE(mesh.Materials[0].TextureName.isEmpty());  // "B" is not textured
    // The folder before the backslash is dropped and the file name alone is kept.
    EXPECT_EQ(mesh.Materials[2].TextureName, QStringLiteral("oak.jpg"));
    asked.clear();
    app.ApplyCatalogueMaterials(&mesh, true, -1);
    // With true the first material is not looked up, the second is asked for by its whole name
    // instead of its key, and the third by the name that DecorColour gives for "Plain".
    EXPECT_EQ(asked, QStringList({"X\nA\n-1\n", "Decor"}));
}

} // namespace

// Each application seeds its own generator with the time it was made; drawing from one
// leaves another's sequence where it was.
TEST(SceneApplicationRandom, SeededWithTheTimeOfConstructionAndOwnedByEachApplication)
{
    // The seed is a time in whole seconds, so it is bracketed by two readings instead of compared
    // with one. Both applications may well get the same seed.
    const auto before = uint32_t(std::time(nullptr));
    CMyD3DApp first, second;
    const auto after = uint32_t(std::time(nullptr));
    for (const CMyD3DApp *app : {&first, &second}) {
        EXPECT_GE(app->RandomSeed, before);
        EXPECT_LE(app->RandomSeed, after);
    }
    // A reference generator with the same seed predicts the second application's sequence from its
    // first number.
    std::mt19937 expected(second.RandomSeed);
    // If the generator were shared, these five draws would move the second application on to its
    // sixth number and the comparison below would fail, even with equal seeds.
    for (int i = 0; i < 5; ++i)
        first.Random();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second.Random(), expected());
}
