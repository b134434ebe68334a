#pragma once
// Report masters (`TMasterReport`): the accompanying items chosen for one information node
// (names and counts), carried in the node's block as the named sub-block "Мастер-Отчет". A
// master lives until its node goes; the registry keeps them in creation order.
#include "framework/Events/TDPEvent.h"

#include <QString>
#include <vector>

class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TInfoNodeSubBlock;
namespace InfoFurniture { class TMemoryCursor; }

namespace Pricing {

class TMasterReport {
public:
    TMasterReport(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    ~TMasterReport();
    TMasterReport(const TMasterReport &) = delete;
    TMasterReport &operator=(const TMasterReport &) = delete;

    TInfoFurnitureTree *Tree;
    TInfoFurnitureNode *Node;
    std::vector<QString> Names;
    std::vector<double> Counts;

    // Block "TMasterReport::TBlockMemoryReport" v0 (options) around block "TMasterReport" v0
    // (options, the counts, the names); a count past the block raises NkDamagedData.
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

private:
    Events::TLink FNodeGoing;
};

// The first master of the node; none when it has none.
TMasterReport *FindMasterReport(const TInfoFurnitureNode *node);
// Registers the sub-block "Мастер-Отчет" with the information nodes (once; a master goes with
// its node, told by the node's tree); and, for the interface language of the moment, a
// block that reads the name translated (older files wrote that) and writes nothing.
void InstallMasterReports();
// The sub-block "Мастер-Отчет" the nodes read and write masters through.
TInfoNodeSubBlock &MasterReportBlock();
// The reader of the translated name; none when the name is not translated.
TInfoNodeSubBlock *TranslatedMasterReportBlock();

}
