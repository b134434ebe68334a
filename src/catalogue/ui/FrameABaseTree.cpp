/*
 * Shows the rows of a folder table and, where enabled, of an item table as one tree, and carries
 * out the menu and button commands on them. SetTables connects the tables' row events and rebuilds
 * the tree; later added, changed and deleted rows arrive through those events and adjust single
 * nodes. Commands mostly act on FCurrent, which SetCurrent keeps along with FIsFolder, so the
 * selection must be brought into FCurrent before a command runs. FBuilding mutes the tree's
 * itemChanged handler while code writes to nodes, and FSuspended mutes the row handlers during
 * some of the frame's own writes. The tree and the clipboard hold plain pointers to rows and
 * nodes, hence the care over what is cleared before a delete.
 */
#include "catalogue/ui/FrameABaseTree.h"

#include "catalogue/OnlineCatalog.h"
#include "catalogue/PriceList.h"
#include "catalogue/ui/PriceListDialog.h"
#include "framework/Paths.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace Catalogue {

namespace {
using TRowEvent = Events::TPEvent<TAFolderBase *>;
// Together with the frame's address these tags identify a handler, so Unsubscribe can name the one
// that Subscribe connected. The values must differ from each other.
enum : uint32_t { TagChanged = 1, TagAdded = 2, TagDeleted = 3 };

// Name becomes the action's object name, the key by which Item finds it. Visible is only the
// starting state; SetMenuMask and PopupTreePopup change it later.
struct TMenuItem {
    const char *Name;
    const char *Caption; // "-" for a separator
    bool Visible;
};
// The table's order is the menu's order. Separators have names too, so they can be hidden like
// other entries. A name passed to Item elsewhere must stand here, because callers use the result
// without a null test.
const TMenuItem kMenu[] = {
    {"mnNewFolder", "Новая папка", true},
    {"NewObject", "Новый объект", true},
    {"mnLoadObject", "Загрузить объект", false},
    {"mnRename", "Переименовать", true},
    {"ChangePreviewPicture", "Загрузить картинку", true},
    {"mnDel", "Удалить", true},
    {"N4", "-", true},
    {"mnCopy", "Копировать", true},
    {"mnCut", "Вырезать", true},
    {"mnPaste", "Вставить", true},
    {"N1", "-", true},
    {"CopyToFile", "Сохранить во внешний файл", true},
    {"LoadFromFile", "Загрузка из внешнего файла", true},
    {"SavePatchToFile", "Сохранить патч во внешний файл", false},
    {"LoadPatchFromFile", "Загрузить патч из файла", false},
    {"SaveToOnlineCatalog", "Сохранить в Online каталог", true},
    {"LoadFromOnlineCatalog", "Загрузить из Online каталога", true},
    {"N2", "-", true},
    {"mnSaveRow", "Сохранить строку", false},
    {"mnLoadRow", "Загрузить строку", false},
    {"N6", "-", true},
    {"LoadFromFolder", "Загрузить из папки", true},
    {"mnPriceList", "Прайс лист", true},
    {"ExportCatalog", "Экспортировать каталог", false},
    {"ImportCatalog", "Импортировать каталог", false},
};

// Menu items that the mask bits show.
const std::pair<unsigned, std::vector<const char *>> kMaskItems[] = {
    {0x01, {"mnCopy", "mnCut", "mnPaste"}},
    {0x02, {"mnNewFolder", "ChangePreviewPicture"}},
    {0x04, {"NewObject"}},
    {0x08, {"mnRename", "mnDel"}},
    {0x10, {"CopyToFile", "LoadFromFile", "LoadFromFolder", "mnLoadObject"}},
    {0x20, {"mnSaveRow", "mnLoadRow"}},
    {0x40, {"SavePatchToFile", "LoadPatchFromFile"}},
};

// The frame's own changes: its row handlers are silent meanwhile; other subscribers are not.
struct TSuspend {
    // A counter rather than a flag lets scopes nest: the handlers speak again only when the
    // outermost scope ends. The destructor also counts down when an exception leaves the scope.
    // The counter is held by reference and must outlive the guard.
    explicit TSuspend(int &counter) : C(counter) { ++C; }
    ~TSuspend() { --C; }
    int &C;
};

bool Warn(QWidget *parent, const char *text)
{
    ShowMessage(parent, QMessageBox::Information, TranslateText("Предупреждение"), TranslateText(QString::fromUtf8(text)));
    return false;
}
}

// QTreeWidget calls this when it sorts, so siblings stand by the rows' current priorities: 2 comes
// before 10, where a text comparison would put "10" first. A node without a row falls back to Qt's
// own comparison. Changing a priority moves nothing until SortTree runs again.
bool TRowNode::operator<(const QTreeWidgetItem &other) const
{
    const auto *o = dynamic_cast<const TRowNode *>(&other);
    return o && Row && o->Row ? Row->Priority < o->Row->Priority : QTreeWidgetItem::operator<(other);
}

TFrameABaseTree::TFrameABaseTree(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameABaseTree"));
    resize(244, 413);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BaseTree = new QTreeWidget(this);
    BaseTree->setObjectName(QStringLiteral("BaseTree"));
    BaseTree->setHeaderHidden(true);
    BaseTree->setIndentation(19);
    // The menu is opened by eventFilter on a right press, so the tree itself must not react to
    // context menu events.
    BaseTree->setContextMenuPolicy(Qt::NoContextMenu);
    // No click or key opens the editor by itself; only the editItem calls in the commands do, and
    // those work despite this setting.
    BaseTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events arrive only while a button is held, and eventFilter could not
    // give the tree the focus on a mere hover.
    BaseTree->setMouseTracking(true);
    layout->addWidget(BaseTree);
    FPanel2 = new QWidget(this);
    FPanel2->setObjectName(QStringLiteral("Panel2"));
    auto *strip = new QHBoxLayout(FPanel2);
    strip->setContentsMargins(1, 1, 1, 1);
    strip->addStretch();
    // Builds one strip button and connects it. The icon is not set here: button and glyph are
    // remembered in FButtonGlyphs until showEvent sets them.
    auto button = [&](const char *name, const char *hint, void (TFrameABaseTree::*handler)(), QStyle::StandardPixmap glyph) {
        auto *b = new QToolButton(FPanel2);
        FButtonGlyphs.emplace_back(b, glyph);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(TranslateText(QString::fromUtf8(hint)));
        b->setFixedSize(26, 26);
        connect(b, &QToolButton::clicked, this, handler);
        strip->addWidget(b);
        return b;
    };
    FNewObjectBtn = button("NewObjectBtn", "Новый обьект", &TFrameABaseTree::NewObjectBtnClick, QStyle::SP_FileIcon);
    FNewFolderBtn = button("NewFolderBtn", "Новая папка", &TFrameABaseTree::NewFolderClick, QStyle::SP_FileDialogNewFolder);
    button("PasteBtn", "Вставить", &TFrameABaseTree::PasteClick, QStyle::SP_DialogApplyButton);
    button("CopyBtn", "Копировать", &TFrameABaseTree::CopyClick, QStyle::SP_FileDialogDetailedView);
    button("DeleteBtn", "Удалить", &TFrameABaseTree::DeleteClick, QStyle::SP_TrashIcon);
    button("SortByNameBtn", "Сортировать по имени", &TFrameABaseTree::SortByNameClick, QStyle::SP_ArrowDown);
    ChangePreviewPictureBtn =
        button("ChangePreviewPictureBtn", "Загрузить картинку", &TFrameABaseTree::ChangePreviewPictureBtnClick, QStyle::SP_DirOpenIcon);
    strip->addStretch();
    layout->addWidget(FPanel2);

    PopupTree = new QMenu(this);
    PopupTree->setObjectName(QStringLiteral("PopupTree"));
    for (const TMenuItem &m : kMenu) {
        QAction *a = std::strcmp(m.Caption, "-") == 0 ? PopupTree->addSeparator()
                                                      : PopupTree->addAction(TranslateText(QString::fromUtf8(m.Caption)));
        a->setObjectName(QString::fromLatin1(m.Name));
        a->setVisible(m.Visible);
    }
    const std::pair<const char *, void (TFrameABaseTree::*)()> handlers[] = {
        {"mnNewFolder", &TFrameABaseTree::NewFolderClick}, {"NewObject", &TFrameABaseTree::NewObjectClick},
        {"mnRename", &TFrameABaseTree::RenameClick},       {"mnDel", &TFrameABaseTree::DeleteClick},
        {"mnCopy", &TFrameABaseTree::CopyClick},           {"mnCut", &TFrameABaseTree::CutClick},
        {"mnPaste", &TFrameABaseTree::PasteClick},         {"CopyToFile", &TFrameABaseTree::CopyToFileClick},
        {"LoadFromFile", &TFrameABaseTree::LoadFromFileClick}, {"LoadFromFolder", &TFrameABaseTree::LoadFromFolderClick}, {"SavePatchToFile", &TFrameABaseTree::SavePatchToFileClick},
        {"LoadPatchFromFile", &TFrameABaseTree::LoadPatchFromFileClick},
        {"SaveToOnlineCatalog", &TFrameABaseTree::SaveToOnlineCatalogClick},
        {"LoadFromOnlineCatalog", &TFrameABaseTree::LoadFromOnlineCatalogClick},
        {"mnPriceList", &TFrameABaseTree::N3Click},
        {"ChangePreviewPicture", &TFrameABaseTree::ChangePreviewPictureClick},
    };
    for (const auto &[name, handler] : handlers) connect(Item(name), &QAction::triggered, this, handler);
    // The price list opens in our own window unless a host shows it otherwise.
    if (!IsPriceListAvailable()) InstallPriceListDialog(nullptr);
    connect(PopupTree, &QMenu::aboutToShow, this, &TFrameABaseTree::PopupTreePopup);
    Item("mnPaste")->setEnabled(false);
    // 0x7F has all seven group bits, 0x01 to 0x40, so every group is made visible first. The next
    // line then hides the 0x10 group and the separator N1; in the reverse order the mask would
    // show that group again.
    SetMenuMask(0x7F);
    for (const char *name : {"N1", "CopyToFile", "LoadFromFile", "LoadFromFolder", "mnLoadObject"}) Item(name)->setVisible(false);

    // Qt sends itemChanged for a new text, icon or flag set by code as well as for a finished
    // edit. FBuilding tells the two apart, so code that writes to a node in the tree raises it
    // first if the change must not count as a rename.
    connect(BaseTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) {
        if (!FBuilding) BaseTreeEdited(node);
    });
    // Mouse events go to the viewport and key events to the tree itself, so the filter has to sit
    // on both.
    BaseTree->viewport()->installEventFilter(this);
    BaseTree->installEventFilter(this);
    // The three choosers are replaceable function members. The extension comes without a dot:
    // "abc" gives the filter "(*.abc) | *.abc". A cancelled dialog returns an empty name.
    ChooseFile = [this](bool save, const QString &extension) {
        const QString filter = QStringLiteral("(*.%1) | *.%1").arg(extension);
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // The host learns the chosen format through its index in the list, so the order of filters
    // matters. An empty list starts with an empty selection instead of reading past the end.
    ChooseSaveFile = [this](const QStringList &filters, int &chosen) {
        QString selected = filters.value(0);
        const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), filters.join(QStringLiteral(";;")), &selected);
        chosen = int(filters.indexOf(selected));
        return file;
    };
    ChoosePicture = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("(*.bmp) (*.bmp);;(*.jpg) (*.jpg *.jpeg)"));
    };
}

// The connected handlers capture this frame, so they must go before it does. A table serving as
// both folder and item table was connected once and is therefore disconnected once.
TFrameABaseTree::~TFrameABaseTree()
{
    Unsubscribe(FFolderTable);
    if (FItemTable != FFolderTable) Unsubscribe(FItemTable);
}

// Returns null for a name that kMenu does not hold.
QAction *TFrameABaseTree::Item(const char *name) const
{
    return PopupTree->findChild<QAction *>(QString::fromLatin1(name));
}

void TFrameABaseTree::Subscribe(TDBATableBase *table)
{
    if (!table) return;
    table->OnChanged.Connect(new TRowEvent::TPrEventFunctor(this, TagChanged, [this](TAFolderBase *r) {
        OnRowChanged(r);
        return false;
    }));
    table->OnAdded.Connect(new TRowEvent::TPrEventFunctor(this, TagAdded, [this](TAFolderBase *r) {
        OnRowAdded(r);
        return false;
    }));
    table->OnDeleted.Connect(new TRowEvent::TPrEventFunctor(this, TagDeleted, [this](TAFolderBase *r) {
        OnRowDeleted(r);
        return false;
    }));
}

void TFrameABaseTree::Unsubscribe(TDBATableBase *table)
{
    if (!table) return;
    // The probe has an empty body and is used only for its owner and tag, which have to be the
    // same as in Subscribe for the match to work.
    auto probe = [this](uint32_t tag) { return new TRowEvent::TPrEventFunctor(this, tag, [](TAFolderBase *) { return false; }); };
    table->OnChanged.Disconnect(probe(TagChanged));
    table->OnAdded.Disconnect(probe(TagAdded));
    table->OnDeleted.Disconnect(probe(TagDeleted));
}

// Rebuilds even when both tables stay the same, since the root key may have changed. Either table
// may be null, and one table may serve as both.
void TFrameABaseTree::SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootIndex)
{
    FRootIndex = rootIndex;
    FPanel2->setVisible(FShowButtons);
    if (folderTable != FFolderTable) {
        // A table that also serves as the item table stays connected here and is dealt with below.
        // Going from A, A to B, C, this step leaves A alone and connects B; the next block then
        // sees that A differs from B, disconnects A and connects C.
        if (FFolderTable != FItemTable) Unsubscribe(FFolderTable);
        FFolderTable = folderTable;
        Subscribe(FFolderTable);
    }
    if (itemTable != FItemTable) {
        if (FItemTable != FFolderTable) Unsubscribe(FItemTable);
        FItemTable = itemTable;
        if (FItemTable != FFolderTable) Subscribe(FItemTable);
    }
    Rebuild();
}

// Drops every node and creates them anew in table order, sorting once at the end. The current row
// is reset without calling OnSelectRow, so a host that follows the selection is not told by this
// method.
void TFrameABaseTree::Rebuild()
{
    FBuilding = true;
    FClipboardNode = nullptr; // its node goes with the old tree
    Item("mnPaste")->setEnabled(false);
    BaseTree->clear();
    BuildFolderNode(nullptr, nullptr);
    FBuilding = false;
    BaseTree->clearSelection();
    SetCurrent(nullptr);
    SortTree();
}

void TFrameABaseTree::showEvent(QShowEvent *event)
{
    // The exchange empties the list, so the icons are fetched from the style at the first show and
    // later shows have nothing to do.
    for (const auto &[b, glyph] : std::exchange(FButtonGlyphs, {})) b->setIcon(style()->standardIcon(glyph));
    QFrame::showEvent(event);
}

// Each icon is asked of the style once, on first need, and then kept; all nodes of a kind share
// it. The reference returned is to a member of the frame.
const QIcon &TFrameABaseTree::NodeIcon(bool folder)
{
    QIcon &icon = folder ? FFolderIcon : FRowIcon;
    if (icon.isNull()) icon = style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

// Adds a node without sorting; a null parent means the top level. Image 1 gives the item icon, any
// other value the folder icon, including the -1 that PasteNode uses for a node still in the
// making.
TRowNode *TFrameABaseTree::AddNode(TAFolderBase *row, TRowNode *parent, int image, const QString &text)
{
    // The earlier value is restored, not simply set to false, because Rebuild calls this with
    // FBuilding already raised and needs it to stay so.
    const bool building = FBuilding;
    FBuilding = true;
    auto *node = new TRowNode(row, image);
    node->setText(0, text);
    node->setIcon(0, NodeIcon(image != 1));
    Qt::ItemFlags flags = node->flags();
    // Rows that show more than their name are renamed in their editor.
    if (row->GetCaption() == row->GetName()) flags |= Qt::ItemIsEditable;
    node->setFlags(flags);
    if (parent) parent->addChild(node);
    else BaseTree->addTopLevelItem(node);
    FBuilding = building;
    return node;
}

// Builds a folder's node, then its subfolders by recursion, then its items. A null row stands for
// the root: it gets no node and its children go to the top level. With root key 0, a folder 5 with
// parent 0 stands at the top and a folder 7 with parent 5 below it.
TRowNode *TFrameABaseTree::BuildFolderNode(TAFolderBase *row, TRowNode *parentNode)
{
    // Returning before the recursion leaves out the whole branch, not just this folder. The name
    // is compared without regard to case.
    if (row && row->GetName().toUpper() == QLatin1String("HIDDEN")) return nullptr;
    TRowNode *node = row ? AddNode(row, parentNode, 0, row->GetCaption()) : nullptr;
    const int32_t key = row ? row->Index : FRootIndex;
    if (FFolderTable)
        for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
            TAFolderBase *f = FFolderTable->AtBase(static_cast<int>(i));
            // A folder that names itself as its parent would recurse without end if it were not
            // excluded here.
            if (f->ParentIndex == key && f != row) BuildFolderNode(f, node);
        }
    // With filter bit 4 a folder that received no item nodes of its own is taken out again.
    // RemoveNode deletes its children too, so null is returned instead of a pointer to a deleted
    // node. The root has no node and is exempt.
    if (!AddItemNodes(row, node) && (FFilterFlags & 4) && node) {
        RemoveNode(node);
        return nullptr;
    }
    return node;
}

// Returns the last node added, which BuildFolderNode uses only to learn whether there was one.
// Null also comes back when items are not shown or there is no separate item table. For the root,
// the items are those with parent key 0. Property bit 2 keeps a row out of the tree.
TRowNode *TFrameABaseTree::AddItemNodes(TAFolderBase *row, TRowNode *node)
{
    if (!FShowItems || !FItemTable || FItemTable == FFolderTable) return nullptr;
    const int32_t key = row ? row->Index : 0;
    TRowNode *last = nullptr;
    for (unsigned i = 0; i < FItemTable->Count(); ++i) {
        TAFolderBase *r = FItemTable->AtBase(static_cast<int>(i));
        if (r->ParentIndex == key && !(r->RowProperties & 2)) last = AddNode(r, node, 1, r->GetCaption());
    }
    return last;
}

// Walks the tree node by node, so its cost grows with the tree. Null is a normal answer: a row may
// be hidden, filtered out or an item while items are not shown. The casts rely on AddNode being
// the one place that creates nodes.
TRowNode *TFrameABaseTree::NodeOf(const TAFolderBase *row) const
{
    if (!row) return nullptr;
    for (QTreeWidgetItemIterator it(BaseTree); *it; ++it)
        if (static_cast<TRowNode *>(*it)->Row == row) return static_cast<TRowNode *>(*it);
    return nullptr;
}

// Deleting a node deletes its children and takes it out of the tree. The walk up from the
// clipboard node therefore looks for this node among its ancestors as well as for the node itself.
void TFrameABaseTree::RemoveNode(QTreeWidgetItem *node)
{
    if (!node) return;
    // The clipboard never keeps a node that leaves the tree.
    for (QTreeWidgetItem *n = FClipboardNode; n; n = n->parent())
        if (n == node) {
            FClipboardNode = nullptr;
            Item("mnPaste")->setEnabled(false);
            break;
        }
    delete node;
}

void TFrameABaseTree::SortTree() { BaseTree->sortItems(0, Qt::AscendingOrder); }

// Only records the row and the two button states; it neither touches the tree's selection nor
// calls OnSelectRow. No row counts as a folder, so that new folders and objects can be made at the
// root. Without a separate item table every row is a folder.
void TFrameABaseTree::SetCurrent(TAFolderBase *row)
{
    FCurrent = row;
    FIsFolder = !row || !FItemTable || FItemTable == FFolderTable || FItemTable->IndexOf(row) < 0;
    FNewObjectBtn->setEnabled(FIsFolder);
    FNewFolderBtn->setEnabled(FIsFolder);
}

void TFrameABaseTree::BaseTreeClick(bool fromFrame)
{
    auto *node = static_cast<TRowNode *>(BaseTree->currentItem());
    // Qt keeps a current item after clearSelection. Without this test a click on the empty area
    // would still yield the row chosen before.
    if (node && !node->isSelected()) node = nullptr;
    TAFolderBase *row = node ? node->Row : nullptr;
    if (row != FCurrent || !row) SetCurrent(row);
    // Callers that pass false raise OnSelectRow themselves or do without it. The row may be null,
    // after a click on the empty area.
    if (fromFrame && OnSelectRow) OnSelectRow(FCurrent);
}

// A null row only clears the tree's selection: FCurrent stays and OnSelectRow is not called. A
// folder without a node becomes current, but without the event.
void TFrameABaseTree::SelectRow(TAFolderBase *row)
{
    if (!row) {
        BaseTree->clearSelection();
        return;
    }
    SetCurrent(row);
    if (TRowNode *node = NodeOf(row)) {
        BaseTree->setCurrentItem(node);
        BaseTreeClick(false);
        if (OnSelectRow) OnSelectRow(FCurrent);
    } else if (FItemTable && FItemTable->IndexOf(row) >= 0 && FFolderTable) {
        // An item with no node, for instance while items are not shown, selects the folder it lies
        // in instead.
        TAFolderBase *folder = FFolderTable->FindByKeyBase(row->ParentIndex);
        if (folder) SelectRow(folder);
    }
}

void TFrameABaseTree::RowEdited(TAFolderBase *row)
{
    // DeleteClick has already taken this row's node away when its later callbacks run, so an edit
    // reported from one of them would fail the node check below.
    if (row == FDeleting) return;
    TRowNode *node = NodeOf(row);
    NK_CHECK_TEXT(node, "Node");
    FBuilding = true;
    node->setText(0, row->GetCaption());
    FBuilding = false;
    row->Post();
}

bool TFrameABaseTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BaseTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        auto *node = static_cast<TRowNode *>(BaseTree->itemAt(e->position().toPoint()));
        // A right press does not move the selection, so the row selected and the node under the
        // mouse can differ. FPopupOnNode must be set before popup, because the menu's aboutToShow
        // runs PopupTreePopup, which reads it.
        if (e->button() == Qt::RightButton) {
            Item("SaveToOnlineCatalog")->setVisible(!BaseTree->selectedItems().isEmpty());
            Item("LoadFromOnlineCatalog")->setVisible(BaseTree->selectedItems().isEmpty());
            FPopupOnNode = node != nullptr;
            PopupTree->popup(BaseTree->viewport()->mapToGlobal(e->position().toPoint()));
            return true;
        }
        if (node) BaseTree->setCurrentItem(node);
        else BaseTree->clearSelection();
        BaseTreeClick(true);
        // A left press goes on to the tree, which still has to expand branches and the like. Other
        // buttons end here.
        return e->button() != Qt::LeftButton;
    }
    if (watched == BaseTree->viewport() && event->type() == QEvent::MouseMove && FFocusOnMouseMove)
        BaseTree->setFocus();
    // By the release of a key the tree has handled its press, so arrow keys have already moved the
    // current item. Comparing it with FCurrent leaves out keys that moved nothing.
    if (watched == BaseTree && event->type() == QEvent::KeyRelease) {
        auto *node = static_cast<TRowNode *>(BaseTree->currentItem());
        if (node && node->isSelected() && node->Row != FCurrent) SelectRow(node->Row);
    }
    return QFrame::eventFilter(watched, event);
}

void TFrameABaseTree::ChangePreviewPictureBtnClick() { ChangePreviewPictureClick(); }

// Sets visibility only; whether an entry is enabled is decided at each popup. A mask of 0x09 shows
// copy, cut and paste along with rename and delete, and hides the other groups. Entries in no
// group keep their state.
void TFrameABaseTree::SetMenuMask(unsigned mask)
{
    // An empty mask hides every entry, separators included. FShowButtons is cleared as well, as
    // SetTables would otherwise bring the button strip back.
    if (mask == 0) {
        for (QAction *a : PopupTree->actions()) a->setVisible(false);
        FShowButtons = false;
        FPanel2->setVisible(false);
        return;
    }
    FPanel2->setVisible(true);
    for (const auto &[bit, names] : kMaskItems)
        for (const char *name : names) Item(name)->setVisible(false);
    for (const auto &[bit, names] : kMaskItems)
        if (mask & bit)
            for (const char *name : names) Item(name)->setVisible(true);
}

// Starts from disabled entries and enables those that fit the selected row and the place of the
// click. mnPaste is missing from the first list because each path below sets it from the
// clipboard.
void TFrameABaseTree::PopupTreePopup()
{
    for (const char *name : {"mnNewFolder", "NewObject", "mnLoadObject", "mnRename", "ChangePreviewPicture", "mnDel", "mnCopy", "mnCut",
                             "CopyToFile", "LoadFromFile", "SavePatchToFile", "LoadPatchFromFile", "mnSaveRow", "mnLoadRow", "mnPriceList",
                             "LoadFromFolder"})
        Item(name)->setEnabled(false);
    auto *node = static_cast<TRowNode *>(BaseTree->currentItem());
    const bool selected = node && node->isSelected();
    const bool hasFiles = FFolderTable && !FFolderTable->FormatName.isEmpty();
    if (selected && FItemTable && FItemTable != FFolderTable && FItemTable->IndexOf(node->Row) >= 0) {
        for (const char *name : {"mnRename", "mnDel", "mnCopy", "mnCut", "mnSaveRow", "mnLoadRow", "ChangePreviewPicture"})
            Item(name)->setEnabled(true);
        Item("mnPaste")->setEnabled(FClipboardNode != nullptr);
    } else {
        if (FPopupOnNode) {
            for (const char *name : {"mnNewFolder", "NewObject", "mnLoadObject", "mnRename", "ChangePreviewPicture", "mnDel", "mnCopy", "mnCut",
                                     "LoadFromFolder"})
                Item(name)->setEnabled(true);
            for (const char *name : {"CopyToFile", "LoadFromFile"}) Item(name)->setEnabled(hasFiles);
            Item("mnPaste")->setEnabled(FClipboardNode != nullptr);
        }
        Item("NewObject")->setEnabled(true);
        // Patches are offered on folders and on the empty tree alike.
        for (const char *name : {"SavePatchToFile", "LoadPatchFromFile"}) {
            Item(name)->setEnabled(hasFiles);
            Item(name)->setVisible(true);
        }
    }
    Item("LoadFromFolder")->setVisible(!FLoadExtensions.isEmpty());
    // The price list is of a folder.
    const bool onFolder = selected && FFolderTable && FFolderTable->IndexOf(node->Row) >= 0 &&
                          (!FItemTable || FItemTable == FFolderTable || FItemTable->IndexOf(node->Row) < 0);
    // A host may install or remove the price list at run time, so its entry is decided anew at
    // each popup.
    Item("mnPriceList")->setVisible(IsPriceListAvailable());
    Item("mnPriceList")->setEnabled(onFolder && FPopupOnNode);
    if (!FPopupOnNode) {
        Item("mnNewFolder")->setEnabled(true);
        Item("mnPaste")->setEnabled(FClipboardNode != nullptr);
    }
}

// --- keeping in step with the tables ---------------------------------------------------------

void TFrameABaseTree::OnRowAdded(TAFolderBase *row)
{
    NK_CHECK_TEXT(row, "field");
    if (FSuspended) return;
    TAFolderBase *folder = FFolderTable ? FFolderTable->FindByKeyBase(row->ParentIndex) : nullptr;
    // A positive parent key that the folder table does not know means the place is not there yet,
    // so no node is made. A key of zero or less goes on to the top level.
    if (!folder && row->ParentIndex > 0) return;
    TRowNode *parent = NodeOf(folder);
    const bool isFolder = !FItemTable || FItemTable == FFolderTable || FItemTable->IndexOf(row) < 0;
    if (isFolder) {
        TRowNode *node = AddNode(row, parent, 0, row->GetName());
        // The row may already have subfolders in the table, for one when OnRowChanged moves a
        // folder: removing its old node took the branch with it, and this loop builds the
        // subfolders again.
        for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
            TAFolderBase *f = FFolderTable->AtBase(static_cast<int>(i));
            if (f->ParentIndex == row->Index && f != row) BuildFolderNode(f, node);
        }
    } else if (FShowItems && !(row->RowProperties & 2)) {
        AddNode(row, parent, 1, row->GetName());
    }
    SortTree();
}

void TFrameABaseTree::OnRowChanged(TAFolderBase *row)
{
    NK_CHECK_TEXT(row, "field");
    if (FSuspended) return;
    TRowNode *node = NodeOf(row);
    if (!node) return;
    TAFolderBase *folder = FFolderTable ? FFolderTable->FindByKeyBase(row->ParentIndex) : nullptr;
    auto *parentNode = static_cast<TRowNode *>(node->parent());
    // The tree's parent no longer agrees with the row's parent key, so the row has been moved. Its
    // node is removed and made again in the new place, and must be looked up afresh, since the old
    // pointer is gone.
    if ((parentNode ? parentNode->Row : nullptr) != folder) {
        RemoveNode(node);
        OnRowAdded(row);
        node = NodeOf(row);
        if (!node) return;
    }
    FBuilding = true;
    node->setText(0, row->GetCaption());
    FBuilding = false;
    if (row->RowProperties & 2) RemoveNode(node);
    // During a rename in the tree this runs inside the edit's own itemChanged, so the nodes are
    // left where they are. The order goes by priority and a new name does not alter it.
    if (!FRenaming) SortTree();
}

void TFrameABaseTree::OnRowDeleted(TAFolderBase *row)
{
    NK_CHECK_TEXT(row, "field");
    // Stands before the FSuspended test on purpose: FCurrent must not keep pointing at a deleted
    // row even while the frame's own writes are muted.
    if (row == FCurrent) SetCurrent(nullptr);
    if (FSuspended) return;
    RemoveNode(NodeOf(row));
}

// --- commands ------------------------------------------------------------------------------

void TFrameABaseTree::NewFolderClick()
{
    if (!FIsFolder || !FFolderTable) return;
    TAFolderBase *parent = FCurrent ? FCurrent : FFolderTable->FindByKeyBase(FRootIndex);
    TAFolderBase *row = FFolderTable->NewRowBase(parent);
    // The node is not created here but by OnRowAdded, which the table's event calls during
    // NewRowBase. This must therefore not run inside a TSuspend.
    TRowNode *node = NodeOf(row);
    NK_CHECK_TEXT(node, "NewNode");
    // The new row has to be current before the editor opens, because BaseTreeEdited undoes an edit
    // of any other row.
    SelectRow(row);
    node->Image = 0;
    // Written once it has its name (or with the next save of the catalogue).
    BaseTree->editItem(node);
}

void TFrameABaseTree::NewObjectBtnClick() { NewObjectClick(); }

void TFrameABaseTree::Panel2Resize()
{
    // The strip keeps its buttons centred, a hidden one taking no place.
    if (QLayout *strip = FPanel2->layout()) {
        strip->invalidate();
        strip->activate();
    }
}

void TFrameABaseTree::NewObjectClick()
{
    if (!FIsFolder || !FItemTable || FItemTable == FFolderTable) return;
    if (FOnCanCreateObject && !FOnCanCreateObject(false)) return;
    TAFolderBase *row = FItemTable->NewRowBase(FCurrent);
    TRowNode *node = NodeOf(row);
    if (node) BaseTree->setCurrentItem(node);
    // The host may fill in the row here, its name included, so the search for a name clash comes
    // after it.
    if (FOnNewObject) FOnNewObject(row);
    TAFolderBase *clash = FItemTable->FindByNameBase(row->GetName());
    if (clash && clash != row) {
        const QString base = row->GetName();
        QString name;
        // Tries suffixes from 1 upward until the item table has no such name: with "Box" and
        // "Box_1" taken, the new row becomes "Box_2".
        for (int n = 1;; ++n) {
            name = base + QLatin1Char('_') + QString::number(n);
            if (!FItemTable->FindByNameBase(name)) break;
        }
        row->Name = name; // the table's own rule would count this very row as a clash
        // Writing to Name directly goes round SetName, so the change has to be marked by hand.
        row->IsModified = true;
    }
    if (node) {
        FBuilding = true;
        node->setText(0, row->GetCaption());
        FBuilding = false;
    }
    {
        // The node already shows the final caption, so the row handlers need not react to this
        // write.
        TSuspend s(FSuspended);
        row->Post();
    }
    if (node) {
        // Makes the new row current first, then tells the host, then opens the editor;
        // BaseTreeEdited accepts the typed name only for the current row.
        BaseTreeClick(false);
        if (OnSelectRow) OnSelectRow(row);
        BaseTree->editItem(node);
    }
}

void TFrameABaseTree::RenameClick()
{
    if (QTreeWidgetItem *node = BaseTree->currentItem()) BaseTree->editItem(node);
}

// Runs when the user has finished an edit in the tree. The text is checked first and reaches the
// row only if it passes, so a refusal has nothing to undo but the node's text.
void TFrameABaseTree::BaseTreeEdited(QTreeWidgetItem *item)
{
    auto *node = static_cast<TRowNode *>(item);
    TAFolderBase *row = node->Row;
    if (!row || row != FCurrent) {
        // Only the current row is renamed in place; anything else shows its row again.
        FBuilding = true;
        node->setText(0, row ? row->GetCaption() : QString());
        FBuilding = false;
        return;
    }
    const QString text = node->text(0);
    if (text == row->GetName()) return;
    bool taken = false;
    // Whichever kind of row is renamed, its new name is compared with the rows of the item table.
    if (FItemTable)
        for (unsigned i = 0; i < FItemTable->Count() && !taken; ++i) taken = FItemTable->AtBase(static_cast<int>(i))->NameEquals(text);
    if (taken) {
        FBuilding = true;
        node->setText(0, row->GetName());
        FBuilding = false;
        Warn(this, "Объект с таким именем уже существует в базе данных");
        return;
    }
    // Covers SetName, both callbacks and Post, so that change events raised by any of them leave
    // the order of the nodes alone.
    FRenaming = true;
    if (FOnBeforeRename) FOnBeforeRename(row);
    row->SetName(text);
    if (FOnAfterRename) FOnAfterRename(row);
    row->Post();
    FRenaming = false;
}

// Property bit 1 marks a protected row. Subfolders are searched to any depth, and items in each
// folder visited. It is asked before the first deletion, so that a protected row deep down cannot
// stop the work halfway.
bool TFrameABaseTree::HasProtectedBelow(TAFolderBase *folder) const
{
    for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
        TAFolderBase *f = FFolderTable->AtBase(static_cast<int>(i));
        if (f->ParentIndex == folder->Index && f != folder && ((f->RowProperties & 1) || HasProtectedBelow(f))) return true;
    }
    if (FItemTable && FItemTable != FFolderTable)
        for (unsigned i = 0; i < FItemTable->Count(); ++i) {
            TAFolderBase *r = FItemTable->AtBase(static_cast<int>(i));
            if (r->ParentIndex == folder->Index && (r->RowProperties & 1)) return true;
        }
    return false;
}

void TFrameABaseTree::DeleteClick()
{
    if (!FCurrent) return;
    TAFolderBase *row = FCurrent;
    // Brings FIsFolder up to date for this row, as the choice between the two kinds of deletion
    // rests on it.
    SetCurrent(row);
    // A protected row, also one somewhere below a folder, keeps the whole deletion from starting.
    if ((row->RowProperties & 1) || (FIsFolder && HasProtectedBelow(row))) {
        Warn(this, "Данный элемент не может быть удален!");
        return;
    }
    if (QMessageBox::question(this, TranslateText("Предупреждение"), TranslateText("Подтверждаете удаление?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The order matters: RowEdited is muted for this row, the host hears of the deletion while the
    // node still exists, and then the node goes with its branch. The OnDeleted events that follow
    // find no nodes left and have nothing to remove.
    FDeleting = row;
    if (FOnBeforeDelete) FOnBeforeDelete(row);
    RemoveNode(NodeOf(row));
    if (FIsFolder) DeleteFolderRows(row);
    else DeleteItemRow(row);
    if (FOnAfterDelete) FOnAfterDelete();
    FDeleting = nullptr;
    SetCurrent(nullptr);
}

// Deletes from the bottom up: subfolders with their content, then the folder's own items, then the
// folder itself, so no row is left behind with the key of a deleted parent.
void TFrameABaseTree::DeleteFolderRows(TAFolderBase *folder)
{
    // Each deletion shifts the table's indices, and a subfolder takes an unknown number of rows
    // along, so the search starts from 0 after each hit. With two subfolders the loop runs three
    // times; the last pass finds none and ends it.
    for (bool found = true; found;) {
        found = false;
        for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
            TAFolderBase *f = FFolderTable->AtBase(static_cast<int>(i));
            if (f->ParentIndex == folder->Index && f != folder) {
                DeleteFolderRows(f);
                found = true;
                break;
            }
        }
    }
    if (FItemTable && FItemTable != FFolderTable)
        for (bool found = true; found;) {
            found = false;
            for (unsigned i = 0; i < FItemTable->Count(); ++i) {
                TAFolderBase *r = FItemTable->AtBase(static_cast<int>(i));
                if (r->ParentIndex == folder->Index) {
                    DeleteItemRow(r);
                    found = true;
                    break;
                }
            }
        }
    // The callback gets the row while it is still in the table.
    if (FOnDeleteRow) FOnDeleteRow(folder);
    FFolderTable->Delete(folder);
    // Only Save is muted. The Delete above still reaches OnRowDeleted, which resets FCurrent if it
    // was this row.
    TSuspend s(FSuspended);
    FFolderTable->Save();
}

void TFrameABaseTree::DeleteItemRow(TAFolderBase *item)
{
    if (FOnDeleteRow) FOnDeleteRow(item);
    FItemTable->Delete(item);
    {
        TSuspend s(FSuspended);
        FItemTable->Save();
    }
    // When a node is removed Qt may make a neighbour current. Without a selection the commands
    // that test for one do not take that neighbour as the user's choice.
    BaseTree->clearSelection();
}

void TFrameABaseTree::CopyClick()
{
    // The clipboard is a node of this tree, not a copy of its data, so a paste takes the row as it
    // is at that time. RemoveNode and Rebuild empty it when the node goes.
    FClipboardNode = static_cast<TRowNode *>(BaseTree->currentItem());
    FCopyMode = true;
    Item("mnPaste")->setEnabled(FClipboardNode != nullptr);
}

void TFrameABaseTree::CutClick()
{
    FClipboardNode = static_cast<TRowNode *>(BaseTree->currentItem());
    FCopyMode = false;
    Item("mnPaste")->setEnabled(FClipboardNode != nullptr);
}

void TFrameABaseTree::PasteClick()
{
    if (!FClipboardNode) return;
    auto *target = static_cast<TRowNode *>(BaseTree->currentItem());
    // With nothing selected the paste goes to the top level.
    if (target && !target->isSelected()) target = nullptr;
    // A row moved below itself would make its parent keys a loop that the next start deletes.
    if (!FCopyMode && target && target != FClipboardNode)
        for (QTreeWidgetItem *n = target->parent(); n; n = n->parent())
            if (n == FClipboardNode) {
                Warn(this, "Папку нельзя переместить внутрь неё самой");
                return;
            }
    PasteNode(target, FClipboardNode, 0);
    SortTree();
}

// Builds a new node below the target for the source and, by recursion, for its children. Copying
// creates new rows; moving keeps the rows and rewrites their parent keys, and the old nodes go at
// the end. Only the outermost call, depth 0, removes the source.
void TFrameABaseTree::PasteNode(TRowNode *target, TRowNode *source, int depth)
{
    if (!FCopyMode && target == source) return;
    std::vector<TRowNode *> children;
    for (int i = 0; i < source->childCount(); ++i) {
        auto *c = static_cast<TRowNode *>(source->child(i));
        // Children are gathered before the new node exists, and nodes marked -1 are left out.
        // Copying folder A into its own child B puts the new A below B; when the recursion reaches
        // B, that unfinished node is skipped, and the copying ends instead of feeding on itself.
        if (c->Image != -1) children.push_back(c);
    }
    TAFolderBase *row = source->Row;
    const bool isFolder = !FItemTable || FItemTable == FFolderTable || FItemTable->IndexOf(row) < 0;
    TRowNode *node = AddNode(row, target, -1, row->GetName());
    {
        // The node was made above, so the table's added event would give the same row a second
        // one. The scope ends before the recursion and each level opens its own.
        TSuspend s(FSuspended);
        if (FCopyMode) {
            TDBATableBase *table = isFolder ? FFolderTable : FItemTable;
            TAFolderBase *copy = table->NewRowBase(nullptr);
            copy->CopyFrom(row);
            node->Row = copy;
            FBuilding = true;
            node->setText(0, copy->GetName());
            FBuilding = false;
            row = copy;
        }
        node->Image = -1;
        // Set after CopyFrom, so the parent is the target whatever the copy brought with it. For
        // children, the target is the node just made, whose Row is already the copy, so they get
        // the copy's key and not the original's.
        row->SetParentIndex(target ? target->Row->Index : 0);
        row->Post();
    }
    for (TRowNode *c : children) PasteNode(node, c, depth + 1);
    // The -1 mark may be replaced only now that the children are done, since the filter above
    // depends on it.
    node->Image = isFolder ? 0 : 1;
    node->setIcon(0, NodeIcon(isFolder));
    // The old branch can go once all its rows have new nodes. If the target lay below the source,
    // deleting the source would take the new nodes with it, hence the walk upward. A move can be
    // pasted only once, so the clipboard is emptied.
    if (!FCopyMode && depth == 0) {
        bool under = false;
        for (QTreeWidgetItem *n = target; n; n = n->parent()) under = under || n == source;
        if (!under) {
            RemoveNode(source);
            FClipboardNode = nullptr;
            FCopyMode = true;
            Item("mnPaste")->setEnabled(false);
        }
    }
}

void TFrameABaseTree::SortByNameClick()
{
    if (!FIsFolder) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Works from the current folder down through all its subfolders, or from the root if nothing
    // is current. Only priorities change; the tables are saved once after the whole run and
    // SortTree then puts the nodes in the new order.
    SortByName(FCurrent);
    FFolderTable->Save();
    if (FItemTable && FItemTable != FFolderTable) FItemTable->Save();
    SortTree();
    QApplication::restoreOverrideCursor();
}

void TFrameABaseTree::SortByName(TAFolderBase *folder)
{
    auto number = [](std::vector<TAFolderBase *> &rows) {
        // Case does not count, and rows with equal captions keep their earlier order. Captions
        // "b", "A", "c" become A, b, c with priorities 0, 1, 2.
        std::stable_sort(rows.begin(), rows.end(), [](TAFolderBase *a, TAFolderBase *b) {
            return a->GetCaption().toUpper() < b->GetCaption().toUpper();
        });
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->SetPriority(static_cast<int32_t>(i));
    };
    std::vector<TAFolderBase *> folders;
    for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
        TAFolderBase *f = FFolderTable->AtBase(static_cast<int>(i));
        // The conditional takes in the whole right side: the root test applies without a folder,
        // the parent and self tests with one. A folder that is its own parent is left out, or the
        // recursion below would not end.
        if (!folder ? f->ParentIndex == FRootIndex : f->ParentIndex == folder->Index && f != folder) folders.push_back(f);
    }
    number(folders);
    for (TAFolderBase *f : folders) SortByName(f);
    if (!FItemTable || FItemTable == FFolderTable) return;
    std::vector<TAFolderBase *> items;
    for (unsigned i = 0; i < FItemTable->Count(); ++i) {
        TAFolderBase *r = FItemTable->AtBase(static_cast<int>(i));
        if (r->ParentIndex == (folder ? folder->Index : 0)) items.push_back(r);
    }
    // Items are numbered from 0 on their own, so the first folder and the first item of a folder
    // share priority 0.
    number(items);
}

void TFrameABaseTree::SaveToOnlineCatalogClick()
{
    if (!FFolderTable || !FCurrent) return;
    bool ok = false;
    const QString catalogId =
        QInputDialog::getText(this, TranslateText("Раздел каталога на сервере"), QStringLiteral("Catalog ID"), QLineEdit::Normal,
                              QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"), &ok);
    if (!ok) return;
    // The progress display is optional. Begin reports whether it was opened, and End is called
    // only if it was.
    InfoFurniture::IInfoProgress *progress = Progress;
    bool begun = false;
    if (progress) {
        progress->Caption = TranslateText("Загрузка в Online каталог...");
        progress->ObjectLabel.clear();
        progress->ObjectName.clear();
        progress->ElementLabel = TranslateText("Передача данных...");
        progress->ElementName.clear();
        progress->ObjectCount = static_cast<uint32_t>(TDBATableBase::CountOnlineUpload(FCurrent, FItemTable, FFolderTable));
        progress->ObjectPos = 0;
        begun = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel);
    }
    // An exception must not leave the progress display open, so End is called before it is passed
    // on.
    try {
        FFolderTable->UploadToOnlineCatalog(FCurrent, catalogId, FItemTable, FFolderTable, [this](const QString &error) {
            ShowMessage(this, QMessageBox::Warning, TranslateText("Предупреждение"), error);
        }, progress);
    } catch (...) {
        if (begun) progress->End();
        throw;
    }
    if (begun) progress->End();
}

void TFrameABaseTree::LoadFromOnlineCatalogClick()
{
    if (!FFolderTable) return;
    std::vector<OnlineCatalog::TOnlineCatalogEntry> list;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = OnlineCatalog::OnlineCatalogLoadCatalogList(QString(), FRootIndex, &list);
    // Restored before the result is looked at, so the message below does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        ShowMessage(this, QMessageBox::Warning, TranslateText("Предупреждение"), OnlineCatalog::OnlineCatalogLastError());
        return;
    }
    // The server's catalogues that are not here yet become folders at the top of this tree.
    const std::vector<TAFolderBase *> added = FFolderTable->AddOnlineCatalogs(FFolderTable->FindByKeyBase(FRootIndex), list);
    // The new folders have been added at the end of their level, so the tree is sorted before the
    // first of them is selected.
    SortTree();
    if (!added.empty()) SelectRow(added.front());
}

void TFrameABaseTree::N3Click()
{
    // The list is of a folder: an item's key would name some other folder of the folder table.
    if (!FCurrent || !IsPriceListAvailable() || !FFolderTable || FFolderTable->IndexOf(FCurrent) < 0) return;
    if (FItemTable && FItemTable != FFolderTable && FItemTable->IndexOf(FCurrent) >= 0) return;
    // If the application has no version the text ends in a blank, which trimmed removes below.
    const QString program = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    const QString folder = Paths::ProgramFolder();
    const QString ini = folder.isEmpty() ? QString() : Paths::Join(QStringLiteral("\\settings.ini"));
    // The settings have to be loaded before the list is shown. Without a program folder the
    // settings path stays empty.
    InitPriceList(ReadPriceListSalon(ini, folder, program.trimmed()));
    ShowPriceList(FFolderTable, FItemTable, FCurrent->Index);
}

}
