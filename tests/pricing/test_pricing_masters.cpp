// The report master's block, against bytes laid out by hand.
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoPayloads.h"
#include "pricing/ReportMaster.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_masters_test {

// Builds master report blocks byte by byte and checks that TMasterReport reads, measures and
// writes the same layout. Master nests one block in another, RunMaster drives a pass over it
// through a cursor, and Container wraps it as a named sub-block for the node-level test. The later
// tests rely on shared state: the registry of masters by node, the installed sub-blocks and the
// translate function, so each one deletes its masters or puts the function back before it ends.
struct TBytes {
    QByteArray B;
    TBytes &I32(int32_t v) { B.append(reinterpret_cast<const char *>(&v), 4); return *this; }
    TBytes &F64(double v) { B.append(reinterpret_cast<const char *>(&v), 8); return *this; }
    TBytes &Raw(const QByteArray &v) { B.append(v); return *this; }
    // A block: int32 name length + 3, LF, name, LF, NUL, the size with the header, version, options.
    static QByteArray Block(const char *name, int32_t version, const QByteArray &body)
    {
        const QByteArray n(name);
        TBytes h;
        h.I32(int32_t(n.size() + 3)).Raw("\n" + n + "\n" + QByteArray(1, '\0'));
        // The 19 is the header apart from the name: 4 bytes of length, LF, LF and NUL, then 4 each
        // for size, version and options. The inner block of Master gives 13 + 19 + 34 = 66, and
        // the outer one 33 + 19 + 66 = 118.
        h.I32(int32_t(n.size() + 19 + body.size())).I32(version).I32(0);
        return h.B + body;
    }
};

// Counts 2.5 and 1; one name "Шкант" (cp1251 D8 EA E0 ED F2): length 6, the bytes, NUL.
QByteArray Master(int32_t outerVersion = 0, int32_t innerVersion = 0)
{
    TBytes inner;
    // The name's length counts its NUL, so five letters are stored as 6.
    inner.I32(2).F64(2.5).F64(1).I32(1).I32(6).Raw(QByteArray::fromHex("d8eae0edf200"));
    return TBytes::Block("TMasterReport::TBlockMemoryReport", outerVersion,
                         TBytes::Block("TMasterReport", innerVersion, inner.B));
}

// The bytes the pass moved over.
std::size_t RunMaster(TMasterReport &m, QByteArray &bytes, int mode)
{
    // The same writable cursor serves both directions; the mode alone decides whether the bytes
    // are read or overwritten.
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    m.Memory(&cursor, mode, 0);
    return cursor.Offset();
}

// The nodes' container block holding one sub-block of that name (cp1251 bytes) around `payload`.
QByteArray Container(const QByteArray &name, const QByteArray &payload)
{
    TBytes body;
    // After the number of sub-blocks come the payload's size and the name's length with its NUL,
    // both ahead of the name itself.
    body.I32(1).I32(int32_t(payload.size())).I32(int32_t(name.size() + 1)).Raw(name + QByteArray(1, '\0')).Raw(payload);
    return TBytes::Block("TBlocksInfoMemory", 0, body.B);
}

QString EnglishMasterName(const QString &text)
{
    return text == QStringLiteral("Мастер-Отчет") ? QStringLiteral("Report master") : text;
}

}
using namespace pricing_masters_test;

TEST(PricingMasters, BlockMatchesTheHandMadeBytes)
{
    QByteArray bytes = Master();
    // Outer header, inner header, number of counts, two doubles, number of names, then one name
    // with its length: 118 bytes.
    EXPECT_EQ(bytes.size(), 52 + 32 + 4 + 16 + 4 + 10);
    TMasterReport read(nullptr, nullptr);
    EXPECT_EQ(RunMaster(read, bytes, InfoFurniture::MEMORY_READ), std::size_t(bytes.size()));
    EXPECT_EQ(read.Counts, (std::vector<double>{2.5, 1}));
    ASSERT_EQ(read.Names.size(), 1u);
    EXPECT_EQ(read.Names[0], QStringLiteral("Шкант"));

    // The counting pass takes no cursor and must return the size that a write then fills exactly.
    EXPECT_EQ(read.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0), uint32_t(bytes.size()));
    QByteArray written(bytes.size(), '\0');
    EXPECT_EQ(RunMaster(read, written, InfoFurniture::MEMORY_WRITE), std::size_t(bytes.size()));
    EXPECT_EQ(written, bytes);
}

TEST(PricingMasters, NewerVersionsCutsAndHugeCountsAreRefused)
{
    std::vector<QByteArray> bad{Master(1, 0), Master(0, 1)};
    const QByteArray good = Master();
    // Each proper prefix, from empty to one byte short, must fail, so no field may be read past
    // the end or quietly left at its default.
    for (int n = 0; n < good.size(); ++n) bad.push_back(good.left(n));
    QByteArray hugeCounts = good;
    const int at = 52 + 32;
    // The count becomes 0x7f7f7f7f, over two billion, while only 34 bytes of body exist; it has to
    // be refused with NkError, not by a failed allocation.
    std::memset(hugeCounts.data() + at, 0x7f, 4);
    bad.push_back(hugeCounts);
    QByteArray hugeNames = good;
    // The number of names follows the 4-byte count and two doubles, at offset 84 + 20 = 104.
    std::memset(hugeNames.data() + at + 4 + 16, 0x7f, 4);
    bad.push_back(hugeNames);
    for (QByteArray &bytes : bad) {
        TMasterReport m(nullptr, nullptr);
        EXPECT_THROW(RunMaster(m, bytes, InfoFurniture::MEMORY_READ), NkError) << bytes.size();
    }
}

TEST(PricingMasters, RegistryFindsTheFirstMasterOfANode)
{
    // No node lives at this address, so the lookup may use the pointer only as a key and must not
    // follow it.
    auto *node = reinterpret_cast<TInfoFurnitureNode *>(uintptr_t(0x1000));
    EXPECT_EQ(FindMasterReport(node), nullptr);
    auto first = std::make_unique<TMasterReport>(nullptr, node);
    auto second = std::make_unique<TMasterReport>(nullptr, node);
    EXPECT_EQ(FindMasterReport(node), first.get());
    // Destroying a master has to take it out of the registry; the next one of the same node then
    // becomes the first.
    first.reset();
    EXPECT_EQ(FindMasterReport(node), second.get());
    second.reset();
    EXPECT_EQ(FindMasterReport(node), nullptr);
}

// Older files named the sub-block in the interface language: both names are read, the fixed
// one is written.
TEST(PricingMasters, TranslatedBlockNamesAreReadAndTheFixedNameWritten)
{
    // The function is set before the install, because the second sub-block exists only when the
    // translated name differs from the fixed one.
    SetTranslateFunction(&EnglishMasterName);
    InstallMasterReports();
    ASSERT_NE(TranslatedMasterReportBlock(), nullptr);
    const QByteArray fixedName = QByteArray::fromHex("cce0f1f2e5f02dcef2f7e5f2");  // "Мастер-Отчет"
    auto *node = reinterpret_cast<TInfoFurnitureNode *>(uintptr_t(0x2000));
    // The two blocks as the nodes hold them, each told its node.
    const std::vector<InfoFurniture::TBlockInfoMemory *> blocks{&MasterReportBlock(), TranslatedMasterReportBlock()};
    for (TInfoNodeSubBlock *b : {&MasterReportBlock(), TranslatedMasterReportBlock()}) {
        b->Node = node;
        b->Tree = nullptr;
    }
    for (const QByteArray &name : {fixedName, QByteArray("Report master")}) {
        QByteArray bytes = Container(name, Master());
        InfoFurniture::TKeptSubBlocks kept;
        auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        InfoFurniture::MemorySubBlockContainer(&cursor, InfoFurniture::MEMORY_READ, 0, blocks, &kept);
        // An empty list means that one of the two blocks claimed the name and did not leave it as
        // unknown.
        EXPECT_TRUE(kept.empty()) << name.constData();
        TMasterReport *read = FindMasterReport(node);
        ASSERT_NE(read, nullptr) << name.constData();
        EXPECT_EQ(read->Counts, (std::vector<double>{2.5, 1}));

        // The expected bytes use the fixed name in both rounds. In the second round the input is
        // 180 bytes and the output 179, since "Report master" is one letter longer.
        const QByteArray expected = Container(fixedName, Master());
        QByteArray written(expected.size(), '\0');
        auto out = InfoFurniture::TMemoryCursor::ForWrite(written);
        InfoFurniture::MemorySubBlockContainer(&out, InfoFurniture::MEMORY_WRITE, 0, blocks, &kept);
        EXPECT_EQ(written, expected);
        while (TMasterReport *m = FindMasterReport(node)) delete m;
    }
    // A name of another owner stays a kept block, not a master.
    QByteArray other = Container("Report masters", Master());
    InfoFurniture::TKeptSubBlocks kept;
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(other);
    InfoFurniture::MemorySubBlockContainer(&cursor, InfoFurniture::MEMORY_READ, 0, blocks, &kept);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(FindMasterReport(node), nullptr);
    // Installing again without a translation must drop the second block, which also leaves the
    // global state clear for other tests.
    SetTranslateFunction(nullptr);
    InstallMasterReports();
    EXPECT_EQ(TranslatedMasterReportBlock(), nullptr);
}
