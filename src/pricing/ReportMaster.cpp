#include "pricing/ReportMaster.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"

#include <algorithm>
#include <memory>

namespace Pricing {

namespace {

std::vector<TMasterReport *> &Registry()
{
    static std::vector<TMasterReport *> masters;
    return masters;
}

void DropMasters(TInfoFurnitureNode *node)
{
    while (TMasterReport *m = FindMasterReport(node)) delete m;
}

// The node's sub-block; the fixed name is written whatever the interface language.
class TBlockMemoryReport : public TInfoNodeSubBlock {
public:
    TBlockMemoryReport() : TInfoNodeSubBlock(QStringLiteral("Мастер-Отчет")) {}
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        if (mode == InfoFurniture::MEMORY_READ) {
            // A new master also when the node has one; it stays registered if the read fails.
            auto *master = new TMasterReport(Tree, Node);
            return master->Memory(cursor, mode, options);
        }
        TMasterReport *master = FindMasterReport(Node);
        return master ? master->Memory(cursor, mode, options) : 0;
    }
};

TBlockMemoryReport &ReportBlock()
{
    static TBlockMemoryReport block;
    return block;
}

}

TMasterReport::TMasterReport(TInfoFurnitureTree *tree, TInfoFurnitureNode *node) : Tree(tree), Node(node)
{
    InstallMasterReports();
    Registry().push_back(this);
}

TMasterReport::~TMasterReport() { std::erase(Registry(), this); }

TMasterReport *FindMasterReport(const TInfoFurnitureNode *node)
{
    for (TMasterReport *m : Registry())
        if (m->Node == node) return m;
    return nullptr;
}

void InstallMasterReports()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    TInfoFurnitureNode::RegisterSubBlock(&ReportBlock());
    TInfoFurnitureNode::AddDestroyHandler(&DropMasters);
}

uint32_t TMasterReport::Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
{
    using namespace InfoFurniture;
    return MemoryBlock(cursor, mode, options, "TMasterReport::TBlockMemoryReport", 0, [&](TInfoMemory &outer) {
        outer.Add(MemoryBlock(outer.Cursor(), outer.Mode(), options, "TMasterReport", 0, [&](TInfoMemory &m) {
            int32_t n = static_cast<int32_t>(Counts.size());
            m.Field(n);
            if (m.Reading()) {
                if (n < 0 || static_cast<std::size_t>(n) > m.Cursor()->Remaining() / sizeof(double))
                    throw NkDamagedData(TranslateText(QStringLiteral("Поврежден мастер отчета")));
                Counts.assign(static_cast<std::size_t>(n), 0.0);
            }
            for (double &c : Counts) m.Field(c);
            int32_t count = static_cast<int32_t>(Names.size());
            m.Field(count);
            if (m.Reading()) {
                // Each name takes at least its length word and terminator.
                if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 5)
                    throw NkDamagedData(TranslateText(QStringLiteral("Поврежден мастер отчета")));
                Names.assign(static_cast<std::size_t>(count), QString());
            }
            for (QString &name : Names) m.String(name);
        }));
    });
}

}
