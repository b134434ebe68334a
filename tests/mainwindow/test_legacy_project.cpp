// Legacy text projects: tokens, the record layout of a furniture object, skipped sections, and
// the refusal of damaged files.
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "mainwindow/FileDialogs.h"
#include "mainwindow/LegacyProject.h"

#include <gtest/gtest.h>

namespace {
// One object record; `lists` name lists follow the count.
// Legacy files are cp1251.
QByteArray Object(const char *name, const char *x = "1,5", const char *lists = "1 2 Имя~1 Имя2")
{
    return Cp1251::FromString(QString::fromUtf8(name) + " " + x + " 2 750 " + QString::fromUtf8(lists) +
                              " t1 t2 second 7 90 1 2 3 4 5 6 7 8 9 720 600 450 " +
                              "models\\a.3ds 1 attr1 -1 2,5 attr3 WORD 1 comp 1.5 2 3 4,25 note\n");
}
QByteArray LegacyText(const QByteArray &objects, int last, const QByteArray &tail = {})
{
    return QByteArray("INFORMATION a b c d w 1 2 3 12 x y z 1 5 6\n") + "FURN " + QByteArray::number(last) + "\n" +
           objects + "LIGHT 0 1 1 2 3 4 5 6 7 8 9 a b c\nTEXT 1 1 2 3 4 txt 5 2 l1 l2\nWALL 0\nROOF 1 2 1 2 3 4 r\n" +
           "CAMERA 1 2 3 4 5 6 7 8 9 w\n" + tail;
}
}

TEST(LegacyProject, TokensAndConversions)
{
    TLegacyProjectReader r(QByteArray("a  b\r\nc\tc end"));
    EXPECT_EQ(r.NextToken(), QStringLiteral("a"));
    EXPECT_EQ(r.NextToken(), QString()); // two separators in a row give an empty token
    EXPECT_EQ(r.NextToken(), QStringLiteral("b"));
    EXPECT_EQ(r.NextToken(), QStringLiteral("c\tc"));
    EXPECT_EQ(r.NextToken(), QStringLiteral("en")); // the last token without a line feed loses a character
    EXPECT_THROW(r.NextToken(), NkDamagedData);   // nothing is read past the end
    // A zero byte ends a token: texts end at one in every image they are written to.
    TLegacyProjectReader zeros(QByteArray("Sh\0kaf next\n\0\nlast\0x\n", 21));
    const QString expected[] = {QStringLiteral("Sh"), QStringLiteral("next"), QString(), QStringLiteral("last")};
    for (const QString &token : expected) {
        const QString read = zeros.NextToken();
        EXPECT_EQ(read, token);
        EXPECT_FALSE(read.contains(QChar()));
    }
    EXPECT_EQ(TLegacyProjectReader::DecodeText(QStringLiteral("~~~")), QString());
    EXPECT_EQ(TLegacyProjectReader::DecodeText(QStringLiteral("Шкаф~купе")), QStringLiteral("Шкаф купе"));
    EXPECT_EQ(TLegacyProjectReader::ToInteger(QStringLiteral(" -12abc")), -12);
    EXPECT_EQ(TLegacyProjectReader::ToInteger(QStringLiteral("x")), 0);
    EXPECT_DOUBLE_EQ(TLegacyProjectReader::ToCDecimal(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(TLegacyProjectReader::ToDecimal(QStringLiteral("4,25")), 4.25);
    EXPECT_THROW(TLegacyProjectReader::ToDecimal(QStringLiteral("1.5x")), NkDamagedData);
}

TEST(LegacyProject, ReadsTheFurnitureRecordsAndPassesOverTheOtherSections)
{
    std::vector<QString> names;
    std::vector<int> progress;
    TLegacyProjectReader r(LegacyText(Object("Шкаф~купе") + Object("Тумба", "0,5", "0"), 1));
    r.OnProgress = [&](int p) { progress.push_back(p); };
    r.OnObject = [&](TLegacyObject &o) {
        names.push_back(o.Name);
        if (names.size() != 1) return;
        const Furnit &f = o.Record;
        EXPECT_EQ(f.Name(), QStringLiteral("Шкаф купе"));
        EXPECT_FLOAT_EQ(f.xOffset, 15);  // positions are multiplied by 10
        EXPECT_FLOAT_EQ(f.zOffset, 20);
        EXPECT_FLOAT_EQ(f.elevation, 750); // the elevation is not
        ASSERT_EQ(o.NameLists.size(), 1u);
        EXPECT_EQ(o.NameLists[0].Names, (std::vector<QString>{QStringLiteral("Имя 1"), QStringLiteral("Имя2")}));
        ASSERT_EQ(f.ExtraCount(), 1);
        EXPECT_EQ(f.extraRecords[0][0], 2);
        EXPECT_EQ(o.FurtherTexts[1], QStringLiteral("t2"));
        EXPECT_EQ(f.secondText, QStringLiteral("second"));
        EXPECT_EQ(o.AfterName, 7);
        EXPECT_EQ(f.rotation, 90);
        EXPECT_EQ(f.values[8], 9);
        EXPECT_FLOAT_EQ(f.sizes.height, 720);
        EXPECT_FLOAT_EQ(f.sizes.depth, 450);
        EXPECT_EQ(f.modelFile, QStringLiteral("models\\a.3ds"));
        ASSERT_EQ(f.sizes.AttributeCount(), 1);
        const TAtribut &a = f.sizes.attributes.At(0);
        EXPECT_EQ(a.secondText, QStringLiteral("-1"));
        EXPECT_DOUBLE_EQ(a.amount, 2.5);
        EXPECT_EQ(a.fourthText, QStringLiteral("WORD"));
        ASSERT_EQ(a.CompositionCount(), 1);
        EXPECT_DOUBLE_EQ(a.compositions.At(0).firstNumber, 1.5); // C conversion with '.'
        EXPECT_DOUBLE_EQ(a.compositions.At(0).amount, 4.25);
    };
    EXPECT_EQ(r.Read(), 12);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Шкаф купе"), QStringLiteral("Тумба")}));
    EXPECT_EQ(progress, (std::vector<int>{0, 90, 180, 100}));
    // "FURN 0" reads one record.
    int count = 0;
    TLegacyProjectReader one(LegacyText(Object("A"), 0));
    one.OnObject = [&](TLegacyObject &) { ++count; };
    one.Read();
    EXPECT_EQ(count, 1);
}

TEST(LegacyProject, DamagedFilesAreRefused)
{
    const QByteArray good = LegacyText(Object("A"), 0);
    const QByteArray bad[] = {
        QByteArray(good).replace("INFORMATION", "information"),  // keywords compare exactly
        QByteArray(good).replace("LIGHT", "LAMPS"),
        QByteArray(good).replace("FURN 0", "FURN 2000000000"),  // more records than the file holds
        QByteArray(good).replace("FURN 0", "FURN -5"),
        QByteArray(good).replace(" 1 attr1", " 99999999 attr1"), // attribute count past the file
        QByteArray(good).replace("ROOF 1 2", "ROOF 1 -2"),
        good.left(good.size() / 2),                              // cut short
        // Numbers beyond the range of the stored floats, once scaled or as they stand.
        LegacyText(Object("A", "1e39"), 0),
        LegacyText(Object("A", "4e37"), 0),                         // ten times past the float range
        QByteArray(good).replace(" 720 600 450 ", " 1e39 600 450 "),
        QByteArray(good).replace(" 2 750 ", " 2 -1e39 "),
    };
    for (const QByteArray &file : bad) {
        TLegacyProjectReader r(file);
        EXPECT_THROW(r.Read(), NkDamagedData) << file.left(60).constData();
    }
    // A decimal that is not a number is a damaged file too: the window reports it and keeps the
    // open project, instead of the conversion error reaching the unexpected-error window.
    TLegacyProjectReader r(LegacyText(Object("A", "1.5"), 0));
    EXPECT_THROW(r.Read(), NkDamagedData);
}

// An imported old project is saved under a new project name beside it; Open offers both kinds.
TEST(LegacyProject, SaveProposesTheImportedNameAsAProjectAndOpenOffersBothKinds)
{
    const struct {
        const char *project, *imported, *proposed;
    } cases[] = {
        {"", "/data/kitchen.prj", "/data/kitchen.3di"},
        {"", "/data/old.kitchen.PRJ", "/data/old.kitchen.3di"},
        {"", "/data/noextension", "/data/noextension.3di"},
        {"/data/named.3di", "/data/kitchen.prj", "/data/named.3di"},
        {"", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProposedSaveName(QString::fromLatin1(c.project), QString::fromLatin1(c.imported)), QString::fromLatin1(c.proposed))
            << c.imported;
    const QStringList open = ProjectFileFilters(false, QStringLiteral("Nk3D"));
    ASSERT_GE(open.size(), 2);
    EXPECT_TRUE(open[0].endsWith(QStringLiteral("(*.3di)")));
    EXPECT_TRUE(open[1].contains(QStringLiteral("*.prj")));
    EXPECT_EQ(ProjectFileFilters(true, QStringLiteral("Nk3D")), QStringList{open[0]});
}
