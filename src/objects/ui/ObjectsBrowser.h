#pragma once
// The objects catalogue browser: a tool strip over the folder tree pair of the objects
// catalogue. A pressed product waits until the mouse next moves over a 3D view; the browser
// then puts it into the room as one undo step and lets it follow the mouse until dropped.
#include "framework/Events/TDPEvent.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductModel.h"
#include "objects/ui/FrameABaseFolder.h"

#include <QFrame>
#include <QPointer>

class CFurnitureTree;
class CMyD3DApp;
class QToolButton;

namespace Objects {

class TFrameObjectsFolderTree : public QFrame {
    Q_OBJECT
public:
    explicit TFrameObjectsFolderTree(QWidget *parent = nullptr);
    ~TFrameObjectsFolderTree() override;

    void SetScene(CMyD3DApp *engine, CFurnitureTree *tree);
    // Shows the catalogue of that set (none: nothing).
    void SetDatabases(TObjectDatabases *db);
    // Opens the folder "catalogue.ini" bookmarks for the section, within the whole catalogue,
    // unless the section is already shown.
    bool RestoreBookmark(const QString &section);
    void SetRoot(int32_t rootKey);
    // Inserts the pending product; false when there is none or a subscriber took it over.
    bool InsertPending(int shift);
    // The product inserted last, still waiting to be placed, is taken back with its undo step
    // and nothing is left to redo: the history is as before it. False when its step is not the
    // last one any more, or it was placed.
    bool TakeBackInsertion();
    void closeBtnClick();

    TDBRowObjectProduct *PendingProduct = nullptr;
    QString BookmarkSection;
    int32_t LastInsertedIndex = -1;
    int32_t LastInsertedProductKey = -1;
    TInsertContext InsertContext;

    Events::TPEvent<CFurnitureTree *, TDBRowObjectProduct *&, TDBRowObjectCatalogue *> OnBeforeInsert;
    Events::TPEvent<CFurnitureTree *, TDBRowObjectProduct *, TDBRowObjectCatalogue *> OnInsert;
    Events::TPEvent<CFurnitureTree *, TDBRowObjectProduct *, int32_t> OnAfterInsert;
    Events::TPEvent<TDBRowObjectProduct *> OnProductSelect;
    // The main window's upkeep: the object mode when no mode button is down, hiding (the
    // catalogue button goes up), opening the catalogue editor on a product.
    std::function<void()> EnsureObjectMode, OnClose;
    std::function<void(TDBRowObjectProduct *)> OpenEditor;
    std::function<void(const QString &)> ShowMessage;

    TFrameABaseFolderTree *FrameABaseFolderTree1 = nullptr;
    QToolButton *closeBtn = nullptr, *btnUp = nullptr, *IconSize1 = nullptr, *IconSize2 = nullptr, *IconSize3 = nullptr;

protected:
    // A product pressed and dragged out of the list: the widget under the cursor (a view)
    // sees the mouse as after a click on the product, and the release drops it there.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FDragTarget;
    CMyD3DApp *FEngine = nullptr;
    CFurnitureTree *FTree = nullptr;
    TObjectDatabases *FDb = nullptr;
    // The undo stack's mark of the last insertion's step (0: none).
    uint64_t FInsertedMark = 0;
};

}
