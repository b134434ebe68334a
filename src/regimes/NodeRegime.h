#pragma once
// The regime object of a root information node: which view regime its data is prepared for,
// with one behaviour object per regime. It travels in the node block as the sub-block
// "TInfoNodeRegime". `SetRegime` records the value only (undo and the tree-wide passes use
// it); a switch (`SwitchTo`, run by `SwitchRegime`) also restores what the old regime's kind
// prepared and lets the new regime's kind prepare the node's data.
#include "framework/Serialization/MemoryCursor.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTreeNotices.h"
#include "regimes/SwapFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TInfoFurnitureNode;
class TInfoFurnitureTree;
class CFurnitureTree;
class CFurnitureNode;

namespace Regime {

class TAInfoNodeRegime;
using TProgressStep = std::function<void(TAInfoNodeRegime *, uint32_t amount)>;

// What a kind does for its node in one regime.
class TAInfoNodeRegime {
public:
    explicit TAInfoNodeRegime(TInfoFurnitureNode *node) : FNode(node) {}
    virtual ~TAInfoNodeRegime() = default;
    virtual void Simplify() {}
    virtual void Restore() {}
    // The kind's block; the base writes "TAInfoNodeRegime" (35 bytes, no fields).
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // The amount of work of a switch, for the progress window.
    virtual uint32_t GetWorkCount() { return 0; }
    // Whether the kind holds what its `Simplify` gave up (in memory or in the swap file), so
    // that `Restore` has something to bring back.
    virtual bool Prepared() const { return false; }

    TInfoFurnitureNode *FNode;
    TProgressStep FOnProgress;

protected:
    void Progress(uint32_t amount)
    {
        if (FOnProgress) FOnProgress(this, amount);
    }
};

// Regime 0 and regime 3: nothing to prepare.
class TInfoNodeRegimeNone : public TAInfoNodeRegime {
public:
    using TAInfoNodeRegime::TAInfoNodeRegime;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
};
class TInfoNodeRegime3DProduct : public TAInfoNodeRegime {
public:
    using TAInfoNodeRegime::TAInfoNodeRegime;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
};

// Regime 2: a product lightened for planning keeps what it gave up in two restore buffers
// (its information nodes, the scene nodes of its free-standing fittings), kept in a swap file
// between uses.
class TInfoNodeRegime3DPlaner : public TAInfoNodeRegime {
public:
    struct TSNodeData {
        uint8_t Attached = 1;
        int32_t OldKey = -1;
        int32_t Key = -1;
        uint8_t IsFitting = 0;
        uint8_t IsTop = 0;
        TInfoFurnitureNode *Node = nullptr; // not saved
    };
    using TAInfoNodeRegime::TAInfoNodeRegime;
    ~TInfoNodeRegime3DPlaner() override;

    // A leaf product is only marked (one byte 0xFF); a group writes the blocks of its
    // information nodes (their joints, analysis and materials) into the restore buffer and
    // drops its joints; `Restore` reads them back.
    void Simplify() override;
    void Restore() override;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    uint32_t GetWorkCount() override;
    bool Prepared() const override { return !FDataRestore.isEmpty() || !FDataFittings.isEmpty() || FSwap.Holds(); }

    // Buffers to the swap file; a failed write keeps them in memory.
    void SwapOut();
    // Buffers back from the swap file; false when the file could not be read (the buffers stay
    // empty and the product counts as damaged).
    bool SwapIn();

    QByteArray FDataRestore;
    QByteArray FDataFittings;
    // Sizes stay known while the buffers are in the swap file.
    int32_t FSizeRestore = 0, FSizeFittings = 0;
    std::vector<TSNodeData> FNodesData;
    TSwapFile FSwap;
    bool SwappedOut() const { return FSwap.Holds(); }

private:
    uint32_t MemoryNodeData(InfoFurniture::TMemoryCursor *cursor, int mode, TSNodeData &data);
    // Reads the product's node blocks back into its nodes, under the keys of the records.
    void RestoreGroup();
};

// Regime 1: the product's scene node is replaced by a simplified one; the node it replaced is
// kept in a restore buffer (never part of the saved node regime).
class TInfoNodeRegime2DPlaner : public TAInfoNodeRegime {
public:
    using TAInfoNodeRegime::TAInfoNodeRegime;
    void Simplify() override;
    void Restore() override;
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    bool Prepared() const override { return !FDataRestore.isEmpty() || FSwap.Holds(); }
    void SwapOut();
    bool SwapIn();

    QByteArray FDataRestore;
    int32_t FSizeRestore = 0;
    TSwapFile FSwap;

private:
    // The restore buffer read as a new top-level node; none (and nothing left behind) when the
    // image is damaged.
    CFurnitureNode *ReadRestoreImage(CFurnitureTree *scene);
};

// The regime object of a root node.
class TInfoNodeRegime : public ::TInfoNodeRegime {
public:
    TInfoNodeRegime(TInfoFurnitureNode *node, bool apply);
    ~TInfoNodeRegime() override;
    int32_t GetRegime() const override { return FRegime; }
    // Records the value only. A node with a parent, or a value without a kind, is refused.
    void SetRegime(int32_t value) override;
    // Brings the node's data into `value`: every kind that holds prepared data restores it,
    // then the kind of `value` prepares the node, then the value is recorded. While it runs the
    // node stores no regime (FFrom differs from FTo). A failing kind leaves the value as it was.
    void SwitchTo(int32_t value);
    void ApplyViewRegime();
    // Block "TInfoNodeRegime" (version 3).
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    TAInfoNodeRegime *Kind(uint32_t regime) const;

    TInfoFurnitureNode *FNode;
    int32_t FFrom = 0, FTo = 0;

private:
    std::map<uint32_t, std::unique_ptr<TAInfoNodeRegime>> FRegimes;
};

// The node's regime object, created (and given the view's regime when `apply`) when missing;
// an existing one takes the view's regime when `apply` is set.
TInfoNodeRegime *GetNodeRegime(TInfoFurnitureNode *node, bool apply);
// The node's regime object or null, creating nothing.
TInfoNodeRegime *FindNodeRegime(TInfoFurnitureNode *node);

// Brings the root products of the tree into the regime of the tree's view (restoring and
// preparing their data); returns how many nodes were switched.
int SwitchRegime(TInfoFurnitureTree *tree);

// For as long as it lives, the products whose scene node the 2D planner replaced by an outline
// stand whole in the scene again (a project file keeps products, never their outlines: the
// planner's restore buffer is not part of the stored regime); they are prepared again after.
class TWholeProducts {
public:
    explicit TWholeProducts(TInfoFurnitureTree *tree);
    ~TWholeProducts();
    TWholeProducts(const TWholeProducts &) = delete;
    TWholeProducts &operator=(const TWholeProducts &) = delete;

private:
    std::vector<TInfoFurnitureNode *> FNodes;
};

// The regime objects as information trees make them, and the view regimes they ask (a tree's
// `Parts.Regimes`).
const IInfoRegimes &InfoTreeRegimes();
// Registers the regime objects' node sub-block (for every tree).
void InstallNodeRegimes();

}
