// The coverings of new walls, floors and ceilings: their names in settings.ini and the decors
// of the catalogue made defaults.
#include "catalogue/CatalogueDatabases.h"
#include "framework/IniFile.h"
#include "mainwindow/DefaultMaterials.h"
#include "walls/WallMaterial.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Catalogue;

namespace test_default_materials {
// Replaces the whole file. It is opened without the Text flag, so the \r\n and the cp1251 bytes
// reach the disk as given. Returns an empty array when the file cannot be opened.
QByteArray WriteIni(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text);
    f.close();
    return text;
}

// An empty result stands both for an empty file and for one that cannot be opened.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the program-wide defaults of the tests around it.
struct DefaultMaterials : ::testing::Test {
    // The accessors return references to shared objects, so the tests change them for the whole
    // program. TearDown also runs after a failed ASSERT, so the copies are put back then too.
    void SetUp() override { kept = {DefaultWallMaterial(), DefaultFloorMaterial(), DefaultCeilMaterial()}; }
    void TearDown() override
    {
        DefaultWallMaterial() = kept[0];
        DefaultFloorMaterial() = kept[1];
        DefaultCeilMaterial() = kept[2];
    }
    // In the order wall, floor, ceiling, which TearDown relies on.
    std::array<WallMaterial, 3> kept;
    // GoogleTest makes a new fixture for each test, so each one starts with an empty folder,
    // removed along with the fixture.
    QTemporaryDir dir;
    QString Ini() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

// What counts is whether the ceiling's key is present, not whether it has a value: without
// CeilTexture the floor's "Parquet" is taken, while "CeilTexture=" gives an empty name. The wall
// has no such fallback and stays empty.
TEST_F(DefaultMaterials, TheCeilingTakesTheFloorsNameWhenItHasNone)
{
    const struct {
        QByteArray text;
        QString wall, floor, ceil;
    } cases[] = {
        {"[NewProject]\r\nWallTexture=Plaster\r\nFloorTexture=Parquet\r\nCeilTexture=Ceiling\r\n",
         "Plaster", "Parquet", "Ceiling"},
        {"[NewProject]\r\nFloorTexture=Parquet\r\n", "", "Parquet", "Parquet"},
        {"[NewProject]\r\nFloorTexture=Parquet\r\nCeilTexture=\r\n", "", "Parquet", ""},  // present, empty
        {"[NewProject]\r\nFloorTexture=\xcf\xe0\xf0\xea\xe5\xf2\r\n", "", "Паркет", "Паркет"},  // the file is in cp1251
        {"", "", "", ""},
    };
    // Each case overwrites the same file, so no key is left over from the case before.
    for (const auto &c : cases) {
        WriteIni(Ini(), c.text);
        const TDefaultMaterialNames n = ReadDefaultMaterialNames(Ini());
        EXPECT_EQ(n.Wall, c.wall) << c.text.toStdString();
        EXPECT_EQ(n.Floor, c.floor) << c.text.toStdString();
        EXPECT_EQ(n.Ceil, c.ceil) << c.text.toStdString();
    }
}

TEST_F(DefaultMaterials, DecorsOfTheCatalogueBecomeDefaultsAndTheirNamesAreWritten)
{
    TCatalogueDatabases set(dir.path());
    set.Open();
    TDBRowMaterial *oak = set.TableMaterials->NewRow(nullptr);
    oak->SetName(QStringLiteral("Дуб"));
    oak->TextureFile = QStringLiteral("oak.png");
    oak->Post();
    TDBRowWallMaterial *parquet = set.TableWallMaterials->NewRow(nullptr);
    parquet->SetName(QStringLiteral("Паркет"));
    // Refers to the material row above by its name. This is how the floor gets its texture: the
    // name "Паркет" finds this row, its colour "Дуб" finds the material, and that gives oak.png.
    parquet->Color = QStringLiteral("Дуб");
    // Expected below as SizeU of the floor's default.
    parquet->Width = 0.6;
    parquet->Post();

    // A recognisable starting value, which shows that a name not found leaves the wall's default
    // alone.
    DefaultWallMaterial().Name = QStringLiteral("Старая");
    // The foreign section is there to check that writing the names later keeps the rest of the
    // file.
    WriteIni(Ini(), "[Other]\r\nKey=1\r\n");
    TIniFile ini(Ini());
    // No row of the catalogue has this name.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("NewProject"), QStringLiteral("WallTexture"), QStringLiteral("Нет такой")));
    // CeilTexture is left out on purpose, so that the ceiling has to follow the floor.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("NewProject"), QStringLiteral("FloorTexture"), QStringLiteral("Паркет")));
    LoadDefaultMaterials(Ini(), &set);
    // A name the catalogue lacks leaves its default; the ceiling follows the floor's name.
    EXPECT_EQ(DefaultMaterialName(TDefaultCovering::Wall), QStringLiteral("Старая"));
    EXPECT_EQ(DefaultMaterialName(TDefaultCovering::Floor), QStringLiteral("Паркет"));
    EXPECT_EQ(DefaultMaterialName(TDefaultCovering::Ceil), QStringLiteral("Паркет"));
    EXPECT_NEAR(double(DefaultFloorMaterial().SizeU), 0.6, 1e-9);
    EXPECT_EQ(DefaultFloorElem().texture, QStringLiteral("oak.png"));
    // No row: nothing changes.
    ApplyDefaultChoice(TDefaultCovering::Wall, nullptr, &set);
    EXPECT_EQ(DefaultMaterialName(TDefaultCovering::Wall), QStringLiteral("Старая"));

    // Writes the names of the defaults in force, not those read earlier: the wall's unknown "Нет
    // такой" in the file gives way to "Старая".
    ASSERT_TRUE(WriteDefaultMaterialNames(Ini()));
    const QByteArray written = ReadAll(Ini());
    EXPECT_TRUE(written.contains("[Other]")) << written.toStdString();
    const TDefaultMaterialNames n = ReadDefaultMaterialNames(Ini());
    EXPECT_EQ(n.Wall, QStringLiteral("Старая"));
    EXPECT_EQ(n.Ceil, QStringLiteral("Паркет"));
    // A settings file that cannot be written is reported.
    EXPECT_FALSE(WriteDefaultMaterialNames(dir.filePath(QStringLiteral("missing/settings.ini"))));
}

} // namespace test_default_materials
