#pragma once
// The master record of a front in the information tree: kept with its node's named blocks
// ("Мастер-фасад") and in a process-wide registry. Nothing gives its values a meaning yet; they
// travel with the project unchanged.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TInfoFurnitureTree;
class TInfoNodeSubBlock;

namespace InfoFurniture {
class TMemoryCursor;
}

class TMasterFront {
public:
    // One plane bolting of the front's data: three opaque values.
    struct TPlaneBolting {
        virtual ~TPlaneBolting() = default;
        virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
        int32_t Values[3] = {0, 0, 0};
    };
    struct TDataFront {
        virtual ~TDataFront() = default;
        // Block "TMasterFront::TDataFront": the boltings, then the two fields.
        virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
        void Clear() { Boltings.clear(); }
        std::vector<std::unique_ptr<TPlaneBolting>> Boltings;
        std::array<int32_t, 3> First{}, Second{};
    };

    explicit TMasterFront(TInfoFurnitureTree *tree);
    ~TMasterFront();
    TMasterFront(const TMasterFront &) = delete;
    TMasterFront &operator=(const TMasterFront &) = delete;

    // The front's own block "TMasterFront": a header and its options word (the data travels
    // in a block of its own).
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    QString Text;
    TInfoFurnitureTree *Tree;
    int32_t NodeKey = 0;
    TDataFront Data;
    // An array of its own, not stored with the block.
    std::unique_ptr<int32_t[]> Items;
    std::array<int32_t, 4> Marks{-1, -1, -1, -1};
    std::array<uint8_t, 16> Reserved{};

    static const std::vector<TMasterFront *> &Fronts();
    // The first front of the tree's node of that key, or none.
    static TMasterFront *FindOnNode(TInfoFurnitureTree *tree, int32_t key);
    // The node block "Мастер-фасад": written under that fixed name, a translated name read too.
    static void RegisterBlocks();
    static void UnregisterBlocks();
    // The serializer of that name (for a node's block list and tests).
    static TInfoNodeSubBlock *Block(bool translated = false);
};
