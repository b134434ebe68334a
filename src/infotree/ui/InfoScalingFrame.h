#pragma once
// The zone-scaling frame: the selected object's width, height and depth in millimetres, two
// cut lines per axis placed with the mouse in a view that looks across the axis, and a new size
// typed (Enter) or stepped that zone scaling applies.
#include "infotree/ZoneScaling.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class TFloatEdit;
class QSpinBox;
class QToolButton;
class CFurnitureTree;
class TInfoFurnitureNode;

class TFrameInfoScaling : public QWidget {
    Q_OBJECT
public:
    explicit TFrameInfoScaling(QWidget *parent = nullptr);

    void Bind(CFurnitureTree *tree) { FTree = tree; }
    void SetNode(TInfoFurnitureNode *node, bool resetZones);
    TInfoFurnitureNode *Node() const { return FNode; }
    // The sizes of the page's object as they are now, after an undo or a redo changed it; an
    // object the step took away is forgotten. False without an object.
    bool Refresh();
    // Exactly one selected object, and no cabinet section in it.
    bool CanScale() const;
    // The main window's "Трансформация": the page for the selected object.
    void OpenScaling();
    // Scales to the size (millimetres) along axis 0 (x), 1 (y) or 2 (z), one undo step; a size
    // the edit of that axis would refuse shows the edit's warning and changes nothing.
    void ApplySize(int axis, double millimetres);

    // Guards of the views' mouse handling; true: the event is used up here.
    bool MouseDownGuard();
    // The ray under the mouse meets the plane across the view through the object's centre.
    bool MouseMoveGuard(const D3DVECTOR &viewDirection, const D3DVECTOR &rayOrigin, const D3DVECTOR &rayDirection);
    bool MouseUpGuard();

    TFloatEdit *SizeEdit(int axis) const { return FSize[static_cast<std::size_t>(axis)]; }
    QToolButton *LineButton(int axis, int line) const { return FLines[static_cast<std::size_t>(axis * 2 + line)]; }
    std::vector<InfoScaling::TZoneScaling> &Zones(int axis) { return FZones[static_cast<std::size_t>(axis)]; }

    std::function<bool()> IsPageActive;
    std::function<void()> ShowPage;
    std::function<void()> RequestRender;
    std::function<void()> ClearControllerSelection;
    // The views' mouse mode while the page places cut lines.
    static constexpr int ZonesMouseMode = 17;
    std::function<void(int mode)> SetMouseMode;

private:
    UndoRedo::TUndoHook RenderHook();

    std::array<TFloatEdit *, 3> FSize{};
    std::array<QSpinBox *, 3> FSpin{};
    std::array<QToolButton *, 6> FLines{};
    std::array<std::vector<InfoScaling::TZoneScaling>, 3> FZones;
    CFurnitureTree *FTree = nullptr;
    TInfoFurnitureNode *FNode = nullptr;
    // The scene key of the object's node: an undo may take the node away, and a redo makes it
    // anew under the same key.
    int32_t FKey = -1;
    D3DVECTOR FMin{}, FMax{}, FSizes{};
    int FBusy = 0;
};
