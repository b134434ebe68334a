#include "regimes/SceneReduction.h"

#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "regimes/MeshReducer.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

namespace Regime {

namespace {
// The progress window of the document whose scene the application draws.
InfoFurniture::IInfoProgress *ReductionProgressOf(const CMyD3DApp &app)
{
    return InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(app.Tree));
}
}

std::unique_ptr<CD3DMesh> ReduceSceneMesh(CMyD3DApp &app, _COMPLEXMESH &mesh, uint32_t target)
{
    CD3DMesh *source = mesh.GetMesh();
    if (!source)
        return nullptr;
    // The first part of the object gives the edge flags.
    const Obj *part = mesh.Source && !mesh.Source->parts.empty() ? &mesh.Source->parts.front() : nullptr;
    progmesh::Reducer reducer(source, part);
    std::unique_ptr<CD3DMesh> reduced = reducer.Reduce(target);
    if (reduced)
        progmesh::BuildReducedEdges(mesh, reducer, app.Canvas(), *reduced);
    return reduced;
}

void InstallSceneReduction(CMyD3DApp &app)
{
    TSceneReduction &r = app.Reduction;
    r.Reduce = ReduceSceneMesh;
    // Panels and objects outside the information tree get the setting; fittings, decor and
    // groups are reduced by flatness.
    r.LeafTarget = [](CFurnitureNode &leaf, uint32_t setting) -> uint32_t {
        const TInfoFurnitureNode *info = leaf.GetInfoNode();
        return !info || info->GetType() == TInfoFurnitureNode::TypePanel ? setting : 0;
    };
    r.ProgressBegin = [&app](uint32_t total) {
        using namespace InfoFurniture;
        IInfoProgress *progress = ReductionProgressOf(app);
        if (!progress)
            return;
        progress->Caption = TranslateText(QStringLiteral("Оптимизация..."));
        progress->ObjectLabel = TranslateText(QStringLiteral("Упрощение объектов сцены"));
        progress->ElementLabel.clear();
        progress->ObjectName.clear();
        progress->ElementName.clear();
        progress->ObjectCount = total;
        progress->ObjectPos = 0;
        // The object gauge (1) and the cancel panel (0x20) of the progress window.
        progress->Begin(0x21);
    };
    r.ProgressStep = [&app] {
        using namespace InfoFurniture;
        if (IInfoProgress *progress = ReductionProgressOf(app)) {
            ++progress->ObjectPos;
            try {
                progress->Step();
            } catch (const NkError &) {
                return true; // cancelled: the meshes reduced so far stay
            }
        }
        return false;
    };
    r.ProgressEnd = [&app] {
        if (InfoFurniture::IInfoProgress *progress = ReductionProgressOf(app))
            progress->End();
    };
}

}
