/*
 * Runs the decor chooser window and makes the preview pictures shown for decors and render
 * materials. A caller registers a callback with its owner pointer, may then switch to boards, and
 * calls SelectMaterial, which binds the folder tree and item list to the matching catalogue tables
 * and opens the row's folder. A press in the list, the select button or a decor made from a
 * picture leads to PickRow, where AsDecor turns the row into a wall decor for the callback. The
 * Boards flag decides both which tables are bound and which rows AsDecor accepts, so it has to
 * agree with what the list shows. Handlers on the bound tables empty both frames before the
 * catalogue's rows go away.
 */
#include "walls/ui/DecorChooser.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DecorFromPicture.h"
#include "catalogue/ui/ChooserPlacement.h"
#include "catalogue/ui/FrameABaseFolder.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "catalogue/PlateMaterial.h"
#include "framework/Translate.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Catalogue;

namespace {

// Set by the constructor and cleared by the destructor; it doesn't own the window.
TFormDBSelWallMaterial *gChooser = nullptr;

// The tag of the chooser's own handlers on the tables it shows.
constexpr uint32_t kDecorChooserGoneTag = 0x44435247;

}

// A name found among the wall decors is replaced by that decor's Color; a name not found there is
// tried as a render material name itself.
QImage DecorPicture(TCatalogueTables *tables, const QString &name, QSize size)
{
    TDBRowWallMaterial *decor = tables && tables->TableWallMaterials && !name.isEmpty()
                                    ? tables->TableWallMaterials->FindByName(name) : nullptr;
    // A board's face names its render material, not a wall decor: its picture is that one's.
    return RenderMaterialPicture(tables, decor ? decor->Color : name, size);
}

QImage RenderMaterialPicture(TCatalogueTables *tables, const QString &name, QSize size)
{
    // Null tables, an empty name and an unknown name all end as a null row, which gives the
    // placeholder.
    TDBRowMaterial *render = tables && tables->TableMaterials && !name.isEmpty() ? tables->TableMaterials->FindByName(name) : nullptr;
    return LoadRowPreview(render, size);
}

QImage LoadRowPreview(TAFolderBase *row, QSize size)
{
    QImage picture;
    if (!Catalogue::LoadRowPreview(row, picture)) return UnknownPicture(size);
    // The proportions are not kept: at the default size a 200 by 100 picture is squeezed to 64 by
    // 64.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TFormDBSelWallMaterial::TFormDBSelWallMaterial(QWidget *parent, TCatalogueTables *tables)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FTables(tables)
{
    // The newest window takes over as the shared one, even when an earlier one still exists.
    gChooser = this;
    setObjectName(QStringLiteral("FormDBSelWallMaterial"));
    setWindowTitle(Tr("Выбор материала декора"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("Panel1"));
    left->setFixedWidth(177);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FrameABaseTree1 = new TFrameABaseTree(left);
    FrameABaseTree1->setObjectName(QStringLiteral("FrameABaseTree1"));
    // Folders only, with new folder and picture, rename and delete in the popup; no buttons.
    FrameABaseTree1->SetMenuMask(10);
    FrameABaseTree1->FShowItems = false;
    FrameABaseTree1->FShowButtons = false;
    FolderTree = FrameABaseTree1->BaseTree;
    Panel2 = new QPushButton(Tr("Создать на основе файла"), left);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    leftLayout->addWidget(FrameABaseTree1, 1);
    leftLayout->addWidget(Panel2);
    FrameABaseFolder1 = new TFrameABaseFolder(splitter);
    FrameABaseFolder1->setObjectName(QStringLiteral("FrameABaseFolder1"));
    FrameABaseFolder1->ShowUpItem = false;
    FrameABaseFolder1->SetIconSize(2);
    MaterialList = FrameABaseFolder1->ListView;
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    auto *buttons = new QHBoxLayout;
    SelectButton = new QPushButton(Tr("Выбрать"), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    CloseButton = new QPushButton(Tr("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addStretch(1);
    buttons->addWidget(SelectButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    // A folder opened in the list is selected in the tree; a folder selected in the tree
    // (by mouse, keys or code) shows its content in the list.
    FrameABaseFolder1->OnFolderOpen = [this](TAFolderBase *row) { FrameABaseTree1->SelectRow(row); };
    // A folder opened in the list therefore takes a round trip: the list asks the tree to select
    // it, and the tree's selection makes the list show it.
    FrameABaseTree1->OnSelectRow = [this](TAFolderBase *row) { FrameABaseFolder1->ShowFolder(row); };
    // Catches changes of the current node however they arise. The comparison with the list's
    // folder avoids filling the list again for a folder it already shows, and a null node is
    // ignored, so clearing the tree's selection leaves the list alone.
    connect(FolderTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (auto *n = static_cast<TRowNode *>(node); n && n->Row != FrameABaseFolder1->CurrentFolder()) FrameABaseFolder1->ShowFolder(n->Row);
    });
    // A press picks: the caller gets every decor pressed.
    FrameABaseFolder1->OnItemClick = [this](TAFolderBase *row) { PickRow(row); };
    connect(SelectButton, &QPushButton::clicked, this, [this] { Choose(); });
    // Hiding keeps the window, its callback and its bound tables for the next opening.
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(Panel2, &QPushButton::clicked, this, [this] { Panel2Click(); });
}

void TFormDBSelWallMaterial::Detach(const void *owner)
{
    // Only the frame that registered last can clear the callback; a frame closing after another
    // has taken over leaves the newer callback in place.
    if (gChooser && owner && gChooser->FOwner == owner) gChooser->SetCallback(nullptr, nullptr);
}

void TFormDBSelWallMaterial::Panel2Click()
{
    const QString file = AskPictureFile ? AskPictureFile(this)
                                        : QFileDialog::getOpenFileName(this, Tr("Создать на основе файла"), QString(),
                                                                       Tr("Картинки") + QStringLiteral(" (*.bmp *.jpg)"));
    TCatalogueTables *t = Tables();
    if (file.isEmpty() || !t) return;
    TDBRowWallMaterial *decor = nullptr;
    try {
        decor = MakeDecorFromPicture(*t, file);
    } catch (const NkError &e) {
        ShowMessage(this, QMessageBox::Warning, windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    // Picked as if pressed: the caller that opened the chooser gets the new decor.
    const bool boards = Boards;
    // The new row is a wall decor, so for the next two calls the flag must be off: SelectMaterial
    // binds the wall tables by it, and AsDecor would look for the row among the plates otherwise.
    Boards = false;
    SelectMaterial(decor->GetName());
    PickRow(decor);
    Boards = boards;
}

// The table handlers capture this window, so they have to come off before it dies. When one table
// serves as both folders and items it was connected once and is disconnected once.
TFormDBSelWallMaterial::~TFormDBSelWallMaterial()
{
    // A newer chooser may have taken the pointer over; it must stay reachable.
    if (gChooser == this) gChooser = nullptr;
    WatchGone(FFolderTable, false);
    if (FItemTable != FFolderTable) WatchGone(FItemTable, false);
}

TFormDBSelWallMaterial &TFormDBSelWallMaterial::Instance(QWidget *parent)
{
    // The constructor stores the pointer itself, so the result of new isn't kept here. With a
    // parent, Qt deletes the chooser along with that window; the destructor then clears the
    // pointer and the next call makes a new one.
    if (!gChooser) new TFormDBSelWallMaterial(parent ? parent->window() : nullptr);
    return *gChooser;
}

TFormDBSelWallMaterial *TFormDBSelWallMaterial::Existing() { return gChooser; }

// Asked anew at each use and may be null, so callers check the result before using it.
TCatalogueTables *TFormDBSelWallMaterial::Tables() const { return FTables ? FTables : CatalogueDatabases(); }

void TFormDBSelWallMaterial::SetCallback(std::function<void(TDBRowWallMaterial *)> callback, const void *owner)
{
    FCallback = std::move(callback);
    FOwner = owner;
    // Each opener starts with wall decors, so a previous opener's board mode doesn't carry over.
    Boards = false;
}

// Connects or disconnects this window's handler for a table's closing; a null table is accepted
// and ignored.
void TFormDBSelWallMaterial::WatchGone(TDBATableBase *table, bool on)
{
    if (!table) return;
    using TTableEvent = Events::TPEvent<TDBATableBase *>;
    if (!on) {
        // This functor carries the same object and tag as the connected one; its body has no work
        // to do.
        table->OnGone.Disconnect(new TTableEvent::TPrEventFunctor(this, kDecorChooserGoneTag, [](TDBATableBase *) { return false; }));
        return;
    }
    table->OnGone.Connect(new TTableEvent::TPrEventFunctor(this, kDecorChooserGoneTag, [this](TDBATableBase *gone) {
        // The catalogue closes: the frames let go of both tables before their rows die.
        TDBATableBase *other = gone == FFolderTable ? FItemTable : FFolderTable;
        if (other != gone) WatchGone(other, false);
        // Forgetting the pointers also matters later: SetTables compares against them, and a stale
        // match would make it skip binding a reopened catalogue.
        FFolderTable = FItemTable = nullptr;
        FrameABaseTree1->SetTables(nullptr, nullptr, 0);
        FrameABaseFolder1->SetTables(nullptr, nullptr, 0);
        FrameABaseFolder1->ShowFolder(nullptr);
        return false;
    }));
}

void TFormDBSelWallMaterial::SetTables(TDBATableBase *folders, TDBATableBase *items, int32_t rootKey)
{
    // Returning early keeps the open folder and selection when the same tables are asked for
    // again. The root key isn't compared, so a change of that key alone has no effect.
    if (folders == FFolderTable && items == FItemTable) return;
    WatchGone(FFolderTable, false);
    if (FItemTable != FFolderTable) WatchGone(FItemTable, false);
    FFolderTable = folders;
    FItemTable = items;
    WatchGone(FFolderTable, true);
    if (FItemTable != FFolderTable) WatchGone(FItemTable, true);
    FrameABaseTree1->SetTables(folders, items, rootKey);
    FrameABaseFolder1->SetTables(folders, items, rootKey);
    // The folder shown before belongs to the old tables, so the list goes back to the root.
    FrameABaseFolder1->ShowFolder(nullptr);
}

// Called at the start of SelectMaterial; the constructor binds nothing, so the frames get their
// tables only then.
void TFormDBSelWallMaterial::BindTables()
{
    TCatalogueTables *t = Tables();
    if (!t) SetTables(nullptr, nullptr, 0);
    else if (Boards) SetTables(t->TablePlateDirectory, t->TablePlateMaterials, 0);
    else SetTables(t->TableWallDirectory, t->TableWallMaterials, 0);
}

void TFormDBSelWallMaterial::OpenFolder(TAFolderBase *folder)
{
    if (folder) FrameABaseTree1->SelectRow(folder);
    else FolderTree->setCurrentItem(nullptr);
    // Needed for the root in particular: clearing the tree's current item doesn't reach the list
    // through the handler, which ignores a null node.
    FrameABaseFolder1->ShowFolder(folder);
}

int TFormDBSelWallMaterial::SelectMaterial(const QString &name, const QString &folder)
{
    BindTables();
    TCatalogueTables *t = Tables();
    // The row shown: a decor by its name, a plate by its own name or its face's material.
    TAFolderBase *row = nullptr;
    if (Boards && t && t->TablePlateMaterials && !name.isEmpty()) {
        // A plate's own name beats a face match, and among face matches the first one stays.
        // Searching "Oak" with plates A and B both faced "Oak" and a later plate C named "Oak", A
        // is taken first, B is passed over, and C replaces A.
        for (TDBRowPlateMaterial *plate : t->TablePlateMaterials->Rows)
            if (plate->GetName() == name || (!row && plate->FrontColor == name)) row = plate;
    } else if (!Boards && t && t->TableWallMaterials && !name.isEmpty()) {
        row = t->TableWallMaterials->FindByName(name);
    }
    if (!row) {
        // What is being dressed names the folder to start in.
        if (!folder.isEmpty())
            for (QTreeWidgetItemIterator it(FolderTree); *it; ++it)
                if ((*it)->text(0) == folder) {
                    OpenFolder(static_cast<TRowNode *>(*it)->Row);
                    break;
                }
        // Also 0 when the starting folder was found and opened, since no row is selected.
        return 0;
    }
    // A ParentIndex of 0 means the row lies at the root, which OpenFolder takes as null.
    OpenFolder(FFolderTable && row->ParentIndex != 0 ? FFolderTable->FindByKeyBase(row->ParentIndex) : nullptr);
    // Comes after OpenFolder because the row can be selected only once the list shows its folder.
    return FrameABaseFolder1->SelectItem(row) ? 1 : 0;
}

TDBRowWallMaterial *TFormDBSelWallMaterial::AsDecor(TAFolderBase *row) const
{
    TCatalogueTables *t = Tables();
    if (!t || !row) return nullptr;
    // Finding the row in the table proves its type before the cast; folders and rows of other
    // tables give null.
    if (!Boards) return t->TableWallMaterials && t->TableWallMaterials->IndexOf(row) >= 0 ? static_cast<TDBRowWallMaterial *>(row) : nullptr;
    if (!t->TablePlateMaterials || t->TablePlateMaterials->IndexOf(row) < 0) return nullptr;
    // A board reaches the caller as a decor named by its face's render material, with the
    // plate's texture placement.
    const auto *plate = static_cast<TDBRowPlateMaterial *>(row);
    auto decor = std::make_unique<TDBRowWallMaterial>(TSchemaOnly{});
    // The plate's own name is dropped. A plate faced "Oak" reaches the caller as "Oak", and
    // SelectMaterial can find it again by that face name.
    decor->SetName(plate->FrontColor);
    decor->Color = plate->FrontColor;
    decor->Width = plate->TextureSizeU;
    decor->Height = plate->TextureSizeV;
    decor->OffsetX = plate->TextureMoveU;
    decor->OffsetY = plate->TextureMoveV;
    decor->Angle = plate->TextureAngle;
    decor->IsStretch = plate->Stretch;
    decor->Index = plate->Index;
    // The returned pointer lives only until the next plate is converted, by a pick or by
    // CurrentRow, or until the chooser is destroyed. A caller has to copy what it wants to keep.
    FBoard = std::move(decor);
    return FBoard.get();
}

TDBRowWallMaterial *TFormDBSelWallMaterial::CurrentRow() const
{
    const QListWidgetItem *item = MaterialList->currentItem();
    // The list items carry their row as a void pointer under this role; the cast relies on it
    // having been stored as a TAFolderBase pointer.
    return item ? AsDecor(static_cast<TAFolderBase *>(item->data(Qt::UserRole + 1).value<void *>())) : nullptr;
}

void TFormDBSelWallMaterial::PickRow(TAFolderBase *row)
{
    TDBRowWallMaterial *decor = AsDecor(row);
    if (!decor) return;  // folders and foreign rows reach no caller
    // Recorded before the callback runs, so the callback can already read SelectedName; it is kept
    // even when nobody is registered.
    FSelectedName = decor->GetName();
    if (FCallback) FCallback(decor);
}

// With no current item the callback receives null, an answer of "nothing chosen"; with a folder
// current, PickRow drops it and the callback isn't called.
void TFormDBSelWallMaterial::Choose()
{
    const QListWidgetItem *item = MaterialList->currentItem();
    if (item) PickRow(static_cast<TAFolderBase *>(item->data(Qt::UserRole + 1).value<void *>()));
    else if (FCallback) FCallback(nullptr);
}

void TFormDBSelWallMaterial::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RestoreChooserPlacement(this);
}

void TFormDBSelWallMaterial::hideEvent(QHideEvent *event)
{
    // The close button hides the window too, so its placement is saved that way and restored at
    // the next showing.
    SaveChooserPlacement(this);
    QWidget::hideEvent(event);
}
