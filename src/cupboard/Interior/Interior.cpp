/*
 * Supplies cabinets with their standard interior and connects them to a scene tree.
 * StandardInterior hands out callbacks that make the sections, fronts and partitions of a cabinet,
 * list its default settings and report its fronts with their bounding parts, so the cabinet can
 * use them without naming these classes. ConnectCupboards completes the services before it offers
 * them to the tree, then gathers the connections into one list of links.
 */
#include "cupboard/Interior/Interior.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Shapes/Masters.h"

#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/Interior/Verticals.h"
#include "cupboard/TCupboard.h"

const TCabinetInterior &StandardInterior()
{
    static const TCabinetInterior interior = [] {
        TCabinetInterior made;
        made.MakePart = [](TCupboard *c, int slot) -> TDependPanel * {
            switch (slot) {
            case TCupboard::Section: return new TSectionCupboard(c, &c->FSizes, c->FTree, nullptr);
            case TCupboard::Fronts: return new TFrontPanels(c, &c->FSizes, c->FTree);
            case TCupboard::Verticals: return new TVerticalPanels(&c->FSizes, c->FTree, c);
            // Any other slot gets null from here.
            default: return nullptr;
            }
        };
        // Sections, partitions, shelves, drawers, fronts: the order of the defaults' block.
        made.Settings = [](TCabinetDefaults &d) {
            return std::vector<TDependPanel::TSettings *>{&d.Section, &d.Border, &d.Sheet, &d.Box, &d.Front};
        };
        made.Fronts = [](TCupboard *c) {
            std::vector<TCabinetInterior::TFront> fronts;
            // A missing front set, or one of another class, gives an empty list.
            if (auto *set = dynamic_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]))
                for (TFrontPanel *f : set->FFronts) fronts.push_back({f, {f->BorderLeft, f->BorderRight, f->BorderTop, f->BorderBottom}});
            return fronts;
        };
        return made;
    }();
    return interior;
}

std::vector<Events::TLink> Cupboard::ConnectCupboards(CFurnitureTree *tree, TCupboardServices &services)
{
    InstallCatalogueCupboardServices(services);
    std::vector<Events::TLink> links = TCupboard::ConnectCupboards(tree);
    links.push_back(ProvideCupboardServices(*tree, services));
    // An unconnected link is dropped, so the caller gets only a live one from the masters.
    if (Events::TLink masters = Masters::InstallMasters(tree); masters.Connected()) links.push_back(std::move(masters));
    return links;
}
