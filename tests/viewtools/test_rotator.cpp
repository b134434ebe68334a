// Bodies of revolution without a scene: the mesh counts and their limits, the ring positions and
// start angle, the list's records (a guide sketched anew is kept), the frame it fills, and the
// bodies image with damaged copies refused whole, and hand-built images of one body, each with
// one of its cap, flip and two-sided flags set.
#include "viewtools/Rotator.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using namespace ViewTools;

std::vector<TGuidePoint> OpenGuide(int n)
{
    std::vector<TGuidePoint> g;
    for (int i = 0; i < n; ++i) g.push_back({0.5f + 0.01f * float(i % 7), 0, 0.02f * float(i)});
    return g;
}

TEST(Rotator, MeshCountsAndTheFaceLimit)
{
    struct Case {
        int points, segments;
        bool closed, top, bottom, twoSided;
        size_t vertices, faces; // 0 faces: refused
    } cases[] = {
        {2, 8, false, false, false, false, 16, 16},
        {2, 8, false, true, true, false, 18, 32},
        {4, 10, true, false, false, false, 40, 80},
        {3, 8, false, true, false, true, 50, 80},
        // 19,600 faces fit; doubled they pass 21,845.
        {50, 200, false, false, false, false, 10000, 19600},
        {50, 200, false, false, false, true, 0, 0},
    };
    for (const Case &c : cases) {
        TRotatorParams p;
        p.Segments = c.segments;
        p.Top = c.top, p.Bottom = c.bottom, p.TwoSided = c.twoSided;
        const TRotorMesh m = BuildRotorMesh(OpenGuide(c.points), c.closed, TGuidePoint{}, p);
        EXPECT_EQ(m.Vertices.size(), c.vertices) << c.points << "x" << c.segments;
        EXPECT_EQ(m.Faces.size(), c.faces) << c.points << "x" << c.segments;
        for (const auto &f : m.Faces)
            for (int32_t i : f) ASSERT_LT(size_t(i), m.Vertices.size());
    }
    // One point builds nothing.
    EXPECT_TRUE(BuildRotorMesh(OpenGuide(1), false, TGuidePoint{}, TRotatorParams{}).Faces.empty());
}

TEST(Rotator, RingsLieAroundTheAxisAndAPartialTurnStopsAtItsAngle)
{
    const std::vector<TGuidePoint> guide{{1.5f, 0, 0.2f}, {1.0f, 0, 0.8f}};
    TGuidePoint origin;
    origin.x = 0.5f;
    TRotatorParams p;
    p.Segments = 12;
    const TRotorMesh full = BuildRotorMesh(guide, false, origin, p);
    ASSERT_EQ(full.Vertices.size(), 24u);
    for (int k = 0; k < 12; ++k) {
        const D3DVECTOR v = full.Vertices[size_t(k)];
        EXPECT_NEAR(std::hypot(v.x - 0.5, v.y), 1.0, 1e-5); // radius of the first point
        EXPECT_FLOAT_EQ(v.z, 0.2f);                          // its height along Z
    }
    p.Degrees = 90;
    const TRotorMesh quarter = BuildRotorMesh(guide, false, origin, p);
    ASSERT_EQ(quarter.Vertices.size(), 26u); // 13 per ring
    const D3DVECTOR last = quarter.Vertices[12];
    EXPECT_NEAR(std::atan2(last.y, last.x - 0.5), M_PI / 2, 1e-5);
    // Start angles: a sketch guide turned about X starts half a turn round.
    EXPECT_NEAR(RotorStartAngle(1), M_PI, 1e-12);
    EXPECT_NEAR(RotorStartAngle(-1), -M_PI, 1e-12);
    EXPECT_NEAR(RotorStartAngle(0.5), std::acos(0.5), 1e-12);
}

TEST(Rotator, FlippingTheNormalsReversesEveryFace)
{
    TRotatorParams p;
    const auto guide = OpenGuide(3);
    const TRotorMesh a = BuildRotorMesh(guide, false, TGuidePoint{}, p);
    p.Flip = true;
    const TRotorMesh b = BuildRotorMesh(guide, false, TGuidePoint{}, p);
    ASSERT_EQ(a.Faces.size(), b.Faces.size());
    for (size_t i = 0; i < a.Faces.size(); ++i) {
        EXPECT_EQ(a.Faces[i][0], b.Faces[i][0]);
        EXPECT_EQ(a.Faces[i][1], b.Faces[i][2]);
    }
}

// A frame that only records.
struct TFrame {
    TRotatorParams shown;
    bool enabled = false;
    int tabs = 0;
    TRotatorFrameLink Link()
    {
        return {[this] { return shown; }, [this](const TRotatorParams &p) { shown = p; }, [this](bool on) { enabled = on; },
                [this] { ++tabs; }};
    }
};

TEST(Rotator, StoreKeepsOneRecordWithTheCurrentGuide)
{
    TFrame frame;
    TRotatorList list(frame.Link());
    list.MouseModeParam = [] { return 6; };
    list.NewBody(OpenGuide(3), false, TGuidePoint{}); // no camera, no scene: only the state
    EXPECT_EQ(list.State(), TRotatorList::StateEditing);
    EXPECT_TRUE(frame.enabled);
    EXPECT_TRUE(frame.shown.Top && frame.shown.Bottom); // an open guide gets both caps
    list.Store();
    list.NewBody(OpenGuide(5), false, TGuidePoint{}); // the guide sketched anew
    list.Store();
    ASSERT_EQ(list.Bodies().size(), 1u);
    EXPECT_EQ(list.Bodies()[0].Guide.size(), 5u);

    // Loading shows the record; an unknown key leaves the frame and stays idle.
    frame.shown = TRotatorParams{};
    frame.shown.Segments = 20;
    list.Load(list.Bodies()[0].Key);
    EXPECT_EQ(list.State(), TRotatorList::StateEditing);
    EXPECT_EQ(frame.shown.Segments, 8);
    EXPECT_EQ(frame.tabs, 1);
    frame.shown.Segments = 30;
    list.Load(12345);
    EXPECT_EQ(list.State(), TRotatorList::StateIdle);
    EXPECT_EQ(frame.shown.Segments, 30);

    // A single point is refused; Reset shows the defaults.
    list.NewBody(OpenGuide(1), false, TGuidePoint{});
    EXPECT_EQ(list.State(), TRotatorList::StateIdle);
    list.Reset();
    EXPECT_EQ(frame.shown.Segments, 8);
    EXPECT_EQ(frame.shown.Degrees, 360);
    EXPECT_EQ(frame.shown.Axis, RotateAboutZ);
    EXPECT_EQ(list.State(), TRotatorList::StateNew);
}

TEST(Rotator, BodiesImageBothWaysAndDamagedImagesRefusedWhole)
{
    TFrame frame;
    TRotatorList list(frame.Link());
    list.MouseModeParam = [] { return 6; };
    TGuidePoint origin;
    origin.x = 0.25f;
    list.NewBody(OpenGuide(2), true, origin);
    list.Store();
    const QByteArray image = list.WriteImage();
    ASSERT_EQ(image.size(), 8 + 64 + 2 * 32);
    EXPECT_EQ(uint32_t(image.size()), list.ImageSize());
    EXPECT_EQ(qFromLittleEndian<int32_t>(image.constData()), image.size());
    EXPECT_EQ(qFromLittleEndian<int32_t>(image.constData() + 4), 1);
    const char *record = image.constData() + 8;
    EXPECT_EQ(qFromLittleEndian<int32_t>(record + 12), 2); // n
    EXPECT_EQ(record[20], 1);                              // closed
    for (int i = 25; i < 32; ++i) EXPECT_EQ(record[i], 0) << i; // reserved bytes and pointer slot
    EXPECT_FLOAT_EQ(qFromLittleEndian<float>(record + 32), 0.25f);

    // Reading appends, also over equal keys; the older record is found first.
    size_t used = 0;
    ASSERT_TRUE(list.ReadImage(image.constData(), size_t(image.size()), used));
    EXPECT_EQ(used, size_t(image.size()));
    ASSERT_EQ(list.Bodies().size(), 2u);
    EXPECT_EQ(list.IndexOf(list.Bodies()[1].Key), 0);
    EXPECT_EQ(list.Bodies()[1].Guide.size(), 2u);
    EXPECT_FLOAT_EQ(list.Bodies()[1].Origin.x, 0.25f);

    // Every cut and a point count past the image are refused without a change.
    for (int cut = 0; cut < image.size(); ++cut) {
        QByteArray bad = image.left(cut);
        if (cut >= 4) qToLittleEndian<int32_t>(cut, bad.data()); // a size field that fits the cut
        ASSERT_FALSE(list.ReadImage(bad.constData(), size_t(bad.size()), used)) << cut;
    }
    QByteArray bad = image;
    qToLittleEndian<int32_t>(1 << 27, bad.data() + 8 + 12);
    EXPECT_FALSE(list.ReadImage(bad.constData(), size_t(bad.size()), used));
    qToLittleEndian<int32_t>(-1, bad.data() + 8 + 12);
    EXPECT_FALSE(list.ReadImage(bad.constData(), size_t(bad.size()), used));
    EXPECT_EQ(list.Bodies().size(), 2u);

    list.Clear();
    EXPECT_TRUE(list.Bodies().empty());
    EXPECT_EQ(list.WriteImage().size(), 8);
}

// One body laid out by hand: key 7, 12 segments, 270 degrees, one guide point, about Z, the
// flags as given, the origin at (0.5, 0.25, 0.125).
QByteArray HandBuiltBody(const char flags[5])
{
    QByteArray b(8 + 64 + 32, '\0');
    char *r = b.data() + 8;
    qToLittleEndian<int32_t>(b.size(), b.data());
    qToLittleEndian<int32_t>(1, b.data() + 4);
    for (auto [offset, v] : {std::pair{0, 7}, {4, 12}, {8, 270}, {12, 1}, {16, int(RotateAboutZ)}}) qToLittleEndian<int32_t>(v, r + offset);
    for (int i = 0; i < 5; ++i) r[20 + i] = flags[i];
    for (auto [offset, v] : {std::pair{32, 0.5f}, {36, 0.25f}, {40, 0.125f}, {64, 0.75f}, {68, 0.0f}, {72, 1.5f}}) qToLittleEndian<float>(v, r + offset);
    return b;
}

TEST(Rotator, HandBuiltBodiesImageGivesEachFlagItsOwnField)
{
    // Closed, top, bottom, flip, two-sided: one of the four later flags at a time, so a reader
    // or a writer that swaps two of them fails.
    const char cases[][5] = {{1, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
    for (const auto &flags : cases) {
        const QByteArray fixture = HandBuiltBody(flags);
        TFrame frame;
        TRotatorList list(frame.Link());
        size_t used = 0;
        ASSERT_TRUE(list.ReadImage(fixture.constData(), size_t(fixture.size()), used));
        EXPECT_EQ(used, size_t(fixture.size()));
        ASSERT_EQ(list.Bodies().size(), 1u);
        const TRotorBody &b = list.Bodies()[0];
        EXPECT_EQ(b.Key, 7);
        EXPECT_EQ(b.Segments, 12);
        EXPECT_EQ(b.Degrees, 270);
        EXPECT_EQ(b.Axis, RotateAboutZ);
        const bool read[5] = {b.Closed, b.Top, b.Bottom, b.Flip, b.TwoSided};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(read[i], flags[i] != 0) << "flag " << i;
        EXPECT_FLOAT_EQ(b.Origin.y, 0.25f);
        ASSERT_EQ(b.Guide.size(), 1u);
        EXPECT_FLOAT_EQ(b.Guide[0].z, 1.5f);
        EXPECT_EQ(list.WriteImage().toHex().toStdString(), fixture.toHex().toStdString());
    }
}

}
