#pragma once
// The work mode of each 3D view: none (0), 2D planner (1), 3D planner (2, the default) and
// 3D product (3). The regime decides which controls the window offers (the feature table) and
// which level of detail the root products of the view's document keep. A view is named by its
// engine; a null view and the process-wide application both mean the main view.
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/MemoryCursor.h"

#include <cstdint>
#include <map>

class ISceneEngine;

namespace Regime {

enum : uint32_t { RegimeNone = 0, Regime2DPlanner = 1, Regime3DPlanner = 2, Regime3DProduct = 3 };

// Ids of the feature table.
enum : uint32_t {
    FeatureDrafts = 1,         // drafts button: no row holds it
    FeatureRoomSizes = 2,      // room sizes button
    FeatureRender = 5,         // render menu item and button
    FeatureWallMaterial = 6,   // wall options: wall covering
    FeatureRoomCoverings = 7,  // room frame: floor and ceiling coverings
    FeatureFloorButton = 8,    // wall creation: floor button
    FeatureOpeningMaterial = 9 // opening frame: material button
};

class TRegime {
public:
    using TEvent = Events::TPEvent<TRegime *, unsigned long>;
    TRegime();
    TRegime(const TRegime &) = delete;
    TRegime &operator=(const TRegime &) = delete;

    uint32_t GetRegime() const { return FRegime; }
    // No change, no event. Otherwise OnChanging(new), rebuild with OnApplied(new), OnChanged(old).
    void SetRegime(uint32_t value);
    // An id the table lacks is entered as off until the next rebuild.
    bool IsFeatureEnabled(uint32_t id);
    // Rebuilds the table for `value` (below zero: the current one) so that every subscriber
    // refreshes, raises OnApplied a second time and puts the current value back; the flag of
    // the second raising.
    bool Probe(int64_t value);
    // The block "TRegime" (30 bytes): count, write or read; reading applies the stored value.
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    const std::map<uint32_t, bool> &Features() const { return FFeatures; }

    TEvent FOnApplied;  // after a rebuild, with the value it was built for
    TEvent FOnChanging; // before a change, with the new value
    TEvent FOnChanged;  // after a change, with the old value

private:
    bool Rebuild();

    std::map<uint32_t, bool> FFeatures;
    uint32_t FRegime = Regime3DPlanner;
};

// The view's regime, created in regime 2 on the first request.
TRegime *GetRegime(const ISceneEngine *view);
uint32_t SetRegime(const ISceneEngine *view, uint32_t value);
bool IsFeatureEnabled(const ISceneEngine *view, uint32_t id);
bool ProbeRegime(const ISceneEngine *view);
uint32_t MemoryRegime(const ISceneEngine *view, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
// The 2D and the 3D planner (every value but 0 and 3).
bool IsPlannerRegime(uint32_t value);

// The feature row of a regime (empty outside 0..3), for the frames that show their controls.
const std::map<uint32_t, bool> &FeatureRow(uint32_t regime);

// Forgets the regime of a view that is going away (a print's own application).
void ForgetRegime(const ISceneEngine *view);
// Forgets every view's regime (the end of the program, or a test starting afresh).
void ReleaseRegimes();

}
