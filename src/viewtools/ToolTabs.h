#pragma once
// The current tool sheet of the main window and the rules that keep it, the mouse mode and the
// tool buttons consistent. The mouse-mode store itself stays plain state in the engine (the
// camera tools write it directly to restore a saved mode); every tool of the views goes through
// these rules instead. The window lends its sheet control and buttons through the host.
#include <QString>
#include <functional>

namespace ViewTools {

// Tool sheets by name; an empty name means no sheet.
inline const QString tcRoomMaterials = QStringLiteral("tcRoomMaterials");
inline const QString tcLightCreate = QStringLiteral("tcLightCreate");
inline const QString tcLightProperties = QStringLiteral("tcLightProperties");
inline const QString tcRotator = QStringLiteral("tcRotator");
inline const QString tcEditMesh = QStringLiteral("tcEditMesh");
inline const QString tcSketcher = QStringLiteral("tcSketcher");
inline const QString tcFurnitureDesigner = QStringLiteral("tcFurnitureDesigner");
inline const QString tcRulers = QStringLiteral("tcRulers");

// The tool buttons raised when no sheet is asked for, in this order.
inline constexpr const char *SheetToolButtons[] = {
    "BtnRoomWalls", "BtnRoomWindows", "BtnRoomDoors", "BtnRoomHoles", "BtnRoomSizes", "BtnRoomSketcher",
    "BtnFurnPanels", "BtnJoint", "BtnEdge", "BtnContainer", "BtnFacade", "BtnFixture",
    "BtnFurnPrimitives", "BtnFurnText3d", "BtnFurnRotator", "BtnFurnLofter"};
// The camera tool buttons.
inline constexpr const char *CameraToolButtons[] = {"BtnZoomArea", "BtnSlide", "BtnRotate", "BtnZoom", "BtnUnknown"};

struct TToolTabHost {
    // The sheet control: current sheet ("" none) and making one current ("" leaves none).
    std::function<QString()> Current;
    std::function<void(const QString &)> SetCurrent;
    // Run after the current sheet changed.
    std::function<void()> PagesChanged;
    // Raises the object tool buttons and ends the edit of the sheet being left.
    std::function<void(const QString &sheet)> ReleaseObjectToolButtons;
    // The panel of the sheets.
    std::function<bool()> PanelVisible;
    std::function<void(bool)> ShowPanel;
    // Hides the wall-material chooser when it exists.
    std::function<void()> HideWallMaterialChooser;
    // Sets a button's down state without running its handler (absent buttons are skipped).
    std::function<void(const char *name)> RaiseButton;
    // Releases the camera tool (the engine's SetCameraTool(0)).
    std::function<void()> ReleaseCameraTool;
    // The plain mouse-mode store.
    std::function<int()> Mode;
    std::function<int()> Param;
    std::function<void(int, int)> Store;
};

class TToolTabs {
public:
    TToolTabs() = default;
    explicit TToolTabs(TToolTabHost host) : FHost(std::move(host)) {}
    // The window fills the host's parts as they come to exist.
    TToolTabHost &Host() { return FHost; }

    void ShowToolTab(const QString &sheet);
    bool IsToolTabActive(const QString &sheet) const { return GetActiveToolTab() == sheet; }
    QString GetActiveToolTab() const { return FHost.Current ? FHost.Current() : QString(); }
    void SetMouseMode(int mode, int param);
    int GetMouseMode() const { return FHost.Mode ? FHost.Mode() : 0; }
    int GetMouseModeParam() const { return FHost.Param ? FHost.Param() : 0; }

private:
    void Release(const QString &sheet)
    {
        if (FHost.ReleaseObjectToolButtons) FHost.ReleaseObjectToolButtons(sheet);
    }
    TToolTabHost FHost;
};

// The model length of one millimetre.
constexpr long double GetUnitScale() { return 0.001L; }
// Takes a tool code and does nothing (the hook the transform drag and wall moves call).
inline void NoOpToolHook(int) {}

}
