// The walls' 3D meshes: side parts cut around openings, caps, records, storeys and texture
// coordinates.
#include "WallFixture.h"
#include "walls/RoomBuild.h"

#include <gtest/gtest.h>
#include <cmath>

namespace test_build3d {
// Builds small wall plans in memory and checks the mesh that comes out of them. Most tests add
// walls, let UpdateWallJoinsAll settle the corners, then call BuildWallsObject for the whole plan
// or BuildPartFace for a single side part. BuildWallsObject also fills list.wallMaterials, whose
// records run parallel to the object's parts, so tests use a part's index to learn which wall and
// edge it came from. Walls are drawn in plan x and y, while in the mesh plan y becomes z and y is
// the height. The last test builds a whole rectangular room on a list of its own.
struct Build3D : ::testing::Test {
    // Must stay above list, which is constructed with a pointer to view.services: members are
    // built in this order and destroyed in reverse.
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, true, 0};

    void SetUp() override
    {
        // Centred walls put the long faces at half the thickness, 0.12 m, on either side of the
        // drawn line, and each wall stays on one storey.
        list.newWallSide = 0;
        list.newWallsOnAllLevels = false;
    }
    // Two joined walls: 3.0 m along x, then 2.0 m up.
    void TwoWalls()
    {
        list.AddWallSegment({0, 0}, {3, 0});
        list.AddWallSegment({3, 0}, {3, 2});
        list.UpdateWallJoinsAll();
    }
    // Puts an opening straight into the list, without any mouse placing. The outline is relative
    // to the opening's own lower left corner; offset and sill place it on the wall.
    // RefreshOpenings comes after the push so that it covers the new opening. The list owns the
    // opening, so the returned pointer is only borrowed.
    CHole2D *Door(int wall, float offset, float width = 0.9f, float height = 2.1f, float sill = 0)
    {
        auto o = std::make_unique<CHole2D>();
        o->Owner = &list;
        o->WallIndex = wall;
        o->Offset = offset;
        o->Width = width;
        o->FloorHeight = sill;
        o->Outline = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        o->Pending = false;
        list.openings.push_back(std::move(o));
        list.RefreshOpenings();
        return list.openings.back().get();
    }
    // Counts the stretches GetEdgeSegments reports over the four edges of every wall. Each stretch
    // should become one side part of the mesh, which gives the expected part count without looking
    // at the mesh.
    int VisibleParts() const
    {
        int n = 0;
        for (int w = 0; w < list.GetWallCount(); ++w)
            for (int e = 0; e < 4; ++e) {
                std::vector<SLine> s;
                list.GetEdgeSegments(w, e, s);
                n += int(s.size());
            }
        return n;
    }
};

// Plan position along the wall part and height of a vertex.
float Along(const SLine &s, const ObjVertex &v) { return std::hypot(v.x - s.x1, v.z - s.y1); }

TEST_F(Build3D, PartsAndRecordsFollowTheWalls)
{
    TwoWalls();
    Door(0, 1.0f);
    auto object = list.BuildWallsObject();
    ASSERT_TRUE(object);
    // The 2 stands for the caps, one part for each of the two walls.
    ASSERT_EQ(int(object->parts.size()), VisibleParts() + 2);
    ASSERT_EQ(list.wallMaterials.size(), object->parts.size());
    // One index walks parts and records together, so the loops also fix the order: a wall's side
    // parts by edge and stretch, then its cap, then the next wall. The cap's record holds -1
    // throughout, and the last field of a face tells cap (1) from side (0).
    std::size_t i = 0;
    for (int w = 0; w < list.GetWallCount(); ++w) {
        for (int e = 0; e < 4; ++e) {
            std::vector<SLine> s;
            list.GetEdgeSegments(w, e, s);
            for (int p = 0; p < int(s.size()); ++p, ++i) {
                const WallsWithMaterialsStr &r = list.wallMaterials[i];
                EXPECT_EQ(std::tuple(r.wall, r.edge, r.part), std::tuple(w, e, p)) << i;
                EXPECT_EQ(object->parts[i].name, QStringLiteral("\rWall"));
                EXPECT_EQ(object->parts[i].materials[0].name, QStringLiteral("matWall"));
                for (const ObjFace &f : object->parts[i].faces) EXPECT_EQ(f.last, 0);
            }
        }
        const WallsWithMaterialsStr &cap = list.wallMaterials[i];
        EXPECT_EQ(std::tuple(cap.wall, cap.edge, cap.part), std::tuple(-1, -1, -1));
        ASSERT_EQ(object->parts[i].faces.size(), 4u);
        for (const ObjFace &f : object->parts[i].faces) EXPECT_EQ(f.last, 1);
        ++i;
    }
    EXPECT_EQ(object->materials.size(), 1u);
}

TEST_F(Build3D, NoFaceUnderTheDoor)
{
    TwoWalls();
    Door(0, 1.0f);
    auto object = list.BuildWallsObject();
    ASSERT_TRUE(object);
    int sides = 0;
    for (std::size_t i = 0; i < object->parts.size(); ++i) {
        const WallsWithMaterialsStr &r = list.wallMaterials[i];
        // Edges 1 and 3 are the long sides, the ones a door cuts through; 0 and 2 are the ends.
        if (r.wall != 0 || (r.edge != 1 && r.edge != 3)) continue;
        ++sides;
        const SLine s = list.GetEdgeSegment(0, r.edge, r.part);
        const Obj &part = object->parts[i];
        // The door spans x 1.0 .. 1.9 of the wall's axis: on either side the same plan x.
        double area = 0;
        for (const ObjFace &f : part.faces) {
            const ObjVertex &a = part.vertices[std::size_t(f.a)], &b = part.vertices[std::size_t(f.b)],
                            &c = part.vertices[std::size_t(f.c)];
            const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
            const bool inDoor = cx > 1.0f + 1e-3f && cx < 1.9f - 1e-3f && cy < 2.1f - 1e-3f;
            // Only triangles of constant z lie in the wall's face. The reveals cross the wall and
            // may rightly stand at the door, so they are left out here.
            if (std::fabs(a.z - b.z) < 1e-4f && std::fabs(a.z - c.z) < 1e-4f) { EXPECT_FALSE(inDoor) << cx << " " << cy; }
            const float ua = Along(s, a), ub = Along(s, b), uc = Along(s, c);
            area += std::fabs((ub - ua) * (c.y - a.y) - (uc - ua) * (b.y - a.y)) / 2;
        }
        // The side minus the door, reveals aside (they stand across the wall).
        const float len = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        // Guards against cutting away too much: a side 3 m long must keep more than about 3 * 2.8
        // - 0.9 * 2.1 = 6.51 square metres. It is a lower bound because reveal triangles can add a
        // little to the sum.
        EXPECT_GT(area, len * 2.8 - 0.9 * 2.1 - 1e-3) << r.edge;
    }
    EXPECT_EQ(sides, 2);
}

TEST_F(Build3D, PlainPartIsOneStrip)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.UpdateWallJoinsAll();
    Obj part;
    const SLine s = list.GetEdgeSegment(0, 1, 0);
    list.BuildPartFace(s, 0, 1, 0, part);
    ASSERT_EQ(part.vertices.size(), 5u);  // four corners and the closing repeat
    ASSERT_EQ(part.faces.size(), 2u);
    EXPECT_EQ(std::tuple(int(part.faces[0].a), int(part.faces[0].b), int(part.faces[0].c)), std::tuple(0, 1, 2));
    EXPECT_EQ(std::tuple(int(part.faces[1].a), int(part.faces[1].b), int(part.faces[1].c)), std::tuple(0, 2, 3));
    // Texture u runs 0..1 along the wall part, v 0 at the floor to -1 at the top.
    for (const ObjVertex &v : part.vertices) {
        // The upper corner 3 m along the part, at height 2.8, therefore gets u 1 and v -1.
        EXPECT_NEAR(v.u, Along(s, v) / 3, 1e-5);
        EXPECT_NEAR(v.v, -v.y / 2.8f, 1e-5);
    }
    // BuildPartFace also leaves the texture coordinates on the wall's own edge, one per vertex
    // including the closing repeat.
    const auto &stored = list.GetWall(0)->rect.GetEdge(1).GetPartTexCoords(0);
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_FLOAT_EQ(stored[2].x, part.vertices[2].u);
}

// A part of no length gets texture u 0 rather than a division by zero.
TEST_F(Build3D, ZeroLengthPartHasFiniteTexture)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.UpdateWallJoinsAll();
    Obj part;
    list.BuildPartFace({1, 1, 1, 1}, 0, 1, 0, part);
    // Without this an empty part would pass the loop below unchecked. A NaN would fail there too,
    // as it never equals 0.
    ASSERT_FALSE(part.vertices.empty());
    for (const ObjVertex &v : part.vertices) EXPECT_EQ(v.u, 0.0f);
}

TEST_F(Build3D, SideLinesFollowTheFreeEnds)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.UpdateWallJoinsAll();
    // Vertical visible edges of a part: (left shown, right shown).
    auto verticals = [&](int edge) {
        Obj part;
        const SLine s = list.GetEdgeSegment(0, edge, 0);
        list.BuildPartFace(s, 0, edge, 0, part);
        bool left = false, right = false;
        const float len = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        for (const ObjFace &f : part.faces) {
            const int idx[3] = {f.a, f.b, f.c};
            const uint8_t vis[3] = {f.visibleAB, f.visibleBC, f.visibleCA};
            for (int k = 0; k < 3; ++k) {
                const ObjVertex &a = part.vertices[std::size_t(idx[k])], &b = part.vertices[std::size_t(idx[(k + 1) % 3])];
                // Skips hidden edges and the level ones along floor and top, leaving the uprights.
                if (!vis[k] || std::fabs(a.y - b.y) < 1e-3f) continue;
                (Along(s, a) < len / 2 ? left : right) = true;
            }
        }
        return std::pair(left, right);
    };
    struct Case {
        int marker, edge;
        bool left, right;
    };
    // Marker 2 shows both ends, -1 only the wall's start, 1 only its end and 0 neither. Edge 3
    // runs against the wall, so its left and right are swapped: for -1 the line is left on edge 1
    // but right on edge 3. The end faces 0 and 2 show both lines even at marker 0.
    const Case cases[] = {{2, 1, true, true},   {2, 3, true, true},  {-1, 1, true, false}, {-1, 3, false, true},
                          {1, 1, false, true},  {1, 3, true, false}, {0, 1, false, false}, {0, 3, false, false},
                          {0, 0, true, true},   {0, 2, true, true}};
    for (const Case &k : cases) {
        list.GetWall(0)->openEnds = k.marker;
        EXPECT_EQ(verticals(k.edge), std::pair(k.left, k.right)) << k.marker << " edge " << k.edge;
    }
}

TEST_F(Build3D, StoreysAndBeams)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.currentLevel = 2;
    list.AddWallSegment({0, 5}, {3, 5});
    list.currentLevel = 1;
    list.GetWall(1)->height = 2.8f;
    list.UpdateWallJoinsAll();
    auto object = list.BuildWallsObject();
    ASSERT_TRUE(object);
    float lo[2] = {1e9f, 1e9f};
    for (std::size_t i = 0; i < object->parts.size(); ++i) {
        // A cap's record names no wall, so its position decides: both walls build alike, and the
        // first half of the parts belongs to wall 0.
        const int w = list.wallMaterials[i].wall >= 0 ? list.wallMaterials[i].wall : (i < object->parts.size() / 2 ? 0 : 1);
        for (const ObjVertex &v : object->parts[i].vertices) lo[w] = std::min(lo[w], v.y);
    }
    EXPECT_FLOAT_EQ(lo[0], 0);
    // The second storey starts at the first one's height plus the storey gap, 3.05 m.
    EXPECT_FLOAT_EQ(lo[1], 2.8f + 0.25f);

    // The last ordinary wall sets the list height; a beam hangs from it.
    list.RemoveAllWalls();
    list.AddWallSegment({0, 0}, {3, 0});
    list.GetWall(0)->height = 2.5f;
    // Mode 30 makes the next wall a beam. It is set back to 0 once the beam is added.
    list.createMode = 30;
    list.beamHeight = 0.3f;
    list.AddWallSegment({0, 5}, {3, 5});
    list.createMode = 0;
    list.UpdateWallJoinsAll();
    object = list.BuildWallsObject();
    ASSERT_TRUE(object);
    EXPECT_FLOAT_EQ(list.height, 2.5f);
    float beamLo = 1e9f, beamHi = -1e9f;
    for (std::size_t i = 0; i < object->parts.size(); ++i)
        if (list.wallMaterials[i].wall == 1)
            for (const ObjVertex &v : object->parts[i].vertices) beamLo = std::min(beamLo, v.y), beamHi = std::max(beamHi, v.y);
    // The beam's top is at the list height 2.5 and its bottom 0.3 lower, at 2.2.
    EXPECT_NEAR(beamLo, 2.2f, 1e-5);
    EXPECT_NEAR(beamHi, 2.5f, 1e-5);
}

TEST_F(Build3D, EmptyListGivesNoObject)
{
    EXPECT_FALSE(list.BuildWallsObject());
    EXPECT_TRUE(list.wallMaterials.empty());
}

TEST_F(Build3D, ChainOffsets)
{
    list.autoJoin = false;
    list.AddWallSegment({0, 0}, {2, 0});
    list.AddWallSegment({0, 5}, {3, 5});
    list.AddWallSegment({0, 10}, {4, 10});
    list.UpdateWallJoinsAll();
    // A common chainHead makes the three walls one chain, although they lie 5 m apart and are not
    // joined.
    for (int w = 0; w < 3; ++w) list.GetWall(w)->chainHead = 0;
    // Edge 3 adds up the lengths before a wall and edge 1 those after it. With lengths 2, 3 and 4,
    // the middle wall gets 2 on edge 3 and 4 on edge 1, and the first gets 3 + 4 = 7 on edge 1.
    const float edge3[] = {0, 2, 5}, edge1[] = {7, 4, 0};
    for (int w = 0; w < 3; ++w) {
        EXPECT_NEAR(list.ChainOffset(w, 3, 0), edge3[w], 1e-5) << w;
        EXPECT_NEAR(list.ChainOffset(w, 1, 0), edge1[w], 1e-5) << w;
        EXPECT_EQ(list.ChainOffset(w, 0, 0), 0);
    }
    // A wall with no chain head starts at 0, whatever its neighbours in the list.
    list.GetWall(1)->chainHead = -1;
    EXPECT_EQ(list.ChainOffset(1, 3, 0), 0);
}

TEST(RoomBuild, RectangleGivesOneRoomOfTheInnerSize)
{
    TFakeTopView view;
    CWallList list{&view.services, 0.1f, 2.5f, false, 0};
    ASSERT_EQ(BuildRectRoom(list, 4, 3, 2.7f, 0.24f), 0);
    ASSERT_EQ(list.GetWallCount(), 4);
    ASSERT_EQ(list.rooms.size(), 1u);
    // The 4 x 3 m are measured between the inner faces, so the 0.24 m walls stand outside them and
    // the inner corner is at the origin.
    EXPECT_NEAR(list.rooms[0]->GetArea(), 12.0f, 1e-3);
    FPOINT lo, hi;
    list.rooms[0]->GetBounds(lo, hi);
    EXPECT_NEAR(lo.x, 0, 1e-4);
    EXPECT_NEAR(lo.y, 0, 1e-4);
    EXPECT_NEAR(hi.x, 4, 1e-4);
    EXPECT_NEAR(hi.y, 3, 1e-4);
    EXPECT_FLOAT_EQ(list.GetWall(0)->height, 2.7f);
    // The list's own settings for new walls stay.
    EXPECT_FLOAT_EQ(list.GetThickness(), 0.1f);
    EXPECT_FALSE(list.autoJoin);
    // A zero side is refused with -1 before any wall is added, so the earlier four remain.
    EXPECT_EQ(BuildRectRoom(list, 0, 3, 2.7f, 0.24f), -1);
    EXPECT_EQ(list.GetWallCount(), 4);
}

} // namespace test_build3d
