/*
 * Keeps a project's drafts in memory, carries them to and from the project chunk, and ties
 * documents to the scene objects listed in the draft window. ListDraftObjects turns the scene tree
 * into a flat list of entries, and SyncDocuments finds or creates a document for each, storing the
 * entry's index in FTreeItem. Read marks the documents it adds with FRead; the next SyncDocuments
 * hands those out by node key and clears the mark. The window joins in through three optional
 * hooks.
 */
#include "drafts/DraftState.h"

#include "dimensions/DimStream.h"
#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/HierarchyTree.h"

namespace Drafts {

using Dimensions::PutValue;
using Dimensions::TakeValue;

namespace {
// Two leading int32 values, two doubles and the document count: 4 + 4 + 8 + 8 + 4 = 28 bytes. It
// has to follow any change to the fixed fields in Write.
constexpr int32_t HeaderSize = 28;
}

TDraftState::TDraftState() : FBaze(nullptr) {}

int32_t TDraftState::GetStreamSize()
{
    // The hook may change texts and documents, so it runs before anything is measured. Write
    // relies on this call to run it.
    if (BeforeWrite) BeforeWrite();
    int32_t size = HeaderSize;
    for (const QString &text : TitleTexts) size += Dimensions::StringStreamSize(text);
    for (const TViewPanel &d : FDocuments) size += d.GetStreamSize();
    return size + FBaze.GetStreamSize(0);
}

void TDraftState::Write(TMemoryCursor &c)
{
    const int32_t size = GetStreamSize();
    PutValue<int32_t>(c, 0);
    PutValue<int32_t>(c, size);
    for (const QString &text : TitleTexts) Dimensions::WriteStringField(c, text);
    PutValue(c, RatioSheet);
    PutValue(c, ScaleSheet);
    PutValue<int32_t>(c, int32_t(FDocuments.size()));
    for (const TViewPanel &d : FDocuments) d.Write(c);
    FBaze.Write(c, 0);
}

void TDraftState::Read(TMemoryCursor &c, uint32_t, CHierarchyTree *source)
{
    // The leading zero and the stored size are read over: the cursor ends with the chunk.
    TakeValue<int32_t>(c);
    TakeValue<int32_t>(c);
    // Texts and sheet numbers wait in locals until the count has passed its check, so a failure up
    // to there leaves the state as it was.
    std::array<QString, TitleTextCount> texts;
    for (QString &text : texts) text = Dimensions::ReadStringField(c);
    const double ratio = TakeValue<double>(c), scale = TakeValue<double>(c);
    const int32_t count = TakeValue<int32_t>(c);
    // Dividing the bytes left, instead of multiplying the count, keeps a huge stored count from
    // overflowing the check.
    if (count < 0 || size_t(count) > c.Remaining() / size_t(RecordFixedSize + 10))
        Dimensions::RaiseDamaged("Чертежи проекта повреждены.");
    TitleTexts = texts;
    RatioSheet = ratio;
    ScaleSheet = scale;
    // The hook sees the new texts while FDocuments still holds the documents from before the read.
    if (AfterRead) AfterRead();

    // Only a document that was there before this read is replaced, once: two records of one
    // object (or of none) both stay.
    std::vector<bool> replaced(FDocuments.size(), false);
    for (int32_t i = 0; i < count; ++i) {
        TViewPanel r;
        r.Read(c, source);
        size_t k = 0;
        for (; k < replaced.size(); ++k) {
            const TViewPanel &d = FDocuments[k];
            // Without an object the keys have to match too, as null alone would pair records of
            // different missing objects.
            if (!replaced[k] && d.FNode == r.FNode && (r.FNode || d.FNodeKey == r.FNodeKey)) break;
        }
        if (k < replaced.size()) {
            replaced[k] = true;
            // These four are not in the record, so they are carried over before the move
            // overwrites the old document.
            r.FTreeItem = FDocuments[k].FTreeItem;
            r.FExploded = FDocuments[k].FExploded;
            r.FIsInclude = FDocuments[k].FIsInclude;
            r.FRead = FDocuments[k].FRead;
            FDocuments[k] = std::move(r);
        } else {
            r.FRead = true;
            FDocuments.push_back(std::move(r));
        }
    }
    FBaze.Read(c);
    if (!c.AtEnd()) Dimensions::RaiseDamaged("Чертежи проекта повреждены.");
}

void TDraftState::Clear()
{
    FBaze.ClearSizes();
    FDocuments.clear();
    FCurrentDocument = -1;
    for (QString &text : TitleTexts) text.clear();
    if (OnClear) OnClear();
}

int TDraftState::SyncDocuments(const std::vector<FurnNode> &entries, const TViewPanel &assemblyTemplate,
                               const TViewPanel &partTemplate, int listedCount)
{
    for (TViewPanel &d : FDocuments) d.FTreeItem = -1;
    int current = -1;
    for (size_t e = 0; e < entries.size(); ++e) {
        const FurnNode &entry = entries[e];
        const uint8_t exploded = entry.Exploded ? 1 : 0;
        CFurnitureNode *node = entry.Root ? (listedCount == 1 ? entry.Node : nullptr) : entry.Node;
        int found = -1;
        for (size_t k = 0; k < FDocuments.size() && found < 0; ++k) {
            const TViewPanel &d = FDocuments[k];
            // Without a node the key must be -1 as well: a document whose object was not found
            // keeps its key and is passed over here.
            if (!d.FRead && d.FExploded == exploded && d.FNode == node && (node || d.FNodeKey == -1)) found = int(k);
        }
        // A document read from the project is taken by the first entry of its object's key, in
        // either branch (the branch is not stored).
        const int32_t key = node ? node->GetKey() : -1;
        // Two read documents of key 7 go to the plain entry and then to the exploded one, since
        // taking the first sets its FTreeItem. With a single one, the exploded entry gets a new
        // document.
        for (size_t k = 0; k < FDocuments.size() && found < 0; ++k) {
            const TViewPanel &d = FDocuments[k];
            if (d.FRead && d.FTreeItem < 0 && d.FNodeKey == key) found = int(k);
        }
        if (found < 0) {
            const bool part = !entry.Root && node && node->IsChild();
            TViewPanel d = part ? partTemplate : assemblyTemplate;
            if (part) d.FViewKind[Cell(0, 0)] = GetLargestFaceView(node);
            if (entry.Root) d.FName.clear();
            d.FExploded = exploded;
            FDocuments.push_back(std::move(d));
            found = int(FDocuments.size()) - 1;
        }
        // Taken by index after the possible push_back, which may move the elements. Clearing FRead
        // below lets the next call find the document by node and branch.
        TViewPanel &d = FDocuments[size_t(found)];
        d.FNode = node;
        d.FNodeKey = key;
        d.FExploded = exploded;
        d.FRead = false;
        d.FTreeItem = int(e);
        if (entry.Root) current = found;
    }
    FCurrentDocument = current;
    return current;
}

namespace {

QString ProductName(CFurnitureNode *node) { return node->GetAbout()->m_Product.name; }
bool StartsWith(const QString &name, QChar c) { return !name.isEmpty() && name[0] == c; }

void AddObjectEntry(TDraftListing &out, CHierarchyTree &tree, CFurnitureNode *node, int parent, bool exploded,
                    const std::function<bool(CFurnitureNode *)> &hidden)
{
    const QString name = ProductName(node);
    // Returning here drops the node's whole subtree as well.
    if (StartsWith(name, QLatin1Char('\n')) || (hidden && hidden(node))) return;
    FurnNode e;
    e.Node = node;
    e.Exploded = exploded;
    e.Parent = parent;
    e.Caption = name;
    e.Selected = tree.IsSelected(node);
    out.Entries.push_back(e);
    if (node->IsChild() || exploded) return;
    // Children refer to their parent by index, because Entries may reallocate as it grows.
    const int self = int(out.Entries.size()) - 1;
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext())
        AddObjectEntry(out, tree, child, self, exploded, hidden);
}

}

TDraftListing ListDraftObjects(CHierarchyTree &tree, const std::function<bool(CFurnitureNode *)> &hidden)
{
    TDraftListing out;
    int all = 0, selected = 0;
    for (CFurnitureNode *node = tree.GetFirst(); node; node = node->GetNext()) {
        if (StartsWith(ProductName(node), QLatin1Char('\n'))) continue;
        ++all;
        if (tree.IsSelected(node)) ++selected;
    }
    out.FSelectionOnly = selected > 0;
    out.FListedCount = selected > 0 ? selected : all;
    // Without objects not even the roots are added, so SyncDocuments on such a listing returns -1.
    if (out.FListedCount == 0) return out;
    // The plain branch comes first, which gives it the first claim on read documents in
    // SyncDocuments.
    for (const bool exploded : {false, true}) {
        FurnNode root;
        root.Root = true;
        root.Exploded = exploded;
        root.Caption = TranslateText(exploded ? QStringLiteral("Взрыв") : QStringLiteral("Все объекты"));
        root.Selected = !exploded;
        out.Entries.push_back(root);
        const int parent = int(out.Entries.size()) - 1;
        for (CFurnitureNode *node = tree.GetFirst(); node; node = node->GetNext()) {
            const QString name = ProductName(node);
            if (StartsWith(name, QLatin1Char('\n')) || StartsWith(name, QLatin1Char('\r'))) continue;
            if (out.FSelectionOnly && !tree.IsSelected(node)) continue;
            AddObjectEntry(out, tree, node, parent, exploded, hidden);
        }
    }
    return out;
}

}
