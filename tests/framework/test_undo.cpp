/*
 * Drives the undo history through the free functions, through a TCStackUndoRedo object and through
 * the record templates, and checks the identifier lookup those templates rely on. Work is recorded
 * as BeginAdd, then AddRecord, then EndAdd; Undo and Redo then replay whole groups. The first
 * tests use log records, which append to a shared string and keep a count of live instances, so
 * order and ownership show up as plain values. The later ones use a small wall model whose records
 * find or re-create objects by identifier.
 */
#include "framework/Translate.h"
#include "framework/UndoRedo/Identified.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>
#include <list>
#include <string>

using namespace UndoRedo;
using namespace InfoFurniture;

namespace test_undo {
// Records what happens, so order and ownership can be checked.
struct TLogRecord : TCAUndoRedo {
    // The counter may be null for tests that only look at the log. Log and counter are borrowed,
    // so both must outlive the record.
    TLogRecord(uint32_t kind, std::string tag, std::string *log, int *alive = nullptr, bool failUndo = false,
               bool failRedo = false)
        : FKind(kind), Tag(std::move(tag)), Log(log), Alive(alive), FailUndo(failUndo), FailRedo(failRedo)
    {
        if (Alive) ++*Alive;
    }
    ~TLogRecord() override
    {
        if (Alive) --*Alive;
    }
    uint32_t Kind() const override { return FKind; }
    void Undo() override
    {
        // Throws before the log is touched, so a failing record leaves no letter behind.
        if (FailUndo) throw TUndoRecordFailure(this);
        *Log += "u" + Tag;
    }
    void Redo() override
    {
        if (FailRedo) throw TUndoRecordFailure(this);
        *Log += "r" + Tag;
    }
    uint32_t FKind;
    // Logged after the direction letter: undoing the record tagged "99" appends "u99".
    std::string Tag;
    std::string *Log;
    int *Alive;
    bool FailUndo, FailRedo;
};

// The records point into this fixture's Log and Alive. TearDown destroys the stack while those
// members still exist, so the record destructors can still count down.
class UndoStack : public ::testing::Test {
protected:
    void SetUp() override { CreateUndoStack(100); }
    void TearDown() override { DestroyUndoStack(); }
    // Commits one group holding one record. Group and record share the kind, because a record of a
    // kind not enabled in the group is refused.
    void Commit(const QString &name, const std::string &tag, uint32_t kind = 1)
    {
        BeginAdd(kind, name);
        // A named base pointer is needed because AddRecord sets the caller's pointer to null when
        // it refuses the record.
        TCAUndoRedo *r = new TLogRecord(kind, tag, &Log, &Alive);
        EXPECT_TRUE(AddRecord(r));
        EXPECT_NE(EndAdd(nullptr), nullptr);
    }
    std::string Log;
    int Alive = 0;
};

// A stack of 100 slots keeps at most 99 groups. After 150 commits, groups 0 to 50 have been freed
// and 51 to 149 remain.
TEST_F(UndoStack, RingKeeps99Groups)
{
    for (int i = 0; i < 150; ++i) Commit(QStringLiteral("g%1").arg(i), std::to_string(i));
    EXPECT_EQ(Alive, 99);
    int undone = 0;
    while (Undo()) ++undone;
    EXPECT_EQ(undone, 99);
    // With everything undone, the next redo is the oldest group still held, 150 - 99 = 51.
    EXPECT_EQ(GetRedoName(), QStringLiteral("g51"));
    EXPECT_FALSE(CanUndo());
}

TEST_F(UndoStack, NamesAndRedoDropped)
{
    Commit(QStringLiteral("A"), "a");
    Commit(QStringLiteral("B"), "b");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(GetRedoName(), QStringLiteral("B"));
    EXPECT_EQ(GetUndoName(), QStringLiteral("A"));
    EXPECT_TRUE(Undo());
    EXPECT_EQ(GetUndoName(), QString());
    // An empty group is not committed; its name shows on the redo slot.
    BeginAdd(1, QStringLiteral("Empty"));
    EXPECT_EQ(EndAdd(nullptr), nullptr);
    EXPECT_EQ(GetRedoName(), QStringLiteral("Empty"));
    // The empty group covered only the name: A can still be redone. It takes a real commit, C
    // below, to drop the redo side.
    EXPECT_TRUE(CanRedo());
    Commit(QStringLiteral("C"), "c");
    EXPECT_FALSE(CanRedo());
    // A and B were freed when C was committed, which leaves C's record alone. The log shows that
    // dropping them ran neither Undo nor Redo.
    EXPECT_EQ(Alive, 1);
    EXPECT_EQ(Log, "ubua");
}

TEST_F(UndoStack, CursorWrapsAtSlotZero)
{
    auto *stack = GetUndoStack();
    for (int i = 0; i < 100; ++i) Commit(QStringLiteral("g"), std::to_string(i));
    // One hundred commits take the cursor round all 100 slots back to 0. The next undo must
    // therefore step to slot 99, not below zero.
    ASSERT_EQ(stack->Cursor(), 0u);
    Log.clear();
    EXPECT_TRUE(Undo());
    EXPECT_EQ(stack->Cursor(), 99u);
    EXPECT_EQ(Log, "u99");
}

TEST_F(UndoStack, KindFilter)
{
    EXPECT_FALSE(IsKindEnabled(1)); // outside a group
    BeginAdd(5, QStringLiteral("Разгруппировка объектов"));
    TCAUndoRedo *other = new TLogRecord(7, "x", &Log, &Alive);
    // The group was opened for kind 5, so a record of kind 7 is refused. AddRecord owns it even
    // then: it deletes the record and clears the pointer.
    EXPECT_FALSE(AddRecord(other));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(Alive, 0);
    EnableKind(7);
    EXPECT_TRUE(IsKindEnabled(7));
    DisableKind(5);
    EXPECT_FALSE(IsKindEnabled(5));
    // Kind 0 passes although nothing enabled it.
    EXPECT_TRUE(IsKindEnabled(0));
    EndAdd(nullptr);
    // Kinds enabled inside a group last only until EndAdd.
    EXPECT_FALSE(IsKindEnabled(7));
}

TEST_F(UndoStack, GroupOrderAndHooks)
{
    BeginAdd(1, QStringLiteral("g"));
    for (const char *t : {"1", "2", "3"}) {
        TCAUndoRedo *r = new TLogRecord(1, t, &Log);
        AddRecord(r);
    }
    // The hooks run once around the whole group, not around each record, and in both directions.
    // Records are undone last to first and redone first to last.
    EndAddWithHooks([&](TCAUndoRedo *) { Log += "["; }, [&](TCAUndoRedo *) { Log += "]"; });
    Undo();
    Redo();
    EXPECT_EQ(Log, "[u3u2u1][r1r2r3]");
}

TEST_F(UndoStack, FailuresClearTheHistory)
{
    // One pass fails in Redo, the other in Undo. The healthy "ok" group committed first shows that
    // the whole history goes, not just the failing group.
    struct Case { bool failUndo; bool failRedo; };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        ClearUndo();
        Commit(QStringLiteral("ok"), "o");
        BeginAdd(1, QStringLiteral("bad"));
        TCAUndoRedo *r = new TLogRecord(1, "b", &Log, &Alive, c.failUndo, c.failRedo);
        AddRecord(r);
        EndAdd(nullptr);
        // A record can fail in Redo only after its Undo has succeeded.
        if (c.failRedo) {
            ASSERT_TRUE(Undo());
        }
        try {
            c.failRedo ? Redo() : Undo();
            // Reached only when the call above did not throw.
            FAIL();
        } catch (const NkError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка в стеке UndoRedo:"));
        }
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(CanRedo());
        EXPECT_FALSE(IsUndoBusy());
        EXPECT_EQ(Alive, 0);
    }
}

TEST_F(UndoStack, NestedBeginAddLeavesACleanStack)
{
    Commit(QStringLiteral("ok"), "o");
    BeginAdd(1, QStringLiteral("outer"));
    TCAUndoRedo *r = new TLogRecord(1, "w", &Log, &Alive);
    AddRecord(r);
    // Opening a group inside an open one throws. Alive also counts the committed "ok" record, so
    // the zero below means the earlier history went too.
    EXPECT_THROW(BeginAdd(1, QStringLiteral("inner")), NkBrokenCondition);
    // The waiting record is freed, recording ended, and the stack usable again.
    EXPECT_EQ(Alive, 0);
    EXPECT_FALSE(IsUndoBusy());
    EXPECT_FALSE(GetUndoStack()->IsAdd());
    Commit(QStringLiteral("next"), "n");
    EXPECT_TRUE(CanUndo());
}

TEST(UndoFacade, WithoutStack)
{
    // This test runs without the fixture, so it makes sure itself that no stack is present.
    DestroyUndoStack();
    EXPECT_FALSE(Undo());
    EXPECT_FALSE(CanRedo());
    std::string log;
    int alive = 0;
    TCAUndoRedo *r = new TLogRecord(1, "x", &log, &alive);
    // Ownership passes even with no stack to take the record: it is deleted and the pointer
    // cleared.
    EXPECT_FALSE(AddRecord(r));
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(EndAdd(nullptr), nullptr);
}

TEST(UndoStackObject, WaitingRecordsFreedWithTheStack)
{
    std::string log;
    int alive = 0;
    {
        // The group is still open when the scope ends, so the stack's destructor has to free a
        // record that was never committed.
        TCStackUndoRedo stack(4);
        stack.BeginAdd(1, QStringLiteral("g"));
        TCAUndoRedo *r = new TLogRecord(1, "x", &log, &alive);
        stack.AddRecord(r);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    // A stack with no slots is refused at construction.
    EXPECT_THROW(TCStackUndoRedo(0), NkBrokenCondition);
}

// ---- record templates over a small model: a wall list with walls ----
enum : uint32_t { WALL_THICKNESS = 1, WALL_HEIGHT = 2 };

// One Memory function serves every mode, so the field order cannot differ between them. The
// options mask selects which fields take part.
struct TWall : TIdentified<TWall> {
    double Thickness = 0.12;
    double Height = 2.8;
    static uint32_t Memory(TWall *w, TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return MemoryBlock(cursor, mode, options, "TWall", 0, [&](TInfoMemory &m) {
            // The identifier goes through a local and SetID, because SetID keeps the lookup right
            // and refuses an identifier already in use.
            uint64_t id = w->ID();
            if (m.Identity(id)) w->SetID(id);
            m.Field(w->Thickness, WALL_THICKNESS);
            m.Field(w->Height, WALL_HEIGHT);
        });
    }
};

// A std::list keeps the address of each wall when others are added or removed, which the pointers
// returned by CreateChild and FindById depend on.
struct TWallList : TIdentified<TWallList> {
    std::list<TWall> Walls;
    static TWall *CreateChild(TWallList *owner, uint32_t) { return &owner->Walls.emplace_back(); }
    static void DestroyChild(TWallList *owner, TWall *wall, uint32_t)
    {
        // Compares addresses, so another wall with equal values stays. The caller's pointer
        // dangles afterwards.
        owner->Walls.remove_if([&](const TWall &w) { return &w == wall; });
    }
    static uint32_t MemoryChild(TWallList *, TWall *wall, TMemoryCursor *c, int mode, uint32_t options)
    {
        return TWall::Memory(wall, c, mode, options);
    }
};

TEST_F(UndoStack, ChangeRecordByMask)
{
    TWall wall;
    BeginAdd(41, QStringLiteral("Изменение толщины стены"));
    // The record must be made before the edit, since it captures the old thickness of 0.12.
    AddRecord(std::make_unique<TPUndoRedoIDChange<TWall>>(41, &wall, WALL_THICKNESS));
    EndAdd(nullptr);
    wall.Thickness = 0.2;
    wall.Height = 3.0; // a later change outside the mask
    Undo();
    EXPECT_DOUBLE_EQ(wall.Thickness, 0.12);
    EXPECT_DOUBLE_EQ(wall.Height, 3.0);
    // Each round ends undone, so the Redo after the loop must still give 0.2 after ten swaps.
    for (int i = 0; i < 10; ++i) {
        Redo();
        Undo();
    }
    Redo();
    EXPECT_DOUBLE_EQ(wall.Thickness, 0.2);
}

TEST_F(UndoStack, ChangeRecordByPointerHoldsOneImage)
{
    TWall wall;
    // The typed pointer is kept only to query HoldsImage; the stack owns the record once it is
    // added.
    auto *rec = new TPUndoRedoChange<TWall>(2, &wall, WALL_THICKNESS | WALL_HEIGHT);
    wall.Height = 3.1;
    BeginAdd(2, QStringLiteral("Смещение объекта"));
    TCAUndoRedo *r = rec;
    AddRecord(r);
    EndAdd(nullptr);
    for (int i = 0; i < 10; ++i) {
        Undo();
        EXPECT_DOUBLE_EQ(wall.Height, 2.8);
        Redo();
        EXPECT_DOUBLE_EQ(wall.Height, 3.1);
        // Exactly one of the two images is held after each round, so repeated undo and redo do not
        // pile up copies.
        EXPECT_EQ(int(rec->HoldsImage(0)) + int(rec->HoldsImage(1)), 1);
    }
}

TEST_F(UndoStack, DestroyAndCreateByIdentifier)
{
    TWallList list;
    TWall *wall = TWallList::CreateChild(&list, 0);
    wall->Height = 2.5;
    // Saved now because the wall pointer dies with DestroyChild; from then on the wall can only be
    // found by identifier.
    const uint64_t id = wall->ID();

    BeginAdd(45, QStringLiteral("Удаление стен"));
    // Made while the wall still exists, since the record has to store its fields for the undo.
    AddRecord(std::make_unique<TPUndoRedoIDDestroy<TWallList, TWall>>(45, &list, wall, WALL_THICKNESS | WALL_HEIGHT));
    EndAdd(nullptr);
    TWallList::DestroyChild(&list, wall, 0);
    EXPECT_EQ(TWall::FindById(id), nullptr);

    Undo(); // the wall comes back with its former identifier
    ASSERT_NE(TWall::FindById(id), nullptr);
    EXPECT_DOUBLE_EQ(TWall::FindById(id)->Height, 2.5);
    Redo();
    EXPECT_EQ(TWall::FindById(id), nullptr);
    EXPECT_TRUE(list.Walls.empty());

    // Creation: undo removes it, redo brings it back.
    TWall *made = TWallList::CreateChild(&list, 0);
    const uint64_t madeId = made->ID();
    BeginAdd(44, QStringLiteral("Создание стены"));
    // A creation record is the reverse case: it is made once the object exists.
    AddRecord(std::make_unique<TPUndoRedoIDCreate<TWallList, TWall>>(44, &list, made, WALL_THICKNESS | WALL_HEIGHT));
    EndAdd(nullptr);
    Undo();
    EXPECT_EQ(TWall::FindById(madeId), nullptr);
    Redo();
    EXPECT_NE(TWall::FindById(madeId), nullptr);
}

TEST_F(UndoStack, DestroyRecordRefusesWhenObjectCameBackOtherwise)
{
    TWallList list;
    TWall *wall = TWallList::CreateChild(&list, 0);
    const uint64_t id = wall->ID();
    BeginAdd(45, QStringLiteral("Удаление стен"));
    AddRecord(std::make_unique<TPUndoRedoIDDestroy<TWallList, TWall>>(45, &list, wall, 0));
    EndAdd(nullptr);
    TWallList::DestroyChild(&list, wall, 0);
    TWall *other = TWallList::CreateChild(&list, 0);
    other->SetID(id); // re-created by another path
    // The identifier is taken by another live wall, so the undo throws instead of making a
    // duplicate, and the history is cleared.
    EXPECT_THROW(Undo(), NkError);
    EXPECT_FALSE(CanRedo());
}

TEST(Identifiers, AnIdentifierOfALiveObjectIsRefused)
{
    TWall a, b;
    const uint64_t mine = b.ID();
    // The refusal must leave both objects registered under their own identifiers.
    EXPECT_THROW(b.SetID(a.ID()), NkError);
    EXPECT_EQ(TWall::FindById(a.ID()), &a);  // still found
    EXPECT_EQ(b.ID(), mine);
    EXPECT_EQ(TWall::FindById(mine), &b);
    b.SetID(mine);  // its own: nothing changes
    EXPECT_EQ(TWall::FindById(mine), &b);
}

TEST(Identifiers, AreSixtyFourBit)
{
    TWall a;
    a.SetID(0x100000005ull);
    TWall b;
    // Setting a high identifier also lifts the ones handed out later above it.
    EXPECT_GT(b.ID(), 0x100000005ull);
    EXPECT_EQ(TWall::FindById(0x100000005ull), &a);
    // 5 is the low half of 0x100000005, so a lookup cut to 32 bits would wrongly return a.
    EXPECT_EQ(TWall::FindById(5), nullptr);
}

// Records find their objects again by the whole 64-bit identifier: a twin whose identifier has
// the same low 32 bits must never be taken for the object (nor block its return).
TEST_F(UndoStack, RecordsKeepAllIdentifierBits)
{
    // 0x70000002A and 0x2A share their low 32 bits. The two lists are paired the same way, with
    // 0x900000003 and 3.
    constexpr uint64_t high = 0x700000000ull + 0x2A, low = 0x2A;
    TWallList list;
    list.SetID(0x900000000ull + 3);
    TWallList twinList;
    twinList.SetID(3);
    TWall *twin = TWallList::CreateChild(&twinList, 0);
    twin->SetID(low);
    TWall *wall = TWallList::CreateChild(&list, 0);
    wall->SetID(high);

    // A change by identifier goes back to the wall, not to its twin.
    BeginAdd(41, QStringLiteral("Изменение толщины стены"));
    AddRecord(std::make_unique<TPUndoRedoIDChange<TWall>>(41, wall, WALL_THICKNESS));
    EndAdd(nullptr);
    // Both walls get 0.3, so an undo applied to the twin would show at once: only the wall may
    // return to 0.12.
    wall->Thickness = twin->Thickness = 0.3;
    ASSERT_TRUE(Undo());
    EXPECT_DOUBLE_EQ(wall->Thickness, 0.12);
    EXPECT_DOUBLE_EQ(twin->Thickness, 0.3);
    ASSERT_TRUE(Redo());
    EXPECT_DOUBLE_EQ(wall->Thickness, 0.3);

    // Destroyed and brought back: the same identifier, into the same owner, beside the twin.
    wall->Height = 2.25;
    BeginAdd(45, QStringLiteral("Удаление стен"));
    AddRecord(std::make_unique<TPUndoRedoIDDestroy<TWallList, TWall>>(45, &list, wall, WALL_THICKNESS | WALL_HEIGHT));
    EndAdd(nullptr);
    TWallList::DestroyChild(&list, wall, 0);
    ASSERT_TRUE(Undo());
    TWall *back = TWall::FindById(high);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID(), high);
    EXPECT_DOUBLE_EQ(back->Height, 2.25);
    // The sizes prove the owner was matched by all its bits too: the wall returned to list, not to
    // twinList.
    EXPECT_EQ(list.Walls.size(), 1u);
    EXPECT_EQ(twinList.Walls.size(), 1u);
    EXPECT_EQ(TWall::FindById(low), twin);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(TWall::FindById(high), nullptr);
    EXPECT_EQ(TWall::FindById(low), twin);
}

} // namespace test_undo
