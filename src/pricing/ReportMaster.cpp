/*
 * Keeps the accompanying items chosen for information nodes and carries them through the nodes'
 * binary blocks. Reading a node's sub-block makes a master, whose constructor enters it in a
 * shared registry; writing looks the node's first master up there and lets it write itself through
 * the same Memory method. The node's destruction deletes the master, and its destructor takes it
 * out of the registry. InstallMasterReports also keeps a read-only block for the translated name,
 * so it has to be called again when the interface language changes.
 */
#include "pricing/ReportMaster.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <memory>

namespace Pricing {

namespace {

std::vector<TMasterReport *> &Registry()
{
    static std::vector<TMasterReport *> masters;
    return masters;
}

// The node's sub-block. The fixed name is written whatever the interface language; older files
// named it in the interface language, and a second block of that name only reads.
class TBlockMemoryReport : public TInfoNodeSubBlock {
public:
    explicit TBlockMemoryReport(const QString &name, bool readOnly = false) : TInfoNodeSubBlock(name), FReadOnly(readOnly) {}
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        if (mode == InfoFurniture::MEMORY_READ) {
            // A new master also when the node has one. One the read refuses goes again, and the
            // node is read on without it, as every refused sub-block is.
            auto master = std::make_unique<TMasterReport>(Tree, Node);
            try {
                const uint32_t n = master->Memory(cursor, mode, options);
                // From here no smart pointer owns the master: the registry holds a bare pointer,
                // and the notice of the node's destruction deletes it.
                master.release();
                return n;
            } catch (const NkError &error) {
                // The destructor takes the half-read master out of the registry, so a later write
                // cannot find it.
                master.reset();
                NameRefusal(TranslateText(QStringLiteral("Мастер отчета не прочитан: ")) + error.Message());
                return 0;
            }
        }
        // The read-only block looks up no master and returns 0; otherwise one master would be
        // written under both names.
        TMasterReport *master = FReadOnly ? nullptr : FindMasterReport(Node);
        return master ? master->Memory(cursor, mode, options) : 0;
    }

private:
    bool FReadOnly;
};

const QString MasterBlockName = QStringLiteral("Мастер-Отчет");

std::unique_ptr<TBlockMemoryReport> &TranslatedBlock()
{
    static std::unique_ptr<TBlockMemoryReport> block;
    return block;
}

void InstallOnce()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    TInfoFurnitureNode::RegisterSubBlock(&MasterReportBlock());
}

}

TInfoNodeSubBlock &MasterReportBlock()
{
    static TBlockMemoryReport block(MasterBlockName);
    return block;
}

TInfoNodeSubBlock *TranslatedMasterReportBlock() { return TranslatedBlock().get(); }

void InstallMasterReports()
{
    InstallOnce();
    const QString translated = TranslateText(MasterBlockName);
    std::unique_ptr<TBlockMemoryReport> &block = TranslatedBlock();
    if (block && block->Name == translated) return;
    // Unregistered before it is destroyed, because registration handed out its bare address.
    if (block) TInfoFurnitureNode::UnregisterSubBlock(block.get());
    block.reset();
    // The fixed block already reads this name, so a second one would only double it.
    if (translated == MasterBlockName) return;
    block = std::make_unique<TBlockMemoryReport>(translated, true);
    TInfoFurnitureNode::RegisterSubBlock(block.get());
}

// With a tree given, the master must come from new, since the notice handler deletes it.
TMasterReport::TMasterReport(TInfoFurnitureTree *tree, TInfoFurnitureNode *node) : Tree(tree), Node(node)
{
    InstallOnce();
    Registry().push_back(this);
    // The master goes with its node, told by the node's tree.
    if (tree)
        FNodeGoing = tree->Notices.NodeDestroying.Subscribe([this](TInfoFurnitureNode *going) {
            if (going == Node) delete this;
        });
}

TMasterReport::~TMasterReport() { std::erase(Registry(), this); }

TMasterReport *FindMasterReport(const TInfoFurnitureNode *node)
{
    for (TMasterReport *m : Registry())
        if (m->Node == node) return m;
    return nullptr;
}

uint32_t TMasterReport::Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)
{
    using namespace InfoFurniture;
    return MemoryBlock(cursor, mode, options, "TMasterReport::TBlockMemoryReport", 0, [&](TInfoMemory &outer) {
        outer.Add(MemoryBlock(outer.Cursor(), outer.Mode(), options, "TMasterReport", 0, [&](TInfoMemory &m) {
            int32_t n = static_cast<int32_t>(Counts.size());
            m.Field(n);
            if (m.Reading()) {
                // Checked before the allocation, so a damaged count cannot ask for huge memory:
                // with 80 bytes left, at most 10 counts pass. Dividing the remainder keeps the
                // test free of overflow.
                if (n < 0 || static_cast<std::size_t>(n) > m.Cursor()->Remaining() / sizeof(double))
                    throw NkDamagedData(TranslateText(QStringLiteral("Поврежден мастер отчета")));
                Counts.assign(static_cast<std::size_t>(n), 0.0);
            }
            for (double &c : Counts) m.Field(c);
            int32_t count = static_cast<int32_t>(Names.size());
            m.Field(count);
            // When writing, count and Names already agree; only a read has to size the list before
            // the loop fills it.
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
