#pragma once
// The folder list: the folders and items of one catalogue folder as pictures, following the
// tables' row events; and the folder tree pair (the catalogue tree beside a folder list).
#include "catalogue/TableBase.h"

#include <QFrame>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QSplitter;

namespace Catalogue {

class TFrameABaseTree;

class TFrameABaseFolder : public QFrame {
    Q_OBJECT
public:
    explicit TFrameABaseFolder(QWidget *parent = nullptr);
    ~TFrameABaseFolder() override;

    void SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootKey);
    // Shows a folder's content (none: the root's); an item is only selected.
    void ShowFolder(TAFolderBase *row);
    bool SelectItem(TAFolderBase *row);
    void GoUp();
    // 0: 110 pixels, 1: 80, 2: 50; others keep the size.
    void SetIconSize(int kind);
    // A picture size of the host's own, in pixels.
    void SetPictureSize(int pixels);
    void SetFilter(uint8_t mask, std::function<bool(TAFolderBase *)> filter);
    TAFolderBase *CurrentFolder() const { return FCurrentFolder; }
    // The rows listed, in list order (the up item first when shown).
    std::vector<TAFolderBase *> ListedRows() const;
    QListWidgetItem *FindItem(const TAFolderBase *row) const;
    int IconSize() const { return FIconSize; }

    bool ShowUpItem = true;
    // Rows sorted by their names in place of their priorities.
    bool SortByName = false;
    std::function<void(TAFolderBase *)> OnFolderOpen, OnItemClick, OnItemRightClick;
    std::function<void(int &key)> OnListKey;

    QListWidget *ListView = nullptr;

private:
    bool IsFolder(const TAFolderBase *row) const;
    bool IsItem(const TAFolderBase *row) const;
    void AddItem(TAFolderBase *row, int mark, int order);
    QIcon Picture(TAFolderBase *row, int mark) const;
    void Sort();
    void Subscribe(TDBATableBase *table, bool on);
    void RowChanged(TAFolderBase *row);
    void RowAdded(TAFolderBase *row);
    void RowDeleted(TAFolderBase *row);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDBATableBase *FFolderTable = nullptr, *FItemTable = nullptr;
    TAFolderBase *FCurrentFolder = nullptr;
    int32_t FRootKey = 0;
    int FIconSize = 110;
    uint8_t FFilterMask = 0;
    std::function<bool(TAFolderBase *)> FFilter;
};

// The catalogue tree (folders only) beside a folder list, kept in step both ways.
class TFrameABaseFolderTree : public QFrame {
    Q_OBJECT
public:
    explicit TFrameABaseFolderTree(QWidget *parent = nullptr);
    void SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootKey);
    bool SelectRow(TAFolderBase *row);
    TAFolderBase *CurrentRow = nullptr;
    std::function<void(TAFolderBase *)> OnSelect;
    TFrameABaseTree *Tree = nullptr;
    TFrameABaseFolder *List = nullptr;
    QSplitter *Splitter = nullptr;
};

}
