// Work tables: the ".wc" file against bytes laid out by hand, the computed columns and the
// editor's check of its rows.
#include "framework/Paths.h"
#include "pricing/WorkTable.h"
#include "scripting/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

#include <gtest/gtest.h>

#include "CoreApplicationEnvironment.h"

using namespace Pricing;

NK3D_CORE_APPLICATION_FOR_TESTS;

namespace pricing_worktable_test {

// Turns a number into the four bytes the format stores, low byte first whatever the host's own
// order. The explicit length 4 keeps zero bytes, which a plain C string would end at: 2 becomes 02
// 00 00 00. The float and text helpers both build on it.
QByteArray WcInt(int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray WcFloat(float f)
{
    // The bit pattern is copied, not the value: a cast of 0.1f to an integer would give 0. The
    // copied bits are 0x3DCCCCCD, so the file holds CD CC CC 3D.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return WcInt(static_cast<int32_t>(bits));
}

// A text is its byte count followed by the bytes, with no terminator. The caller passes bytes
// already in the file's one-byte encoding, and an empty text is just four zero bytes.
QByteArray WcText(const QByteArray &cp1251)
{
    return WcInt(static_cast<int32_t>(cp1251.size())) + cp1251;
}

// Two definitions: "Name" (script, empty) and "Rate" (number 0.1, type slot bytes 1 to 3 set),
// the second's script holding a zero byte in the middle.
QByteArray WcFixture(const QByteArray &header = "CWorkCalculatedSetiings")
{
    // The header is a parameter so that tests can vary its case or spelling while the rest of the
    // bytes stay the same. With the default header the image is 80 bytes: 27 for the header, 4 for
    // the count, 20 for "Name" and 29 for "Rate".
    QByteArray b = WcText(header) + WcInt(2);
    b += WcText("Name") + QByteArray("\x01\x00\x00\x00", 4) + WcFloat(0) + WcText("");
    // The length 9 must be given, because the literal holds a zero: four bytes of script, the zero
    // and four bytes of "junk". Without it the array would end at "x=1;" and the stored count
    // would be 4.
    b += WcText("Rate") + QByteArray("\x00\xAA\xBB\xCC", 4) + WcFloat(0.1f) + WcText(QByteArray("x=1;\0junk", 9));
    return b;
}

// The three fixed columns with own columns between "Count" and "Cost".
CWorkCalculatedSetiings WcColumns(std::initializer_list<FIELDSETTINGS> own, const QString &cost)
{
    // Row numbers follow from this order: "Name" is 0, "Count" is 1, own columns start at 2 and
    // "Cost" comes last, so with one own column it is row 3. The expected rows and field indexes
    // in the tests below rely on it.
    CWorkCalculatedSetiings s;
    s.Fields.push_back({QStringLiteral("Name"), FIELDSETTINGS::Script, 0, QString()});
    s.Fields.push_back({QStringLiteral("Count"), FIELDSETTINGS::Number, 0, QString()});
    for (const FIELDSETTINGS &f : own) s.Fields.push_back(f);
    s.Fields.push_back({QStringLiteral("Cost"), FIELDSETTINGS::Script, 0, cost});
    return s;
}

}
using namespace pricing_worktable_test;

TEST(PricingWorkTableFile, ReadsTheHandBuiltLayoutInAnyCaseOfItsHeader)
{
    for (const QByteArray &header : {QByteArray("CWorkCalculatedSetiings"), QByteArray("CWORKCALCULATEDSETIINGS")}) {
        CWorkCalculatedSetiings s;
        ASSERT_TRUE(s.Read(WcFixture(header))) << header.constData();
        ASSERT_EQ(s.Fields.size(), 2u);
        EXPECT_EQ(s.Fields[0].Name, QStringLiteral("Name"));
        EXPECT_EQ(s.Fields[0].Type, FIELDSETTINGS::Script);
        EXPECT_EQ(s.Fields[1].Name, QStringLiteral("Rate"));
        EXPECT_EQ(s.Fields[1].Type, FIELDSETTINGS::Number);  // bytes 1 to 3 of the slot count for nothing
        EXPECT_EQ(s.Fields[1].Value, 0.1f);
        EXPECT_EQ(s.Fields[1].ScriptText, QStringLiteral("x=1;"));  // ends at the zero byte
    }
    // The writer lays out the same bytes (the slot's spare bytes as zeros, no text after a zero).
    CWorkCalculatedSetiings s;
    // These are the definitions the fixture describes, built in memory. Only the junk after the
    // zero and the spare slot bytes have no counterpart here, so the expected image is written out
    // again instead of reusing the fixture.
    s.Fields.push_back({QStringLiteral("Name"), FIELDSETTINGS::Script, 0, QString()});
    s.Fields.push_back({QStringLiteral("Rate"), FIELDSETTINGS::Number, 0.1f, QStringLiteral("x=1;")});
    QByteArray expected = WcText("CWorkCalculatedSetiings") + WcInt(2) + WcText("Name") + QByteArray("\x01\x00\x00\x00", 4) + WcFloat(0) + WcText("") +
                          WcText("Rate") + QByteArray("\x00\x00\x00\x00", 4) + WcFloat(0.1f) + WcText("x=1;");
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(s.Image().toHex(), expected.toHex());
    // The sum is 75, which is the fixture's 80 bytes less the five that follow "x=1;" there. The
    // brackets are the two definitions: name, then type slot and value, then script.
    EXPECT_EQ(s.Image().size(), 4 + 23 + 4 + (8 + 8 + 4) + (8 + 8 + 8));
}

TEST(PricingWorkTableFile, EveryCutAndEveryImpossibleCountIsRefusedAndChangesNothing)
{
    // Three definitions against the fixture's two, so a refused read that had replaced or emptied
    // the list would show in the size alone.
    CWorkCalculatedSetiings kept = WcColumns({}, QStringLiteral("Cost = 1;"));
    const QByteArray whole = WcFixture();
    // The loop stops before the full size, since the whole image is valid. The longest cut, 79
    // bytes, loses only the last byte of "junk": even text that would be dropped after the zero
    // has to be present.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        CWorkCalculatedSetiings s = kept;
        QString error;
        EXPECT_FALSE(s.Read(whole.left(n), &error)) << n;
        EXPECT_FALSE(error.isEmpty()) << n;
        EXPECT_EQ(s.Fields.size(), kept.Fields.size()) << n;
    }
    // Each entry is wrong in one place. A definition takes at least 16 bytes (two text lengths,
    // the type slot and the value), so the 64 zeros after the count 0x7FFFFFFF could hold four
    // empty definitions at the most.
    const QByteArray bad[] = {
        WcFixture("CWorkCalculatedSettings"),                                // another header
        WcText("CWorkCalculatedSetiings") + WcInt(-1),                         // a negative count
        WcText("CWorkCalculatedSetiings") + WcInt(0x7FFFFFFF) + QByteArray(64, '\0'),  // more than the bytes hold
        WcText("CWorkCalculatedSetiings") + WcInt(1) + WcInt(-4) + QByteArray(20, '\0'),  // a negative length
        WcText("CWorkCalculatedSetiings") + WcInt(1) + WcInt(1000) + QByteArray(20, '\0'),  // a length past the end
    };
    for (const QByteArray &b : bad) {
        // A new copy for each image keeps the cases independent. Read is called without an error
        // text here, so that argument has to stay optional.
        CWorkCalculatedSetiings s = kept;
        EXPECT_FALSE(s.Read(b)) << b.toHex().constData();
        EXPECT_EQ(s.Fields.size(), kept.Fields.size());
    }
    // A count of 0 is a valid table without columns, not damage, so Read returns true.
    CWorkCalculatedSetiings empty;
    EXPECT_TRUE(empty.Read(WcText("CWorkCalculatedSetiings") + WcInt(0)));
    EXPECT_TRUE(empty.Fields.empty());
}

TEST(PricingWorkTableFile, TheTablesFileIsMadeWithItsFolderAndADamagedOneIsNamedAndKept)
{
    QTemporaryDir root;
    // The program folder is shared state that the load and save functions build their path from.
    // It is pointed at a temporary folder here and reset at the end, because that folder is
    // deleted with this test.
    Paths::SetProgramFolder(root.path());
    // 2.5 has an exact float form, so the value read back can be compared for equality. "Edge"
    // becomes row 2 and "Cost" row 3.
    CWorkCalculatedSetiings s = WcColumns({{QStringLiteral("Edge"), FIELDSETTINGS::Number, 2.5f, QString()}}, QStringLiteral("Cost = Edge;"));
    QString error;
    // The folder is missing at first: it is made.
    ASSERT_TRUE(SaveWorkTableFile(QStringLiteral("EdgePVHPreview1"), s, &error)) << error.toStdString();
    const QString file = root.path() + QStringLiteral("/DATA/WorkCalculated/EdgePVHPreview1.wc");
    ASSERT_TRUE(QFile::exists(file));
    CWorkCalculatedSetiings back;
    EXPECT_TRUE(LoadWorkTableFile(QStringLiteral("EdgePVHPreview1"), back, &error));
    ASSERT_EQ(back.Fields.size(), 4u);
    EXPECT_EQ(back.Fields[2].Value, 2.5f);
    EXPECT_EQ(back.Fields[3].ScriptText, QStringLiteral("Cost = Edge;"));

    // No file and an empty file leave the definitions as they are, without a message.
    CWorkCalculatedSetiings other = WcColumns({}, QStringLiteral("Cost = 2;"));
    // False with an empty error means there was nothing to read; false with a text means the file
    // is damaged. Callers can tell the two apart only by the error.
    EXPECT_FALSE(LoadWorkTableFile(QStringLiteral("Missing"), other, &error));
    EXPECT_TRUE(error.isEmpty());
    // Opening for writing creates the file with no bytes, and the temporary QFile closes it at the
    // end of the statement, before the load below.
    QFile(root.path() + QStringLiteral("/DATA/WorkCalculated/Empty.wc")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(LoadWorkTableFile(QStringLiteral("Empty"), other, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(other.Fields.size(), 3u);

    // A cut file is named, changes nothing and stays on disk as it was.
    QFile f(file);
    // ReadWrite keeps the contents. WriteOnly alone would empty the file on opening, leaving
    // nothing to read or to shorten.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    // Three bytes off the end shorten the last script, "Cost = Edge;", while its stored length
    // still says 12, so the text runs past the end of the file.
    f.resize(whole.size() - 3);
    f.close();
    EXPECT_FALSE(LoadWorkTableFile(QStringLiteral("EdgePVHPreview1"), other, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("EdgePVHPreview1.wc"))) << error.toStdString();
    EXPECT_EQ(other.Fields.size(), 3u);
    // The size is asked from disk again: a failed load must neither delete the file nor write it
    // anew, so the user's data stays available.
    EXPECT_EQ(QFileInfo(file).size(), whole.size() - 3);
    Paths::SetProgramFolder(QString());
}

TEST(PricingWorkTable, RoundsToThreeDecimalsWithHalvesToEven)
{
    // The value is scaled by a thousand in effect: 1.23456 is 1234.56 thousandths and goes to
    // 1235, and 2.00049 is 2000.49 and goes to 2000. Results such as 1.235 have no exact binary
    // form, hence the comparison with a tolerance.
    const struct {
        double value, rounded;
    } cases[] = {{2.00049, 2}, {1.23456, 1.235}, {-0.0004, 0}, {35, 35}, {0.0996, 0.1}};
    for (const auto &c : cases) EXPECT_NEAR(RoundTo3(c.value), c.rounded, 1e-12) << c.value;
}

TEST(PricingWorkTable, ColumnsComputeLineByLineAndCostAddsUp)
{
    Scripting::TScriptEngine engine;
    // Columns are computed in this order for each line, so "Cost" can use what "Rate" and "Edge"
    // hold. "Edge" is a script and "Rate" a plain number, which covers both kinds of own column.
    CWorkCalculatedSetiings s = WcColumns({{QStringLiteral("Rate"), FIELDSETTINGS::Number, 0.1f, QString()},
                                         {QStringLiteral("Edge"), FIELDSETTINGS::Script, 0, QStringLiteral("Edge = Count * 2;")}},
                                        QStringLiteral("Cost = Count*10;"));
    TWorkTable table;
    QStringList reports;
    // Messages from all the calls in this test gather in one list, so an empty list later on also
    // covers the call without lines.
    const auto report = [&](const QString &t) { reports << t; };
    // No lines: nothing is built, and a table never computed totals 0.
    ComputeWorkTable({}, s, engine, table, report);
    EXPECT_FALSE(table.Open);
    EXPECT_EQ(table.CostTotal(), 0.0f);

    // The second count is rounded to 2 before any script sees it. Unrounded, "Cost" would be
    // 20.0049 and show as 20,005 instead of 20. The total is 15 + 20 = 35.
    ComputeWorkTable({{QStringLiteral("Кромка"), 1.5}, {QStringLiteral("Кромка 2"), 2.00049}}, s, engine, table, report);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(table.Records.size(), 2u);
    EXPECT_EQ(table.Text(0, table.Field(QStringLiteral("Name"))), QStringLiteral("Кромка"));
    EXPECT_EQ(table.Text(1, table.Field(QStringLiteral("Count"))), QStringLiteral("2"));
    EXPECT_EQ(table.Text(0, table.Field(QStringLiteral("Cost"))), QStringLiteral("15"));
    EXPECT_EQ(table.Text(1, table.Field(QStringLiteral("Cost"))), QStringLiteral("20"));  // the scripts saw 2
    EXPECT_EQ(table.Text(1, table.Field(QStringLiteral("Edge"))), QStringLiteral("4"));
    EXPECT_EQ(table.CostTotal(), 35.0f);
    // The number column holds its single-precision value, rounded to three decimals.
    EXPECT_EQ(table.Text(0, table.Field(QStringLiteral("Rate"))), QStringLiteral("0,1"));
    // Field returns a signed index, so it is cast before it indexes the vector. Only columns
    // defined as numbers are marked as such; "Cost" holds a script's result and is not, even
    // though that result is a number.
    EXPECT_TRUE(table.Fields[std::size_t(table.Field(QStringLiteral("Count")))].IsNumber);
    EXPECT_FALSE(table.Fields[std::size_t(table.Field(QStringLiteral("Cost")))].IsNumber);

    // The scripts read the number column as the float nearest 0.1, and earlier columns' values.
    s.Fields.back().ScriptText = QStringLiteral("Cost = (Rate == Math.fround(0.1) ? 1000 : 0) + Edge;");
    // The table already holds two lines from the call before. Row 0 must now be the new line, so
    // computing again replaces the old records.
    ComputeWorkTable({{QStringLiteral("a"), 1}}, s, engine, table, report);
    EXPECT_EQ(table.Text(0, table.Field(QStringLiteral("Cost"))), QStringLiteral("1002"));
}

TEST(PricingWorkTable, AFailingColumnIsReportedOnceAndTheOthersAreComputed)
{
    // One engine serves both cases, so a script that failed in the first must leave it usable for
    // the second.
    Scripting::TScriptEngine engine;
    // The two ways a script can fail: the first is rejected before any line is computed, the
    // second compiles but names something undefined and so fails on running.
    const struct {
        const char *edge, *what;
    } cases[] = {{"Edge = ;", "does not compile"}, {"Edge = missing * 2;", "fails when run"}};
    for (const auto &c : cases) {
        CWorkCalculatedSetiings s = WcColumns({{QStringLiteral("Edge"), FIELDSETTINGS::Script, 0, QString::fromUtf8(c.edge)}},
                                            QStringLiteral("Cost = Count * 3;"));
        TWorkTable table;
        QStringList reports;
        ComputeWorkTable({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}}, s, engine, table,
                         [&](const QString &t) { reports << t; });
        // Three lines with the same failing column still give one message, not three. "Cost" does
        // not depend on "Edge" and is computed for each line: 3 + 6 + 9 = 18.
        EXPECT_EQ(reports.size(), 1) << c.what;
        EXPECT_EQ(table.CostTotal(), 18.0f) << c.what;
        // A failed column leaves its cell empty, looked at in the last line to show that this
        // holds beyond the line where the failure was first met.
        EXPECT_EQ(table.Text(2, table.Field(QStringLiteral("Edge"))), QString()) << c.what;
    }
}

TEST(PricingWorkTable, TheEditorsCheckFindsTheRowAtFault)
{
    Scripting::TScriptEngine engine;
    const FIELDSETTINGS number{QStringLiteral("Rate"), FIELDSETTINGS::Number, 1, QString()};
    // `row` is an index into the whole list of definitions, fixed columns included, and -1 stands
    // for no fault. `message` is only the expected beginning, since the engine's own words follow
    // the opening bracket of a script error.
    const struct {
        std::vector<FIELDSETTINGS> own;
        const char *cost;
        int row;
        const char *message;
    } cases[] = {
        {{number}, "Cost = Count * Rate;", -1, ""},
        // A script may use a column defined after it.
        {{{QStringLiteral("A"), FIELDSETTINGS::Script, 0, QStringLiteral("A = B * 2;")}, {QStringLiteral("B"), FIELDSETTINGS::Number, 3, {}}},
         "Cost = A;", -1, ""},
        {{{QStringLiteral("Кромка"), FIELDSETTINGS::Number, 1, {}}}, "Cost = 1;", 2,
         "Наименование поля базы данных не может содержать русских символов (\"Кромка\")"},
        {{{QStringLiteral("A"), FIELDSETTINGS::Script, 0, QStringLiteral("A = 1; // цена")}}, "Cost = 1;", 2,
         "Скрипт не может содержать русских символов (\"A = 1; // цена\")"},
        // A number column's script is not looked at.
        {{{QStringLiteral("A"), FIELDSETTINGS::Number, 0, QStringLiteral("цена")}}, "Cost = 1;", -1, ""},
        // "cost" is "Cost": the later row, "Cost", is marked.
        {{{QStringLiteral("cost"), FIELDSETTINGS::Number, 0, {}}}, "Cost = 1;", 3,
         "База данных не может содержать два поля с одинаковым наименованием (\"cost\")"},
        {{{QStringLiteral("NAME"), FIELDSETTINGS::Number, 0, {}}}, "Cost = 1;", 2,
         "База данных не может содержать два поля с одинаковым наименованием (\"NAME\")"},
        {{number}, "Cost = (;", 3, "Ошибка скрипта ("},
        // A misspelt name fails the check as it would fail every line.
        {{number}, "Cost = rate;", 3, "Ошибка скрипта ("},
    };
    for (const auto &c : cases) {
        CWorkCalculatedSetiings s = WcColumns({}, QString::fromUtf8(c.cost));
        // The own columns go in before "Cost", at index 2. They come from a vector, which cannot
        // be passed as the initializer list WcColumns takes. In the "NAME" case the new row 2
        // clashes with "Name" at row 0, and the later of the two is marked.
        s.Fields.insert(s.Fields.begin() + 2, c.own.begin(), c.own.end());
        const TColumnsCheck check = CheckWorkColumns(s.Fields, engine);
        EXPECT_EQ(check.Row, c.row) << c.cost << " " << check.Message.toStdString();
        // The empty expected message would match any text as a beginning, so a check without a
        // fault is tested for an empty message instead.
        if (c.row < 0) EXPECT_TRUE(check.Message.isEmpty()) << c.cost;
        else EXPECT_TRUE(check.Message.startsWith(QString::fromUtf8(c.message))) << c.cost << " " << check.Message.toStdString();
    }
}
