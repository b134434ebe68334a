// Byte images of the dimension records against fixtures written from the record tables.
#include "DimFixture.h"
#include "TestPaths.h"

#include "dimensions/BindPoint.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeStyle.h"
#include "dimensions/Text3D.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "framework/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_records {

// Each kind is checked in both directions: an object built here must write the fixture's bytes,
// and the object read from those bytes must write them again. Comparing hex strings makes a
// mismatch readable in the test's output.
TEST(DimRecords, BindRecordsOfEveryKindMatchTheirTables)
{
    // An object and the record it has to produce; the sizes stand in a separate list in the same
    // order.
    struct TCase {
        std::unique_ptr<TBindPoint> Bind;
        QByteArray Bytes;
    };
    std::vector<TCase> cases;
    cases.push_back({std::make_unique<TBindPoint>(D3DVECTOR{1, 2, 3}), PlainBind(1, 2, 3)});
    // The three numbers return as the last three words of the record. The position is no
    // constructor argument and has to be set by hand.
    auto vertex = std::make_unique<TBindPointVertexTree>(7, 0, 5, nullptr);
    vertex->Point = {1, 2, 3};
    cases.push_back({std::move(vertex), Hex("01 00000000") + Point(1, 2, 3) + Hex("07000000 00000000 05000000")});
    // The record holds four vectors: the point, the direction, one left at zero here, and B. The
    // four whole numbers and the parameter 0.5 as a ten-byte extended value follow.
    auto line = std::make_unique<TBindPointLineTree>(9, 1, 2, 3, 0.5L, nullptr);
    line->Point = {0.5f, 0, 0};
    line->Direction = {1, 0, 0};
    line->B = {1, 0, 0};
    cases.push_back({std::move(line), Hex("02 00000000") + Point(0.5f, 0, 0) + Point(1, 0, 0) + Point(0, 0, 0) + Point(1, 0, 0) +
                                          Hex("09000000 01000000 02000000 03000000") + ExtHalf()});
    // The two fractions differ, 1 and 0.5, so writing them in the wrong order would show.
    auto plane = std::make_unique<TBindPointPlaneTree>(4, 0, 11, 1.0L, 0.5L, nullptr);
    plane->Point = {1, 2, 3};
    cases.push_back({std::move(plane), Hex("03 00000000") + Point(1, 2, 3) + Hex("04000000 00000000 0B000000") + ExtOne() + ExtHalf()});
    // Every record opens with a kind byte and a four-byte reserved word. With 12 bytes for a
    // vector and 10 for an extended value that gives 5 + 12 = 17, 5 + 12 + 12 = 29, 5 + 48 + 16 +
    // 10 = 79 and 5 + 12 + 12 + 20 = 49.
    const int sizes[] = {17, 29, 79, 49};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TCase &k = cases[i];
        EXPECT_EQ(k.Bind->MemorySize(), sizes[i]);
        EXPECT_EQ(k.Bytes.size(), sizes[i]);
        EXPECT_EQ(Written(k.Bind->MemorySize(), [&](TMemoryCursor &c) { k.Bind->ToMemory(c); }).toHex(), k.Bytes.toHex());
        // Read back from the fixture, written again: the same bytes; a reserved word is ignored.
        QByteArray damaged = k.Bytes;
        // Byte 1 is the first byte of the reserved word behind the kind. The changed value must
        // not come back: the record written afterwards has zero there again.
        damaged[1] = '\x7F';
        TMemoryCursor r = TMemoryCursor::ForRead(damaged);
        auto read = TBindPoint::CreateFromMemory(r);
        ASSERT_TRUE(read);
        // Reading has to stop exactly at the record's end, because whatever is stored next begins
        // there without a separator.
        EXPECT_EQ(r.Offset(), size_t(sizes[i]));
        EXPECT_EQ(Written(read->MemorySize(), [&](TMemoryCursor &c) { read->ToMemory(c); }).toHex(), k.Bytes.toHex());
        // Every cut of the record is refused without reading past it.
        for (int n = 0; n < k.Bytes.size(); ++n) {
            // The cursor is told of n bytes although the array holds more, so a read past the cut
            // must be stopped by the cursor's own limit.
            TMemoryCursor cut = TMemoryCursor::ForRead(k.Bytes.constData(), size_t(n));
            EXPECT_THROW(TBindPoint::CreateFromMemory(cut), NkDamagedData) << n;
        }
    }
    // An unknown kind is not treated as damage here: the result is null, nothing is thrown and the
    // cursor stays at the kind byte. The record is long enough for a plain bind, so its length
    // cannot be the reason.
    const QByteArray unknown = Hex("04 00000000") + Point(0, 0, 0);
    TMemoryCursor r = TMemoryCursor::ForRead(unknown);
    EXPECT_FALSE(TBindPoint::CreateFromMemory(r));
    EXPECT_EQ(r.Offset(), 0u);
}

TEST(DimRecords, EmptyTextImageIs76Bytes)
{
    TText3D text(1, nullptr);
    // The head takes 75 bytes: the anchor index (4), a flag (1) and seven extended values (70). A
    // byte 1 closes the list of runs, which is empty here; a byte 0 would announce a run, as in
    // FullOverallRecord.
    const QByteArray expected = EmptyTextHead() + "\1"_qba;
    ASSERT_EQ(expected.size(), 76);
    EXPECT_EQ(text.ImageSize(), 76);
    EXPECT_EQ(Written(76, [&](TMemoryCursor &c) { text.WriteImage(c); }).toHex(), expected.toHex());
}

TEST(DimRecords, OverallRecordMatchesTheTablesAndReadsBack)
{
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    // 1 entry byte, record; a second with view 2; the end.
    const QByteArray second = OverallRecord(2, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    // A byte 1 stands before each record and a byte 0 ends the chunk, so the number of items is
    // stored nowhere.
    const QByteArray chunk = "\1"_qba + record + "\1"_qba + second + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(base.Items().size(), 2u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Style, 1);
    EXPECT_EQ(item->View, 0);
    EXPECT_EQ(item->NodeKey, -1);
    // The end was stored as the float 0.6, which is not exact, hence the tolerance. The label
    // gives the same length in millimetres, 600.
    EXPECT_NEAR(double(item->LengthValue), 0.6, 1e-6);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    EXPECT_EQ(base.Items()[1]->View, 2);
    // The second item belongs to view 2 and is still counted and written: the chunk holds the
    // items of all views.
    EXPECT_EQ(base.GetStreamSize(0), chunk.size());
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
}

TEST(DimRecords, ChunkLeavesOutTheItemUnderConstruction)
{
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    const QByteArray chunk = "\1"_qba + record + "\1"_qba + record + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    base.StartCreate(1, 0, 1);
    ASSERT_EQ(base.Items().size(), 3u);
    // Three items are in the list but two are counted: the end byte, and twice an entry byte with
    // its record. The announced size and the bytes written must leave out the same item, or the
    // chunk would not fit its size.
    EXPECT_EQ(base.GetStreamSize(0), 1 + (1 + record.size()) * 2);
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
    base.StopCreate();
    TSizeBaze empty(&views);
    // Without items the end byte alone is written.
    EXPECT_EQ(Written(1, [&](TMemoryCursor &c) { empty.Write(c, 0); }).toHex(), "00");
}

// Extended values beside the fixture's 0, 0.5 and 1.
QByteArray ExtQuarter() { return Hex("0000000000000080FD3F"); }
// The last two bytes, read as 0xBFFE, hold the sign bit and the exponent 16382. Less the bias of
// 16383 that is 2 to the power -1, negative: -0.5.
QByteArray ExtMinusHalf() { return Hex("0000000000000080FEBF"); }
// The exponent equals the bias, 0x3FFF, and the sign bit on top makes it 0xBFFF: -1.
QByteArray ExtMinusOne() { return Hex("0000000000000080FFBF"); }
// The exponent 0x4000 is one above the bias, which gives 2.
QByteArray ExtTwo() { return Hex("00000000000000800040"); }

// An overall record with every stored field off its default and its neighbours: orientation Y,
// the ends and their plain binds apart, the offset turned, two plane normals, reserved byte 7,
// and a label standing off its anchor 2, turned, with a plain run in Arial and the size field.
QByteArray FullOverallRecord(int32_t view, int32_t key)
{
    // Both runs share the form of their format and differ in the face name; the run of the size
    // field has a name that begins with "#".
    const QByteArray format = DefaultFormatBytes("Arial");
    QByteArray field = DefaultFormatBytes("#" + Hex("C0E2F2EED0E0E7ECE5F0"));
    // The head has the anchor index 2, the detached flag 1 and seven extended values, of which the
    // fourth, 2, is the label's offset distance. Each run follows a byte 0 and is a length
    // counting the closing zero, the characters and a format: 3 for "L=", 4 for "400". The byte 1
    // ends the runs.
    const QByteArray text = Le<int32_t>(2) + Hex("01") + ExtQuarter() + ExtHalf() + ExtMinusHalf() + ExtTwo() + ExtMinusOne() +
                            ExtOne() + ExtZero() + Hex("00") + Le<int32_t>(3) + "L=" + "\0"_qba + format + Hex("00") +
                            Le<int32_t>(4) + "400" + "\0"_qba + field + Hex("01");
    // The second of the three extended values is OffsetSin, -0.5. The number 2 before the last two
    // vectors counts the plane normals, and the reserved byte 7 stands between them and the label.
    const QByteArray body = Hex("03 01") + Point(0.1f, 0.2f, 0.3f) + Point(0.25f, 0.6f, 0.35f) + PlainBind(0.1f, 0.2f, 0.3f) +
                            PlainBind(0.25f, 0.6f, 0.35f) + ExtHalf() + ExtMinusHalf() + ExtQuarter() + Le<int32_t>(2) +
                            Point(0, 0, 1) + Point(1, 0, 0) + Hex("07") + text;
    // The head is the style byte, a marker of all ones, version 0, its own size 0x15, the view and
    // the key: 1 + 5 * 4 = 21 bytes, which is 0x15. The overall part has its own marker, version 1
    // and a size that includes these three words, hence 12 + body.size().
    return Hex("01 FFFFFFFF 00000000 15000000") + Le(view) + Le(key) + Hex("FFFFFFFF 01000000") +
           Le<uint32_t>(uint32_t(12 + body.size())) + body;
}

// While an item is selected, its label selected or typed into, the chunk holds every item as
// read: only an item under construction is left out.
TEST(DimRecords, TheChunkWithAnItemSelectedOrItsLabelEditedHoldsEveryItemAsRead)
{
    EnsureGuiApplication();
    TTopView views;
    // View and key differ between the two records, so swapped items or values taken from the
    // neighbour would change the bytes.
    const QByteArray first = FullOverallRecord(0, -1), second = FullOverallRecord(2, 77);
    const QByteArray chunk = "\1"_qba + first + "\1"_qba + second + "\0"_qba;
    const auto written = [](TSizeBaze &base) { return Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }); };
    struct TCase {
        const char *State;
        size_t Item;
        int Edit; // 0 the item selected, 1 its label selected, 2 its label typed into
    } cases[] = {{"first selected", 0, 0}, {"second selected", 1, 0}, {"label selected", 1, 1}, {"label typed", 0, 2}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.State);
        TSizeBaze base(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        base.Read(r);
        ASSERT_EQ(base.Items().size(), 2u);
        auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Orientation, 3);
        EXPECT_EQ(item->ReservedByte, 7);
        EXPECT_EQ(item->PlaneNormals.size(), 2u);
        // Halves and whole numbers are exact in binary, so these values are compared without a
        // tolerance.
        EXPECT_EQ(double(item->OffsetSin), -0.5);
        EXPECT_EQ(base.Items()[1]->NodeKey, 77);
        EXPECT_EQ(item->Texts.front()->AnchorIndex, 2);
        EXPECT_TRUE(item->Texts.front()->Detached);
        EXPECT_EQ(double(item->Texts.front()->OffsetDistance), 2.0);
        // The text joins both runs, the plain "L=" and the size field's "400".
        EXPECT_EQ(item->Texts.front()->Text(), QStringLiteral("L=400"));
        base.BeginEdit();
        base.CurrentItem = base.Items()[c.Item].get();
        TText3D &label = *base.CurrentItem->Texts.front();
        if (c.Edit == 1) label.Select();
        if (c.Edit == 2) label.BeginEdit(1);
        // This makes sure that the case has really reached its state, item selected (2), label
        // selected (4) or label typed into (3), before the chunk is measured in it.
        EXPECT_EQ(GetSizeState(), c.Edit == 0 ? 2 : c.Edit == 1 ? 4 : 3);
        EXPECT_EQ(base.GetStreamSize(0), chunk.size());
        EXPECT_EQ(written(base).toHex(), chunk.toHex());
        // GetSizeState is asked without naming a base, so editing is ended here before the next
        // case sets up its own.
        base.EndEdit();
    }
}

TEST(DimRecords, OldHeadsAndVersionZeroBodiesRead)
{
    TTopView views;
    TSizeBaze base(&views);
    // Style, view, key without a marker; a version 0 body without marker and binds.
    const QByteArray body = Hex("00 01") + Point(0, 0, 0) + Point(0.3f, 0, 0) + ExtZero() + ExtOne() + ExtZero() +
                            Le<int32_t>(0) + Hex("01") + FieldText("1");
    // The head has 9 bytes: style 1, view 1 and key -1. Where a newer record carries its marker of
    // all ones this one has the view.
    const QByteArray chunk = "\1"_qba + Hex("01 01000000 FFFFFFFF") + body + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    ASSERT_EQ(base.Items().size(), 1u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    EXPECT_EQ(item->View, 1);
    EXPECT_NEAR(item->B.x, 0.3, 1e-6);
    // Stored again with plain binds at its ends, as a version 1 record.
    const QByteArray again = Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); });
    // The first byte is the entry byte and is skipped. The next ten are the style, the marker,
    // version 0 and the first byte of the head's size 0x15, so the old head has been replaced by
    // the new form.
    EXPECT_EQ(again.mid(1, 10).toHex(), Hex("01 FFFFFFFF 00000000 15").toHex());
    // The old body had no binds; the one found here was made from the end B at 0.3.
    EXPECT_NE(again.indexOf(PlainBind(0.3f, 0, 0)), -1);
}

TEST(DimRecords, DamageIsRefusedAndKeepsTheItemsBefore)
{
    TTopView views;
    const QByteArray record = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    QByteArray version = record;
    version[5] = 1; // item record version 1
    QByteArray overallVersion = record;
    // The item's head takes 21 bytes and the marker of the overall part four more, so offset 25 is
    // the version of that part, raised from 1 to 2.
    overallVersion[21 + 4] = 2;
    QByteArray badSize = record;
    // Offset 9 is the head's size; 22 instead of 21 disagrees with what the head really holds.
    badSize[9] = 22;
    // The fourth case sets the style byte to 0, which names no kind of dimension.
    for (const QByteArray &bad : {version, overallVersion, badSize, Hex("00") + record.mid(1)}) {
        TSizeBaze base(&views);
        // A whole record goes first: the exception must not take away the item that was already
        // read.
        const QByteArray chunk = "\1"_qba + record + "\1"_qba + bad + "\0"_qba;
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        EXPECT_THROW(base.Read(r), NkDamagedData);
        EXPECT_EQ(base.Items().size(), 1u);
    }
    // The unsupported version must be reported with its own message; its leading space belongs to
    // the expected text. FAIL is reached when nothing is thrown.
    try {
        TSizeBaze base(&views);
        const QByteArray chunk = "\1"_qba + version;
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        base.Read(r);
        FAIL();
    } catch (const NkDamagedData &e) {
        EXPECT_EQ(e.Message(), QStringLiteral(" Версия записи файла не поддерживается."));
    }
    // Every prefix of a whole chunk is refused.
    const QByteArray chunk = "\1"_qba + record + "\0"_qba;
    // The longest prefix lacks just the end byte, and even that is refused: the end of the data
    // does not stand in for the end byte.
    for (int n = 0; n < chunk.size(); ++n) {
        TSizeBaze base(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(chunk.constData(), size_t(n));
        EXPECT_THROW(base.Read(r), NkDamagedData) << n;
    }
}

// A view whose camera puts the whole scene far off its pixels: what is painted is brought
// within reach of the painter's integers, the caret of the labels too.
class TFarView : public TTopView {
public:
    // The shift in pixels. Tests set it to 0 to keep the view direction alone.
    double Far = 1e12;
    // Looking along Z, onto the drawing plane of the stored overall dimension.
    D3DVECTOR ViewDirection(int) const override { return {0, 0, 1}; }
    // The shift is added to x and taken from y, so one view reaches both ends of the range. The
    // result is true for every point, whatever the top view answers, so that no point is left out
    // of the painting.
    bool Project(const D3DVECTOR &p, QPointF &out) const override
    {
        TTopView::Project(p, out);
        out += QPointF(Far, -Far);
        return true;
    }
};

// A position or length that is no number is refused when read; one far off every view is read
// and painted within reach of the painter's integers (the caret too).
TEST(DimRecords, NoNumberIsRefusedAndAFarPointIsPaintedWithinReach)
{
    TFarView views;
    // Without a shift the positions in the records are the one source of far pixels.
    views.Far = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An exponent of all ones with no fraction bits is infinity in the extended format.
    const QByteArray infinite = Hex("0000000000000080FF7F");
    QByteArray extended = OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600"));
    // The first extended 1 of the record is replaced by ten bytes of the same length. All sizes
    // stay true, so the value alone can be the reason for the refusal.
    const qsizetype one = extended.indexOf(ExtOne());
    ASSERT_GE(one, 0);
    extended.replace(one, 10, infinite);
    // Read is the expected outcome. The refused records carry a NaN or an infinity on different
    // axes and ends. The last two are huge but finite, 3e38 being just below the largest float,
    // and must be read.
    struct TCase {
        QByteArray Record;
        bool Read;
    } cases[] = {
        {OverallRecord(0, -1, PlainBind(nan, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600")), false},
        {OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, inf, 0), FieldText("600")), false},
        {OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, -inf), FieldText("600")), false},
        {extended, false},
        {OverallRecord(0, -1, PlainBind(-1e30f, 0, 0), PlainBind(1e30f, 0, 0), FieldText("600")), true},
        {OverallRecord(0, -1, PlainBind(0, 0, 3e38f), PlainBind(0.6f, 0, 3e38f), FieldText("600")), true},
    };
    std::vector<QByteArray> inputs;
    for (const TCase &c : cases) inputs.push_back("\1"_qba + c.Record + "\0"_qba);
    // The inputs fuzzing found: refused or read, each painted within reach.
    const QDir found(TestPaths::Source("tests/fuzz/regressions/dimensions"));
    // These files are whole chunks already and go in as they are, without entry and end bytes
    // around them.
    for (const QString &name : found.entryList(QDir::Files)) {
        QFile f(found.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        inputs.push_back(f.readAll());
    }
    // An empty or missing folder gives no names and no error; without this check its inputs would
    // be left out unnoticed.
    ASSERT_GT(inputs.size(), std::size(cases));
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        TSizeBaze base(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(inputs[i]);
        bool read = true;
        try {
            base.Read(r);
        } catch (const NkDamagedData &) {
            read = false;
        }
        // An outcome is prescribed for the records built above. A file from the folder may be read
        // or refused, but an exception of another type still fails the test.
        if (i < std::size(cases)) {
            EXPECT_EQ(read, cases[i].Read);
        }
        // A refused chunk may have left items behind, but they are not painted.
        if (!read) continue;
        PaintBase(base);
        for (const auto &item : base.Items())
            for (const auto &text : item->Texts) {
                // Widened to 64 bits first, because the absolute value of the lowest 32-bit
                // integer does not fit into 32 bits.
                EXPECT_LE(std::abs(int64_t(text->CaretX)), 1000000);
                EXPECT_LE(std::abs(int64_t(text->CaretY)), 1000000);
            }
    }
}

// Open and save without an edit writes the bytes it read, whether or not the views were drawn
// in between, again and again: items made by the mouse, a stored overall and a callout with a
// free text.
TEST(DimRecords, ALabelPaintedFarOffTheViewKeepsItsCaretWithinReach)
{
    const QByteArray chunk = "\1"_qba + OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600")) + "\0"_qba;
    // Besides 0 the shifts lie beyond a 32-bit integer, which ends near 2.1e9, so converting such
    // a pixel without a limit would not give a usable position.
    for (const double far : {0.0, 1e12, -1e12, 5e9}) {
        TFarView views;
        views.Far = far;
        TSizeBaze base(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(chunk);
        base.Read(r);
        PaintBase(base);
        const TText3D &label = *base.Items().front()->Texts.front();
        ASSERT_TRUE(label.LaidOut) << far;
        // Without a shift the caret has to stand near the picture, which shows that the limit does
        // not touch ordinary positions.
        if (far == 0) {
            EXPECT_LT(std::abs(label.CaretX), 2000);
            EXPECT_LT(std::abs(label.CaretY), 2000);
            continue;
        }
        // The caret stops at a million pixels. With a shift of 1e12 x becomes 1000000 and y
        // -1000000, since Project moves y the other way; with -1e12 the signs change places.
        EXPECT_EQ(label.CaretX, far > 0 ? 1000000 : -1000000) << far;
        EXPECT_EQ(label.CaretY, far > 0 ? -1000000 : 1000000) << far;
    }
}

TEST(DimRecords, OpenAndSaveWithoutAnEditKeepsTheBytesWithOrWithoutADraw)
{
    TTopView views;
    const auto written = [](TSizeBaze &base) { return Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }); };
    std::vector<QByteArray> inputs{"\1"_qba + OverallRecord(0, -1, PlainBind(0, 0, 0), PlainBind(0.6f, 0, 0), FieldText("600")) + "\0"_qba};
    QFile seed(TestPaths::Source("tests/fuzz/corpus/dimensions/note-and-text"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    inputs.push_back(seed.readAll());
    {
        TSizeBaze made(&views);
        // The same three clicks make an item of each style 1, 2 and 3.
        for (const int style : {1, 2, 3}) {
            made.StartCreate(style, 0, 1);
            ClickAll(made, {{700, 100}, {100, 100}, {400, 50}});
        }
        // Creation ends before the chunk is written, as an item under construction would be left
        // out of it.
        made.StopCreate();
        PaintBase(made);
        inputs.push_back(written(made));
    }
    inputs.push_back("\1"_qba + FullOverallRecord(0, -1) + "\1"_qba + FullOverallRecord(1, 77) + "\0"_qba);
    // Drawn from the top and along Z, where the stored overall dimensions face the view.
    TFarView alongZ;
    // With no shift this view differs from the top view in its direction only.
    alongZ.Far = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        TSizeBaze first(&views);
        TMemoryCursor r = TMemoryCursor::ForRead(inputs[i]);
        first.Read(r);
        // The first rewrite is the measure, not the input: a record in an older form is stored in
        // the current one, so its bytes may change once but not again.
        const QByteArray saved = written(first);
        // 0 does not draw, 1 draws from the top and 2 along Z.
        for (const int draw : {0, 1, 2}) {
            QByteArray last = saved;
            for (int round = 0; round < 3; ++round) {
                TSizeBaze again(draw == 2 ? static_cast<TDimViews *>(&alongZ) : &views);
                TMemoryCursor c = TMemoryCursor::ForRead(last);
                again.Read(c);
                if (draw) PaintBase(again);
                // Each round reads what the round before has written, so a small change made by
                // drawing or rounding could not hide in a single pass.
                last = written(again);
                EXPECT_EQ(last.toHex(), saved.toHex()) << i << " draw " << draw << " round " << round;
            }
        }
    }
}

TEST(DimRecords, StyleRecordIs84BytesAndAnyOtherSizeLeavesTheDefaults)
{
    // The format takes 68 bytes and four values of 4 bytes follow, 84 in all. The third of these,
    // at offset 76, is the number of decimals.
    const QByteArray defaults = DefaultFormatBytes() + Hex("00005041 9A99F93F 00000000 16000000");
    ASSERT_EQ(defaults.size(), 84);
    TTopView views;
    TSizeBaze base(&views);
    EXPECT_EQ(StyleFromBase(base).ToBytes().toHex(), defaults.toHex());
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("SizeBaze.dat"));
    // The file is closed when the lambda returns, so LoadSettings finds all of its bytes.
    const auto writeFile = [&](const QByteArray &bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Two decimals, colour red, a face name filling all 32 bytes without its zero.
    QByteArray record = defaults;
    record.replace(28, 32, QByteArray(32, 'A'));
    record.replace(64, 4, Le<uint32_t>(0xFF));
    record.replace(76, 4, Le<int32_t>(2));
    // One byte short, one byte long and empty. Each is loaded into a fresh base, so a value taken
    // over from a refused file would show against the defaults.
    for (const QByteArray &bad : {record.left(83), record + "x"_qba, QByteArray()}) {
        writeFile(bad);
        TSizeBaze other(&views);
        LoadSettings(other, name);
        EXPECT_EQ(StyleFromBase(other).ToBytes().toHex(), defaults.toHex()) << bad.size();
    }
    writeFile(record);
    LoadSettings(base, name);
    EXPECT_EQ(base.Precision, 2);
    EXPECT_EQ(base.DefaultFormat.Colour, 0xFFu);
    // The field has room for 31 characters and a closing zero, so the last of the 32 letters is
    // dropped.
    EXPECT_EQ(base.DefaultFormat.FaceName(), QString(31, QLatin1Char('A')));
    // 0.0123 metres are 12.3 millimetres. Two decimals are the most shown, not a fixed width: the
    // text is "12,3", not "12,30".
    EXPECT_EQ(base.FormatSize(0.0123), QStringLiteral("12,3"));
    ASSERT_TRUE(SaveSettings(base, name));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected = record;
    // Offset 59 is the last byte of the face name, 28 + 31. Saving puts the closing zero there;
    // all the other bytes come back as loaded.
    expected[59] = 0;
    EXPECT_EQ(f.readAll().toHex(), expected.toHex());
}

}
