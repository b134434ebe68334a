// The base on its 3D application: its texts held locked through every render, its items
// brought up to date before the scene and painted after it through its own two paint handlers,
// and nothing left behind whichever of the base and the application goes first.
#include "DimFixture.h"
#include "GuiApplicationEnvironment.h"
#include "RecordingDevice.h"

#include "dimensions/PaintMarker.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/TextLock.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Dimensions;
using namespace DimFixture;

// The items' texts are painted.
NK3D_GUI_APPLICATION_FOR_TESTS;

namespace test_dim_render_events {

// A device that tells what it sees when a scene begins and ends, that is in the middle of a
// render, and keeps what every painting over the view leaves on a white picture.
class TProbeDevice : public RecordingDevice {
public:
    std::function<void()> OnBegin, OnEnd;
    // As a view drawn from its saved picture: the painting before the scene is covered by it.
    bool CoversBeforeScene = false;
    struct TPainting {
        bool BeforeScene;
        QImage Picture;
    };
    std::vector<TPainting> Paintings;
    bool BeginScene(uint32_t colour) override
    {
        if (OnBegin) OnBegin();
        FInScene = true;
        return RecordingDevice::BeginScene(colour);
    }
    void EndScene() override
    {
        if (OnEnd) OnEnd();
        FInScene = false;
        RecordingDevice::EndScene();
    }
    void Paint(const std::function<void(QPainter &)> &paint, const QRegion &) override
    {
        if (FInScene && CoversBeforeScene) return;
        QImage picture(800, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            paint(p);
        }
        Paintings.push_back({FInScene, picture});
    }

private:
    bool FInScene = false;
};

// The pixels of the dimension lines' grey.
int GreyPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
    return n;
}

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
    // The base's own paint handlers before and after the scene.
    static std::pair<long, long> HandlersOf(const CMyD3DApp &app, const TSizeBaze &base)
    {
        const auto own = [&base](const std::list<_FLATDRAWING> &list) {
            return long(std::count_if(list.begin(), list.end(), [&base](const _FLATDRAWING &h) { return h.Object == &base; }));
        };
        return {own(app.BeforeCanvasHandlers), own(app.AfterCanvasHandlers)};
    }
    // A linear dimension placed across the top view.
    static TSizeMinimum &PlaceOne(TSizeBaze &base, std::initializer_list<QPoint> clicks = {{700, 100}, {100, 100}, {400, 50}})
    {
        base.StartCreate(1, 0, 1);
        ClickAll(base, clicks);
        EXPECT_GE(base.Items().size(), 2u);
        return *base.Items().front();
    }
};

// Connected once, connected to the same application again and connected again: the base has
// one handler before the scene, which brings its items up to date, and one after it, which
// paints them; before the scene nothing is painted.
TEST_F(TRenderEventsFixture, TheBasePaintsThroughOneHandlerBeforeAndOneAfterTheScene)
{
    TSizeBaze base(&Views);
    TSizeMinimum &item = PlaceOne(base);
    base.SetApplication(App.get());
    const std::function<void()> connect[] = {[] {}, [&] { base.SetApplication(App.get()); }, [&] { base.ConnectApplication(); }};
    for (size_t i = 0; i < std::size(connect); ++i) {
        connect[i]();
        EXPECT_EQ(HandlersOf(*App, base), std::make_pair(1L, 1L)) << i;
        EXPECT_EQ(App->BeforeCanvasHandlers.size() + App->AfterCanvasHandlers.size(), 2u) << i;
        item.Dirty = true;
        bool updatedInScene = false;
        Device.OnEnd = [&] { updatedInScene = !item.Dirty; };
        Device.Paintings.clear();
        App->RenderView(0, true);
        EXPECT_TRUE(updatedInScene) << i;
        ASSERT_EQ(Device.Paintings.size(), 2u) << i;
        EXPECT_TRUE(Device.Paintings[0].BeforeScene);
        EXPECT_EQ(GreyPixels(Device.Paintings[0].Picture), 0) << i;
        EXPECT_FALSE(Device.Paintings[1].BeforeScene);
        EXPECT_GT(GreyPixels(Device.Paintings[1].Picture), 300) << i;
    }
}

// An object dragged in a view is drawn from the view's saved picture, which covers the painting
// before the scene: the dimensions bound to it still follow it while it moves.
TEST_F(TRenderEventsFixture, ADimensionFollowsItsObjectInAViewDrawnFromItsSavedPicture)
{
    CFurnitureTree tree;
    CDataNode *box = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    box->GetAbout()->m_Product.name = QStringLiteral("Box");
    tree.ApplyAllMatrices();
    TSizeBaze base(&Views);
    base.SetBindTree(&tree);
    base.SetTree(&tree);
    // The box's corners (0.1, 0.1) and (-0.1, 0.1) lie at pixels (200, 200) and (0, 200).
    auto &item = dynamic_cast<TSizeGabarite &>(PlaceOne(base, {{200, 200}, {0, 200}, {100, 260}}));
    ASSERT_EQ(item.BindA->Kind, TBindPoint::Vertex);
    base.SetApplication(App.get());
    Device.CoversBeforeScene = true;
    for (const float x : {0.3f, 0.6f}) {
        box->GetAbout()->m_vPosition.x = x;
        box->GetAbout()->UpdateMatrix();
        tree.ApplyAllMatrices();
        Device.Paintings.clear();
        App->RenderView(0, true);
        EXPECT_NEAR(std::min(item.A.x, item.B.x), x - 0.1f, 1e-5);
        ASSERT_EQ(Device.Paintings.size(), 1u);
        // The line is drawn where the box is now: from pixel 1000 (x - 0.1) + 100 on, 200 long.
        const QImage &picture = Device.Paintings[0].Picture;
        EXPECT_EQ(GreyPixels(picture.copy(int(1000 * x) - 2, 0, 204, 300)), GreyPixels(picture)) << x;
    }
}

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

// The views of the application as the main window gives them: a view is painted over through
// the application, and a render asked for is one of the application's.
class TAppViews : public TTopView {
public:
    CMyD3DApp *App = nullptr;
    bool PaintOver(int view, const std::function<void(QPainter &)> &paint, const QRect &area) override
    {
        return PaintOverViewPicture(*App, uint32_t(view), paint, area);
    }
    void Render() override
    {
        TTopView::Render();
        App->Render();
    }
};

// The caret of a label being typed blinks over the view's last picture: no scene is drawn for
// a blink, and the stroke shows black, then white, at the caret; while a render is held the
// blink asks for the render instead.
TEST_F(TRenderEventsFixture, TheCaretBlinksOverTheLastPictureWithoutARender)
{
    TAppViews views;
    views.App = App.get();
    TSizeBaze base(&views);
    PlaceOne(base);
    base.SetApplication(App.get());
    base.BeginEdit();
    App->RenderView(0, true);
    TText3D &label = *base.Items()[0]->Texts.front();
    const QPointF centre = (label.TextQuad[0] + label.TextQuad[2]) / 2;
    base.DblClick(int(centre.x()), int(centre.y()));
    ASSERT_TRUE(label.Editing);
    ASSERT_TRUE(label.Marker);
    App->RenderView(0, true);
    int scenes = 0;
    Device.OnBegin = [&] { ++scenes; };
    const uint64_t rendersBefore = App->RendersDone;
    for (const QRgb expected : {qRgb(0, 0, 0), qRgb(255, 255, 255)}) {
        Device.Paintings.clear();
        label.Marker->Execute();
        EXPECT_EQ(scenes, 0);
        EXPECT_EQ(App->RendersDone, rendersBefore);
        ASSERT_EQ(Device.Paintings.size(), 1u);
        EXPECT_FALSE(Device.Paintings[0].BeforeScene);
        const QImage &picture = Device.Paintings[0].Picture;
        EXPECT_EQ(picture.pixel(label.CaretX, label.CaretY - 2), expected);
    }
    // Inside the render lock the view is not painted over: the blink's render is counted.
    App->BeginUpdate();
    Device.Paintings.clear();
    label.Marker->Execute();
    EXPECT_TRUE(Device.Paintings.empty());
    EXPECT_GT(App->PendingRenders, 0);
    App->EndUpdate();
    base.EndEdit();
}

TEST_F(TRenderEventsFixture, NoEventIsLeftBehindWhicheverGoesFirst)
{
    // The base goes first: its events and handlers go with it, and a later render touches
    // nothing of it.
    {
        TSizeBaze base(&Views);
        PlaceOne(base);
        base.SetApplication(App.get());
        ASSERT_EQ(Events(), 2u);
        ASSERT_EQ(HandlersOf(*App, base), std::make_pair(1L, 1L));
    }
    EXPECT_EQ(Events(), 0u);
    EXPECT_TRUE(App->BeforeCanvasHandlers.empty());
    EXPECT_TRUE(App->AfterCanvasHandlers.empty());
    App->RenderView(0, true);

    // Two bases on one application: the one that goes takes only its own handlers along.
    {
        TSizeBaze stays(&Views);
        stays.SetApplication(App.get());
        {
            TSizeBaze goes(&Views);
            goes.SetApplication(App.get());
            ASSERT_EQ(HandlersOf(*App, goes), std::make_pair(1L, 1L));
        }
        EXPECT_EQ(HandlersOf(*App, stays), std::make_pair(1L, 1L));
        EXPECT_EQ(Events(), 2u);
    }

    // The base moves to another application: the first keeps none of its events or handlers.
    CMyD3DApp other;
    {
        TSizeBaze base(&Views);
        base.SetApplication(App.get());
        base.SetApplication(&other);
        EXPECT_EQ(Events(), 0u);
        EXPECT_EQ(HandlersOf(*App, base), std::make_pair(0L, 0L));
        EXPECT_EQ(other.EngineEvents->size(), 2u);
        EXPECT_EQ(HandlersOf(other, base), std::make_pair(1L, 1L));
        base.SetApplication(nullptr);
        EXPECT_EQ(other.EngineEvents->size(), 0u);
        EXPECT_EQ(HandlersOf(other, base), std::make_pair(0L, 0L));
    }

    // The application goes first (the main window frees it before its toolbar, the draft
    // window before the base its project keeps): the base lets go of it, connects to the next
    // one and goes afterwards without reaching into either.
    auto base = std::make_unique<TSizeBaze>(&Views);
    base->SetApplication(App.get());
    App.reset();
    EXPECT_EQ(base->Application(), nullptr);
    base->ConnectApplication();
    auto next = std::make_unique<CMyD3DApp>();
    base->SetApplication(next.get());
    EXPECT_EQ(next->EngineEvents->size(), 2u);
    EXPECT_EQ(HandlersOf(*next, *base), std::make_pair(1L, 1L));
    next.reset();
    base.reset();
}

}
