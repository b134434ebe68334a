// Render-material elements and the project's material list: the stored image against bytes
// put together by hand, the checked reader, the merge by name, the mesh mapping and previews.
#include "engine/D3DMesh.h"
#include "engine/ProjectMaterials.h"
#include "engine/TextureManager.h"
#include "framework/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using InfoFurniture::TMemoryCursor;

namespace {
// Hex of little-endian floats used below.
const char *const F0 = "00000000", *const F1 = "0000803f", *const FHalf = "0000003f", *const FQuarter = "0000803e",
                  *const F2 = "00000040";

// Joins the pieces before decoding, two digits to a byte: "03000000" and "01" give five bytes.
QByteArray ProjectMaterialsHex(std::initializer_list<const char *> parts)
{
    QByteArray hex;
    for (const char *p : parts) hex += p;
    return QByteArray::fromHex(hex);
}

// The element with empty texts: 77 bytes.
QByteArray EmptyElementBytes()
{
    // The 77 bytes are a name length (4), two floats (8), the texture flag (1), a texture length
    // (4) and fifteen floats (60). Both lengths are 0, so no text bytes follow them.
    return ProjectMaterialsHex({"00000000", F0, F0, "00", "00000000", F0, F0, F0, F0, F0, F0, F0, F0, F0, F0, F0, F0, F0, F0, F0});
}

// "Дуб" in cp1251 with the texture "wood\oak.jpg", gloss 1, specular level 0.5, diffuse
// (1, 0.5, 0), specular 0.25 grey, transparence 0.25, refraction 2.
QByteArray OakElementBytes()
{
    // The lengths count bytes of text: 3 for the name, one byte a letter in cp1251, and 12 for the
    // texture with its backslash. The element is therefore 77 + 3 + 12 = 92 bytes.
    return ProjectMaterialsHex({"03000000", "c4f3e1", F1, FHalf, "01", "0c000000", "776f6f645c6f616b2e6a7067", F0, F0, F0, F1,
                                FHalf, F0, FQuarter, FQuarter, FQuarter, F0, F0, F0, FQuarter, F0, F2});
}

// The count is given apart from the elements and not compared with them, so that a test can build
// a chunk whose count is wrong.
QByteArray ProjectMaterialsPayload(int32_t count, const QByteArray &elements)
{
    return QByteArray(reinterpret_cast<const char *>(&count), 4) + elements;
}

QByteArray WrittenProjectMaterials()
{
    // Sized by ProjectMaterialsSize(), so AtEnd() shows that the announced size and the written
    // bytes agree.
    QByteArray out(int(ProjectMaterialsSize()), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(out);
    WriteProjectMaterials(c);
    EXPECT_TRUE(c.AtEnd());
    return out;
}

void ReadProjectMaterialsFrom(const QByteArray &payload)
{
    // Exceptions of the reader pass through to the caller; the tests of damaged chunks wait for
    // them.
    TMemoryCursor c = TMemoryCursor::ForRead(payload);
    ReadProjectMaterials(c);
}

}

class ProjectMaterialsList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectMaterials().clear();
        // The answer "-1" stands for a file that is not found, so previews made in these tests
        // fall back to the diffuse colour unless a test sets its own resolver.
        TextureManager::SetPathResolver([](const QString &) { return QStringLiteral("-1"); });
    }
    void TearDown() override
    {
        ProjectMaterials().clear();
        // A resolver set by a test may lead to a file in that test's temporary folder, which is
        // gone by now.
        TextureManager::SetPathResolver({});
    }
};

TEST(ElemMatImage, HandBuiltElementsReadAndWriteBackIdentical)
{
    ElemMat empty;
    EXPECT_EQ(empty.GetStreamSize(), 77);
    // Filled with 0x55 rather than zeros: the expected bytes are all zero, so a byte that Write
    // leaves out would otherwise go unnoticed.
    QByteArray written(77, '\x55');
    TMemoryCursor w = TMemoryCursor::ForWrite(written);
    empty.Write(w);
    EXPECT_EQ(written.toHex(), EmptyElementBytes().toHex());

    const QByteArray oak = OakElementBytes();
    ElemMat e;
    TMemoryCursor r = TMemoryCursor::ForRead(oak);
    e.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(e.name, QStringLiteral("Дуб"));
    EXPECT_EQ(e.texture, QStringLiteral("wood\\oak.jpg"));
    EXPECT_TRUE(e.is_texture);
    EXPECT_FLOAT_EQ(e.glossiness, 1);
    EXPECT_FLOAT_EQ(e.spec_level, 0.5f);
    EXPECT_FLOAT_EQ(e.diffuse_r, 1);
    EXPECT_FLOAT_EQ(e.diffuse_g, 0.5f);
    EXPECT_FLOAT_EQ(e.specular_b, 0.25f);
    EXPECT_FLOAT_EQ(e.transparence, 0.25f);
    EXPECT_FLOAT_EQ(e.ior_base, 2);
    EXPECT_EQ(e.GetStreamSize(), 77 + 3 + 12);
    QByteArray back(e.GetStreamSize(), '\0');
    TMemoryCursor b = TMemoryCursor::ForWrite(back);
    e.Write(b);
    EXPECT_EQ(back.toHex(), oak.toHex());
}

TEST_F(ProjectMaterialsList, ChunksReadWholeAndWriteBackIdentical)
{
    const QByteArray chunks[] = {ProjectMaterialsPayload(0, {}), ProjectMaterialsPayload(1, EmptyElementBytes()),
                                 ProjectMaterialsPayload(2, OakElementBytes() + EmptyElementBytes())};
    for (const QByteArray &chunk : chunks) {
        // Reading merges into the list. Without this, the nameless element of the second chunk
        // would stay first, and the third chunk, which starts with the oak, would come back in
        // another order.
        ProjectMaterials().clear();
        ReadProjectMaterialsFrom(chunk);
        EXPECT_EQ(WrittenProjectMaterials().toHex(), chunk.toHex());
    }
    // The list still holds the last chunk of the loop.
    ASSERT_EQ(ProjectMaterials().size(), 2u);
    EXPECT_EQ(ProjectMaterials()[0].name, QStringLiteral("Дуб"));
}

// Every cut of a good chunk, and counts that cannot fit, are damage: nothing is merged.
TEST_F(ProjectMaterialsList, DamagedChunksMergeNothing)
{
    ElemMat kept;
    // Named like the oak in the chunk, so even a merge that leaves the list at one element would
    // show in the values.
    kept.name = QStringLiteral("Дуб");
    kept.diffuse_b = 0.75f;
    ProjectMaterials() = {kept};
    // The whole chunk has 4 + 77 + 92 = 173 bytes. Cuts from 81 bytes on contain a complete first
    // element, which must not be merged either when the second turns out damaged.
    const QByteArray whole = ProjectMaterialsPayload(2, EmptyElementBytes() + OakElementBytes());
    std::vector<QByteArray> damaged;
    for (int n = 0; n < whole.size(); ++n) damaged.push_back(whole.left(n));
    // This count times 77 does not fit in 32 bits, so a size worked out in 32 bits could wrap
    // round and seem to fit.
    damaged.push_back(ProjectMaterialsPayload(0x7FFFFFFF, OakElementBytes()));
    damaged.push_back(ProjectMaterialsPayload(-1, {}));
    // Two elements need at least 154 bytes and 168 are here, so the count alone looks possible;
    // the damage is that the second element has 76 of its 77 bytes.
    damaged.push_back(ProjectMaterialsPayload(2, OakElementBytes() + QByteArray(76, '\0'))); // 77 bytes a piece, not more
    QByteArray longName = OakElementBytes();
    // The lowest byte of the name's length: 127 letters are announced, and only 88 bytes follow.
    longName[0] = char(0x7F); // the name runs past the end
    damaged.push_back(ProjectMaterialsPayload(1, longName));
    for (const QByteArray &bytes : damaged) {
        EXPECT_THROW(ReadProjectMaterialsFrom(bytes), NkDamagedData) << bytes.toHex().constData();
        // The size must be right before the first element is touched, hence the ASSERT.
        ASSERT_EQ(ProjectMaterials().size(), 1u);
        EXPECT_EQ(ProjectMaterials()[0], kept);
    }
}

TEST_F(ProjectMaterialsList, ReadElementsMergeByNameKeepingTheirPreview)
{
    ElemMat kept;
    kept.name = QStringLiteral("Дуб");
    // A size that generated previews, 105 by 105, never have, so a preview made anew would be
    // noticed.
    kept.Preview = QImage(7, 7, QImage::Format_RGB32);
    kept.Preview.fill(Qt::blue);
    ProjectMaterials() = {kept};
    const QByteArray chunk = ProjectMaterialsPayload(2, OakElementBytes() + EmptyElementBytes());
    ReadProjectMaterialsFrom(chunk);
    ReadProjectMaterialsFrom(chunk); // the same project twice: no longer than after the first
    ASSERT_EQ(ProjectMaterials().size(), 2u);
    // Taken only after both reads, because a growing list may move its elements.
    const ElemMat &oak = ProjectMaterials()[0];
    EXPECT_FLOAT_EQ(oak.diffuse_r, 1);
    EXPECT_EQ(oak.Preview.size(), QSize(7, 7));
    EXPECT_EQ(oak.Preview.pixel(3, 3), QColor(Qt::blue).rgb());
    // A new element gets its preview: the diffuse colour, its texture being unknown.
    EXPECT_EQ(ProjectMaterials()[1].Preview.size(), QSize(105, 105));
}

TEST_F(ProjectMaterialsList, PreviewsShowTheTextureOrTheDiffuseColour)
{
    ElemMat e;
    e.diffuse_r = 1;
    e.diffuse_g = 0.5f;
    e.texture = QStringLiteral("oak.jpg");
    e.MakePreview();
    ASSERT_EQ(e.Preview.size(), QSize(105, 105));
    // 0.5 * 255 = 127.5 is cut to 127, not rounded to 128.
    EXPECT_EQ(QColor(e.Preview.pixel(104, 104)), QColor(255, 127, 0));

    QTemporaryDir dir;
    // The file is called oak.png while the element asks for oak.jpg, so the picture is found only
    // through the resolver. PNG keeps the colour exactly.
    const QString path = dir.filePath(QStringLiteral("oak.png"));
    // Neither square nor of the preview's size, so it has to be stretched to 105 by 105. The
    // single colour makes the pixel compared below independent of the scaling.
    QImage picture(10, 20, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(path));
    TextureManager::SetPathResolver([path](const QString &name) { return name == "oak.jpg" ? path : QStringLiteral("-1"); });
    e.is_texture = false; // the picture shows whenever the index finds it
    e.MakePreview();
    ASSERT_EQ(e.Preview.size(), QSize(105, 105));
    EXPECT_EQ(QColor(e.Preview.pixel(50, 50)), QColor(10, 200, 30));
}

TEST(ElemMatMesh, ElementsFillMeshMaterialsAndBack)
{
    ElemMat e;
    e.name = QStringLiteral("Стекло");
    e.transparence = 0.25f;
    e.diffuse_r = 1;
    e.specular_g = 0.5f;
    e.emissive_b = 0.125f;
    e.glossiness = 30;
    e.spec_level = 0.75f;
    e.mirrored = 0.5f;
    e.ior_base = 1.5f;
    e.absorption_g = 0.25f;
    e.texture = QStringLiteral("wood\\oak.jpg");
    MeshMaterialData m(QStringLiteral("old"));
    // An element leaves the mesh's ambient colour alone except for its alpha, which goes from 1 to
    // 1 - 0.25 = 0.75.
    m.Material.ambient = {0.1f, 0.2f, 0.3f, 1};
    m.TextureName = QStringLiteral("kept.jpg");
    e.ToMeshMaterial(m);
    for (float alpha : {m.Material.diffuse.a, m.Material.ambient.a, m.Material.specular.a, m.Material.emissive.a})
        EXPECT_FLOAT_EQ(alpha, 0.75f);
    EXPECT_FLOAT_EQ(m.Material.ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(m.Material.ambient.b, 0.3f);
    EXPECT_FLOAT_EQ(m.Material.diffuse.r, 1);
    EXPECT_FLOAT_EQ(m.Material.specular.g, 0.5f);
    EXPECT_FLOAT_EQ(m.Material.emissive.b, 0.125f);
    EXPECT_FLOAT_EQ(m.Material.power, 30);
    EXPECT_FLOAT_EQ(m.Absorption[1], 0.25f);
    EXPECT_FLOAT_EQ(m.Absorption[3], 0.25f);
    EXPECT_EQ(m.TextureName, QString()); // not textured: no texture, whatever the file says
    EXPECT_EQ(m.Name, e.name);
    EXPECT_FLOAT_EQ(m.IorBase, 1.5f);

    // Only the part after the last slash of either kind is kept, so "a/b\c.jpg" gives "c.jpg". A
    // longer name is cut to 79 characters, as the 100 letters of the last row show.
    struct TCase {
        QString File, Texture;
    } cases[] = {{"wood\\oak.jpg", "oak.jpg"}, {"wood/grain/oak.jpg", "oak.jpg"}, {"a/b\\c.jpg", "c.jpg"},
                 {"oak.jpg", "oak.jpg"}, {"d\\" + QString(100, 'x'), QString(79, 'x')}};
    e.is_texture = true;
    for (const TCase &c : cases) {
        e.texture = c.File;
        e.ToMeshMaterial(m);
        EXPECT_EQ(m.TextureName, c.Texture) << c.File.toStdString();
    }

    // The mesh material still has the texture of the last case; a texture name that is not empty
    // is what makes the element textured again.
    ElemMat back;
    back.FromMeshMaterial(m);
    EXPECT_EQ(back.name, e.name);
    EXPECT_TRUE(back.is_texture);
    EXPECT_FLOAT_EQ(back.diffuse_r, 1);
    EXPECT_FLOAT_EQ(back.transparence, 0.25f);
    EXPECT_FLOAT_EQ(back.glossiness, 30);
    EXPECT_FLOAT_EQ(back.spec_level, 0.75f);
    EXPECT_FLOAT_EQ(back.mirrored, 0.5f);
}

TEST(ElemMatMesh, AssignmentAndEqualityLeaveThePreviewOut)
{
    ElemMat a, b;
    a.name = "A";
    a.ior_base = 3;
    a.Preview = QImage(3, 3, QImage::Format_RGB32);
    b = a;
    EXPECT_TRUE(b.Preview.isNull());
    // The two are equal although only one has a picture: neither assignment nor comparison looks
    // at the preview.
    EXPECT_EQ(a, b);
    b.ior_base = 4;
    EXPECT_NE(a, b);
}

// The name look-ups compare exactly; the copy reaches every element of the name and keeps
// their previews.
TEST_F(ProjectMaterialsList, TheNameLookUpsCompareExactlyAndCopyOverEveryElementOfTheName)
{
    ElemMat a, b, other;
    a.name = b.name = QStringLiteral("Дуб");
    other.name = QStringLiteral("дуб");
    a.Preview = QImage(3, 3, QImage::Format_RGB32);
    a.Preview.fill(Qt::green);
    // SetUp emptied the list, so its elements are made by copy construction, which keeps a's
    // preview; assigning over existing elements would drop it. The differing name stands between
    // the two equal ones, so a search that stops early would miss the last.
    ProjectMaterials() = {a, other, b};
    EXPECT_TRUE(ProjectMaterialExists(QStringLiteral("Дуб")));
    EXPECT_FALSE(ProjectMaterialExists(QStringLiteral("ДУБ")));
    EXPECT_FALSE(ProjectMaterialExists(QStringLiteral("Дуб ")));

    ElemMat read;
    read.name = QStringLiteral("Дуб");
    read.diffuse_g = 0.5f;
    read.Preview = QImage(9, 9, QImage::Format_RGB32);
    // More than a search: the values are copied over both elements of the name, while the 9 by 9
    // preview of the argument goes nowhere.
    EXPECT_TRUE(FindSceneMaterialByName(read));
    EXPECT_FLOAT_EQ(ProjectMaterials()[0].diffuse_g, 0.5f);
    EXPECT_FLOAT_EQ(ProjectMaterials()[2].diffuse_g, 0.5f);
    EXPECT_FLOAT_EQ(ProjectMaterials()[1].diffuse_g, 0);
    EXPECT_EQ(ProjectMaterials()[0].Preview.size(), QSize(3, 3));
    EXPECT_TRUE(ProjectMaterials()[2].Preview.isNull());
    // An unknown name gives false and adds nothing to the list.
    read.name = QStringLiteral("Клён");
    EXPECT_FALSE(FindSceneMaterialByName(read));
    EXPECT_EQ(ProjectMaterials().size(), 3u);
}

// A picture copy takes the source's size and pixels and is its own (a later change of the
// source does not show); a missing side changes nothing.
TEST(ElemMatPreview, CopyBitmapTakesTheWholePictureAndSkipsAMissingSide)
{
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(Qt::red);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    CopyBitmap(nullptr, &target);
    EXPECT_EQ(target.size(), QSize(10, 10));
    // Nothing to compare here: the call only has to return without touching the missing target.
    CopyBitmap(&source, nullptr);
    CopyBitmap(&source, &target);
    EXPECT_EQ(target.size(), QSize(4, 2));
    EXPECT_EQ(target.pixel(3, 1), QColor(Qt::red).rgb());
    // Painting the source over must not reach the target, which needs pixels of its own.
    source.fill(Qt::black);
    EXPECT_EQ(target.pixel(3, 1), QColor(Qt::red).rgb());

    ElemMat e;
    e.SetPreview(QImage());
    EXPECT_TRUE(e.Preview.isNull());
    e.SetPreview(source);
    EXPECT_EQ(e.Preview.pixel(0, 0), QColor(Qt::black).rgb());
    e.name = QStringLiteral("Дуб");
    e.texture = QStringLiteral("oak.jpg");
    // The name counts 3 bytes, its length in cp1251; in UTF-8 it would be 6.
    EXPECT_EQ(e.ByteSize(), 77 + 3 + 7);
}
