#pragma once
// Long items (worktops, plinths, wall panels: products of folders of catalogue type 4) run
// between two ends the user picks in a view, each a wall edge or a placed object. The items are
// stretched along their own X axis to the run's length, turned to its direction and seated at
// the height and depth the anchor rows between the run's objects and the item prescribe.
#include "geometry/D3DMath.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class CMyD3DApp;
struct _COMPLEXMESH;

namespace Objects {

class TAnchorsInfo;
class TDBRowObjectCatalogue;
class TDBRowObjectProduct;
class TDBTableAnchors;
class TObjectDatabases;
struct TInsertContext;

// One picked end: a wall edge's two world points, or an object's box corners (minimum,
// maximum; the object's own frame) with its world matrix.
struct TRunEnd {
    D3DVECTOR P[2]{};
    D3DMATRIX Matrix = IdentityMatrix();
    bool OnWall = false;
};

// The run on the floor plane (y = 0): A1, A2 the first end's side, B1, B2 the second's.
struct TRun {
    D3DVECTOR A1{}, A2{}, B1{}, B2{};
    bool Swapped = false; // A1 and A2 were swapped so that the outline does not cross itself
};

// Whether a first end gives the run a direction: a wall edge standing upright (its points
// meet on the floor) or an object without depth gives none.
bool EndHasDirection(const TRunEnd &end);
// The run between the ends; each object end becomes the side of its box farther from the
// other end. None when the first end gives no direction.
std::optional<TRun> ComputeRun(const TRunEnd &first, const TRunEnd &second);

// The long items on offer: products of folders of catalogue type 4 or 7 not named "Virtual",
// in folder and product order.
std::vector<TDBRowObjectProduct *> LongItemsOnOffer(const TObjectDatabases &db);

// Inserts each product along the run as the undo step "Вставка длинномеров" (closed on every
// exit). Objects of the run with anchor rows for an item are moved by the rows' offsets and
// their neighbours pushed aside; items other than worktops are trimmed against anchored
// objects and other long items. An item whose model has no length of its own is taken out
// again; a product that gives no object ends the list. The new objects, in order.
std::vector<CFurnitureNode *> InsertLongItems(TAnchorsInfo &anchors, const std::vector<TDBRowObjectProduct *> &items,
                                              const TRun &run, const TDBTableAnchors *rows, const TInsertContext &context,
                                              const std::function<void()> &render = {});

// Picking the two ends with the mouse, armed by a long item chosen in the catalogue browser.
class TLongItemPicker {
public:
    explicit TLongItemPicker(CFurnitureTree *tree) : FTree(tree) {}

    // The browser's before-insert: a product of a type 4 folder for the document's tree is
    // taken over (the caller's product becomes none) and the first end is awaited.
    bool OnBeforeInsertProduct(CFurnitureTree *tree, TDBRowObjectProduct *&product, TDBRowObjectCatalogue *folder);
    // The folder type's test is the caller's (an armed picker for tests and other callers).
    void Arm(TDBRowObjectProduct *product);
    void Disarm();
    // 0 idle, 1 waiting for the first end, 2 for the second.
    int State() const { return FState; }
    TDBRowObjectProduct *Product() const { return FProduct; }

    // A press in a view (panel point): true when picking took it, also when nothing usable
    // lay there. The second end runs OnRun and ends the picking.
    bool MouseDown(CMyD3DApp *app, int x, int y);
    // The picking of one end: a first end without direction is refused (said, the first end
    // is awaited again); the second end runs OnRun and ends the picking. False when not picking.
    bool TakeEnd(const TRunEnd &end);
    // A move: the wall edge or object under the cursor is remembered for the outline. True
    // when something usable lies there.
    bool MouseMove(CMyD3DApp *app, int x, int y);

    // What lies under the cursor, and the first end while the second is awaited.
    const TRunEnd *Hovered() const { return FHover ? &FHoverEnd : nullptr; }
    const TRunEnd *FirstEnd() const { return FState == 2 ? &FFirst : nullptr; }

    // The main window's part: which meshes are walls, a refused end's message, the run.
    std::function<bool(_COMPLEXMESH *)> IsWallMesh;
    std::function<void(const QString &)> ShowMessage;
    std::function<void(TDBRowObjectProduct *, const TRun &)> OnRun;
    // The base an object is seated on by anchor, or null.
    std::function<CFurnitureNode *(CFurnitureNode *)> BaseOf;

private:
    // The end under the point: false when nothing usable lies there.
    bool EndAt(CMyD3DApp *app, int x, int y, TRunEnd &end) const;
    CFurnitureTree *FTree;
    TDBRowObjectProduct *FProduct = nullptr;
    int FState = 0;
    TRunEnd FFirst, FHoverEnd;
    bool FHover = false;
};

}
