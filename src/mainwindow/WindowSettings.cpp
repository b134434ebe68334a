/*
 * Moves the window's switches, its place, the places of its docks and the last project folder
 * between structures and the settings file. Each function opens the file itself and shares no
 * state with the others beyond the section names, so a reader and its writer fit together only
 * through equal key strings. The readers of switches and docks use the values passed in as
 * defaults, which is why the caller must fill the structure first. Places are written as one
 * update, the switches key by key.
 */
#include "mainwindow/WindowSettings.h"

#include "framework/IniFile.h"

namespace {
const QString Gui = QStringLiteral("GUI"), Interface = QStringLiteral("INTERFACE"), StartWin = QStringLiteral("STARTWIN"),
              MainForm = QStringLiteral("MainForm");

// An integer key kept only when it lies in [low, high].
void ReadRange(const TIniFile &ini, const QString &section, const QString &key, int low, int high, int &value)
{
    // The current value is the default, so a missing key changes nothing. A number outside the
    // range is dropped, not clamped: 5 for ReduceScene leaves the old setting.
    const int read = ini.ReadInteger(section, key, value);
    if (read >= low && read <= high) value = read;
}
}

void ReadWindowSwitches(const QString &settings, TWindowSwitches &s)
{
    const TIniFile ini(settings);
    // The spelling of these keys is part of the file format: the same strings stand in
    // WriteWindowSwitches, and changing them on one side only would lose the stored setting.
    s.AlignWalls = ini.ReadBool(Gui, QStringLiteral("AllignWalls"), s.AlignWalls);
    s.AlignObjects = ini.ReadBool(Gui, QStringLiteral("AllighnObjects"), s.AlignObjects);
    s.Net = ini.ReadBool(Gui, QStringLiteral("Net"), s.Net);
    s.GlobalLight = ini.ReadBool(Gui, QStringLiteral("GlobalLight"), s.GlobalLight);
    s.Ruler = ini.ReadBool(Gui, QStringLiteral("Ruler"), s.Ruler);
    s.WallTransparence = ini.ReadBool(Gui, QStringLiteral("WallTransparence"), s.WallTransparence);
    ReadRange(ini, Gui, QStringLiteral("ReduceScene"), 0, 2, s.ReduceScene);
    if (ini.SectionExists(Interface)) {
        s.Hints = ini.ReadBool(Interface, QStringLiteral("Hints"), s.Hints);
        s.InfoTree = ini.ReadBool(Interface, QStringLiteral("InfoTree"), s.InfoTree);
        // The first button marked down wins; none marked keeps the scheme given.
        for (int i = 3; i >= 0; --i)
            if (ini.ReadBool(Interface, QStringLiteral("Color%1").arg(i + 1), false)) s.ColourScheme = i;
    }
    ReadRange(ini, StartWin, QStringLiteral("Button"), 0, 3, s.StartButton);
}

bool WriteWindowSwitches(const QString &settings, const TWindowSwitches &s)
{
    TIniFile ini(settings);
    const std::pair<const QString *, std::pair<const char *, int>> values[] = {
        {&Gui, {"AllignWalls", s.AlignWalls}},       {&Gui, {"AllighnObjects", s.AlignObjects}},
        {&Gui, {"Net", s.Net}},                      {&Gui, {"GlobalLight", s.GlobalLight}},
        {&Gui, {"Ruler", s.Ruler}},
        {&Gui, {"WallTransparence", s.WallTransparence}}, {&Gui, {"ReduceScene", s.ReduceScene}},
        {&Interface, {"Hints", s.Hints}},            {&Interface, {"Wireframe mode", s.WireframeMode}},
        {&Interface, {"InfoTree", s.InfoTree}},
        {&StartWin, {"Button", s.StartButton}}};
    bool written = true;
    // Scheme 2 writes 0, 0, 1, 0 and scheme -1 writes four zeros. The write stands before the &&
    // so that one failure does not keep the later keys from being written.
    for (int i = 0; i < 4; ++i)
        written = ini.WriteInteger(Interface, QStringLiteral("Color%1").arg(i + 1), s.ColourScheme == i) && written;
    for (const auto &[section, kv] : values) {
        const QString key = QString::fromLatin1(kv.first);
        // Switches are written as the original's booleans ("1"/"0").
        written = ini.WriteInteger(*section, key, kv.second) && written;
    }
    return written;
}

bool ReadWindowPlace(const QString &settings, TWindowPlace &place)
{
    const TIniFile ini(settings);
    // The zero defaults make a missing Width or Height fail the test below, before `place` is
    // touched.
    const QRect normal(ini.ReadInteger(MainForm, QStringLiteral("Left"), 0), ini.ReadInteger(MainForm, QStringLiteral("Top"), 0),
                       ini.ReadInteger(MainForm, QStringLiteral("Width"), 0),
                       ini.ReadInteger(MainForm, QStringLiteral("Height"), 0));
    if (normal.width() <= 0 || normal.height() <= 0) return false;
    place.Normal = normal;
    place.Maximized = ini.ReadBool(MainForm, QStringLiteral("Maximized"), false);
    return true;
}

bool WriteWindowPlace(const QString &settings, const TWindowPlace &place)
{
    TIniFile ini(settings);
    // The keys go in as one update, and the result reported is that of EndUpdate, not of the
    // single writes.
    ini.BeginUpdate();
    const std::pair<const char *, int> values[] = {{"Left", place.Normal.left()},
                                                   {"Top", place.Normal.top()},
                                                   {"Width", place.Normal.width()},
                                                   {"Height", place.Normal.height()},
                                                   {"Maximized", place.Maximized}};
    for (const auto &[key, value] : values) ini.WriteInteger(MainForm, QString::fromLatin1(key), value);
    return ini.EndUpdate();
}

QString ReadLastProjectFolder(const QString &settings)
{
    return TIniFile(settings).ReadString(MainForm, QStringLiteral("LastProjectFolder"), QString());
}

bool WriteLastProjectFolder(const QString &settings, const QString &folder)
{
    // Every open notes its folder: a folder already noted costs no rewrite of the file (and
    // no wait for the disk).
    TIniFile ini(settings);
    const QString key = QStringLiteral("LastProjectFolder");
    // A missing key and an empty value both read as an empty string here; ValueExists tells them
    // apart, so an empty folder is still written when the key is absent.
    if (ini.ValueExists(MainForm, key) && ini.ReadString(MainForm, key, QString()) == folder) return true;
    return ini.WriteString(MainForm, key, folder);
}

TDockKeys NodePanelKeys() { return {QStringLiteral("NodePanel"), Interface, QStringLiteral("StayOnTop")}; }

TDockKeys ToolPagesKeys() { return {QStringLiteral("ToolPages"), MainForm, QStringLiteral("ToolPagesFloating")}; }

void ReadDockPlace(const QString &settings, const TDockKeys &keys, TDockPlace &place)
{
    const TIniFile ini(settings);
    // The dock's name is a prefix: "NodePanel" and "Area" make the key NodePanelArea.
    const auto key = [&keys](const char *suffix) { return keys.Name + QLatin1String(suffix); };
    place.Floating = ini.ReadBool(keys.FloatingSection, keys.FloatingKey, place.Floating);
    const int area = ini.ReadInteger(MainForm, key("Area"), place.Area);
    // Exactly one side must be stored: 0 and combinations of sides match none of the four, and the
    // area passed in stays.
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea || area == Qt::TopDockWidgetArea ||
        area == Qt::BottomDockWidgetArea)
        place.Area = area;
    const int extent = ini.ReadInteger(MainForm, key("Extent"), place.Extent);
    if (extent > 0) place.Extent = extent;
    const QRect rect(ini.ReadInteger(MainForm, key("Left"), 0), ini.ReadInteger(MainForm, key("Top"), 0),
                     ini.ReadInteger(MainForm, key("Width"), 0), ini.ReadInteger(MainForm, key("Height"), 0));
    if (rect.width() > 0 && rect.height() > 0) place.Float = rect;
}

bool WriteDockPlace(const QString &settings, const TDockKeys &keys, const TDockPlace &place)
{
    TIniFile ini(settings);
    ini.BeginUpdate();
    ini.WriteInteger(keys.FloatingSection, keys.FloatingKey, place.Floating);
    // An empty default rectangle goes out with width 0 and height 0, which ReadDockPlace takes as
    // no rectangle, so the state "none kept" survives a round trip.
    const std::pair<const char *, int> values[] = {{"Area", place.Area},
                                                   {"Extent", place.Extent},
                                                   {"Left", place.Float.left()},
                                                   {"Top", place.Float.top()},
                                                   {"Width", place.Float.width()},
                                                   {"Height", place.Float.height()}};
    for (const auto &[suffix, value] : values) ini.WriteInteger(MainForm, keys.Name + QLatin1String(suffix), value);
    return ini.EndUpdate();
}
