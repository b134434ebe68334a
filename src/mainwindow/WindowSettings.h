#pragma once
// The window's switches kept in settings.ini between runs: [GUI] binds, grid, virtual light,
// rulers, transparent walls and scene simplification, [INTERFACE] Hints, [STARTWIN] Button (the
// new-project dialog's room template). Read at the first showing, written at close. The box
// display ([INTERFACE] "Wireframe mode") is written but never read: every run starts without it.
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
};

// Each key present with a readable value in range replaces the state given; a missing, garbled
// or out-of-range value keeps it. Hints and the colour scheme are read only when [INTERFACE] exists.
void ReadWindowSwitches(const QString &settings, TWindowSwitches &state);
// False when the file could not be written (it is then unchanged).
bool WriteWindowSwitches(const QString &settings, const TWindowSwitches &state);
