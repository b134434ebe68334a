#pragma once
// The tree of one catalogue that every catalogue editor and chooser embeds: folder rows and item
// rows nested by their parent keys, kept in step with the two tables through their row events,
// with a popup menu and a button strip for new folder, new object, rename, delete, copy, cut,
// paste, sort by name and the exchange files.
#include "catalogue/TableBase.h"

#include <QFrame>
#include <QIcon>
#include <QStyle>
#include <QStringList>
#include <QTreeWidgetItem>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
namespace InfoFurniture {
class IInfoProgress;  // infotree/InfoProgress.h
}

namespace Catalogue {

struct TFolders;

// One node of the tree: the row it shows and its picture (0 folder, 1 item, -1 while a paste
// builds it).
class TRowNode : public QTreeWidgetItem {
public:
    TRowNode(TAFolderBase *row, int image) : Row(row), Image(image) {}
    // Siblings are ordered by the rows' priorities.
    bool operator<(const QTreeWidgetItem &other) const override;
    TAFolderBase *Row;
    int Image;
};

class TFrameABaseTree : public QFrame {
    Q_OBJECT
public:
    explicit TFrameABaseTree(QWidget *parent = nullptr);
    ~TFrameABaseTree() override;
    // The progress window of the document the tree is shown for (none: long work shows none).
    InfoFurniture::IInfoProgress *Progress = nullptr;

    void SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootIndex = 0);
    void SetMenuMask(unsigned mask);
    void SetLoadExtensions(const QStringList &list) { FLoadExtensions = list; }
    void SelectRow(TAFolderBase *row);
    TAFolderBase *GetDeletingRow(TAFolderBase *) const { return FDeleting; }
    void RowEdited(TAFolderBase *row);
    TAFolderBase *Current() const { return FCurrent; }
    bool IsFolder() const { return FIsFolder; }
    TRowNode *ClipboardNode() const { return FClipboardNode; }
    TRowNode *NodeOf(const TAFolderBase *row) const;

    bool FShowItems = true;
    bool FShowButtons = true;
    bool FFocusOnMouseMove = true;
    uint8_t FFilterFlags = 0;

    std::function<void(TAFolderBase *)> OnSelectRow, FOnBeforeRename, FOnAfterRename, FOnNewObject, FOnBeforeDelete,
        FOnDeleteRow;
    std::function<bool(bool)> FOnCanCreateObject;
    std::function<void()> FOnAfterDelete;
    // Asks for the file of "Сохранить во внешний файл" / "Загрузка из внешнего файла" (a file
    // dialog unless a host or a test sets its own).
    std::function<QString(bool save, const QString &extension)> ChooseFile;
    // Asks for the file of "Сохранить во внешний файл" when the folder table has exports: the
    // filters are its own format's, then one per export; `chosen` gets the filter taken.
    std::function<QString(const QStringList &filters, int &chosen)> ChooseSaveFile;
    // Asks for the picture of "Загрузить картинку" (BMP or JPEG); empty: cancelled.
    std::function<QString()> ChoosePicture;
    // "Загрузить из папки": the folder chooser (from a start folder; empty: cancelled) and the
    // host that makes rows of the scanned tree in the current folder.
    std::function<QString(const QString &start)> ChooseFolder;
    std::function<void(TFolders &root, TAFolderBase *folder)> OnLoadFolder;

    QTreeWidget *BaseTree = nullptr;
    QMenu *PopupTree = nullptr;

    // The commands (menu items and buttons).
    void NewFolderClick();
    void NewObjectClick();
    void RenameClick();
    void DeleteClick();
    void CopyClick();
    void CutClick();
    void PasteClick();
    void SortByNameClick();
    void CopyToFileClick();
    void LoadFromFileClick();
    void LoadFromFolderClick();
    void SavePatchToFileClick();
    void LoadPatchFromFileClick();
    // The picture chosen becomes the selected row's preview, and the row is posted.
    void ChangePreviewPictureClick();
    // The strip's new-object button; hosts call it directly too.
    void NewObjectBtnClick();
    // Centres the button strip again (a host that hides a button calls it).
    void Panel2Resize();
    QToolButton *ChangePreviewPictureBtn = nullptr;
    // The strip's picture button: as the menu item.
    void ChangePreviewPictureBtnClick();
    void SaveToOnlineCatalogClick();
    void LoadFromOnlineCatalogClick();
    void N3Click();

private:
    template <class Work> void WithFileMessages(Work &&work);
    QAction *Item(const char *name) const;
    void Rebuild();
    TRowNode *BuildFolderNode(TAFolderBase *row, TRowNode *parentNode);
    TRowNode *AddItemNodes(TAFolderBase *row, TRowNode *node);
    TRowNode *AddNode(TAFolderBase *row, TRowNode *parent, int image, const QString &text);
    void RemoveNode(QTreeWidgetItem *node);
    void SortTree();
    void SetCurrent(TAFolderBase *row);
    void BaseTreeClick(bool fromFrame);
    void PopupTreePopup();
    void OnRowAdded(TAFolderBase *row);
    void OnRowChanged(TAFolderBase *row);
    void OnRowDeleted(TAFolderBase *row);
    void Subscribe(TDBATableBase *table);
    void Unsubscribe(TDBATableBase *table);
    void BaseTreeEdited(QTreeWidgetItem *node);
    bool HasProtectedBelow(TAFolderBase *folder) const;
    void DeleteFolderRows(TAFolderBase *folder);
    void DeleteItemRow(TAFolderBase *item);
    void PasteNode(TRowNode *target, TRowNode *source, int depth);
    void SortByName(TAFolderBase *folder);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDBATableBase *FFolderTable = nullptr;
    TDBATableBase *FItemTable = nullptr;
    int32_t FRootIndex = 0;
    TAFolderBase *FCurrent = nullptr;
    bool FIsFolder = true;
    TAFolderBase *FDeleting = nullptr;
    TRowNode *FClipboardNode = nullptr;
    bool FCopyMode = false;
    bool FPopupOnNode = false;
    bool FRenaming = false;
    int FSuspended = 0;   // the frame's own changes: its row handlers stay silent
    bool FBuilding = false;
    // The folder and row icons every node shows, taken from the style once: the style reads
    // and decodes their pictures at each request.
    const QIcon &NodeIcon(bool folder);
    QIcon FFolderIcon, FRowIcon;
    // The strip's buttons and their style glyphs, set when the frame is first shown: most
    // frames are made at the program's start and never shown.
    std::vector<std::pair<QToolButton *, QStyle::StandardPixmap>> FButtonGlyphs;
    void showEvent(QShowEvent *event) override;
    QStringList FLoadExtensions;
    QWidget *FPanel2 = nullptr;
    QToolButton *FNewObjectBtn = nullptr, *FNewFolderBtn = nullptr;
};

}
