// The window's switches in settings.ini: read over the present state, garbled values ignored,
// written back as the original program wrote them.
#include "framework/IniFile.h"
#include "mainwindow/FileDialogs.h"
#include "mainwindow/WindowSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Replaces the whole file on each call, so one folder serves all the cases of a test. The file is
// closed, and its text flushed, when f goes out of scope, before the caller reads the path.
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
        // Has a default so that only the row which turns the global light on needs to name it.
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
        // Constructed anew for each row, so that a value taken from one text cannot pass as the
        // kept state of the next.
        TWindowSwitches s;  // the present state: wall alignment on, start template 3
        // A switch takes any number, a choice only those in its range. In the third row Net=7
        // becomes true, while ReduceScene=9 leaves 0 and Button=-1 leaves 3; in the fourth,
        // Button=4 is refused as well.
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
    // A section the switches do not own, there to show that writing merges into the file and does
    // not replace it.
    const QString path = WriteSettings(dir, "[NewProject]\r\nIsForm=1\r\n");
    TWindowSwitches s;
    // Most of these differ from the defaults, so that a key left unwritten or a value not read
    // back would show up below.
    s.AlignWalls = false, s.Net = true, s.GlobalLight = true, s.WallTransparence = true, s.ReduceScene = 1, s.Hints = false, s.StartButton = 0;
    s.WireframeMode = true;
    ASSERT_TRUE(WriteWindowSwitches(path, s));
    const TIniFile ini(path);
    // The fallback "?" is something the writer does not produce, so a missing key cannot be
    // mistaken for a stored 0.
    const auto read = [&ini](const char *section, const char *key) {
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("?"));
    };
    EXPECT_EQ(read("NewProject", "IsForm"), QStringLiteral("1"));
    // The keys are looked up letter by letter, doubled letters included. Respelling one in the
    // program would lose the value in settings files that already exist.
    const std::pair<const char *, const char *> keys[] = {
        {"AllignWalls", "0"}, {"AllighnObjects", "0"}, {"Net", "1"}, {"GlobalLight", "1"}, {"Ruler", "0"}, {"WallTransparence", "1"}, {"ReduceScene", "1"}};
    for (const auto &[key, value] : keys) EXPECT_EQ(read("GUI", key), QString::fromLatin1(value)) << key;
    EXPECT_EQ(read("INTERFACE", "Hints"), QStringLiteral("0"));
    EXPECT_EQ(read("INTERFACE", "Wireframe mode"), QStringLiteral("1"));
    EXPECT_EQ(read("STARTWIN", "Button"), QStringLiteral("0"));
    // Starts from the defaults, with wall alignment on and start template 3, so finding it off and
    // 0 proves that both came from the file.
    TWindowSwitches back;
    ReadWindowSwitches(path, back);
    EXPECT_FALSE(back.AlignWalls);
    EXPECT_TRUE(back.WallTransparence);
    EXPECT_EQ(back.StartButton, 0);
    EXPECT_FALSE(back.WireframeMode);  // written for the record, never read back
    // The folder "missing" does not exist; the write must report failure by its result.
    EXPECT_FALSE(WriteWindowSwitches(dir.filePath(QStringLiteral("missing/settings.ini")), s));
}

TEST(WindowPlace, TheWindowsRectangleAndTheLastProjectFolderComeBackFromSettings)
{
    QTemporaryDir dir;
    const struct {
        QByteArray text;
        bool read;
        QRect normal;
        bool maximized;
    } cases[] = {
        {"", false, {}, false},
        {"[MainForm]\r\nLeft=120\r\nTop=-8\r\nWidth=1280\r\nHeight=900\r\nMaximized=1\r\n", true, {120, -8, 1280, 900}, true},
        {"[MainForm]\r\nLeft=10\r\nTop=20\r\nWidth=800\r\nHeight=600\r\n", true, {10, 20, 800, 600}, false},
        // No size, or a garbled one: nothing is read.
        {"[MainForm]\r\nLeft=10\r\nTop=20\r\nWidth=0\r\nHeight=600\r\n", false, {}, false},
        {"[MainForm]\r\nLeft=10\r\nTop=20\r\nWidth=wide\r\nHeight=600\r\n", false, {}, false},
        {"[MainForm]\r\nWidth=800\r\nHeight=-1\r\n", false, {}, false},
    };
    for (const auto &c : cases) {
        const QString path = WriteSettings(dir, c.text);
        // Holds odd values on purpose: a refused read must leave both the rectangle and the
        // maximized flag untouched, not fill in part of them.
        TWindowPlace place{{1, 2, 3, 4}, true};
        EXPECT_EQ(ReadWindowPlace(path, place), c.read) << c.text.toStdString();
        EXPECT_EQ(place.Normal, c.read ? c.normal : QRect(1, 2, 3, 4)) << c.text.toStdString();
        // Once the rectangle is readable, a missing Maximized key means false: the third row turns
        // the true given above into false.
        EXPECT_EQ(place.Maximized, c.read ? c.maximized : true) << c.text.toStdString();
    }

    // Written beside the other sections, which stay.
    const QString path = WriteSettings(dir, "[GUI]\r\nNet=1\r\n");
    ASSERT_TRUE(WriteWindowPlace(path, {{30, 40, 1024, 700}, false}));
    // The folder name is Cyrillic, so reading it back below also checks that the text survives the
    // file's encoding.
    ASSERT_TRUE(WriteLastProjectFolder(path, QStringLiteral("/home/мастер/Проекты")));
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GUI"), QStringLiteral("Net"), 0), 1);
    const std::pair<const char *, int> keys[] = {{"Left", 30}, {"Top", 40}, {"Width", 1024}, {"Height", 700}, {"Maximized", 0}};
    // The fallback -1 is none of the expected values, so an absent key fails, also for Maximized,
    // where 0 is expected.
    for (const auto &[key, value] : keys) EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QString::fromLatin1(key), -1), value) << key;
    EXPECT_EQ(ReadLastProjectFolder(path), QStringLiteral("/home/мастер/Проекты"));
    // WriteSettings has emptied the same file here; with no key stored, the folder reads as an
    // empty string.
    EXPECT_EQ(ReadLastProjectFolder(WriteSettings(dir, "")), QString());
}

TEST(WindowPlace, AFolderAlreadyNotedLeavesTheSettingsFileAsItIs)
{
    // Written by hand in cp1251 ("Проекты") with plain line ends, which a rewrite would turn
    // into CR LF.
    QTemporaryDir dir;
    const QByteArray text = "[GUI]\nNet=1\n[MainForm]\nLastProjectFolder=/home/m/\xCF\xF0\xEE\xE5\xEA\xF2\xFB\n";
    // The stored folder is "Проекты": naming it again must not touch the file, while another
    // folder or an empty one is a change and must be written.
    const struct {
        QString folder;
        bool rewritten;
    } cases[] = {
        {QStringLiteral("/home/m/Проекты"), false},
        {QStringLiteral("/home/m/Кухни"), true},
        {QString(), true},
    };
    for (const auto &c : cases) {
        const QString path = WriteSettings(dir, text);
        ASSERT_TRUE(WriteLastProjectFolder(path, c.folder));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compares raw bytes, not parsed values. A rewrite changes the line ends even where every
        // value stays the same, so equal bytes mean that the file was left alone.
        EXPECT_EQ(f.readAll() != text, c.rewritten) << c.folder.toStdString();
        EXPECT_EQ(ReadLastProjectFolder(path), c.folder);
        EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("GUI"), QStringLiteral("Net"), 0), 1);
    }
    // A key missing is written, empty or not.
    const QString path = WriteSettings(dir, "[GUI]\nNet=1\n");
    // ReadLastProjectFolder gives an empty string both for a missing key and for an empty one, so
    // ValueExists is needed to see that the key was really written.
    ASSERT_TRUE(WriteLastProjectFolder(path, QString()));
    EXPECT_TRUE(TIniFile(path).ValueExists(QStringLiteral("MainForm"), QStringLiteral("LastProjectFolder")));
}

TEST(WindowPlace, FileDialogsStartInTheProjectsFolderElseTheLastOneElseTheDataFolder)
{
    QTemporaryDir dir;
    // Only folders are created, no project files: the choice depends on whether the folder exists.
    // The name "gone" in the cases is deliberately left uncreated.
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("projects/kitchen"));
    QDir(dir.path()).mkpath(QStringLiteral("last"));
    const QString data = dir.filePath(QStringLiteral("data")), last = dir.filePath(QStringLiteral("last"));
    // The name a new project carries. It lies in the data folder, yet it must not count as a
    // project's own place, or new projects would start there even when a last folder is known.
    const QString defaultName = data + QStringLiteral("/default.3di");
    const QString kitchen = dir.filePath(QStringLiteral("projects/kitchen/kitchen.3di"));
    const struct {
        QString shown, last, expected;
    } cases[] = {
        {kitchen, last, dir.filePath(QStringLiteral("projects/kitchen"))},   // the project's own folder
        {defaultName, last, last},                                          // a new project: the last folder
        {QString(), last, last},
        {QString(), QString(), data},
        {defaultName, dir.filePath(QStringLiteral("gone")), data},           // a folder no longer there
        {dir.filePath(QStringLiteral("gone/x.3di")), last, last},
    };
    // Tries three places in turn. For gone/x.3di the project's folder does not exist, so the last
    // folder is taken; for the default name with a last folder that is gone too, the data folder
    // remains.
    for (const auto &c : cases)
        EXPECT_EQ(DialogStartFolder(c.shown, defaultName, c.last, data), c.expected) << c.shown.toStdString();
}

// The colour scheme: [INTERFACE] Color1 .. Color4, the button down marked 1; read only when the
// section exists; written as four keys.
TEST(WindowSwitches, ColourSchemeKeys)
{
    QTemporaryDir dir;
    // The scheme counts from 0 while the keys count from 1, so Color3=1 gives 2; -1 stands for no
    // scheme read.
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
    // Scheme 3 is the fourth key. All four are written, the unmarked ones as 0, because reading
    // takes the first marked key and an old mark left in front would win.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("INTERFACE"), QStringLiteral("Color%1").arg(i), QStringLiteral("?")),
                  i == 4 ? QStringLiteral("1") : QStringLiteral("0"));
}

// The docks' places: the node panel's floating switch is "Поверх окон" ([INTERFACE] StayOnTop),
// the rest under [MainForm]; unusable values keep the state given.
TEST(DockPlace, ReadOverThePresentStateAndWrittenUnderTheirKeys)
{
    QTemporaryDir dir;
    const struct {
        QByteArray text;
        bool floating;
        int area, extent;
        QRect rect;
    } cases[] = {
        {"", true, Qt::RightDockWidgetArea, 55, {1, 2, 3, 4}},
        {"[INTERFACE]\r\nStayOnTop=0\r\n[MainForm]\r\nNodePanelArea=8\r\nNodePanelExtent=260\r\nNodePanelLeft=40\r\nNodePanelTop=700\r\n"
         "NodePanelWidth=1800\r\nNodePanelHeight=300\r\n",
         false, Qt::BottomDockWidgetArea, 260, {40, 700, 1800, 300}},
        // An area that is none of the four sides, no extent, a rectangle without size: kept.
        {"[MainForm]\r\nNodePanelArea=3\r\nNodePanelExtent=0\r\nNodePanelWidth=0\r\nNodePanelHeight=300\r\n", true,
         Qt::RightDockWidgetArea, 55, {1, 2, 3, 4}},
        // Another dock's keys are not this one's.
        {"[MainForm]\r\nToolPagesExtent=300\r\nToolPagesFloating=0\r\n", true, Qt::RightDockWidgetArea, 55, {1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        // Each field has a recognisable value, so what was kept can be told from what was read.
        // The rectangle is taken or kept as a whole: NodePanelWidth=0 also discards the height of
        // 300 beside it.
        TDockPlace place{true, Qt::RightDockWidgetArea, 55, {1, 2, 3, 4}};  // the present state
        // The key set decides which dock is read. Areas are stored as Qt's numbers, where left is
        // 1, right 2, top 4 and bottom 8; a stored 3 would be left and right together, so it is
        // refused and the right side stays.
        ReadDockPlace(WriteSettings(dir, c.text), NodePanelKeys(), place);
        EXPECT_EQ(place.Floating, c.floating) << c.text.toStdString();
        EXPECT_EQ(place.Area, c.area) << c.text.toStdString();
        EXPECT_EQ(place.Extent, c.extent) << c.text.toStdString();
        EXPECT_EQ(place.Float, c.rect) << c.text.toStdString();
    }

    const QString path = WriteSettings(dir, "[INTERFACE]\r\nHints=0\r\n");
    // Both docks go into one file one after the other, so the checks below also show that the
    // second write leaves the first dock's keys and the Hints entry in place.
    ASSERT_TRUE(WriteDockPlace(path, ToolPagesKeys(), {true, Qt::LeftDockWidgetArea, 320, {1500, 100, 330, 800}}));
    ASSERT_TRUE(WriteDockPlace(path, NodePanelKeys(), {false, Qt::BottomDockWidgetArea, 280, {}}));
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("INTERFACE"), QStringLiteral("Hints"), -1), 0);
    // The node panel was written as not floating, and its switch goes to StayOnTop in INTERFACE,
    // whereas the tool pages keep theirs as ToolPagesFloating in MainForm.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("INTERFACE"), QStringLiteral("StayOnTop"), -1), 0);
    const std::pair<const char *, int> keys[] = {{"ToolPagesFloating", 1}, {"ToolPagesArea", 1},    {"ToolPagesExtent", 320},
                                                 {"ToolPagesLeft", 1500},  {"ToolPagesTop", 100},   {"ToolPagesWidth", 330},
                                                 {"ToolPagesHeight", 800}, {"NodePanelArea", 8},   {"NodePanelExtent", 280}};
    for (const auto &[key, value] : keys) EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QString::fromLatin1(key), -1), value) << key;
    // Begins from a default place, so the values checked next have to come from the file.
    TDockPlace back;
    ReadDockPlace(path, ToolPagesKeys(), back);
    EXPECT_TRUE(back.Floating);
    EXPECT_EQ(back.Area, int(Qt::LeftDockWidgetArea));
    EXPECT_EQ(back.Extent, 320);
    EXPECT_EQ(back.Float, QRect(1500, 100, 330, 800));
}

TEST(WindowSwitches, TheObjectTreeShownIsKeptUnderInterface)
{
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, "");
    TWindowSwitches s;
    // Pins the default to off; otherwise finding it on at the end would not prove that it was
    // stored.
    EXPECT_FALSE(s.InfoTree);
    s.InfoTree = true;
    ASSERT_TRUE(WriteWindowSwitches(path, s));
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("INTERFACE"), QStringLiteral("InfoTree"), -1), 1);
    TWindowSwitches back;
    ReadWindowSwitches(path, back);
    EXPECT_TRUE(back.InfoTree);
}
