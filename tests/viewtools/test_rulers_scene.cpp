// The rulers of a scene application and a body of revolution in a scene: the rulers follow the
// camera (a perspective view has none), hand their bound guides to the scene's snap leashes,
// pan the camera and leave no paint handler behind; a body is inserted once and rebuilt in place.
#include "SceneEditFixture.h"

#include "editing/SceneEdit.h"
#include "scene/FurnitureBrush.h"
#include "viewtools/Rotator.h"
#include "viewtools/Rulers.h"

#include <cmath>
#include <functional>

namespace {
using ViewTools::TRulers;

class RulersInAScene : public SceneEdit {
protected:
    void TopView() { camera->SetViewAndProjection(1, {0, 10, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100); }
};

TEST_F(RulersInAScene, FollowTheCameraAndGoWithTheirPaintHandler)
{
    const size_t handlers = app->AfterCanvasHandlers.size();
    {
        TRulers rulers(app.get(), tree.get());
        EXPECT_EQ(app->AfterCanvasHandlers.size(), handlers + 1);
        rulers.SetShown(true);
        EXPECT_EQ(rulers.BandWidth(), 0); // the perspective view has no ruler
        TopView();
        rulers.UpdateFromCamera();
        EXPECT_EQ(rulers.BandWidth(), 17);
        const float scale = std::fabs(rulers.CurrentRuler().Scale.x);
        EXPECT_GT(scale, 0);

        // A click on the top band makes a guide bound to the scene: a snap leash in view pixels.
        double x = 250, y = 8;
        ASSERT_TRUE(rulers.MouseDown(0, 0, x, y));
        x = 250, y = 8;
        rulers.MouseUp(0, 0, x, y);
        ASSERT_EQ(rulers.CurrentRuler().Guides.size(), 1u);
        EXPECT_FALSE(rulers.CurrentRuler().Guides.front().Unbound);
        const auto lines = rulers.LeashLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0][0], 250, scale * 5 + 1); // on the minor grid near the click
        EXPECT_FLOAT_EQ(lines[0][2], lines[0][0]);   // a vertical line
        Events::TLink guides = tree->Notices().GuideLinesWanted.Subscribe(
            [&rulers](CFurnitureTree &, std::vector<std::array<float, 4>> &lines) {
                for (const auto &l : rulers.LeashLines()) lines.push_back(l);
            });
        tree->m_Edit.BindFlags = 1;
        UpdateLeashes(tree.get(), 3);
        bool found = false;
        for (const CLeashes::LEASH &l : app->SnapLeashes.Guides()) found = found || (std::fabs(l.B) < 1e-9 && std::fabs(l.A) > 0);
        EXPECT_TRUE(found);
        guides.Reset();
        EXPECT_EQ(rulers.PlanGuides().size(), 1u);

        // A pan puts the world origin where asked, along the screen only.
        const D3DVECTOR eye = camera->m_vEye;
        rulers.HandlePan(rulers.CurrentRuler().Centre.x + 40, rulers.CurrentRuler().Centre.y);
        EXPECT_NEAR(std::fabs(camera->m_vEye.x - eye.x) * 1000 * scale, 40, 0.5);
        EXPECT_FLOAT_EQ(camera->m_vEye.y, eye.y);
        EXPECT_FLOAT_EQ(camera->m_vEye.z, eye.z);

        // Turned to perspective: inactive, no leashes.
        camera->SetViewAndProjection(0, {0, 6, 6}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        rulers.UpdateFromCamera();
        EXPECT_EQ(rulers.BandWidth(), 0);
        EXPECT_TRUE(rulers.LeashLines().empty());
        x = 250, y = 8;
        EXPECT_FALSE(rulers.MouseDown(0, 0, x, y));
    }
    // Gone with the rulers: a later render calls nothing of theirs.
    EXPECT_EQ(app->AfterCanvasHandlers.size(), handlers);
    app->Render();
}

// Three views, the first and the last showing one camera: the rulers follow a camera as soon
// as it moves, zooms or turns, in every view that shows it and in no other, without a paint.
TEST(RulersOfViews, FollowTheirCamerasWhenTheyChangeInEveryViewThatShowsThem)
{
    RecordingDevice device;
    CMyD3DApp app;
    app.SetDevice(&device);
    CCamera shared(&app), other(&app);
    const RECT rects[3] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}};
    ASSERT_EQ(app.Create(rects, 3), S_OK);
    app.SetViewCamera(0, &shared);
    app.SetViewCamera(1, &other);
    app.SetViewCamera(2, &shared);
    app.SelectView(0);
    shared.SetViewAndProjection(1, {0, 10, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100);
    other.SetViewAndProjection(1, {0, 1, -10}, {0, 1, 0}, {0, 1, 0}, 0.1f, 100);
    const size_t listeners = app.CameraListeners.size();
    {
        TRulers rulers(&app, nullptr);
        EXPECT_EQ(app.CameraListeners.size(), listeners + 1);
        rulers.SetShown(true);
        for (int v = 0; v < 3; ++v) EXPECT_TRUE(rulers.IsRulerActive(v)) << v;
        auto scale = [&](int v) { return std::fabs(rulers.Ruler(v).Scale.x); };
        const float top = scale(0), front = scale(1);
        ASSERT_GT(top, 0);
        EXPECT_FLOAT_EQ(scale(2), top);

        struct Step {
            const char *name;
            std::function<void()> change;
            float topScale; // of the shared camera's views, times the first scale; 0: no ruler
        };
        const Step steps[] = {
            {"zoom in", [&] { shared.Zoom(2); }, 2},
            {"pan", [&] { shared.Slide(0.5f, 0); }, 2},
            {"set anew", [&] { shared.SetViewAndProjection(1, {0, 10, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100); }, 1},
            {"turned to perspective", [&] { shared.SetViewAndProjection(0, {0, 6, 6}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100); }, 0},
            {"back to the top", [&] { shared.SetViewAndProjection(1, {0, 5, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 100); }, 2},
        };
        for (const Step &step : steps) {
            step.change();
            for (int v : {0, 2}) {
                EXPECT_EQ(rulers.IsRulerActive(v), step.topScale > 0) << step.name << " view " << v;
                if (step.topScale > 0) { EXPECT_NEAR(scale(v), step.topScale * top, 1e-3f * top) << step.name << " view " << v; }
            }
            // The view with another camera keeps its ruler.
            EXPECT_TRUE(rulers.IsRulerActive(1)) << step.name;
            EXPECT_FLOAT_EQ(scale(1), front) << step.name;
        }
        // The world origin's pixel follows a pan of the shared camera in both its views.
        const float centre = rulers.Ruler(2).Centre.x;
        shared.Slide(0.1f, 0);
        EXPECT_NEAR(std::fabs(rulers.Ruler(0).Centre.x - centre), 0.1f * 1000 * 2 * top, 0.5f);
        EXPECT_FLOAT_EQ(rulers.Ruler(0).Centre.x, rulers.Ruler(2).Centre.x);

        // Hidden while a picture is taken: the cameras change meanwhile, and the rulers come
        // back shown and in step with them.
        {
            ViewTools::TRulersHidden hidden(&rulers);
            EXPECT_FALSE(rulers.Shown());
            EXPECT_EQ(rulers.BandWidth(), 0);
            shared.Zoom(0.5f);
            other.SetViewAndProjection(0, {3, 3, -10}, {0, 1, 0}, {0, 1, 0}, 0.1f, 100);
        }
        EXPECT_TRUE(rulers.Shown());
        EXPECT_NEAR(scale(0), top, 1e-3f * top);
        EXPECT_NEAR(scale(2), top, 1e-3f * top);
        EXPECT_FALSE(rulers.IsRulerActive(1));
        // Rulers hidden by the command stay hidden after a picture.
        rulers.SetShown(false);
        { ViewTools::TRulersHidden hidden(&rulers); }
        EXPECT_FALSE(rulers.Shown());
    }
    // Gone with the rulers: a later camera change tells nobody.
    EXPECT_EQ(app.CameraListeners.size(), listeners);
    shared.Zoom(2);
}

TEST_F(RulersInAScene, ABodyOfRevolutionIsInsertedOnceAndRebuiltInPlace)
{
    TopView();
    ViewTools::TRotatorParams shown;
    ViewTools::TRotatorFrameLink link;
    link.Read = [&] { return shown; };
    link.Write = [&](const ViewTools::TRotatorParams &p) { shown = p; };
    ViewTools::TRotatorList bodies(link);
    bodies.Tree = tree.get();
    bodies.ActiveCamera = [this] { return camera.get(); };
    int param = 5;
    bodies.MouseModeParam = [&] { return param; };
    const std::vector<ViewTools::TGuidePoint> guide{{0.4f, 0, 0.1f}, {0.6f, 0, 0.5f}, {0.3f, 0, 0.9f}};
    bodies.NewBody(guide, false, ViewTools::TGuidePoint{});
    ASSERT_EQ(tree->Count(), 1);
    CFurnitureNode *node = tree->GetNodeAt(0);
    EXPECT_EQ(bodies.CurrentKey(), node->GetKey());
    EXPECT_TRUE(tree->IsSelected(node));
    auto vertices = [&] { return node->GetData()->pData->parts[0].vertices.size(); };
    EXPECT_EQ(vertices(), 3u * 8 + 2);

    // The guide sketched again under the body parameter rebuilds the same object, and a later
    // parameter change keeps the new guide.
    param = 6;
    const std::vector<ViewTools::TGuidePoint> longer{{0.4f, 0, 0.1f}, {0.6f, 0, 0.5f}, {0.5f, 0, 0.7f}, {0.3f, 0, 0.9f}};
    bodies.NewBody(longer, false, ViewTools::TGuidePoint{});
    shown.Segments = 12;
    bodies.BuildBody();
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(vertices(), 4u * 12 + 2);
    ASSERT_EQ(bodies.Bodies().size(), 1u);
    EXPECT_EQ(bodies.Bodies()[0].Guide.size(), 4u);
    EXPECT_EQ(bodies.Bodies()[0].Segments, 12);

    // Selecting the body in an object mode shows it; deleting it drops its record.
    shown = ViewTools::TRotatorParams{};
    bodies.SyncWithSelection(5, 0);
    EXPECT_EQ(shown.Segments, 12);
    tree->DeleteSelected();
    bodies.PurgeDeleted();
    EXPECT_TRUE(bodies.Bodies().empty());
    EXPECT_EQ(shown.Segments, 8);
}

}
