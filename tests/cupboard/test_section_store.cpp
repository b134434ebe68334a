/*
 * Checks the binary blocks of a cabinet's section tree and its undo history. The storage tests
 * compare what the objects write with bytes put together by the fixture's helpers, then read such
 * bytes back, including older versions, cut blocks and impossible counts. The undo tests turn the
 * tree into a text image before and after an edit and expect undo and redo to give back the same
 * text, ids included. Both halves share the small furnished tree that the first fixture class
 * builds.
 */
#include "InteriorFixture.h"

#include "infotree/InfoNode.h"

#include <random>

using namespace InfoFurniture;
using namespace InteriorBytes;

namespace test_section_store {



QByteArray WriteSettings(TSettinsBorders &s)
{
    // Serialize is run twice: the count pass has no cursor and only returns the size, the write
    // pass then fills a buffer of exactly that size. Both passes must agree, or the buffer would
    // not fit what is written.
    QByteArray bytes(static_cast<qsizetype>(s.Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    s.Serialize(&out, MEMORY_WRITE, 0);
    return bytes;
}

// The structure of a section tree with positions, indents and ids, for before/after checks.
QString SectionImage(TSectionCupboard *s)
{
    // The image nests by recursion and follows the order of the lists, so the same parts in
    // another order give another image. A root with id 5, a vertical partition 7 at 0.3 with
    // offset 0.02 and empty children 8 and 9 reads S5(B7 1 0.3 0.02;S8()S9()). Doubles are printed
    // to six significant digits, so smaller differences do not show.
    QString out = QStringLiteral("S%1(").arg(s->FId);
    for (TBorderSection *b : s->FBorders)
        out += QStringLiteral("B%1 %2 %3 %4;").arg(b->FId).arg(b->FVertical).arg(b->GetPosition()->Value()).arg(b->FRubric->Value());
    for (TSheetSection *sh : s->FSheets)
        out += QStringLiteral("H%1 %2 %3 %4;").arg(sh->FId).arg(sh->GetPosition()->Value()).arg(sh->FRubricLeft->Value()).arg(sh->FRubricRight->Value());
    for (TSectionCupboard *c : s->FChilds) out += SectionImage(c);
    return out + QStringLiteral(")");
}

class SectionStore : public InteriorCabinet {
protected:
    // A partition and a divided child with a shelf in one of its parts.
    void Furnish()
    {
        // The partition has to come first: it splits the empty root into the two children used
        // below. The positions and offsets all differ, so a mixed-up field shows in a comparison.
        TBorderSection *b = root->AddBorder(true, 0.3);
        b->FRubric->SetAbsValue(0.02);
        root->FChilds[1]->AddBorder(false, 0.25);
        TSheetSection *sheet = root->FChilds[0]->AddSheet(0.4);
        sheet->FRubricLeft->SetAbsValue(0.01);
        sheet->FRubricRight->SetAbsValue(0.015);
        // A freshly made settings object holds false here, so true shows that the flag really
        // travels through the bytes.
        root->FSettingsBorders->FIsEven = true;
    }
};

TEST_F(SectionStore, SettingsBlocksMatchTheirBytes)
{
    TSettinsBorders s(&cabinet->FSizes);
    s.FIsEven = true;
    EXPECT_EQ(WriteSettings(s).toHex(), EvenBytes(true).toHex());
    // Version 1 carries no flag; 0 and 2 do.
    struct {
        uint32_t version;
        bool stored, expected;
    } cases[] = {{0, true, true}, {1, true, false}, {2, true, true}, {2, false, false}};
    for (const auto &c : cases) {
        TSettinsBorders read(&cabinet->FSizes);
        // In the version 1 row the stored value never reaches the bytes; the reader has to leave
        // the flag false by itself.
        const QByteArray bytes = c.version == 1 ? EvenBytes(false, 1) : Block("TSettinsBorders", c.version, 0, TFixture().U8(c.stored).Bytes);
        TMemoryCursor in = TMemoryCursor::ForRead(bytes);
        read.Serialize(&in, MEMORY_READ, 0);
        // The reader must take the whole block and stop exactly at its end, since other data may
        // follow it in a larger block.
        EXPECT_TRUE(in.AtEnd()) << c.version;
        EXPECT_EQ(read.FIsEven, c.expected) << c.version;
    }
    // The class settings: header, then the base settings block.
    struct {
        TDependPanel::TSettings *settings;
        const char *name;
    } classes[] = {{&defaults.Section, "TSectionCupboard::TSettings"},
                   {&defaults.Border, "TBorderSection::TSettingsBorder"},
                   {&defaults.Sheet, "TSheetSection::TSettings"}};
    for (const auto &c : classes) {
        // The expected bytes below begin with a fixed 1 for this flag, so it must be set for the
        // comparison to mean anything.
        EXPECT_TRUE(c.settings->Presence) << c.name;
        c.settings->PlateMaterial = QStringLiteral("ЛДСП 16");
        const QByteArray base = Block("TDependPanel::TSettings", 0, 0,
                                      TFixture().U8(1).I32(c.settings->Value).Str(QStringLiteral("ЛДСП 16")).Str(QString()).Bytes);
        QByteArray bytes(static_cast<qsizetype>(c.settings->Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
        TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
        c.settings->Serialize(&out, MEMORY_WRITE, 0);
        EXPECT_EQ(bytes.toHex(), Block(c.name, 0, 0, base).toHex()) << c.name;
    }
}

TEST_F(SectionStore, PartitionAndShelfBlocksMatchTheirBytes)
{
    Furnish();
    TBorderSection *b = root->FBorders[0];
    EXPECT_EQ(Written(b).toHex(), BorderBytes(b).toHex());
    TSheetSection *sheet = root->FChilds[0]->FSheets[0];
    EXPECT_EQ(Written(sheet).toHex(), SheetBytes(sheet).toHex());
    EXPECT_EQ(Written(root).toHex(), SectionBytes(root).toHex());
}

TEST_F(SectionStore, SectionBlockReadsIntoAFreshCabinet)
{
    Furnish();
    const QByteArray bytes = SectionBytes(root);
    TCupboard *other = NewCupboard(GroupKey());
    TSectionCupboard *read = Root(other);
    ReadInto(read, bytes);
    // The second phase of loading, run once the whole tree is read; parts whose base panel was not
    // found are dropped here.
    read->AfterSerialize(MEMORY_READ);
    ASSERT_EQ(read->FBorders.size(), 1u);
    ASSERT_EQ(read->FChilds.size(), 2u);
    EXPECT_TRUE(read->FBorders[0]->FVertical);
    EXPECT_DOUBLE_EQ(read->FBorders[0]->GetPosition()->Value(), 0.3);
    EXPECT_DOUBLE_EQ(read->FBorders[0]->FRubric->Value(), 0.02);
    EXPECT_TRUE(read->FSettingsBorders->FIsEven);
    // Neighbours are linked again, not just values: the first child's right side is the very
    // partition object that was read.
    EXPECT_EQ(read->FChilds[0]->GetRight(), read->FBorders[0]);
    TSectionCupboard *divided = read->FChilds[1];
    ASSERT_EQ(divided->FBorders.size(), 1u);
    // Stored as horizontal: turned while read, its stored sizes kept.
    TBorderSection *h = divided->FBorders[0];
    EXPECT_FALSE(h->FVertical);
    // Compares pointers: for a horizontal partition the thickness is the Y size object itself, not
    // a copy of its value.
    EXPECT_EQ(h->FThickness, h->FSize.Y);
    EXPECT_EQ(h->FPanelKind, 10);
    EXPECT_DOUBLE_EQ(h->FSize.X->Value(), root->FChilds[1]->FBorders[0]->FSize.X->Value());
    EXPECT_EQ(divided->FChilds[1]->GetBottom(), h);
    ASSERT_EQ(read->FChilds[0]->FSheets.size(), 1u);
    TSheetSection *sheet = read->FChilds[0]->FSheets[0];
    EXPECT_DOUBLE_EQ(sheet->GetPosition()->Value(), 0.4);
    EXPECT_DOUBLE_EQ(sheet->FRubricRight->Value(), 0.015);
    EXPECT_FALSE(other->FNeedsUpdate);
    // Written again: the bytes of what was read.
    EXPECT_EQ(Written(read).toHex(), SectionBytes(read).toHex());
}

TEST_F(SectionStore, OlderBlocksReadWithoutTheirLaterFields)
{
    TBorderSection *b = root->AddBorder(true, 0.3);
    // "TBorderSection" v0: the bare base number before the settings block.
    const QByteArray v0 = BorderBytes(b, 0, 0);
    TCupboard *other = NewCupboard(GroupKey());
    // Made at 0.1 on purpose, so the 0.3 expected below can only come from the bytes.
    TBorderSection *read = Root(other)->AddBorder(true, 0.1);
    ReadInto(read, v0);
    EXPECT_EQ(read->FBase.GetPanel(), b->FBase.GetPanel()); // the number names the first cabinet's side
    EXPECT_DOUBLE_EQ(read->GetPosition()->Value(), 0.3);
    // "TSectionCupboard" v0: no element key; the node is made anew later.
    TSectionCupboard *fresh = Root(NewCupboard(GroupKey()));
    // A value that is neither the old key nor -1, so the check below shows that reading resets it.
    fresh->FElementNodeKey = 12;
    ReadInto(fresh, SectionBytes(root, 0, 0));
    EXPECT_EQ(fresh->FElementNodeKey, -1);
    EXPECT_EQ(fresh->FBorders.size(), 1u);
}

TEST_F(SectionStore, EveryCutAndBadCountIsRefused)
{
    Furnish();
    const QByteArray good = SectionBytes(root);
    TCupboard *other = NewCupboard(GroupKey());
    // The list of parts covers all cabinets, so its length reveals any part left behind by a
    // failed read.
    const std::size_t parts = TDependPanel::Parts().size();
    // Tries each proper prefix, from no bytes to one byte short; the full length is left out
    // because it is valid.
    for (int n = 0; n < good.size(); ++n) {
        TSectionCupboard *target = Root(other);
        TMemoryCursor cut = TMemoryCursor::ForRead(good.constData(), n);
        EXPECT_THROW(target->Serialize(&cut, MEMORY_READ, 0), NkError) << n;
        // A failed read may leave the target half filled. Clearing it must remove those parts and
        // makes the section usable for the next cut.
        target->Clear();
        ASSERT_EQ(TDependPanel::Parts().size(), parts) << n;
    }
    // Counts: negative, more blocks than bytes, drawers, and children not one more than partitions.
    const QByteArray base = PartBytes(Root(other), 0);
    // Writes the four counts back to back, then the tail and a closing element key of -1. The
    // third count is for partitions and the fourth for children, so {0, 0, 0, 1} means one child
    // with no partition to divide it off.
    const auto section = [&](std::initializer_list<int32_t> counts, const QByteArray &tail = {}) {
        TFixture f;
        f.Append(base);
        for (int32_t c : counts) f.I32(c);
        return Block("TSectionCupboard", 1, 0, f.Bytes + tail + TFixture().I32(-1).Bytes);
    };
    const QByteArray bad[] = {section({-1, 0, 0, 0}), section({0x7fffffff, 0, 0, 0}), section({0, 1, 0, 0}),
                              section({0, 0, 0, 1}, SectionBytes(Root(NewCupboard(GroupKey())))),
                              Block("TSectionCupboard", 2, 0, base)};
    for (const QByteArray &bytes : bad) {
        TMemoryCursor in = TMemoryCursor::ForRead(bytes);
        EXPECT_THROW(Root(other)->Serialize(&in, MEMORY_READ, 0), NkDamagedData);
        Root(other)->Clear();
    }
}

TEST_F(SectionStore, PartsWithoutTheirBasePanelAreRemovedAfterReading)
{
    TBorderSection *b = root->AddBorder(true, 0.3);
    QByteArray border = BorderBytes(b);
    // The base panel number names no part.
    const QByteArray number = TFixture().I32(b->FBase.GetPanel()->FNumber).U8(1).Bytes;
    // The last match is taken because the same five bytes could also occur earlier by chance. The
    // replacement is five bytes as well, so nothing else in the block shifts.
    border.replace(border.lastIndexOf(number), number.size(), TFixture().I32(999).U8(1).Bytes);
    TFixture f;
    // One partition needs two children here; another count would be refused before the missing
    // base panel mattered.
    f.Append(PartBytes(root, 0)).I32(0).I32(0).I32(1).Append(border).I32(2);
    for (TSectionCupboard *c : root->FChilds) f.Append(SectionBytes(c));
    f.I32(-1);
    TCupboard *other = NewCupboard(GroupKey());
    TSectionCupboard *read = Root(other);
    ReadInto(read, Block("TSectionCupboard", 1, 0, f.Bytes));
    // Reading alone keeps the partition although its base is unknown; it goes only in the
    // following phase, together with both children.
    ASSERT_EQ(read->FBorders.size(), 1u);
    EXPECT_FALSE(other->FNeedsUpdate);
    read->AfterSerialize(MEMORY_READ);
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_TRUE(other->FNeedsUpdate);
}

// ---- undo

class SectionUndo : public SectionStore {};

TEST_F(SectionUndo, AddedPartitionIsTakenBackAndMadeAgain)
{
    for (bool vertical : {true, false}) {
        TBorderSection *b = nullptr;
        Step([&] { b = root->AddBorder(vertical, 0.3); });
        // Set after the recorded step, yet it is part of the image expected after redo. Undo
        // therefore has to keep the partition's state as it is when taken away, not as it was when
        // added.
        b->FRubric->SetAbsValue(0.03);
        const QString after = SectionImage(root);
        // The id is kept because the pointer must not be used once undo has removed the partition;
        // redo makes the part again under the same id.
        const int64_t id = b->FId;
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_TRUE(root->IsEmpty()) << vertical;
        EXPECT_EQ(TDependPanel::FindById(id), nullptr);
        ASSERT_TRUE(UndoRedo::Redo());
        ASSERT_EQ(root->FBorders.size(), 1u);
        EXPECT_EQ(root->FBorders[0]->FId, id);
        EXPECT_EQ(root->FBorders[0]->FVertical, vertical);
        EXPECT_EQ(SectionImage(root), after) << vertical;
        root->Clear();
    }
}

TEST_F(SectionUndo, DeletedShelfAndPartitionComeBack)
{
    Furnish();
    TSheetSection *sheet = root->FChilds[0]->FSheets[0];
    const QString before = SectionImage(root);
    Step([&] { root->FChilds[0]->DeleteSheet(sheet); });
    EXPECT_TRUE(root->FChilds[0]->FSheets.empty());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(SectionImage(root), before);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(root->FChilds[0]->FSheets.empty());
    // Brings the shelf back, so that the partition is deleted from the full tree.
    ASSERT_TRUE(UndoRedo::Undo());
    // The partition takes both children with it; all of it comes back with its ids.
    Step([&] { root->DeleteBorder(root->FBorders[0]); });
    EXPECT_TRUE(root->IsEmpty());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(SectionImage(root), before);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(root->IsEmpty());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(SectionImage(root), before);
}

TEST_F(SectionUndo, RandomEditsUndoneAndRedoneGiveTheSameImages)
{
    // Fixed seeds make each run draw the same edits, and the trace names the seed of a failure.
    for (unsigned seed : {43u, 7u, 2026u}) {
        SCOPED_TRACE(seed);
        // The history is emptied along with the tree, so the undo steps match the images of this
        // round one to one.
        UndoRedo::ClearUndo();
        root->Clear();
        std::mt19937 random(seed);
        // The first image is the empty tree, so there is one image more than there are recorded
        // steps.
        std::vector<QString> images{SectionImage(root)};
        for (int step = 0; step < 60; ++step) {
            std::vector<TSectionCupboard *> sections{root};
            // Collects the whole tree level by level while the vector grows. The loop must use an
            // index, as push_back can invalidate iterators.
            for (std::size_t i = 0; i < sections.size(); ++i)
                for (TSectionCupboard *c : sections[i]->FChilds) sections.push_back(c);
            TSectionCupboard *s = sections[random() % sections.size()];
            const int what = static_cast<int>(random() % 4);
            // Gives 0.05 to 0.34 in steps of 0.01; a draw of 47 leaves 17 and so 0.22.
            const double at = 0.05 + 0.01 * static_cast<double>(random() % 30);
            // Step tells whether the edit was recorded. A delete with nothing to delete, for
            // example, records nothing and must leave the image as it was.
            const bool recorded = Step([&] {
                if (what == 0) s->AddBorder(random() % 2 == 0, at);
                else if (what == 1) s->AddSheet(at);
                else if (what == 2 && !s->FBorders.empty()) s->DeleteBorder(s->FBorders[random() % s->FBorders.size()]);
                else if (what == 3 && !s->FSheets.empty()) s->DeleteSheet(s->FSheets[random() % s->FSheets.size()]);
            });
            if (recorded) images.push_back(SectionImage(root));
            else EXPECT_EQ(SectionImage(root), images.back()); // a refused edit changes nothing
        }
        ASSERT_GT(images.size(), 15u);
        ASSERT_LT(images.size(), 50u); // the stack keeps 50 steps
        // With 20 images there are 19 undos: the first must give images[18], the last images[0],
        // the empty tree.
        for (std::size_t i = images.size() - 1; i > 0; --i) {
            ASSERT_TRUE(UndoRedo::Undo()) << i;
            ASSERT_EQ(SectionImage(root).toStdString(), images[i - 1].toStdString()) << i;
        }
        for (std::size_t i = 1; i < images.size(); ++i) {
            ASSERT_TRUE(UndoRedo::Redo()) << i;
            ASSERT_EQ(SectionImage(root).toStdString(), images[i].toStdString()) << i;
        }
    }
}

TEST_F(SectionUndo, AStateOfAnotherChildCountIsRefused)
{
    root->AddBorder(true, 0.3);
    QByteArray state(static_cast<qsizetype>(root->SerializeUndoState(nullptr, MEMORY_COUNT, 1)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(state);
    root->SerializeUndoState(&out, MEMORY_WRITE, 1);
    // The state was taken with one partition and two children; a second partition makes three, so
    // the state no longer fits the section.
    root->AddBorder(true, 0.5);
    TMemoryCursor in = TMemoryCursor::ForRead(state);
    // The bytes themselves are whole, so this is a broken condition and not damaged data.
    EXPECT_THROW(root->SerializeUndoState(&in, MEMORY_READ, 1), NkBrokenCondition);
}

}
