/*
 * Shows a tree of folders beside a list of material pictures, and turns menu commands, edits and
 * drags into changes of one material table. The table's rows are the only store: a folder is
 * itself a row with a reserved name, and nesting is a path of captions joined by line feeds.
 * FormShow rebuilds the tree from those paths and FillView rebuilds the list for the current path;
 * commands that add, move or delete rows end by calling one of them. List items carry plain row
 * pointers, so the list must be refilled once rows are deleted. FFilling is raised while code
 * changes the widgets, so that their change signals are not taken for the user's edits.
 */
#include "catalogue/ui/MaterialTreeForm.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/MaterialFolders.h"
#include "catalogue/MaterialLookup.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "startup/Translation.h"

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>

namespace Catalogue {

namespace MaterialTreeFormParts {
// The full path of a tree node. The caption alone would not do, as folders under different parents
// may share it.
constexpr int PathRole = Qt::UserRole + 1;
// The row behind a list item, as a plain pointer: the item does not own the row.
constexpr int RowRole = Qt::UserRole + 2;
// A folder row's name; its tree_list is the folder's path.
const QString FolderName = QStringLiteral("\n\t");

bool IsFolderRow(const TDBRowMaterial *row) { return row->GetName() == FolderName; }
// The separator belongs to the test: "Wood\nOak" is below "Wood", but "Woodland" is not, and
// neither is "Wood" itself.
bool Below(const QString &path, const QString &folder) { return path.startsWith(folder + QLatin1Char('\n')); }
}

TMaterialTreeForm::TMaterialTreeForm(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("MaterialTreeForm"));
    setWindowTitle(NkText("Каталог материалов"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(300, 300);
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);
    MaterialTree = new QTreeWidget(splitter);
    MaterialTree->setObjectName(QStringLiteral("MaterialTree"));
    MaterialTree->setHeaderHidden(true);
    MaterialTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    MaterialView = new QListWidget(splitter);
    MaterialView->setObjectName(QStringLiteral("MaterialView"));
    MaterialView->setViewMode(QListView::IconMode);
    MaterialView->setResizeMode(QListView::Adjust);
    MaterialView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MaterialView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->setStretchFactor(1, 1);
    DataBaseOfMaterial = QStringLiteral("Materials");
    {
        // No table is read here: a row made for its schema only describes its columns, and their
        // names are collected.
        TDBRowMaterial schema{TSchemaOnly{}};
        TColumnIo io(TColumnIo::Schema, nullptr);
        schema.Describe(io);
        for (const CCustomField &c : io.Columns) MaterialTable << c.Name;
    }

    const auto item = [this](QMenu *menu, const char *name, const char *caption, void (TMaterialTreeForm::*handler)()) {
        QAction *a = menu->addAction(NkText(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    MatTreeMenu = new QMenu(this);
    MatTreeMenu->setObjectName(QStringLiteral("MatTreeMenu"));
    item(MatTreeMenu, "AddSubMenu", "Добавить папку", &TMaterialTreeForm::AddSubMenuClick);
    item(MatTreeMenu, "DeleteSubMenu", "Удалить папку", &TMaterialTreeForm::DeleteSubMenuClick);
    item(MatTreeMenu, "FillFromBmps", "Заполнить из файлов", &TMaterialTreeForm::FillFromBmpsClick);
    MaterialViewMenu = new QMenu(this);
    MaterialViewMenu->setObjectName(QStringLiteral("MaterialViewMenu"));
    item(MaterialViewMenu, "AddMaterial", "Добавить", &TMaterialTreeForm::AddMaterialClick);
    item(MaterialViewMenu, "ChangeMaterial", "Изменить", &TMaterialTreeForm::ChangeMaterialClick);
    item(MaterialViewMenu, "DeleteMaterial", "Удалить", &TMaterialTreeForm::DeleteMaterialClick);
    MaterialViewMenu->addSeparator();
    item(MaterialViewMenu, "CutMaterial", "Вырезать", &TMaterialTreeForm::CutMaterialClick);
    item(MaterialViewMenu, "CopyMaterial", "Копировать", &TMaterialTreeForm::CopyMaterialClick);
    item(MaterialViewMenu, "InsertMaterial", "Вставить", &TMaterialTreeForm::InsertMaterialClick);
    MaterialViewMenu->addSeparator();
    QMenu *sizes = MaterialViewMenu->addMenu(NkText("Размер"));
    for (QAction *a : {item(sizes, "N32x321", "32x32", &TMaterialTreeForm::N32x321Click),
                       item(sizes, "N64x641", "64x64", &TMaterialTreeForm::N64x641Click),
                       item(sizes, "N128x1281", "128x128", &TMaterialTreeForm::N128x1281Click)})
        a->setCheckable(true);
    QAction *sort = item(MaterialViewMenu, "SortMaterial", "Сортировать", &TMaterialTreeForm::SortMaterialClick);
    sort->setCheckable(true);

    connect(MaterialTree, &QTreeWidget::currentItemChanged, this, [this] { MaterialTreeChange(); });
    // The signal comes for changes made by code too, such as new paths or restored captions, hence
    // the flag.
    connect(MaterialTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) {
        if (!FFilling) MaterialTreeEdited(node);
    });
    connect(MaterialView, &QListWidget::itemDoubleClicked, this, [this] { MaterialViewDblClick(); });
    connect(MaterialView, &QListWidget::itemChanged, this, [this](QListWidgetItem *shown) {
        // Setting an item's icon also raises this signal, so nothing is looked up while the list
        // is being filled. An empty or unchanged caption leaves the row alone.
        TDBRowMaterial *row = FFilling ? nullptr : RowOf(shown);
        if (!row || shown->text().trimmed().isEmpty() || shown->text() == row->GetName()) return;
        row->SetName(shown->text().trimmed());
        row->Post();
        // Refilled so that the list shows the name the row now carries, which need not be the
        // typed one, and puts it in its sorted place.
        FillView(CurrentPath());
    });
    // Mouse and drag events reach the viewports of the two views, not the views themselves, so the
    // filter sits there.
    MaterialTree->viewport()->installEventFilter(this);
    MaterialView->viewport()->installEventFilter(this);
    // The three steps that wait for the user are replaceable functions. AddSubMenuClick,
    // FillFromBmpsClick and MaterialViewStartDrag test them first, so an empty one makes its
    // command do nothing.
    AskFolderName = [this] { return QInputDialog::getText(this, windowTitle(), NkText("Новая папка")); };
    ChoosePictures = [this] {
        QFileDialog *dialog = OpenPictureDialog();
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    };
    RunDrag = [this] {
        auto *drag = new QDrag(MaterialView);
        auto *data = new QMimeData;
        // Only the number of rows travels in the drag data; the drop takes the rows themselves
        // from FDragged.
        data->setData(QStringLiteral("application/x-nk3d-materials"), QByteArray::number(qulonglong(FDragged.size())));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    };
    // The list sorts by caption from the start, its menu item ticked.
    sort->setChecked(true);
    // Ticking an action by code does not raise `triggered`, so SortMaterialClick has not run and
    // sorting is switched on here.
    MaterialView->setSortingEnabled(true);
    // Comes after the menus are built, because it finds the size actions by name in order to tick
    // one.
    SetPreviewSize(64);
    FinishCreate();
}

// Made at the first use and then kept, owned by the form, so the start folder and filters are set
// once only.
QFileDialog *TMaterialTreeForm::OpenPictureDialog()
{
    if (!FOpenPictureDialog) {
        FOpenPictureDialog = new QFileDialog(this);
        FOpenPictureDialog->setObjectName(QStringLiteral("OpenPictureDialog"));
        FOpenPictureDialog->setDirectory(QDir(Paths::ProgramFolder()).filePath(QStringLiteral("Textures")));
        FOpenPictureDialog->setFileMode(QFileDialog::ExistingFiles);
        FOpenPictureDialog->setNameFilters({QStringLiteral("All (*.*)"), QStringLiteral("Bitmaps (*.bmp)")});
    }
    return FOpenPictureDialog;
}

bool TMaterialTreeForm::LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview)
{
    return MaterialLookup().LoadMaterialByName(name, element, withPreview);
}

bool TMaterialTreeForm::MaterialExists(const QString &name) { return MaterialLookup().MaterialExists(name); }

bool TMaterialTreeForm::LoadCachedPicture(const QString &path, QImage &picture)
{
    return MaterialLookup().LoadCachedPicture(path, picture);
}

// A table set on the form goes before that of the open catalogue. Null when there is neither,
// which callers have to check.
TDBTableMaterial *TMaterialTreeForm::Table() const
{
    if (FTable) return FTable;
    TCatalogueDatabases *open = CatalogueDatabases();
    return open ? open->TableMaterials : nullptr;
}

// Both no node and the top node give the empty path, so an empty path means the top of the
// catalogue.
QString TMaterialTreeForm::NodePath(const QTreeWidgetItem *node) { return node ? node->data(0, MaterialTreeFormParts::PathRole).toString() : QString(); }

QString TMaterialTreeForm::CurrentPath() const { return NodePath(MaterialTree->currentItem()); }

// The cast is right only because FillView stores a TDBRowMaterial pointer under this role. An item
// without one gives null.
TDBRowMaterial *TMaterialTreeForm::RowOf(const QListWidgetItem *item) const
{
    return item ? static_cast<TDBRowMaterial *>(item->data(MaterialTreeFormParts::RowRole).value<void *>()) : nullptr;
}

std::vector<TDBRowMaterial *> TMaterialTreeForm::SelectedRows() const
{
    std::vector<TDBRowMaterial *> rows;
    for (const QListWidgetItem *item : MaterialView->selectedItems())
        if (TDBRowMaterial *row = RowOf(item)) rows.push_back(row);
    return rows;
}

void TMaterialTreeForm::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    FormShow();
}

void TMaterialTreeForm::resizeEvent(QResizeEvent *event)
{
    TNkForm::resizeEvent(event);
    FormResize();
}

bool TMaterialTreeForm::eventFilter(QObject *watched, QEvent *event)
{
    // A press is handled first and still passed on at the end, so the views do their own work with
    // it as well.
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched == MaterialTree->viewport()) MaterialTreeMouseDown(at);
        if (watched == MaterialView->viewport()) MaterialViewMouseDown(at);
    }
    // Moving with the left button down over a selection starts the drag. The event is consumed, so
    // the list does not also act on it, for instance by stretching a selection frame.
    if (event->type() == QEvent::MouseMove && watched == MaterialView->viewport() &&
        (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton) && !MaterialView->selectedItems().isEmpty()) {
        MaterialViewStartDrag();
        return true;
    }
    if (watched == MaterialTree->viewport() && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // Enter events derive from move events in Qt, so one cast serves both. The target is
        // judged anew at each move, as it depends on the node under the pointer.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const bool take = MaterialTreeDragOver(MaterialTree->itemAt(drag->position().toPoint()));
        take ? drag->acceptProposedAction() : drag->ignore();
        return true;
    }
    if (watched == MaterialTree->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        MaterialTreeDragDrop(MaterialTree->itemAt(drop->position().toPoint()));
        drop->acceptProposedAction();
        return true;
    }
    return TNkForm::eventFilter(watched, event);
}

void TMaterialTreeForm::FormShow()
{
    // The folders from their rows' paths: every caption of a path is a node.
    const QString kept = CurrentPath();
    FFilling = true;
    MaterialTree->clear();
    auto *top = new QTreeWidgetItem(MaterialTree, {NkText("Материалы")});
    top->setData(0, MaterialTreeFormParts::PathRole, QString());
    QHash<QString, QTreeWidgetItem *> nodes{{QString(), top}};
    // Gives the node of a path, making missing parents first. For "A\nB" the cut is at 1, so "A"
    // is made under the top node and "B" under "A". The recursion ends because the empty path is
    // in `nodes` from the start. A parent therefore appears even if it has no folder row of its
    // own.
    const std::function<QTreeWidgetItem *(const QString &)> node = [&](const QString &path) -> QTreeWidgetItem * {
        if (QTreeWidgetItem *known = nodes.value(path)) return known;
        const qsizetype cut = path.lastIndexOf(QLatin1Char('\n'));
        QTreeWidgetItem *parent = node(cut < 0 ? QString() : path.left(cut));
        auto *made = new QTreeWidgetItem(parent, {path.mid(cut + 1)});
        made->setData(0, MaterialTreeFormParts::PathRole, path);
        made->setFlags(made->flags() | Qt::ItemIsEditable);
        nodes.insert(path, made);
        return made;
    };
    if (TDBTableMaterial *table = Table())
        for (TDBRowMaterial *row : table->Rows)
            if (MaterialTreeFormParts::IsFolderRow(row) && !row->TreeList.isEmpty()) node(row->TreeList);
    MaterialTree->expandAll();
    MaterialTree->setAcceptDrops(true);
    MaterialTree->viewport()->setAcceptDrops(true);
    FFilling = false;
    // The folder chosen before stays chosen if its path still exists; otherwise the top node is
    // taken.
    MaterialTree->setCurrentItem(nodes.value(kept, top));
    // Called directly as well, because the tree reports a choice only when its current node
    // changes, and the list must be filled in either case.
    MaterialTreeChange();
}

void TMaterialTreeForm::FormResize() { MaterialView->doItemsLayout(); }

// Shows the materials standing directly in `path`, not those of its sub-folders. The rows are read
// afresh each time, so this is also how a change of rows or of picture size becomes visible.
void TMaterialTreeForm::FillView(const QString &path)
{
    FFilling = true;
    MaterialView->clear();
    PreviewImageList.clear();
    // Only an open window shows materials (the instance kept for its look-ups draws nothing).
    if (TDBTableMaterial *table = isVisible() ? Table() : nullptr)
        for (TDBRowMaterial *row : table->Rows) {
            // Folder rows are left out by the line feed that begins their name.
            if (row->TreeList != path || row->GetName().startsWith(QLatin1Char('\n'))) continue;
            // Made without a parent and added last, so the row pointer and flags are in place
            // before the list sorts the item in.
            auto *item = new QListWidgetItem(row->GetName());
            item->setData(MaterialTreeFormParts::RowRole, QVariant::fromValue<void *>(row));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            MaterialView->addItem(item);
        }
    // The pictures in the list's order (it may sort).
    for (int i = 0; i < MaterialView->count(); ++i) {
        QImage picture;
        if (TDBRowMaterial *row = RowOf(MaterialView->item(i))) row->GetPreview(picture);
        // Stretched to a square whatever its proportions: at size 64 a picture of 200x100 becomes
        // 64x64. A row without a picture keeps a null image.
        if (!picture.isNull()) picture = picture.scaled(FPreviewSize, FPreviewSize);
        MaterialView->item(i)->setIcon(QIcon(QPixmap::fromImage(picture)));
        // Null images are added too, so that index i here matches item i of the list just filled.
        PreviewImageList.push_back(picture);
    }
    FFilling = false;
}

void TMaterialTreeForm::MaterialTreeChange() { FillView(CurrentPath()); }

// Any mouse button chooses the node under it; a press on empty space keeps the current folder.
void TMaterialTreeForm::MaterialTreeMouseDown(const QPoint &at)
{
    if (QTreeWidgetItem *node = MaterialTree->itemAt(at)) MaterialTree->setCurrentItem(node);
}

// A press on an unselected item makes it the only selection. A press on a selected one changes
// nothing here, so a group can be dragged as a whole.
void TMaterialTreeForm::MaterialViewMouseDown(const QPoint &at)
{
    QListWidgetItem *item = MaterialView->itemAt(at);
    if (item && !item->isSelected()) {
        MaterialView->clearSelection();
        item->setSelected(true);
        MaterialView->setCurrentItem(item);
    }
}

void TMaterialTreeForm::MaterialViewDblClick() { ChangeMaterialClick(); }

void TMaterialTreeForm::MaterialViewStartDrag()
{
    // The rows are noted before the drag runs, because the drag does not return until it ends, and
    // the drop reads FDragged in between. A cancelled drag leaves them noted until the next one
    // replaces them.
    FDragged = SelectedRows();
    if (!FDragged.empty() && RunDrag) RunDrag();
}

// A drop is taken when at least one dragged row would change folder. Rows of "Wood" are refused
// over "Wood" but accepted over the top node, whose path is empty.
bool TMaterialTreeForm::MaterialTreeDragOver(QTreeWidgetItem *target) const
{
    return target && !FDragged.empty() && std::any_of(FDragged.begin(), FDragged.end(), [&](const TDBRowMaterial *row) {
               return row->TreeList != NodePath(target);
           });
}

void TMaterialTreeForm::MaterialTreeDragDrop(QTreeWidgetItem *target)
{
    // Asked again at the drop, which also covers a drop on empty space or with no rows noted.
    if (!MaterialTreeDragOver(target)) return;
    for (TDBRowMaterial *row : FDragged) {
        row->SetTreeList(NodePath(target));
        row->Post();
    }
    // Emptied so that a later drop cannot move the same rows once more.
    FDragged.clear();
    FillView(CurrentPath());
}

// For "A\nB" renamed to "C" the cut is 1, so the new path is "A\nC", and a row at "A\nB\nD" moves
// to "A\nC\nD". The node's stored path still holds the old value when this starts, which is what
// makes the comparison possible.
void TMaterialTreeForm::MaterialTreeEdited(QTreeWidgetItem *node)
{
    // A folder renamed: its path and every path below it follow (rows and nodes alike).
    const QString old = NodePath(node);
    const qsizetype cut = old.lastIndexOf(QLatin1Char('\n'));
    const QString caption = node->text(0).trimmed();
    TDBTableMaterial *table = Table();
    // A line feed in a caption would read as another folder level. A refused caption is put back
    // from the last part of the old path, under FFilling so that this does not call the handler
    // again.
    if (!table || old.isEmpty() || caption.isEmpty() || caption.contains(QLatin1Char('\n'))) {
        FFilling = true;
        node->setText(0, old.mid(cut + 1));
        FFilling = false;
        return;
    }
    const QString renamed = (cut < 0 ? QString() : old.left(cut + 1)) + caption;
    if (renamed == old) return;
    for (TDBRowMaterial *row : table->Rows)
        if (row->TreeList == old || MaterialTreeFormParts::Below(row->TreeList, old)) {
            // Only the leading part as long as the old path is replaced; for the folder's own rows
            // nothing remains after it.
            row->SetTreeList(renamed + row->TreeList.mid(old.size()));
            row->Post();
        }
    FFilling = true;
    // The iterator visits a node and then everything below it, so the walk can stop at the first
    // path outside the folder. The node itself needs its own test, as its path lacks the trailing
    // separator. Each path is tested before it is rewritten.
    for (QTreeWidgetItemIterator it(node); *it && (*it == node || NodePath(*it).startsWith(old + QLatin1Char('\n'))); ++it)
        (*it)->setData(0, MaterialTreeFormParts::PathRole, renamed + NodePath(*it).mid(old.size()));
    FFilling = false;
}

// Adds and posts one row, a folder or a material depending on `name`. The reserved folder name is
// assigned directly, since SetName would make it differ from that of the other folders and
// IsFolderRow would no longer know it. Null without a table.
TDBRowMaterial *TMaterialTreeForm::NewMaterial(const QString &name, const QString &path)
{
    TDBTableMaterial *table = Table();
    if (!table) return nullptr;
    TDBRowMaterial *row = table->NewRow(nullptr);
    // Folder rows all share their name; a material's name is made unique.
    if (name == MaterialTreeFormParts::FolderName) row->Name = name;
    else row->SetName(name);
    row->SetTreeList(path);
    row->IsModified = true;
    row->Post();
    return row;
}

void TMaterialTreeForm::AddMaterialClick()
{
    TDBRowMaterial *row = NewMaterial(TranslateText(QStringLiteral("Новый материал")), CurrentPath());
    if (!row) return;
    // The list is refilled first, as the new row has no item before that. Its item is then found
    // by the row pointer, not by caption, because the name may have been altered to be unique.
    FillView(CurrentPath());
    for (int i = 0; i < MaterialView->count(); ++i)
        if (RowOf(MaterialView->item(i)) == row) MaterialView->setCurrentItem(MaterialView->item(i));
}

void TMaterialTreeForm::ChangeMaterialClick()
{
    // Opens the caption for typing even though the list has no edit triggers of its own. The new
    // name is stored later, by the itemChanged handler set in the constructor.
    if (QListWidgetItem *item = MaterialView->currentItem()) MaterialView->editItem(item);
}

void TMaterialTreeForm::DeleteMaterialClick()
{
    TDBTableMaterial *table = Table();
    const std::vector<TDBRowMaterial *> rows = SelectedRows();
    if (!table || rows.empty()) return;
    for (TDBRowMaterial *row : rows) {
        // The row is taken out of both lists before it is deleted, or a later insert or drop would
        // use a pointer to a row that is gone.
        std::erase(FClipboard, row);
        std::erase(FDragged, row);
        table->Delete(row);
    }
    table->Save();
    // The old items still point to the deleted rows until this refill.
    FillView(CurrentPath());
}

// Nothing moves yet: the rows stay in their folder until InsertMaterialClick, and another cut or
// copy before that replaces the choice.
void TMaterialTreeForm::CutMaterialClick()
{
    FClipboard = SelectedRows();
    FCutMode = true;
}

void TMaterialTreeForm::CopyMaterialClick()
{
    FClipboard = SelectedRows();
    FCutMode = false;
}

void TMaterialTreeForm::InsertMaterialClick()
{
    TDBTableMaterial *table = Table();
    if (!table || FClipboard.empty()) return;
    const QString path = CurrentPath();
    for (TDBRowMaterial *row : FClipboard) {
        if (!FCutMode) {
            // A copy: the values of the material under a name of its own.
            TDBRowMaterial *copy = table->NewRow(nullptr);
            copy->AssignFrom(row);
            // Changes the loop's own variable only; the clipboard goes on pointing to the source
            // row.
            row = copy;
        }
        // Common to both modes: after a cut this is the original row, which changes folder, and
        // after a copy it is the new one.
        row->SetTreeList(path);
        row->Post();
    }
    // What was cut now stands here; a copy may be inserted again.
    if (FCutMode) FClipboard.clear();
    FillView(path);
}

// The ticked action is found by its caption, "64x64" for 64, so the captions in the constructor
// must keep that form. The list is refilled because pictures are scaled while it is filled.
void TMaterialTreeForm::SetPreviewSize(int side)
{
    FPreviewSize = side;
    MaterialView->setIconSize(QSize(side, side));
    for (const char *name : {"N32x321", "N64x641", "N128x1281"})
        if (QAction *a = MaterialViewMenu->findChild<QAction *>(QString::fromLatin1(name)))
            a->setChecked(a->text() == QStringLiteral("%1x%1").arg(side));
    FillView(CurrentPath());
}

void TMaterialTreeForm::N32x321Click() { SetPreviewSize(32); }
void TMaterialTreeForm::N64x641Click() { SetPreviewSize(64); }
void TMaterialTreeForm::N128x1281Click() { SetPreviewSize(128); }

void TMaterialTreeForm::SortMaterialClick()
{
    // The state comes from the list, not from the menu action, and the tick is then set to match.
    const bool on = !MaterialView->isSortingEnabled();
    MaterialView->setSortingEnabled(on);
    // Switching sorting on affects items added later; those already shown must be sorted here.
    // Switching it off leaves them as they stand until the next refill, which follows the table's
    // order.
    if (on) MaterialView->sortItems();
    if (QAction *a = MaterialViewMenu->findChild<QAction *>(QStringLiteral("SortMaterial"))) a->setChecked(on);
}

void TMaterialTreeForm::AddSubMenuClick()
{
    const QString caption = AskFolderName ? AskFolderName().trimmed() : QString();
    // A line feed is refused because it separates levels: "A\nB" typed as one caption would become
    // two folders.
    if (caption.isEmpty() || caption.contains(QLatin1Char('\n')) || !Table()) return;
    const QString parent = CurrentPath();
    // At the top the path is the caption alone; under "Wood" the caption "Oak" gives "Wood\nOak".
    const QString path = parent.isEmpty() ? caption : parent + QLatin1Char('\n') + caption;
    for (const TDBRowMaterial *row : Table()->Rows)
        if (MaterialTreeFormParts::IsFolderRow(row) && row->TreeList == path) return; // there already
    NewMaterial(MaterialTreeFormParts::FolderName, path);
    // Rebuilds the tree with the new folder in it, while the parent stays the chosen one.
    FormShow();
}

void TMaterialTreeForm::DeleteSubMenuClick()
{
    // Only an empty folder goes: materials are never deleted with it.
    TDBTableMaterial *table = Table();
    const QString path = CurrentPath();
    // The top node has no row of its own, so it cannot be deleted.
    if (!table || path.isEmpty()) return;
    std::vector<TDBRowMaterial *> folders;
    for (TDBRowMaterial *row : table->Rows) {
        // One row below the folder, or one material in it, ends the command before anything is
        // deleted.
        if (MaterialTreeFormParts::Below(row->TreeList, path) || (row->TreeList == path && !MaterialTreeFormParts::IsFolderRow(row))) return;
        if (row->TreeList == path) folders.push_back(row);
    }
    // Deleted only after the loop above, which must not lose rows from the table it is walking. If
    // several folder rows share the path, all of them go.
    for (TDBRowMaterial *row : folders) table->Delete(row);
    table->Save();
    // The chosen path no longer exists, so FormShow falls back to the top node.
    FormShow();
}

void TMaterialTreeForm::FillFromBmpsClick()
{
    // Each picture a material of the folder, textured with it (the picture kept below
    // "\Textures"); pictures that do not read add nothing.
    if (!Table() || !ChoosePictures) return;
    const QString path = CurrentPath();
    // A cancelled dialog gives an empty list, so no row is made.
    for (const QString &file : ChoosePictures()) {
        const QString texture = KeepTexturePictureFile(file);
        if (texture.isEmpty()) continue;
        // The name is the file's without its last extension: "oak.dark.bmp" gives "oak.dark".
        TDBRowMaterial *row = NewMaterial(QFileInfo(file).completeBaseName(), path);
        row->SetTexture(texture);
        row->SetIsTexture(true);
        // Posted a second time, since NewMaterial posted the row before it had its texture.
        row->Post();
    }
    FillView(path);
}

}
