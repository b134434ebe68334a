// The material editor's preview scenes: the plane view's square and lamp, the sphere view's
// ball, lamp, ground and sky in their order, and pictures that follow the material.
#include "raytracer/RtPreview.h"

#include <gtest/gtest.h>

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
