// Uploading catalogue rows with their subtrees to the online catalogue.
#include "catalogue/OnlineCatalog.h"
#include "catalogue/TableBase.h"
#include "infotree/InfoProgress.h"

namespace Catalogue {

namespace {
// A row without an owner counts as a plain item here, so nothing below it is counted or sent.
bool IsCatalogueTable(const TAFolderBase *row) { return row->Owner && row->Owner->TableName == QLatin1String("catalogues"); }

// Children are the rows of `table` whose ParentIndex equals the row's Index. The row itself is
// left out, since one stored as its own parent would otherwise make the callers recurse without
// end.
template <class F> void ForChildren(TDBATableBase *table, const TAFolderBase *row, F &&f)
{
    if (!table) return;
    // Collected first: an upload may not change the table, but a failing one must not skip rows.
    std::vector<TAFolderBase *> children;
    for (unsigned i = 0; i < table->Count(); ++i)
        if (TAFolderBase *c = table->AtBase(static_cast<int>(i)); c->ParentIndex == row->Index && c != row) children.push_back(c);
    for (TAFolderBase *c : children) f(c);
}
}

// Counts the row itself, one for each item directly in it, and each subfolder's subtree by
// recursion. A catalogue with two items and one subfolder holding three items gives 1 + 2 + (1 +
// 3) = 7.
int TDBATableBase::CountOnlineUpload(TAFolderBase *row, TDBATableBase *items, TDBATableBase *folders)
{
    int n = 1;
    if (!IsCatalogueTable(row)) return n;
    ForChildren(items, row, [&](TAFolderBase *) { ++n; });
    ForChildren(folders, row, [&](TAFolderBase *f) { n += CountOnlineUpload(f, items, folders); });
    return n;
}

// Sends a row before its children, because the record identifier the server returns for it becomes
// the `catalogId` of the rows below. A row that fails is reported through `onFailure` and its
// subtree is not tried; its siblings still go out.
void TDBATableBase::UploadToOnlineCatalog(TAFolderBase *row, const QString &catalogId, TDBATableBase *items,
                                          TDBATableBase *folders, const std::function<void(const QString &)> &onFailure,
                                          InfoFurniture::IInfoProgress *progress)
{
    const OnlineCatalog::TDBATableBaseSchema schema{row->Owner ? row->Owner->TableName : TableName, catalogId};
    QString label = row->GetName();
    const bool found = row->Find();
    if (found) {
        const int article = row->FTable->FieldIndex(QStringLiteral("article"));
        if (article >= 0) label = row->FTable->Value(article).toString() + QLatin1Char(' ') + label;
    }
    if (progress) {
        progress->ObjectLabel = label;
        progress->Step();
    }
    QString recordId;
    if (!found || !OnlineCatalog::OnlineCatalogSaveAFolderBase(*row->FTable, schema, recordId)) {
        if (onFailure) onFailure(found ? OnlineCatalog::OnlineCatalogLastError() : TranslateText("Нет записи строки: ") + row->GetName());
        return;
    }
    if (progress) {
        ++progress->ObjectPos;
        progress->Step();
    }
    if (!IsCatalogueTable(row)) return;
    ForChildren(items, row, [&](TAFolderBase *item) {
        if (item->Owner) item->Owner->UploadToOnlineCatalog(item, recordId, items, folders, onFailure, progress);
    });
    ForChildren(folders, row, [&](TAFolderBase *folder) { UploadToOnlineCatalog(folder, recordId, items, folders, onFailure, progress); });
}

}

namespace Catalogue {

// Makes a row under `parent` for each listed name not yet there and returns just the new rows. A
// null parent stands for key 0.
std::vector<TAFolderBase *> TDBATableBase::AddOnlineCatalogs(TAFolderBase *parent, const std::vector<OnlineCatalog::TOnlineCatalogEntry> &list)
{
    const int32_t parentKey = parent ? parent->Index : 0;
    QHash<QString, bool> present;
    // Only siblings not marked deleted block a name, compared in upper case.
    for (unsigned i = 0; i < Count(); ++i)
        if (const TAFolderBase *r = AtBase(static_cast<int>(i)); r->ParentIndex == parentKey && r != parent && !r->IsDelete)
            present.insert(r->GetName().toUpper(), true);
    std::vector<TAFolderBase *> added;
    for (const OnlineCatalog::TOnlineCatalogEntry &entry : list) {
        const QString name = entry.Name.trimmed();
        if (name.isEmpty() || present.contains(name.toUpper())) continue;
        // Noted at once so that a repeat within the list is skipped too: "Oak" followed by " OAK "
        // makes one row.
        present.insert(name.toUpper(), true);
        TAFolderBase *row = NewRowBase(parent);
        row->SetName(name);
        row->Post();
        added.push_back(row);
    }
    return added;
}

}
