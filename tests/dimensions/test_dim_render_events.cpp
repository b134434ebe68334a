// The base's render events on its 3D application: its texts held locked through every render,
// and no event left behind whichever of the base and the application goes first.
#include "DimFixture.h"
#include "RecordingDevice.h"

#include "dimensions/SizeBaze.h"
#include "dimensions/TextLock.h"
#include "engine/MyD3DApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_render_events {

// A device that tells what it sees when a scene begins, that is in the middle of a render.
class TProbeDevice : public RecordingDevice {
public:
    std::function<void()> OnBegin;
    bool BeginScene(uint32_t colour) override
    {
        if (OnBegin) OnBegin();
        return RecordingDevice::BeginScene(colour);
    }
};

struct TRenderEventsFixture : testing::Test {
    TProbeDevice Device;
    TTopView Views;
    std::unique_ptr<CMyD3DApp> App = std::make_unique<CMyD3DApp>();

    void SetUp() override
    {
        App->SetDevice(&Device);
        Device.Opened = true;
        const RECT rect{0, 0, 800, 300};
        ASSERT_EQ(App->Create(&rect, 1), S_OK);
    }
    size_t Events() const { return App->EngineEvents->size(); }
};

TEST_F(TRenderEventsFixture, TheTextsAreLockedThroughEveryRenderAndFreeAfterIt)
{
    TSizeBaze base(&Views);
    base.StartCreate(1, 0, 1);
    ClickAll(base, {{700, 100}, {100, 100}, {400, 50}});
    ASSERT_FALSE(base.Items().empty());
    TText3D &label = *base.Items()[0]->Texts.front();
    std::vector<int> seen;
    Device.OnBegin = [&] { seen.push_back(label.LockCount); };

    App->RenderView(0, true);
    EXPECT_EQ(seen, std::vector<int>{0}) << "an unconnected base locks nothing";

    base.SetApplication(App.get());
    EXPECT_EQ(base.Application(), App.get());
    EXPECT_EQ(Events(), 2u);
    seen.clear();
    for (int i = 0; i < 3; ++i) App->RenderView(0, i == 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(label.LockCount, 0);

    // Connecting the same application again registers nothing twice.
    base.SetApplication(App.get());
    base.ConnectApplication();
    EXPECT_EQ(Events(), 2u);
    seen.clear();
    App->RenderView(0, true);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(label.LockCount, 0);
}

TEST_F(TRenderEventsFixture, NoEventIsLeftBehindWhicheverGoesFirst)
{
    // The base goes first: its events go with it, and a later render touches nothing of it.
    {
        TSizeBaze base(&Views);
        base.SetApplication(App.get());
        ASSERT_EQ(Events(), 2u);
    }
    EXPECT_EQ(Events(), 0u);
    App->RenderView(0, true);

    // The base moves to another application: the first keeps none of its events.
    CMyD3DApp other;
    {
        TSizeBaze base(&Views);
        base.SetApplication(App.get());
        base.SetApplication(&other);
        EXPECT_EQ(Events(), 0u);
        EXPECT_EQ(other.EngineEvents->size(), 2u);
        base.SetApplication(nullptr);
        EXPECT_EQ(other.EngineEvents->size(), 0u);
    }

    // The application goes first (the main window frees it before its toolbar): the base goes
    // afterwards without reaching into it.
    auto base = std::make_unique<TSizeBaze>(&Views);
    base->SetApplication(App.get());
    App.reset();
    base.reset();
}

}
