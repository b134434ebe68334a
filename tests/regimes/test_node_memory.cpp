// The stored form of a node ("TINodeMemory"): sizes that agree, the node read back into a fresh
// tree with its information node, older versions, and refusals of damaged blocks.
#include "InfoTreeTestUtil.h"
#include "framework/Error.h"
#include "infotree/InfoNode.h"
#include "regimes/NodeMemory.h"
#include "regimes/NodeRegime.h"
#include "scene/FurnitureAbout.h"

#include <cstring>

using InfoFurniture::TMemoryCursor;
using InfoInstrument::TINodeMemory;

namespace test_node_memory {
// Writes scene nodes into byte blocks, reads them back into a separate tree, and patches the
// blocks by hand to try older versions and damage. Write counts first and then fills a buffer of
// that size; ReadFresh starts with a new tree, so the node can come only from the bytes. The
// patching tests rely on one layout: four bytes, the name, three bytes, then size, version and
// options as four-byte words, and after them the images, each led by its own size.
class NodeMemory : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        Regime::InstallNodeRegimes(); // reading brings the products into the view's regime
        tree->Parts.Regimes = &Regime::InfoTreeRegimes();
    }
    QByteArray Write(CFurnitureNode *node, int32_t options = 0)
    {
        TINodeMemory memory(scene.get(), node);
        const uint32_t size = memory.Memory(nullptr, InfoFurniture::MEMORY_COUNT, options, 0);
        QByteArray bytes(qsizetype(size), '\0');
        TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
        // Counting and writing must give the same size; AtEnd then confirms that the buffer was
        // filled to its last byte.
        EXPECT_EQ(memory.Memory(&cursor, InfoFurniture::MEMORY_WRITE, options, 0), size);
        EXPECT_TRUE(cursor.AtEnd());
        return bytes;
    }
    // Reads into a second scene tree with its own information tree.
    CFurnitureNode *ReadFresh(const QByteArray &bytes, int32_t formatVersion = 0)
    {
        // Replacing the tree destroys the one from an earlier call, so a node returned before is
        // no longer valid afterwards.
        other = std::make_unique<CFurnitureTree>(&engine);
        InfoFurniture::CreateInfoTree(other.get())->Parts.Regimes = &Regime::InfoTreeRegimes();
        // No node is given: the read creates it in other, which owns it, and Node() hands it out.
        TINodeMemory memory(other.get(), nullptr);
        auto cursor = TMemoryCursor::ForRead(bytes);
        memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, formatVersion);
        EXPECT_TRUE(cursor.AtEnd());
        return memory.Node();
    }
    void TearDown() override
    {
        // This tree was built on the fixture's engine and therefore goes before the base class
        // tears down.
        other.reset();
        InfoTreeFixture::TearDown();
    }
    std::unique_ptr<CFurnitureTree> other;
};

uint32_t Word(const QByteArray &b, qsizetype at)
{
    uint32_t v;
    // Copied and not cast, since the offsets are not aligned: the first word after the name is at
    // 4 + 12 + 3 = 19.
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

TEST_F(NodeMemory, SizesAgreeAndTheNodeComesBackWithItsInformation)
{
    CDataNode *cabinet = Leaf(QStringLiteral("Шкаф"));
    CDataNode *table = Leaf(QStringLiteral("Стол"));
    scene->Select(cabinet);
    TINodeMemory counting(scene.get(), table);
    const uint32_t counted = counting.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0, 0);
    // Counting alone makes the node the only selection.
    EXPECT_TRUE(scene->IsSelected(table));
    EXPECT_FALSE(scene->IsSelected(cabinet));

    const QByteArray bytes = Write(table);
    EXPECT_EQ(uint32_t(bytes.size()), counted);
    const qsizetype afterName = 4 + qsizetype(std::strlen("TINodeMemory")) + 3;
    EXPECT_EQ(Word(bytes, afterName), counted);          // block size
    EXPECT_EQ(Word(bytes, afterName + 4), 3u);           // version
    EXPECT_EQ(Word(bytes, afterName + 8), 0xFFFFFFFFu);  // options 0 stored as -1

    CFurnitureNode *read = ReadFresh(bytes);
    ASSERT_NE(read, nullptr);
    // The second tree was empty, so the one node in it is the one read.
    EXPECT_EQ(other->Count(), 1);
    EXPECT_EQ(read, other->GetNodeAt(0));
    EXPECT_EQ(read->GetAbout()->m_Product.name, QStringLiteral("Стол"));
    // The information node is made during the read; no analysis is called here.
    ASSERT_NE(GetInfoNode(read), nullptr);
    EXPECT_EQ(GetInfoNode(read)->GetName(), QStringLiteral("Стол"));
}

TEST_F(NodeMemory, OlderVersionsHoldFewerImages)
{
    CDataNode *table = Leaf(QStringLiteral("Стол"));
    const QByteArray v3 = Write(table);
    // The three words add 12 bytes to 19, so the header is 31 bytes long.
    const qsizetype header = 4 + qsizetype(std::strlen("TINodeMemory")) + 3 + 12;
    // Version 3 has one byte between the header and the images, so the first image size is at 32.
    const int32_t objects = int32_t(Word(v3, header + 1));
    // Version 0: the objects image only, no reserved byte; version 1 adds the lamps.
    const QByteArray objectsPart = v3.mid(header + 1, 4 + objects);
    // The lamps' size follows the objects image, at 32 + 4 + objects.
    const int32_t lamps = int32_t(Word(v3, header + 1 + 4 + objects));
    const QByteArray lampsPart = v3.mid(header + 1 + 4 + objects, 4 + lamps);
    for (const auto &[version, body] : {std::pair{0u, objectsPart}, std::pair{1u, objectsPart + lampsPart}}) {
        QByteArray block = v3.left(header) + body;
        // The size word covers the whole block with its header, so it is worked out again for the
        // shorter body.
        const uint32_t size = uint32_t(block.size());
        std::memcpy(block.data() + header - 12, &size, 4);
        // Size, version and options end the header, at header - 12, - 8 and - 4.
        std::memcpy(block.data() + header - 8, &version, 4);
        CFurnitureNode *read = ReadFresh(block);
        ASSERT_NE(read, nullptr) << version;
        EXPECT_EQ(read->GetAbout()->m_Product.name, QStringLiteral("Стол")) << version;
    }
}

TEST_F(NodeMemory, DamagedBlocksAreRefused)
{
    const QByteArray bytes = Write(Leaf(QStringLiteral("Стол")));
    // Every length is tried up to 80, which covers the header and the first image's size, and then
    // every seventh one. The full length is left out, as it is valid.
    for (qsizetype n = 0; n < bytes.size(); n += (n < 80 ? 1 : 7)) {
        other = std::make_unique<CFurnitureTree>(&engine);
        InfoFurniture::CreateInfoTree(other.get())->Parts.Regimes = &Regime::InfoTreeRegimes();
        TINodeMemory memory(other.get(), nullptr);
        // The cursor is given only the first n bytes, so the block's own size word claims more
        // than there is.
        auto cursor = TMemoryCursor::ForRead(bytes.constData(), std::size_t(n));
        EXPECT_THROW(memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, 0), NkError) << n;
    }
    // An image size past the block's end, and a negative one.
    const qsizetype header = 4 + qsizetype(std::strlen("TINodeMemory")) + 3 + 12;
    // The image starts after 36 bytes, so a size equal to the whole block must run past its end.
    for (const int32_t size : {int32_t(bytes.size()), -4}) {
        QByteArray damaged = bytes;
        std::memcpy(damaged.data() + header + 1, &size, 4);
        other = std::make_unique<CFurnitureTree>(&engine);
        InfoFurniture::CreateInfoTree(other.get())->Parts.Regimes = &Regime::InfoTreeRegimes();
        TINodeMemory memory(other.get(), nullptr);
        auto cursor = TMemoryCursor::ForRead(damaged);
        EXPECT_THROW(memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, 0), NkDamagedData) << size;
        // The refusal comes before any node has been added to the tree.
        EXPECT_EQ(other->Count(), 0);
    }
    // A newer version is refused.
    QByteArray newer = bytes;
    // One above the version that Write stores.
    const uint32_t four = 4;
    std::memcpy(newer.data() + header - 8, &four, 4);
    TINodeMemory memory(scene.get(), nullptr);
    auto cursor = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, 0), NkDamagedData);
}

} // namespace test_node_memory
