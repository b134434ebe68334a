/*
 * Connects one information tree to the sources it asks and to the furniture classes that listen to
 * it. The sources are set in the tree's Parts first, then three classes join, and their event
 * links are gathered into one list for the caller.
 */
#include "mainwindow/DocumentInfoTree.h"

#include "catalogue/InfoTreeCatalogue.h"
#include "cupboard/Shapes/Masters.h"
#include "cupboard/TCupboard.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "regimes/NodeRegime.h"
#include "regimes/SlotEngine.h"

#include <iterator>

std::vector<Events::TLink> JoinDocumentInfoTree(TInfoFurnitureTree &tree)
{
    InfoAnalysis::ConnectPanelAnalysis(tree);
    // Parts receives addresses of objects that live elsewhere, so these must outlive their use by
    // the tree.
    tree.Parts.Catalogue = &Catalogue::InfoTreeCatalogue();
    tree.Parts.Masters = &Masters::InfoTreeMasters();
    tree.Parts.Regimes = &Regime::InfoTreeRegimes();
    tree.Parts.RenderMeshes = &Regime::InfoTreeRenderMeshes();
    tree.Parts.MaterialRows = &Catalogue::InfoTreeMaterialRows();
    tree.Parts.MeshGroups = &Regime::InfoTreeMeshGroups();
    std::vector<Events::TLink> links;
    const auto keep = [&links](std::vector<Events::TLink> joined) {
        links.insert(links.end(), std::make_move_iterator(joined.begin()), std::make_move_iterator(joined.end()));
    };
    keep(TMasterFurniture::JoinInfoTree(tree));
    keep(TAPatternFurniture::JoinInfoTree(tree));
    keep(TCupboard::JoinInfoTree(tree));
    return links;
}
