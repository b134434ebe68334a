// The cornice tool in the views: picking, the floor plan under the cursor, the camera's
// direction, and its outlines painted after the scene.
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/SceneDrawing.h"
#include "regimes/CrownPlace.h"
#include "regimes/ui/RegimeCommands.h"
#include "scene/FurnitureTree.h"

#include <QPainter>

namespace Regime {

namespace {
// Its address, not its value, identifies this tool's paint handler.
const int OutlineHandler = 0;

// GDI colour values (0x00BBGGRR).
QColor FromGdi(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
}

// Connects the shared cornice tool to one application and tree. The callbacks keep both raw
// pointers, so both must outlive them or be replaced by another call.
void InstallCrownPlace(CMyD3DApp *app, CFurnitureTree *tree)
{
    if (!app || !tree) return;
    TCrownPlace &crown = CrownPlace();
    crown.FTree = tree;
    // A hit on any part of an object counts as its top-level node; a miss gives null.
    crown.Host.Pick = [app, tree](int x, int y) -> CFurnitureNode * {
        _COMPLEXMESH *mesh = app->PickMesh(x, y);
        CFurnitureNode *node = mesh ? FindNodeByMesh(*tree, mesh) : nullptr;
        return node ? tree->GetTopLevelNode(node) : nullptr;
    };
    crown.Host.ScreenToFloor = [app](int x, int y, float &fx, float &fz) { app->ScreenToFloor(x, y, fx, fz); };
    // The height share of the direction from target to eye: 1 looking straight down, 0 when level.
    // An eye 3 above and 4 beside its target gives 3 / 5 = 0.6. The length check avoids dividing
    // by zero.
    crown.Host.LookDown = [] {
        CCamera *camera = CCamera::ActiveCamera();
        if (!camera) return 0.0f;
        D3DVECTOR back = camera->m_vEye - camera->m_vTarget;
        const float length = Length(back);
        return length > 0 ? back.y / length : 0.0f;
    };
    crown.Host.Render = [app] { app->Render(); };
    // Removed first, so that installing again does not paint the outlines twice.
    app->RemoveCanvasPaintHandlers(&OutlineHandler);
    app->AddCanvasPaintHandler(&crown, &OutlineHandler, [app](QPainter &canvas) {
        for (const TCrownPlace::TLine &line : CrownPlace().Outlines()) {
            PaintLine3D(canvas, *app, line.A, line.B, FromGdi(line.Colour));
        }
    }, 1, app->WholeViewWhile([] { return !CrownPlace().Outlines().empty(); }));
}

}
