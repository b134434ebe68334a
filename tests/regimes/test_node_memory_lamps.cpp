// A lamp stored with its marker node in "TINodeMemory": the block takes the lamp through the
// tree's lamp hook, and a tree with its own hook reads the lamp back bound to the read node.
#include "SceneEditFixture.h"

#include "framework/Serialization/InfoMemory.h"
#include "regimes/NodeMemory.h"

#include <cstring>

using InfoFurniture::TMemoryCursor;
using InfoInstrument::TINodeMemory;

namespace {
QByteArray Store(CFurnitureTree *tree, CFurnitureNode *node)
{
    TINodeMemory memory(tree, node);
    QByteArray bytes(qsizetype(memory.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
    auto cursor = TMemoryCursor::ForWrite(bytes);
    memory.Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0, 0);
    EXPECT_TRUE(cursor.AtEnd());
    return bytes;
}
}

TEST_F(SceneEdit, ALampTravelsWithItsNodeInTheNodeMemoryBlock)
{
    auto *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
    lamp->SetEngine(app.get(), tree.get());
    lamp->SetPosition(0.5f, 2, 0.25f, false);
    lamp->SetDiffuse(0.25f, 0.5f, 0.75f, 1);
    lamp->CreateNodes();
    CFurnitureNode *body = tree->FindNodeByKey(lamp->GetBodyKey());
    ASSERT_NE(body, nullptr);
    AddCube(3, 0); // a node of the scene that is not stored, and has no lamp

    const QByteArray stored = Store(tree.get(), body);
    // Header (name text, size, version, options), the reserved byte, then the objects image.
    const qsizetype objectsAt = 4 + 14 + 1 + 12 + 1;
    int32_t objects = 0, lampsSize = 0;
    std::memcpy(&objects, stored.constData() + objectsAt, 4);
    std::memcpy(&lampsSize, stored.constData() + objectsAt + 4 + objects, 4);
    EXPECT_EQ(lampsSize, 4 + 115) << "one lamp: its count and its record";

    // Read into a tree of its own, with that tree's lamp hook.
    CFurnitureTree other(app.get());
    TLamps otherLamps;
    const std::vector<Events::TLink> otherHooks = InstallLampHooks(otherLamps, app.get(), &other);
    TINodeMemory memory(&other, nullptr);
    auto cursor = TMemoryCursor::ForRead(stored);
    memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, 0);
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_EQ(otherLamps.size(), 1u);
    EXPECT_EQ(lamps.size(), 1u) << "the read lamp joins the lamps of its own tree";
    LightShkaf *read = otherLamps.back();
    EXPECT_EQ(read->Tree, &other);
    ASSERT_NE(memory.Node(), nullptr);
    EXPECT_EQ(read->GetBodyKey(), memory.Node()->GetKey());
    EXPECT_FLOAT_EQ(read->Light.dcvDiffuse.b, 0.75f);

    // A node without lamps stores an empty lamp image.
    const QByteArray cube = Store(tree.get(), tree->GetNodeAt(0) == body ? tree->GetNodeAt(1) : tree->GetNodeAt(0));
    std::memcpy(&objects, cube.constData() + objectsAt, 4);
    std::memcpy(&lampsSize, cube.constData() + objectsAt + 4 + objects, 4);
    EXPECT_EQ(lampsSize, 4);
}
