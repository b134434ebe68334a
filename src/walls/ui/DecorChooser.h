#pragma once
// The decor material chooser: one stay-on-top window for the whole run, shown without blocking:
// the catalogue's folder tree beside the folder's decors as pictures. The caller that opened it
// last gets every decor pressed.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class QTreeWidget;
namespace Catalogue {
class TAFolderBase;
class TDBATableBase;
class TDBRowWallMaterial;
class TFrameABaseFolder;
class TFrameABaseTree;
struct TCatalogueTables;
}

// The picture of a decor by name: its render material's texture, else that material's colour;
// the placeholder picture when the catalogue has no such decor.
QImage DecorPicture(Catalogue::TCatalogueTables *tables, const QString &name, QSize size = QSize(64, 64));
// A catalogue row's preview picture at the size; the placeholder picture without a row or a preview.
QImage LoadRowPreview(Catalogue::TAFolderBase *row, QSize size = QSize(64, 64));
// The same for a render material by name.
QImage RenderMaterialPicture(Catalogue::TCatalogueTables *tables, const QString &name, QSize size = QSize(64, 64));

class TFormDBSelWallMaterial : public QWidget {
public:
    // The tables come from the program's catalogue at every fill unless given.
    explicit TFormDBSelWallMaterial(QWidget *parent = nullptr, Catalogue::TCatalogueTables *tables = nullptr);
    ~TFormDBSelWallMaterial() override;
    // The chooser made last; created over `parent`'s window when there is none.
    static TFormDBSelWallMaterial &Instance(QWidget *parent);
    // The chooser made last, or null.
    static TFormDBSelWallMaterial *Existing();

    // The folder tree (folders only; new folder and picture, rename, delete) and the folder's
    // content (no up item; a press picks).
    Catalogue::TFrameABaseTree *FrameABaseTree1 = nullptr;
    Catalogue::TFrameABaseFolder *FrameABaseFolder1 = nullptr;
    QTreeWidget *FolderTree = nullptr;    // the tree's own widget
    QListWidget *MaterialList = nullptr;  // the folder list's own widget
    QPushButton *SelectButton = nullptr;
    QPushButton *CloseButton = nullptr;
    // Board decors (the plate catalogue's folders and plates) in place of the decors of walls,
    // floors and ceilings: what a cabinet's faces are dressed with. A chosen plate reaches the
    // callback as a decor named by its face's render material, with the plate's texture
    // placement. Set after SetCallback (which clears it) and before SelectMaterial.
    bool Boards = false;

    // Who gets the choice: a callback and the frame it belongs to (the frame's own pointer is
    // kept only to tell which frame opened the chooser last).
    void SetCallback(std::function<void(Catalogue::TDBRowWallMaterial *)> callback, const void *owner);
    const void *CallbackOwner() const { return FOwner; }
    // A caller that closes takes its callback back, so that later picks reach nobody.
    static void Detach(const void *owner);
    // Opens the named decor's folder with its row selected: 1 when it is selected, 0 when no
    // decor has that name (then the folder named `folder`, what is being dressed, opens when
    // given, else the folder shown stays). Calls no callback.
    int SelectMaterial(const QString &name, const QString &folder = {});
    // The name of the decor picked last.
    QString SelectedName() const { return FSelectedName; }
    // The row under the selection (null for none), handed to the callback.
    Catalogue::TDBRowWallMaterial *CurrentRow() const;
    void Choose();
    // A pressed row: a decor (or, for boards, a plate) reaches the callback; folders do not.
    void PickRow(Catalogue::TAFolderBase *row);
    // The tree selects the folder and the list shows its content; null: the root.
    void OpenFolder(Catalogue::TAFolderBase *folder);

    // "Создать на основе файла": a decor (with its render material and texture) made from a
    // picture the user picks, then chosen as if pressed.
    QPushButton *Panel2 = nullptr;
    void Panel2Click();
    // Asks for the picture file (a file dialog unless set; empty for cancel).
    std::function<QString(QWidget *)> AskPictureFile;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Catalogue::TCatalogueTables *Tables() const;
    // Binds both frames to the decor (or board) folder and item tables with the root key 0,
    // when they are not bound to them yet.
    void SetTables(Catalogue::TDBATableBase *folders, Catalogue::TDBATableBase *items, int32_t rootKey);
    void BindTables();
    void WatchGone(Catalogue::TDBATableBase *table, bool on);
    Catalogue::TDBRowWallMaterial *AsDecor(Catalogue::TAFolderBase *row) const;
    Catalogue::TCatalogueTables *FTables;
    Catalogue::TDBATableBase *FFolderTable = nullptr, *FItemTable = nullptr;
    QString FSelectedName;
    mutable std::unique_ptr<Catalogue::TDBRowWallMaterial> FBoard;  // the chosen plate as a decor
    std::function<void(Catalogue::TDBRowWallMaterial *)> FCallback;
    const void *FOwner = nullptr;
};
