#include "modelling/FaceSplit.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_face_split {

// One face over three corners, its working record ready for splitting; u, v = x / 4, y / 4.
struct OneFace {
    Obj mesh;
    BoolMeshWork work;

    OneFace(BoolPoint3 p0, BoolPoint3 p1, BoolPoint3 p2)
    {
        std::vector<ObjVertex> vertices;
        for (const BoolPoint3 &p : {p0, p1, p2}) {
            ObjVertex v;
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            v.u = p.x / 4;
            v.v = p.y / 4;
            vertices.push_back(v);
        }
        mesh.vertices = vertices;
        ObjFace face;
        face.a = 0;
        face.b = 1;
        face.c = 2;
        face.visibleCA = 0;
        face.last = 7;
        mesh.faces = std::vector<ObjFace>{face};
        work.faceCount = 1;
        work.removed = {1};
        work.segments.resize(1);
        work.materialSlot = {3};
        work.plane = {FacePlane(mesh, mesh.faces[0])};
    }

    void Add(BoolSegmentEnd first, BoolSegmentEnd second, uint8_t side, uint8_t texture = 0)
    {
        work.segments[0].push_back({first, second, side, texture});
    }

    // Area of the faces splitting appended, each checked to face the way the split face does.
    float NewArea() const
    {
        const BoolPoint3 n = FaceNormal(mesh, mesh.faces[0]);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        float area = 0;
        for (int32_t f = 1; f < mesh.FaceCount(); ++f) {
            const BoolPoint3 m = FaceNormal(mesh, mesh.faces[f]);
            EXPECT_GT(m.x * n.x + m.y * n.y + m.z * n.z, 0) << "face " << f;
            area += (m.x * n.x + m.y * n.y + m.z * n.z) / length / 2;
        }
        return area;
    }
};

BoolSegmentEnd OnEdge(BoolPoint3 p, uint8_t edge, uint8_t direction, float parameter)
{
    return {p, 1, edge, direction, parameter, -1};
}

BoolSegmentEnd Inside(BoolPoint3 p) { return {p, 0, 0, 0, 0, -1}; }

}  // namespace test_face_split

using namespace test_face_split;

TEST(FaceSplit, OneSegmentFromEdgeZeroToEdgeOneKeepsTheSideOfItsFlag)
{
    // Corners (0,0), (0,2), (2,0): clockwise seen from +z, so its normal is +z. The segment cuts
    // the corner (0,2) off as a triangle; the rest is a quadrilateral.
    struct Case { BoolOpKind mode; uint8_t mesh, side; int faces; float area; };
    const Case cases[] = {
        {BoolOpKind::BO_AND, 0, 1, 2, 1.5f}, {BoolOpKind::BO_AND, 0, 0, 1, 0.5f},
        {BoolOpKind::BO_OR, 0, 1, 1, 0.5f},        {BoolOpKind::BO_OR, 1, 0, 2, 1.5f},
        {BoolOpKind::BO_DIFF, 0, 1, 1, 0.5f},   {BoolOpKind::BO_DIFF, 1, 1, 2, 1.5f},
    };
    for (const Case &c : cases) {
        OneFace f({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
        f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), OnEdge({1, 1, 0}, 1, 1, 0.5f), c.side, 1);
        ASSERT_TRUE(SplitMeshFaces(f.mesh, f.work, c.mode, c.mesh)) << int(c.mode) << " " << int(c.side);
        EXPECT_EQ(f.mesh.FaceCount(), 1 + c.faces);
        EXPECT_FLOAT_EQ(f.NewArea(), c.area);
        ASSERT_EQ(f.mesh.VertexCount(), 5);  // both segment ends, whichever side is kept
        for (int32_t v = 3; v < 5; ++v) {
            const ObjVertex vertex = f.mesh.vertices[v];
            EXPECT_FLOAT_EQ(vertex.u, vertex.x / 4);
            EXPECT_FLOAT_EQ(vertex.v, vertex.y / 4);
        }
        EXPECT_EQ(f.work.materialSlot.size(), size_t(1 + c.faces));
        EXPECT_EQ(f.work.materialSlot.back(), 3);
        EXPECT_EQ(f.work.textureOk, 1);
        for (int32_t i = 1; i < f.mesh.FaceCount(); ++i) EXPECT_EQ(f.mesh.faces[i].last, 7);
    }
}

TEST(FaceSplit, EdgeFlagsComeFromTheFaceEdgeTheSegmentOrTheDiagonal)
{
    OneFace f({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
    f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), OnEdge({1, 1, 0}, 1, 1, 0.5f), 1);
    ASSERT_TRUE(SplitMeshFaces(f.mesh, f.work, BoolOpKind::BO_AND, 0));
    // Quad 3, 4, 2, 0: the piece 2-0 of the hidden edge stays hidden, the segment 3-4 shows,
    // the diagonal does not.
    int hidden = 0, shown = 0;
    for (int32_t i = 1; i < f.mesh.FaceCount(); ++i) {
        const ObjFace face = f.mesh.faces[i];
        const int32_t ends[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
        const uint8_t flags[3] = {face.visibleAB, face.visibleBC, face.visibleCA};
        for (int e = 0; e < 3; ++e) {
            const bool seam = (ends[e][0] == 2 && ends[e][1] == 0) || (ends[e][0] == 0 && ends[e][1] == 2);
            const bool segment = (ends[e][0] == 3 && ends[e][1] == 4) || (ends[e][0] == 4 && ends[e][1] == 3);
            if (seam) {
                EXPECT_EQ(flags[e], 0);
            }
            if (segment) {
                EXPECT_EQ(flags[e], 1);
            }
            (flags[e] ? shown : hidden)++;
        }
    }
    EXPECT_EQ(hidden, 3);  // the old hidden edge and the diagonal, on both its faces
    EXPECT_EQ(shown, 3);
    // Untextured segments leave their vertices at 0, 0.
    EXPECT_EQ(f.mesh.vertices[3].u, 0.0f);
    EXPECT_EQ(f.mesh.vertices[4].v, 0.0f);
}

TEST(FaceSplit, ClosedInteriorChainIsBridgedForUnionAndKeptAloneForIntersection)
{
    struct Case { BoolOpKind mode; int faces; float area; };
    for (const Case &c : {Case{BoolOpKind::BO_OR, 6, 7.5f}, Case{BoolOpKind::BO_AND, 1, 0.5f}}) {
        OneFace f({0, 0, 0}, {0, 4, 0}, {4, 0, 0});
        const BoolPoint3 q0{1, 1, 0}, q1{1, 2, 0}, q2{2, 1, 0};
        f.Add(Inside(q0), Inside(q1), 1);
        f.Add(Inside(q1), Inside(q2), 1);
        f.Add(Inside(q2), Inside(q0), 1);
        ASSERT_TRUE(SplitMeshFaces(f.mesh, f.work, c.mode, 0)) << int(c.mode);
        EXPECT_EQ(f.mesh.FaceCount(), 1 + c.faces);
        EXPECT_FLOAT_EQ(f.NewArea(), c.area);
        EXPECT_EQ(f.mesh.VertexCount(), 6);  // the chain's ends met in three points
    }
}

TEST(FaceSplit, BoundaryPointsChainInParameterOrderEitherWay)
{
    // Corners (0,4), (0,0), (4,0): edge 0 runs down to its smaller corner, so its parameter
    // shrinks along the edge; edge 1 grows. Two parallel cuts leave a band between them.
    struct Case { BoolOpKind mode; int faces; };
    for (const Case &c : {Case{BoolOpKind::BO_AND, 2}, Case{BoolOpKind::BO_OR, 3}}) {
        for (bool upperFirst : {true, false}) {
            OneFace f({0, 4, 0}, {0, 0, 0}, {4, 0, 0});
            const auto upper = [&f] { f.Add(OnEdge({0, 3, 0}, 0, 0, 0.75f), OnEdge({3, 0, 0}, 1, 1, 0.75f), 0); };
            const auto lower = [&f] { f.Add(OnEdge({0, 1, 0}, 0, 0, 0.25f), OnEdge({1, 0, 0}, 1, 1, 0.25f), 1); };
            if (upperFirst) {
                upper();
                lower();
            } else {
                lower();
                upper();
            }
            ASSERT_TRUE(SplitMeshFaces(f.mesh, f.work, c.mode, 0)) << upperFirst;
            EXPECT_EQ(f.mesh.FaceCount(), 1 + c.faces) << upperFirst;
            EXPECT_FLOAT_EQ(f.NewArea(), 4.0f) << upperFirst;
        }
    }
}

TEST(FaceSplit, DegenerateGraphsFail)
{
    {
        // A boundary end at the same place as an earlier point.
        OneFace f({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
        f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), OnEdge({1, 1, 0}, 1, 1, 0.5f), 1);
        f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), Inside({0.5f, 0.5f, 0}), 1);
        EXPECT_FALSE(SplitMeshFaces(f.mesh, f.work, BoolOpKind::BO_AND, 0));
    }
    {
        // A dangling segment: its inner end has one edge.
        OneFace f({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
        f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), Inside({0.5f, 0.5f, 0}), 1);
        EXPECT_FALSE(SplitMeshFaces(f.mesh, f.work, BoolOpKind::BO_AND, 0));
    }
    {
        // A face not flagged is left alone.
        OneFace f({0, 0, 0}, {0, 2, 0}, {2, 0, 0});
        f.work.removed = {0};
        f.Add(OnEdge({0, 1, 0}, 0, 1, 0.5f), Inside({0.5f, 0.5f, 0}), 1);
        EXPECT_TRUE(SplitMeshFaces(f.mesh, f.work, BoolOpKind::BO_AND, 0));
        EXPECT_EQ(f.mesh.FaceCount(), 1);
    }
}
