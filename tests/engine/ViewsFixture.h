#pragma once
// The four OpenGL views of the views' tests under a real (virtual) display: an application on a
// view host with four cameras and a light, and what its tests share.
#include "EngineTestUtil.h"
#include "DisplayTestMain.h"
#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MouseModes.h"
#include "engine/Mirrors.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"
#include "engine/ui/Cursors.h"
#include "engine/ui/ViewHost.h"
#include "TestShots.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <QSurfaceFormat>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace engine_views {

inline std::unique_ptr<CD3DMesh> Cube(const QString &name, float half, const D3DCOLORVALUE &colour)
{
    auto mesh = MakeCube(name, half);
    mesh->SplitCreases();
    mesh->ComputeNormals();
    mesh->SetMaterialFaces(0, nullptr); // the group takes the list made by the split
    D3DMATERIAL7 m;
    m.diffuse = colour;
    m.ambient = colour;
    mesh->SetMaterial(0, m, QString());
    return mesh;
}

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<C3DViewHost>();
        host->resize(400, 300);
        app = std::make_unique<CMyD3DApp>();
        host->SetApplication(app.get());
        for (int i = 0; i < 4; ++i)
            cameras.push_back(std::make_unique<CCamera>(app.get()));
        const RECT rects[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
        ASSERT_EQ(app->Create(rects, 4), S_OK);
        const QString names[4] = {"Перспектива", "Сверху", "Спереди", "Сбоку"};
        for (uint32_t i = 0; i < 4; ++i) {
            app->SetViewCamera(i, cameras[i].get());
            app->SetViewName(i, names[i]);
            app->SetViewRenderMode(i, 0);
            app->SelectView(i);
            cameras[i]->SetViewAndProjection(0, {-2, 1.5f, -3}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        }
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
        light.dcvAmbient = {0, 0, 0, 0};
        app->SetLight(0, light);
        app->SelectView(0);
        host->LayoutViews();
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        while (!app->SceneMeshes.empty())
            app->RemoveSceneMesh(app->SceneMeshes.front());
        app->ReleaseEnvironment();
        cameras.clear();
        app.reset();
        host.reset();
    }
    _COMPLEXMESH *Add(std::unique_ptr<CD3DMesh> mesh, const D3DVECTOR &at = {})
    {
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(std::move(mesh));
        entry->GetMesh()->Matrix = TranslationMatrix(at);
        entry->Edges = app->Canvas().AdoptMeshEdges(BuildMeshEdges(*entry->GetMesh()));
        return app->AddSceneMesh(std::move(entry));
    }
    // The pixel of view 0's picture where a world point lies.
    QColor At(const D3DVECTOR &p, int view = 0)
    {
        float x = 0, y = 0;
        app->SelectView(uint32_t(view));
        app->ProjectToScreen(p, x, y);
        const RECT r = app->Views[size_t(view)].Rect;
        return host->Device().ViewImage(view).pixelColor(int(x) - r.left, int(y) - r.top);
    }

    // Two oak boxes of 0.8 m as leaves of the tree, a metre either side of the origin; none
    // when a mesh cannot be made.
    std::vector<CDataNode *> TwoBoxes(CFurnitureTree &tree)
    {
        std::vector<CDataNode *> leaves;
        for (float x : {-1.0f, 1.0f}) {
            CDataNode *leaf = tree.AddData(new CFurnitureBrush(BoxObject({-0.4f, 0, -0.4f}, {0.4f, 0.8f, 0.4f}, "Дуб")));
            CFurnitureBrush *brush = leaf->GetData();
            brush->m_pMesh = app->AddComplexMesh(*brush->pData, 0x1 | 0x4);
            if (!brush->m_pMesh)
                return {};
            app->RebindComplexMesh(brush->m_pMesh, leaf);
            tree.UpdateNodeBounds(leaf);
            leaf->GetAbout()->m_bKind = CFurnitureAbout::KindOrdinary;
            leaf->GetAbout()->m_vPosition = {x, 0, 0};
            leaves.push_back(leaf);
        }
        return leaves;
    }

    // Two boxes of a tree seen alike by the four views, as a drag meets them.
    std::vector<CDataNode *> DragScene(CFurnitureTree &tree)
    {
        app->SetFurnitureTree(&tree);
        const std::vector<CDataNode *> leaves = TwoBoxes(tree);
        for (auto &c : cameras)
            c->SetViewAndProjection(0, {0, 2, -5}, {0, 0.4f, 0}, {0, 1, 0}, 0.1f, 100);
        return leaves;
    }

    // The pixels in which a view's window on the screen differs from the view's picture (-1 when
    // their sizes differ). The screen is read back, so the host is raised over the windows of
    // tests running beside this one on the same display.
    int DifferingOnScreen(C3DViewWidget *w, const QString &when)
    {
        host->raise();
        QWindow *window = w->Surface();
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = host->Device().ViewImage(w->View()).convertToFormat(QImage::Format_RGB32);
        int differing = screen.size() == picture.size() ? 0 : -1;
        for (int y = 0; differing >= 0 && y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differing += (screen.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF);
        {
            TestShots::Save(screen, QStringLiteral("screen-%1-%2.png").arg(w->View()).arg(when));
            TestShots::Save(picture, QStringLiteral("picture-%1-%2.png").arg(w->View()).arg(when));
        }
        return differing;
    }
    static void Settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::unique_ptr<C3DViewHost> host;
    std::unique_ptr<CMyD3DApp> app;
    std::vector<std::unique_ptr<CCamera>> cameras;
};

} // namespace engine_views
