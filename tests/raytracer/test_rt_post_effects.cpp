// After the passes: edge pixels, the raster filter (grey, edges, blended edges), the finished
// picture's sizes, and the statistics window's times.
#include "raytracer/RenderStatistics.h"
#include "raytracer/RtPicture.h"
#include "raytracer/RtPostEffects.h"

#include <gtest/gtest.h>

namespace rt_post_effects_test {

struct HitField {
    int w, h;
    std::vector<Vector3> vectors;
    std::vector<uint64_t> ids;
    HitField(int width, int height) : w(width), h(height), vectors(size_t(w * h), Vector3{0, 0, 1}), ids(size_t(w * h), 3) {}
    size_t At(int x, int y) const { return size_t(y * w + x); }
};

TEST(PostEffects, EdgesWhereTheNeighbourMetAnotherSurfaceOrTurnedByMoreThanSixtyDegrees)
{
    // A flat wall: no edges.
    HitField flat(10, 8);
    EXPECT_EQ(CountEdgePixels(FindEdgePixels(flat.vectors, flat.ids, 10, 8)), 0);

    struct Case {
        const char *what;
        Vector3 v;
        uint64_t id;
        bool edge;
    } cases[] = {
        {"another surface", {0, 0, 1}, 5, true},
        {"a halved id (a lamp not seen)", {0, 0, 1}, 1, true},
        {"turned by 70 degrees", {std::sin(1.2217f), 0, std::cos(1.2217f)}, 3, true},
        {"turned by 50 degrees", {std::sin(0.8727f), 0, std::cos(0.8727f)}, 3, false},
        {"a longer vector", {0, 0, 1.01f}, 3, true},
    };
    for (const Case &c : cases) {
        HitField f(10, 8);
        // Buffer pixel (4, 3) differs: its neighbours in buffer columns 3..5 and rows 2..4 see it.
        f.vectors[f.At(4, 3)] = c.v;
        f.ids[f.At(4, 3)] = c.id;
        const auto edges = FindEdgePixels(f.vectors, f.ids, 10, 8);
        EXPECT_EQ(CountEdgePixels(edges), c.edge ? 9 : 0) << c.what;
        // Picture coordinates: buffer (x, y) is picture (w - 1 - x, h - 1 - y).
        if (c.edge) {
            EXPECT_EQ(edges[size_t((8 - 1 - 3) * 10 + (10 - 1 - 4))], 1) << c.what;
            EXPECT_EQ(edges[size_t((8 - 1 - 5) * 10 + (10 - 1 - 6))], 0) << c.what;
        }
    }
}

TEST(PostEffects, WeightsGreyAndLikeSamples)
{
    const std::vector<uint16_t> w = BuildWeightMatrix(5);
    const std::vector<uint16_t> expected = {1, 2, 4, 2, 1, 2, 4, 8, 4, 2, 4, 8, 16, 8, 4, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1};
    EXPECT_EQ(w, expected);
    // Red in the lowest byte: (100, 200, 50) gives 30 + 118 + 5.5 -> 153; white stays 255.
    EXPECT_EQ(ToGrey({0x0032C864u, 0x00FFFFFFu}), (std::vector<uint8_t>{153, 255}));
    const ColorRGB a[3] = {{0.1f, 0.2f, 0.3f}, {0, 0, 0}, {1, 1, 1}};
    ColorRGB b[3] = {{0.1f, 0.2f, 0.309f}, {0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(SamplesAlike(a, b));
    b[2].g = 1.011f;
    EXPECT_FALSE(SamplesAlike(a, b));
}

TEST(PostEffects, TheRasterFilterReadsOnlyTheColoursBefore)
{
    // A black picture with one white column; edges marked on the column's neighbours.
    QImage picture(9, 7, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 7; ++y)
        picture.setPixel(4, y, qRgb(255, 255, 255));
    std::vector<uint16_t> edges(9 * 7, 0);
    for (int y = 0; y < 7; ++y)
        edges[size_t(y * 9 + 3)] = edges[size_t(y * 9 + 4)] = 1;

    QImage blended = picture;
    FilterPicture(blended, edges, false, false);
    // Column 3: weights of column offset +1 are 2 4 8 4 2 (sum 20) of 100 -> 255 x 20 / 100 = 51.
    EXPECT_EQ(qRed(blended.pixel(3, 3)), 51);
    // Column 4 is the centre column: 4 8 16 8 4 = 40 of 100 -> 102, from the white it had before.
    EXPECT_EQ(qRed(blended.pixel(4, 3)), 102);
    EXPECT_EQ(qRed(blended.pixel(5, 3)), 0);     // not an edge
    EXPECT_EQ(qRed(blended.pixel(4, 1)), 255);   // the rim keeps its colour
    EXPECT_EQ(qRed(blended.pixel(3, 0)), 0);

    QImage border = picture;
    FilterPicture(border, edges, false, true);
    EXPECT_EQ(border.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(border.pixel(4, 2), qRgb(255, 255, 255));
    EXPECT_EQ(border.pixel(5, 3), qRgb(0, 0, 0));
    EXPECT_EQ(border.pixel(4, 0), qRgb(255, 255, 255));  // rim

    QImage colour(9, 7, QImage::Format_RGB32);
    colour.fill(qRgb(100, 200, 50));
    FilterPicture(colour, edges, true, true);  // grey wins over the edge map
    EXPECT_EQ(colour.pixel(6, 3), qRgb(153, 153, 153));
    EXPECT_EQ(colour.pixel(1, 3), qRgb(100, 200, 50));

    QImage tiny(4, 9, QImage::Format_RGB32);
    tiny.fill(qRgb(100, 200, 50));
    FilterPicture(tiny, std::vector<uint16_t>(36, 1), true, false);
    EXPECT_EQ(tiny.pixel(2, 4), qRgb(100, 200, 50));
}

TEST(PostEffects, TheFinishedPictureIsTracedSmallAndStretched)
{
    TColourBuffers b;
    b.Allocate(202, 152);  // quality 2 of 800 x 600 with bilinear smoothing
    for (auto &c : b.channel)
        std::fill(c.begin(), c.end(), ColorRGB{0.1f, 0.1f, 0.1f});
    const std::vector<Vector3> vectors(size_t(202 * 152));
    const std::vector<uint64_t> ids(size_t(202 * 152));
    const QImage picture = FinishedPicture(b, vectors, ids, 2, 2, false, false, QSize(800, 600));
    EXPECT_EQ(picture.size(), QSize(800, 600));
    EXPECT_EQ(picture.pixel(400, 300), PictureColour({0.3f, 0.3f, 0.3f}));
    TColourBuffers none;
    EXPECT_TRUE(FinishedPicture(none, {}, {}, 0, 0, false, false, QSize(8, 8)).isNull());
}

TEST(RenderStatistics, TimesAndShare)
{
    const TProgressTexts t = ProgressTexts(5, 100, 10);
    EXPECT_EQ(t.Elapsed, QStringLiteral("00:00:05"));
    EXPECT_EQ(t.Total, QStringLiteral("00:00:50"));
    EXPECT_EQ(t.Remaining, QStringLiteral("00:00:45"));
    EXPECT_EQ(t.Percent, 10);
    EXPECT_EQ(ClockText(185), QStringLiteral("00:03:05"));
    EXPECT_EQ(ClockText(3785), QStringLiteral("01:03:05"));
    EXPECT_EQ(ClockText(123 * 3600 + 185), QStringLiteral("123:03:05"));
    EXPECT_EQ(ProgressTexts(5, 100, 0).Percent, 0);  // nothing done: nothing estimated
}

}
