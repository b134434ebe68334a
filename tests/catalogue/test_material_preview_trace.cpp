// The material preview through the ray tracer: the installed renderer traces the ball on its
// floor in the box of boards; the ball's light follows its colour; a stop leaves rows untraced.
#include "catalogue/MaterialPreview.h"
#include "catalogue/MaterialPreviewTrace.h"

#include <gtest/gtest.h>

namespace material_preview_trace_test {

using namespace Catalogue;

QImage Traced(QRgb diffuse, QRgb specular = qRgb(0, 0, 0))
{
    TPreviewControls controls;
    controls.Diffuse = diffuse;
    controls.Specular = specular;
    return TraceMaterialPreview(BuildMaterialPreviewScene(controls), {});
}

TEST(MaterialPreviewTrace, TheInstalledRendererTracesTheBallOnItsFloor)
{
    TPreviewControls controls;
    const QImage installed = RenderMaterialPreview(controls);
    const QImage traced = TraceMaterialPreview(BuildMaterialPreviewScene(controls), {});
    ASSERT_EQ(traced.size(), QSize(128, 128));
    EXPECT_EQ(installed, traced);
    EXPECT_NE(traced, RenderPreviewStandIn(BuildMaterialPreviewScene(controls), {}));
    // The boards and the floor show around the ball: the corners are not black.
    for (const QPoint corner : {QPoint(2, 2), QPoint(125, 2), QPoint(64, 125)})
        EXPECT_NE(traced.pixel(corner) & 0xFFFFFF, 0u) << corner.x() << "," << corner.y();
}

TEST(MaterialPreviewTrace, TheBallsLightFollowsItsDiffuseColour)
{
    // Without a highlight the diffuse light is proportional to the colour (cosine law x colour).
    const QImage quarter = Traced(qRgb(64, 64, 64)), half = Traced(qRgb(128, 128, 128));
    const QRgb q = quarter.pixel(64, 64), h = half.pixel(64, 64);
    ASSERT_GT(qGreen(q), 10);
    ASSERT_LT(qGreen(h), 255);
    EXPECT_NEAR(double(qGreen(h)) / qGreen(q), 2.0, 0.1);
    EXPECT_NEAR(double(qRed(h)) / qRed(q), 2.0, 0.1);
    // A red ball: red at the centre, hardly any green or blue.
    const QRgb red = Traced(qRgb(255, 0, 0)).pixel(64, 64);
    EXPECT_GT(qRed(red), 4 * std::max(qGreen(red), qBlue(red)) + 10);
    // Across the ball the light falls with the cosine to the lamp: the side away from it is darker.
    const QImage white = Traced(qRgb(128, 128, 128));
    EXPECT_NE(qGreen(white.pixel(40, 64)), qGreen(white.pixel(88, 64)));
}

TEST(MaterialPreviewTrace, AStopBeforeTheFirstRowTracesNothing)
{
    int asked = 0;
    const QImage picture = TraceMaterialPreview(BuildMaterialPreviewScene(TPreviewControls()), [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(picture.size(), QSize(128, 128));
    EXPECT_EQ(picture.pixel(64, 64) & 0xFFFFFF, 0u);
}

}
