#include "walls/ui/DecorChooser.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DecorFromPicture.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "catalogue/PlateMaterial.h"
#include "framework/Translate.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

using namespace Catalogue;

namespace {
QString Tr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

TFormDBSelWallMaterial *gChooser = nullptr;

constexpr int RowRole = Qt::UserRole + 1;

}

QImage DecorPicture(TCatalogueTables *tables, const QString &name, QSize size)
{
    TDBRowWallMaterial *decor = tables && tables->TableWallMaterials && !name.isEmpty()
                                    ? tables->TableWallMaterials->FindByName(name) : nullptr;
    // A board's face names its render material, not a wall decor: its picture is that one's.
    return RenderMaterialPicture(tables, decor ? decor->Color : name, size);
}

QImage RenderMaterialPicture(TCatalogueTables *tables, const QString &name, QSize size)
{
    TDBRowMaterial *render = tables && tables->TableMaterials && !name.isEmpty() ? tables->TableMaterials->FindByName(name) : nullptr;
    QImage picture;
    if (!render || render->GetPreview(picture) <= 0 || picture.isNull()) return UnknownPicture(size);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TFormDBSelWallMaterial::TFormDBSelWallMaterial(QWidget *parent, TCatalogueTables *tables)
    : QWidget(parent, Qt::Tool), FTables(tables)
{
    gChooser = this;
    setObjectName(QStringLiteral("FormDBSelWallMaterial"));
    setWindowTitle(Tr("Выбор материала декора"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    FolderTree = new QTreeWidget(this);
    FolderTree->setObjectName(QStringLiteral("FolderTree"));
    FolderTree->setHeaderHidden(true);
    FolderTree->setMaximumWidth(200);
    MaterialList = new QListWidget(this);
    MaterialList->setObjectName(QStringLiteral("MaterialList"));
    MaterialList->setViewMode(QListView::IconMode);
    MaterialList->setIconSize(QSize(64, 64));
    MaterialList->setResizeMode(QListView::Adjust);
    MaterialList->setWordWrap(true);
    MaterialList->setGridSize(QSize(96, 100));
    MaterialList->setMovement(QListView::Static);
    panes->addWidget(FolderTree);
    panes->addWidget(MaterialList, 1);
    layout->addLayout(panes, 1);
    auto *buttons = new QHBoxLayout;
    SelectButton = new QPushButton(Tr("Выбрать"), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    CloseButton = new QPushButton(Tr("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    Panel2 = new QPushButton(Tr("Создать на основе файла"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    buttons->addWidget(Panel2);
    buttons->addStretch(1);
    buttons->addWidget(SelectButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);

    connect(FolderTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item) ShowFolder(item->data(0, RowRole).toInt());
    });
    // A press picks (the caller gets every decor pressed).
    connect(MaterialList, &QListWidget::itemClicked, this, [this] { Choose(); });
    connect(SelectButton, &QPushButton::clicked, this, [this] { Choose(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(Panel2, &QPushButton::clicked, this, [this] { Panel2Click(); });
}

void TFormDBSelWallMaterial::Detach(const void *owner)
{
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
    Boards = false;
    SelectMaterial(decor->GetName());
    if (FCallback) FCallback(decor);
    Boards = boards;
}

TFormDBSelWallMaterial::~TFormDBSelWallMaterial()
{
    if (gChooser == this) gChooser = nullptr;
}

TFormDBSelWallMaterial &TFormDBSelWallMaterial::Instance(QWidget *parent)
{
    if (!gChooser) new TFormDBSelWallMaterial(parent ? parent->window() : nullptr);
    return *gChooser;
}

TFormDBSelWallMaterial *TFormDBSelWallMaterial::Existing() { return gChooser; }

TCatalogueTables *TFormDBSelWallMaterial::Tables() const { return FTables ? FTables : CatalogueDatabases(); }

void TFormDBSelWallMaterial::SetCallback(std::function<void(TDBRowWallMaterial *)> callback, const void *owner)
{
    FCallback = std::move(callback);
    FOwner = owner;
    Boards = false;
}

void TFormDBSelWallMaterial::FillFolders()
{
    const QSignalBlocker block(FolderTree);
    FolderTree->clear();
    MaterialList->clear();
    TCatalogueTables *t = Tables();
    if (!t) return;
    // Folders nest by their parent keys; a folder whose parent is missing stays out, and a
    // folder met again (a loop of parent keys) is not entered twice.
    QSet<int32_t> placed;
    const auto fill = [&](const auto &rows) {
        std::function<void(int32_t, QTreeWidgetItem *)> add = [&](int32_t parentKey, QTreeWidgetItem *parentItem) {
            for (const auto *folder : rows) {
                if (folder->ParentIndex != parentKey || placed.contains(folder->Index)) continue;
                placed.insert(folder->Index);
                auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(FolderTree);
                item->setText(0, folder->GetName());
                item->setData(0, RowRole, folder->Index);
                add(folder->Index, item);
            }
        };
        add(0, nullptr);
    };
    if (Boards && t->TablePlateDirectory) fill(t->TablePlateDirectory->Rows);
    else if (!Boards && t->TableWallDirectory) fill(t->TableWallDirectory->Rows);
    FolderTree->expandAll();
}

void TFormDBSelWallMaterial::ShowFolder(int32_t folder)
{
    MaterialList->clear();
    TCatalogueTables *t = Tables();
    if (Boards) {
        if (!t || !t->TablePlateMaterials) return;
        for (TDBRowPlateMaterial *row : t->TablePlateMaterials->Rows) {
            if (row->ParentIndex != folder) continue;
            auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(RenderMaterialPicture(t, row->FrontColor))), row->GetName(), MaterialList);
            item->setData(RowRole, row->Index);
        }
        return;
    }
    if (!t || !t->TableWallMaterials) return;
    for (TDBRowWallMaterial *row : t->TableWallMaterials->Rows) {
        if (row->ParentIndex != folder) continue;
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(DecorPicture(t, row->GetName()))), row->GetName(), MaterialList);
        item->setData(RowRole, row->Index);
    }
}

void TFormDBSelWallMaterial::SelectMaterial(const QString &name, const QString &folder)
{
    FillFolders();
    TCatalogueTables *t = Tables();
    // The row shown: a decor by its name, a plate by its own name or its face's material.
    TAFolderBase *row = nullptr;
    if (Boards && t && t->TablePlateMaterials && !name.isEmpty()) {
        for (TDBRowPlateMaterial *plate : t->TablePlateMaterials->Rows)
            if (plate->GetName() == name || (!row && plate->FrontColor == name)) row = plate;
    } else if (!Boards && t && t->TableWallMaterials && !name.isEmpty()) {
        row = t->TableWallMaterials->FindByName(name);
    }
    // A decor in the root (one made from a picture) opens the root.
    QTreeWidgetItem *folderItem = FolderTree->topLevelItemCount() && !(row && row->ParentIndex == 0) ? FolderTree->topLevelItem(0) : nullptr;
    for (QTreeWidgetItemIterator it(FolderTree); *it; ++it)
        if (row ? row->ParentIndex != 0 && (*it)->data(0, RowRole).toInt() == row->ParentIndex : !folder.isEmpty() && (*it)->text(0) == folder) {
            folderItem = *it;
            break;
        }
    if (folderItem) {
        FolderTree->setCurrentItem(folderItem);
        ShowFolder(folderItem->data(0, RowRole).toInt());
    } else {
        FolderTree->setCurrentItem(nullptr);
        ShowFolder(0);  // the root's own decors
    }
    if (!row) return;
    for (int i = 0; i < MaterialList->count(); ++i)
        if (MaterialList->item(i)->data(RowRole).toInt() == row->Index) MaterialList->setCurrentRow(i);
}

TDBRowWallMaterial *TFormDBSelWallMaterial::CurrentRow() const
{
    TCatalogueTables *t = Tables();
    const QListWidgetItem *item = MaterialList->currentItem();
    if (!t || !item) return nullptr;
    if (!Boards) return t->TableWallMaterials ? t->TableWallMaterials->FindByKey(item->data(RowRole).toInt()) : nullptr;
    TDBRowPlateMaterial *plate = t->TablePlateMaterials ? t->TablePlateMaterials->FindByKey(item->data(RowRole).toInt()) : nullptr;
    if (!plate) return nullptr;
    auto decor = std::make_unique<TDBRowWallMaterial>(TSchemaOnly{});
    decor->SetName(plate->FrontColor);
    decor->Color = plate->FrontColor;
    decor->Width = plate->TextureSizeU;
    decor->Height = plate->TextureSizeV;
    decor->OffsetX = plate->TextureMoveU;
    decor->OffsetY = plate->TextureMoveV;
    decor->Angle = plate->TextureAngle;
    decor->IsStretch = plate->Stretch;
    decor->Index = plate->Index;
    FBoard = std::move(decor);
    return FBoard.get();
}

void TFormDBSelWallMaterial::Choose()
{
    if (FCallback) FCallback(CurrentRow());
}
