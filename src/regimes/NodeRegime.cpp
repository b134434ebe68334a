#include "regimes/NodeRegime.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"
#include "regimes/NodeContour.h"
#include "regimes/ViewRegime.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"

#include <QScopeGuard>
#include <QtGlobal>
#include <algorithm>
#include <utility>

using namespace InfoFurniture;

namespace Regime {

namespace {
// The header of a named block: int32 length, the framed name, size, version and options.
constexpr uint32_t HeaderSize(std::string_view name) { return static_cast<uint32_t>(name.size()) + 19; }

// A restore buffer inside a block: byte 1 and int32 reserved, int32 size, the bytes; byte 0
// when empty. A stored size past the block's end is refused before anything is allocated.
template <class M> void MemoryBuffer(M &m, QByteArray &buffer, int32_t &size)
{
    uint8_t present = size != 0 ? 1 : 0;
    m.Field(present);
    if (!present) {
        if (m.Reading()) {
            buffer.clear();
            size = 0;
        }
        return;
    }
    int32_t reserved = 0;
    m.Field(reserved);
    int32_t stored = size;
    m.Field(stored);
    if (m.Reading()) {
        if (stored < 0 || static_cast<std::size_t>(stored) > m.Cursor()->Remaining())
            throw NkDamagedData(QStringLiteral("TInfoNodeRegime: restore buffer of %1 bytes past the block end").arg(stored));
        buffer.resize(stored);
        size = stored;
    } else {
        NK_CHECK_TEXT(m.Mode() == MEMORY_COUNT || buffer.size() == size, "FSizeRestore");
    }
    m.Raw(m.Mode() == MEMORY_COUNT ? nullptr : buffer.data(), static_cast<uint32_t>(size));
}

// Switch progress: only while a switch runs.
IInfoProgress *gSwitchProgress = nullptr;
void SwitchProgressStep(TAInfoNodeRegime *, uint32_t amount)
{
    if (!gSwitchProgress) return;
    gSwitchProgress->ObjectPos += amount;
    gSwitchProgress->Step();
}

// While a regime copies a product's nodes the product stores no regime of its own: its block
// would carry the very buffers being made, and reading it back would overwrite them.
class TNoRegimeBlock {
public:
    explicit TNoRegimeBlock(TInfoFurnitureNode *node) : FRegime(FindNodeRegime(node))
    {
        if (!FRegime || FRegime->FFrom != FRegime->FTo) FRegime = nullptr;
        else FRegime->FFrom = FRegime->FTo + 1;
    }
    ~TNoRegimeBlock()
    {
        if (FRegime) FRegime->FFrom = FRegime->FTo;
    }
    TNoRegimeBlock(const TNoRegimeBlock &) = delete;
    TNoRegimeBlock &operator=(const TNoRegimeBlock &) = delete;

private:
    TInfoNodeRegime *FRegime;
};

// A regime's own copy of nodes: the simplified kind, restoring, and node blocks in memory (the
// material slots stay with their nodes).
class TRegimeCopy {
public:
    explicit TRegimeCopy(TInfoFurnitureTree *info) : FInfo(info)
    {
        if (FInfo) {
            FInfo->MemoryContext = {1, 1};
            FStorage = FInfo->StorageMode;
            FInfo->StorageMode = {1, 1};
        }
    }
    ~TRegimeCopy()
    {
        if (FInfo) {
            FInfo->MemoryContext = {};
            FInfo->StorageMode = FStorage;
        }
    }
    TRegimeCopy(const TRegimeCopy &) = delete;
    TRegimeCopy &operator=(const TRegimeCopy &) = delete;

private:
    TInfoFurnitureTree *FInfo;
    TNodeStorageMode FStorage;
};

// The joints with a side on the node or a node below it go.
void DropJointsOf(TInfoFurnitureTree *info, TInfoFurnitureNode *node)
{
    if (!info) return;
    std::vector<TInfoFurnitureNode *> below;
    node->CollectNodes(below, 0, true, true);
    auto touches = [&](TInfoJoint *joint) {
        return std::find(below.begin(), below.end(), joint->FaceNode()) != below.end() ||
               std::find(below.begin(), below.end(), joint->EdgeNode()) != below.end();
    };
    for (auto it = info->Joints.begin(); it != info->Joints.end();) {
        if (touches(*it)) {
            delete *it;
            it = info->Joints.erase(it);
        } else {
            ++it;
        }
    }
}

void ReapplyFirstMaterials(TInfoFurnitureNode *node)
{
    if (!node->IsGroup() && !node->InfoObjs.empty()) node->InfoObjs.front()->Materials.ReapplyMaterials();
}

// Fastening classes 4 to 8 lie on a product's own panels like the facial fittings: planning
// keeps their objects as parts of the product and needs no fitting of them.
bool BecomesPart(int32_t kind)
{
    return (kind & 0x2) != 0 || kind == 65 || kind == 129 || kind == 257 || kind == 513 || kind == 1025;
}

void AddSubtree(TInfoFurnitureNode *node, std::vector<TInfoFurnitureNode *> &out)
{
    if (!node) return;
    std::vector<TInfoFurnitureNode *> below;
    node->CollectNodes(below, 0, true, true);
    for (TInfoFurnitureNode *n : below)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
}

// A regime's own reading of scene nodes: key hooks of the scene tree for as long as it lives.
class TKeyHooks {
public:
    explicit TKeyHooks(CFurnitureTree *scene) : FScene(scene)
    {
        if (FScene) {
            FTranslate = FScene->OnTranslateKey;
            FRenumbered = FScene->OnKeyRenumbered;
        }
    }
    ~TKeyHooks()
    {
        if (!FScene) return;
        FScene->OnTranslateKey = std::move(FTranslate);
        FScene->OnKeyRenumbered = std::move(FRenumbered);
    }
    TKeyHooks(const TKeyHooks &) = delete;
    TKeyHooks &operator=(const TKeyHooks &) = delete;

private:
    CFurnitureTree *FScene;
    std::function<int32_t(uint32_t)> FTranslate;
    std::function<void(uint32_t, uint32_t)> FRenumbered;
};

// What a failed read of scene nodes left goes again (the nodes a read adds come first).
void DropNodesReadSince(CFurnitureTree *scene, int before)
{
    while (scene->Count() > before) scene->RemoveWithInfoAndMeshes(scene->GetNodeAt(0)->GetKey());
}

// Told through the product's tree; the product is analysed again unless only its fittings were
// damaged.
void ReportDamagedProduct(TInfoFurnitureNode *product, bool analyse = true)
{
    const QString text = TranslateText(QStringLiteral("Объект неисправен.Будет предпринята попытка восстановления."));
    if (TInfoTreeNotices *notices = product ? product->TreeNotices() : nullptr) notices->Telling.Fire(text);
    if (product && analyse) product->Analyse(false);
    InfoTreeChanged = 1;
}
}

// ---------------------------------------------------------------- kinds

uint32_t TAInfoNodeRegime::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TAInfoNodeRegime", 0, [](TInfoMemory &) {});
}

uint32_t TInfoNodeRegimeNone::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TInfoNodeRegimeNone", 0,
                       [&](TInfoMemory &m) { m.Add(TAInfoNodeRegime::Memory(m.Cursor(), m.Mode(), options)); });
}

uint32_t TInfoNodeRegime3DProduct::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TInfoNodeRegime3DProduct", 0,
                       [&](TInfoMemory &m) { m.Add(TAInfoNodeRegime::Memory(m.Cursor(), m.Mode(), options)); });
}

// ---------------------------------------------------------------- 3D planner

TInfoNodeRegime3DPlaner::~TInfoNodeRegime3DPlaner() = default;

void TInfoNodeRegime3DPlaner::SwapOut()
{
    if (FDataRestore.isEmpty() && FDataFittings.isEmpty()) return;
    // A failed write keeps the buffers in memory: nothing is lost, only memory is spent.
    if (!FSwap.Write({&FDataRestore, &FDataFittings})) return;
    FDataRestore = QByteArray();
    FDataFittings = QByteArray();
}

bool TInfoNodeRegime3DPlaner::SwapIn()
{
    if (!FSwap.Holds()) return true;
    if (FSwap.Read({&FDataRestore, &FDataFittings})) {
        FSizeRestore = static_cast<int32_t>(FDataRestore.size());
        FSizeFittings = static_cast<int32_t>(FDataFittings.size());
        return true;
    }
    // What could not be read back is gone: the product is damaged, never garbage.
    FSizeRestore = FSizeFittings = 0;
    return false;
}

void TInfoNodeRegime3DPlaner::Simplify()
{
    NK_CHECK_TEXT(FNode != nullptr, "FNode");
    NK_CHECK_TEXT(FDataRestore.isEmpty() && !FSwap.Holds(), "!FDataRestore");
    NK_CHECK_TEXT(FNode->GetParent() == nullptr, "!FNode->Parent");
    if (!FNode->IsGroup()) {
        FDataRestore = QByteArray(1, char(0xFF));
        FSizeRestore = 1;
        SwapOut();
        return;
    }
    FNodesData.clear();
    TInfoFurnitureTree *info = FNode->GetTree();
    CFurnitureTree *scene = info ? info->SceneTree() : nullptr;
    if (scene && FNode->GetEngineNode()) scene->ApplyMatrix(FNode->GetEngineNode(), nullptr);
    // The product's nodes, the group itself first, and its fittings: those on its own panels
    // become parts of it, the free-standing ones leave the scene into the fittings buffer.
    std::vector<TInfoFurnitureNode *> nodes, fittingNodes;
    FNode->CollectNodes(nodes, 0, true, true);
    std::vector<uint64_t> released;
    TInfoTreeNotices *notices = FNode->TreeNotices();
    std::vector<TBoundObject> fittings;
    if (notices) notices->ShowBoundObjects.Fire(FNode, fittings);
    for (const TBoundObject &f : fittings) {
        if (BecomesPart(f.Kind)) {
            AddSubtree(f.Node, nodes);
            notices->RebindObject.Fire(f.Id);
            released.push_back(f.Id);
        } else if (f.Node && std::find(nodes.begin(), nodes.end(), f.Node) == nodes.end()) {
            // A fitting whose object was grouped into the product stays a part of it.
            AddSubtree(f.Node, fittingNodes);
        }
    }
    for (TInfoFurnitureNode *n : nodes) {
        TSNodeData d;
        d.OldKey = d.Key = n->GetKey();
        d.Attached = n->GetParent() != nullptr || n == FNode;
        d.IsTop = n->GetParent() == nullptr;
        d.Node = n;
        FNodesData.push_back(d);
    }
    // Only the top of a fitting's object is written: its scene node carries the rest.
    std::vector<CFurnitureNode *> fittingTops;
    for (TInfoFurnitureNode *n : fittingNodes) {
        TSNodeData d;
        d.OldKey = d.Key = n->GetKey();
        d.Attached = n->GetParent() != nullptr;
        d.IsFitting = 1;
        d.IsTop = n->GetParent() == nullptr;
        FNodesData.push_back(d);
        if (d.IsTop && scene && n->GetEngineNode()) fittingTops.push_back(n->GetEngineNode());
    }
    if (scene && !fittingTops.empty()) {
        uint32_t size = 0;
        for (CFurnitureNode *top : fittingTops) size += scene->MemoryNode(top, nullptr, MEMORY_COUNT, 0, 0);
        FDataFittings = QByteArray(int(size), '\0');
        TMemoryCursor cursor = TMemoryCursor::ForWrite(FDataFittings);
        for (CFurnitureNode *top : fittingTops) {
            scene->MemoryNode(top, &cursor, MEMORY_WRITE, 0, 0);
            Progress(1);
        }
        NK_CHECK_TEXT(cursor.AtEnd(), "Written == Counted");
        FSizeFittings = int32_t(size);
        for (CFurnitureNode *top : fittingTops) scene->DeleteNode(top);
    }
    {
        const TNoRegimeBlock noRegime(FNode);
        const TRegimeCopy copy(info);
        uint32_t size = 0;
        for (TInfoFurnitureNode *n : nodes) size += n->Memory(nullptr, MEMORY_COUNT, 0);
        if (info) TInfoFurnitureTree::BeforeTreeMemory().Fire(info, nodes, 1);
        FDataRestore = QByteArray(int(size), '\0');
        TMemoryCursor cursor = TMemoryCursor::ForWrite(FDataRestore);
        for (TInfoFurnitureNode *n : nodes) {
            n->Memory(&cursor, MEMORY_WRITE, 0);
            Progress(1);
        }
        NK_CHECK_TEXT(cursor.AtEnd(), "Written == Counted");
        if (info) TInfoFurnitureTree::AfterTreeMemory().Fire(info, nodes, 1);
        FSizeRestore = int32_t(size);
    }
    // The fittings that became parts go; their blocks in the restore buffer bring them back.
    if (notices)
        for (uint64_t id : released) notices->ReleaseObject.Fire(id);
    // Planning needs no joints; the restore buffer keeps them.
    for (TSNodeData &d : FNodesData) {
        if (d.IsFitting || !d.Node) continue;
        DropJointsOf(info, d.Node);
        if (!d.Attached) d.Node->SetParent(FNode);
        ReapplyFirstMaterials(d.Node);
        d.Node = nullptr;
    }
    InfoTreeChanged = 1;
    SwapOut();
}

void TInfoNodeRegime3DPlaner::RestoreGroup()
{
    TInfoFurnitureTree *info = FNode->GetTree();
    CFurnitureTree *scene = info ? info->SceneTree() : nullptr;
    std::vector<TInfoFurnitureNode *> nodes;
    std::size_t reserved = 0;
    for (const TSNodeData &d : FNodesData) {
        if (d.IsFitting) {
            reserved += d.IsTop ? 1 : 0;
            continue;
        }
        TInfoFurnitureNode *n = info ? info->FindNode(d.Key) : nullptr;
        NK_CHECK_TEXT(n != nullptr, "bNodesRes.back()");
        if (!d.Attached) n->SetParent(nullptr);
        nodes.push_back(n);
    }
    std::vector<TInfoFurnitureNode *> fittingNodes;
    auto &after = TInfoFurnitureTree::AfterTreeMemory();
    {
        // The fittings read back are bound and placed once, when everything is there again.
        after.Lock();
        const auto unlock = qScopeGuard([&after] { after.Unlock(); });
        const TKeyHooks hooks(scene);
        const TNoRegimeBlock noRegime(FNode);
        {
            const TRegimeCopy copy(info);
            // Keys stored in the blocks are those of the records; a key of a node outside the
            // product (a joint to a neighbour) keeps the scene's own translation.
            if (scene) {
                scene->OnTranslateKey = [this](uint32_t stored) -> int32_t {
                    const int32_t old = static_cast<int32_t>(stored);
                    if (old < 0) return -1;
                    for (const TSNodeData &d : FNodesData)
                        if (d.OldKey == old) return d.IsFitting ? -1 : d.Key;
                    return -1;
                };
            }
            if (info) TInfoFurnitureTree::BeforeTreeMemory().Fire(info, nodes, 2);
            TMemoryCursor cursor = TMemoryCursor::ForRead(FDataRestore);
            for (TInfoFurnitureNode *n : nodes) {
                n->Memory(&cursor, MEMORY_READ, 0);
                Progress(1);
                n->RebuildChildren();
            }
            if (info) after.Fire(info, nodes, 2);
        }
        // The free-standing fittings come back in the scene, under their keys when still free.
        if (scene && reserved != 0) {
            scene->OnKeyRenumbered = [this](uint32_t stored, uint32_t fresh) {
                auto it = std::find_if(FNodesData.begin(), FNodesData.end(),
                                       [&](const TSNodeData &d) { return d.OldKey == static_cast<int32_t>(stored); });
                NK_CHECK_TEXT(it != FNodesData.end(), "false");
                it->Key = static_cast<int32_t>(fresh);
            };
            TMemoryCursor cursor = TMemoryCursor::ForRead(FDataFittings);
            for (const TSNodeData &d : FNodesData) {
                if (!d.IsFitting || !d.IsTop) continue;
                CFurnitureNode *read = nullptr;
                const int before = scene->Count();
                try {
                    scene->MemoryNode(read, &cursor, MEMORY_READ, CFurnitureTree::KeepFreeKeys, 0);
                } catch (const NkError &) {
                    // A damaged fittings image: the product itself is whole again, the fittings
                    // not read are named as a damage and nothing half-read stays.
                    DropNodesReadSince(scene, before);
                    ReportDamagedProduct(FNode, false);
                    break;
                }
                CFurnitureNode *top = scene->FindNodeByKey(d.Key);
                if (TInfoFurnitureNode *n = top ? GetInfoNode(top) : nullptr) {
                    fittingNodes.push_back(n);
                    Progress(1);
                    n->RebuildChildren();
                }
            }
        }
    }
    FDataRestore = QByteArray();
    FDataFittings = QByteArray();
    FSizeRestore = FSizeFittings = 0;
    std::vector<TInfoFurnitureNode *> detached;
    for (std::size_t i = 0, k = 0; i < FNodesData.size(); ++i) {
        if (FNodesData[i].IsFitting) continue;
        if (!FNodesData[i].Attached) detached.push_back(nodes[k]);
        ++k;
    }
    FNodesData.clear();
    FNode->RebuildChildren();
    for (TInfoFurnitureNode *n : detached) n->RebuildChildren();
    FNode->BeginUpdate();
    std::vector<TInfoFurnitureNode *> parts;
    FNode->CollectNodes(parts, 0, true, false);
    for (TInfoFurnitureNode *n : parts) ReapplyFirstMaterials(n);
    if (info) after.Fire(info, fittingNodes, 2);
    FNode->EndUpdate();
}

void TInfoNodeRegime3DPlaner::Restore()
{
    const bool read = SwapIn();
    if (read && FNode && !FNode->IsGroup() && FDataRestore.size() == 1) {
        FDataRestore = QByteArray();
        FSizeRestore = 0;
        return;
    }
    if (FDataRestore.isEmpty()) {
        ReportDamagedProduct(FNode);
        FNodesData.clear();
        FDataFittings = QByteArray();
        FSizeFittings = 0;
        return;
    }
    const bool marked = FDataRestore.size() == 1 && uint8_t(FDataRestore.at(0)) == 0xFF;
    if (read && FNode && FNode->IsGroup() && !marked) {
        RestoreGroup();
        return;
    }
    FDataRestore = QByteArray();
    FDataFittings = QByteArray();
    FSizeRestore = FSizeFittings = 0;
    FNodesData.clear();
}

uint32_t TInfoNodeRegime3DPlaner::GetWorkCount()
{
    if (!FSwap.Holds() && !FDataRestore.isEmpty()) {
        uint32_t n = 0;
        for (const TSNodeData &d : FNodesData) n += d.IsFitting ? 1 : 0;
        return n;
    }
    if (!FNode) return 0;
    std::vector<TInfoFurnitureNode *> nodes;
    FNode->CollectNodes(nodes, 0, true, true);
    uint32_t others = 0;
    std::vector<TBoundObject> fittings;
    if (TInfoTreeNotices *notices = FNode->TreeNotices()) notices->ShowBoundObjects.Fire(FNode, fittings);
    for (const TBoundObject &f : fittings) {
        if (f.Kind & 0x2) AddSubtree(f.Node, nodes);
        else ++others;
    }
    return static_cast<uint32_t>(nodes.size()) + others;
}

uint32_t TInfoNodeRegime3DPlaner::MemoryNodeData(TMemoryCursor *cursor, int mode, TSNodeData &data)
{
    return MemoryBlock(cursor, mode, 0, "TInfoNodeRegime3DPlaner::TSNodeData", 0, [&](TInfoMemory &m) {
        m.Field(data.OldKey);
        m.Field(data.Key);
        m.Field(data.Attached);
        m.Field(data.IsFitting);
        m.Field(data.IsTop);
        if (!m.Reading()) return;
        NK_CHECK_TEXT(FNode != nullptr, "Node");
        data.Node = FNode;
        TInfoFurnitureTree *info = FNode->GetTree();
        CFurnitureTree *scene = info ? info->SceneTree() : nullptr;
        if (!data.IsFitting && scene && data.Key >= 0)
            data.Key = static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(data.Key)));
    });
}

uint32_t TInfoNodeRegime3DPlaner::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Counting brings the buffers in too: a swap file that cannot be read back then shows in
    // the count, so the write that follows agrees with it. What could not be read is not stored.
    const bool handles = mode != MEMORY_COUNT && cursor;
    if (!SwapIn()) FNodesData.clear();
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoNodeRegime3DPlaner", 3, [&](TInfoMemory &m) {
        m.Add(TAInfoNodeRegime::Memory(m.Cursor(), m.Mode(), options));
        if (m.Version() >= 1) {
            int32_t count = static_cast<int32_t>(FNodesData.size());
            m.Field(count);
            if (m.Reading()) {
                // Every record is a whole block: a count the bytes left cannot hold is damage.
                constexpr uint32_t recordSize = HeaderSize("TInfoNodeRegime3DPlaner::TSNodeData") + 11;
                if (count < 0 || static_cast<uint64_t>(count) * recordSize > m.Cursor()->Remaining())
                    throw NkDamagedData(QStringLiteral("TInfoNodeRegime3DPlaner: %1 records past the block end").arg(count));
                FNodesData.assign(static_cast<std::size_t>(count), TSNodeData{});
            }
            for (TSNodeData &d : FNodesData) m.Add(MemoryNodeData(m.Cursor(), m.Mode(), d));
        }
        if (m.Version() >= 2) MemoryBuffer(m, FDataRestore, FSizeRestore);
        if (m.Version() >= 3) MemoryBuffer(m, FDataFittings, FSizeFittings);
    });
    if (handles) SwapOut();
    return n;
}

// ---------------------------------------------------------------- 2D planner

void TInfoNodeRegime2DPlaner::SwapOut()
{
    if (FDataRestore.isEmpty()) return;
    if (FSwap.Write({&FDataRestore})) FDataRestore = QByteArray();
}

bool TInfoNodeRegime2DPlaner::SwapIn()
{
    if (!FDataRestore.isEmpty() || !FSwap.Holds()) return true;
    if (FSwap.Read({&FDataRestore})) {
        FSizeRestore = static_cast<int32_t>(FDataRestore.size());
        return true;
    }
    FSizeRestore = 0;
    return false;
}

void TInfoNodeRegime2DPlaner::Simplify()
{
    NK_CHECK_TEXT(FDataRestore.isEmpty() && !FSwap.Holds(), "!FDataRestore");
    NK_CHECK_TEXT(FNode != nullptr, "FNode");
    TInfoFurnitureTree *info = FNode->GetTree();
    CFurnitureTree *scene = info ? info->SceneTree() : nullptr;
    CFurnitureNode *product = FNode->GetEngineNode();
    if (!scene || !product) {
        // Nothing in a scene to replace: the product is only marked as prepared.
        FDataRestore = QByteArray(1, char(0xFF));
        FSizeRestore = 1;
        SwapOut();
        return;
    }
    // The product's scene node as it was, for the restore buffer.
    FDataRestore = QByteArray(int(scene->MemoryNode(product, nullptr, MEMORY_COUNT, 0, 0)), '\0');
    {
        TMemoryCursor cursor = TMemoryCursor::ForWrite(FDataRestore);
        scene->MemoryNode(product, &cursor, MEMORY_WRITE, 0, 0);
        NK_CHECK_TEXT(cursor.AtEnd(), "Written == Counted");
    }
    FSizeRestore = int32_t(FDataRestore.size());

    SuspendInfoTrees();
    CFurnitureNode *simplified = nullptr;
    try {
        simplified = InfoInstrument::TINodeSimplify(nullptr, scene, product).Simplify({0, 1, 0});
    } catch (...) {
        ResumeInfoTrees();
        throw;
    }
    if (simplified) {
        // The information node goes over to the outline first, so that deleting the product
        // takes none of its information with it; the outline then takes the product's key.
        const int32_t key = product->GetKey();
        FNode->ClearData(true);
        FNode->BindEngineNode(simplified);
        scene->MoveBefore(simplified, product);
        scene->DeleteNode(product);
        simplified->SetKey(key);
    }
    ResumeInfoTrees();
    if (simplified) {
        // Bound again under its own key, and analysed now that the trees work again.
        FNode->UnbindEngineNode();
        FNode->BindEngineNode(simplified);
    }
    InfoTreeChanged = 0;
    SwapOut();
}

void TInfoNodeRegime2DPlaner::Restore()
{
    if (!SwapIn()) {
        ReportDamagedProduct(FNode);
        return;
    }
    NK_CHECK_TEXT(!FDataRestore.isEmpty(), "FDataRestore");
    NK_CHECK_TEXT(FNode != nullptr, "FNode");
    TInfoFurnitureTree *info = FNode->GetTree();
    CFurnitureTree *scene = info ? info->SceneTree() : nullptr;
    CFurnitureNode *outline = FNode->GetEngineNode();
    const bool marked = FDataRestore.size() == 1 && uint8_t(FDataRestore.at(0)) == 0xFF;
    if (marked || !scene || !outline) {
        // Only marked (or nothing in a scene to put back): the mark goes.
        FDataRestore = QByteArray();
        FSizeRestore = 0;
        return;
    }
    // The product's node read back beside the outline; a damaged image leaves the outline and
    // its information as they are.
    CFurnitureNode *restored = ReadRestoreImage(scene);
    if (!restored) {
        FDataRestore = QByteArray();
        FSizeRestore = 0;
        ReportDamagedProduct(FNode);
        return;
    }
    // The information the image brought is the analysis of the same node: the product's own
    // information node (which holds this regime) comes back in its place, under its old key.
    const int32_t key = outline->GetKey();
    if (TInfoFurnitureNode *read = GetInfoNode(restored); read && read != FNode) info->RemoveNode(restored->GetKey(), true);
    SuspendInfoTrees();
    try {
        FNode->ClearData(true);
        FNode->UnbindEngineNode();
        FNode->BindEngineNode(restored);
        // The product comes back where its outline stood.
        scene->MoveBefore(restored, outline);
        scene->DeleteNode(outline);
        restored->SetKey(key);
    } catch (...) {
        ResumeInfoTrees();
        throw;
    }
    ResumeInfoTrees();
    FNode->UnbindEngineNode();
    FNode->BindEngineNode(restored);
    FDataRestore = QByteArray();
    FSizeRestore = 0;
    InfoTreeChanged = 0;
}

CFurnitureNode *TInfoNodeRegime2DPlaner::ReadRestoreImage(CFurnitureTree *scene)
{
    const int before = scene->Count();
    try {
        CFurnitureNode *read = nullptr;
        auto cursor = TMemoryCursor::ForRead(FDataRestore);
        // The product's nodes take back their keys (the outline holds only the top one).
        scene->MemoryNode(read, &cursor, MEMORY_READ, CFurnitureTree::KeepFreeKeys, 0);
        // The node the read adds is the newest top-level one.
        if (scene->Count() == before + 1) return scene->GetNodeAt(0);
    } catch (const NkError &) {
    }
    DropNodesReadSince(scene, before);
    return nullptr;
}

uint32_t TInfoNodeRegime2DPlaner::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool handles = mode != MEMORY_COUNT && cursor;
    SwapIn();
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoNodeRegime2DPlaner", 1, [&](TInfoMemory &m) {
        m.Add(TAInfoNodeRegime::Memory(m.Cursor(), m.Mode(), options));
        if (m.Version() >= 1) MemoryBuffer(m, FDataRestore, FSizeRestore);
    });
    if (handles) SwapOut();
    return n;
}

// ---------------------------------------------------------------- regime object

TInfoNodeRegime::TInfoNodeRegime(TInfoFurnitureNode *node, bool apply) : FNode(node)
{
    FRegimes[RegimeNone] = std::make_unique<TInfoNodeRegimeNone>(node);
    FRegimes[Regime3DPlanner] = std::make_unique<TInfoNodeRegime3DPlaner>(node);
    FRegimes[Regime3DProduct] = std::make_unique<TInfoNodeRegime3DProduct>(node);
    FRegimes[Regime2DPlanner] = std::make_unique<TInfoNodeRegime2DPlaner>(node);
    FRegime = 0;
    if (apply && node) ApplyViewRegime();
}

TInfoNodeRegime::~TInfoNodeRegime()
{
    for (uint32_t r : {RegimeNone, Regime3DPlanner, Regime3DProduct, Regime2DPlanner}) FRegimes.erase(r);
}

TAInfoNodeRegime *TInfoNodeRegime::Kind(uint32_t regime) const
{
    const auto it = FRegimes.find(regime);
    return it == FRegimes.end() ? nullptr : it->second.get();
}

void TInfoNodeRegime::SetRegime(int32_t value)
{
    NK_CHECK_TEXT(!FNode || FNode->GetParent() == nullptr, "!FNode->Parent");
    if (value == FRegime) return;
    const bool known = Kind(static_cast<uint32_t>(FRegime)) && Kind(static_cast<uint32_t>(value));
    NK_CHECK_TEXT(known, "Restore && Simplify");
    FFrom = FTo = FRegime = value;
}

void TInfoNodeRegime::SwitchTo(int32_t value)
{
    NK_CHECK_TEXT(!FNode || FNode->GetParent() == nullptr, "!FNode->Parent");
    TAInfoNodeRegime *target = Kind(static_cast<uint32_t>(value));
    NK_CHECK_TEXT(Kind(static_cast<uint32_t>(FRegime)) && target, "Restore && Simplify");
    const bool change = value != FRegime;
    FFrom = FRegime;
    FTo = value;
    struct TDone {
        TInfoNodeRegime *Regime;
        ~TDone() { Regime->FFrom = Regime->FTo = Regime->FRegime; }
    } done{this};
    // Any kind holding prepared data gives it back, not only the recorded regime's: an undo
    // of a regime record changes the value alone.
    for (auto &[regime, kind] : FRegimes)
        if (kind.get() != target && kind->Prepared()) kind->Restore();
    if (!change) return;
    if (!target->Prepared()) target->Simplify();
    FRegime = value;
}

void TInfoNodeRegime::ApplyViewRegime()
{
    TInfoFurnitureTree *tree = FNode ? FNode->GetTree() : nullptr;
    SetRegime(static_cast<int32_t>(Regime::GetRegime(tree ? tree->GetD3DApp() : nullptr)->GetRegime()));
}

uint32_t TInfoNodeRegime::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t value = FRegime;
    const uint32_t n = MemoryBlock(cursor, mode, options, "TInfoNodeRegime", 3, [&](TInfoMemory &m) {
        m.Field(value);
        if (m.Version() >= 1) m.Add(Kind(RegimeNone)->Memory(m.Cursor(), m.Mode(), options));
        if (m.Version() >= 2) m.Add(Kind(Regime3DPlanner)->Memory(m.Cursor(), m.Mode(), options));
        if (m.Version() >= 3) m.Add(Kind(Regime3DProduct)->Memory(m.Cursor(), m.Mode(), options));
    });
    if (mode == MEMORY_READ) FRegime = FFrom = FTo = value;
    return n;
}

TInfoNodeRegime *FindNodeRegime(TInfoFurnitureNode *node)
{
    return node ? dynamic_cast<TInfoNodeRegime *>(node->GetNodeRegime(false)) : nullptr;
}

TInfoNodeRegime *GetNodeRegime(TInfoFurnitureNode *node, bool apply)
{
    if (!node) return nullptr;
    if (TInfoNodeRegime *existing = FindNodeRegime(node)) {
        if (apply) existing->ApplyViewRegime();
        return existing;
    }
    // A placeholder of an earlier wiring is replaced, keeping its value.
    const int32_t kept = node->GetNodeRegime(false) ? node->GetNodeRegime(false)->GetRegime() : -1;
    node->DeleteNodeRegime();
    auto *regime = dynamic_cast<TInfoNodeRegime *>(node->GetNodeRegime(true));
    NK_CHECK_TEXT(regime != nullptr, "CreateNodeRegime");
    if (kept > 0 && regime->Kind(static_cast<uint32_t>(kept))) regime->SetRegime(kept);
    if (apply) regime->ApplyViewRegime();
    return regime;
}

int SwitchRegime(TInfoFurnitureTree *tree)
{
    CFurnitureTree *scene = tree ? tree->SceneTree() : nullptr;
    if (!scene) return 0;
    const uint32_t view = Regime::GetRegime(tree->GetD3DApp())->GetRegime();
    std::vector<TInfoFurnitureNode *> nodes;
    for (int i = 0; i < scene->Count(); ++i) {
        TInfoFurnitureNode *node = GetInfoNode(scene->GetNodeAt(i));
        if (!node || !node->IsStandalone()) continue;
        TInfoNodeRegime *regime = FindNodeRegime(node);
        // A stored regime this program has no kind for keeps its value: nothing was prepared
        // for it, so the product stands whole, and a save writes the value back as read.
        if (regime && !regime->Kind(static_cast<uint32_t>(regime->GetRegime()))) continue;
        if (!regime || static_cast<uint32_t>(regime->GetRegime()) != view) nodes.push_back(node);
    }
    IInfoProgress *progress = ProgressOf(tree);
    if (progress) {
        progress->Caption = TranslateText(QStringLiteral("Переключение режима"));
        progress->ObjectLabel = TranslateText(QStringLiteral("Общее выполнение"));
        progress->ElementLabel.clear();
        progress->ObjectCount = progress->ObjectPos = 0;
        if (!progress->Begin(9)) progress = nullptr;
    }
    if (progress) {
        for (TInfoFurnitureNode *node : nodes) {
            TInfoNodeRegime *regime = GetNodeRegime(node, false);
            TAInfoNodeRegime *from = regime->Kind(static_cast<uint32_t>(regime->GetRegime()));
            TAInfoNodeRegime *to = regime->Kind(view);
            if (from) progress->ObjectCount += from->GetWorkCount();
            if (to) to->GetWorkCount();
            for (TAInfoNodeRegime *kind : {from, to})
                if (kind) kind->FOnProgress = SwitchProgressStep;
        }
        gSwitchProgress = progress;
    }
    struct TEnd {
        IInfoProgress *Progress;
        ~TEnd()
        {
            if (Progress) Progress->End();
            gSwitchProgress = nullptr;
        }
    } end{progress};
    for (TInfoFurnitureNode *node : nodes) {
        // A value without a kind (a damaged project) leaves the node as it was.
        if (view <= Regime3DProduct) GetNodeRegime(node, false)->SwitchTo(static_cast<int32_t>(view));
    }
    return static_cast<int>(nodes.size());
}

TWholeProducts::TWholeProducts(TInfoFurnitureTree *tree)
{
    if (!tree) return;
    for (TInfoFurnitureNode *node : std::vector(tree->GetNodes())) {
        if (node->GetParent()) continue;
        TInfoNodeRegime *regime = FindNodeRegime(node);
        if (!regime || !regime->Kind(Regime2DPlanner)->Prepared()) continue;
        regime->SwitchTo(RegimeNone);
        FNodes.push_back(node);
    }
}

TWholeProducts::~TWholeProducts()
{
    for (TInfoFurnitureNode *node : FNodes) {
        try {
            if (TInfoNodeRegime *regime = FindNodeRegime(node)) regime->SwitchTo(Regime2DPlanner);
        } catch (const NkError &e) {
            // The product stays whole: more to draw, nothing lost.
            qWarning("regimes: outline not made again: %s", e.what());
        }
    }
}

// ---------------------------------------------------------------- installation

namespace {
class TBlockMemoryRegime : public TInfoNodeSubBlock {
public:
    TBlockMemoryRegime() : TInfoNodeSubBlock(QStringLiteral("TInfoNodeRegime")) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        if (!Node) return 0;
        TInfoNodeRegime *regime = FindNodeRegime(Node);
        if (regime && regime->FFrom != regime->FTo) return 0;
        if (!regime && mode != MEMORY_READ) return 0;
        if (!regime) regime = GetNodeRegime(Node, false);
        return MemoryBlock(cursor, mode, options, "TInfoNodeRegime::TBlockMemoryRegime", 0,
                           [&](TInfoMemory &m) { m.Add(regime->Memory(m.Cursor(), m.Mode(), options)); });
    }
};

// The regime objects of this library, and the view's regime of the tree's engine.
class TInfoTreeRegimes : public IInfoRegimes {
public:
    ::TInfoNodeRegime *MakeRegime(TInfoFurnitureNode &node) const override { return new TInfoNodeRegime(&node, false); }
    std::optional<int32_t> ViewRegime(TInfoFurnitureTree &tree) const override
    {
        return static_cast<int32_t>(Regime::GetRegime(tree.GetD3DApp())->GetRegime());
    }
};
}

const IInfoRegimes &InfoTreeRegimes()
{
    static const TInfoTreeRegimes regimes;
    return regimes;
}

void InstallNodeRegimes()
{
    static TBlockMemoryRegime block;
    TInfoFurnitureNode::RegisterSubBlock(&block);
}

}
