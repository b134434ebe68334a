// The rulers of a scene application and a body of revolution in a scene: the rulers follow the
// camera (a perspective view has none), hand their bound guides to the scene's snap leashes,
// pan the camera and leave no paint handler behind; a body is inserted once and rebuilt in place.
#include "SceneEditFixture.h"

#include "editing/SceneEdit.h"
#include "scene/FurnitureBrush.h"
#include "viewtools/Rotator.h"
#include "viewtools/Rulers.h"

#include <cmath>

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
        tree->Services().RulerLeashes = [&rulers](CFurnitureTree *) { return rulers.LeashLines(); };
        tree->m_Edit.BindFlags = 1;
        UpdateLeashes(tree.get(), 3);
        bool found = false;
        for (const CLeashes::LEASH &l : app->SnapLeashes.Guides()) found = found || (std::fabs(l.B) < 1e-9 && std::fabs(l.A) > 0);
        EXPECT_TRUE(found);
        tree->Services().RulerLeashes = nullptr;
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
