#pragma once
// The window's switches kept in settings.ini between runs: [GUI] binds, grid, virtual light,
// rulers, transparent walls and scene simplification, [INTERFACE] Hints, [STARTWIN] Button (the
// new-project dialog's room template). Read at the first showing, written at close. The box
// display ([INTERFACE] "Wireframe mode") is written but never read: every run starts without it.
// Beside them the window's own place ([MainForm]), the places of its docks and the folder of the
// last project opened or saved ([MainForm] LastProjectFolder), where the file dialogs start.
#include <QRect>
#include <QString>

struct TWindowSwitches {
    bool AlignWalls = true;      // [GUI] AllignWalls
    bool AlignObjects = false;   // [GUI] AllighnObjects
    bool Net = false;            // [GUI] Net
    bool GlobalLight = false;    // [GUI] GlobalLight: the virtual light source
    bool Ruler = false;          // [GUI] Ruler
    bool WallTransparence = false;
    int ReduceScene = 0;         // 0 off, 1 automatic, 2 permanent
    bool Hints = true;           // [INTERFACE] Hints
    int ColourScheme = -1;       // [INTERFACE] Color1 .. Color4: the scheme button down; -1 none
    bool WireframeMode = false;  // [INTERFACE] "Wireframe mode": the box display; written only
    int StartButton = 3;         // [STARTWIN] Button: 0 no walls, 1..3 the templates
    bool InfoTree = false;       // [INTERFACE] InfoTree: the object tree shown
};

// Each key present with a readable value in range replaces the state given; a missing, garbled
// or out-of-range value keeps it. Hints and the colour scheme are read only when [INTERFACE] exists.
void ReadWindowSwitches(const QString &settings, TWindowSwitches &state);
// False when the file could not be written (it is then unchanged).
bool WriteWindowSwitches(const QString &settings, const TWindowSwitches &state);

// The main window's normal (not maximised) rectangle in screen pixels and whether it was
// maximised: [MainForm] Left, Top, Width, Height, Maximized.
struct TWindowPlace {
    QRect Normal;
    bool Maximized = false;
};

// False, `place` unchanged, when no rectangle of positive size is stored.
bool ReadWindowPlace(const QString &settings, TWindowPlace &place);
bool WriteWindowPlace(const QString &settings, const TWindowPlace &place);
// Empty when none is stored.
QString ReadLastProjectFolder(const QString &settings);
bool WriteLastProjectFolder(const QString &settings, const QString &folder);

// Where the user left a dock of the window: floating or docked, the side it is docked at, its
// height below the views or its width beside them, and its floating window's rectangle.
struct TDockPlace {
    bool Floating = false;
    int Area = 0;     // Qt::DockWidgetArea; 0 none kept
    int Extent = 0;   // docked; 0 none kept
    QRect Float;      // empty: none kept
};
// The keys of one dock: [MainForm] <Name>Area, <Name>Extent, <Name>Left, <Name>Top, <Name>Width,
// <Name>Height, and its floating switch.
struct TDockKeys {
    QString Name, FloatingSection, FloatingKey;
};
// "Панель объекта": its floating switch is the "Поверх окон" button's ([INTERFACE] StayOnTop).
TDockKeys NodePanelKeys();
// The tool pages beside the views.
TDockKeys ToolPagesKeys();
// Each key present with a usable value replaces the state given.
void ReadDockPlace(const QString &settings, const TDockKeys &keys, TDockPlace &place);
bool WriteDockPlace(const QString &settings, const TDockKeys &keys, const TDockPlace &place);
