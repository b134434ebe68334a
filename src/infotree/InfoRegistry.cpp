/*
 * Keeps one process-wide list that pairs scene trees with their information trees, and passes on
 * to the paired tree what a scene tree reports. CreateInfoTree connects a scene tree to the shared
 * hook object, whose calls then find the pair and analyse, remove, redraw or serialise. Two
 * counters decide whether arrivals are mirrored: one of holders, one of suspensions. The scene
 * last given to CreateInfoTree while mirroring was active is remembered, and the mouse guards look
 * at that one alone. The image functions ignore both counters and depend only on whether a pair
 * exists.
 */
#include "infotree/InfoRegistry.h"
#include "infotree/AnalysedLeaf.h"

#include "framework/Paths.h"
#include "framework/Translate.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>

namespace InfoFurniture {

namespace {
// Scene is the search key and is not owned. CreateInfoTree searches before it adds, so a scene has
// at most one entry.
struct TRegistryEntry {
    CFurnitureTree *Scene;
    TInfoFurnitureTree *Tree;  // owned; trees still registered when the process ends are left alone
};
// The vector is allocated once and never freed, so no static destructor takes it away while scene
// trees destroyed late in the process still call DeleteInfoTree.
std::vector<TRegistryEntry> &Registry()
{
    static auto *registry = new std::vector<TRegistryEntry>;
    return *registry;
}
// Each main window (and each test fixture) turns the mirror on for its life: it stays on while any
// of them holds it, so one window closing leaves the others' trees mirroring their scenes.
int gEnabledHolders = 0;
// Suspensions nest: after two suspends, one resume still leaves the mirror frozen.
int gSuspendCount = 0;
CFurnitureTree *gCurrentScene = nullptr;

// With two holders and one suspension this is false although InfoTreesEnabled() is true. Functions
// that must also work while frozen test the latter.
bool Active() { return gEnabledHolders > 0 && gSuspendCount == 0; }


// The ordinary context of the tree's node images.
void OrdinaryMemoryContext(TInfoFurnitureTree *tree)
{
    if (tree) tree->MemoryContext = {};
}

// What a scene tree asks of its information: the registry's trees answer for every scene.
class TSceneInformation final : public ISceneInformation {
public:
    void NodeArrived(CFurnitureTree &tree, int32_t key) override { AnalyseInfoNode(&tree, key); }
    void NodeLeaving(CFurnitureTree &tree, int32_t key, bool withChildren) override { RemoveInfoNode(&tree, key, withChildren); }
    void TreeEmptying(CFurnitureTree &tree) override { ClearInfoTree(&tree); }
    void TreeGoing(CFurnitureTree &tree) override { DeleteInfoTree(&tree); }
    // The scene asks for the joints of objects it changed; the panel analysis answers when connected.
    void NodeRegrouped(TInfoFurnitureNode *info) override
    {
        // A null node, or a tree with no analysis connected, leaves the joints as they are.
        if (IInfoAnalysis *analysis = info ? info->TreeParts().Analysis : nullptr) analysis->AnalyseJoints(*info);
    }
    void HoldArrivals() override { SuspendInfoTrees(); }
    void ReleaseArrivals() override { ResumeInfoTrees(); }
    // The views are drawn also for a scene tree that has no information tree (yet).
    void MoveStarted(CFurnitureTree &scene) override
    {
        if (TInfoFurnitureTree *info = FindInfoTree(&scene)) info->AfterMove(true);
        else if (ISceneEngine *engine = scene.Engine()) engine->RequestRender();
    }
    void MoveFinished(CFurnitureTree &scene) override
    {
        if (TInfoFurnitureTree *info = FindInfoTree(&scene)) info->AfterMoveEnd(true);
        else if (ISceneEngine *engine = scene.Engine()) engine->RequestRender();
    }
    // This query and the two after it use the node without a null test, so the caller must pass an
    // existing one.
    bool ShowsNode(TInfoFurnitureNode *info) const override { return info->IsVisible(); }
    bool IsGroupNode(TInfoFurnitureNode *info) const override { return info->IsGroup(); }
    bool IsStandaloneNode(TInfoFurnitureNode *info) const override { return info->IsStandalone(); }
    uint32_t MemoryImage(CFurnitureTree &scene, TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        // Counting returns before the cursor is touched, so it may be null in this mode only. The
        // other modes return the bytes the cursor moved over; whatever is neither count nor write
        // is taken as a read.
        if (mode == MEMORY_COUNT) return static_cast<uint32_t>(InfoTreeStreamSize(&scene, options));
        const std::size_t start = cursor->Offset();
        if (mode == MEMORY_WRITE) InfoTreeWrite(&scene, *cursor, options);
        else InfoTreeRead(&scene, *cursor, options);
        return static_cast<uint32_t>(cursor->Offset() - start);
    }
};

TSceneInformation gSceneInformation;
}

TInfoTreeWindow &InfoTreeWindow()
{
    static TInfoTreeWindow window;
    return window;
}

void EnableInfoTrees()
{
    // Done on every call, not just by the first holder. An absent file is no error, as the result
    // of the removal is not looked at.
    if (!Paths::ProgramFolder().isEmpty()) QFile::remove(Paths::Join(QStringLiteral("\\_InfoReport.ini")));
    ++gEnabledHolders;
}

// Stops at zero: a surplus disable leaves 0 rather than -1, so the next enable still turns the
// mirror on.
void DisableInfoTrees() { gEnabledHolders = std::max(0, gEnabledHolders - 1); }
bool InfoTreesEnabled() { return gEnabledHolders > 0; }
void SuspendInfoTrees() { ++gSuspendCount; }
void ResumeInfoTrees()
{
    NK_CHECK_TEXT(gSuspendCount > 0, "InfoTreesSuspendCount > 0");
    --gSuspendCount;
}
int GetInfoTreesSuspendCount() { return gSuspendCount; }
CFurnitureTree *CurrentInfoSceneTree() { return gCurrentScene; }

// Ignores both counters, so a tree made earlier is still found while the mirror is off or frozen.
TInfoFurnitureTree *FindInfoTree(const CFurnitureTree *sceneTree)
{
    for (const TRegistryEntry &entry : Registry())
        if (entry.Scene == sceneTree) return entry.Tree;
    return nullptr;
}

TInfoFurnitureTree *CreateInfoTree(CFurnitureTree *sceneTree)
{
    // Comes before the test below, so a scene tree created while frozen is already connected when
    // the mirror thaws.
    sceneTree->SetInformation(&gSceneInformation);
    if (!Active()) return nullptr;
    TInfoFurnitureTree *tree = FindInfoTree(sceneTree);
    if (!tree) {
        // The unique_ptr holds the tree until the entry is stored; should push_back throw, the
        // tree is destroyed and not leaked.
        auto made = std::make_unique<TInfoFurnitureTree>(sceneTree);
        Registry().push_back({sceneTree, made.get()});
        tree = made.release();
    }
    gCurrentScene = sceneTree;
    // A tree just made has no nodes and passes. The call matters for a tree found again: its
    // unassigned nodes bring up the page.
    CheckInfoTreeAssigned(sceneTree, true);
    return tree;
}

void DeleteInfoTree(CFurnitureTree *sceneTree)
{
    // The scene tree's destructor calls this: its information tree goes whether the mirror is on,
    // off or frozen, since it would otherwise keep pointers into the destroyed scene tree.
    auto &registry = Registry();
    const auto it = std::find_if(registry.begin(), registry.end(),
                                 [&](const TRegistryEntry &e) { return e.Scene == sceneTree; });
    if (it == registry.end()) return;
    // The entry leaves the registry before the tree goes, so nothing finds a tree being destroyed.
    std::unique_ptr<TInfoFurnitureTree> tree(it->Tree);
    registry.erase(it);
    // The mouse guards must not go on asking about a scene that is being destroyed. They stay idle
    // until CreateInfoTree names another.
    if (gCurrentScene == sceneTree) gCurrentScene = nullptr;
    tree.reset();
}

void ClearInfoTree(CFurnitureTree *sceneTree)
{
    if (!Active()) return;
    if (TInfoFurnitureTree *tree = FindInfoTree(sceneTree)) tree->Clear();
}

void RemoveInfoNode(CFurnitureTree *sceneTree, int32_t key, bool removeChildren)
{
    // Tests only the holders, unlike ClearInfoTree: removals go through during a suspension, when
    // arrivals are ignored.
    if (!InfoTreesEnabled()) return;
    if (TInfoFurnitureTree *tree = FindInfoTree(sceneTree)) tree->RemoveNode(key, removeChildren);
}

// Counts the node itself and what is below it, not its siblings. A group of two leaves with 12 and
// 8 faces gives 20; a leaf without data gives 0.
int32_t CountNodeFaces(CFurnitureNode *node)
{
    if (!node) return 0;
    if (node->IsChild()) {
        int32_t faces = 0;
        if (CFurnitureBrush *data = node->GetData())
            for (const Obj &part : data->pData->parts) faces += part.FaceCount();
        return faces;
    }
    int32_t faces = 0;
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) faces += CountNodeFaces(child);
    return faces;
}

namespace {
// An object analysis of the tree under way.
struct TDepth {
    // Raises the depth for the life of the object, so an exception lowers it too. Copying is
    // deleted because a copy would lower it a second time.
    explicit TDepth(TInfoFurnitureTree &tree) : Tree(tree) { ++Tree.AnalyseDepth; }
    ~TDepth() { --Tree.AnalyseDepth; }
    TDepth(const TDepth &) = delete;
    TDepth &operator=(const TDepth &) = delete;
    TInfoFurnitureTree &Tree;
};
}

// Analyses in two steps: AddNodeByKey adds the node and its subtree, then UpdateTopLevelNodes
// applies the pending work. The depth covers only the first step, while the progress stage and the
// silence span both.
void AnalyseInfoNode(CFurnitureTree *sceneTree, int32_t key)
{
    TInfoFurnitureTree *info = Active() ? FindInfoTree(sceneTree) : nullptr;
    if (!info) return;
    CFurnitureNode *node = sceneTree->FindNodeByKey(key);
    if (!node) return;
    IInfoProgress *progress = ProgressOf(info);
    bool ownStage = false;
    int silenced = 0;
    {
        TDepth depth(*info);
        if (progress) {
            progress->Caption = TranslateText(QStringLiteral("Анализ 3D объекта"));
            progress->ObjectLabel = TranslateText(QStringLiteral("Объект:"));
            progress->ElementLabel = TranslateText(QStringLiteral("Элемент:"));
            progress->ObjectCount = static_cast<uint32_t>(CountNodeFaces(node));
            progress->ObjectPos = 0;
            progress->ObjectName = node->GetAbout()->m_Product.name;
            ownStage = progress->Begin(IInfoProgress::ShowObjectPanel);
        }
        // Inside another stage the analysis neither opens nor closes one, and makes no steps.
        if (!ownStage) silenced = 1;
        // Adds 0 or 1, and each way out subtracts the same number, so nested analyses leave the
        // counter as they found it.
        info->ProgressSilence += silenced;
        try {
            if (TInfoFurnitureTree *tree = FindInfoTree(sceneTree)) tree->AddNodeByKey(key);
        } catch (...) {
            info->ProgressSilence -= silenced;
            // A cancelled stage throws out of Step, and the stage opened here must still be
            // closed, or the next Begin would find it running.
            if (ownStage) progress->End();
            throw;
        }
    }
    try {
        if (TInfoFurnitureTree *tree = FindInfoTree(sceneTree)) tree->UpdateTopLevelNodes();
    } catch (...) {
        info->ProgressSilence -= silenced;
        if (ownStage) progress->End();
        throw;
    }
    if (ownStage) progress->End();
    info->ProgressSilence -= silenced;
}

void AnalyseModelNode(CFurnitureTree *sceneTree, int32_t key, const TModelKey &model)
{
    TInfoFurnitureTree *tree = Active() ? FindInfoTree(sceneTree) : nullptr;
    // An empty model key leaves this null, which leads to the ordinary analysis with nothing kept.
    CFurnitureNode *engine = tree && !model.IsEmpty() ? sceneTree->FindNodeByKey(key) : nullptr;
    if (const TAnalysedLeaf *analysis = engine ? tree->FindAnalysedModel(model) : nullptr) {
        bool copied = false;
        {
            TDepth depth(*tree);
            copied = tree->AddAnalysedCopy(engine, *analysis);
        }
        // The copy is refused when, for instance, the scene node already has an information node
        // or no analysis is connected; the full analysis below then does the work.
        if (copied) {
            tree->UpdateTopLevelNodes();
            return;
        }
    }
    AnalyseInfoNode(sceneTree, key);
    TInfoFurnitureNode *node = engine ? GetInfoNode(engine) : nullptr;
    // The analysis may have made no node, as for auxiliary objects, so the node and its tree are
    // checked before the result is kept for later leaves of this model.
    if (node && node->GetTree() == tree) tree->KeepAnalysedModel(TAnalysedLeaf::Take(*node, model));
}

bool CheckInfoTreeAssigned(CFurnitureTree *sceneTree, bool showPage)
{
    // A missing tree or a mirror turned off counts as assigned. A suspension does not change the
    // answer.
    TInfoFurnitureTree *tree = InfoTreesEnabled() ? FindInfoTree(sceneTree) : nullptr;
    if (!tree) return true;
    std::vector<TInfoFurnitureNode *> unassigned;
    tree->CollectUnassigned(unassigned);
    if (unassigned.empty()) return true;
    if (showPage && InfoTreeWindow().ShowInfoTreePage) InfoTreeWindow().ShowInfoTreePage();
    return false;
}

namespace {
// Turns the answer round: true means that something is unassigned. While frozen it is false, so
// the mouse works normally.
bool Guard(bool showPage)
{
    if (!Active() || !gCurrentScene) return false;
    return !CheckInfoTreeAssigned(gCurrentScene, showPage);
}
}

bool InfoTreeMouseDownGuard() { return Guard(true); }
bool InfoTreeMouseMoveGuard() { return Guard(false); }
bool InfoTreeMouseUpGuard()
{
    // Only the release tells the user, so one click gives one message; a move neither tells nor
    // shows the page.
    if (!Guard(true)) return false;
    if (TInfoFurnitureTree *tree = FindInfoTree(gCurrentScene))
        tree->Notices.Telling.Fire(TranslateText(QStringLiteral("Есть не заданные элементы.Необходимо назначить - (?)")));
    return true;
}

// ---------------------------------------------------------------- the INFTREE image

int32_t InfoTreeStreamSize(CFurnitureTree *sceneTree, uint32_t options)
{
    TInfoFurnitureTree *tree = FindInfoTree(sceneTree);
    OrdinaryMemoryContext(tree);
    if (!tree) return 5;
    // Has to precede the count, since analysing a node can change the size of its block.
    tree->PrepareForWrite();
    // The 5 is one byte for presence and four for the size: a tree block of 100 bytes gives 105.
    return 5 + static_cast<int32_t>(tree->Memory(nullptr, MEMORY_COUNT, options));
}

void InfoTreeWrite(CFurnitureTree *sceneTree, TMemoryCursor &cursor, uint32_t options)
{
    TInfoFurnitureTree *tree = FindInfoTree(sceneTree);
    OrdinaryMemoryContext(tree);
    if (tree) tree->PrepareForWrite();
    const uint8_t present = tree ? 1 : 0;
    // Written once, its size filled in after: the tree is not walked a second time to count it.
    // A buffer too short leaves the cursor where it was.
    const TMemoryCursor before = cursor;
    try {
        int32_t size = 0;
        cursor.Put(&present, 1);
        cursor.Put(&size, 4);
        // Without a tree the image ends here, as five zero bytes.
        if (!tree) return;
        const std::size_t start = cursor.Offset();
        size = static_cast<int32_t>(tree->Memory(&cursor, MEMORY_WRITE, options));
        NK_CHECK_TEXT(cursor.Offset() - start == static_cast<std::size_t>(size), "Written == Counted");
        // The size field lies just before the block. With the image at offset 10, presence is at
        // 10, the size at 11 to 14 and the block starts at 15, so the size goes back to 11.
        std::memcpy(cursor.Begin() + start - 4, &size, 4);
    } catch (...) {
        cursor = before;
        throw;
    }
}

void InfoTreeRead(CFurnitureTree *sceneTree, TMemoryCursor &cursor, uint32_t options)
{
    OrdinaryMemoryContext(FindInfoTree(sceneTree));
    unsigned char *start = cursor.Pos();
    try {
        const uint8_t present = cursor.Take<uint8_t>();
        const int32_t size = cursor.Take<int32_t>();
        // Checked before the end is computed from it: a size of 40 with 30 bytes remaining is
        // refused, and the cursor returns to the presence byte.
        if (size < 0 || static_cast<std::size_t>(size) > cursor.Remaining())
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверный размер информационного дерева (%1).")).arg(size));
        unsigned char *end = cursor.Pos() + size;
        TInfoFurnitureTree *tree = FindInfoTree(sceneTree);
        if (tree && present != 0) {
            // Keeps the tree block from reading past its stored size into what follows the image.
            // When there is no tree to read into, the block is skipped by that size.
            TCursorLimit limit(cursor, static_cast<std::size_t>(size));
            tree->Memory(&cursor, MEMORY_READ, options);
        }
        // The stored size decides where the image ends, whatever the tree block consumed.
        cursor.SetPos(end);
    } catch (...) {
        cursor.SetPos(start);
        throw;
    }
}

}
