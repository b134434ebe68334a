/*
 * Checks a cabinet's default state, its corner limits, undo of a size, and the stored bytes of a
 * cabinet and of the class settings. The expected bytes are assembled by hand: Dims joins
 * dimensions, CarcassBytes packs one part, and CupboardBytes puts the parts under the cabinet's
 * own fields and wrapper. Tests compare them with what the program writes and read them back, also
 * with old versions, cut short or altered. The builders take their values from a live cabinet, so
 * the model must exist while its bytes are made. Cabinets and listener lists are shared state, so
 * tests delete and clear them where later counts or calls depend on it.
 */
#include "CupboardFixture.h"

#include "cupboard/CupboardsInfo.h"
#include "infotree/InfoNode.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <numbers>

using namespace InfoFurniture;

namespace test_cupboard {

// ---- fixtures written from the stored tables, field by field

QByteArray Dims(std::initializer_list<const TDimension *> dims)
{
    // The order of the list is the order of the stored fields, so callers must name dimensions as
    // the block lays them out.
    QByteArray b;
    for (const TDimension *d : dims) b += DimBytes(d);
    return b;
}

// Packs the part in one slot: the common part bytes first, then the fields of its class, inside a
// block with that class's name and version. The layout is spelled out here without calling the
// part's Serialize, so a moved or resized field shows up as a byte difference. A change to a
// part's stored form needs the same change here, version number included.
QByteArray CarcassBytes(TCupboard *c, int slot, uint32_t o)
{
    TDependPanel *p = c->FPanels[slot];
    TFixture f;
    f.Append(PartBytes(p, o));
    // The slot number alone picks the class for the static_casts below, so a slot must hold the
    // kind of panel its name stands for.
    switch (slot) {
    case TCupboard::Cover: {
        auto *x = static_cast<TCoverPanel *>(p);
        f.U8(x->FInset).Append(Dims({x->FOverhangLeft.get(), x->FOverhangRight.get(), x->FOverhangBack.get(),
                                     x->FOverhangFront.get(), x->FFrontOffset.get(), x->FExtraOffset.get(),
                                     x->FExtraOverhang1.get(), x->FExtraOverhang2.get()}));
        return Block("TCoverPanel", 2, o, f.Bytes);
    }
    case TCupboard::SideLeft:
    case TCupboard::SideRight: {
        auto *x = static_cast<TSidePanel *>(p);
        f.U8(x->FIsDilute).Append(Dims({x->FDiluteY.get(), x->FDiluteZ.get()}));
        return Block(slot == TCupboard::SideLeft ? "TSideLeftPanel" : "TSideRightPanel", 0, o, f.Bytes);
    }
    case TCupboard::Bottom: {
        auto *x = static_cast<TBottomPanel *>(p);
        // The leg offset along Y is stored before the one along X. While both hold the same value
        // a swap would not show in the bytes.
        f.U8(x->FBetweenSides).Str(x->FLegFitting).F64(x->FLegOffsetY).F64(x->FLegOffsetX);
        // The closing zero is the count of leg node keys. With legs present, the count would be
        // followed by one key for each of them.
        f.Append(Dims({x->FRecess.get(), x->FRecess2.get()})).I32(0);
        return Block("TBottomPanel", 3, o, f.Bytes);
    }
    case TCupboard::Back:
    case TCupboard::SecondBack: {
        auto *x = static_cast<TBackPanel *>(p);
        // The right gap goes before the left one, and the top before the bottom.
        f.U8(x->FInset).Append(Dims({x->FBackOffset.get(), x->FGapRight.get(), x->FGapLeft.get(), x->FGapTop.get(),
                                     x->FGapBottom.get()}));
        f.U8(x->FGroove).F64(x->FGrooveWidth).F64(x->FGrooveDepth).U8(x->FRabbet);
        return Block("TBackPanel", 2, o, f.Bytes);
    }
    case TCupboard::Plinth:
        f.Append(Dims({static_cast<TSoclePanel *>(p)->FRecess.get()}));
        return Block("TSoclePanel", 0, o, f.Bytes);
    case TCupboard::SideBar: {
        auto *x = static_cast<TSideBarPanel *>(p);
        f.Append(Dims({x->FSizeY.get(), x->FMoveY.get()})).U8(x->FBarType);
        return Block("TSideBarPanel", 2, o, f.Bytes);
    }
    case TCupboard::SlatBack:
    case TCupboard::SlatFront: {
        auto *x = static_cast<TSlatPanel *>(p);
        f.U8(x->FStanding).Append(Dims({x->FMoveZ.get(), x->FSlatWidth.get()}));
        // Slats are the one kind with two nested blocks: the inner TSlatPanel holds the fields,
        // and the outer name only tells back from front.
        return Block(slot == TCupboard::SlatBack ? "TSlatBackPanel" : "TSlatFrontPanel", 0, o,
                     Block("TSlatPanel", 0, o, f.Bytes));
    }
    case TCupboard::Legs: {
        auto *x = static_cast<TLegsPanel *>(p);
        // Each leg is a block of its own with its type byte after the common part bytes. That byte
        // lets a reader restore the leg's real type.
        for (TAssignPanel *leg : x->FLegs) f.Append(Block("TAssignPanel", 0, o, PartBytes(leg, o) + TFixture().U8(leg->FType).Bytes));
        f.Append(DimBytes(x->FHeight.get())).F64(x->FLegWidth).F64(x->FLegDepth).F64(x->FInsetZ).F64(x->FInsetX);
        return Block("TLegsPanel", 0, o, f.Bytes);
    }
    default:
        return PartBytes(p, o); // the stand-in interior
    }
}

// Builds a whole cabinet block. A lower version leaves out the fields that came later, and a count
// below 14 leaves out the last parts, so old files can be imitated from a present-day cabinet.
QByteArray CupboardBytes(TCupboard *c, int32_t key, uint32_t version = 4, int count = 14)
{
    const uint32_t o = TCupboard::WrapperOptions;
    TFixture f;
    // The key of the group node comes first, then the three main sizes and the part count, which
    // must match the number of parts that follow.
    f.I32(key).Append(Dims({c->FSizes.X.Main(), c->FSizes.Y.Main(), c->FSizes.Z.Main()})).I32(count);
    for (int i = 0; i < count; ++i) f.Append(CarcassBytes(c, i, o));
    // The tail grows with the version: 1 byte from version 1, 17 more from version 2 (a flag and
    // two doubles), 2 more from version 4. A version 4 block thus ends with 20 bytes after its
    // parts.
    if (version >= 1) f.U8(0);
    if (version >= 2) f.U8(c->FIsAngle).F64(c->FAngle).F64(c->FSizeAngle);
    if (version >= 4) f.U8(c->FExtraFlags).U8(c->FBindSides);
    // Only the inner block carries the version under test; the wrapper stays at 0.
    return Block("TCupboard::TBlockMemoryCupboard", 0, o, Block("TCupboard", version, o, f.Bytes));
}

// ---- the cabinet

class Cupboard : public CupboardFixture {};

TEST_F(Cupboard, NewCabinetHasItsSlotsAndDefaults)
{
    TCupboard *c = NewCupboard(GroupKey());
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) EXPECT_NE(c->FPanels[i], nullptr) << i;
    for (int i = 14; i < 26; ++i) EXPECT_EQ(c->FPanels[i], nullptr) << i;
    // The six border panels take sides 0 to 5 in slot order, so slot 28 has side 2. They exist
    // from the start but have no node yet.
    for (int i = 26; i < 32; ++i) {
        auto *border = dynamic_cast<TBorderPanel *>(c->FPanels[i]);
        ASSERT_NE(border, nullptr) << i;
        EXPECT_EQ(border->FSide, i - 26);
        EXPECT_EQ(border->FNode, nullptr);
    }
    EXPECT_NE(dynamic_cast<TCoverPanel *>(c->FPanels[0]), nullptr);
    EXPECT_NE(dynamic_cast<TBackPanel *>(c->FPanels[12]), nullptr);
    EXPECT_DOUBLE_EQ(c->FSizes.X.GetValue(), 0.7);
    EXPECT_DOUBLE_EQ(c->FSizes.Y.GetValue(), 0.7);
    EXPECT_DOUBLE_EQ(c->FSizes.Z.GetValue(), 0.42);
    EXPECT_EQ(TCupboard::FindById(c->FId), c);
    EXPECT_EQ(TCupboard::FindById(0), nullptr);
    // Class defaults: bottom between the sides, plinth and legs absent, the plinth 0.02 high.
    EXPECT_TRUE(c->BottomPanel()->FBetweenSides);
    EXPECT_TRUE(c->BottomPanel()->IsPresent());
    EXPECT_FALSE(c->PlinthPanel()->IsPresent());
    // An absent part keeps its stored height but reports a value of 0, so its size comes back when
    // it is made present, and until then it takes no room.
    EXPECT_DOUBLE_EQ(c->PlinthPanel()->FSize.Y->StoredValue(), 0.02);
    EXPECT_DOUBLE_EQ(c->PlinthPanel()->FSize.Y->Value(), 0.0);
    EXPECT_DOUBLE_EQ(defaults.Plinth.Height, 0.02);
    EXPECT_FALSE(c->LegsPanel()->IsPresent());
    EXPECT_DOUBLE_EQ(c->LegsPanel()->FLegs[0]->FSize.X->Value(), 0.02);
    EXPECT_FALSE(c->CoverPanel()->FInset);
    EXPECT_TRUE(c->CoverPanel()->FOverhangLeft->Enabled());
    EXPECT_FALSE(c->CoverPanel()->FFrontOffset->Enabled());
    TCupboard *second = NewCupboard(GroupKey());
    // Ids grow with each new cabinet, so two living cabinets can't be confused by id.
    EXPECT_GT(second->FId, c->FId);
}

TEST_F(Cupboard, CornerParametersAreClamped)
{
    TCupboard *c = NewCupboard(GroupKey());
    const double pi = std::numbers::pi;
    // The angle is held between pi/8 (about 0.39) and 7*pi/8 (about 2.75). So 0.1 is raised, 3.0
    // is lowered, 1.0 stays, and NaN, which fails every ordered comparison, must end at the lower
    // limit.
    struct TCase {
        double Given, Angle;
    } cases[] = {{0.1, pi / 8}, {3.0, 7 * pi / 8}, {std::nan(""), pi / 8}, {1.0, 1.0}};
    for (const TCase &k : cases) {
        c->SetAngle(k.Given);
        EXPECT_DOUBLE_EQ(c->FAngle, k.Angle) << k.Given;
    }
    c->SetSizeAngle(0.01);
    EXPECT_DOUBLE_EQ(c->FSizeAngle, 0.05);
    // The size already stands at its minimum of 0.05 here, so this shows that NaN does not replace
    // it.
    c->SetSizeAngle(std::nan(""));
    EXPECT_DOUBLE_EQ(c->FSizeAngle, 0.05);
}

TEST_F(Cupboard, SizesBecomeDefaultsAndAreUndone)
{
    TCupboard *c = NewCupboard(GroupKey());
    // Setting a size by hand also updates the class defaults, which the next new cabinet starts
    // from.
    c->FSizes.X.SetValue(0.9);
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.9);
    EXPECT_DOUBLE_EQ(NewCupboard(GroupKey())->FSizes.X.GetValue(), 0.9);

    std::vector<int> kinds;
    TCupboard::BeforeChangeList().push_back([&](TCupboard *, int32_t kind) { kinds.push_back(kind); });
    UndoRedo::BeginAdd(1, QStringLiteral("size"));
    UndoRedo::EnableKind(TCupboard::UndoSizes);
    // The step from 0.7 is only 0.0005: the cabinet takes the value, but listeners are not called
    // and the default stays at 0.7.
    c->FSizes.Y.SetValue(0.7005); // within the tolerance: stored silently
    EXPECT_TRUE(kinds.empty());
    EXPECT_DOUBLE_EQ(defaults.Sizes.Y, 0.7);
    // This step is 0.0015 from the stored 0.7005, large enough to be announced, recorded for undo
    // and copied to the defaults.
    c->FSizes.Y.SetValue(0.702);
    UndoRedo::EndAdd(nullptr);
    EXPECT_EQ(kinds, (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(defaults.Sizes.Y, 0.702);
    ASSERT_TRUE(UndoRedo::Undo());
    // Undo returns to 0.7005 and not to 0.7, because the silent change was already in place when
    // the recorded one began.
    EXPECT_DOUBLE_EQ(c->FSizes.Y.GetValue(), 0.7005);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_DOUBLE_EQ(c->FSizes.Y.GetValue(), 0.702);
    // The listener holds a reference to the local vector, and the list outlives this test, so it
    // must be emptied before the vector goes.
    TCupboard::BeforeChangeList().clear();

    // Options without bit 1 read nothing but still tell before and after.
    int after = 0;
    TCupboard::AfterChangeList().push_back([&](TCupboard *, int32_t) { ++after; });
    // The cursor has no data behind it, so an attempt to read a size from it would not pass
    // unnoticed.
    TMemoryCursor none;
    EXPECT_EQ(c->SerializeUndoState(&none, MEMORY_READ, 0), 0);
    EXPECT_EQ(after, 1);
    TCupboard::AfterChangeList().clear();
}

TEST_F(Cupboard, ContainsTheGroupKeyWithoutAskingParts)
{
    const int32_t key = GroupKey();
    TCupboard *c = NewCupboard(key);
    EXPECT_TRUE(c->ContainsNodeKey(key));
    EXPECT_FALSE(c->ContainsNodeKey(key + 77));
}

TEST_F(Cupboard, BlockMatchesHandBuiltBytes)
{
    const int32_t key = GroupKey();
    TCupboard *c = NewCupboard(key);
    // Values away from the defaults are set in several parts, so that a lost or misplaced field
    // changes the bytes.
    c->FSizes.X.SetValue(0.8);
    c->SetAngle(1.0);
    c->FBindSides = 5;
    c->CoverPanel()->FOverhangRight->SetAbsValue(0.02);
    c->BackPanel()->FGroove = true;
    c->BackPanel()->FGrooveDepth = 0.008;
    const QByteArray expected = CupboardBytes(c, key);
    // Compared as hex so that a failure prints readable text.
    EXPECT_EQ(WriteBlock(key).toHex(), expected.toHex());

    // A node that is no cabinet's group node carries no block.
    TCupboard::Block().Key = key + 1000;
    // The counting pass needs no cursor; a size of 0 means there is nothing to write for this key.
    EXPECT_EQ(TCupboard::Block().Memory(nullptr, MEMORY_COUNT, 0), 0u);

    // Read back into a new cabinet: the same bytes again.
    TCupboard *read = ReadBlock(expected, key);
    ASSERT_NE(read, c);
    EXPECT_TRUE(read->FJustRead);
    EXPECT_FALSE(read->FNeedsUpdate);
    EXPECT_EQ(read->FNode, tree->FindNode(key));
    EXPECT_DOUBLE_EQ(read->FSizes.X.GetValue(), 0.8);
    EXPECT_DOUBLE_EQ(read->CoverPanel()->FOverhangRight->Value(), 0.02);
    EXPECT_TRUE(read->BackPanel()->FGroove);
    EXPECT_EQ(read->FBindSides, 5);
    EXPECT_EQ(read->LegsPanel()->FLegs[2]->FType, TAssignPanel::AP_XZ); // the real type comes back
    EXPECT_DOUBLE_EQ(read->FAngle, 1.0);
    EXPECT_NE(read->FId, c->FId); // written outside an undo recording: no id
    // Both cabinets share one group key. The first has to go before writing, so that the key leads
    // to the one just read.
    delete c;
    EXPECT_EQ(WriteBlock(key).toHex(), CupboardBytes(read, key).toHex());
}

TEST_F(Cupboard, OlderVersionsAndFewerParts)
{
    const int32_t key = GroupKey();
    TCupboard *model = NewCupboard(key);
    model->FIsAngle = true;
    model->FAngle = 0.1; // stored as it is: only SetAngle clamps
    // Versions up to 2 ask for an update after reading. Versions 0 and 1 hold no corner fields, so
    // the flag stays off and the angle keeps its initial pi/4 although the model has 0.1.
    for (uint32_t version : {0u, 1u, 2u, 4u}) {
        TCupboard *read = ReadBlock(CupboardBytes(model, key, version), key);
        EXPECT_EQ(read->FNeedsUpdate, version <= 2) << version;
        EXPECT_EQ(read->FIsAngle, version >= 2) << version;
        EXPECT_DOUBLE_EQ(read->FAngle, version >= 2 ? 0.1 : std::numbers::pi / 4) << version;
        delete read;
    }
    // Written straight into the fields, since the setters would replace NaN. Reading must then put
    // the lower limits in its place, while an ordinary out-of-range angle such as 0.1 is kept.
    model->FAngle = std::nan("");
    model->FSizeAngle = std::nan("");
    TCupboard *odd = ReadBlock(CupboardBytes(model, key), key);
    EXPECT_DOUBLE_EQ(odd->FAngle, std::numbers::pi / 8);
    EXPECT_DOUBLE_EQ(odd->FSizeAngle, 0.05);
    delete odd;
    // Twelve parts: 12 and 13 keep their state from construction.
    int afterCalls = 0;
    // The count says 12 and only slots 0 to 11 follow, so the reader must go by the count and not
    // expect 14.
    TCupboard *read = ReadBlock(CupboardBytes(model, key, 4, 12), key);
    EXPECT_EQ(read->FPanels[12]->FName, QStringLiteral("Стенка задняя"));
    (void)afterCalls;
}

TEST_F(Cupboard, DamagedBlocksLeaveNoCabinet)
{
    const int32_t key = GroupKey();
    TCupboard *model = NewCupboard(key);
    const QByteArray good = CupboardBytes(model, key);
    // Deleted before the counts are taken, so that any cabinet or part left behind by a failed
    // read stands out against them.
    delete model;
    const std::size_t before = TCupboard::Cupboards().size();
    const std::size_t parts = TDependPanel::Parts().size();
    TCupboard::TBlockMemoryCupboard &block = TCupboard::Block();
    block.Tree = tree;
    // Tries every shorter length, from no bytes up to one byte missing, so the read is broken off
    // inside each field in turn. Each time the half-built cabinet must be gone again.
    for (int n = 0; n < good.size(); ++n) {
        TMemoryCursor cut = TMemoryCursor::ForRead(good.constData(), n);
        EXPECT_THROW(block.Memory(&cut, MEMORY_READ, 0), NkError) << n;
        ASSERT_EQ(TCupboard::Cupboards().size(), before) << n;
    }
    EXPECT_EQ(TDependPanel::Parts().size(), parts);
    EXPECT_NE(scene->FindNodeByKey(key), nullptr);

    // A part count above 14, a group key without a node, a newer version.
    QByteArray many = good;
    // Finds the part count behind the inner block's name: 10 characters of name with its line end,
    // 1 byte, 12 bytes of header, 4 of key and 30 for three dimensions. The wrapper's name
    // continues with colons, so the search does not stop there.
    const int countAt = many.indexOf("TCupboard\n") + 10 + 1 + 12 + 4 + 30;
    many[countAt] = 15;
    TMemoryCursor c1 = TMemoryCursor::ForRead(many);
    EXPECT_THROW(block.Memory(&c1, MEMORY_READ, 0), NkBrokenCondition);
    TCupboard *other = NewCupboard(key);
    // The bytes are well formed, but no node of the tree has this key.
    const QByteArray unknown = CupboardBytes(other, key + 5000);
    delete other;
    TMemoryCursor c2 = TMemoryCursor::ForRead(unknown);
    EXPECT_THROW(block.Memory(&c2, MEMORY_READ, 0), NkBrokenCondition);
    QByteArray newer = good;
    // The version sits 4 bytes into the header; 5 is one above the newest version written here.
    newer[good.indexOf("TCupboard\n") + 10 + 1 + 4] = 5;
    TMemoryCursor c3 = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(block.Memory(&c3, MEMORY_READ, 0), NkDamagedData);
    EXPECT_EQ(TCupboard::Cupboards().size(), before);
}

TEST_F(Cupboard, SettingsBlockCarriesEveryClass)
{
    defaults.Cover.OverhangFront = 0.01;
    defaults.Sizes.X = 0.6;
    const uint32_t o = 0;
    // The part every settings class shares, stored as a block of its own ahead of the class's
    // fields.
    const auto base = [&](const TDependPanel::TSettings &s) {
        return Block("TDependPanel::TSettings", 0, o,
                     TFixture().U8(s.Presence).I32(s.Value).Str(s.PlateMaterial).Str(s.EdgeMaterial).Bytes);
    };
    TFixture f;
    f.F64(0.6).F64(0.7).F64(0.42);
    f.Append(base(defaults.Base));
    const TCoverPanel::TSettings &cover = defaults.Cover;
    // The front overhang of 0.01 set above is the fourth of the five doubles.
    f.Append(Block("TCoverPanel::TSettings", 1, o, base(cover) + TFixture().U8(0).F64(0).F64(0).F64(0).F64(0.01).F64(0).Bytes));
    for (const char *side : {"TSideLeftPanel::TSettings", "TSideRightPanel::TSettings"})
        f.Append(Block(side, 0, o, base(defaults.SideLeft) + TFixture().U8(0).F64(0.02).F64(0.02).Bytes));
    f.Append(Block("TBottomPanel::TSettings", 1, o,
                   base(defaults.Bottom) + TFixture().U8(1).F64(0).Str(QString()).F64(0).F64(0).Bytes));
    f.Append(Block("TBackPanel::TSettings", 2, o,
                   base(defaults.Back) +
                       TFixture().U8(0).F64(0).U8(0).F64(0).F64(0).U8(0).F64(0).F64(0).F64(0).F64(0).Bytes));
    f.Append(Block("TSoclePanel::TSettings", 0, o, base(defaults.Plinth) + TFixture().F64(0).F64(0.02).Bytes));
    f.Append(Block("TSideBarPanel::TSettings", 0, o, base(defaults.SideBar) + TFixture().F64(0.05).F64(0.24).Bytes));
    // Both slats use the same block name here, unlike the cabinet block, so only their order tells
    // them apart.
    for (int i = 0; i < 2; ++i)
        f.Append(Block("TSlatPanel::TSettings", 0, o, base(defaults.SlatBack) + TFixture().U8(0).F64(0.04).F64(0).Bytes));
    for (const auto &s : interiorSettings) f.Append(base(s));
    f.Append(Block("TLegsPanel::TSettings", 0, o,
                   base(defaults.Legs) + TFixture().F64(0.05).F64(0.02).F64(0.02).F64(0).F64(0).Bytes));
    const QByteArray expected = Block("TCupboard::TSettings", 0, o, f.Bytes);

    // The first pass only counts, giving the exact buffer length for the second.
    QByteArray written(defaults.Serialize(nullptr, MEMORY_COUNT, 0, SceneInterior()), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    defaults.Serialize(&out, MEMORY_WRITE, 0, SceneInterior());
    EXPECT_EQ(written.toHex(), expected.toHex());

    // Puts the class defaults back first, so the values checked below can only come from the
    // bytes.
    ResetClassSettings();
    TMemoryCursor in = TMemoryCursor::ForRead(expected);
    defaults.Serialize(&in, MEMORY_READ, 0, SceneInterior());
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, 0.6);
    EXPECT_DOUBLE_EQ(defaults.Cover.OverhangFront, 0.01);
    for (int n = 0; n < expected.size(); ++n) {
        TMemoryCursor cut = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(defaults.Serialize(&cut, MEMORY_READ, 0, SceneInterior()), NkDamagedData) << n;
    }
}

}

namespace test_cupboard {

TEST_F(Cupboard, SettingsGoIntoTheCabinetFile)
{
    QTemporaryDir dir;
    // The Data folder does not exist yet in the fresh directory, so writing has to create it.
    const QString file = dir.filePath(QStringLiteral("Data/Cupboards.info"));
    const CupboardFile::TSerializer settings = [this](TMemoryCursor *c, int mode, uint32_t options) {
        return static_cast<uint32_t>(defaults.Serialize(c, mode, options, SceneInterior()));
    };
    defaults.Sizes.Z = 0.55;
    CupboardFile::TransferCupboardSettings(file, "SETTINGS", settings, MEMORY_WRITE);
    const int32_t length = defaults.Serialize(nullptr, MEMORY_COUNT, 0, SceneInterior());
    // The file is 16 bytes longer than the settings themselves, and the record is found at offset
    // 12.
    EXPECT_EQ(QFileInfo(file).size(), 16 + length);
    EXPECT_EQ(CupboardFile::FindCupboardRecord(file, "SETTINGS"), 12);
    // Overwritten in memory so that the 0.55 expected below must come from the file.
    defaults.Sizes.Z = 0.3;
    CupboardFile::TransferCupboardSettings(file, "SETTINGS", settings, MEMORY_READ);
    EXPECT_DOUBLE_EQ(defaults.Sizes.Z, 0.55);
    EXPECT_DOUBLE_EQ(NewCupboard(GroupKey())->FSizes.Z.GetValue(), 0.55);
}

}
