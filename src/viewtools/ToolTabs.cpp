/*
 * Switches the tool sheet and the mouse mode and raises the buttons that no longer apply. Sheet
 * and mode are read and changed through the host's callbacks, and a callback that is not set is
 * skipped.
 */
#include "viewtools/ToolTabs.h"

namespace ViewTools {
namespace {
// The move, lamp, rotate and scale tools survive a sheet switch (4 is never set but lies in
// the range callers test).
bool KeepsObjectTools(int mode) { return mode >= 4 && mode <= 8; }
}

void TToolTabs::ShowToolTab(const QString &sheet)
{
    const QString current = GetActiveToolTab();
    const bool switching = current != sheet;
    if (switching && FHost.HideWallMaterialChooser) FHost.HideWallMaterialChooser();
    if (sheet.isEmpty() && FHost.PanelVisible && FHost.PanelVisible() && FHost.ShowPanel) FHost.ShowPanel(false);
    if (switching) {
        // The release runs before SetCurrent, while the sheet being left is still the current one.
        if (!KeepsObjectTools(GetMouseMode())) Release(sheet);
        if (FHost.SetCurrent) FHost.SetCurrent(sheet);
        if (FHost.PagesChanged) FHost.PagesChanged();
    } else if (sheet.isEmpty()) {
        Release(sheet);
    }
    if (sheet.isEmpty() && FHost.RaiseButton)
        for (const char *name : SheetToolButtons) FHost.RaiseButton(name);
    if (!sheet.isEmpty() && FHost.PanelVisible && !FHost.PanelVisible() && FHost.ShowPanel) FHost.ShowPanel(true);
}

void TToolTabs::SetMouseMode(int mode, int param)
{
    const int current = GetMouseMode();
    if (mode != current) {
        if (mode >= 3 && mode <= 8) {
            if (current == 3) {
                if (FHost.ReleaseCameraTool) FHost.ReleaseCameraTool();
                if (FHost.RaiseButton)
                    for (const char *name : CameraToolButtons) FHost.RaiseButton(name);
            }
        } else {
            const bool designer = GetActiveToolTab() == tcFurnitureDesigner;
            // In the furniture designer, mode 1, and mode 0 when it follows modes 3 to 8, leave
            // the object tools as they are.
            if (!(designer && (mode == 1 || (mode == 0 && current >= 3 && current <= 8)))) Release(QString());
        }
    }
    // Stored even when the mode is unchanged, because the parameter may differ.
    if (FHost.Store) FHost.Store(mode, param);
}

}
