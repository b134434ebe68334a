/*
 * Draws contours with the mouse tools and checks what the conversion code makes of them.
 * MakeOutline checks the graph and merges its contours into one outline, BuildExtrudedMesh raises
 * that outline into a prism, and MakeExtrudedObject places the prism along a view's axes.
 * FlattenContour and GetFloorContour are checked apart, as they take a single chain straight from
 * the graph. The mesh tests index vertices and faces by position, so they depend on the layout:
 * bottom cap, top cap, then sides.
 */
#include "SketchFixture.h"

#include "sketcher/SketchConversion.h"

#include <set>

class SketchConversion : public SketchFixture {
public:
    // Two clicks on opposite corners make a rectangle. The tool is chosen only if it is not
    // current, so several rectangles in a row are drawn in one run of it.
    void Rect(int x1, int y1, int x2, int y2)
    {
        if (Manager()->FType != TSketchManager::Rectangle)
            Tool(TSketchManager::Rectangle);
        Click(x1, y1);
        Click(x2, y2);
    }
    // The first click sets the centre, the second a point r to its right, and the right click ends
    // the drawing.
    void Circle(int x, int y, int r)
    {
        Tool(TSketchManager::Circle);
        Click(x, y);
        Click(x + r, y);
        Click(0, 0, TSketchButton::Right);
    }
    // An empty sketch with the segment tool started.
    void Restart()
    {
        // Clearing comes first, so the tool starts on an empty graph. A case may have left another
        // tool current, hence the choice between switching to the segment tool and starting it
        // afresh.
        sketch->Clear();
        if (Manager()->FType != TSketchManager::Segment)
            Tool(TSketchManager::Segment);
        else
            Manager()->StartCurrent();
    }
    // Gives back the message of MakeOutline; an empty one means that the checks passed and the
    // outline can be used.
    QString Outline(TSketchOutline &outline)
    {
        QString message;
        MakeOutline(*Graph(), sketch->Options(), outline, message);
        return message;
    }
};

TEST_F(SketchConversion, FailedChecksGiveTheirMessages)
{
    // The lambdas capture nothing and draw through the fixture passed to them. Cases that click
    // without choosing a tool rely on the segment tool started by Restart.
    const struct { const char *name; std::function<void(SketchConversion &)> draw; const char *message; } cases[] = {
        {"open chain", [](SketchConversion &f) { f.Click(0, 0); f.Click(100, 0); f.Click(100, 100); f.Click(0, 0, TSketchButton::Right); },
         "Один из контуров не замкнут"},
        {"lone point", [](SketchConversion &f) { f.Tool(TSketchManager::Point); f.Click(50, 50); }, "Один из контуров не замкнут"},
        {"two segments on two nodes", [](SketchConversion &f) {
             // The third click falls on the first node, and command 14 agrees to join there. The
             // chain is then closed, but its two segments lie on each other.
             f.Click(0, 0); f.Click(100, 0); f.Click(0, 0); f.Manager()->MenuCommand(14); },
         "Контуры должны быть без самопересечений"},
        {"overlapping rectangles", [](SketchConversion &f) { f.Rect(0, 0, 100, 100); f.Rect(50, 50, 150, 150); },
         "Контуры не должны пересекаться друг с другом"},
        {"side by side", [](SketchConversion &f) { f.Rect(0, 0, 100, 100); f.Rect(200, 0, 300, 100); }, "Нет внешнего контура"},
        {"three nested", [](SketchConversion &f) { f.Rect(0, 0, 300, 300); f.Rect(50, 50, 250, 250); f.Rect(100, 100, 200, 200); },
         "Слишком много вложенных контуров"},
        {"square with a hole", [](SketchConversion &f) { f.Rect(0, 0, 300, 300); f.Rect(100, 100, 200, 200); }, ""},
    };
    for (const auto &c : cases) {
        Restart();
        c.draw(*this);
        TSketchOutline outline;
        EXPECT_EQ(Outline(outline), QString::fromUtf8(c.message)) << c.name;
    }
}

// With s = 4 outline points and t = 2 triangles a cap, the mesh has 6s = 24 vertices, 2t + 2s = 12
// faces and a group for each cap and each side, 2 + 4 = 6. Groups 0 and 1 are the caps, so the
// side material is looked for from group 2 on.
TEST_F(SketchConversion, SquareMeshLayout)
{
    Rect(0, 0, 100, 100);
    TSketchOutline outline;
    ASSERT_EQ(Outline(outline), "");
    ASSERT_EQ(outline.merged.size(), 4u);
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, 16, "Бук", "Дуб");
    EXPECT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(mesh.faces.size(), 12u);
    EXPECT_EQ(mesh.groups.size(), 6u);
    EXPECT_EQ(mesh.groups[0].material, "Бук");
    EXPECT_EQ(mesh.groups[2].material, "Дуб");
    // Rows 2s and 4s, here 8 and 16, hold the normals of the two sides that meet at outline point
    // j. The sides of a square meet at right angles, so the dot product is 0. Row s, here 4, is
    // the top cap.
    for (int j = 0; j < 4; ++j) {
        const auto &n = mesh.vertices[size_t(8 + j)], &m = mesh.vertices[size_t(16 + j)];
        EXPECT_NEAR(n.nx * m.nx + n.nz * m.nz, 0.0, 1e-6) << j;  // flat: the two sides' normals stay apart
        EXPECT_EQ(mesh.vertices[size_t(4 + j)].y, 16.0f);
    }
    // Bottom caps turn one way, top caps the other; outline edges show on the caps.
    int shown = 0;
    // The two triangles of a cap have six edges; the shared diagonal is hidden in both, which
    // leaves the four sides of the square.
    for (int k = 0; k < 2; ++k)
        for (uint8_t f : mesh.faces[size_t(k)].visible)
            shown += f;
    EXPECT_EQ(shown, 4);
    for (int k = 0; k < 2; ++k) {
        auto corner = [&](int face, int i) { return mesh.vertices[size_t(mesh.faces[size_t(face)].v[size_t(i)])]; };
        auto cross = [&](int face) {
            const auto a = corner(face, 0), b = corner(face, 1), c = corner(face, 2);
            return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
        };
        // A negative product means opposite signs, so the check holds whichever way the bottom cap
        // turns.
        EXPECT_LT(cross(k) * cross(2 + k), 0.0f);
    }
}

// Each cap of an extruded decor, a rectangle with a hole, faces out as the engine draws it:
// its triangles wound clockwise seen from outside (the plain cross product of their edges
// points away from the prism), the bottom one down and the top one up, as their normals say.
TEST_F(SketchConversion, CapsFaceOutwardsAsTheEngineDrawsThem)
{
    Rect(0, 0, 100, 60);
    Rect(30, 20, 60, 40);
    TSketchOutline outline;
    ASSERT_EQ(Outline(outline), "");
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, 16, "Бук", "Дуб");
    int bottom = 0, top = 0;
    for (const TExtrudedMesh::Face &f : mesh.faces) {
        const auto &a = mesh.vertices[size_t(f.v[0])], &b = mesh.vertices[size_t(f.v[1])], &c = mesh.vertices[size_t(f.v[2])];
        // A side triangle has corners at both heights, so three equal heights are found on the
        // caps alone.
        if (a.y != b.y || a.y != c.y) continue;  // a side
        // The upward part of (b - a) x (c - a).
        const float cy = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        // A triangle without area would have no direction to check.
        ASSERT_NE(cy, 0.0f);
        if (a.y == 0) {
            ++bottom;
            EXPECT_LT(cy, 0.0f);
            EXPECT_LT(a.ny, 0.0f);
        } else {
            ++top;
            EXPECT_EQ(a.y, 16.0f);
            EXPECT_GT(cy, 0.0f);
            EXPECT_GT(a.ny, 0.0f);
        }
    }
    // Bridging the hole makes an outline of 10 points, and a polygon of 10 points splits into 10 -
    // 2 = 8 triangles.
    EXPECT_EQ(bottom, top);
    EXPECT_GE(bottom, 8);  // the rectangle and its hole: at least eight triangles a cap
}

// Looks at the same two rows of side normals as the square's test, but here they must be equal:
// neighbouring sides share one normal at each point, which makes the wall look round.
TEST_F(SketchConversion, CircleHasSmoothSideNormals)
{
    Circle(200, 200, 100);
    TSketchOutline outline;
    ASSERT_EQ(Outline(outline), "");
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, 10, "", "");
    const size_t s = outline.merged.size();
    ASSERT_GE(s, 8u);
    for (size_t j = 0; j < s; ++j) {
        const auto &n = mesh.vertices[2 * s + j], &m = mesh.vertices[4 * s + j];
        EXPECT_FLOAT_EQ(n.nx, m.nx);
        EXPECT_FLOAT_EQ(n.nz, m.nz);
    }
}

TEST_F(SketchConversion, HoleJoiningEdgesAreHidden)
{
    Rect(0, 0, 300, 300);
    Rect(100, 100, 200, 200);
    TSketchOutline outline;
    ASSERT_EQ(Outline(outline), "");
    EXPECT_EQ(outline.merged.size(), 10u);  // 4 + 1 and 4 + 1 through the bridge
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, 10, "", "");
    // The caps take the first 2t faces, so the sides start at 2t; the loop below looks at one
    // triangle for each of the s outline edges.
    const int s = int(outline.merged.size()), t = int(outline.triangles.size() / 3);
    int hiddenSides = 0;
    for (int j = 0; j < s; ++j)
        if (mesh.faces[size_t(2 * t + j)].visible == std::array<uint8_t, 3>{0, 0, 0})
            ++hiddenSides;
    EXPECT_EQ(hiddenSides, 2);  // the bridge there and back
    int capEdges = 0;
    for (int k = 0; k < t; ++k)
        for (uint8_t f : mesh.faces[size_t(k)].visible)
            capEdges += f;
    // The merged outline has 10 edges; without the two of the bridge, the four of the rectangle
    // and the four of the hole remain. Diagonals inside the cap are hidden too.
    EXPECT_EQ(capEdges, 8);

}

TEST_F(SketchConversion, SingleChainFlattening)
{
    Circle(0, 0, 100);
    TSketchChain chain = FlattenContour(*Graph(), sketch->Options());
    // A closed chain does not repeat its first point, so there are as many points as divisions.
    EXPECT_EQ(int(chain.points.size()), sketch->Options().FEllipseMaking3DDivision);
    EXPECT_TRUE(chain.closed);

    sketch->Clear();
    Tool(TSketchManager::Segment);
    Click(0, 0);
    Click(100, 0);
    Click(100, 100);
    // The right click ends the chain without adding a point or closing it, even though it falls on
    // the first node.
    Click(0, 0, TSketchButton::Right);
    chain = FlattenContour(*Graph(), sketch->Options());
    EXPECT_FALSE(chain.closed);
    ASSERT_EQ(chain.points.size(), 3u);
    // The chain may be walked from either end, so both ends are accepted as its first point.
    EXPECT_TRUE(chain.points.front() == TRIANG2::Point2(100, 100) || chain.points.front() == TRIANG2::Point2(0, 0));

    // A separate closed chain is ignored; the open one is taken.
    Rect(500, 500, 600, 600);
    chain = FlattenContour(*Graph(), sketch->Options());
    EXPECT_EQ(chain.points.size(), 3u);

    // Three curves at one node refuse the whole graph.
    Tool(TSketchManager::Segment);
    Click(100, 0);  // the joint takes no third curve: a new node on the same spot
    Click(100, -100);
    Click(0, 0, TSketchButton::Right);
    // The refusal shows as a chain without points.
    EXPECT_EQ(FlattenContour(*Graph(), sketch->Options()).points.size(), 0u);  // a third chain end
}

// The clicks give the start, the end and a point the arc passes through: a half circle of radius
// 100 about (100, 0). Dividing it into n pieces gives n - 1 inner points, and the two end nodes
// make the + 2.
TEST_F(SketchConversion, ArcContributesItsInnerPoints)
{
    Tool(TSketchManager::Arc);
    Click(0, 0);
    Click(200, 0);
    Click(100, -100);
    Click(0, 0, TSketchButton::Right);
    const TSketchChain chain = FlattenContour(*Graph(), sketch->Options());
    EXPECT_EQ(int(chain.points.size()), sketch->Options().FArcMaking3DDivision - 1 + 2);
    for (const auto &p : chain.points)
        EXPECT_NEAR(std::hypot(p.x - 100, p.y), 100, 1e-3);
}

TEST_F(SketchConversion, FloorsTakeOneClosedSimpleChain)
{
    const struct { const char *name; std::function<void(SketchConversion &)> draw; const char *message; size_t points; } cases[] = {
        {"rectangle", [](SketchConversion &f) { f.Rect(0, 0, 4000, 3000); }, "", 4},
        {"open chain", [](SketchConversion &f) { f.Click(0, 0); f.Click(100, 0); f.Click(100, 100); f.Click(0, 0, TSketchButton::Right); },
         "Один из контуров не замкнут", 0},
        {"bow tie", [](SketchConversion &f) {
             // The first and third segments cross at (50, 50); command 14 joins the last click to
             // the first node, so the chain is closed and the crossing is what gets refused.
             f.Click(0, 0); f.Click(100, 100); f.Click(100, 0); f.Click(0, 100); f.Click(0, 0); f.Manager()->MenuCommand(14); },
         "Контуры должны быть без самопересечений", 0},
    };
    for (const auto &c : cases) {
        Restart();
        c.draw(*this);
        QString message;
        const auto points = GetFloorContour(*Graph(), sketch->Options(), message);
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(points.size(), c.points) << c.name;
        // The 4000 mm width must come out as 4 metres. The check reads four points and expects
        // this width, so another accepted case has to fit both or be checked apart.
        if (!points.empty()) {
            EXPECT_FLOAT_EQ(std::max({points[0].x, points[1].x, points[2].x, points[3].x}), 4.0f);  // metres
        }
    }
}

#include "sketcher/SketchObject3D.h"

// The square's mesh placed along the axes of a top and of a front view: millimetres become
// metres along the screen's right, down and toward the viewer; normals stay unit; the mesh
// keeps the groups and the table has one pair a group.
TEST_F(SketchConversion, PlacedObjectFollowsTheViewAxes)
{
    Rect(100, 200, 300, 500);
    TSketchOutline outline;
    ASSERT_EQ(Outline(outline), "");
    const TExtrudedMesh mesh = BuildExtrudedMesh(outline, 16, "Бук", "Дуб");
    struct {
        const char *view;
        // The values are listed as right, toward, down. In the top view toward is (0, 1, 0), so
        // the height of 16 mm becomes y = 0.016, and down is (0, 0, 1), so a sketch y of 500
        // becomes z = 0.5.
        TSketchAxes axes;
        // In the front view down is (0, -1, 0), so the sketch's lower edge at 500 gives the low y
        // of -0.5 and its upper edge at 200 the high y of -0.2.
        D3DVECTOR low, high;  // box of the positions, metres
    } cases[] = {
        {"top", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.1f, 0, 0.2f}, {0.3f, 0.016f, 0.5f}},
        {"front", {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {0.1f, -0.5f, -0.016f}, {0.3f, -0.2f, 0}},
    };
    for (const auto &c : cases) {
        const shkaf object = MakeExtrudedObject(mesh, "Декор", c.axes);
        ASSERT_EQ(object.parts.size(), 1u) << c.view;
        const Obj &part = object.parts[0];
        EXPECT_EQ(part.name, "Декор");
        EXPECT_EQ(part.VertexCount(), 24) << c.view;
        EXPECT_EQ(part.FaceCount(), 12) << c.view;
        EXPECT_EQ(part.MaterialCount(), 6) << c.view;
        // Groups with the same material are not merged: two names still give six entries, the
        // caps' first and the sides' after them.
        EXPECT_EQ(object.materials.size(), 6u) << c.view;
        EXPECT_EQ(object.materials[0].name, "Бук");
        EXPECT_EQ(object.materials[5].name, "Дуб");
        D3DVECTOR lo, hi;
        part.GetBounds(lo, hi);
        for (auto [got, want] : {std::pair{lo, c.low}, {hi, c.high}}) {
            EXPECT_NEAR(got.x, want.x, 1e-6) << c.view;
            EXPECT_NEAR(got.y, want.y, 1e-6) << c.view;
            EXPECT_NEAR(got.z, want.z, 1e-6) << c.view;
        }
        for (const ObjVertex &v : part.vertices)
            EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0, 1e-5) << c.view;
        // The bottom cap faces away from the viewer.
        EXPECT_NEAR(part.vertices[0].nx * c.axes.toward.x + part.vertices[0].ny * c.axes.toward.y +
                        part.vertices[0].nz * c.axes.toward.z, -1.0, 1e-6) << c.view;
        // Corner indices come over unchanged, and the visible flags keep their order: 0 for edge
        // a-b, 1 for b-c and 2 for c-a.
        for (int f = 0; f < part.FaceCount(); ++f) {
            const TExtrudedMesh::Face &m = mesh.faces[size_t(f)];
            const ObjFace &o = part.faces[size_t(f)];
            EXPECT_EQ((std::array<int32_t, 3>{o.a, o.b, o.c}), m.v);
            EXPECT_EQ((std::array<uint8_t, 3>{o.visibleAB, o.visibleBC, o.visibleCA}), m.visible);
        }
    }
    // The item is made from the name alone, so its values do not depend on the mesh or the view.
    const Furnit item = MakeExtrudedItem("Декор");
    EXPECT_EQ(item.values, (std::array<int32_t, 9>{48, 0, 48, 0, 48, 0, 0, 0, 0}));
    EXPECT_EQ(item.sizes.width, 0);
}
