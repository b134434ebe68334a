/*
 * Checks drawers: their stored images, how a section shares its height out among them, and how a
 * drawer's boards are fitted into its rectangle. The byte tests build the expected image from a
 * live part's fields, compare it with what Serialize writes, then read it back whole, cut short or
 * under another version number. The BoxGroup tests run ApplyDrawerSettings and then evaluate the
 * cabinet's dependences, which set heights and offsets. The BoxBuild tests give sizes by hand and
 * call Update3D, or BuildDependences for the facade. Drawers of a section share its FSettingsBoxs,
 * which writing a drawer changes, so the order of filling, building and writing matters.
 */
#include "BoxCabinetFixture.h"
#include "InteriorFixture.h"

#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Interior.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cstring>

using namespace InfoFurniture;
using namespace InteriorBytes;

namespace test_box_panel {

QByteArray AssignBytes(TAssignPanel *wall, uint32_t o = 0)
{
    // The wall type follows the nested part block as a single byte; Block counts both in the size
    // it puts into the header.
    return Block("TAssignPanel", 0, o, PartBytes(wall, o) + TFixture().U8(static_cast<uint8_t>(wall->FType)).Bytes);
}

// "TSettingsBoxs" v6, as the group stands.
QByteArray GroupBytes(const TSettingsBoxs &s)
{
    TFixture f;
    // These three gaps are stored as dimensions of 10 bytes (double, relative, enabled), while the
    // clearances further on are bare doubles of 8. Mixing the two forms would shift every later
    // field.
    for (TDimension *d : {s.FGapTop.get(), s.FGapBottom.get(), s.FGapBetween.get()}) f.Append(DimBytes(d));
    for (double v : s.FIndentFront) f.F64(v);
    f.U8(s.FFrontInclude).U8(s.FIncludeFront).U8(s.FBackInclude).U8(s.FBottomInclude).U8(s.FIsLeft).U8(s.FIsRight);
    // Depth comes before width here, while the drawer's own block in BoxBytes has width before
    // depth. Swapped values would still read without an error, as both are doubles.
    f.U8(s.FIsCutter).F64(s.FCutterDepth).F64(s.FCutterWidth).U8(s.FCutterIsQuarter).F64(s.FRubricBottom);
    f.I32(s.FTypeFront).Str(s.FGuides).Str(s.FHands).I32(s.FCountHands).F64(s.FGapHands).F64(s.FHeightHands);
    f.U8(s.FHeightMode).U8(s.FIsFrontPanel).U8(s.FIsBackPanel).U8(s.FIsFront);
    // The bottom gaps go right, left, front, back, the same order as at the end of a version 7
    // drawer. FGuideHeight has no place in this image.
    f.F64(s.FGapBottomRight).F64(s.FGapBottomLeft).F64(s.FGapBottomFront).F64(s.FGapBottomBack);
    return Block("TSettingsBoxs", 6, 0, f.Bytes);
}

// "TBoxPanel" of any version, field by field, with the key lists given.
QByteArray BoxBytes(TBoxPanel *b, uint32_t version = 7, const std::vector<int32_t> &hands = {},
                    const std::vector<int32_t> &guides = {})
{
    TFixture f;
    // With options 0 PartBytes leaves out the size and offset, which need both bits of 0x48, so
    // these images say nothing about where the drawer stands or how large it is.
    f.Append(PartBytes(b, 0));
    // The walls have no tag of their own in the image; their order alone (left, right, back,
    // front, bottom) tells them apart.
    for (TAssignPanel *w : {b->FLeftPanel.get(), b->FRightPanel.get(), b->FBackPanel.get(), b->FFrontPanel.get(), b->FBottomPanel.get()})
        f.Append(AssignBytes(w));
    // The nested blocks keep their newest form whatever `version` is: the facade is written as
    // version 5 and the group as version 6. An older image from this helper is therefore old in
    // the drawer's own fields alone.
    f.Append(FrontBytes(b->FFacade));
    f.F64(b->FSideGapLeft).F64(b->FSideGapRight).F64(b->FIndentTop).F64(b->FIndentBottom);
    f.U8(b->FFrontInset).U8(b->FBackInset).U8(b->FBottomInset).U8(b->FFixedHeight);
    f.Append(GroupBytes(*b->FSection->FSettingsBoxs));
    // Versions only add fields at the end, so each test below is cumulative: a version 3 image
    // holds what 1, 2 and 3 brought and stops before the key lists.
    if (version >= 1) f.U8(b->FMilling).F64(b->FGrooveWidth).F64(b->FGrooveDepth).U8(b->FRabbet).F64(b->FBottomIndent);
    if (version >= 2) f.Str(b->FGuideName).Str(b->FHandName).I32(b->FHandCount).F64(b->FHandGap).F64(b->FHandHeight);
    if (version >= 3) f.F64(b->FFacadeGapLeft).F64(b->FFacadeGapRight).F64(b->FFacadeGapTop).F64(b->FFacadeGapBottom);
    // A key list is an int32 count followed by that many int32 keys. An empty list still takes
    // four bytes, which the damaged-count test relies on.
    const auto keys = [&f](const std::vector<int32_t> &list) {
        f.I32(static_cast<int32_t>(list.size()));
        for (int32_t k : list) f.I32(k);
    };
    if (version >= 4) keys(hands);
    if (version >= 5) keys(guides);
    if (version >= 6) f.F64(b->FGuideLength);
    if (version >= 7) f.F64(b->FBottomGapRight).F64(b->FBottomGapLeft).F64(b->FBottomGapFront).F64(b->FBottomGapBack);
    return Block("TBoxPanel", version, 0, f.Bytes);
}

// A leaf "TSectionCupboard" v1 holding drawers.
QByteArray LeafWithBoxes(TSectionCupboard *s)
{
    // The counts stand for shelves (0), drawers, borders (0) and child sections (0), and the
    // closing -1 is the element key of version 1. The section must really be a leaf without
    // shelves, as those zeros are written without looking at it.
    TFixture f;
    f.Append(PartBytes(s, 0)).I32(0).I32(static_cast<int32_t>(s->FBoxs.size()));
    for (TDependPanel *b : s->FBoxs) f.Append(BoxBytes(static_cast<TBoxPanel *>(b)));
    f.I32(0).I32(0).I32(-1);
    return Block("TSectionCupboard", 1, 0, f.Bytes);
}

// Where two images part (-1 when they are the same).
qsizetype FirstDifference(const QByteArray &a, const QByteArray &b)
{
    // Compares the common length first. If one image is merely the start of the other, the answer
    // is the shorter length: "abc" against "abcd" gives 3, not -1.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

class BoxPanel : public InteriorCabinet {
protected:
    void SetUp() override
    {
        InteriorCabinet::SetUp();
        // The tests start from freshly constructed drawer defaults, so plate names are empty
        // unless a test gives them. This has to follow the base SetUp and come before a test's
        // first AddBox.
        defaults.Box = TBoxPanel::TSettings();
    }
    // A drawer with a value of its own in every stored field.
    TBoxPanel *Distinct()
    {
        TBoxPanel *b = root->AddBox();
        // The two sides differ on purpose, here and in the other pairs with unequal values: fields
        // read or written in the wrong order would otherwise go unnoticed.
        b->FSideGapLeft = 0.0125;
        b->FSideGapRight = 0.0135;
        b->FIndentTop = 0.021;
        b->FIndentBottom = 0.022;
        b->FBackInset = true;
        b->FFixedHeight = true;
        b->FMilling = true;
        b->FGrooveWidth = 0.004;
        b->FGrooveDepth = 0.008;
        b->FBottomIndent = 0.011;
        b->FGuideName = QStringLiteral("Направляющая 450");
        b->FHandName = QStringLiteral("Ручка-скоба");
        b->FHandCount = 2;
        b->FHandGap = 0.03;
        b->FHandHeight = -0.25;
        b->FFacadeGapTop = 0.0015;
        b->FGuideLength = 0.45;
        b->FBottomGapRight = 0.001;
        b->FBottomGapLeft = 0.002;
        b->FBottomGapFront = 0.003;
        b->FBottomGapBack = 0.004;
        // The wall's presence and the group's FIsBackPanel have to agree. Writing a drawer copies
        // its walls' presence into the group, so an expected image built beforehand would differ
        // from the written one if the flag still said true.
        b->FBackPanel->SetPresent(false);
        root->FSettingsBoxs->FGuides = QStringLiteral("Направляющая 450");
        root->FSettingsBoxs->FIsBackPanel = false;
        return b;
    }
};

TEST_F(BoxPanel, NewDrawersAreNumberedAndBuiltFromTheDefaults)
{
    defaults.Box.BottomPlate = QStringLiteral("ЛДСП 16");
    // The counter is not tied to this test's cabinet, so the expected names are counted from its
    // present value: with 4 before, the two drawers are numbered 5 and 6.
    const int32_t before = TBoxPanel::Counter();
    TBoxPanel *first = root->AddBox();
    TBoxPanel *second = root->AddBox();
    EXPECT_EQ(first->FName, QStringLiteral("Ящик %1").arg(before + 1));
    EXPECT_EQ(second->FName, QStringLiteral("Ящик %1").arg(before + 2));
    ASSERT_EQ(root->FBoxs.size(), 2u);
    struct {
        TDependPanel *part;
        int32_t kind;
        const char *name;
        int8_t type;
    } parts[] = {{first->FLeftPanel.get(), 14, "Левая стенка ящика", 18},
                 {first->FRightPanel.get(), 14, "Правая стенка ящика", 18},
                 {first->FBackPanel.get(), 15, "Задняя стенка ящика", 1},
                 {first->FFrontPanel.get(), 16, "Передняя стенка ящика", 1},
                 {first->FBottomPanel.get(), 17, "Дно ящика", 19},
                 {first->FFacade, 18, "Фасад ящика", -1}};
    for (const auto &p : parts) {
        EXPECT_EQ(p.part->FPanelKind, p.kind) << p.name;
        EXPECT_EQ(p.part->FName, QString::fromUtf8(p.name));
        EXPECT_TRUE(p.part->IsPresent()) << p.name;
        EXPECT_DOUBLE_EQ(p.part->FThickness->Value(), 0.016) << p.name;
        // The facade is marked -1 because it is a TFrontPanel; the cast to TAssignPanel holds for
        // the five walls alone.
        if (p.type >= 0) { EXPECT_EQ(static_cast<TAssignPanel *>(p.part)->FType, p.type) << p.name; }
    }
    EXPECT_EQ(first->FBottomPanel->FPlateMaterial, QStringLiteral("ЛДСП 16"));
    // The defaults gave a plate for the bottom alone, so the left wall has no material, yet its
    // thickness above is still 0.016.
    EXPECT_EQ(first->FLeftPanel->FPlateMaterial, QString());
    // The facade is the front set's, left to the drawer.
    EXPECT_TRUE(fronts->HasFront(first->FFacade));
    EXPECT_TRUE(first->FFacade->IsDrawerFront());
    EXPECT_DOUBLE_EQ(first->FFacade->FTextureAngle, 0.0);
    EXPECT_DOUBLE_EQ(first->FIndentTop, 0.03);
    EXPECT_DOUBLE_EQ(first->FHandHeight, -0.5);
    // A facade gap set on one drawer is the default of the next.
    EXPECT_DOUBLE_EQ(second->FFacadeGapRight, 0.001);
    // The setter, unlike writing the field directly, also stores the value in the defaults. The
    // third drawer thus starts with 0.002, while the first, made earlier, stays at 0.001.
    second->SetFacadeGapRight(0.002);
    EXPECT_DOUBLE_EQ(root->AddBox()->FFacadeGapRight, 0.002);
    EXPECT_DOUBLE_EQ(first->FFacadeGapRight, 0.001);
    // Deleting a drawer takes its facade out of the front set.
    TFrontPanel *facade = first->FFacade;
    // The facade pointer and the count are taken before the deletion, since `first` may not be
    // used after DeleteBox.
    const std::size_t count = fronts->FFronts.size();
    root->DeleteBox(first);
    EXPECT_FALSE(fronts->HasFront(facade));
    EXPECT_EQ(fronts->FFronts.size(), count - 1);
}

TEST_F(BoxPanel, CornersComeFromTheDrawersDimensions)
{
    // The upper corner is offset plus size on each axis, for example 0.1 + 0.5 = 0.6 along x, and
    // the lower corner is the offset itself. D3DVECTOR holds floats, hence the wider tolerance of
    // 1e-6.
    TBoxPanel *b = root->AddBox();
    const double offset[] = {0.1, 0.2, 0.05}, size[] = {0.5, 0.15, 0.45};
    for (int i = 0; i < 3; ++i) {
        b->FOffset.Axis(i)->SetAbsValue(offset[i]);
        b->FSize.Axis(i)->SetAbsValue(size[i]);
    }
    D3DVECTOR up{}, low{};
    b->GetUpperCorner(up);
    b->GetLowerCorner(low);
    EXPECT_NEAR(up.x, 0.6, 1e-6);
    EXPECT_NEAR(up.y, 0.35, 1e-6);
    EXPECT_NEAR(up.z, 0.5, 1e-6);
    EXPECT_NEAR(low.x, 0.1, 1e-6);
    EXPECT_NEAR(low.y, 0.2, 1e-6);
    EXPECT_NEAR(low.z, 0.05, 1e-6);
}

TEST_F(BoxPanel, BlockMatchesItsBytesAndReadsIntoAFreshDrawer)
{
    TBoxPanel *b = Distinct();
    // The expected image is taken before Written runs, because serializing may alter the group's
    // settings that are part of it.
    const QByteArray bytes = BoxBytes(b);
    EXPECT_EQ(FirstDifference(Written(b), bytes), -1);
    // The group's settings follow the last drawer written, in the counting pass too.
    root->FSettingsBoxs->FIsFrontPanel = false;
    root->FSettingsBoxs->FIsBackPanel = true;
    // The flags were set to the opposite of the drawer's walls just above. A pass with no cursor,
    // which merely counts bytes, must already correct them: the front wall is present and the back
    // wall is not.
    b->Serialize(nullptr, MEMORY_COUNT, 0);
    EXPECT_TRUE(root->FSettingsBoxs->FIsFrontPanel);
    EXPECT_FALSE(root->FSettingsBoxs->FIsBackPanel);

    // Read into a fresh drawer of the same cabinet (the facade's bounding parts are its own).
    root->FSettingsBoxs->FGuides.clear();
    TBoxPanel *read = root->AddBox();
    ReadInto(read, bytes);
    EXPECT_EQ(read->FName, b->FName); // the stored name, not a new number
    EXPECT_FALSE(read->FBackPanel->IsPresent());
    EXPECT_EQ(root->FSettingsBoxs->FGuides, QStringLiteral("Направляющая 450"));
    // A version 7 block stores the lists, so a count of 0 means no masters. That differs from the
    // single FindOnNodes entry which older blocks produce.
    EXPECT_TRUE(read->FHandKeys.empty());
    EXPECT_TRUE(read->FGuideKeys.empty());
    // The two arrays must list the same fields in the same order; the index printed on a mismatch
    // is the position in them.
    const double stored[] = {b->FSideGapLeft, b->FSideGapRight, b->FIndentTop, b->FIndentBottom, b->FGrooveWidth,
                             b->FGrooveDepth, b->FBottomIndent, b->FHandGap, b->FHandHeight, b->FFacadeGapTop,
                             b->FGuideLength, b->FBottomGapRight, b->FBottomGapLeft, b->FBottomGapFront, b->FBottomGapBack};
    const double got[] = {read->FSideGapLeft, read->FSideGapRight, read->FIndentTop, read->FIndentBottom, read->FGrooveWidth,
                          read->FGrooveDepth, read->FBottomIndent, read->FHandGap, read->FHandHeight, read->FFacadeGapTop,
                          read->FGuideLength, read->FBottomGapRight, read->FBottomGapLeft, read->FBottomGapFront, read->FBottomGapBack};
    for (std::size_t i = 0; i < std::size(stored); ++i) EXPECT_DOUBLE_EQ(got[i], stored[i]) << i;
    EXPECT_TRUE(read->FBackInset && read->FFixedHeight && read->FMilling);
    EXPECT_FALSE(read->FFrontInset || read->FBottomInset || read->FRabbet);
    EXPECT_EQ(read->FHandName, QStringLiteral("Ручка-скоба"));
    EXPECT_EQ(read->FHandCount, 2);
    // The block holds the number of the bounding part, not a pointer. Both drawers belong to one
    // cabinet, so the number leads back to the same part.
    EXPECT_EQ(read->FFacade->BorderLeft, b->FFacade->BorderLeft);
    EXPECT_EQ(read->FFacade->FName, QStringLiteral("Фасад ящика"));
}

TEST_F(BoxPanel, KeyListsAreStoredAndOlderBlocksFindTheMastersOnTheNodes)
{
    TBoxPanel *b = root->AddBox();
    // Handle keys [7, 9], runner key [4]: translated through the scene while read.
    const QByteArray keyed = BoxBytes(b, 7, {7, 9}, {4});
    TBoxPanel *read = root->AddBox();
    ReadInto(read, keyed);
    EXPECT_EQ(read->FHandKeys, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(read->FGuideKeys, (std::vector<int32_t>{4}));
    // Older versions: the fields they lack keep the new drawer's values.
    struct {
        uint32_t version;
        // A list the version does not store becomes one FindOnNodes entry, and a list stored empty
        // stays empty. Version 3 has neither list, version 4 has the handles but not the runners,
        // and version 6 has both.
        std::vector<int32_t> hands, guides;
    } cases[] = {{3, {TBoxPanel::FindOnNodes}, {TBoxPanel::FindOnNodes}},
                 {4, {}, {TBoxPanel::FindOnNodes}},
                 {6, {}, {}}};
    for (const auto &c : cases) {
        // The source drawer gets nonzero values so that a field taken from the block can be told
        // from one left alone: 0.3 arrives from version 6 on, otherwise the fresh drawer's 0.0
        // remains. The bottom gaps came with version 7, so none of these three cases carries them.
        b->FGuideLength = 0.3;
        b->FBottomGapBack = 0.005;
        const QByteArray bytes = BoxBytes(b, c.version);
        // A fresh drawer for each version, since values left from an earlier read would hide which
        // fields the block lacks.
        TBoxPanel *old = root->AddBox();
        ReadInto(old, bytes);
        EXPECT_EQ(old->FHandKeys, c.hands) << c.version;
        EXPECT_EQ(old->FGuideKeys, c.guides) << c.version;
        EXPECT_DOUBLE_EQ(old->FGuideLength, c.version >= 6 ? 0.3 : 0.0) << c.version;
        EXPECT_DOUBLE_EQ(old->FBottomGapBack, 0.0) << c.version;
    }
    // A version 0 block: no milling, no names, no facade gaps.
    b->FMilling = true;
    b->FHandName = QStringLiteral("Ручка");
    TBoxPanel *v0 = root->AddBox();
    ReadInto(v0, BoxBytes(b, 0));
    EXPECT_FALSE(v0->FMilling);
    EXPECT_TRUE(v0->FHandName.isEmpty());
    EXPECT_DOUBLE_EQ(v0->FFacadeGapLeft, 0.001);
}

TEST_F(BoxPanel, CutsBadCountsAndNewerVersionsAreRefused)
{
    TBoxPanel *b = Distinct();
    // Both key lists are filled here so that some of the cuts fall inside a list as well as inside
    // its count.
    const QByteArray good = BoxBytes(b, 7, {3}, {5, 6});
    TBoxPanel *target = root->AddBox();
    // Each length from 0 up to one byte short of the whole block is tried on the same drawer, so a
    // refused read must also leave it fit for the next attempt.
    for (int n = 0; n < good.size(); ++n) {
        TMemoryCursor cut = TMemoryCursor::ForRead(good.constData(), n);
        EXPECT_THROW(target->Serialize(&cut, MEMORY_READ, 0), NkError) << n;
    }
    // A handle count of -1, and one of more keys than bytes remain.
    QByteArray negative = BoxBytes(b, 4), huge = BoxBytes(b, 4);
    const QByteArray none = TFixture().I32(0).Bytes;
    ASSERT_TRUE(negative.endsWith(none));
    negative.replace(negative.size() - 4, 4, TFixture().I32(-1).Bytes);
    // 1000 keys would need 4000 bytes and none follow. The reader has to weigh the count against
    // the bytes left, and both bad counts must raise NkDamagedData, not just the general NkError.
    huge.replace(huge.size() - 4, 4, TFixture().I32(1000).Bytes);
    for (const QByteArray &bad : {negative, huge}) {
        TMemoryCursor in = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(target->Serialize(&in, MEMORY_READ, 0), NkDamagedData);
    }
    // A complete version 7 block is wrapped in a header of version 8, one above the newest that
    // BoxBytes writes.
    const QByteArray newer = Block("TBoxPanel", 8, 0, BoxBytes(b).mid(0));
    TMemoryCursor in = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(target->Serialize(&in, MEMORY_READ, 0), NkError);
}

TEST_F(BoxPanel, SectionWithDrawersReadsBackAndCutsLeaveNoParts)
{
    Distinct();
    // Every drawer writes the group's settings as the last one left them: both without a back.
    root->AddBox()->FBackPanel->SetPresent(false);
    // Built before the section is written. Both drawers lack a back wall, so the group's settings
    // are the same whichever of them was serialized last.
    const QByteArray bytes = LeafWithBoxes(root);
    EXPECT_EQ(FirstDifference(Written(root), bytes), -1);
    // Read back over itself: the drawers are made anew.
    TCupboard *other = cabinet;
    TSectionCupboard *read = root;
    // The id is compared and not the address, because a new drawer may be allocated where the old
    // one stood.
    const int64_t firstId = root->FBoxs[0]->FId;
    ReadInto(read, bytes);
    ASSERT_EQ(read->FBoxs.size(), 2u);
    EXPECT_NE(read->FBoxs[0]->FId, firstId);
    auto *first = static_cast<TBoxPanel *>(read->FBoxs[0]);
    EXPECT_EQ(first->FSection, read);
    EXPECT_EQ(first->FHandCount, 2);
    EXPECT_TRUE(Fronts(other)->HasFront(first->FFacade));
    // The drawer facades stay out of the front set's own block.
    EXPECT_EQ(Fronts(other)->FFronts.size(), 2u);
    // The expected image is built anew here, as the drawers it describes are the ones just read.
    EXPECT_EQ(Written(read).toHex(), LeafWithBoxes(read).toHex());
    const std::size_t parts = TDependPanel::Parts().size();
    const std::size_t frontCount = Fronts(other)->FFronts.size();
    for (int n = 0; n < bytes.size(); n += 3) {
        TMemoryCursor cut = TMemoryCursor::ForRead(bytes.constData(), n);
        EXPECT_THROW(read->Serialize(&cut, MEMORY_READ, 0), NkError) << n;
        // A refused read may leave some drawers made, and Clear has to remove them. What must be
        // gone afterwards is the original two drawers of 7 parts each (the drawer, five walls and
        // the facade), so 14 parts and 2 fronts fewer than before the loop.
        read->Clear();
        ASSERT_EQ(TDependPanel::Parts().size(), parts - 2 * 7) << n;
        ASSERT_EQ(Fronts(other)->FFronts.size(), frontCount - 2) << n;
        // Restores the two drawers so that the next cut starts from the same counts.
        ReadInto(read, bytes);
    }
}

TEST_F(BoxPanel, DefaultsBlockMatchesItsBytes)
{
    TBoxPanel::TSettings &s = defaults.Box;
    EXPECT_TRUE(s.Presence);
    s.PlateMaterial = QStringLiteral("ЛДСП 16");
    s.LeftPlate = QStringLiteral("Л");
    s.FacadePlate = QStringLiteral("Ф");
    s.BottomEdge = QStringLiteral("Кромка");
    s.FacadeGapTop = 0.004;
    // Reads `s` at the time of the call, so the images follow the values set above. The base block
    // comes first, then six plates; version 1 adds six edges and version 2 the four facade gaps.
    const auto bytes = [&](uint32_t version) {
        TFixture f;
        f.Append(Block("TDependPanel::TSettings", 0, 0, TFixture().U8(1).I32(s.Value).Str(s.PlateMaterial).Str(QString()).Bytes));
        for (const QString &t : {s.LeftPlate, s.RightPlate, s.BackPlate, s.FrontPlate, s.BottomPlate, s.FacadePlate}) f.Str(t);
        if (version >= 1)
            for (const QString &t : {s.LeftEdge, s.RightEdge, s.BackEdge, s.FrontEdge, s.BottomEdge, s.FacadeEdge}) f.Str(t);
        if (version >= 2) f.F64(s.FacadeGapLeft).F64(s.FacadeGapRight).F64(s.FacadeGapTop).F64(s.FacadeGapBottom);
        return Block("TBoxPanel::TSettings", version, 0, f.Bytes);
    };
    QByteArray out(static_cast<qsizetype>(s.Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(out);
    s.Serialize(&w, MEMORY_WRITE, 0);
    EXPECT_EQ(out.toHex(), bytes(2).toHex());
    // Older blocks leave what they lack as it is.
    for (uint32_t version : {0u, 1u}) {
        const QByteArray old = bytes(version);
        TBoxPanel::TSettings read;
        // Values that differ from the stored ones show what was left alone. Version 0 has no
        // edges, so the old edge name stays; version 1 replaces it. Neither has the gaps, so 0.009
        // survives both reads although 0.004 was set in `s`.
        read.BottomEdge = QStringLiteral("прежняя");
        read.FacadeGapTop = 0.009;
        TMemoryCursor in = TMemoryCursor::ForRead(old);
        read.Serialize(&in, MEMORY_READ, 0);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read.FacadePlate, QStringLiteral("Ф"));
        EXPECT_EQ(read.BottomEdge, version >= 1 ? QStringLiteral("Кромка") : QStringLiteral("прежняя"));
        EXPECT_DOUBLE_EQ(read.FacadeGapTop, 0.009);
    }
    // The version 2 image is wrapped in a header of version 3, which the reader does not know.
    const QByteArray newer = Block("TBoxPanel::TSettings", 3, 0, bytes(2).mid(0));
    TMemoryCursor in = TMemoryCursor::ForRead(newer);
    TBoxPanel::TSettings read;
    EXPECT_THROW(read.Serialize(&in, MEMORY_READ, 0), NkError);
}

TEST_F(BoxPanel, TheInteriorBringsItsFiveDefaultsInOrder)
{
    // The addresses are compared, so Settings must hand out the cabinet's own default objects in
    // this order and not copies of them.
    const std::vector<TDependPanel::TSettings *> expected{&defaults.Section, &defaults.Border,
                                                         &defaults.Sheet, &defaults.Box,
                                                         &defaults.Front};
    EXPECT_EQ(StandardInterior().Settings(defaults), expected);
    // The cabinet's defaults block now holds them: the drawer defaults sit between shelves and fronts.
    TCabinetDefaults &all = defaults;
    QByteArray out(static_cast<qsizetype>(all.Serialize(nullptr, MEMORY_COUNT, 0, StandardInterior())), '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(out);
    all.Serialize(&w, MEMORY_WRITE, 0, StandardInterior());
    const qsizetype shelves = out.indexOf(QByteArray("TSheetSection::TSettings"));
    const qsizetype drawers = out.indexOf(QByteArray("TBoxPanel::TSettings"));
    const qsizetype frontsAt = out.indexOf(QByteArray("TFrontPanel::TSettingsFront"));
    // indexOf gives -1 for a name that is not there. The first test rules that out for the
    // shelves, and the ascending chain then rules it out for the other two.
    EXPECT_TRUE(shelves > 0 && shelves < drawers && drawers < frontsAt);
}

}

namespace test_box_panel {


TEST_F(BoxCabinet, CabinetBlockWithDrawersReadsBackToTheSameBytes)
{
    TCupboard *c = Build([](TCupboard *cab) {
        TSectionCupboard *root = Interior::RootSection(cab);
        root->AddBorder(true, 0.424);
        // Gaps of 0.001, 0.002 and 0.003 give the drawers distinct images, so the later check for
        // 0.003 on the third also proves that their order was kept.
        for (int i = 0; i < 3; ++i) root->FChilds[1]->AddBox()->FFacadeGapTop = 0.001 * (i + 1);
    });
    // The key is copied out because the cabinet is deleted before the block is read back under it.
    const int32_t key = c->FGroupID;
    const QByteArray bytes = WriteBlock(key);
    // The line breaks around the name are part of a block's header, so the search finds drawer
    // blocks and not longer names such as "TBoxPanel::TSettings".
    ASSERT_EQ(bytes.count(QByteArray("\nTBoxPanel\n")), 3);
    TCupboard::DeleteCupboard(c, true);
    // The cabinet had to be deleted first: the helper asserts after each cut that no cabinet
    // exists. Cuts are taken every 11 bytes, not at every byte as for a single drawer.
    ExpectEveryCutRefused(bytes, key, tree, 11);
    TCupboard *read = ReadBlock(bytes, key);
    ASSERT_NE(read, nullptr);
    TSectionCupboard *right = Root(read)->FChilds[1];
    ASSERT_EQ(right->FBoxs.size(), 3u);
    EXPECT_DOUBLE_EQ(static_cast<TBoxPanel *>(right->FBoxs[2])->FFacadeGapTop, 0.003);
    EXPECT_EQ(Fronts(read)->FFronts.size(), 3u);
    EXPECT_EQ(WriteBlock(key).toHex(), bytes.toHex());
}

TEST_F(BoxCabinet, AReadTreeDissolvesACabinetWithDrawers)
{
    TCupboard *c = Build([](TCupboard *cab) {
        TSectionCupboard *root = Interior::RootSection(cab);
        root->AddBox();
        root->AddBox();
    });
    const int32_t group = c->FGroupID;
    const QByteArray image = Image();
    ASSERT_TRUE(image.contains(QByteArray("\nTBoxPanel\n")));
    // The cabinets and then the information tree are emptied before reading, so whatever is found
    // under the group's key afterwards came from the image.
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    // Read, not refused: no problem named, and the cabinet is gone into its panels.
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    TInfoFurnitureNode *node = InfoFurniture::FindInfoTree(scene.get())->FindNode(group);
    ASSERT_NE(node, nullptr);
    // The list starts with the group's node itself, so the owner check covers the group as well as
    // the nodes collected below it.
    std::vector<TInfoFurnitureNode *> nodes{node};
    node->CollectNodes(nodes, 0, true, true);
    for (TInfoFurnitureNode *n : nodes) EXPECT_EQ(n->Settings.Owner, nullptr) << n->GetName().toStdString();
    // The drawers' boards stay as plain panels.
    std::vector<QString> names;
    for (TInfoFurnitureNode *n : nodes) names.push_back(n->GetName());
    for (const char *board : {"Левая стенка ящика", "Правая стенка ящика", "Задняя стенка ящика", "Передняя стенка ящика",
                              "Дно ящика", "Фасад ящика"})
        EXPECT_EQ(std::count(names.begin(), names.end(), QString::fromUtf8(board)), 2) << board;
}

}

namespace test_box_panel {

class BoxGroup : public BoxPanel {
protected:
    // The section 0.9 high from y 0.05, its drawers' facades inset; the group laid out alone.
    void Layout()
    {
        root->FSize.Y->SetAbsValue(0.9);
        root->FOffset.Y->SetAbsValue(0.05);
        root->FSettingsBoxs->FIncludeFront = true;
        // The rules gathered so far are dropped, so evaluation runs those that ApplyDrawerSettings
        // adds and the height and offset set above are not recomputed by others. Drawers have to
        // be added before Layout is called, since the group shares the height among those present.
        cabinet->FDependences.Clear();
        root->ApplyDrawerSettings();
        cabinet->FDependences.Evaluate();
    }
    // Drawers are indexed in the order they were added, which is also from the lowest to the
    // highest. The index is not checked.
    TBoxPanel *Box(std::size_t i) { return static_cast<TBoxPanel *>(root->FBoxs[i]); }
};

TEST_F(BoxGroup, TheSectionsHeightIsSharedOutAmongTheDrawers)
{
    for (int i = 0; i < 3; ++i) root->AddBox();
    Box(1)->FFixedHeight = true;
    Box(1)->FSize.Y->SetAbsValue(0.2);
    Layout();
    // The gaps take 0.001 at the top, 0.001 at the bottom and 2 x 0.003 between, leaving 0.892 of
    // 0.9. Less the fixed 0.2 that is 0.692, shared by the two free drawers as 0.346 each.
    EXPECT_NEAR(root->FSettingsBoxs->FHeightBoxs.FDimension->Value(), 0.692, 1e-9);
    EXPECT_NEAR(Box(0)->FSize.Y->Value(), 0.346, 1e-9);
    EXPECT_NEAR(Box(1)->FSize.Y->Value(), 0.2, 1e-9);
    EXPECT_NEAR(Box(2)->FSize.Y->Value(), 0.346, 1e-9);
    // The first drawer starts at the section's 0.05 plus the bottom gap. The others follow by
    // height and gap: 0.051 + 0.346 + 0.003 = 0.4, then 0.4 + 0.2 + 0.003 = 0.603.
    EXPECT_NEAR(Box(0)->FOffset.Y->Value(), 0.051, 1e-9);
    EXPECT_NEAR(Box(1)->FOffset.Y->Value(), 0.051 + 0.346 + 0.003, 1e-9);
    EXPECT_NEAR(Box(2)->FOffset.Y->Value(), 0.4 + 0.2 + 0.003, 1e-9);
    EXPECT_TRUE(Box(1)->FSize.Y->FFixed);
    EXPECT_FALSE(Box(0)->FSize.Y->FFixed || Box(0)->FOffset.Y->FFixed);
    // Four drawers, none fixed: a quarter each of what the gaps leave.
    for (TDependPanel *b : std::vector<TDependPanel *>(root->FBoxs)) root->DeleteBox(b);
    for (int i = 0; i < 4; ++i) root->AddBox();
    Layout();
    // Four drawers have three gaps between them: 0.9 - 0.002 - 0.009 = 0.889, so 0.22225 for each.
    const double free = 0.9 - 0.001 - 0.001 - 3 * 0.003;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(Box(i)->FSize.Y->Value(), free / 4, 1e-9) << i;
}

TEST_F(BoxGroup, DrawersTakeTheGroupsSettings)
{
    TBoxPanel *b = root->AddBox();
    TSettingsBoxs &s = *root->FSettingsBoxs;
    s.FFrontInclude = false;
    s.FBottomInclude = true;
    s.FIsLeft = false;
    s.FIsBackPanel = false;
    s.FIsFront = false;
    // Entry 0 arrives as the left side gap, entry 2 as the top indent and entry 3 as the bottom
    // indent.
    s.FIndentFront = {0.011, 0.012, 0.013, 0.014};
    s.FGuides = QStringLiteral("Направляющая");
    s.FHands = QStringLiteral("Ручка");
    s.FCountHands = 2;
    s.FGapHands = 0.05;
    s.FHeightHands = -0.3;
    s.FIsCutter = true;
    s.FCutterWidth = 0.004;
    s.FCutterDepth = 0.006;
    s.FCutterIsQuarter = true;
    s.FGuideHeight = 0.007;
    s.FRubricBottom = 0.009;
    s.FGapBottomBack = 0.002;
    s.FTypeFront = 4;
    // Height mode 2: the drawer keeps its own clearances.
    struct {
        uint8_t mode;
        double left, top;
    } modes[] = {{2, 0.0, 0.03}, {0, 0.011, 0.013}, {1, 0.011, 0.013}};
    for (const auto &m : modes) {
        s.FHeightMode = m.mode;
        // The drawer's own clearances are put back on each pass, otherwise the values copied in
        // one mode could pass for the result of the next. The pass with mode 1 comes last, and the
        // checks after the loop see what it left.
        b->FSideGapLeft = 0.0;
        b->FIndentTop = 0.03;
        Layout();
        EXPECT_DOUBLE_EQ(b->FSideGapLeft, m.left) << int(m.mode);
        EXPECT_DOUBLE_EQ(b->FIndentTop, m.top) << int(m.mode);
    }
    EXPECT_FALSE(b->FFrontInset);
    // The inset facade comes from Layout, which sets FIncludeFront.
    EXPECT_TRUE(b->FBottomInset && b->IsFacadeInset());
    // FIsFront governs the facade and FIsFrontPanel the front wall behind it. The first is off and
    // the second untouched here, so the facade is absent while the front wall stays.
    EXPECT_FALSE(b->FLeftPanel->IsPresent() || b->FBackPanel->IsPresent() || b->IsFacadePresent());
    EXPECT_TRUE(b->FRightPanel->IsPresent() && b->FFrontPanel->IsPresent());
    EXPECT_DOUBLE_EQ(b->FIndentBottom, 0.014);
    EXPECT_EQ(b->FGuideName, QStringLiteral("Направляющая"));
    EXPECT_EQ(b->FHandName, QStringLiteral("Ручка"));
    EXPECT_EQ(b->FHandCount, 2);
    EXPECT_DOUBLE_EQ(b->FHandGap, 0.05);
    EXPECT_DOUBLE_EQ(b->FHandHeight, -0.3);
    // The group's names differ from the drawer's: FIsCutter becomes FMilling, FCutterIsQuarter
    // becomes FRabbet, FCutterWidth and FCutterDepth the groove's sizes, and FRubricBottom becomes
    // FBottomIndent.
    EXPECT_TRUE(b->FMilling && b->FRabbet);
    EXPECT_DOUBLE_EQ(b->FGrooveWidth, 0.004);
    EXPECT_DOUBLE_EQ(b->FGrooveDepth, 0.006);
    EXPECT_DOUBLE_EQ(b->FGuideHeight, 0.007);
    EXPECT_DOUBLE_EQ(b->FBottomIndent, 0.009);
    EXPECT_DOUBLE_EQ(b->FBottomGapBack, 0.002);
    EXPECT_EQ(b->FFacade->FDepthMode, 4);
}

TEST_F(BoxGroup, AnIntegerFactorAndPlateMaterialsWithoutBoards)
{
    TDimension *d = root->FSize.Y;
    d->SetAbsValue(0.25);
    // MakeMultByInt hands over ownership of the expression it returns. Its value is the factor
    // times the dimension, 3 x 0.25 = 0.75.
    std::unique_ptr<Dependences::TPAExpression<double>> e(TBoxPanel::MakeMultByInt(3, Dependences::Static<double>(*d)));
    EXPECT_DOUBLE_EQ(e->Value(), 0.75);
    Dependences::TPExpressionConst<double, int32_t> leaf(2);
    // Assigning to an integer constant cuts the fraction off towards zero: -2.7 is stored as -2,
    // where rounding or flooring would give -3.
    leaf.Assign(-2.7);
    EXPECT_EQ(leaf.Stored(), -2);
    // Without its boards' nodes a drawer neither takes nor tells a plate material.
    TBoxPanel *b = root->AddBox();
    b->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
    EXPECT_TRUE(b->FBottomPanel->FPlateMaterial.isEmpty());
    EXPECT_TRUE(defaults.Box.LeftPlate.isEmpty());
    // Starts with some text, so the empty result shows that GetPlateMaterial clears the string and
    // does not just leave it as it was.
    QString name = QStringLiteral("x");
    b->GetPlateMaterial(name);
    EXPECT_TRUE(name.isEmpty());
}

}

namespace test_box_panel {

class BoxBuild : public BoxPanel {
protected:
    // Alone under a partition (not the cover), at (0.1, 0.2, 0.05) sized (0.5, 0.15, 0.45), its
    // facade inset and 18 mm thick, side gaps 0.0125.
    TBoxPanel *Placed()
    {
        // The horizontal border at 0.5 makes a lower section whose top is that border, so the
        // drawer does not adjoin the cabinet's cover. Sizes and offsets are set directly
        // afterwards and no dependences are evaluated here.
        root->AddBorder(false, 0.5);
        TBoxPanel *b = root->FChilds[0]->AddBox();
        const double offset[] = {0.1, 0.2, 0.05}, size[] = {0.5, 0.15, 0.45};
        for (int i = 0; i < 3; ++i) {
            b->FOffset.Axis(i)->SetAbsValue(offset[i]);
            b->FSize.Axis(i)->SetAbsValue(size[i]);
        }
        b->FSideGapLeft = b->FSideGapRight = 0.0125;
        b->SetFacadeInset(true);
        b->FFacade->FThickness->SetAbsValue(0.018);
        b->FFacade->FOffset.Z->SetAbsValue(0.0);
        return b;
    }
};

TEST_F(BoxBuild, TheBoxIsFittedIntoTheDrawersRectangle)
{
    TBoxPanel *b = Placed();
    ASSERT_EQ(b->FSection->GetTop(), root->FBorders[0]);
    b->Update3D(nullptr);
    // The inset facade takes its 0.018 out of the depth: 0.45 - 0.018 = 0.432. Update3D stores the
    // result in the drawer's own size.
    EXPECT_NEAR(b->FSize.Z->Value(), 0.432, 1e-9);
    // The box begins behind the facade. Across, the side gaps leave 0.5 - 2 x 0.0125 = 0.475 from
    // x 0.1125. In height, the indents of 0.03 leave 0.09 from y 0.23, of which the bottom takes
    // 0.016 and the walls 0.074.
    const double z0 = 0.018;
    struct {
        TDependPanel *wall;
        double ox, oy, oz, sx, sy, sz;
    } walls[] = {{b->FLeftPanel.get(), 0.1125, 0.246, z0 + 0.016, 0.016, 0.074, 0.4},
                 {b->FRightPanel.get(), 0.1125 + 0.475 - 0.016, 0.246, z0 + 0.016, 0.016, 0.074, 0.4},
                 {b->FBackPanel.get(), 0.1125, 0.246, z0 + 0.432 - 0.016, 0.475, 0.074, 0.016},
                 {b->FFrontPanel.get(), 0.1125, 0.246, z0, 0.475, 0.074, 0.016},
                 {b->FBottomPanel.get(), 0.1125, 0.23, z0, 0.475, 0.016, 0.432}};
    for (const auto &w : walls) {
        const std::string name = w.wall->FName.toStdString();
        EXPECT_NEAR(w.wall->FOffset.X->Value(), w.ox, 1e-9) << name;
        EXPECT_NEAR(w.wall->FOffset.Y->Value(), w.oy, 1e-9) << name;
        EXPECT_NEAR(w.wall->FOffset.Z->Value(), w.oz, 1e-9) << name;
        EXPECT_NEAR(w.wall->FSize.X->Value(), w.sx, 1e-9) << name;
        EXPECT_NEAR(w.wall->FSize.Y->Value(), w.sy, 1e-9) << name;
        EXPECT_NEAR(w.wall->FSize.Z->Value(), w.sz, 1e-9) << name;
    }
    // The boards got nodes, grouped under the drawer's own.
    ASSERT_NE(b->GetNode(), nullptr);
    EXPECT_EQ(b->FNode->GetName(), b->FName);
    EXPECT_EQ(b->FLeftPanel->GetNode()->GetParent(), b->FNode);
    EXPECT_EQ(b->FindPartOfNode(b->FBottomPanel->GetNode()), b->FBottomPanel.get());
    EXPECT_TRUE(b->ContainsNodeKey(b->FFacade->GetNode()->GetKey()));
}

TEST_F(BoxBuild, MilledBottomsReachIntoTheGroovesAndRunnersGiveTheDepth)
{
    TBoxPanel *b = Placed();
    b->FBottomInset = true;
    b->FMilling = true;
    b->FGrooveDepth = 0.006;
    b->Update3D(nullptr);
    // A let-in bottom lies between the side walls, 0.475 - 2 x 0.016 = 0.443 apart. Milling
    // extends it by the groove depth on either side, 0.443 + 2 x 0.006 = 0.455, and moves its
    // start back by 0.006 to 0.1225.
    EXPECT_NEAR(b->FBottomPanel->FSize.X->Value(), 0.443 + 0.012, 1e-9);
    EXPECT_NEAR(b->FBottomPanel->FOffset.X->Value(), 0.1125 + 0.016 - 0.006, 1e-9);
    // Without milling the let-in bottom keeps its gaps to the walls.
    b->FMilling = false;
    b->FBottomGapLeft = 0.001;
    b->FBottomGapRight = 0.002;
    // The depth is given afresh because the previous Update3D had replaced it with the reduced
    // one.
    b->FSize.Z->SetAbsValue(0.45);
    b->Update3D(nullptr);
    // The two gaps come off the clear width, 0.443 - 0.001 - 0.002 = 0.44, and the left gap moves
    // the start to 0.1295. The groove depth is still 0.006 but has no effect without milling.
    EXPECT_NEAR(b->FBottomPanel->FSize.X->Value(), 0.443 - 0.003, 1e-9);
    EXPECT_NEAR(b->FBottomPanel->FOffset.X->Value(), 0.1125 + 0.016 + 0.001, 1e-9);
    // A runner length replaces the depth before the walls are laid out.
    b->FGuideLength = 0.42;
    b->FSize.Z->SetAbsValue(0.47);
    b->Update3D(nullptr);
    // Without a runner length the depth would be 0.47 - 0.018 = 0.452. The runner's 0.42 takes its
    // place, and the side walls follow from it: 0.42 - 2 x 0.016 = 0.388.
    EXPECT_NEAR(b->FSize.Z->Value(), 0.42, 1e-9);
    EXPECT_NEAR(b->FLeftPanel->FSize.Z->Value(), 0.42 - 0.032, 1e-9);
}

}

namespace test_box_panel {

TEST_F(BoxBuild, TheLetInBottomsJointsCarryTheGroove)
{
    TBoxPanel *b = Placed();
    // Before any node: nothing to mark.
    b->UpdateFittings();
    EXPECT_TRUE(tree->Joints.empty());
    b->FBottomInset = true;
    b->FGrooveWidth = 0.004;
    b->FGrooveDepth = 0.006;
    b->FRabbet = true;
    const auto marks = [&](bool milling) {
        b->FMilling = milling;
        b->Update3D(nullptr);
        // Has to follow Update3D, which gives the boards the nodes that the joints refer to.
        b->UpdateFittings();
        int marked = 0;
        for (TInfoJoint *joint : tree->Joints) {
            // Counts the joints in which the bottom is the part meeting with its edge. A joint may
            // have no edge, so that is tested before its node is asked for.
            if (!joint->GetEdge() || joint->GetEdge()->Node() != b->FBottomPanel->GetNode()) continue;
            ++marked;
            EXPECT_EQ(joint->FDataCutter.FIsCutter, milling);
            EXPECT_DOUBLE_EQ(joint->FDataCutter.FWidth, 0.004);
            EXPECT_DOUBLE_EQ(joint->FDataCutter.FDepth, 0.006);
            EXPECT_TRUE(joint->FDataCutter.FIsQuarter);
        }
        return marked;
    };
    // Between the walls without grooves: its four joints carry the groove's sizes, not milled.
    EXPECT_EQ(marks(false), 4);
}

}

namespace test_box_panel {

// Equal heights: every box takes the smaller of the bottom-most and top-most drawers' heights
// and sits in the middle of its own drawer.
TEST_F(BoxBuild, EqualHeightsGiveEveryBoxTheSmallestAndCentreIt)
{
    root->AddBorder(false, 0.5);
    TSectionCupboard *section = root->FChilds[0];
    section->FSettingsBoxs->FHeightMode = 1;
    // Inset facades: the borders stay free, g and t are the first and last drawers' own heights.
    const double sizeY[] = {0.18, 0.21, 0.16}, offsetY[] = {0.1, 0.3, 0.55}, raise[] = {0.01, 0.025, 0.0};
    std::vector<TBoxPanel *> boxes;
    for (int i = 0; i < 3; ++i) boxes.push_back(section->AddBox());
    ASSERT_EQ(section->FBoxs, (std::vector<TDependPanel *>(boxes.begin(), boxes.end())));
    // The three drawers get their sizes before the first Update3D, because the height of the first
    // box depends on the last drawer too.
    for (int i = 0; i < 3; ++i) {
        TBoxPanel *b = boxes[static_cast<std::size_t>(i)];
        b->SetFacadeInset(true);
        b->FIndentTop = b->FIndentBottom = 0.03;
        b->FOffset.Y->SetAbsValue(offsetY[i]);
        b->FSize.Y->SetAbsValue(sizeY[i]);
        b->FSize.X->SetAbsValue(0.5);
        b->FSize.Z->SetAbsValue(0.45);
    }
    for (int i = 0; i < 3; ++i) {
        TBoxPanel *b = boxes[static_cast<std::size_t>(i)];
        b->Update3D(nullptr);
        const double tb = b->FBottomPanel->FSize.Y->Value();
        EXPECT_NEAR(b->FBottomPanel->FOffset.Y->Value(), offsetY[i] + 0.03 + raise[i], 1e-9) << i;
        // The common height includes the bottom board, so it is the wall and the bottom together
        // that make up 0.10.
        EXPECT_NEAR(b->FLeftPanel->FSize.Y->Value() + tb, 0.10, 1e-9) << i;
        EXPECT_NEAR(b->FRightPanel->FOffset.Y->Value(), offsetY[i] + 0.03 + raise[i] + tb, 1e-9) << i;
    }
    // The maximum mode leaves the middle drawer its own height and place.
    section->FSettingsBoxs->FHeightMode = 0;
    boxes[1]->Update3D(nullptr);
    // In mode 0 the middle box is back to 0.21 - 0.06 = 0.15 and starts at its own indent, without
    // the 0.025 shift.
    EXPECT_NEAR(boxes[1]->FLeftPanel->FSize.Y->Value() + boxes[1]->FBottomPanel->FSize.Y->Value(), 0.15, 1e-9);
    EXPECT_NEAR(boxes[1]->FBottomPanel->FOffset.Y->Value(), 0.3 + 0.03, 1e-9);
}

}

namespace test_box_panel {

// The boards carry the drawer's geometry: its own group stays at the origin, whatever moved it.
TEST_F(BoxBuild, TheDrawersGroupIsPutBackAtTheOrigin)
{
    TBoxPanel *b = Placed();
    b->Update3D(nullptr);
    ASSERT_NE(b->GetNode(), nullptr);
    CFurnitureNode *group = b->FNode->GetEngineNode();
    ASSERT_NE(group, nullptr);
    CFurnitureAbout *about = group->GetAbout();
    // Both the position and the scale are disturbed, since the second Update3D has to reset the
    // two of them and the matrix as well.
    about->m_vPosition = {0.3f, 0.2f, 0.1f};
    about->m_vScale = {2, 2, 2};
    about->UpdateMatrix();
    b->Update3D(nullptr);
    EXPECT_EQ(about->m_vPosition.x, 0.0f);
    EXPECT_EQ(about->m_vPosition.y, 0.0f);
    EXPECT_EQ(about->m_vScale.x, 1.0f);
    const D3DMATRIX identity = IdentityMatrix();
    // Compares the bytes, which is stricter than comparing numbers: even a -0.0 in the matrix
    // would count as a difference.
    EXPECT_EQ(std::memcmp(&about->m_mLocal, &identity, sizeof identity), 0);
}

}

namespace test_box_panel {

// The transform controller that keeps the scene's selection by keys while a drawer groups.
class TKeepingController : public ISelectionController {
public:
    explicit TKeepingController(CFurnitureTree *scene) : FScene(scene) {}
    void Select(CFurnitureAbout *) override {}
    bool IsSelected(CFurnitureAbout *) const override { return false; }
    void AddToSelection(CFurnitureAbout *) override {}
    void RemoveFromSelection(CFurnitureAbout *) override {}
    CFurnitureAbout *Common() const override { return nullptr; }
    std::size_t TopLevel() const
    {
        std::size_t n = 0;
        // Walks the siblings at the top of the scene without descending, so boards that move under
        // a group no longer count.
        for (CFurnitureNode *node = FScene->GetFirst(); node; node = node->GetNext()) ++n;
        return n;
    }
    bool SaveSelection() override
    {
        ++Saved;
        TopLevelAtSave = TopLevel();
        // Keeps keys and not pointers, in the order of selection, so RestoreSelection can look the
        // nodes up again after the scene has been regrouped.
        for (CFurnitureNode *n : FScene->Selection()) Keys.push_back(n->GetKey());
        return true;
    }
    void RestoreSelection() override
    {
        ++Restored;
        // The boards are grouped by the time the selection comes back.
        TopLevelAtRestore = TopLevel();
        FScene->DeselectAll();
        for (int32_t key : Keys)
            if (CFurnitureNode *n = FScene->FindNodeByKey(key)) FScene->Select(n);
        Keys.clear();
    }
    CFurnitureTree *FScene;
    std::vector<int32_t> Keys;
    int Saved = 0, Restored = 0;
    std::size_t TopLevelAtSave = 0, TopLevelAtRestore = 0;
};

// Grouping a new drawer's boards picks them for the moment only: what the user had selected
// stays selected, in its order; a transform controller keeps the selection before the grouping
// and gives it back after it, once each.
TEST_F(BoxBuild, ANewDrawersGroupLeavesTheSelectionAsItWas)
{
    for (bool withController : {false, true}) {
        SCOPED_TRACE(withController ? "with a controller" : "without a controller");
        // Made anew for each pass, so the counts of saves and restores start from 0.
        TKeepingController controller(scene.get());
        if (withController) scene->SetController(&controller);
        CDataNode *a = Leaf(QStringLiteral("a")), *b = Leaf(QStringLiteral("b"));
        scene->DeselectAll();
        scene->Select(a);
        scene->Select(b);
        // A copy taken before the drawer is made, to compare with the selection after grouping.
        const std::vector<CFurnitureNode *> before = scene->Selection();
        TBoxPanel *drawer = Placed();
        drawer->Update3D(nullptr);
        // The controller is a local of this pass, so the scene has to let go of it before it is
        // destroyed. Doing so ahead of the ASSERT covers an early return too.
        scene->SetController(nullptr);
        ASSERT_NE(drawer->GetNode(), nullptr);
        std::vector<CFurnitureNode *> now = scene->Selection();
        // The controller gives back what was selected; the order is the one it keeps.
        if (withController) {
            // Both lists are sorted by address, so with a controller just the set of selected
            // nodes is compared.
            std::sort(now.begin(), now.end());
            std::vector<CFurnitureNode *> was = before;
            std::sort(was.begin(), was.end());
            EXPECT_EQ(now, was);
        } else {
            EXPECT_EQ(now, before);
        }
        EXPECT_EQ(controller.Saved, withController ? 1 : 0);
        EXPECT_EQ(controller.Restored, withController ? 1 : 0);
        // Grouping puts several top-level boards under one node, so the count must have fallen by
        // the time of the restore. A restore made too early would see no drop.
        if (withController) { EXPECT_LT(controller.TopLevelAtRestore, controller.TopLevelAtSave); }
    }
}
}

namespace test_box_panel {

// An overlay facade covers the bottom border's edge, or half of it with a half overlay: the
// free height and the first drawer's start change by the covered part.
TEST_F(BoxGroup, AHalfOverlayFacadeCoversHalfTheBordersEdge)
{
    root->AddBox();
    root->AddBox();
    TDependPanel *bottom = root->GetBottom();
    TDependPanel *top = root->GetTop();
    const double b = bottom->FSize.Y->Value(), t = top->FSize.Y->Value();
    ASSERT_GT(b, 0.0);
    struct Case {
        bool halfTop, halfBottom;
        double covered, below;
    };
    // `covered` is what the facades gain over both borders, and `below` is the bottom border's
    // share of it. Were both borders 16 mm, the cases would give covered 0.032, 0.024 and 0.016,
    // with below 0.016, 0.008 and 0.008.
    for (const Case &k : {Case{false, false, b + t, b}, Case{false, true, b / 2 + t, b / 2}, Case{true, true, (b + t) / 2, b / 2}}) {
        for (TDependPanel *p : root->FBoxs) {
            auto *box = static_cast<TBoxPanel *>(p);
            box->FFacade->FHalfTop = k.halfTop;
            box->FFacade->FHalfBottom = k.halfBottom;
        }
        root->FSize.Y->SetAbsValue(0.9);
        root->FOffset.Y->SetAbsValue(0.05);
        // Set by hand instead of calling Layout, which would make the facades inset and leave
        // nothing to cover.
        root->FSettingsBoxs->FIncludeFront = false;
        cabinet->FDependences.Clear();
        root->ApplyDrawerSettings();
        cabinet->FDependences.Evaluate();
        ASSERT_FALSE(Box(0)->FFacade->IsInsideBottom());
        ASSERT_FALSE(Box(0)->FFacade->IsInsideTop());
        // Two drawers have one gap of 0.003 between them. With 16 mm borders fully covered the
        // height to share would be 0.9 + 0.032 - 0.005 = 0.927.
        EXPECT_NEAR(root->FSettingsBoxs->FHeightBoxs.FDimension->Value(), 0.9 + k.covered - 0.001 - 0.001 - 0.003, 1e-9)
            << k.halfTop << k.halfBottom;
        // The first drawer starts below the section's own lower edge: with 16 mm covered, 0.05 +
        // 0.001 - 0.016 = 0.035, and with half of it 0.043.
        EXPECT_NEAR(Box(0)->FOffset.Y->Value(), 0.05 + 0.001 - k.below, 1e-9) << k.halfTop << k.halfBottom;
    }
}

}

namespace test_box_panel {

// An overlay facade reaches over the top and bottom borders' edges, or half of each with its
// half-overlay flags.
TEST_F(BoxBuild, TheFacadeReachesOverTheBordersOrHalfOfThem)
{
    TBoxPanel *b = root->AddBox();
    b->SetFacadeInset(false);
    root->FOffset.Y->SetAbsValue(0.05);
    root->FSize.Y->SetAbsValue(0.6);
    b->FOffset.Y->SetAbsValue(0.1);
    b->FSize.Y->SetAbsValue(0.3);
    const double t = root->GetTop()->FSize.Y->Value(), bt = root->GetBottom()->FSize.Y->Value();
    ASSERT_FALSE(b->FFacade->IsInsideTop());
    ASSERT_FALSE(b->FFacade->IsInsideBottom());
    for (const bool half : {false, true}) {
        b->FFacade->FHalfTop = b->FFacade->FHalfBottom = half;
        // Cleared on each pass so that the rules built with the previous half-overlay flags do not
        // stay beside the new ones.
        cabinet->FDependences.Clear();
        b->BuildDependences();
        cabinet->FDependences.Evaluate();
        const double share = half ? 0.5 : 1.0;
        // The section ends at 0.05 + 0.6 = 0.65 and the drawer at 0.1 + 0.3 = 0.4. The top value
        // is thus the 0.25 between them plus the covered part of the border; the bottom one is
        // 0.05 plus its part.
        EXPECT_NEAR(b->FFacade->RubricTop->Value(), 0.65 - 0.4 + share * t, 1e-9) << half;
        EXPECT_NEAR(b->FFacade->RubricBottom->Value(), 0.1 - 0.05 + share * bt, 1e-9) << half;
    }
}

}
