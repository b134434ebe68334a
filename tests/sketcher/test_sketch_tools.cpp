/*
 * Drives the sketch tools the way a user would, through pointer moves, clicks, typed panel values
 * and menu commands, and checks what ends up in the graph. Input goes from the fixture's helpers
 * to the manager, whose current tool turns it into nodes and curves; the tests then read counts,
 * positions, the tool's state, the undo state and what the fake host recorded, such as messages,
 * menus, edits and the cursor shape. Tests build on state left by their earlier steps, so the
 * order of clicks and the right click that ends continuous entry matter. Later fixtures add
 * prepared shapes and drag helpers for chamfers, node editing and selection.
 */
#include "SketchFixture.h"
#include "sketcher/SketchNodeEditing.h"

#include "sketcher/SketchTools.h"

TEST(SketchFilter, FilterNumberText)
{
    // A len or max of -1 sets no limit: "5" passes a max of -1 unclamped. In "a-1,2,3" the minus
    // is not the first character, so it goes even where negatives are allowed, and the second
    // comma is dropped, which leaves "1,23". A text with no digits at all comes back as "0", not
    // as an empty string.
    const struct { const char *in; int len; bool neg; double max; const char *out; } cases[] = {
        {"a-1,2,3", -1, true, -1, "1,23"},   {"a-1,2,3", -1, false, -1, "1,23"}, {"-5", -1, true, -1, "-5"},
        {"-5", -1, false, -1, "5"},          {"", -1, false, -1, "0"},          {"123456", 5, false, 1000, "1000"},
        {"12,5", 7, false, 5000, "12,5"},    {"x", 5, false, 1000, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterNumberText(QString::fromUtf8(c.in), c.len, c.neg, c.max), QString::fromUtf8(c.out)) << c.in;
}

// Starts every test with one straight segment from (100, 100) to (300, 100), so there are two
// nodes in one row and no two in one column.
class SketchSnap : public SketchFixture {
protected:
    void SetUp() override
    {
        SketchFixture::SetUp();
        Click(100, 100);
        Click(300, 100);
        // Ends the chain; otherwise the next segment would still be in progress while the tests
        // move the pointer.
        Click(300, 100, TSketchButton::Right);
    }
    TSketchCursor *Cursor() const { return sketch->Cursor(); }
};

// Pins the reach of each kind of snapping from both sides. A node 6 px away catches the pointer
// and one 7 px away does not; a guide works at 5 px but not at 6. At (105, 112) the node is too
// far, but its column is 5 px away, so x becomes 100 while y stays 112.
TEST_F(SketchSnap, RadiiAndPriorities)
{
    // The flags are what the cursor reports and sx, sy the point it hands on. Snapping to a node
    // or a curve also sets onCurve and middle apart from each other: at (201, 103) only middle is
    // set, and the point is exactly (200, 100).
    const struct { int x, y; bool onNode, onCurve, middle, hor, vert; double sx, sy; } cases[] = {
        {106, 100, true, false, false, true, false, 100, 100},    // node 6 px away snaps; B shares its row
        {107, 110, false, false, false, false, false, 107, 110},  // 7 px off the line: nothing
        {100, 106, true, false, false, true, false, 100, 100},
        {100, 107, false, false, false, false, true, 100, 107},   // column guide within 5 px
        {105, 112, false, false, false, false, true, 100, 112},
        {106, 112, false, false, false, false, false, 106, 112},  // 6 px: no guide
        {150, 104, false, true, false, true, false, 150, 100},    // point on the curve, then its row
        {201, 103, false, false, true, true, false, 200, 100},    // middle before the curve point
    };
    for (const auto &c : cases) {
        Move(c.x, c.y);
        // Adds the coordinates to the failure text of every check in this pass, since the checks
        // themselves don't name the row.
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Cursor()->FOnNode, c.onNode);
        EXPECT_EQ(Cursor()->FOnCurve, c.onCurve);
        EXPECT_EQ(Cursor()->FMiddle, c.middle);
        EXPECT_EQ(Cursor()->FHorGuide, c.hor);
        EXPECT_EQ(Cursor()->FVertGuide, c.vert);
        EXPECT_EQ(Cursor()->GetPoint(), TSketchVector(c.sx, c.sy));
    }
}

TEST_F(SketchSnap, NodeInARowShowsTheGuideAndAHoverMark)
{
    // About 2 px from the node at (100, 100), so it snaps. The row guide comes from the other node
    // at (300, 100); nothing else stands in the column, hence no vertical guide.
    Move(102, 101);
    EXPECT_TRUE(Cursor()->FHorGuide);
    EXPECT_FALSE(Cursor()->FVertGuide);
    ASSERT_EQ(Cursor()->FMarkedNodes.size(), 2u);  // the other end of the row, and the node itself
    EXPECT_EQ(Manager()->FHoverNode, Cursor()->FNode);
}

TEST_F(SketchFixture, ContinuousSegmentsShareNodesAndCloseOnAFreeEnd)
{
    Click(0, 0);
    Click(100, 0);
    Click(100, 100);
    EXPECT_EQ(Curves(), 2);
    // Two segments with ends of their own would make four nodes; three shows that the middle node
    // is shared.
    EXPECT_EQ(Nodes(), 3);
    Click(0, 0);  // lands on the chain's free start: the joining question
    EXPECT_EQ(host.palette.menus.last(), "SketchCurvesJoiningPopup");
    // Command 14 answers the question with joining: the third segment ends on the existing first
    // node, so the curve count grows and the node count doesn't.
    Manager()->MenuCommand(14);
    EXPECT_EQ(Curves(), 3);
    EXPECT_EQ(Nodes(), 3);
    auto *segment = Manager()->ProcessAs<TSketchSegmentCreationProcess>(TSketchManager::Segment);
    EXPECT_EQ(segment->State(), 0);  // the closed chain stops by itself
    // Kind 3 is expected at each corner of the closed triangle, where two segments meet, just as
    // at the rectangle's corners further on.
    Graph()->FNodes->ForEach([](TSketchNode *n) { EXPECT_EQ(n->GetNodeKind(), 3); });
}

TEST_F(SketchFixture, NotJoiningPutsASecondNodeOnTheSamePlace)
{
    Click(0, 0);
    Click(100, 0);
    Click(100, 0, TSketchButton::Right);
    // A new chain begins on the free end of the first segment, which raises the joining question
    // for a start point too.
    Click(100, 0);
    // Command 15 declines, so the second segment gets a start node of its own at (100, 0): 2 + 2 =
    // 4 nodes, where joining would have left 3.
    Manager()->MenuCommand(15);
    Click(100, 100);
    Click(100, 100, TSketchButton::Right);
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Curves(), 2);
}

TEST_F(SketchFixture, SegmentVariantsAndTypedValues)
{
    Manager()->SetVariant(1);  // vertical
    Click(50, 50);
    Move(80, 150);
    // The vertical variant keeps the x of the first point, so clicking at x = 80 still ends the
    // segment at (50, 150).
    Click(80, 150);
    Click(0, 0, TSketchButton::Right);
    ASSERT_EQ(Curves(), 1);
    // Relies on Cur() being the curve added last. The cast is unchecked; it holds because segments
    // are stored as Bezier curves, straight ones included.
    auto *c = static_cast<TSketchBezierCurve *>(Graph()->FCurves->Cur());
    EXPECT_EQ(c->Data().EndPoint(), TSketchVector(50, 150));

    Manager()->SetVariant(0);
    Type("eSegmentCreation_x1", "100");
    Type("eSegmentCreation_y1", "50");
    // Code 4 takes the start point from x1 and y1, and code 6 below takes the end as an offset
    // from it: 100 + 20,5 = 120.5 and 50 - 10 = 40. The comma is the decimal separator.
    Manager()->ApplyValue(4);
    Type("eSegmentCreation_dx", "20,5");
    Type("eSegmentCreation_dy", "-10");
    Manager()->ApplyValue(6);
    Click(0, 0, TSketchButton::Right);
    EXPECT_EQ(Curves(), 2);
    c = static_cast<TSketchBezierCurve *>(Graph()->FCurves->Cur());
    EXPECT_EQ(c->Data().StartPoint(), TSketchVector(100, 50));
    EXPECT_EQ(c->Data().EndPoint(), TSketchVector(120.5, 40));
}

// A typed non-number is refused with the message in every panel and changes nothing.
TEST_F(SketchFixture, TypedNonNumbersAreRefused)
{
    // Each row pairs a tool with two of its edits and the code that applies them. The point tool
    // has a single count edit, so it is named twice and the second text simply replaces the first.
    const struct { int tool; const char *edit1; const char *edit2; int code; } cases[] = {
        {TSketchManager::Segment, "eSegmentCreation_x1", "eSegmentCreation_y1", 4},
        {TSketchManager::Bezier, "eBezierCurveCreation_x1", "eBezierCurveCreation_y1", 7},
        {TSketchManager::Arc, "eArcCreation_x1", "eArcCreation_y1", 12},
        {TSketchManager::Circle, "eCircleCreation_x", "eCircleCreation_y", 22},
        {TSketchManager::Ellipse, "eEllipseCreation_x0", "eEllipseCreation_y0", 17},
        {TSketchManager::Rectangle, "eRectangleCreation_x0", "eRectangleCreation_y0", 27},
        {TSketchManager::Polygon, "ePolygonCreation_x", "ePolygonCreation_y", 29},
        {TSketchManager::Point, "ePointCreation_Count", "ePointCreation_Count", 32},
    };
    for (const auto &c : cases) {
        // Segment is already the current tool when the test begins, so the first row doesn't
        // choose it again.
        if (c.tool != Manager()->FType)
            Tool(c.tool);
        host.palette.messages.clear();
        Type(c.edit1, "12");
        // Only the second edit is bad, so a pair that is half valid has to be refused as a whole.
        Type(c.edit2, "1x");
        // Compared with the value just before the refusal, so the check doesn't depend on whether
        // an undo step already existed.
        const bool couldUndo = sketch->CanUndo();
        Manager()->ApplyValue(c.code);
        // Comparing the whole list also proves that the message is shown exactly once; that is why
        // the list is cleared for each row.
        EXPECT_EQ(host.palette.messages, QStringList{"Неправильный параметр"}) << c.edit1;
        EXPECT_EQ(Nodes(), 0) << c.edit1;
        EXPECT_EQ(sketch->CanUndo(), couldUndo) << c.edit1;
    }
}

TEST_F(SketchFixture, CountsOutsideTheirBoundsAreRefused)
{
    Tool(TSketchManager::Point);
    auto *points = Manager()->ProcessAs<TSketchPointCreationProcess>(TSketchManager::Point);
    // The rows depend on their order, because a refused text leaves the count of the row before.
    // The count starts at 1, "4" is accepted, and then 1001 and the fraction "2,5" leave it at 4.
    // In variant 1 a count of 1 is refused as well, so 4 survives the change of variant until "2"
    // is accepted.
    const struct { const char *text; int variant; int count; } cases[] = {
        {"0", 0, 1}, {"-3", 0, 1}, {"4", 0, 4}, {"1001", 0, 4}, {"2,5", 0, 4}, {"1", 1, 4}, {"2", 1, 2},
    };
    for (const auto &c : cases) {
        if (points->Variant() != c.variant)
            Manager()->SetVariant(c.variant);
        Type("ePointCreation_Count", c.text);
        Manager()->ApplyValue(32);
        EXPECT_EQ(points->PointCount(), c.count) << c.text;
    }
    Tool(TSketchManager::Polygon);
    auto *polygon = Manager()->ProcessAs<TSketchPolygonCreationProcess>(TSketchManager::Polygon);
    // The polygon starts with 6 sides and keeps them through all three refusals. Code 32 serves
    // both tools; the current one decides which count edit it reads.
    for (const char *text : {"2", "1001", "0"}) {
        Type("ePolygonCreation_Count", text);
        Manager()->ApplyValue(32);
        EXPECT_EQ(polygon->Count(), 6) << text;
    }
}

TEST_F(SketchFixture, PointsOnASegmentIncludeBothEnds)
{
    Click(0, 0);
    Click(400, 0);
    Click(0, 0, TSketchButton::Right);
    Tool(TSketchManager::Point);
    Manager()->SetVariant(1);
    Type("ePointCreation_Count", "5");
    Manager()->ApplyValue(32);
    Click(200, 50);
    // The segment's own two nodes stay separate from the five new ones, although the outer points
    // fall on the same places as the ends.
    EXPECT_EQ(Nodes(), 2 + 5);
    std::vector<double> xs;
    Graph()->FCurves->ForEach([&](TSketchCurve *c) {
        // A point is kept as a curve of kind 0 whose position is its start node, so this filter
        // leaves out the segment itself.
        if (c->GetKind() == 0)
            xs.push_back(c->FStartNode->GetPoint().x);
    });
    // Sorted so that the check doesn't depend on the order in the graph. Five points leave four
    // gaps, 400 / 4 = 100 apart.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0, 100, 200, 300, 400}));
}

TEST_F(SketchFixture, RectangleCircleAndPolygon)
{
    Tool(TSketchManager::Rectangle);
    Click(10, 10);
    Click(10, 50);  // zero width: refused
    EXPECT_EQ(Nodes(), 0);
    EXPECT_FALSE(sketch->CanUndo());
    // The refusal put the tool back to waiting for a first corner, so both corners are clicked
    // again.
    Click(10, 10);
    Click(110, 60);
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Curves(), 4);
    Graph()->FNodes->ForEach([](TSketchNode *n) { EXPECT_EQ(n->GetNodeKind(), 3); });

    Tool(TSketchManager::Circle);
    Click(300, 300);
    Click(340, 330);
    Click(0, 0, TSketchButton::Right);  // cancels only the next circle of continuous entry
    EXPECT_EQ(Curves(), 5);
    EXPECT_EQ(Nodes(), 5);
    auto *circle = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
    ASSERT_EQ(circle->GetKind(), 3);
    // The second click is (40, 30) away from the centre, which gives a radius of exactly 50.
    EXPECT_EQ(circle->Data().Frame().firstRadius, 50.0);
    EXPECT_EQ(circle->FStartNode->GetPoint(), TSketchVector(300, 300));

    Manager()->SetVariant(1);  // two diameter ends
    Click(500, 100);
    Click(600, 100);
    EXPECT_EQ(Curves(), 6);
    EXPECT_EQ(Nodes(), 6);  // marker nodes removed, one centre node left
    circle = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
    EXPECT_EQ(circle->FStartNode->GetPoint(), TSketchVector(550, 100));

    Tool(TSketchManager::Polygon);
    Type("ePolygonCreation_Count", "5");
    Manager()->ApplyValue(32);
    Type("ePolygonCreation_x", "0");
    Type("ePolygonCreation_y", "0");
    Manager()->ApplyValue(29);
    Type("ePolygonCreation_Angle", "22,5");
    Manager()->ApplyValue(30);
    Type("ePolygonCreation_Radius", "100");
    Manager()->ApplyValue(31);
    // The radius was the last value needed, and applying it built the polygon: five sides and five
    // nodes on top of the six of each from before.
    EXPECT_EQ(Curves(), 11);
    EXPECT_EQ(Nodes(), 11);
    bool found = false;
    Graph()->FNodes->ForEach([&](TSketchNode *n) {
        // The first corner is expected near (92.39, -38.27): y grows downwards, so a positive
        // typed angle turns upwards on the screen and the sine is added here to cancel out. An
        // angle cut to 22 would give about (92.72, -37.46), far outside the tolerance.
        found |= std::fabs(n->GetPoint().x - 100 * std::cos(DegToRad(22.5))) < 1e-9 &&
                 std::fabs(n->GetPoint().y + 100 * std::sin(DegToRad(22.5))) < 1e-9;
    });
    EXPECT_TRUE(found);  // "22,5" is 22.5 degrees, not 22
}

// The two- and three-point circles take their points typed: each point's edits are open in the
// state that waits for it and locked in the others; a code of another state does nothing.
TEST_F(SketchFixture, TwoAndThreePointCirclesTakeTypedPoints)
{
    Tool(TSketchManager::Circle);
    auto *tool = Manager()->ProcessAs<TSketchCircleCreationProcess>(TSketchManager::Circle);
    // An edit the tool never mentioned reads as closed too, because value() falls back to false.
    auto open = [this](const char *edit) { return host.palette.enabledControls.value(QString::fromLatin1(edit)); };
    Manager()->SetVariant(1);
    EXPECT_EQ(host.palette.panel, "ipCircleCreation");
    EXPECT_TRUE(open("eCircleCreation_x1"));
    EXPECT_FALSE(open("eCircleCreation_x"));
    EXPECT_FALSE(open("eCircleCreation_x2"));
    Type("eCircleCreation_x2", "1");
    Type("eCircleCreation_y2", "1");
    Manager()->ApplyValue(25);  // not this state's
    // State 2 waits for the first point and state 3 for the second. Code 25 belongs to the second,
    // so the typed (1, 1) is ignored here.
    EXPECT_EQ(tool->State(), 2);
    EXPECT_EQ(Nodes(), 0);

    Type("eCircleCreation_x1", "100");
    Type("eCircleCreation_y1", "50");
    Manager()->ApplyValue(24);
    EXPECT_EQ(tool->State(), 3);
    EXPECT_EQ(Nodes(), 1);  // the first point's marker
    EXPECT_TRUE(open("eCircleCreation_x2"));
    EXPECT_FALSE(open("eCircleCreation_x1"));
    EXPECT_EQ(host.palette.edits.value("eCircleCreation_x1"), "100");
    Type("eCircleCreation_x2", "300");
    Type("eCircleCreation_y2", "50");
    Manager()->ApplyValue(25);
    ASSERT_EQ(Curves(), 1);
    auto *circle = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
    // The points are the ends of a diameter, so the centre is their midpoint, (100 + 300) / 2 =
    // 200, and the radius half their distance, 100.
    EXPECT_EQ(circle->FStartNode->GetPoint(), TSketchVector(200, 50));
    EXPECT_EQ(circle->Data().Frame().firstRadius, 100.0);
    EXPECT_EQ(Nodes(), 1);  // the markers went, the centre stays
    EXPECT_EQ(tool->State(), 2);

    Manager()->SetVariant(2);
    // The angle at (100, 100) is a right one, so the other two points span a diameter: centre
    // (100, 0), radius 100.
    const char *points[][2] = {{"0", "0"}, {"200", "0"}, {"100", "100"}};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        EXPECT_TRUE(open(("eCircleCreation_x" + n.toStdString()).c_str())) << i;
        Type(QStringLiteral("eCircleCreation_x") + n, QString::fromLatin1(points[i][0]));
        Type(QStringLiteral("eCircleCreation_y") + n, QString::fromLatin1(points[i][1]));
        // Codes 24, 25 and 26 take the first, second and third point in turn; the last one
        // completes the circle.
        Manager()->ApplyValue(24 + i);
    }
    ASSERT_EQ(Curves(), 2);
    circle = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
    EXPECT_NEAR(circle->FStartNode->GetPoint().x, 100, 1e-9);
    EXPECT_NEAR(circle->FStartNode->GetPoint().y, 0, 1e-9);
    EXPECT_NEAR(circle->Data().Frame().firstRadius, 100, 1e-9);
    // One centre for each of the two circles; the point markers of both are gone.
    EXPECT_EQ(Nodes(), 2);
}

// The node tools show their shapes: the moving arrow over a node, the Bezier arrow over a node
// the handle tool can take, the plain arrow elsewhere.
TEST_F(SketchFixture, NodeToolsShowTheirCursorShapes)
{
    Click(100, 100);
    Click(300, 100);
    Click(0, 0, TSketchButton::Right);
    const struct {
        // The place (200, 300) is far from both nodes, which stand at y = 100, so there the plain
        // arrow is due.
        int tool;
        QPoint at;
        int shape;
    } cases[] = {{TSketchManager::NodeMoving, {100, 100}, crSketchArrowMoving}, {TSketchManager::NodeMoving, {200, 300}, crSketchArrow},
                 {TSketchManager::NodeBezier, {300, 100}, crSketchArrowBezier}, {TSketchManager::NodeBezier, {200, 300}, crSketchArrow}};
    for (const auto &c : cases) {
        if (Manager()->FType != c.tool)
            Tool(c.tool);
        Move(c.at.x(), c.at.y());
        EXPECT_EQ(host.cursor, c.shape) << c.tool << ' ' << c.at.x() << ',' << c.at.y();
    }
}

// The ellipse tool's three ways, by mouse and by typed values: centre, circle radius, then the
// first radius with the tilt; the diagonal of the bounding rectangle; the centre and a corner.
TEST_F(SketchFixture, EllipseVariants)
{
    // Clicks are listed in the order the variant asks for them. When tilted, the second click sets
    // b = 30 and the third, (50, 50) from the centre, gives a = 50√2 and a tilt of 45 degrees,
    // counted from +x towards +y. With Ctrl the second click, (30, 40) away, finishes a circle of
    // radius 50 and no third is needed.
    struct Case {
        const char *name;
        int variant;
        std::vector<QPoint> clicks;
        bool ctrlSecond;
        TSketchVector centre;
        double a, b, degrees;
    };
    const Case cases[] = {
        {"centre and radii", 0, {{200, 200}, {200, 240}, {260, 200}}, false, {200, 200}, 60, 40, 0},
        {"tilted", 0, {{200, 200}, {230, 200}, {250, 250}}, false, {200, 200}, 50 * std::sqrt(2.0), 30, 45},
        {"circle with Ctrl", 0, {{100, 100}, {130, 140}}, true, {100, 100}, 50, 50, 0},
        {"diagonal", 1, {{100, 100}, {300, 160}}, false, {200, 130}, 100, 30, 0},
        {"centre and corner", 2, {{100, 100}, {180, 70}}, false, {100, 100}, 80, 30, 0},
    };
    for (const Case &c : cases) {
        // Each case counts from an empty sketch, so the node and curve checks below can expect
        // exactly one.
        sketch->Clear();
        Tool(TSketchManager::Ellipse);
        Manager()->SetVariant(c.variant);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const QPoint p = c.clicks[i];
            Move(p.x(), p.y());
            // Ctrl is held for the second click only, and the events are sent by hand to carry it.
            const TSketchShift shift{false, c.ctrlSecond && i == 1, false};
            Manager()->MouseDown(TSketchButton::Left, shift, p);
            Manager()->MouseUp(TSketchButton::Left, shift);
        }
        ASSERT_EQ(Curves(), 1) << c.name;
        EXPECT_EQ(Nodes(), 1) << c.name;  // the centre only
        auto *e = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
        EXPECT_EQ(e->FStartNode->GetPoint(), c.centre) << c.name;
        EXPECT_NEAR(e->Data().Frame().firstRadius, c.a, 1e-9) << c.name;
        EXPECT_NEAR(e->Data().Frame().secondRadius, c.b, 1e-9) << c.name;
        EXPECT_NEAR(e->Data().Frame().rotation.GetDegrees(), c.degrees, 1e-9) << c.name;
        EXPECT_TRUE(sketch->CanUndo()) << c.name;
    }
    Tool(TSketchManager::Segment);
    Tool(TSketchManager::Ellipse);
    // The loop ended in the centre and corner variant; what follows needs the one that asks for
    // centre and radii.
    Manager()->SetVariant(0);

    // A right click takes the started centre away again.
    sketch->Clear();
    Click(50, 50);
    EXPECT_EQ(Nodes(), 1);
    Click(0, 0, TSketchButton::Right);
    EXPECT_EQ(Nodes(), 0);
    EXPECT_EQ(Curves(), 0);

    // Typed: centre, b, then a with the tilt ("30,5" degrees).
    Type("eEllipseCreation_x0", "10");
    Type("eEllipseCreation_y0", "20");
    Manager()->ApplyValue(17);
    Type("eEllipseCreation_b", "15");
    Manager()->ApplyValue(18);
    Type("eEllipseCreation_a", "40");
    Type("eEllipseCreation_alpha", "30,5");
    Manager()->ApplyValue(19);
    ASSERT_EQ(Curves(), 1);
    auto *e = static_cast<TSketchEllipse *>(Graph()->FCurves->Cur());
    EXPECT_EQ(e->FStartNode->GetPoint(), TSketchVector(10, 20));
    EXPECT_EQ(e->Data().Frame().firstRadius, 40.0);
    EXPECT_EQ(e->Data().Frame().secondRadius, 15.0);
    EXPECT_NEAR(e->Data().Frame().rotation.GetDegrees(), 30.5, 1e-9);
}

TEST_F(SketchFixture, BezierAndArcByMouse)
{
    Tool(TSketchManager::Bezier);
    Click(0, 0);
    Click(300, 0);
    // The two ends come first, then the control points: the third click belongs to the start and
    // the fourth to the end.
    Click(100, -100);
    Click(200, -100);
    Click(0, 0, TSketchButton::Right);
    ASSERT_EQ(Curves(), 1);
    auto *bezier = static_cast<TSketchBezierCurve *>(Graph()->FCurves->Cur());
    EXPECT_FALSE(bezier->Data().IsStraight());
    EXPECT_EQ(bezier->Data().ControlPoint1(), TSketchVector(100, -100));
    EXPECT_EQ(bezier->Data().ControlPoint2(), TSketchVector(200, -100));

    Tool(TSketchManager::Arc);
    Click(0, 300);
    Click(200, 300);
    Click(100, 200);  // a half circle over the chord
    Click(0, 0, TSketchButton::Right);
    ASSERT_EQ(Curves(), 2);
    auto *arc = static_cast<TSketchArc *>(Graph()->FCurves->Cur());
    ASSERT_EQ(arc->GetKind(), 2);
    // The chord is 200 long and the third point lies 100 from its middle, so the chord is a
    // diameter and the radius is 100.
    EXPECT_NEAR(arc->Data().Frame().firstRadius, 100.0, 1e-9);
    EXPECT_NEAR(arc->GetLength(), SketchPi * 100.0, 1e-6);
}

TEST_F(SketchFixture, RightClickOnANodeShowsItsMenuAndDeletes)
{
    Tool(TSketchManager::Rectangle);
    Click(10, 10);
    Click(110, 60);
    Click(110, 60, TSketchButton::Right);
    EXPECT_EQ(host.palette.menus.last(), "SketchNodePopup");
    // Command 5 deletes the node together with the two sides that met in it: 4 - 1 nodes and 4 - 2
    // curves remain. One undo has to bring all three objects back.
    Manager()->MenuCommand(5);
    EXPECT_EQ(Nodes(), 3);
    EXPECT_EQ(Curves(), 2);
    sketch->Undo();
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Curves(), 4);
}

#include "sketcher/SketchChamfer.h"

// Prepares one right-angled corner with sides of different length, 100 and 50, so that the limit
// set by the shorter side can be told apart.
class SketchChamferTest : public SketchFixture {
protected:
    // The corner N = (100, 100) with segments to (200, 100) and (100, 150).
    void SetUp() override
    {
        SketchFixture::SetUp();
        Click(200, 100);
        Click(100, 100);
        Click(100, 150);
        Click(100, 150, TSketchButton::Right);
        Graph()->NearestNode({100, 100}, corner);
    }
    // Belongs to the graph. Chamfering the corner or undoing frees the node, so it must not be
    // used after either.
    TSketchNode *corner = nullptr;
};

TEST_F(SketchChamferTest, CornerKindsOfARightAngle)
{
    // With a size of 10 each kind cuts the sides at (110, 100) and (100, 110); the kinds differ in
    // what joins the cuts. Kind 1 goes through the knee, kinds 2 and 3 through an arc.
    const struct { int kind; TSketchVector sa, sb, knee; } cases[] = {
        {0, {110, 100}, {100, 110}, {}},
        {1, {110, 100}, {100, 110}, {110, 110}},
        {2, {110, 100}, {100, 110}, {}},
        {3, {110, 100}, {100, 110}, {}},
    };
    for (const auto &c : cases) {
        const auto corner2 = ComputeCorner(corner, TSketchFaska{uint8_t(c.kind), 10.0});
        // An assertion and not a mere expectation, since the result is dereferenced below.
        ASSERT_TRUE(corner2) << c.kind;
        // The first of the two is the one the second lies counter-clockwise from.
        const bool swapped = std::fabs(corner2->sa.x - 100) < 1e-9;
        // Puts the cut on the horizontal side first. A cut with x = 100 lies on the vertical side,
        // so the two are exchanged when sa is that one.
        const TSketchVector sa = swapped ? corner2->sb : corner2->sa, sb = swapped ? corner2->sa : corner2->sb;
        EXPECT_NEAR(sa.x, c.sa.x, 1e-9) << c.kind;
        EXPECT_NEAR(sa.y, c.sa.y, 1e-9) << c.kind;
        EXPECT_NEAR(sb.x, c.sb.x, 1e-9) << c.kind;
        EXPECT_NEAR(sb.y, c.sb.y, 1e-9) << c.kind;
        if (c.kind == 1) {
            EXPECT_NEAR(corner2->knee.x, 110, 1e-9);
            EXPECT_NEAR(corner2->knee.y, 110, 1e-9);
        }
        // The centre is 10 away from both sides, so this arc touches them at the cut points and
        // rounds the corner.
        if (c.kind == 2) {
            EXPECT_NEAR(corner2->arc->Frame().centre.x, 110, 1e-9);
            EXPECT_NEAR(corner2->arc->Frame().centre.y, 110, 1e-9);
        }
        if (c.kind >= 2) {
            // The arc runs between the two cut points.
            const TSketchVector from = corner2->arcFromB ? corner2->sb : corner2->sa;
            const TSketchVector to = corner2->arcFromB ? corner2->sa : corner2->sb;
            EXPECT_NEAR(DistanceBetweenPoints(corner2->arc->GetStartPoint(), from), 0.0, 1e-9) << c.kind;
            EXPECT_NEAR(DistanceBetweenPoints(corner2->arc->GetEndPoint(), to), 0.0, 1e-9) << c.kind;
        }
    }
}

TEST_F(SketchChamferTest, CutsLongerThanASegmentAreRefused)
{
    // The shorter side, 50 long, decides, and the cut must stay strictly below it: 49 fits, while
    // 50 would leave nothing of the side. A size of zero or less is refused too.
    const struct { int kind; double size; bool fits; } cases[] = {
        {0, 49, true}, {0, 50, false}, {0, 80, false}, {1, 49, true}, {1, 50, false}, {2, 49, true}, {2, 60, false}, {3, 0, false}, {3, -1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ComputeCorner(corner, TSketchFaska{uint8_t(c.kind), c.size}).has_value(), c.fits) << c.kind << " " << c.size;
}

TEST_F(SketchChamferTest, ToolChamfersOnceAndForgetsTheFreedNode)
{
    Tool(TSketchManager::Faska);
    Type("eFaskaParameter1", "10");
    Click(100, 100);
    // The corner node gives way to two cut points, 3 - 1 + 2 = 4, and one new curve joins them.
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(Curves(), 3);
    auto *tool = Manager()->ProcessAs<TSketchFaskaCreationProcess>(TSketchManager::Faska);
    // The corner was freed by the chamfer, so a pointer kept here would dangle at the next event.
    EXPECT_EQ(tool->Node(), nullptr);
    // Sent without a move, so the tool gets no chance to look for a node first; it must not
    // chamfer again.
    Manager()->MouseDown(TSketchButton::Left, {}, QPoint(100, 100));  // a second click on the same spot
    EXPECT_EQ(Nodes(), 4);
    sketch->Undo();
    EXPECT_EQ(Nodes(), 3);
    EXPECT_EQ(Curves(), 2);

    // Too long a cut: "Неправильный параметр" and nothing changes.
    Type("eFaskaParameter1", "60");
    Move(300, 300);
    Click(100, 100);
    EXPECT_EQ(host.palette.messages.last(), "Неправильный параметр");
    EXPECT_EQ(Nodes(), 3);
}

TEST_F(SketchChamferTest, ArcCornerRoundTripsThroughTheImage)
{
    ASSERT_TRUE(ChamferNode(Graph(), corner, TSketchFaska{2, 10.0}));
    QByteArray image;
    sketch->WriteImage(image);
    TSketch other(&host, 1.0, 0.0, 0.0, 1.0);
    TSketchImageReader reader(image.constData(), image.size());
    other.ReadImage(reader);
    QByteArray again;
    other.WriteImage(again);
    // Comparing the bytes of a second writing catches anything lost or altered in reading without
    // listing the fields one by one.
    EXPECT_EQ(again, image);
    int arcs = 0;
    other.MainGraph()->FCurves->ForEach([&](TSketchCurve *c) {
        if (c->GetKind() != 2)
            return;
        ++arcs;
        // After reading, the arc's own geometry must still meet its nodes, in the right direction:
        // start at the start node, end at the end node.
        EXPECT_NEAR(DistanceBetweenPoints(static_cast<TSketchArc *>(c)->Data().GetStartPoint(), c->FStartNode->GetPoint()), 0, 1e-9);
        EXPECT_NEAR(DistanceBetweenPoints(static_cast<TSketchArc *>(c)->Data().GetEndPoint(), c->FEndNode->GetPoint()), 0, 1e-9);
    });
    // Without this count the checks in the loop would pass on a sketch that had lost its arc.
    EXPECT_EQ(arcs, 1);
}

// ---------------------------------------------------------------- editing nodes

class SketchNodeEditing : public SketchFixture {
public:
    // Moves to the start before pressing, so that the object there is under the pointer, and
    // passes through the middle on the way. The release carries no position, so the last move
    // decides where the object is dropped.
    void Drag(int x1, int y1, int x2, int y2)
    {
        Move(x1, y1);
        Manager()->MouseDown(TSketchButton::Left, {}, QPoint(x1, y1));
        Move((x1 + x2) / 2, (y1 + y2) / 2);
        Move(x2, y2);
        Manager()->MouseUp(TSketchButton::Left, {});
    }
    // Compares coordinates exactly. Returns null if no node is there, and the last one in the list
    // if several share the place.
    TSketchNode *NodeAt(double x, double y)
    {
        TSketchNode *found = nullptr;
        Graph()->FNodes->ForEach([&](TSketchNode *n) {
            if (n->GetPoint() == TSketchVector(x, y))
                found = n;
        });
        return found;
    }
    // The cast is unchecked, so the caller must name the type that belongs to the kind: 1 is a
    // Bezier curve, 2 an arc and 3 an ellipse or circle. Returns the last match, or null.
    template <class T>
    T *CurveOfKind(int kind)
    {
        T *found = nullptr;
        Graph()->FCurves->ForEach([&](TSketchCurve *c) {
            if (c->GetKind() == kind)
                found = static_cast<T *>(c);
        });
        return found;
    }
};

TEST_F(SketchNodeEditing, DraggedCornerTakesItsSegmentsAlong)
{
    Tool(TSketchManager::Rectangle);
    Click(100, 100);
    Click(300, 200);
    Manager()->Command(4);  // "Перемещение точек"
    Drag(300, 200, 350, 260);
    TSketchNode *moved = NodeAt(350, 260);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(NodeAt(300, 200), nullptr);
    // Both sides meeting at the corner must have followed it and stayed straight. The cast holds
    // because a rectangle consists of segments.
    moved->FJoinedCurves.ForEach([&](TSketchCurve *c) {
        auto &d = static_cast<TSketchBezierCurve *>(c)->Data();
        EXPECT_TRUE(d.IsStraight());
        EXPECT_TRUE(d.StartPoint() == TSketchVector(350, 260) || d.EndPoint() == TSketchVector(350, 260));
    });
    EXPECT_TRUE(sketch->CanUndo());
    sketch->Undo();
    EXPECT_NE(NodeAt(300, 200), nullptr);

    // Dropped on the other end of one of its segments: that segment would vanish, so the drop
    // is cancelled and its undo step dropped.
    Manager()->Command(4);
    // The corner (300, 100) is the far end of the right side, so dropping there would shrink that
    // side to nothing.
    Drag(300, 200, 300, 100);
    EXPECT_NE(NodeAt(300, 200), nullptr);
    EXPECT_FALSE(sketch->CanUndo());
    Graph()->FCurves->ForEach([](TSketchCurve *c) { EXPECT_FALSE(c->GetData()->IsDegenerate()); });
}

TEST_F(SketchNodeEditing, EllipseCentreMovesTheWholeEllipse)
{
    Tool(TSketchManager::Circle);
    Click(200, 200);
    Click(250, 200);
    Click(0, 0, TSketchButton::Right);
    Manager()->Command(4);
    Drag(200, 200, 260, 180);
    auto *circle = CurveOfKind<TSketchEllipse>(3);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Data().Frame().centre, TSketchVector(260, 180));
    // Only the centre moves; had the rim stayed in place, the radius would have changed.
    EXPECT_EQ(circle->Data().Frame().firstRadius, 50.0);
}

TEST_F(SketchNodeEditing, HandleDragBendsAStraightSegment)
{
    Click(100, 100);
    Click(400, 100);
    Click(0, 0, TSketchButton::Right);
    auto *segment = CurveOfKind<TSketchBezierCurve>(1);
    ASSERT_NE(segment, nullptr);
    ASSERT_TRUE(segment->Data().IsStraight());
    // Copied before the drag, to show that bending at one end leaves the control point of the
    // other end alone.
    const TSketchVector otherControl = segment->Data().ControlPoint2();
    Manager()->Command(5);  // "Безье из точки"
    Click(100, 100);        // the node becomes active and shows its handle
    auto *tool = Manager()->ProcessAs<TSketchNodeEditProcess>(TSketchManager::NodeBezier);
    ASSERT_EQ(tool->ActiveNode(), NodeAt(100, 100));
    // One segment ends in this node, so there is one handle; the check also guards the index
    // below.
    ASSERT_EQ(tool->Handles().size(), 1u);
    const TSketchVector tip = tool->Handles()[0].Tip();
    // Mouse positions are whole pixels, so the tip is cut to integers; that still falls within its
    // reach.
    Move(int(tip.x), int(tip.y));
    EXPECT_EQ(host.cursor, crSketchBezierHead);  // over the handle's tip
    // While the tip is dragged the panel shows where it is.
    Manager()->MouseDown(TSketchButton::Left, {}, QPoint(int(tip.x), int(tip.y)));
    Move(200, 40);
    EXPECT_EQ(host.palette.edits.value("eNodeBezier_xt"), "200");
    EXPECT_EQ(host.palette.edits.value("eNodeBezier_yt"), "40");
    EXPECT_EQ(host.cursor, crSketchBezierHead);
    Manager()->MouseUp(TSketchButton::Left, {});
    EXPECT_FALSE(segment->Data().IsStraight());
    // The handle of the start node is the first control point, and its tip is where the pointer
    // let go. The curve is changed in place, so the pointer taken before the drag still serves.
    EXPECT_EQ(segment->Data().ControlPoint1(), TSketchVector(200, 40));
    EXPECT_EQ(segment->Data().ControlPoint2(), otherControl);
    EXPECT_EQ(segment->Data().StartPoint(), TSketchVector(100, 100));
}

// The tool forgets a node that an undo frees; the next events touch nothing freed.
TEST_F(SketchNodeEditing, UndoDuringADragLeavesNoDanglingNode)
{
    Click(100, 100);
    Click(300, 100);
    Click(0, 0, TSketchButton::Right);
    Manager()->Command(4);
    Move(300, 100);
    Manager()->MouseDown(TSketchButton::Left, {}, QPoint(300, 100));
    Move(320, 120);
    sketch->Undo();  // back to before the drag: every node is made anew
    auto *tool = Manager()->ProcessAs<TSketchNodeEditProcess>(TSketchManager::NodeMoving);
    EXPECT_EQ(tool->ActiveNode(), nullptr);
    // The rest of the interrupted drag arrives after the undo. It must find no active node and so
    // leave the restored segment at its old place.
    Move(330, 130);
    Manager()->MouseUp(TSketchButton::Left, {});
    Drag(10, 10, 20, 20);
    EXPECT_EQ(Curves(), 1);
    EXPECT_NE(NodeAt(300, 100), nullptr);
}

// The chamfered rectangle: each corner kind gives its node and curve counts and the outline's
// length; an R of half the width or height or more, or no number, is refused and builds nothing.
TEST_F(SketchFixture, ChamferedRectangleKindsAndRefusals)
{
    // The sides without their corners add up to 600 - 8 * 20 = 440. Four diagonals add 4 * 20√2,
    // about 113.1, and four quarter arcs one full circle, about 125.7. The inner corner replaces
    // each cut by two edges of equal length, so its outline stays 600 long, with three nodes per
    // corner instead of two.
    const double w = 200, h = 100, r = 20;
    const struct {
        const char *button;
        int nodes, curves;
        double length;
    } kinds[] = {
        {"sbFaskaSimple2", 8, 8, 2 * (w + h) - 8 * r + 4 * r * std::sqrt(2.0)},
        {"sbFaskaCornerInner2", 12, 12, 2 * (w + h)},
        {"sbFaskaArcOuter2", 8, 8, 2 * (w + h) - 8 * r + 2 * SketchPi * r},
        {"sbFaskaArcInner2", 8, 8, 2 * (w + h) - 8 * r + 2 * SketchPi * r},
    };
    Tool(TSketchManager::RectFaska);
    for (const auto &k : kinds) {
        sketch->Clear();
        // Clearing the sketch removes what the tool was working on, so the tool is started afresh
        // before the next clicks.
        Manager()->StartCurrent();
        // The pressed button chooses the kind, so the one from the previous row has to be released
        // first.
        host.palette.downControls.clear();
        host.palette.downControls[k.button] = true;
        Type("eFaskaParameter2", "20");
        Click(100, 100);
        Click(100 + int(w), 100 + int(h));
        EXPECT_EQ(Nodes(), k.nodes) << k.button;
        EXPECT_EQ(Curves(), k.curves) << k.button;
        double length = 0;
        Graph()->FCurves->ForEach([&](TSketchCurve *c) { length += c->GetLength(); });
        EXPECT_NEAR(length, k.length, 1e-6) << k.button;
        // Two curves at every node mean that the outline is closed and has no stray ends.
        Graph()->FNodes->ForEach([](TSketchNode *n) { EXPECT_EQ(n->FJoinedCurves.Count, 2); });
    }
    // Half the smaller side is the limit and is itself refused: 50 for a height of 100, and 100
    // for the 200 × 300 rectangle, where the width decides. The button from the last kind above
    // stays pressed throughout.
    const struct {
        const char *size;
        int x2, y2;
    } refused[] = {{"50", 300, 200}, {"60", 300, 200}, {"100", 300, 400}, {"x", 300, 200}, {"0", 300, 200}};
    for (const auto &c : refused) {
        sketch->Clear();
        Manager()->StartCurrent();
        host.palette.messages.clear();
        Type("eFaskaParameter2", c.size);
        Click(100, 100);
        Click(c.x2, c.y2);
        EXPECT_EQ(Nodes(), 0) << c.size;
        EXPECT_FALSE(host.palette.messages.isEmpty()) << c.size;
        // Reading with value(0) gives an empty string when no message came, so the check fails
        // instead of reading past the end.
        EXPECT_EQ(host.palette.messages.value(0), "Неправильный параметр") << c.size;
        EXPECT_FALSE(sketch->CanUndo()) << c.size;
    }
}

// ---------------------------------------------------------------- selection

#include "sketcher/SketchSelection.h"

// Adds two separate contours to the drag and search helpers, so a test can tell a whole contour
// from the whole sketch: 4 nodes and 4 curves against 1 and 1.
class SketchSelectionTest : public SketchNodeEditing {
public:
    // A 200 × 100 rectangle at (100, 100) and a circle of radius 40 about (500, 150).
    void SetUp() override
    {
        SketchNodeEditing::SetUp();
        Tool(TSketchManager::Rectangle);
        Click(100, 100);
        Click(300, 200);
        Tool(TSketchManager::Circle);
        Click(500, 150);
        Click(540, 150);
        Click(0, 0, TSketchButton::Right);
        Manager()->Command(2);  // "Режим работы с объектами"
        selection = Manager()->ProcessAs<TSketchSelectionProcess>(TSketchManager::Selection);
    }
    int SelectedNodes() const { return selection->Selection().FNodes->Count; }
    int SelectedCurves() const { return selection->Selection().FCurves->Count; }
    // Sends press and release by hand, both with the Ctrl flag set, which adds to the selection
    // instead of replacing it.
    void CtrlClick(int x, int y)
    {
        Move(x, y);
        Manager()->MouseDown(TSketchButton::Left, {false, true, false}, QPoint(x, y));
        Manager()->MouseUp(TSketchButton::Left, {false, true, false});
    }
    TSketchSelectionProcess *selection = nullptr;
};

TEST_F(SketchSelectionTest, ClicksAndBandsChooseWholeContours)
{
    Click(200, 100);  // on the rectangle's top side
    EXPECT_EQ(SelectedNodes(), 4);
    EXPECT_EQ(SelectedCurves(), 4);
    CtrlClick(540, 150);  // on the circle: added
    EXPECT_EQ(SelectedNodes(), 5);
    EXPECT_EQ(SelectedCurves(), 5);
    Click(700, 400);  // on nothing: the selection goes
    EXPECT_FALSE(selection->HasSelection());
    // The circle reaches from (460, 110) to (540, 190), wholly inside the band, while the
    // rectangle ends at x = 300.
    Drag(440, 90, 600, 210);  // a band round the circle's centre
    EXPECT_EQ(SelectedNodes(), 1);
    EXPECT_EQ(SelectedCurves(), 1);
    // Selecting takes nothing out of the graph: all five curves are still there.
    EXPECT_EQ(Graph()->FCurves->Count, 5);
}

TEST_F(SketchSelectionTest, DraggedAndDeletedAsOneStepEach)
{
    Click(200, 100);
    Drag(150, 150, 180, 190);  // from inside the frame
    // The drag goes by (30, 40), so (100, 100) comes to (130, 140) and the opposite corner (300,
    // 200) to (330, 240).
    EXPECT_NE(NodeAt(130, 140), nullptr);
    EXPECT_NE(NodeAt(330, 240), nullptr);
    EXPECT_EQ(NodeAt(100, 100), nullptr);
    Graph()->FCurves->ForEach([](TSketchCurve *c) { EXPECT_FALSE(c->GetData()->IsDegenerate()); });
    sketch->Undo();
    EXPECT_NE(NodeAt(100, 100), nullptr);
    EXPECT_FALSE(selection->HasSelection());  // the undo made every object anew

    // The undo dropped the selection, so the rectangle has to be chosen again before it can be
    // deleted.
    Click(200, 100);
    selection->DeleteSelection();
    EXPECT_EQ(Nodes(), 1);
    EXPECT_EQ(Curves(), 1);
    // A single undo must bring back all four nodes and four sides.
    sketch->Undo();
    EXPECT_EQ(Nodes(), 5);
    EXPECT_EQ(Curves(), 5);
}
