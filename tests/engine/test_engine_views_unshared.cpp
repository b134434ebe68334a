// The views in a program that did not turn on shared OpenGL contexts before creating its
// QApplication: the views still show their pictures (copied over as images) and nothing
// crashes.
#include "EngineTestUtil.h"
#include "DisplayTestMain.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

namespace {

TEST(UnsharedViews, ViewsShowTheirPicturesWithoutSharedContexts)
{
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    C3DViewHost host;
    host.resize(400, 150);
    CMyD3DApp app;
    host.SetApplication(&app);
    CCamera first(&app), second(&app);
    const RECT rects[2] = {{0, 0, 200, 150}, {200, 0, 400, 150}};
    ASSERT_EQ(app.Create(rects, 2), S_OK);
    CCamera *cameras[2] = {&first, &second};
    for (uint32_t i = 0; i < 2; ++i) {
        app.SetViewCamera(i, cameras[i]);
        app.SetViewRenderMode(i, 0);
        app.SelectView(i);
        cameras[i]->SetViewAndProjection(0, {0, 0, -3}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    }
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_DIRECTIONAL, 0, 0, 1);
    app.SetLight(0, light);
    auto mesh = MakeCube("cube", 0.5f);
    D3DMATERIAL7 red;
    red.diffuse = red.ambient = {1, 0, 0, 1};
    mesh->SetMaterial(0, red, QString());
    auto entry = std::make_unique<_COMPLEXMESH>();
    entry->SetMesh(std::move(mesh));
    _COMPLEXMESH *added = app.AddSceneMesh(std::move(entry));

    host.LayoutViews();
    host.show();
    QApplication::processEvents();
    app.Render();
    QApplication::processEvents();

    const auto widgets = host.findChildren<C3DViewWidget *>();
    ASSERT_EQ(widgets.size(), 2);
    for (C3DViewWidget *widget : widgets) {
        const QImage shown = widget->grabFramebuffer();
        ASSERT_FALSE(shown.isNull());
        EXPECT_GT(CountPixels(shown, IsRed), 500) << "view " << widget->View() << " shows the cube";
        // A second paint (the widget repainting on its own) works as well.
        widget->repaint();
        EXPECT_GT(CountPixels(widget->grabFramebuffer(), IsRed), 500);
    }
    app.RemoveSceneMesh(added);
    app.ReleaseEnvironment();
}

} // namespace

// Deliberately no Qt::AA_ShareOpenGLContexts.
int main(int argc, char **argv) { return RunDisplayTests(argc, argv, SetViewSurfaceFormat); }
