#pragma once
// The cabinet tool ("tcCupboard"): a frame without controls that brings its tool page up while a
// parametric cabinet is selected and leaves it when the selection leaves the cabinet or the
// cabinet goes; it keeps the cabinet classes' default plates valid for the bound document and
// draws the highlighted cabinet node over the views. Each main window holds its own.
#include "framework/Events/TDPEvent.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureTree;
class QColor;
class QPainter;
class TCupboard;
struct TCupboardNotices;
class TDependPanel;
class TInfoFurnitureTree;

class TFrameCupboard : public QWidget {
public:
    explicit TFrameCupboard(QWidget *parent = nullptr);
    ~TFrameCupboard() override;

    // Binds the document of the scene tree (none: unbinds); its views get the paint handler,
    // which leaves the views of the tree bound before, and the frame follows the cabinets of
    // that document only.
    void SetTree(CFurnitureTree *engineTree);
    // The new project: every cabinet of the scene tree goes.
    int32_t ClearTree(CFurnitureTree *engineTree);
    TCupboard *Current() const { return FCurrent; }
    TInfoFurnitureTree *Tree() const { return FTree; }
    bool MouseDown(int, int, int, int) { return false; }
    bool MouseMove(int, int, int) { return false; }
    bool MouseUp(int, int, int, int) { return false; }
    void Paint(QPainter &canvas);
    bool Paints() const;
    // The tool page switch asked for this page, or for the page already current: nothing to do.
    void ToolTabChanged() {}

    // The tool page host.
    std::function<bool()> IsToolTabActive;
    std::function<void(bool show)> ShowToolTab;
    // The paint handler given to and taken from the views of a tree (by default its 3D
    // application's canvas handlers).
    std::function<void(TInfoFurnitureTree *, std::function<void(QPainter &)>)> AddPaint;
    std::function<void(TInfoFurnitureTree *)> RemovePaint;
    // The highlighted cabinet node (-1 none) and parts: the primary drawn blue, or silver under
    // a secondary one drawn blue. Nothing sets them yet.
    int32_t HighlightKey = -1;
    TDependPanel *PrimaryPart = nullptr;
    TDependPanel *SecondaryPart = nullptr;

private:
    void Follow(TCupboardNotices *notices);
    void SetCupboard(TCupboard *cupboard);
    void HideToolTab();
    void CupboardDestroyed(TCupboard *cupboard);
    // A highlighted part that goes is no longer drawn.
    void PartDestroyed(TDependPanel *part);
    // A present part's box in its node's placement, or the cabinet's.
    static void PaintPart(QPainter &canvas, TDependPanel *part, const QColor &colour);
    TCupboard *FCurrent = nullptr;
    TInfoFurnitureTree *FTree = nullptr;
    // The frame follows the current cabinet of the bound document while it lives.
    std::vector<Events::TLink> FCabinetLinks;
};
