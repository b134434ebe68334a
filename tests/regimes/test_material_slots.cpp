// Material slots: defaults, the list's resize, the named blocks of every version, the memory
// mode, refusals of damaged blocks, and the undo of a slot's changes by its full identity.
#include "BlockBytes.h"
#include "InfoTreeTestUtil.h"
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace InfoFurniture;

namespace test_material_slots {
// A named block of any version around a payload, framed as the framework frames it.
QByteArray Block(const char *name, uint32_t version, const QByteArray &payload)
{
    const QByteArray n(name);
    QByteArray out;
    // The length counts the name and three more bytes: two line feeds and a closing zero. For
    // "TInfoMaterial", 13 characters, it is 16.
    const int32_t length = int32_t(n.size()) + 3;
    out.append(reinterpret_cast<const char *>(&length), 4);
    out.append('\n').append(n).append('\n').append('\0');
    // The size word covers the whole block, itself included. It is computed before the words are
    // appended, hence the extra 12. The header is thus the name plus 19 bytes (4 + 3 + 12), a
    // figure the tests below use to find the payload.
    const uint32_t words[3] = {uint32_t(out.size() + 12 + payload.size()), version, 0};
    out.append(reinterpret_cast<const char *>(words), sizeof words);
    return out + payload;
}

// The argument's type sets the width: Bytes(0.018) gives the eight bytes of a double,
// Bytes(int32_t(0)) four.
template <class T> QByteArray Bytes(const T &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); }

QByteArray Text(const char *utf8)
{
    // The stored length is in bytes of the one-byte code page, not of UTF-8, and includes the
    // closing zero: "Плита" is stored as 6, then five letters and the zero.
    const QByteArray t = Cp1251::FromString(QString::fromUtf8(utf8));
    return Bytes(int32_t(t.size() + 1)) + t + QByteArray(1, '\0');
}

class MaterialSlots : public ::testing::Test {
protected:
    // Built without an owner, so no tree's storage mode applies to it.
    TInfoMaterials list{nullptr};
};

// Slot lists of records of a node in a tree, whose storage mode the test sets.
class TreeMaterialSlots : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        node = Info(Leaf());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use node
        // unchecked.
        ASSERT_NE(node, nullptr);
    }
    TInfoFurnitureNode *node = nullptr;
};

TEST_F(MaterialSlots, NewSlotsHoldTheDefaultsAndResizeReplacesThem)
{
    // The identities of the five slots are kept to show that shrinking to three makes new slots
    // instead of cutting the tail.
    list.SetCount(5);
    std::vector<uint64_t> old;
    for (uint32_t i = 0; i < 5; ++i) old.push_back(list.Get(i)->ID());
    list.SetCount(3);
    ASSERT_EQ(list.Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        TInfoMaterial *s = list.Get(i);
        EXPECT_EQ(s->Index(), int32_t(i));
        // Larger than every old identity, so none of the three slots is a survivor and no number
        // was given out again.
        EXPECT_GT(s->ID(), *std::max_element(old.begin(), old.end()));
        TInfoMaterial::TDataView v;
        TInfoMaterial::TDataState st;
        s->GetDataView(v);
        s->GetDataState(st);
        EXPECT_FLOAT_EQ(v.IorBase, 1.05f);
        EXPECT_EQ(TInfoMaterial::TDataView::PackColor(v.Absorption), 0xC0C0C0u);
        EXPECT_EQ(TInfoMaterial::TDataView::PackColor(v.Diffuse), 0u);
        EXPECT_EQ(TInfoMaterial::TDataView::PackColor(v.Specular), 0x808080u);
        EXPECT_EQ(TInfoMaterial::TDataView::PackColor(v.Emissive), 0u);
        EXPECT_EQ(v.IsCatalogue, 1);
        EXPECT_EQ(st.IsCatalogue, 1);
        EXPECT_EQ(st.Stretch, 1);
        EXPECT_FLOAT_EQ(st.SizeU, 1);
        EXPECT_FLOAT_EQ(st.SizeV, 1);
        EXPECT_EQ(s->Sizes[0] + s->Sizes[1] + s->Sizes[2], 0);
        EXPECT_TRUE(s->Name().isEmpty() && s->RenderName().isEmpty());
    }
    // The lookup takes the identity as low and high halves. Replaced slots must no longer be
    // found, or an old identity would lead to a slot that is gone.
    for (uint64_t id : old) EXPECT_EQ(FindMaterialById(uint32_t(id), uint32_t(id >> 32)), nullptr);
    EXPECT_THROW(list.Get(3), NkBrokenCondition);
    EXPECT_THROW(TInfoMaterial(nullptr, 0), NkBrokenCondition);
    TInfoMaterial::TColor c{0.25f, 1.0f, 0.5f, 0.0f};
    // Element 0 is left out of the packed value. Elements 1, 2 and 3 go to the low, middle and
    // high bytes: 1.0 gives FF, 0.5 gives 127.5 cut to 7F, and 0 gives 00.
    EXPECT_EQ(TInfoMaterial::TDataView::PackColor(c), 0x00007FFFu);
    TInfoMaterial::TDataView::UnpackColor(c, 0x00FF0000);
    // Unpacking leaves element 0 as it was, since the packed value does not carry it; the FF in
    // the third byte comes back as 1 in element 3.
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[3], 1);
}

TEST_F(MaterialSlots, BlocksRoundTripAndOlderVersionsReadTheirFields)
{
    list.SetCount(2);
    list.Get(1)->SetMaterial(QStringLiteral("Кромка"));
    list.Get(1)->Sizes[1] = 0.002f;
    list.Get(1)->Sizes[2] = 0.016f;
    TInfoMaterial::TDataState state;
    state.SizeU = 300;
    state.MappingKind = 4;
    state.AxisW[2] = 1;
    list.Get(1)->SetDataState(state);
    const QByteArray image = BlockFrom([&](TMemoryCursor *c, int mode) { return list.Memory(c, mode, 0); });
    // Written outside an undo group: no identity stored, so the slots read get fresh ones.
    const uint64_t before = list.Get(1)->ID();
    TInfoMaterials back(nullptr);
    auto cursor = TMemoryCursor::ForRead(image);
    back.Memory(&cursor, MEMORY_READ, 0);
    // The reader must use up exactly what the writer made, or whatever follows the block in a
    // larger stream would be read from the wrong place.
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_EQ(back.Count(), 2u);
    EXPECT_EQ(back.Get(1)->Name(), QStringLiteral("Кромка"));
    EXPECT_EQ(back.Get(1)->Index(), 1);
    EXPECT_FLOAT_EQ(back.Get(1)->Sizes[1], 0.002f);
    TInfoMaterial::TDataState read;
    back.Get(1)->GetDataState(read);
    EXPECT_FLOAT_EQ(read.SizeU, 300);
    EXPECT_EQ(read.MappingKind, 4);
    EXPECT_FLOAT_EQ(read.AxisW[2], 1);
    EXPECT_NE(back.Get(1)->ID(), before);

    // Versions 2 to 4 of one slot block: sizes untouched, the double into element 2, then the
    // double and the three sizes.
    TInfoMaterial::TDataView view;
    // This part is the same for all three versions: two texts, an integer, then the view and state
    // as nested blocks. Only the tail after it differs.
    const QByteArray head = Text("Плита") + Text("") + Bytes(int32_t(0)) +
                            BlockFrom([&](TMemoryCursor *c, int mode) { return view.Memory(c, mode, 0); }) +
                            BlockFrom([&](TMemoryCursor *c, int mode) { return state.Memory(c, mode, 0); });
    const float sizes[3] = {0.5f, 0.25f, 0.125f};
    const struct {
        uint32_t version;
        QByteArray tail;
        float expected[3];
    } cases[] = {
        {2, {}, {0, 0, 0}},
        {3, Bytes(0.018), {0, 0, 0.018f}},
        {4, Bytes(0.018) + QByteArray(reinterpret_cast<const char *>(sizes), sizeof sizes), {0.5f, 0.25f, 0.125f}},
    };
    for (const auto &c : cases) {
        const QByteArray block = Block("TInfoMaterial", c.version, head + c.tail);
        // A new slot for each version, so that sizes read from one case cannot pass for those of
        // the next; version 2 expects the zeros of an untouched slot.
        TInfoMaterial slot(&list, 7);
        auto cur = TMemoryCursor::ForRead(block);
        slot.MemoryBlock(&cur, MEMORY_READ, 0);
        EXPECT_TRUE(cur.AtEnd()) << c.version;
        EXPECT_EQ(slot.Name(), QStringLiteral("Плита")) << c.version;
        // In version 4 the three sizes win over the double before them: element 2 ends as 0.125,
        // not 0.018.
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(slot.Sizes[k], c.expected[k]) << c.version << " " << k;
    }
}

TEST_F(TreeMaterialSlots, MemoryModeKeepsNoSlotsAndSkipsStoredOnes)
{
    TInfoObj record(node, 0);
    TInfoMaterials &list = record.Materials;
    list.SetCount(4);
    tree->StorageMode.Mode = 1;
    const QByteArray empty = BlockFrom([&](TMemoryCursor *c, int mode) { return list.Memory(c, mode, 0); });
    // 14 characters and 19 bytes make 33, so not even a slot count follows the header.
    EXPECT_EQ(empty.size(), qsizetype(std::strlen("TInfoMaterials") + 19)); // header and options only
    // A list outside every tree is stored in full whatever a tree's mode.
    TInfoMaterials outside(nullptr);
    outside.SetCount(4);
    const QByteArray alone = BlockFrom([&](TMemoryCursor *c, int mode) { return outside.Memory(c, mode, 0); });
    // The same list is written again in the default mode. Its size equals that of the outside list
    // of four, so the short write before did not drop its slots.
    tree->StorageMode = {};
    const QByteArray full = BlockFrom([&](TMemoryCursor *c, int mode) { return list.Memory(c, mode, 0); });
    EXPECT_EQ(alone.size(), full.size());
    EXPECT_GT(full.size(), empty.size());
    TInfoObj keptRecord(node, 0);
    TInfoMaterials &kept = keptRecord.Materials;
    // One slot against the four stored ones, so a read that replaced the list would show in the
    // count.
    kept.SetCount(1);
    tree->StorageMode.ReadMode = 1;
    auto cursor = TMemoryCursor::ForRead(full);
    kept.Memory(&cursor, MEMORY_READ, 0);
    // Though the stored slots are not taken over, the cursor still has to pass them.
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(kept.Count(), 1u);
}

TEST_F(MaterialSlots, DamagedBlocksAreRefusedAndTheSlotsStay)
{
    list.SetCount(2);
    list.Get(0)->SetMaterial(QStringLiteral("ДСП"));
    const QByteArray image = BlockFrom([&](TMemoryCursor *c, int mode) { return list.Memory(c, mode, 0); });
    // The slot count is the first thing after the 33 header bytes.
    const qsizetype countAt = qsizetype(std::strlen("TInfoMaterials") + 19);
    // Two huge counts, a negative one, and 100000, which fits an integer easily but needs far more
    // bytes than an image of two slots holds.
    for (const int32_t count : {0x3FFFFFFF, int32_t(0x7FFFFFFF), -1, 100000}) {
        QByteArray damaged = image;
        std::memcpy(damaged.data() + countAt, &count, 4);
        TInfoMaterials target(nullptr);
        target.SetCount(3);
        const uint64_t first = target.Get(0)->ID();
        auto cursor = TMemoryCursor::ForRead(damaged);
        EXPECT_THROW(target.Memory(&cursor, MEMORY_READ, 0), NkDamagedData) << count;
        ASSERT_EQ(target.Count(), 3u);
        // The count alone would not show a list rebuilt with three new slots; the unchanged
        // identity does.
        EXPECT_EQ(target.Get(0)->ID(), first);
    }
    // Every truncation of a sound image.
    for (qsizetype n = 0; n < image.size(); ++n) {
        TInfoMaterials target(nullptr);
        target.SetCount(3);
        auto cursor = TMemoryCursor::ForRead(image.constData(), std::size_t(n));
        EXPECT_THROW(target.Memory(&cursor, MEMORY_READ, 0), NkDamagedData) << n;
        EXPECT_EQ(target.Count(), 3u) << n;
    }
}

TEST_F(MaterialSlots, UndoFindsTheSlotByItsWholeIdentity)
{
    UndoRedo::CreateUndoStack(10);
    list.SetCount(1);
    // With an identity of 5, for example, the new one has 7 in its high half and 5 in its low
    // half.
    TInfoMaterial *slot = list.Get(0);
    // An identity above 32 bits: a record keeping only the low half would find nothing.
    const uint64_t id = (uint64_t(7) << 32) + slot->ID();
    slot->SetID(id);
    int before = 0, after = 0;
    list.FOnBeforeChange.Connect(new Events::TPEvent<TInfoMaterial *>::TPrEventFunctor(this, 1, [&](TInfoMaterial *) {
        ++before;
        return false;
    }));
    list.FOnAfterChange.Connect(new Events::TPEvent<TInfoMaterial *>::TPrEventFunctor(this, 2, [&](TInfoMaterial *) {
        ++after;
        return false;
    }));
    for (uint32_t kind : {TInfoMaterial::UndoKindName, TInfoMaterial::UndoKindView, TInfoMaterial::UndoKindState})
        UndoRedo::EnableKind(kind);
    // Each change gets its own group, so the name and the view are undone one at a time.
    UndoRedo::BeginAdd(TInfoMaterial::UndoKindName, QStringLiteral("material"));
    slot->SetMaterial(QStringLiteral("Дуб"));
    UndoRedo::EndAdd(nullptr);
    UndoRedo::BeginAdd(TInfoMaterial::UndoKindView, QStringLiteral("view"));
    TInfoMaterial::TDataView view;
    view.Glossiness = 40;
    slot->SetDataView(view);
    UndoRedo::EndAdd(nullptr);
    // Two setters have run but each handler was called once, so only one of the two changes raises
    // these events.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    TInfoMaterial::TDataView back;
    // The last group goes first: the glossiness returns from 40 to its default 1 while the name
    // stays.
    ASSERT_TRUE(UndoRedo::Undo());
    slot->GetDataView(back);
    EXPECT_FLOAT_EQ(back.Glossiness, 1);
    EXPECT_EQ(slot->Name(), QStringLiteral("Дуб"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(slot->Name().isEmpty());
    // Redo goes in the order the changes were made, the name before the view.
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(slot->Name(), QStringLiteral("Дуб"));
    ASSERT_TRUE(UndoRedo::Redo());
    slot->GetDataView(back);
    EXPECT_FLOAT_EQ(back.Glossiness, 40);
    EXPECT_EQ(FindMaterialById(uint32_t(id), uint32_t(id >> 32)), slot);
    // A functor is known by its owner and number, so a temporary one with the same pair gives the
    // identity to disconnect. The handlers refer to this function's local counters, while the list
    // belongs to the fixture and outlives them.
    list.FOnBeforeChange.Disconnect(Events::TPEvent<TInfoMaterial *>::TPrEventFunctor(this, 1, {}).Identity());
    list.FOnAfterChange.Disconnect(Events::TPEvent<TInfoMaterial *>::TPrEventFunctor(this, 2, {}).Identity());
    UndoRedo::DestroyUndoStack();
}

} // namespace test_material_slots
