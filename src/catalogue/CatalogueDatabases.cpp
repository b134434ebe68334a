/*
 * Keeps a folder of SQLite files as one set of linked tables: connects and loads them, tidies rows
 * nothing leads to, and writes changes to several files as one step. Start-up runs through
 * OpenCatalogueDatabases: it seeds an empty data folder from the default catalogue, lets Open
 * recover an interrupted save, connect, load and tidy, and only then publishes the set through
 * gCatalogue. The tables share the set's connections, load callbacks and one journal. SaveTables
 * combines one transaction per file with that journal, so a failed save puts back both the files
 * and the rows' pending state.
 */
#include "catalogue/CatalogueDatabases.h"

#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"
#include "startup/TextureIndex.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace Catalogue {

using InfoFurniture::IInfoProgress;

// FJournal is built from the member FFolder because the parameter has been moved from by then;
// FFolder must therefore stay declared before FJournal. No file is touched until Open.
TCatalogueDatabases::TCatalogueDatabases(QString folder, QString driver)
    : FFolder(std::move(folder)), FDriver(std::move(driver)), FJournal(FFolder)
{
}

TCatalogueDatabases::~TCatalogueDatabases()
{
    // Every table saves what is pending while all rows still live (a new row posts its new
    // parent first, which may sit in a table made earlier), then the tables go before their files.
    for (auto &table : FOwned) {
        // An exception leaving a destructor would end the program, and one table that fails must
        // not keep the later ones from saving.
        try {
            if (table) table->Save();
        } catch (...) {
        }
    }
    // Reverse order of registration, so a table goes before the earlier ones it was given: the
    // edge materials, for example, hold a pointer to TableMaterials.
    for (auto it = FOwned.rbegin(); it != FOwned.rend(); ++it) it->reset();
    FOwned.clear();
    // The connections go last, since the tables were built on references to them.
    CatalogueConnections.clear();
}

// Opens one file of the folder and ties it to the shared journal. The returned reference stays
// valid as more files are connected: the vector holds pointers, so its growth moves those and not
// the connections.
TDbConnection &TCatalogueDatabases::Connect(const QString &file)
{
    const QString path = FFolder + QLatin1Char('/') + file;
    // Has to come before the connection is made, because SQLite creates a missing file. The size
    // of a missing file is 0 too, so one test covers both cases.
    if (QFileInfo(path).size() <= 0) FUnread << file; // missing or empty: nothing of it was read
    CatalogueConnections.push_back(std::make_unique<TDbConnection>(path, FDriver, BusyTimeoutMs));
    CatalogueConnections.back()->Journal = &FJournal;
    return *CatalogueConnections.back();
}

// Takes ownership of a table and returns a plain pointer that is good for as long as the set
// lives. The load callbacks are copied as they are now, so they must be set before Open. The order
// of registration is also the order of loading and of writing.
template <class T> T *TCatalogueDatabases::Register(std::unique_ptr<T> table, const char *caption, bool unique)
{
    T *t = table.get();
    t->OnLoadBegin = CatalogueLoadBegin;
    t->OnLoadStep = CatalogueLoadStep;
    t->OnLoadEnd = CatalogueLoadEnd;
    t->UniqueNames = unique;
    t->Caption = TranslateText(QString::fromUtf8(caption));
    CatalogueTables.push_back(t);
    FOwned.push_back(std::move(table));
    return t;
}

// Recovers, connects, loads and then tidies, in that order. Throws when the folder cannot be made;
// lesser findings are gathered in Warnings. A refused tidy still leaves the set loaded and usable.
void TCatalogueDatabases::Open()
{
    TCatalogueTables &tables = *this;
    if (!QDir().mkpath(FFolder))
        throw NkError(TranslateText("Папка каталога не создается: ") + QDir::toNativeSeparators(FFolder));
    // Asked before the first Connect, which creates missing files: later, even a brand-new folder
    // would seem to have held a catalogue.
    const bool anyFile = !QDir(FFolder).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty();
    FUnread.clear();
    Warnings.clear();
    // Files of a broken-off save are put back before any connection opens them, so no table loads
    // a half-saved state.
    const QStringList restored = FJournal.Recover();
    if (!restored.isEmpty())
        Warnings << TranslateText("Сохранение каталога было прервано; восстановлено прежнее состояние файлов: ") +
                        restored.join(QStringLiteral(", "));
    {
        TDbConnection &c = Connect(QStringLiteral("Unit.sqlite"));
        TableUnits = Register(std::make_unique<TDBTableUnits>(c, QStringLiteral("Units")), "Размерности", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Class.sqlite"));
        // Kept because the plate materials table takes this connection besides its own; the class
        // file must therefore be connected before the plates.
        FClasses = &c;
        TableClasses = Register(std::make_unique<TDBTableClass>(c, QStringLiteral("Classes")), "Классы", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Materials.sqlite"));
        TableMaterials = Register(std::make_unique<TDBTableMaterial>(c, QStringLiteral("Materials")), "Материалы", true);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Plates.sqlite"));
        TablePlateMaterials = Register(
            std::make_unique<TDBTablePlatesMaterial>(tables, c, QStringLiteral("PlateMaterials"), FClasses),
            "Материалы мебели", true);
        TablePlateDirectory = Register(std::make_unique<TDBTablePlateMaterialDir>(c, QStringLiteral("Directory")),
                                       "Каталоги материалов мебели", false);
        TableEdgeMaterials = Register(std::make_unique<TDBTableEdgeMaterial>(tables, c, QStringLiteral("EdgeMaterials")),
                                      "Материалы кромки", true);
        // Needs TableMaterials, so the materials block has to stay above this one.
        TableEdgeMaterials->MaterialsTable = TableMaterials;
        TableEdgeDirectory = Register(std::make_unique<TDBTableEdgeMaterialDir>(c, QStringLiteral("EdgeDirectory")),
                                      "Каталоги материалов кромки", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Walls.sqlite"));
        TableWallMaterials =
            Register(std::make_unique<TDBTableWallsMaterial>(tables, c, QStringLiteral("WallMaterials")), "Текстуры", true);
        TableWallDirectory = Register(std::make_unique<TDBTableWallMaterialDir>(c, QStringLiteral("Directory")),
                                      "Каталоги материалов декора", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("CalcType.sqlite"));
        TableCalcTypes = Register(std::make_unique<TDBTableCalcTypes>(c, QStringLiteral("CalcTypes")), "Типы баз данных", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("MatType.sqlite"));
        TableMatTypes = Register(std::make_unique<TDBTableMatTypes>(c, QStringLiteral("MatTypes")), "Типы материалов", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Vendor.sqlite"));
        TableVendors = Register(std::make_unique<TDBTableVendors>(c, QStringLiteral("Vendors")), "Производители", false);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("PanelType.sqlite"));
        TablePanelTypes = Register(std::make_unique<TDBTableTypePanel>(c, QStringLiteral("PanelTypes")), "Типы панелей", false);
    }
    {
        // Five tables share this one connection, and so one transaction when SaveTables writes
        // them.
        TDbConnection &c = Connect(QStringLiteral("Furnitures.sqlite"));
        TableFurnitures = Register(std::make_unique<TDBTableFurniture>(c, QStringLiteral("Furnitures")), "Фурнитура", true);
        TableFoldersFurniture = Register(std::make_unique<TDBTableFolderFurniture>(c, QStringLiteral("FoldersFurniture")),
                                         "Каталоги фурнитуры", false);
        TableHolesFurniture = Register(std::make_unique<TDBTableHoleFurniture>(c, QStringLiteral("HolesFurniture")),
                                       "Отверстия фурнитуры", false);
        TablePatterns = Register(std::make_unique<TDBTablePatternFurniture>(c, QStringLiteral("Patterns")),
                                 "Шаблоны фурнитуры", true);
        TableFoldersPattern = Register(std::make_unique<TDBTableFolderPatternFurniture>(c, QStringLiteral("FoldersPattern")),
                                       "Каталоги шаблонов фурнитуры", true);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Additions.sqlite"));
        TableAdditions = Register(std::make_unique<TDBTableAddition>(c, QStringLiteral("Additions")), "Надбавки", true);
    }
    {
        TDbConnection &c = Connect(QStringLiteral("Atts.sqlite"));
        TableAtts = Register(std::make_unique<TDBTableAtts>(c, QStringLiteral("Atts")), "Сопутствующие материалы", true);
    }

    // Loading waits until every table is registered, so the pointers between the tables are
    // already set when the first row is read.
    for (TDBATableBase *t : CatalogueTables) t->Load();
    // Needs both the units and the Atts rows loaded. It stands before the tidy check, so it runs
    // even when the tidy is refused.
    UpgradeAttsUnits();

    if (!TidyAllowed(anyFile)) return;
    // The tidy is one change of the catalogue: a crash inside it leaves the files as they were.
    TCatalogueAction action(&FJournal);
    // Each directory is cleaned against itself before its items are checked against it. If folder
    // 7 hangs under a missing folder 3, the first call removes folder 7 and the next one then sees
    // the materials of folder 7 as orphans.
    RemoveOrphans(*TablePlateDirectory, *TablePlateDirectory);
    RemoveOrphans(*TablePlateDirectory, *TablePlateMaterials);
    RemoveOrphans(*TableEdgeDirectory, *TableEdgeDirectory);
    RemoveOrphans(*TableEdgeDirectory, *TableEdgeMaterials);
    RemoveOrphans(*TableWallDirectory, *TableWallDirectory);
    // Comes after the orphans are gone, so a render material named only by an orphaned plate or
    // edge row no longer counts as used.
    CleanUnusedMaterials();
    SaveCatalogueDatabases(nullptr);
    // Catches what the orphan scan cannot see, such as folders that are each other's parents, and
    // also covers the items of the wall, furniture and pattern folders.
    RemoveUnreachableRows(*TableEdgeDirectory, *TableEdgeMaterials);
    RemoveUnreachableRows(*TablePlateDirectory, *TablePlateMaterials);
    RemoveUnreachableRows(*TableWallDirectory, *TableWallMaterials);
    RemoveUnreachableRows(*TableFoldersFurniture, *TableFurnitures);
    RemoveUnreachableRows(*TableFoldersPattern, *TablePatterns);
    action.Commit();
}

// Decides whether rows may be deleted on the evidence of missing references. If Plates.sqlite were
// lost, no plate would name its render materials and CleanUnusedMaterials would delete them. Files
// missing now mean no; no note from an earlier opening means yes; with such a note the user is
// asked.
bool TCatalogueDatabases::TidyAllowed(bool anyFile)
{
    // A fresh folder makes every file; one missing among others is lost data, not a new catalogue.
    // The next opening finds the file made empty and whole-looking, so the finding is kept on disk.
    QFile held(HeldTidyFile());
    // In a new folder FUnread lists every file as well, but anyFile is false there, so this branch
    // is passed by.
    if (anyFile && !FUnread.isEmpty()) {
        QStringList names = FUnread;
        // Names noted earlier are merged in: with Vendor.sqlite in the note and Plates.sqlite
        // missing now, the new note holds both.
        if (held.open(QIODevice::ReadOnly)) {
            for (const QString &n : QString::fromUtf8(held.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!names.contains(n)) names << n;
            held.close();
        }
        // QSaveFile replaces the old note only at commit, so a failed write leaves the earlier one
        // in place.
        QSaveFile out(HeldTidyFile());
        if (out.open(QIODevice::WriteOnly)) {
            out.write(names.join(QLatin1Char('\n')).toUtf8());
            out.commit();
        }
        Warnings << TranslateText("Файлы каталога отсутствуют или пусты: ") + FUnread.join(QStringLiteral(", ")) +
                        TranslateText(". Очистка каталога не выполнялась.");
        return false;
    }
    if (!held.exists()) return true;
    QString names;
    if (held.open(QIODevice::ReadOnly)) names = QString::fromUtf8(held.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
    held.close();
    const QString question = TranslateText("При одном из прошлых запусков файлы каталога отсутствовали или были пусты: ") +
                             names +
                             TranslateText(". Очистка каталога удалит материалы и записи, на которые ссылались строки этих файлов. "
                                           "Выполнить очистку каталога?");
    // Having nobody to ask counts as a no. The note stays on disk, so the question comes back at
    // the next opening.
    if (!ConfirmTidy || !ConfirmTidy(question)) {
        Warnings << TranslateText("Файлы каталога отсутствовали или были пусты: ") + names +
                        TranslateText(". Очистка каталога не выполнялась.");
        return false;
    }
    // The note goes before the tidy starts. If it cannot be removed the tidy is refused, although
    // the user agreed.
    if (!held.remove()) {
        Warnings << TranslateText("Файл не удаляется: ") + QDir::toNativeSeparators(HeldTidyFile()) +
                        TranslateText(". Очистка каталога не выполнялась.");
        return false;
    }
    return true;
}

// Deletes the unprotected items whose parent key is not among the folders; parent 0 is the top
// level and is never an orphan. Passing one table for both arguments cleans a folder tree. With
// folder 5 under a missing 9 and folder 6 under 5, the first round deletes 5, the second deletes 6
// and the third finds nothing.
void TCatalogueDatabases::RemoveOrphans(TDBATableBase &folders, TDBATableBase &items)
{
    // Rounds until nothing more goes: a deleted folder orphans the folders below it. A
    // protected orphan refuses deletion and stays, so it cannot keep the scan going.
    bool deleted = false;
    for (;;) {
        // Built anew each round, because deleting from a folder table takes keys away.
        QSet<int32_t> keys;
        for (unsigned i = 0; i < folders.Count(); ++i) keys.insert(folders.AtBase(static_cast<int>(i))->Index);
        // Orphans are gathered first and deleted afterwards, so the walk by index does not run
        // over a table that is changing.
        std::vector<TAFolderBase *> orphans;
        for (unsigned i = 0; i < items.Count(); ++i) {
            TAFolderBase *r = items.AtBase(static_cast<int>(i));
            if (r->ParentIndex != 0 && !keys.contains(r->ParentIndex) && !(r->RowProperties & 1)) orphans.push_back(r);
        }
        if (orphans.empty()) break;
        for (TAFolderBase *r : orphans) items.Delete(r);
        deleted = true;
    }
    if (deleted) items.Save();
}

// Turns a unit stored as a key into the unit's short name. The text " 12 " becomes key 12 and is
// replaced by the short name of unit 12. Text that is not a number is left alone, and so is a
// number without a matching unit.
void TCatalogueDatabases::UpgradeAttsUnits()
{
    bool changed = false;
    for (unsigned i = 0; i < TableAtts->Count(); ++i) {
        TDBRowAtts *row = TableAtts->At(static_cast<int>(i));
        bool isKey = false;
        const int32_t key = row->Unit.trimmed().toInt(&isKey);
        if (!isKey) continue;
        if (const TDBRowUnit *unit = TableUnits->FindByKey(key)) {
            row->SetUnit(unit->ShortName);
            changed = true;
        }
    }
    if (changed) TableAtts->Save();
}

// Marks every material name used by plates, walls and edges, then deletes the materials whose
// names were not marked. Names must match exactly, including case. The three source tables must be
// fully loaded, or materials still in use would be deleted.
void TCatalogueDatabases::CleanUnusedMaterials()
{
    // Every column that names a render material counts as a use.
    QSet<QString> used;
    used.reserve(static_cast<qsizetype>(TablePlateMaterials->Count() + TableWallMaterials->Count() + TableEdgeMaterials->Count()));
    for (unsigned i = 0; i < TablePlateMaterials->Count(); ++i) {
        const TDBRowPlateMaterial *p = TablePlateMaterials->At(static_cast<int>(i));
        // Back and sides mostly name the front's material: a comparison is cheaper than a hash.
        used << p->FrontColor;
        if (p->BackColor != p->FrontColor) used << p->BackColor;
        if (p->LateralColor != p->FrontColor && p->LateralColor != p->BackColor) used << p->LateralColor;
    }
    for (unsigned i = 0; i < TableWallMaterials->Count(); ++i) used << TableWallMaterials->At(static_cast<int>(i))->Color;
    for (unsigned i = 0; i < TableEdgeMaterials->Count(); ++i) used << TableEdgeMaterials->At(static_cast<int>(i))->FrontColor;
    // A separate list, because deleting while looping over Rows would change the container under
    // the loop.
    std::vector<TDBRowMaterial *> unused;
    for (TDBRowMaterial *m : TableMaterials->Rows)
        if (!used.contains(m->GetName())) unused.push_back(m);
    // Borrows the loading callbacks to show progress; each may be empty, and the work is then done
    // without a display.
    if (CatalogueLoadBegin) CatalogueLoadBegin(TranslateText("Очистка базы"), static_cast<int>(unused.size()));
    for (std::size_t i = 0; i < unused.size(); ++i) {
        TableMaterials->Delete(unused[i]);
        if (CatalogueLoadStep) CatalogueLoadStep(static_cast<int>(i));
    }
    TableMaterials->Save();
    if (CatalogueLoadEnd) CatalogueLoadEnd();
}

// Walks down from the top level and deletes folders never reached, then items lying in such
// folders. Two folders 4 and 5 that name each other as parent pass RemoveOrphans, since both keys
// exist, but no walk from 0 arrives at either.
void TCatalogueDatabases::RemoveUnreachableRows(TDBATableBase &folders, TDBATableBase &items)
{
    QHash<int32_t, std::vector<TAFolderBase *>> children;
    for (unsigned i = 0; i < folders.Count(); ++i) {
        TAFolderBase *f = folders.AtBase(static_cast<int>(i));
        children[f->ParentIndex].push_back(f);
    }
    // Tracks rows and not keys, so two folders with the same key are both reached. It also makes
    // each row enter the queue at most once, which ends the walk.
    QSet<const TAFolderBase *> reached;
    QSet<int32_t> reachedKeys;
    // Starts from 0, the parent key of top-level rows. Entries are taken from the back; the order
    // does not affect which rows are reached.
    std::vector<int32_t> queue{0};
    while (!queue.empty()) {
        const int32_t key = queue.back();
        queue.pop_back();
        const auto it = children.constFind(key);
        if (it == children.constEnd()) continue;
        for (TAFolderBase *f : it.value())
            if (!reached.contains(f)) {
                reached.insert(f);
                reachedKeys.insert(f->Index);
                queue.push_back(f->Index);
            }
    }
    std::vector<TAFolderBase *> lostFolders, lostItems;
    for (unsigned i = 0; i < folders.Count(); ++i)
        if (!reached.contains(folders.AtBase(static_cast<int>(i)))) lostFolders.push_back(folders.AtBase(static_cast<int>(i)));
    // With one table passed for both, its rows would land in both lists and be deleted twice.
    if (&folders != &items)
        for (unsigned i = 0; i < items.Count(); ++i) {
            TAFolderBase *r = items.AtBase(static_cast<int>(i));
            if (r->ParentIndex != 0 && !reachedKeys.contains(r->ParentIndex)) lostItems.push_back(r);
        }
    for (TAFolderBase *f : lostFolders) folders.Delete(f);
    for (TAFolderBase *r : lostItems) items.Delete(r);
    folders.Save();
    items.Save();
}

// Sum of the pending changes of all tables; at 0, SaveTables has nothing to write unless it is
// given extra work.
int TCatalogueDatabases::ChangeCount() const
{
    int n = 0;
    for (const TDBATableBase *t : CatalogueTables) n += t->ChangeCount();
    return n;
}

// The progress window may be null. A failed save is thrown on to the caller, with the changes
// still pending.
void TCatalogueDatabases::SaveCatalogueDatabases(IInfoProgress *progress)
{
    SaveTables(CatalogueTables, progress);
}

// Writes the changed tables and the optional extra work `inside` as one step. Rows are written in
// open transactions, then `inside` runs, then the files commit one by one, and finally the journal
// action commits. Any exception before that undoes all of it and is thrown again. The journal is
// taken from the first opened table, so the tables passed must share one.
void SaveTables(const std::vector<TDBATableBase *> &tables, IInfoProgress *progress, const std::function<void()> &inside)
{
    int total = 0;
    for (const TDBATableBase *t : tables) total += t->ChangeCount();
    if (total == 0 && !inside) return;
    // Settled before anything is written, because the writing itself alters which tables count as
    // modified.
    std::vector<TDBATableBase *> changed;
    for (TDBATableBase *t : tables)
        if (t->IsModified()) changed.push_back(t);
    // The writes of `inside` need the first table's file open in the transaction too.
    std::vector<TDBATableBase *> opened = changed;
    if (inside && !tables.empty() && opened.empty()) opened.push_back(tables.front());
    // Without a progress window the tables are saved all the same, showing nothing.
    bool shown = false;
    if (progress) {
        // The object bar spans the whole save and the element bar one table: with 3 and 5 changes,
        // ObjectCount is 8 while ElementCount is 3 and then 5.
        progress->ObjectCount = static_cast<uint32_t>(total);
        progress->ElementCount = progress->ObjectPos = progress->ElementPos = 0;
        progress->Caption = TranslateText("Сохранение баз данных");
        progress->ObjectLabel = TranslateText("Общее выполнение");
        progress->ElementLabel = TranslateText("База:");
        // When Begin returns false the counters still advance, but neither Step nor End is called.
        shown = progress->Begin(IInfoProgress::ShowObjectPanel);
    }
    // One save is one change of every file it writes: each file's tables in one transaction,
    // the files committed together under the journal, or none of them.
    TCatalogueAction action(opened.empty() ? nullptr : opened.front()->Connection().Journal);
    // Holds each connection once, so tables in the same file share a transaction instead of
    // starting a second one.
    std::vector<TDbConnection *> open;
    // Runs parallel to `changed`: kept[i] is the handler of changed[i]. A throw in the second
    // table leaves two entries, and just those two are put back.
    std::vector<std::function<void(TDBATableBase *, TAFolderBase *)>> kept;
    // Done for all changed tables before the first write, so the failure path can restore every
    // one of them, including tables not yet reached.
    for (TDBATableBase *t : changed) t->KeepSaveState();
    try {
        // Opens only what the main loop will not: the first table's file, when there is extra work
        // but no changed table.
        for (TDBATableBase *t : opened)
            if (std::find(changed.begin(), changed.end(), t) == changed.end()) {
                t->Connection().Begin();
                open.push_back(&t->Connection());
            }
        for (TDBATableBase *t : changed) {
            TDbConnection &c = t->Connection();
            if (std::find(open.begin(), open.end(), &c) == open.end()) {
                c.Begin();
                open.push_back(&c);
            }
            if (progress) {
                progress->ElementPos = 0;
                progress->ElementCount = static_cast<uint32_t>(t->ChangeCount());
                progress->ElementLabel = t->Caption;
                if (shown) progress->Step();
                kept.push_back(t->OnRowPosted);
                // Stands in for the table's own handler, which is not called for these rows. It
                // holds the caller's progress pointer, so it must not stay on the table after the
                // save.
                t->OnRowPosted = [progress, shown](TDBATableBase *, TAFolderBase *) {
                    ++progress->ElementPos;
                    ++progress->ObjectPos;
                    if (shown) progress->Step();
                };
            }
            t->WriteChanges();
            if (progress) t->OnRowPosted = kept.back();
        }
        // Runs after the rows are written and before the first commit, so its writes join the
        // transaction and its exception still undoes everything.
        if (inside) inside();
        // Commits go file by file. If the second one fails, the first file has already changed on
        // disk, and only the journal can put it back.
        for (TDbConnection *c : open) c->Commit();
        action.Commit();
    } catch (...) {
        for (std::size_t i = 0; i < kept.size(); ++i) changed[i]->OnRowPosted = kept[i];
        // Connections that have committed are no longer in a transaction; their files are left to
        // the journal action below.
        for (TDbConnection *c : open)
            if (c->InTransaction()) c->Rollback();
        // The files already committed go back with the action; the rows keep their changes.
        try {
            action.Abort();
        } catch (...) {
            // The journal's mark stays: the next opening puts the files back.
        }
        // Brings back the pending state kept before the writing, so the same changes can be saved
        // again later.
        for (TDBATableBase *t : changed) t->RestoreSaveState();
        if (shown) progress->End();
        throw;
    }
    // Only after the journal has committed may the tables let go of the state kept for a failure.
    for (TDBATableBase *t : changed) t->EndSave();
    if (shown) progress->End();
}

// --- the program's catalogue ---------------------------------------------------------------

namespace {
// Null until OpenCatalogueDatabases has fully succeeded, and null again after
// CloseCatalogueDatabases.
std::unique_ptr<TCatalogueDatabases> gCatalogue;
}

// The pointer is borrowed: it must not be deleted or kept past the closing of the catalogue.
TCatalogueDatabases *CatalogueDatabases() { return gCatalogue.get(); }

// Without an application object the program's folder is unknown; the empty path then selects the
// built-in folder.
QString DefaultCatalogueFolder()
{
    return DefaultCatalogueFolder(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

// Prefers the installed catalogue: a program in /usr/bin looks in
// /usr/bin/../share/nk3d/catalogue, returned as /usr/share/nk3d/catalogue. If that is not a
// folder, the path compiled in at build time is used.
QString DefaultCatalogueFolder(const QString &programFolder)
{
    if (!programFolder.isEmpty()) {
        const QString installed = programFolder + QStringLiteral("/../share/nk3d/catalogue");
        if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    }
    return BuiltCatalogueFolder();
}

// Reports a failure in the returned seed instead of throwing, so the copying can be done ahead of
// start-up and FinishCatalogueSeed can raise the error later.
TCatalogueSeed CopyDefaultCatalogue(const QString &defaultFolder, const QString &dataRoot)
{
    TCatalogueSeed seed;
    seed.DefaultFolder = defaultFolder;
    seed.DataRoot = dataRoot;
    const QString materials = dataRoot + QStringLiteral("/DataBases/Materials");
    // Only a data root without any catalogue file is seeded: a user's own files are never mixed
    // with ours.
    if (!QDir(materials).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty()) return seed;
    // Set before the first copy, so it is true for a failed seed too; the failure fields must be
    // looked at first.
    seed.Seeded = true;
    QDirIterator it(defaultFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the default folder is kept, so that folder has to be laid out like the
        // data root.
        const QString target = dataRoot + QLatin1Char('/') + QDir(defaultFolder).relativeFilePath(source);
        if (QFileInfo::exists(target)) continue;
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder)) {
            seed.FailedFolder = folder;
            return seed;
        }
        QFile in(source);
        if (!in.copy(target)) {
            QFile::remove(target);
            seed.FailedFile = target;
            seed.Reason = in.errorString();
            return seed;
        }
        // QFile::copy carries over the source's permissions, and an installed file may be
        // read-only; the owner needs write access for the tables to save.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return seed;
}

// Turns a seed's recorded failure into an exception, otherwise tells whether files were seeded.
// The failures are tested first because Seeded is true for them as well.
bool FinishCatalogueSeed(const TCatalogueSeed &seed)
{
    // A data folder that takes no file (read-only, full) is named with the system's reason,
    // not left for the first database to fail on.
    if (!seed.FailedFolder.isEmpty())
        throw NkError(TranslateText("Папка каталога не создается: ") + QDir::toNativeSeparators(seed.FailedFolder));
    if (!seed.FailedFile.isEmpty())
        throw NkError(TranslateText("Файл каталога не записывается: ") + QDir::toNativeSeparators(seed.FailedFile) +
                      QStringLiteral("\n") + seed.Reason);
    return seed.Seeded;
}

bool SeedDefaultCatalogue(const QString &defaultFolder, const QString &dataRoot)
{
    return FinishCatalogueSeed(CopyDefaultCatalogue(defaultFolder, dataRoot));
}

// Seeds, opens and publishes the program's catalogue. An exception at any step leaves gCatalogue
// as it was, since the new set stays local until it is complete.
void OpenCatalogueDatabases(std::function<void(const QString &, int)> begin, std::function<void(int)> step,
                            std::function<void()> end, const std::optional<TCatalogueSeed> &copied,
                            std::function<bool(const QString &)> confirmTidy)
{
    const QString root = Paths::ProgramFolder();
    const QString defaultFolder = DefaultCatalogueFolder();
    // Copies made before the start-up came here count when they were made for this data root;
    // their failure is told now, as the copy's own would be.
    // The same folder, also when one name of it passes through a link.
    const auto same = [](const QString &a, const QString &b) {
        // The canonical path of something that does not exist is empty, so without the emptiness
        // test two different missing folders would pass as the same.
        const QString real = QFileInfo(a).canonicalFilePath();
        return a == b || (!real.isEmpty() && real == QFileInfo(b).canonicalFilePath());
    };
    // A copy made for another data root or from another default folder is ignored, and the seeding
    // is done here instead.
    const bool madeHere = copied && same(copied->DataRoot, root) && same(copied->DefaultFolder, defaultFolder);
    // The start-up indexed the textures before a first start seeds ours: index them now, or the
    // decors would show their pictures only after a restart.
    if (FinishCatalogueSeed(madeHere ? *copied : CopyDefaultCatalogue(defaultFolder, root))) TextureIndex().ScanTextures();
    auto set = std::make_unique<TCatalogueDatabases>(Paths::Join(QStringLiteral("\\DataBases\\Materials")));
    // The callbacks have to be in place before Open, where Register hands them to the tables.
    set->CatalogueLoadBegin = std::move(begin);
    set->CatalogueLoadStep = std::move(step);
    set->CatalogueLoadEnd = std::move(end);
    set->ConfirmTidy = std::move(confirmTidy);
    set->Open();
    set->ConfirmTidy = nullptr;
    // After the start-up the splash is gone: its closures must not be called again.
    set->CatalogueLoadBegin = nullptr;
    set->CatalogueLoadStep = nullptr;
    set->CatalogueLoadEnd = nullptr;
    // Every table has its own copies of the callbacks, so clearing those of the set is not enough.
    for (TDBATableBase *t : set->CatalogueTables) {
        t->OnLoadBegin = nullptr;
        t->OnLoadStep = nullptr;
        t->OnLoadEnd = nullptr;
    }
    gCatalogue = std::move(set);
    // Changes nothing else saved are written when the program ends.
    if (QCoreApplication::instance()) qAddPostRoutine(CloseCatalogueDatabases);
}

// Also called by Qt when the application object is destroyed. A second call finds no catalogue and
// returns at once.
void CloseCatalogueDatabases()
{
    if (!gCatalogue) return;
    // An error must not escape into the program's shutdown. The destructor run by the reset below
    // still tries to save each table by itself.
    try {
        gCatalogue->SaveCatalogueDatabases(nullptr);
    } catch (...) {
    }
    gCatalogue.reset();
}

}
