#pragma once
// "Каталог материалов": the form over the render-material catalogue. No command opens it; the
// program keeps one instance for its placeholder picture, its picture dialog's start folder and
// the look-ups it stands for (a material by name, whether a name is taken, cached pictures),
// which it answers through the catalogue's one look-up instance.
//
// Opened, it shows the catalogue's folders (rows named "\n\t" whose tree_list is the folder's
// path, the captions joined by "\n") and the materials of the chosen folder with their previews,
// with menus to add, rename, delete, cut, copy and insert materials, to add and delete folders
// and to fill a folder from picture files.
#include "startup/ui/NkForm.h"

#include <QStringList>
#include <functional>
#include <vector>

class ElemMat;
class QFileDialog;
class QImage;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Catalogue {

class TDBRowMaterial;
class TDBTableMaterial;

class TMaterialTreeForm : public TNkForm {
    Q_OBJECT
public:
    explicit TMaterialTreeForm(QWidget *parent = nullptr);
    bool LoadMaterialByName(const QString &name, ElemMat &element, bool withPreview);
    bool MaterialExists(const QString &name);
    bool LoadCachedPicture(const QString &path, QImage &picture);

    // The render-material table the window shows (null: the open catalogue's).
    void SetTable(TDBTableMaterial *table) { FTable = table; }
    TDBTableMaterial *Table() const;
    // The folder path of a tree node ("" for the top).
    static QString NodePath(const QTreeWidgetItem *node);
    TDBRowMaterial *RowOf(const QListWidgetItem *item) const;

    // The window's handlers.
    void FormShow();
    void FormResize();
    void MaterialTreeChange();
    void MaterialTreeMouseDown(const QPoint &at);
    bool MaterialTreeDragOver(QTreeWidgetItem *target) const;
    void MaterialTreeDragDrop(QTreeWidgetItem *target);
    void MaterialTreeEdited(QTreeWidgetItem *node);
    void MaterialViewMouseDown(const QPoint &at);
    void MaterialViewDblClick();
    void MaterialViewStartDrag();
    void AddMaterialClick();
    void ChangeMaterialClick();
    void DeleteMaterialClick();
    void CutMaterialClick();
    void CopyMaterialClick();
    void InsertMaterialClick();
    void N32x321Click();
    void N64x641Click();
    void N128x1281Click();
    void SortMaterialClick();
    void AddSubMenuClick();
    void DeleteSubMenuClick();
    void FillFromBmpsClick();

    // Starts in the program's texture folder; several files may be chosen. Made at its first use
    // (a file dialog watches its folder from the moment it is made).
    QFileDialog *OpenPictureDialog();
    // Edge of the list's preview pictures.
    int FPreviewSize = 64;
    QTreeWidget *MaterialTree;
    QListWidget *MaterialView;
    // The pictures of the materials shown, in the list's order.
    std::vector<QImage> PreviewImageList;
    QMenu *MatTreeMenu, *MaterialViewMenu;
    // The database and the table behind the window, with the table's columns.
    QString DataBaseOfMaterial;
    QStringList MaterialTable;

    // Hooks (tests set their own): a new folder's caption (empty: cancelled), the pictures of
    // "Заполнить из файлов" (empty: cancelled) and the drag of the chosen materials.
    std::function<QString()> AskFolderName;
    std::function<QStringList()> ChoosePictures;
    std::function<void()> RunDrag;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFileDialog *FOpenPictureDialog = nullptr;
    QString CurrentPath() const;
    void FillView(const QString &path);
    void SetPreviewSize(int side);
    std::vector<TDBRowMaterial *> SelectedRows() const;
    TDBRowMaterial *NewMaterial(const QString &name, const QString &path);

    TDBTableMaterial *FTable = nullptr;
    std::vector<TDBRowMaterial *> FClipboard, FDragged;
    bool FCutMode = false;
    bool FFilling = false;
};

}
