// The 3DS writer: exact chunk lengths, edge flags, refusals, and a round trip through the reader.
#include "files3ds/C3DSLoader.h"
#include "files3ds/Writer3DS.h"
#include "Model3DSTestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Test3DS;

namespace {
// Gives one part with three vertices, one face and no materials. The sizes and limits checked
// below count on exactly this content, so a change here changes the expected 128 bytes.
shkaf Triangle(const char *name)
{
    shkaf object;
    Obj part;
    part.name = QString::fromUtf8(name);
    part.vertices.resize(3);
    part.vertices[1].x = 1;
    part.vertices[2].y = 1;
    ObjFace f;
    f.a = 0, f.b = 1, f.c = 2;
    part.faces.push_back(f);
    object.parts.push_back(part);
    return object;
}

// Reads the length field of the chunk at the given offset, past its 2-byte id. The bytes are
// copied because a chunk may start at an odd address, and the value comes out right only on a
// little-endian host.
uint32_t LengthAt(const QByteArray &b, qsizetype at)
{
    uint32_t length;
    std::memcpy(&length, b.constData() + at + 2, 4);
    return length;
}

// Each count is asserted before the loop that indexes by it, so a shorter model ends the
// comparison instead of reading past its end. A failed assertion leaves only this function; the
// calling test runs on.
void ExpectSameModel(const shkaf &a, const shkaf &b)
{
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (std::size_t p = 0; p < a.parts.size(); ++p) {
        const Obj &x = a.parts[p], &y = b.parts[p];
        EXPECT_EQ(x.name, y.name);
        ASSERT_EQ(x.VertexCount(), y.VertexCount());
        for (int i = 0; i < x.VertexCount(); ++i) {
            const ObjVertex &u = x.vertices[std::size_t(i)], &w = y.vertices[std::size_t(i)];
            // Coordinates are compared without tolerance: the round trip has to give back equal
            // floats.
            EXPECT_EQ((std::array<float, 5>{u.x, u.y, u.z, u.u, u.v}), (std::array<float, 5>{w.x, w.y, w.z, w.u, w.v}));
        }
        ASSERT_EQ(x.FaceCount(), y.FaceCount());
        for (int i = 0; i < x.FaceCount(); ++i) {
            const ObjFace &f = x.faces[std::size_t(i)], &g = y.faces[std::size_t(i)];
            EXPECT_EQ((std::array<int, 6>{f.a, f.b, f.c, f.visibleAB, f.visibleBC, f.visibleCA}),
                      (std::array<int, 6>{g.a, g.b, g.c, g.visibleAB, g.visibleBC, g.visibleCA}));
        }
        ASSERT_EQ(x.MaterialCount(), y.MaterialCount());
        for (int g = 0; g < x.MaterialCount(); ++g) {
            EXPECT_EQ(x.materials.At(g).name, y.materials.At(g).name);
            EXPECT_EQ(x.materials.At(g).indices, y.materials.At(g).indices);
        }
    }
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (std::size_t m = 0; m < a.materials.size(); ++m) {
        EXPECT_EQ(a.materials[m].name, b.materials[m].name);
        EXPECT_EQ(a.materials[m].textureName, b.materials[m].textureName);
    }
}
}

TEST(Writer3DS, LengthsMatchTheBytesThatFollow)
{
    const QByteArray file = Write3DS(Triangle("A"));
    // 128 is eight headers of 6 (48), 4 bytes in chunk 0, the name with its zero (2), vertices 2 +
    // 3 * 12 (38), one face 2 + 8 (10) and mapping 2 + 3 * 8 (26).
    ASSERT_EQ(file.size(), 128);
    EXPECT_EQ(LengthAt(file, 0), 128u);
    // Every chunk lies exactly inside its parent: the walk finds them all.
    std::vector<qsizetype> offsets;
    ChunkOffsets(file, 0, file.size(), offsets);
    EXPECT_EQ(offsets.size(), 8u);  // main, 0, editor, object, mesh, vertices, faces, mapping

    // A material without a texture still has its map chunk of 13 bytes.
    shkaf withMaterial = Triangle("A");
    withMaterial.materials.resize(1);
    withMaterial.materials[0].name = QStringLiteral("M");
    const QByteArray m = Write3DS(withMaterial);
    // The first 13 is the entry's header, the name chunk's header and the name's zero (6 + 6 + 1);
    // the 1 is the letter M.
    EXPECT_EQ(m.size(), 128 + 13 + 1 + 13);
    const qsizetype entry = m.indexOf(QByteArray("\xFF\xAF", 2));
    ASSERT_GT(entry, 0);
    EXPECT_EQ(LengthAt(m, entry), 27u);
    // The map chunk follows the entry's header (6) and the name chunk (6 + 2 = 8).
    EXPECT_EQ(LengthAt(m, entry + 6 + 8), 13u);
}

TEST(Writer3DS, FaceFlagsFollowTheVisibleEdges)
{
    shkaf object = Triangle("A");
    // Copied before the edges are cleared, so the second face keeps all three visible.
    object.parts[0].faces.push_back(object.parts[0].faces[0]);
    object.parts[0].faces[0].visibleBC = 0;
    object.parts[0].faces[0].visibleCA = 0;
    const QByteArray file = Write3DS(object);
    const qsizetype faces = file.indexOf(QByteArray("\x20\x41", 2));
    uint16_t flags[2];
    // After the header (6) and the count (2), a face is three 2-byte indices and then its flags.
    // At 8 bytes a face, the second flags lie at 8 + 6 = 14.
    std::memcpy(&flags[0], file.constData() + faces + 6 + 2 + 6, 2);
    std::memcpy(&flags[1], file.constData() + faces + 6 + 2 + 14, 2);
    // Hiding BC and CA clears the two lowest bits: 0x000F becomes 0x000C.
    EXPECT_EQ(flags[0], 0x000C);
    EXPECT_EQ(flags[1], 0x000F);
}

TEST(Writer3DS, WriteThenReadGivesTheSameModel)
{
    const shkaf model = TwoPartModel();
    C3DSLoader loader;
    loader.LoadFromBytes(Write3DS(model));
    ExpectSameModel(model, *loader.Result());

    const QString real = QStringLiteral(ASSIMP_MODELS "/test1.3ds");
    // The skip comes after the built model has already been compared, so that half runs on every
    // machine.
    if (!QFile::exists(real)) GTEST_SKIP() << "assimp-testmodels is not installed";
    C3DSLoader first;
    ASSERT_EQ(first.Load(real), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("roundtrip.3ds"));
    Save3DS(*first.Result(), path);
    C3DSLoader second;
    ASSERT_EQ(second.Load(path), 1);
    ExpectSameModel(*first.Result(), *second.Result());
}

TEST(Writer3DS, RefusesWhatSixteenBitsCannotHoldAndReportsFiles)
{
    shkaf big = Triangle("Big");
    // The largest 16-bit count is 65535, so 65536 is the first to be refused and 65535 must still
    // pass.
    big.parts[0].vertices.resize(65536);
    EXPECT_THROW(Write3DS(big), NkError);
    big.parts[0].vertices.resize(65535);
    EXPECT_NO_THROW(Write3DS(big));

    shkaf manyFaces = Triangle("F");
    manyFaces.parts[0].faces.resize(65536, manyFaces.parts[0].faces[0]);
    EXPECT_THROW(Write3DS(manyFaces), NkError);

    shkaf badIndex = Triangle("I");
    // Three vertices have indices 0 to 2, so 3 is the first one out of range.
    badIndex.parts[0].faces[0].c = 3;
    EXPECT_THROW(Write3DS(badIndex), NkError);

    EXPECT_THROW(Save3DS(Triangle("A"), QStringLiteral("/nonexistent/folder/model.3ds")), NkError);
    // A refused model leaves an existing file as it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("refused.3ds"));
    Save3DS(Triangle("A"), path);
    // The model was last cut to 65535 vertices, which is accepted; it has to grow again to be
    // refused.
    big.parts[0].vertices.resize(65536);
    EXPECT_THROW(Save3DS(big, path), NkError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 128);
}
