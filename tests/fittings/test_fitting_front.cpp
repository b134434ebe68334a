// The front master's node block and its data block, against images built by hand.
#include "FittingBytes.h"
#include "FittingsFixture.h"

#include "fittings/MasterFront.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoPayloads.h"

using InfoFurniture::MEMORY_COUNT;
using InfoFurniture::MEMORY_READ;
using InfoFurniture::MEMORY_WRITE;
using InfoFurniture::TMemoryCursor;

namespace {

// Checks how front masters are stored, by reading byte images assembled with TFittingBytes and
// comparing what is written back. An image goes through a read cursor into the node block or a
// TDataFront, the fields are checked, and Written turns the result into bytes again for a hex
// comparison. Cut images and newer versions have to throw NkDamagedData. Fronts register
// themselves in the list behind TMasterFront::Fronts(), which outlives a single test, so the
// teardown empties it.
class FrontTest : public FittingsFixture {
protected:
    void TearDown() override
    {
        // The loop runs over a copy, because deleting a front takes it out of the list that
        // Fronts() returns.
        for (TMasterFront *f : std::vector(TMasterFront::Fronts())) delete f;
        FittingsFixture::TearDown();
    }
    // The node block: two headers, two options words, nothing else.
    static QByteArray FrontBlock(uint32_t options = 0)
    {
        // The inner block is the whole body of the outer one, and both carry version 0 and the
        // same options word.
        return TFittingBytes::Block("TMasterFront::TBlockMemoryFront", 0, TFittingBytes::Block("TMasterFront", 0, {}, options),
                                    options);
    }
    static QByteArray DataBlock()
    {
        TFittingBytes body;
        // The count comes first and must match the number of bolting blocks that follow.
        body.I32(2);
        body.Raw(TFittingBytes::Block("TMasterFront::TPlaneBolting", 0, TFittingBytes().I32(1).I32(-2).I32(3).B));
        body.Raw(TFittingBytes::Block("TMasterFront::TPlaneBolting", 0, TFittingBytes().I32(4).I32(5).I32(6).B));
        // Six bare integers close the body: 7, 8, 9 are read into First and -10, 11, 12 into
        // Second. All differ, so a swapped field shows.
        body.I32(7).I32(8).I32(9).I32(-10).I32(11).I32(12);
        return TFittingBytes::Block("TMasterFront::TDataFront", 0, body.B);
    }
    template <class F> static QByteArray Written(F &&memory)
    {
        // The first pass, with no cursor, only asks for the size; the second fills a buffer of
        // exactly that size. Both passes must therefore agree on the length.
        QByteArray out(static_cast<qsizetype>(memory(nullptr, MEMORY_COUNT)), '\0');
        TMemoryCursor cursor = TMemoryCursor::ForWrite(out);
        memory(&cursor, MEMORY_WRITE);
        return out;
    }
};

TEST_F(FrontTest, TheNodeBlockReadsOneFrontForItsNodeAndWritesTheSameBytesBack)
{
    TInfoNodeSubBlock *block = TMasterFront::Block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Name, QStringLiteral("Мастер-фасад"));
    // The block takes its context from these three fields, so they are set before any Memory call.
    block->Tree = tree;
    block->Node = nullptr;
    block->Key = 42;
    // No front on the node: nothing at all, so the node's list leaves the block out.
    EXPECT_EQ(block->Memory(nullptr, MEMORY_COUNT, 0), 0u);

    const QByteArray image = FrontBlock();
    TMemoryCursor in = TMemoryCursor::ForRead(image);
    block->Memory(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(TMasterFront::Fronts().size(), 1u);
    TMasterFront *front = TMasterFront::Fronts().front();
    EXPECT_EQ(front->Tree, tree);
    EXPECT_EQ(front->NodeKey, 42); // kept by the node it came with, so a save keeps it
    EXPECT_EQ(front->Marks, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(front->Reserved, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(Written([&](TMemoryCursor *c, int mode) { return block->Memory(c, mode, 0); }).toHex(), image.toHex());
    // The front is still registered under key 42. Asking for 43 gives size 0, which shows that the
    // front is looked up by its node key.
    block->Key = 43;
    EXPECT_EQ(block->Memory(nullptr, MEMORY_COUNT, 0), 0u);
}

TEST_F(FrontTest, EveryCutAndANewerVersionOfTheNodeBlockAreRefusedAndLeaveNoFront)
{
    TInfoNodeSubBlock *block = TMasterFront::Block();
    block->Tree = tree;
    block->Node = nullptr;
    block->Key = 1;
    const QByteArray image = FrontBlock();
    std::vector<QByteArray> damaged;
    // Lengths run from 0 to one byte short of the whole, since the full image is valid.
    for (qsizetype n = 0; n < image.size(); ++n) damaged.push_back(image.left(n));
    // Version 1 is put once on the outer and once on the inner block, as each level has to check
    // its own.
    damaged.push_back(TFittingBytes::Block("TMasterFront::TBlockMemoryFront", 1, TFittingBytes::Block("TMasterFront", 0, {})));
    damaged.push_back(TFittingBytes::Block("TMasterFront::TBlockMemoryFront", 0, TFittingBytes::Block("TMasterFront", 1, {})));
    for (const QByteArray &bytes : damaged) {
        TMemoryCursor in = TMemoryCursor::ForRead(bytes);
        EXPECT_THROW(block->Memory(&in, MEMORY_READ, 0), NkDamagedData) << bytes.toHex().toStdString();
        // Checked after every image, so a half-read front is caught at the input that left it.
        EXPECT_TRUE(TMasterFront::Fronts().empty());
    }
}

TEST_F(FrontTest, TheDataBlockKeepsItsBoltingsAndFieldsByteForByte)
{
    const QByteArray image = DataBlock();
    TMasterFront::TDataFront data;
    data.Boltings.push_back(std::make_unique<TMasterFront::TPlaneBolting>()); // reading clears first
    TMemoryCursor in = TMemoryCursor::ForRead(image);
    data.Memory(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    // One bolting was there before the read and the image holds two; without the clearing there
    // would be three.
    ASSERT_EQ(data.Boltings.size(), 2u);
    EXPECT_EQ(data.Boltings[0]->Values[1], -2);
    EXPECT_EQ(data.Boltings[1]->Values[2], 6);
    EXPECT_EQ(data.First, (std::array<int32_t, 3>{7, 8, 9}));
    EXPECT_EQ(data.Second, (std::array<int32_t, 3>{-10, 11, 12}));
    EXPECT_EQ(Written([&](TMemoryCursor *c, int mode) { return data.Memory(c, mode, 0); }).toHex(), image.toHex());

    for (qsizetype n = 0; n < image.size(); ++n) {
        const QByteArray cut = image.left(n);
        TMemoryCursor c = TMemoryCursor::ForRead(cut);
        TMasterFront::TDataFront d;
        EXPECT_THROW(d.Memory(&c, MEMORY_READ, 0), NkDamagedData) << n;
    }
    // A count far beyond the bytes left is damage, not an allocation.
    const QByteArray huge = TFittingBytes::Block("TMasterFront::TDataFront", 0, TFittingBytes().I32(0x7fffffff).B);
    TMemoryCursor c = TMemoryCursor::ForRead(huge);
    TMasterFront::TDataFront d;
    // The count claims 2147483647 boltings with no byte behind it, so it has to be checked before
    // memory is reserved.
    EXPECT_THROW(d.Memory(&c, MEMORY_READ, 0), NkDamagedData);
}

// A project read and saved again keeps the fronts' blocks on their nodes.
TEST_F(FrontTest, AFrontTravelsWithItsNodeThroughTheTreeImage)
{
    CDataNode *door = Board(Box(0, 0, 0, 0.4f, 0.7f, 0.016f, 2), QStringLiteral("door"));
    auto *front = new TMasterFront(tree);
    front->NodeKey = Info(door)->GetKey();
    const QByteArray image = Image();
    EXPECT_TRUE(image.contains(Cp1251::FromString(QStringLiteral("Мастер-фасад"))));
    // With the front deleted and the info tree cleared, the front found after Read can only come
    // from the image.
    delete front;
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    ASSERT_EQ(TMasterFront::Fronts().size(), 1u);
    EXPECT_EQ(TMasterFront::Fronts().front()->NodeKey, Info(door)->GetKey());
    EXPECT_EQ(Image().toHex(), image.toHex());
}

}
