// The 3D sample of the material editors: a scene of the resource store whose "OBJECT" nodes
// take the shown material, with the camera tools beside it.
#include "catalogue/ui/MaterialRowEditor.h"

#include "catalogue/ui/PreviewFrame.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QTabWidget>
#include <QToolButton>

namespace Catalogue {

// Pressing a tool changes its own button before this runs, so the button's state decides: down
// sets `tool`, up sets 0.
void TMaterialRowEditor::CameraToolClick(QToolButton *button, int tool)
{
    // One tool at most; pressing the one down lets it go.
    for (QToolButton *other : {BtnRotate, BtnSlide, BtnZoom, BtnZoomArea})
        if (other != button) other->setChecked(false);
    SetCameraTool(button->isChecked() ? tool : 0);
}

// Half the sum of the two corners on each axis: a box from x = -2 to x = 4 has its centre at x =
// 1. The tree is tested for a first node before its bounds are asked for.
D3DVECTOR TMaterialRowEditor::PreviewCentre() const
{
    CFurnitureTree *tree = D3DPreviewFrame1->Tree();
    if (!FMaterial || !tree || !tree->GetFirst()) return {0, 0, 0};
    D3DVECTOR hi, lo;
    GetTreeBounds(tree, hi, lo);
    return {(hi.x + lo.x) / 2, (hi.y + lo.y) / 2, (hi.z + lo.z) / 2};
}

void TMaterialRowEditor::BuildPreview()
{
    if (FPreviewTried) return;
    // Marked before the engine is asked for, so a view that fails to start is not tried again at
    // every row shown.
    FPreviewTried = true;
    TD3DPreviewFrame *view = D3DPreviewFrame1;
    if (!view->EnsureEngine()) return;
    view->Render();
    view->SetupLights(FSample.Lights);
    view->EnsureInfoTree();
    Regime::SetRegime(view->App(), FSample.Regime);
    // A scene the store lacks leaves the sample empty.
    view->LoadModel(QString::fromLatin1(FSample.Name));
    view->App()->EnableReflections(true);
    view->Render();
    // Taken after the scene is loaded, as the box comes from its nodes. Without a material row
    // shown it is zero, and the camera aims at the origin.
    const D3DVECTOR c = PreviewCentre();
    const float d = 1.0f;
    if (CCamera *camera = view->Camera()) {
        // The sample's camera is made active only to be placed; the one active before is then put
        // back.
        CCamera *kept = CCamera::ActiveCamera();
        camera->Activate();
        camera->SetViewAndProjection(1, {c.x + d / 3, c.y + d / 3, c.z - d / 3}, c, {0, 1, 0}, 0.1f, 1000);
        if (kept && kept != camera) kept->Activate();
    }
    view->ZoomToExtents();
    view->ZoomStep(1.25f);
    view->ZoomStep(1.25f);
    view->SetupLights(FSample.Lights);
    view->Render();
    // CameraToolClick reads the button's state, so the button must be down first, or tool 0 would
    // be set.
    BtnRotate->setChecked(true);
    CameraToolClick(BtnRotate, CAMERA_ROTATE);
    if (FSample.RegimeAgain) Regime::SetRegime(view->App(), FSample.Regime);
    PageControl1->setCurrentIndex(0);
}

void TMaterialRowEditor::RecolourPreview()
{
    TD3DPreviewFrame *view = D3DPreviewFrame1;
    CFurnitureTree *tree = view->Tree();
    if (!FMaterial || !tree || !view->App()) return;
    // The nodes are gathered before the first is coloured, so ColourSample and Update never run
    // while the iterator is walking the tree. Nodes without an info node are left out.
    std::vector<TInfoFurnitureNode *> objects;
    for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next())
        if (CFurnitureNode *node = it.GetNode(); node->GetAbout()->m_Product.name == QLatin1String("OBJECT"))
            if (TInfoFurnitureNode *info = node->GetInfoNode()) objects.push_back(info);
    for (TInfoFurnitureNode *info : objects) {
        ColourSample(info);
        info->Update();
    }
    // A static setting, not one of this view: it keeps the value 2 after the return.
    CMirrorManager::MirrorSelectionMode = 2;
    view->App()->UpdateMirrors();
    view->Render();
}

}
