#pragma once
// The window's four colour schemes ("Схема - серый", "- темно серый", "- черный", "- белый"):
// buttons at the bottom of the window, at most one down; the scheme down colours every window
// of the program. Each scheme keeps every text legible on its background.
#include <QPalette>

class QMainWindow;

constexpr int ColourSchemeCount = 4;
// Scheme 0 grey, 1 dark grey, 2 black, 3 white.
QPalette SchemePalette(int scheme);
// Adds `btnSkinColor1` .. `btnSkinColor4` to the window's status bar.
void InstallColourSchemes(QMainWindow &window);
// The scheme whose button is down, or -1; pressing one (or -1: none) applies it.
int CurrentColourScheme(const QMainWindow &window);
void ChooseColourScheme(QMainWindow &window, int scheme);
