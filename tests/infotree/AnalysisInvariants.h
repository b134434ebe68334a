/*
 * Walks the results of a finished analysis and asserts rules that tie them to the mesh they came
 * from. CheckNode goes through the records of a node and hands each one that has a mesh to
 * CheckRecord, which descends from planes to figures to outlines and their curves. The small
 * geometric helpers work on the mesh itself, so the checks do not lean on the adjacency the
 * analysis found. CheckJoints works on the tree's joints and runs the joint analysis again, so the
 * joints must have been analysed before it is called.
 */
#pragma once
// What every analysis must satisfy, checked on generated boards and on 3DS models alike.
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "geometry/Geometry3D.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

namespace AnalysisInvariants {
using namespace InfoAnalysis;

// Two corners are the same if their indices match or their positions lie closer than the
// tolerance. Comparing indices alone would fail on meshes where each face has vertices of its own,
// as Extrude makes with split set.
inline bool Near(const Obj &mesh, int32_t i, int32_t j)
{
    return i == j || DistanceBetweenPoints3(Position(mesh, i), Position(mesh, j)) < VertexTolerance;
}

// Both ends of an edge must match, in either direction, because neighbouring faces may run along
// it in opposite ways. Faces that touch in a single corner do not count as neighbours.
inline bool SharesEdge(const Obj &mesh, int32_t f, int32_t g)
{
    const ObjFace &a = mesh.faces[static_cast<std::size_t>(f)], &b = mesh.faces[static_cast<std::size_t>(g)];
    const int32_t ea[3][2] = {{a.a, a.b}, {a.b, a.c}, {a.c, a.a}}, eb[3][2] = {{b.a, b.b}, {b.b, b.c}, {b.c, b.a}};
    for (const auto &x : ea)
        for (const auto &y : eb)
            if ((Near(mesh, x[0], y[0]) && Near(mesh, x[1], y[1])) || (Near(mesh, x[0], y[1]) && Near(mesh, x[1], y[0])))
                return true;
    return false;
}

// One face that shows the edge is enough, even if its neighbour hides it. The flags in vis have to
// stay in the same order as the edges in e, as both are read with the same k.
inline bool IsVisibleEdge(const Obj &mesh, const InfoAnalysis::TIndexList &faces, int32_t u, int32_t w)
{
    for (int32_t f : faces) {
        const ObjFace &a = mesh.faces[static_cast<std::size_t>(f)];
        const int32_t e[3][2] = {{a.a, a.b}, {a.b, a.c}, {a.c, a.a}};
        const uint8_t vis[3] = {a.visibleAB, a.visibleBC, a.visibleCA};
        for (int k = 0; k < 3; ++k)
            if (vis[k] && ((Near(mesh, e[k][0], u) && Near(mesh, e[k][1], w)) || (Near(mesh, e[k][0], w) && Near(mesh, e[k][1], u))))
                return true;
    }
    return false;
}

// Signed area of a loop in the plane's axes.
inline double LoopArea(TInfoPlane &plane, const InfoAnalysis::TIndexList &loop)
{
    const Obj &mesh = *plane.GetObj();
    double area = 0;
    // The loop repeats its first vertex at the end, so consecutive pairs already include the
    // closing edge. A unit square gives the terms 0, 1, 1, 0, which halve to an area of 1. The
    // sign depends on the direction of the loop.
    for (std::size_t i = 1; i < loop.size(); ++i) {
        const auto p = plane.PointTo2D(Position(mesh, loop[i - 1])), q = plane.PointTo2D(Position(mesh, loop[i]));
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return area / 2;
}

// True only for a proper crossing, where each segment has its ends strictly on both sides of the
// other. Touching ends and collinear overlaps make one of the orientations 0 and so do not count;
// the 1e-12 band keeps rounding from turning them into crossings.
inline bool SegmentsCross(Geometry2D::TPoint2D a, Geometry2D::TPoint2D b, Geometry2D::TPoint2D c, Geometry2D::TPoint2D d)
{
    const auto orient = [](auto p, auto q, auto r) {
        const double v = (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - p.y) -
                         (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x);
        return v > 1e-12 ? 1 : (v < -1e-12 ? -1 : 0);
    };
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

// generated: the stricter checks that hold for clean boards only.
inline void CheckRecord(TInfoObj &record, bool generated)
{
    // The record must have a mesh; CheckNode skips those without one.
    const Obj &mesh = *record.GetObj();
    // Each non-degenerate face in exactly one plane.
    std::vector<int> uses(mesh.faces.size(), 0);
    for (const auto &plane : record.Planes)
        for (int32_t f : plane->FNumFaces) ++uses[static_cast<std::size_t>(f)];
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        // A face with a zero normal defines no plane, so it must not turn up in any.
        const bool degenerate = VectorLength3(WindingNormal(mesh, mesh.faces[f])) == 0;
        ASSERT_EQ(uses[f], degenerate ? 0 : 1) << "face " << f;
    }
    const D3DMATRIX world = record.WorldMatrix();
    for (const auto &plane : record.Planes) {
        // Figures partition the plane, each connected, no two sharing an edge.
        std::vector<int32_t> all;
        for (const auto &figure : plane->FFigures) all.insert(all.end(), figure->FNumFaces.begin(), figure->FNumFaces.end());
        // Sorted lists, not sets, are compared, so a face listed twice is caught as well as a
        // missing or foreign one.
        std::vector<int32_t> sortedAll = all, planeFaces(plane->FNumFaces.begin(), plane->FNumFaces.end());
        std::sort(sortedAll.begin(), sortedAll.end());
        std::sort(planeFaces.begin(), planeFaces.end());
        ASSERT_EQ(sortedAll, planeFaces);
        for (std::size_t i = 0; i < plane->FFigures.size(); ++i) {
            TInfoFigure &figure = *plane->FFigures[i];
            std::set<int32_t> reached{figure.FNumFaces.front()};
            // Passes repeat until one adds nothing, because a face may be listed before the
            // neighbour that links it. With faces 0, 1, 2 joined as 0-2-1, the first pass reaches
            // 2 and only the second reaches 1.
            for (bool grew = true; grew;) {
                grew = false;
                for (int32_t f : figure.FNumFaces)
                    if (!reached.count(f))
                        for (int32_t g : reached)
                            if (SharesEdge(mesh, f, g)) {
                                reached.insert(f);
                                grew = true;
                                break;
                            }
            }
            ASSERT_EQ(reached.size(), figure.FNumFaces.size()) << "figure not connected";
            for (std::size_t j = i + 1; j < plane->FFigures.size(); ++j)
                for (int32_t f : figure.FNumFaces)
                    for (int32_t g : plane->FFigures[j]->FNumFaces) ASSERT_FALSE(SharesEdge(mesh, f, g));
            double outlines = 0, largest = 0;
            for (const auto &polygon : figure.FPolygons) {
                const auto &loop = polygon->FNumVerts;
                // The first vertex is stored again at the end, so a triangle, the smallest
                // outline, has 4 entries.
                ASSERT_GE(loop.size(), 4u);
                ASSERT_EQ(loop.front(), loop.back()) << "outline not closed";
                for (std::size_t k = 1; k < loop.size(); ++k) ASSERT_TRUE(IsVisibleEdge(mesh, figure.FNumFaces, loop[k - 1], loop[k]));
                // Arcs and segments cover each chord once.
                std::map<std::pair<int32_t, int32_t>, int> chords;
                // minmax orders the two indices, so a chord counts the same whichever way it is
                // walked.
                for (std::size_t k = 1; k < loop.size(); ++k) chords[std::minmax(loop[k - 1], loop[k])] += 1;
                std::map<std::pair<int32_t, int32_t>, int> covered;
                for (const TInfoACurve *curve : polygon->FACurves)
                    for (std::size_t k = 1; k < curve->FNumVerts.size(); ++k)
                        covered[std::minmax(curve->FNumVerts[k - 1], curve->FNumVerts[k])] += 1;
                // Equal maps mean equal counts: a chord left out, covered by two curves or not
                // part of the outline fails.
                ASSERT_EQ(covered, chords);
                if (generated) {
                    for (std::size_t k = 1; k < polygon->FACurves.size(); ++k)
                        ASSERT_EQ(polygon->FACurves[k - 1]->FNumVerts.back(), polygon->FACurves[k]->FNumVerts.front())
                            << "edges not chained";
                    // The axes have to be set before PointTo2D is used, here and in LoopArea
                    // below, so that both measure in the same frame.
                    plane->SetAxes(plane->DefaultAxisDirection());
                    std::vector<Geometry2D::TPoint2D> p2;
                    for (int32_t v : loop) p2.push_back(plane->PointTo2D(Position(mesh, v)));
                    // Neighbouring segments share a point, so b starts two further on; the first
                    // and last segments meet at the closing point and are left out too. For a
                    // square, with segments 1 to 4, that leaves the pairs 1-3 and 2-4.
                    for (std::size_t a = 1; a < p2.size(); ++a)
                        for (std::size_t b = a + 2; b < p2.size(); ++b)
                            if (!(a == 1 && b == p2.size() - 1)) { ASSERT_FALSE(SegmentsCross(p2[a - 1], p2[a], p2[b - 1], p2[b])); }
                    const double area = std::fabs(LoopArea(*plane, loop));
                    outlines += area;
                    largest = std::max(largest, area);
                }
            }
            if (generated) {
                ASSERT_FALSE(figure.FPolygons.empty());
                // The largest outline is taken as the outer one and the others as holes in it.
                // Outlines of 16 and 4 sum to 20, which gives 16 - (20 - 16) = 12.
                EXPECT_NEAR(largest - (outlines - largest), figure.GetArea(false), 1e-6);
                const D3DVECTOR winding =
                    WorldDirection(WindingNormal(mesh, mesh.faces[static_cast<std::size_t>(figure.FNumFaces.front())]), world);
                // The winding normal points into the board and the figure's normal must point out
                // of it, hence -1. Both go through the same world matrix before they are compared.
                EXPECT_EQ(ParallelSense3(WorldDirection(figure.FNormal, world), winding), -1);
            }
        }
    }
}

inline void CheckNode(TInfoFurnitureNode *node, bool generated)
{
    for (const auto &record : node->InfoObjs) {
        if (!record->GetObj()) continue;
        CheckRecord(*record, generated);
        // A failed ASSERT leaves only the function it stands in, so the caller has to ask for it
        // and stop here itself.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A joint's overlap is the same measured from either figure; both lie under one object; a
// second analysis changes nothing.
inline void CheckJoints(TInfoFurnitureTree *tree, const std::vector<TInfoFurnitureNode *> &roots)
{
    for (TInfoJoint *joint : tree->Joints) {
        TInfoFigure *face = joint->GetFace(), *edge = joint->GetEdge();
        ASSERT_TRUE(face && edge);
        double a1 = 0, d1 = 0, a2 = 0, d2 = 0;
        bool c1 = false, c2 = false;
        // Contact must be found from both sides, but only the first measured value is compared
        // between them.
        ASSERT_TRUE(face->TestContact(*edge, a1, d1, c1, 0.02));
        ASSERT_TRUE(edge->TestContact(*face, a2, d2, c2, 0.02));
        EXPECT_NEAR(a1, a2, 1e-6);
        EXPECT_EQ(face->Node()->GetRoot(), edge->Node()->GetRoot());
    }
    // A copy, as the second run works on the tree's own list. Pointers are compared, so the same
    // joint objects must remain in the same order.
    const std::vector<TInfoJoint *> before = tree->Joints;
    InfoJoints::AnalyseJoints(roots);
    EXPECT_EQ(tree->Joints, before);
}
}
