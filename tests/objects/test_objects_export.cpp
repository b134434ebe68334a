// Export of a catalogue branch to 3DS model folders: short names, cleaned folder names that stay
// below the chosen folder, unplaceable products skipped and reported, models read back.
#include "ObjectsFixture.h"

#include "files3ds/C3DSLoader.h"
#include "objects/ModelExport.h"

#include <QDirIterator>

using namespace Objects;

TEST_F(TObjectsTest, ShortNamesFitEightCharactersAndStayUnique)
{
    // Given holds the names already taken. Without a clash the name is transliterated, loses its
    // space and is cut to eight characters. Clashes ignore case, so KORPUS blocks Korpus, and then
    // the stem is cut to make room for the suffix: six letters plus ~1 is eight characters.
    struct TCase {
        const char *Name;
        QStringList Given;
        const char *Short;
    } cases[] = {
        {"Корпус", {}, "Korpus"},
        {"Дуб сонома", {}, "Dubsono"},
        {"Подъезд", {}, "Podezd"},
        {"Корпус", {"KORPUS"}, "Korpus~1"},
        {"Корпусной", {"Korpusno"}, "Korpus~1"},
        {"Корпусной", {"Korpusno", "Korpus~1"}, "Korpus~2"},
        {"ab", {}, "ab"},
        // A short name colliding twice keeps its first suffix.
        {"ab", {"AB", "ab~1"}, "ab~1~2"},
        {"Шкаф кухонный", {}, "SHkafkuh"},
        {"Шкаф кухонный", {"shkafkuh"}, "SHkafk~1"},
        {"Шкаф кухонный", {"shkafkuh", "SHkafk~1"}, "SHkafk~2"},
    };
    for (const TCase &c : cases) EXPECT_EQ(TransliterateShortName(QString::fromUtf8(c.Name), c.Given), c.Short) << c.Name;
}

TEST_F(TObjectsTest, FolderNamesAreCleaned)
{
    // Forbidden characters turn into underscores one for one, so the seven between x and y give
    // seven. Leading dots are dropped, and a name with nothing left, such as .. or the empty one,
    // becomes a single underscore. A leading blank stays.
    struct TCase {
        const char *Name, *Clean;
    } cases[] = {{"Стол(3)", "Стол(3)"},  {"a/b\\c", "a_b_c"},  {"..(7)", "(7)"},       {"..", "_"},
                 {"x:*?\"<>|y", "x_______y"}, {"tab\there", "tab_here"}, {" blank", " blank"}, {"", "_"}};
    for (const TCase &c : cases) EXPECT_EQ(CleanFolderName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Clean)) << c.Name;
}

TEST_F(TObjectsTest, BranchExportWritesOneModelPerProductBelowTheChosenFolder)
{
    auto *top = Folder("Кухня");
    auto *sub = Folder("../../вне", 0, top);
    auto *a = Product("Тумба", "A1", top);
    a->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), Objects::kModelFormatVersion);
    auto *b = Product("../Шкаф", "", sub);
    b->SetModelStream(BoxStream(0, 0, 0, 1, 2, 0.6f), Objects::kModelFormatVersion);
    auto *broken = Product("Битый", "B", sub);
    // The first four bytes are a proper magic and version 5, but the body breaks off after two
    // bytes. The length is passed because the literal contains zero bytes.
    broken->SetModelStream(QByteArray("\xAA\xAA\x05\x00\x00\x01", 6), Objects::kModelFormatVersion);
    Product("Пустой", "E", top); // no model at all
    QTemporaryDir out;
    const QString root = out.path() + "/export";
    const TExportReport report = ExportBranch(*db, top, root);
    EXPECT_EQ(report.Written, 2);
    // The unreadable model and the missing one are both counted as skipped, and neither may show
    // up as a failure.
    EXPECT_EQ(report.Skipped.size(), 2);
    EXPECT_TRUE(report.Failures.isEmpty()) << report.Failures.join(";").toStdString();
    QStringList files;
    // The search starts one level above root, so a file written beside the export folder would be
    // found too and fail the prefix check.
    QDirIterator it(out.path(), {"*.3ds"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(out.path()).relativeFilePath(it.next());
    files.sort();
    EXPECT_EQ(files.size(), 2) << files.join(";").toStdString();
    for (const QString &f : files) EXPECT_TRUE(f.startsWith("export/")) << f.toStdString();
    // The models read back with their parts.
    for (const QString &f : files) {
        C3DSLoader loader;
        ASSERT_EQ(loader.Load(out.path() + "/" + f), 1) << f.toStdString();
        EXPECT_EQ(loader.Result()->parts.size(), 1u);
    }
}
