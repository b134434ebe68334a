// Placed fittings in the main window: their hooks, the hide bracket while the left button is
// down in a view, and the fittings of a moved object following it at every step.
#include "mainwindow/ui/SDIAppForm.h"

#include "mainwindow/ui/FittingsCatalogueCommand.h"

#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "catalogue/ui/PreviewFrame.h"
#include "fittings/ui/FittingsDBForm.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QMenu>

namespace {
// Half of the identity of the OnNodeMoved subscription; the window pointer is the other half.
// WireFittings subscribes with this pair and UnwireFittings rebuilds it byte for byte to
// unsubscribe, so both must use the same value.
constexpr uint32_t kFittingsTag = 0x46495454;  // the window's subscription to moved objects
}

void AddFittingsCatalogueCommand(QWidget *window, QMenu *catalogues,
                                 std::function<QImage(CMyD3DApp *, CFurnitureTree *, int, int)> renderPicture,
                                 std::function<const CFurnitureTree *()> scene)
{
    QAction *fittings = catalogues->addAction(TranslateText(QStringLiteral("Фурнитура")));
    fittings->setObjectName(QStringLiteral("mmaFurnitures"));
    QObject::connect(fittings, &QAction::triggered, window, [window, renderPicture = std::move(renderPicture), scene = std::move(scene)] {
        auto *form = window->findChild<Fittings::TFormDBFurniture *>();
        if (!form) {
            form = new Fittings::TFormDBFurniture(window);
            form->setModal(true);
            form->SetTables(Fittings::FittingTables(scene()));
            // An upload to the online catalogue shows in the document's progress window.
            // So does the analysis of a fitting's model shown in the preview.
            const CFurnitureTree *tree = scene();
            InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(tree ? InfoFurniture::FindInfoTree(tree) : nullptr);
            form->FrameDBFurniture1->FrameABaseTree1->Progress = progress;
            Catalogue::TD3DPreviewFrame *preview = form->FrameDBFurniture1->FrameDBRowFurniture1->D3DPreviewFrame1;
            preview->SetProgress(progress);
            preview->RenderService = renderPicture;
        }
        form->show();
    });
}

// A scope guard: the four kinds of fasteners are hidden from construction until destruction. With
// no scene or no info tree nothing is hidden, yet the destructor still calls EndHideFittings.
TFasteningFittingsHidden::TFasteningFittingsHidden(CFurnitureTree *scene)
{
    TInfoFurnitureTree *tree = scene ? InfoFurniture::FindInfoTree(scene) : nullptr;
    if (!tree) return;
    for (int32_t kind : {TMasterFurniture::KindTie, TMasterFurniture::KindCorner, TMasterFurniture::KindHanging,
                         TMasterFurniture::KindRunner})
        TMasterFurniture::BeginHideFittings(tree, kind);
}

TFasteningFittingsHidden::~TFasteningFittingsHidden() { TMasterFurniture::EndHideFittings(nullptr); }

void TSDIAppForm::WireFittings()
{
    FDocument->ConnectFittings();
    // The tree pointer is captured by value in the handlers below, so the scene must exist before
    // this call, and a handler never sees a later tree.
    CFurnitureTree *scene = FFurnitureTree;
    FInput.Host.BeginHideFittings = [scene] {
        TMasterFurniture::BeginHideFittings(InfoFurniture::FindInfoTree(scene), 0);
    };
    // The fittings of a moved object follow it: its matrices first, as the fittings measure it.
    const auto follow = [](CFurnitureTree *tree, CFurnitureNode *node) {
        CFurnitureNode *top = tree->GetTopLevelNode(node);
        if (!top) return;
        tree->ApplyMatrix(top, nullptr);
        if (TInfoFurnitureNode *info = top->GetInfoNode()) TMasterFurniture::UpdateOnNode(info, true);
    };
    FInput.Host.EndHideFittings = [scene, follow] {
        TMasterFurniture::EndHideFittings(nullptr);
        // The loop walks a copy of the selection, so updating fittings cannot disturb the
        // iteration if it changes the selected list.
        for (CFurnitureNode *node : std::vector<CFurnitureNode *>(scene->Selection())) follow(scene, node);
    };
    scene->OnNodeMoved.Connect(new Events::TPEvent<CFurnitureTree *, CFurnitureNode *>::TPrEventFunctor(
        this, kFittingsTag, [follow](CFurnitureTree *tree, CFurnitureNode *node) {
            // The hiding ends before the update, so each step of a move measures and places
            // fittings that are no longer in the hidden state.
            TMasterFurniture::EndHideFittings(nullptr);
            follow(tree, node);
            return false;
        }));
}

void TSDIAppForm::UnwireFittings()
{
    // The fittings and patterns of this document go before its scene.
    TInfoFurnitureTree *tree = FFurnitureTree ? InfoFurniture::FindInfoTree(FFurnitureTree) : nullptr;
    // Both loops walk copies, because a delete may take the item out of the list being read. With
    // no info tree everything goes. Otherwise a pattern goes if it belongs to this tree or to
    // none, while a master goes only if it belongs to this tree.
    for (TAPatternFurniture *p : std::vector(TAPatternFurniture::Patterns()))
        if (!tree || p->FTree == tree || !p->FTree) delete p;
    for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters()))
        if (!tree || m->FTree == tree) {
            m->ForgetNode();
            delete m;
        }
    if (FFurnitureTree) {
        Events::TIdentity id;
        std::memcpy(id.Code.data(), &kFittingsTag, sizeof kFittingsTag);
        id.Object = this;
        FFurnitureTree->OnNodeMoved.Disconnect(id);
    }
}
