#pragma once
// 64-bit identifiers from one process-wide counter, and a per-class registry that finds an
// object again by its identifier (undo records hold identifiers, never pointers).
#include "framework/Error.h"
#include "framework/PointerTable.h"

#include <cstdint>

namespace UndoRedo {

// The next free identifier; never 0.
uint64_t NextIdentifier();
// Makes sure later identifiers are above `id` (an identifier brought back from an image).
void ReserveIdentifier(uint64_t id);

// Base of every class whose objects undo records find by identifier. The object enters the
// registry of its class when constructed and leaves it when destroyed.
template <class T>
class TIdentified {
public:
    TIdentified() : FID(NextIdentifier()) { Registry().assign(FID, this); }
    TIdentified(const TIdentified &) : TIdentified() {}
    TIdentified &operator=(const TIdentified &) { return *this; } // an object keeps its own identity
    ~TIdentified() { Unregister(); }

    uint64_t ID() const { return FID; }
    // Takes an identifier read back from an undo image. An identifier another live object of
    // the class bears is refused (NkError, the object keeps its own): that object could no
    // longer be found.
    void SetID(uint64_t id)
    {
        if (id == FID) return;
        auto &r = Registry();
        NK_CHECK_TEXT(!r.contains(id), "FindById(id) == nullptr");
        Unregister();
        FID = id;
        ReserveIdentifier(id);
        r.assign(FID, this);
    }
    static T *FindById(uint64_t id)
    {
        return static_cast<T *>(Registry().find(id));
    }
    static std::size_t RegisteredCount() { return Registry().size(); }

private:
    void Unregister() { Registry().erase(FID, this); }
    // Holds the base part: an object is registered while its derived parts are not built yet,
    // so the cast to T waits for the lookup. Flat: entering and leaving it allocates nothing.
    static TPointerTable<TIdentified> &Registry()
    {
        static TPointerTable<TIdentified> registry;
        return registry;
    }

    uint64_t FID;
};

}
