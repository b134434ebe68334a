// Fuzz entries of the information tree with its node regimes, and of the whole project file
// with every owner wired as the main window wires them (objects, walls, lamps, information
// tree, regimes, cameras, visibility, options).
#include "FuzzTargets.h"
#include "FuzzCheck.h"

#include "../walls/WallFixture.h"
#include "SceneTestUtil.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "mainwindow/ProjectDocument.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "walls/WallList.h"

#include <array>
#include <cstdio>
#include <memory>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

namespace {
// The work runs once per process, in the initialiser of a static, so both entries can call this
// for every input, before they make their trees.
void InstallInfoTrees()
{
    static const bool installed = [] {
        InfoFurniture::EnableInfoTrees();
        Regime::InstallNodeRegimes();
        return true;
    }();
    (void)installed;
}

// The scene tree's information tree, with the panel analysis and the regimes.
void MakeInfoTree(CFurnitureTree &scene)
{
    // When no tree comes back, the scene is left without panel analysis and regimes. The regimes
    // are linked by address, so the object behind InfoTreeRegimes() must outlive the tree.
    if (TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&scene)) {
        InfoAnalysis::ConnectPanelAnalysis(*info);
        info->Parts.Regimes = &Regime::InfoTreeRegimes();
    }
}

// The buffer is sized by the counting pass before the write, so both calls must see the same tree
// state and the same last argument.
QByteArray InfoTreeImage(CFurnitureTree &tree)
{
    QByteArray out(InfoFurniture::InfoTreeStreamSize(&tree, 0), '\0');
    auto writer = TMemoryCursor::ForWrite(out);
    InfoFurniture::InfoTreeWrite(&tree, writer, 0);
    return out;
}

// The views of the engine, as the document wants them.
std::array<CCamera *, 4> &Views()
{
    // The first array owns the cameras and the second holds the bare pointers handed out. Both are
    // static because the one engine keeps the pointers between inputs; a filled cameras[0] marks
    // the set as made.
    static std::array<std::unique_ptr<CCamera>, 4> cameras;
    static std::array<CCamera *, 4> views{};
    if (!cameras[0]) {
        CMyD3DApp &app = EngineApp();
        app.ViewCount = 4;
        for (uint32_t i = 0; i < 4; ++i) {
            app.Views[i].Rect = RECT{0, 0, 400, 300};
            cameras[i] = std::make_unique<CCamera>(&app);
            views[i] = cameras[i].get();
            app.SetViewCamera(i, views[i]);
        }
    }
    return views;
}
}

void InfTreeRegimes(const uint8_t *data, std::size_t size)
{
    InstallInfoTrees();
    TEngineScene scene;
    MakeInfoTree(scene.Tree);
    for (CFurnitureNode *n = scene.Tree.GetFirst(); n; n = n->GetNext()) InfoFurniture::AnalyseInfoNode(&scene.Tree, n->GetKey());
    // This pointer is fetched before the read and used after it, so the read has to refill this
    // tree object, not replace it.
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&scene.Tree);
    auto cursor = TMemoryCursor::ForRead(data, size);
    Refusable([&] { InfoFurniture::InfoTreeRead(&scene.Tree, cursor, 0); });
    // Whatever regimes were read, the views' regimes can be taken and the tree saved, as a
    // project's opening and saving do.
    for (uint32_t view : {Regime::RegimeNone, Regime::Regime3DPlanner, Regime::Regime3DProduct, Regime::RegimeNone}) {
        // The list ends with RegimeNone, so the shared engine goes to the next input without a
        // regime.
        Regime::SetRegime(&EngineApp(), view);
        // The switch has its own Refusable, so a refusal here still lets the write below run.
        Refusable([&] { Regime::SwitchRegime(info); });
        Refusable([&] {
            // The guard must live until the image is written; leaving the scope ends it even when
            // the write throws.
            const Regime::TWholeProducts whole(info);
            InfoTreeImage(scene.Tree);
        });
    }
    scene.CheckProducts();
}

void WholeDocument(const uint8_t *data, std::size_t size)
{
    InstallInfoTrees();
    CMyD3DApp &app = EngineApp();
    TFakeTopView view;
    // The walls hold a pointer to the view's services, and the document's callbacks capture the
    // walls by reference. The order view, walls, document makes destruction run the other way
    // round.
    CWallList walls(&view.services, 0.24f, 2.8f, false, 0);
    {
        TProjectDocument document(app, Views());
        CFurnitureTree &tree = document.DocumentTree();
        document.ConnectInformation();
        document.SetOwner(Project::TAG_INFTREE, {[&](TMemoryCursor &c) { InfoFurniture::InfoTreeWrite(&tree, c, 0); },
                                                 [&](TMemoryCursor &c, uint32_t, int16_t) { InfoFurniture::InfoTreeRead(&tree, c, 0); }});
        document.SetOwner(Project::TAG_WALLDSC, {[&](TMemoryCursor &c) { walls.Write(c); },
                                                 [&](TMemoryCursor &c, uint32_t, int16_t) { walls.Read(c); }});
        // With a stored information tree, building is suspended while the objects load; without
        // one, nodes are forced to type 3 until AfterObjects sets 0 and analyses each node.
        document.BeforeObjects = [&](bool hadInfoTree) {
            if (hadInfoTree) InfoFurniture::SuspendInfoTrees();
            else if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&tree)) info->ForcedNodeType = 3;
        };
        document.AfterObjects = [&](bool hadInfoTree) {
            if (hadInfoTree) {
                InfoFurniture::ResumeInfoTrees();
                return;
            }
            if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&tree)) info->ForcedNodeType = 0;
            for (CFurnitureNode *node = tree.GetFirst(); node; node = node->GetNext())
                InfoFurniture::AnalyseInfoNode(&tree, node->GetKey());
        };
        // fromRawData does not copy, so the input bytes must stay valid for the whole load.
        Refusable([&] { document.LoadImage(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))); });
        // Checked after refused loads too: one that stops between the two hooks must still bring
        // the count back to 0.
        if (InfoFurniture::GetInfoTreesSuspendCount() != 0) Finding("the information trees stay suspended after a read");
        Refusable([&] { walls.UpdateWallJoinsAll(); });
        // The walls as they are saved read again.
        try {
            // These bytes come from the writer itself, so here a refusal is a finding, unlike one
            // on the fuzzed input.
            const QByteArray image = walls.Image();
            CWallList again(&view.services, 0.24f, 2.8f, false, 0);
            auto cursor = TMemoryCursor::ForRead(image);
            again.Read(cursor);
        } catch (const NkError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            Finding("walls of a document that was read do not read back");
        }
        WriteBack(tree);
        Refusable([&] { document.File.WriteImage(); });
    }
    // The engine outlives the document, so a regime set during the load is cleared before the next
    // input.
    Regime::SetRegime(&app, Regime::RegimeNone);
}

}
