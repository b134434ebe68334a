/*
 * Saves and restores the master record of a front as a named block of its information node. Every
 * front enters a process-wide list as it is constructed and leaves it as it is destroyed, and that
 * list links loading to saving: a read builds a front and leaves it listed under its node's key, a
 * write looks the key up again. RegisterBlocks hands the serializers to the information nodes, and
 * UnregisterBlocks takes them out again. The fixed name is both read and written, a translated
 * name only read.
 */
#include "fittings/MasterFront.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"

#include <algorithm>

using InfoFurniture::TInfoMemory;
using InfoFurniture::TMemoryCursor;

namespace {
std::vector<TMasterFront *> &Registry()
{
    static std::vector<TMasterFront *> fronts;
    return fronts;
}

class TBlockMemoryFront : public TInfoNodeSubBlock {
public:
    TBlockMemoryFront(const QString &name, bool writes) : TInfoNodeSubBlock(name), FWrites(writes) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        TMasterFront *front = nullptr;
        // Owns the new front until its block has been read whole: if the read throws, this deletes
        // it and the destructor takes it out of the registry.
        std::unique_ptr<TMasterFront> read;
        if (mode & InfoFurniture::MEMORY_READ) {
            read = std::make_unique<TMasterFront>(Tree);
            // The node it was read for keeps it: the next save writes it back there.
            read->NodeKey = Node ? Node->GetKey() : Key;
            front = read.get();
        } else {
            // The serializer of the translated name writes nothing, so a front is not saved twice
            // under two names.
            if (!FWrites) return 0;
            front = TMasterFront::FindOnNode(Tree, Key);
            if (!front) return 0;
        }
        const uint32_t n = MemoryBlock(cursor, mode, options, "TMasterFront::TBlockMemoryFront", 0, [&](TInfoMemory &m) {
            m.Add(front->Memory(m.Cursor(), m.Mode(), m.Options()));
        });
        read.release(); // registered: the registry keeps it from here on
        return n;
    }

private:
    bool FWrites;
};

struct TFrontBlocks {
    std::unique_ptr<TBlockMemoryFront> Fixed, Translated;
};
TFrontBlocks &Blocks()
{
    static TFrontBlocks blocks;
    return blocks;
}
const QString kFrontBlockName = QStringLiteral("Мастер-фасад");
}

uint32_t TMasterFront::TPlaneBolting::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMasterFront::TPlaneBolting", 0, [&](TInfoMemory &m) {
        for (int32_t &v : Values) m.Field(v);
    });
}

uint32_t TMasterFront::TDataFront::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMasterFront::TDataFront", 0, [&](TInfoMemory &m) {
        if (m.Reading()) Clear();
        int32_t count = static_cast<int32_t>(Boltings.size());
        m.Field(count);
        // The count is checked before any bolting is made: with 24 bytes left a count of 2 passes
        // (24) and 3 is refused (36). The product is taken in 64 bits, so a huge count cannot wrap
        // round to a small one.
        if (m.Reading()) {
            // Each bolting's block takes more than 12 bytes: a larger count is damage.
            if (count < 0 || static_cast<uint64_t>(count) * 12 > m.Cursor()->Remaining())
                throw NkDamagedData(QStringLiteral("TMasterFront::TPlaneBolting"));
            for (int32_t i = 0; i < count; ++i) Boltings.push_back(std::make_unique<TPlaneBolting>());
        }
        for (auto &b : Boltings) m.Add(b->Memory(m.Cursor(), m.Mode(), m.Options()));
        m.Field(First);
        m.Field(Second);
    });
}

TMasterFront::TMasterFront(TInfoFurnitureTree *tree) : Tree(tree) { Registry().push_back(this); }

TMasterFront::~TMasterFront()
{
    auto &fronts = Registry();
    if (auto it = std::find(fronts.begin(), fronts.end(), this); it != fronts.end()) fronts.erase(it);
}

uint32_t TMasterFront::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TMasterFront", 0, [](TInfoMemory &) {});
}

const std::vector<TMasterFront *> &TMasterFront::Fronts() { return Registry(); }

// New fronts go to the back of the list, so of two with the same key the older one is found. A
// null tree matches a front of any tree.
TMasterFront *TMasterFront::FindOnNode(TInfoFurnitureTree *tree, int32_t key)
{
    for (TMasterFront *f : Registry())
        if (f->NodeKey == key && (!tree || f->Tree == tree)) return f;
    return nullptr;
}

TInfoNodeSubBlock *TMasterFront::Block(bool translated)
{
    TFrontBlocks &b = Blocks();
    if (!b.Fixed) b.Fixed = std::make_unique<TBlockMemoryFront>(kFrontBlockName, true);
    if (!translated) return b.Fixed.get();
    const QString name = TranslateText(kFrontBlockName);
    // Where translation leaves the name as it is there is no second block, and RegisterBlocks
    // skips it.
    if (name == kFrontBlockName) return nullptr;
    if (!b.Translated || b.Translated->Name != name) {
        // A name of another language goes out of the registry before its block goes.
        if (b.Translated) TInfoFurnitureNode::UnregisterSubBlock(b.Translated.get());
        b.Translated = std::make_unique<TBlockMemoryFront>(name, false);
    }
    return b.Translated.get();
}

void TMasterFront::RegisterBlocks()
{
    TInfoFurnitureNode::RegisterSubBlock(Block(false));
    if (TInfoNodeSubBlock *translated = Block(true)) TInfoFurnitureNode::RegisterSubBlock(translated);
}

void TMasterFront::UnregisterBlocks()
{
    TFrontBlocks &b = Blocks();
    if (b.Fixed) TInfoFurnitureNode::UnregisterSubBlock(b.Fixed.get());
    if (b.Translated) TInfoFurnitureNode::UnregisterSubBlock(b.Translated.get());
}
