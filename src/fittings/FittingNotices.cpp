// The fittings' notices of each scene.
#include "fittings/FittingNotices.h"

#include "framework/Events/Provisions.h"
#include "infotree/InfoTree.h"

namespace Fittings {

namespace {
using TNoticesProvisions = Events::TProvisions<CFurnitureTree, TFittingNotices>;
// The static inside the function is built on first use, so a scene can provide notices during
// start-up too, and both the providing and the finding functions reach the one shared table.
TNoticesProvisions &NoticesProvisions()
{
    static TNoticesProvisions provisions;
    return provisions;
}
}

Events::TLink ProvideFittingNotices(const CFurnitureTree &scene, TFittingNotices &notices)
{
    return NoticesProvisions().Provide(scene, notices);
}

TFittingNotices *FittingNotices(const CFurnitureTree *scene) { return NoticesProvisions().Find(scene); }

// A null tree becomes a null scene pointer.
TFittingNotices *FittingNotices(const TInfoFurnitureTree *tree) { return FittingNotices(tree ? tree->SceneTree() : nullptr); }

}
