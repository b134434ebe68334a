// The modelling tools in the main window: "Сглаживание" hands the parts of the selected objects
// to the smoothing page; leaving the page ends the run as one undo step.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/ToolPages.h"
#include "modelling/SmoothingParts.h"
#include "modelling/ui/BoolFrame.h"
#include "modelling/ui/Font3DFrame.h"
#include "controls/ui/MessageBox.h"
#include "scene/NodeObjects.h"
#include "modelling/ui/SmoothFrame.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace {
const QString tcSmooth = QStringLiteral("tcSmooth");
const QString tc3DText = QStringLiteral("tc3DText");
const QString tcBoolean = QStringLiteral("tcBoolean");

// A new object of the scene as one undo step.
void InsertAsStep(CMyD3DApp *app, CFurnitureTree *tree, const shkaf &object, const QString &name)
{
    UndoRedo::BeginAdd(1, TranslateText(name));
    try {
        if (_COMPLEXMESH *mesh = InsertObject(tree, &object, 0))
            if (CFurnitureNode *leaf = FindNodeByMesh(*tree, mesh))
                tree->AddUndoNodeCreated(1, tree->GetTopLevelNode(leaf), CFurnitureTree::WholeNode);
    } catch (...) {
        UndoRedo::EndAddWithHooks({}, {});
        throw;
    }
    const auto render = [app](UndoRedo::TCAUndoRedo *) { app->Render(); };
    UndoRedo::EndAddWithHooks(render, render);
}

void RebuildLeaves(CFurnitureTree *tree, const std::vector<CFurnitureNode *> &leaves)
{
    CFurnitureNode *last = nullptr;
    for (CFurnitureNode *leaf : leaves)
        if (leaf != last) RebuildNodeMesh(*tree, last = leaf, true, 0);
}
}

void TSDIAppForm::WireModelling(QMenu *menu)
{
    WireText3D(menu);
    WireBoolean();
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    TToolPages *pages = FToolPages;
    auto *frame = new TfSmooth(pages);
    pages->AddPage(tcSmooth, frame);
    fSmooth1 = frame;
    // The parts of the open run, kept for the rebuilds and the undo step.
    auto run = std::make_shared<TSmoothingParts>();
    auto runIds = std::make_shared<std::vector<uint64_t>>();
    frame->MeshesAlive = [run, runIds] { return SmoothingPartsAlive(*run, *runIds); };
    frame->OnRecomputed = [app, tree, run] {
        RebuildLeaves(tree, run->Leaves);
        app->Render();
    };
    // The run's end: its meshes as they were at the start become one undo step.
    const auto endRun = [app, tree, frame, run] {
        std::vector<Obj> before = frame->EndSmoothing();
        if (before.empty()) return;
        UndoRedo::BeginAdd(TCURMeshParts::UndoKind, TranslateText(QStringLiteral("Сглаживание")));
        auto record = std::make_unique<TCURMeshParts>(*run, std::move(before));
        // The hooks live in the group that owns the record.
        const auto rebuild = [app, tree, changed = record.get()](UndoRedo::TCAUndoRedo *) {
            RebuildLeaves(tree, changed->Leaves());
            app->Render();
        };
        UndoRedo::AddRecord(std::move(record));
        UndoRedo::EndAddWithHooks({}, rebuild);
        *run = {};
    };
    FToolEnds.push_back([pages, endRun] {
        if (pages->IsToolTabActive(tcSmooth)) endRun();
    });
    // The object tools' modes keep the tool of a page being left; a run on a hidden page would
    // still take counts, so it ends whenever another page shows.
    connect(pages, &TToolPages::ToolTabChanged, frame, [endRun](const QString &name) {
        if (name != tcSmooth) endRun();
    });
    QAction *button = menu->addAction(TranslateText(QStringLiteral("Сглаживание")));
    button->setObjectName(QStringLiteral("BtnAproximate"));
    connect(button, &QAction::triggered, this, [tree, pages, frame, run, runIds, endRun] {
        TSmoothingParts parts = CollectSmoothingParts(*tree);
        if (parts.Meshes.empty()) return;
        pages->ShowToolTab(tcSmooth);
        endRun();  // the page was current already: the old run ends here
        *run = parts;
        runIds->clear();
        for (CFurnitureNode *leaf : parts.Leaves) runIds->push_back(leaf->ID());
        frame->SetParts(std::move(parts.Meshes), std::move(parts.Flags));
    });
}

// "3D текст": the page's "Создать" arms the next press in a 3D view, which places the text.
void TSDIAppForm::WireText3D(QMenu *menu)
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    TToolPages *pages = FToolPages;
    auto *frame = new TFont3DFrm(pages);
    pages->AddPage(tc3DText, frame);
    // In a perspective view the text goes onto the surface under the press (the floor's point
    // would lie behind a wall or a cabinet pressed on, out of sight); in the others, and where
    // the press meets nothing, onto the scene point.
    frame->ScenePoint = [app](int x, int y) {
        D3DVECTOR p{}, n{};
        // The press's own view (a view drawn since may have left its camera the active one).
        CCamera *camera = app->GetViewCamera(uint32_t(app->ActiveView));
        if (camera) camera->Activate();
        if (camera && camera->m_iProjection != 1 && app->ScreenToSurfacePoint(x, y, p, n))
            return TextClick{{p.x, p.y, p.z}, {n.x, n.y, n.z}};
        app->ScreenToScenePoint(p, x, y);
        return TextClick{{p.x, p.y, p.z}, {}};
    };
    frame->CameraAxes = [app] {
        const CCamera *camera = app->GetViewCamera(uint32_t(app->ActiveView));
        if (!camera) return std::pair{TextPoint{0, 0, 1}, TextPoint{0, 1, 0}};
        return std::pair{TextPoint{camera->m_vDir.x, camera->m_vDir.y, camera->m_vDir.z},
                         TextPoint{camera->m_vUp.x, camera->m_vUp.y, camera->m_vUp.z}};
    };
    frame->Insert = [this, app, tree](const shkaf &object) {
        InsertAsStep(app, tree, object, QStringLiteral("Создание 3D текста"));
        UpdateEditCommands();
    };
    frame->Render = [app] { app->Render(); };
    FInput.Tools.Font3DDown = [frame](TToolEvent &e) { frame->PlaceText(e.Button, e.Shift, e.X, e.Y); };
    QAction *button = menu->addAction(TranslateText(QStringLiteral("3D текст")));
    button->setObjectName(QStringLiteral("BtnFurnText3d"));
    button->setCheckable(true);
    connect(button, &QAction::triggered, this, [pages](bool down) { pages->ShowToolTab(down ? tc3DText : QString()); });
}

// The Boolean page: no command shows it; presses in the views pick A and B while it is shown.
void TSDIAppForm::WireBoolean()
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    auto *frame = new TfBoolOps(FToolPages);
    FToolPages->AddPage(tcBoolean, frame);
    frame->PickTopLevel = [app, tree](int x, int y) -> std::optional<shkaf> {
        _COMPLEXMESH *mesh = app->PickMesh(x, y);
        CFurnitureNode *leaf = mesh ? FindNodeByMesh(*tree, mesh) : nullptr;
        CFurnitureNode *top = leaf ? tree->GetTopLevelNode(leaf) : nullptr;
        if (!top) return std::nullopt;
        shkaf object;
        GetNodeObject(*tree, object, top, true);
        return object;
    };
    frame->Insert = [this, app, tree](const shkaf &object) {
        InsertAsStep(app, tree, object, QStringLiteral("Булева операция"));
        UpdateEditCommands();
    };
    frame->Render = [app] { app->Render(); };
    frame->ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, QString(), text); };
    FInput.Tools.BooleanDown = [frame](TToolEvent &e) { frame->PickObject(e.Button, e.X, e.Y); };
}
