// The draft document record and the drafts chunk against images written from their tables.
#include "DraftFixture.h"

#include "dimensions/SizeGabarite.h"
#include "drafts/DraftState.h"
#include "framework/Error.h"

#include <gtest/gtest.h>

using namespace Drafts;
using namespace DraftFixture;

namespace test_draft_records {

// Builds the record by hand, field block after field block, so that it checks TViewPanel's writer
// independently. The order of the appends is the stored order, and the sizes add up to 2665 bytes
// before the two closing texts.
QByteArray DefaultRecord()
{
    // The second word is the record's own full length, the two leading words and both empty texts
    // included.
    QByteArray r = Le<int32_t>(0) + Le<int32_t>(2675) + QByteArray(12, '\0');
    for (int i = 0; i < 48; ++i) r += Le<int32_t>(4);
    // Each value fills twelve bytes in a row before the next begins: twelve 5s, then twelve 3s, 1s
    // and 0s. The 48 bytes are grouped, not interleaved.
    for (const char kind : {5, 3, 1, 0}) r += QByteArray(12, kind);
    for (int i = 0; i < 48; ++i) r += Le<int32_t>(1);
    // The division is done in double and rounded to float once; the comparison is byte for byte,
    // so even a last-bit difference would show.
    const float third = float(11.0 / 3.0);
    for (int i = 0; i < 48; ++i) r += Point(third, third, third);
    for (int i = 0; i < 48; ++i) r += Point(-0.577f, 0.577f, -0.577f);
    for (int i = 0; i < 48; ++i) r += Point(0, 0, 0);
    r += Le<int32_t>(-1) + Hex("01") + QByteArray(12, '\1') + Le<int32_t>(0);
    // 384 + 32 + 48 = 464 zero bytes take the record from 2201 to 2665; an empty text then takes 5
    // bytes, and two of them give 2675.
    r += QByteArray(384 + 32 + 48, '\0');
    return r + TextField("") + TextField("");
}

TEST(DraftRecords, ADefaultDocumentIs2675BytesInTheTablesOrder)
{
    const TViewPanel d;
    const QByteArray expected = DefaultRecord();
    // Guards the hand-built table itself: a miscounted block stops the test here instead of
    // showing up as a long hex difference below.
    ASSERT_EQ(expected.size(), 2675);
    EXPECT_EQ(d.GetStreamSize(), 2675);
    const QByteArray written = Written(2675, [&](TMemoryCursor &c) { d.Write(c); });
    EXPECT_EQ(written.toHex(), expected.toHex());
    // The up vectors stand before the targets.
    EXPECT_EQ(written.mid(1028, 12).toHex(), Point(-0.577f, 0.577f, -0.577f).toHex());
    // The offsets follow from the table: 20 + 192 + 48 + 192 + 576 = 1028 for the first vector
    // block, and 48 points of 12 bytes later, 1028 + 576 = 1604. Any field added before them moves
    // both.
    EXPECT_EQ(written.mid(1604, 12).toHex(), Point(0, 0, 0).toHex());
}

TEST(DraftRecords, AFilledDocumentMatchesItsTableReadsBackAndRefusesEveryCut)
{
    TViewPanel d;
    Fill(d, QString::fromUtf8("Стол"), QStringLiteral("2"), 42);
    // The name is given as its Windows-1251 bytes, one per Cyrillic letter, while the document
    // holds it as a QString; the test therefore covers the text conversion too.
    const QByteArray expected = FilledRecord(Hex("D1F2EEEB"), "2", 42);
    // A text costs 5 bytes plus its characters: four letters make 9, the single digit 6.
    EXPECT_EQ(expected.size(), 2665 + 9 + 6);
    EXPECT_EQ(Written(d.GetStreamSize(), [&](TMemoryCursor &c) { d.Write(c); }).toHex(), expected.toHex());

    // Read into a document whose unsaved fields are set: they stay.
    TViewPanel read;
    read.FExploded = 1;
    read.FIsInclude = 0;
    read.FAutoSized[3] = 1;
    read.FTreeItem = 5;
    TMemoryCursor c = TMemoryCursor::ForRead(expected);
    // No scene tree is passed, so only the stored fields are under test here; finding the node by
    // its key has its own test below.
    read.Read(c, nullptr);
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(read.FName, QString::fromUtf8("Стол"));
    EXPECT_EQ(read.FLayout, 4);
    EXPECT_EQ(read.FMaximized[7], 3);
    EXPECT_DOUBLE_EQ(read.FPendingScale[size_t(Cell(1, 3))], 0.1);
    EXPECT_EQ(read.FExploded, 1);
    EXPECT_EQ(read.FIsInclude, 0);
    EXPECT_EQ(read.FAutoSized[3], 1);
    EXPECT_EQ(read.FTreeItem, 5);
    // Writing the document again compares all the saved fields at once, including those not
    // checked one by one above.
    EXPECT_EQ(Written(read.GetStreamSize(), [&](TMemoryCursor &w) { read.Write(w); }).toHex(), expected.toHex());

    // The leading word and the stored size are read over: a record with either changed reads
    // the same fields and is written as the table has it.
    QByteArray lead = expected, bigger = expected, smaller = expected;
    lead[0] = 1;
    // Offset 4 is the low byte of the little-endian size word, so the stored size is off by one in
    // each direction.
    bigger[4] = char(bigger[4] + 1);
    smaller[4] = char(smaller[4] - 1);
    for (const QByteArray &changed : {lead, bigger, smaller}) {
        TViewPanel again;
        TMemoryCursor r = TMemoryCursor::ForRead(changed);
        again.Read(r, nullptr);
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(Written(again.GetStreamSize(), [&](TMemoryCursor &w) { again.Write(w); }).toHex(), expected.toHex());
    }

    // A cut anywhere, and a layout no button names outside the twelve, are damage; the document
    // stays as it was.
    std::vector<QByteArray> bad;
    for (const int32_t layout : {12, -1, 1000000}) bad.push_back(WithoutLayoutButtons(expected, layout));
    // The cuts run from the empty record to one byte short of the whole. They follow three bad
    // layouts in the list, so a failure printed as i = 3 + n means a cut to n bytes.
    for (int n = 0; n < expected.size(); ++n) bad.push_back(expected.left(n));
    for (size_t i = 0; i < bad.size(); ++i) {
        TViewPanel kept;
        TMemoryCursor r = TMemoryCursor::ForRead(bad[i]);
        EXPECT_THROW(kept.Read(r, nullptr), NkDamagedData) << i;
        // Still writing the default record shows that a failed read leaves no half-filled fields,
        // even when the cut falls in the last text.
        EXPECT_EQ(Written(2675, [&](TMemoryCursor &w) { kept.Write(w); }).toHex(), DefaultRecord().toHex()) << i;
    }
    // With no button down, a layout of the twelve reads; with a button down, the button decides.
    for (const QByteArray &fine : {WithoutLayoutButtons(expected, 0), WithoutLayoutButtons(expected, 11), WithLayout(expected, 12)}) {
        TViewPanel read;
        TMemoryCursor r = TMemoryCursor::ForRead(fine);
        EXPECT_NO_THROW(read.Read(r, nullptr));
    }
}

TEST(DraftRecords, AReadDocumentFindsItsObjectByKey)
{
    // One box in the tree, so its key is the only one that should be found; the key 77 higher and
    // -1 must both give no node.
    CFurnitureTree tree;
    CDataNode *box = AddBox(tree, {1, 1, 1});
    for (const auto &[key, node] : std::vector<std::pair<int32_t, CFurnitureNode *>>{{box->GetKey(), box}, {box->GetKey() + 77, nullptr}, {-1, nullptr}}) {
        const QByteArray record = FilledRecord("", "", key);
        TViewPanel d;
        // The node is set beforehand so that a null result proves the read replaced it, rather
        // than that it was never set.
        d.FNode = box;
        TMemoryCursor c = TMemoryCursor::ForRead(record);
        d.Read(c, &tree);
        EXPECT_EQ(d.FNode, node) << key;
        // The key survives even when no node answers to it, so the document still knows which
        // object it was drawn from.
        EXPECT_EQ(d.FNodeKey, key);
    }
}

// The chunk: 0, its size, five texts, the sheet's ratio and scale, the documents, the items.
QByteArray Chunk(const std::vector<QByteArray> &texts, double ratio, double scale, const std::vector<QByteArray> &records,
                 const QByteArray &items)
{
    QByteArray body;
    for (const QByteArray &t : texts) body += TextField(t);
    body += Le(ratio) + Le(scale) + Le<int32_t>(int32_t(records.size()));
    for (const QByteArray &r : records) body += r;
    body += items;
    // The stored size counts the two leading words as well: five empty texts, the sheet, no
    // documents and the closing byte make 25 + 16 + 4 + 1 = 46, stored as 54.
    return Le<int32_t>(0) + Le<int32_t>(int32_t(8 + body.size())) + body;
}

// A 01 byte announces each dimension and a 00 byte after the last one ends the list; callers add
// that 00 themselves. No count is stored.
QByteArray OneOverall() { return Hex("01") + OverallRecord(1, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600")); }

TEST(DraftChunk, TextsSheetDocumentsAndADimensionComeBackByteForByteWithoutTheWindow)
{
    EnsureGuiApplication();
    const QByteArray image = Chunk({"A-17", Hex("30312E3132"), "", Hex("C8E2E0EDEEE2"), "author"}, 29.0 / 21.0, 0.9,
                                   {FilledRecord("", "1", 12), FilledRecord(Hex("D1F2EEEB"), "2", 40)}, OneOverall() + Hex("00"));
    TDraftState state;
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    state.Read(c, uint32_t(image.size()), nullptr);
    EXPECT_TRUE(c.AtEnd());
    // No document of the window matched them (it was never shown): both are kept, in order.
    ASSERT_EQ(state.FDocuments.size(), 2u);
    EXPECT_EQ(state.FDocuments[0].FNodeKey, 12);
    EXPECT_EQ(state.FDocuments[1].FName, QString::fromUtf8("Стол"));
    // The fourth text is given in Windows-1251 bytes, so this checks both its place among the five
    // and its decoding.
    EXPECT_EQ(state.TitleTexts[TitleCustomer], QString::fromUtf8("Иванов"));
    EXPECT_DOUBLE_EQ(state.ScaleSheet, 0.9);
    ASSERT_EQ(state.Baze().Items().size(), 1u);
    EXPECT_TRUE(dynamic_cast<Dimensions::TSizeGabarite *>(state.Baze().Items()[0].get()));
    EXPECT_EQ(state.GetStreamSize(), image.size());
    EXPECT_EQ(Written(state.GetStreamSize(), [&](TMemoryCursor &w) { state.Write(w); }).toHex(), image.toHex());
}

TEST(DraftChunk, EveryCutATrailingByteAndALayoutOutsideTheTwelveAreDamageTheLeadAndSizeAreNot)
{
    EnsureGuiApplication();
    const QByteArray record = FilledRecord("", "", 3);
    const QByteArray image = Chunk({"1", "", "", "", ""}, 0.7, 0.5, {record}, OneOverall() + Hex("00"));
    // The first two entries are the trailing byte and the bad layout; the cuts follow, so index i
    // of 2 or more is a cut to i - 2 bytes.
    std::vector<QByteArray> bad{image + "\0"_qba,
                                Chunk({"1", "", "", "", ""}, 0.7, 0.5, {WithoutLayoutButtons(record, 12)}, OneOverall() + Hex("00"))};
    for (int n = 0; n < image.size(); ++n) bad.push_back(image.left(n));
    for (size_t i = 0; i < bad.size(); ++i) {
        TDraftState state;
        TMemoryCursor c = TMemoryCursor::ForRead(bad[i]);
        // The chunk's length is what the project file gives, the whole payload.
        try {
            state.Read(c, uint32_t(bad[i].size()), nullptr);
            // Reached only if nothing was thrown. Another type of exception is not caught below
            // and fails the test as well.
            ADD_FAILURE() << i << " was read";
        } catch (const NkDamagedData &e) {
            // The message is checked for the bad layout alone, whose chunk is otherwise complete.
            if (i == 1) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Чертежи проекта повреждены."));
            }
        }
    }
    // A leading word other than 0 and a stored size that disagrees are read over.
    QByteArray lead = image, size = image;
    lead[0] = 1;
    // Changing just the low byte is enough, since even a wrap from 0 to 255 leaves a size that
    // disagrees.
    size[4] = char(size[4] - 1);
    for (const QByteArray &changed : {lead, size}) {
        TDraftState state;
        TMemoryCursor c = TMemoryCursor::ForRead(changed);
        state.Read(c, uint32_t(changed.size()), nullptr);
        EXPECT_TRUE(c.AtEnd());
        ASSERT_EQ(state.FDocuments.size(), 1u);
        EXPECT_EQ(state.FDocuments[0].FNodeKey, 3);
        // The original image comes back, not the changed one: the lead and the size are written
        // afresh and not carried over from what was read.
        EXPECT_EQ(Written(state.GetStreamSize(), [&](TMemoryCursor &w) { state.Write(w); }).toHex(), image.toHex());
    }
}

TEST(DraftChunk, WritingKeepsEveryDimension)
{
    EnsureGuiApplication();
    QByteArray items;
    // The 130 records are identical, so the test also fails if equal dimensions are merged or
    // dropped.
    for (int i = 0; i < 130; ++i) items += OneOverall();
    const QByteArray image = Chunk({"", "", "", "", ""}, 29.0 / 21.0, 0.9, {}, items + Hex("00"));
    TDraftState state;
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    state.Read(c, uint32_t(image.size()), nullptr);
    EXPECT_EQ(Written(state.GetStreamSize(), [&](TMemoryCursor &w) { state.Write(w); }).toHex(), image.toHex());
    // Counted after the write, so writing must not remove dimensions from the state either.
    EXPECT_EQ(state.Baze().Items().size(), 130u);
}

TEST(DraftChunk, ClearLeavesNoDocumentsTextsOrDimensions)
{
    EnsureGuiApplication();
    const QByteArray image = Chunk({"1", "2", "3", "4", "5"}, 0.7, 0.5, {FilledRecord("", "", 3)}, OneOverall() + Hex("00"));
    TDraftState state;
    int cleared = 0;
    state.OnClear = [&] { ++cleared; };
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    state.Read(c, uint32_t(image.size()), nullptr);
    state.Clear();
    // The count covers the read and the clear together, so the hook must have run exactly once
    // over both.
    EXPECT_EQ(cleared, 1);
    // The sheet stays as the window's settings have it; the rest of the project's drafts go.
    EXPECT_EQ(Written(state.GetStreamSize(), [&](TMemoryCursor &w) { state.Write(w); }).toHex(),
              Chunk({"", "", "", "", ""}, 0.7, 0.5, {}, Hex("00")).toHex());
}

}
