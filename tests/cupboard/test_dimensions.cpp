#include "cupboard/Dimensions/DimensionGroups.h"
#include "framework/Serialization/InfoMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace InfoFurniture;

namespace test_dimensions {

// Counts the three callbacks of one dimension.
struct TFired {
    int Before = 0, Change = 0, After = 0;
    void Watch(TDimension *d)
    {
        // The handlers hold a pointer to this object, so it must not be moved or destroyed while
        // the dimension can still fire.
        d->OnBeforeChange = [this](TDimension *) { ++Before; };
        d->OnChange = [this](TDimension *) { ++Change; };
        d->OnAfterChange = [this](TDimension *) { ++After; };
    }
};

TEST(Dimensions, AbsoluteSetterStoresSmallMovesSilently)
{
    struct TCase {
        double From, To;
        int Fired;
    } cases[] = {{0.7, 0.7005, 0}, {0.7, 0.702, 1}, {0.7, 0.6995, 0}, {0.7, 0.698, 1}, {0.5, 0.5009, 0}};
    for (const TCase &c : cases) {
        TDimension d;
        d.SetAbsValue(c.From);
        TFired fired;
        fired.Watch(&d);
        d.SetAbsValue(c.To);
        // Moves of 0.0005 and 0.0009 stay silent and moves of 0.002 fire, up or down, but the new
        // number is stored either way.
        EXPECT_DOUBLE_EQ(d.Value(), c.To) << c.From << " -> " << c.To;
        EXPECT_EQ(fired.Before, c.Fired);
        EXPECT_EQ(fired.Change, c.Fired);
        EXPECT_EQ(fired.After, c.Fired);
    }
}

TEST(Dimensions, AbsoluteSetterOnRelativeAlwaysFires)
{
    TGDimension group;
    TDimension *d = group.AddDimension();
    EXPECT_TRUE(d->Relative());
    EXPECT_DOUBLE_EQ(d->Value(), 0.0); // a new member: factor 0
    TFired fired;
    fired.Watch(d);
    d->SetAbsValue(0.0); // same number, but it was relative
    EXPECT_EQ(fired.Before, 1);
    EXPECT_EQ(fired.Change, 1);
    EXPECT_EQ(fired.After, 1);
    EXPECT_FALSE(d->Relative());
    delete d;
}

TEST(Dimensions, RelativeMemberFollowsItsGroup)
{
    TGDimension group;
    group.SetValue(0.8);
    TDimension *member = group.AddDimension();
    TDimension *absolute = group.AddDimension();
    absolute->SetAbsValue(0.3);
    member->SetValue(0.4); // stored as the factor 0.5
    EXPECT_DOUBLE_EQ(member->StoredValue(), 0.5);
    EXPECT_DOUBLE_EQ(member->Value(), 0.4);

    int memberChanges = 0, absoluteChanges = 0, groupChanges = 0, groupBefore = 0;
    member->OnChange = [&](TDimension *d) {
        EXPECT_EQ(d, member);
        ++memberChanges;
    };
    absolute->OnChange = [&](TDimension *) { ++absoluteChanges; };
    group.OnChange = [&](TDimension *d) {
        EXPECT_EQ(d, group.Main());
        ++groupChanges;
    };
    group.OnBeforeChange = [&](TDimension *) { ++groupBefore; };
    group.SetValue(1.0);
    EXPECT_DOUBLE_EQ(member->Value(), 0.5);
    EXPECT_EQ(memberChanges, 1);
    EXPECT_EQ(absoluteChanges, 0); // absolute members are not told
    EXPECT_EQ(groupChanges, 1);
    EXPECT_EQ(groupBefore, 1);
    EXPECT_DOUBLE_EQ(absolute->Value(), 0.3);

    // A member's change never reaches the group.
    member->SetAbsValue(0.2);
    EXPECT_EQ(groupChanges, 1);
    delete member;
    delete absolute;
}

TEST(Dimensions, ValueSetterKeepsRelativeAndDividesOnlyByNonZero)
{
    TGDimension group;
    group.SetValue(0.0);
    TDimension *d = group.AddDimension();
    int changes = 0;
    d->OnChange = [&](TDimension *) { ++changes; };
    // No factor can be worked out from a group of 0, so the 0.3 is dropped: the factor stays 0 and
    // nothing fires.
    d->SetValue(0.3);
    EXPECT_DOUBLE_EQ(d->StoredValue(), 0.0);
    EXPECT_TRUE(d->Relative());
    EXPECT_EQ(changes, 0); // the stored factor did not move
    group.SetValue(2.0);
    d->SetValue(0.5);
    EXPECT_DOUBLE_EQ(d->StoredValue(), 0.25);
    // The group's move from 0 to 2 is told to d although its value stays 0 * 2 = 0; the second
    // change is the new factor, 0.5 / 2 = 0.25.
    EXPECT_EQ(changes, 2); // once relayed, once set
    delete d;
}

TEST(Dimensions, DisabledReadsZeroAlsoThroughItsBase)
{
    TGDimension group;
    group.SetValue(0.8);
    TDimension *d = group.AddDimension();
    d->SetValue(0.4);
    int changes = 0;
    d->OnChange = [&](TDimension *) { ++changes; };
    d->SetEnabled(false);
    d->SetEnabled(false);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(d->Value(), 0.0);
    d->SetEnabled(true);
    EXPECT_DOUBLE_EQ(d->Value(), 0.4);
    group.Main()->SetEnabled(false);
    // d is enabled and keeps its factor 0.5, but a disabled main dimension counts as 0: 0.5 * 0 =
    // 0.
    EXPECT_DOUBLE_EQ(d->Value(), 0.0);
    delete d;
}

TEST(Dimensions, AssignCopiesStateAndFiresOnlyEnabling)
{
    TDimension source;
    source.SetAbsValue(0.25);
    source.FFixed = false;
    source.SetEnabled(false);
    TGDimension group;
    TDimension *d = group.AddDimension();
    d->FName = QStringLiteral("X");
    int changes = 0;
    d->OnChange = [&](TDimension *) { ++changes; };
    EXPECT_TRUE(d->Assign(source));
    // The one firing comes from enabled turning false; the new value, the loss of the relative
    // mark and the fixed flag go in silently. Name and group stay d's own.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(d->Relative());
    EXPECT_FALSE(d->FFixed);
    EXPECT_DOUBLE_EQ(d->StoredValue(), 0.25);
    EXPECT_EQ(d->FName, QStringLiteral("X"));
    EXPECT_EQ(d->Group(), &group);
    delete d;
}

TEST(Dimensions, MembersLeaveTheirGroup)
{
    auto *group = new TGDimension;
    TDimension *a = group->AddDimension();
    TDimension *b = group->AddDimension();
    // Three, because the main dimension sits in the list as entry 0.
    ASSERT_EQ(group->Dimensions().size(), 3u);
    delete a;
    ASSERT_EQ(group->Dimensions().size(), 2u);
    EXPECT_EQ(group->Dimensions()[1], b);
    TDimension stranger;
    EXPECT_THROW(group->RemoveDimension(&stranger, false), NkBrokenCondition);
    EXPECT_EQ(group->Dimensions().size(), 2u);
    EXPECT_TRUE(group->RemoveDimension(b, true));
    EXPECT_EQ(group->Dimensions().size(), 1u);
    delete group;
}

// A cabinet going away takes its parts' members out of the group one by one, in every order:
// whatever left, the group lists the rest in the order they came and tells exactly those of
// them a change, and a member that comes afterwards is listed last.
TEST(Dimensions, MembersLeavingInAnyOrderLeaveTheRestInOrder)
{
    constexpr int Count = 100;
    struct TCase {
        const char *Name;
        bool (*Leaves)(int i); // which members leave, taken away from the last to the first
        bool Backwards;
    } cases[] = {
        {"every other, first to last", [](int i) { return i % 2 == 0; }, false},
        {"every other, last to first", [](int i) { return i % 2 == 0; }, true},
        {"all but the last three", [](int i) { return i < Count - 3; }, false},
        {"the first ten", [](int i) { return i < 10; }, false},
        {"a few in the middle, last to first", [](int i) { return i % 17 == 5; }, true},
        {"all", [](int) { return true; }, true},
    };
    for (const TCase &c : cases) {
        TGDimension group;
        group.SetValue(1.0);
        std::vector<TDimension *> members;
        std::vector<int> told(Count, 0);
        for (int i = 0; i < Count; ++i) {
            TDimension *d = group.AddDimension();
            d->SetValue(0.5);
            d->OnChange = [&told, i](TDimension *) { ++told[static_cast<std::size_t>(i)]; };
            members.push_back(d);
        }
        for (int k = 0; k < Count; ++k) {
            const int i = c.Backwards ? Count - 1 - k : k;
            if (!c.Leaves(i)) continue;
            delete members[static_cast<std::size_t>(i)];
            members[static_cast<std::size_t>(i)] = nullptr;
        }
        std::vector<TDimension *> expected{group.Main()};
        for (TDimension *d : members)
            if (d) expected.push_back(d);
        TDimension *late = group.AddDimension();
        expected.push_back(late);
        EXPECT_EQ(group.Dimensions(), expected) << c.Name;
        group.SetValue(2.0);
        for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(told[i], members[i] ? 1 : 0) << c.Name << " " << i;
        EXPECT_DOUBLE_EQ(late->Value(), 0.0) << c.Name;
        // What is left leaves the group by itself, or is frozen when the group goes first.
        for (TDimension *d : members) {
            if (d) {
                EXPECT_TRUE(group.RemoveDimension(d, true)) << c.Name;
            }
        }
        EXPECT_THROW(group.RemoveDimension(nullptr, false), NkBrokenCondition) << c.Name;
        delete late;
        EXPECT_EQ(group.Dimensions(), std::vector<TDimension *>{group.Main()}) << c.Name;
    }
}

// A member that a relayed change takes out of the group is not told the change; the others are,
// once each, also when members come and go meanwhile.
TEST(Dimensions, AMemberTakenOutDuringARelayedChangeIsNotTold)
{
    TGDimension group;
    std::vector<TDimension *> members;
    std::vector<int> told(6, 0);
    for (int i = 0; i < 6; ++i) {
        members.push_back(group.AddDimension());
        members.back()->OnChange = [&told, i](TDimension *) { ++told[static_cast<std::size_t>(i)]; };
    }
    TDimension *comer = nullptr;
    members[1]->OnChange = [&](TDimension *) {
        ++told[1];
        group.RemoveDimension(members[4], false); // out of the list, still alive
        comer = group.AddDimension();             // comes after the change began: not told
        comer->OnChange = [&](TDimension *) { ADD_FAILURE() << "a member added during the change was told"; };
    };
    group.SetValue(3.0);
    EXPECT_EQ(told, (std::vector<int>{1, 1, 1, 1, 0, 1}));
    const std::vector<TDimension *> expected{group.Main(), members[0], members[1], members[2], members[3], members[5], comer};
    EXPECT_EQ(group.Dimensions(), expected);
    group.AddMember(*members[4]); // listed again, so that it can leave as a member does
    for (TDimension *d : members) delete d;
    delete comer;
}

TEST(Dimensions, MemberOutlivingItsGroupKeepsItsValue)
{
    auto *group = new TGDimension;
    group->SetValue(0.6);
    TDimension *d = group->AddDimension();
    d->SetValue(0.3);
    delete group;
    EXPECT_EQ(d->Group(), nullptr);
    // The factor was 0.3 / 0.6 = 0.5. With no group left to multiply by, the value has to be
    // settled as 0.3 before the group is gone.
    EXPECT_DOUBLE_EQ(d->Value(), 0.3);
    delete d; // does not reach the freed group
}

TEST(Dimensions, HoldersAndTripletsAreMembers)
{
    TGDimension3D sizes;
    {
        TCirDim holder(&sizes.Y);
        EXPECT_FALSE(holder.FDimension->FFixed);
        TDimension3D box(&sizes);
        EXPECT_EQ(box.X->FName, QStringLiteral("X"));
        EXPECT_EQ(box.Z->Group(), &sizes.Z);
        EXPECT_TRUE(box.Y->FFixed);
        // The main dimension, the holder's and box.Y make three; the end of the block takes the
        // last two out again.
        EXPECT_EQ(sizes.Y.Dimensions().size(), 3u);
    }
    EXPECT_EQ(sizes.X.Dimensions().size(), 1u);
    EXPECT_EQ(sizes.Y.Dimensions().size(), 1u);
}

TEST(Dimensions, StoredFormMatchesHandBuiltBytes)
{
    TGDimension3D sizes;
    TDimension3D box(&sizes);
    // Counting needs no cursor. Each dimension takes 8 bytes for the number and 1 for each of two
    // flags, so three take 30.
    EXPECT_EQ(box.X->Serialize(nullptr, MEMORY_COUNT), 10);
    EXPECT_EQ(box.Serialize(nullptr, MEMORY_COUNT), 30);
    box.X->SetAbsValue(0.5);
    box.Y->SetValue(0.0); // relative, factor 0
    box.Z->SetAbsValue(-2.0);
    // A disabled Z reads as 0, yet the number written has to stay -2.0.
    box.Z->SetEnabled(false);
    // 0.5 = 3FE0000000000000, -2.0 = C000000000000000, little-endian, then relative, enabled.
    const QByteArray expected = QByteArray::fromHex("000000000000e03f" "0001"
                                                    "0000000000000000" "0101"
                                                    "00000000000000c0" "0000");
    QByteArray bytes(30, '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(box.Serialize(&out, MEMORY_WRITE), 30);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    TDimension3D read(&sizes);
    int changes = 0;
    read.Z->OnChange = [&](TDimension *) { ++changes; };
    TMemoryCursor in = TMemoryCursor::ForRead(expected);
    EXPECT_EQ(read.Serialize(&in, MEMORY_READ), 30);
    EXPECT_DOUBLE_EQ(read.X->Value(), 0.5);
    EXPECT_TRUE(read.Y->Relative());
    EXPECT_FALSE(read.Z->Enabled());
    EXPECT_DOUBLE_EQ(read.Z->StoredValue(), -2.0);
    // Z turned disabled during the read without a callback, unlike in Assign: loading sets the
    // state silently.
    EXPECT_EQ(changes, 0);
    for (int n = 0; n < 30; ++n) {
        // Every length short of 30 is tried, so a cut may fall inside a number, between the flags
        // or between two dimensions, and each must throw.
        TMemoryCursor cut = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(read.Serialize(&cut, MEMORY_READ), NkDamagedData) << n;
    }
}

}
