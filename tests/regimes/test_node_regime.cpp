// The regime objects of root products: their blocks, the node sub-block, the switch and the
// swap file of the restore buffers.
#include "BlockBytes.h"
#include "InfoTreeTestUtil.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace Regime;
using namespace InfoFurniture;

namespace test_node_regime {
// Runs the object's own Memory through BlockFrom and returns the bytes. For a planner this is not
// a pure read: writing also moves its buffers to the swap file, so check the buffers before
// calling it or swap them in again.
QByteArray BlockOf(TAInfoNodeRegime &kind)
{
    return BlockFrom([&](TMemoryCursor *c, int mode) { return kind.Memory(c, mode, 0); });
}
// The check at the end makes each caller also prove that the read took the block exactly, with no
// bytes left over.
void ReadInto(TAInfoNodeRegime &kind, const QByteArray &bytes)
{
    auto cursor = TMemoryCursor::ForRead(bytes);
    kind.Memory(&cursor, MEMORY_READ, 0);
    EXPECT_TRUE(cursor.AtEnd());
}
// A named block header followed by the given fields.
QByteArray NamedBlock(const QByteArray &name, uint32_t version, const QByteArray &fields)
{
    QByteArray out;
    const auto put = [&](int32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    // The text length counts two newlines and a zero byte besides the name: "TAInfoNodeRegime" has
    // 16 characters, so 19 is stored.
    put(int32_t(name.size()) + 3);
    out += '\n' + name + '\n' + '\0';
    // The size covers the whole block from its first byte. At this point out holds the length and
    // the text, and 12 stands for the size, version and options integers. For "TAInfoNodeRegime"
    // without fields that is 4 + 19 + 12 = 35.
    put(int32_t(out.size() + 12 + fields.size()));
    put(int32_t(version));
    put(0);
    return out + fields;
}
QByteArray Int(int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }

class NodeRegimeTest : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        ASSERT_TRUE(Root.isValid());
        // Swap files are made in Temp under the program folder, so pointing it at a temporary
        // directory gives each test its own set, which SwapFiles can list.
        Paths::SetProgramFolder(Root.path());
        InstallNodeRegimes();
        // Connects the regime hooks to the tree, so that storing the information tree also stores
        // the regime sub-blocks of its nodes.
        tree->Parts.Regimes = &InfoTreeRegimes();
        ReleaseRegimes();
    }
    void TearDown() override
    {
        // Regimes go first, while the tree and nodes of the base fixture still exist. Root is a
        // member, so its directory outlasts both steps.
        ReleaseRegimes();
        InfoTreeFixture::TearDown();
    }
    QStringList SwapFiles() const { return QDir(Root.path() + "/Temp").entryList({"*.tmp"}, QDir::Files); }
    QTemporaryDir Root;
};

// These kinds are built on a null node, so storing, counting, Simplify and Restore must all work
// without one. Each derived block wraps the complete base block as its only field.
TEST(NodeRegimeKinds, InertKindsBlocksByteExact)
{
    TAInfoNodeRegime base(nullptr);
    TInfoNodeRegimeNone none(nullptr);
    TInfoNodeRegime3DProduct product(nullptr);
    const QByteArray baseBlock = BlockOf(base);
    EXPECT_EQ(baseBlock, NamedBlock("TAInfoNodeRegime", 0, {}));
    EXPECT_EQ(baseBlock.size(), 35);
    EXPECT_EQ(BlockOf(none), NamedBlock("TInfoNodeRegimeNone", 0, baseBlock));
    // The 19-character name gives 4 + 22 + 12 = 38 bytes of header, and the nested base block adds
    // 35.
    EXPECT_EQ(BlockOf(none).size(), 73);
    EXPECT_EQ(BlockOf(product), NamedBlock("TInfoNodeRegime3DProduct", 0, baseBlock));
    EXPECT_EQ(BlockOf(product).size(), 78);
    EXPECT_EQ(none.GetWorkCount(), 0u);
    none.Simplify();
    product.Restore();
    EXPECT_EQ(BlockOf(none).size(), 73);
}

TEST_F(NodeRegimeTest, PlannerBlockKeepsRecordsAndBuffers)
{
    TInfoNodeRegime3DPlaner planner(Info(Leaf("box")));
    // Two records, the second one for a fitting. Both node pointers are null here; the read below
    // has to supply them.
    planner.FNodesData = {{1, 5, 5, 0, 1, nullptr}, {0, 9, 9, 1, 1, nullptr}};
    planner.FDataRestore = "restore";
    planner.FSizeRestore = 7;
    planner.FDataFittings = "fit";
    planner.FSizeFittings = 3;
    const QByteArray bytes = BlockOf(planner);
    // Written, the buffers went to the swap file.
    EXPECT_TRUE(planner.SwappedOut());
    EXPECT_TRUE(planner.FDataRestore.isEmpty());
    // The buffers in memory are empty by now, so equal bytes mean that the second write took their
    // contents from the swap file.
    EXPECT_EQ(BlockOf(planner), bytes);

    TInfoNodeRegime3DPlaner read(planner.FNode);
    ReadInto(read, bytes);
    ASSERT_EQ(read.FNodesData.size(), 2u);
    EXPECT_EQ(read.FNodesData[1].OldKey, 9);
    EXPECT_EQ(read.FNodesData[1].IsFitting, 1);
    // The pointer went in as null, and after the read the record refers to the node the planner
    // was built on.
    EXPECT_EQ(read.FNodesData[0].Node, planner.FNode);
    EXPECT_EQ(read.GetWorkCount(), planner.GetWorkCount());
    // The buffers may be in the swap file after a read as well, so they are swapped in before
    // their contents are compared.
    ASSERT_TRUE(read.SwapIn());
    EXPECT_EQ(read.FDataRestore, QByteArray("restore"));
    EXPECT_EQ(read.FDataFittings, QByteArray("fit"));
    EXPECT_EQ(read.GetWorkCount(), 1u); // only the fitting record
}

// Each version only appends to the one before: 0 has the base block, 1 adds the records, 2 the
// buffers and 3 one more byte. Since ReadInto insists on reaching the end, the reader must stop
// exactly where the given version stops.
TEST_F(NodeRegimeTest, OlderPlannerBlocksReadAsFarAsTheyGo)
{
    const QByteArray base = NamedBlock("TAInfoNodeRegime", 0, {});
    // A record is a named block of its own with two integer keys and three flag bytes. The
    // explicit length 3 is needed because the middle flag is zero and would otherwise end the
    // string.
    const QByteArray record =
        NamedBlock("TInfoNodeRegime3DPlaner::TSNodeData", 0, Int(4) + Int(4) + QByteArray("\x01\x00\x01", 3));
    const QByteArray records = Int(1) + record;
    // The second integer, 2, is the length of "ab", which must come back as the restore buffer.
    const QByteArray restore = QByteArray("\x01", 1) + Int(0) + Int(2) + "ab";
    struct {
        uint32_t Version;
        QByteArray Fields;
        size_t Records;
        QByteArray Restore;
    } const cases[] = {
        {0, base, 0, {}},
        {1, base + records, 1, {}},
        {2, base + records + restore, 1, "ab"},
        {3, base + records + restore + QByteArray(1, '\0'), 1, "ab"},
    };
    TInfoFurnitureNode *node = Info(Leaf());
    for (const auto &c : cases) {
        TInfoNodeRegime3DPlaner planner(node);
        ReadInto(planner, NamedBlock("TInfoNodeRegime3DPlaner", c.Version, c.Fields));
        planner.SwapIn();
        EXPECT_EQ(planner.FNodesData.size(), c.Records) << c.Version;
        EXPECT_EQ(planner.FDataRestore, c.Restore) << c.Version;
        EXPECT_TRUE(planner.FDataFittings.isEmpty());
    }
}

// Every kind of damage must end in NkDamagedData, whether the block is cut short or carries an
// impossible count or size.
TEST_F(NodeRegimeTest, DamagedPlannerBlocksAreRefused)
{
    TInfoNodeRegime3DPlaner planner(Info(Leaf()));
    planner.FNodesData = {{1, 5, 5, 0, 1, nullptr}};
    planner.FDataRestore = "restore";
    planner.FSizeRestore = 7;
    const QByteArray bytes = BlockOf(planner);
    std::vector<QByteArray> damaged;
    // Takes every proper prefix, from the empty block to the one lacking only its last byte, so a
    // cut inside any field is covered.
    for (int n = 0; n < bytes.size(); ++n) damaged.push_back(bytes.left(n));
    // A record count that the block cannot hold is refused before anything is made.
    const QByteArray base = NamedBlock("TAInfoNodeRegime", 0, {});
    damaged.push_back(NamedBlock("TInfoNodeRegime3DPlaner", 3, base + Int(0x7FFFFFFF)));
    damaged.push_back(NamedBlock("TInfoNodeRegime3DPlaner", 3, base + Int(-1)));
    // A buffer size past the block end, and a negative one.
    damaged.push_back(NamedBlock("TInfoNodeRegime3DPlaner", 2, base + Int(0) + QByteArray("\x01", 1) + Int(0) + Int(1000) + "xy"));
    damaged.push_back(NamedBlock("TInfoNodeRegime3DPlaner", 2, base + Int(0) + QByteArray("\x01", 1) + Int(0) + Int(-5)));
    for (const QByteArray &d : damaged) {
        // A new target for each input keeps a partly read block from affecting the next case.
        TInfoNodeRegime3DPlaner target(planner.FNode);
        auto cursor = TMemoryCursor::ForRead(d);
        EXPECT_THROW(target.Memory(&cursor, MEMORY_READ, 0), NkDamagedData) << d.size();
    }
}

TEST_F(NodeRegimeTest, RegimeObjectBlockAndVersions)
{
    TInfoFurnitureNode *node = Info(Leaf());
    Regime::TInfoNodeRegime *regime = GetNodeRegime(node, false);
    EXPECT_EQ(regime->GetRegime(), 0);
    regime->SetRegime(3);
    const QByteArray bytes = BlockFrom([&](TMemoryCursor *c, int mode) { return regime->Memory(c, mode, 0); });
    // 18 is the 15 characters of the name plus 3. The literal ends before the zero byte, so that
    // byte is not compared here.
    EXPECT_TRUE(bytes.startsWith(Int(18) + "\nTInfoNodeRegime\n"));

    Regime::TInfoNodeRegime copy(node, false);
    auto cursor = TMemoryCursor::ForRead(bytes);
    copy.Memory(&cursor, MEMORY_READ, 0);
    EXPECT_EQ(copy.GetRegime(), 3);
    // A read sets both ends of the switch to the stored value, which means that no switch is under
    // way.
    EXPECT_EQ(copy.FFrom, 3);
    EXPECT_EQ(copy.FTo, 3);

    // Version 0 holds the value alone; version 2 has no 3D product block.
    const QByteArray none = NamedBlock("TInfoNodeRegimeNone", 0, NamedBlock("TAInfoNodeRegime", 0, {}));
    const QByteArray planner = NamedBlock("TInfoNodeRegime3DPlaner", 0, NamedBlock("TAInfoNodeRegime", 0, {}));
    for (const QByteArray &old : {NamedBlock("TInfoNodeRegime", 0, Int(1)), NamedBlock("TInfoNodeRegime", 2, Int(1) + none + planner)}) {
        Regime::TInfoNodeRegime target(node, false);
        auto c = TMemoryCursor::ForRead(old);
        target.Memory(&c, MEMORY_READ, 0);
        EXPECT_TRUE(c.AtEnd());
        EXPECT_EQ(target.GetRegime(), 1);
    }
}

TEST_F(NodeRegimeTest, SetRegimeRecordsTheValueOnRootsOnly)
{
    CDataNode *a = Leaf("a");
    CDataNode *b = Leaf("b");
    Group({a, b});
    TInfoFurnitureNode *child = Info(a);
    TInfoFurnitureNode *root = child->GetParent();
    ASSERT_NE(root, nullptr);
    Regime::TInfoNodeRegime *regime = GetNodeRegime(root, false);
    regime->SetRegime(2);
    // Setting the value it already has is accepted and changes nothing.
    regime->SetRegime(2);
    EXPECT_EQ(root->GetRegime(), 2);
    // Building the object on a child node is allowed; only SetRegime refuses, because the node has
    // a parent. The try block is there to check the message as well as the type.
    Regime::TInfoNodeRegime loose(child, false);
    try {
        loose.SetRegime(1);
        FAIL() << "a child node took a regime";
    } catch (const NkBrokenCondition &e) {
        EXPECT_TRUE(e.Message().contains("!FNode->Parent")) << e.Message().toStdString();
    }
    // A refused value must leave the earlier one in place, so the regime is still 2 afterwards.
    EXPECT_THROW(regime->SetRegime(9), NkBrokenCondition);
    EXPECT_EQ(regime->GetRegime(), 2);
    // Created with `apply` the object takes the view's regime.
    Regime::TInfoNodeRegime applied(root, true);
    EXPECT_EQ(applied.GetRegime(), 2);
}

TEST_F(NodeRegimeTest, SubBlockTravelsWithTheInformationTree)
{
    CDataNode *a = Leaf("a");
    CDataNode *b = Leaf("b");
    Info(a)->SetRegime(3);
    const QByteArray image = Image();
    EXPECT_TRUE(image.contains("TInfoNodeRegime::TBlockMemoryRegime"));
    // The information nodes are cleared before the read, so the keys are what finds their
    // successors.
    const int keyA = a->GetKey(), keyB = b->GetKey();
    // On the node, GetNodeRegime(false) only looks: it returns null and creates nothing.
    EXPECT_EQ(Info(b)->GetNodeRegime(false), nullptr);
    ClearInfoTree(scene.get());
    Read(image);
    TInfoFurnitureNode *readA = tree->FindNode(keyA);
    TInfoFurnitureNode *readB = tree->FindNode(keyB);
    ASSERT_NE(FindNodeRegime(readA), nullptr);
    EXPECT_EQ(readA->GetRegime(), 3);
    // A node without a regime object stored none and reads none.
    EXPECT_EQ(readB->GetNodeRegime(false), nullptr);

    // While a switch is under way (from differs from to) the node stores no regime.
    FindNodeRegime(readA)->FFrom = 1;
    const QByteArray without = Image();
    // The value is put back before the second image is made, so the two images differ by the
    // regime sub-block of this node.
    FindNodeRegime(readA)->FFrom = 3;
    EXPECT_LT(without.size(), Image().size());
}

TEST_F(NodeRegimeTest, SwitchBringsStandaloneProductsIntoTheViewRegime)
{
    CDataNode *a = Leaf("a");
    CDataNode *b = Leaf("b");
    CDataNode *c = Leaf("c");
    Info(a)->SetRegime(3);
    Info(c)->Settings.Flags |= TInfoFurnitureNode::RoleOwned; // held by a fitting master
    Regime::SetRegime(&engine, 2);
    // The result counts the products that changed: a goes from 3 to 2 and b gets its first regime
    // object, while the owned c is passed over. The second call finds nothing to change and
    // returns 0.
    EXPECT_EQ(SwitchRegime(tree), 2);
    EXPECT_EQ(Info(a)->GetRegime(), 2);
    EXPECT_EQ(Info(b)->GetRegime(), 2);
    EXPECT_EQ(Info(c)->GetNodeRegime(false), nullptr);
    EXPECT_EQ(SwitchRegime(tree), 0);
}

// The swap file exists only between Simplify and Restore, and the destructor covers the case where
// Restore is never called. Restore also drops the buffers it has read.
TEST_F(NodeRegimeTest, SwapFileHoldsBuffersAndIsChecked)
{
    TInfoFurnitureNode *node = Info(Leaf());
    {
        TInfoNodeRegime3DPlaner planner(node);
        planner.Simplify();
        EXPECT_EQ(SwapFiles().size(), 1);
        EXPECT_TRUE(planner.FDataRestore.isEmpty());
        planner.Restore();
        EXPECT_TRUE(SwapFiles().isEmpty());
        EXPECT_TRUE(planner.FDataRestore.isEmpty());
        EXPECT_TRUE(Messages.isEmpty());
    }
    {
        // The destructor removes a swap file still in use.
        TInfoNodeRegime3DPlaner planner(node);
        planner.Simplify();
    }
    EXPECT_TRUE(SwapFiles().isEmpty());
}

TEST_F(NodeRegimeTest, FailedSwapWriteKeepsTheBuffers)
{
    // A data root whose Temp is a file: no swap file can be made.
    QFile blocker(Root.path() + "/Temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TInfoNodeRegime3DPlaner planner(Info(Leaf()));
    planner.FDataRestore = "kept";
    planner.FSizeRestore = 4;
    // A failed write raises nothing; the object just stays in memory, and its block can still be
    // stored from there.
    planner.SwapOut();
    EXPECT_FALSE(planner.SwappedOut());
    EXPECT_EQ(planner.FDataRestore, QByteArray("kept"));
    const QByteArray bytes = BlockOf(planner);
    TInfoNodeRegime3DPlaner read(planner.FNode);
    ReadInto(read, bytes);
    // Compared without SwapIn: the reading object cannot make a swap file here either, so its
    // buffer is in memory.
    EXPECT_EQ(read.FDataRestore, QByteArray("kept"));
}

TEST_F(NodeRegimeTest, DamagedSwapFileMakesADamagedProductNotGarbage)
{
    TInfoFurnitureNode *node = Info(Leaf());
    TInfoNodeRegime3DPlaner planner(node);
    planner.Simplify();
    ASSERT_TRUE(planner.SwappedOut());
    // The file loses its tail.
    QFile file(planner.FSwap.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(6));
    file.close();
    // Damage found on the way back is reported with one message and does not throw. Data and size
    // are cleared together, so they still agree.
    planner.Restore();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Объект неисправен")));
    EXPECT_TRUE(planner.FDataRestore.isEmpty());
    EXPECT_EQ(planner.FSizeRestore, 0);

    // A swap file damaged before a block write stores empty buffers, never a wrong size.
    TInfoNodeRegime3DPlaner second(node);
    second.FDataRestore = "abcdef";
    second.FSizeRestore = 6;
    second.SwapOut();
    // This time the file is gone altogether. The block must then carry size 0 and not the 6
    // remembered from before, or a reader would expect bytes that are not there.
    QFile::remove(second.FSwap.FileName());
    const QByteArray bytes = BlockOf(second);
    TInfoNodeRegime3DPlaner read(node);
    ReadInto(read, bytes);
    EXPECT_EQ(read.FSizeRestore, 0);
}

// A group product keeps the blocks of its information nodes while it is simplified (one record
// per node, the group first) and reads them back on `Restore`: a value changed in between
// comes back as it was, and nothing is left to restore afterwards.
TEST_F(NodeRegimeTest, GroupProductKeepsItsNodesAndReadsThemBack)
{
    CDataNode *a = Leaf("a");
    CDataNode *b = Leaf("b");
    CRootNode *group = Group({a, b});
    ASSERT_TRUE(group);
    TInfoFurnitureNode *product = Info(group);
    ASSERT_TRUE(product && product->IsGroup());
    // The kind serves as a marker: 3 is stored by Simplify, 9 is set while the product is
    // simplified, and Restore must bring back 3.
    Info(a)->SetKind(3);
    TInfoNodeRegime3DPlaner planner(product);
    planner.Simplify();
    ASSERT_EQ(planner.FNodesData.size(), 3u);
    EXPECT_EQ(planner.FNodesData[0].Key, product->GetKey());
    EXPECT_EQ(planner.FNodesData[0].IsTop, 1);
    for (const auto &d : planner.FNodesData) {
        EXPECT_EQ(d.Attached, 1);
        EXPECT_EQ(d.IsFitting, 0);
        EXPECT_EQ(d.OldKey, d.Key);
        // While simplified, the records identify nodes by key and hold no pointers.
        EXPECT_EQ(d.Node, nullptr);
    }
    EXPECT_GT(planner.FSizeRestore, 3 * 19);
    EXPECT_TRUE(planner.SwappedOut());
    EXPECT_EQ(planner.GetWorkCount(), 3u);  // swapped out: the nodes of the product

    Info(a)->SetKind(9);
    planner.Restore();
    EXPECT_EQ(Info(a)->GetKind(), 3);
    EXPECT_TRUE(planner.FNodesData.empty());
    // With its records used up, the planner no longer counts as prepared.
    EXPECT_FALSE(planner.Prepared());
    // The same group node is still the parent, so pointers to the product stay valid across
    // Simplify and Restore.
    EXPECT_EQ(Info(a)->GetParent(), product);
    EXPECT_EQ(Info(b)->GetParent(), product);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(SwapFiles().isEmpty());
}

} // namespace test_node_regime
