/*
 * Exercises part numbering, change broadcasts, class settings, presence undo and the binary blocks
 * of parts, base panel references and settings. Expected block images are put together by hand
 * with TFixture and Block, then compared with what Serialize counts and writes, or fed to it for
 * reading. Numbers, change lists and renumbering are reached through static calls and so outlive a
 * single part, which is why the order in which a test makes, reads and destroys parts decides the
 * numbers it expects. The fixture drops renumbering before a test and the listeners after it.
 */
#include "CupboardTestUtil.h"
#include "InfoTreeTestUtil.h"

#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>

using namespace InfoFurniture;

namespace test_part_base {

// Parts from Part() share one sizes object, and the test owns each part, so a reset or the end of
// a scope destroys it and frees its number.
class PartBase : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        InfoTreeFixture::SetUp();
        defaults.emplace(*scene);
        // A mapping left by an earlier test, such as old number 0 to a renumbered part, would turn
        // a stored reference into the wrong panel.
        TDependPanel::ClearRenumbering();
    }
    void TearDown() override
    {
        // Listeners hold references to local vectors of the test body. Left in these static lists,
        // they would write to dead vectors when a later test makes a part.
        TDependPanel::AfterChangeList().clear();
        TDependPanel::BeforeChangeList().clear();
        InfoTreeFixture::TearDown();
    }
    std::unique_ptr<TTestPart> Part() { return std::make_unique<TTestPart>(nullptr, &sizes, tree); }
    TDependPanel::TSettings &Settings() { return defaults->Defaults.Base; }

    TGDimension3D sizes;
    std::optional<TTestCabinetDefaults> defaults;
};

// The fields of a "TDependPanel" block, in the table's order, for the given version.
QByteArray PartFields(uint32_t version, const QString &name, bool present, int32_t number, int32_t key,
                      bool dimensions, int32_t axis = 3)
{
    TFixture f;
    f.Str(name).U8(present).I32(number).I32(key).Str(QStringLiteral("Plate")).Str(QStringLiteral("Edge"));
    if (dimensions) {
        f.Dim(0.8).Dim(0.5).Dim(0.016); // size X, Y, Z
        f.Dim(0.1).Dim(0.2).Dim(0.3);   // offset X, Y, Z
    }
    // Row by row, turned has _13 = -1 and _31 = 1, and moved has _41 = 0.5. Neither is the
    // identity, so a matrix left unread shows.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    // The byte of version 3 stands before that of version 2, so version 1 has neither, version 2
    // has one and later versions have both.
    if (version >= 3) f.U8(0);  // not imported
    if (version >= 2) f.U8(0);  // no ids
    // In a version 6 body this identity comes first and turned follows. A reader that ends with
    // _13 = -1 has let the later copy win.
    if (version >= 4) f.Identity();
    if (version >= 5) f.I32(axis);
    if (version >= 6) f.Matrix(turned).Matrix(moved);
    return f.Bytes;
}

// first takes 0 and second takes 1; destroying first frees 0, so third gets 0 and not 2, while
// second stays reachable under 1. Ids are a separate key that rises with creation, and looking up
// a destroyed part's id gives null.
TEST_F(PartBase, NumbersAreTheSmallestFree)
{
    auto first = Part();
    auto second = Part();
    EXPECT_EQ(first->FNumber, 0);
    EXPECT_EQ(second->FNumber, 1);
    EXPECT_LT(first->FId, second->FId);
    EXPECT_EQ(TDependPanel::FindById(second->FId), second.get());
    const int64_t firstId = first->FId;
    first.reset();
    EXPECT_EQ(TDependPanel::FindById(firstId), nullptr);
    auto third = Part();
    EXPECT_EQ(third->FNumber, 0);
    EXPECT_EQ(TDependPanel::FindByNumber(1), second.get());
}

TEST_F(PartBase, ConstructionNamesDimensionsAndBroadcasts)
{
    std::vector<int> kinds;
    // The inner block ends the part before kinds is checked, so the list holds both the 1 sent
    // earlier and the 2 sent at its end.
    TDependPanel::AfterChangeList().push_back([&](TDependPanel *, int32_t kind) { kinds.push_back(kind); });
    {
        auto part = Part();
        EXPECT_EQ(part->FSize.Y->FName, QStringLiteral("размер Y"));
        EXPECT_EQ(part->FOffset.Z->FName, QStringLiteral("смещение Z"));
        EXPECT_DOUBLE_EQ(part->FSize.Z->Value(), 1.0);
        EXPECT_FALSE(part->FSize.Z->Relative());
        EXPECT_EQ(part->FThickness, part->FSize.X);
        EXPECT_EQ(part->FName, QStringLiteral("нет названия"));
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2}));
}

TEST_F(PartBase, PresenceBroadcastsOnceAndFollowsSettings)
{
    TTestCatalogue catalogue;
    catalogue.Install(scene.get());
    std::vector<int> kinds; // outlives the part, which tells of its end
    auto part = Part();
    TDependPanel::AfterChangeList().push_back([&](TDependPanel *, int32_t kind) { kinds.push_back(kind); });
    part->SetPresent(false); // already absent
    EXPECT_TRUE(kinds.empty());
    part->ApplySettings(); // settings: absent, still broadcast once
    EXPECT_EQ(kinds, (std::vector<int>{4}));
    part->SetPresent(true);
    EXPECT_TRUE(Settings().Presence);
    EXPECT_TRUE(part->FThickness->Enabled());
    part->SetPresent(false);
    EXPECT_FALSE(part->FThickness->Enabled());
    // Switched off, the thickness reads 0 through Value(), while StoredValue() still gives the
    // number kept beneath.
    EXPECT_DOUBLE_EQ(part->FThickness->Value(), 0.0);
}

TEST_F(PartBase, SettingsFollowTheLastChoice)
{
    TTestCatalogue catalogue;
    catalogue.Plates[QStringLiteral("Oak 16")] = 0.016;
    catalogue.Install(scene.get());
    auto a = Part();
    auto b = Part();
    EXPECT_EQ(a->GetClassSettings(), b->GetClassSettings());
    a->SetEdgeMaterial(QStringLiteral("ABS 2"));
    // SetPlateMaterial writes the catalogue thickness into whichever size FThickness points at, so
    // this must come first for 0.016 to land in Z. The same holds for c before ApplySettings.
    a->FThickness = a->FSize.Z;
    a->SetPlateMaterial(QStringLiteral("Unknown")); // not in the catalogue: nothing changes
    EXPECT_TRUE(a->FPlateMaterial.isEmpty());
    EXPECT_DOUBLE_EQ(a->FSize.Z->Value(), 1.0);
    a->SetPlateMaterial(QStringLiteral("Oak 16"));
    EXPECT_DOUBLE_EQ(a->FSize.Z->Value(), 0.016);
    Settings().PlateMaterial = QStringLiteral("Oak 16");
    auto c = Part();
    c->FThickness = c->FSize.Z;
    c->ApplySettings();
    EXPECT_EQ(c->FEdgeMaterial, QStringLiteral("ABS 2"));
    EXPECT_EQ(c->FPlateMaterial, QStringLiteral("Oak 16"));
    EXPECT_DOUBLE_EQ(c->FSize.Z->StoredValue(), 0.016); // absent: the thickness reads 0
}

TEST_F(PartBase, PresenceUndoRecordByIdentity)
{
    UndoRedo::CreateUndoStack(20);
    auto part = Part();
    UndoRedo::BeginAdd(1, QStringLiteral("presence"));
    UndoRedo::EnableKind(TDependPanel::UndoPresence);
    part->SetPresent(true);
    UndoRedo::EndAdd(nullptr);
    EXPECT_TRUE(part->IsPresent());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_FALSE(part->IsPresent());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(part->IsPresent());
    UndoRedo::DestroyUndoStack();
}

TEST_F(PartBase, BlockMatchesHandBuiltBytes)
{
    auto part = Part();
    // The fields are set directly because SetPlateMaterial leaves the part alone when the
    // catalogue lacks the name, and this test installs no catalogue.
    part->FName = QStringLiteral("Side");
    part->FPresent = true;
    part->FPlateMaterial = QStringLiteral("Plate");
    part->FEdgeMaterial = QStringLiteral("Edge");
    const double values[6] = {0.8, 0.5, 0.016, 0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i) {
        part->FSize.Axis(i)->SetAbsValue(values[i]);
        part->FOffset.Axis(i)->SetAbsValue(values[3 + i]);
    }
    part->FThickness = part->FSize.Z;
    part->FOrientation = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    part->FPlacement = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    // Version 6 carries the orientation twice (field 15 and with the placement).
    TFixture f;
    f.Str(QStringLiteral("Side")).U8(1).I32(0).I32(-1).Str(QStringLiteral("Plate")).Str(QStringLiteral("Edge"));
    f.Dim(0.8).Dim(0.5).Dim(0.016).Dim(0.1).Dim(0.2).Dim(0.3);
    f.U8(0).U8(0);
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    f.Matrix(turned).I32(3).Matrix(turned).Matrix(moved);
    const QByteArray expected = Block("TDependPanel", 6, 0x48, f.Bytes);

    // A null cursor with MEMORY_COUNT gives the length without writing. Counting and writing need
    // the same flags, as these decide whether the dimensions are included.
    const int32_t size = part->Serialize(nullptr, MEMORY_COUNT, 0x48);
    ASSERT_EQ(size, expected.size());
    QByteArray written(size, '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    EXPECT_EQ(part->Serialize(&out, MEMORY_WRITE, 0x48), size);
    EXPECT_EQ(written.toHex(), expected.toHex());

    // Without the dimension bits the sizes are left out.
    EXPECT_EQ(part->Serialize(nullptr, MEMORY_COUNT, 0), size - 60);
}

TEST_F(PartBase, ReadsEveryVersion)
{
    for (uint32_t version = 1; version <= 6; ++version) {
        // Each round ends its part, which frees number 7 for the next; otherwise the second read
        // would find 7 taken and be renumbered.
        auto part = Part();
        part->FThickness = part->FSize.Y; // what the class would have set
        const QByteArray image =
            Block("TDependPanel", version, 0x48, PartFields(version, QStringLiteral("Bottom"), true, 7, -1, true));
        TMemoryCursor in = TMemoryCursor::ForRead(image);
        // Flags of 0 from the caller ask for whatever the stream holds, so the dimensions are
        // loaded and X becomes 0.8. Flags of 0x100, used in the next test, leave them out.
        part->Serialize(&in, MEMORY_READ, 0);
        EXPECT_TRUE(in.AtEnd()) << version;
        EXPECT_EQ(part->FName, QStringLiteral("Bottom"));
        EXPECT_TRUE(part->FPresent);
        EXPECT_EQ(part->FNumber, 7);
        EXPECT_EQ(part->FPlateMaterial, QStringLiteral("Plate"));
        EXPECT_DOUBLE_EQ(part->FSize.X->Value(), 0.8);
        EXPECT_DOUBLE_EQ(part->FOffset.Z->Value(), 0.3);
        // The axis is stored from version 5 on. Older images leave the thickness as it was, and Y
        // was picked above because it differs from the stored Z.
        EXPECT_EQ(part->FThickness, version >= 5 ? part->FSize.Z : part->FSize.Y) << version;
        if (version < 6) {
            EXPECT_EQ(part->FOrientation._33, 1.0f) << version;
            EXPECT_EQ(part->FPlacement._41, 0.0f) << version;
        } else {
            EXPECT_EQ(part->FOrientation._13, -1.0f);
            EXPECT_EQ(part->FPlacement._41, 0.5f);
        }
    }
}

TEST_F(PartBase, CallerWithoutDimensionBitsSkipsThem)
{
    auto part = Part();
    const QByteArray image = Block("TDependPanel", 6, 0x48, PartFields(6, QStringLiteral("A"), false, 3, -1, true));
    TMemoryCursor in = TMemoryCursor::ForRead(image);
    // 0x100 is not zero and lacks the bits of 0x48, so X keeps 1.0 instead of taking 0.8. The
    // reader must still consume the stored dimensions, or it would take their bytes for the fields
    // that follow.
    part->Serialize(&in, MEMORY_READ, 0x100);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_DOUBLE_EQ(part->FSize.X->Value(), 1.0);
    EXPECT_EQ(part->FNumber, 3);
    // A stream stored without them has none to skip.
    auto other = Part();
    const QByteArray bare = Block("TDependPanel", 6, 0, PartFields(6, QStringLiteral("B"), false, 4, -1, false));
    TMemoryCursor in2 = TMemoryCursor::ForRead(bare);
    other->Serialize(&in2, MEMORY_READ, 0);
    EXPECT_TRUE(in2.AtEnd());
    EXPECT_EQ(other->FName, QStringLiteral("B"));
}

TEST_F(PartBase, DamagedOrNewerBlocksAreRefused)
{
    const QByteArray image = Block("TDependPanel", 6, 0x48, PartFields(6, QStringLiteral("A"), true, 0, -1, true));
    // Each shorter length, from 0 to one byte less than the whole, must throw. A fresh part each
    // round keeps a half-done read from touching the next.
    for (int n = 0; n < image.size(); ++n) {
        auto part = Part();
        TMemoryCursor in = TMemoryCursor::ForRead(image.constData(), n);
        EXPECT_THROW(part->Serialize(&in, MEMORY_READ, 0), NkDamagedData) << n;
    }
    auto part = Part();
    // The body is a complete version 6 one, so the refusal has to come from the version number 7.
    const QByteArray newer = Block("TDependPanel", 7, 0x48, PartFields(6, QStringLiteral("A"), true, 0, -1, true));
    TMemoryCursor in = TMemoryCursor::ForRead(newer);
    EXPECT_THROW(part->Serialize(&in, MEMORY_READ, 0), NkDamagedData);
}

TEST_F(PartBase, TakenNumberIsRenumberedAndBasePanelsFollow)
{
    auto holder = Part(); // number 0
    auto other = Part();  // number 1
    auto read = Part();   // number 2
    const QByteArray image = Block("TDependPanel", 6, 0x48, PartFields(6, QStringLiteral("A"), true, 0, -1, true));
    TMemoryCursor in = TMemoryCursor::ForRead(image);
    read->Serialize(&in, MEMORY_READ, 0);
    // 0 belongs to holder: the read part takes the smallest free number, 2.
    EXPECT_EQ(read->FNumber, 2);

    // A reference later in the same cabinet block names the old number.
    const QByteArray reference = Block("TBasePanel", 1, 0, TFixture().I32(0).U8(1).Bytes);
    TBasePanel base;
    TMemoryCursor in2 = TMemoryCursor::ForRead(reference);
    base.Serialize(&in2, MEMORY_READ, 0);
    EXPECT_TRUE(in2.AtEnd());
    EXPECT_TRUE(base.Side);
    // holder does have number 0 at this point, so a plain lookup would give holder. The
    // renumbering noted by the earlier read sends 0 to read, which is why a part must be read
    // before the references to it.
    EXPECT_EQ(base.GetPanel(), read.get());
}

TEST_F(PartBase, BasePanelBlockAndNumber)
{
    auto target = Part();
    auto second = Part();
    TBasePanel base;
    base.Panel = second.get();
    base.Side = true;
    const QByteArray expected = Block("TBasePanel", 1, 0, TFixture().I32(1).U8(1).Bytes);
    QByteArray written(base.Serialize(nullptr, MEMORY_COUNT, 0), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    base.Serialize(&out, MEMORY_WRITE, 0);
    EXPECT_EQ(written.toHex(), expected.toHex());
    // Writing takes the number from Panel and leaves Number at -1. Without a panel, GetPanel looks
    // the part up by Number, as dangling shows.
    EXPECT_EQ(base.Number, -1);
    EXPECT_EQ(base.GetPanel(), second.get());

    // Version 0 has no side.
    TBasePanel old;
    const QByteArray v0 = Block("TBasePanel", 0, 0, TFixture().I32(0).Bytes);
    TMemoryCursor in = TMemoryCursor::ForRead(v0);
    old.Serialize(&in, MEMORY_READ, 0);
    EXPECT_FALSE(old.Side);
    EXPECT_EQ(old.GetPanel(), target.get());

    TBasePanel dangling;
    dangling.Number = 40;
    EXPECT_THROW(dangling.GetPanel(), NkBrokenCondition);
    TBasePanel empty;
    // With neither a panel nor a number there is nothing to write, and even the counting pass
    // throws.
    EXPECT_THROW(empty.Serialize(nullptr, MEMORY_COUNT, 0), NkBrokenCondition);
    for (int n = 0; n < expected.size(); ++n) {
        TBasePanel cut;
        TMemoryCursor c = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(cut.Serialize(&c, MEMORY_READ, 0), NkDamagedData) << n;
    }
}

TEST_F(PartBase, SettingsBlockMatchesHandBuiltBytes)
{
    TDependPanel::TSettings settings;
    settings.Presence = true;
    settings.PlateMaterial = QStringLiteral("Дуб");
    const QByteArray expected =
        Block("TDependPanel::TSettings", 0, 0, TFixture().U8(1).I32(-100).Str(QStringLiteral("Дуб")).Str(QString()).Bytes);
    QByteArray written(settings.Serialize(nullptr, MEMORY_COUNT, 0), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(written);
    settings.Serialize(&out, MEMORY_WRITE, 0);
    EXPECT_EQ(written.toHex(), expected.toHex());
    TDependPanel::TSettings read;
    TMemoryCursor in = TMemoryCursor::ForRead(expected);
    read.Serialize(&in, MEMORY_READ, 0);
    EXPECT_TRUE(read.Presence);
    EXPECT_EQ(read.Value, -100);
    EXPECT_EQ(read.PlateMaterial, QStringLiteral("Дуб"));
    for (int n = 0; n < expected.size(); ++n) {
        TDependPanel::TSettings cut;
        TMemoryCursor c = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(cut.Serialize(&c, MEMORY_READ, 0), NkDamagedData) << n;
    }
}

}

namespace test_part_base {

// A read number is found and held; a part whose read fails stays found under the number it
// ended with; a number let go is the next one given, and none is given twice.
TEST_F(PartBase, ReadNumbersAreFoundAndNeverGivenTwice)
{
    auto a = Part(); // 0
    auto b = Part(); // 1
    const QByteArray image = Block("TDependPanel", 6, 0x48, PartFields(6, QStringLiteral("A"), true, 7, -1, true));
    TMemoryCursor in = TMemoryCursor::ForRead(image);
    // b moves from 1 to 7, and the lookup by number must follow: b under 7, null under 1, and 1
    // for the next new part.
    b->Serialize(&in, MEMORY_READ, 0);
    ASSERT_EQ(b->FNumber, 7);
    EXPECT_EQ(TDependPanel::FindByNumber(7), b.get());
    EXPECT_EQ(TDependPanel::FindByNumber(1), nullptr);
    auto c = Part();
    EXPECT_EQ(c->FNumber, 1); // 1 is free again
    // A cut block: the part keeps whatever number the read left it.
    TMemoryCursor cut = TMemoryCursor::ForRead(image.constData(), image.size() - 3);
    // 7 belongs to b, and the cut lies near the end, far behind the number field. Which number c
    // ends with is left open; what must hold is that the lookup and the field agree on it.
    EXPECT_THROW(c->Serialize(&cut, MEMORY_READ, 0), NkDamagedData);
    EXPECT_EQ(TDependPanel::FindByNumber(c->FNumber), c.get());
    std::vector<int32_t> numbers{a->FNumber, b->FNumber, c->FNumber};
    std::vector<std::unique_ptr<TTestPart>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(Part());
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), more.back()->FNumber), 0) << more.back()->FNumber;
        numbers.push_back(more.back()->FNumber);
    }
    // With a gone, 0 is the smallest free number, whatever the parts above received.
    a.reset();
    auto e = Part();
    EXPECT_EQ(e->FNumber, 0);
}

}
