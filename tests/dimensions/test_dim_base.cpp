// The dimension base: value texts, states, creation by the mouse and key codes.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "GuiApplicationEnvironment.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace Dimensions;
using namespace DimFixture;

// The items paint their labels with the toolkit's fonts.
NK3D_GUI_APPLICATION_FOR_TESTS;

namespace test_dim_base {

// An overall size updated again and again ends where updating a twin made with the same ends,
// plane and offset ends: an update after any edit works the edit out, and one that changed its own
// measuring direction is followed by one that places the offset along the new direction. An
// update repeated straight after the last one (`UpdateAgain`) ends where a second update does.
TEST(DimBase, RepeatedUpdatesOfAnOverallSizeFollowEveryEdit)
{
    TSizeBaze base(nullptr);
    const auto make = [&] {
        auto item = std::make_unique<TSizeGabarite>(&base, 0, 1, nullptr);
        item->A = {0, 0, 0};
        item->B = {0.6f, 0.2f, 0};
        item->PlaneNormals = {{0, 0, 1}, {0, 1, 0}};
        item->PlaneIndex = 0;
        item->OffsetCos = 0.3L;
        item->OffsetSin = 0.9L;
        item->Visible = true;
        return item;
    };
    const auto bytes = [](const TSizeGabarite &g) {
        std::vector<float> out;
        for (const D3DVECTOR &v : {g.A, g.B, g.BA, g.BAUnit, g.MeasureDir, g.Measured, g.OffsetDir}) out.insert(out.end(), {v.x, v.y, v.z});
        out.push_back(float(g.LengthValue));
        return out;
    };
    const struct {
        const char *Edit;
        std::function<void(TSizeGabarite &)> Apply;
    } edits[] = {
        {"nothing", [](TSizeGabarite &) {}},
        {"end A moved", [](TSizeGabarite &g) { g.A = {0.1f, -0.3f, 0}; }},
        {"end B moved", [](TSizeGabarite &g) { g.B = {0.2f, 0.7f, 0.1f}; }},
        {"along X", [](TSizeGabarite &g) { g.Orientation = 2; }},
        {"the other plane", [](TSizeGabarite &g) { g.PlaneIndex = 1; }},
        {"the plane turned", [](TSizeGabarite &g) { g.PlaneNormals[0] = {0, 0.6f, 0.8f}; }},
        {"offset angle", [](TSizeGabarite &g) { g.OffsetCos = -0.8L, g.OffsetSin = 0.6L; }},
        {"hidden and shown again", [](TSizeGabarite &g) {
             g.Visible = false;
             g.A = {0.05f, 0.05f, 0};
             g.Update();
             g.Visible = true;
         }},
        {"precision", [&](TSizeGabarite &) { base.Precision = 2; }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.Edit);
        base.Precision = 0;
        auto kept = make();
        for (int i = 0; i < 3; ++i) kept->Update();
        e.Apply(*kept);
        for (int i = 0; i < 3; ++i) kept->Update();
        auto twin = make();
        e.Apply(*twin);
        // The twin's first update finds no measuring direction yet; the next ones place the offset.
        for (int i = 0; i < 3; ++i) twin->Update();
        EXPECT_EQ(bytes(*kept), bytes(*twin));
        EXPECT_EQ(kept->ValueText, twin->ValueText);
        // An update repeated straight after the edit's first one does what a second update does.
        auto again = make(), twice = make();
        for (TSizeGabarite *g : {again.get(), twice.get()}) {
            for (int i = 0; i < 3; ++i) g->Update();
            e.Apply(*g);
            g->Update();
        }
        again->UpdateAgain();
        twice->Update();
        EXPECT_EQ(bytes(*again), bytes(*twice));
        EXPECT_EQ(again->ValueText, twice->ValueText);
    }
    // The first update of a fresh size finds no measuring direction: the second one still
    // works, and turns the offset off the default; so does an update repeated after it.
    auto fresh = make(), repeated = make();
    fresh->Update();
    const D3DVECTOR first = fresh->OffsetDir;
    fresh->Update();
    EXPECT_FALSE(first.x == fresh->OffsetDir.x && first.y == fresh->OffsetDir.y && first.z == fresh->OffsetDir.z);
    repeated->Update();
    repeated->UpdateAgain();
    EXPECT_EQ(bytes(*repeated), bytes(*fresh));
}

TEST(DimBase, FormatSizeAndRounding)
{
    TTopView views;
    TSizeBaze base(&views);
    EXPECT_EQ(base.FormatSize(0.72), QStringLiteral("720"));
    base.Precision = 1;
    EXPECT_EQ(base.FormatSize(0.0123), QStringLiteral("12,3"));
    struct TCase {
        long double In, Out;
    } cases[] = {{2.5L, 2}, {-2.5L, -2}, {2.51L, 3}, {-2.51L, -3}, {0.5L, 0}, {-0.5L, 0}, {1.5L, 1}, {0.49L, 0}};
    for (const TCase &k : cases) EXPECT_EQ(TSizeBaze::RoundToNearest(k.In), k.Out) << double(k.In);
}

// Three clicks in the top view: the second end, the first, then the line's offset.
void DrawOverall(TSizeBaze &base, QPoint b, QPoint a, QPoint line)
{
    for (QPoint p : {b, a, line}) {
        base.MouseMove(0, p.x(), p.y());
        base.MouseDown(0, 0, p.x(), p.y());
        base.MouseUp(0, 0, p.x(), p.y());
    }
}

TEST(DimBase, ThreeClicksMakeAnOverallDimension)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    DrawOverall(base, {700, 100}, {100, 100}, {400, 50});
    // The finished item stays, a new one waits for the next clicks.
    ASSERT_EQ(base.Items().size(), 2u);
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Visible);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    EXPECT_NEAR(double(item->OffsetDistance), 0.05, 1e-4);
    EXPECT_EQ(base.CurrentItem, base.Items()[1].get());
    EXPECT_EQ(base.CreateStep, 0);
    // Painted into a picture: the label and the lines leave pixels beside the base.
    EnsureGuiApplication();
    QImage image(800, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        base.BeforeRender();
        base.Paint(p);
    }
    int dark = 0, grey = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) < 60) ++dark;
            if (qRed(c) == 0x80 && qGreen(c) == 0x80) ++grey;
        }
    EXPECT_GT(dark, 20);
    EXPECT_GT(grey, 600);
    // The dimension line is at z = -0.05: y pixel 50, from x 100 to 700.
    EXPECT_EQ(image.pixel(400, 50), qRgb(0x80, 0x80, 0x80));
    base.StopCreate();
    EXPECT_EQ(base.Items().size(), 1u);
}

TEST(DimBase, LeavingTheEditingStateKeepsTheSelectedItem)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    DrawOverall(base, {700, 100}, {100, 100}, {400, 50});
    base.BeginEdit();
    EXPECT_EQ(base.Items().size(), 1u);
    base.MouseDown(0, 0, 400, 50);
    base.MouseUp(0, 0, 400, 50);
    ASSERT_EQ(base.CurrentItem, base.Items()[0].get());
    // Leaving the tab or picking another tool stops creating: the selected item stays.
    base.StopCreate();
    EXPECT_EQ(base.Items().size(), 1u);
    base.EndEdit();
    EXPECT_EQ(base.Items().size(), 1u);
    EXPECT_EQ(GetSizeState(), 0);
}

TEST(DimBase, DeleteRemovesTheSelectedItemAndLettersAreLowered)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    DrawOverall(base, {700, 100}, {100, 100}, {400, 50});
    base.BeginEdit();
    base.MouseDown(0, 0, 400, 52);
    base.MouseUp(0, 0, 400, 52);
    ASSERT_TRUE(base.CurrentItem);
    EXPECT_EQ(base.Handle, -1);
    int key = 46;
    base.KeyUp(key, 0);
    EXPECT_TRUE(base.Items().empty());
    struct TCase {
        int In, Shift, Out;
    } cases[] = {{66, 0, 98}, {66, 1, 66}, {96, 0, 96}, {90, 0, 122}, {65, 0, 97}, {91, 0, 91}};
    for (const TCase &k : cases) {
        int code = k.In;
        base.KeyUp(code, k.Shift);
        EXPECT_EQ(code, k.Out) << k.In;
    }
    base.EndEdit();
}

TEST(DimBase, DraggingTheLineHandleMovesTheOffset)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    DrawOverall(base, {700, 100}, {100, 100}, {400, 50});
    base.BeginEdit();
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    base.BeforeRender();
    // Handle 2 is the first end of the dimension line: (100, 50).
    base.MouseDown(0, 0, 101, 50);
    EXPECT_EQ(base.Handle, 2);
    base.MouseMove(0, 101, 20);
    base.MouseUp(0, 0, 101, 20);
    EXPECT_NEAR(double(item->OffsetDistance), 0.08, 1e-4);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    base.EndEdit();
}


// In an oblique view the line's plane turns with the mouse: it holds the line and the
// direction in which the mouse leaves the line's own cross plane.
TEST(DimBase, PlacingTheLineInAnObliqueViewTurnsItsPlane)
{
    TTopView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    auto *item = dynamic_cast<TSizeGabarite *>(base.CurrentItem);
    ASSERT_TRUE(item);
    item->A = {0, 0, 0};
    item->B = {0.2f, 0, 0};
    item->PlaneNormals = {{0, 0, 1}};
    item->PlaneIndex = 0;
    item->Visible = true;
    item->Update();
    base.CreateStep = 3;
    // A line of sight down the diagonal through (0, 0.002, 0.1), on the plane across the line.
    const float k = float(1 / std::sqrt(3.0));
    TDimMouse m;
    m.Direction = {-k, -k, -k};
    m.Origin = {0 + 5 * k, 0.002f + 5 * k, 0.1f + 5 * k};
    item->CreateMouseMove(m);
    // Out of the line along z (the 2 mm along y snapped away): the plane is now the floor's.
    EXPECT_NEAR(std::fabs(item->PlaneNormal().y), 1.0, 1e-6);
    EXPECT_NEAR(item->PlaneNormal().z, 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(item->MeasureDir.x), 1.0, 1e-6);
    base.StopCreate();
}

}
