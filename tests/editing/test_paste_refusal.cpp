// A paste only ever adds, and a refused paste changes nothing: checked with the information tree
// installed as the program installs it, over images damaged in each of their parts.
#include "SceneEditFixture.h"

#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "editing/SceneClipboard.h"

#include <cstring>
#include <set>

namespace test_paste_refusal {
// Takes a snapshot of everything a paste could touch, then compares snapshots around pastes of
// damaged and altered images. PasteWithHooks prepares two named cubes, their information nodes and
// a lamp with a marker; Copy turns a selection into an image, and KeyOffset and Set32 damage it at
// a chosen place. A refused image must leave the snapshot equal, while an accepted one may only
// add.
struct TSceneState {
    int count = 0;
    std::set<int32_t> keys;
    std::size_t meshes = 0, lamps = 0, infoNodes = 0;
    bool canUndo = false;
    QString undoName;
    bool operator==(const TSceneState &) const = default;
};

// Overwrites four bytes in place without a range check, so the caller must keep at + 4 within the
// array.
void Set32(QByteArray &bytes, qsizetype at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The base SetUp has to run first, because the information tree is created for the scene tree it
// makes. The raw pointers are borrowed: the scene tree owns info, a and b, and the lamp list owns
// lamp.
class PasteWithHooks : public SceneEdit {
protected:
    void SetUp() override
    {
        SceneEdit::SetUp();
        InfoFurniture::EnableInfoTrees();
        info = InfoFurniture::CreateInfoTree(tree.get());
        ASSERT_NE(info, nullptr);
        a = AddCube(0, 0);
        b = AddCube(2, 0);
        for (CFurnitureNode *n : {a, b}) {
            n->GetAbout()->m_Product.name = QStringLiteral("Cabinet");
            InfoFurniture::AnalyseInfoNode(tree.get(), n->GetKey());
        }
        ASSERT_EQ(info->GetNodes().size(), 2u);
        lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
        lamp->SetEngine(app.get(), tree.get());
        lamp->SetPosition(0, 2, 0, false);
        lamp->CreateNodes();
        // Drops the undo steps of the preparation, so a step seen later comes from a paste.
        UndoRedo::ClearUndo();
    }
    void TearDown() override
    {
        SceneEdit::TearDown();  // the scene tree takes its information tree along
        InfoFurniture::DisableInfoTrees();
    }
    TSceneState State() const
    {
        TSceneState s;
        s.count = tree->Count();
        for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next()) s.keys.insert(it.GetNode()->GetKey());
        for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) s.keys.insert(n->GetKey());
        s.meshes = app->SceneMeshes.size();
        s.lamps = lamps.size();
        s.infoNodes = info->GetNodes().size();
        s.canUndo = UndoRedo::CanUndo();
        s.undoName = UndoRedo::GetUndoName();
        return s;
    }
    // The image of the given objects with the lamp's body marker.
    QByteArray Copy(std::initializer_list<CFurnitureNode *> nodes, uint32_t *infoSize = nullptr)
    {
        // Replaces the current selection, and leaves the copied objects selected afterwards.
        tree->DeselectAll();
        for (CFurnitureNode *n : nodes) tree->Select(n);
        tree->Select(tree->FindNodeByKey(lamp->GetBodyKey()));
        // Measured under the same selection as the image, so the size matches the information
        // block inside it.
        if (infoSize) *infoSize = MemoryInfoTree(tree.get(), nullptr, InfoFurniture::MEMORY_COUNT, 1);
        return SceneClipboard(tree.get(), app.get()).CopyImage();
    }

    TInfoFurnitureTree *info = nullptr;
    CFurnitureNode *a = nullptr, *b = nullptr;
    LightShkaf *lamp = nullptr;
};

// Where a top-level node's stored key sits: right after its tag.
qsizetype KeyOffset(const QByteArray &image, int32_t key)
{
    for (const char *tag : {"DAT.", "INF."}) {
        // The pattern is the four tag characters followed by the key's four bytes. Searching for
        // both together avoids a chance match on the key alone, and adding 4 to the hit skips the
        // tag. If neither tag precedes the key the result is -1.
        QByteArray pattern(tag, 4);
        pattern.append(reinterpret_cast<const char *>(&key), 4);
        if (const qsizetype at = image.indexOf(pattern); at >= 0) return at + 4;
    }
    return -1;
}

TEST_F(PasteWithHooks, RefusedImagesChangeNothing)
{
    uint32_t infoSize = 0;
    const QByteArray good = Copy({a}, &infoSize);
    ASSERT_GT(infoSize, 5u);
    // The information tree is the last block of the image, so its start is found by counting back
    // from the end.
    const qsizetype infoAt = good.size() - qsizetype(infoSize);

    QByteArray repeatedKey = Copy({a, b});
    const qsizetype bKey = KeyOffset(repeatedKey, b->GetKey());
    ASSERT_GT(bKey, 0);
    // Both objects now carry a's key, a clash within the image itself rather than with the scene.
    Set32(repeatedKey, bKey, a->GetKey());
    QByteArray frameTooLong = good;
    // The written length is that of the whole block, its leading bytes included, so counted from
    // behind them it runs past the end of the image.
    Set32(frameTooLong, infoAt + 1, int32_t(infoSize));
    QByteArray innerDamage = good;  // the frame is whole; the tree block's name is not
    Set32(innerDamage, infoAt + 5, 0x7FFFFF00);

    const struct { const char *name; QByteArray image; } cases[] = {
        {"an options word asking to replace, nothing else", QByteArray("\xff\xff\xff\x00", 4)},
        {"a key repeated inside the image", repeatedKey},
        {"an information tree frame longer than the image", frameTooLong},
        {"bytes after the information tree", good + QByteArray(3, 'x')},
        {"an information tree damaged inside its frame", innerDamage},
    };
    for (const auto &c : cases) {
        const TSceneState before = State();
        SceneClipboard clipboard(tree.get(), app.get());
        EXPECT_THROW(clipboard.PasteImage(c.image), NkError) << c.name;
        EXPECT_TRUE(State() == before) << c.name;
        // The paste must lift any suspension of the information trees on the throwing path too, or
        // they would stay suspended.
        EXPECT_EQ(InfoFurniture::GetInfoTreesSuspendCount(), 0) << c.name;
    }
    // The good image still pastes: one object, one lamp, one undo step.
    const TSceneState before = State();
    // Pasted after all the refusals, so it also shows that they left nothing behind that blocks a
    // valid image.
    SceneClipboard(tree.get(), app.get()).PasteImage(good);
    EXPECT_EQ(tree->Count(), before.count + 2);  // the cube and the lamp's body
    EXPECT_EQ(lamps.size(), before.lamps + 1);
    EXPECT_GT(info->GetNodes().size(), before.infoNodes);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Вставить"));
}

TEST_F(PasteWithHooks, ReplaceBitsOfTheImageAreNotObeyed)
{
    QByteArray image = Copy({a});
    // Sets the replace bits in the first byte of the options word. The paste must still add its
    // two nodes and remove none.
    image[0] = char(image[0] | CFurnitureTree::Replace | CFurnitureTree::ReplaceKeepContent);
    const TSceneState before = State();
    SceneClipboard(tree.get(), app.get()).PasteImage(image);
    EXPECT_EQ(tree->Count(), before.count + 2);
    const TSceneState after = State();
    // std::includes needs sorted ranges, which std::set provides. The next check compares
    // pointers, so a must be the same node, not a new one under its key.
    EXPECT_TRUE(std::includes(after.keys.begin(), after.keys.end(), before.keys.begin(), before.keys.end()));
    EXPECT_EQ(tree->FindNodeByKey(a->GetKey()), a);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(State().keys == before.keys);
}

} // namespace test_paste_refusal
