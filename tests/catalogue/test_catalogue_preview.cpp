// What the catalogue previews read: the preview's view mode and packed model streams.
#include "catalogue/PreviewStreams.h"

#include <gtest/gtest.h>

using namespace Catalogue;

TEST(CataloguePreviewStreams, ViewModeTextsThatAreNoNumberReadOne)
{
    struct TCase {
        const char *Text;
        int Mode;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"", 1}, {"каркас", 1}, {"2x", 1}, {" 3", 3}};
    for (const TCase &c : cases) EXPECT_EQ(ParseViewMode(QString::fromUtf8(c.Text)), c.Mode) << c.Text;
}

TEST(CataloguePreviewStreams, PackedModelStreamsAreCheckedAgainstTheBytesLeft)
{
    const auto stream = [](const QByteArray &magic, uint32_t length, const QByteArray &bytes) {
        return magic + QByteArray(reinterpret_cast<const char *>(&length), 4) + bytes;
    };
    struct TCase {
        QByteArray Stream;
        bool Ok;
        QByteArray Payload;
    } cases[] = {
        {stream("NkM.", 3, "abc"), true, "abc"},
        {stream("NkM.", 3, "abcdef"), true, "abc"},   // bytes after the payload are ignored
        {stream("NkM.", 0, ""), true, ""},
        {stream("NkM.", 4, "abc"), false, ""},        // one byte short
        {stream("NkM.", 0xFFFFFFFFu, "abc"), false, ""},
        {stream("NKM.", 3, "abc"), false, ""},
        {QByteArray("NkM.\x01"), false, ""},
    };
    for (const TCase &c : cases) {
        QByteArray payload = "kept";
        EXPECT_EQ(UnpackModelStream(c.Stream, payload), c.Ok) << c.Stream.toHex().constData();
        EXPECT_EQ(payload, c.Ok ? c.Payload : QByteArray("kept"));
    }
}

#include "catalogue/MaterialPreview.h"

#include <cmath>

namespace {
QStringList PreviewObjectNames(const TMaterialPreviewScene &scene, const std::vector<int> &order)
{
    QStringList names;
    for (int i : order) names << scene.Objects[size_t(i)].Name;
    return names;
}
}

TEST(MaterialPreviewScene, ColourShapesShowTruncatedBytes)
{
    struct TCase {
        float Value;
        int Byte;
    } cases[] = {{0.999f, 254}, {1, 255}, {0, 0}, {0.5f, 127}, {254 / 255.0f, 254}};
    for (const TCase &c : cases) EXPECT_EQ(ColourChannel(c.Value), c.Byte) << c.Value;
}

// The renderer is handed the fixed scene with the preview material from the controls.
TEST(MaterialPreviewScene, ARecordingRendererGetsTheSceneTables)
{
    TMaterialPreviewScene seen;
    TMaterialPreviewRenderer &renderer = MaterialPreviewRenderer();
    const TMaterialPreviewRenderer kept = renderer;
    renderer = [&seen](const TMaterialPreviewScene &scene, const std::function<bool()> &) {
        seen = scene;
        return QImage(scene.Width, scene.Height, QImage::Format_RGB32);
    };
    TPreviewControls controls;
    controls.TransparencePercent = 25;
    controls.MirrorPercent = 50;
    controls.Ior = 1.5f;
    controls.Glossiness = 40;
    controls.SpecLevel = 2;
    controls.Diffuse = qRgb(255, 0, 51);
    controls.Absorption = qRgb(255, 0, 51);
    controls.Emission = qRgb(0, 255, 0);
    controls.Specular = qRgb(51, 51, 51);
    const QImage picture = RenderMaterialPreview(controls);
    renderer = kept;
    EXPECT_EQ(picture.size(), QSize(128, 128));

    ASSERT_EQ(seen.Objects.size(), 8u);
    EXPECT_EQ(PreviewObjectNames(seen, seen.LinkOrder),
              QStringList({"board z 32", "board x 35", "board x -35", "board y 20", "board y -30", "floor", "light", "preview sphere"}));
    const TPreviewObject *sphere = seen.Find("preview sphere");
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->Kind, TPreviewObject::Sphere);
    EXPECT_FLOAT_EQ(sphere->Sweep, 2 * float(M_PI));
    EXPECT_FLOAT_EQ(sphere->StartAngle, -float(M_PI) / 2);
    EXPECT_FLOAT_EQ(sphere->Scale, 2);
    EXPECT_EQ(sphere->Move, (TVec3{0, 0, -1.6f}));
    EXPECT_EQ(sphere->TexCoords, (std::vector<std::array<float, 2>>{{0, 0}, {0, 4}, {2, 0}, {2, 4}}));
    EXPECT_EQ(std::make_tuple(sphere->Flag1, sphere->Flag2, sphere->Flag3, sphere->Light), std::make_tuple(1, uint8_t(1), uint8_t(0), false));
    const TPreviewObject *light = seen.Find("light");
    ASSERT_TRUE(light);
    EXPECT_EQ(std::make_tuple(light->Flag1, light->Sweep, light->Move, light->Light), std::make_tuple(0, 0.0f, TVec3{3, 6, 2}, true));
    const TPreviewObject *floor = seen.Find("floor");
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->Vertices[3], (TVec3{20, 20, -3.65f}));
    EXPECT_EQ(floor->Triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(std::make_tuple(floor->Flag1, floor->Flag2, floor->Flag3), std::make_tuple(1, uint8_t(0), uint8_t(1)));
    const TPreviewObject *right = seen.Find("board x 35");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Triangles, (std::vector<std::array<int, 3>>{{2, 1, 0}, {2, 3, 1}}));
    EXPECT_EQ(right->TextureTriangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(seen.Find("board y -30")->Flag3, 0);
    EXPECT_EQ(seen.Find("board z 32")->Vertices[0], (TVec3{-60, -60, 32}));

    const TPreviewMaterial &m = seen.MaterialOf(TPreviewMaterialSlot::Preview);
    EXPECT_FLOAT_EQ(m.Transparency, 0.25f);
    EXPECT_FLOAT_EQ(m.Mirror, 0.5f);
    EXPECT_FLOAT_EQ(m.Ior, 1.5f);
    EXPECT_FLOAT_EQ(m.Glossiness, 40);
    EXPECT_FLOAT_EQ(m.SpecLevel, 2);
    EXPECT_EQ(m.Diffuse, (TVec3{1, 0, 0.2f}));
    EXPECT_EQ(m.Absorption, (TVec3{0, 1, 1 - 0.2f}));
    EXPECT_EQ(m.Emission, (TVec3{0, 1, 0}));
    EXPECT_EQ(m.Transmission, (std::array<float, 2>{-1, -1}));
    EXPECT_TRUE(m.Texture.isNull());
    EXPECT_EQ(m.Name, "<default>");
    const TPreviewMaterial &lamp = seen.MaterialOf(TPreviewMaterialSlot::Light);
    EXPECT_EQ(std::make_tuple(lamp.Emission, lamp.Diffuse, lamp.Mirror, lamp.Transparency),
              std::make_tuple(TVec3{1, 0, 0}, TVec3{1, -1, 0.1f}, 0.2f, 1.0f));
    EXPECT_EQ(seen.MaterialOf(TPreviewMaterialSlot::Floor).Absorption, (TVec3{1, 1, 1}));
    EXPECT_EQ(seen.MaterialOf(TPreviewMaterialSlot::Backdrop).Absorption, (TVec3{0, 0, 0}));
    EXPECT_EQ(seen.MaterialOf(TPreviewMaterialSlot::Floor).Texture.size(), QSize(128, 128));
    EXPECT_FLOAT_EQ(seen.MaterialOf(TPreviewMaterialSlot::Floor).Glossiness, 0);
    EXPECT_EQ(seen.Eye, (TVec3{0, 3.5f, -1.7f}));
    EXPECT_EQ(seen.Up, (TVec3{0, 0, 1}));
    EXPECT_DOUBLE_EQ(seen.ViewFactor, 2 * std::tan(double(0.785f)));
    EXPECT_EQ(std::make_pair(seen.Width, seen.Height), std::make_pair(128, 128));
}

// The stand-in shades the sphere in the material's colour and stops when asked.
TEST(MaterialPreviewScene, TheStandInShadesTheSphereAndHonoursTheStopRequest)
{
    TPreviewControls red;
    red.Diffuse = qRgb(255, 0, 0);
    red.Specular = qRgb(0, 0, 0);
    const QImage redPicture = RenderPreviewStandIn(BuildMaterialPreviewScene(red), {});
    const QColor centre = redPicture.pixelColor(64, 64);
    EXPECT_GT(centre.red(), 60);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_EQ(centre.blue(), 0);

    TPreviewControls see = red;
    see.TransparencePercent = 100; // the floor and backdrop show through
    const QColor through = RenderPreviewStandIn(BuildMaterialPreviewScene(see), {}).pixelColor(64, 64);
    EXPECT_GT(through.green(), 0);

    int rows = 0;
    const QImage stopped = RenderPreviewStandIn(BuildMaterialPreviewScene(red), [&rows] { return ++rows > 3; });
    EXPECT_EQ(stopped.pixelColor(64, 64), QColor(Qt::white)); // the middle rows were never traced
    EXPECT_NE(stopped.pixelColor(64, 127), QColor(Qt::white));
}
