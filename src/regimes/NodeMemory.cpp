/*
 * Stores one scene node as a versioned block and reads it back into a tree. Memory serves
 * counting, writing and reading with the same sequence of steps, so the three agree on the layout:
 * objects, then lamps, then information nodes. Image frames each of them with its size, which lets
 * a reader step over what it does not consume. Counting and writing work through the tree's
 * selection, reading through the nodes added at the front of the tree.
 */
#include "regimes/NodeMemory.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "regimes/NodeRegime.h"
#include "scene/FurnitureTree.h"

namespace InfoInstrument {

using namespace InfoFurniture;

namespace {
constexpr uint32_t ObjectsFlags = 0x13;
constexpr uint32_t SelectedInfoOnly = 1;

// Keeps information trees suspended for one image.
struct TSuspended {
    // Paired through the destructor, so the trees resume even when a read or write throws.
    TSuspended() { SuspendInfoTrees(); }
    ~TSuspended() { ResumeInfoTrees(); }
};

// One image: its size word, then the image itself, written by `write` and read by `read` with
// the cursor bounded by the stored size; the cursor ends after the image either way.
template <class Write, class Read>
uint32_t Image(TInfoMemory &m, int32_t size, Write write, Read read)
{
    TMemoryCursor *cursor = m.Cursor();
    m.Field(size);
    if (m.Reading()) {
        // A negative size would turn into a huge unsigned one below, so it is refused first; the
        // end is computed only once the bytes are known to be there.
        if (size < 0) cursor->ThrowPastEnd(0);
        cursor->Need(std::size_t(size));
        unsigned char *end = cursor->Pos() + size;
        {
            TCursorLimit limit(*cursor, std::size_t(size));
            read(*cursor);
        }
        // Wherever `read` stopped, the next image starts here: if it used 60 bytes of 100, the
        // cursor still moves on by 100.
        cursor->SetPos(end);
    } else if (m.Writing()) {
        unsigned char *start = cursor->Pos();
        write(*cursor);
        // The size word must tell the truth: a reader steps over the image by it.
        NK_CHECK_TEXT(cursor->Pos() == start + size, "Written == Counted");
    }
    // The image's bytes go through the cursor and not through `m`, so they are added to the
    // block's total here, when counting too.
    m.Add(uint32_t(size));
    return uint32_t(size);
}
}

uint32_t TINodeMemory::Memory(TMemoryCursor *cursor, int mode, int32_t options, int32_t formatVersion)
{
    NK_CHECK_TEXT(FTree != nullptr, "FTree");
    const bool reading = (mode & MEMORY_READ) != 0;
    if (!reading) {
        NK_CHECK_TEXT(FNode != nullptr, "FNode");
        FTree->DeselectAll();
        FTree->Select(FNode);
    }
    const uint32_t stored = options == 0 ? uint32_t(-1) : uint32_t(options);
    const int before = FTree->Count();
    ISceneChunkOwner *lamps = FTree->ChunkOwner(LightSourcesChunk);
    const uint32_t count = MemoryBlock(cursor, mode, stored, "TINodeMemory", Version, [&](TInfoMemory &m) {
        // The stored version decides what is present: 0 has the objects only, 1 adds the lamps, 2
        // the information nodes, 3 this leading byte.
        if (m.Version() >= 3) {
            uint8_t reserved = 0;
            m.Field(reserved);
        }
        {
            // Covers the objects image only; the information trees work again before their own
            // image is handled.
            TSuspended suspended;
            const int32_t size = reading ? 0 : FTree->MemorySize(ObjectsFlags);
            Image(m, size, [&](TMemoryCursor &c) { FTree->WriteObjects(c, ObjectsFlags); },
                  [&](TMemoryCursor &c) { FTree->ReadObjects(c, 0, uint16_t(formatVersion & 0xFFFF)); });
        }
        if (reading) {
            NK_CHECK_TEXT(FTree->Count() > before, "FTree->Count() > bCount");
            FNode = FTree->GetNodeAt(0);
        }
        if (m.Version() >= 1) {
            // Without a chunk owner the image is a single int32 zero, hence the size 4.
            const int32_t size = reading ? 0 : lamps ? int32_t(lamps->MemoryChunk(*FTree, nullptr, MEMORY_COUNT, 1)) : 4;
            Image(m, size,
                  [&](TMemoryCursor &c) {
                      if (lamps) {
                          lamps->MemoryChunk(*FTree, &c, MEMORY_WRITE, 1);
                      } else {
                          const int32_t none = 0;
                          c.Put(&none, 4);
                      }
                  },
                  [&](TMemoryCursor &c) {
                      if (lamps) lamps->MemoryChunk(*FTree, &c, MEMORY_READ, 1);
                  });
        }
        if (m.Version() >= 2) {
            const int32_t size = reading ? 0 : InfoTreeStreamSize(FTree, SelectedInfoOnly);
            Image(m, size, [&](TMemoryCursor &c) { InfoTreeWrite(FTree, c, SelectedInfoOnly); },
                  [&](TMemoryCursor &c) { InfoTreeRead(FTree, c, SelectedInfoOnly); });
            if (reading) FNode = FTree->GetNodeAt(0);
        }
    });
    // Runs after the whole block is read and goes over each standalone product of the scene, not
    // just the new one. A scene without an information tree is left alone.
    if (reading) Regime::SwitchRegime(FindInfoTree(FTree));
    return count;
}

}
