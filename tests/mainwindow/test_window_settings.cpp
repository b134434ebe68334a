// The window's switches in settings.ini: read over the present state, garbled values ignored,
// written back as the original program wrote them.
#include "framework/IniFile.h"
#include "mainwindow/WindowSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString WriteSettings(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}
}

TEST(WindowSwitches, ReadableValuesInRangeReplaceTheStateOthersKeepIt)
{
    QTemporaryDir dir;
    const struct {
        QByteArray text;
        bool walls, objects, net;
        int reduce, button;
        bool hints, light = false;
    } cases[] = {
        // Nothing stored: the present state.
        {"", true, false, false, 0, 3, true},
        {"[GUI]\r\nAllignWalls=0\r\nAllighnObjects=1\r\nNet=1\r\nGlobalLight=1\r\nReduceScene=2\r\n[STARTWIN]\r\nButton=1\r\n",
         false, true, true, 2, 1, true, true},
        // Garbage and values out of range leave the state; any other number is true.
        {"[GUI]\r\nAllignWalls=yes\r\nNet=7\r\nGlobalLight=on\r\nReduceScene=9\r\n[STARTWIN]\r\nButton=-1\r\n", true, false, true,
         0, 3, true},
        {"[GUI]\r\nReduceScene=abc\r\n[STARTWIN]\r\nButton=4\r\n", true, false, false, 0, 3, true},
        // Hints come from [INTERFACE] only.
        {"[GUI]\r\nHints=0\r\n", true, false, false, 0, 3, true},
        {"[INTERFACE]\r\nHints=0\r\n", true, false, false, 0, 3, false},
    };
    for (const auto &c : cases) {
        TWindowSwitches s;  // the present state: wall alignment on, start template 3
        ReadWindowSwitches(WriteSettings(dir, c.text), s);
        EXPECT_EQ(s.AlignWalls, c.walls) << c.text.toStdString();
        EXPECT_EQ(s.AlignObjects, c.objects) << c.text.toStdString();
        EXPECT_EQ(s.Net, c.net) << c.text.toStdString();
        EXPECT_EQ(s.ReduceScene, c.reduce) << c.text.toStdString();
        EXPECT_EQ(s.StartButton, c.button) << c.text.toStdString();
        EXPECT_EQ(s.Hints, c.hints) << c.text.toStdString();
        EXPECT_EQ(s.GlobalLight, c.light) << c.text.toStdString();
    }
}

TEST(WindowSwitches, WrittenKeysAsSpelledBesideTheOtherSections)
{
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, "[NewProject]\r\nIsForm=1\r\n");
    TWindowSwitches s;
    s.AlignWalls = false, s.Net = true, s.GlobalLight = true, s.WallTransparence = true, s.ReduceScene = 1, s.Hints = false, s.StartButton = 0;
    s.WireframeMode = true;
    ASSERT_TRUE(WriteWindowSwitches(path, s));
    const TIniFile ini(path);
    const auto read = [&ini](const char *section, const char *key) {
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("?"));
    };
    EXPECT_EQ(read("NewProject", "IsForm"), QStringLiteral("1"));
    const std::pair<const char *, const char *> keys[] = {
        {"AllignWalls", "0"}, {"AllighnObjects", "0"}, {"Net", "1"}, {"GlobalLight", "1"}, {"Ruler", "0"}, {"WallTransparence", "1"}, {"ReduceScene", "1"}};
    for (const auto &[key, value] : keys) EXPECT_EQ(read("GUI", key), QString::fromLatin1(value)) << key;
    EXPECT_EQ(read("INTERFACE", "Hints"), QStringLiteral("0"));
    EXPECT_EQ(read("INTERFACE", "Wireframe mode"), QStringLiteral("1"));
    EXPECT_EQ(read("STARTWIN", "Button"), QStringLiteral("0"));
    TWindowSwitches back;
    ReadWindowSwitches(path, back);
    EXPECT_FALSE(back.AlignWalls);
    EXPECT_TRUE(back.WallTransparence);
    EXPECT_EQ(back.StartButton, 0);
    EXPECT_FALSE(back.WireframeMode);  // written for the record, never read back
    EXPECT_FALSE(WriteWindowSwitches(dir.filePath(QStringLiteral("missing/settings.ini")), s));
}

// The colour scheme: [INTERFACE] Color1 .. Color4, the button down marked 1; read only when the
// section exists; written as four keys.
TEST(WindowSwitches, ColourSchemeKeys)
{
    QTemporaryDir dir;
    const struct {
        QByteArray text;
        int scheme;
    } cases[] = {
        {"", -1},
        {"[GUI]\r\nColor2=1\r\n", -1},  // another section's keys are not the scheme
        {"[INTERFACE]\r\nColor1=0\r\nColor2=0\r\nColor3=1\r\nColor4=0\r\n", 2},
        {"[INTERFACE]\r\nColor2=1\r\nColor4=1\r\n", 1},  // the first marked wins
        {"[INTERFACE]\r\nColor4=x\r\n", -1},
    };
    for (const auto &c : cases) {
        TWindowSwitches s;
        ReadWindowSwitches(WriteSettings(dir, c.text), s);
        EXPECT_EQ(s.ColourScheme, c.scheme) << c.text.toStdString();
    }
    const QString path = WriteSettings(dir, "");
    TWindowSwitches s;
    s.ColourScheme = 3;
    ASSERT_TRUE(WriteWindowSwitches(path, s));
    const TIniFile ini(path);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("INTERFACE"), QStringLiteral("Color%1").arg(i), QStringLiteral("?")),
                  i == 4 ? QStringLiteral("1") : QStringLiteral("0"));
}
