// The fittings catalogue's tables: repairs of older files, look-ups and change-only setters.
#include "CatalogueFixture.h"

#include "catalogue/Tables.h"

#include <QImage>
#include <QSqlQuery>

using namespace Catalogue;

namespace {

// Tests build their tables on the connection in Db and keep them as locals, so those tables are
// gone before TearDown closes the connection.
class FittingTablesTest : public TCatalogueTest {
protected:
    void SetUp() override { Db = std::make_unique<TDbConnection>(File(QStringLiteral("Furnitures.sqlite"))); }
    void TearDown() override { Db.reset(); }
    // A fittings table as older files held it: no "FormatVersion", the given type of "Cost".
    void OldFittings(const QString &costType, const std::vector<std::pair<int, QVariant>> &rows)
    {
        // The column type goes in as text because SQL takes bound parameters for values, not for
        // parts of a table definition.
        Db->Exec(QStringLiteral("CREATE TABLE \"Furnitures\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"ParentIndex\" INTEGER, "
                                "\"Name\" TEXT, \"Type\" INTEGER, \"Cost\" %1)")
                     .arg(costType));
        // The keys are given explicitly, so AUTOINCREMENT picks none of them and a test can rely
        // on them: key 7 becomes the row named "f7". An empty QVariant is stored as NULL.
        for (const auto &[key, cost] : rows)
            Db->Exec(QStringLiteral("INSERT INTO \"Furnitures\" (\"Index\", \"ParentIndex\", \"Name\", \"Type\", \"Cost\") "
                                    "VALUES (?, 0, ?, 0, ?)"),
                     {key, QStringLiteral("f%1").arg(key), cost});
    }
    QString ColumnType(const QString &table, const QString &column)
    {
        // table_info answers with one row per column, the name in field 1 and the declared type in
        // field 2. Upper case makes the comparison independent of how the type was spelled; an
        // unknown column yields a null string.
        QSqlQuery q = Db->Exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (q.next())
            if (q.value(1).toString() == column) return q.value(2).toString().toUpper();
        return QString();
    }
    // Key -> value of one column, read behind the tables' back.
    std::map<int, QVariant> Values(const QString &column)
    {
        // The map is ordered by key, so the order in which SQLite returns the rows does not
        // matter, and the primary key rules out duplicates.
        std::map<int, QVariant> out;
        QSqlQuery q = Db->Exec(QStringLiteral("SELECT \"Index\", \"%1\" FROM \"Furnitures\"").arg(column));
        while (q.next()) out[q.value(0).toInt()] = q.value(1);
        return out;
    }
    // Held by pointer so that a test can close the file and open it again halfway through.
    std::unique_ptr<TDbConnection> Db;
};

TEST_F(FittingTablesTest, OlderFileGainsFormatVersionFiveAndAFloatCostKeepingEveryPrice)
{
    // Keys out of insertion order: prices go back by key, not by position.
    OldFittings(QStringLiteral("INTEGER"), {{7, 120}, {3, 45}, {9, QVariant()}, {5, 7.5}});
    { TDBTableFurniture table(*Db, QStringLiteral("Furnitures")); }
    // The table object above was constructed and destroyed without any other call, so the repair
    // has to be the constructor's work.
    EXPECT_EQ(ColumnType(QStringLiteral("Furnitures"), QStringLiteral("Cost")), QStringLiteral("FLOAT"));
    const auto costs = Values(QStringLiteral("Cost"));
    // Stops here if a row was lost, before the at() calls below would throw for a missing key.
    ASSERT_EQ(costs.size(), 4u);
    EXPECT_EQ(costs.at(7).toDouble(), 120.0);
    EXPECT_EQ(costs.at(3).toDouble(), 45.0);
    EXPECT_TRUE(costs.at(9).isNull());
    EXPECT_EQ(costs.at(5).toDouble(), 7.5); // an integer column may hold a fraction: it stays
    for (const auto &[key, version] : Values(QStringLiteral("FormatVersion"))) EXPECT_EQ(version.toInt(), 5) << key;

    // A second construction changes nothing, whatever the versions have become since.
    Db->Exec(QStringLiteral("UPDATE \"Furnitures\" SET \"FormatVersion\" = 6 WHERE \"Index\" = 3"));
    // Row 3 now differs from what the first repair left, 6 instead of 5 and 46.25 instead of 45.
    // If the version fill ran again, the 6 would fall back to 5.
    Db->Exec(QStringLiteral("UPDATE \"Furnitures\" SET \"Cost\" = 46.25 WHERE \"Index\" = 3"));
    TDBTableFurniture again(*Db, QStringLiteral("Furnitures"));
    // The rows come into memory here, so FindByKey below shows what a user of the table sees,
    // while Values reads the file.
    again.Load();
    EXPECT_EQ(Values(QStringLiteral("FormatVersion")).at(3).toInt(), 6);
    EXPECT_EQ(Values(QStringLiteral("FormatVersion")).at(7).toInt(), 5);
    ASSERT_NE(again.FindByKey(3), nullptr);
    EXPECT_EQ(again.FindByKey(3)->Cost, 46.25);
    EXPECT_EQ(again.FindByKey(3)->FormatVersion, 6);
}

TEST_F(FittingTablesTest, CostIsLeftAloneInAnEmptyTableAndWhenAlreadyFloating)
{
    // With no rows there is no price to carry over, and the declared type stays INTEGER.
    OldFittings(QStringLiteral("INTEGER"), {});
    { TDBTableFurniture table(*Db, QStringLiteral("Furnitures")); }
    EXPECT_EQ(ColumnType(QStringLiteral("Furnitures"), QStringLiteral("Cost")), QStringLiteral("INTEGER"));

    // The connection goes first, since some platforms refuse to delete a file that is still open.
    Db.reset();
    QFile::remove(File(QStringLiteral("Furnitures.sqlite")));
    Db = std::make_unique<TDbConnection>(File(QStringLiteral("Furnitures.sqlite")));
    // DOUBLE is a floating type under another name, so the column is not rebuilt just to be called
    // FLOAT.
    OldFittings(QStringLiteral("DOUBLE"), {{1, 2.5}});
    { TDBTableFurniture table(*Db, QStringLiteral("Furnitures")); }
    EXPECT_EQ(ColumnType(QStringLiteral("Furnitures"), QStringLiteral("Cost")), QStringLiteral("DOUBLE"));
    EXPECT_EQ(Values(QStringLiteral("Cost")).at(1).toDouble(), 2.5);
}

TEST_F(FittingTablesTest, AnInterruptedCostRepairLeavesThePricesWhereTheyWere)
{
    OldFittings(QStringLiteral("INTEGER"), {{1, 300}, {2, 40}});
    // The callback is run inside the repair, and throwing from it stands for a program cut off
    // midway. The exception has to reach the caller.
    EXPECT_THROW(TDBTableFurniture::RepairSchema(*Db, QStringLiteral("Furnitures"), [] { throw NkError(QStringLiteral("cut")); }),
                 NkError);
    // No transaction may stay open after the failure. SQLite rolls back table definitions together
    // with data, which is why the old type and both prices are expected again.
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(ColumnType(QStringLiteral("Furnitures"), QStringLiteral("Cost")), QStringLiteral("INTEGER"));
    const auto costs = Values(QStringLiteral("Cost"));
    EXPECT_EQ(costs.at(1).toInt(), 300);
    EXPECT_EQ(costs.at(2).toInt(), 40);
    // The next start finishes the repair.
    TDBTableFurniture table(*Db, QStringLiteral("Furnitures"));
    EXPECT_EQ(ColumnType(QStringLiteral("Furnitures"), QStringLiteral("Cost")), QStringLiteral("FLOAT"));
    EXPECT_EQ(Values(QStringLiteral("Cost")).at(1).toDouble(), 300.0);
}

TEST_F(FittingTablesTest, LoadLeavesModelsInTheFileUntilARowLocatesItsRecord)
{
    {
        // The inner block destroys this table, so the second one below can have the model only
        // from the file.
        TDBTableFurniture table(*Db, QStringLiteral("Furnitures"));
        TDBRowFurniture *row = table.NewRow(nullptr);
        row->SetName(QStringLiteral("Петля"));
        row->Post();
        // Find places FTable on this row's record. It has to come after Post, which writes the
        // record, and before Edit, which changes whichever record is current.
        ASSERT_TRUE(row->Find());
        row->FTable->Edit();
        // The model is written through the data set and not through a member of the row.
        row->FTable->SetFieldByName(QStringLiteral("Model"), QByteArray("model bytes"));
        row->FTable->Post();
    }
    TDBTableFurniture table(*Db, QStringLiteral("Furnitures"));
    table.Load();
    ASSERT_EQ(table.Count(), 1u);
    TDBRowFurniture *row = table.At(0);
    // After a load the same step is needed again: the field is read from FTable once Find has
    // located the record.
    ASSERT_TRUE(row->Find());
    EXPECT_EQ(row->FTable->FieldByName(QStringLiteral("Model")).toByteArray(), QByteArray("model bytes"));
}

TEST_F(FittingTablesTest, SelectByTypeKeepsTableOrderAndFiltersTheClassUnlessNegative)
{
    TDBTableFurniture table(*Db, QStringLiteral("Furnitures"));
    struct TCase { int Type, TypeFurn; };
    // Rows 0 and 3 are the two with the pair (0, 3). Row 2 shares their type but has class 2, and
    // rows 1 and 4 have type 1 with different classes.
    const TCase rows[] = {{0, 3}, {1, 0}, {0, 2}, {0, 3}, {1, 2}};
    for (const TCase &c : rows) {
        TDBRowFurniture *r = table.NewRow(nullptr);
        r->Type = c.Type;
        r->TypeFurn = c.TypeFurn;
    }
    std::vector<TDBRowFurniture *> runners{nullptr}; // the vector is appended to, not cleared
    table.SelectByType(runners, 0, 3);
    EXPECT_EQ(runners, (std::vector<TDBRowFurniture *>{nullptr, table.At(0), table.At(3)}));
    std::vector<TDBRowFurniture *> handles;
    // A class of -1 switches that filter off, so row 1 with class 0 and row 4 with class 2 both
    // come back.
    table.SelectByType(handles, 1, -1);
    EXPECT_EQ(handles, (std::vector<TDBRowFurniture *>{table.At(1), table.At(4)}));
}

TEST_F(FittingTablesTest, PanelKindRepairMendsOnlyTheTwoOldMasks)
{
    struct TCase { int Index, Before, After; };
    // The repair depends on key and mask together: 3 becomes 7 for key 18 but stays 3 for keys 1
    // and 5, and 67 becomes 99 for key 1 but stays 67 for key 18.
    const TCase cases[] = {{18, 3, 7}, {1, 67, 99}, {18, 67, 67}, {1, 3, 3}, {5, 3, 3}, {4, 0, 0}};
    for (const TCase &c : cases) {
        // Keys 1 and 18 occur twice in the cases, so each case gets a table of its own, such as
        // "Kinds18_3".
        const QString name = QStringLiteral("Kinds%1_%2").arg(c.Index).arg(c.Before);
        Db->Exec(QStringLiteral("CREATE TABLE \"%1\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"ParentIndex\" INTEGER, "
                                "\"Name\" TEXT, \"TypeJoint\" INTEGER)").arg(name));
        Db->Exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, 0, 'k', ?)").arg(name), {c.Index, c.Before});
        for (int round = 0; round < 2; ++round) { // twice: the repair is idempotent
            TDBTableTypePanel table(*Db, name);
            table.Load();
            ASSERT_EQ(table.Count(), 1u);
            EXPECT_EQ(table.At(0)->TypeJoint, c.After) << c.Index << " " << c.Before;
            // A stored 0 is read as 3 by the getter, while the field itself keeps the 0.
            EXPECT_EQ(table.At(0)->GetTypeJoint(), c.After == 0 ? 3 : c.After);
        }
    }
}

TEST_F(FittingTablesTest, FindByNameInTextTakesTheLongestNameAndTheFirstOfEqualLength)
{
    TDBTableTypePanel table(*Db, QStringLiteral("PanelTypes"));
    // Row numbers below follow this order. The empty name in row 1 is a trap: every text contains
    // an empty string, yet it must not be found.
    for (const char *name : {"Фасад", "", "Фасад ящика", "Дно", "Дверь", "Полка"}) table.NewRow(nullptr)->SetName(QString::fromUtf8(name));
    struct TCase { const char *Text; int Row; };
    const TCase cases[] = {
        {"ФАСАД ЯЩИКА левый", 2},    // the two-word name, in another case
        {"левый фасад", 0},
        {"дверь и полка", 4},        // equal lengths: the first in the table
        {"полка и дверь", 4},
        {"дно", 3},
        {"стенка", -1},
        {"", -1},
    };
    for (const TCase &c : cases) {
        TDBRowTypePanel *found = table.FindByNameInText(QString::fromUtf8(c.Text));
        // Row -1 means no match. "Дверь" and "Полка" both have five letters, so row 4 wins over
        // row 5 whichever comes first in the text.
        EXPECT_EQ(found, c.Row < 0 ? nullptr : table.At(c.Row)) << c.Text;
    }
}

TEST_F(FittingTablesTest, HoleSettersMarkTheRowOnlyWhenTheValueChanges)
{
    TATableBase<TDBRowHoleFurniture> holes(*Db, QStringLiteral("HolesFurniture"));
    TDBRowHoleFurniture *hole = holes.NewRow(nullptr);
    hole->SetDiameter(0.035);
    hole->SetIsBase(true);
    hole->Post();
    // Post, Save and Load together give a row whose values come from the file and whose modified
    // flag is down, the starting point for the checks below.
    holes.Save();
    holes.Load();
    // The row is fetched again so that the test does not depend on the old pointer surviving Load.
    hole = holes.At(0);
    ASSERT_FALSE(hole->IsModified);
    using TSetter = void (*)(TDBRowHoleFurniture &, double);
    // Lambdas without captures convert to plain function pointers, which lets setters with
    // different parameter types share one list; the flag travels as 1.0. PointX and VectorZ were
    // not set before, so 0.0 is their present value.
    const std::pair<TSetter, double> same[] = {
        {[](TDBRowHoleFurniture &h, double v) { h.SetDiameter(v); }, 0.035},
        {[](TDBRowHoleFurniture &h, double v) { h.SetPointX(v); }, 0.0},
        {[](TDBRowHoleFurniture &h, double v) { h.SetVectorZ(v); }, 0.0},
        {[](TDBRowHoleFurniture &h, double v) { h.SetIsBase(v != 0); }, 1.0},
    };
    for (const auto &[set, value] : same) set(*hole, value);
    EXPECT_FALSE(hole->IsModified);
    EXPECT_EQ(holes.ChangeCount(), 0);
    // The length was not set earlier, so 0.012 is a real change and raises the flag.
    hole->SetLength(0.012);
    EXPECT_TRUE(hole->IsModified);
    EXPECT_EQ(hole->Length, 0.012);
}

TEST_F(FittingTablesTest, PatternSelectMatchesBothKindsAndNegativeArgumentsMatchAll)
{
    TDBTablePatternFurniture table(*Db, QStringLiteral("Patterns"));
    // The value -1 also occurs in stored rows, to tell it apart from -1 as an argument.
    const std::pair<int, int> kinds[] = {{6, 2}, {6, -1}, {2, 6}, {6, 2}, {-1, -1}};
    for (const auto &[edge, facial] : kinds) {
        TDBRowPatternFurniture *r = table.NewRow(nullptr);
        r->PanelEdge = edge;
        r->PanelFacial = facial;
    }
    std::vector<TDBRowPatternFurniture *> all, hinges, anyEdge;
    table.Select(all, -1, -1);
    EXPECT_EQ(all.size(), 5u);
    // Row 1 holds (6, -1) and is left out: a -1 in a row is an ordinary value and matches no other
    // kind.
    table.Select(hinges, 6, 2);
    EXPECT_EQ(hinges, (std::vector<TDBRowPatternFurniture *>{table.At(0), table.At(3)}));
    // Only row 2 has 6 as its facial kind. The edge value 6 in rows 0, 1 and 3 does not count.
    table.Select(anyEdge, -1, 6);
    EXPECT_EQ(anyEdge, (std::vector<TDBRowPatternFurniture *>{table.At(2)}));
}

TEST_F(FittingTablesTest, AFittingFolderShowsItsOwnPictureAndOtherRowsThePlaceholder)
{
    TDBTableFolderFurniture folders(*Db, QStringLiteral("FoldersFurniture"));
    QImage folderPicture, placeholder;
    // The result tells the two cases apart: 1 for a picture of the row's own, 0 for the
    // placeholder, which is still delivered in the image.
    EXPECT_EQ(folders.NewRow(nullptr)->GetPreview(folderPicture), 1);
    EXPECT_FALSE(folderPicture.isNull());
    ASSERT_TRUE(LoadUnknownBitmap(placeholder));
    // QImage compares contents, so this shows two different pictures and not just two objects.
    EXPECT_NE(folderPicture, placeholder);
    TATableBase<TDBRowHoleFurniture> holes(*Db, QStringLiteral("HolesFurniture"));
    QImage other;
    EXPECT_EQ(holes.NewRow(nullptr)->GetPreview(other), 0);
    EXPECT_EQ(other, placeholder);
}

}
