// The saved price lines (PRIINFO payload), the conventional unit in settings.ini and the
// accompanying items' units in the catalogue.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DataSet.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Serialization/MemoryCursor.h"
#include "pricing/PriceInfo.h"
#include "pricing/PriceUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_files_test {

QByteArray Saved(const TPriceInfoLines &lines)
{
    // The buffer gets exactly the size PriceInfoSize reports, so the AtEnd check ties that size to
    // what SavePriceInfo writes: a size too large would leave the cursor short of the end.
    QByteArray bytes(static_cast<qsizetype>(lines.PriceInfoSize()), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    lines.SavePriceInfo(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    return bytes;
}

// Two lines by hand: "Петля" (cp1251 CF E5 F2 EB FF), count 2, unit "шт" (F8 F2), cost 1.5;
// then an empty line: count 4, cost 0.
const QByteArray TwoLines = QByteArray::fromHex(
    "02000000"
    "05000000" "cfe5f2ebff" "02000000" "02000000" "f8f2" "000000000000f83f"
    "00000000" "04000000" "00000000" "0000000000000000");

}
using namespace pricing_files_test;

TEST(PricingFiles, PriceLinesMatchTheHandMadePayload)
{
    TPriceInfoLines lines;
    lines.Lines.push_back({QStringLiteral("A-1"), QStringLiteral("Петля"), 2, QStringLiteral("шт"), 1.5});
    lines.Lines.push_back({QString(), QString(), 4, QString(), 0});
    // 4 bytes hold the number of lines. The first line takes 27: name length 4, name 5, count 4,
    // unit length 4, unit 2, cost 8. The empty line still has both lengths, the count and the
    // cost: 4 + 4 + 4 + 8 = 20.
    EXPECT_EQ(lines.PriceInfoSize(), 4u + 27 + 20);
    EXPECT_EQ(Saved(lines), TwoLines);

    TPriceInfoLines read;
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(TwoLines);
    read.LoadPriceInfo(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_EQ(read.Lines.size(), 2u);
    EXPECT_EQ(read.Lines[0].Article, QString());  // the article is not stored
    EXPECT_EQ(read.Lines[0].Name, QStringLiteral("Петля"));
    EXPECT_EQ(read.Lines[0].Unit, QStringLiteral("шт"));
    EXPECT_EQ(read.Lines[0].Count, 2);
    EXPECT_DOUBLE_EQ(read.Lines[0].Cost, 1.5);
    EXPECT_TRUE(read.Lines[1].Name.isEmpty());
    // Without lines the payload is still the 4-byte number of lines, zero.
    EXPECT_EQ(Saved(TPriceInfoLines{}), QByteArray::fromHex("00000000"));
}

// Loading is all or nothing: one old line is in place beforehand and has to survive each failed
// load. Cuts of 31 bytes or more contain the whole first line (4 + 27), so they would expose a
// loader that replaced the old lines while still reading.
TEST(PricingFiles, DamagedPriceLinesAreRefusedAndTheOldOnesStay)
{
    TPriceInfoLines lines;
    lines.Lines.push_back({QString(), QStringLiteral("старая"), 1, QString(), 2});
    // Every cut of the payload, and counts and lengths that point past it.
    std::vector<QByteArray> damaged;
    for (int n = 0; n < TwoLines.size(); ++n) damaged.push_back(TwoLines.left(n));
    QByteArray hugeCount = TwoLines;
    // Numbers are little-endian, so byte 3 is the top byte of the number of lines: 2 becomes
    // 0x7f000002 here, and ff in the same place makes it negative as a signed 32-bit value.
    hugeCount[3] = 0x7f;
    QByteArray negativeCount = TwoLines;
    negativeCount[3] = char(0xff);
    QByteArray hugeName = TwoLines;
    // The first name's length takes bytes 4 to 7, so 5 becomes 0x7f000005.
    hugeName[7] = 0x7f;
    QByteArray negativeUnit = TwoLines;
    // Past the number of lines, the name length, the name and the count, the unit length starts at
    // byte 17; its top byte is 20, where 0x80 sets the sign bit.
    negativeUnit[4 + 4 + 5 + 4 + 3] = char(0x80);
    damaged.insert(damaged.end(), {hugeCount, negativeCount, hugeName, negativeUnit});
    for (const QByteArray &bytes : damaged) {
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(bytes);
        EXPECT_THROW(lines.LoadPriceInfo(cursor), NkDamagedData) << bytes.toHex().constData();
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Name, QStringLiteral("старая"));
    }
}

TEST(PricingFiles, ConventionalUnitFromSettings)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("settings.ini")));
    TPriceUnit unit;
    // The temporary folder has no settings.ini yet, so these are the defaults.
    unit.Load(ini);
    EXPECT_EQ(unit.Rate, 1.0f);
    EXPECT_EQ(unit.Currency, QStringLiteral("руб."));

    QString error;
    EXPECT_TRUE(unit.Store(ini, QStringLiteral("1.5"), QStringLiteral("EUR"), &error));
    EXPECT_EQ(unit.Rate, 1.5f);
    TPriceUnit again;
    // A second TIniFile on the same path shows that Store reached the file and did not only change
    // the object.
    again.Load(TIniFile(ini.FileName()));
    EXPECT_EQ(again.Rate, 1.5f);
    EXPECT_EQ(again.Currency, QStringLiteral("EUR"));
    EXPECT_TRUE(unit.Store(ini, QStringLiteral("1,1"), QStringLiteral("EUR"), &error));
    // Both a point and a comma are accepted on input, but the text comes out with a comma. The
    // rate is a float, so 1.1 shows its nearest float value to 15 significant digits.
    EXPECT_EQ(unit.RateText(), QStringLiteral("1,10000002384186"));

    // Refused: the rate, the name and the file stay as they were.
    QFile file(ini.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Two separators, no number, empty text, then numbers that parse but are not above 0.
    for (const char *bad : {"1.000.5", "abc", "", "0", "-2"}) {
        EXPECT_FALSE(unit.Store(ini, QString::fromLatin1(bad), QStringLiteral("USD"), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(unit.Rate, 1.1f);
        EXPECT_EQ(unit.Currency, QStringLiteral("EUR"));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // A stored rate not above 0 or no number reads as 1.
    ini.WriteString(QStringLiteral("Reports"), QStringLiteral("UE"), QStringLiteral("0"));
    // The rate was 1.1 before this, so 1 has to come from Load itself.
    unit.Load(ini);
    EXPECT_EQ(unit.Rate, 1.0f);
    ini.WriteString(QStringLiteral("Reports"), QStringLiteral("UE"), QStringLiteral("x"));
    unit.Load(ini);
    EXPECT_EQ(unit.Rate, 1.0f);
}

TEST(PricingFiles, AccompanyingItemsOfOlderCataloguesTakeTheUnitsShortName)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Materials"));
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(folder);
    {
        // An older catalogue: the unit column holds the unit's key.
        Catalogue::TDbConnection units(folder + QStringLiteral("/Unit.sqlite"));
        units.Exec(QStringLiteral("CREATE TABLE Units (\"Index\" INTEGER PRIMARY KEY, ParentIndex INTEGER, Name TEXT, "
                                  "ShortName TEXT, NumNulls INTEGER, CalcType INTEGER)"));
        units.Exec(QStringLiteral("INSERT INTO Units VALUES (3, 0, 'Штука', 'шт', 0, 4)"));
        Catalogue::TDbConnection atts(folder + QStringLiteral("/Atts.sqlite"));
        atts.Exec(QStringLiteral("CREATE TABLE Atts (\"Index\" INTEGER PRIMARY KEY, ParentIndex INTEGER, Name TEXT, "
                                 "Cost REAL, Unit INTEGER)"));
        atts.Exec(QStringLiteral("INSERT INTO Atts VALUES (1, 0, 'Шкант', 0.02, 3)"));
        // SQLite keeps text that is no number as text even in an INTEGER column, so one table can
        // mix unit keys and short names.
        atts.Exec(QStringLiteral("INSERT INTO Atts VALUES (2, 0, 'Лента', 0.5, 'м')"));
        atts.Exec(QStringLiteral("INSERT INTO Atts VALUES (3, 0, 'Странный', 0.5, 77)"));
    }
    // The second pass opens the same files again: a unit already given as a short name must come
    // through unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        Catalogue::TCatalogueDatabases db(folder);
        db.Open();
        ASSERT_EQ(db.TableAtts->Count(), 3u);
        // Key 3 is looked up in Units and gives that row's ShortName.
        EXPECT_EQ(db.TableAtts->At(0)->Unit.toStdString(), "шт") << pass;
        EXPECT_EQ(db.TableAtts->At(1)->Unit.toStdString(), "м") << pass;
        EXPECT_EQ(db.TableAtts->At(2)->Unit.toStdString(), "77") << pass;  // no such unit: kept
    }
}
