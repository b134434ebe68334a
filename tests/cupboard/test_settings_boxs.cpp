/*
 * Checks the drawer settings' stored form and the sharing of leftover height between their gaps.
 * Expected blocks are put together field by field from the settings' own values, then compared
 * with what Serialize writes or handed to it to read. Reading is tried with a complete block, with
 * each shorter cut of it, with an old version and with one newer than the reader accepts. The gap
 * test uses no blocks: it sets a height, calls DistributeGaps and looks at the three gaps.
 */
#include "InteriorFixture.h"

using namespace InfoFurniture;
using namespace InteriorBytes;

namespace test_settings_boxs {

class SettingsBoxs : public InteriorFixture {
protected:
    TGDimension3D sizes;
};

// Serialize runs twice: the counting pass takes no cursor and returns the size for the buffer,
// then the writing pass fills it. The end check fails if the writing pass stops short of the
// counted size, so both passes must cover the same fields.
QByteArray Written(TSettingsBoxs &s)
{
    QByteArray bytes(static_cast<qsizetype>(s.Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    s.Serialize(&out, MEMORY_WRITE, 0);
    EXPECT_TRUE(out.AtEnd());
    return bytes;
}

// The fields of the table up to `version`.
QByteArray BoxsBytes(TSettingsBoxs &s, uint32_t version)
{
    TFixture f;
    // The order of the appends is the stored order; moving one breaks the comparison even when all
    // the values are right.
    for (TDimension *d : {s.FGapTop.get(), s.FGapBottom.get(), s.FGapBetween.get()}) f.Append(DimBytes(d));
    for (double v : s.FIndentFront) f.F64(v);
    f.U8(s.FFrontInclude).U8(s.FIncludeFront).U8(s.FBackInclude).U8(s.FBottomInclude).U8(s.FIsLeft).U8(s.FIsRight);
    // Versions only append: a version 3 block holds the base fields and the groups of 1, 2 and 3.
    // A new field therefore needs a new group at the end.
    if (version >= 1) f.U8(s.FIsCutter).F64(s.FCutterDepth).F64(s.FCutterWidth).U8(s.FCutterIsQuarter).F64(s.FRubricBottom);
    if (version >= 2) f.I32(s.FTypeFront);
    if (version >= 3) f.Str(s.FGuides).Str(s.FHands).I32(s.FCountHands).F64(s.FGapHands).F64(s.FHeightHands);
    if (version >= 4) f.U8(s.FHeightMode);
    if (version >= 5) f.U8(s.FIsFrontPanel).U8(s.FIsBackPanel).U8(s.FIsFront);
    if (version >= 6) f.F64(s.FGapBottomRight).F64(s.FGapBottomLeft).F64(s.FGapBottomFront).F64(s.FGapBottomBack);
    return Block("TSettingsBoxs", version, 0, f.Bytes);
}

TEST_F(SettingsBoxs, NewSettingsAndTheirBlock)
{
    TSettingsBoxs s(&sizes);
    EXPECT_DOUBLE_EQ(s.FGapTop->Value(), 0.001);
    EXPECT_DOUBLE_EQ(s.FGapBottom->Value(), 0.001);
    EXPECT_DOUBLE_EQ(s.FGapBetween->Value(), 0.003);
    EXPECT_FALSE(s.FGapTop->Relative());
    EXPECT_EQ(s.FGapTop->Group(), &sizes.Y);
    EXPECT_EQ(s.FIndentFront, (std::array<double, 4>{0.01, 0.01, 0.01, 0.01}));
    EXPECT_DOUBLE_EQ(s.FGapHands, 0.02);
    EXPECT_EQ(s.FCountHands, 1);
    EXPECT_EQ(s.FTypeFront, 1);
    // Every field set apart from its default, then written.
    s.FIndentFront = {0.011, 0.012, 0.013, 0.014};
    s.FIncludeFront = s.FBottomInclude = s.FIsCutter = s.FCutterIsQuarter = true;
    s.FIsRight = s.FIsBackPanel = false;
    s.FCutterDepth = 0.008;
    s.FCutterWidth = 0.004;
    s.FRubricBottom = 0.012;
    s.FTypeFront = 4;
    s.FGuides = QStringLiteral("Направляющие 450");
    s.FHands = QStringLiteral("Ручка 96");
    s.FCountHands = 2;
    s.FHeightHands = 0.05;
    s.FHeightMode = 2;
    s.FGapBottomRight = 0.001;
    s.FGapBottomBack = 0.004;
    s.FGuideHeight = 0.045; // not stored
    EXPECT_EQ(Written(s).toHex(), BoxsBytes(s, 6).toHex());
    // Read into new settings: the same bytes again.
    TSettingsBoxs read(&sizes);
    const QByteArray bytes = BoxsBytes(s, 6);
    TMemoryCursor in = TMemoryCursor::ForRead(bytes);
    read.Serialize(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Written(read).toHex(), bytes.toHex());
    EXPECT_DOUBLE_EQ(read.FGuideHeight, 0.0);
    // Each length from 0 to one byte short of the whole must throw, so no missing tail passes
    // unnoticed. New settings are made for each length, so a partial read cannot affect the next.
    for (int n = 0; n < bytes.size(); ++n) {
        TSettingsBoxs cut(&sizes);
        TMemoryCursor part = TMemoryCursor::ForRead(bytes.constData(), n);
        EXPECT_THROW(cut.Serialize(&part, MEMORY_READ, 0), NkError) << n;
    }
}

TEST_F(SettingsBoxs, OlderBlocksKeepTheLaterFields)
{
    TSettingsBoxs model(&sizes);
    model.FIsCutter = true;
    TSettingsBoxs read(&sizes);
    read.FGuides = QStringLiteral("Направляющие");
    read.FHands = QStringLiteral("Ручка");
    read.FIsFrontPanel = false;
    // Neither the default 1 nor the 0 expected below, so the check can tell a reset from a kept
    // value.
    read.FTypeFront = 3;
    const QByteArray v1 = BoxsBytes(model, 1);
    TMemoryCursor in = TMemoryCursor::ForRead(v1);
    read.Serialize(&in, MEMORY_READ, 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(read.FIsCutter);
    // The exception among the later fields: a version 1 block has no front type, and reading it
    // sets 0 instead of keeping 3.
    EXPECT_EQ(read.FTypeFront, 0);
    EXPECT_EQ(read.FGuides, QStringLiteral("Направляющие"));
    EXPECT_EQ(read.FHands, QStringLiteral("Ручка"));
    EXPECT_FALSE(read.FIsFrontPanel);
    // Rewraps the version 6 block from byte 38 on under version 7, one above the highest known,
    // which the reader must refuse.
    const QByteArray v7 = Block("TSettingsBoxs", 7, 0, BoxsBytes(model, 6).mid(38));
    TMemoryCursor newer = TMemoryCursor::ForRead(v7);
    EXPECT_THROW(read.Serialize(&newer, MEMORY_READ, 0), NkDamagedData);
}

TEST_F(SettingsBoxs, RemainderGoesToTheGapTheLastEditLeftFree)
{
    // Heights are in metres and shared out in whole millimetres, rounded down. 500 mm for 3
    // drawers gives 166 each, 498 together, and the 2 left raise a gap from 1 mm to 3. Rounding
    // goes down below zero too: -500 gives -167 each, -501 together, so 1 mm is still left to add.
    struct {
        double height;
        std::size_t drawers;
        uint8_t fixed;
        double top, bottom;
    } cases[] = {
        {0.5, 3, 0, 0.003, 0.001},   // 166 mm each, 2 mm over
        {0.5, 3, 5, 0.003, 0.001},
        {0.5, 3, 1, 0.003, 0.001},
        {0.5, 3, 3, 0.001, 0.003},   // the top gap was just edited
        {0.3, 3, 0, 0.001, 0.001},   // 100 mm each: nothing over
        {0.408, 2, 0, 0.001, 0.001}, // 204 mm each, though 0.408 / 0.002 falls just short of 204
        {0.0004, 2, 0, 0.001, 0.001}, // under half a millimetre: nothing to share
        {-0.5, 3, 0, 0.002, 0.001},  // no room left: -167 mm each, 1 mm over
        {-0.5, 3, 3, 0.001, 0.002},
        {-0.301, 2, 0, 0.002, 0.001}, // -151 mm each, 1 mm over
        {-0.3, 3, 0, 0.001, 0.001},   // -100 mm each: nothing over
    };
    for (const auto &c : cases) {
        TSettingsBoxs s(&sizes);
        s.FHeightBoxs.FDimension->SetAbsValue(c.height);
        // Of the values tried, 0, 1 and 5 let the top gap take the remainder, and 3 sends it to
        // the bottom one.
        s.FFixedGaps = c.fixed;
        s.DistributeGaps(c.drawers);
        EXPECT_NEAR(s.FGapTop->Value(), c.top, 1e-12) << c.height << " " << int(c.fixed);
        EXPECT_NEAR(s.FGapBottom->Value(), c.bottom, 1e-12) << c.height << " " << int(c.fixed);
        EXPECT_DOUBLE_EQ(s.FGapBetween->Value(), 0.003);
        // The call uses up the marks, so an earlier edit does not steer the next sharing.
        EXPECT_EQ(s.FFixedGaps, 0);
    }
}

}
