/*
 * Turns a press on a product in the catalogue list into an object being placed in the 3D scene.
 * The constructor wires the list so that a press records the row in PendingProduct. During a drag
 * the event filter passes the mouse on to the widget under the cursor, and InsertPending consumes
 * the pending row, inserts it as one undo group and hands the new node over for placing.
 * TakeBackInsertion undoes that step while it is still the newest one. SetScene and SetDatabases
 * must both have supplied objects before InsertPending can succeed.
 */
#include "objects/ui/ObjectsBrowser.h"

#include "editing/SceneEdit.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace Objects {

namespace {
QToolButton *Button(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
}

TFrameObjectsFolderTree::TFrameObjectsFolderTree(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameObjectsFolderTree"));
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    closeBtn = Button(strip, "closeBtn", QStringLiteral("×"), TranslateText(QStringLiteral("Закрыть")));
    btnUp = Button(strip, "btnUp", QStringLiteral("↑"), TranslateText(QStringLiteral("Вверх")));
    IconSize1 = Button(strip, "IconSize1", QStringLiteral("110"), TranslateText(QStringLiteral("Крупные значки")));
    IconSize2 = Button(strip, "IconSize2", QStringLiteral("80"), TranslateText(QStringLiteral("Средние значки")));
    IconSize3 = Button(strip, "IconSize3", QStringLiteral("50"), TranslateText(QStringLiteral("Мелкие значки")));
    auto *sizes = new QButtonGroup(this);
    int kind = 0;
    // The ids follow the order of this list and are what SetIconSize receives on a click: "110"
    // gives 0, "80" gives 1, "50" gives 2.
    for (QToolButton *b : {IconSize1, IconSize2, IconSize3}) {
        b->setCheckable(true);
        sizes->addButton(b, kind++);
    }
    IconSize1->setChecked(true);
    for (QToolButton *b : {closeBtn, btnUp, IconSize1, IconSize2, IconSize3}) row->addWidget(b);
    row->addStretch(1);
    FrameABaseFolderTree1 = new TFrameABaseFolderTree(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(FrameABaseFolderTree1, 1);

    TFrameABaseFolder *list = FrameABaseFolderTree1->List;
    connect(closeBtn, &QToolButton::clicked, this, [this] { closeBtnClick(); });
    connect(btnUp, &QToolButton::clicked, this, [list] { list->GoUp(); });
    connect(sizes, &QButtonGroup::idClicked, this, [list](int id) { list->SetIconSize(id); });
    // The row is stored before OnProductSelect fires, so a subscriber that reads PendingProduct
    // already sees the new one. The cast requires that the list delivers product rows only.
    list->OnItemClick = [this](TAFolderBase *rowBase) {
        FrameABaseFolderTree1->CurrentRow = rowBase;
        PendingProduct = static_cast<TDBRowObjectProduct *>(rowBase);
        OnProductSelect.Fire(PendingProduct);
        if (EnsureObjectMode) EnsureObjectMode();
    };
    list->OnItemRightClick = [this](TAFolderBase *rowBase) {
        if (OpenEditor) OpenEditor(static_cast<TDBRowObjectProduct *>(rowBase));
    };
    list->OnListKey = [this](int &key) {
        if (key == Qt::Key_Escape) PendingProduct = nullptr;
    };
    // Qt delivers an item view's mouse events to its viewport, so the filter sits there and not on
    // the list widget. It goes in last because eventFilter reads FrameABaseFolderTree1.
    list->ListView->viewport()->installEventFilter(this);
}

// Watches the list's viewport for moves and releases; other events take the normal route.
// Returning true keeps an event from the list, which happens only when it was passed on to a
// target.
bool TFrameObjectsFolderTree::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *viewport = FrameABaseFolderTree1->List->ListView->viewport();
    const QEvent::Type type = event->type();
    if (watched != viewport || (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QFrame::eventFilter(watched, event);
    auto *e = static_cast<QMouseEvent *>(event);
    const QPointF global = e->globalPosition();
    // The widget under the cursor in the browser's own window (a tip shown over a view is no
    // target), else in whichever window lies there (the browser floating over the views).
    QWidget *target = nullptr;
    // Qt keeps sending the moves of a held button to the viewport even outside it, with positions
    // such as (-30, 40). Inside the viewport the target stays null and the list handles the mouse
    // itself.
    if (!viewport->rect().contains(e->position().toPoint())) {
        QWidget *top = window();
        const QPoint local = top->mapFromGlobal(global.toPoint());
        target = top->rect().contains(local) ? top->childAt(local) : QApplication::widgetAt(global.toPoint());
    }
    // The browser and its own children are no drop target, so dragging across the tool strip
    // passes nothing on.
    if (target && (target == this || isAncestorOf(target))) target = nullptr;
    const auto send = [&](QEvent::Type kind, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent forwarded(kind, target->mapFromGlobal(global), global, button, buttons, e->modifiers());
        QApplication::sendEvent(target, &forwarded);
    };
    if (type == QEvent::MouseMove) {
        // The list holds the mouse while its button is down: the moves go on to the view.
        if (!(e->buttons() & Qt::LeftButton) || !(PendingProduct || FDragTarget) || !target) return false;
        // InsertPending clears PendingProduct, so from then on it is FDragTarget that lets further
        // moves of the same drag through the test above.
        FDragTarget = target;
        send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        return true;
    }
    // Without a forwarded move there was no drag, and the release stays an ordinary click for the
    // list. The product then remains pending.
    if (!FDragTarget || e->button() != Qt::LeftButton) return false;
    FDragTarget = nullptr;
    if (!target) return false;
    // The move brings the target up to the release point first; the press and release pair that
    // follows amounts to a complete click there.
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    return true;
}

TFrameObjectsFolderTree::~TFrameObjectsFolderTree() = default;

// Both pointers are kept without taking ownership. InsertPending refuses to work while either is
// null.
void TFrameObjectsFolderTree::SetScene(CMyD3DApp *engine, CFurnitureTree *tree)
{
    FEngine = engine;
    FTree = tree;
}

void TFrameObjectsFolderTree::SetDatabases(TObjectDatabases *db)
{
    // The pending row belongs to the previous set's table, so it is dropped together with the set.
    // Clearing the section lets RestoreBookmark open the same section again for the new set.
    FDb = db;
    PendingProduct = nullptr;
    BookmarkSection.clear();
    if (FDb) SetRoot(0);
}

bool TFrameObjectsFolderTree::RestoreBookmark(const QString &section)
{
    if (section == BookmarkSection) return false;
    TIniFile ini(Paths::Join(QStringLiteral("\\catalogue.ini")));
    const int32_t key = ini.ReadInteger(QStringLiteral("object_bookmarks"), section, -1);
    // A bookmarked folder opens inside the whole catalogue: rooted at it, the tree would show
    // only its sub-folders (none for a leaf) and "↑" could never leave it.
    TDBRowObjectCatalogue *folder = key > 0 && FDb ? FDb->DBTableObjectCatalogue->FindByKey(key) : nullptr;
    // A stored key 12 that names a folder gives root 0 with folder 12 selected. If no such folder
    // is found, the key itself becomes the root, as do 0 and the -1 of a missing entry.
    SetRoot(folder ? 0 : key);
    if (folder) FrameABaseFolderTree1->SelectRow(folder);
    // Set only now, because SetRoot clears the section.
    BookmarkSection = section;
    return true;
}

void TFrameObjectsFolderTree::SetRoot(int32_t rootKey)
{
    if (FDb) FrameABaseFolderTree1->SetTables(FDb->DBTableObjectCatalogue, FDb->DBTableObjectProducts, rootKey);
    FrameABaseFolderTree1->SelectRow(nullptr);
    BookmarkSection.clear();
}

void TFrameObjectsFolderTree::closeBtnClick()
{
    if (OnClose) OnClose();
}

// Returns true only when a node was inserted and its placing has begun. SS_CTRL in shift skips the
// question to OnBeforeInsert, so no subscriber can take the product over.
bool TFrameObjectsFolderTree::InsertPending(int shift)
{
    // IndexOf comes before the row is read: the product may have been deleted from the table since
    // it was pressed.
    if (!PendingProduct || !FDb || FDb->DBTableObjectProducts->IndexOf(PendingProduct) < 0 || !FTree || !FEngine)
        return false;
    TDBRowObjectCatalogue *folder = FDb->DBTableObjectCatalogue->FindByKey(PendingProduct->ParentIndex);
    // A subscriber that answers true has taken the product over.
    if (!(shift & SS_CTRL) && OnBeforeInsert.Fire(FTree, PendingProduct, folder)) return false;
    OnInsert.Fire(FTree, PendingProduct, folder);
    // Cleared before the insertion, so a product that fails to insert is not tried again on the
    // next call. The local pointer serves the rest of the method.
    TDBRowObjectProduct *product = PendingProduct;
    PendingProduct = nullptr;
    PickObject(FTree, nullptr, nullptr);
    // One undo group, closed on every exit, errors included.
    UndoRedo::BeginAdd(1, TranslateText(QStringLiteral("Вставка объекта из каталога")));
    // The hooks stay with the undo step and can run after this browser is gone, so they capture
    // the engine pointer and not this.
    CMyD3DApp *engine = FEngine;
    try {
        LastInsertedIndex = InsertToScene(*product, FTree, 0, InsertContext);
    } catch (const NkError &e) {
        UndoRedo::EndAddWithHooks({}, {});
        LastInsertedIndex = -1;
        if (ShowMessage) ShowMessage(e.Message());
        return false;
    }
    UndoRedo::EndAddWithHooks([engine](UndoRedo::TCAUndoRedo *) { engine->Render(); },
                              [engine](UndoRedo::TCAUndoRedo *) { engine->Render(); });
    // Read after the group is closed, so the mark stands for the history with this insertion on
    // top. TakeBackInsertion compares against it.
    const UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    FInsertedMark = stack ? stack->StateMark() : 0;
    if (LastInsertedIndex < 0) return false;
    LastInsertedProductKey = product->Index;
    CFurnitureNode *node = TopLevelNode(FTree, LastInsertedIndex);
    node->GetAbout()->m_Product.catalogueType = static_cast<int16_t>(folder ? folder->GetCatalogueType() : 0);
    StartPlacing(FTree, node);
    FEngine->Render();
    // Fired last, when the index, the product key and the placing state are all set for the
    // subscribers.
    OnAfterInsert.Fire(FTree, product, LastInsertedIndex);
    return true;
}

bool TFrameObjectsFolderTree::TakeBackInsertion()
{
    UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack();
    // The mark is used up by the attempt whatever its outcome, so a second call returns false. If
    // the insertion left mark 7 and a later edit moved the stack to 8, the comparison fails and
    // nothing is undone.
    const uint64_t mark = std::exchange(FInsertedMark, 0);
    if (!stack || mark == 0 || stack->StateMark() != mark || !FTree || !FTree->PendingNode() ||
        FTree->PendingNode() != TopLevelNode(FTree, LastInsertedIndex))
        return false;
    try {
        if (!UndoRedo::Undo()) return false;
    } catch (const NkError &) {
        // The stack emptied itself; the caller deletes what is left.
        return false;
    }
    // Without this the undone insertion could be brought back by a redo.
    stack->DiscardRedo();
    return true;
}

}
