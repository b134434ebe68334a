// The tree block, the node blocks and the INFTREE image: layouts, round trips, old versions,
// skipped nodes, kept foreign payloads and damaged images.
#include "InfoTreeTestUtil.h"
#include "infotree/IntListMemory.h"

#include <cstring>
#include <set>
#include <sys/resource.h>

using namespace InfoFurniture;

namespace {
// Builds blocks byte by byte, as an older writer left them.
struct ByteWriter {
    QByteArray Bytes;
    template <class T> ByteWriter &Put(T value)
    {
        Bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    ByteWriter &Text(const QByteArray &text)
    {
        Put<int32_t>(static_cast<int32_t>(text.size()) + 1);
        Bytes.append(text).append('\0');
        return *this;
    }
    // Header with a size to patch; returns where the block starts.
    qsizetype Begin(const QByteArray &name, uint32_t version, uint32_t options = 0)
    {
        const qsizetype start = Bytes.size();
        Text("\n" + name + "\n");
        Put<uint32_t>(0).Put(version).Put(options);
        return start;
    }
    void End(qsizetype start)
    {
        const uint32_t size = static_cast<uint32_t>(Bytes.size() - start);
        std::memcpy(Bytes.data() + start + 4 + (Bytes[start] & 0xFF), &size, 4);
    }
};

uint32_t At32(const QByteArray &bytes, qsizetype offset)
{
    uint32_t v;
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}
void Set32(QByteArray &bytes, qsizetype offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// An analysis record of the kind the panel analysis will make: a "TInfoObj" block of its own.
class FakeInfoObj : public TInfoObj {
public:
    using TInfoObj::TInfoObj;
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        return MemoryBlock(cursor, mode, options, "TInfoObj", 6, [&](TInfoMemory &m) { m.Field(Planes); });
    }
    int32_t Planes = 3;
};

// A named node sub-block of an owner that one build has and another lacks.
class FittingsBlock : public TInfoNodeSubBlock {
public:
    FittingsBlock() : TInfoNodeSubBlock(QStringLiteral("Мастер-Фурнитура")) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t) override
    {
        if (Key < 0 || !Node || Node->GetName() != "b") return 0;
        QByteArray payload("hinges", 6);
        if (mode == MEMORY_WRITE) cursor->Put(payload.constData(), 6);
        if (mode == MEMORY_READ) cursor->Skip(6);
        return 6;
    }
};

QByteArray ShapeMasterImage()
{
    QByteArray image(64, '\0');
    auto cursor = TMemoryCursor::ForWrite(image);
    int32_t sides = 6;
    const uint32_t n = MemoryBlock(&cursor, MEMORY_WRITE, 0, "TMasterShape", 1, [&](TInfoMemory &m) { m.Field(sides); });
    image.truncate(n);
    return image;
}

// A second scene read the document's way: the OBJECTS image of the first scene, then its tree.
struct SecondScene {
    explicit SecondScene(CFurnitureTree *first)
        : Objects(WriteImage([&] { return first->MemorySize(CFurnitureTree::WithContent); },
                             [&](TMemoryCursor &cur) { first->WriteObjects(cur, CFurnitureTree::WithContent); }))
    {
    }
    ~SecondScene() { DeleteInfoTree(&Scene); }
    void Read(const QByteArray &treeImage)
    {
        SuspendInfoTrees();
        auto objectCursor = TMemoryCursor::ForRead(Objects);
        Scene.ReadObjects(objectCursor, 0, 6);
        ResumeInfoTrees();
        auto cursor = TMemoryCursor::ForRead(treeImage);
        InfoTreeRead(&Scene, cursor, 0);
    }
    const QByteArray Objects;
    InfoEngine Engine;
    CFurnitureTree Scene{&Engine};
    TInfoFurnitureTree *const Tree = CreateInfoTree(&Scene);
};
}

TEST_F(InfoTreeFixture, EmptyTreeImageIs41BytesAndNoTreeIsFiveZeroBytes)
{
    EXPECT_EQ(tree->Memory(nullptr, MEMORY_COUNT, 0), 41u);
    const QByteArray image = Image();
    ASSERT_EQ(image.size(), 46);
    QByteArray expected;
    ByteWriter w;
    w.Put<uint8_t>(1).Put<int32_t>(41);
    w.Text("\nTInfoFurnitureTree\n").Put<uint32_t>(41).Put<uint32_t>(0).Put<uint32_t>(0).Put<uint32_t>(0);
    EXPECT_EQ(image, w.Bytes);

    // A scene without information tree writes 5 zero bytes and skips a stored tree by its size.
    CFurnitureTree bare;
    const QByteArray none = WriteImage([&] { return InfoTreeStreamSize(&bare, 0); },
                                       [&](TMemoryCursor &c) { InfoTreeWrite(&bare, c, 0); });
    EXPECT_EQ(none, QByteArray(5, '\0'));
    QByteArray followed = image + QByteArray("tail", 4);
    auto cursor = TMemoryCursor::ForRead(followed);
    InfoTreeRead(&bare, cursor, 0);
    EXPECT_EQ(cursor.Offset(), 46u);
    // An image without tree read into a scene that has one reads nothing more.
    auto five = TMemoryCursor::ForRead(none);
    InfoTreeRead(scene.get(), five, 0);
    EXPECT_TRUE(five.AtEnd());
    EXPECT_TRUE(tree->GetNodes().empty());
}

TEST_F(InfoTreeFixture, LeafNodeBlockLayout)
{
    CDataNode *a = Leaf("a");
    TInfoFurnitureNode *node = Info(a);
    node->SetKind(4);
    node->SetHeightAboveFloor(850);
    node->SetUpAxis(4);
    const uint32_t size = node->Memory(nullptr, MEMORY_COUNT, 0);
    ASSERT_EQ(size, 208u);
    QByteArray block(static_cast<qsizetype>(size), '\0');
    auto cursor = TMemoryCursor::ForWrite(block);
    EXPECT_EQ(node->Memory(&cursor, MEMORY_WRITE, 0), size);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(block.mid(4, 21), QByteArray("\nTInfoFurnitureNode\n\0", 21));
    EXPECT_EQ(At32(block, 25), 208u);  // size
    EXPECT_EQ(At32(block, 29), 15u);   // version
    EXPECT_EQ(block[37], 2);           // data kind: a full copy
    EXPECT_EQ(static_cast<int32_t>(At32(block, 38)), a->GetKey());
    EXPECT_EQ(At32(block, 42), 3u);    // decor
    EXPECT_EQ(block[46], 0);           // not analysed: no records without the panel analysis
    EXPECT_EQ(At32(block, 56), 0u);    // price lines
    EXPECT_EQ(At32(block, 60), 4u);    // panel kind
    EXPECT_EQ(block[64], 1);           // visible
    EXPECT_EQ(block[65], 0);           // reverse children
    EXPECT_EQ(block[66], 0);           // no identity outside undo
    EXPECT_EQ(At32(block, 199), 0u);   // master kind
    EXPECT_EQ(At32(block, 203), 850u);
    EXPECT_EQ(block[207], 4);
}

// The data kind of a node block is that of its own tree's copy: a regime's copy of another
// tree's nodes under way changes nothing here.
TEST_F(InfoTreeFixture, TheNodeBlockCarriesTheKindOfItsOwnTreesCopy)
{
    TInfoFurnitureNode *node = Info(Leaf("a"));
    SecondScene second(scene.get());
    const TNodeMemoryContext ordinary, regimeCopy{1, 1};
    const struct {
        const char *Name;
        TNodeMemoryContext Own, Other;
        char Kind;
    } cases[] = {
        {"ordinary", ordinary, ordinary, 2},
        {"a regime's copy of its own tree", regimeCopy, ordinary, 1},
        {"a regime's copy of the other tree", ordinary, regimeCopy, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        tree->MemoryContext = c.Own;
        second.Tree->MemoryContext = c.Other;
        QByteArray block(static_cast<qsizetype>(node->Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        auto cursor = TMemoryCursor::ForWrite(block);
        node->Memory(&cursor, MEMORY_WRITE, 0);
        EXPECT_EQ(block.mid(4, 21), QByteArray("\nTInfoFurnitureNode\n\0", 21));
        EXPECT_EQ(block[37], c.Kind);
        // Writing the other tree's image puts only that tree in the ordinary context.
        InfoTreeStreamSize(&second.Scene, 0);
        EXPECT_EQ(tree->MemoryContext.Kind, c.Own.Kind);
        EXPECT_EQ(second.Tree->MemoryContext.Kind, 2);
    }
}

// A full copy read into a node replaces its analysis; a regime's simplified copy, and whatever a
// regime reads back, read into the records the node has. The read takes the stored kind.
TEST_F(InfoTreeFixture, AFullCopyReplacesTheAnalysisAndARegimesCopyReadsIntoIt)
{
    const TestAnalysis analysis(*tree, [](TInfoFurnitureNode &node) { node.InfoObjs.emplace_back(new FakeInfoObj(&node, 0)); });
    const struct {
        const char *Name;
        char Stored;
        uint8_t Restoring;
        bool Kept;
    } cases[] = {
        {"a full copy", 2, 0, false},
        {"a simplified copy", 1, 0, true},
        {"a full copy a regime reads back", 2, 1, true},
        {"a simplified copy a regime reads back", 1, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoFurnitureNode *node = Info(Leaf(c.Name));
        ASSERT_EQ(node->InfoObjs.size(), 1u);
        tree->MemoryContext = {};
        QByteArray block(static_cast<qsizetype>(node->Memory(nullptr, MEMORY_COUNT, 0)), '\0');
        auto out = TMemoryCursor::ForWrite(block);
        node->Memory(&out, MEMORY_WRITE, 0);
        ASSERT_EQ(block[37], 2);
        block[37] = c.Stored;
        tree->MemoryContext.Restoring = c.Restoring;
        auto in = TMemoryCursor::ForRead(block);
        node->Memory(&in, MEMORY_READ, 0);
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(node->InfoObjs.size(), 1u);
        // The analysis made a record of its own; a record made for a read keeps the bytes.
        EXPECT_EQ(dynamic_cast<FakeInfoObj *>(node->InfoObjs[0].get()) != nullptr, c.Kept);
        EXPECT_EQ(tree->MemoryContext.Kind, c.Stored);
    }
}

TEST_F(InfoTreeFixture, ReadRaisesEventsInReverseAndRebuildsGroupsAcrossSceneImages)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c");
    CRootNode *group = Group({a, b});
    Info(c)->SetType(TInfoFurnitureNode::TypeFitting);
    Info(b)->SetKind(9);
    Info(b)->Settings.Flags = 0x1F3;
    Info(b)->FAxisZ = {0, 0, -1};
    const std::vector<QString> order = {Info(group)->Children()[0]->GetName(), Info(group)->Children()[1]->GetName()};

    SecondScene second(scene.get());
    const QByteArray image = Image();
    TInfoFurnitureTree *tree2 = second.Tree;
    ASSERT_NE(tree2, nullptr);
    QStringList added;
    tree2->OnNodeAdded.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
        this, 1, [&](TInfoFurnitureTree *, TInfoFurnitureNode *n) { added << n->GetName(); return false; }));
    std::vector<std::size_t> afterMemory;
    TInfoFurnitureTree::AfterTreeMemory().Connect(
        new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(
            this, 2, [&](TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &nodes, uint32_t mode) {
                afterMemory.push_back(nodes.size() * 10 + mode);
                return false;
            }));
    second.Read(image);
    TInfoFurnitureTree::AfterTreeMemory().Disconnect(new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(this, 2, {}));
    EXPECT_EQ(afterMemory, std::vector<std::size_t>{42});
    ASSERT_EQ(tree2->GetNodes().size(), 4u);
    QStringList stored;
    for (TInfoFurnitureNode *n : tree->GetNodes()) stored.prepend(n->GetName());
    EXPECT_EQ(added, stored);

    TInfoFurnitureNode *group2 = nullptr;
    for (TInfoFurnitureNode *n : tree2->GetNodes()) {
        EXPECT_EQ(GetInfoNode(n->GetEngineNode()), n);
        if (n->IsGroup()) group2 = n;
    }
    ASSERT_NE(group2, nullptr);
    ASSERT_EQ(group2->Children().size(), 2u);
    // The information order stays.
    EXPECT_EQ(group2->Children()[0]->GetName(), order[0]);
    EXPECT_EQ(group2->Children()[1]->GetName(), order[1]);
    TInfoFurnitureNode *b2 = group2->Children()[0]->GetName() == "b" ? group2->Children()[0] : group2->Children()[1];
    EXPECT_EQ(b2->GetKind(), 9);
    EXPECT_EQ(b2->Settings.Flags, 0x1F3);
    EXPECT_FLOAT_EQ(b2->FAxisZ.z, -1.0f);
    EXPECT_EQ(b2->GetParent(), group2);
}

TEST_F(InfoTreeFixture, RoundTripsKeepForeignPayloadsByteForByte)
{
    // The panel analysis makes records; another build without it keeps their bytes.
    auto analysis = std::make_unique<TestAnalysis>(*tree, [](TInfoFurnitureNode &node) {
        const int parts = static_cast<int>(node.GetEngineNode()->GetData()->pData->parts.size());
        for (int i = 0; i < parts; ++i) node.InfoObjs.emplace_back(new FakeInfoObj(&node, i));
    });
    FittingsBlock fittings;
    TInfoFurnitureNode::RegisterSubBlock(&fittings);
    CDataNode *a = Leaf("a"), *b = Leaf("b");
    Group({a, b});
    Leaf("c");
    Info(a)->SetMaster(std::make_unique<TKeptMaster>(TMaster::KindShape, ShapeMasterImage()));
    Info(a)->InfoFurns.push_back({"A-1", QStringLiteral("Петля"), 4, QStringLiteral("шт"), 12.5});
    ASSERT_TRUE(Info(a)->IsAnalysed());
    const QByteArray first = Image();
    EXPECT_TRUE(Info(a)->InfoFurns.empty());  // the price dialog keeps its own lines

    TInfoFurnitureNode::UnregisterSubBlock(&fittings);
    analysis.reset();
    const auto reread = [&](const QByteArray &image) {
        ClearInfoTree(scene.get());
        Read(image);
        return Image();
    };
    const QByteArray second = reread(first);
    for (TInfoFurnitureNode *n : tree->GetNodes()) {
        if (n->GetName() == "a") {
            ASSERT_NE(n->GetMaster(), nullptr);
            EXPECT_EQ(static_cast<TKeptMaster *>(n->GetMaster())->Image(), ShapeMasterImage());
            ASSERT_EQ(n->InfoObjs.size(), 1u);
            EXPECT_FALSE(n->InfoObjs.front()->KeptImage().isEmpty());
        }
        if (n->GetName() == "b") {
            ASSERT_EQ(n->KeptSubBlocks().size(), 1u);
            EXPECT_EQ(n->KeptSubBlocks().front().second, QByteArray("hinges"));
        }
    }
    // Only the price line is gone (read lines go to the price dialog); the rest stays as it was.
    EXPECT_EQ(second.size(), first.size() - 37);
    EXPECT_EQ(reread(second), second);
}

TEST_F(InfoTreeFixture, OlderNodeBlocksReadWithDefaults)
{
    CDataNode *a = Leaf("a");
    const int32_t key = a->GetKey();
    struct Case {
        uint32_t version;
        int32_t storedType;
        int32_t expectedType;
        int32_t expectedKind;
    };
    for (const Case &k : {Case{0, 0, 3, -1}, Case{2, 2, 2, -1}, Case{5, 6, 6, 7}, Case{8, 2, 2, 7}}) {
        SCOPED_TRACE(k.version);
        ClearInfoTree(scene.get());
        ByteWriter w;
        w.Put<uint8_t>(1).Put<int32_t>(0);
        const qsizetype treeStart = w.Begin("TInfoFurnitureTree", 0);
        w.Put<uint32_t>(1);
        const qsizetype node = w.Begin("TInfoFurnitureNode", k.version);
        w.Put(key).Put(k.storedType).Put<uint8_t>(0).Put<uint8_t>(0).Put<uint64_t>(77);
        if (k.version >= 1) {
            w.Put<int32_t>(1);
            if (k.version >= 2) w.Text("A-1");
            w.Text("name").Put<int32_t>(2).Text("pcs").Put<double>(1.5);
        }
        if (k.version >= 4) w.Put<int32_t>(7);
        if (k.version >= 5) w.Put<uint8_t>(1);
        if (k.version >= 7) w.Put<uint8_t>(0);
        if (k.version >= 8) {
            const qsizetype settings = w.Begin("TInfoFurnitureNode::TSettingsNode", 0);
            w.Put<int32_t>(0x41);
            w.End(settings);
        }
        if (k.version >= 3) {
            const qsizetype subBlocks = w.Begin("TBlocksInfoMemory", 0);
            w.Put<uint32_t>(0);
            w.End(subBlocks);
        }
        w.End(node);
        w.End(treeStart);
        Set32(w.Bytes, 1, static_cast<int32_t>(w.Bytes.size() - 5));
        Read(w.Bytes);
        ASSERT_EQ(tree->GetNodes().size(), 1u);
        TInfoFurnitureNode *n = tree->GetNodes().front();
        EXPECT_EQ(n->GetEngineNode(), a);
        EXPECT_EQ(n->GetType(), k.expectedType);
        EXPECT_EQ(n->GetKind(), k.expectedKind);
        EXPECT_EQ(n->FReserved, 77u);
        EXPECT_EQ(n->GetHeightAboveFloor(), -1);
        EXPECT_EQ(n->GetUpAxis(), 0);
        EXPECT_EQ(n->Settings.Flags, k.version >= 8 ? 0x41 : 0x48);
        EXPECT_FLOAT_EQ(n->FAxisZ.z, 1.0f);
        EXPECT_FALSE(n->GetReverseChildren());
        if (k.version < 6) {
            EXPECT_EQ(InfoTreeChanged, 1);
        }
    }
}

TEST_F(InfoTreeFixture, UnknownKeyAndUnknownMasterKindSkipOnlyTheirNode)
{
    Leaf("a");
    Leaf("b");
    Leaf("c");
    QByteArray image = Image();
    // Node blocks follow the INFTREE head (5), the tree header (33), options and count.
    qsizetype start = 5 + 33 + 8;
    std::vector<qsizetype> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(start);
        start += At32(image, start + 25);
    }
    Set32(image, nodes[0] + 38, 987654);                          // a key the scene does not have
    Set32(image, nodes[1] + At32(image, nodes[1] + 25) - 9, 99);  // a master kind nobody knows
    ClearInfoTree(scene.get());
    Messages.clear();
    Read(image);
    ASSERT_EQ(tree->GetNodes().size(), 1u);
    EXPECT_EQ(tree->GetNodes().front()->GetName(), "c");
    ASSERT_EQ(tree->ReadProblems().size(), 2);
    EXPECT_TRUE(tree->ReadProblems()[0].contains("987654"));
    EXPECT_TRUE(tree->ReadProblems()[1].contains("99"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.front().startsWith(QStringLiteral("Часть объектов информационного дерева не прочитана:")));
    for (CFurnitureNode *n = scene->GetFirst(); n; n = n->GetNext())
        EXPECT_EQ(GetInfoNode(n) != nullptr, n->GetAbout()->m_Product.name == "c");
}

TEST_F(InfoTreeFixture, DamagedOrNewerImagesAreRefusedAndLeaveTheTree)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b");
    Group({a, b});
    Leaf("c");
    const QByteArray image = Image();
    ClearInfoTree(scene.get());
    for (qsizetype length = 0; length < image.size(); ++length) {
        const QByteArray cut = image.left(length);
        auto cursor = TMemoryCursor::ForRead(cut);
        EXPECT_THROW(InfoTreeRead(scene.get(), cursor, 0), NkDamagedData) << length;
        EXPECT_EQ(cursor.Offset(), 0u);
        ASSERT_TRUE(tree->GetNodes().empty()) << length;
    }
    for (CFurnitureIterator it(scene->GetFirst()); !it.Done(); it.Next()) EXPECT_EQ(Info(it.GetNode()), nullptr);

    // A node block of version 16 refuses the whole image.
    QByteArray newer = image;
    Set32(newer, 5 + 33 + 8 + 29, 16);
    auto cursor = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(InfoTreeRead(scene.get(), cursor, 0), NkDamagedData);
    EXPECT_TRUE(tree->GetNodes().empty());
    Read(image);
    EXPECT_EQ(tree->GetNodes().size(), 4u);
}

TEST_F(InfoTreeFixture, DamagedNodeCountIsRefusedWithoutMemoryForIt)
{
    // A node count the bytes cannot hold once made the read size its key index for it (a
    // gigabyte here, tens of gigabytes for larger counts) before the nodes ran out.
    Leaf("a");
    QByteArray image = Image();
    const qsizetype countAt = 5 + 33 + 4;
    ASSERT_EQ(At32(image, countAt), 1);
    Set32(image, countAt, 0x08000000);
    ClearInfoTree(scene.get());
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    auto cursor = TMemoryCursor::ForRead(image);
    EXPECT_THROW(InfoTreeRead(scene.get(), cursor, 0), NkDamagedData);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
    EXPECT_TRUE(tree->GetNodes().empty());
}

// A listener of the finished read may delete nodes just read (a cabinet dissolves into its
// boards): the node-added notices that follow hand listeners only the nodes still there.
TEST_F(InfoTreeFixture, NodesDeletedByTheAfterReadListenerAreNotAnnouncedAsAdded)
{
    Leaf("a");
    Leaf("b");
    Leaf("c");
    SecondScene second(scene.get());
    const QByteArray image = Image();
    TInfoFurnitureTree *tree2 = second.Tree;
    ASSERT_NE(tree2, nullptr);
    std::set<const TInfoFurnitureNode *> deleted;  // compared, never read
    QStringList added;
    tree2->OnNodeAdded.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
        this, 1, [&](TInfoFurnitureTree *, TInfoFurnitureNode *n) {
            if (deleted.count(n)) added << QStringLiteral("(deleted)");
            else added << n->GetName();
            return false;
        }));
    QStringList read;
    TInfoFurnitureTree::AfterTreeMemory().Connect(
        new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(
            this, 4, [&](TInfoFurnitureTree *t, std::vector<TInfoFurnitureNode *> &nodes, uint32_t mode) {
                if (t != tree2 || mode != MEMORY_READ || nodes.size() != 3) return false;
                for (TInfoFurnitureNode *n : nodes) read << n->GetName();
                deleted.insert(nodes[1]);
                second.Scene.DeleteNode(nodes[1]->GetEngineNode());
                return false;
            }));
    second.Read(image);
    TInfoFurnitureTree::AfterTreeMemory().Disconnect(
        new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(this, 4, {}));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(tree2->GetNodes().size(), 2u);
    EXPECT_EQ(added, (QStringList{read[2], read[0]}));
}

TEST_F(InfoTreeFixture, CountingHasNoSideEffectsAndSizeMatchesTheWrite)
{
    CDataNode *a = Leaf("a");
    Leaf("b");
    // The panel analysis arrives after the nodes were made: a write analyses them first.
    int analyses = 0;
    const TestAnalysis analysis(*tree, [&](TInfoFurnitureNode &node) {
        ++analyses;
        node.InfoObjs.emplace_back(new FakeInfoObj(&node, 0));
    });
    Info(a)->InfoFurns.push_back({"A", "B", 1, "C", 2.0});
    int writes = 0;
    TInfoFurnitureTree::AfterTreeMemory().Connect(
        new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(
            this, 3, [&](TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t) { return ++writes, false; }));
    const uint32_t before = tree->Memory(nullptr, MEMORY_COUNT, 0);
    EXPECT_EQ(tree->Memory(nullptr, MEMORY_COUNT, 0), before);
    EXPECT_EQ(analyses, 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(Info(a)->InfoFurns.size(), 1u);
    const QByteArray image = Image();  // sizes, then writes into exactly that many bytes
    EXPECT_EQ(analyses, 2);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(InfoTreeChanged, 0);
    EXPECT_GT(image.size(), static_cast<qsizetype>(before) + 5);
    TInfoFurnitureTree::AfterTreeMemory().Disconnect(
        new Events::TPEvent<TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &, uint32_t>::TPrEventFunctor(this, 3, {}));
}

// The tree is written without being counted again: a buffer of the counted size takes exactly
// the image, and one byte less refuses the write with the cursor left where it was.
TEST_F(InfoTreeFixture, TreeWriteFillsTheCountedSizeAndRefusesAShorterBuffer)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b");
    Group({a, b});
    Leaf("c");
    const QByteArray image = Image();
    const auto size = static_cast<qsizetype>(InfoTreeStreamSize(scene.get(), 0));
    ASSERT_EQ(image.size(), size);
    QByteArray exact(size, '\0');
    auto cursor = TMemoryCursor::ForWrite(exact);
    InfoTreeWrite(scene.get(), cursor, 0);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(exact, image);
    QByteArray shorter(size - 1, '\0');
    auto shortCursor = TMemoryCursor::ForWrite(shorter);
    EXPECT_ANY_THROW(InfoTreeWrite(scene.get(), shortCursor, 0));
    EXPECT_EQ(shortCursor.Offset(), 0u);
}

TEST_F(InfoTreeFixture, WriteOptionsChooseTheNodes)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b");
    CRootNode *group = Group({a, b});
    CDataNode *c = Leaf("c");
    Leaf(QStringLiteral("\nслужебный"));
    const auto count = [&](uint32_t options) {
        QByteArray image = Image(options);
        return At32(image, 5 + 33 + 4);
    };
    EXPECT_EQ(count(0), 4u);
    EXPECT_EQ(count(TInfoFurnitureTree::OnlySelectedObjects), 0u);
    scene->Select(group);
    EXPECT_EQ(count(TInfoFurnitureTree::OnlySelectedObjects), 3u);
    Info(group)->SetSelected(true);
    EXPECT_EQ(count(TInfoFurnitureTree::OnlySelectedBranches), 3u);
    // A service object mirrored before it got its name is left out with option 0x4.
    c->GetAbout()->m_Product.name = QStringLiteral("\nc");
    EXPECT_EQ(count(TInfoFurnitureTree::SkipServiceObjects), 3u);
}

// The analysis records' int lists read into every list type they use, over lists already holding
// other values (the spare records a read makes over), shorter and longer than the inline room,
// from bytes at an odd offset: each comes out as stored, as a resize and a copy of the bytes made
// it, and the cursor ends after the block.
TEST(IntListMemory, ReadsEveryListTypeOverOldValuesAsTheBytesHoldThem)
{
    const std::vector<int32_t> lists[] = {{}, {7}, {3, -1}, {0, 1, 2}, {9, 8, 7, 6, 5, 4, 3, 2},
                                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, INT32_MIN, INT32_MAX}};
    const std::vector<int32_t> before[] = {{}, {42}, {5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    for (const auto &stored : lists) {
        ByteWriter w;
        const qsizetype start = w.Begin("TIntList", 0);
        for (int i = 0; i < 3; ++i) {
            w.Put<int32_t>(static_cast<int32_t>(stored.size()));
            for (int32_t v : stored) w.Put(v);
        }
        w.End(start);
        const qsizetype firstList = w.Bytes.size() - 3 * qsizetype(4 + 4 * stored.size());
        ASSERT_EQ(firstList % 2, 1); // the values sit at odd addresses
        // The way the values were taken before: resized, then the bytes copied over them.
        std::vector<int32_t> copied(stored.size());
        if (!stored.empty()) std::memcpy(copied.data(), w.Bytes.constData() + firstList + 4, 4 * stored.size());
        ASSERT_EQ(copied, stored);
        for (const auto &old : before) {
            boost::container::small_vector<int32_t, 2> edge(old.begin(), old.end());
            InfoAnalysis::TIndexList index(old.begin(), old.end());
            std::vector<int32_t> plain(old);
            auto cursor = TMemoryCursor::ForRead(w.Bytes);
            MemoryBlock(&cursor, MEMORY_READ, 0, "TIntList", 0, [&](auto &m) {
                InfoAnalysis::MemoryIntList(m, edge);
                InfoAnalysis::MemoryIntList(m, index);
                InfoAnalysis::MemoryIntList(m, plain);
            });
            EXPECT_EQ(std::vector<int32_t>(edge.begin(), edge.end()), copied) << stored.size() << " over " << old.size();
            EXPECT_EQ(std::vector<int32_t>(index.begin(), index.end()), copied) << stored.size() << " over " << old.size();
            EXPECT_EQ(plain, copied);
            EXPECT_EQ(cursor.Remaining(), 0u);
        }
    }
}

// A count beyond the bytes left is refused before any value is taken, in every list type.
TEST(IntListMemory, CountBeyondTheBlockIsRefused)
{
    for (const int32_t count : {3, -1, 1 << 29}) {
        ByteWriter w;
        const qsizetype start = w.Begin("TIntList", 0);
        w.Put<int32_t>(count).Put<int32_t>(1).Put<int32_t>(2);
        w.End(start);
        const auto read = [&](auto &list) {
            auto cursor = TMemoryCursor::ForRead(w.Bytes);
            MemoryBlock(&cursor, MEMORY_READ, 0, "TIntList", 0, [&](auto &m) { InfoAnalysis::MemoryIntList(m, list); });
        };
        boost::container::small_vector<int32_t, 2> edge{4};
        InfoAnalysis::TIndexList index{4};
        std::vector<int32_t> plain{4};
        EXPECT_THROW(read(edge), NkDamagedData) << count;
        EXPECT_THROW(read(index), NkDamagedData) << count;
        EXPECT_THROW(read(plain), NkDamagedData) << count;
    }
}
