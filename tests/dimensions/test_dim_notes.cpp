// Callouts and free texts: their records against bytes written from the record tables, and
// placing, typing and dragging them in a top view.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeNote.h"
#include "framework/Error.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;
using InfoFurniture::TMemoryCursor;

namespace test_dim_notes {

// A text image of one plain run in the default format.
QByteArray RunText(const QByteArray &cp1251)
{
    return EmptyTextHead() + "\0"_qba + Le<int32_t>(int32_t(cp1251.size()) + 1) + cp1251 + "\0"_qba + DefaultFormatBytes() +
           "\1"_qba;
}
// "Выноска" in cp1251.
const QByteArray Callout = Hex("C2FBEDEEF1EAE0");

QByteArray Head(uint8_t style, int32_t view, int32_t key)
{
    return QByteArray(1, char(style)) + Hex("FFFFFFFF 00000000 15000000") + Le(view) + Le(key);
}


void ClickAt(TSizeBaze &base, int x, int y)
{
    base.MouseMove(0, x, y);
    base.MouseDown(0, 0, x, y);
    base.MouseUp(0, 0, x, y);
}

TEST(DimNotes, CalloutAndFreeTextRecordsMatchTheirTablesReadWriteAndRefuseEveryCut)
{
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray note = Head(2, 1, -1) + Point(0.1f, 0, 0.2f) + Point(0.3f, 0, 0.1f) + Point(0, -1, 0) + Point(1, 0, 0) +
                            RunText(Callout) + RunText("abc");
    const QByteArray text = Head(3, 0, -1) + Hex("01") + Point(0.5f, 0, 0.5f) + Point(0, 0, 1) + Point(0, -1, 0) + RunText("Hi");
    const QByteArray chunk = "\1"_qba + note + "\1"_qba + text + "\0"_qba;
    TMemoryCursor r = TMemoryCursor::ForRead(chunk);
    base.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(base.Items().size(), 2u);
    auto *callout = dynamic_cast<TSizeNote *>(base.Items()[0].get());
    auto *free = dynamic_cast<TSizeText *>(base.Items()[1].get());
    ASSERT_TRUE(callout && free);
    EXPECT_EQ(callout->View, 1);
    EXPECT_FLOAT_EQ(callout->Knee().x, 0.3f);
    EXPECT_FLOAT_EQ(callout->PlaneNormal.y, -1);
    EXPECT_EQ(callout->Texts[0]->Text(), QStringLiteral("Выноска"));
    EXPECT_EQ(callout->Texts[1]->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(callout->Visible);
    EXPECT_FLOAT_EQ(free->Position().z, 0.5f);
    EXPECT_FLOAT_EQ(free->Reading().z, 1);
    EXPECT_EQ(free->Text().Text(), QStringLiteral("Hi"));
    EXPECT_EQ(base.GetStreamSize(0), chunk.size());
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), chunk.toHex());
    // A hidden free text keeps its flag.
    free->Visible = false;
    QByteArray hidden = chunk;
    hidden[int(1 + note.size() + 1 + 21)] = 0;
    EXPECT_EQ(Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); }).toHex(), hidden.toHex());
    // Every cut of either record is damage.
    for (const QByteArray &record : {note, text})
        for (int n = 0; n < record.size(); ++n) {
            TSizeBaze other(&views);
            const QByteArray cut = "\1"_qba + record.left(n);
            TMemoryCursor c = TMemoryCursor::ForRead(cut);
            EXPECT_THROW(other.Read(c), NkDamagedData) << n;
        }
}

TEST(DimNotes, ACalloutIsPlacedByTwoClicksItsShelfAsLongAsItsText)
{
    TTopView views;
    TSizeBaze base(&views);
    int called = 0, index = -1;
    const auto placed = [&](TSizeNote &, int i) { ++called, index = i; };
    // Two segments under the leader: only the first that holds it hears of it.
    base.NoteTargets.push_back({{0.5f, 0, 0}, {0.6f, 0, 0}, placed});
    base.NoteTargets.push_back({{0.1f, 0, 0.1f}, {0.3f, 0, 0.1f}, placed});
    base.NoteTargets.push_back({{0.0f, 0, 0.1f}, {0.4f, 0, 0.1f}, placed});
    base.StartCreate(2, 0, 0);
    ClickAt(base, 300, 200); // the leader, on the second segment within 1 mm
    EXPECT_EQ(called, 1);
    EXPECT_EQ(index, 1);
    base.MouseMove(0, 400, 150);
    ClickAt(base, 400, 150);
    ASSERT_EQ(base.Items().size(), 2u);
    auto *callout = dynamic_cast<TSizeNote *>(base.Items()[0].get());
    ASSERT_TRUE(callout);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(callout->Leader().x, 0.2, 1e-6);
    EXPECT_NEAR(callout->Knee().x, 0.3, 1e-6);
    EXPECT_NEAR(callout->Knee().z, 0.05, 1e-6);
    EXPECT_NEAR(callout->ShelfDirection.x, 1, 1e-6);
    EXPECT_TRUE(callout->Texts[0]->Visible);
    EXPECT_FALSE(callout->Texts[1]->Visible);
    PaintBase(base);
    PaintBase(base);
    // The shelf runs under the text above it; the arrow points at the leader.
    const double width = TextWidthMetres(*callout->Texts[0], views);
    EXPECT_GT(width, 0.02);
    EXPECT_NEAR(double(callout->ShelfLength), width, 1e-9);
    EXPECT_NEAR(callout->Polyline[2].x, 0.3 + width, 1e-6);
    EXPECT_NEAR(callout->Texts[0]->TextQuad[0].x(), 400, 0.5);
    EXPECT_NEAR(callout->Texts[0]->TextQuad[0].y(), 150, 0.5);
    EXPECT_NEAR(callout->Arrows[0].Direction.x, -0.1 / std::sqrt(0.0125), 1e-5);
    // Both texts hidden: no shelf, and the item asks for another paint every time.
    for (const auto &t : callout->Texts) t->Visible = false;
    for (int i = 0; i < 2; ++i) {
        PaintBase(base);
        callout->RefreshAnchors(0);
        EXPECT_EQ(callout->ShelfLength, 0);
        EXPECT_TRUE(callout->Dirty);
    }
    base.StopCreate();
    EXPECT_EQ(base.Items().size(), 1u);
}

TEST(DimNotes, AFreeTextIsPlacedTypedAndTurnedByItsHandle)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(3, 0, 0);
    base.MouseMove(0, 300, 200);
    PaintBase(base);
    ClickAt(base, 300, 200);
    ASSERT_EQ(base.Items().size(), 2u);
    auto *free = dynamic_cast<TSizeText *>(base.Items()[0].get());
    ASSERT_TRUE(free);
    // Placed, emptied of its "T" and open for typing with the next one waiting.
    EXPECT_TRUE(free->Text().Editing);
    EXPECT_EQ(free->Text().GetLength(), 0);
    EXPECT_EQ(GetSizeState(), 3);
    EXPECT_EQ(base.CurrentItem, base.Items()[1].get());
    for (QChar ch : QStringLiteral("Фасад")) base.KeyPress(ch);
    base.TextKeyDown(13, 0);
    EXPECT_EQ(GetSizeState(), 1);
    EXPECT_EQ(free->Text().Text(), QStringLiteral("Фасад"));
    EXPECT_NEAR(free->Position().x, 0.2, 1e-6);
    EXPECT_NEAR(free->Reading().x, 1, 1e-6);
    PaintBase(base);
    // A press on the text picks it in the editing state.
    base.BeginEdit();
    PaintBase(base);
    const QPointF on = (free->Text().TextQuad[0] + free->Text().TextQuad[2]) / 2;
    EXPECT_EQ(free->HitDistance(int(on.x()), int(on.y()), 0), 0);
    EXPECT_EQ(free->HitDistance(700, 390, 0), -1);
    // The second handle onto the position changes nothing; a few pixels off the screen's
    // vertical snaps to it.
    TDimMouse m;
    m.X = 300, m.Y = 200;
    views.Ray(m.X, m.Y, m.Origin, m.Direction);
    free->DragHandle(m, 1);
    EXPECT_NEAR(free->Reading().x, 1, 1e-6);
    m.X = 303, m.Y = 100;
    views.Ray(m.X, m.Y, m.Origin, m.Direction);
    free->DragHandle(m, 1);
    EXPECT_NEAR(free->Reading().x, 0, 1e-6);
    EXPECT_NEAR(std::fabs(free->Reading().z), 1, 1e-6);
    base.EndEdit();
    // Written and read back.
    TSizeBaze copy(&views);
    QByteArray bytes = Written(base.GetStreamSize(0), [&](TMemoryCursor &c) { base.Write(c, 0); });
    TMemoryCursor r = TMemoryCursor::ForRead(bytes);
    copy.Read(r);
    ASSERT_EQ(copy.Items().size(), 1u);
    EXPECT_EQ(copy.Items()[0]->Texts.front()->Text(), QStringLiteral("Фасад"));
}

}

namespace test_dim_notes {

TEST(DimNotes, ACalloutRecordIsCopiedAndPastedAtTheMouse)
{
    EnsureGuiApplication();
    TTopView views;
    TSizeBaze base(&views);
    const QByteArray note = Head(2, 0, -1) + Point(0.1f, 0, 0.2f) + Point(0.3f, 0, 0.1f) + Point(0, -1, 0) + Point(1, 0, 0) +
                            RunText(Callout) + RunText("abc");
    const QByteArray size = Le<int32_t>(int32_t(note.size()));
    base.MouseMove(0, 300, 300);
    // Pasted twice: two callouts, their leaders where the mouse's ray meets their plane.
    for (int i = 0; i < 2; ++i) {
        auto *pasted = dynamic_cast<TSizeNote *>(base.PasteRecord(note, size));
        ASSERT_TRUE(pasted);
        EXPECT_TRUE(pasted->Visible);
        EXPECT_FLOAT_EQ(pasted->Leader().x, 0.2f);
        EXPECT_FLOAT_EQ(pasted->Leader().z, 0.2f);
        EXPECT_FLOAT_EQ(pasted->Knee().x, 0.4f);
        EXPECT_FLOAT_EQ(pasted->Knee().z, 0.1f);
        EXPECT_EQ(pasted->Texts[1]->Text(), QStringLiteral("abc"));
    }
    EXPECT_EQ(base.Items().size(), 2u);
    // A length that disagrees with the record, a record longer than its own bytes, a cut one,
    // style 0 or an unknown style: nothing is pasted and nothing is left behind.
    const QByteArray cases[][2] = {{note, Le<int32_t>(int32_t(note.size()) + 10)},
                                   {note, Le<int32_t>(int32_t(note.size()) - 1)},
                                   {note, QByteArray("\1\0", 2)},
                                   {note + "x", Le<int32_t>(int32_t(note.size()) + 1)},
                                   {note.left(40), Le<int32_t>(40)},
                                   {"\0"_qba + note.mid(1), size},
                                   {"\5"_qba + note.mid(1), size}};
    for (const auto &k : cases) EXPECT_EQ(base.PasteRecord(k[0], k[1]), nullptr) << k[0].size();
    EXPECT_EQ(base.Items().size(), 2u);
    // A ray along the callout's plane misses it: the pasted callout stays hidden.
    QByteArray flat = note;
    const QByteArray side = Point(1, 0, 0);
    flat.replace(21 + 24, 12, side);
    auto *hidden = base.PasteRecord(flat, size);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->Visible);

    // Copied: the record of the pasted callout, written for pasting, with its new leader and knee.
    base.BeginEdit();
    base.CurrentItem = base.Items()[0].get();
    ASSERT_TRUE(base.CanCopy());
    // The knee as the paste computed it (checked near (0.4, 0, 0.1) above).
    const D3DVECTOR knee = static_cast<TSizeNote *>(base.CurrentItem)->Knee();
    const QByteArray moved = note.left(21) + Point(0.2f, 0, 0.2f) + Point(knee.x, knee.y, knee.z) + note.mid(21 + 24);
    EXPECT_EQ(base.CopyRecord().toHex().toStdString(), moved.toHex().toStdString());
    EXPECT_TRUE(base.PasteRecord(base.CopyRecord(), size));
    EXPECT_EQ(base.Items().size(), 4u);
    // Only callouts are copied.
    base.CurrentItem = base.CreateSize(3, nullptr);
    EXPECT_FALSE(base.CanCopy());
    EXPECT_TRUE(base.CopyRecord().isEmpty());
}

}
