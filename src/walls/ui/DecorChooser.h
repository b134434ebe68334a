#pragma once
// The decor material chooser: one window for the whole run, shown without blocking, listing the
// decor materials of the catalogue folder by folder with their pictures. The covering frame that
// opened it last gets the chosen row.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QTreeWidget;
namespace Catalogue {
class TDBRowWallMaterial;
struct TCatalogueTables;
}

// The picture of a decor by name: its render material's texture, else that material's colour;
// the placeholder picture when the catalogue has no such decor.
QImage DecorPicture(Catalogue::TCatalogueTables *tables, const QString &name, QSize size = QSize(64, 64));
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

    QTreeWidget *FolderTree = nullptr;
    QListWidget *MaterialList = nullptr;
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
    // Reloads the folders and opens the named decor's folder with its row selected; a decor
    // the catalogue does not hold opens the folder named `folder` (what is being dressed).
    void SelectMaterial(const QString &name, const QString &folder = {});
    // The row under the selection (null for none), handed to the callback.
    Catalogue::TDBRowWallMaterial *CurrentRow() const;
    void Choose();

    // "Создать на основе файла": a decor (with its render material and texture) made from a
    // picture the user picks, then chosen as if pressed.
    QPushButton *Panel2 = nullptr;
    void Panel2Click();
    // Asks for the picture file (a file dialog unless set; empty for cancel).
    std::function<QString(QWidget *)> AskPictureFile;

private:
    Catalogue::TCatalogueTables *Tables() const;
    void FillFolders();
    void ShowFolder(int32_t folder);
    Catalogue::TCatalogueTables *FTables;
    mutable std::unique_ptr<Catalogue::TDBRowWallMaterial> FBoard;  // the chosen plate as a decor
    std::function<void(Catalogue::TDBRowWallMaterial *)> FCallback;
    const void *FOwner = nullptr;
};
