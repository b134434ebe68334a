// A decor made from a picture file: names, the kept texture and what a bad file leaves.
#include "CatalogueFixture.h"
#include "catalogue/DecorFromPicture.h"
#include "catalogue/PlateMaterial.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "startup/TextureIndex.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace Catalogue;

namespace decor_picture_test {

// Drives MakeDecorFromPicture against a catalogue opened anew for each test and checks what it
// leaves in three places: the wall material and render material tables, the texture folder and the
// texture index. Each test first prepares taken names, index entries or a blocked folder, then
// makes the decor and compares rows, pixels and counts. The program folder is set before the
// databases open, and pictures are written to a folder of their own, apart from the texture
// folder.
class DecorPictureTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        Paths::SetProgramFolder(File(QStringLiteral("program")));
        Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
        Set->Open();
    }
    // A small picture of one colour, written where a user keeps pictures.
    QString Picture(const QString &name, QRgb colour)
    {
        QDir().mkpath(File(QStringLiteral("pictures")));
        // BMP keeps pixels exactly and this format reads back as opaque, so a test can compare
        // pixel(0, 0) with a qRgb value for equality.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = File(QStringLiteral("pictures/") + name);
        // An ASSERT cannot stand here because it returns nothing from a function that must return
        // a path.
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    QString TextureFolder() const { return TTextureIndex::TextureFolder(); }
    std::unique_ptr<TCatalogueDatabases> Set;
};

TEST_F(DecorPictureTest, NamesGoOnFromTakenOnesAndAnotherPictureOfTheNameKeepsItsPlace)
{
    TDBRowMaterial *oak = Set->TableMaterials->NewRow(nullptr);
    oak->SetName(QStringLiteral("oak"));
    oak->Post();
    TDBRowWallMaterial *decorOak = Set->TableWallMaterials->NewRow(nullptr);
    decorOak->SetName(QStringLiteral("oak"));
    decorOak->Post();
    // Another picture of the name is already kept.
    QDir().mkpath(TextureFolder());
    QFile::copy(Picture(QStringLiteral("blue.bmp"), qRgb(0, 0, 255)), TextureFolder() + QStringLiteral("/oak.bmp"));
    TextureIndex().SetTexturePath(TextureFolder() + QStringLiteral("/oak.bmp"), QStringLiteral("oak.bmp"));
    // Counted after the rows above are posted, so the later check sees only what making the decor
    // adds.
    const int materials = int(Set->TableMaterials->Count());

    TDBRowWallMaterial *decor = MakeDecorFromPicture(*Set, Picture(QStringLiteral("oak.bmp"), qRgb(200, 100, 0)));
    ASSERT_NE(decor, nullptr);
    // The two suffixes need not agree: the render material gets oak_1 while the decor ends at
    // oak_2. Color, not a shared name, ties the decor to its render material.
    EXPECT_EQ(decor->GetName(), QStringLiteral("oak_2"));
    EXPECT_EQ(decor->Color, QStringLiteral("oak_1"));
    EXPECT_EQ(decor->ParentIndex, 0);
    TDBRowMaterial *render = Set->TableMaterials->FindByName(QStringLiteral("oak_1"));
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->IsTexture);
    // "oak_1.bmp", a name the texture index and the file system can both read.
    EXPECT_EQ(render->TextureFile, QStringLiteral("oak_1.bmp"));
    EXPECT_EQ(QImage(TextureFolder() + QStringLiteral("/oak_1.bmp")).pixel(0, 0), qRgb(200, 100, 0));
    // Still blue, so the picture kept earlier under this name was not overwritten by the orange
    // one.
    EXPECT_EQ(QImage(TextureFolder() + QStringLiteral("/oak.bmp")).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(TextureIndex().FindTexturePath(QStringLiteral("oak_1.bmp")), TextureFolder() + QStringLiteral("/oak_1.bmp"));
    // One render material more: the decor row's own spare one does not stay.
    EXPECT_EQ(int(Set->TableMaterials->Count()), materials + 1);
    // The decor shows its picture.
    QImage preview;
    EXPECT_EQ(decor->GetPreview(preview), 1);
    EXPECT_EQ(preview.pixel(0, 0), qRgb(200, 100, 0));
}

TEST_F(DecorPictureTest, APictureTheIndexHoldsUnderItsOwnNameIsNotCopied)
{
    // This path lies outside the texture folder, so a copy made there would show in the last
    // check.
    const QString kept = Picture(QStringLiteral("pine.bmp"), qRgb(10, 20, 30));
    TextureIndex().SetTexturePath(kept, QStringLiteral("pine.bmp"));
    TDBRowWallMaterial *decor = MakeDecorFromPicture(*Set, kept);
    EXPECT_EQ(decor->GetName(), QStringLiteral("pine"));
    EXPECT_EQ(Set->TableMaterials->FindByName(QStringLiteral("pine"))->TextureFile, QStringLiteral("pine.bmp"));
    EXPECT_FALSE(QFileInfo::exists(TextureFolder() + QStringLiteral("/pine.bmp")));
}

TEST_F(DecorPictureTest, ABadPictureOrAnUnwritableTextureFolderMakesNothing)
{
    QFile junk(File(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The text begins with the BMP signature, so looking at the first two bytes is not enough to
    // reject it; decoding has to fail.
    junk.write("BM not a picture");
    junk.close();
    const QString good = Picture(QStringLiteral("ash.bmp"), qRgb(1, 2, 3));
    // A file where the texture folder belongs: nothing can be kept there.
    QFile blocker(TextureFolder());
    // Only the parent is made. Making the whole path would put a folder where the blocking file
    // must go.
    QDir().mkpath(QFileInfo(TextureFolder()).path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const unsigned materials = Set->TableMaterials->Count(), decors = Set->TableWallMaterials->Count();
    // The first three fail at reading: a broken file, an absent one and a folder, which exists
    // because Picture made it. The last is readable, so it gets as far as the blocked write.
    const struct {
        QString file;
        const char *message;
    } cases[] = {{File(QStringLiteral("junk.bmp")), "Не удалось прочитать картинку"},
                 {File(QStringLiteral("missing.bmp")), "Не удалось прочитать картинку"},
                 {File(QStringLiteral("pictures")), "Не удалось прочитать картинку"},
                 {good, "Не удалось записать файл"}};
    for (const auto &c : cases) {
        try {
            MakeDecorFromPicture(*Set, c.file);
            ADD_FAILURE() << c.file.toStdString();
        } catch (const NkError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message))) << e.what();
        }
        // Checked after every case against the counts from before the loop, so a row left behind
        // by any failure shows up.
        EXPECT_EQ(Set->TableMaterials->Count(), materials);
        EXPECT_EQ(Set->TableWallMaterials->Count(), decors);
    }
}

} // namespace decor_picture_test
