// The canvas of line drawings.
#include "RecordingDevice.h"

#include "engine/Canvas.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/FurnitureAbout.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the application's own canvas and reads the result either from the drawing itself or from
// the device's log.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        // Set directly instead of through Open, so the log starts without an "open" line.
        device.Opened = true;
    }
    // Points are collected in the canvas between BeginMesh and EndMesh, so drawings are made one
    // at a time. The canvas keeps the drawing: the pointer is good until the drawing is deleted or
    // the canvas cleared.
    _SIMPLEMESH *Drawing(std::vector<D3DVECTOR> points, uint32_t style = 0)
    {
        _SIMPLEMESH *d = canvas().BeginMesh(style);
        canvas().Points = std::move(points);
        canvas().EndMesh();
        return d;
    }
    CDirect3DCanvas &canvas() { return app.Canvas(); }
    RecordingDevice device;
    CMyD3DApp app;
};

// Only neighbours are merged: in P, Q, Q, R the third point reuses index 1, while P, Q, P, Q keeps
// four vertices although two repeat. With P, Q, R the last point has no partner, so three indices
// give one segment.
TEST_F(Canvas, ConsecutiveEqualPointsShareAVertex)
{
    const D3DVECTOR P{0, 0, 0}, Q{1, 0, 0}, R{1, 1, 0};
    struct Case {
        std::vector<D3DVECTOR> points;
        size_t vertices;
        std::vector<uint32_t> indices;
        size_t segments;
    } cases[] = {
        {{P, Q, Q, R}, 3, {0, 1, 1, 2}, 2},
        {{P, Q, P, Q}, 4, {0, 1, 2, 3}, 2},
        {{P, Q, R}, 3, {0, 1, 2}, 1},
    };
    for (const Case &c : cases) {
        _SIMPLEMESH *d = Drawing(c.points);
        EXPECT_EQ(d->Points.size(), c.vertices);
        EXPECT_EQ(d->Indices, c.indices);
        std::vector<D3DVECTOR> segments;
        d->Segments(segments);
        EXPECT_EQ(segments.size() / 2, c.segments);
    }
    // EndMesh leaves the shared point list empty, otherwise the next drawing would begin with
    // these points.
    EXPECT_TRUE(canvas().Points.empty());
}

TEST_F(Canvas, StylesViewsAndTheCommonPass)
{
    // The view is chosen by 0x20 shifted left by its number, so 0x20 << 2 means view 2, and the
    // remaining 0x10 turns the depth test off. When the bits of views 0 and 1 are both set, as
    // below, the view is 0.
    _SIMPLEMESH *onlyView2 = Drawing({{0, 0, 0}, {1, 0, 0}}, 0x10 | (0x20 << 2));
    EXPECT_EQ(onlyView2->View, 2);
    EXPECT_TRUE(onlyView2->NoDepth);
    EXPECT_EQ(Drawing({{0, 0, 0}, {1, 0, 0}}, 0x20 | 0x40)->View, 0);
    _SIMPLEMESH *separate = Drawing({{0, 0, 0}, {1, 0, 0}}, CANVAS_SEPARATE);
    canvas().SetDrawingColour(separate, 0x80FF0000);

    // The common pass draws what belongs to the active view and leaves out the separate drawing,
    // which would otherwise add a second line in both passes.
    app.ActiveView = 0;
    device.Log.clear();
    canvas().DrawAll(nullptr);
    EXPECT_EQ(device.Matching("lines").size(), 1u); // the view-0 drawing only
    app.ActiveView = 2;
    device.Log.clear();
    canvas().DrawAll(nullptr);
    // A drawing without a colour of its own comes out opaque white.
    EXPECT_EQ(device.Matching("lines"), QStringList({"lines 1 colour=ffffffff ztest=0"}));
    EXPECT_TRUE(device.depthTest); // restored
    device.Log.clear();
    // A separate drawing appears only when asked for by name, here with its own colour and with
    // the depth test on.
    EXPECT_EQ(canvas().DrawMesh(separate, nullptr, nullptr), S_OK);
    EXPECT_EQ(device.Matching("lines"), QStringList({"lines 1 colour=80ff0000 ztest=1"}));
}

TEST_F(Canvas, EdgeDrawingsOfParts)
{
    Obj part;
    part.vertices.resize(4);
    part.faces = {{0, 1, 2}, {2, 1, 3}};
    // Hides side 3-2 of the second face, so three sides of the first and two of the second make
    // five edges. Each pair is stored lower index first: side 2-0 becomes 0, 2.
    part.faces[1].visibleCA = 0;
    CD3DMesh mesh;
    _SIMPLEMESH *edges = canvas().AddMeshEdges(&part, 0, &mesh);
    // The shared edge 1-2 is marked visible by both faces and recorded twice.
    EXPECT_EQ(edges->Indices, (std::vector<uint32_t>{0, 1, 1, 2, 0, 2, 1, 2, 1, 3}));
    EXPECT_EQ(CDirect3DCanvas::GetEdgeCount(edges), 5u);

    part.faces.insert(part.faces.begin() + 1, ObjFace{0, 9, 1}); // past the vertices: the walk stops
    _SIMPLEMESH *cut = canvas().AddMeshEdges(&part, 0, &mesh);
    // The three sides of the first face are kept; the good face after the bad one is not reached.
    EXPECT_EQ(cut->EdgeCount(), 3u);
    EXPECT_THROW(canvas().AddMeshEdges(nullptr, 0, &mesh), NkBrokenCondition);

    // Deleting from the wrong list changes nothing.
    _SIMPLEMESH *free = Drawing({{0, 0, 0}, {1, 0, 0}});
    canvas().DeleteMesh(edges);
    // These are the two edge drawings made above; the call that threw added none.
    EXPECT_EQ(canvas().MeshEdges().size(), 2u);
    canvas().DeleteMeshEdges(free);
    EXPECT_TRUE(canvas().IsDrawing(free));
    canvas().DeleteMesh(free);
    EXPECT_FALSE(canvas().IsDrawing(free));
}

// A remembered selection frame goes with its drawing: an entry left behind would name whatever
// drawing is made next at the freed address, and the next frame made would delete that one.
TEST_F(Canvas, SelectionFramesAreForgottenWithTheirDrawings)
{
    const std::function<void(CDirect3DCanvas &, _SIMPLEMESH *)> removals[] = {
        [](CDirect3DCanvas &c, _SIMPLEMESH *frame) { c.DeleteMesh(frame); },
        [](CDirect3DCanvas &c, _SIMPLEMESH *) { c.Clear(); },
    };
    // The objects serve only as keys. They outlive both rounds, so an entry left from the first
    // would show in the second.
    CFurnitureAbout first, second;
    for (size_t i = 0; i < std::size(removals); ++i) {
        _SIMPLEMESH *frame = Drawing({{0, 0, 0}, {1, 0, 0}}, CANVAS_SEPARATE);
        _SIMPLEMESH *other = Drawing({{0, 0, 0}, {0, 1, 0}}, CANVAS_SEPARATE);
        canvas().KeepSelectionFrame(&first, frame);
        canvas().KeepSelectionFrame(&second, other);
        EXPECT_EQ(canvas().SelectionFrameOf(&first), frame);
        removals[i](canvas(), frame);
        EXPECT_EQ(canvas().SelectionFrameOf(&first), nullptr) << "removal " << i;
        // Deleting one frame must leave the other object's entry alone, while clearing the canvas
        // drops both.
        EXPECT_EQ(canvas().SelectionFrameOf(&second), i == 0 ? other : nullptr) << "removal " << i;
        // Removes the second frame, which survives the first kind of removal, so each round starts
        // with an empty canvas.
        canvas().Clear();
    }
    // A drawing the canvas does not hold is not remembered.
    _SIMPLEMESH foreign;
    canvas().KeepSelectionFrame(&first, &foreign);
    EXPECT_EQ(canvas().SelectionFrameOf(&first), nullptr);
}

} // namespace
