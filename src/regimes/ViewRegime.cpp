/*
 * Keeps one work mode for each view and turns it into a table of enabled controls. The free
 * functions find the view's TRegime in a map, creating it on demand, and pass the call on. A
 * change runs through SetRegime, which rebuilds the table from a fixed row and tells the
 * subscribers in a set order.
 */
#include "regimes/ViewRegime.h"

#include "engine/MyD3DApp.h"
#include "framework/Serialization/InfoMemory.h"

#include <memory>

using namespace InfoFurniture;

namespace Regime {

namespace {
// The row index is the regime itself. Any id a row lacks, such as 1, ends up off.
const std::map<uint32_t, bool> &Row(uint32_t regime)
{
    // Ids 10 to 13 are kept in the rows although no control reads them yet.
    static const std::map<uint32_t, bool> rows[4] = {
        {{2, true}, {5, true}, {6, true}, {7, true}, {8, true}, {9, true}, {10, true}, {11, true}, {12, true}, {13, true}},
        {{2, true}, {5, false}, {6, false}, {7, false}, {8, false}, {9, false}, {10, false}, {11, false}, {12, false}, {13, false}},
        {{2, true}, {5, true}, {6, true}, {7, true}, {8, true}, {9, true}, {10, false}, {11, false}, {12, false}, {13, false}},
        {{2, true}, {5, true}, {6, true}, {7, true}, {8, true}, {9, true}, {10, true}, {11, true}, {12, true}, {13, true}},
    };
    static const std::map<uint32_t, bool> empty;
    return regime < 4 ? rows[regime] : empty;
}

// View -> regime; the null key is the main view. Entries live until the program ends.
std::map<const ISceneEngine *, std::unique_ptr<TRegime>> &RegimeMap()
{
    static std::map<const ISceneEngine *, std::unique_ptr<TRegime>> map;
    return map;
}

// Both names of the main view become the null key, so they share one entry whichever application
// is current.
const ISceneEngine *Key(const ISceneEngine *view)
{
    const ISceneEngine *main = CMyD3DApp::Current();
    return view == main ? nullptr : view;
}
}

const std::map<uint32_t, bool> &FeatureRow(uint32_t regime) { return Row(regime); }

TRegime::TRegime() { Rebuild(); }

// Copying the row also drops the ids that IsFeatureEnabled entered since the last rebuild.
bool TRegime::Rebuild()
{
    FFeatures = Row(FRegime);
    return FOnApplied.Fire(this, FRegime);
}

// Handlers of FOnChanging still read the old regime from GetRegime, while those of FOnApplied and
// FOnChanged read the new one and its table. The value is not limited: 7 is kept and gives an
// empty table.
void TRegime::SetRegime(uint32_t value)
{
    if (value == FRegime) return;
    const uint32_t old = FRegime;
    FOnChanging.Fire(this, value);
    FRegime = value;
    Rebuild();
    FOnChanged.Fire(this, old);
}

bool TRegime::IsFeatureEnabled(uint32_t id)
{
    // operator[] enters a missing id as off, as the table is defined to do.
    return FFeatures[id];
}

bool TRegime::Probe(int64_t value)
{
    const uint32_t saved = FRegime;
    FRegime = value < 0 ? FRegime : static_cast<uint32_t>(value);
    Rebuild();
    // The flag comes from this raising; the one that Rebuild returns is dropped.
    const bool flag = FOnApplied.Fire(this, FRegime);
    FRegime = saved;
    return flag;
}

uint32_t TRegime::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t value = static_cast<int32_t>(FRegime);
    const uint32_t n = MemoryBlock(cursor, mode, options, "TRegime", 0, [&](TInfoMemory &m) { m.Field(value); });
    // Going through SetRegime raises the change events, unless the stored value equals the current
    // one.
    if (mode == MEMORY_READ) SetRegime(static_cast<uint32_t>(value));
    return n;
}

TRegime *GetRegime(const ISceneEngine *view)
{
    // The map holds pointers, so a TRegime stays at its address while other views are added.
    std::unique_ptr<TRegime> &entry = RegimeMap()[Key(view)];
    if (!entry) entry = std::make_unique<TRegime>();
    return entry.get();
}

uint32_t SetRegime(const ISceneEngine *view, uint32_t value)
{
    TRegime *regime = GetRegime(view);
    regime->SetRegime(value);
    // Read back after the events, since a handler may have set yet another regime.
    return regime->GetRegime();
}

bool IsFeatureEnabled(const ISceneEngine *view, uint32_t id) { return GetRegime(view)->IsFeatureEnabled(id); }

bool ProbeRegime(const ISceneEngine *view) { return GetRegime(view)->Probe(-1); }

uint32_t MemoryRegime(const ISceneEngine *view, TMemoryCursor *cursor, int mode, uint32_t options)
{
    return GetRegime(view)->Memory(cursor, mode, options);
}

bool IsPlannerRegime(uint32_t value) { return value != RegimeNone && value != Regime3DProduct; }

void ForgetRegime(const ISceneEngine *view)
{
    // The main view's key is null, so its regime is kept here; ReleaseRegimes drops it.
    if (const ISceneEngine *key = Key(view)) RegimeMap().erase(key);
}

// Pointers from GetRegime are invalid afterwards. The next request makes a new object in regime 2
// without subscribers.
void ReleaseRegimes() { RegimeMap().clear(); }

}
