// The modelling tools in the main window: "Сглаживание" hands the parts of the selected objects
// to the smoothing page; leaving the page ends the run as one undo step.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/ToolPages.h"
#include "modelling/SmoothingParts.h"
#include "modelling/ui/SmoothFrame.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace {
const QString tcSmooth = QStringLiteral("tcSmooth");

void RebuildLeaves(CFurnitureTree *tree, const std::vector<CFurnitureNode *> &leaves)
{
    CFurnitureNode *last = nullptr;
    for (CFurnitureNode *leaf : leaves)
        if (leaf != last) RebuildNodeMesh(*tree, last = leaf, true, 0);
}
}

void TSDIAppForm::WireModelling(QMenu *menu)
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree.get();
    TToolPages *pages = FToolPages;
    auto *frame = new TfSmooth(pages);
    pages->AddPage(tcSmooth, frame);
    fSmooth1 = frame;
    // The parts of the open run, kept for the rebuilds and the undo step.
    auto run = std::make_shared<TSmoothingParts>();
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
    connect(button, &QAction::triggered, this, [tree, pages, frame, run, endRun] {
        TSmoothingParts parts = CollectSmoothingParts(*tree);
        if (parts.Meshes.empty()) return;
        pages->ShowToolTab(tcSmooth);
        endRun();  // the page was current already: the old run ends here
        *run = parts;
        frame->SetParts(std::move(parts.Meshes), std::move(parts.Flags));
    });
}
