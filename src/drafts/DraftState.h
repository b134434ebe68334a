#pragma once
// What the draft window keeps with every project ("DRAFTS ."): the five title-block texts, the
// sheet's proportion and share of the window, the documents and the draft dimensions. It lives
// from start-up, whether the window was ever shown or not, so that opening and saving a project
// keeps its drafts. The window hooks in to store its live views before a write and to show the
// texts after a read.
#include "dimensions/DimensionBase.h"
#include "drafts/ViewPanel.h"

#include <functional>
#include <vector>

namespace Drafts {

// Title-block texts in their stored order.
enum TTitleText { TitleOrder = 0, TitleAccepted, TitleDelivery, TitleCustomer, TitleAuthor, TitleTextCount };

// An entry of the draft window's objects tree: a root ("Все объекты", "Взрыв") or an object
// under it.
struct FurnNode {
    CFurnitureNode *Node = nullptr;
    bool Exploded = false;
    bool Root = false;
    // The entry it is listed under (-1 for a root), its caption and whether it starts selected.
    int Parent = -1;
    QString Caption{};
    bool Selected = false;
};

// The objects a draft window lists for a scene tree: under "Все объекты" every listed top-level
// object with the parts of its groups below it, under "Взрыв" the same objects one entry each.
// Listed are the top-level objects whose name starts with neither a line feed nor a carriage
// return, only the selected ones when any is selected; a node named with a line feed, or whose
// information node is hidden (`hidden`), is left out.
struct TDraftListing {
    std::vector<FurnNode> Entries;
    int FListedCount = 0;
    bool FSelectionOnly = false;
};
TDraftListing ListDraftObjects(CHierarchyTree &tree, const std::function<bool(CFurnitureNode *)> &hidden);

class TDraftState {
public:
    TDraftState();
    TDraftState(const TDraftState &) = delete;
    TDraftState &operator=(const TDraftState &) = delete;

    std::array<QString, TitleTextCount> TitleTexts;
    double RatioSheet = 29.0 / 21.0;
    double ScaleSheet = 0.9;
    std::vector<TViewPanel> FDocuments;
    // The document shown, -1 for none.
    int FCurrentDocument = -1;
    Dimensions::TSizeBaze &Baze() { return FBaze; }
    const Dimensions::TSizeBaze &Baze() const { return FBaze; }

    // The window's part: before a write it stores its live views into the current document and
    // copies its title cells into TitleTexts; after a read it shows them; a clear empties its
    // trees.
    std::function<void()> BeforeWrite, AfterRead, OnClear;

    // Both first let the window store its views and title cells (BeforeWrite).
    int32_t GetStreamSize();
    void Write(TMemoryCursor &c);
    // Reads a chunk of `length` bytes (the cursor ends with it); documents resolve their objects
    // in `source`. Each record replaces the document of its object that was there before, in
    // place, or is kept after the others. The leading zero and the stored size are read over;
    // a read past the chunk raises NkDamagedData with the texts and the documents read before it
    // kept.
    void Read(TMemoryCursor &c, uint32_t length, CHierarchyTree *source);
    // Before a project is opened and for a new one: no documents, texts or dimensions.
    void Clear();

    // Matches documents to the objects tree's entries (FTreeItem = the entry's index): an entry
    // takes the first document of its node and branch, or else the first document read from the
    // project with its node's key; an entry without one gets a new document from a template (the
    // part template for a single object, whose first view becomes its largest face; else the
    // assembly template). A root entry's document has an object only when exactly one object is
    // listed. Documents no entry takes stay, in order. Returns the document of the last root
    // entry (-1 without roots).
    int SyncDocuments(const std::vector<FurnNode> &entries, const TViewPanel &assemblyTemplate,
                      const TViewPanel &partTemplate, int listedCount);

private:
    Dimensions::TSizeBaze FBaze;
};

}
