#pragma once
// The decor material chooser: one window for the whole run, shown without blocking, listing the
// decor materials of the catalogue folder by folder with their pictures. The covering frame that
// opened it last gets the chosen row.
#include <QImage>
#include <QWidget>
#include <functional>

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

    // Who gets the choice: a callback and the frame it belongs to (the frame's own pointer is
    // kept only to tell which frame opened the chooser last).
    void SetCallback(std::function<void(Catalogue::TDBRowWallMaterial *)> callback, const void *owner);
    const void *CallbackOwner() const { return FOwner; }
    // Reloads the folders and opens the named decor's folder with its row selected.
    void SelectMaterial(const QString &name);
    // The row under the selection (null for none), handed to the callback.
    Catalogue::TDBRowWallMaterial *CurrentRow() const;
    void Choose();

private:
    Catalogue::TCatalogueTables *Tables() const;
    void FillFolders();
    void ShowFolder(int32_t folder);
    Catalogue::TCatalogueTables *FTables;
    std::function<void(Catalogue::TDBRowWallMaterial *)> FCallback;
    const void *FOwner = nullptr;
};
