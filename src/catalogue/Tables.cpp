/*
 * Brings catalogue files of the old layout up to date, makes new plate, edge and wall material
 * rows, and starts the reading and writing of folder exchange files. The upgrade runs while the
 * plates table is being constructed, before its base class is handed the connection. The NewRow
 * methods share one pattern: make the row, give it a render material if its colour names none,
 * then copy the folder's defaults onto it. The import and export methods point TreeExchange at a
 * folder table and an item table before they select or read anything.
 */
#include "catalogue/Tables.h"
#include "catalogue/TreeExchange.h"

#include <QMap>
#include <QRegularExpression>

namespace Catalogue {

namespace {
// Takes the columns from the row type's own schema, then adds the two that the INSERTs of the
// upgrade name explicitly, so it has to run for a table before rows are moved into it.
template <class Row> void EnsureRowTable(TDbConnection &c, const QString &table, const QString &key)
{
    CQuery q(c);
    EnsureTableFields(q, table, key, SchemaOf<Row>());
    for (const char *name : {"Priority", "RowProperties"})
        AddFieldIfMissing(q, table, {QString::fromLatin1(name), ftInteger, 0, QStringLiteral("0")}, true);
}
}

void TDBTablePlatesMaterial::UpgradeOldLayout(TDbConnection &c, TDbConnection *classes)
{
    const QString plates = QStringLiteral("PlateMaterials");
    // "Directory" is created inside the transaction below, so its presence also marks a file that
    // has been upgraded: the next opening stops here.
    if (!c.TableExists(plates) || c.TableExists(QStringLiteral("Directory"))) return;
    c.Begin();
    try {
        EnsureRowTable<TDBRowPlateMaterial>(c, plates, QStringLiteral("Index"));
        EnsureRowTable<TDBRowPlateMaterialDir>(c, QStringLiteral("Directory"), QStringLiteral("id"));
        EnsureRowTable<TDBRowEdgeMaterial>(c, QStringLiteral("EdgeMaterials"), QStringLiteral("id"));
        EnsureRowTable<TDBRowEdgeMaterialDir>(c, QStringLiteral("EdgeDirectory"), QStringLiteral("id"));
        const QString edgeClassName = QStringLiteral("Кромка");
        // Edge bands were plates of the class "Кромка": they move to their own table.
        QList<int> edgeClasses;
        // Without a classes table the list stays empty and no plate is moved. Several classes may
        // bear the name, so every key found is kept.
        if (classes && classes->TableExists(QStringLiteral("Classes"))) {
            QSqlQuery k = classes->Exec(QStringLiteral("SELECT \"Index\" FROM \"Classes\" WHERE \"Name\" = ?"), {edgeClassName});
            while (k.next()) edgeClasses << k.value(0).toInt();
        }
        for (int cls : edgeClasses) {
            // The copy must come before the DELETE of the same rows. The INSERT names no "id", so
            // an edge does not keep its plate key, and parent 0 puts it at the top level.
            c.Exec(QStringLiteral("INSERT INTO \"EdgeMaterials\" (\"ParentIndex\", \"Name\", \"Class\", \"Artikul\", \"Vendor\", "
                                  "\"FrontColor\", \"SizeY\", \"SizeZ\", \"Cost\", \"Unit\", \"Wastes\", \"Priority\", \"RowProperties\") "
                                  "SELECT 0, \"Name\", \"Class\", \"Artikul\", \"Vendor\", \"FrontColor\", \"SizeY\", \"SizeZ\", "
                                  "\"Cost\", \"Unit\", \"Wastes\", 0, 0 FROM \"PlateMaterials\" WHERE \"Class\" = ?"),
                   {cls});
            c.Exec(QStringLiteral("DELETE FROM \"PlateMaterials\" WHERE \"Class\" = ?"), {cls});
        }
        // Folders from the plates' path texts ("Wood\Oak"): one folder per path element.
        QMap<QString, int> folders; // upper-case path -> folder key
        // Read after the edges have left, so their paths make no folders.
        QSqlQuery p = c.Exec(QStringLiteral("SELECT \"Index\", \"Directory\" FROM \"PlateMaterials\""));
        // The result is drained into memory first, because the loop below updates the very table
        // it was read from.
        std::vector<std::pair<int, QString>> paths;
        while (p.next()) paths.emplace_back(p.value(0).toInt(), p.value(1).toString());
        // With an empty map, "Wood\Oak" inserts Wood under parent 0 (say key 1), then Oak under
        // parent 1 (key 2), and the plate gets ParentIndex 2. A later "wood/oak" finds "\WOOD" and
        // "\WOOD\OAK" and reuses both, so the first spelling names the folder. An empty path skips
        // the inner loop and leaves the plate at parent 0.
        for (const auto &[key, path] : paths) {
            int parent = 0;
            QString sofar;
            for (const QString &part : path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
                sofar += QLatin1Char('\\') + part.toUpper();
                auto it = folders.find(sofar);
                if (it == folders.end()) {
                    QSqlQuery ins = c.Exec(QStringLiteral("INSERT INTO \"Directory\" (\"ParentIndex\", \"NameDir\", \"Priority\", "
                                                          "\"RowProperties\", \"Refraction\", \"Gloss\", \"Amplitude\", "
                                                          "\"AbsorptionColor\", \"ReflectColor\") VALUES (?, ?, 0, 0, 1, 1, 1, ?, ?) "
                                                          "RETURNING \"id\""),
                                           {parent, part.trimmed(), kWhiteColour, kWhiteColour});
                    // Steps onto the row given by RETURNING; the new key can't be read before
                    // that.
                    ins.next();
                    it = folders.insert(sofar, ins.value(0).toInt());
                }
                parent = it.value();
            }
            c.Exec(QStringLiteral("UPDATE \"PlateMaterials\" SET \"ParentIndex\" = ? WHERE \"Index\" = ?"), {parent, key});
        }
        c.Commit();
    } catch (...) {
        // Rethrown after the rollback, so a failed upgrade also fails the construction of the
        // table.
        c.Rollback();
        throw;
    }
    if (classes && classes->TableExists(QStringLiteral("Classes")))
        classes->Exec(QStringLiteral("UPDATE \"Classes\" SET \"Type\" = 5 WHERE \"Name\" = ?"), {QStringLiteral("Кромка")});
}

TDBTablePlatesMaterial::TDBTablePlatesMaterial(TCatalogueTables &tables, TDbConnection &c, const QString &name,
                                               TDbConnection *classes)
    : TLinkedTable(tables, (UpgradeOldLayout(c, classes), c), name)
{
}

namespace {
// A new row whose colour names no render material gets one of its own: the first free name of
// base, base1, base2, ... made without a texture. True when it was made.
bool GiveOwnRenderMaterial(TDBTableMaterial &materials, TAFolderBase *row, QString &colour, const QString &base)
{
    // A colour that already names a render material is left untouched, and so is the row.
    if (materials.FindByName(colour)) return false;
    colour = FirstFreeName(materials, base, {});
    row->IsModified = true;
    // The render material is whole at once and written; the row itself waits for its save.
    TDBRowMaterial *m = materials.NewRow(nullptr);
    m->SetName(colour);
    m->Post();
    return true;
}
}

std::vector<TDBATableBase *> MaterialReadTables(const TCatalogueTables &tables)
{
    // The pointers are copied at the moment of the call, so the set must be filled by then. A
    // merge adds these tables to its edit.
    return {tables.TableMaterials, tables.TableVendors, tables.TableClasses, tables.TableUnits};
}

TDBRowPlateMaterial *TDBTablePlatesMaterial::NewRow(TAFolderBase *parent) { return NewRow(parent, true); }

// The block of a plate brings its render material: one of the row's own beforehand would be
// left behind unused.
TAFolderBase *TDBTablePlatesMaterial::NewRowForRead(TAFolderBase *parent) { return NewRow(parent, false); }

TDBRowPlateMaterial *TDBTablePlatesMaterial::NewRow(TAFolderBase *parent, bool ownMaterial)
{
    TDBRowPlateMaterial *row = TLinkedTable::NewRow(parent);
    TDBTableMaterial *materials = Tables->TableMaterials;
    NK_CHECK_TEXT(materials, "TableMaterials");
    auto *folder = dynamic_cast<TDBRowPlateMaterialDir *>(parent);
    if (!ownMaterial) {
        // No render material yet: the folder's render values went to the one made here before,
        // which the read then left unused; a render material of the empty name is not the row's.
        row->Stretch = true;
        // 1 | 4 is the full mask 7 without bit 2, the part held back while the row has no render
        // material.
        row->ApplyFolderDefaults(folder, 1 | 4);
        return row;
    }
    // The same lookup is made inside GiveOwnRenderMaterial; here it keeps Stretch from being
    // changed when the colour is already known.
    if (!materials->FindByName(row->FrontColor)) {
        row->Stretch = true;
        GiveOwnRenderMaterial(*materials, row, row->FrontColor, QStringLiteral("NewPlateMaterial"));
    }
    row->ApplyFolderDefaults(folder, 7);
    return row;
}

TDBRowEdgeMaterial *TDBTableEdgeMaterial::NewRow(TAFolderBase *parent)
{
    TDBRowEdgeMaterial *row = TLinkedTable::NewRow(parent);
    // MaterialsTable, when set, takes precedence over the catalogue's own render materials.
    TDBTableMaterial *materials = MaterialsTable ? MaterialsTable : Tables->TableMaterials;
    NK_CHECK_TEXT(materials, "MaterialsTable");
    GiveOwnRenderMaterial(*materials, row, row->FrontColor, QStringLiteral("NewEdgeMaterial"));
    // With no parent, or a parent of another row type, the cast gives null and the row keeps its
    // own values.
    if (auto *folder = dynamic_cast<TDBRowEdgeMaterialDir *>(parent)) {
        row->SetClass(folder->Class);
        row->Vendor = folder->Vendor;
        row->SizeZ = folder->SizeZ;
        row->SizeY = folder->SizeY;
        row->Cost = folder->Cost;
        row->Unit = folder->Unit;
        row->Wastes = folder->Wastes;
        row->IsModified = true;
    }
    return row;
}

TDBRowWallMaterial *TDBTableWallsMaterial::NewRow(TAFolderBase *parent)
{
    TDBRowWallMaterial *row = TLinkedTable::NewRow(parent);
    TDBTableMaterial *materials = Tables->TableMaterials;
    NK_CHECK_TEXT(materials, "TableMaterials");
    if (!materials->FindByName(row->Color)) {
        row->IsStretch = true;
        GiveOwnRenderMaterial(*materials, row, row->Color, QStringLiteral("NewWallMaterial"));
    }
    if (auto *folder = dynamic_cast<TDBRowWallMaterialDir *>(parent)) {
        row->Width = folder->SizeU;
        row->Height = folder->SizeV;
        row->OffsetX = folder->MoveU;
        row->OffsetY = folder->MoveV;
        row->Angle = folder->Angle;
        row->IsStretch = true;
        row->IsModified = true;
        // Posted only after every folder value is in place. A wall material made without such a
        // folder is not posted here.
        row->Post();
    }
    return row;
}

}

namespace Catalogue {

void TDBTreeImportExport::Select(TAFolderBase *row)
{
    if (!row) return;
    // Needs the tables set beforehand: a row not found among the items, or any row when there is
    // no item table, counts as a folder.
    if (FItems && FItems->IndexOf(row) >= 0) SelectedItems.push_back(row);
    else SelectedFolders.push_back(row);
}

int TDBATableBase::IndexOf(const TAFolderBase *row) const
{
    // Compares addresses, not keys or names, so a copy of a row is not found. Null gives -1, which
    // the imports use to refuse a missing folder.
    if (!row) return -1;
    for (unsigned i = 0; i < Count(); ++i)
        if (AtBase(static_cast<int>(i)) == row) return static_cast<int>(i);
    return -1;
}

bool TDBATableBase::SameNameInFolder(const TAFolderBase *a, const TAFolderBase *b)
{
    // A row never matches itself. Otherwise "Oak" and "OAK" match under parent 3, but not when one
    // hangs under parent 4. While a patch is read, the second row is a probe carrying the stored
    // name and the key of our own folder.
    if (a == b) return false;
    return a->GetName().toUpper() == b->GetName().toUpper() && a->ParentIndex == b->ParentIndex;
}

void TDBATableBase::ImportSubtree(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose)
{
    if (FormatName.isEmpty()) return;
    TreeExchange->SetTables(this, items);
    if (IndexOf(folder) < 0 || !choose) return;
    const QString file = choose(false, FormatName);
    if (file.isEmpty()) return;
    TreeExchange->ClearSelection();
    // A subtree is read without match rules, so every stored row becomes a new one: importing the
    // same file twice gives two copies.
    TreeExchange->ReadSubtree(file, folder, FormatName);
}

void TDBATableBase::ExportSubtree(TAFolderBase *folder, TDBATableBase *items, const QString &file)
{
    if (FormatName.isEmpty()) return;
    TreeExchange->SetTables(this, items);
    TreeExchange->ClearSelection();
    // Must follow SetTables, since Select looks the row up in the item table, and ClearSelection,
    // since the image starts from the first selected folder.
    TreeExchange->Select(folder);
    TreeExchange->WriteSubtree(file, FormatName);
}

void TDBATableBase::ImportPatch(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose)
{
    if (FormatName.isEmpty()) return;
    const QString extension = PatchExtension();
    TreeExchange->SetTables(this, items);
    if (IndexOf(folder) < 0 || !choose) return;
    const QString file = choose(false, extension);
    if (file.isEmpty()) return;
    TreeExchange->ClearSelection();
    // The extension is also the format name stored in the file, and a file bearing another one is
    // refused. Rows that match by name and folder are overwritten, the others are created.
    TreeExchange->ReadPatch(file, folder, extension, SameNameInFolder, this, SameNameInFolder, items);
}

void TDBATableBase::ExportPatch(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose)
{
    if (FormatName.isEmpty() || !choose) return;
    const QString extension = PatchExtension();
    TreeExchange->SetTables(this, items);
    QString file = choose(true, extension);
    if (file.isEmpty()) return;
    // "oak" gains the dot and the extension; a name already ending in them stays as chosen.
    if (!file.endsWith(QLatin1Char('.') + extension)) file += QLatin1Char('.') + extension;
    TreeExchange->ClearSelection();
    TreeExchange->Select(folder);
    TreeExchange->WritePatch(file, extension, SameNameInFolder, this, SameNameInFolder, items);
}

}
