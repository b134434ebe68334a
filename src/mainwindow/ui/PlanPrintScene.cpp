/*
 * Builds a temporary application, camera, furniture tree, wall list and dimension base on the
 * stack, fills them from the document through one memory image and saves a picture of the result.
 * Control runs in one line: set up the view, connect the handlers and links, copy, replace objects
 * by outlines, render, save. The order of the local variables matters, because they and the scope
 * guards are undone in reverse order on return.
 */
#include "mainwindow/ui/PlanPrintScene.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/ui/EngineViews.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/GLRenderDevice.h"
#include "cupboard/CupboardServices.h"
#include "framework/Serialization/MemoryImage.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/DocumentInfoTree.h"
#include "project/ProjectFile.h"
#include "regimes/NodeContour.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"
#include "walls/WallList.h"
#include "walls/WallScene.h"
#include "walls/ui/WallPlanPainter.h"

#include <QPainter>
#include <QScopeGuard>
#include <array>

namespace PlanPrintScene {

// Identities of the print application's paint handlers.
const char WallsTag = 0, SizesTag = 0;

constexpr uint32_t CopyOptions = CFurnitureTree::WithContent | CFurnitureTree::FreshKeys | CFurnitureTree::NoMaterials;

// The object replaced by its outline seen from above, its information going over to the outline.
void ReplaceByOutline(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node)
{
    // Information trees stay suspended for the whole swap. The guard resumes them on both exits,
    // also when no outline was made, and only then zeroes InfoTreeChanged.
    InfoFurniture::SuspendInfoTrees();
    const auto resume = qScopeGuard([] {
        InfoFurniture::ResumeInfoTrees();
        InfoFurniture::InfoTreeChanged = 0;
    });
    CFurnitureNode *outline = InfoInstrument::TINodeSimplify(&app, &tree, node).Simplify({0, 1, 0});
    // Without an outline the node stays in the tree with its own shape and information.
    if (!outline) return;
    // The information must be bound to the outline before DeleteNode, since it is looked up
    // through the old node.
    if (TInfoFurnitureNode *info = GetInfoNode(node)) {
        info->ClearData(true);
        info->BindEngineNode(outline);
    }
    tree.DeleteNode(node);
}

}

// sources.Tree must not be null, as it is used without a check.
TScreenshotResult RenderPlanPrint(const TPlanPrintSources &sources, const QString &fileName, int width, int height)
{
    using namespace PlanPrintScene;
    TScreenshotResult result;
    // A view size of zero becomes one pixel: 0 × 600 gives 1 × 600. The picture's own size comes
    // separately from width and height.
    const int w = std::max(sources.ViewWidth, 1), h = std::max(sources.ViewHeight, 1);
    // The active camera is shared by the program, and the local camera takes its place further
    // down. This guard is made first and so runs last, after the local camera is gone.
    CCamera *active = CCamera::ActiveCamera();
    const auto activeBack = qScopeGuard([active] {
        if (active) active->Activate();
    });

    // The print application: one view of the active view's size, seen straight from above.
    GLRenderDevice device;
    CMyD3DApp app;
    app.Materials = sources.Materials;
    app.SetDevice(&device);
    const RECT rect{0, 0, w, h};
    if (app.Create(&rect, 1) != S_OK) {
        result.Error = TranslateText(QStringLiteral("Не удалось прочитать изображение вида"));
        return result;
    }
    const auto forget = qScopeGuard([&app] { Regime::ForgetRegime(&app); });
    CCamera camera(&app);
    app.SetViewCamera(0, &camera);
    // Eye and target differ only in Y (4.5 against 0), so the view looks straight down. The up
    // vector is therefore Z; Y would be parallel to the line of sight.
    camera.SetViewAndProjection(1, {0, 4.5f, 0.2f}, {0, 0, 0.2f}, {0, 0, 1}, 0.1f, 1000.0f);
    camera.Resize(unsigned(w), unsigned(h));
    app.SetViewRenderMode(0, 1);
    app.SetBackColor(sources.BackColor);

    CFurnitureTree tree(&app);
    app.SetFurnitureTree(&tree);
    // Made as the document's tree: its cabinets dissolve and its fittings bind as it reads.
    std::vector<Events::TLink> links;
    if (TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&tree)) {
        links = JoinDocumentInfoTree(*info);
        // Its long work shows in the document's progress window.
        info->Parts.Progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(sources.Tree));
    }
    // Its cabinets ask what the document's ask.
    links.push_back(ProvideCupboardServices(tree, CupboardServices(sources.Tree)));

    WallServices wallServices;
    wallServices.ProjectPlanPoint = [&app](FPOINT p) {
        float x = 0, y = 0;
        app.ProjectPlanPointF(p.x, p.y, x, y);
        return QPointF(x, y);
    };
    wallServices.MetresPerPixel = [&app] {
        // A scale of 0.25 gives 0.001 / 0.25 = 0.004. Zero or a negative scale falls back to 0.01,
        // which avoids the division.
        const float s = app.GetScreenScale(nullptr);
        return s > 0 ? 0.001f / s : 0.01f;
    };
    wallServices.IsTopView = [] { return true; };
    wallServices.Materials = sources.Materials;
    CWallList walls(&wallServices, 0.24f, 2.8f, false, 0);
    const auto wallLinks = ConnectWallScene(walls, &tree);
    app.AddDCPaintHandler(&walls, &WallsTag, [&app, &walls](QPainter &p) {
        TPlanView view;
        view.size = QSize(app.Views[0].Rect.Width(), app.Views[0].Rect.Height());
        DrawPlan(walls, p, view);
    }, 0);
    Dimensions::TEngineViews views(&app);
    Dimensions::TSizeBaze sizes(&views);
    app.AddCanvasPaintHandler(&sizes, &SizesTag, [&sizes](QPainter &p) {
        sizes.BeforeScene();
        sizes.Paint(p);
    }, 1);
    // The handlers hold references to walls and sizes, while app outlives both, so they are taken
    // off before those are destroyed. They are matched by the address of the tag; both tags have
    // the value 0.
    const auto handlersOff = qScopeGuard([&app] {
        app.BeforeDCHandlers.remove_if([](const _FLATDRAWING &d) { return d.Function == &WallsTag; });
        app.RemoveCanvasPaintHandlers(&SizesTag);
    });

    // The document copied through one memory image: objects, information tree, walls, sizes.
    InfoFurniture::TMemoryImage image;
    // Part i lies between ends[i - 1] and ends[i], and ends[0] stays 0. With 100 bytes of objects,
    // 40 of information, no walls and 60 of sizes, ends is 0, 100, 140, 140, 200: part 3 is empty
    // and part 4 starts at 140.
    std::array<std::size_t, 5> ends{};
    {
        InfoFurniture::TMemoryCursor &out = image.Start();
        sources.Tree->WriteObjects(out, CopyOptions);
        ends[1] = out.Offset();
        InfoFurniture::InfoTreeWrite(sources.Tree, out, 0);
        ends[2] = out.Offset();
        if (sources.Walls) sources.Walls->Write(out);
        ends[3] = out.Offset();
        if (sources.Sizes) sources.Sizes->Write(out, 0);
        ends[4] = out.Offset();
    }
    const char *data = image.Data();
    const auto part = [&](int i) { return InfoFurniture::TMemoryCursor::ForRead(data + ends[i - 1], ends[i] - ends[i - 1]); };
    {
        InfoFurniture::TMemoryCursor objects = part(1);
        // The suspension ends with this block, so the information trees are running again when
        // InfoTreeRead fills the copy's tree.
        InfoFurniture::SuspendInfoTrees();
        const auto resume = qScopeGuard([] { InfoFurniture::ResumeInfoTrees(); });
        tree.ReadObjects(objects, 0, uint16_t(Project::PROJECT_FORMAT_VERSION));
    }
    InfoFurniture::TMemoryCursor info = part(2);
    InfoFurniture::InfoTreeRead(&tree, info, 0);
    if (sources.Walls) {
        InfoFurniture::TMemoryCursor c = part(3);
        walls.Read(c);
    }
    if (sources.Sizes) {
        InfoFurniture::TMemoryCursor c = part(4);
        sizes.Read(c);
        sizes.SetBindTree(&tree);
        sizes.SetTree(&tree);
    }
    tree.ApplyAllMatrices();

    // The 2D planner: each object by its outline; a name of one line feed keeps it off the plan,
    // one beginning with a carriage return (walls, floors) keeps its shape.
    Regime::SetRegime(&app, Regime::Regime2DPlanner);
    for (CFurnitureNode *node = tree.GetFirst(); node;) {
        // The next node is fetched first, because ReplaceByOutline may delete this one.
        CFurnitureNode *next = node->GetNext();
        const QString name = node->HasAbout() ? node->GetAbout()->m_Product.name : QString();
        // An object without a name, or without an about record, has an empty string here and is
        // replaced by its outline. A longer name that begins with a line feed matches neither
        // branch, so that object stays as it is.
        if (!name.startsWith(QChar(13)) && !name.startsWith(QChar(10))) {
            ReplaceByOutline(app, tree, node);
        } else if (name == QStringLiteral("\n")) {
            if (CFurnitureBrush *brush = node->GetData(); brush && brush->m_pMesh) app.HideMesh(brush->m_pMesh);
        }
        node = next;
    }
    Regime::SwitchRegime(InfoFurniture::FindInfoTree(&tree));
    // The local camera becomes the active one for the rendering and the saving; activeBack undoes
    // this after the result is ready.
    camera.Activate();
    app.Render();
    return SaveScreenshot(app, device, 0, fileName, width, height, 2000000);
}
