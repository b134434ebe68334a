#pragma once
// Folder defaults and folders of pictures for the plate, edge and decor catalogues: a folder's
// defaults pushed into every row and sub-folder below it (by the editor page's mask: 1 material
// values, 2 render values, 4 texture mapping), and a scanned disk folder turned into folders
// and textured rows.
#include "catalogue/FolderScan.h"
#include "catalogue/Rows.h"

#include <QByteArray>
#include <functional>

namespace Catalogue {

class TDBATableBase;
class TDBTableMaterial;

// The render values of a folder into a render material (transparence and mirror from percent,
// each colour channel its byte / 255, the folder's ReflectColor the diffuse colour and its
// DiffuseColor the specular one); only changed values mark the row.
void ApplyRenderDefaults(TDBRowMaterial &material, const TRenderDefaults &folder);

// Walks the folder's subtree (each folder once, so a loop of parent keys ends): every item row
// directly below a folder takes `applyItem`, every sub-folder `copyFolder` from its parent
// before its own rows do, so the values reach every level.
void ApplyToFolder(TDBATableBase &folders, TDBATableBase &items, TAFolderBase *folder,
                   const std::function<void(TAFolderBase *item, TAFolderBase *folder)> &applyItem,
                   const std::function<void(TAFolderBase *sub, TAFolderBase *folder)> &copyFolder);
// The walk with each catalogue's own copies of the mask.
void ApplyPlateFolder(TCatalogueTables &tables, TDBRowPlateMaterialDir *folder, int mask);
void ApplyEdgeFolder(TCatalogueTables &tables, TDBRowEdgeMaterialDir *folder, int mask);
void ApplyDecorFolder(TCatalogueTables &tables, TDBRowWallMaterialDir *folder, int mask);

// A picture file as a texture the index answers by its bare name: a picture the index already
// holds under its own full path keeps its name, any other is kept below "\Textures" (never over
// another file). Returns the stored name; a file that cannot be stored raises NkError.
QString KeepTexturePicture(const QString &file, const QByteArray &bytes);

// A picture file read through the regular-file rule and kept as above; empty when it is no
// picture or cannot be stored.
QString KeepTexturePictureFile(const QString &file);

// The texture mapping of a plate or decor folder from another.
template <class Folder> void CopyMapping(Folder &to, const Folder &from)
{
    to.SizeU = from.SizeU, to.SizeV = from.SizeV, to.MoveU = from.MoveU, to.MoveV = from.MoveV;
    to.Angle = from.Angle, to.StretchedTexture = from.StretchedTexture;
}

// "Загрузить из папки" into one catalogue: each sub-directory becomes a folder row, each
// picture a row (named by the file name without its last four characters) whose render
// material is textured with the picture. The pictures of one directory get priorities in name
// order from 10000 (each placed before the first listed row whose name is greater, one below
// its priority; else after the last, one above).
struct TFolderLoad {
    TDBATableBase *Folders = nullptr;
    TDBTableMaterial *Materials = nullptr;
    // A new item row without parent (the table's own NewRow, which gives it a render material).
    std::function<TAFolderBase *()> NewItem;
    // The render-material name an item row carries.
    std::function<QString(TAFolderBase *)> RenderName;
    // One step of the progress per entry; may throw to cancel (what was made stays).
    std::function<void()> Step;
};
// The entries at every level plus one for the chosen folder itself.
int CountEntries(const TFolders &root);
// Pictures that do not read or cannot be stored add nothing and are returned by name.
QStringList LoadFolderEntries(const TFolderLoad &load, TAFolderBase *folder, const TFolders &directory);

// The three catalogues' loads.
TFolderLoad PlateFolderLoad(TCatalogueTables &tables);
TFolderLoad EdgeFolderLoad(TCatalogueTables &tables);
TFolderLoad DecorFolderLoad(TCatalogueTables &tables);

// The plate an edge band's sample panel is made of: the first plate (table order) as thick as
// the band is wide (both to 0.1 mm); without one, the width itself as a panel placeholder (a
// line feed, "0,022", a line feed).
QString EdgeSamplePlate(const TCatalogueTables &tables, double width);

}
