#pragma once
// The fittings page of the node property panel ("Фурнитура"): the fittings shown on the chosen
// panel, optionally grouped by name and placement, with the selected row in the fastening or
// the facial fitting frame. The panel hosts it through ShowNode and AppliesTo.
#include "geometry/D3DMath.h"

#include <QFrame>
#include <functional>
#include <vector>

class QCheckBox;
class QPainter;
class QTabWidget;
class QTableWidget;
class QWidget;
class TInfoFurnitureNode;
class TMasterFurniture;

namespace Fittings {

class TFrameMatFurnitureBuckle;
class TFrameMatFurnitureFacial;

class TFrameMatFurniture : public QFrame {
    Q_OBJECT
public:
    explicit TFrameMatFurniture(QWidget *parent = nullptr);

    // Makes the node current and fills the page; false when it has nothing to show (no node, a
    // planner regime, no fitting shown on it).
    bool ShowNode(TInfoFurnitureNode *node);
    // Whether the page has something to show for the node.
    static bool AppliesTo(TInfoFurnitureNode *node);
    void SetShown(bool shown);

    // A release in the view: the fitting under it becomes the selected row (ungrouped only).
    // Always false, so the panel's other pages see the event too.
    bool MouseUp(int button, int x, int y);
    // A press and a move in the view go to the facial frame while its sheet is shown (a press on
    // a corner of the fitting's face turns the fitting); true: handled.
    bool MouseDown(int button, int shift, int x, int y);
    bool MouseMove(int shift, int x, int y);
    // Over the view after the scene: the boxes of the chosen row's fittings in green and the
    // facial frame's corners.
    void PaintOverlay(QPainter &canvas);
    // View pixels to a world line (none: the node's view).
    std::function<bool(int x, int y, D3DVECTOR &origin, D3DVECTOR &direction)> Unproject;

    void chIsGroupClick();
    void sgFurnituresClick();
    void OnFittingChanged();
    void OnFittingDeleted();

    TInfoFurnitureNode *Node() const { return FNode; }
    const std::vector<TMasterFurniture *> &Fittings() const { return FFittings; }
    const std::vector<std::vector<TMasterFurniture *>> &Groups() const { return FGroups; }

    // The node property panel's own refresh after a deletion.
    std::function<void()> OnOwnerChanged;

    QTabWidget *Pages = nullptr;
    QWidget *tcBuckle = nullptr, *tcFacial = nullptr;
    TFrameMatFurnitureBuckle *FrameMatFurnitureBuckle1 = nullptr;
    TFrameMatFurnitureFacial *FrameMatFurnitureFacial1 = nullptr;
    QCheckBox *chIsGroup = nullptr;
    QTableWidget *sgFurnitures = nullptr;

private:
    static void Collect(TInfoFurnitureNode *node, std::vector<TMasterFurniture *> &out);
    void FillGrid();
    // The fitting of a grid row (the group's first when grouped); none outside the list.
    TMasterFurniture *RowFitting(int row) const;
    void Render();
    TInfoFurnitureNode *FNode = nullptr;
    std::vector<TMasterFurniture *> FFittings;
    std::vector<std::vector<TMasterFurniture *>> FGroups;
    bool FShown = true;
};

}
