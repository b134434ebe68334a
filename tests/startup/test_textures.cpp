// The texture index and setups.ini.
#include "framework/Cp1251.h"
#include "startup/DictionaryFile.h"
#include "startup/SetupsFile.h"
#include "startup/TextureIndex.h"
#include "startup/Translation.h"

#include "TestDataRoot.h"
#include "../framework/NonRegularFiles.h"

namespace test_textures {

// Gives each test a fresh index and a texture tree that covers the awkward cases: nested folders,
// two files whose names differ only in case, extensions to be ignored and Cyrillic names. The
// index is not scanned here; a test calls ScanTextures itself, so it can change the tree or the
// folders first.
class TextureIndexTest : public TDataRootTest {
protected:
    void SetUp() override
    {
        TDataRootTest::SetUp();
        MakeFile(QStringLiteral("Textures/wood.JPG"));
        MakeFile(QStringLiteral("Textures/A/Oak.bmp"));
        MakeFile(QStringLiteral("Textures/A/B/tile.gif"));
        MakeFile(QStringLiteral("Textures/C/OAK.BMP"));
        MakeFile(QStringLiteral("Textures/C/skip.png"));
        MakeFile(QStringLiteral("Textures/C/skip.tga"));
        MakeFile(U("Textures/Д/Ящик.jpg"));
        MakeFile(QStringLiteral("Textures/C/sky.jpeg"));
        MakeFile(QStringLiteral("Textures/C/Waves.AVI"));
    }
    TTextureIndex FIndex;
};

TEST_F(TextureIndexTest, DepthFirstScanLastOneWins)
{
    QStringList failed = FIndex.ScanTextures();
    EXPECT_TRUE(failed.isEmpty());
    // A folder comes before its subfolders, and siblings follow in name order. Folders are kept
    // relative to the root with backslashes, while FindTexturePath answers with full paths and
    // forward slashes.
    EXPECT_EQ(FIndex.TextureFolders(), QStringList({QStringLiteral("\\Textures"), QStringLiteral("\\Textures\\A"),
                                                    QStringLiteral("\\Textures\\A\\B"), QStringLiteral("\\Textures\\C"),
                                                    U("\\Textures\\Д")}));
    // Two names that differ only in Latin case: one entry, the file met last (C after A).
    const QString oak = Root() + QStringLiteral("/Textures/C/OAK.BMP");
    for (const char *name : {"oak.bmp", "OAK.BMP", "Oak.Bmp"}) EXPECT_EQ(FIndex.FindTexturePath(QString::fromLatin1(name)), oak) << name;
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("TILE.GIF")), Root() + QStringLiteral("/Textures/A/B/tile.gif"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("wood.jpg")), Root() + QStringLiteral("/Textures/wood.JPG"));
    // Cyrillic capitals keep their case in the key.
    EXPECT_EQ(FIndex.FindTexturePath(U("Ящик.JPG")), Root() + U("/Textures/Д/Ящик.jpg"));
    EXPECT_EQ(FIndex.FindTexturePath(U("ящик.jpg")), QStringLiteral("-1"));
    // Clips and pictures named ".jpeg" are textures too.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("sky.jpeg")), Root() + QStringLiteral("/Textures/C/sky.jpeg"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("waves.avi")), Root() + QStringLiteral("/Textures/C/Waves.AVI"));
    // Only BMP, JPG, JPEG, GIF and AVI are indexed; a missing name gives "-1", not an empty text.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("skip.png")), QStringLiteral("-1"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("skip.tga")), QStringLiteral("-1"));
    EXPECT_EQ(FIndex.FindTexturePath(QString()), QStringLiteral("-1"));
}

TEST_F(TextureIndexTest, RescanKeepsGoneFilesAndRegisteredPaths)
{
    FIndex.ScanTextures();
    // The path comes first, the name second, and the name is folded like a scanned one, so NEW.JPG
    // is found as new.jpg. The file need not exist for the path to be returned.
    FIndex.SetTexturePath(QStringLiteral("/elsewhere/New.jpg"), QStringLiteral("NEW.JPG"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("new.jpg")), QStringLiteral("/elsewhere/New.jpg"));
    QFile::remove(Root() + QStringLiteral("/Textures/wood.JPG"));
    // A second scan adds to the index and does not rebuild it. Both the deleted wood.JPG and the
    // path registered by hand keep their answers, so a path found here is no proof that the file
    // is still there.
    FIndex.ScanTextures();
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("wood.jpg")), Root() + QStringLiteral("/Textures/wood.JPG"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("new.jpg")), QStringLiteral("/elsewhere/New.jpg"));
}

TEST_F(TextureIndexTest, UnreadableFolderIsReportedAndSkipped)
{
    QTemporaryDir outside;
    QFile f(outside.path() + QStringLiteral("/Marble.gif"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // AddFolder returns the form in which a folder is named from then on: absolute outside the
    // root, backslash-relative inside it.
    EXPECT_EQ(FIndex.AddFolder(outside.path()), outside.path());                   // outside the root: absolute
    EXPECT_EQ(FIndex.AddFolder(Root() + QStringLiteral("/Extra")), QStringLiteral("\\Extra"));
    // The missing folder stands before the readable one, so finding marble.gif shows that the scan
    // goes on after a failure.
    FIndex.SetExtraFolders({QStringLiteral("\\Missing"), outside.path()});
    QStringList reported;
    // The callback is told of the same folders, in the same order, as the returned list holds.
    const QStringList failed = FIndex.ScanTextures([&](const QString &folder) { reported << folder; });
    EXPECT_EQ(failed, QStringList({QStringLiteral("\\Missing")}));
    EXPECT_EQ(reported, failed);
    // Everything else is scanned: the texture tree and the readable extra folder.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("marble.gif")), outside.path() + QStringLiteral("/Marble.gif"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("tile.gif")), Root() + QStringLiteral("/Textures/A/B/tile.gif"));
    EXPECT_TRUE(FIndex.TextureFolders().contains(outside.path()));
}

TEST(SetupsFile, ConvertBlanks)
{
    // Mode 1 turns each blank into a tilde and mode 2 turns it back. An empty text becomes three
    // tildes, so that it still fills a line of the file, and "~~~" is read back as empty, not as
    // three blanks.
    const struct { const char *text, *encoded; } cases[] = {{"", "~~~"}, {"a b  c", "a~b~~c"}, {"abc", "abc"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ConvertBlanks(U(c.text), 1), U(c.encoded));
        EXPECT_EQ(ConvertBlanks(U(c.encoded), 2), U(c.text));
    }
    // Mode 0 decodes a lone tilde to one blank.
    EXPECT_EQ(ConvertBlanks(QStringLiteral("~"), 0), QStringLiteral(" "));
}

TEST_F(TDataRootTest, SetupsFileWrittenByteForByteAndReadBack)
{
    // Without a translation coder the headings are written in Russian, as the comparison below
    // needs; a coder left by another test could change them.
    DestroyTranslationCoder();
    TSetupsData d;
    d.LogoFile = QString();
    d.Vat = 18.5;
    d.Headers[0].Title = U("Смета на мебель");
    d.Headers[0].Signature1 = U("Мастер");
    d.Headers[3].Signature2 = QStringLiteral("X");
    d.TextureFolders = {QStringLiteral("\\Textures"), QStringLiteral("\\Textures\\My Wood")};
    const QString path = Root() + QStringLiteral("/setups.ini");
    ASSERT_TRUE(d.Write(path));

    // The logo line is "~~~" because LogoFile is empty, and the VAT rate is written with six
    // decimals, so 18.5 becomes 18.500000.
    QString expected = U("Файл_установок\r\n##############\r\n~~~\r\n18.500000\r\n4\r\n");
    const char *const groups[] = {"Вид_сверху", "Вид_спереди", "Заборная_карта", "Спецификация"};
    // One row for each header group, in the order of Field(0) to Field(5): Title is the first
    // text, Signature1 the fifth and Signature2 the sixth. Unset fields take a line as well, since
    // the layout goes by position.
    const char *const texts[4][6] = {{"Смета~на~мебель", "~~~", "~~~", "~~~", "Мастер", "~~~"},
                                     {"~~~", "~~~", "~~~", "~~~", "~~~", "~~~"},
                                     {"~~~", "~~~", "~~~", "~~~", "~~~", "~~~"},
                                     {"~~~", "~~~", "~~~", "~~~", "~~~", "X"}};
    for (int k = 0; k < 4; ++k) {
        expected += U("##############\r\n") + U(groups[k]) + U("\r\n");
        for (const char *t : texts[k]) expected += U(t) + U("\r\n");
    }
    // The folder count comes before the folders, 2 here, and blanks in a path are encoded like
    // those in the texts.
    expected += U("************************\r\n2\r\n\\Textures\r\n\\Textures\\My~Wood\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is on bytes, so it also fixes the encoding, one byte for each Cyrillic
    // letter, and the CRLF line ends. The file is opened without QIODevice::Text, which would turn
    // CRLF into LF.
    EXPECT_EQ(f.readAll(), Cp1251::FromString(expected));

    TSetupsData back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_EQ(back.LogoFile, QString());
    EXPECT_DOUBLE_EQ(back.Vat, 18.5);
    // A failure prints both indices run together: "35" means group 3, field 5.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Headers[k].Field(i), d.Headers[k].Field(i)) << k << i;
    EXPECT_EQ(back.TextureFolders, d.TextureFolders);
}

TEST_F(TDataRootTest, SetupsFileWrittenInAnotherLanguageReadsBack)
{
    DictionaryFile::TDictionary dict;
    // The translations of each entry stand in the order of this list, so Activate(0) below selects
    // German. Only two of the headings have entries.
    dict.languages = {QStringLiteral("German"), QStringLiteral("English")};
    dict.entries = {{U("Файл_установок"), {U("Einstellungsdatei"), U("Setups_file")}},
                    {U("Вид_сверху"), {U("Draufsicht"), U("Top_view")}}};
    CreateTranslationCoder();
    ASSERT_TRUE(TranslationCoder()->Load(DictionaryFile::Write(dict)));
    TranslationCoder()->Activate(0);
    TSetupsData d;
    d.LogoFile = QStringLiteral("\\logo.bmp");
    d.Headers[0].Title = QStringLiteral("Angebot");
    const QString path = Root() + QStringLiteral("/setups.ini");
    ASSERT_TRUE(d.Write(path));
    // The coder is gone before the file is read, so the reader cannot translate the German
    // headings back. Reading must therefore not depend on the headings matching the current
    // language.
    DestroyTranslationCoder();
    TSetupsData back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_EQ(back.LogoFile, QStringLiteral("\\logo.bmp"));
    EXPECT_EQ(back.Headers[0].Title, QStringLiteral("Angebot"));

    EXPECT_FALSE(back.Read(Root() + QStringLiteral("/none.ini")));
    // An ordinary section and key=value layout is refused, in spite of the .ini name.
    MakeFile(QStringLiteral("bad.ini"), "[Section]\r\nkey=value\r\n");
    EXPECT_FALSE(back.Read(Root() + QStringLiteral("/bad.ini")));
    EXPECT_EQ(back.Headers[0].Title, QStringLiteral("Angebot"));   // unchanged by a refused file
}

// Texture names come from project files: only a bare name of a regular file is ever found.
TEST_F(TextureIndexTest, OnlyBareNamesOfRegularFilesAreFound)
{
    MakeFile(QStringLiteral("outside/secret.jpg"));
    MakeFile(QStringLiteral("Textures/sub/inner.jpg"));
    // A folder and a pipe with picture names show that the type of the file counts, not just its
    // extension. Opening a pipe for reading can block until a writer appears, so it must be
    // refused before it is opened.
    QDir().mkpath(Root() + QStringLiteral("/Textures/folder.jpg"));
    TFifo fifo(Root() + QStringLiteral("/Textures/pipe.jpg"));
    // Without the pipe, its refusals below would pass for the wrong reason, as a plain missing
    // name.
    ASSERT_TRUE(fifo.Made);
    FIndex.ScanTextures();
    // Entries a scan would never make, planted as a damaged index could hold them.
    FIndex.SetTexturePath(fifo.Path, QStringLiteral("planted-pipe.jpg"));
    // The two planted bare names have a proper form, so only a check of the target can refuse
    // them. The next entry is the reverse: its target is a regular file, and the path in its name
    // must be the reason.
    FIndex.SetTexturePath(Root() + QStringLiteral("/Textures/folder.jpg"), QStringLiteral("planted-folder.jpg"));
    FIndex.SetTexturePath(Root() + QStringLiteral("/outside/secret.jpg"), QStringLiteral("..\\outside\\secret.jpg"));
    // Both kinds of separator are covered, since a backslash is an ordinary character in file
    // names on Unix. "C:wood.jpg" has no separator at all, yet it must not fall back to the
    // indexed wood.jpg.
    const char *const refused[] = {
        "..\\..\\outside\\secret.jpg", "../outside/secret.jpg", "..\\outside\\secret.jpg", "sub\\inner.jpg",
        "sub/inner.jpg", "/etc/passwd", "C:\\Textures\\wood.jpg", "C:wood.jpg", "..", ".",
        "pipe.jpg", "planted-pipe.jpg", "folder.jpg", "planted-folder.jpg",
    };
    for (const char *name : refused)
        EXPECT_EQ(FIndex.FindTexturePath(QString::fromLatin1(name)), QStringLiteral("-1")) << name;
    // QChar() is a null character. The name has to be compared in full: cut off at the null, it
    // would be "wood.jpg" and would be found.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("wood.jpg") + QChar() + QStringLiteral("x")), QStringLiteral("-1"));
    // This file was refused above as "sub/inner.jpg", so it was the form of the name that failed,
    // not the file.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("inner.jpg")), Root() + QStringLiteral("/Textures/sub/inner.jpg"));
}

// Look-ups are remembered, misses too; any change of the folders or the index forgets them.
TEST_F(TextureIndexTest, RememberedAnswersFollowEveryChange)
{
    FIndex.ScanTextures();
    // The miss is asked for first on purpose: it puts "-1" among the remembered answers. Without
    // this call, the check after the change would pass even if stale answers were kept. The two
    // cases below follow the same pattern.
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("late.jpg")), QStringLiteral("-1"));
    FIndex.SetTexturePath(Root() + QStringLiteral("/late.jpg"), QStringLiteral("late.jpg"));
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("late.jpg")), Root() + QStringLiteral("/late.jpg"));

    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("new.gif")), QStringLiteral("-1"));
    const QString added = MakeFile(QStringLiteral("Textures/new.gif"));
    FIndex.ScanTextures();
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("new.gif")), added);

    QTemporaryDir extra;
    QFile f(extra.path() + QStringLiteral("/extra.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("extra.bmp")), QStringLiteral("-1"));
    FIndex.SetExtraFolders({extra.path()});
    FIndex.ScanTextures();
    EXPECT_EQ(FIndex.FindTexturePath(QStringLiteral("extra.bmp")), extra.path() + QStringLiteral("/extra.bmp"));
}

} // namespace test_textures
