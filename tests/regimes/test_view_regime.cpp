// The view regimes: the feature table, the events of a change and the 30-byte project block.
#include "framework/Serialization/InfoMemory.h"
#include "regimes/ViewRegime.h"
#include "scene/EngineLink.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Regime;
using namespace InfoFurniture;

namespace {
// Records the events of a regime as "applied 1", "changing 2", ...
struct TEventLog {
    // Connects one handler to each of the three events. The handlers capture this, so the log must
    // stay in place as long as the regime raises events.
    explicit TEventLog(TRegime &r) : R(r)
    {
        R.FOnApplied.Connect(new TRegime::TEvent::TPrEventFunctor(this, 1, [this](TRegime *, unsigned long v) {
            Log.push_back("applied " + std::to_string(v));
            return StopApplied;
        }));
        R.FOnChanging.Connect(new TRegime::TEvent::TPrEventFunctor(this, 2, [this](TRegime *, unsigned long v) {
            Log.push_back("changing " + std::to_string(v));
            return false;
        }));
        R.FOnChanged.Connect(new TRegime::TEvent::TPrEventFunctor(this, 3, [this](TRegime *, unsigned long v) {
            Log.push_back("changed " + std::to_string(v));
            return false;
        }));
    }
    TRegime &R;
    std::vector<std::string> Log;
    // What the applied handler returns. Probe hands a true on to its caller as its own result.
    bool StopApplied = false;
};

// Sizes the buffer with a counting pass and then writes into it. The write pass must report the
// same number, or the buffer would not fit the block.
QByteArray Block(TRegime &r, uint32_t options = 0)
{
    QByteArray bytes(int(r.Memory(nullptr, MEMORY_COUNT, options)), '\0');
    auto cursor = TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(r.Memory(&cursor, MEMORY_WRITE, options), uint32_t(bytes.size()));
    return bytes;
}

void Read(TRegime &r, const QByteArray &bytes)
{
    auto cursor = TMemoryCursor::ForRead(bytes);
    r.Memory(&cursor, MEMORY_READ, 0);
}
}

TEST(ViewRegime, FeatureTablePerRegime)
{
    // id: none, 2D planner, 3D planner, 3D product
    struct {
        // On is indexed by the regime, so the columns follow the order given above.
        uint32_t Id;
        bool On[4];
    } const rows[] = {
        {1, {false, false, false, false}}, {2, {true, true, true, true}},     {3, {false, false, false, false}},
        {4, {false, false, false, false}}, {5, {true, false, true, true}},    {6, {true, false, true, true}},
        {7, {true, false, true, true}},    {8, {true, false, true, true}},    {9, {true, false, true, true}},
        {10, {true, false, false, true}},  {13, {true, false, false, true}},  {14, {false, false, false, false}},
    };
    TRegime r;
    for (uint32_t regime = 0; regime < 4; ++regime) {
        r.SetRegime(regime);
        for (const auto &row : rows) EXPECT_EQ(r.IsFeatureEnabled(row.Id), row.On[regime]) << "regime " << regime << " id " << row.Id;
    }
    // A value outside the table has an empty row.
    r.SetRegime(7);
    for (const auto &row : rows) EXPECT_FALSE(r.IsFeatureEnabled(row.Id)) << row.Id;
    EXPECT_FALSE(IsPlannerRegime(0));
    EXPECT_TRUE(IsPlannerRegime(1));
    EXPECT_TRUE(IsPlannerRegime(2));
    EXPECT_FALSE(IsPlannerRegime(3));
}

TEST(ViewRegime, NewRegimeIsTheThreeDPlanner)
{
    TRegime r;
    EXPECT_EQ(r.GetRegime(), 2u);
    std::vector<uint32_t> on;
    for (const auto &[id, flag] : r.Features())
        if (flag) on.push_back(id);
    // The same ids as in the third column of the table. The comparison counts on Features() giving
    // them in ascending order.
    EXPECT_EQ(on, (std::vector<uint32_t>{2, 5, 6, 7, 8, 9}));
}

TEST(ViewRegime, ChangeRaisesItsEventsInOrderAndSameValueNone)
{
    TRegime r;
    TEventLog log(r);
    r.SetRegime(2);
    EXPECT_TRUE(log.Log.empty());
    // Asking for an unknown id adds it to the features. The change of regime below rebuilds them,
    // and the entry is gone.
    r.IsFeatureEnabled(77); // entered as off until the next rebuild
    r.SetRegime(1);
    // The first two events carry the new value 1, the last one the old value 2.
    EXPECT_EQ(log.Log, (std::vector<std::string>{"changing 1", "applied 1", "changed 2"}));
    EXPECT_EQ(r.Features().count(77), 0u);
}

TEST(ViewRegime, ProbeRaisesAppliedTwiceAndKeepsTheValue)
{
    TRegime r;
    TEventLog log(r);
    // -1 asks about the current regime, so the events carry 2. Another argument is passed on as it
    // is, without becoming the regime.
    EXPECT_FALSE(r.Probe(-1));
    EXPECT_EQ(log.Log, (std::vector<std::string>{"applied 2", "applied 2"}));
    log.Log.clear();
    log.StopApplied = true;
    EXPECT_TRUE(r.Probe(1));
    EXPECT_EQ(log.Log, (std::vector<std::string>{"applied 1", "applied 1"}));
    EXPECT_EQ(r.GetRegime(), 2u);
    log.Log.clear();
    r.FOnApplied.Lock();
    // While the event is locked no handler runs, and the probe answers true, even though nothing
    // was logged.
    EXPECT_TRUE(r.Probe(-1));
    EXPECT_TRUE(log.Log.empty());
    r.FOnApplied.Unlock();
}

TEST(ViewRegime, EachViewHasItsOwnRegime)
{
    // Regimes are kept per view outside the test, with null as a view of its own. Releasing them
    // first gives default values, and releasing them at the end drops the entry for the local
    // preview before it goes.
    ReleaseRegimes();
    struct TView : ISceneEngine {
        ISceneMesh *AddComplexMesh(shkaf &, uint32_t) override { return nullptr; }
        void RemoveComplexMesh(ISceneMesh *) override {}
        void RebindComplexMesh(ISceneMesh *, CFurnitureNode *) override {}
        void SetMeshColour(ISceneMesh *, float, float, float) override {}
    } preview;
    EXPECT_EQ(GetRegime(nullptr), GetRegime(nullptr));
    EXPECT_EQ(SetRegime(nullptr, 1), 1u);
    EXPECT_EQ(GetRegime(&preview)->GetRegime(), 2u);
    EXPECT_NE(GetRegime(&preview), GetRegime(nullptr));
    // The null view was set to 1, where rendering is off; the preview still has its initial 2,
    // where it is on.
    EXPECT_FALSE(IsFeatureEnabled(nullptr, FeatureRender));
    EXPECT_TRUE(IsFeatureEnabled(&preview, FeatureRender));
    ReleaseRegimes();
}

TEST(ViewRegime, BlockIsThirtyBytesByteExact)
{
    TRegime r;
    r.SetRegime(1);
    const QByteArray bytes = Block(r);
    // Numbers have four bytes, lowest first. The name's length 10 is followed by its ten
    // characters with the closing zero. The block size 30 is at offset 14, the version 0 at 18,
    // the options at 22 and the regime 1 at 26.
    const unsigned char expected[30] = {10, 0, 0, 0, '\n', 'T', 'R', 'e', 'g', 'i', 'm', 'e', '\n', 0,
                                        30, 0, 0, 0, 0,    0,   0,   0,   0,   0,   0,   0,   1,    0, 0, 0};
    ASSERT_EQ(bytes.size(), 30);
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char *>(expected), 30));
    // The caller's options word is stored.
    EXPECT_EQ(Block(r, 5).mid(22, 4), QByteArray("\x05\0\0\0", 4));

    TRegime other;
    TEventLog log(other);
    Read(other, bytes);
    EXPECT_EQ(other.GetRegime(), 1u);
    // Reading a block raises the same events as SetRegime, so listeners need no separate path for
    // loading.
    EXPECT_EQ(log.Log, (std::vector<std::string>{"changing 1", "applied 1", "changed 2"}));
}

TEST(ViewRegime, DamagedBlocksAreRefusedAndChangeNothing)
{
    TRegime r;
    // Differs from the 2 of a new regime, so a value taken from a refused block would be noticed.
    r.SetRegime(3);
    const QByteArray bytes = Block(r);
    QByteArray newer = bytes;
    newer[18] = 1; // version 1
    std::vector<QByteArray> damaged = {newer};
    // Cuts the block at each length from 0 to 29, so the data ends once inside or before every
    // field.
    for (int n = 0; n < bytes.size(); ++n) damaged.push_back(bytes.left(n));
    QByteArray bigger = bytes;
    // One more than the 30 bytes there are.
    bigger[14] = 31; // a size past the end
    damaged.push_back(bigger);
    for (const QByteArray &d : damaged) {
        TRegime target;
        TEventLog log(target);
        EXPECT_THROW(Read(target, d), NkDamagedData) << d.size();
        // The target keeps its initial value and stays silent: a block has to be checked
        // completely before the first event is raised.
        EXPECT_EQ(target.GetRegime(), 2u);
        EXPECT_TRUE(log.Log.empty());
    }
}
