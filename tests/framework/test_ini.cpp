#include "framework/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniFile, ProfileSemantics)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/settings.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GUI]\r\nGlobalLight=0\r\nName = \xD8\xEA\xE0\xF4 \r\nQuoted=\"a b\"\r\nHex=$1F\r\nbad\r\n[Info]\r\nCity=X\r\n");
    }
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("gui"), QStringLiteral("GLOBALLIGHT"), 7), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("name"), {}), QStringLiteral("Шкаф"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("Quoted"), {}), QStringLiteral("a b"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GUI"), QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GUI"), QStringLiteral("Name"), 5), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("None"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("None"), QStringLiteral("x"), true));

    ASSERT_TRUE(ini.WriteFloat(QStringLiteral("Reports"), QStringLiteral("UE"), 1.5));
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("gui"), QStringLiteral("globallight"), 1));
    TIniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("Reports"), QStringLiteral("UE"), {}), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(again.ReadFloat(QStringLiteral("Reports"), QStringLiteral("UE"), 0), 1.5);
    EXPECT_EQ(again.ReadInteger(QStringLiteral("GUI"), QStringLiteral("GlobalLight"), 0), 1);
    EXPECT_EQ(again.ReadSection(QStringLiteral("GUI")).first(), QStringLiteral("GlobalLight")); // key kept as first written
    EXPECT_EQ(again.ReadSections(), (QStringList{QStringLiteral("GUI"), QStringLiteral("Info"), QStringLiteral("Reports")}));
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    TIniFile ini(QStringLiteral("/nonexistent-folder/x.ini"));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}
