// The masters stored with information nodes: the shapes generator, the shape master's and the
// variable-length master's blocks (against bytes built by hand), the factory and the defaults.
#include "CupboardTestUtil.h"

#include "cupboard/Shapes/Masters.h"
#include "cupboard/Shapes/Shapes.h"
#include "framework/IniFile.h"
#include "framework/Serialization/InfoMemory.h"
#include "scene/Shkaf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace InfoFurniture;

namespace test_masters {

// Serializes in two passes over the same method: the count pass, with no cursor, gives the size of
// the buffer that the write pass then fills. Both passes have to return the same number, or the
// buffer would not fit the data.
QByteArray Write(TMaster &master, uint32_t options = 0)
{
    const uint32_t size = master.Memory(nullptr, MEMORY_COUNT, options);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(master.Memory(&cursor, MEMORY_WRITE, options), size);
    return bytes;
}

// Reads a block and expects the cursor at its end: bytes left over would mean that the reader and
// the block disagree about the layout.
void Read(TMaster &master, const QByteArray &bytes, uint32_t options = 0)
{
    TMemoryCursor cursor = TMemoryCursor::ForRead(bytes);
    master.Memory(&cursor, MEMORY_READ, options);
    EXPECT_TRUE(cursor.AtEnd());
}

// "TMasterShape": the base master's empty block, the type, the names and a float a name, then
// (version 1) the identity flag, 0 outside undo.
QByteArray ShapeBlock(uint32_t version, int32_t type, const QString &names, std::initializer_list<float> values)
{
    // The fields are collected first and wrapped last, because the outer block encloses the
    // finished content. The caller has to pass one value for each name, except where a test wants
    // a damaged block.
    TFixture f;
    f.Append(Block("TMaster", 0, 0, {})).I32(type).Str(names);
    for (float v : values) f.F32(v);
    if (version >= 1) f.U8(0);
    return Block("TMasterShape", version, 0, f.Bytes);
}

// Builds each shape at 600 x 400 x 200 mm and checks that its triangles span that box, starting at
// the origin and not centred on it. Three different sizes are used so that swapped axes would be
// noticed.
TEST(ShapeGenerator, EachShapeFillsItsBoxWithTrianglesOfItsOwnVertices)
{
    const Shapes::TShapeLibrary library;
    const struct {
        const char *name;
        int32_t type;
        const char *names;
        int groups;
    } cases[] = {{"Box", Shapes::TypeBox, "Width,Height,Depth", 1},
                 {"Cylinder", Shapes::TypeCylinder, "Width,Height,Depth,Segments", 3},
                 {"Sphere", Shapes::TypeSphere, "Width,Height,Depth,Segments,Rings", 1},
                 {"Cone", Shapes::TypeCone, "Width,Height,Depth,Segments", 2},
                 {"Torus", Shapes::TypeTorus, "Width,Height,Depth,Segments,Sides", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Shapes::TShape> shape = library.Create(QString::fromLatin1(c.name));
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->Type(), c.type);
        EXPECT_EQ(shape->ParameterNames(), QString::fromLatin1(c.names));
        ASSERT_TRUE(shape->Set(QStringLiteral("Width=0.600")));
        ASSERT_TRUE(shape->Set(QStringLiteral("Height=0.400")));
        ASSERT_TRUE(shape->Set(QStringLiteral("Depth=0.200")));
        shape->Generate();
        EXPECT_EQ(shape->GroupCount(), c.groups);
        // The groups must divide the index list completely, so their counts have to add up to the
        // total.
        int32_t sum = 0;
        for (int g = 0; g < shape->GroupCount(); ++g) sum += shape->GroupIndexCount(g);
        EXPECT_EQ(sum, shape->IndexCount());
        ASSERT_GT(shape->IndexCount(), 0);
        EXPECT_EQ(shape->IndexCount() % 3, 0);
        // Starts far outside any expected size, so the first vertex replaces both extremes.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (int32_t i = 0; i < shape->IndexCount(); ++i) {
            // Indices are 16-bit and signed, so one past 32767 would turn up as a negative number.
            // Both ends are asserted before the index is used on the vertex array.
            const int16_t k = shape->Triangles()[i];
            ASSERT_GE(k, 0);
            ASSERT_LT(k, shape->VertexCount());
            const Shapes::TShapeVertex &v = shape->Vertices()[k];
            const float p[3] = {v.x, v.y, v.z};
            // Only vertices that a triangle uses are measured, so a stray unused vertex cannot
            // fill the box in place of the surface.
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-4f);
        }
        const float size[3] = {0.6f, 0.4f, 0.2f};
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], 0.0f, 1e-5f);
            EXPECT_NEAR(hi[a], size[a], 1e-5f);
        }
    }
    EXPECT_FALSE(library.Create(QStringLiteral("Teapot")));
    // The types run from 0 to 4, so 5 is the first number without a name.
    EXPECT_EQ(Shapes::TShapeLibrary::TypeName(5), nullptr);
}

TEST(ShapeGenerator, CountsAndSizesAreClampedBeforeTheMeshIsMade)
{
    const Shapes::TShapeLibrary library;
    std::unique_ptr<Shapes::TShape> sphere = library.Create(QStringLiteral("Sphere"));
    // Refused here are values that are not finite or not numbers, a text without "=", an empty
    // name and a name with a comma. Names are joined with commas in ParameterNames(), where "A,B"
    // would read as two.
    for (const char *text : {"Width=nan", "Width=inf", "Width=-inf", "Width", "=1", "Width=abc", "A,B=1"})
        EXPECT_FALSE(sphere->Set(QString::fromLatin1(text))) << text;
    // None of the refused texts may have touched the value, which is still the initial 1.
    EXPECT_DOUBLE_EQ(sphere->Get(QStringLiteral("Width")), 1.0);
    // A count out of range is accepted and clamped, not refused: Set() returns true and 100000
    // becomes 256.
    ASSERT_TRUE(sphere->Set(QStringLiteral("Segments=100000")));
    ASSERT_TRUE(sphere->Set(QStringLiteral("Rings=1000000000")));
    EXPECT_DOUBLE_EQ(sphere->Get(QStringLiteral("Segments")), 256.0);
    EXPECT_DOUBLE_EQ(sphere->Get(QStringLiteral("Rings")), 256.0);
    // With both counts at 256 a full grid would need 257 * 257 = 66049 vertices, about twice what
    // a signed 16-bit index can reach.
    sphere->Generate();
    // 257 x 257 vertices would pass the 16-bit indices: the grid keeps within them.
    EXPECT_LE(sphere->VertexCount(), 32767);
    for (int32_t i = 0; i < sphere->IndexCount(); ++i) ASSERT_LT(sphere->Triangles()[i], sphere->VertexCount());
    // The lower end is clamped as well: -5 becomes 3.
    ASSERT_TRUE(sphere->Set(QStringLiteral("Segments=-5")));
    EXPECT_DOUBLE_EQ(sphere->Get(QStringLiteral("Segments")), 3.0);
    // A size beyond the limit is kept as given but built at the limit.
    std::unique_ptr<Shapes::TShape> box = library.Create(QStringLiteral("Box"));
    ASSERT_TRUE(box->Set(QStringLiteral("Width=1e30")));
    box->Generate();
    float hi = 0;
    for (int32_t v = 0; v < box->VertexCount(); ++v) hi = std::max(hi, box->Vertices()[v].x);
    EXPECT_FLOAT_EQ(hi, float(Shapes::TShape::MaxSize));
}

// An unknown name is added after the shape's own parameters, so the names keep their order. Asking
// for a name that was not set gives 0 and does not add it.
TEST(ShapeGenerator, ANameTheShapeLacksIsKeptWithItsValue)
{
    std::unique_ptr<Shapes::TShape> cylinder = Shapes::TShapeLibrary().Create(QStringLiteral("Cylinder"));
    ASSERT_TRUE(cylinder->Set(QStringLiteral("Radius=0.250")));
    EXPECT_EQ(cylinder->ParameterNames(), QStringLiteral("Width,Height,Depth,Segments,Radius"));
    EXPECT_DOUBLE_EQ(cylinder->Get(QStringLiteral("Radius")), 0.25);
    EXPECT_DOUBLE_EQ(cylinder->Get(QStringLiteral("Nothing")), 0.0);
}

TEST(MasterFactory, MakesShapeAndVariableLengthMastersOnly)
{
    // Of the kinds tried here only 2 and 8 give a master; the others, negative ones included, give
    // null, which the caller has to expect.
    for (int32_t kind : {0, 1, 3, 7, 9, -1}) EXPECT_EQ(Masters::CreateMaster(nullptr, nullptr, kind), nullptr) << kind;
    std::unique_ptr<TMaster> shape(Masters::CreateMaster(nullptr, nullptr, 2));
    ASSERT_TRUE(dynamic_cast<TMasterShape *>(shape.get()));
    EXPECT_EQ(shape->Kind(), 2);
    EXPECT_FALSE(shape->IsStoredElsewhere());
    std::unique_ptr<TMaster> length(Masters::CreateMaster(nullptr, nullptr, 8));
    ASSERT_TRUE(dynamic_cast<TMasterVarLength *>(length.get()));
    EXPECT_EQ(length->Kind(), 8);
    EXPECT_EQ(static_cast<TMasterVarLength *>(length.get())->Flag(), 0);
    // Without anything to connect to, the call returns a connection that reports itself as not
    // connected.
    EXPECT_FALSE(Masters::InstallMasters(nullptr).Connected());
    // The information trees' masters are these.
    std::unique_ptr<TMaster> made(Masters::InfoTreeMasters().MakeMaster(nullptr, nullptr, 2));
    EXPECT_TRUE(dynamic_cast<TMasterShape *>(made.get()));
    EXPECT_EQ(Masters::InfoTreeMasters().MakeMaster(nullptr, nullptr, 7), nullptr);
}

TEST(MasterBlocks, AVariableLengthMasterReadsItsFlagAndWritesTheSameBytes)
{
    // The content is an int32 followed by the flag byte. The value 77 differs from the 0 written
    // back, which shows that the number read is dropped.
    const QByteArray bytes = Block("TMasterVarLength", 0, 0, TFixture().I32(77).U8(5).Bytes);
    TMasterVarLength master(nullptr, nullptr, 0);
    Read(master, bytes);
    EXPECT_EQ(master.Flag(), 5);
    // The int32 is written as 0 whatever was read.
    EXPECT_EQ(Write(master), Block("TMasterVarLength", 0, 0, TFixture().I32(0).U8(5).Bytes));
}

// Destroying a variable-length item's master lets go of each of its bindings, however many and
// wherever they stand, and of no other item's.
TEST(MasterFactory, ADestroyedVariableLengthItemLeavesTheKitchenBindings)
{
    TMasterVarLength doomed(nullptr, nullptr, 0), kept(nullptr, nullptr, 0);
    // The two addresses serve only as distinct keys and are not dereferenced in this test.
    auto *cabinetA = reinterpret_cast<TMasterKitchenCupboard *>(std::uintptr_t{0x10});
    auto *cabinetB = reinterpret_cast<TMasterKitchenCupboard *>(std::uintptr_t{0x20});
    // The bindings are shared by the whole process, so they are emptied first; entries of an
    // earlier test would spoil the counts.
    auto &bindings = KitchenBindings();
    bindings.clear();
    // The doomed master stands in three of the four entries, under both cabinets and twice under
    // the second, so removing only the first match or only one cabinet's entries would leave more
    // than one.
    bindings.insert({cabinetA, &doomed});
    bindings.insert({cabinetA, &kept});
    bindings.insert({cabinetB, &doomed});
    bindings.insert({cabinetB, &doomed});
    doomed.BeforeDestroy();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings.begin()->first, cabinetA);
    EXPECT_EQ(bindings.begin()->second, &kept);
    // Also takes the last entry out of the shared bindings before the local masters go out of
    // scope.
    kept.BeforeDestroy();
    EXPECT_TRUE(bindings.empty());
    // The base's places stay as they are.
    EXPECT_TRUE(kept.ReservedB());
    EXPECT_FALSE(kept.ReservedC());
}

TEST(MasterBlocks, AShapeBlockGivesTheShapeItsTypeAndValues)
{
    // Type 0 is the box. The three values follow the order of the names, so the 0.75 checked below
    // is the height.
    const QByteArray bytes = ShapeBlock(1, 0, QStringLiteral("Width,Height,Depth"), {0.6f, 0.75f, 0.5f});
    TMasterShape master(nullptr, nullptr);
    Read(master, bytes);
    ASSERT_TRUE(master.Shape());
    EXPECT_EQ(master.Type(), Shapes::TypeBox);
    EXPECT_TRUE(master.IsShape());
    EXPECT_DOUBLE_EQ(master.Shape()->Get(QStringLiteral("Height")), 0.75);
    // The block is already version 1 with a zero flag, so writing it back must reproduce it
    // exactly.
    EXPECT_EQ(Write(master), bytes);
    // Version 0 has no identity flag; it is written back as version 1.
    TMasterShape old(nullptr, nullptr);
    // Type 3 is the cone; its fourth value, 24, is the segment count, stored as a float like the
    // sizes.
    Read(old, ShapeBlock(0, 3, QStringLiteral("Width,Height,Depth,Segments"), {0.2f, 0.3f, 0.4f, 24.0f}));
    EXPECT_EQ(old.Type(), Shapes::TypeCone);
    EXPECT_EQ(old.GetDisplayName(), QStringLiteral("Конус"));
    EXPECT_EQ(Write(old), ShapeBlock(1, 3, QStringLiteral("Width,Height,Depth,Segments"), {0.2f, 0.3f, 0.4f, 24.0f}));
}

TEST(MasterBlocks, BlocksOfOtherGeneratorsAndUnknownTypesGoBackAsTheyCame)
{
    const QByteArray cases[] = {
        // A legacy cylinder: names in another order, one the generator lacks, no segments.
        ShapeBlock(1, 1, QStringLiteral("Radius,Height,Width"), {0.25f, 0.5f, 0.125f}),
        // A type outside 0..4 has no shape: type, names and values are kept.
        ShapeBlock(1, 9, QStringLiteral("A,B"), {1.5f, 2.5f}),
        ShapeBlock(1, -1, QString(), {}),
    };
    for (const QByteArray &bytes : cases) {
        // A fresh master for each block, so no names or values can carry over from the block
        // before.
        TMasterShape master(nullptr, nullptr);
        Read(master, bytes);
        EXPECT_EQ(Write(master), bytes);
    }
    TMasterShape none(nullptr, nullptr);
    // This is the block with type 9: it reads without an error but yields no shape, so the display
    // name falls back to the general word.
    Read(none, cases[1]);
    EXPECT_FALSE(none.Shape());
    EXPECT_FALSE(none.IsShape());
    EXPECT_EQ(none.GetDisplayName(), QStringLiteral("Примитив"));
}

TEST(MasterBlocks, EveryCutOfAShapeBlockIsRefused)
{
    const QByteArray bytes = ShapeBlock(1, 2, QStringLiteral("Width,Height,Depth,Segments,Rings"), {1, 2, 3, 8, 8});
    // Tries each prefix from the empty one up to one byte short of the whole block. The full
    // length is left out because it is valid.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TMasterShape master(nullptr, nullptr);
        // Kept in a named array so that the bytes live as long as the cursor that reads them.
        const QByteArray cut = bytes.left(n);
        TMemoryCursor cursor = TMemoryCursor::ForRead(cut);
        EXPECT_THROW(master.Memory(&cursor, MEMORY_READ, 0), NkDamagedData) << n;
    }
    // A name list longer than the values left is damage, not a read past the end.
    TFixture f;
    // Eight names would need 32 bytes of floats, but only one float and the flag follow, 5 bytes.
    // The wrapping block itself is complete, so the damage lies only in the name list.
    f.Append(Block("TMaster", 0, 0, {})).I32(0).Str(QStringLiteral("A,B,C,D,E,F,G,H")).F32(1).U8(0);
    TMasterShape master(nullptr, nullptr);
    const QByteArray bad = Block("TMasterShape", 1, 0, f.Bytes);
    TMemoryCursor cursor = TMemoryCursor::ForRead(bad);
    EXPECT_THROW(master.Memory(&cursor, MEMORY_READ, 0), NkDamagedData);
}

TEST(MasterBlocks, ParametersTravelOnlyWithBitZero)
{
    // The values read rebuild the shape, which writes them as the type's defaults.
    QTemporaryDir dir;
    // The settings path is shared by all shape masters. It points into a temporary directory
    // because the read below saves defaults, and it is cleared at the end so that later tests do
    // not use a deleted directory.
    Masters::ShapeSettingsPath() = dir.filePath(QStringLiteral("Settings.ini"));
    TMasterShape master(nullptr, nullptr);
    ASSERT_TRUE(master.SetType(Shapes::TypeBox, false));
    int changes = 0;
    master.FOnChange = [&] { ++changes; };
    // With bit zero clear there is nothing to store, so the count is 0.
    EXPECT_EQ(master.MemoryParameters(nullptr, MEMORY_COUNT, 0), 0u);
    // Just the name string and its floats, without a block header. The values are exact in binary,
    // so they can be compared as doubles without a tolerance.
    const QByteArray bytes = TFixture().Str(QStringLiteral("Width,Height,Depth")).F32(0.25f).F32(0.5f).F32(2.0f).Bytes;
    TMemoryCursor cursor = TMemoryCursor::ForRead(bytes);
    EXPECT_EQ(master.MemoryParameters(&cursor, MEMORY_READ, 1), static_cast<uint32_t>(bytes.size()));
    EXPECT_DOUBLE_EQ(master.Shape()->Get(QStringLiteral("Depth")), 2.0);
    // One notification for the whole read, not one for each of the three values.
    EXPECT_EQ(changes, 1);
    // The key is the type's display name, an underscore and the parameter name, which keeps the
    // types apart in the one "Shapes" section.
    EXPECT_DOUBLE_EQ(TIniFile(Masters::ShapeSettingsPath()).ReadFloat(QStringLiteral("Shapes"), QStringLiteral("Параллелепипед_Depth"), 0), 2.0);
    Masters::ShapeSettingsPath().clear();
}

TEST(ShapeMaster, SizesTakeThreeDecimalsAndDefaultsComeFromTheSettingsFile)
{
    QTemporaryDir dir;
    Masters::ShapeSettingsPath() = dir.filePath(QStringLiteral("Settings.ini"));
    TMasterShape master(nullptr, nullptr);
    ASSERT_TRUE(master.SetType(Shapes::TypeTorus, true));
    // An empty settings file: every parameter 3.
    for (const char *name : {"Width", "Height", "Depth", "Segments", "Sides"})
        EXPECT_DOUBLE_EQ(master.Shape()->Get(QString::fromLatin1(name)), 3.0) << name;
    // Sizes are rounded to whole millimetres, not cut off: 0.12345 becomes 0.123, and 0.0006 goes
    // up to 0.001.
    master.SetSize({0.12345f, 0.5f, 0.0006f});
    EXPECT_DOUBLE_EQ(master.Shape()->Get(QStringLiteral("Width")), 0.123);
    EXPECT_DOUBLE_EQ(master.Shape()->Get(QStringLiteral("Depth")), 0.001);
    master.SaveDefaults();
    // A second master with no link to the first one, so the sizes it gets can have come only
    // through the settings file.
    TMasterShape next(nullptr, nullptr);
    ASSERT_TRUE(next.SetType(Shapes::TypeTorus, true));
    EXPECT_DOUBLE_EQ(next.Shape()->Get(QStringLiteral("Width")), 0.123);
    EXPECT_DOUBLE_EQ(next.Shape()->Get(QStringLiteral("Height")), 0.5);
    // Another type has keys of its own.
    TMasterShape box(nullptr, nullptr);
    ASSERT_TRUE(box.SetType(Shapes::TypeBox, true));
    // The torus saved 0.123 for its width, but the box still gets 3.
    EXPECT_DOUBLE_EQ(box.Shape()->Get(QStringLiteral("Width")), 3.0);
    QFile file(Masters::ShapeSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Shapes"));
    Masters::ShapeSettingsPath().clear();
}

// A shape whose last triangle names a vertex it does not have.
class TBrokenShape : public Shapes::TShape {
public:
    // Declared as a box with no parameters, since only the hand-made index list matters here.
    TBrokenShape() : TShape(Shapes::TypeBox, {}) {}
    void Build() override
    {
        // The bad triangle is added before EndGroup(), so it belongs to the group like the good
        // one.
        BeginGroup();
        for (int i = 0; i < 3; ++i) {
            Shapes::TShapeVertex v;
            v.x = float(i == 1);
            v.y = float(i == 2);
            v.nz = 1;
            AddVertex(v);
        }
        AddTriangle(0, 1, 2);
        // Written straight into the index list, past AddTriangle(). Index 7 lies outside the three
        // vertices 0 to 2.
        FIndices.insert(FIndices.end(), {0, 1, 7});
        EndGroup();
    }
};

TEST(ShapeMaster, TheMeshHasOnePartWithAGroupPerShapeGroup)
{
    TMasterShape master(nullptr, nullptr);
    ASSERT_TRUE(master.SetType(Shapes::TypeCylinder, false));
    shkaf mesh;
    master.BuildMesh(mesh);
    ASSERT_EQ(mesh.parts.size(), 1u);
    const Obj &part = mesh.parts[0];
    EXPECT_EQ(part.name, QStringLiteral("Цилиндр"));
    EXPECT_EQ(part.VertexCount(), master.Shape()->VertexCount());
    EXPECT_EQ(part.FaceCount(), master.Shape()->IndexCount() / 3);
    ASSERT_EQ(part.MaterialCount(), 3);
    int32_t next = 0;
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(part.materials[g].name, QStringLiteral("Default"));
        // A material lists faces, not vertex indices, hence the division by 3.
        EXPECT_EQ(static_cast<int32_t>(part.materials[g].indices.size()), master.Shape()->GroupIndexCount(g) / 3);
        // `next` runs on across the groups, so this proves that the faces are numbered in order,
        // without gaps or repeats, from the first group to the last.
        for (int32_t face : part.materials[g].indices) EXPECT_EQ(face, next++);
    }
    const ObjFace first = part.faces[0];
    EXPECT_EQ(first.visibleAB, 0);
    EXPECT_EQ(first.visibleBC, 1);
    EXPECT_EQ(first.visibleCA, 1);
    const Shapes::TShapeVertex &v = master.Shape()->Vertices()[3];
    const ObjVertex o = part.vertices[3];
    EXPECT_EQ(o.x, v.x);
    EXPECT_EQ(o.nx, v.nx);
    EXPECT_EQ(o.u, v.u);
    // A triangle outside the vertex list is dropped, the others stay.
    TBrokenShape broken;
    // Generate() has to run before the mesh is built, because it is what calls Build() and fills
    // the lists.
    broken.Generate();
    Masters::BuildShapeMesh(broken, QStringLiteral("x"), mesh);
    // The mesh still held the cylinder, so this also shows that building replaces the old part. Of
    // the two triangles only the first remains, and the material lists just face 0.
    EXPECT_EQ(mesh.parts[0].FaceCount(), 1);
    ASSERT_EQ(mesh.parts[0].MaterialCount(), 1);
    EXPECT_EQ(mesh.parts[0].materials[0].indices, std::vector<int32_t>{0});
}

}
