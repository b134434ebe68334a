/*
 * Checks the geometry beneath a wall: a wall's axis, thickness and side become a four-cornered
 * outline, whose edges carry hidden stretches that cut them into numbered parts. Tests set the
 * fields of an SWall, call UpdateRect and then read the rect, or build a lone CHatchLine and work
 * on its unvisLines. Later cases cover picking an edge or part near a point, the order of hole
 * outlines, and writing walls and materials to bytes and reading them back.
 */
#include "WallFixture.h"

#include <gtest/gtest.h>

namespace {
CHatchLine Edge(float x1, float y1, float x2, float y2)
{
    CHatchLine e;
    e.SetLine({x1, y1}, {x2, y2});
    return e;
}

void ExpectPoint(FPOINT p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}
}

// Corners run start left, start right, end right, end left, seen along the wall. That makes edge 0
// the start cap, edge 1 the right face, edge 2 the end cap and edge 3 the left face, numbering the
// later tests rely on. Side 0 centres the 0.24 band on the axis, side 1 puts it all on the left (y
// 0 to 0.24) and side 2 on the right.
TEST(WallQuadrilateral, CornersBySide)
{
    struct Case {
        int side;
        FPOINT c[4];
    };
    const Case cases[] = {
        {0, {{0, 0.12f}, {0, -0.12f}, {1, -0.12f}, {1, 0.12f}}},
        {1, {{0, 0.24f}, {0, 0}, {1, 0}, {1, 0.24f}}},
        {2, {{0, 0}, {0, -0.24f}, {1, -0.24f}, {1, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.side);
        SWall w;
        w.start = {0, 0}, w.end = {1, 0}, w.halfThickness = 0.12f, w.side = k.side;
        w.UpdateRect();
        FPOINT c[4];
        w.rect.GetCorners(c);
        for (int i = 0; i < 4; ++i) ExpectPoint(c[i], k.c[i].x, k.c[i].y);
    }
}

TEST(WallQuadrilateral, VerticalAxisAngle)
{
    struct Case {
        FPOINT s, e;
        float angle;
    };
    // An axis only 0.0005 off vertical snaps to a quarter turn, a downward one gets the negative
    // angle, and a zero-length wall still gets a defined angle, the upward one.
    const Case cases[] = {{{0, 0}, {0.0005f, 2}, 1.5707964f}, {{0, 2}, {0, 0}, -1.5707964f}, {{1, 1}, {1, 1}, 1.5707964f}};
    for (const Case &k : cases) {
        SWall w;
        w.start = k.s, w.end = k.e, w.halfThickness = 0.1f;
        w.UpdateRect();
        EXPECT_FLOAT_EQ(w.angle, k.angle);
        FPOINT c[4];
        w.rect.GetCorners(c);
        EXPECT_EQ(c[0].y, c[1].y);  // exactly axis-parallel
    }
}

TEST(WallQuadrilateral, StretchesMergeSortAndSwap)
{
    CHatchLine e = Edge(0, 0, 1, 0);
    e.AddUnvisLine({0.5f, 0}, {0.2f, 0}, 7);  // far end first: stored swapped
    ASSERT_EQ(e.unvisLines.size(), 1u);
    EXPECT_FLOAT_EQ(e.unvisLines[0].line.x1, 0.2f);
    // Overlaps 0.2..0.5, so the two become one stretch 0.2..0.8 that keeps the earlier id 7 and
    // drops 9.
    e.AddUnvisLine({0.4f, 0}, {0.8f, 0}, 9);
    ASSERT_EQ(e.unvisLines.size(), 1u);
    EXPECT_FLOAT_EQ(e.unvisLines[0].line.x1, 0.2f);
    EXPECT_FLOAT_EQ(e.unvisLines[0].line.x2, 0.8f);
    EXPECT_EQ(e.unvisLines[0].id, 7);
    e.AddUnvisLine({0.9f, 0.1f}, {0.95f, 0}, 3);  // an end off the edge: nothing
    EXPECT_EQ(e.unvisLines.size(), 1u);
    e.AddUnvisLine({0.9f, 0}, {0.95f, 0}, 3);
    e.AddUnvisLine({0.0f, 0}, {0.1f, 0}, 4);
    ASSERT_EQ(e.unvisLines.size(), 3u);
    EXPECT_FLOAT_EQ(e.unvisLines[0].line.x1, 0.0f);  // sorted by distance from the start
    std::vector<SLine> visible;
    e.GetVisibleSegments(visible);
    // No first piece (the stretch starts at the edge start), two middle pieces, a last one.
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_FLOAT_EQ(visible[0].x1, 0.1f);
    EXPECT_FLOAT_EQ(visible[2].x2, 1.0f);
    // Three stretches give part numbers 0 to 3. Part 0 has no length here, which is why there are
    // four numbers but three visible pieces; number 4 is out of range and yields 0.
    EXPECT_EQ(e.GetLength(""), e.GetPartLength(0) + e.GetPartLength(1) + e.GetPartLength(2) + e.GetPartLength(3));
    EXPECT_EQ(e.GetLength("x"), 0.0f);
    EXPECT_EQ(e.GetPartLength(4), 0.0f);
}

TEST(WallQuadrilateral, HiddenEdge)
{
    CHatchLine e = Edge(0, 0, 1, 0);
    e.AddUnvisLine({0.2f, 0}, {0.3f, 0}, 1);
    e.SetHidden(true);
    std::vector<SLine> visible;
    e.GetVisibleSegments(visible);
    EXPECT_TRUE(visible.empty());
    // Showing the edge again also discards the stretch added before it was hidden, so the edge
    // comes back whole.
    e.SetHidden(false);
    EXPECT_TRUE(e.unvisLines.empty());
}

TEST(WallQuadrilateral, FixedPartsNoticeChanges)
{
    struct Case {
        float shift;
        bool changed;
    };
    for (const Case &k : {Case{0.0002f, true}, Case{0.00005f, false}}) {
        CHatchLine e = Edge(0, 0, 10, 0);
        e.AddUnvisLine({2, 0}, {3, 0}, 1);
        e.AddUnvisLine({6, 0}, {7, 0}, 1);
        e.SetPartFixed(1, true);
        EXPECT_TRUE(e.IsPartFixed(1));
        // Part 1 lies between the two stretches, from 3 to 6, so moving the second stretch's start
        // moves the part's end. A shift of 0.0002 counts as a change and loses the fixed mark,
        // while 0.00005 is tolerated.
        e.unvisLines[1].line.x1 += k.shift;
        EXPECT_EQ(e.FixedPartsChanged(), k.changed) << k.shift;
        e.DropChangedFixedParts();
        EXPECT_EQ(e.IsPartFixed(1), !k.changed);
    }
}

// A segment running at 45 degrees must be hit beside it as well as along any other slope.
TEST(WallQuadrilateral, PartHitsByPerpendicularDistance)
{
    struct Case {
        float angleDeg;
    };
    // At 45 degrees a point 0.8 away along the normal is about 1.13 away measured vertically, so a
    // reach taken along an axis would differ with the slope.
    for (float deg : {0.0f, 45.0f, 135.0f}) {
        SCOPED_TRACE(deg);
        const float a = deg * float(M_PI) / 180;
        CHatchLine e = Edge(0, 0, 10 * std::cos(a), 10 * std::sin(a));
        const FPOINT mid{5 * std::cos(a), 5 * std::sin(a)};
        const FPOINT normal{-std::sin(a), std::cos(a)};
        EXPECT_EQ(e.FindPartAt({mid.x + 0.8f * normal.x, mid.y + 0.8f * normal.y}), 0);
        EXPECT_EQ(e.FindPartAt({mid.x - 0.8f * normal.x, mid.y - 0.8f * normal.y}), 0);
        EXPECT_EQ(e.FindPartAt({mid.x + 1.5f * normal.x, mid.y + 1.5f * normal.y}), -1);
    }
}

TEST(WallQuadrilateral, HitTestStopsAtFirstEdgeAndClearsPoint)
{
    SWall w;
    w.start = {0, 0}, w.end = {4, 0}, w.halfThickness = 0.12f;
    w.UpdateRect();
    FPOINT p{2, 0.12f};
    EXPECT_TRUE(w.rect.HitTest(p));
    // HitTest takes the point by reference and unsets it on a hit, so a caller needing the
    // position afterwards must keep a copy.
    EXPECT_EQ(p.x, WallUnset);
    int edge, seg;
    w.rect.GetSelectedPart(edge, seg);
    EXPECT_EQ(edge, 1);  // edges 0.. in order: edge 1 (y -0.12) is within reach first
    FPOINT far{WallUnset, WallUnset};
    EXPECT_FALSE(w.rect.lines[1].HitTest(far));
    EXPECT_EQ(w.rect.lines[1].selectedPart, -1);
}

// Unlike HitTest, the distances are compared: (2, 0.11) is 0.01 from edge 3 and 0.23 from edge 1,
// so edge 3 wins although edge 1 comes first in order.
TEST(WallQuadrilateral, FindEdgeAtPrefersNearest)
{
    SWall w;
    w.start = {0, 0}, w.end = {4, 0}, w.halfThickness = 0.12f;
    w.UpdateRect();
    int edge = -1, part = -1;
    ASSERT_TRUE(w.rect.FindEdgeAt({2, 0.11f}, edge, part));
    EXPECT_EQ(edge, 3);
    ASSERT_TRUE(w.rect.FindEdgeAt({2, -0.11f}, edge, part));
    EXPECT_EQ(edge, 1);
}

// Outlines come in the direction the edge runs, whatever order they were added in. Edge 1 goes
// from wall start to end, giving x 0.5, 2, 3; edge 3 runs back, so 3 comes first. An edge without
// holes empties the output left by the previous call.
TEST(WallQuadrilateral, HoleOutlinesOrderByEdge)
{
    CPolyRect r;
    for (float x : {2.0f, 0.5f, 3.0f}) r.AddHoleBlock(1, 0, {{x, 0}, {x + 0.1f, 0}});
    for (float x : {2.0f, 0.5f, 3.0f}) r.AddHoleBlock(3, 0, {{x, 0}, {x + 0.1f, 0}});
    std::vector<std::vector<FPOINT>> out;
    r.GetHoleOutlines(1, 0, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0][0].x, 0.5f);
    r.GetHoleOutlines(3, 0, out);
    EXPECT_EQ(out[0][0].x, 3.0f);
    r.GetHoleOutlines(7, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(WallQuadrilateral, ImageRoundTripAndSizes)
{
    SWall w;
    w.start = {0, 0}, w.end = {1, 0}, w.halfThickness = 0.12f;
    w.UpdateRect();
    EXPECT_EQ(w.rect.lines[0].GetStreamSize(), 48);
    // Four bare edges of 48 bytes make 192, which leaves 16 for the rest of the rect; the wall
    // adds 54 more.
    EXPECT_EQ(w.rect.GetStreamSize(), 208);
    EXPECT_EQ(w.GetStreamSize(), 262);
    w.rect.lines[1].AddUnvisLine({0.2f, -0.12f}, {0.4f, -0.12f}, 3);
    w.rect.lines[1].SetPartFixed(1, true);
    WallMaterial m;
    m.Name = QStringLiteral("Кирпич");
    m.SizeU = 0.5L;
    w.rect.lines[1].SetPartMaterial(1, m);
    w.rect.lines[1].SetPartOutline(1, {{0, 0}, {1, 2}});
    w.rect.AddHoleBlock(3, 0, {{0.1f, 0}, {0.2f, 1}});
    // The size is asked for again after the additions, since the buffer must fit exactly: AtEnd
    // fails if Write and GetStreamSize disagree.
    QByteArray bytes(w.GetStreamSize(), '\0');
    auto c = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    w.Write(c);
    EXPECT_TRUE(c.AtEnd());
    SWall back;
    auto r = InfoFurniture::TMemoryCursor::ForRead(bytes);
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    QByteArray again(back.GetStreamSize(), '\0');
    auto c2 = InfoFurniture::TMemoryCursor::ForWrite(again);
    back.Write(c2);
    // Comparing bytes is stricter than comparing materials, whose equality allows small
    // differences in sizes.
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back.rect.lines[1].GetPartMaterial(1), m);
}

TEST(WallMaterialImage, EqualityTolerance)
{
    WallMaterial a, b;
    b.SizeU = 0.000005L;
    EXPECT_EQ(a, b);
    b.SizeU = 0.00002L;
    EXPECT_NE(a, b);
}

TEST(WallMaterialImage, VersionDecidesStretchByte)
{
    for (int version : {112, 113}) {
        WallMaterial m;
        m.Name = "ab";
        m.IsStretch = true;
        QByteArray bytes(m.GetStreamSize(), '\0');
        auto c = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        m.Write(c);
        // The version is the first four bytes, so overwriting it makes the reader treat the same
        // image as another version. At 112 it stops at offset 86 and leaves IsStretch false; at
        // 113 it reads one byte more, to 87, and gets the flag back.
        std::memcpy(bytes.data(), &version, 4);
        WallMaterial back;
        auto r = InfoFurniture::TMemoryCursor::ForRead(bytes);
        back.Read(r);
        // 4 version + 5 texts (one of 2 bytes) = 26 bytes of texts; then 60 (+1).
        EXPECT_EQ(int(r.Offset()), 4 + 5 * 4 + 2 + (version > 112 ? 61 : 60));
        EXPECT_EQ(back.IsStretch, version > 112);
    }
}
