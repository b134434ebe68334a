// The material editor's preview scenes: the plane view's square and lamp, the sphere view's
// ball, lamp, ground and sky in their order, and pictures that follow the material.
#include "raytracer/RtPreview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rt_preview_test {

TEST(MaterialPreviewScenes, PlaneAndSphereViewsHoldTheirObjectsInOrder)
{
    Material m;
    TRtScene plane;
    BuildMaterialPreviewScene(plane, m, false, PreviewLandPicture(), PreviewSkyPicture());
    ASSERT_EQ(plane.PrimitiveList.Items().size(), 2u);
    EXPECT_TRUE(plane.PrimitiveList.Items()[0]->isLight);
    EXPECT_EQ(plane.PrimitiveList.Items()[1]->kind, KindPolyMesh);
    EXPECT_EQ(static_cast<const Surface &>(*plane.PrimitiveList.Items()[1]).material, &m);

    TRtScene sphere;
    BuildMaterialPreviewScene(sphere, m, true, PreviewLandPicture(), PreviewSkyPicture());
    const auto &items = sphere.PrimitiveList.Items();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0]->kind, KindSphere);
    EXPECT_FALSE(items[0]->isLight);
    EXPECT_EQ(static_cast<const Surface &>(*items[0]).material, &m);
    EXPECT_TRUE(items[1]->isLight);
    EXPECT_EQ(items[1]->visible, 0);
    for (size_t k = 2; k < 8; ++k)
        EXPECT_EQ(items[k]->kind, KindPolyMesh) << k;
    const auto &ground = static_cast<const PolyMesh &>(*items[2]);
    EXPECT_FLOAT_EQ(ground.vertices[0].z, -3.65f);
    EXPECT_TRUE(ground.receivesShadows);
    ASSERT_TRUE(ground.material->picture);
    EXPECT_FLOAT_EQ(static_cast<const PolyMesh &>(*items[3]).material->absorption.r, 0);
}

// The preview traces the ray that a hit sends on for each channel once, for the next channels
// too, when their weights could not change what that trace did. Every ray gives what tracing
// each channel's ray on its own gives, bit for bit: mirrors met by some channels' weights and
// not by others, glass whose rays go on inside the ball, several depths.
TEST(MaterialPreviewScenes, ChannelsSharingTheirRaysGiveWhatTracingEachGives)
{
    struct Case {
        const char *name;
        ColorRGB diffuse;
        float mirrored, transparence, groundMirror;
        int depth;
    } cases[] = {
        {"coloured mirror", {0.8f, 0.3f, 0.2f}, 0.2f, 0, 0, 2},
        {"a mirror ground that later channels' weights reach", {0.9f, 0.05f, 0.3f}, 0.6f, 0, 0.01f, 3},
        {"a mirror ground that the first channel's weight reaches", {0.05f, 0.9f, 0.05f}, 0.6f, 0, 0.01f, 3},
        {"glass", {0.7f, 0.6f, 0.9f}, 0.1f, 0.6f, 0, 4},
        {"grey mirror over a mirror ground", {0.5f, 0.5f, 0.5f}, 0.5f, 0, 0.02f, 3},
    };
    const QImage land = PreviewLandPicture(), sky = PreviewSkyPicture();
    const TRtView view = MaterialPreviewView();
    for (const Case &c : cases) {
        Material m;
        m.diffuse = c.diffuse;
        m.specular = {0.5f, 0.5f, 0.5f};
        m.glossiness = 30;
        m.mirrored = c.mirrored;
        m.transparence[0] = c.transparence;
        TRtScene scene;
        BuildMaterialPreviewScene(scene, m, true, land, sky);
        static_cast<Surface &>(*scene.PrimitiveList.Items()[2]).material->mirrored = c.groundMirror;
        scene.eye = view.eye;
        scene.target = view.target;
        scene.PrepareForTracing();
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const Vector3 d = Normalized(view.target - view.eye + Vector3{(float(x) - 11.5f) / 4, 0, (float(y) - 11.5f) / 4});
                TTraceState shared, own;
                shared.ReuseChannelTraces = true;
                const ChannelIntensities a = TraceRay(scene, shared, nullptr, scene.defaultMaterial, view.eye, d, 1, 0, 0, c.depth);
                const ChannelIntensities b = TraceRay(scene, own, nullptr, scene.defaultMaterial, view.eye, d, 1, 0, 0, c.depth);
                differing += std::memcmp(&a.c, &b.c, sizeof a.c) != 0;
            }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST(MaterialPreviewScenes, PicturesFollowTheMaterial)
{
    const TKernelSettings settings;
    Material grey;
    grey.diffuse = {0.25f, 0.25f, 0.25f};
    Material lighter;
    lighter.diffuse = {0.5f, 0.5f, 0.5f};
    const QImage land = PreviewLandPicture(), sky = PreviewSkyPicture();
    // The plane view: the square fills the picture, no pixel is left black.
    const QImage plane = RenderPreview(grey, false, land, sky, settings);
    ASSERT_EQ(plane.size(), QSize(128, 128));
    for (const QPoint p : {QPoint(0, 0), QPoint(127, 127), QPoint(64, 64), QPoint(0, 127)})
        EXPECT_NE(plane.pixel(p) & 0xFFFFFF, 0u) << p.x() << "," << p.y();
    // The sphere view: the ball's light is in proportion to its diffuse colour.
    const QImage a = RenderPreview(grey, true, land, sky, settings);
    const QImage b = RenderPreview(lighter, true, land, sky, settings);
    const QRgb pa = a.pixel(64, 64), pb = b.pixel(64, 64);
    ASSERT_GT(qGreen(pa), 10);
    ASSERT_LT(qGreen(pb), 255);
    EXPECT_NEAR(double(qGreen(pb)) / qGreen(pa), 2.0, 0.1);
    // Ground and sky around the ball.
    EXPECT_NE(a.pixel(2, 2), a.pixel(64, 64));
    EXPECT_NE(a.pixel(64, 125) & 0xFFFFFF, 0u);
    EXPECT_NE(a, plane);
}

}
