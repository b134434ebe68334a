/*
 * Spreads a folder's defaults over the rows and sub-folders below it, and turns a scanned disk
 * folder into catalogue folders and textured rows. Both jobs have a generic core that works on
 * base rows, with thin plate, edge and decor wrappers supplying the tables and the casts. Defaults
 * travel from folder to sub-folder first and from there to the items, while render values end up
 * in a separate render material found by the name the item carries. Pictures are kept as textures
 * before their rows are made. Changed rows are posted one by one, so work that stops midway leaves
 * the earlier rows as they are.
 */
#include "catalogue/MaterialFolders.h"

#include "framework/NumberFormat.h"

#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "startup/TextureIndex.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Catalogue {

namespace {
float Channel(int32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.f; }
}

void ApplyRenderDefaults(TDBRowMaterial &m, const TRenderDefaults &f)
{
    m.SetTransparence(static_cast<float>(f.Transparency * 0.01));
    m.SetMirrored(static_cast<float>(f.Mirror * 0.01));
    // Refraction, gloss and amplitude cross over unscaled, unlike the two percentages above.
    m.SetIorBase(static_cast<float>(f.Refraction));
    m.SetGlossiness(static_cast<float>(f.Gloss));
    m.SetSpecLevel(static_cast<float>(f.Amplitude));
    m.SetEmissiveR(Channel(f.EmissionColor, 0));
    m.SetEmissiveG(Channel(f.EmissionColor, 8));
    m.SetEmissiveB(Channel(f.EmissionColor, 16));
    m.SetDiffuseR(Channel(f.ReflectColor, 0));
    m.SetDiffuseG(Channel(f.ReflectColor, 8));
    m.SetDiffuseB(Channel(f.ReflectColor, 16));
    m.SetAbsorptionR(Channel(f.AbsorptionColor, 0));
    m.SetAbsorptionG(Channel(f.AbsorptionColor, 8));
    m.SetAbsorptionB(Channel(f.AbsorptionColor, 16));
    m.SetSpecularR(Channel(f.DiffuseColor, 0));
    m.SetSpecularG(Channel(f.DiffuseColor, 8));
    m.SetSpecularB(Channel(f.DiffuseColor, 16));
}

void ApplyToFolder(TDBATableBase &folders, TDBATableBase &items, TAFolderBase *folder,
                   const std::function<void(TAFolderBase *, TAFolderBase *)> &applyItem,
                   const std::function<void(TAFolderBase *, TAFolderBase *)> &copyFolder)
{
    if (!folder) return;
    // The children of every folder, found once (table order kept).
    std::unordered_map<int32_t, std::vector<TAFolderBase *>> childItems, childFolders;
    // The maps hold row pointers gathered before the first callback runs, so the callbacks must
    // not delete rows, and a parent key changed during the walk has no effect on it.
    for (unsigned i = 0; i < items.Count(); ++i) {
        TAFolderBase *row = items.AtBase(int(i));
        childItems[row->ParentIndex].push_back(row);
    }
    for (unsigned i = 0; i < folders.Count(); ++i) {
        TAFolderBase *row = folders.AtBase(int(i));
        childFolders[row->ParentIndex].push_back(row);
    }
    std::unordered_set<int32_t> visited;
    std::function<void(TAFolderBase *)> walk = [&](TAFolderBase *f) {
        // Marked on entry, before the sub-folders are looked at, so that a loop of parents meets
        // its own start as already visited.
        if (!visited.insert(f->Index).second) return;
        if (const auto it = childItems.find(f->Index); it != childItems.end())
            for (TAFolderBase *item : it->second) applyItem(item, f);
        const auto subs = childFolders.find(f->Index);
        if (subs == childFolders.end()) return;
        for (TAFolderBase *sub : subs->second) {
            // Tested before the copy as well as inside the walk. With folder 1 below 2 and 2 below
            // 1, a start at 1 copies into 2 and stops there; without the test 2 would write its
            // values back into 1.
            if (sub == f || visited.count(sub->Index)) continue;
            // Must come before the walk into the sub-folder, whose items read their defaults from
            // the sub-folder itself and not from the folder the action began at.
            copyFolder(sub, f);
            walk(sub);
        }
    };
    walk(folder);
}

void ApplyPlateFolder(TCatalogueTables &tables, TDBRowPlateMaterialDir *folder, int mask)
{
    NK_CHECK_TEXT(tables.TablePlateDirectory && tables.TablePlateMaterials && tables.TableMaterials, "TablePlateMaterials");
    TDBTableMaterial *materials = tables.TableMaterials;
    ApplyToFolder(
        *tables.TablePlateDirectory, *tables.TablePlateMaterials, folder,
        [mask, materials](TAFolderBase *item, TAFolderBase *f) {
            // The casts are unchecked and hold because the two tables passed above contain rows of
            // just these types; a wrapper must never mix the tables of two catalogues.
            static_cast<TDBRowPlateMaterial *>(item)->ApplyFolderDefaults(static_cast<TDBRowPlateMaterialDir *>(f), mask,
                                                                          materials);
        },
        [mask](TAFolderBase *sub, TAFolderBase *f) {
            static_cast<TDBRowPlateMaterialDir *>(sub)->CopyDefaults(static_cast<TDBRowPlateMaterialDir *>(f), mask);
        });
}

void ApplyEdgeFolder(TCatalogueTables &tables, TDBRowEdgeMaterialDir *folder, int mask)
{
    // The render material table is not required here: ApplyFolderDefaults accepts null for it and
    // then leaves the render values alone.
    NK_CHECK_TEXT(tables.TableEdgeDirectory && tables.TableEdgeMaterials, "TableEdgeMaterials");
    TDBTableMaterial *materials = tables.TableMaterials;
    ApplyToFolder(
        *tables.TableEdgeDirectory, *tables.TableEdgeMaterials, folder,
        [mask, materials](TAFolderBase *item, TAFolderBase *f) {
            static_cast<TDBRowEdgeMaterial *>(item)->ApplyFolderDefaults(static_cast<TDBRowEdgeMaterialDir *>(f), mask,
                                                                         materials);
        },
        [mask](TAFolderBase *sub, TAFolderBase *f) {
            static_cast<TDBRowEdgeMaterialDir *>(sub)->CopyDefaults(static_cast<TDBRowEdgeMaterialDir *>(f), mask);
        });
}

void ApplyDecorFolder(TCatalogueTables &tables, TDBRowWallMaterialDir *folder, int mask)
{
    NK_CHECK_TEXT(tables.TableWallDirectory && tables.TableWallMaterials, "TableWallMaterials");
    TDBTableMaterial *materials = tables.TableMaterials;
    ApplyToFolder(
        *tables.TableWallDirectory, *tables.TableWallMaterials, folder,
        [mask, materials](TAFolderBase *item, TAFolderBase *f) {
            // Decor items react to mask bits 2 and 4; bit 1 changes nothing in them.
            static_cast<TDBRowWallMaterial *>(item)->ApplyFolderDefaults(static_cast<TDBRowWallMaterialDir *>(f), mask,
                                                                         materials);
        },
        [mask](TAFolderBase *sub, TAFolderBase *f) {
            static_cast<TDBRowWallMaterialDir *>(sub)->CopyDefaults(static_cast<TDBRowWallMaterialDir *>(f), mask);
        });
}

// ---- the rows' own copies ----

void TDBRowEdgeMaterialDir::CopyDefaults(const TDBRowEdgeMaterialDir *source, int mask)
{
    if (!source) return;
    // The fields below are assigned directly, without the setters used on item rows, so the row
    // has to be marked as modified by hand before it is posted.
    IsModified = true;
    if (mask & 1) {
        Class = source->Class;
        Vendor = source->Vendor;
        SizeZ = source->SizeZ;
        SizeY = source->SizeY;
        Cost = source->Cost;
        Unit = source->Unit;
    }
    if (mask & 2) CopyRender(*source);
    Post();
}

void TDBRowEdgeMaterial::ApplyFolderDefaults(TDBRowEdgeMaterialDir *folder, int mask, TDBTableMaterial *materials)
{
    if (!folder) return;
    // Null when there is no table or no material of that name; the row's own values are still
    // applied. Rows that name the same render material share it, so the folder applied last
    // decides its render values.
    TDBRowMaterial *material = materials ? materials->FindByName(FrontColor) : nullptr;
    // Thousands of rows in one action: each writes what it changed without reading it again.
    const TKeptImages kept{mask & 1 ? this : nullptr, mask & 2 ? material : nullptr};
    // The object above must exist before the first change and live until both rows are posted. It
    // is given just the rows this mask will alter, and null for the others.
    if (mask & 1) {
        SetClass(folder->Class);
        Change(Vendor, folder->Vendor);
        Change(SizeZ, folder->SizeZ);
        Change(SizeY, folder->SizeY);
        Change(Cost, folder->Cost);
        Change(Unit, folder->Unit);
        Change(Wastes, folder->Wastes);
    }
    if (material && (mask & 2)) ApplyRenderDefaults(*material, *folder);
    Post();
    if (material) material->Post();
}

void TDBRowWallMaterialDir::CopyDefaults(const TDBRowWallMaterialDir *source, int mask)
{
    if (!source) return;
    IsModified = true;
    // Copies between folders keep the mapping's own types; the narrowing to float happens later,
    // when an item takes the values.
    if (mask & 4) CopyMapping(*this, *source);
    if (mask & 2) CopyRender(*source);
    Post();
}

void TDBRowWallMaterial::ApplyFolderDefaults(TDBRowWallMaterialDir *folder, int mask, TDBTableMaterial *materials)
{
    if (!folder) return;
    TDBRowMaterial *material = materials ? materials->FindByName(Color) : nullptr;
    // Bit 4 stands here where the edge rows have bit 1, since the mapping is what a decor row
    // takes from its folder.
    const TKeptImages kept{mask & 4 ? this : nullptr, mask & 2 ? material : nullptr};
    if (mask & 4) {
        // The mapping changes its names on the way: size U and V become width and height, move U
        // and V become the X and Y offsets.
        SetWidth(static_cast<float>(folder->SizeU));
        SetHeight(static_cast<float>(folder->SizeV));
        SetOffsetX(static_cast<float>(folder->MoveU));
        SetOffsetY(static_cast<float>(folder->MoveV));
        SetAngle(static_cast<float>(folder->Angle));
        SetIsStretch(folder->StretchedTexture);
    }
    if (material && (mask & 2)) ApplyRenderDefaults(*material, *folder);
    Post();
    if (material) material->Post();
}

// ---- pictures ----

QString KeepTexturePicture(const QString &file, const QByteArray &bytes)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    const QString indexed = TextureIndex().FindTexturePath(name);
    // The full paths are compared because a bare name is not enough: another oak.png in a
    // different directory may already be indexed, and returning its name would show the wrong
    // picture. Callers must use the returned name, which can differ from the one they passed.
    if (indexed != QLatin1String("-1") && QFileInfo(indexed).absoluteFilePath() == info.absoluteFilePath()) return name;
    return StoreTextureFile(name, bytes);
}

QString KeepTexturePictureFile(const QString &file)
{
    QFile f;
    QByteArray bytes;
    if (Paths::OpenRegularFile(f, file)) bytes = f.readAll();
    // The image is decoded just to prove that the bytes are a picture; the file's original bytes
    // are what gets stored. An unreadable file leaves the bytes empty and ends here too.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) return QString();
    try {
        return KeepTexturePicture(file, bytes);
    } catch (const NkError &) {
        return QString();
    }
}

int CountEntries(const TFolders &root)
{
    // Two pictures and a sub-folder with three more give 1 + 2 + (1 + 3) = 7. LoadEntries makes 6
    // steps for them, one fewer, because the chosen folder itself is counted but not stepped.
    int n = 1;
    for (const auto &item : root.Items) n += item->IsFolder ? CountEntries(*item) : 1;
    return n;
}

namespace {
// A picture row already placed in the current directory. The list stays sorted by key because a
// new entry goes in before the first greater one; equal keys keep the order of arrival.
struct TListedPicture {
    QByteArray Key; // the name's bytes, compared as the catalogue's texts are
    TAFolderBase *Row;
};

void LoadEntries(const TFolderLoad &load, TAFolderBase *folder, const TFolders &directory, QStringList &failed)
{
    // Local to one call, so a sub-folder starts its own numbering and never mixes with its
    // parent's pictures.
    std::vector<TListedPicture> listed;
    for (const auto &entry : directory.Items) {
        if (entry->IsFolder) {
            TAFolderBase *sub = load.Folders->NewRowBase(nullptr);
            sub->SetName(entry->Name);
            sub->SetParentIndex(folder->Index);
            sub->IsModified = true;
            // The sub-folder is complete and posted before the descent, as the rows made there
            // take its Index as their parent.
            sub->Post();
            LoadEntries(load, sub, *entry, failed);
            if (load.Step) load.Step();
            continue;
        }
        // Stored before a row is created, so a picture that fails leaves no empty row behind.
        const QString texture = KeepTexturePictureFile(entry->FolderPath());
        if (texture.isEmpty()) {
            failed << entry->Name;
            if (load.Step) load.Step();
            continue;
        }
        TAFolderBase *row = load.NewItem();
        row->SetName(entry->Name.left(std::max<qsizetype>(0, entry->Name.size() - 4)));
        // Pictures in name order: before the first listed one whose name is greater.
        const QByteArray key = Cp1251::FromString(row->GetName());
        if (listed.empty()) {
            row->SetPriority(10000);
            listed.push_back({key, row});
        } else {
            // Names arriving as B, D, A get 10000, then 10001 after the last, then 10000 - 1 =
            // 9999 before B, which sorts as A, B, D.
            auto greater = std::find_if(listed.begin(), listed.end(), [&](const TListedPicture &p) { return p.Key > key; });
            if (greater != listed.end()) {
                row->SetPriority(greater->Row->Priority - 1);
                listed.insert(greater, {key, row});
            } else {
                row->SetPriority(listed.back().Row->Priority + 1);
                listed.push_back({key, row});
            }
        }
        row->SetParentIndex(folder->Index);
        row->IsModified = true;
        row->Post();
        // The lookup needs the name that the new row received from its table. Without a matching
        // render material the row stays, but untextured, and it is not reported as failed.
        if (TDBRowMaterial *render = load.Materials ? load.Materials->FindByName(load.RenderName(row)) : nullptr) {
            render->SetTexture(texture);
            render->SetIsTexture(true);
            render->Post();
        }
        // Called after the row and its material are posted, so a step that throws to cancel leaves
        // no half-written entry.
        if (load.Step) load.Step();
    }
}
}

QStringList LoadFolderEntries(const TFolderLoad &load, TAFolderBase *folder, const TFolders &directory)
{
    QStringList failed;
    // Materials and Step may be left unset; LoadEntries tests them before use. A null folder loads
    // nothing and returns an empty list, just as a load without failures does.
    NK_CHECK_TEXT(load.Folders && load.NewItem && load.RenderName, "TFolderLoad");
    if (folder) LoadEntries(load, folder, directory, failed);
    return failed;
}

TFolderLoad PlateFolderLoad(TCatalogueTables &tables)
{
    TFolderLoad load;
    load.Folders = tables.TablePlateDirectory;
    load.Materials = tables.TableMaterials;
    // The table pointer is captured by value, so the load may outlive the TCatalogueTables object
    // but not the table itself.
    load.NewItem = [t = tables.TablePlateMaterials] { return t->NewRow(nullptr); };
    load.RenderName = [](TAFolderBase *row) { return static_cast<TDBRowPlateMaterial *>(row)->FrontColor; };
    return load;
}

TFolderLoad EdgeFolderLoad(TCatalogueTables &tables)
{
    TFolderLoad load;
    load.Folders = tables.TableEdgeDirectory;
    load.Materials = tables.TableMaterials;
    load.NewItem = [t = tables.TableEdgeMaterials] { return t->NewRow(nullptr); };
    load.RenderName = [](TAFolderBase *row) { return static_cast<TDBRowEdgeMaterial *>(row)->FrontColor; };
    return load;
}

TFolderLoad DecorFolderLoad(TCatalogueTables &tables)
{
    TFolderLoad load;
    load.Folders = tables.TableWallDirectory;
    load.Materials = tables.TableMaterials;
    load.NewItem = [t = tables.TableWallMaterials] { return t->NewRow(nullptr); };
    // Decor rows keep the name of their render material in Color, where plates and edge bands use
    // FrontColor.
    load.RenderName = [](TAFolderBase *row) { return static_cast<TDBRowWallMaterial *>(row)->Color; };
    return load;
}

QString EdgeSamplePlate(const TCatalogueTables &tables, double width)
{
    // Rounding both sides the same way makes the exact comparison below valid: a band of 0.02204
    // and a plate of 0.02196 both become 220 / 10000 and match.
    const auto round4 = [](double v) { return std::nearbyint(v * 10000) / 10000; };
    const double wanted = round4(width);
    if (const TDBTablePlatesMaterial *plates = tables.TablePlateMaterials)
        for (unsigned i = 0; i < plates->Count(); ++i)
            if (const TDBRowPlateMaterial *p = plates->At(int(i)); round4(p->SizeZ) == wanted) return p->GetName();
    return QLatin1Char('\n') + NumberFormat::FloatToStr(wanted) + QLatin1Char('\n');
}

}
