// Anchorings: a product seated in a base's slot, and the anchored object following its base
// through moves and turns.
#include "ObjectsFixture.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "objects/Anchors.h"
#include "scene/FurnitureAbout.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "regimes/SceneBinds3D.h"
#include "viewtools/Mirror.h"

#include <cstring>
#include <set>

using namespace Objects;

// Checks TAnchorsInfo, which ties an anchored object to its base and keeps it seated there. The
// fixture stores a BASE box, a SINK box and one slot row in the middle of the base's top; tests
// insert the base, seat the sink with InsertByAnchor, then move, mirror, store or delete and look
// at where the sink stands. A set that is not connected must be told of moves through
// FollowAnchor, while a connected one reacts to the tree's events. Helper functions build the
// stored blocks byte by byte, so the format is checked independently of the code that writes it. A
// second fixture adds the information tree, needed for project images and for undoing insertions.
class TObjectsAnchors : public TObjectsTest {
protected:
    void SetUp() override
    {
        TObjectsTest::SetUp();
        base = Product(QString::fromUtf8("Тумба"), "BASE", nullptr);
        base->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
        sink = Product(QString::fromUtf8("Мойка"), "SINK", nullptr);
        sink->SetModelStream(BoxStream(0, 0, 0, 0.5f, 0.2f, 0.4f), kModelFormatVersion);
        slot = db->DBTableAnchors->NewRow(nullptr);
        slot->Article = "BASE";
        slot->AnchorArticle = "SINK";
        // The slot's axes are the base's own, so an inserted sink is not turned relative to the
        // base.
        slot->OX[0] = slot->OY[1] = slot->OZ[2] = 1;
        // The middle of the base's top in its own frame: 0.6 / 2, the full height 0.85, and 0.56 /
        // 2.
        slot->X = 0.3, slot->Y = 0.85, slot->Z = 0.28;
        slot->IsModified = true;
        slot->Post();
    }
    TDBRowObjectProduct *base = nullptr, *sink = nullptr;
    TDBRowAnchor *slot = nullptr;
    CFurnitureTree tree;
};

TEST_F(TObjectsAnchors, SeatsTheProductInTheSlotAndFollowsMovesAndTurns)
{
    TAnchorsInfo anchors(&tree);
    // The tree is empty, so the new object gets index 0, which TopLevelNode takes on the next
    // line.
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    // The slot's origin in the world: the middle of the base's top.
    const D3DVECTOR origin = WorldPoint(b, {0.3f, 0.85f, 0.28f});
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    // The sink's box starts at its corner here, so the point that must meet the slot is its bottom
    // centre, (0.5 / 2, 0, 0.4 / 2), and not its origin.
    const D3DVECTOR seat = WorldPoint(s, {0.25f, 0, 0.2f});
    EXPECT_NEAR(seat.x, origin.x, 1e-5);
    EXPECT_NEAR(seat.y, origin.y, 1e-5);
    EXPECT_NEAR(seat.z, origin.z, 1e-5);
    EXPECT_EQ(anchors.GetAnchorOf(s->GetKey()), b->GetKey());
    EXPECT_EQ(anchors.CollectAnchored(b->GetKey(), true), std::vector<int32_t>{s->GetKey()});

    // Moved and turned bases carry the sink along: the seat stays on the slot's origin.
    struct TStep {
        D3DVECTOR Move;
        float Turn;
    } steps[] = {{{1, 0, 0}, 0}, {{0, 0, -2}, 0}, {{0, 0, 0}, float(M_PI / 2)}, {{0.5f, 0, 0.5f}, 0.3f}};
    // Steps add up, as each begins from the base's current matrix. The turn is multiplied after
    // that matrix, so it also swings the base about the room's origin, and the move is added last
    // so that it is not turned.
    for (const TStep &step : steps) {
        D3DMATRIX turn, m;
        SetRotateYMatrix(turn, step.Turn);
        MultiplyMatrix(m, b->GetAbout()->m_mLocal, turn);
        m(3, 0) += step.Move.x;
        m(3, 2) += step.Move.z;
        tree.SetNodeMatrix(b, m);
        tree.ApplyMatrix(b, nullptr);
        // The set is not connected to the tree, so the test tells it of the move itself, after
        // ApplyMatrix has brought the base's world matrix up to date.
        anchors.FollowAnchor(b);
        const D3DVECTOR o = WorldPoint(b, {0.3f, 0.85f, 0.28f}), p = WorldPoint(s, {0.25f, 0, 0.2f});
        EXPECT_NEAR(p.x, o.x, 1e-4);
        EXPECT_NEAR(p.y, o.y, 1e-4);
        EXPECT_NEAR(p.z, o.z, 1e-4);
    }
    anchors.RemoveAnchorings(b->GetKey());
    // 0 stands for "not anchored" in the answer.
    EXPECT_EQ(anchors.GetAnchorOf(s->GetKey()), 0);
}

// -- the stored anchorings

namespace {
QByteArray I32(int32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
QByteArray U32(uint32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
// A record header is the length of the framed name, the name between two line feeds with a closing
// zero byte, then size, version and a zero. The 3 added to the length counts those framing bytes;
// for a name of 29 characters the header takes 4 + 32 + 12 = 48 bytes.
QByteArray Header(const char *name, uint32_t version, uint32_t size)
{
    const QByteArray n(name);
    return I32(int32_t(n.size()) + 3) + '\n' + n + '\n' + QByteArray(1, '\0') + U32(size) + U32(version) + U32(0);
}
// Identity with a shift made from the seed: Matrix(2) moves by (2, 1, -2). Different seeds let a
// test notice matrices stored in the wrong order.
QByteArray Matrix(float seed)
{
    D3DMATRIX m = IdentityMatrix();
    m(3, 0) = seed, m(3, 1) = seed / 2, m(3, 2) = -seed;
    return QByteArray(reinterpret_cast<const char *>(&m), sizeof m);
}
// The inverse of Matrix. The bytes are copied rather than cast, so the array's alignment does not
// matter.
D3DMATRIX MatrixOf(const QByteArray &bytes)
{
    D3DMATRIX m;
    std::memcpy(&m, bytes.constData(), sizeof m);
    return m;
}
// One anchoring record as a version writes it.
QByteArray AnchoredRecord(uint32_t version, int32_t key, bool replace, bool invisible, bool leashes)
{
    // The common part is a key and three matrices, 4 + 3 * 64 = 196 bytes. Version 1 adds two
    // flags, version 2 a zero byte, and version 4 the leashes flag in front of that zero byte,
    // giving 200 bytes in version 4. The order of these lines is therefore the order in the stored
    // record.
    QByteArray body = I32(key) + Matrix(1) + Matrix(2) + Matrix(3);
    if (version >= 1) body += QByteArray(1, char(replace)) + QByteArray(1, char(invisible));
    if (version >= 4) body += QByteArray(1, char(leashes));
    if (version >= 2) body += QByteArray(1, '\0');
    // Built with size 0 just to learn its length, because the stored size counts the header as
    // well: 48 + 200 = 248 for version 4.
    const QByteArray head = Header("TAnchorsInfo::TFurnitAnchored", version, 0);
    return Header("TAnchorsInfo::TFurnitAnchored", version, uint32_t(head.size() + body.size())) + body;
}
// Counts are passed apart from the records so that a test can claim more or fewer than the bytes
// hold. The hidden list comes before the anchored one, and both counts are written even when the
// lists are empty.
QByteArray NodeBlock(const QByteArray &hidden, int32_t hiddenCount, const QByteArray &anchored, int32_t anchoredCount)
{
    const QByteArray body = I32(hiddenCount) + hidden + I32(anchoredCount) + anchored;
    const QByteArray head = Header("TAnchorsInfo::TBlockMemoryAnhors", 0, 0);
    return Header("TAnchorsInfo::TBlockMemoryAnhors", 0, uint32_t(head.size() + body.size())) + body;
}
QByteArray Written(TAnchorsInfo &anchors, int32_t nodeKey)
{
    // The first pass has no cursor and just counts. The second must report the same size,
    // otherwise the buffer made from the count would not fit the data.
    const uint32_t size = anchors.MemoryNodeBlock(nullptr, InfoFurniture::MEMORY_COUNT, 0, nodeKey);
    QByteArray image(int(size), '\0');
    if (size == 0) return image;
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(image);
    EXPECT_EQ(anchors.MemoryNodeBlock(&cursor, InfoFurniture::MEMORY_WRITE, 0, nodeKey), size);
    return image;
}
void Read(TAnchorsInfo &anchors, const QByteArray &image, int32_t nodeKey)
{
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
    anchors.MemoryNodeBlock(&cursor, InfoFurniture::MEMORY_READ, 0, nodeKey);
    // Leftover bytes would mean that the reader took a record for shorter than it is, which would
    // put it out of step with whatever follows.
    EXPECT_TRUE(cursor.AtEnd());
}
}

TEST_F(TObjectsAnchors, StoresTheAnchoringOfAnObjectByteForByte)
{
    TAnchorsInfo anchors(&tree);
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    // Two flags are set on the row and the third is left alone; the record expected below shows
    // that they pass from the row to the anchoring.
    slot->IsReplace = true;
    slot->IsCanLeashes = true;
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    TAnchorsInfo::TFurnitAnchored *a = anchors.FindAnchoring(s->GetKey());
    ASSERT_TRUE(a);
    // The measured matrices are replaced by known ones, so that the whole image can be compared
    // with one built by hand.
    a->BaseBound = MatrixOf(Matrix(1));
    a->AnchoredBound = MatrixOf(Matrix(2));
    a->AnchoredLocal = MatrixOf(Matrix(3));

    // The base has nothing to store; the sink holds the anchoring with the base's key.
    EXPECT_TRUE(Written(anchors, b->GetKey()).isEmpty());
    const QByteArray image = Written(anchors, s->GetKey());
    EXPECT_EQ(image, NodeBlock({}, 0, AnchoredRecord(4, b->GetKey(), true, false, true), 1));

    // Read into another document's set: the same anchoring.
    TAnchorsInfo other(&tree);
    // The sink's key is not in the record. It comes from the node whose block is read, and the
    // record names the base.
    Read(other, image, s->GetKey());
    ASSERT_EQ(other.Anchorings().size(), 1u);
    const TAnchorsInfo::TFurnitAnchored *r = other.Anchorings().front();
    EXPECT_EQ(r->AnchoredKey, s->GetKey());
    EXPECT_EQ(r->BaseKey, b->GetKey());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&r->AnchoredBound), 64), Matrix(2));
    EXPECT_TRUE(r->IsReplace && !r->IsInvisible && r->IsCanLeashes);
    EXPECT_EQ(Written(other, s->GetKey()), image);

    // Every shortened block is refused and adds nothing.
    for (int n = 0; n < image.size(); ++n) {
        // A new set per length, from 0 bytes to one less than the whole, shows that a failed read
        // leaves no half-read anchoring behind. The kind of error is left open here.
        TAnchorsInfo damaged(&tree);
        const QByteArray cut = image.left(n);
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(cut);
        EXPECT_ANY_THROW(damaged.MemoryNodeBlock(&cursor, InfoFurniture::MEMORY_READ, 0, s->GetKey())) << n;
        EXPECT_TRUE(damaged.Anchorings().empty()) << n;
    }
}

TEST_F(TObjectsAnchors, ReadsEveryRecordVersion)
{
    // Before version 3 the block belonged to the base and named the anchored object.
    struct TCase {
        uint32_t Version;
        bool Replace, Invisible, Leashes;
        bool HolderIsAnchored;
    } cases[] = {{0, true, true, true, false}, {1, true, true, true, false}, {2, false, true, true, false},
                 {3, true, false, true, true},  {4, true, false, true, true}};
    for (const TCase &c : cases) {
        TAnchorsInfo anchors(&tree);
        // The block is held by node 55 and the record names 77. Up to version 2 that reads as 77
        // anchored to 55, from version 3 as 55 anchored to 77. The tree is empty, so reading does
        // not depend on the nodes being there.
        Read(anchors, NodeBlock({}, 0, AnchoredRecord(c.Version, 77, c.Replace, c.Invisible, c.Leashes), 1), 55);
        ASSERT_EQ(anchors.Anchorings().size(), 1u) << c.Version;
        const TAnchorsInfo::TFurnitAnchored *a = anchors.Anchorings().front();
        EXPECT_EQ(a->AnchoredKey, c.HolderIsAnchored ? 55 : 77) << c.Version;
        EXPECT_EQ(a->BaseKey, c.HolderIsAnchored ? 77 : 55) << c.Version;
        // A flag that its version does not store must read as false, even though the case asks for
        // true: version 0 has none of the three, and versions 1 to 3 lack the leashes flag.
        EXPECT_EQ(a->IsReplace, c.Version >= 1 && c.Replace) << c.Version;
        EXPECT_EQ(a->IsInvisible, c.Version >= 1 && c.Invisible) << c.Version;
        EXPECT_EQ(a->IsCanLeashes, c.Version >= 4 && c.Leashes) << c.Version;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&a->BaseBound), 64), Matrix(1)) << c.Version;
    }
    // Hidden objects of older documents are kept with the node that hid them.
    const QByteArray hidden = Header("TAnchorsInfo::TFurnitInvisibled", 0, 54) + I32(91);
    TAnchorsInfo anchors(&tree);
    const QByteArray image = NodeBlock(hidden, 1, {}, 0);
    Read(anchors, image, 55);
    ASSERT_EQ(anchors.Hidden().size(), 1u);
    EXPECT_EQ(anchors.Hidden().front().HiddenKey, 91);
    // Reading and writing again must give the same bytes, so these records are not lost when an
    // older document is saved.
    EXPECT_EQ(Written(anchors, 55), image);
}

TEST_F(TObjectsAnchors, RefusesCountsBeyondTheBytesLeft)
{
    const QByteArray record = AnchoredRecord(4, 77, false, false, false);
    // With one record present, the counts are negative, one too many, and far too large. Each must
    // be refused as damaged data.
    for (int32_t count : {-1, 2, 1 << 30}) {
        TAnchorsInfo anchors(&tree);
        const QByteArray image = NodeBlock({}, 0, record, count);
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        EXPECT_THROW(anchors.MemoryNodeBlock(&cursor, InfoFurniture::MEMORY_READ, 0, 55), NkDamagedData) << count;
        EXPECT_TRUE(anchors.Anchorings().empty());
        // The same counts for the hidden list, which has no records at all here, while the
        // anchored count is a correct 0.
        const QByteArray hiddenImage = NodeBlock({}, count, {}, 0);
        auto hiddenCursor = InfoFurniture::TMemoryCursor::ForRead(hiddenImage);
        EXPECT_THROW(anchors.MemoryNodeBlock(&hiddenCursor, InfoFurniture::MEMORY_READ, 0, 55), NkDamagedData) << count;
    }
}

TEST_F(TObjectsAnchors, SelectedAnchoredObjectsMoveOnceAndADraggedOneStaysSeated)
{
    TAnchorsInfo anchors(&tree);
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    const D3DMATRIX seat = s->GetAbout()->m_mWorld;
    // Changes the matrix without telling the set, so that a test decides when FollowAnchor runs
    // and for which object.
    const auto moveBy = [&](CFurnitureNode *n, float dx) {
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        m(3, 0) += dx;
        tree.SetNodeMatrix(n, m);
        tree.ApplyMatrix(n, nullptr);
    };
    // Both selected and moved together: the sink is not carried a second time.
    tree.Select(b);
    tree.Select(s);
    moveBy(b, 1);
    moveBy(s, 1);
    anchors.FollowAnchor(b);
    anchors.FollowAnchor(s);
    // Both were moved by 1. Had the base carried the sink as well, it would stand at seat + 2.
    EXPECT_NEAR(s->GetAbout()->m_mWorld(3, 0), seat(3, 0) + 1, 1e-5);
    // The sink dragged alone goes back to its seat.
    tree.DeselectAll();
    tree.Select(s);
    moveBy(s, 0.4f);
    anchors.FollowAnchor(s);
    // The drag of 0.4 is taken back: the sink returns to seat + 1, where its base now holds it.
    EXPECT_NEAR(s->GetAbout()->m_mWorld(3, 0), seat(3, 0) + 1, 1e-5);
    // The base alone carries it.
    tree.DeselectAll();
    tree.Select(b);
    moveBy(b, -2);
    anchors.FollowAnchor(b);
    // The base went from +1 to -1, and the sink, no longer selected, goes with it.
    EXPECT_NEAR(s->GetAbout()->m_mWorld(3, 0), seat(3, 0) - 1, 1e-5);
}

TEST(ObjectsAnchorRay, CrossesTheBoxPlacedByItsFrame)
{
    D3DMATRIX turned;
    // The quarter turn sends x to -z and z to x. With the shift of 5 the unit box then covers x
    // from 5 to 6 and z from -1 to 0, so the line at z = -0.5 hits and the one at z = 0.5 misses.
    SetRotateYMatrix(turned, float(M_PI / 2));
    turned(3, 0) = 5;
    struct TCase {
        D3DVECTOR Origin, Direction;
        D3DMATRIX Frame;
        bool Hit;
    } cases[] = {
        {{0.5f, 10, 0.5f}, {0, -1, 0}, IdentityMatrix(), true},  // from above
        {{1.5f, 10, 0.5f}, {0, -1, 0}, IdentityMatrix(), false}, // beside
        {{0.5f, -10, 0.5f}, {0, -1, 0}, IdentityMatrix(), true}, // the line, not the half-line
        {{-3, 0.5f, 0.5f}, {1, 0, 0}, IdentityMatrix(), true},   // along an axis, inside the slab
        {{-3, 1.5f, 0.5f}, {1, 0, 0}, IdentityMatrix(), false},  // along an axis, outside
        {{5.5f, 10, -0.5f}, {0, -1, 0}, turned, true},           // turned a quarter and moved
        {{5.5f, 10, 0.5f}, {0, -1, 0}, turned, false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(RayCrossesBox(c.Origin, c.Direction, {0, 0, 0}, {1, 1, 1}, c.Frame), c.Hit)
            << c.Origin.x << " " << c.Origin.y << " " << c.Origin.z;
}

// -- with the information tree: the project image and the undo images carry the anchorings

class TObjectsAnchorsStored : public TObjectsAnchors {
protected:
    // The information tree must exist before a test inserts objects, as these tests rely on the
    // nodes' GetInfoNode and on the image of that tree.
    void SetUp() override
    {
        TObjectsAnchors::SetUp();
        InfoFurniture::EnableInfoTrees();
        ASSERT_TRUE(InfoFurniture::CreateInfoTree(&tree));
    }
    void TearDown() override
    {
        // Undo steps go first, while the trees they refer to are still there; the rest is taken
        // down in the reverse order of SetUp.
        UndoRedo::ClearUndo();
        InfoFurniture::DeleteInfoTree(&tree);
        InfoFurniture::DisableInfoTrees();
        TObjectsAnchors::TearDown();
    }
    // Gives the first top-level node that is not the given one, or null when that one is alone. It
    // names a particular object just when the tree holds no more than two.
    CFurnitureNode *OtherThan(CFurnitureNode *node)
    {
        for (CFurnitureNode *n = tree.GetFirst(); n; n = n->GetNext())
            if (n != node) return n;
        return nullptr;
    }
};

TEST_F(TObjectsAnchorsStored, TheProjectImageAndUndoKeepTheAnchoring)
{
    // Held by pointer so that the set can be destroyed halfway and a second one take its place on
    // the same tree.
    auto anchors = std::make_unique<TAnchorsInfo>(&tree);
    anchors->Connect();
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    // The base was inserted before this step began, so undoing it removes the sink alone.
    UndoRedo::BeginAdd(1, QStringLiteral("Вставка по привязке"));
    CFurnitureNode *s = anchors->InsertByAnchor(*sink, b, *slot, {});
    UndoRedo::EndAdd(nullptr);
    ASSERT_TRUE(s && s->GetInfoNode());
    const int32_t baseKey = b->GetKey();

    // The information tree's image holds the anchoring: read into the next document's set.
    QByteArray image(InfoFurniture::InfoTreeStreamSize(&tree, 0), '\0');
    auto writer = InfoFurniture::TMemoryCursor::ForWrite(image);
    InfoFurniture::InfoTreeWrite(&tree, writer, 0);
    // The first set goes before the second connects, so the anchoring found afterwards can have
    // come from the image alone. The scene's nodes stay, and their keys still match those in the
    // image.
    anchors.reset();
    TAnchorsInfo reread(&tree);
    reread.Connect();
    InfoFurniture::ClearInfoTree(&tree);
    auto reader = InfoFurniture::TMemoryCursor::ForRead(image);
    InfoFurniture::InfoTreeRead(&tree, reader, 0);
    EXPECT_EQ(reread.GetAnchorOf(s->GetKey()), baseKey);

    // Undo takes the sink and its anchoring away; redo brings both back, and it follows.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(OtherThan(b), nullptr);
    EXPECT_TRUE(reread.Anchorings().empty());
    ASSERT_TRUE(UndoRedo::Redo());
    // The node is looked up anew, because the pointer s from before the undo must not be used
    // after its object was removed.
    CFurnitureNode *back = OtherThan(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(reread.GetAnchorOf(back->GetKey()), baseKey);
    tree.ApplyMatrix(back, nullptr);
    const float x = back->GetAbout()->m_mWorld(3, 0);
    D3DMATRIX m = b->GetAbout()->m_mLocal;
    m(3, 0) += 1.5f;
    tree.SetNodeMatrix(b, m);
    tree.ApplyMatrix(b, nullptr);
    tree.OnNodeMoved.Fire(&tree, b);  // as scene editing tells after each step
    EXPECT_NEAR(back->GetAbout()->m_mWorld(3, 0), x + 1.5f, 1e-5);
}

// -- what other tools ask of the anchorings

TEST_F(TObjectsAnchors, LeashesSelectionWritesAndRebindingFollowTheAnchoring)
{
    TAnchorsInfo anchors(&tree);
    CFurnitureNode *b = TopLevelNode(&tree, InsertToScene(*base, &tree, 0));
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    CFurnitureNode *free = TopLevelNode(&tree, InsertToScene(*base, &tree, 0));
    ASSERT_TRUE(s && free);

    // Snapping and binds leave an anchored object alone unless its row allows leashes, and
    // never while objects are turned with the mouse.
    EXPECT_TRUE(anchors.CanMove(free->GetKey()));
    EXPECT_FALSE(anchors.CanMove(s->GetKey()));
    anchors.FindAnchoring(s->GetKey())->IsCanLeashes = true;
    EXPECT_TRUE(anchors.CanMove(s->GetKey()));
    // The mouse mode is shared by the whole program, so it is saved here and put back below;
    // otherwise later tests would run in mode 2.
    const int mode = GetMouseMode();
    SetMouseMode(2, 0);
    EXPECT_FALSE(anchors.CanMove(s->GetKey()));
    EXPECT_TRUE(anchors.CanMove(free->GetKey()));
    SetMouseMode(mode, 0);

    // A write of the selection takes the sink along with its selected base, not with another
    // object, and not for a write of everything.
    tree.Select(free);
    EXPECT_FALSE(anchors.IsRelatedToSelection(s, 2));
    tree.DeselectAll();
    tree.Select(b);
    EXPECT_TRUE(anchors.IsRelatedToSelection(s, 2));
    EXPECT_FALSE(anchors.IsRelatedToSelection(s, 0));
    EXPECT_FALSE(anchors.IsRelatedToSelection(free, 2));

    // Mirrored or scaled with the selection, the sink is bound where it then stands: the base's
    // next move keeps that place.
    tree.DeselectAll();
    tree.Select(s);
    D3DMATRIX m = s->GetAbout()->m_mLocal;
    m(3, 0) += 0.05f;
    tree.SetNodeMatrix(s, m);
    tree.ApplyMatrix(s, nullptr);
    // Takes the sink's present place as its new seat. Without this the next FollowAnchor would
    // work from the old binding and lose the shift of 0.05.
    anchors.RebindSelected();
    tree.DeselectAll();
    const D3DVECTOR before = WorldPoint(s, {0, 0, 0});
    m = b->GetAbout()->m_mLocal;
    m(3, 2) += 1;
    tree.SetNodeMatrix(b, m);
    tree.ApplyMatrix(b, nullptr);
    anchors.FollowAnchor(b);
    const D3DVECTOR after = WorldPoint(s, {0, 0, 0});
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.z, before.z + 1, 1e-5);
}

TEST_F(TObjectsAnchors, AReplacingSlotTakesAwayWhatSatThereBefore)
{
    for (const bool replace : {false, true}) {
        while (tree.GetFirst()) tree.DeleteNode(tree.GetFirst());
        TAnchorsInfo anchors(&tree);
        slot->IsReplace = replace;
        CFurnitureNode *b = TopLevelNode(&tree, InsertToScene(*base, &tree, 0));
        CFurnitureNode *first = anchors.InsertByAnchor(*sink, b, *slot, {});
        ASSERT_TRUE(first);
        // The key is kept because in the replacing pass the second insertion deletes this node,
        // and the pointer could not be asked afterwards.
        const int32_t firstKey = first->GetKey();
        CFurnitureNode *second = anchors.InsertByAnchor(*sink, b, *slot, {});
        ASSERT_TRUE(second);
        // The base and one sink when the slot replaces, the base and two sinks when it does not.
        EXPECT_EQ(TopCount(tree), replace ? 2 : 3) << replace;
        EXPECT_EQ(tree.FindNodeByKey(firstKey) != nullptr, !replace);
        EXPECT_EQ(anchors.CollectAnchored(b->GetKey(), false).size(), replace ? 1u : 2u);
    }
}

// Snapping binds leave out an anchored object unless its row allows leashes (the same hook
// keeps it out of the snap guides), and never while objects are placed (mouse mode 2).
TEST_F(TObjectsAnchors, BindsLeaveOutAnchoredObjectsThatMayNotMoveAlone)
{
    TAnchorsInfo anchors(&tree);
    // Connecting is what lets the binds ask this set; the last check of the test shows that the
    // rule ends with Disconnect.
    anchors.Connect();
    CFurnitureNode *b = TopLevelNode(&tree, InsertToScene(*base, &tree, 0));
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    tree.DeselectAll();
    Regime::TCBindsFurnitureTree binds(&tree);
    // Rebuilds the fixed binds on each call, so a changed flag or mouse mode takes effect. The set
    // drops repeats, and abs drops the sign a bind's key may carry, leaving the objects that take
    // part.
    const auto keys = [&] {
        binds.RefreshFixed(7, true);
        std::set<int32_t> k;
        for (const auto &c : binds.Binds.Fixed()) k.insert(std::abs(c->Key));
        return k;
    };
    EXPECT_EQ(keys(), (std::set<int32_t>{b->GetKey()}));
    anchors.FindAnchoring(s->GetKey())->IsCanLeashes = true;
    EXPECT_EQ(keys(), (std::set<int32_t>{b->GetKey(), s->GetKey()}));
    const int mode = GetMouseMode();
    SetMouseMode(2, 0);
    EXPECT_EQ(keys(), (std::set<int32_t>{b->GetKey()}));
    SetMouseMode(mode, 0);
    anchors.Disconnect();
    anchors.FindAnchoring(s->GetKey())->IsCanLeashes = false;
    EXPECT_EQ(keys(), (std::set<int32_t>{b->GetKey(), s->GetKey()})); // no anchors, no rule
}

// Mirroring the sink alone or its base alone binds the anchoring again where both stand: the
// base's next move carries the sink without undoing or doubling the mirror, also after the
// mirror is undone.
TEST_F(TObjectsAnchors, MirroringRebindsTheAnchoringsOfTheSelection)
{
    // The determinant of the turning and scaling part. It is negative when the object is mirrored,
    // which positions alone would not show.
    const auto determinant = [](const D3DMATRIX &m) {
        return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
               m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    };
    for (bool mirrorSink : {true, false}) {
        SCOPED_TRACE(mirrorSink ? "the sink mirrored" : "the base mirrored");
        CFurnitureTree scene;
        CControler controler;
        scene.SetController(&controler);
        TAnchorsInfo anchors(&scene);
        anchors.Connect();
        CFurnitureNode *b = TopLevelNode(&scene, InsertToScene(*base, &scene, 0));
        CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
        ASSERT_TRUE(s);
        CFurnitureNode *mirrored = mirrorSink ? s : b;
        scene.DeselectAll();
        scene.Select(mirrored);
        controler.Select(nullptr);
        // The selection lives both in the tree and in the controller, so the object is put into
        // both before the mirroring.
        controler.AddToSelection(mirrored->GetAbout());
        ASSERT_TRUE(ViewTools::ScaleSelectedObjects(&scene, -1, 1, 1));
        controler.Select(nullptr);
        // The sink must not stay selected, since a selected anchored object is not carried by its
        // base.
        scene.DeselectAll();
        scene.ApplyAllMatrices();
        const D3DVECTOR seat = WorldPoint(s, {0, 0, 0});
        const float sign = determinant(s->GetAbout()->m_mWorld);
        // Mirroring the sink turns its sign. Mirroring the base leaves the sink itself unmirrored,
        // so the sign stays positive.
        EXPECT_EQ(sign < 0, mirrorSink);

        const auto moveBase = [&](float dz) {
            D3DMATRIX m = b->GetAbout()->m_mLocal;
            m(3, 2) += dz;
            scene.SetNodeMatrix(b, m);
            scene.ApplyMatrix(b, nullptr);
            // The set is connected, so the event is enough for the sink to follow; FollowAnchor is
            // not called here.
            scene.OnNodeMoved.Fire(&scene, b);
        };
        moveBase(1);
        EXPECT_EQ(determinant(s->GetAbout()->m_mWorld) < 0, sign < 0);
        const D3DVECTOR moved = WorldPoint(s, {0, 0, 0});
        EXPECT_NEAR(moved.x, seat.x, 1e-4);
        EXPECT_NEAR(moved.z, seat.z + 1, 1e-4);
        // This move is not part of an undo step, so the base is put back by hand to where the
        // mirroring left it before that is undone.
        moveBase(-1);

        // Undone, the mirror takes its binding along: the sink follows unmirrored.
        ASSERT_TRUE(UndoRedo::Undo());
        scene.ApplyAllMatrices();
        // Measured again, because the undo may have moved the sink away from its mirrored seat.
        const D3DVECTOR before = WorldPoint(s, {0, 0, 0});
        moveBase(1);
        EXPECT_GT(determinant(s->GetAbout()->m_mWorld), 0);
        const D3DVECTOR after = WorldPoint(s, {0, 0, 0});
        EXPECT_NEAR(after.x, before.x, 1e-4);
        EXPECT_NEAR(after.z, before.z + 1, 1e-4);
        anchors.Disconnect();
        // The controller is declared after the scene and so is destroyed before it; the scene must
        // not keep its address.
        scene.SetController(nullptr);
        // The steps refer to this pass's scene, which ends here, so they are cleared and the next
        // pass starts with a new stack.
        UndoRedo::ClearUndo();
        UndoRedo::CreateUndoStack(100);
    }
}

// The queries from either side of an anchoring, and an object an older document's anchored
// object hid: shown again when the object that hid it is deleted, its record gone with it.
TEST_F(TObjectsAnchorsStored, AskedFromEitherSideAndWhatADeletedObjectHidComesBack)
{
    TAnchorsInfo anchors(&tree);
    anchors.Connect();
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    // Seen from the base the answer is the sink, and from the sink it is 0, as nothing is anchored
    // to it. GetBaseOrSelf gives an object without a base its own key.
    EXPECT_EQ(anchors.GetAnchoredTo(b->GetKey()), s->GetKey());
    EXPECT_EQ(anchors.GetAnchoredTo(s->GetKey()), 0);
    EXPECT_EQ(anchors.GetBaseOrSelf(s->GetKey()), b->GetKey());
    EXPECT_EQ(anchors.GetBaseOrSelf(b->GetKey()), b->GetKey());

    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *hidden = nullptr;
    for (CFurnitureNode *n = tree.GetFirst(); n; n = n->GetNext())
        if (n != b && n != s) hidden = n;
    ASSERT_TRUE(hidden && hidden != s && hidden != b && hidden->GetInfoNode());
    // The object is hidden by hand, and the block read below supplies the record that names the
    // sink as the one that hid it.
    hidden->GetInfoNode()->SetVisible(false);
    ASSERT_FALSE(hidden->GetInfoNode()->IsVisible());
    Read(anchors, NodeBlock(Header("TAnchorsInfo::TFurnitInvisibled", 0, 54) + I32(hidden->GetKey()), 1, {}, 0), s->GetKey());
    ASSERT_EQ(anchors.Hidden().size(), 1u);
    // The connected set learns of the deletion from the tree, and must both show the object again
    // and drop the record.
    tree.DeleteNode(s);
    EXPECT_TRUE(anchors.Hidden().empty());
    EXPECT_TRUE(hidden->GetInfoNode()->IsVisible());
}
