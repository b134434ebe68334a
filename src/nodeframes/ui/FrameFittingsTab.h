#pragma once
// The page "Фурнитура" of the panel: the fittings page of the fittings subsystem in the panel's
// page protocol. The panel asks it only when it refreshes its tabs (after a page changed the
// node's structure), never on a plain selection.
#include "nodeframes/ui/NodeFrame.h"

namespace Fittings {
class TFrameMatFurniture;
}

class TFrameFittingsTab : public TNodeFrame {
public:
    explicit TFrameFittingsTab(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void SetActive(bool active) override;
    // The page's fitting boxes and facial corners, and its presses on a corner.
    void PaintOverlay(QPainter &painter) override;
    bool MouseDown(int button, int shift, int x, int y) override;
    bool MouseMove(int shift, int x, int y) override;
    // A release over a fitting's object selects its row; the panel still offers the release on.
    bool MouseUp(int button, int shift, int x, int y) override;
    Fittings::TFrameMatFurniture *Page = nullptr;
};
