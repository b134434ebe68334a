/*
 * Writes small INI files as raw bytes into a temporary folder, opens them with TIniFile and checks
 * look-ups, edits and what ends up on disk. Each write or delete is expected to answer true once
 * done, and a second TIniFile on the same path, or a plain read of the file, then shows that the
 * change reached the disk without a separate save step. Section and key names are matched without
 * regard to case, while the spelling first written is kept. The temporary folder goes with its
 * QTemporaryDir, so the tests share no files.
 */
#include "framework/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniFile, ProfileSemantics)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/settings.ini");
    {
        // The inner scope destroys `f`, which flushes and closes it, before TIniFile opens the
        // same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The four escaped bytes are Шкаф in cp1251, with spaces around both the key and the value
        // that the reads must trim; `bad` has no equals sign and must not disturb the lines after
        // it.
        f.write("[GUI]\r\nGlobalLight=0\r\nName = \xD8\xEA\xE0\xF4 \r\nQuoted=\"a b\"\r\nHex=$1F\r\nbad\r\n[Info]\r\nCity=X\r\n");
    }
    TIniFile ini(path);
    // The default 7 differs from the stored 0, so a missed look-up cannot pass for a found value.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("gui"), QStringLiteral("GLOBALLIGHT"), 7), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("name"), {}), QStringLiteral("Шкаф"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GUI"), QStringLiteral("Quoted"), {}), QStringLiteral("a b"));
    // A leading `$` marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GUI"), QStringLiteral("Hex"), 0), 31);
    // The key exists but its text is no number, so the default is returned.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GUI"), QStringLiteral("Name"), 5), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("None"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("None"), QStringLiteral("x"), true));

    ASSERT_TRUE(ini.WriteFloat(QStringLiteral("Reports"), QStringLiteral("UE"), 1.5));
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("gui"), QStringLiteral("globallight"), 1));
    TIniFile again(path);
    // WriteFloat stores a decimal comma, and ReadFloat below must take that same text back as 1.5.
    EXPECT_EQ(again.ReadString(QStringLiteral("Reports"), QStringLiteral("UE"), {}), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(again.ReadFloat(QStringLiteral("Reports"), QStringLiteral("UE"), 0), 1.5);
    EXPECT_EQ(again.ReadInteger(QStringLiteral("GUI"), QStringLiteral("GlobalLight"), 0), 1);
    EXPECT_EQ(again.ReadSection(QStringLiteral("GUI")).first(), QStringLiteral("GlobalLight")); // key kept as first written
    // Writing to `gui` changed the existing GUI section instead of adding one; the new section
    // Reports went to the end.
    EXPECT_EQ(again.ReadSections(), (QStringList{QStringLiteral("GUI"), QStringLiteral("Info"), QStringLiteral("Reports")}));
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    // The parent folder is missing: constructing the object must still succeed, and only the write
    // reports the failure, by its result.
    TIniFile ini(QStringLiteral("/nonexistent-folder/x.ini"));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}

// Keys are found through a per-section index: it must follow every way the file changes.
TEST(IniFile, KeyIndexFollowsLoadWriteAndDelete)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "[A]\r\n";
        for (int k = 0; k < 5000; ++k) text += "Key" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\r\n";
        text += "KEY17=repeated\r\n[b]\r\nx=1\r\n[a]\r\nKey4999=again\r\nLate=2\r\n";
        f.write(text);
    }
    TIniFile ini(path);
    struct Case { const char *section, *key, *value; };
    const Case cases[] = {
        {"a", "key0", "0"},
        {"A", "KEY4998", "4998"},
        {"A", "key17", "17"},          // the first of a repeated key wins
        {"A", "Key4999", "4999"},      // also across a repeated section
        {"A", "late", "2"},            // a repeated section adds to the first
        {"B", "X", "1"},
    };
    // No case expects "-", so a key that is not found always fails the comparison.
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("-")),
                  QString::fromLatin1(c.value)) << c.section << "/" << c.key;
    // 5000 numbered keys plus Late; the repeated KEY17 and Key4999 add no entries.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")).size(), 5001);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));

    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("a"), QStringLiteral("KEY10")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("Key10")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("Key11"), {}), QStringLiteral("11")); // after the gap
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("Late"), {}), QStringLiteral("2"));
    ASSERT_TRUE(ini.EraseSection(QStringLiteral("A")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("a")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("x"), {}), QStringLiteral("1")); // moved down
    ASSERT_TRUE(ini.WriteString(QStringLiteral("NEW"), QStringLiteral("k"), QStringLiteral("v")));
    // Differs from the write before only in case, so it must replace the value v with w under the
    // existing key `k`.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("new"), QStringLiteral("K"), QStringLiteral("w")));
    TIniFile again(path);
    // Neither `[A]` nor the repeated `[a]` is left on disk after the erase.
    EXPECT_EQ(again.ReadSections(), (QStringList{QStringLiteral("b"), QStringLiteral("NEW")}));
    EXPECT_EQ(again.ReadSection(QStringLiteral("new")), QStringList{QStringLiteral("k")});
    EXPECT_EQ(again.ReadString(QStringLiteral("New"), QStringLiteral("k"), {}), QStringLiteral("w"));
}

// cp1251 leaves byte 0x98 undefined: every write turned it into '?' wherever it stood in the file.
TEST(IniFile, UndefinedByteSurvivesAWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/settings.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The byte stands in a section name, a value and a key. A `\x` escape takes in every hex
        // digit after it, so the character following each 98 must not be one.
        f.write("[GUI\x98]\r\nName=a\x98\x98 b\r\nKey\x98=\x98\r\n");
    }
    TIniFile ini(path);
    // A write to an unrelated section is enough to rewrite the file, including the lines that hold
    // the byte.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral("1")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old lines come back byte for byte, and the new section is set off by an empty line.
    EXPECT_EQ(f.readAll(), QByteArray("[GUI\x98]\r\nName=a\x98\x98 b\r\nKey\x98=\x98\r\n\r\n[Other]\r\nX=1\r\n"));
}
