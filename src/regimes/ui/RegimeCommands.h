#pragma once
// The main window's regime commands "2D Планировщик", "3D Планировщик" and "3D Конструктор"
// (the window connects its handlers to them); the regime's controls follow the feature table.
#include <cstdint>

class QMainWindow;
class CMyD3DApp;
class CFurnitureTree;

namespace Regime {
// Adds the menu "Режим работы" (mi2DPlane, mi3DPlane, mi3DProd) to the window, sets the main
// view to regime 0 and keeps the check marks and the regime-dependent controls (found by name
// in the window) in step with the regime.
void InstallRegimeCommands(QMainWindow &window, CMyD3DApp *app, CFurnitureTree *tree);
// Checks the regime command of `regime` and clears the others.
void CheckRegimeCommands(QMainWindow &window, uint32_t regime);
// Adds "&Упрощение сцены" to the window's view menu: off, automatic, permanent and the settings.
void InstallSimplifyCommands(QMainWindow &window, CMyD3DApp *app);
// Paints the labels of the products in the 2D planner over the views.
void InstallPlannerLabels(CMyD3DApp *app, CFurnitureTree *tree);
// Binds the cornice tool to the views of the main window and paints its outlines.
void InstallCrownPlace(CMyD3DApp *app, CFurnitureTree *tree);
}
