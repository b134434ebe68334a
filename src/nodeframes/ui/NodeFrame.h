#pragma once
// What every page of the node property panel offers the panel: it takes a node and answers
// whether its page applies, becomes the shown page or stops being it, draws its marks over the
// views and may take the views' mouse and keys (true: handled).
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPainter;
class QTableWidget;
class TInfoFurnitureNode;
class TInfoCanvas;

// The pages' list grid: a header row of the translated captions, rows 16 pixels high, one row
// chosen at a time, nothing typed in.
QTableWidget *MakeListGrid(QWidget *parent, const char *name, const std::vector<const char *> &captions,
                           const std::vector<int> &widths);
// The picture of the chosen row's material, 96 pixels square.
QLabel *MakePreview(QWidget *parent);
// The panel "PanelPreview" that holds the picture: the picture fills its top, square, and the
// panel keeps as wide as it is high less what `less` answers (the strip below the picture), up
// to 240 pixels.
QWidget *MakePreviewPanel(QWidget *parent, QLabel *picture, std::function<int()> less);

class TNodeFrame : public QWidget {
public:
    using QWidget::QWidget;
    // None clears the page.
    virtual bool SetNode(TInfoFurnitureNode *node) = 0;
    // A page that becomes shown refreshes itself from its node.
    virtual void SetActive(bool active);
    virtual void Paint(TInfoCanvas &) {}
    // Drawings in view pixels over the scene, after the model's lines and boxes.
    virtual void PaintOverlay(QPainter &) {}
    virtual bool MouseDown(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) { return false; }
    virtual bool MouseMove(int /*shift*/, int /*x*/, int /*y*/) { return false; }
    virtual bool MouseUp(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) { return false; }
    virtual bool KeyDown(int /*key*/, int /*shift*/) { return false; }
    virtual bool KeyPress(int /*key*/) { return false; }
    virtual bool KeyUp(int /*key*/, int /*shift*/) { return false; }
    TInfoFurnitureNode *Node() const { return FNode; }
    bool IsShown() const { return FShown; }

    // Set by the panel: the page changed the node's structure (its tabs may change).
    std::function<void()> OnChange;

protected:
    // The views of the node's tree are drawn again.
    void RenderNodeViews() const;
    TInfoFurnitureNode *FNode = nullptr;
    bool FShown = false;
};
