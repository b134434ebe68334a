#pragma once
// The plan picture of "Активное окно" is taken from a scene of its own: a second application
// over its own GL device with one top view, a copy of the document (objects, information tree,
// walls, dimensions) read back from one memory image, switched to the 2D planner with every
// object replaced by its outline seen from above. The document's own scene is never changed.
#include "engine/MaterialCatalogue.h"
#include "engine/ui/Screenshots.h"

#include <QString>
#include <cstdint>

class CFurnitureTree;
class CWallList;
namespace Dimensions { class TSizeBaze; }

struct TPlanPrintSources {
    CFurnitureTree *Tree = nullptr;
    CWallList *Walls = nullptr;             // none: the plan has no walls
    Dimensions::TSizeBaze *Sizes = nullptr; // none: no dimensions
    uint32_t BackColor = 0xFFFFFF;
    int ViewWidth = 0, ViewHeight = 0;      // of the active view, pixels
    TMaterialCatalogue Materials;           // the document's, for the copy's meshes and openings
};

// Renders the plan into `fileName` at width × height (framed, as the print shows it).
TScreenshotResult RenderPlanPrint(const TPlanPrintSources &sources, const QString &fileName, int width, int height);
