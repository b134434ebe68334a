// The prepared texts library: "bazetext.dat" against bytes written from its tables, folder and
// text rules, new folder names, and a damaged file kept on disk.
#include "DimFixture.h"

#include "dimensions/ProvText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_provtext {

// The stored length counts the closing zero as well, so the four letters of Base give the length 5
// and a field of 4 + 5 = 9 bytes. The offsets and sizes expected below rest on that.
QByteArray ProvField(const QByteArray &cp1251) { return Le<uint32_t>(uint32_t(cp1251.size()) + 1) + cp1251 + "\0"_qba; }
const QByteArray Base = Hex("C1E0E7E0"); // "База"

// The file is closed when f goes out of scope, so the bytes are on disk before the caller loads
// them. A failed open ends this helper alone, not the test that called it.
void WriteProvFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array instead of failing the test.
QByteArray ReadProvFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DimProvText, TheLibraryFileMatchesItsTablesReadsBackAndRefusesEveryCut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bazetext.dat");
    // A new library: 17, then the root's name and two zero counts.
    TProvTextLibrary empty;
    // The leading 17 leaves out its own four bytes: 9 for the name and 4 for each of the two
    // counts. With the size word the image has the 21 bytes checked next.
    EXPECT_EQ(empty.FileImage().toHex(), (Le<uint32_t>(17) + ProvField(Base) + Le<uint32_t>(0) + Le<uint32_t>(0)).toHex());
    EXPECT_EQ(empty.FileImage().size(), 21);
    // A folder "Doors" with one text and its explanation, holding an empty folder "Sub".
    const QByteArray sub = ProvField("Sub") + Le<uint32_t>(0) + Le<uint32_t>(0);
    // A folder is its name, the number of texts, each text followed by its explanation, then the
    // number of subfolders and those folders whole. The nesting is plain concatenation, without a
    // size for each folder.
    const QByteArray doors = ProvField("Doors") + Le<uint32_t>(1) + ProvField("H=") + ProvField("height") + Le<uint32_t>(1) + sub;
    const QByteArray root = ProvField(Base) + Le<uint32_t>(0) + Le<uint32_t>(1) + doors;
    const QByteArray image = Le<uint32_t>(uint32_t(root.size())) + root;
    WriteProvFile(file, image);
    TProvTextLibrary library;
    ASSERT_TRUE(library.Load(file));
    EXPECT_EQ(library.Root.Name, QStringLiteral("База"));
    ASSERT_EQ(library.Root.Folders.size(), 1u);
    const TFolderText &d = library.Root.Folders[0];
    EXPECT_EQ(d.Name, QStringLiteral("Doors"));
    ASSERT_EQ(d.Texts.size(), 1u);
    EXPECT_EQ(d.Texts[0].Text, QStringLiteral("H="));
    EXPECT_EQ(d.Texts[0].Explanation, QStringLiteral("height"));
    ASSERT_EQ(d.Folders.size(), 1u);
    EXPECT_EQ(d.Folders[0].Name, QStringLiteral("Sub"));
    EXPECT_EQ(library.FileImage().toHex(), image.toHex());
    // Every cut, a size that disagrees, a count beyond the file: an empty library, named damaged.
    std::vector<QByteArray> damaged;
    // The cuts start at n = 0, so a file that exists but is empty counts as damaged, unlike a
    // missing one.
    for (int n = 0; n < image.size(); ++n) damaged.push_back(image.left(n));
    // The size word promises one byte more than follows it.
    damaged.push_back(Le<uint32_t>(uint32_t(root.size()) + 1) + root);
    QByteArray huge = image;
    // Offset 17 lies behind the size word (4), the root's name (9) and the count of texts (4), so
    // it is the root's count of folders that becomes huge. The size word still agrees with the
    // file, which leaves the count as the one thing to refuse.
    huge.replace(4 + 9 + 4, 4, Le<uint32_t>(0x7FFFFFFF));
    damaged.push_back(huge);
    for (const QByteArray &bytes : damaged) {
        WriteProvFile(file, bytes);
        TProvTextLibrary l;
        QString message;
        EXPECT_FALSE(l.Load(file, &message)) << bytes.size();
        EXPECT_TRUE(l.Damaged);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(l.Root.Folders.empty());
        // Not saved over while unchanged; saved once changed.
        EXPECT_FALSE(l.Save(file));
        // The refused save must leave the damaged bytes as they were, so that the user's file can
        // still be rescued.
        EXPECT_EQ(ReadProvFile(file), bytes);
    }
    // The file still holds the last damaged image of the loop. Loading it fails, but the new
    // folder counts as a change, and from then on the save may replace the file.
    TProvTextLibrary changed;
    changed.Load(file);
    changed.NewFolder();
    EXPECT_TRUE(changed.Save(file));
    TProvTextLibrary again;
    EXPECT_TRUE(again.Load(file));
    EXPECT_EQ(again.Root.Folders.size(), 1u);
    // A missing file: empty, not damaged.
    TProvTextLibrary missing;
    EXPECT_FALSE(missing.Load(dir.filePath("none.dat")));
    EXPECT_FALSE(missing.Damaged);
    // Folders nested beyond any library are refused without running out of stack.
    QByteArray deep = ProvField("x") + Le<uint32_t>(0) + Le<uint32_t>(0);
    // Each pass wraps what is there into one more folder "x", ending with 101 folders inside one
    // another. All counts and the size word are true, so the depth itself is what gets refused.
    for (int i = 0; i < 100; ++i) deep = ProvField("x") + Le<uint32_t>(0) + Le<uint32_t>(1) + deep;
    WriteProvFile(file, Le<uint32_t>(uint32_t(deep.size())) + deep);
    TProvTextLibrary deepLibrary;
    EXPECT_FALSE(deepLibrary.Load(file));
    EXPECT_TRUE(deepLibrary.Damaged);
}

TEST(DimProvText, FolderAndTextRulesAndTenNewFolders)
{
    TProvTextLibrary library;
    QStringList added;
    // The first name carries no number and the next nine carry 1 to 9. The eleventh call finds no
    // free name, returns an empty string and adds nothing, so ten folders remain.
    for (int i = 0; i < 11; ++i) added << library.NewFolder();
    EXPECT_EQ(added[0], QStringLiteral("Новая папка"));
    EXPECT_EQ(added[1], QStringLiteral("Новая папка 1"));
    EXPECT_EQ(added[9], QStringLiteral("Новая папка 9"));
    EXPECT_TRUE(added[10].isEmpty());
    EXPECT_EQ(library.Root.Folders.size(), 10u);
    TFolderText &f = library.Root.Folders[0];
    EXPECT_TRUE(f.AddText(QStringLiteral("A")));
    EXPECT_FALSE(f.AddText(QStringLiteral("A")));
    EXPECT_TRUE(f.AddText(QStringLiteral("B")));
    // A rename is refused when the new name is already taken, and on the next line when the old
    // one does not exist.
    EXPECT_FALSE(f.RenameText(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_FALSE(f.RenameText(QStringLiteral("C"), QStringLiteral("D")));
    EXPECT_TRUE(f.RenameText(QStringLiteral("A"), QStringLiteral("0")));
    EXPECT_TRUE(f.SetExplanation(QStringLiteral("0"), QStringLiteral("zero")));
    // After the rename "A" is no longer a key, so an explanation can be set under "0" alone.
    EXPECT_FALSE(f.SetExplanation(QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_EQ(f.FindText(QStringLiteral("0")), 0);
    EXPECT_TRUE(f.RemoveText(QStringLiteral("B")));
    EXPECT_FALSE(f.RemoveText(QStringLiteral("B")));
    EXPECT_TRUE(library.Root.RemoveFolder(QStringLiteral("Новая папка 3")));
    EXPECT_FALSE(library.Root.RemoveFolder(QStringLiteral("Новая папка 3")));
    // Folder 4 stood at index 4, behind the unnumbered one and 1 to 3. Removing folder 3 moves it
    // up to index 3.
    EXPECT_EQ(library.Root.FindFolder(QStringLiteral("Новая папка 4")), 3);
}

}
