// The 3DS reader against models made elsewhere (Debian's assimp-testmodels), against hand-made
// chunks, and against every kind of damage a file can carry.
#include "files3ds/C3DSLoader.h"
#include "files3ds/Writer3DS.h"
#include "Model3DSTestUtil.h"
#include "scene/SceneServices.h"
#include "../framework/NonRegularFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace Test3DS;

namespace {

// ASSIMP_MODELS must be a string literal set by the build, since it is joined to the slash at
// compile time.
QString Model(const char *name) { return QStringLiteral(ASSIMP_MODELS "/") + QLatin1String(name); }

// One file stands for the whole set: if it is there but another model is not, the tests fail
// instead of being skipped.
bool ModelsInstalled() { return QFile::exists(Model("test1.3ds")); }

// Reading must either succeed or refuse with NkDamagedData, never anything else.
bool Refused(const QByteArray &bytes)
{
    C3DSLoader loader;
    try {
        // Only NkDamagedData is caught, so any other exception leaves this function and fails the
        // calling test.
        loader.LoadFromBytes(bytes);
        return false;
    } catch (const NkDamagedData &) {
        // The loader is new and has no parts yet, so a part here would mean that a half-read model
        // reached the result.
        EXPECT_EQ(loader.Result()->parts.size(), 0u);  // the result stays as it was
        return true;
    }
}

}

// Counts, names and first vertices as the files hold them (read off their bytes by hand).
TEST(Reader3DS, ReadsTheAssimpTestModels)
{
    if (!ModelsInstalled()) GTEST_SKIP() << "assimp-testmodels is not installed";
    struct TCase {
        const char *file;
        std::size_t parts;
        int vertices, faces;         // of the first part
        const char *firstName;
        float fileX, fileY, fileZ;   // first vertex as stored (Z up)
        std::size_t materials;
    };
    const TCase cases[] = {
        {"fels.3ds", 1, 386, 768, "Default", -1.8445242643356323f, -0.3438563644886017f, 1.622260570526123f, 1},
        {"test1.3ds", 9, 32, 12, "Box01", -10.338493347167969f, 0.0018518776632845402f, -10.143621444702148f, 3},
        {"CameraRollAnimWithChildObject.3ds", 2, 26, 12, "Box01", -24.786327362060547f, -24.786327362060547f, 0.0f, 0},
        {"RotatingCube.3DS", 1, 26, 12, "Box01", 3.927107334136963f, 25.88763999938965f, 30.683061599731445f, 0},
        {"cubes_with_alpha.3DS", 5, 26, 12, "Quader01", -1.189544677734375f, 564.3858642578125f, -13.579376220703125f, 5},
        {"cube_with_diffuse_texture.3DS", 1, 32, 12, "Quader01", 7.684352567594033e-06f, 82.61772918701172f, -30.5401611328125f, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.file);
        C3DSLoader loader;
        ASSERT_EQ(loader.Load(Model(c.file)), 1) << loader.ErrorText().toStdString();
        const shkaf &m = *loader.Result();
        ASSERT_EQ(m.parts.size(), c.parts);
        // NumFurn is the index of the last part, not the count: 9 parts give 8, and an empty model
        // gives -1.
        EXPECT_EQ(m.NumFurn(), int(c.parts) - 1);
        EXPECT_EQ(m.materials.size(), c.materials);
        const Obj &part = m.parts[0];
        EXPECT_EQ(part.name, QLatin1String(c.firstName));
        EXPECT_EQ(part.VertexCount(), c.vertices);
        EXPECT_EQ(part.FaceCount(), c.faces);
        // The Z-up file becomes the Y-up scene.
        EXPECT_EQ(part.vertices[0].x, c.fileX);
        // Y and Z change places without a change of sign: the first vertex of test1.3ds has fileY
        // 0.00185 and fileZ -10.14, so y is -10.14 and z is 0.00185. The comparison is exact
        // because the reader must pass the stored floats on unchanged.
        EXPECT_EQ(part.vertices[0].y, c.fileZ);
        EXPECT_EQ(part.vertices[0].z, c.fileY);
        for (const Obj &p : m.parts)
            for (const ObjFace &f : p.faces) {
                EXPECT_LT(f.a, p.VertexCount());
                EXPECT_LT(f.c, p.VertexCount());
            }
    }
}

TEST(Reader3DS, TakesMaterialsGroupsAndTextureNames)
{
    if (!ModelsInstalled()) GTEST_SKIP() << "assimp-testmodels is not installed";
    C3DSLoader loader;
    ASSERT_EQ(loader.Load(Model("test1.3ds")), 1);
    const shkaf &m = *loader.Result();
    // LastMaterial is an index as well, so 2 means three materials. The check stops the test
    // before the table is indexed below.
    ASSERT_EQ(m.LastMaterial(), 2);
    EXPECT_EQ(m.materials[0].name, QStringLiteral("2 - Default"));
    EXPECT_EQ(m.materials[0].textureName, QStringLiteral("IMAGE1.JPG"));
    EXPECT_EQ(m.materials[1].textureName, QStringLiteral("CWALL02.JPG"));
    // Bytes 3 to 5 hold the diffuse colour, 6 to 8 the specular colour, 9 the shininess and 10 the
    // transparency, both in percent. HandMadeChunks shows which chunk fills which byte.
    const std::array<uint8_t, 11> grey{0, 0, 0, 150, 150, 150, 229, 229, 229, 10, 0};
    EXPECT_EQ(m.materials[2].colours, grey);
    // The names skip Box03, so they are listed here and not made from the part's index.
    const QString names[] = {"Box01", "Box02", "Box04", "Box05", "Box06", "Box07", "Box08", "Box09", "Box10"};
    for (int i = 0; i < 9; ++i) {
        const Obj &part = m.parts[std::size_t(i)];
        EXPECT_EQ(part.name, names[i]);
        ASSERT_EQ(part.MaterialCount(), 1);
        EXPECT_EQ(part.materials.At(0).indices.size(), 12u);
        // Smoothing groups are optional, and reading the size of an absent list would be
        // undefined, so the test stops here if there are none.
        ASSERT_TRUE(part.smoothingGroups.has_value());
        EXPECT_EQ(part.smoothingGroups->size(), 12u);
    }
    EXPECT_EQ(m.parts[0].materials.At(0).name, QStringLiteral("2 - Default"));

    C3DSLoader alpha;
    ASSERT_EQ(alpha.Load(Model("cubes_with_alpha.3DS")), 1);
    // The reference points into the result of this loader, which therefore has to stay alive until
    // the last check. Index 4 is the last of the five materials counted in
    // ReadsTheAssimpTestModels.
    const MaterialStruct &transparent = alpha.Result()->materials[4];
    EXPECT_EQ(transparent.name, QStringLiteral("Transparent"));
    const std::array<uint8_t, 11> expected{0, 0, 0, 178, 8, 0, 0, 174, 190, 10, 17};
    EXPECT_EQ(transparent.colours, expected);
}

TEST(Reader3DS, HandMadeChunks)
{
    // Two meshes, one vertex (1, 2, 3), the edge flags, a float colour and a percentage.
    const QByteArray mesh = Vertices({1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                            Faces({0, 1, 2, 0x7, 0, 1, 2, 0x3, 0, 1, 2, 0x0});
    // Each colour or percentage chunk wraps a second chunk that tells how the value is stored. The
    // material uses both forms of each, so the byte and float colours and the integer and float
    // percentages are all read once.
    const QByteArray material =
        Chunk(Chunk3DS::MaterialEntry,
              Chunk(Chunk3DS::MaterialName, Text("Red")) +
                  Chunk(Chunk3DS::DiffuseColour, Chunk(Chunk3DS::Colour24, QByteArray("\xC8\x64\x32", 3))) +
                  Chunk(Chunk3DS::SpecularColour, Chunk(Chunk3DS::ColourFloat, Raw(1.0f) + Raw(0.5f) + Raw(0.0f))) +
                  Chunk(Chunk3DS::Transparency, Chunk(Chunk3DS::PercentInt, Raw(uint16_t(30)))) +
                  Chunk(Chunk3DS::Shininess, Chunk(Chunk3DS::PercentFloat, Raw(0.25f))));
    C3DSLoader loader;
    loader.LoadFromBytes(File(material + Object("Box01", mesh) + Object("Box02", mesh)));
    const shkaf &m = *loader.Result();
    ASSERT_EQ(m.NumFurn(), 1);
    EXPECT_EQ(m.parts[1].name, QStringLiteral("Box02"));
    // The file's (1, 2, 3) comes out as (1, 3, 2), because Y and Z are swapped.
    const ObjVertex &v = m.parts[0].vertices[0];
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 3.0f);
    EXPECT_EQ(v.z, 2.0f);
    const auto &f = m.parts[0].faces;
    EXPECT_EQ((std::array<int, 3>{f[0].visibleAB, f[0].visibleBC, f[0].visibleCA}), (std::array<int, 3>{1, 1, 1}));
    // Flags 0x3 lack the bit 0x4, which belongs to edge AB, so only that edge is hidden.
    EXPECT_EQ((std::array<int, 3>{f[1].visibleAB, f[1].visibleBC, f[1].visibleCA}), (std::array<int, 3>{0, 1, 1}));
    EXPECT_EQ((std::array<int, 3>{f[2].visibleAB, f[2].visibleBC, f[2].visibleCA}), (std::array<int, 3>{0, 0, 0}));
    // The bytes C8 64 32 are 200, 100, 50. The floats 1, 0.5, 0 are scaled by 255 and rounded, so
    // 127.5 becomes 128. The float percentage 0.25 becomes 25, while the integer 30 is kept as it
    // is.
    const std::array<uint8_t, 11> colours{0, 0, 0, 200, 100, 50, 255, 128, 0, 25, 30};
    EXPECT_EQ(m.materials.at(0).colours, colours);

    // A file without material entries gives an empty table; lamps and cameras give no part.
    C3DSLoader bare;
    // This named object holds no triangle mesh, so it must not leave an empty part behind.
    bare.LoadFromBytes(File(Chunk(Chunk3DS::NamedObject, Text("Camera01") + Chunk(0x4700, QByteArray(32, 0)))));
    EXPECT_EQ(bare.Result()->LastMaterial(), -1);
    EXPECT_EQ(bare.Result()->NumFurn(), -1);
}

TEST(Reader3DS, MissingFileShowsTheMessageAndLeavesTheResultEmpty)
{
    QString shown;
    C3DSLoader loader;
    // The handler has to be set before Load, which calls it during the failure. It writes to a
    // local declared before the loader, so the string outlives the handler.
    loader.ShowMessage = [&](const QString &text) { shown = text; };
    EXPECT_EQ(loader.Load(QStringLiteral("/nonexistent/model.3ds")), -1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Не найден файл модели !")));
    EXPECT_EQ(loader.Result()->NumFurn(), -1);
}

TEST(Reader3DS, RefusesWhatTheFileDoesNotHold)
{
    const QByteArray good = Object("A", Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Faces({0, 1, 2, 7}));
    // The undamaged mesh must pass first; otherwise the refusals below could come from a mistake
    // in the builders.
    ASSERT_FALSE(Refused(File(good)));
    struct TCase {
        const char *what;
        QByteArray bytes;
    };
    // Most cases break one rule and keep the chunk lengths consistent, so the refusal has to come
    // from the check named. For example, 1000 vertices need 12000 bytes but 12 follow; 9 faces
    // need 72 but 8 follow; the only face has index 0 but the group names 1. Faces placed before
    // the vertices can be checked only once the whole mesh is read. In the last two cases the main
    // chunk's length of 12 covers its own header and the child's, so only the child's length is
    // wrong.
    const TCase cases[] = {
        {"empty file", QByteArray()},
        {"no main chunk", Chunk(0x1234, Chunk(Chunk3DS::Editor, good))},
        {"face names a missing vertex", File(Object("A", Vertices({0, 0, 0, 1, 0, 0}) + Faces({0, 1, 2, 7})))},
        {"faces before the vertices still checked", File(Object("A", Faces({0, 1, 5, 7}) + Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0})))},
        {"vertex count beyond the bytes", File(Object("A", Chunk(Chunk3DS::VertexList, Raw(uint16_t(1000)) + QByteArray(12, 0))))},
        {"face count beyond the bytes", File(Object("A", Chunk(Chunk3DS::FaceList, Raw(uint16_t(9)) + QByteArray(8, 0))))},
        {"mapping beyond the vertices", File(Object("A", Vertices({0, 0, 0}) + Chunk(Chunk3DS::MappingCoords, Raw(uint16_t(2)) + QByteArray(16, 0))))},
        {"group names a missing face", File(Object("A", Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                                                      Faces({0, 1, 2, 7}, Chunk(Chunk3DS::FaceMaterial, Text("M") + Raw(uint16_t(1)) + Raw(uint16_t(1))))))},
        {"smoothing shorter than the faces", File(Object("A", Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                                                            Faces({0, 1, 2, 7}, Chunk(Chunk3DS::SmoothGroups, QByteArray(2, 0)))))},
        {"name without its end", File(Chunk(Chunk3DS::NamedObject, QByteArray("ABC", 3)))},
        {"chunk longer than its parent", Raw(uint16_t(Chunk3DS::Main)) + Raw(uint32_t(12)) + Raw(uint16_t(Chunk3DS::Editor)) + Raw(uint32_t(100))},
        {"chunk shorter than its header", Raw(uint16_t(Chunk3DS::Main)) + Raw(uint32_t(12)) + Raw(uint16_t(Chunk3DS::Editor)) + Raw(uint32_t(3))},
    };
    for (const TCase &c : cases) EXPECT_TRUE(Refused(c.bytes)) << c.what;
}

// Every damage of a small file made by our writer: cut at every byte, every chunk length
// changed, every byte flipped at random. Nothing may crash (the sanitizer build watches).
TEST(Reader3DS, SurvivesEveryDamagedVariant)
{
    const QByteArray file = Write3DS(TwoPartModel());
    ASSERT_FALSE(Refused(file));
    // Every cut must be refused, even one in the last byte, because the main chunk's length then
    // reaches past the end. The loop stops short of the full size, which is the valid file.
    for (qsizetype cut = 0; cut < file.size(); ++cut) EXPECT_TRUE(Refused(file.left(cut))) << "cut at " << cut;

    std::vector<qsizetype> offsets;
    ChunkOffsets(file, 0, file.size(), offsets);
    // The walk ends quietly at a length it cannot follow, so this lower bound makes sure that it
    // really went down into the nested chunks and that the loop below has enough to damage.
    EXPECT_GE(offsets.size(), 20u);
    for (qsizetype at : offsets) {
        uint32_t length;
        std::memcpy(&length, file.constData() + at + 2, 4);
        // The values lie around the limits: 0, 1 and 5 are less than a header, 6 is a chunk
        // without data, and one more or less shifts the border with the next chunk. The largest
        // value would wrap around if it were added to a position in 32 bits.
        for (uint32_t wrong : {0u, 1u, 5u, 6u, length - 1, length + 1, length + 1000, 0xFFFFFFFFu}) {
            QByteArray damaged = file;
            // The length sits behind the 2-byte id. Calling data() detaches the copy, so the
            // original file stays whole for the next value.
            std::memcpy(damaged.data() + at + 2, &wrong, 4);
            Refused(damaged);  // either outcome is fine; a crash is not
        }
        // The same chunk cut short inside an otherwise consistent file: its parents' lengths stay.
        QByteArray truncated = file.left(at + 6 + 1);
        Refused(truncated);
    }

    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round fails again on the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = file;
        for (int k = 0; k < 3; ++k)
            damaged[qsizetype(random() % uint32_t(damaged.size()))] = char(random() & 0xFF);
        // No outcome is expected here: a changed coordinate still gives a readable file, and a
        // random byte may even equal the old one.
        Refused(damaged);
    }
}

TEST(Reader3DS, AnyFileOnDiskIsRefusedOrReadAndTheResultIsKeptOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged.3ds"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first 40 bytes keep a main chunk whose length reaches far beyond them, so the load has
    // to fail.
    out.write(Write3DS(TwoPartModel()).left(40));
    // Closing writes out the buffered bytes; without it the loader could find an empty file.
    out.close();
    C3DSLoader loader;
    // This good load fills the result first, so that there is something for the failed load to
    // spoil.
    loader.LoadFromBytes(Write3DS(TwoPartModel()));
    EXPECT_EQ(loader.Load(path), -1);
    EXPECT_FALSE(loader.ErrorText().isEmpty());
    EXPECT_EQ(loader.Result()->parts.size(), 2u);  // the earlier result stays
}

// Material and smoothing groups belong to the face list they come with: a second face list in
// one mesh must not keep the groups of the first (they would name faces that are not there).
TEST(Reader3DS, GroupsFollowTheirOwnFaceList)
{
    const QByteArray vertices = Vertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Group M names face 1, which exists only in this list of two. If the group outlived a second
    // list with one face, its index would be out of range.
    const QByteArray twoFacesWithGroups =
        Faces({0, 1, 2, 7, 2, 1, 0, 7}, Chunk(Chunk3DS::FaceMaterial, Text("M") + Raw(uint16_t(1)) + Raw(uint16_t(1))) +
                                            Chunk(Chunk3DS::SmoothGroups, Raw(uint32_t(1)) + Raw(uint32_t(2))));
    // This list brings its own group for face 0 but no smoothing groups, so it shows that the two
    // are replaced independently of what the new list holds.
    const QByteArray oneFaceWithGroup =
        Faces({0, 1, 2, 7}, Chunk(Chunk3DS::FaceMaterial, Text("N") + Raw(uint16_t(1)) + Raw(uint16_t(0))));
    const struct {
        const char *what;
        QByteArray mesh;
        int faces, groups;
        bool smoothing;
    } cases[] = {
        {"a bare second list", vertices + twoFacesWithGroups + Faces({0, 1, 2, 7}), 1, 0, false},
        {"a second list with its own group", vertices + twoFacesWithGroups + oneFaceWithGroup, 1, 1, false},
        {"one list", vertices + twoFacesWithGroups, 2, 1, true},
    };
    for (const auto &c : cases) {
        C3DSLoader loader;
        ASSERT_NO_THROW(loader.LoadFromBytes(File(Object("A", c.mesh)))) << c.what;
        const Obj &part = loader.Result()->parts.at(0);
        EXPECT_EQ(part.FaceCount(), c.faces) << c.what;
        // A wrong count ends the test here, before the loop goes through the groups.
        ASSERT_EQ(part.MaterialCount(), c.groups) << c.what;
        for (int g = 0; g < part.MaterialCount(); ++g)
            for (int32_t index : part.materials[g].indices) EXPECT_LT(index, part.FaceCount()) << c.what;
        EXPECT_EQ(part.smoothingGroups.has_value(), c.smoothing) << c.what;
        // There is one smoothing value for each face, so the two sizes must agree.
        if (part.smoothingGroups) { EXPECT_EQ(part.smoothingGroups->size(), part.faces.size()) << c.what; }
    }
}

// Colours and percentages stored as floats may hold anything: clamped to their range, NaN as 0.
TEST(Reader3DS, FloatColoursOutsideTheirRange)
{
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so the reader has
    // to limit the value before it converts it.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const QByteArray material =
        Chunk(Chunk3DS::MaterialEntry,
              Chunk(Chunk3DS::MaterialName, Text("Odd")) +
                  Chunk(Chunk3DS::DiffuseColour, Chunk(Chunk3DS::ColourFloat, Raw(nan) + Raw(1e30f) + Raw(-inf))) +
                  Chunk(Chunk3DS::SpecularColour, Chunk(Chunk3DS::ColourFloat, Raw(inf) + Raw(-1e30f) + Raw(0.5f))) +
                  Chunk(Chunk3DS::Shininess, Chunk(Chunk3DS::PercentFloat, Raw(nan))) +
                  Chunk(Chunk3DS::Transparency, Chunk(Chunk3DS::PercentFloat, Raw(1e30f))));
    C3DSLoader loader;
    loader.LoadFromBytes(File(material));
    ASSERT_EQ(loader.Result()->materials.size(), 1u);
    const auto &colours = loader.Result()->materials[0].colours;
    // NaN gives 0, 1e30 is cut to 255 and minus infinity to 0.
    EXPECT_EQ((std::vector<int>{colours[3], colours[4], colours[5]}), (std::vector<int>{0, 255, 0}));
    // Infinity gives 255 and -1e30 gives 0, while the valid 0.5 beside them still becomes 128.
    EXPECT_EQ((std::vector<int>{colours[6], colours[7], colours[8]}), (std::vector<int>{255, 0, 128}));
    EXPECT_EQ(colours[9], 0);
    // Percentages end at 100 and not at 255, so 1e30 gives 100.
    EXPECT_EQ(colours[10], 100);
}

// A model name may be any path, but only a regular file is read: a FIFO would block the load.
TEST(Reader3DS, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    TFifo fifo(dir.path() + QStringLiteral("/pipe.3ds"));
    ASSERT_TRUE(fifo.Made);
    // The three paths are a FIFO, a directory and a device. All of them exist, so a test for
    // existence alone would let them through.
    for (const QString &path : {fifo.Path, dir.path(), QStringLiteral("/dev/null")}) {
        C3DSLoader loader;
        // Load returns 1 or -1 in these tests, so a 0 left here shows that it never returned a
        // result.
        int result = 0;
        EXPECT_TRUE(fifo.FinishesInTime([&] { result = loader.Load(path); })) << qPrintable(path);
        EXPECT_EQ(result, -1) << qPrintable(path);
        // The text is the one for a missing file, so the path is turned down as such and not
        // reported as damaged data.
        EXPECT_TRUE(loader.ErrorText().startsWith(QStringLiteral("Не найден файл модели !"))) << qPrintable(path);
    }
}
