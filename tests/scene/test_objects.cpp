// The OBJECTS image: sizes, byte-exact round trips with groups, materials and the node
// extension, key translation, identities, replacement, and damaged images.
#include "SceneTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

using InfoFurniture::TMemoryCursor;

namespace {
QByteArray Save(CFurnitureTree &tree, uint32_t options)
{
    return WriteImage([&] { return tree.MemorySize(options); }, [&](TMemoryCursor &c) { tree.WriteObjects(c, options); });
}
void Load(CFurnitureTree &tree, const QByteArray &bytes, uint32_t extra = 0)
{
    auto cursor = TMemoryCursor::ForRead(bytes);
    tree.ReadObjects(cursor, extra, 0);
}
std::vector<QString> Names(CFurnitureNode *first)
{
    std::vector<QString> names;
    for (CFurnitureNode *n = first; n; n = n->GetNext()) names.push_back(n->GetAbout()->m_Product.name);
    return names;
}

// [A, G(B, H(C)), D] with a material record and a texture state set on C's mesh.
struct Scene {
    FakeEngine Engine;
    CFurnitureTree Tree{&Engine};
    Scene()
    {
        CDataNode *d = AddLeaf(Tree, 6, 7, QStringLiteral("D"));
        CDataNode *c = AddLeaf(Tree, 4, 5, QStringLiteral("C"));
        CDataNode *b = AddLeaf(Tree, 2, 3, QStringLiteral("B"));
        Tree.Select(c);
        CRootNode *h = Tree.Group();
        h->GetAbout()->m_Product.name = QStringLiteral("H");
        Tree.Select(b);
        Tree.Select(h);
        CRootNode *g = Tree.Group();
        g->GetAbout()->m_Product.name = QStringLiteral("G");
        AddLeaf(Tree, 0, 1, QStringLiteral("A"));
        (void)d;  // the chain is now [A, G, D]
    }
};
}

TEST(ObjectsImage, EmptyTree)
{
    CFurnitureTree tree;
    EXPECT_EQ(tree.MemorySize(1), 4);
    const QByteArray bytes = Save(tree, 1);
    EXPECT_EQ(bytes, QByteArray::fromHex("01001004"));
    Load(tree, bytes);
    EXPECT_EQ(tree.Count(), 0);
    AddLeaf(tree);
    AddLeaf(tree);
    Load(tree, QByteArray::fromHex("05001004"));
    EXPECT_EQ(tree.Count(), 0);  // a replacing read of no nodes deletes every node
}

TEST(ObjectsImage, RoundTripKeepsOrderGroupsMaterialsAndStates)
{
    FakeEngine engine;
    CFurnitureTree tree(&engine);
    Scene scene;
    CFurnitureNode *a = scene.Tree.GetFirst();
    CFurnitureNode *g = a->GetNext();
    EXPECT_EQ(Names(scene.Tree.GetFirst()), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("D")}));
    EXPECT_EQ(Names(g->GetChild()), (std::vector<QString>{QStringLiteral("B"), QStringLiteral("H")}));

    // Meshes come from reading: load the scene once into a tree with an engine.
    Load(tree, Save(scene.Tree, 1));
    ASSERT_EQ(tree.Count(), 3);
    EXPECT_EQ(Names(tree.GetFirst()), Names(scene.Tree.GetFirst()));
    CFurnitureNode *readA = tree.GetFirst();
    auto *mesh = static_cast<FakeMesh *>(readA->GetData()->m_pMesh);
    ASSERT_NE(mesh, nullptr);
    mesh->Records[0].Transparence = 0.25f;
    mesh->Records[0].Material[0] = 0.5f;
    mesh->States[0].TileSizeU = 0.6f;
    mesh->States[0].MappingWord = 0x1234;
    readA->GetAbout()->m_vPosition = {1, 2, 3};

    const QByteArray bytes = Save(tree, 1);
    FakeEngine engine2;
    CFurnitureTree loaded(&engine2);
    Load(loaded, bytes);
    EXPECT_EQ(Names(loaded.GetFirst()), Names(tree.GetFirst()));
    CFurnitureNode *loadedG = loaded.GetFirst()->GetNext();
    EXPECT_EQ(Names(loadedG->GetChild()), (std::vector<QString>{QStringLiteral("B"), QStringLiteral("H")}));
    EXPECT_EQ(loadedG->CountLeaves(), 2);
    auto *mesh2 = static_cast<FakeMesh *>(loaded.GetFirst()->GetData()->m_pMesh);
    ASSERT_NE(mesh2, nullptr);
    EXPECT_EQ(mesh2->Records[0].Transparence, 0.25f);
    EXPECT_EQ(mesh2->Records[0].Material[0], 0.5f);
    EXPECT_EQ(mesh2->States[0].TileSizeU, 0.6f);
    EXPECT_EQ(mesh2->States[0].MappingWord, 0x1234);
    EXPECT_EQ(loaded.GetFirst()->GetAbout()->m_vPosition.z, 3.0f);
    EXPECT_EQ(loaded.GetFirst()->GetKey(), readA->GetKey());
    EXPECT_EQ(Save(loaded, 1), bytes);  // byte for byte, order included
}

namespace {
// Every description below `first`, groups and their children, in image order.
void ForEachDescription(CFurnitureNode *first, const std::function<void(CFurnitureAbout &)> &visit)
{
    for (CFurnitureNode *n = first; n; n = n->GetNext()) {
        visit(*n->GetAbout());
        if (!n->IsChild()) ForEachDescription(n->GetChild(), visit);
    }
}
}

// A new description draws its display colour from the clock; the image holds the colour it is
// given, and nothing of where the tree's nodes, descriptions and meshes happen to live.
TEST(ObjectsImage, ImageHoldsTheGivenColoursAndNoAddresses)
{
    Scene scene;
    float shade = 0;
    ForEachDescription(scene.Tree.GetFirst(), [&](CFurnitureAbout &a) {
        shade += 0.125f;
        a.m_vColour = {shade, 1 - shade, 0.5f};
    });
    const QByteArray image = Save(scene.Tree, 1);

    // Two trees read from the image, the second among heap blocks of other sizes, write alike.
    FakeEngine engine1, engine2;
    auto first = std::make_unique<CFurnitureTree>(&engine1);
    Load(*first, image);
    std::vector<std::unique_ptr<char[]>> padding;
    for (std::size_t size : {24, 200, 56, 4000, 8}) padding.push_back(std::make_unique<char[]>(size));
    auto second = std::make_unique<CFurnitureTree>(&engine2);
    Load(*second, image);

    // Read trees have engine meshes, so their images carry material records the source lacks.
    EXPECT_EQ(Save(*first, 1), Save(*second, 1));
    std::vector<D3DVECTOR> colours;
    ForEachDescription(second->GetFirst(), [&](CFurnitureAbout &a) { colours.push_back(a.m_vColour); });
    ASSERT_EQ(colours.size(), 6u);  // A, G, B, H, C, D
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(colours[i].x, 0.125f * float(i + 1));
        EXPECT_EQ(colours[i].z, 0.5f);
    }
}

TEST(ObjectsImage, EmptyGroupAndSkippedInternalObjects)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1, QStringLiteral("\nслужебный"));
    CDataNode *b = AddLeaf(tree, 0, 1, QStringLiteral("B"));
    tree.Select(a);
    tree.Select(b);
    tree.Group();
    AddLeaf(tree, 0, 1, QStringLiteral("\nслужебный 2"));
    const uint32_t options = CFurnitureTree::WithContent | CFurnitureTree::SkipInternal;
    CFurnitureTree loaded;
    Load(loaded, Save(tree, options));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetFirst()->CountLeaves(), 1);

    // A group stored without children reads back as an empty group that walks pass over.
    CFurnitureTree only;
    CDataNode *x = AddLeaf(only, 0, 1, QStringLiteral("\n"));
    only.Select(x);
    only.Group();
    CFurnitureTree empty;
    Load(empty, Save(only, options));
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.GetFirst()->GetChild(), nullptr);
    CFurnitureIterator it(empty.GetFirst());
    EXPECT_TRUE(it.Done());
}

TEST(ObjectsImage, FreshKeysIdentitiesAndNoMaterials)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1, QStringLiteral("A"));
    const int32_t storedKey = a->GetKey();
    CFurnitureTree copy;
    int renumbered = 0;
    copy.OnKeyRenumbered = [&](uint32_t, uint32_t) { ++renumbered; };
    Load(copy, Save(tree, 0x1), CFurnitureTree::FreshKeys);
    const int32_t fresh = copy.GetFirst()->GetKey();
    EXPECT_NE(fresh, storedKey);
    EXPECT_EQ(renumbered, 1);
    EXPECT_EQ(copy.TranslateKey(storedKey), uint32_t(fresh));
    EXPECT_EQ(copy.TranslateKey(123456), 123456u);
    copy.OnTranslateKey = [](uint32_t) { return -1; };
    EXPECT_EQ(copy.TranslateKey(storedKey), uint32_t(fresh));
    copy.OnTranslateKey = [](uint32_t) { return 7; };
    EXPECT_EQ(copy.TranslateKey(storedKey), 7u);

    // Identities come back when the image carries them (the node's own is taken over).
    const uint64_t id = a->ID(), aboutId = a->GetAbout()->ID();
    const QByteArray withIds = Save(tree, 0x101);
    tree.Clear();
    CFurnitureTree restored;
    Load(restored, withIds);
    EXPECT_EQ(restored.GetFirst()->ID(), id);
    EXPECT_EQ(restored.GetFirst()->GetAbout()->ID(), aboutId);

    // Without materials no material part is written, and the end marker is not taken for one.
    AddLeaf(tree, 0, 1, QStringLiteral("M"));
    const QByteArray plain = Save(tree, 0x1), bare = Save(tree, 0x41);
    EXPECT_EQ(plain.size() - bare.size(), 8 + 104);
    CFurnitureTree fromBare;
    Load(fromBare, bare);
    EXPECT_EQ(fromBare.Count(), 1);
}

TEST(ObjectsImage, ReplaceKeepContentKeepsUnmatchedLeaves)
{
    FakeEngine engine;
    CFurnitureTree source;
    AddLeaf(source, 0, 1, QStringLiteral("A"));
    CFurnitureTree tree(&engine);
    Load(tree, Save(source, 1));
    ISceneMesh *mesh = tree.GetFirst()->GetData()->m_pMesh;
    const int32_t key = tree.GetFirst()->GetKey();
    // A descriptions-only image: the same leaf moved, and a leaf nobody had.
    tree.GetFirst()->GetAbout()->m_vPosition.x = 5;
    AddLeaf(tree, 0, 1, QStringLiteral("B"))->SetKey(987654);
    QByteArray image = Save(tree, CFurnitureTree::ReplaceKeepContent);
    tree.Remove(tree.GetFirst(), true);  // B is not in the tree that the image replaces
    Load(tree, image);
    ASSERT_EQ(tree.Count(), 2);
    CFurnitureNode *kept = tree.FindNodeByKey(key);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetData()->m_pMesh, mesh);  // the replaced leaf's mesh is shared, not rebuilt
    EXPECT_EQ(kept->GetAbout()->m_vPosition.x, 5.0f);
    EXPECT_EQ(kept->GetData()->pData->NumFurn(), 0);
    CFurnitureNode *unmatched = tree.FindNodeByKey(987654);
    ASSERT_NE(unmatched, nullptr);
    EXPECT_EQ(unmatched->GetData()->pData->NumFurn(), -1);
    EXPECT_TRUE(std::find(engine.Removed.begin(), engine.Removed.end(), mesh) == engine.Removed.end());
}

// Kept contents are found by stored key: a key named twice would give two leaves one engine mesh
// (freed twice when the scene goes). Such an image is damaged, in every reading mode.
TEST(ObjectsImage, KeyRepeatedInOneImageIsRefused)
{
    FakeEngine engine;
    CFurnitureTree source;
    AddLeaf(source, 0, 1, QStringLiteral("A"));
    const struct { const char *name; uint32_t options, extra; } cases[] = {
        {"replace, keep content", CFurnitureTree::ReplaceKeepContent, 0},
        {"with content", CFurnitureTree::WithContent, 0},
        {"paste", CFurnitureTree::WithContent, CFurnitureTree::FreshKeys},
    };
    for (const auto &c : cases) {
        CFurnitureTree tree(&engine);
        Load(tree, Save(source, 1));
        CFurnitureNode *a = tree.GetFirst();
        ISceneMesh *mesh = a->GetData()->m_pMesh;
        AddLeaf(tree, 0, 1, QStringLiteral("B"))->SetKey(a->GetKey());
        const QByteArray image = Save(tree, c.options);
        tree.Remove(tree.GetFirst(), true);  // B goes again: the tree holds A alone
        EXPECT_THROW(Load(tree, image, c.extra), NkDamagedData) << c.name;
        ASSERT_EQ(tree.Count(), 1) << c.name;
        EXPECT_EQ(tree.GetFirst(), a) << c.name;
        EXPECT_EQ(a->GetData()->m_pMesh, mesh) << c.name;
        // A's mesh was neither given away nor released with the refused leaves.
        EXPECT_EQ(std::count(engine.Removed.begin(), engine.Removed.end(), mesh), 0) << c.name;
    }
}

namespace {
// Nodes in the order the image stores them: each group before its children.
void InImageOrder(CFurnitureNode *first, std::vector<CFurnitureNode *> &out)
{
    for (CFurnitureNode *n = first; n; n = n->GetNext()) {
        out.push_back(n);
        if (!n->IsChild()) InImageOrder(n->GetChild(), out);
    }
}
}

// The verdict on keys covers the whole image (across group walls, at its ends, for any int32
// value) and starts afresh with every read.
TEST(ObjectsImage, EachStoredKeyIsAllowedOnceInTheWholeImage)
{
    CFurnitureTree source;
    for (int i = 0; i < 40; ++i) AddLeaf(source, float(i), float(i) + 1, QStringLiteral("L%1").arg(i));
    // Two leaves in a group, that group with a third leaf in another: [.., G2(G1(a, b), c), ..].
    std::vector<CFurnitureNode *> top;
    for (CFurnitureNode *n = source.GetFirst(); n; n = n->GetNext()) top.push_back(n);
    source.Select(top[10]);
    source.Select(top[11]);
    CRootNode *inner = source.Group();
    source.DeselectAll();
    source.Select(inner);
    source.Select(top[12]);
    source.Group();
    std::vector<CFurnitureNode *> nodes;
    InImageOrder(source.GetFirst(), nodes);
    ASSERT_EQ(nodes.size(), 42u);
    const auto groupAt = [&](CFurnitureNode *group) {
        return int(std::find(nodes.begin(), nodes.end(), group) - nodes.begin());
    };
    const int outer = groupAt(inner) - 1, child = groupAt(inner) + 1, last = int(nodes.size()) - 1;
    ASSERT_FALSE(nodes[std::size_t(outer)]->IsChild());
    ASSERT_TRUE(nodes[std::size_t(child)]->IsChild());

    // Distinct keys: the ends of int32, zero, minus one, and many that share hash homes.
    std::vector<int32_t> distinct = {INT32_MIN, INT32_MAX, 0, -1};
    for (int i = 0; distinct.size() < nodes.size(); ++i) distinct.push_back((i - 19) * 65536 + 1024);
    const struct { const char *name; int at, from; } cases[] = {
        {"all distinct", -1, -1},
        {"the last repeats the first", last, 0},
        {"the first repeats the last", 0, last},
        {"a child repeats its group", child, outer},
        {"a group repeats the last node", outer, last},
        {"after the groups, a child's key again", last, child},
        {"the smallest int32 twice", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> keys = distinct;
        if (c.at >= 0) keys[std::size_t(c.at)] = keys[std::size_t(c.from)];
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetKey(keys[i]);
        // Replacing, so that the same tree may read it again.
        const QByteArray image = Save(source, CFurnitureTree::WithContent | CFurnitureTree::Replace);
        CFurnitureTree tree;
        if (c.at >= 0) {
            EXPECT_THROW(Load(tree, image), NkDamagedData);
            EXPECT_EQ(tree.Count(), 0);
            continue;
        }
        // Read twice: the second read must not remember the first one's keys.
        for (int round = 0; round < 2; ++round) {
            ASSERT_NO_THROW(Load(tree, image)) << round;
            std::vector<CFurnitureNode *> read;
            InImageOrder(tree.GetFirst(), read);
            ASSERT_EQ(read.size(), nodes.size());
            for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]->GetKey(), keys[i]) << i;
        }
    }
    // A refused read leaves nothing behind for the next one.
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetKey(distinct[i]);
    const QByteArray good = Save(source, CFurnitureTree::WithContent);
    nodes[std::size_t(last)]->SetKey(distinct[0]);
    CFurnitureTree tree;
    EXPECT_THROW(Load(tree, Save(source, CFurnitureTree::WithContent)), NkDamagedData);
    EXPECT_NO_THROW(Load(tree, good));
}

// A paste reads with options of its own: the replace bits of the image's word are not obeyed.
TEST(ObjectsImage, FreshKeysNeverReplace)
{
    FakeEngine engine;
    CFurnitureTree source;
    AddLeaf(source, 0, 1, QStringLiteral("A"));
    for (uint32_t bits : {uint32_t(CFurnitureTree::Replace), uint32_t(CFurnitureTree::ReplaceKeepContent),
                          uint32_t(CFurnitureTree::Replace | CFurnitureTree::ReplaceKeepContent)}) {
        CFurnitureTree tree(&engine);
        AddLeaf(tree, 0, 1, QStringLiteral("keep"));
        CFurnitureNode *kept = tree.GetFirst();
        Load(tree, Save(source, CFurnitureTree::WithContent | bits), CFurnitureTree::FreshKeys);
        ASSERT_EQ(tree.Count(), 2) << bits;
        EXPECT_EQ(Names(tree.GetFirst()), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("keep")})) << bits;
        EXPECT_EQ(tree.GetFirst()->GetNext(), kept) << bits;
        // The options word alone (no objects) changes nothing either.
        const uint32_t word = 0x00FFFFFF;
        Load(tree, QByteArray(reinterpret_cast<const char *>(&word), 4), CFurnitureTree::FreshKeys);
        EXPECT_EQ(tree.Count(), 2) << bits;
    }
}

// Texts end at their zero byte in the image: one inside a text (an old text project may bring
// it) is cut there, and the image stays readable.
TEST(ObjectsImage, ZeroInsideATextIsCutThere)
{
    CFurnitureTree tree;
    AddLeaf(tree, 0, 1, QStringLiteral("Sh") + QChar() + QStringLiteral("kaf"));
    AddLeaf(tree, 2, 3, QStringLiteral("B"));
    CFurnitureTree copy;
    ASSERT_NO_THROW(Load(copy, Save(tree, 1)));
    EXPECT_EQ(Names(copy.GetFirst()), (std::vector<QString>{QStringLiteral("B"), QStringLiteral("Sh")}));
}

TEST(ObjectsImage, DamagedImagesAreRefusedAndLeaveTheTree)
{
    FakeEngine engine;
    CFurnitureTree source;
    CDataNode *a = AddLeaf(source, 0, 1, QStringLiteral("A"));
    CDataNode *b = AddLeaf(source, 0, 1, QStringLiteral("B"));
    source.Select(a);
    source.Select(b);
    source.Group();
    const QByteArray image = Save(source, 1);

    CFurnitureTree tree(&engine);
    AddLeaf(tree, 0, 1, QStringLiteral("keep"));
    int refused = 0;
    for (qsizetype n = 4; n < image.size(); ++n) {
        const QByteArray prefix = image.left(n);
        auto cursor = TMemoryCursor::ForRead(prefix);
        try {
            tree.ReadObjects(cursor, 0, 0);
            // A prefix may end exactly between nodes; then what was whole is read.
            EXPECT_LE(tree.Count(), 3);
            while (tree.Count() > 1) tree.Remove(tree.GetFirst(), true);
        } catch (const NkDamagedData &) {
            ++refused;
            EXPECT_EQ(tree.Count(), 1) << n;
            EXPECT_EQ(tree.GetFirst()->GetAbout()->m_Product.name, QStringLiteral("keep"));
        }
    }
    // Accepted: prefixes of fewer than 4 bytes of nodes, and those ending before the optional
    // end marker of the last node.
    EXPECT_EQ(refused, int(image.size()) - 4 - 8);
    // Replacing reads restore the replaced nodes on failure.
    const QByteArray half = QByteArray::fromHex("05001004") + image.mid(4, image.size() / 2);
    auto cursor = TMemoryCursor::ForRead(half);
    EXPECT_THROW(tree.ReadObjects(cursor, 0, 0), NkDamagedData);
    EXPECT_EQ(tree.Count(), 1);
}

TEST(ObjectsImage, ForeignTagInsideAGroupEndsTheRead)
{
    CFurnitureTree source;
    CDataNode *a = AddLeaf(source, 0, 1, QStringLiteral("A"));
    source.Select(a);
    source.Group();
    QByteArray image = Save(source, 1);
    const qsizetype child = image.indexOf("DAT.");
    ASSERT_GT(child, 0);
    image.replace(child, 4, "XYZ.");
    CFurnitureTree tree;
    try {
        Load(tree, image);
        FAIL() << "a foreign tag inside a group must be refused";
    } catch (const NkDamagedData &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Неверная иерархия данных")));
    }
    EXPECT_EQ(tree.Count(), 0);
    // The end of the image inside a group is damage too (no walk past the chunk).
    image = Save(source, 1);
    image.truncate(image.indexOf("GRP."));
    EXPECT_THROW(Load(tree, image), NkDamagedData);
}

TEST(ObjectsImage, NewerExtensionVersionIsRefused)
{
    CFurnitureTree source;
    AddLeaf(source);
    QByteArray image = Save(source, 1);
    const QByteArray marker = QByteArray::fromHex("674523f1");
    const qsizetype at = image.lastIndexOf(marker);
    ASSERT_GT(at, 0);
    image[at + 4] = 3;
    CFurnitureTree tree;
    EXPECT_THROW(Load(tree, image), NkDamagedData);
    EXPECT_EQ(tree.Count(), 0);
}

TEST(ObjectsImage, AFailingMeshCreationLeavesNoNodeBehind)
{
    Scene scene;
    const QByteArray image = Save(scene.Tree, CFurnitureTree::WithContent);
    struct TFailingEngine : FakeEngine {
        int Left = 0;  // meshes made before the failing one
        ISceneMesh *AddComplexMesh(shkaf &object, uint32_t flags) override
        {
            if (Left-- == 0) throw NkError(QStringLiteral("no room for the mesh"));
            return FakeEngine::AddComplexMesh(object, flags);
        }
    };
    // The first leaf, a leaf inside the groups, the last one.
    for (int fail : {0, 1, 3}) {
        SCOPED_TRACE(fail);
        TFailingEngine engine;
        engine.Left = fail;
        CFurnitureTree tree(&engine);
        const std::size_t nodes = CFurnitureNode::RegisteredCount();
        EXPECT_THROW(Load(tree, image), NkError);
        EXPECT_EQ(CFurnitureNode::RegisteredCount(), nodes);
        EXPECT_EQ(tree.Count(), 0);
        EXPECT_EQ(tree.LastReadNode(), nullptr);
        EXPECT_EQ(engine.Removed.size(), engine.Meshes.size());  // the meshes made are given back
    }
}

// The draft window's copy: the given nodes, each as a top-level object standing where it stands
// in the scene; with SkipHidden a node whose mesh is hidden is left out. The options word holds
// the caller's bits and both format generations (0x4100000).
TEST(ObjectsImage, WriteNodesWritesTheGivenNodesWhereTheyStandAndSkipsHiddenOnes)
{
    FakeEngine engine;
    CFurnitureTree tree(&engine);
    CDataNode *a = AddLeaf(tree, 0, 1, QStringLiteral("A"));
    CDataNode *b = AddLeaf(tree, 2, 3, QStringLiteral("B"));
    CDataNode *c = AddLeaf(tree, 4, 5, QStringLiteral("C"));
    for (CDataNode *n : {a, b, c}) n->GetData()->m_pMesh = engine.AddComplexMesh(*n->GetData()->pData, 0);
    tree.DeselectAll();
    tree.Select(b);
    tree.Select(c);
    CRootNode *g = tree.Group();
    tree.DeselectAll();
    g->GetAbout()->m_vPosition = {10, 0, 0};
    tree.ApplyAllMatrices();
    const float bWorldX = b->GetAbout()->m_mWorld._41;
    static_cast<FakeMesh *>(c->GetData()->m_pMesh)->IsHidden = true;
    CFurnitureNode *nodes[] = {a, b, c};
    const auto write = [&](uint32_t options) {
        return WriteImage([&] { return tree.MemorySizeNodes(nodes, 3, options); },
                          [&](TMemoryCursor &cursor) { tree.WriteNodes(nodes, 3, cursor, options); });
    };
    const struct {
        uint32_t options;
        QByteArray word;
        std::vector<QString> names;
    } cases[] = {
        {CFurnitureTree::WithContent, QByteArray::fromHex("01001004"), {"A", "B", "C"}},
        {CFurnitureTree::WithContent | CFurnitureTree::SkipHidden, QByteArray::fromHex("81001004"), {"A", "B"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.options);
        const QByteArray image = write(k.options);
        EXPECT_EQ(image.left(4).toHex(), k.word.toHex());
        CFurnitureTree loaded;
        Load(loaded, image);
        EXPECT_EQ(Names(loaded.GetFirst()), k.names);
        ASSERT_GE(loaded.Count(), 2);
        // B was inside the moved group: it is written where the group put it.
        loaded.ApplyAllMatrices();
        EXPECT_FLOAT_EQ(loaded.GetNodeAt(1)->GetAbout()->m_mWorld._41, bWorldX);
    }
    // The scene is left as it was.
    EXPECT_EQ(b->GetAbout()->m_mWorld._41, bWorldX);
    EXPECT_EQ(Names(tree.GetFirst()).size(), 2u);
}

// Emptying a scene larger than the runs it is emptied in: every mesh goes once, each before its
// leaf is heard of as deleted, and the nodes go in chain order, children before their group (a
// group longer than a run among leaves on both sides).
TEST(ObjectsImage, EmptyingALargeSceneLetsGoOfEachMeshBeforeItsNode)
{
    CFurnitureTree source;
    for (int i = 0; i < 150; ++i) {
        CDataNode *leaf = AddLeaf(source, float(i), float(i) + 0.5f);
        if (i >= 40 && i < 140) source.Select(leaf);
    }
    source.Group();
    for (int i = 0; i < 90; ++i) AddLeaf(source, float(i), float(i) + 0.5f);
    FakeEngine engine;
    CFurnitureTree tree(&engine);
    Load(tree, Save(source, 1));
    ASSERT_EQ(tree.Count(), 141);

    std::vector<CFurnitureNode *> expected;
    std::map<CFurnitureNode *, ISceneMesh *> meshes;
    auto walk = [&](auto &self, CFurnitureNode *n) -> void {
        if (n->IsChild()) meshes[n] = n->GetData()->m_pMesh;
        else
            for (CFurnitureNode *c = n->GetChild(); c; c = c->GetNext()) self(self, c);
        expected.push_back(n);
    };
    for (CFurnitureNode *n : Chain(tree.GetFirst())) walk(walk, n);
    ASSERT_EQ(meshes.size(), 240u);
    for (const auto &[leaf, mesh] : meshes) ASSERT_NE(mesh, nullptr);

    std::vector<CFurnitureNode *> seen;
    int leavesWithMeshes = 0;
    tree.OnNodeDeleted.Connect(new Events::TPEvent<CFurnitureTree *, CFurnitureNode *>::TPrEventFunctor(
        nullptr, 1, [&](CFurnitureTree *, CFurnitureNode *n) {
            seen.push_back(n);
            if (n->IsChild() && (n->GetData()->m_pMesh ||
                                 std::find(engine.Removed.begin(), engine.Removed.end(), meshes[n]) == engine.Removed.end()))
                ++leavesWithMeshes;
            return false;
        }));
    tree.DeleteAll();
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(leavesWithMeshes, 0);
    std::vector<ISceneMesh *> all;
    for (const auto &[leaf, mesh] : meshes) all.push_back(mesh);
    std::vector<ISceneMesh *> removed = engine.Removed;
    std::sort(all.begin(), all.end());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, all);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.GetFirst(), nullptr);
}
