#pragma once
// What the fittings of one scene tell those who watch them, in the fittings' own words. Whoever
// owns a scene (the document) owns its fittings' notices and provides them for that scene while
// the link returned lives; each listener keeps the link of its subscription.
#include "framework/Events/TDPEvent.h"

class CFurnitureTree;
class TInfoFurnitureTree;
class TMasterFurniture;

namespace Fittings {

struct TFittingNotices {
    // A fitting was made on the scene's information tree: raised at the end of each of its
    // constructors (its object inserted, the fitting attached), to the listeners in order until
    // one answers true. A listener that fails fails the making, which leaves nothing behind.
    Events::TPEvent<TMasterFurniture *> Created;
};

// The fittings of the scene tell these notices (not owned: they outlive the link) until the link
// is dropped; a later provision for the same scene stands in front of an earlier one.
[[nodiscard]] Events::TLink ProvideFittingNotices(const CFurnitureTree &scene, TFittingNotices &notices);
// The notices of the scene's fittings, or of the information tree's scene: those of the latest
// provision for it; none when none are provided (nobody is told).
TFittingNotices *FittingNotices(const CFurnitureTree *scene);
TFittingNotices *FittingNotices(const TInfoFurnitureTree *tree);

}
